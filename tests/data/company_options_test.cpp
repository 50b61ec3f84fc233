#include "data/company_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "common/test_support.h"
#include "data/data_path.h"
#include "platform/ini_file.h"

namespace fs = std::filesystem;

namespace {

// A company folder of this test's own, made the data path while the test
// runs.
class CompanyOptions : public ::testing::Test {
protected:
    void SetUp() override {
        company_ = dir_.path() / "007";
        fs::create_directory(company_);
        tv::SetCurrentDataPath(company_);
    }
    void TearDown() override { tv::SetCurrentDataPath({}); }

    tvtest::TempDir dir_;
    fs::path company_;
};

}  // namespace

TEST(DataPath, AbsoluteWithOneTrailingSeparator) {
    tvtest::TempDir dir;
    tv::SetCurrentDataPath(dir.path() / "001");
    const auto withoutSlash = tv::CurrentDataPath();
    tv::SetCurrentDataPath(dir.path() / "x" / ".." / "001" / "");
    EXPECT_EQ(tv::CurrentDataPath(), withoutSlash);
    EXPECT_TRUE(withoutSlash.is_absolute());
    const std::string text = withoutSlash.string();
    EXPECT_EQ(text.substr(text.size() - 4), "001/");
    EXPECT_EQ(tv::CurrentDataPath() / "ACCOUNT.DBF", dir.path() / "001" / "ACCOUNT.DBF");

    tv::SetCurrentDataPath("relative/002");
    EXPECT_TRUE(tv::CurrentDataPath().is_absolute());
    EXPECT_EQ(tv::CurrentDataPath(),
              (fs::current_path() / "relative" / "002" / "").lexically_normal());

    tv::SetCurrentDataPath({});
    EXPECT_TRUE(tv::CurrentDataPath().empty());
}

TEST_F(CompanyOptions, IntegersDefaultToSectionData) {
    EXPECT_EQ(tv::ReadOptSetting("ZeroCheck", ""), 0);  // no file yet
    EXPECT_FALSE(fs::exists(company_ / "OptSettings.ini"));

    tv::WriteOptSetting("ZeroCheck", "", 1);
    ASSERT_TRUE(fs::exists(company_ / "OptSettings.ini"));
    EXPECT_EQ(tv::IniFile(company_ / "OptSettings.ini").readInteger("Data", "ZeroCheck"), 1);
    EXPECT_EQ(tv::ReadOptSetting("ZeroCheck", "  "), 1);
    EXPECT_EQ(tv::ReadOptSetting("ZeroCheck", "Data"), 1);
    EXPECT_EQ(tv::ReadOptSetting("ZeroCheck", "ROS"), 0);
    EXPECT_EQ(tv::ReadOptSetting("Null2", ""), 0);

    tv::WriteOptSetting("Null2", "Data", 1);
    tv::WriteOptSetting("ZeroCheck", "data", 0);
    EXPECT_EQ(tv::ReadOptSetting("null2", ""), 1);
    EXPECT_EQ(tv::ReadOptSetting("ZeroCheck", ""), 0);
}

TEST_F(CompanyOptions, TextsDefaultToSectionPdf) {
    EXPECT_EQ(tv::ReadOptSettingText("PdfFolder", ""), "");
    tv::WriteOptSettingText("PdfFolder", "", "/home/m\xC3\xA1ire/Output");
    tv::WriteOptSettingText("PdfMerge", "PDF", "Y");
    EXPECT_EQ(tv::ReadOptSettingText("PdfFolder", ""), "/home/m\xC3\xA1ire/Output");
    EXPECT_EQ(tv::ReadOptSettingText("pdfmerge", "pdf"), "Y");
    EXPECT_EQ(tv::ReadOptSettingText("PdfFolder", "Data"), "");
    EXPECT_EQ(tv::IniFile(company_ / "OptSettings.ini").readString("PDF", "PdfFolder"),
              "/home/m\xC3\xA1ire/Output");
}

TEST_F(CompanyOptions, KeepsOtherSectionsAndFindsTheFileInAnyCase) {
    {
        std::ofstream out(company_ / "optsettings.INI", std::ios::binary);
        out << "[ROS]\r\nPITData=1\r\n[Mine]\r\nx=y\r\n";
    }
    EXPECT_EQ(tv::OptSettingsPath(), company_ / "optsettings.INI");
    EXPECT_EQ(tv::ReadOptSetting("PITData", "ROS"), 1);
    tv::WriteOptSetting("ZeroCheck", "", 1);

    // The existing file was updated; no second file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(company_), fs::directory_iterator()), 1);
    const tv::IniFile ini(company_ / "optsettings.INI");
    EXPECT_EQ(ini.readInteger("ROS", "PITData"), 1);
    EXPECT_EQ(ini.readString("Mine", "x"), "y");
    EXPECT_EQ(ini.readInteger("Data", "ZeroCheck"), 1);
}

TEST_F(CompanyOptions, NoOpenCompany) {
    tv::SetCurrentDataPath({});
    EXPECT_TRUE(tv::OptSettingsPath().empty());
    EXPECT_EQ(tv::ReadOptSetting("ZeroCheck", ""), 0);
    EXPECT_EQ(tv::ReadOptSettingText("PdfFolder", ""), "");
    // Writing has nowhere to go: say so rather than write into the current folder.
    EXPECT_THROW(tv::WriteOptSetting("ZeroCheck", "", 1), std::runtime_error);
    EXPECT_THROW(tv::WriteOptSettingText("PdfFolder", "", "x"), std::runtime_error);
    EXPECT_FALSE(fs::exists(fs::current_path() / "OptSettings.ini"));
}

TEST_F(CompanyOptions, WriteFailureIsReported) {
    fs::remove_all(company_);  // the company folder went away under us
    EXPECT_EQ(tv::ReadOptSetting("ZeroCheck", ""), 0);
    EXPECT_THROW(tv::WriteOptSetting("ZeroCheck", "", 1), std::runtime_error);
}
