#include "platform/app_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/test_support.h"

namespace {

TEST(AppSettings, ValuesSurviveInTheFileAndMissingOrBadValuesGiveTheDefault) {
    tvtest::TempDir dir;
    const auto file = dir / "settings.ini";
    {
        tv::AppSettings s(file);
        EXPECT_TRUE(s.setText("OfferImport", "N"));
        EXPECT_TRUE(s.setText("Reports/PayslipFont", "Seán, Arial~10~0~B~~"));
        EXPECT_TRUE(s.setInteger("AutoCheck", -42));
        EXPECT_TRUE(s.setText("NotANumber", "12x"));
    }
    tv::AppSettings again(file);
    EXPECT_EQ(again.text("OfferImport"), "N");
    EXPECT_EQ(again.text("Reports/PayslipFont"), "Seán, Arial~10~0~B~~");
    EXPECT_EQ(again.integer("AutoCheck", 7), -42);
    EXPECT_EQ(again.integer("NotANumber", 7), 7);
    EXPECT_EQ(again.integer("Missing", 7), 7);
    EXPECT_EQ(again.text("Missing", "dflt"), "dflt");
    EXPECT_FALSE(again.contains("Missing"));

    EXPECT_TRUE(again.remove("OfferImport"));
    EXPECT_FALSE(tv::AppSettings(file).contains("OfferImport"));
}

TEST(AppSettings, HandWrittenIniValuesAreRead) {
    tvtest::TempDir dir;
    const auto file = dir / "hand.ini";
    std::ofstream(file) << "[General]\r\nAutoCheck= 3 \r\nFont=Arial,10\r\n";
    tv::AppSettings s(file);
    EXPECT_EQ(s.integer("AutoCheck"), 3);
    EXPECT_EQ(s.text("Font"), "Arial,10");
}

TEST(AppSettings, RedirectSendsDefaultSettingsToTheTestFileAndEnds) {
    tvtest::TempDir dir;
    const auto file = dir / "redirected.ini";
    {
        tv::AppSettingsRedirect redirect(file);
        tv::AppSettings s;
        EXPECT_EQ(s.location(), file.string());
        EXPECT_TRUE(s.setInteger("AutoCheck", 1));
        EXPECT_EQ(tv::AppSettings().integer("AutoCheck"), 1);
    }
    // Only the location is asked for: nothing is written to the user's store.
    const std::string userStore = tv::AppSettings().location();
    EXPECT_NE(userStore, file.string());
    EXPECT_NE(userStore.find("Tallyvane Payroll 2025"), std::string::npos);
    EXPECT_NE(userStore.find("Tallyvane"), std::string::npos);
}

TEST(AppSettings, AFileThatCannotBeWrittenIsReported) {
    tvtest::TempDir dir;
    std::ofstream(dir / "plain") << "x";
    tv::AppSettings s(dir / "plain" / "settings.ini");  // a folder that is a file
    EXPECT_FALSE(s.setText("OfferImport", "N"));
}

}  // namespace
