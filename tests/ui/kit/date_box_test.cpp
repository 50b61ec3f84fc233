// The date box, driven by the keyboard as a clerk drives it: select what is
// there, type a whole date, Tab away.
#include "ui/kit/date_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <optional>

#include "platform/prompts.h"

namespace tv {
namespace {

struct TypedCase {
    const char* typed;
    QDate expected;  // invalid: flagged
};

class DateBoxTyping : public ::testing::TestWithParam<TypedCase> {};

// A window with the box and a neighbour the Tab goes to.
struct Window {
    QWidget window;
    DateBox* box = new DateBox;
    QLineEdit* next = new QLineEdit;
    Window() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(next);
        box->setDate(QDate(2025, 1, 31));
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
    }
    // Ctrl+A, the text, Tab: what a clerk does over a filled box.
    void typeOver(const QString& text) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        else
            QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    }
};

TEST_P(DateBoxTyping, WholeDateTypedOverTheBoxSetsItOrFlagsIt) {
    const TypedCase& c = GetParam();
    Window w;
    QSignalSpy changed(w.box, &DateBox::dateChanged);
    QSignalSpy edited(w.box, &DateBox::dateEdited);
    QSignalSpy flagged(w.box, &DateBox::flagged);
    w.typeOver(c.typed);
    EXPECT_EQ(edited.count(), changed.count());

    EXPECT_TRUE(w.next->hasFocus()) << "Tab must leave the box";
    if (c.expected.isValid()) {
        EXPECT_EQ(w.box->date(), c.expected);
        EXPECT_EQ(w.box->text(), c.expected.toString("dd/MM/yyyy"));
        EXPECT_FALSE(w.box->isFlagged());
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).toDate(), c.expected);
    } else {
        // Nothing of the typed text is applied; it stays for correcting.
        EXPECT_EQ(w.box->date(), QDate(2025, 1, 31));
        EXPECT_EQ(w.box->text(), QString(c.typed));
        EXPECT_TRUE(w.box->isFlagged());
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(flagged.count(), 1);
        EXPECT_FALSE(w.box->toolTip().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, DateBoxTyping,
    ::testing::Values(
        TypedCase{"03/01/2025", QDate(2025, 1, 3)}, TypedCase{"3/1/25", QDate(2025, 1, 3)},
        TypedCase{"03012025", QDate(2025, 1, 3)}, TypedCase{"030125", QDate(2025, 1, 3)},
        TypedCase{"3-1-2025", QDate(2025, 1, 3)}, TypedCase{"10.1.25", QDate(2025, 1, 10)},
        TypedCase{"17/1/2025", QDate(2025, 1, 17)}, TypedCase{"29/2/2024", QDate(2024, 2, 29)},
        TypedCase{"4/7/65", QDate(1965, 7, 4)}, TypedCase{"31/12/49", QDate(2049, 12, 31)},
        TypedCase{"29/02/2025", QDate()}, TypedCase{"3/13/2025", QDate()},
        TypedCase{"0301202", QDate()}, TypedCase{"3/1/202", QDate()}, TypedCase{"31/1", QDate()},
        TypedCase{"3rd Jan", QDate()}, TypedCase{"", QDate()}));

TEST(DateBox, CorrectingAFlaggedDateClearsTheFlagAndTheTooltipComesBack) {
    Window w;
    w.box->setToolTip("Select Payrun Date");
    w.typeOver("31/02/2025");
    ASSERT_TRUE(w.box->isFlagged());
    EXPECT_NE(w.box->toolTip(), "Select Payrun Date");
    EXPECT_NE(w.box->palette().color(QPalette::Base), w.next->palette().color(QPalette::Base));

    w.box->setFocus();
    QSignalSpy changed(w.box, &DateBox::dateChanged);
    w.typeOver("28/02/2025");
    EXPECT_FALSE(w.box->isFlagged());
    EXPECT_EQ(w.box->date(), QDate(2025, 2, 28));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(w.box->toolTip(), "Select Payrun Date");
    EXPECT_EQ(w.box->palette().color(QPalette::Base), w.next->palette().color(QPalette::Base));
}

TEST(DateBox, EnterReadsTheDateAndRetypingTheSameDateSignalsNothing) {
    Window w;
    QSignalSpy changed(w.box, &DateBox::dateChanged);
    QSignalSpy edited(w.box, &DateBox::dateEdited);
    QTest::keyClick(w.box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.box, "7/3/25");
    QTest::keyClick(w.box, Qt::Key_Return);
    EXPECT_EQ(w.box->date(), QDate(2025, 3, 7));
    EXPECT_TRUE(w.box->hasFocus());
    w.typeOver("07032025");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(edited.count(), 1);
    // A date set by the program is a change, not an edit.
    w.box->setDate(QDate(2025, 3, 14));
    EXPECT_EQ(w.box->text(), "14/03/2025");
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(edited.count(), 1);
}

TEST(DateBox, BlankAndRangeAreTheBoxsOwnRules) {
    Window w;
    w.box->setBlankAllowed(true);
    w.box->setDateRange(QDate(2025, 1, 1), QDate(2025, 12, 31));
    QSignalSpy changed(w.box, &DateBox::dateChanged);

    w.box->setFocus();
    w.typeOver("");
    EXPECT_FALSE(w.box->isFlagged());
    EXPECT_FALSE(w.box->date().isValid());
    ASSERT_EQ(changed.count(), 1);

    w.box->setFocus();
    w.typeOver("2/1/2026");
    EXPECT_TRUE(w.box->isFlagged());
    EXPECT_FALSE(w.box->date().isValid());
    EXPECT_TRUE(w.box->flagReason().contains("31/12/2025")) << w.box->flagReason().toStdString();
    EXPECT_EQ(changed.count(), 1);
}

// What the box would make of a text is what leaving it makes of it, and
// asking changes nothing: the same date, or the same reason to flag it.
TEST(DateBox, DateOfATextIsWhatLeavingTheBoxMakesOfIt) {
    for (const char* typed :
         {"03/01/2025", "3-1-25", "030125", "", "  ", "31/02/2025", "2/1/2026", "25/12/2024x"}) {
        SCOPED_TRACE(typed);
        Window w;
        w.box->setBlankAllowed(true);
        w.box->setDateRange(QDate(2025, 1, 1), QDate(2025, 12, 31));
        QString why;
        const std::optional<QDate> read = w.box->dateOf(typed, &why);
        EXPECT_EQ(w.box->date(), QDate(2025, 1, 31));
        EXPECT_EQ(w.box->text(), "31/01/2025");
        EXPECT_FALSE(w.box->isFlagged());
        w.typeOver(typed);
        ASSERT_EQ(read.has_value(), !w.box->isFlagged());
        if (read)
            EXPECT_EQ(*read, w.box->date());
        else
            EXPECT_EQ(why, w.box->flagReason());
    }
}

TEST(DateBox, CalendarPicksADate) {
    Window w;
    QSignalSpy changed(w.box, &DateBox::dateEdited);
    QTest::keyClick(w.box, Qt::Key_Down, Qt::AltModifier);
    auto* calendar = w.box->findChild<QCalendarWidget*>();
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->selectedDate(), QDate(2025, 1, 31));
    emit calendar->clicked(QDate(2025, 1, 10));
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(w.box->text(), "10/01/2025");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toDate(), QDate(2025, 1, 10));
}

