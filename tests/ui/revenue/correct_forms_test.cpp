// The corrections form in each of its views, the re-submission form and
// the repair form: what each shows and enables, the flow of their
// buttons, and a PNG of each with data.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <map>

#include "common/company_fixture.h"
#include "common/layout_check.h"
#include "common/test_values.h"
#include "data/audit_trail.h"
#include "platform/prompts.h"
#include "ui/revenue/correct_utils_form.h"
#include "ui/revenue/grid_titles.h"
#include "ui/revenue/resubmit_to_correct_form.h"
#include "ui/revenue/submission_commands.h"
#include "ui/revenue/submit_repair_form.h"
#include "ui/shell/main_form.h"

namespace {

using namespace tv;
namespace fs = std::filesystem;
using tvtest::AddRow;

using tvtest::M;

// Adds a PRSLines row in submission "Week03_01" of run "Jan2025". `week` is written as both EMPNO
// and WEEKNO, and the pay date is seven days per week after the base date: week 1 is the base date
// and week 3 is 14 days later. `cfm`, `action`, `done` and `status` fill the fields each
// correction view chooses its lines by.
void AddLine(const char* id, const char* cfm, const char* action, bool done, const char* last,
             const char* first, int week, const char* status = "Submitted Payslip") {
    AddRow("PRSLines", {{"LineItemID", id},
                        {"PR_SubID", "Week03_01"},
                        {"PR_RunRef", "Jan2025"},
                        {"SubmitCfm", cfm},
                        {"ROSAction", action},
                        {"ROSDone", done},
                        {"ROSStatus", status},
                        {"EMPNO", week},
                        {"WEEKNO", week},
                        {"PayNdx", "01"},
                        {"PAYDATE", Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1))},
                        {"LNAME", last},
                        {"FNAME", first},
                        {"PPSNUM", "1234567T"},
                        {"EMPL_ID", "1"},
                        {"TAXBASIS", "C"}});
}

// A submitted payment of the employee: Reset Payments to Re-submit lists
// the employees who have one.
void AddSubmittedPayment(int empNo, const char* lineItemId) {
    // One weekly payment for week 1 and month 1, confirmed "Y" and carrying the given line item
    // ID.
    AddRow("PAYMENT", {{"EMPNO", empNo},
                       {"WEEKNO", 1},
                       {"PayNdx", "01"},
                       {"PAYTYPE", "W"},
                       {"MONTHNO", 1},
                       {"PAYDATE", Date::fromYmd(2025, 1, 3)},
                       {"SubmitCfm", "Y"},
                       {"LineItemID", lineItemId}});
}

class CorrectFormsTest : public ::testing::Test {
protected:
    // The audit clock is fixed, so anything the forms record in the audit trail carries a known
    // time. TearDown clears it, so the fixed clock does not carry into later tests.
    void SetUp() override {
        png_ = fs::path(TV_REVENUE_PNG_DIR);
        fs::create_directories(png_);
        SetAuditClock([] { return DateTime{Date::fromYmd(2025, 3, 3), 0}; });
    }
    void TearDown() override { SetAuditClock(nullptr); }

