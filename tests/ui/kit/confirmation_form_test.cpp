// The confirmation window: routing through the prompt service, its default
// button, Escape, sizing, and the real form behind the Qt prompter.
#include "ui/kit/confirmation_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "platform/prompts.h"
#include "ui/kit/qt_prompter.h"

namespace tv {
namespace {

TEST(AskConfirm, GoesThroughThePromptServiceWithItsDefault) {
    ScriptedPrompter script;
    ScopedPrompter installed(script);
    script.answerDefault().answerDefault().answer(PromptButton::No);

    EXPECT_TRUE(AskConfirm("Close the current company?", false));
    EXPECT_FALSE(AskConfirm("Close company with tasks pending?", true));
    EXPECT_FALSE(AskConfirmCaption("Delete Company", "Delete Murphy Bakery?", false));

    const auto& shown = script.shown();
    ASSERT_EQ(shown.size(), 3u);
    for (const Prompt& p : shown) {
        EXPECT_EQ(p.kind, PromptKind::Confirmation);
        EXPECT_EQ(p.buttons, (std::vector<PromptButton>{PromptButton::Yes, PromptButton::No}));
    }
    EXPECT_EQ(shown[0].defaultButton, PromptButton::Yes);
    EXPECT_EQ(shown[0].caption, "");
    EXPECT_EQ(shown[0].height, 0);
    EXPECT_EQ(shown[1].defaultButton, PromptButton::No);
    EXPECT_EQ(shown[2].caption, "Delete Company");
    EXPECT_EQ(shown[2].height, TConfirmationForm::kCaptionedHeight);
}

// Enter answers the default button, Escape always No.
TEST(TConfirmationForm, EnterTakesTheDefaultAndEscapeAnswersNo) {
    struct Case {
        bool defaultNo;
        int key;
        bool expectYes;
    };
    const Case cases[] = {
        {false, Qt::Key_Return, true},
        {true, Qt::Key_Return, false},
        {false, Qt::Key_Escape, false},
        {true, Qt::Key_Escape, false},
    };
    for (const Case& c : cases) {
        TConfirmationForm form;
        form.Prepare("", "Continue?", c.defaultNo);
        form.open();
        QApplication::processEvents();
        EXPECT_EQ(form.YesButton->isDefault(), !c.defaultNo);
        EXPECT_EQ(form.NoButton->isDefault(), c.defaultNo);
        QTest::keyClick(&form, static_cast<Qt::Key>(c.key));
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result() == QDialog::Accepted, c.expectYes)
            << "defaultNo=" << c.defaultNo << " key=" << c.key;
    }
}

TEST(TConfirmationForm, CaptionOnlyWhenNotBlank) {
    TConfirmationForm plain;
    plain.Prepare("   ", "Continue?", false);
    EXPECT_EQ(plain.windowTitle(), "Confirmation");
    TConfirmationForm titled;
    titled.Prepare("Clear All RPNs", "Continue?", false);
    EXPECT_EQ(titled.windowTitle(), "Clear All RPNs");
    EXPECT_EQ(titled.YesButton->text(), "&Yes");
    EXPECT_EQ(titled.NoButton->text(), "&No");
}

// A short text keeps the design size; a text wrapping higher than 63
// pixels adds 40; a text that would still be cut gets the room it needs.
// The label always runs from 63 pixels to the right edge.
TEST(TConfirmationForm, GrowsForLongMessagesAndNeverHidesText) {
    auto lines = [](int n) {
        std::string s;
        for (int i = 1; i <= n; ++i) s += (i > 1 ? "\r\n" : "") + ("Line " + std::to_string(i));
        return s;
    };
    TConfirmationForm probe;
    const int lineHeight = probe.ConfirmLabel->fontMetrics().lineSpacing();
    ASSERT_GT(lineHeight, 0);
    // Lines that fit the label area once it has grown by 40.
    const int roomAfterGrowth = TConfirmationForm::kDesignHeight + TConfirmationForm::kGrowth -
                                TConfirmationForm::kButtonPanelHeight -
                                TConfirmationForm::kLabelTop - 4;
    const int fitting = roomAfterGrowth / lineHeight;
    const int tall = TConfirmationForm::kTallLabel / lineHeight + 1;
    ASSERT_GE(fitting, tall) << "font too large for this check";

    TConfirmationForm shortForm;
    shortForm.Prepare("", "Close the current company?", false);
    EXPECT_EQ(shortForm.height(), TConfirmationForm::kDesignHeight);

    TConfirmationForm grown;
    grown.Prepare("", lines(tall), false);
    EXPECT_EQ(grown.height(), TConfirmationForm::kDesignHeight + TConfirmationForm::kGrowth);

    TConfirmationForm longForm;
    longForm.Prepare("", lines(fitting + 6), false);
    EXPECT_GT(longForm.height(), TConfirmationForm::kDesignHeight + TConfirmationForm::kGrowth);
    const QLabel* label = longForm.ConfirmLabel;
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));

    for (const TConfirmationForm* f : {&shortForm, &grown, &longForm}) {
        EXPECT_EQ(f->ConfirmLabel->x(), TConfirmationForm::kLabelLeft);
        EXPECT_EQ(f->ConfirmLabel->width(), f->width() - TConfirmationForm::kLabelLeft);
        EXPECT_LE(f->ConfirmLabel->geometry().bottom(), f->ButtonPanel->y());
    }
}

// On screen the Qt prompter shows this form, sized for a captioned ask.
TEST(TConfirmationForm, QtPrompterShowsTheRealForm) {
    QtPrompter prompter(ShowConfirmationForm);
    ScopedPrompter installed(prompter);
    QString seenCaption;
    int seenHeight = 0;
    bool sawForm = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* form = qobject_cast<TConfirmationForm*>(modal)) {
            sawForm = true;
            seenCaption = form->windowTitle();
            seenHeight = form->height();
            QTest::keyClick(form, Qt::Key_Return);
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        }
    });
    closer.start(20);
    const bool answer = AskConfirmCaption("Compress and Reindex Data Files", "Sure?", false);
    closer.stop();
    EXPECT_TRUE(sawForm);
    EXPECT_TRUE(answer);
    EXPECT_EQ(seenCaption, "Compress and Reindex Data Files");
    EXPECT_EQ(seenHeight, TConfirmationForm::kCaptionedHeight);
}

}  // namespace
// The window was as wide as its design, so a long title was cut off.
TEST(TConfirmationForm, WideEnoughForItsTitleWithinTheScreen) {
    TConfirmationForm form;
    form.Prepare("Check / Update Settings for no PPSN submission - Company 002", "Continue?",
                 false);
    EXPECT_GE(form.width(), form.fontMetrics().horizontalAdvance(form.windowTitle()) +
                                TConfirmationForm::kTitleBarRoom);
    TConfirmationForm huge;
    huge.Prepare(std::string(400, 'W'), "Continue?", false);
    EXPECT_LE(huge.width(), QGuiApplication::primaryScreen()->availableGeometry().width());
    TConfirmationForm small;
    small.Prepare("Close", "Close the current company?", false);
    EXPECT_EQ(small.width(), TConfirmationForm::kDesignWidth);
}

}  // namespace tv
