// The payroll submission form: its lists and tab captions before a press,
// ordering by a column title, the testing group and the company options it
// writes, and presses against the revenue stand-in with their results;
// rendered to PNG before and after a press.
#include "ui/revenue/submit_payroll_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <fstream>
#include <map>

#include "common/box_refusal.h"
#include "common/company_fixture.h"
#include "common/layout_check.h"
#include "common/revenue_standin.h"
#include "common/tab_round.h"
#include "common/test_certificate.h"
#include "common/test_support.h"
#include "common/windowed_prompter.h"
#include "common/write_denied.h"
#include "data/cert_credentials.h"
#include "data/client_dataset.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "platform/prompts.h"
#include "revenue/request_signature.h"
#include "revenue/ros_utils.h"
#include "revenue/standin_exchange.h"
#include "ui/kit/caption_tabs.h"
#include "ui/kit/grid_keys.h"

namespace {

using namespace tv;
namespace fs = std::filesystem;
using tvtest::AddRow;
using PayrollPage = TfrmSubmitPayroll::Page;

const Date kPayrollSubmitDay = Date::fromYmd(2025, 3, 10);
// This is addPayment's default pay date, three days before the submit day and in the same month;
// the title-sort test adds an earlier date beside it.
const Date kPayDay = Date::fromYmd(2025, 3, 7);

// Each test starts from the company fixture with one account row and employees 1 and 2, but no
// payments, and with the fixture's scripted prompter installed for the test's whole life.
class SubmitPayrollFormTest : public ::testing::Test {
protected:
    // A test that adds no payment and no correction therefore has nothing to submit, as the
    // prompter test below relies on.
    void SetUp() override {
        png_ = fs::path(TV_REVENUE_PNG_DIR);
        // create_directories does nothing when the folder is already there, so every test can call
        // it.
        fs::create_directories(png_);
        AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}, {"COMP_ID", "TV1"}, {"VERSION", "25.0000"}});
        addEmployee(1, "Cathal", "Blogs");
        addEmployee(2, "Caitlin", "Doe");
    }
    // Odd and even employee numbers get different PPSNs, so employee 3 shares employee 1's; every
    // employee has employment ID "1".
    static void addEmployee(int empNo, const char* first, const char* last) {
        AddRow("EMPLOYEE", {{"EMPNO", empNo},
                            {"FNAME", first},
                            {"LNAME", last},
                            {"RSINO", empNo % 2 ? "1175228T" : "2548936K"},
                            {"EMPL_ID", "1"}});
    }
    // Every payment row has PayNdx "01", SubmitCfm "N", pay type "W", RPN "1", class A1 and one
    // insurable week. Only the employee, week, pay date and gross vary; the default gross of 61050
    // cents shows as "610.50".
    static void addPayment(int empNo, int week = 10, Date payDay = kPayDay,
                           Money gross = Money::fromCents(61050)) {
        AddRow("PAYMENT", {{"EMPNO", empNo},
                           {"WEEKNO", week},
                           {"PayNdx", "01"},
                           {"SubmitCfm", "N"},
                           {"PAYTYPE", "W"},
                           {"PAYDATE", payDay},
                           {"RPNNum", "1"},
                           {"GROSS_PAY", gross},
                           {"PRSICLASS", "A1"},
                           {"INSWEEKS", 1}});
    }
    // An earlier line of submission Week05_01 ("Feb2025") still to be
    // replaced ("R"), re-sent ("X") or deleted ("D").
    static void addEarlierLine(const char* lineItem, int empNo, int week, const char* action,
                               const char* first = "", const char* last = "") {
        // All earlier lines share the submission ID Week05_01, one PPSN and a 7 February pay date
        // whatever the employee, so the deletion page's "07/02/2025" comes from here.
        AddRow("PRSLines", {{"PR_SubID", "Week05_01"},
                            {"LineItemID", lineItem},
                            {"EMPNO", empNo},
                            {"WEEKNO", week},
                            {"PayNdx", "01"},
                            {"FNAME", first},
                            {"LNAME", last},
                            {"PPSNUM", "1175228T"},
                            {"EMPL_ID", "1"},
                            {"PAYDATE", Date::fromYmd(2025, 2, 7)},
                            {"ROSAction", action},
                            {"ROSDone", false}});
    }
    // The header that gives the earlier lines their run reference "Feb2025"; the correction pages
    // read it into PR_RunRef, and the similar-reference test uses it as the earlier spelling.
    static void addEarlierSubmission() {
        AddRow("PRSHead", {{"PR_SubID", "Week05_01"}, {"PR_RunRef", "Feb2025"}});
    }

    // Only the company folder is set: developer mode stays off and openStatusPage stays empty,
    // which leaves the ROS Status link hidden.
    SubmitFormOptions options() const {
        SubmitFormOptions o;
        o.companyFolder = company_.path();
        return o;
    }
    // Showing and processing events lets the layout settle before its faults are checked and the
    // PNG is saved under the given name; a failed ASSERT here returns from this helper only, not
    // from the calling test.
    void grab(QWidget& w, const std::string& name) {
        w.show();
        QApplication::processEvents();
        EXPECT_THAT(tvtest::LayoutFaults(w), ::testing::IsEmpty()) << name;
        ASSERT_TRUE(w.grab().save(QString::fromStdString((png_ / (name + ".png")).string())));
    }
    // Hidden tabs are skipped, so the expected lists name only pages that have content; captions
    // are compared exactly, including the trailing space some of them carry.
    static std::vector<std::string> visibleTabs(const TfrmSubmitPayroll& form) {
        std::vector<std::string> captions;
        for (int i = 0; i < form.tabs()->count(); ++i)
            if (form.tabs()->isTabVisible(i))
                captions.push_back(form.tabs()->tabText(i).toStdString());
        return captions;
    }
    // It walks the model's columns rather than the header's visible sections, so hidden columns
    // are included and a title's index equals the dataset's field index.
    static std::vector<std::string> titles(const TfrmSubmitPayroll& form, PayrollPage p) {
        QAbstractItemModel* model = form.grid(p)->model();
        std::vector<std::string> out;
        for (int c = 0; c < model->columnCount(); ++c)
            out.push_back(model->headerData(c, Qt::Horizontal).toString().toStdString());
        return out;
    }
    // The column of a field is its index in the form's dataset; the other helpers rely on this
    // matching the grid model's column.
    static int column(const TfrmSubmitPayroll& form, PayrollPage p, const char* field) {
        return form.list(p).fieldIndex(field);
    }
    // It reads display text through the view's model, so it sees the formatted value (for example
    // "1,050.00") and the order the grid currently shows.
    static std::string cell(const TfrmSubmitPayroll& form, PayrollPage p, int row,
                            const char* field) {
        QAbstractItemModel* model = form.grid(p)->model();
        return model->index(row, column(form, p, field)).data().toString().toStdString();
    }
    static std::vector<std::string> columnCells(const TfrmSubmitPayroll& form, PayrollPage p,
                                                const char* field) {
        std::vector<std::string> out;
        for (int r = 0; r < form.grid(p)->model()->rowCount(); ++r)
            out.push_back(cell(form, p, r, field));
        return out;
    }
    // The point is the middle of the column's section in header-viewport coordinates;
    // sectionViewportPosition accounts for horizontal scrolling, so the form must be shown and
    // laid out first.
    static void clickTitle(QTableView* view, int col) {
        QHeaderView* header = view->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(col) + header->sectionSize(col) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // A header with no font set gives an invalid variant and counts as not bold.
    static bool titleIsBold(QTableView* view, int col) {
        const QVariant font = view->model()->headerData(col, Qt::Horizontal, Qt::FontRole);
        return font.isValid() && font.value<QFont>().bold();
    }

    fs::path png_;
    tvtest::CompanyFixture company_;
    // The fixture's own prompter, with a callback that does nothing.
    ScriptedPrompter prompter_{[](const std::string&) {}};
    // Declared after prompter_, so it is built after the prompter it installs and destroyed before
    // it.
    ScopedPrompter scope_{prompter_};
};

