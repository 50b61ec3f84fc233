// The adjustment entry form: what it shows of each row, the flow from
// "Edit" through the boxes to "Save Adjustments" and "Close", and the
// support menu command that opens it; rendered to PNG.
#include "ui/revenue/adjustment_entry_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <functional>

#include "common/box_refusal.h"
#include "common/company_fixture.h"
#include "common/layout_check.h"
#include "common/test_values.h"
#include "common/windowed_prompter.h"
#include "data/audit_trail.h"
#include "platform/prompts.h"
#include "ui/kit/grid_keys.h"
#include "ui/revenue/submission_commands.h"
#include "ui/shell/main_form.h"

namespace {

using namespace tv;
namespace fs = std::filesystem;
using tvtest::AddRow;

using tvtest::M;

class AdjustmentEntryFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        png_ = fs::path(TV_REVENUE_PNG_DIR);
        fs::create_directories(png_);
        SetAuditClock([] { return DateTime{Date::fromYmd(2025, 6, 2), 0}; });
        struct Employee {
            int empNo;
            const char* last;
            const char* first;
            const char* cumPay;
        };
        for (const Employee& e : {Employee{1, "Ó Briain", "Seán", "18250.40"},
                                  Employee{2, "Fitzgerald", "Máire", "22010.00"},
                                  Employee{3, "Kavanagh", "Tomás", "9400.75"}})
            AddRow("EMPLOYEE", {{"EMPNO", e.empNo},
                                {"LNAME", e.last},
                                {"FNAME", e.first},
                                {"LASTPROC", 22},
                                {"CUMPAY", M(e.cumPay)},
                                {"CumNetTxlPay", M(e.cumPay)},
                                {"CUMGSLEVY", M(e.cumPay)},
                                {"CUMEERSI", M("730.02")},
                                {"CUMERRSI", M("1611.10")}});
        AddRow("CLASSHIST", {{"EMPNO", 1}, {"CLASS", "A1"}, {"NOWEEKS", 18}});
        AddRow("CLASSHIST", {{"EMPNO", 1}, {"CLASS", "AX"}, {"NOWEEKS", 4}});
        AddRow("CLASSHIST", {{"EMPNO", 3}, {"CLASS", "A1"}, {"NOWEEKS", 22}});
        AddRow("SUBADJ", {{"EMPNO", 1},
                          {"COMPLETE", "N"},
                          {"PRSICL1", "A1"},
                          {"INSWKS1", 20},
                          {"PRSICL2", "AX"},
                          {"INSWKS2", 2},
                          {"GROSS_PAY", M("1200.00")},
                          {"EE_PGROSS", M("1200.00")},
                          {"EE_RSI", M("50.40")}});
        AddRow("SUBADJ", {{"EMPNO", 2},
                          {"COMPLETE", "H"},
                          {"PRSICL1", "S1"},
                          {"INSWKS1", 6},
                          {"ER_RSI", M("66.00")}});
        entry_.load();
    }
    void TearDown() override { SetAuditClock(nullptr); }

    void grab(QWidget& w, const std::string& name) {
        w.show();
        QApplication::processEvents();
        EXPECT_THAT(tvtest::LayoutFaults(w), ::testing::IsEmpty()) << name;
        ASSERT_TRUE(w.grab().save(QString::fromStdString((png_ / (name + ".png")).string())));
    }
    template <typename T>
    T* child(const TSubmissionAdj& form, const char* name) {
        T* w = form.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString box(const TSubmissionAdj& form, const char* name) {
        QLineEdit* e = child<QLineEdit>(form, name);
        return e ? e->text() : QString();
    }

    // The form on a prompter that counts what is said (refusals are not
    // thrown), as the clerk opens it.
    struct EditedRow {
        explicit EditedRow(xbase::Database& db)
            : entry(db, windowed), form((entry.load(), entry)) {}
        tvtest::WindowedPrompter windowed{[](const std::string&) {}};
        ScopedPrompter scope{windowed};
        AdjustmentEntry entry;
        TSubmissionAdj form;
    };
    // Shows the form active with `row` selected and presses "Edit".
    void edit(EditedRow& edited, int row) {
        TSubmissionAdj& form = edited.form;
        form.show();
        form.selectRow(row);
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        child<QPushButton>(form, "brnEdit")->click();
    }

    fs::path png_;
    tvtest::CompanyFixture company_;
    ScriptedPrompter prompter_;
    ScopedPrompter scope_{prompter_};
    AdjustmentEntry entry_{company_.db(), prompter_};
};

