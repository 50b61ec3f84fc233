// The expense and benefit check form in both modes and the monthly report
// form, filled from replies of the contract's shapes; each rendered to PNG
// and checked for layout faults, and the ROS menu opening them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <deque>
#include <map>

#include "common/company_fixture.h"
#include "common/layout_check.h"
#include "common/tab_round.h"
#include "common/test_support.h"
#include "data/client_dataset.h"
#include "platform/prompts.h"
#include "revenue/expenses/expense_submission_run.h"
#include "revenue/ros_utils.h"
#include "revenue/standin_exchange.h"
#include "ui/kit/caption_tabs.h"
#include "ui/kit/grid_keys.h"
#include "ui/revenue/expense_check_commands.h"
#include "ui/revenue/expense_check_form.h"
#include "ui/revenue/expense_monthly_report_form.h"
#include "ui/shell/main_form.h"

namespace {

using namespace tv;
namespace fs = std::filesystem;
using tvtest::AddRow;

// Transport made by the fixture's transport factory. It records the URL of each request and
// answers from the queued replies in the order they were queued. Both pointers point at fixture
// members, so a transport must not outlive its fixture.
struct TargetRecordingTransport : RosTransport {
    std::deque<RosHttpReply>* replies;
    std::vector<std::string>* targets;
    RosHttpReply send(const RosHttpRequest& request) override {
        targets->push_back(request.url);
        // Once the queue is empty, each further request gets a 404 with an empty body, so extra
        // requests fail instead of reading past the queue.
        if (replies->empty()) return {404, "", RosTransportFailure::None, 0, ""};
        RosHttpReply r = replies->front();
        replies->pop_front();
        return r;
    }
};

// The same pay date is given to both the EBSLines row and the EXPBENEFIT row of each employee, so
// the two rows describe one item.
const Date kPaid = Date::fromYmd(2025, 3, 7);

// Shows `w`, checks its layout and renders it to `dir`/`name`.png.
void Grab(QWidget& w, const fs::path& dir, const std::string& name) {
    // Showing the widget and handling pending events lets its layout settle before it is checked
    // for faults and grabbed.
    w.show();
    QApplication::processEvents();
    EXPECT_THAT(tvtest::LayoutFaults(w), ::testing::IsEmpty()) << name;
    // An ASSERT inside this void helper ends only Grab, not the calling test, so a failed save is
    // reported and the test runs on.
    ASSERT_TRUE(w.grab().save(QString::fromStdString((dir / (name + ".png")).string())));
}

// Seeds two employees, each with one pending item in submission Exp_Mar_01 of run Mar2025. It also
// wires the exchange to the recording transport and a fixed signature, so each test only queues
// replies and reads back the URLs that were requested.
class ExpenseCheckFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        png_ = fs::path(TV_REVENUE_PNG_DIR);
        fs::create_directories(png_);
        // Every transport the exchange makes shares replies_ and targets_. Replies queued with
        // reply() are therefore used up in order across transports, and every request URL lands in
        // one list.
        ex_.service.makeTransport = [this](const RosTransportOptions&) {
            auto t = std::make_unique<TargetRecordingTransport>();
            t->replies = &replies_;
            t->targets = &targets_;
            return t;
        };
        // Signing always returns the same text, so no key is needed to build a request.
        ex_.sign = [](const SigningInputs&) { return std::string("sig"); };
        // The registration number 9001234H is the one the tests later expect in request URLs.
        AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}, {"VERSION", "25.0000"}});
        const char* names[][3] = {{"Cathal", "Blogs", "1175228T"}, {"Caitlin", "Doe", "2548936K"}};
        for (int e = 1; e <= 2; ++e) {
            AddRow("EMPLOYEE", {{"EMPNO", e},
                                {"FNAME", names[e - 1][0]},
                                {"LNAME", names[e - 1][1]},
                                {"RSINO", names[e - 1][2]},
                                {"EMPL_ID", "1"}});
            // Appending the employee number gives IDs ending in 1 and 2, for example
            // E03071000000001 for employee 1. These are the IDs the scripted replies use to match
            // a payroll line or to leave it out.
            const std::string id = "E0307100000000" + std::to_string(e);
            // One submitted line per employee, marked "P". Both lines share submission ID
            // Exp_Mar_01 and run reference Mar2025, which the forms list in their boxes.
            AddRow("EBSLines", {{"EB_SubID", "Exp_Mar_01"},
                                {"EB_RunRef", "Mar2025"},
                                {"LineItemID", id.c_str()},
                                {"SubmitCfm", "P"},
                                {"EMPNO", e},
                                {"FNAME", names[e - 1][0]},
                                {"LNAME", names[e - 1][1]},
                                {"PPSNUM", names[e - 1][2]},
                                {"EMPL_ID", "1"},
                                {"EXPCODE", "0101"},
                                {"EXPAYDATE", kPaid},
                                {"AMOUNT", Money::fromCents(2550)}});
            // The item row carries the same line item ID and amount as its EBSLines row, so each
            // item can be joined to its line.
            AddRow("EXPBENEFIT", {{"EMPNO", e},
                                  {"EXPCODE", "0101"},
                                  {"EXPAYDATE", kPaid},
                                  {"AMOUNT", Money::fromCents(2550)},
                                  {"LineItemID", id.c_str()},
                                  {"SubmitCfm", "P"}});
        }
        // A single head row, so choosing run Mar2025 offers exactly one submission ID.
        AddRow("EBSHead", {{"EB_SubID", "Exp_Mar_01"}, {"EB_RunRef", "Mar2025"}});
    }
    // Queues a successful reply (status 200, no transport failure) with the given body for the
    // next request.
    void reply(std::string body) {
        replies_.push_back({200, std::move(body), RosTransportFailure::None, 0, ""});
    }
    void grab(QWidget& w, const std::string& name) { Grab(w, png_, name); }
    // Collects only the captions of visible tabs, in index order, so hidden pages drop out of the
    // compared list.
    static std::vector<std::string> visibleTabs(CaptionTabWidget* tabs) {
        std::vector<std::string> out;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i)) out.push_back(tabs->tabText(i).toStdString());
        return out;
    }
    // The writer reports success without writing anything, so checks never depend on files being
    // saved.
    ReplyFileWriter writer() {
        return [](const fs::path&, std::string_view, std::string*) { return true; };
    }

    fs::path png_;
    tvtest::CompanyFixture company_;
    SubmissionExchange ex_;
    std::deque<RosHttpReply> replies_;
    std::vector<std::string> targets_;
    // The prompter's callback does nothing. Answers are queued with answer() before the step that
    // asks.
    ScriptedPrompter prompter_{[](const std::string&) {}};
    // Declared after prompter_, so it is built after the prompter it refers to and destroyed
    // before it.
    ScopedPrompter scope_{prompter_};
};

