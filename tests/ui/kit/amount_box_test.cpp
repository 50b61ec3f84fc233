// Amount and unit boxes: blank is 0, an amount is read as typed, and text
// that only looks like one is refused with a message and the focus kept,
// never read as 0 or as some other figure.
#include "ui/kit/amount_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include "common/widget_typing.h"
#include "platform/prompts.h"
#include "ui/kit/box_leaving.h"

namespace tv {
namespace {

// A shown, active dialog with the box under test and a box after it for
// the focus to leave to.
struct BoxAndNext : QDialog {
    BoxAndNext() {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(box);
        layout->addWidget(next);
        show();
        QApplication::setActiveWindow(this);
    }
    QLineEdit* box = new QLineEdit;
    QLineEdit* next = new QLineEdit;
};

TEST(AmountBox, ReadsAmountsAndRefusesWhatIsNotOne) {
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    BoxAndNext form;
    QLineEdit* box = form.box;
    QLineEdit* next = form.next;

    const std::pair<const char*, std::int64_t> good[] = {
        {"", 0}, {"  ", 0}, {"12.5", 125000}, {" 1,234.50 ", 12345000}, {"-3", -30000}};
    for (const auto& [text, units] : good) {
        box->setText(text);
        const auto m = ReadAmountBox(box);
        ASSERT_TRUE(m.has_value()) << text;
        EXPECT_EQ(m->units(), units) << text;
    }
    EXPECT_TRUE(prompter.shown().empty());

    for (const char* text : {"1e12", "NaN", "--5", "1,2,3", "12abc", "inf", "0x10"}) {
        next->setFocus();
        box->setText(text);
        prompter.answer(PromptButton::Ok);
        EXPECT_FALSE(ReadAmountBox(box).has_value()) << text;
        EXPECT_EQ(prompter.shownTexts().back(),
                  "'" + std::string(text) + "' is not a valid number");
        EXPECT_EQ(prompter.shown().back().icon, PromptIcon::Warning);
        QApplication::processEvents();
        EXPECT_TRUE(box->hasFocus()) << text;
        EXPECT_EQ(box->selectedText(), QString(text));
        EXPECT_EQ(box->text(), QString(text));  // what was typed stays to be put right
    }
}

// Rates are rounded once to the places their field holds and come back
// as the field holds them, with all its places; counts are whole numbers.
// Anything else is refused, never read as 0.
TEST(AmountBox, RatesAreRoundedOnceAndCountsReadExactlyOrRefused) {
    const std::pair<const char*, const char*> rates[] = {
        {"", "0.00000"},
        {" 1.5 ", "1.50000"},
        {"+1.50", "1.50000"},
        {"-0.25", "-0.25000"},
        {".5", "0.50000"},
        {"007", "7.00000"},
        {"-0", "0.00000"},
        {"1.12345", "1.12345"},
        {"999999", "999999.00000"},
        {"-99999", "-99999.00000"},
        // More places than the field holds: rounded once from the text,
        // an exact half away from zero, carrying into the whole digits.
        {"1.123456", "1.12346"},
        {"1.1234549", "1.12345"},
        {"-1.123455", "-1.12346"},
        {"0.000004", "0.00000"},
        {"-0.000004", "0.00000"},
        {"99999.999995", "100000.00000"},
        {".999995", "1.00000"},
    };
    for (const auto& [text, plain] : rates) {
        const auto r = RateFromText(text, 12, 5);
        ASSERT_TRUE(r.has_value()) << text;
        EXPECT_EQ(*r, plain) << text;
    }
    // "1234567" and "-999999" need more than 12 characters with 5 places,
    // and so does "999999.999995" once rounded.
    for (const char* text : {"NaN", "1e12", "--5", "1,2,3", "1,234.5", "1234567", "-999999",
                             "999999.999995", ".", "-", "inf", "0x10", "1.2.3"})
        EXPECT_FALSE(RateFromText(text, 12, 5).has_value()) << text;

    const std::pair<const char*, int> counts[] = {{"", 0}, {" 12 ", 12}, {"-3", -3}, {"+4", 4}};
    for (const auto& [text, n] : counts) {
        const auto c = CountFromText(text);
        ASSERT_TRUE(c.has_value()) << text;
        EXPECT_EQ(*c, n) << text;
    }
    for (const char* text : {"2.5", "1e3", "abc", "--5", "1,000", "12abc", "1234567890"})
        EXPECT_FALSE(CountFromText(text).has_value()) << text;
}

// The rate and count readers refuse as the amount reader does.
TEST(AmountBox, RateAndCountBoxesSayWhatTheyRefuseAndKeepTheFocus) {
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    BoxAndNext form;
    QLineEdit* box = form.box;
    QLineEdit* next = form.next;
    const std::function<bool()> readers[] = {
        [&] { return ReadRateBox(box, 12, 5).has_value(); },
        [&] { return ReadCountBox(box).has_value(); },
    };
    for (const auto& read : readers) {
        next->setFocus();
        box->setText("1e12");
        prompter.answer(PromptButton::Ok);
        EXPECT_FALSE(read());
        EXPECT_EQ(prompter.shownTexts().back(), "'1e12' is not a valid number");
        QApplication::processEvents();
        EXPECT_TRUE(box->hasFocus());
        EXPECT_EQ(box->selectedText(), "1e12");
        box->setText("7");
        const std::size_t shown = prompter.shown().size();
        EXPECT_TRUE(read());
        EXPECT_EQ(prompter.shown().size(), shown);
    }
}

// A box that feeds a number field refuses, in every reader, a number the
// field cannot hold, naming itself and the largest value the field takes;
// refused again before a save, it says the same.
TEST(AmountBox, ABoxFeedingAFieldRefusesWhatTheFieldCannotHold) {
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    BoxAndNext form;
    QLineEdit* box = form.box;
    QLineEdit* next = form.next;
    const struct {
        const char* label;
        NumberFieldSize size;
        std::function<bool()> read;
        QString refused, taken;
        std::string said;
    } cases[] = {
        {"Days",
         {5, 2},
         [&] { return ReadAmountBox(box).has_value(); },
         "99.995",
         "99.99",
         "Days cannot be more than 99.99"},
        {"Days",
         {5, 2},
         [&] { return ReadAmountBox(box).has_value(); },
         "-10",
         "-9.99",
         "Days cannot be less than -9.99"},
        {"Weeks",
         {3, 0},
         [&] { return ReadCountBox(box).has_value(); },
         "1000",
         "999",
         "Weeks cannot be more than 999"},
        {"Rate",
         {12, 5},
         [&] { return ReadRateBox(box, 12, 5).has_value(); },
         "1234567",
         "999999.99999",
         "Rate cannot be more than 999,999.99999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused.toStdString());
        LimitToNumberField(box, c.label, c.size);
        next->setFocus();
        box->setText(c.refused);
        prompter.answer(PromptButton::Ok);
        EXPECT_FALSE(c.read());
        EXPECT_EQ(prompter.shownTexts().back(), c.said);
        QApplication::processEvents();
        EXPECT_TRUE(box->hasFocus());
        EXPECT_EQ(box->text(), c.refused);
        next->setFocus();
        prompter.answer(PromptButton::Ok);
        EXPECT_TRUE(RefuseIfRefusedTextShown(&form));
        EXPECT_EQ(prompter.shownTexts().back(), c.said);
        box->setText(c.taken);
        const std::size_t shown = prompter.shown().size();
        EXPECT_TRUE(c.read());
        EXPECT_EQ(prompter.shown().size(), shown);
    }
}

// A box that feeds a field, left with the keys a clerk types: what it
// shows once left is what its field keeps, rounded once from the typed
// text; a box whose value means nothing below zero refuses such a number,
// and a plain number of more digits than any amount is too large, each
// said once naming the box, with the typed text kept.
TEST(AmountBox, ABoxFeedingAFieldShowsWhatItKeepsAndSaysWhatItRefuses) {
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    BoxAndNext form;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QLineEdit* box = form.box;
    std::optional<Money> kept;
    ConnectBoxLeft(box, &form, [&] {
        kept = ReadAmountBox(box);
        return kept.has_value();
    });
    const struct {
        const char* typed;
        BelowZero below;
        const char* shown;  // once left; the typed text when refused
        std::string said;   // empty when taken
    } cases[] = {
        {"1.234", BelowZero::Allowed, "1.23", ""},
        {"12.344999", BelowZero::Allowed, "12.34", ""},
        {"0.004999", BelowZero::Allowed, "0.00", ""},
        {"0.005", BelowZero::Allowed, "0.01", ""},
        {"1,234.5", BelowZero::Allowed, "1234.50", ""},
        {"-5", BelowZero::Allowed, "-5.00", ""},
        {"-5", BelowZero::Refused, "-5", "Amount cannot be less than 0"},
        {"-0.001", BelowZero::Refused, "0.00", ""},
        {"0", BelowZero::Refused, "0.00", ""},
        {"123456789012345", BelowZero::Allowed, "123456789012345",
         "Amount cannot be more than 999,999,999.99"},
        {"-1234567890123456789", BelowZero::Allowed, "-1234567890123456789",
         "Amount cannot be less than -99,999,999.99"},
        {"1e3", BelowZero::Allowed, "1e3", "'1e3' is not a valid number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        LimitToNumberField(box, "Amount", {12, 2}, c.below);
        box->clear();
        box->setFocus();
        tvtest::typeText(box, c.typed);
        kept.reset();
        const std::size_t before = prompter.shown().size();
        if (!c.said.empty()) prompter.answer(PromptButton::Ok);
        QTest::keyClick(box, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(box->text(), c.shown);
        if (c.said.empty()) {
            EXPECT_EQ(prompter.shown().size(), before);
            ASSERT_TRUE(kept.has_value());
            EXPECT_EQ(NumberBoxText(*kept), c.shown);
            EXPECT_TRUE(form.next->hasFocus());
        } else {
            ASSERT_EQ(prompter.shown().size(), before + 1);
            EXPECT_EQ(prompter.shownTexts().back(), c.said);
            EXPECT_TRUE(box->hasFocus());
        }
    }
    // A count box feeding a field shows the count as it is kept.
    LimitToNumberField(box, "Ref", {3, 0}, BelowZero::Refused);
    box->setText("+4");
    ASSERT_EQ(ReadCountBox(box), 4);
    EXPECT_EQ(box->text(), "+4") << "shown as kept only once the box is left";
    ShowKeptNumber(box);
    EXPECT_EQ(box->text(), "4");
    prompter.answer(PromptButton::Ok);
    box->setText("-4");
    EXPECT_FALSE(ReadCountBox(box).has_value());
    EXPECT_EQ(prompter.shownTexts().back(), "Ref cannot be less than 0");
    prompter.answer(PromptButton::Ok);
    box->setText("1234567890123");
    EXPECT_FALSE(ReadCountBox(box).has_value());
    EXPECT_EQ(prompter.shownTexts().back(), "Ref cannot be more than 999");
}

// A box remembers the text a reader refused until a reader takes its text
// or the text changes; before a save, a box still showing it is refused
// again, said once with the focus back, and one that does not is passed.
TEST(AmountBox, ABoxStillShowingWhatItRefusedRefusesTheSave) {
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    auto* amount = new QLineEdit;
    auto* count = new QLineEdit;
    auto* next = new QLineEdit;
    for (QLineEdit* e : {amount, count, next}) layout->addWidget(e);
    form.show();
    QApplication::setActiveWindow(&form);
    const struct {
        const char* label;
        QLineEdit* box;
        std::function<bool()> read;
        QString refused, taken;
    } cases[] = {
        {"amount", amount, [&] { return ReadAmountBox(amount).has_value(); }, "12a", "12"},
        {"count", count, [&] { return ReadCountBox(count).has_value(); }, "2.5", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(RefuseIfRefusedTextShown(&form));
        c.box->setText(c.refused);
        prompter.answer(PromptButton::Ok);
        EXPECT_FALSE(c.read());
        EXPECT_TRUE(ShowsRefusedText(c.box));
        next->setFocus();
        const std::size_t shown = prompter.shown().size();
        prompter.answer(PromptButton::Ok);
        EXPECT_TRUE(RefuseIfRefusedTextShown(&form));
        ASSERT_EQ(prompter.shown().size(), shown + 1);
        EXPECT_EQ(prompter.shownTexts().back(), NotAnAmountMessage(c.refused));
        QApplication::processEvents();
        EXPECT_TRUE(c.box->hasFocus());
        // Other text shown, then the refused text taken by a reader.
        c.box->setText(c.taken);
        EXPECT_FALSE(RefuseIfRefusedTextShown(&form));
        c.box->setText(c.refused);
        EXPECT_TRUE(ShowsRefusedText(c.box));
        c.box->setText(c.taken);
        EXPECT_TRUE(c.read());
        c.box->setText(c.refused);
        EXPECT_FALSE(ShowsRefusedText(c.box));
        EXPECT_FALSE(RefuseIfRefusedTextShown(&form));
        EXPECT_EQ(prompter.shown().size(), shown + 1);
        c.box->clear();
    }
}

}  // namespace
}  // namespace tv