// A form's button that acts on its dates asks the kit first.  A box still
// showing what is no date (flagged as it was left, or typed and never left)
// is said once, with its reason, on its own page and focused, and the
// button goes no further; a date typed and never left is taken as shown; a
// box that is disabled or hidden with its group is not the clerk's to mend.
TEST(DateBox, AFormsDatesAreTakenAsShownOrTheFirstBoxRefusedIsSaidOnce) {
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    QDialog form;
    auto* tabs = new QTabWidget;
    auto* first = new DateBox;
    auto* onPage2 = new DateBox;
    auto* disabled = new DateBox;
    auto* hiddenGroup = new QWidget;
    auto* inHidden = new DateBox(hiddenGroup);
    auto* page1 = new QWidget;
    auto* page1Layout = new QVBoxLayout(page1);
    page1Layout->addWidget(first);
    page1Layout->addWidget(disabled);
    page1Layout->addWidget(hiddenGroup);
    auto* page2 = new QWidget;
    (new QVBoxLayout(page2))->addWidget(onPage2);
    tabs->addTab(page1, "One");
    tabs->addTab(page2, "Two");
    (new QVBoxLayout(&form))->addWidget(tabs);
    for (DateBox* box : {first, onPage2, disabled, inHidden}) box->setDate(QDate(2025, 3, 7));
    disabled->setEnabled(false);
    hiddenGroup->hide();
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    disabled->setText("31/02/2025");
    inHidden->setText("soon");
    first->setText("14/03/2025");  // typed, never left
    EXPECT_FALSE(RefuseIfDateNotTaken(&form));
    EXPECT_EQ(first->date(), QDate(2025, 3, 14));
    EXPECT_TRUE(prompter.shown().empty());

    onPage2->setText("31/02/2025");
    const std::size_t before = prompter.shown().size();
    prompter.answer(PromptButton::Ok);
    EXPECT_TRUE(RefuseIfDateNotTaken(&form));
    ASSERT_EQ(prompter.shown().size(), before + 1);
    EXPECT_EQ(prompter.shown().back().text, "'31/02/2025' is not a valid date (DD/MM/YYYY).");
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), onPage2);
    EXPECT_EQ(onPage2->text(), "31/02/2025") << "kept to be put right";
    EXPECT_EQ(onPage2->date(), QDate(2025, 3, 7));

    onPage2->setText("1/4/25");
    EXPECT_FALSE(RefuseIfDateNotTaken(&form));
    EXPECT_EQ(onPage2->date(), QDate(2025, 4, 1));
    EXPECT_EQ(prompter.shown().size(), before + 1);
}

}  // namespace
}  // namespace tv