// Three payments, one of them for employee 9, who has no EMPLOYEE row. prepare still succeeds but
// says why.
TEST_F(SubmitPayrollFormTest, ListsPaymentsAndProposesIds) {
    addPayment(1);
    addPayment(2);
    AddRow("PAYMENT", {{"EMPNO", 9},
                       {"WEEKNO", 10},
                       {"PayNdx", "01"},
                       {"SubmitCfm", "N"},
                       {"PAYDATE", kPayDay}});  // its employee has gone
    SubmitPayrollController controller(company_.session(), SubmissionExchange{}, prompter_);
    ASSERT_TRUE(controller.prepare(kPayrollSubmitDay));
    // The missing employee is the last thing told while preparing.
    EXPECT_EQ(prompter_.shown().back().caption, "Employee Data Missing");
    TfrmSubmitPayroll form(controller, options());
    // With only week-10 payments present, the proposed IDs are Mar2025 and Week10_01.
    EXPECT_EQ(form.findChild<QLineEdit*>("edtPayRunRef")->text(), "Mar2025");
    EXPECT_EQ(form.findChild<QLineEdit*>("edtSubID")->text(), "Week10_01");
    // With the invalid payment in the list, submitting stays disabled.
    EXPECT_FALSE(controller.submitEnabled());
    // The tab count includes the invalid payment: three rows, one tab.
    EXPECT_EQ(visibleTabs(form), (std::vector<std::string>{"Payments (3)"}));
    // With no adjustment pending, their panel stays hidden.
    EXPECT_FALSE(form.findChild<QWidget*>("pnlAdjustments")->isVisibleTo(&form));
    // Grouped amounts; the payment without an employee shows why.
    EXPECT_EQ(cell(form, PayrollPage::Payments, 1, "PSGROSSPAY"), "610.50");
    // The invalid row is listed first and carries the only reason; row 1 above is therefore a
    // valid payment with the default gross.
    EXPECT_EQ(columnCells(form, PayrollPage::Payments, "InvalidReason"),
              (std::vector<std::string>{"Employee record missing", "", ""}));
}

// There are no payments, so prepare fails after its one message. The fixture's prompter, installed
// through scope_, sees nothing, which shows the controller does not fall back to the installed
// one.
TEST_F(SubmitPayrollFormTest, TheControllerAsksThroughThePrompterItIsGiven) {
    ScriptedPrompter own;
    // The answer is queued before prepare, because the message is asked during it.
    own.answer(PromptButton::Ok);
    SubmitPayrollController controller(company_.session(), SubmissionExchange{}, own);
    EXPECT_FALSE(controller.prepare(kPayrollSubmitDay));
    EXPECT_EQ(own.shownTexts(), std::vector<std::string>{"No Payslips or Corrections to Submit"});
    EXPECT_TRUE(prompter_.shown().empty());
}

// Week-10 payments for employees 1 to 3 plus earlier lines: a replacement for employee 1, a
// re-send for employee 2 and a deletion for employee 7, who has no EMPLOYEE row.
TEST_F(SubmitPayrollFormTest, EachKindOfItemHasItsTabAndColumns) {
    addEmployee(3, "Aoife", "Adams");
    for (int emp : {1, 2, 3}) addPayment(emp);
    addEarlierSubmission();
    addEarlierLine("L1", 1, 10, "R");
    addEarlierLine("L2", 2, 10, "X");
    addEarlierLine("L3", 7, 5, "D", "Nuala", "Ryan");
    SubmitPayrollController controller(company_.session(), SubmissionExchange{}, prompter_);
    ASSERT_TRUE(controller.prepare(kPayrollSubmitDay));
    TfrmSubmitPayroll form(controller, options());
    // Only employee 3's payment stays a plain payment; employees 1 and 2's week-10 payments appear
    // as the replacement and the re-submission. The correction tabs' captions end in a space,
    // Payments' does not.
    EXPECT_EQ(visibleTabs(form),
              (std::vector<std::string>{"Payments (1)", "Replacements (1) ", "Re-submissions (1) ",
                                        "Payslips to Delete (1) "}));
    // Other pages have content too, but the Payments page is current.
    EXPECT_EQ(form.tabs()->currentIndex(), PayrollPage::Payments);

    // Every column of a payment, in its order; "~" of a title is a line
    // break.
    const std::vector<std::string> payment = titles(form, PayrollPage::Payments);
    // The corrections' expected titles below are built from this list, so a change here carries
    // over to them.
    EXPECT_EQ(payment, (std::vector<std::string>{"Emp\nNo",
                                                 "Week\nNo",
                                                 "Pay Date",
                                                 "Last Name",
                                                 "First Name",
                                                 "Empl\nID",
                                                 "RPN\nNo.",
                                                 "Invalid",
                                                 "Reason Invalid",
                                                 "Mth",
                                                 "Gross Pay",
                                                 "PPSN",
                                                 "TaxCredit",
                                                 "Income\nTax",
                                                 "TaxRefund",
                                                 "Tax\nBasis",
                                                 "Taxable\nPay",
                                                 "EE\nPRSI",
                                                 "ER\nPRSI",
                                                 "Total\nPRSI",
                                                 "PRSI\nClass",
                                                 "Ins\nWks",
                                                 "EE\nPRSA",
                                                 "ER\nPRSA",
                                                 "Pension",
                                                 "ASC Amt",
                                                 "USC",
                                                 "LPT",
                                                 "Cumulative\nTax Credits",
                                                 "Cumulative\nCutoff",
                                                 "Cntry\nCode",
                                                 "Address Line 1",
                                                 "Date of\nBirth",
                                                 "Start\nDate",
                                                 "Cease\nDate",
                                                 "Director\nType",
                                                 "Pension\nTrace Num",
                                                 "Index",
                                                 "Per.\nNo."}));

    // The corrections: the run reference first, the earlier line after the
    // month, the payment's columns as for new payments.
    struct Correction {
        // The correction page under test.
        PayrollPage page;
        // The title of the earlier line's column on that page.
        const char* previousTitle;
        // The earlier line the page's one row must name.
        const char* previousLine;
    };
    // The ASSERT keeps month + 1 a valid iterator for the inserts below.
    const auto month = std::find(payment.begin(), payment.end(), "Mth");
    ASSERT_NE(month, payment.end());
    for (const Correction& c :
         {Correction{PayrollPage::Replacements, "Replace Line Item", "L1"},
          Correction{PayrollPage::Resubmissions, "Previous Invalid Line Item", "L2"}}) {
        SCOPED_TRACE(c.previousTitle);
        // For the replacement this gives "Run Reference", then the payment titles through "Mth",
        // then "Replace Line Item", then "Gross Pay" and the rest.
        std::vector<std::string> expected{"Run Reference"};
        expected.insert(expected.end(), payment.begin(), month + 1);
        expected.push_back(c.previousTitle);
        expected.insert(expected.end(), month + 1, payment.end());
        EXPECT_EQ(titles(form, c.page), expected);
        // The run reference comes from the earlier submission's header and the line item from the
        // earlier line itself.
        EXPECT_EQ(cell(form, c.page, 0, "PR_RunRef"), "Feb2025");
        EXPECT_EQ(cell(form, c.page, 0, "PrevItemID"), c.previousLine);
    }

    EXPECT_EQ(
        titles(form, PayrollPage::Deletions),
        (std::vector<std::string>{"Run Reference", "Line Item ID", "Week\nNo", "Emp\nNo",
                                  "Frist Name", "Last Name", "PPSN", "Empl\nID", "Pay\nDate"}));
    // Employee 7 has no EMPLOYEE row, yet the deletion shows the name stored on the earlier line,
    // and its pay date as day/month/year.
    EXPECT_EQ(cell(form, PayrollPage::Deletions, 0, "lineItem"), "L3");
    EXPECT_EQ(cell(form, PayrollPage::Deletions, 0, "LName"), "Ryan");
    EXPECT_EQ(cell(form, PayrollPage::Deletions, 0, "PayDate"), "07/02/2025");
    // Switching to the replacements first makes the PNG show a correction page rather than the
    // payments.
    form.tabs()->setCurrentIndex(PayrollPage::Replacements);
    grab(form, "submit_payroll_corrections");
}

