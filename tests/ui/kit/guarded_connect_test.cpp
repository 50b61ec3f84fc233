// The one guard of every handler: a slot that throws shows its reason in a
// message captioned with its window, after the installed recovery step, and
// never lets the exception out into Qt.  Slots take as many of the signal's
// arguments as they ask for, and may be members of the receiver.
#include "ui/kit/guarded_connect.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "platform/prompts.h"

namespace tv {
namespace {

TEST(GuardedConnect, AHandlerThatThrowsShowsAMessageInsteadOfLeavingTheSlot) {
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    QDialog form;
    form.setWindowTitle("Time Sheet Pay Item");
    auto* button = new QPushButton("Save", &form);
    int recovered = 0;
    SetHandlerRecovery([&recovered] { ++recovered; });
    GuardedConnect(button, &QPushButton::clicked, &form,
                   [] { throw std::overflow_error("money amount out of range"); });
    prompter.answer(PromptButton::Ok);
    button->click();  // an escaping exception would end the test binary here
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].icon, PromptIcon::Error);
    EXPECT_EQ(prompter.shown()[0].caption, "Time Sheet Pay Item");
    EXPECT_EQ(prompter.shown()[0].text,
              "Time Sheet Pay Item could not be completed.\r\n\r\nmoney amount out of range");
    EXPECT_EQ(recovered, 1);

    // Something that is not a std::exception is caught as well; without a
    // recovery step installed the message still goes out.
    SetHandlerRecovery({});
    auto* other = new QPushButton("Other", &form);
    GuardedConnect(other, &QPushButton::clicked, &form, [] { throw 42; });
    prompter.answer(PromptButton::Ok);
    other->click();
    EXPECT_EQ(prompter.shownTexts().back(),
              "Time Sheet Pay Item could not be completed.\r\n\r\nAn unexpected error occurred.");
    EXPECT_EQ(recovered, 1);
}

TEST(GuardedConnect, SlotsTakeTheSignalsArgumentsTheyAskForAndMembersWork) {
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    QDialog form;
    auto* box = new QComboBox(&form);
    box->addItems({"a", "b", "c"});
    int withIndex = -1, without = 0;
    GuardedConnect(box, &QComboBox::currentIndexChanged, &form,
                   [&withIndex](int i) { withIndex = i; });
    GuardedConnect(box, &QComboBox::currentIndexChanged, &form, [&without] { ++without; });
    box->setCurrentIndex(2);
    EXPECT_EQ(withIndex, 2);
    EXPECT_EQ(without, 1);

    auto* ok = new QPushButton("OK", &form);
    GuardedConnect(ok, &QPushButton::clicked, &form, &QDialog::accept);
    form.show();
    ok->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(prompter.shown().empty());
}

TEST(GuardedConnect, ACaptionComesFromTheWindowOrItsFirstWidgetParent) {
    QDialog form;
    form.setWindowTitle("Holidays");
    auto* inner = new QPushButton(&form);
    QObject helper(inner);  // not a widget: it speaks for the window it is in
    EXPECT_EQ(HandlerCaption(inner), "Holidays");
    EXPECT_EQ(HandlerCaption(&helper), "Holidays");
    QObject loose;
    EXPECT_FALSE(HandlerCaption(&loose).empty());
}

}  // namespace
}  // namespace tv