    // The form is shown and events are processed before the layout check and the PNG. Layout
    // findings are non-fatal; a failed save ends the test.
    void grab(QWidget& w, const std::string& name) {
        w.show();
        QApplication::processEvents();
        EXPECT_THAT(tvtest::LayoutFaults(w), ::testing::IsEmpty()) << name;
        ASSERT_TRUE(w.grab().save(QString::fromStdString((png_ / (name + ".png")).string())));
    }
    // Finds a child by object name. When none exists it records a failure naming it and returns
    // nullptr.
    template <typename T>
    T* child(QWidget& form, const char* name) {
        T* w = form.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Captions of the submissions grid's columns that are not hidden, in model order.
    std::vector<std::string> visibleTitles(QWidget& form) {
        auto* grid = child<QTableView>(form, "dgSubmissions");
        std::vector<std::string> titles;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                titles.push_back(
                    grid->model()->headerData(c, Qt::Horizontal).toString().toStdString());
        return titles;
    }
    // Uses `isHidden` rather than `isVisible`. That answers for forms never shown, where every
    // child reports not visible, and is false only when the widget itself was explicitly hidden. A
    // missing widget counts as not shown.
    bool shown(QWidget& form, const char* name) {
        QWidget* w = child<QWidget>(form, name);
        return w && !w->isHidden();
    }

    fs::path png_;
    tvtest::CompanyFixture company_;
    ScriptedPrompter prompter_{[](const std::string&) {}};
    ScopedPrompter scope_{prompter_};
};

TEST_F(CorrectFormsTest, CorrectionsViewSwitchesLinesAndApplies) {
    // Three lines awaiting correction: two with action "R" and one with "D", none done. The grid
    // opens ordered by last name.
    AddLine("DEMO01030910150001", "Y", "R", false, "Ó Briain", "Seán", 3, "Submitted Payslip");
    AddLine("DEMO01100910150002", "P", "D", false, "Fitzgerald", "Máire", 4);
    AddLine("DEMO01170910150003", "Y", "R", false, "Kavanagh", "Tomás", 5);
    CorrectionsController c(company_.db(), company_.path(), CorrectionMode::Corrections, prompter_);
    ASSERT_TRUE(c.open());
    TfrmCorrectUtils form(c);
    EXPECT_EQ(form.windowTitle(), "Submission Corrections");
    EXPECT_EQ(visibleTitles(form).front(), "Select");
    EXPECT_EQ(visibleTitles(form)[1], "ROS\nAction");
    // In this view the orphan count and the recall button are hidden, and Apply is enabled.
    EXPECT_FALSE(shown(form, "edtNumOrphans"));
    EXPECT_TRUE(child<QPushButton>(form, "btnApplyChanges")->isEnabled());
    EXPECT_FALSE(shown(form, "btnRecallSelected"));
    form.toggleRow(0);  // Fitzgerald, first by last name
    // Replace is applied to the ticked line only, so Apply then reports one correction updated.
    form.btnReplaceClick();
    grab(form, "correct_utils_C");
    form.btnApplyChangesClick();
    EXPECT_EQ(prompter_.shownTexts().back(), "ROS Submission Corrections updated: 1");
    // The No is queued before Cancel, because Cancel asks whether to leave without applying; the
    // question's text is the last prompt shown.
    prompter_.answer(PromptButton::No);
    form.btnCancelClick();
    EXPECT_EQ(prompter_.shownTexts().back(), "Exit without applying changes to ROS Corrections?");
}

TEST_F(CorrectFormsTest, OrphanViewCountsAndMarksForDeletion) {
    // Two done lines with no action are the orphans; both are counted, both are selected and
    // marked for deletion, and after Apply the count drops to 0.
    AddLine("DEMO01030910150001", "Y", "", true, "Ó Briain", "Seán", 3);
    AddLine("DEMO01100910150002", "P", "", true, "Fitzgerald", "Máire", 4);
    CorrectionsController c(company_.db(), company_.path(), CorrectionMode::Orphans, prompter_);
    ASSERT_TRUE(c.open());
    TfrmCorrectUtils form(c);
    EXPECT_EQ(form.windowTitle(), "Orphan Submissions - possible duplicate submissions in ROS");
    EXPECT_FALSE(shown(form, "btnReplace"));
    EXPECT_TRUE(shown(form, "btnDelete"));
    EXPECT_EQ(child<QLineEdit>(form, "edtNumOrphans")->text(), "2");
    form.btnSelAllClick();
    form.btnDeleteClick();
    grab(form, "correct_utils_O");
    form.btnApplyChangesClick();
    EXPECT_EQ(prompter_.shownTexts().back(), "Orphan Submissions set to Delete: 2");
    EXPECT_EQ(child<QLineEdit>(form, "edtNumOrphans")->text(), "0");
}

// The pending replacements view only lists. The action panel and the apply, cancel and recall
// buttons are hidden, leaving Close, and toggling a row leaves it unselected.
TEST_F(CorrectFormsTest, PendingReplacementsAreLookOnly) {
    AddLine("DEMO01030910150001", "Y", "R", false, "Ó Briain", "Seán", 3);
    AddLine("DEMO01100910150002", "Y", "R", false, "Fitzgerald", "Máire", 4);
    CorrectionsController c(company_.db(), company_.path(), CorrectionMode::Replacements,
                            prompter_);
    ASSERT_TRUE(c.open());
    TfrmCorrectUtils form(c);
    EXPECT_EQ(form.windowTitle(), "Pending Replacements");
    EXPECT_EQ(visibleTitles(form).front(), "ROS\nWarning");
    for (const char* hidden : {"pnlActions", "btnCancel", "btnApplyChanges", "btnRecallSelected"})
        EXPECT_FALSE(shown(form, hidden)) << hidden;
    EXPECT_TRUE(shown(form, "btnClose"));
    form.toggleRow(0);
    EXPECT_FALSE(c.lines()[0].selected);
    grab(form, "correct_utils_R");
}

TEST_F(CorrectFormsTest, RolledBackPaymentsAreRecalled) {
    // Employee 3's counters are set so a recall has earlier processing to return to. The TRANSLOG
    // rollback entry carries the same employee, week, pay index and line item ID as the week 3
    // line, and its amounts are what a recalled payment is rebuilt from.
    AddRow("EMPLOYEE", {{"EMPNO", 3}, {"LNAME", "Ó Briain"}, {"LastPSN", 2}, {"LASTPROC", 2}});
    AddLine("DEMO01170910150003", "Y", "D", false, "Ó Briain", "Seán", 3);
    AddLine("DEMO01240910150004", "Y", "R", false, "Fitzgerald", "Máire", 4);
    AddRow("TRANSLOG", {{"AUDACTION", "RollBack"},
                        {"AUDTYPE", "P"},
                        {"AUDDET1", "Rolled back to before week 3"},
                        {"EMPNO", 3},
                        {"WEEKNO", 3},
                        {"PayNdx", "01"},
                        {"LineItemID", "DEMO01170910150003"},
                        {"GROSS_PAY", M("612.40")},
                        {"TAXABLE", M("612.40")}});
    CorrectionsController c(company_.db(), company_.path(), CorrectionMode::RolledBack, prompter_);
    ASSERT_TRUE(c.open());
    TfrmCorrectUtils form(c);
    EXPECT_EQ(form.windowTitle(), "Rolled back Payments");
    EXPECT_EQ(visibleTitles(form).front(), "Recall");
    EXPECT_TRUE(shown(form, "btnRecallSelected"));
    EXPECT_TRUE(shown(form, "btnSelAll"));
    EXPECT_FALSE(shown(form, "lblSelected"));
    // Ordered by last name, Fitzgerald is row 0, so row 1 is the line with the rollback entry.
    form.toggleRow(1);  // Ó Briain
    grab(form, "correct_utils_U");
    form.btnRecallSelectedClick();
    EXPECT_EQ(prompter_.shownTexts().back(), "Payments Recalled: 1");
    EXPECT_TRUE(c.changesMade());
    ASSERT_EQ(c.lines().size(), 1u);  // the recalled line has left the list
    // PAYMENT starts empty here, so one row proves that the recall wrote exactly one payment.
    EXPECT_EQ(company_.db().cursor("PAYMENT").count(), 1u);
}

TEST_F(CorrectFormsTest, ResubmitFormEnablesResetForSubmittedPaymentsOnly) {
    // Employee 1 has three payments, employee 2 has none and employee 3 has one submitted payment.
    // Only employees with a payment are listed, ordered by last name.
    AddRow("EMPLOYEE", {{"EMPNO", 1}, {"FNAME", "Seán"}, {"LNAME", "Ó Briain"}, {"LASTPROC", 3}});
    AddRow("EMPLOYEE",
           {{"EMPNO", 2}, {"FNAME", "Máire"}, {"LNAME", "Fitzgerald"}, {"LASTPROC", 0}});
    AddRow("EMPLOYEE", {{"EMPNO", 3}, {"FNAME", "Tomás"}, {"LNAME", "Kavanagh"}, {"LASTPROC", 1}});
    AddSubmittedPayment(3, "DEMO01030910150003");
    // For weeks 1 to 3 in turn these give the SubmitCfm values "Y", "I" and "N"; the "N" payment
    // has no line item ID.
    const std::pair<const char*, const char*> payments[] = {
        {"Y", "DEMO01030910150001"}, {"I", "DEMO01100910150002"}, {"N", ""}};
    int week = 1;
    for (const auto& [cfm, id] : payments) {
        AddRow("PAYMENT", {{"EMPNO", 1},
                           {"WEEKNO", week},
                           {"PayNdx", "01"},
                           {"PAYTYPE", "W"},
                           {"MONTHNO", 1},
                           {"PAYDATE", Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1))},
                           {"GROSS_PAY", M("612.40")},
                           {"USCPAID", M("9.85")},
                           {"INSWEEKS", 1},
                           {"PRSICLASS", "A1"},
                           {"SubmitCfm", cfm},
                           {"LineItemID", id}});
        ++week;
    }
    // A stored line carrying the "I" payment's line item ID.
    AddRow("PRSLines", {{"LineItemID", "DEMO01100910150002"}, {"SubmitCfm", "I"}});
    ResubmitController reset(company_.db(), prompter_);
    TfrmResubmitToCorrect form(reset);
    EXPECT_EQ(form.windowTitle(), "Reset Payments to Re-submit to ROS");
    auto* button = child<QPushButton>(form, "btnResubmit");
    auto* employees = child<QTableView>(form, "dbgEmpl")->model();
    ASSERT_EQ(employees->rowCount(), 2);  // no payment: not listed
    EXPECT_EQ(employees->index(0, 2).data().toString(), "Kavanagh");
    EXPECT_EQ(employees->index(1, 2).data().toString(), "Ó Briain");
    // Row 1 is the second employee by last name, the one with three payments.
    form.selectEmployee(1);
    EXPECT_FALSE(button->isEnabled());  // the last payment, "N", is current
    form.selectPayment(1);
    EXPECT_TRUE(button->isEnabled());
    grab(form, "resubmit_to_correct");
    prompter_.answer(PromptButton::Yes);
    form.btnResubmitClick();
    auto* model = child<QTableView>(form, "dbgPayments")->model();
    // After the reset is agreed, column 9 of the reset payment reads "For Submission", and the
    // button is disabled again.
    EXPECT_EQ(model->index(1, 9).data().toString(), "For Submission");
    EXPECT_FALSE(button->isEnabled());
}