// Employee 3 has no first name, so its payment is invalid. Employee 1's week-10 payment is moved
// to the replacement page, which has no invalid row.
TEST_F(SubmitPayrollFormTest, InvalidColumnsShowOnlyWhereTheListHasAnInvalidRow) {
    addEmployee(3, "", "Adams");  // no first name
    for (int emp : {1, 2, 3}) addPayment(emp);
    addEarlierSubmission();
    addEarlierLine("L1", 1, 10, "R");  // Blogs: a valid replacement
    SubmitPayrollController controller(company_.session(), SubmissionExchange{}, prompter_);
    ASSERT_TRUE(controller.prepare(kPayrollSubmitDay));
    TfrmSubmitPayroll form(controller, options());
    struct Case {
        PayrollPage page;
        bool shown;
    };
    for (const Case& c :
         {Case{PayrollPage::Payments, true}, Case{PayrollPage::Replacements, false}}) {
        QTableView* grid = form.grid(c.page);
        // The same two fields are shown on the page with an invalid row and hidden on the page
        // without one.
        for (const char* field : {"Invalid", "InvalidReason"})
            EXPECT_EQ(grid->isColumnHidden(column(form, c.page, field)), !c.shown)
                << field << " on page " << c.page;
    }
    // Two payments remain: employee 3's invalid one first, then employee 2's.
    EXPECT_EQ(columnCells(form, PayrollPage::Payments, "InvalidReason"),
              (std::vector<std::string>{"First Name missing", ""}));
    // The Invalid column is a check box: the check state role, not the display text, marks the
    // row.
    EXPECT_EQ(form.grid(PayrollPage::Payments)
                  ->model()
                  ->index(0, column(form, PayrollPage::Payments, "Invalid"))
                  .data(Qt::CheckStateRole)
                  .toInt(),
              Qt::Checked);
}

// Gross amounts of 999.00, 1,050.00 and 85.50; employee 3's payment is in week 9 with an earlier
// pay date.
TEST_F(SubmitPayrollFormTest, TitleClickOrdersByValueAndTogglesWithTheTitleBold) {
    addEmployee(3, "Aoife", "Adams");
    addPayment(1, 10, kPayDay, Money::fromCents(99900));
    addPayment(2, 10, kPayDay, Money::fromCents(105000));
    addPayment(3, 9, Date::fromYmd(2025, 2, 28), Money::fromCents(8550));
    SubmitPayrollController controller(company_.session(), SubmissionExchange{}, prompter_);
    ASSERT_TRUE(controller.prepare(kPayrollSubmitDay));
    TfrmSubmitPayroll form(controller, options());
    // Header sections only have positions once the form is shown and exposed, and clickTitle needs
    // them.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTableView* grid = form.grid(PayrollPage::Payments);
    const int lastName = column(form, PayrollPage::Payments, "LNAME");
    const int gross = column(form, PayrollPage::Payments, "PSGROSSPAY");
    const int payDate = column(form, PayrollPage::Payments, "PAYDATE");

    // At first by last name.
    EXPECT_EQ(columnCells(form, PayrollPage::Payments, "LNAME"),
              (std::vector<std::string>{"Adams", "Blogs", "Doe"}));
    EXPECT_TRUE(titleIsBold(grid, lastName));

    // Amounts by value ("1,050.00" would come first as text).
    clickTitle(grid, gross);
    EXPECT_EQ(columnCells(form, PayrollPage::Payments, "PSGROSSPAY"),
              (std::vector<std::string>{"85.50", "999.00", "1,050.00"}));
    EXPECT_TRUE(titleIsBold(grid, gross));
    EXPECT_FALSE(titleIsBold(grid, lastName));
    // A second click on the same title reverses the order, and the title stays bold.
    clickTitle(grid, gross);
    EXPECT_EQ(columnCells(form, PayrollPage::Payments, "PSGROSSPAY"),
              (std::vector<std::string>{"1,050.00", "999.00", "85.50"}));
    EXPECT_TRUE(titleIsBold(grid, gross));

    // Dates by date ("07/03/2025" would come first as text).
    clickTitle(grid, payDate);
    EXPECT_EQ(cell(form, PayrollPage::Payments, 0, "PAYDATE"), "28/02/2025");
    EXPECT_TRUE(titleIsBold(grid, payDate));
    // Only the last clicked title is bold.
    EXPECT_FALSE(titleIsBold(grid, gross));
}

TEST_F(SubmitPayrollFormTest, TestingGroupIsShownByTheShowOptionsOption) {
    addPayment(1);
    // Each round writes the option and then builds a new controller and form, so each form sees
    // the value written just before it.
    for (int showOptions : {0, 1}) {
        SCOPED_TRACE(showOptions);
        WriteRosOption(company_.path(), "ShowOptions", showOptions);
        SubmitPayrollController controller(company_.session(), SubmissionExchange{}, prompter_);
        ASSERT_TRUE(controller.prepare(kPayrollSubmitDay));
        TfrmSubmitPayroll form(controller, options());
        EXPECT_EQ(form.testingGroup()->isVisibleTo(&form), showOptions == 1);
        // The connection log's privacy note goes wherever its box goes.
        auto* log = form.findChild<QCheckBox*>("chkConnectionLog");
        auto* note = form.findChild<QLabel*>("lblConnectionLogNote");
        ASSERT_TRUE(log && note);
        EXPECT_EQ(log->isVisibleTo(&form), showOptions == 1);
        // The note's visibility is compared with the box's rather than with the option, so it
        // follows the box whatever decides it.
        EXPECT_EQ(note->isVisibleTo(&form), log->isVisibleTo(&form));
    }
}