TEST_F(AdjustmentEntryFormTest, ShowsTheRowsColumnsGroupsAndTheNoteOfAHeldRow) {
    TSubmissionAdj form(entry_);
    EXPECT_EQ(form.windowTitle(), "Adjustment Payment Submissions");
    auto* grid = child<QTableView>(form, "dgEmployees");
    ASSERT_NE(grid, nullptr);
    std::vector<std::string> titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            titles.push_back(grid->model()->headerData(c, Qt::Horizontal).toString().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"Emp\nNo",       "Last\nName",     "First Name",
                                                "Adjustment",    "Gross Pay",      "Gross for Tax",
                                                "Gross for USC", "Gross\nEE PRSI", "Gross\nER PRSI",
                                                "PRSI\nClass1",  "Adjust\nWks 1",  "PRSI\nClass 2",
                                                "Adjust\nWks 2", "PRSI\nClass 3",  "Adjust\nWks 3",
                                                "PRSI\nClass 4", "Adjust\nWks 4",  "Last\nProc",
                                                "EE PRSI\nAdj",  "ER PRSI\nAdj",   "Note"}));
    std::vector<std::string> groups;
    for (const QGroupBox* g : form.findChildren<QGroupBox*>())
        groups.push_back(g->title().toStdString());
    EXPECT_EQ(groups, (std::vector<std::string>{" PRSI Current", " Adjustments ",
                                                " Gross Pay Adjustments ", " PRSI Paid "}));

    // The first row: its pending adjustment beside the current figures.
    EXPECT_EQ(box(form, "edtTotAdj"), "1");
    EXPECT_EQ(child<QPushButton>(form, "btnCancel")->text(), "Cancel ");
    EXPECT_EQ(box(form, "edtCurClass2"), "AX");
    EXPECT_EQ(box(form, "edtCurWks1"), "18");
    EXPECT_EQ(box(form, "edtInsWks1"), "20");
    EXPECT_EQ(box(form, "edtCumPay"), "18,250.40");
    EXPECT_EQ(box(form, "edtGrossPay"), "1200.00");
    EXPECT_EQ(box(form, "edtPRSIAdjEE"), "50.40");
    EXPECT_FALSE(child<QGroupBox>(form, "gbAdjustments")->isEnabled());
    EXPECT_FALSE(child<QGroupBox>(form, "gbGrossAdjustments")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(form, "edtPRSIAdjEE")->isEnabled());
    grab(form, "adjustment_entry");
    EXPECT_TRUE(child<QLineEdit>(form, "edtInvalidWarning")->isHidden());

    form.selectRow(1);
    EXPECT_EQ(box(form, "edtInvalidWarning"), "Sent to Revenue; awaiting its reply");
    EXPECT_FALSE(child<QLineEdit>(form, "edtInvalidWarning")->isHidden());
    EXPECT_EQ(box(form, "edtPRSIClass1"), "S1");
    EXPECT_EQ(box(form, "edtPRSIAdjER"), "66.00");
    prompter_.answer(PromptButton::Ok);
    child<QPushButton>(form, "brnEdit")->click();
    EXPECT_FALSE(child<QGroupBox>(form, "gbAdjustments")->isEnabled());
    EXPECT_EQ(prompter_.shown().back().caption, "Adjustment Submissions");
    grab(form, "adjustment_entry_held");
}