// The run check (mode "R") is fed one reply with two summaries: the first has line item ID
// E03071000000001, which matches employee 1's seeded line, and ROS-ONLY-1 matches no payroll line.
// Its amount of 51.0 is the two seeded 2550-cent items added together. Employee 1's line is
// matched and employee 2's is not returned, so that line is the single row expected under "Items
// Not In ROS".
TEST_F(ExpenseCheckFormsTest, RunCheckShowsItemsAndTheItemsNotInRos) {
    reply(R"({"status":"PROCESSED","amount":51.0,
      "expenseBenefitSubmissions":[{"submissionID":"Exp_Mar_01","status":"COMPLETED",
        "expenseBenefitSubmissionSummary":{"amount":51.0,"expensesBenefitsCount":2,
                                           "expensesBenefitsToDeleteCount":0}}],
      "expenseBenefitSummaries":[
        {"lineItemID":"E03071000000001","employeeID":{"employeePpsn":"1175228T","employmentID":"1"},
         "category":"TRAVEL_AND_SUBSISTENCE","subCategory":"TRAVEL_VOUCHED","amount":25.5},
        {"lineItemID":"ROS-ONLY-1","employeeID":{"employeePpsn":"2548936K","employmentID":"1"},
         "category":"SMALL_BENEFITS_EXEMPTION","amount":25.5}]})");
    // Mode "R" checks a whole run, so the submission box stays hidden.
    expenses::ExpenseCheck check(company_.session(), ex_, writer(), prompter_, "R");
    TCheckExpSubmission form(check, {company_.path(), {}});
    EXPECT_EQ(form.windowTitle().toStdString(), "Check Expense/Benefit RunRef");
    EXPECT_FALSE(form.subIdBox()->isVisibleTo(&form));
    // Two entries: kAllPayRuns first, then the one run reference found in the seeded rows.
    ASSERT_EQ(form.runRefBox()->count(), 2);
    EXPECT_EQ(form.runRefBox()->itemText(0).toStdString(), kAllPayRuns);
    form.runRefBox()->setEditText("Mar2025");
    form.btnCheckClick();
    // After a check, each caption carries its row count. "Items Not In ROS" shows no count.
    EXPECT_EQ(visibleTabs(form.tabs()),
              (std::vector<std::string>{"Submissions (1)", "Items (2)", "Errors (0)",
                                        "Items Not In ROS"}));
    EXPECT_EQ(form.list(TCheckExpSubmission::Items).rowCount(), 2);
    // The service's line the payroll lacks: its note shown, its row silver.
    QTableView* items = form.grid(TCheckExpSubmission::Items);
    const int note = form.list(TCheckExpSubmission::Items).fieldIndex("Note");
    EXPECT_FALSE(items->isColumnHidden(note));
    // Row 1 is ROS-ONLY-1, the second summary in the reply. It has no payroll line, so it is
    // painted silver, (192, 192, 192).
    EXPECT_EQ(items->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(),
              QColor(192, 192, 192));
    EXPECT_EQ(form.tabs()->currentIndex(), TCheckExpSubmission::Items);
    grab(form, "expense_check_run");

    EXPECT_EQ(form.list(TCheckExpSubmission::NotInRos).rowCount(), 1);
    form.tabs()->setCurrentIndex(TCheckExpSubmission::NotInRos);
    grab(form, "expense_check_run_not_in_ros");
    // The answer is queued before the click so that the confirmation the flag step asks for gets
    // Yes.
    prompter_.answer(PromptButton::Yes);
    form.btnFlagToResubmitClick();
    const ClientDataSet& missing = form.list(TCheckExpSubmission::NotInRos);
    // Flagging marks the one missing line as done.
    EXPECT_EQ(missing.value(0, missing.fieldIndex("Done")), ClientValue(true));
}