// Three earlier headers exist, and the test submission ID box shows Week09_01 among them.
TEST_F(SubmitPayrollFormTest, TestingBoxesStartFromTheOptionsAndWriteThem) {
    addPayment(1);
    addEarlierSubmission();
    AddRow("PRSHead", {{"PR_SubID", "Week09_01"}, {"PR_RunRef", "Mar2025"}});
    AddRow("PRSHead", {{"PR_SubID", "Cor_Feb20_002_071010"}, {"PR_RunRef", "Feb2025"}});
    const fs::path folder = company_.path();
    WriteRosOption(folder, "ShowOptions", 1);
    // PIT3 is set on and saving copies off, so each box below starts from a different state.
    WriteRosOption(folder, "PIT3Data", 1);
    WriteRosOption(folder, "SaveJson", 0);
    SubmitPayrollController controller(company_.session(), SubmissionExchange{}, prompter_);
    ASSERT_TRUE(controller.prepare(kPayrollSubmitDay));
    SubmitFormOptions o = options();
    o.developerMode = true;
    o.openStatusPage = [] {};
    TfrmSubmitPayroll form(controller, o);
    auto* pit3 = form.findChild<QCheckBox*>("chkPIT3");
    auto* proxy = form.findChild<QCheckBox*>("chkProxy");
    auto* save = form.findChild<QCheckBox*>("cbSave_json");
    auto* log = form.findChild<QCheckBox*>("chkConnectionLog");
    ASSERT_TRUE(pit3 && proxy && save && log);
    // A reference to the controller's exchange, so each click's effect is seen through it without
    // fetching it again.
    const SubmissionExchange& ex = controller.exchange();

    EXPECT_EQ(form.findChild<QLineEdit*>("edtTestSubID")->text(), "Week09_01");
    EXPECT_TRUE(pit3->isChecked());
    EXPECT_TRUE(ex.flags.pit3);
    EXPECT_TRUE(proxy->isChecked());
    EXPECT_TRUE(ex.debugProxy);
    EXPECT_FALSE(save->isChecked());
    EXPECT_FALSE(ex.saveJson);
    // No option is written for the log, and it still starts off.
    EXPECT_FALSE(log->isChecked());  // the log is opt-in, every time
    EXPECT_TRUE(ex.logFile.empty());
    // Before saving is switched on, the copies' folder does not exist.
    EXPECT_FALSE(fs::exists(folder / "ROSTEST"));

    // Each click writes the option at once and updates the exchange; two clicks restore both.
    pit3->click();
    EXPECT_EQ(ReadRosOption(folder, "PIT3Data"), 0);
    EXPECT_FALSE(ex.flags.pit3);
    pit3->click();
    EXPECT_EQ(ReadRosOption(folder, "PIT3Data"), 1);
    EXPECT_TRUE(ex.flags.pit3);

    // Switching saving on also creates the ROSTEST folder under the company folder.
    save->click();
    EXPECT_EQ(ReadRosOption(folder, "SaveJson"), 1);
    EXPECT_TRUE(ex.saveJson);
    EXPECT_TRUE(fs::is_directory(folder / "ROSTEST"));
    save->click();
    EXPECT_EQ(ReadRosOption(folder, "SaveJson"), 0);
    EXPECT_FALSE(ex.saveJson);

    // The proxy box is checked only against the exchange; no option is read back for it.
    proxy->click();
    EXPECT_FALSE(ex.debugProxy);
    // The log file is IndyLog.txt in the same ROSTEST folder; unchecking clears the path.
    log->click();
    EXPECT_EQ(ex.logFile, folder / "ROSTEST" / "IndyLog.txt");
    log->click();
    EXPECT_TRUE(ex.logFile.empty());
    // At the grab every box is back where it started except the proxy, which is now off.
    grab(form, "submit_payroll_testing");
}

TEST_F(SubmitPayrollFormTest, OptionThatCannotBeSavedIsToldAndStillCountsForTheForm) {
    addPayment(1);
    WriteRosOption(company_.path(), "ShowOptions", 1);
    SubmitPayrollController controller(company_.session(), SubmissionExchange{}, prompter_);
    ASSERT_TRUE(controller.prepare(kPayrollSubmitDay));
    TfrmSubmitPayroll form(controller, options());
    auto* save = form.findChild<QCheckBox*>("cbSave_json");
    {
        // The write denial lasts only for this block, so the option is read back below with the
        // folder writable again.
        tvtest::ScopedWriteDenied denied({company_.path()});
        // On a platform where the folder cannot be made read-only the test is skipped rather than
        // failed.
        if (!denied.available()) GTEST_SKIP() << "the folder cannot be made read-only here";
        save->click();
    }
    // The refusal to save leaves the box checked and the exchange set, while the stored option
    // keeps its earlier 0.
    EXPECT_TRUE(save->isChecked());
    EXPECT_TRUE(controller.exchange().saveJson);
    EXPECT_EQ(ReadRosOption(company_.path(), "SaveJson"), 0);
    std::vector<std::string> captions;
    for (const Prompt& p : prompter_.shown()) captions.push_back(p.caption);
    // The option and the copies' folder: each refusal is told.
    EXPECT_EQ(std::count(captions.begin(), captions.end(), "ROS Options"), 2);
}

// Without openStatusPage the link stays hidden; with it the link is shown.
TEST_F(SubmitPayrollFormTest, RosStatusLinkOpensThePageHandedIn) {
    addPayment(1);
    SubmitPayrollController controller(company_.session(), SubmissionExchange{}, prompter_);
    ASSERT_TRUE(controller.prepare(kPayrollSubmitDay));
    {
        TfrmSubmitPayroll form(controller, options());
        EXPECT_FALSE(form.findChild<QLabel*>("lblROSStatus")->isVisibleTo(&form));
    }
    int opened = 0;
    SubmitFormOptions o = options();
    o.openStatusPage = [&opened] { ++opened; };
    TfrmSubmitPayroll form(controller, o);
    auto* link = form.findChild<QLabel*>("lblROSStatus");
    EXPECT_TRUE(link->isVisibleTo(&form));
    EXPECT_TRUE(link->text().contains("ROS Status"));
    // Any activation of the link calls the handed-in function once; the href given here is not
    // checked.
    emit link->linkActivated("status");
    EXPECT_EQ(opened, 1);
}