// The lines and the employees of these forms order by the column whose
// title is clicked as every list of the program does: "Ó Briain" among
// the O's, "de Búrca" among the D's, numbers and dates by value, the
// ordering title bold.  A row chosen after the order changed is its own
// line's or employee's.
TEST_F(CorrectFormsTest, TitleClickOrdersTheListsAsTheProgramsListsAreOrdered) {
    // The employee number and the week are one number here.
    AddLine("L03", "Y", "R", false, "Ó Briain", "Seán", 3);
    // The weeks are 3, 25, 10, 9 and 14, so by number and by date the lines fall in a different
    // order than by last name.
    AddLine("L25", "Y", "R", false, "de Búrca", "Siobhán", 25);
    AddLine("L10", "Y", "R", false, "Power", "Tomás", 10);
    AddLine("L09", "Y", "R", false, "Nolan", "Máire", 9);
    AddLine("L14", "Y", "R", false, "Byrne", "Liam", 14);
    CorrectionsController c(company_.db(), company_.path(), CorrectionMode::Corrections, prompter_);
    ASSERT_TRUE(c.open());
    TfrmCorrectUtils form(c);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto* grid = child<QTableView>(form, "dgSubmissions");
    // Columns are found by caption, so the test does not depend on column positions; a caption
    // that is not found gives a negative index, caught by the assertion.
    const int lastName = tvtest::ColumnTitled(grid, "Last Name");
    const int number = tvtest::ColumnTitled(grid, "Emp\nNum");
    const int payDate = tvtest::ColumnTitled(grid, "Pay\nDate");
    ASSERT_TRUE(lastName >= 0 && number >= 0 && payDate >= 0);
    const std::vector<std::string> byName{"Byrne", "de Búrca", "Nolan", "Ó Briain", "Power"};
    EXPECT_EQ(tvtest::ColumnTexts(grid, lastName), byName);
    EXPECT_TRUE(tvtest::TitleIsBold(grid, lastName));

    // One click orders ascending by value: 3, 9, 10, 14, 25, not the text order that would put 10
    // before 3. Only the ordering title is bold.
    tvtest::ClickTitle(grid, number);
    EXPECT_EQ(tvtest::ColumnTexts(grid, number),
              (std::vector<std::string>{"3", "9", "10", "14", "25"}));
    EXPECT_TRUE(tvtest::TitleIsBold(grid, number));
    EXPECT_FALSE(tvtest::TitleIsBold(grid, lastName));
    // A second click on the same title reverses the order, so pay dates run from the latest: weeks
    // 25, 14, 10, 9, 3.
    tvtest::ClickTitle(grid, payDate);
    tvtest::ClickTitle(grid, payDate);
    EXPECT_EQ(tvtest::ColumnTexts(grid, payDate),
              (std::vector<std::string>{"20/06/2025", "04/04/2025", "07/03/2025", "28/02/2025",
                                        "17/01/2025"}));
    // Power's line, the third by date from the latest, is the one chosen.
    form.toggleRow(2);
    // Only L10 is selected, so `toggleRow` reached the line shown in that row rather than the line
    // that held that position before reordering.
    for (const CorrectionLine& l : c.lines())
        EXPECT_EQ(l.selected, l.lineItemId == "L10") << l.lineItemId;
    EXPECT_EQ(grid->model()->index(2, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // Clicking last name again restores the opening order.
    tvtest::ClickTitle(grid, lastName);
    EXPECT_EQ(tvtest::ColumnTexts(grid, lastName), byName);
}

TEST_F(CorrectFormsTest, ResubmitEmployeesOrderByTheClickedTitle) {
    const struct {
        int empNo;
        const char* last;
    } employees[] = {{1, "Ó Briain"}, {12, "de Búrca"}, {2, "Power"}, {30, "Byrne"}};
    for (const auto& e : employees)
        AddRow("EMPLOYEE",
               {{"EMPNO", e.empNo}, {"FNAME", "Anne"}, {"LNAME", e.last}, {"LASTPROC", 1}});
    AddSubmittedPayment(1, "DEMO01030910150001");
    AddSubmittedPayment(2, "DEMO01030910150002");
    AddSubmittedPayment(30, "DEMO01030910150030");
    // Employee 12's submitted payment is written directly because it also carries a gross pay.
    AddRow("PAYMENT", {{"EMPNO", 12},
                       {"WEEKNO", 1},
                       {"PayNdx", "01"},
                       {"PAYTYPE", "W"},
                       {"MONTHNO", 1},
                       {"PAYDATE", Date::fromYmd(2025, 1, 3)},
                       {"GROSS_PAY", M("612.40")},
                       {"SubmitCfm", "Y"},
                       {"LineItemID", "DEMO01030910150012"}});
    ResubmitController reset(company_.db(), prompter_);
    TfrmResubmitToCorrect form(reset);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto* grid = child<QTableView>(form, "dbgEmpl");
    const int lastName = tvtest::ColumnTitled(grid, "Last name");
    const int number = tvtest::ColumnTitled(grid, "No");
    ASSERT_TRUE(lastName >= 0 && number >= 0);
    const std::vector<std::string> byName{"Byrne", "de Búrca", "Ó Briain", "Power"};
    EXPECT_EQ(tvtest::ColumnTexts(grid, lastName), byName);
    EXPECT_TRUE(tvtest::TitleIsBold(grid, lastName));
    // Two clicks order the numbers descending by value: 30, 12, 2, 1.
    tvtest::ClickTitle(grid, number);
    tvtest::ClickTitle(grid, number);
    EXPECT_EQ(tvtest::ColumnTexts(grid, number), (std::vector<std::string>{"30", "12", "2", "1"}));
    EXPECT_TRUE(tvtest::TitleIsBold(grid, number));
    tvtest::ClickTitle(grid, lastName);
    EXPECT_EQ(tvtest::ColumnTexts(grid, lastName), byName);
    EXPECT_FALSE(tvtest::TitleIsBold(grid, number));
    // de Búrca's payments are shown for de Búrca's row.
    form.selectEmployee(1);
    auto* payments = child<QTableView>(form, "dbgPayments")->model();
    ASSERT_EQ(payments->rowCount(), 1);
    EXPECT_EQ(payments->index(0, 10).data().toString(), "DEMO01030910150012");
}

// Both lists open with every column whole, measured by the fonts the grids
// draw in: the employees' list was cut at its pane's edge ("Last
// Processe", the week out of view, a scroll bar) while the payments had
// room to spare.  The employees' list stays whole when a title click makes
// "Last~Processed" the bold ordering title.
TEST_F(CorrectFormsTest, ResubmitFormOpensWithEveryColumnOfBothListsWhole) {
    // Long names and a three-digit number, so the employees' columns must fit wide text.
    const struct {
        int empNo;
        const char* first;
        const char* last;
    } employees[] = {{1, "Seán", "Ó Briain"},
                     {27, "Siobhán", "Mac Giolla Phádraig"},
                     {315, "Bartholomew", "Fitzgerald-Kavanagh"}};
    for (const auto& e : employees)
        AddRow("EMPLOYEE",
               {{"EMPNO", e.empNo}, {"FNAME", e.first}, {"LNAME", e.last}, {"LASTPROC", 52}});
    AddSubmittedPayment(1, "DEMO12260910150001");
    AddSubmittedPayment(27, "DEMO12260910150027");
    // Employee 315 gets four monthly payments with large amounts, one for each SubmitCfm value, so
    // the payments' columns must fit wide figures.
    const std::pair<const char*, const char*> payments[] = {
        {"P", "DEMO12260910150315"}, {"I", "DEMO12190910150315"}, {"N", ""}, {"X", ""}};
    int week = 49;
    for (const auto& [cfm, id] : payments) {
        AddRow("PAYMENT", {{"EMPNO", 315},
                           {"WEEKNO", week},
                           {"PayNdx", "01"},
                           {"PAYTYPE", "M"},
                           {"MONTHNO", 12},
                           {"PAYDATE", Date::fromYmd(2025, 12, 5).addDays(7 * (week - 49))},
                           {"GROSS_PAY", M("123456.78")},
                           {"USCPAID", M("12345.67")},
                           {"INSWEEKS", 5},
                           {"PRSICLASS", "A1"},
                           {"PRSICL2", "AX"},
                           {"SubmitCfm", cfm},
                           {"LineItemID", id},
                           {"GL_GROSS", M("123456.78")},
                           {"USC_EXMPT", M("1234.56")}});
        ++week;
    }
    ResubmitController reset(company_.db(), prompter_);
    TfrmResubmitToCorrect form(reset);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::processEvents();
    auto* employeesGrid = child<QTableView>(form, "dbgEmpl");
    auto* paymentsGrid = child<QTableView>(form, "dbgPayments");
    ASSERT_TRUE(employeesGrid && paymentsGrid);
    // Fitzgerald-Kavanagh, the first by name, with the payments.
    ASSERT_EQ(paymentsGrid->model()->rowCount(), 4);
    // Each grid is checked for columns whose title or contents are cut, using the fonts the grids
    // draw with.
    EXPECT_THAT(tvtest::CutColumnFaults(*employeesGrid), ::testing::IsEmpty());
    EXPECT_THAT(tvtest::CutColumnFaults(*paymentsGrid), ::testing::IsEmpty());
    grab(form, "resubmit_to_correct_columns");

    const int lastProcessed = tvtest::ColumnTitled(employeesGrid, "Last\nProcessed");
    ASSERT_GE(lastProcessed, 0);
    // Making "Last\nProcessed" the ordering title turns its caption bold and so widens it. The
    // events are processed before measuring again, so the resize has taken effect.
    tvtest::ClickTitle(employeesGrid, lastProcessed);
    QApplication::processEvents();
    ASSERT_TRUE(tvtest::TitleIsBold(employeesGrid, lastProcessed));
    EXPECT_THAT(tvtest::CutColumnFaults(*employeesGrid), ::testing::IsEmpty());
    EXPECT_THAT(tvtest::CutColumnFaults(*paymentsGrid), ::testing::IsEmpty());
    grab(form, "resubmit_to_correct_by_last_processed");
}

TEST_F(CorrectFormsTest, RepairFormChecksTheRunAndGeneratesRecords) {
    // One pending ("P") payment for week 5, while the only stored submission is for week 4. The
    // run check's reply reports Week05_01 and this payment's line item ID, so one line is missing
    // from the stored records.
    AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}, {"CONAME", "Demo Ltd"}});
    AddRow("EMPLOYEE", {{"EMPNO", 1},
                        {"FNAME", "Seán"},
                        {"LNAME", "Ó Briain"},
                        {"RSINO", "1234567T"},
                        {"EMPL_ID", "1"},
                        {"DOB", Date::fromYmd(1988, 6, 30)}});
    AddRow("PAYMENT", {{"EMPNO", 1},
                       {"WEEKNO", 5},
                       {"PayNdx", "01"},
                       {"PAYTYPE", "W"},
                       {"MONTHNO", 1},
                       {"PAYDATE", Date::fromYmd(2025, 1, 31)},
                       {"GROSS_PAY", M("612.40")},
                       {"TAXPDPER", M("52.10")},
                       {"PRSA_ER", M("20")},
                       {"SubmitCfm", "P"},
                       {"LineItemID", "DEMO01310910150001"}});
    AddRow("PRSHead", {{"PR_SubID", "Week04_01"}, {"PR_RunRef", "Jan2025"}});
    std::string asked;
    // The lookup records the run reference it was asked for and returns a fixed run summary, so
    // the test can check that the form passes the run reference through.
    SubmissionRepair repair(company_.db(), prompter_, [&](const std::string& runRef) {
        asked = runRef;
        return std::string(R"({"status":"COMPLETED","submissions":[
            {"submissionID":"Week05_01","status":"COMPLETED",
             "submissionSummary":{"taxOnIncome":52.1,"prsi":24.5,"usc":9.85,"lpt":0,
                                  "payslipCount":1,"payslipToDeleteCount":0}}],
          "payslipSummaries":[{"lineItemID":"DEMO01310910150001",
             "employeeID":{"employeePpsn":"1234567T","employmentID":"1"},
             "taxOnIncome":52.1,"prsi":24.5,"usc":9.85,"lpt":0}]})");
    });
    TfrmSubmitRepair form(repair);
    EXPECT_EQ(form.windowTitle(), "Missing Submissions Records");
    auto* check = child<QPushButton>(form, "btnCheckSubmissions");
    // Check Submissions stays disabled until a run reference is set.
    EXPECT_FALSE(check->isEnabled());
    form.setRunRef("Jan2025");
    EXPECT_TRUE(check->isEnabled());
    form.btnCheckSubmissionsClick();
    EXPECT_EQ(asked, "Jan2025");
    EXPECT_EQ(child<QLineEdit>(form, "edtNumMissing")->text(), "1");
    EXPECT_EQ(child<QComboBox>(form, "cbSubmitID")->currentText(), "Week05_01");
    EXPECT_TRUE(child<QPushButton>(form, "btnGenSubmissions")->isEnabled());
    // Every column of a missing line, and the summary's two flags.
    QAbstractItemModel* lines = child<QTableView>(form, "dbgPayments")->model();
    // Maps each caption to its column. The loop below checks that every expected caption is
    // present; two columns with the same caption would leave only the later index.
    std::map<std::string, int> at;
    for (int c = 0; c < lines->columnCount(); ++c)
        at[lines->headerData(c, Qt::Horizontal).toString().toStdString()] = c;
    const std::string titles[] = {
        "Select",     "RPN\nNo.",    "EmpNo",     "WeekNo",    "Mth",          "PayDate",
        "First Name", "Last Name",   "PPSN",      "Empl_Id",   "LineItemID",   "Gross_Pay",
        "TaxCredit",  "Income\nTax", "TaxRefund", "TaxBasis",  "Taxable\nPay", "EE_RSI",
        "ER_RSI",     "Tot_RSI",     "PRSIClass", "InsWeeks",  "PRSA_EE",      "PRSA_ER",
        "Pension",    "ASC Amt",     "USCPaid",   "LPT_PAID",  "TC_ToDate",    "CumCutOff",
        "CtryCode",   "Addr1",       "DOB",       "StartDate", "FinishDate",   "Index",
        "Per.\nNo.",  "Works_No"};
    for (const std::string& t : titles) EXPECT_EQ(at.count(t), 1u) << t;
    // Values are formatted for display: money with two decimals, dates day first. "Per.\nNo."
    // shows the payment's week number, 5.
    EXPECT_EQ(lines->index(0, at["PRSA_ER"]).data().toString(), "20.00");
    EXPECT_EQ(lines->index(0, at["DOB"]).data().toString(), "30/06/1988");
    EXPECT_EQ(lines->index(0, at["Per.\nNo."]).data().toString(), "5");
    QAbstractItemModel* subs = child<QTableView>(form, "dbgSubmissions")->model();
    ASSERT_EQ(subs->columnCount(), 11);
    EXPECT_EQ(subs->headerData(9, Qt::Horizontal).toString(), "Not\nFound");
    // The reply's submission, which has no PRSHead row here, is shown as not found, and not as in
    // holding.
    EXPECT_EQ(subs->index(0, 9).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(subs->headerData(10, Qt::Horizontal).toString(), "In\nHolding");
    EXPECT_EQ(subs->index(0, 10).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    grab(form, "submit_repair");
    // The later columns are reached by scrolling; the summary is a page.
    auto* payGrid = child<QTableView>(form, "dbgPayments");
    // Scrolling to the last column brings the later columns into view for the second PNG.
    payGrid->scrollTo(lines->index(0, lines->columnCount() - 1));
    grab(form, "submit_repair_later_columns");
    child<QTabWidget>(form, "pcRepair")->setCurrentIndex(0);
    grab(form, "submit_repair_summary");
    // PRSLines starts empty here, so one row after generating means exactly one record was
    // created, and the missing count drops to 0.
    form.btnGenSubmissionsClick();
    EXPECT_EQ(prompter_.shownTexts().back(), "Submission Records Created: 1");
    EXPECT_EQ(child<QLineEdit>(form, "edtNumMissing")->text(), "0");
    EXPECT_EQ(company_.db().cursor("PRSLines").count(), 1u);
}

TEST_F(CorrectFormsTest, TheMenusOpenEachForm) {
    TMainForm25 window(company_.session());
    // Registered with a default service; only the wiring between menu items and commands is
    // checked.
    RegisterSubmissionCommands(window, company_.session(), RosService{});
    const std::pair<const char*, const char*> items[] = {
        {"Support > ROS Corrections", "mnuModCorrectionsClick"},
        {"Support > Orphan Submissions", "mnuSubmitOrphansClick"},
        {"Support > Recall Deleted Payments", "RecallDeletedPayments1Click"},
        {"Support > Missing Submissions", "mnuIntegSubmitsClick"},
        {"ROS > ROS Payslips Re-submit", "mnuROS_ResubmitClick"},
        {"ROS > Payslips Pending Replacements", "mnuOS_ReplacementsClick"},
    };
    for (const auto& [path, command] : items) {
        EXPECT_TRUE(window.hasCommandHandler(command)) << command;
        QAction* item = window.menuItem(path);
        ASSERT_NE(item, nullptr) << path;
        const auto actions = window.commandActions(command);
        EXPECT_NE(std::find(actions.begin(), actions.end(), item), actions.end()) << path;
    }
    // With nothing to list, each view says so and opens no form.
    const std::pair<const char*, const char*> empty[] = {
        {"Support > ROS Corrections", "No Correction Submissions Found"},
        {"Support > Orphan Submissions", "No Orphan Submissions found"},
        {"Support > Recall Deleted Payments", "No Rolled back Payments to recall"},
        {"ROS > Payslips Pending Replacements", "No Pending Replacements Found"},
    };
    // Each of these views, triggered with no matching rows, shows its message instead of opening a
    // form. Missing Submissions and Re-submit are not triggered here.
    for (const auto& [path, text] : empty) {
        window.menuItem(path)->trigger();
        EXPECT_EQ(prompter_.shownTexts().back(), text) << path;
    }
}

}  // namespace
