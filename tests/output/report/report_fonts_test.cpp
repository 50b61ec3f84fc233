// Report fonts kept per report title: seeds, round trip, unreadable texts
// and settings that cannot be written.

#include "output/report/report_fonts.h"

#include <gtest/gtest.h>

#include "common/test_support.h"
#include "platform/prompts.h"

namespace {

QSettings Settings(const tvtest::TempDir& dir) {
    return QSettings(QString::fromStdString((dir / "settings.ini").string()), QSettings::IniFormat);
}

TEST(ReportFonts, FontTextsRoundTripAndBadTextsAreRefused) {
    tv::FontSpec f;
    f.family = "Courier New";
    f.pointSize = 6.5;
    f.bold = true;
    f.underline = true;
    f.color = qRgb(255, 0, 0);
    EXPECT_EQ(tv::FontToText(f), "Courier New~6.5~255~B~~U");
    EXPECT_EQ(tv::TextToFont(tv::FontToText(f)), f);
    for (const char* bad :
         {"", "Arial~10~0~B~I", "Arial~x~0~~~", "Arial~0~0~~~", "~10~0~~~", "Arial~10~-1~~~"})
        EXPECT_FALSE(tv::TextToFont(bad).has_value()) << bad;
}

TEST(ReportFonts, AFirstReadSeedsTheDefaultsAndEachTitleKeepsItsOwn) {
    tvtest::TempDir dir;
    tv::ScriptedPrompter prompter;
    QSettings settings = Settings(dir);
    const tv::ReportFonts first = tv::LoadReportFonts(settings, "Weekly Tax Summary", prompter);
    EXPECT_EQ(first, tv::DefaultReportFonts());
    EXPECT_EQ(settings.value("Reports/Weekly Tax Summary/H2Font").toString(),
              "Times New Roman~14~255~B~~");
    EXPECT_EQ(settings.value("Reports/Weekly Tax Summary/Orientation").toString(), "P");

    tv::ReportFonts changed = first;
    changed.detail.pointSize = 9;
    changed.landscape = true;
    changed.dotMatrix = true;
    EXPECT_TRUE(tv::SaveReportFonts(settings, "Weekly Tax Summary", changed, prompter));
    EXPECT_EQ(tv::LoadReportFonts(settings, "Weekly Tax Summary", prompter), changed);
    EXPECT_EQ(tv::LoadReportFonts(settings, "Employee Listing", prompter),
              tv::DefaultReportFonts());
    EXPECT_TRUE(prompter.shown().empty());
}

TEST(ReportFonts, AnUnreadableFontSaysSoAndKeepsItsDefault) {
    tvtest::TempDir dir;
    tv::ScriptedPrompter prompter;
    prompter.answer(tv::PromptButton::Ok);
    QSettings settings = Settings(dir);
    settings.setValue("Reports/Listing/H1Font", "garbage");
    const tv::ReportFonts fonts = tv::LoadReportFonts(settings, "Listing", prompter);
    EXPECT_EQ(fonts.heading1, tv::DefaultReportFonts().heading1);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text.rfind("Error Loading Fonts from Reg: ", 0), 0u);
}

TEST(ReportFonts, SettingsThatCannotBeWrittenWarnAndLoseNothingElse) {
    tv::ScriptedPrompter prompter;
    prompter.answer(tv::PromptButton::Ok).answer(tv::PromptButton::Ok);
    QSettings settings("/proc/tallyvane-no-such/settings.ini", QSettings::IniFormat);
    EXPECT_EQ(tv::LoadReportFonts(settings, "Listing", prompter), tv::DefaultReportFonts());
    EXPECT_FALSE(tv::SaveReportFonts(settings, "Listing", tv::DefaultReportFonts(), prompter));
    EXPECT_EQ(prompter.shownTexts(),
              (std::vector<std::string>{"Unable to create/open report registry information !",
                                        "Unable to update report registry information !"}));
}

}  // namespace