// Without the company's certificate the clerk was asked to confirm the
// statutory submission first and told only then; the certificate is
// checked first and a set, present file lets the question follow.
TEST_F(SubmitPayrollFormTest, TheCertificateIsCheckedBeforeTheStatutoryQuestion) {
    addPayment(1);
    const fs::path present = company_.path() / "employer.p12";
    // The file's content is arbitrary; before the question is asked, it only needs to exist.
    std::ofstream(present) << "certificate";
    const fs::path gone = company_.path() / "gone.p12";
    const struct {
        fs::path certFile;
        std::string told;
        std::string caption;
    } cases[] = {
        {"", "Digital Certificate File not specified", "ROS Digital Certificate"},
        {gone, "File not Found\r\n" + gone.string(), "ROS Digital Certificate"},
        {present,
         "This is a Statutory Submission of payments being made to employees.\r\n\r\nContinue "
         "with Submission?",
         "Statutory Submission to Revenue"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh prompter and exchange, so queued answers and shown prompts do not
        // carry over between cases.
        ScriptedPrompter prompter;
        SubmissionExchange ex;
        ex.certFile = c.certFile;
        SubmitPayrollController controller(company_.session(), ex, prompter);
        ASSERT_TRUE(controller.prepare(kPayrollSubmitDay));
        const std::size_t before = prompter.shown().size();
        // The statutory question is answered No, a warning OK.
        prompter.answer(c.caption == "Statutory Submission to Revenue" ? PromptButton::No
                                                                       : PromptButton::Ok);
        // A warning ends the submission, and so does No to the question, so submit fails in every
        // case.
        EXPECT_FALSE(controller.submit("Mar2025", "Week10_01", "", ""));
        // Exactly one prompt is added, so nothing is asked before the certificate check.
        ASSERT_EQ(prompter.shown().size(), before + 1) << c.told;
        EXPECT_EQ(prompter.shown().back().text, c.told);
        EXPECT_EQ(prompter.shown().back().caption, c.caption);
        // No answer is left over, so nothing was asked after the single prompt.
        EXPECT_EQ(prompter.pending(), 0u);
    }
    // In no case is a submission header stored.
    EXPECT_EQ(company_.db().cursor("PRSHead").count(), 0u);
}

// An employee with a pending adjustment of PRSI weeks and pay.
void AddAdjustedEmployee() {
    // Employee 5 is paid weekly on the cumulative basis and has no payment, only the adjustment.
    AddRow("EMPLOYEE", {{"EMPNO", 5},
                        {"FNAME", "Aoife"},
                        {"LNAME", "Walsh"},
                        {"RSINO", "3528267M"},
                        {"EMPL_ID", "1"},
                        {"PAYPERIOD", "W"},
                        {"TAXBASIS", "C"}});
    // COMPLETE "N" makes the adjustment pending. Its 120000 cents of gross show as "1,200.00" and
    // its 3 weeks under INSWKS1 on the adjustments page.
    AddRow("SUBADJ", {{"EMPNO", 5},
                      {"COMPLETE", "N"},
                      {"PRSICL1", "A1"},
                      {"INSWKS1", 3},
                      {"GROSS_PAY", Money::fromCents(120000)},
                      {"EE_RSI", Money::fromCents(4920)}});
}

// Tab stopped twice on "ROS Status" and Shift+Tab never left it, and the
// link at the top right was reached after the totals below it: every
// control is one stop each way, in the order the eye reads the form, and
// Enter on the link opens the page.
TEST_F(SubmitPayrollFormTest, TabAndShiftTabGoRoundEveryControlOnceEachWay) {
    // Built first, so it outlives both forms in this test.
    GridKeys keys;  // as the program has for its lifetime
    addPayment(1);
    // With the testing group shown, its boxes are in the round too; the PIT3 box is counted below.
    WriteRosOption(company_.path(), "ShowOptions", 1);
    SubmitPayrollController controller(company_.session(), SubmissionExchange{}, prompter_);
    ASSERT_TRUE(controller.prepare(kPayrollSubmitDay));
    int opened = 0;
    SubmitFormOptions o = options();
    o.openStatusPage = [&opened] { ++opened; };
    TfrmSubmitPayroll form(controller, o);
    form.show();
    form.activateWindow();
    // Focus only moves between widgets of the active window, so the test waits until the form is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* start = form.findChild<QWidget*>("btnSubmit");
    // The round starts from the submit button, which must be enabled to take focus.
    ASSERT_TRUE(start->isEnabled());
    EXPECT_THAT(tvtest::TabRoundFaults(start), ::testing::IsEmpty());
    EXPECT_THAT(tvtest::VisualOrderFaults(&form, start), ::testing::IsEmpty());
    auto* link = form.findChild<QLabel*>("lblROSStatus");
    // The link must appear exactly once in the round; on failure the round's focus names are
    // printed.
    const std::vector<QWidget*> round = tvtest::TabRound(start, true);
    EXPECT_EQ(std::count(round.begin(), round.end(), link), 1)
        << ::testing::PrintToString(tvtest::FocusNames(round));
    EXPECT_EQ(std::count(round.begin(), round.end(), form.findChild<QWidget*>("chkPIT3")), 1);
    link->setFocus();
    grab(form, "submit_payroll_status_link_focused");
    // A key press on the focused link opens the page once and asks nothing.
    QTest::keyClick(link, Qt::Key_Space);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(prompter_.shown().empty());

    // The adjustments' boxes, beside the first column and below the link.
    AddAdjustedEmployee();
    SubmitPayrollController adjusted(company_.session(), SubmissionExchange{}, prompter_);
    ASSERT_TRUE(adjusted.prepare(kPayrollSubmitDay));
    TfrmSubmitPayroll withAdjustments(adjusted, o);
    withAdjustments.show();
    withAdjustments.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&withAdjustments));
    // The adjustment boxes must be visible to be tab stops; this round starts from the Close
    // button.
    ASSERT_TRUE(withAdjustments.adjRunRefBox()->isVisible());
    auto* close = withAdjustments.findChild<QWidget*>("btnClose");
    EXPECT_THAT(tvtest::TabRoundFaults(close), ::testing::IsEmpty());
    EXPECT_THAT(tvtest::VisualOrderFaults(&withAdjustments, close), ::testing::IsEmpty());
}

TEST_F(SubmitPayrollFormTest, IdBoxesLoseTheirBlanksAndRefuseOtherCharacters) {
    addPayment(1);
    SubmitPayrollController controller(company_.session(), SubmissionExchange{}, prompter_);
    ASSERT_TRUE(controller.prepare(kPayrollSubmitDay));
    TfrmSubmitPayroll form(controller, options());
    // Blanks are removed from anywhere in the text, not just the ends: " Mar 2025 " becomes
    // "Mar2025", and leaving succeeds.
    form.runRefBox()->setText(" Mar 2025 ");
    EXPECT_TRUE(form.leaveIdBox(form.runRefBox(), "Payroll Run Reference"));
    EXPECT_EQ(form.runRefBox()->text(), "Mar2025");
    const std::size_t before = prompter_.shown().size();
    form.subIdBox()->setText("Week10/01");
    // The slash makes leaving fail, with one message under the caption passed in.
    EXPECT_FALSE(form.leaveIdBox(form.subIdBox(), "Submission ID"));
    ASSERT_EQ(prompter_.shown().size(), before + 1);
    EXPECT_EQ(prompter_.shown().back().text,
              "Only letters, numbers, dash (-) or underscore (_) allowed");
    EXPECT_EQ(prompter_.shown().back().caption, "Submission ID");
}

// Closing the shown form while a box holds refused text: the box's
// editing ends as the window goes, and must not reach the form then.
TEST_F(SubmitPayrollFormTest, DestroyingTheShownFormAsksNothing) {
    addPayment(1);
    SubmitPayrollController controller(company_.session(), SubmissionExchange{}, prompter_);
    ASSERT_TRUE(controller.prepare(kPayrollSubmitDay));
    const std::size_t before = prompter_.shown().size();
    {
        TfrmSubmitPayroll form(controller, options());
        form.show();
        // The window must be active for the box to hold focus when the form is destroyed.
        QApplication::setActiveWindow(&form);
        form.runRefBox()->setFocus();
        QApplication::processEvents();
        // The refused text is set after the focus, so no leave has checked it yet.
        form.runRefBox()->setText("Mar/2025");
        // Without focus at destruction the test would not reach the case it is about.
        ASSERT_TRUE(form.runRefBox()->hasFocus());
    }
    // Destroying the form added no prompt.
    EXPECT_EQ(prompter_.shown().size(), before);
}