TEST_F(AdjustmentEntryFormTest, EditTypeCheckMoveOnSaveAndClose) {
    TSubmissionAdj form(entry_);
    form.show();
    form.selectRow(2);
    child<QPushButton>(form, "brnEdit")->click();
    EXPECT_TRUE(child<QGroupBox>(form, "gbAdjustments")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(form, "edtPRSIAdjER")->isEnabled());
    EXPECT_EQ(form.focusWidget(), child<QLineEdit>(form, "edtInsWks1"));
    EXPECT_EQ(child<QPushButton>(form, "btnCancel")->text(), "Cancel");

    // Too many weeks: the warning, the box back to the row's value, focus kept.
    auto* weeks = child<QLineEdit>(form, "edtInsWks1");
    weeks->selectAll();
    prompter_.answer(PromptButton::Ok);
    QTest::keyClicks(weeks, "60");
    QTest::keyClick(weeks, Qt::Key_Return);
    EXPECT_EQ(prompter_.shownTexts().back(), "Maximum weeks allowed 56");
    EXPECT_EQ(weeks->text(), "0");
    EXPECT_EQ(form.focusWidget(), weeks);
    weeks->selectAll();
    QTest::keyClicks(weeks, "30");
    QTest::keyClick(weeks, Qt::Key_Return);

    // A class typed in small letters is taken in capitals.
    auto* cls = child<QLineEdit>(form, "edtPRSIClass2");
    QTest::keyClicks(cls, "ax");
    EXPECT_EQ(cls->text(), "AX");
    QTest::keyClick(cls, Qt::Key_Return);
    auto* wks2 = child<QLineEdit>(form, "edtInsWks2");
    wks2->selectAll();
    QTest::keyClicks(wks2, "27");
    QTest::keyClick(wks2, Qt::Key_Return);
    auto* gross = child<QLineEdit>(form, "edtGrossPay");
    gross->selectAll();
    QTest::keyClicks(gross, "-310.5");
    QTest::keyClick(gross, Qt::Key_Return);
    EXPECT_EQ(gross->text(), "-310.50");

    form.selectRow(0);  // leaving the edited row counts it
    EXPECT_EQ(box(form, "edtTotAdj"), "2");
    EXPECT_FALSE(child<QGroupBox>(form, "gbAdjustments")->isEnabled());

    prompter_.answer(PromptButton::Ok).answer(PromptButton::Ok);
    child<QPushButton>(form, "btnSave")->click();
    EXPECT_EQ(prompter_.shownTexts().back(), "Adjustments saved");
    EXPECT_EQ(child<QPushButton>(form, "btnCancel")->text(), "Close");
    EXPECT_EQ(box(form, "edtTotAdj"), "1");
    EXPECT_EQ(entry_.currentRecord(), 0);  // back on the row that was current
    form.selectRow(2);
    EXPECT_EQ(box(form, "edtInvalidWarning"), "Invalid: Total number of Ins Weeks limited to 56");
    EXPECT_FALSE(child<QLineEdit>(form, "edtInvalidWarning")->isHidden());
    grab(form, "adjustment_entry_refused");

    const std::size_t shown = prompter_.shown().size();
    child<QPushButton>(form, "btnCancel")->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(prompter_.shown().size(), shown);  // nothing unsaved: no question
}

// Weeks and amounts that are not numbers, typed or pasted,
// are refused where they were typed: the message, the text and the focus
// stay, the row keeps its figure and a save changes no file.
TEST_F(AdjustmentEntryFormTest, BoxesRefuseWhatIsNotANumber) {
    TSubmissionAdj form(entry_);
    form.show();
    QApplication::setActiveWindow(&form);
    form.selectRow(0);
    child<QPushButton>(form, "brnEdit")->click();
    const auto before = tvtest::FilesBelow(company_.path());
    const std::int64_t weeks = entry_.number("INSWKS1");
    const Money gross = entry_.amount("GROSS_PAY");
    const std::pair<const char*, const char*> cases[] = {
        {"edtInsWks1", "abc"}, {"edtInsWks1", "5x"},    {"edtInsWks1", "2.5"},
        {"edtGrossPay", "."},  {"edtGrossPay", "1e12"}, {"edtGrossPay", "--5"},
    };
    for (const auto& [name, text] : cases) {
        QLineEdit* edit = child<QLineEdit>(form, name);
        ASSERT_NE(edit, nullptr);
        child<QLineEdit>(form, "edtPRSIClass1")->setFocus();
        edit->setText(text);
        edit->setModified(true);  // as pasting would
        prompter_.answer(PromptButton::Ok);
        edit->editingFinished();
        EXPECT_EQ(prompter_.shownTexts().back(),
                  "'" + std::string(text) + "' is not a valid number")
            << name;
        QApplication::processEvents();
        EXPECT_EQ(form.focusWidget(), edit) << name << " " << text;
        EXPECT_EQ(edit->text(), text);
        EXPECT_EQ(entry_.number("INSWKS1"), weeks) << name << " " << text;
        EXPECT_EQ(entry_.amount("GROSS_PAY"), gross) << name << " " << text;
    }
    grab(form, "adjustment_entry_refused_number");
    EXPECT_EQ(tvtest::FilesBelow(company_.path()), before);
}