// One submission shows its invalid items and warnings; its validation
// errors are counted but their page stays hidden, as the run check is
// where errors are looked at.
TEST_F(ExpenseCheckFormsTest, OneSubmissionShowsInvalidItemsAndWarningsNotErrors) {
    // Employee 2's line (ID ending in 2) is rejected and employee 1's gets a warning. The one
    // validation error only changes the Errors caption.
    reply(R"({"submissionID":"Exp_Mar_01","status":"COMPLETED",
      "invalidExpensesBenefits":[{"lineItemID":"E03071000000002","errors":[
        {"code":"2010","path":"amount","description":"Amount exceeds the daily limit"}]}],
      "expenseBenefitWarnings":[{"lineItemID":"E03071000000001","warnings":[
        {"code":"3001","path":"payDate","description":"Pay date is in the future"}]}],
      "validationErrors":[{"code":"1100","description":"Submitted after the pay date"}]})");
    expenses::ExpenseCheck check(company_.session(), ex_, writer(), prompter_, "S");
    // The second value's callback is what the ROS status link calls. Here it does nothing.
    TCheckExpSubmission form(check, {company_.path(), [] {}});
    EXPECT_EQ(form.windowTitle().toStdString(), "Check Expense/Benefit Submission");
    // Before any check, mode "S" shows just these two pages, with no counts in their captions.
    EXPECT_EQ(visibleTabs(form.tabs()), (std::vector<std::string>{"Invalid Items", "Warnings"}));
    form.runRefBox()->setEditText("Mar2025");
    // Choosing the run fills the submission box from that run's head rows, which gives one ID.
    form.runRefChosen("Mar2025");
    ASSERT_EQ(form.subIdBox()->count(), 1);
    form.subIdBox()->setEditText("Exp_Mar_01");
    form.btnCheckClick();
    ASSERT_EQ(targets_.size(), 1u);
    // The URL carries the registration number, year, run reference and submission ID, followed by
    // a query string.
    EXPECT_THAT(targets_[0], ::testing::HasSubstr("/enhanced_reporting/9001234H/2025/Mar2025/"
                                                  "Exp_Mar_01?"));
    EXPECT_EQ(visibleTabs(form.tabs()),
              (std::vector<std::string>{"Invalid Items (1)", "Item Warnings (1)"}));
    // The hidden Errors page still has its caption updated to the count that came back.
    EXPECT_EQ(form.tabs()->tabText(TCheckExpSubmission::Errors).toStdString(), "Errors (1)");
    // Invalid Items comes to the front after the check.
    EXPECT_EQ(form.tabs()->currentIndex(), TCheckExpSubmission::InvalidItems);
    const ClientDataSet& invalid = form.list(TCheckExpSubmission::InvalidItems);
    // The name is built from the seeded first and last name of the rejected line's employee.
    EXPECT_EQ(invalid.value(0, invalid.fieldIndex("EmpName")), ClientValue("Caitlin Doe"));
    grab(form, "expense_check_submission");
}

