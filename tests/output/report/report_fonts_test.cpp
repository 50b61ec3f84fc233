// Report fonts kept per report title: the font text and its reading,
// seeds, round trip, unreadable texts and settings that cannot be written.

#include "output/report/report_fonts.h"

#include <gtest/gtest.h>

#include "common/test_support.h"
#include "platform/prompts.h"

namespace {

QSettings Settings(const tvtest::TempDir& dir) {
    return QSettings(QString::fromStdString((dir / "settings.ini").string()), QSettings::IniFormat);
}

tv::FontSpec Font(const char* family, double size, QRgb colour, bool bold = false,
                  bool italic = false, bool underline = false) {
    tv::FontSpec f;
    f.family = family;
    f.pointSize = size;
    f.color = colour;
    f.bold = bold;
    f.italic = italic;
    f.underline = underline;
    return f;
}

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

TEST(ReportFontText, FontToTextWritesWholeNumbersAndReadsBack) {
    struct Case {
        tv::FontSpec font;
        const char* text;
    } cases[] = {
        {Font("Arial", 10, kBlack, true), "Arial~10~0~B~~"},
        {Font("Times New Roman", 12, kRed, false, true, true), "Times New Roman~12~255~~I~U"},
        {Font("Verdana", 9, kBlue, true, true, true), "Verdana~9~16711680~B~I~U"},
        {Font("Se\u00e1n Sans", 72, qRgb(1, 2, 3)), "Se\u00e1n Sans~72~197121~~~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tv::FontToText(c.font), QString::fromUtf8(c.text));
        EXPECT_EQ(tv::TextToFont(QString::fromUtf8(c.text)), c.font);
    }
    // A size with a fraction is written in whole points, a half rounded up.
    EXPECT_EQ(tv::FontToText(Font("Courier New", 6.5, kRed, true, false, true)),
              "Courier New~7~255~B~~U");
    EXPECT_EQ(tv::FontToText(Font("Courier New", 10.4, kBlack)), "Courier New~10~0~~~");
}

TEST(ReportFontText, TextToFontReadsTheSixPartsAfterTheFirst) {
    struct Case {
        const char* text;
        int firstPart;
        std::optional<tv::FontSpec> font;
    } cases[] = {
        // Settings that keep other values ahead of the font pass how many.
        {"L~2~Verdana~9~16711680~~I~", 2, Font("Verdana", 9, kBlue, false, true)},
        {"Arial~10~0~B~~", 3, std::nullopt},  // "B" is no font name
        // Style letters count only in their own place and in upper case.
        {"Arial~10~0~b~i~u", 0, Font("Arial", 10, kBlack)},
        {"Arial~10~0~I~B~U", 0, Font("Arial", 10, kBlack, false, false, true)},
        // Fewer parts read as empty, parts after the sixth are not looked at.
        {"Arial~10~0~B", 0, Font("Arial", 10, kBlack, true)},
        {"Arial~10", 0, Font("Arial", 10, kBlack)},
        {"Arial~10~255~B~~U~7~extra", 0, Font("Arial", 10, kRed, true, false, true)},
        // A colour that is not a number reads as 0, black.
        {"Arial~10~red~~~", 0, Font("Arial", 10, kBlack)},
        // A size an earlier build kept with decimals is read in whole points.
        {"Courier New~6.5~255~B~~U", 0, Font("Courier New", 7, kRed, true, false, true)},
        {"Courier New~10.4~0~~~", 0, Font("Courier New", 10, kBlack)},
        // Nothing to draw with.
        {"", 0, std::nullopt},
        {"Arial", 0, std::nullopt},
        {"Arial~big~0~~~", 0, std::nullopt},
        {"Arial~0~0~~~", 0, std::nullopt},
        {"Arial~0.4~0~~~", 0, std::nullopt},
        {"Arial~-8~0~~~", 0, std::nullopt},
        {"~10~0~~~", 0, std::nullopt},
        {"Arial~10~-16777208~~~", 0, std::nullopt},
        {"Arial~10~16777216~~~", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " after part " + std::to_string(c.firstPart));
        EXPECT_EQ(tv::TextToFont(c.text, c.firstPart), c.font);
    }
}

// Every slot of a report keeps its own font through the settings store,
// read back by a store opened afresh on the same file.
TEST(ReportFonts, EverySlotRoundTripsThroughTheSettingsStore) {
    tvtest::TempDir dir;
    tv::ScriptedPrompter prompter;
    tv::ReportFonts fonts;
    fonts.heading1 = Font("Arial", 11, kBlack, true);
    fonts.heading2 = Font("Times New Roman", 16, kRed, false, true, true);
    fonts.heading3 = Font("Verdana", 7, kBlue, false, false, true);
    fonts.detail = Font("Courier New", 9, qRgb(0, 128, 0), true, true);
    fonts.dateTime = Font("Georgia", 10.5, qRgb(128, 128, 128), false, true);
    fonts.landscape = true;
    fonts.dotMatrix = true;
    {
        QSettings settings = Settings(dir);
        EXPECT_TRUE(tv::SaveReportFonts(settings, "Payroll Information", fonts, prompter));
    }
    QSettings settings = Settings(dir);
    const struct {
        const char* key;
        const char* text;
    } stored[] = {{"H1Font", "Arial~11~0~B~~"},
                  {"H2Font", "Times New Roman~16~255~~I~U"},
                  {"H3Font", "Verdana~7~16711680~~~U"},
                  {"DetailFont", "Courier New~9~32768~B~I~"},
                  {"DateTimeFont", "Georgia~11~8421504~~I~"}};
    for (const auto& s : stored)
        EXPECT_EQ(settings.value(QStringLiteral("Reports/Payroll Information/") + s.key).toString(),
                  QString::fromLatin1(s.text))
            << s.key;
    tv::ReportFonts expected = fonts;
    expected.dateTime.pointSize = 11;
    EXPECT_EQ(tv::LoadReportFonts(settings, "Payroll Information", prompter), expected);
    EXPECT_TRUE(prompter.shown().empty());
}

// Fonts saved by an earlier build with half points are the user's choice:
// they are read to the nearest whole point, quietly, in every slot.
TEST(ReportFonts, AStoredHalfPointSizeIsReadInWholePoints) {
    tvtest::TempDir dir;
    tv::ScriptedPrompter prompter;
    QSettings settings = Settings(dir);
    for (const char* key : {"H1Font", "H2Font", "H3Font", "DetailFont", "DateTimeFont"})
        settings.setValue(QStringLiteral("Reports/Listing/") + key, "Courier New~6.5~255~B~~U");
    const tv::ReportFonts fonts = tv::LoadReportFonts(settings, "Listing", prompter);
    const tv::FontSpec seven = Font("Courier New", 7, kRed, true, false, true);
    for (const tv::FontSpec& f :
         {fonts.heading1, fonts.heading2, fonts.heading3, fonts.detail, fonts.dateTime})
        EXPECT_EQ(f, seven);
    EXPECT_TRUE(prompter.shown().empty());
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