// A class or a number of weeks refused on leaving its box is said once,
// whether the box is left by Return, Enter, Tab or a click on "Save": the
// box shows the row's value again and keeps the focus, and the click saves
// nothing.
TEST_F(AdjustmentEntryFormTest, ARefusedBoxIsSaidOnceAndTheClickSavesNothing) {
    EditedRow edited(company_.db());
    ASSERT_NO_FATAL_FAILURE(edit(edited, 0));
    tvtest::WindowedPrompter& windowed = edited.windowed;
    TSubmissionAdj& form = edited.form;
    const auto before = tvtest::FilesBelow(company_.path());
    const tvtest::RefusedBox boxes[] = {
        {"edtPRSIClass1", "ZZ", std::string(kInvalidClassMessage), false},
        {"edtInsWks1", "60", "Maximum weeks allowed 56", false}};
    for (const tvtest::RefusedBox& box : boxes)
        EXPECT_THAT(tvtest::RefusalFaults(&form, box, windowed, child<QPushButton>(form, "btnSave"),
                                          [&] {
                                              return tvtest::FilesBelow(company_.path()) == before
                                                         ? std::string()
                                                         : std::string("saved");
                                          }),
                    ::testing::IsEmpty());
    EXPECT_EQ(windowed.mostAtOnce(), 1);
}

// An amount its box refused is never saved past: Tab says so once and
// keeps the box, a second Tab leaves it without a word (its text has not
// changed), and "Save Adjustments" then says so once, saves nothing and
// gives the box the focus.  Corrected, the amount is saved as shown.
TEST_F(AdjustmentEntryFormTest, AnAmountItsBoxRefusedIsNeverSavedPast) {
    EditedRow edited(company_.db());
    ASSERT_NO_FATAL_FAILURE(edit(edited, 0));
    tvtest::WindowedPrompter& windowed = edited.windowed;
    TSubmissionAdj& form = edited.form;
    QLineEdit* gross = child<QLineEdit>(form, "edtGrossPay");
    auto* save = child<QPushButton>(form, "btnSave");
    const auto before = tvtest::FilesBelow(company_.path());
    const auto said = [&](const std::function<void()>& act) { return windowed.saidBy(act); };
    gross->setFocus();
    gross->selectAll();
    QTest::keyClicks(gross, ".");
    const std::vector<std::string> once{"'.' is not a valid number"};
    EXPECT_EQ(said([&] { QTest::keyClick(gross, Qt::Key_Tab); }), once);
    EXPECT_EQ(QApplication::focusWidget(), gross);
    EXPECT_TRUE(said([&] { QTest::keyClick(gross, Qt::Key_Tab); }).empty());
    EXPECT_NE(QApplication::focusWidget(), gross);
    EXPECT_EQ(said([&] { QTest::mouseClick(save, Qt::LeftButton); }), once);
    EXPECT_EQ(QApplication::focusWidget(), gross);
    EXPECT_EQ(gross->text(), ".");
    EXPECT_TRUE(tvtest::FilesBelow(company_.path()) == before) << "a file was written";
    EXPECT_EQ(windowed.mostAtOnce(), 1);

    gross->selectAll();
    QTest::keyClicks(gross, "250.5");
    EXPECT_EQ(said([&] { QTest::mouseClick(save, Qt::LeftButton); }),
              std::vector<std::string>{"Adjustments saved"});
    EXPECT_EQ(gross->text(), "250.50");
    tv::xbase::Cursor c = company_.db().cursor("SUBADJ");
    ASSERT_TRUE(c.first());
    EXPECT_EQ(c.getInt("EMPNO"), 1);
    EXPECT_EQ(c.getString("GROSS_PAY"), "250.50");
}