// A submission with neither invalid items nor warnings leaves a shown page
// in front: the hidden errors page is never chosen, whatever errors came.
TEST_F(ExpenseCheckFormsTest, OneSubmissionWithOnlyErrorsKeepsAShownPageInFront) {
    // The reply has only a validation error: no invalid items and no warnings.
    reply(R"({"submissionID":"Exp_Mar_01","status":"COMPLETED",
      "validationErrors":[{"code":"1100","description":"Submitted after the pay date"}]})");
    expenses::ExpenseCheck check(company_.session(), ex_, writer(), prompter_, "S");
    TCheckExpSubmission form(check, {company_.path(), [] {}});
    form.runRefBox()->setEditText("Mar2025");
    // The submission ID is typed in directly, without choosing the run first, and one request is
    // still sent.
    form.subIdBox()->setEditText("Exp_Mar_01");
    form.btnCheckClick();
    ASSERT_EQ(targets_.size(), 1u);
    // With nothing on the shown pages, the form still leaves a visible page current rather than
    // the hidden Errors page.
    EXPECT_TRUE(form.tabs()->isTabVisible(form.tabs()->currentIndex()));
    EXPECT_EQ(form.tabs()->currentIndex(), TCheckExpSubmission::InvalidItems);
}

// The run check lists the errors of the run on their own page.
TEST_F(ExpenseCheckFormsTest, RunCheckShowsItsErrorsPage) {
    // A processed run with amount 0 and one run-level error.
    reply(R"({"status":"PROCESSED","amount":0,
      "validationErrors":[{"code":"1100","path":"runReference","description":"Run late"}]})");
    expenses::ExpenseCheck check(company_.session(), ex_, writer(), prompter_, "R");
    TCheckExpSubmission form(check, {company_.path(), {}});
    // In run mode the Errors page is visible even before a check.
    EXPECT_TRUE(form.tabs()->isTabVisible(TCheckExpSubmission::Errors));
    form.runRefBox()->setEditText("Mar2025");
    form.btnCheckClick();
    EXPECT_TRUE(form.tabs()->isTabVisible(TCheckExpSubmission::Errors));
    EXPECT_EQ(form.tabs()->tabText(TCheckExpSubmission::Errors).toStdString(), "Errors (1)");
    // Errors is brought to the front so the grab shows its rows.
    form.tabs()->setCurrentIndex(TCheckExpSubmission::Errors);
    const ClientDataSet& errors = form.list(TCheckExpSubmission::Errors);
    ASSERT_EQ(errors.rowCount(), 1);
    EXPECT_EQ(errors.value(0, errors.fieldIndex("Desc")), ClientValue("Run late"));
    grab(form, "expense_check_run_errors");
}

// Day used as the server clock's date and as the date the waiting items are sent on.
const Date kSentOn = Date::fromYmd(2025, 4, 2);

