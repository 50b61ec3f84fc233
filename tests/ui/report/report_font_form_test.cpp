// The report-font dialog: a changed font takes effect at once; "Save
// Changes? " decides only the dot-matrix option.

#include "ui/report/report_font_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <filesystem>

#include "common/layout_check.h"
#include "platform/prompts.h"

namespace {

TEST(TReportFontForm, AChosenFontTakesEffectAtOnceAndTheAnswerDecidesTheDotMatrixOption) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        tv::ReportFonts fonts = tv::DefaultReportFonts();
        tv::ScriptedPrompter prompter;
        prompter.answer(yes ? tv::PromptButton::Yes : tv::PromptButton::No);
        bool askedFixed = false;
        tv::TReportFontForm form(fonts, prompter, [&](const tv::FontSpec& current, bool fixed) {
            askedFixed = fixed;
            tv::FontSpec f = current;
            f.pointSize = 11;
            return std::optional<tv::FontSpec>(f);
        });
        EXPECT_EQ(form.windowTitle(), "Report Font Selection");
        form.changeClick(3);
        EXPECT_TRUE(askedFixed);
        EXPECT_EQ(fonts.detail.pointSize, 11);
        EXPECT_EQ(form.findChild<QLabel*>("lblSize4")->text(), "Size: 11");
        form.findChild<QCheckBox*>("DotMatrixCheckBox")->setChecked(true);
        if (yes) {
            const std::filesystem::path png = TV_REPORT_UI_PNG_DIR;
            std::filesystem::create_directories(png);
            EXPECT_THAT(tvtest::LayoutFaults(form), ::testing::IsEmpty());
            form.grab().save(QString::fromStdString((png / "report_font_selection.png").string()));
        }
        form.closeClick();
        EXPECT_EQ(prompter.shownTexts(), std::vector<std::string>{"Save Changes? "});
        EXPECT_EQ(fonts.dotMatrix, yes);
        EXPECT_EQ(fonts.detail.pointSize, 11);  // kept either way
    }
}

// Esc closed the dialog without a word and dropped the tick set in it:
// Esc and Return ask "Save Changes? " as "Close" does; Yes keeps the tick,
// No leaves the option as it was, Cancel goes back to the dialog with the
// tick still set.
TEST(TReportFontForm, EscAndReturnAskAsCloseDoesAndCancelStays) {
    const struct {
        Qt::Key key;
        tv::PromptButton answer;
        bool closed;
        bool dotMatrix;
    } cases[] = {
        {Qt::Key_Escape, tv::PromptButton::Yes, true, true},
        {Qt::Key_Escape, tv::PromptButton::No, true, false},
        {Qt::Key_Escape, tv::PromptButton::Cancel, false, false},
        {Qt::Key_Return, tv::PromptButton::Yes, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " " + std::string(tv::PromptButtonName(c.answer)));
        tv::ReportFonts fonts = tv::DefaultReportFonts();
        tv::ScriptedPrompter prompter;
        prompter.answer(c.answer);
        tv::TReportFontForm form(fonts, prompter, [](const tv::FontSpec&, bool) {
            return std::optional<tv::FontSpec>();
        });
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        auto* tick = form.findChild<QCheckBox*>("DotMatrixCheckBox");
        tick->setFocus();
        QTest::keyClick(tick, Qt::Key_Space);
        ASSERT_TRUE(tick->isChecked());
        QTest::keyClick(tick, c.key);
        EXPECT_EQ(prompter.shownTexts(), std::vector<std::string>{"Save Changes? "});
        EXPECT_EQ(prompter.shown().back().defaultButton, tv::PromptButton::Yes);
        EXPECT_EQ(form.isVisible(), !c.closed);
        EXPECT_EQ(fonts.dotMatrix, c.dotMatrix);
        if (!c.closed) {
            EXPECT_TRUE(tick->isChecked());
            prompter.answer(tv::PromptButton::Yes);
            QTest::keyClick(tick, Qt::Key_Escape);
            EXPECT_FALSE(form.isVisible());
            EXPECT_TRUE(fonts.dotMatrix);
        }
        EXPECT_EQ(prompter.pending(), 0u);
    }
}

TEST(TReportFontForm, ACancelledChoiceChangesNothing) {
    tv::ReportFonts fonts = tv::DefaultReportFonts();
    tv::ScriptedPrompter prompter;
    tv::TReportFontForm form(
        fonts, prompter, [](const tv::FontSpec&, bool) { return std::optional<tv::FontSpec>(); });
    form.changeClick(0);
    EXPECT_EQ(fonts, tv::DefaultReportFonts());
}

// The fonts are stored in whole points, so the dialog takes a chosen size
// in whole points: the report looks the same after it is read back.
TEST(TReportFontForm, AChosenSizeIsTakenInWholePoints) {
    const struct {
        double chosen, taken;
        const char* label;
    } cases[] = {{10.5, 11, "Size: 11"}, {10.4, 10, "Size: 10"}, {8, 8, "Size: 8"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        tv::ReportFonts fonts = tv::DefaultReportFonts();
        tv::ScriptedPrompter prompter;
        tv::TReportFontForm form(fonts, prompter, [&](const tv::FontSpec& current, bool) {
            tv::FontSpec f = current;
            f.pointSize = c.chosen;
            return std::optional<tv::FontSpec>(f);
        });
        form.changeClick(1);
        EXPECT_EQ(fonts.heading2.pointSize, c.taken);
        EXPECT_EQ(form.findChild<QLabel*>("lblSize2")->text(), c.label);
    }
}

}  // namespace