// What the submission cannot carry, or what the box would not show as
// typed, is refused as the box is left, once, whichever way it is left
// (Return, Enter, Tab, a click on "Save Adjustments"), naming the box:
// keys typed one by one, as the clerk types them, where the boxes used to
// drop a comma or a letter without a word ("12,5" taken as 125) and took
// 99999999 the revenue service's tables cannot hold.  The text and the
// focus stay and nothing is saved.
TEST_F(AdjustmentEntryFormTest, BoxesRefuseWhatTheSubmissionCannotCarry) {
    EditedRow edited(company_.db());
    ASSERT_NO_FATAL_FAILURE(edit(edited, 2));
    tvtest::WindowedPrompter& windowed = edited.windowed;
    AdjustmentEntry& entry = edited.entry;
    TSubmissionAdj& form = edited.form;
    const auto before = tvtest::FilesBelow(company_.path());
    const tvtest::RefusedBox boxes[] = {
        {"edtTxlGross", "1500000", "Gross for Tax cannot be more than 999,999.99"},
        {"edtTxlGross", "12,5", "'12,5' is not a valid number"},
        {"edtGrossPay", "12abc", "'12abc' is not a valid number"},
        {"edtGrossPay", "1000000000", "Gross Pay cannot be more than 999,999,999.99"},
        {"edtUSCGross", "-100000", "Gross for USC cannot be less than -99,999.99"},
        {"edtEEPGross", "99999999", "Gross for EE PRSI cannot be more than 999,999.99"},
        {"edtERPGross", "1000000", "Gross for ER PRSI cannot be more than 999,999.99"},
        {"edtPRSIAdjEE", "99999999", "Employee PRSI cannot be more than 9,999,999.99"},
        {"edtPRSIAdjER", "x", "'x' is not a valid number"},
        {"edtInsWks1", "x", "'x' is not a valid number"},
        {"edtInsWks2", "2.5", "'2.5' is not a valid number"},
        {"edtInsWks3", "-3", "Adjustment Weeks 3 cannot be less than 0"},
    };
    for (const tvtest::RefusedBox& box : boxes)
        EXPECT_THAT(tvtest::RefusalFaults(&form, box, windowed, child<QPushButton>(form, "btnSave"),
                                          [&] {
                                              return tvtest::FilesBelow(company_.path()) == before
                                                         ? std::string()
                                                         : std::string("saved");
                                          }),
                    ::testing::IsEmpty())
            << box.name << " " << box.typed.toStdString();
    EXPECT_EQ(windowed.mostAtOnce(), 1);
    grab(form, "adjustment_entry_refused_too_large");

    // Thousands grouped as the house writes them are an amount.
    QLineEdit* gross = child<QLineEdit>(form, "edtGrossPay");
    gross->setFocus();
    gross->selectAll();
    QTest::keyClicks(gross, "1,234.50");
    EXPECT_TRUE(windowed.saidBy([&] { QTest::keyClick(gross, Qt::Key_Tab); }).empty());
    EXPECT_EQ(gross->text(), "1234.50");
    EXPECT_EQ(entry.amount("GROSS_PAY"), M("1234.50"));
}

// A figure worked out from the boxes and the employee's year that the
// submission cannot hold is refused by "Save Adjustments" in words: the
// row keeps what was typed and its note, SUBADJ is not written.
TEST_F(AdjustmentEntryFormTest, SaveRefusesAnAdjustmentTheSubmissionCannotCarry) {
    EditedRow edited(company_.db());
    ASSERT_NO_FATAL_FAILURE(edit(edited, 2));
    tvtest::WindowedPrompter& windowed = edited.windowed;
    TSubmissionAdj& form = edited.form;
    QLineEdit* gross = child<QLineEdit>(form, "edtGrossPay");
    gross->setFocus();
    gross->selectAll();
    QTest::keyClicks(gross, "1500000");
    EXPECT_TRUE(windowed.saidBy([&] { QTest::keyClick(gross, Qt::Key_Tab); }).empty());
    const std::vector<std::string> said = windowed.saidBy(
        [&] { QTest::mouseClick(child<QPushButton>(form, "btnSave"), Qt::LeftButton); });
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0],
              "The adjustment of Tomás Kavanagh was not saved: it could not be sent to "
              "Revenue.\r\n\r\nNon-taxable pay would be 1,500,000.00 (Gross Pay less Gross for "
              "Tax), but cannot be more than 999,999.99");
    EXPECT_EQ(said[1], "Adjustments saved");
    EXPECT_EQ(box(form, "edtInvalidWarning"), "Invalid: a figure is too large to be sent");
    EXPECT_EQ(gross->text(), "1500000.00");
    EXPECT_EQ(windowed.mostAtOnce(), 1);
    grab(form, "adjustment_entry_refused_on_save");
    // The pending row of employee 1 was saved again as it was; employee 3
    // has none.
    tv::xbase::Cursor c = company_.db().cursor("SUBADJ");
    for (bool ok = c.first(); ok; ok = c.next()) EXPECT_NE(c.getInt("EMPNO"), 3);
}