// "ROS Status" is one stop of the keyboard's round each way, reached in
// the order the eye reads the form, in both modes, with and without the
// testing group.
TEST_F(ExpenseCheckFormsTest, TabGoesRoundInTheOrderTheFormReads) {
    // Kept alive across all four form cases, as it would be across the program's run.
    GridKeys keys;  // as the program has for its lifetime
    // Four cases: testing group off and on, in each mode.
    for (const int testing : {0, 1})
        for (const char* mode : {"S", "R"}) {
            SCOPED_TRACE(std::string(mode) + (testing ? " with testing" : ""));
            // Writes the ShowOptions option as 0 or 1 before the form is built, so the form reads
            // that case's setting.
            WriteRosOption(company_.path(), "ShowOptions", testing);
            expenses::ExpenseCheck check(company_.session(), ex_, writer(), prompter_, mode);
            int opened = 0;
            TCheckExpSubmission form(check, {company_.path(), [&opened] { ++opened; }});
            form.show();
            form.activateWindow();
            // The form must be the active window for focus to move and for the tab round to be
            // walked.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            // The round is walked starting from the Close button.
            auto* start = form.findChild<QPushButton*>("btnClose");
            EXPECT_THAT(tvtest::TabRoundFaults(start), ::testing::IsEmpty());
            EXPECT_THAT(tvtest::VisualOrderFaults(&form, start), ::testing::IsEmpty());
            auto* link = form.findChild<QLabel*>("lblROSStatus");
            const std::vector<QWidget*> round = tvtest::TabRound(start, true);
            // Exactly one visit. On failure, the names in the round are printed.
            EXPECT_EQ(std::count(round.begin(), round.end(), link), 1)
                << ::testing::PrintToString(tvtest::FocusNames(round));
            // Return on the link calls the form's callback, which counts one opening.
            QTest::keyClick(link, Qt::Key_Return);
            EXPECT_EQ(opened, 1);
        }
}

// Items sent to the revenue stand-in by the program's own submission, then
// checked one submission at a time.
class ExpenseCheckStandinTest : public ::testing::Test {
protected:
    // Starts net_ in a temporary folder with its clock at 10 * 3600 = 36000 seconds into kSentOn.
    // start returns an empty string on success; otherwise the returned reason skips the test.
    void SetUp() override {
        png_ = fs::path(TV_REVENUE_PNG_DIR);
        fs::create_directories(png_);
        if (const std::string why = net_.start(dir_.path(), DateTime{kSentOn, 10 * 3600});
            !why.empty())
            GTEST_SKIP() << why;
        // Unlike the other fixture, COMP_ID is also seeded.
        AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}, {"COMP_ID", "TV1"}, {"VERSION", "25.0000"}});
        AddRow("EMPLOYEE", {{"EMPNO", 1},
                            {"FNAME", "Cathal"},
                            {"LNAME", "Blogs"},
                            {"RSINO", "1175228T"},
                            {"EMPL_ID", "1"}});
        AddRow("EMPLOYEE", {{"EMPNO", 2},
                            {"FNAME", "Caitlin"},
                            {"LNAME", "Doe"},
                            {"RSINO", "2548936K"},
                            {"EMPL_ID", "1"}});
    }
    // An item, paid with the employee's payslip `payslip` (0: entered on
    // its own).
    static void addItem(int empNo, Date paid, int payslip) {
        // SubmitCfm "N" leaves the item waiting, so submitAll picks it up.
        AddRow("EXPBENEFIT", {{"EMPNO", empNo},
                              {"EXPCODE", "0101"},
                              {"EXPAYDATE", paid},
                              {"AMOUNT", Money::fromCents(2550)},
                              {"PSeqNum", payslip},
                              {"SubmitCfm", "N"},
                              {"RateCode", "0101"}});
    }
    // Sends every item waiting; the line item ID of each employee's line.
    std::map<int, std::string> submitAll() {
        // prepare must succeed before the run reference and submission ID it proposes are read and
        // passed back to submit.
        expenses::ExpenseSubmissionController controller(company_.session(), net_.ex, prompter_);
        EXPECT_TRUE(controller.prepare(kSentOn));
        runRef_ = controller.proposedRunRef();
        subId_ = controller.proposedSubId();
        // Queued before submit, which asks for confirmation.
        prompter_.answer(PromptButton::Yes);
        EXPECT_TRUE(controller.submit(runRef_, subId_));
        std::map<int, std::string> ids;
        // Keyed by employee number. If one employee had two lines, the later line's ID would
        // replace the earlier one.
        for (const expenses::ExpenseLine& l : controller.submitted())
            ids[l.row.empNo] = l.row.lineItemId;
        return ids;
    }
    // One rejected entry in the reply's invalid items, with a single amount error.
    static QJsonObject rejected(const std::string& lineItemId) {
        return {{"lineItemID", QString::fromStdString(lineItemId)},
                {"errors", QJsonArray{QJsonObject{{"code", "2010"},
                                                  {"path", "amount"},
                                                  {"description", "Amount not allowed"}}}}};
    }
    ReplyFileWriter writer() {
        return [](const fs::path&, std::string_view, std::string*) { return true; };
    }

    fs::path png_;
    tvtest::CompanyFixture company_;
    tvtest::TempDir dir_;
    tvtest::StandinExchange net_;
    std::string runRef_, subId_;
    ScriptedPrompter prompter_{[](const std::string&) {}};
    ScopedPrompter scope_{prompter_};
};