// There are no payments, only employee 5's adjustment, so its tab is the only one and is current.
TEST_F(SubmitPayrollFormTest, AdjustmentsHaveTheirTabAndBoxes) {
    AddAdjustedEmployee();
    SubmitPayrollController controller(company_.session(), SubmissionExchange{}, prompter_);
    ASSERT_TRUE(controller.prepare(kPayrollSubmitDay));
    TfrmSubmitPayroll form(controller, options());
    EXPECT_EQ(visibleTabs(form), (std::vector<std::string>{"Adjustments (1) "}));
    EXPECT_EQ(form.tabs()->currentIndex(), PayrollPage::Adjustments);
    EXPECT_TRUE(form.findChild<QWidget*>("pnlAdjustments")->isVisibleTo(&form));
    // Both proposed IDs are the payment proposals with a prefix: "AdjMar2025" and
    // "Adjustment10_01".
    EXPECT_EQ(form.adjRunRefBox()->text(), "AdjMar2025");
    EXPECT_EQ(form.adjSubIdBox()->text(), "Adjustment10_01");
    EXPECT_EQ(cell(form, PayrollPage::Adjustments, 0, "PSGROSSPAY"), "1,200.00");
    EXPECT_EQ(cell(form, PayrollPage::Adjustments, 0, "INSWKS1"), "3");
    EXPECT_TRUE(form.grid(PayrollPage::Adjustments)
                    ->isColumnHidden(column(form, PayrollPage::Adjustments, "InvalidReason")));
    grab(form, "submit_payroll_adjustments");
}

// Presses against the stand-in of the revenue service.
class SubmitPayrollPressTest : public SubmitPayrollFormTest {
protected:
    void SetUp() override {
        SubmitPayrollFormTest::SetUp();
        if (const std::string why = net_.start(dir_.path(), DateTime{kPayrollSubmitDay, 9 * 3600});
            !why.empty())
            GTEST_SKIP() << why;
        // A non-owning pointer into net_, valid for the test's life.
        standin_ = net_.standin.get();
    }
    // Returns net_.ex by value, so each controller gets its own exchange.
    SubmissionExchange exchange() { return net_.ex; }

    tvtest::TempDir dir_;
    tvtest::StandinExchange net_;
    tvtest::RevenueStandin* standin_ = nullptr;
};

// A run reference or submission ID with other characters than letters,
// digits, "-" and "_" is refused once, whether the box is left by Return
// or Enter (which would press "Submit Payslips", the default button), by
// Tab or by a click on "Submit Payslips": one message under the box's own
// caption, the focus back in the box, and nothing sent.
TEST_F(SubmitPayrollPressTest, ARefusedIdBoxIsSaidOnceAndNothingIsSent) {
    // The adjustment makes the adjustment ID boxes visible, so all four boxes can be tried.
    AddAdjustedEmployee();
    addPayment(1);
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    // Code that asks through the installed prompter reaches the windowed one for the rest of the
    // test.
    ScopedPrompter scope(windowed);
    SubmitPayrollController controller(company_.session(), exchange(), windowed);
    ASSERT_TRUE(controller.prepare(kPayrollSubmitDay));
    TfrmSubmitPayroll form(controller, options());
    form.show();
    const std::string refused = "Only letters, numbers, dash (-) or underscore (_) allowed";
    const struct {
        tvtest::RefusedBox box;
        const char* caption;
    } cases[] = {{{"edtPayRunRef", "Jan/2025", refused}, "Payroll Run Reference"},
                 {{"edtSubID", "Week10/01", refused}, "Submission ID"},
                 {{"edtAdjPayRunRef", "Adj.Mar2025", refused}, "Payroll Run Reference"},
                 {{"edtAdjSubID", "Adjustment#10", refused}, "Submission ID"}};
    auto* submit = form.findChild<QPushButton*>("btnSubmit");
    const auto sent = [&] {
        return standin_->received().empty() && !controller.anySubmitted()
                   ? std::string()
                   : std::string("something was sent");
    };
    for (const auto& c : cases) {
        const std::size_t before = windowed.shown().size();
        EXPECT_THAT(tvtest::RefusalFaults(&form, c.box, windowed, submit, sent),
                    ::testing::IsEmpty());
        // Every prompt added during this case carries the caption of the box being tried.
        for (std::size_t i = before; i < windowed.shown().size(); ++i)
            EXPECT_EQ(windowed.shown()[i].caption, c.caption) << c.box.name;
        // Put right, so that the next box can be left.
        form.findChild<QLineEdit*>(c.box.name)->setText("Week10_02");
    }
    // At no point were two messages open together.
    EXPECT_EQ(windowed.mostAtOnce(), 1);
    // After all four refusals, submitting is still possible.
    EXPECT_TRUE(submit->isEnabled());
}

TEST_F(SubmitPayrollPressTest, PressShowsSubmittedAndDeletedItems) {
    // Payments are added for employee 2 before employee 1, yet the submitted items list them by
    // last name.
    addPayment(2);
    addPayment(1);
    addEarlierSubmission();
    addEarlierLine("L3", 7, 5, "D", "Nuala", "Ryan");
    SubmitPayrollController controller(company_.session(), exchange(), prompter_);
    ASSERT_TRUE(controller.prepare(kPayrollSubmitDay));
    TfrmSubmitPayroll form(controller, options());
    EXPECT_EQ(visibleTabs(form),
              (std::vector<std::string>{"Payments (2)", "Payslips to Delete (1) "}));
    grab(form, "submit_payroll");
    // answer returns the prompter, so the answers can be chained; they are used in the order
    // queued.
    prompter_.answer(PromptButton::Ok).answer(PromptButton::Yes);
    form.submitPressed();
    EXPECT_TRUE(controller.anySubmitted());
    EXPECT_EQ(form.findChild<QLineEdit*>("edtStatus")->text(), "COMPLETED");
    // New payments and the deletion went: neither waits any longer.
    EXPECT_EQ(visibleTabs(form),
              (std::vector<std::string>{"Payslips Deleted (1)", "Submitted Items (2)"}));
    EXPECT_EQ(form.tabs()->currentIndex(), PayrollPage::SubmittedItems);
    EXPECT_EQ(columnCells(form, PayrollPage::SubmittedItems, "LNAME"),
              (std::vector<std::string>{"Blogs", "Doe"}));
    // The submitted items carry the proposed run reference.
    EXPECT_EQ(cell(form, PayrollPage::SubmittedItems, 0, "PR_RunRef"), "Mar2025");
    EXPECT_EQ(cell(form, PayrollPage::DeletedSubmissions, 0, "lineItem"), "L3");
    grab(form, "submit_payroll_results");
}

// A run reference differing from an earlier one only in letter case: Yes
// sends under the earlier spelling (and the box shows it), No as typed.
TEST_F(SubmitPayrollPressTest, SimilarRunReferenceIsAskedAbout) {
    addEarlierSubmission();
    // Each round adds a fresh payment and sends under its own submission ID.
    for (const bool keepEarlier : {true, false}) {
        SCOPED_TRACE(keepEarlier ? "Yes" : "No");
        addPayment(keepEarlier ? 1 : 2);
        SubmitPayrollController controller(company_.session(), exchange(), prompter_);
        ASSERT_TRUE(controller.prepare(kPayrollSubmitDay));
        TfrmSubmitPayroll form(controller, options());
        // "FEB2025" matches the earlier "Feb2025" except for letter case.
        form.runRefBox()->setText("FEB2025");
        form.subIdBox()->setText(keepEarlier ? "Week10_01" : "Week10_02");
        // The first answer is for the similarity question and the second is Yes to sending.
        prompter_.answer(keepEarlier ? PromptButton::Yes : PromptButton::No)
            .answer(PromptButton::Yes);
        form.submitPressed();
        const std::string expected = keepEarlier ? "Feb2025" : "FEB2025";
        EXPECT_EQ(form.runRefBox()->text().toStdString(), expected);
        EXPECT_EQ(cell(form, PayrollPage::SubmittedItems, 0, "PR_RunRef"), expected);
        const std::vector<std::string> shown = prompter_.shownTexts();
        EXPECT_NE(std::find_if(shown.begin(), shown.end(),
                               [](const std::string& t) {
                                   // rfind from position 0 returning 0 is a starts-with test.
                                   return t.rfind("This Pay Run Reference is similiar", 0) == 0;
                               }),
                  shown.end());
    }
}