// Text typed and not yet taken is an unsaved change: Esc and the window's
// close ask "Close without saving changes?" (one message, never the box's
// refusal on top), No keeps the form, the text and the focus, Yes leaves
// without writing anything.
TEST_F(AdjustmentEntryFormTest, EscOrCloseWithTextNotTakenAsksOnce) {
    EditedRow edited(company_.db());
    ASSERT_NO_FATAL_FAILURE(edit(edited, 2));
    tvtest::WindowedPrompter& windowed = edited.windowed;
    TSubmissionAdj& form = edited.form;
    const auto before = tvtest::FilesBelow(company_.path());
    QLineEdit* taxable = child<QLineEdit>(form, "edtTxlGross");
    taxable->setFocus();
    taxable->selectAll();
    QTest::keyClicks(taxable, "12,5");
    const std::vector<std::string> question{"Close without saving changes?"};
    windowed.answer(PromptButton::No);
    EXPECT_EQ(windowed.saidBy([&] { QTest::keyClick(taxable, Qt::Key_Escape); }), question);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(taxable->text(), "12,5");
    EXPECT_EQ(QApplication::focusWidget(), taxable);
    windowed.answer(PromptButton::No);
    EXPECT_EQ(windowed.saidBy([&] { form.close(); }), question);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(taxable->text(), "12,5");
    windowed.answer(PromptButton::Yes);
    EXPECT_EQ(windowed.saidBy([&] { form.close(); }), question);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(windowed.mostAtOnce(), 1);
    EXPECT_TRUE(tvtest::FilesBelow(company_.path()) == before) << "a file was written";
}

TEST_F(AdjustmentEntryFormTest, CancelWithUnsavedChangesAsksAndNoKeepsTheFormOpen) {
    TSubmissionAdj form(entry_);
    form.show();
    child<QPushButton>(form, "btnClear")->click();
    EXPECT_EQ(box(form, "edtInsWks1"), "0");
    EXPECT_EQ(box(form, "edtGrossPay"), "0.00");
    prompter_.answer(PromptButton::No);
    child<QPushButton>(form, "btnCancel")->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(prompter_.shownTexts().back(), "Close without saving changes?");
    prompter_.answer(PromptButton::Yes);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

// "Edit" that changed nothing asked "Close without saving changes?" on Esc,
// and Esc on the question answered No: Esc never left the form.  By the
// keyboard alone: Tab out of the list to "Edit", through the boxes without
// typing, then Esc closes unasked; a weeks figure typed makes Esc ask.
TEST_F(AdjustmentEntryFormTest, EscAfterAnEditThatChangedNothingClosesWithoutAsking) {
    GridKeys keys;
    const auto focusName = [] {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName().toStdString() : std::string("<none>");
    };
    {
        TSubmissionAdj form(entry_);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        ASSERT_EQ(focusName(), "dgEmployees");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(entry_.currentRecord(), 2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(focusName(), "brnEdit");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        ASSERT_TRUE(entry_.editing());
        EXPECT_EQ(focusName(), "edtInsWks1");
        for (int i = 0; i < 6; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        grab(form, "adjustment_entry_editing");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
        EXPECT_TRUE(prompter_.shown().empty()) << prompter_.shownTexts().front();
    }

    entry_.load();
    TSubmissionAdj form(entry_);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(focusName(), "brnEdit");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_EQ(focusName(), "edtInsWks1");
    QTest::keyClicks(QApplication::focusWidget(), "5");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    prompter_.answer(PromptButton::No);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_EQ(prompter_.shown()[0].text, "Close without saving changes?");
    EXPECT_EQ(prompter_.shown()[0].defaultButton, PromptButton::No);
}

TEST_F(AdjustmentEntryFormTest, TheSupportMenuOpensTheForm) {
    TMainForm25 window(company_.session());
    RegisterSubmissionCommands(window, company_.session(), RosService{});
    EXPECT_TRUE(window.hasCommandHandler("mnuAdjSubmissionsClick"));
    QAction* item = window.menuItem("Support > Adjustment Submissions");
    ASSERT_NE(item, nullptr);
    const auto actions = window.commandActions("mnuAdjSubmissionsClick");
    EXPECT_NE(std::find(actions.begin(), actions.end(), item), actions.end());
    // The close-company question's way to the submission form is this
    // command.
    EXPECT_TRUE(window.hasCommandHandler("mnuSubmitPayrunClick"));
}

}  // namespace