// "Invalid Items" lacked the week of each rejected line.  It has its eight
// columns, the week that of the payslip that paid the item (a monthly
// payslip's week is its month's last, not the pay date's), or for an item
// entered on its own the tax week of its pay date.
TEST_F(ExpenseCheckStandinTest, InvalidItemsNameTheWeekOfTheirLine) {
    // March's monthly payslip of employee 1, paid on 26 March (tax week 13
    // is March's last; the 26th falls in week 12).
    AddRow("PAYMENT", {{"EMPNO", 1},
                       {"WEEKNO", 13},
                       {"MONTHNO", 3},
                       {"PAYTYPE", "M"},
                       {"PAYDATE", Date::fromYmd(2025, 3, 26)},
                       {"PayNdx", "01"},
                       {"PSeqNum", 3}});
    // Paid with payslip 3, which is seeded as a monthly payment with WEEKNO 13, so 13 is expected
    // instead of the pay date's week.
    addItem(1, Date::fromYmd(2025, 3, 26), 3);
    // Payslip 0 means the item was entered on its own, so its week comes from the pay date.
    addItem(2, Date::fromYmd(2025, 3, 7), 0);  // tax week 10
    const std::map<int, std::string> ids = submitAll();
    ASSERT_EQ(ids.size(), 2u);

    // The check reuses net_.ex, so it runs against the same server the items were sent to.
    expenses::ExpenseCheck check(company_.session(), net_.ex, writer(), prompter_, "S");
    TCheckExpSubmission form(check, {company_.path(), {}});
    form.runRefBox()->setEditText(QString::fromStdString(runRef_));
    form.runRefChosen(QString::fromStdString(runRef_));
    form.subIdBox()->setEditText(QString::fromStdString(subId_));
    // The third ID matches no payroll line, so its row is expected to have no week, employee or
    // name.
    const QJsonObject status{
        {"submissionID", QString::fromStdString(subId_)},
        {"status", "COMPLETED"},
        {"invalidExpensesBenefits",
         QJsonArray{rejected(ids.at(1)), rejected(ids.at(2)), rejected("E0000UNKNOWN")}}};
    // The server answers the next request with status 200 and this status as compact JSON.
    net_.standin->script(QJsonArray{QJsonObject{
        {"status", 200},
        {"body", QString::fromUtf8(QJsonDocument(status).toJson(QJsonDocument::Compact))}}});
    form.btnCheckClick();

    const ClientDataSet& invalid = form.list(TCheckExpSubmission::InvalidItems);
    QTableView* grid = form.grid(TCheckExpSubmission::InvalidItems);
    // Header captions of only the columns left visible, in column order. Eight are expected.
    std::vector<std::string> shown;
    for (int c = 0; c < invalid.fieldCount(); ++c)
        if (!grid->isColumnHidden(c))
            shown.push_back(grid->model()->headerData(c, Qt::Horizontal).toString().toStdString());
    EXPECT_EQ(shown, (std::vector<std::string>{"Line Item ID", "Code", "Path", "Description",
                                               "WeekNo", "Employee No.", "EmpName", "SubID"}));
    // Rows follow the reply's order: employee 1, employee 2, then the unknown ID.
    ASSERT_EQ(invalid.rowCount(), 3);
    const struct {
        int row;
        ClientValue week, empNo, name;
    } rows[] = {{0, std::int64_t{13}, std::int64_t{1}, std::string("Cathal Blogs")},
                {1, std::int64_t{10}, std::int64_t{2}, std::string("Caitlin Doe")},
                {2, {}, {}, {}}};
    for (const auto& r : rows) {
        EXPECT_EQ(invalid.value(r.row, "WeekNo"), r.week) << r.row;
        EXPECT_EQ(invalid.value(r.row, "EmpNo"), r.empNo) << r.row;
        EXPECT_EQ(invalid.value(r.row, "EmpName"), r.name) << r.row;
    }
    EXPECT_EQ(invalid.value(0, "SubID"), ClientValue(subId_));
    // The grid displays the week as plain "13".
    EXPECT_EQ(grid->model()->index(0, invalid.fieldIndex("WeekNo")).data().toString(), "13");
    Grab(form, png_, "expense_check_invalid_items");
}