TEST_F(SubmitPayrollPressTest, AdjustmentSentUnderTheIdsInItsBoxes) {
    // Both a payment and the adjustment are sent in one press. The payment keeps its proposed
    // submission ID, and the adjustment uses the ID typed into its box.
    AddAdjustedEmployee();
    addPayment(1);
    SubmitPayrollController controller(company_.session(), exchange(), prompter_);
    ASSERT_TRUE(controller.prepare(kPayrollSubmitDay));
    TfrmSubmitPayroll form(controller, options());
    form.adjSubIdBox()->setText("AdjustWeek10");
    prompter_.answer(PromptButton::Ok).answer(PromptButton::Yes);
    form.submitPressed();
    // After the press the adjustment's tab and panel are gone.
    EXPECT_FALSE(form.tabs()->isTabVisible(PayrollPage::Adjustments));
    EXPECT_FALSE(form.findChild<QWidget*>("pnlAdjustments")->isVisibleTo(&form));
    EXPECT_EQ(visibleTabs(form), (std::vector<std::string>{"Submitted Items (2)"}));
    EXPECT_EQ(columnCells(form, PayrollPage::SubmittedItems, "PR_SubID"),
              (std::vector<std::string>{"Week10_01", "AdjustWeek10"}));
    // The only SUBADJ row, from AddAdjustedEmployee, is now complete.
    auto adj = company_.db().cursor("SUBADJ");
    ASSERT_TRUE(adj.first());
    EXPECT_EQ(adj.getString("COMPLETE"), "Y");
}

// The errors page had four columns of its own and lost which submission
// an error came back for.  It has every field of ROSErrors under the
// shared captions, each error under its own submission's ID, of type "2",
// from the acknowledgement and from the status check after it.
TEST_F(SubmitPayrollPressTest, ErrorsHaveTheStoredFieldsUnderTheirOwnSubmission) {
    addPayment(1);
    addEarlierSubmission();
    addEarlierLine("L3", 7, 5, "D", "Nuala", "Ryan");
    SubmitPayrollController controller(company_.session(), exchange(), prompter_);
    ASSERT_TRUE(controller.prepare(kPayrollSubmitDay));
    TfrmSubmitPayroll form(controller, options());
    auto body = [](const QJsonObject& o) {
        return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    };
    auto error = [](const char* code, const char* path, const char* description) {
        return QJsonArray{
            QJsonObject{{"code", code}, {"path", path}, {"description", description}}};
    };
    auto ack = [&](const char* id, const QJsonArray& errors) {
        return QJsonObject{{"status", 200},
                           {"body", body({{"acknowledgementStatus", "ACKNOWLEDGED"},
                                          {"acknowledgementID", id},
                                          {"validationErrors", errors}})}};
    };
    auto status = [&](const char* subId, const QJsonArray& errors) {
        return QJsonObject{{"status", 200},
                           {"body", body({{"submissionID", subId},
                                          {"status", "COMPLETED"},
                                          {"validationErrors", errors}})}};
    };
    // The deletion goes first, under its own correction ID, then the new
    // payment.
    const std::string corId =
        controller.correctionSubId("Feb2025", DateTime{kPayrollSubmitDay, 9 * 3600});
    // Four replies in order: acknowledgement and status for the deletion, then for the new
    // payment. The first error comes with the acknowledgement and the second with the status.
    standin_->script(QJsonArray{
        ack("ACK-1", error("1100", "submissionID", "Received late")),
        status(corId.c_str(), {}),
        ack("ACK-2", {}),
        status("Week10_01", error("1200", "payslips[0].payDate", "Pay date in the future")),
    });
    prompter_.answer(PromptButton::Ok).answer(PromptButton::Yes);
    form.submitPressed();
    ASSERT_TRUE(controller.anySubmitted());
    // Four requests arrived, one for each scripted reply.
    ASSERT_EQ(standin_->received().size(), 4u);

    const ClientDataSet& errors = form.list(PayrollPage::Errors);
    std::vector<std::string> fields;
    for (const ClientFieldDef& f : errors.fields()) fields.push_back(f.name);
    EXPECT_EQ(fields, (std::vector<std::string>{"RPN_Ref", "MsgType", "EmpNo", "Code", "Path",
                                                "Desc", "Msg_Ref", "LineItemID", "PR_RunRef",
                                                "PR_SubID", "EB_RunRef", "EB_SubID"}));
    const std::vector<std::string> shownTitles = titles(form, PayrollPage::Errors);
    // The title list's index equals the field index because titles() walks every model column.
    EXPECT_EQ(shownTitles[static_cast<std::size_t>(column(form, PayrollPage::Errors, "Path"))],
              "Data");
    EXPECT_EQ(shownTitles[static_cast<std::size_t>(column(form, PayrollPage::Errors, "MsgType"))],
              "Msg\nType");
    EXPECT_TRUE(form.tabs()->isTabVisible(PayrollPage::Errors));
    // The row order is not asserted, so the rows are keyed by code below.
    ASSERT_EQ(errors.rowCount(), 2);
    std::map<std::string, std::vector<std::string>> byCode;
    for (int r = 0; r < 2; ++r)
        byCode[cell(form, PayrollPage::Errors, r, "Code")] = {
            cell(form, PayrollPage::Errors, r, "Msg_Ref"),
            cell(form, PayrollPage::Errors, r, "MsgType"),
            cell(form, PayrollPage::Errors, r, "Desc")};
    // The acknowledgement's error names no submission, yet it is stored under the correction ID it
    // came back for.
    EXPECT_EQ(byCode["1100"], (std::vector<std::string>{corId, "2", "Received late"}));
    EXPECT_EQ(byCode["1200"],
              (std::vector<std::string>{"Week10_01", "2", "Pay date in the future"}));
    form.tabs()->setCurrentIndex(PayrollPage::Errors);
    grab(form, "submit_payroll_errors");
}

