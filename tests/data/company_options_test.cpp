#include "data/company_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "common/test_session.h"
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
        tvtest::Session().SetDataPath(company_);
    }
    void TearDown() override { tvtest::Session().SetDataPath({}); }

    tvtest::TempDir dir_;
    fs::path company_;
};

TEST(DataPath, AbsoluteWithOneTrailingSeparator) {
    tvtest::TempDir dir;
    tvtest::Session().SetDataPath(dir.path() / "001");
    const auto withoutSlash = tvtest::Session().DataPath();
    tvtest::Session().SetDataPath(dir.path() / "x" / ".." / "001" / "");
    EXPECT_EQ(tvtest::Session().DataPath(), withoutSlash);
    EXPECT_TRUE(withoutSlash.is_absolute());
    const std::string text = withoutSlash.string();
    EXPECT_EQ(text.substr(text.size() - 4), "001/");
    EXPECT_EQ(tvtest::Session().DataPath() / "ACCOUNT.DBF", dir.path() / "001" / "ACCOUNT.DBF");

    tvtest::Session().SetDataPath("relative/002");
    EXPECT_TRUE(tvtest::Session().DataPath().is_absolute());
    EXPECT_EQ(tvtest::Session().DataPath(),
              (fs::current_path() / "relative" / "002" / "").lexically_normal());

    tvtest::Session().SetDataPath({});
    EXPECT_TRUE(tvtest::Session().DataPath().empty());
}

TEST_F(CompanyOptions, IntegersDefaultToSectionData) {
    EXPECT_EQ(tv::ReadOptSetting(tvtest::Session().DataPath(), "ZeroCheck", ""), 0);  // no file yet
    EXPECT_FALSE(fs::exists(company_ / "OptSettings.ini"));

    tv::WriteOptSetting(tvtest::Session().DataPath(), "ZeroCheck", "", 1);
    ASSERT_TRUE(fs::exists(company_ / "OptSettings.ini"));
    EXPECT_EQ(tv::IniFile(company_ / "OptSettings.ini").readInteger("Data", "ZeroCheck"), 1);
    EXPECT_EQ(tv::ReadOptSetting(tvtest::Session().DataPath(), "ZeroCheck", "  "), 1);
    EXPECT_EQ(tv::ReadOptSetting(tvtest::Session().DataPath(), "ZeroCheck", "Data"), 1);
    EXPECT_EQ(tv::ReadOptSetting(tvtest::Session().DataPath(), "ZeroCheck", "ROS"), 0);
    EXPECT_EQ(tv::ReadOptSetting(tvtest::Session().DataPath(), "Null2", ""), 0);

    tv::WriteOptSetting(tvtest::Session().DataPath(), "Null2", "Data", 1);
    tv::WriteOptSetting(tvtest::Session().DataPath(), "ZeroCheck", "data", 0);
    EXPECT_EQ(tv::ReadOptSetting(tvtest::Session().DataPath(), "null2", ""), 1);
    EXPECT_EQ(tv::ReadOptSetting(tvtest::Session().DataPath(), "ZeroCheck", ""), 0);
}

TEST_F(CompanyOptions, TextsDefaultToSectionPdf) {
    EXPECT_EQ(tv::ReadOptSettingText(tvtest::Session().DataPath(), "PdfFolder", ""), "");
    tv::WriteOptSettingText(tvtest::Session().DataPath(), "PdfFolder", "",
                            "/home/m\xC3\xA1ire/Output");
    tv::WriteOptSettingText(tvtest::Session().DataPath(), "PdfMerge", "PDF", "Y");
    EXPECT_EQ(tv::ReadOptSettingText(tvtest::Session().DataPath(), "PdfFolder", ""),
              "/home/m\xC3\xA1ire/Output");
    EXPECT_EQ(tv::ReadOptSettingText(tvtest::Session().DataPath(), "pdfmerge", "pdf"), "Y");
    EXPECT_EQ(tv::ReadOptSettingText(tvtest::Session().DataPath(), "PdfFolder", "Data"), "");
    EXPECT_EQ(tv::IniFile(company_ / "OptSettings.ini").readString("PDF", "PdfFolder"),
              "/home/m\xC3\xA1ire/Output");
}

TEST_F(CompanyOptions, KeepsOtherSectionsAndFindsTheFileInAnyCase) {
    {
        std::ofstream out(company_ / "optsettings.INI", std::ios::binary);
        out << "[ROS]\r\nPITData=1\r\n[Mine]\r\nx=y\r\n";
    }
    EXPECT_EQ(tv::OptSettingsPath(tvtest::Session().DataPath()), company_ / "optsettings.INI");
    EXPECT_EQ(tv::ReadOptSetting(tvtest::Session().DataPath(), "PITData", "ROS"), 1);
    tv::WriteOptSetting(tvtest::Session().DataPath(), "ZeroCheck", "", 1);

    // The existing file was updated; no second file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(company_), fs::directory_iterator()), 1);
    const tv::IniFile ini(company_ / "optsettings.INI");
    EXPECT_EQ(ini.readInteger("ROS", "PITData"), 1);
    EXPECT_EQ(ini.readString("Mine", "x"), "y");
    EXPECT_EQ(ini.readInteger("Data", "ZeroCheck"), 1);
}

TEST_F(CompanyOptions, NoOpenCompany) {
    tvtest::Session().SetDataPath({});
    EXPECT_TRUE(tv::OptSettingsPath(tvtest::Session().DataPath()).empty());
    EXPECT_EQ(tv::ReadOptSetting(tvtest::Session().DataPath(), "ZeroCheck", ""), 0);
    EXPECT_EQ(tv::ReadOptSettingText(tvtest::Session().DataPath(), "PdfFolder", ""), "");
    // Writing has nowhere to go: say so rather than write into the current folder.
    EXPECT_THROW(tv::WriteOptSetting(tvtest::Session().DataPath(), "ZeroCheck", "", 1),
                 std::runtime_error);
    EXPECT_THROW(tv::WriteOptSettingText(tvtest::Session().DataPath(), "PdfFolder", "", "x"),
                 std::runtime_error);
    EXPECT_FALSE(fs::exists(fs::current_path() / "OptSettings.ini"));
}

TEST_F(CompanyOptions, WriteFailureIsReported) {
    fs::remove_all(company_);  // the company folder went away under us
    EXPECT_EQ(tv::ReadOptSetting(tvtest::Session().DataPath(), "ZeroCheck", ""), 0);
    EXPECT_THROW(tv::WriteOptSetting(tvtest::Session().DataPath(), "ZeroCheck", "", 1),
                 std::runtime_error);
}

}  // namespace