// The report reply comes from a fixture file. Setting PITData to 1 and flags.pit4 is what the
// visible read-file button is checked against.
TEST_F(ExpenseCheckFormsTest, MonthlyReportShowsCategoriesRunsAndErrors) {
    reply(
        tvtest::ReadBytes(tvtest::fixturesDir() / "revenue" / "expense_monthly_report_march.json"));
    WriteRosOption(company_.path(), "PITData", 1);
    ex_.flags.pit4 = true;
    expenses::MonthlyExpenseReportRequest request(company_.session(), ex_, writer(), prompter_);
    // The date given puts March in the month box. The year box offers two years, with 2025 chosen.
    TfrmExpBeneMthReport form(request, company_.path(), Date::fromYmd(2025, 3, 14));
    EXPECT_EQ(form.monthBox()->currentText().toStdString(), "March");
    EXPECT_EQ(form.yearBox()->count(), 2);
    EXPECT_EQ(form.yearBox()->currentText().toStdString(), "2025");
    EXPECT_TRUE(form.readFileButton()->isVisibleTo(&form));
    form.btnRequestClick();
    ASSERT_EQ(targets_.size(), 1u);
    // The month is sent by its name in upper case after the registration number and year.
    EXPECT_THAT(targets_[0], ::testing::HasSubstr("/reports/monthly/9001234H/2025/MARCH?"));
    EXPECT_EQ(form.categories().rowCount(), 2);
    EXPECT_EQ(form.subCategories().rowCount(), 3);
    EXPECT_EQ(visibleTabs(form.tabs()),
              (std::vector<std::string>{"Categories", "Run References(2)", "Errors (1)"}));
    grab(form, "expense_monthly_report");
    form.categoryChosen(1);  // small benefits: no sub-categories
    EXPECT_EQ(form.subCategories().rowCount(), 0);
    form.tabs()->setCurrentIndex(TfrmExpBeneMthReport::RunReferences);
    grab(form, "expense_monthly_report_runs");
}

// For each of the three commands, the handler must be registered, its menu item must exist, and
// that item must be one of the command's actions.
TEST_F(ExpenseCheckFormsTest, TheRosMenuOpensTheChecksAndTheReport) {
    TMainForm25 window(company_.session());
    // A default RosService is enough here, because no command is run.
    RegisterExpenseCheckCommands(window, company_.session(), RosService{}, writer());
    const std::pair<const char*, const char*> items[] = {
        {"ROS > Check Expense & Benefit Submission", "CheckExpenseBenefitSubmission1Click"},
        {"ROS > Check Expense & Benefit Run Ref", "CheckExpenseBenefitRunRef1Click"},
        {"ROS > Monthly Expense/Benefit Report", "MonthlyExpenseBenefitReport1Click"}};
    for (const auto& [path, command] : items) {
        EXPECT_TRUE(window.hasCommandHandler(command)) << command;
        QAction* item = window.menuItem(path);
        ASSERT_NE(item, nullptr) << path;
        const auto actions = window.commandActions(command);
        // The menu item has to be among the actions bound to the command, not just present under
        // the same path.
        EXPECT_NE(std::find(actions.begin(), actions.end(), item), actions.end()) << path;
    }
}

}  // namespace