TEST_F(SubmitPayrollPressTest, StatusMessagesAreListedWithTheirPayslipsInOrder) {
    addEmployee(3, "Aoife", "Adams");
    // Payments are added as employees 2, 1, 3.
    for (int emp : {2, 1, 3}) addPayment(emp);
    SubmitPayrollController controller(company_.session(), exchange(), prompter_);
    ASSERT_TRUE(controller.prepare(kPayrollSubmitDay));
    TfrmSubmitPayroll form(controller, options());
    // The line item IDs of this body: company "TV1", 10 March 09:00:00.
    auto id = [](int n) {
        // For example, id(3) is "TV1" + "0310090000" + "0003", which is "TV103100900000003".
        return QString("TV1") + "0310090000" + QString("%1").arg(n, 4, 10, QChar('0'));
    };
    auto messages = [&](const char* listKey, const char* key) {
        QJsonArray list;
        // Messages are given for line items 3, 1, 2, so the pages' order cannot simply come from
        // the reply.
        for (int n : {3, 1, 2})
            list.append(QJsonObject{
                {"lineItemID", id(n)},
                {key,
                 QJsonArray{QJsonObject{
                     {"code", "5000"}, {"path", "x"}, {"description", QString("m%1").arg(n)}}}}});
        return std::make_pair(QString(listKey), list);
    };
    const auto invalid = messages("invalidPayslips", "errors");
    const auto warnings = messages("payslipWarnings", "warnings");
    QJsonObject status{{"submissionID", "Week10_01"}, {"status", "COMPLETED"}};
    status[invalid.first] = invalid.second;
    status[warnings.first] = warnings.second;
    // The status body is indented JSON while the acknowledgement above is compact; the test needs
    // both to be read.
    standin_->script(QJsonArray{
        QJsonObject{
            {"status", 200},
            {"body",
             QString::fromUtf8(QJsonDocument(QJsonObject{{"acknowledgementStatus", "ACKNOWLEDGED"},
                                                         {"acknowledgementID", "ACK-9"}})
                                   .toJson(QJsonDocument::Compact))}},
        QJsonObject{{"status", 200}, {"body", QString::fromUtf8(QJsonDocument(status).toJson())}}});
    // This press queues only a Yes.
    prompter_.answer(PromptButton::Yes);
    form.submitPressed();
    ASSERT_TRUE(controller.anySubmitted());
    EXPECT_EQ(visibleTabs(form),
              (std::vector<std::string>{"Submitted Items (3)", "Invalid Payslips (3) ",
                                        "Payslip Warnings (3) "}));
    // Each message names its payslip; invalid ones by name, warnings by
    // line item ID.
    std::map<std::string, std::string> nameOf;
    for (const SubmissionLine& l : controller.submitted()) nameOf[l.lineItemId()] = l.text("LNAME");
    // Three distinct line item IDs, so each message can be tied to exactly one payslip.
    ASSERT_EQ(nameOf.size(), 3u);
    // Invalid payslips are listed by last name.
    EXPECT_EQ(columnCells(form, PayrollPage::InvalidPayslips, "LNAME"),
              (std::vector<std::string>{"Adams", "Blogs", "Doe"}));
    for (PayrollPage p : {PayrollPage::InvalidPayslips, PayrollPage::PayslipWarnings})
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(cell(form, p, r, "LNAME"), nameOf[cell(form, p, r, "LineItemID")])
                << "page " << p << " row " << r;
    // Warnings are listed by line item ID, 1, 2, 3, whatever order the reply gave.
    EXPECT_EQ(
        columnCells(form, PayrollPage::PayslipWarnings, "LineItemID"),
        (std::vector<std::string>{id(1).toStdString(), id(2).toStdString(), id(3).toStdString()}));
    form.tabs()->setCurrentIndex(PayrollPage::InvalidPayslips);
    grab(form, "submit_payroll_messages");
}

// The payment's columns show what processing left on the payment, to the
// cent: a second week that pays less than the first refunds tax on the
// cumulative basis, and its credits and cut-off to date are not the
// week's own.  The two-line titles are whole and every column is as wide
// as its title.
TEST(SubmitPayrollProcessedTest, PaymentColumnsShowWhatProcessingLeftAndAreReadable) {
    // A standalone demo company processed for two weeks: week 1 pays 2000 basic and week 2 pays
    // 50.
    tvtest::DemoPayRun demo;
    demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "2000"}});
    ASSERT_EQ(
        ProcessPayPeriod(demo.db(), PayRun{0, 1, 1, Date::fromYmd(2025, 1, 3)}).processedCount(),
        1);
    demo.addSheet(2, 1, "01", {{"Basic Pay", "1", "50"}});
    ASSERT_EQ(
        ProcessPayPeriod(demo.db(), PayRun{0, 2, 1, Date::fromYmd(2025, 1, 10)}).processedCount(),
        1);
    ScriptedPrompter prompter{[](const std::string&) {}};
    ScopedPrompter scope{prompter};
    SubmitPayrollController controller(tvtest::Session(), SubmissionExchange{}, prompter);
    // Prepared on the Monday after week 2's pay date, with both weeks unsent.
    ASSERT_TRUE(controller.prepare(Date::fromYmd(2025, 1, 13)));
    SubmitFormOptions options;
    options.companyFolder = demo.folder();
    TfrmSubmitPayroll form(controller, options);
    QTableView* grid = form.grid(PayrollPage::Payments);
    const ClientDataSet& list = form.list(PayrollPage::Payments);
    ASSERT_EQ(list.rowCount(), 2);
    const auto shown = [&](int row, const char* field) {
        return grid->model()->index(row, list.fieldIndex(field)).data().toString();
    };
    const auto amount = [&](int row, const char* field) {
        // Thousands separators are removed before parsing, for example "1,234.56" becomes
        // "1234.56".
        return Money::parseOrThrow(shown(row, field).remove(',').toStdString());
    };
    for (int row = 0; row < 2; ++row) {
        // The week is read from the dataset row, because the grid's order need not follow the
        // week.
        const int week = static_cast<int>(std::get<std::int64_t>(list.value(row, "WEEKNO")));
        SCOPED_TRACE(week);
        // The processed PAYMENT row for that week, with pay index "01".
        auto payment = demo.row("PAYMENT", "TAG4", tvtest::Key(week, 1, "01"));
        // Both pay dates fall in January, so the month shows as "1".
        EXPECT_EQ(shown(row, "MONTHNO"), "1");
        for (const char* field : {"TAXCREDIT", "TAXPDPER", "TOT_RSI", "TC_TODATE", "CUMCUTOFF"})
            EXPECT_EQ(amount(row, field), payment.getMoney(field)) << field;
        const Money tax = payment.getMoney("TAXPDPER");
        // The refund column is minus TAXPDPER when that is negative, and zero otherwise.
        EXPECT_EQ(amount(row, "TaxRefund"), tax < Money() ? -tax : Money());
        // Week 2 pays less than week 1, so on the cumulative basis its tax is a refund, and its
        // to-date credits and cut-off differ from the week's own.
        if (week == 2) {
            ASSERT_LT(tax, Money());  // a refund
            ASSERT_NE(payment.getMoney("TAXCREDIT"), payment.getMoney("TC_TODATE"));
            ASSERT_NE(payment.getMoney("PERCUTOFF"), payment.getMoney("CUMCUTOFF"));
        }
    }

    form.show();
    QApplication::processEvents();
    QHeaderView* header = grid->horizontalHeader();
    const QFontMetrics metrics(header->font());
    // The header is at least two lines high, so no two-line title is cut off.
    EXPECT_GE(header->height(), 2 * metrics.lineSpacing());
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        // Hidden columns have no width to check.
        if (grid->isColumnHidden(c)) continue;
        const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
        for (const QString& line : title.split('\n'))
            EXPECT_GE(header->sectionSize(c), metrics.horizontalAdvance(line))
                << title.toStdString();
    }
    const fs::path png = fs::path(TV_REVENUE_PNG_DIR);
    fs::create_directories(png);
    EXPECT_THAT(tvtest::LayoutFaults(form), ::testing::IsEmpty());
    ASSERT_TRUE(
        form.grab().save(QString::fromStdString((png / "submit_payroll_payments.png").string())));
    // Scrolling to the cumulative cut-off brings the to-date columns into the second PNG.
    grid->scrollTo(grid->model()->index(0, list.fieldIndex("CUMCUTOFF")));
    QApplication::processEvents();
    ASSERT_TRUE(form.grab().save(
        QString::fromStdString((png / "submit_payroll_payments_to_date.png").string())));
}

}  // namespace
