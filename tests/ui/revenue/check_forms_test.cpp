// The check forms with data: the one-submission check with invalid
// payslips, the run check with its payslips and the lines the service
// lacks, and the period return with the published reconciliation; each
// rendered to PNG and checked for layout faults.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <deque>

#include "common/company_fixture.h"
#include "common/layout_check.h"
#include "common/tab_round.h"
#include "common/test_support.h"
#include "data/client_dataset.h"
#include "platform/prompts.h"
#include "revenue/ros_utils.h"
#include "ui/kit/caption_tabs.h"
#include "ui/kit/grid_keys.h"
#include "ui/revenue/check_submission_form.h"
#include "ui/revenue/period_return_form.h"
#include "ui/shell/main_form.h"

namespace {

using namespace tv;
namespace fs = std::filesystem;
using tvtest::AddRow;

// Hands back the fixture's queued replies one at a time, oldest first, whatever the request. Once
// the queue is empty it answers 404 with an empty body and no transport failure, so a request with
// nothing queued gets a not-found reply instead of reusing an earlier body. The transport does not
// own `replies`; the fixture's deque must outlive it.
struct QueueTransport : RosTransport {
    std::deque<RosHttpReply>* replies;
    RosHttpReply send(const RosHttpRequest&) override {
        if (replies->empty()) return {404, "", RosTransportFailure::None, 0, ""};
        RosHttpReply r = replies->front();
        replies->pop_front();
        return r;
    }
};

class CheckFormsTest : public ::testing::Test {
protected:
    // Every transport the exchange builds reads the same fixture deque, so `reply()` must be
    // called before the click that sends. Signing and the clock are fixed, so requests do not
    // depend on keys or the running time. The seed data is two employees and two submissions under
    // run "Mar2025". Each employee also has a pending ("P") line in the first submission and a
    // PAYMENT row with the same line item ID.
    void SetUp() override {
        png_ = fs::path(TV_REVENUE_PNG_DIR);
        fs::create_directories(png_);
        // The factory captures `this` and points each new transport at `replies_`. A `std::deque`
        // member keeps its address for the fixture's lifetime, so every transport made during a
        // test sees the same queue.
        ex_.service.makeTransport = [this](const RosTransportOptions&) {
            auto t = std::make_unique<QueueTransport>();
            t->replies = &replies_;
            return t;
        };
        ex_.sign = [](const SigningInputs&) { return std::string("sig"); };
        // A fixed instant, so anything the check stamps with the current time comes out the same
        // on every run.
        ex_.now = [] { return DateTime{Date::fromYmd(2025, 3, 10), 36000}; };
        AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}, {"VERSION", "25.0000"}});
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
        // Both submissions share the run reference; choosing "Mar2025" in the one-submission form
        // is then expected to offer exactly these two.
        AddRow("PRSHead", {{"PR_SubID", "Week10_01"}, {"PR_RunRef", "Mar2025"}});
        AddRow("PRSHead", {{"PR_SubID", "Week10_02"}, {"PR_RunRef", "Mar2025"}});
        // For employee 1 the line item ID is "E1-v1", and for employee 2 it is "E2-v1". The names
        // repeat the EMPLOYEE rows, and `fromCents(12345)` is 123.45, the same tax the run check
        // reply reports for E1-v1.
        for (int e = 1; e <= 2; ++e) {
            const char* id = e == 1 ? "E1-v1" : "E2-v1";
            AddRow("PRSLines", {{"PR_SubID", "Week10_01"},
                                {"PR_RunRef", "Mar2025"},
                                {"LineItemID", id},
                                {"EMPNO", e},
                                {"WEEKNO", 10},
                                {"PayNdx", "01"},
                                {"SubmitCfm", "P"},
                                {"FNAME", e == 1 ? "Cathal" : "Caitlin"},
                                {"LNAME", e == 1 ? "Blogs" : "Doe"},
                                {"TAXPDPER", Money::fromCents(12345)}});
            // The payment carries the line's ID and the same "P" confirmation; the run check's
            // reset later finds this row by that ID and expects its SubmitCfm changed.
            AddRow("PAYMENT", {{"EMPNO", e},
                               {"WEEKNO", 10},
                               {"PayNdx", "01"},
                               {"LineItemID", id},
                               {"SubmitCfm", "P"}});
        }
    }
    // Queues one successful reply (status 200, no transport failure) to be handed to the next
    // request the form sends.
    void reply(std::string body) {
        replies_.push_back({200, std::move(body), RosTransportFailure::None, 0, ""});
    }
    // The form is shown and pending events are processed so the layout is settled before the
    // layout check runs. Layout findings are reported as a non-fatal expectation tagged with
    // `name`, so the PNG is still written. A failed save stops the test.
    void grab(QWidget& w, const std::string& name) {
        w.show();
        QApplication::processEvents();
        EXPECT_THAT(tvtest::LayoutFaults(w), ::testing::IsEmpty()) << name;
        ASSERT_TRUE(w.grab().save(QString::fromStdString((png_ / (name + ".png")).string())));
    }
    // Returns the captions of the tabs that are not hidden, in tab index order, so comparisons
    // ignore pages the current mode does not use.
    static std::vector<std::string> visibleTabs(CaptionTabWidget* tabs) {
        std::vector<std::string> out;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i)) out.push_back(tabs->tabText(i).toStdString());
        return out;
    }
    // A reply writer that writes nothing and reports success, so the checks never touch the file
    // system when they store a reply.
    ReplyFileWriter writer() {
        return [](const fs::path&, std::string_view, std::string*) { return true; };
    }

    // Directory for the rendered PNGs, taken from the build definition and created in SetUp.
    fs::path png_;
    tvtest::CompanyFixture company_;
    SubmissionExchange ex_;
    std::deque<RosHttpReply> replies_;
    // Records every prompt shown and returns scripted answers. `scope_` is declared after it, so
    // it is built after the prompter and destroyed before it; it installs the prompter for the
    // test's lifetime.
    ScriptedPrompter prompter_{[](const std::string&) {}};
    ScopedPrompter scope_{prompter_};
};

TEST_F(CheckFormsTest, OneSubmissionShowsItsInvalidPayslipsFirst) {
    SubmissionCheck check(company_.session(), ex_, writer(), prompter_, "S");
    TCheckSubmission form(check, {company_.path(), {}, {}});
    EXPECT_EQ(form.windowTitle(), "Check Payroll Submission");
    // Setting the edit text does not fill the submission list by itself, so `runRefChosen` is
    // called directly; after it the second box must hold the run's two submissions.
    form.runRefBox()->setEditText("Mar2025");
    form.runRefChosen("Mar2025");
    ASSERT_EQ(form.subIdBox()->count(), 2);
    form.subIdBox()->setEditText("Week10_01");
    // The reply is queued before the click, because the submit sends its request and reads the
    // answer synchronously.
    reply(tvtest::ReadBytes(tvtest::fixturesDir() / "revenue" /
                            "7.1_CheckPayrollSubmissionResponse.json"));
    form.btnSubmitClick();
    EXPECT_EQ(
        visibleTabs(form.tabs()),
        (std::vector<std::string>{"Invalid Payslips (2)", "Errors (0)", "Payslip Warnings (0)"}));
    // With invalid payslips in the reply, their page is the one selected after the check, ahead of
    // the errors and warnings pages.
    EXPECT_EQ(form.tabs()->currentIndex(), TCheckSubmission::InvalidPayslips);
    EXPECT_EQ(form.list(TCheckSubmission::InvalidPayslips).rowCount(), 2);
    EXPECT_EQ(prompter_.shown().back().text, "Payroll Submission Check Successful");
    grab(form, "check_submission");
}

// The invalid payslips showed only their line item ID and the error; the
// errors page had four columns of its own.  Each invalid payslip names its
// week, employee and submission from the stored line, and the errors page
// has the fields of ROSErrors under the shared captions.
TEST_F(CheckFormsTest, InvalidPayslipsNameTheirLineAndErrorsHaveTheStoredFields) {
    SubmissionCheck check(company_.session(), ex_, writer(), prompter_, "S");
    TCheckSubmission form(check, {company_.path(), {}, {}});
    form.runRefBox()->setEditText("Mar2025");
    form.runRefChosen("Mar2025");
    form.subIdBox()->setEditText("Week10_01");
    // The reply has two invalid payslips. E2-v1 matches employee 2's stored line in Week10_01; X9
    // matches no stored line. It also has one submission-level validation error. This gives one
    // row that can be filled from the database and one that cannot.
    reply(R"({"submissionID":"Week10_01","status":"COMPLETED",
        "invalidPayslips":[{"lineItemID":"E2-v1","errors":[
          {"code":"2015","path":"payslips[0].ppsn","description":"PPSN not valid"}]},
          {"lineItemID":"X9","errors":[{"code":"2049","path":"lineItemID",
           "description":"Previous line item not found"}]}],
        "validationErrors":[{"code":"1100","path":"submissionID",
          "description":"Submission received late"}]})");
    form.btnSubmitClick();

    const ClientDataSet& invalid = form.list(TCheckSubmission::InvalidPayslips);
    QTableView* invalidGrid = form.grid(TCheckSubmission::InvalidPayslips);
    std::vector<std::string> shown;
    // Only columns not hidden count, in model order; the captions keep their embedded line breaks,
    // as in "Week\nNo".
    for (int c = 0; c < invalid.fieldCount(); ++c)
        if (!invalidGrid->isColumnHidden(c))
            shown.push_back(
                invalidGrid->model()->headerData(c, Qt::Horizontal).toString().toStdString());
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Line Item ID", "Code", "Path", "Description", "Week\nNo",
                                        "Emp\nNo", "Employee Name", "Submission ID"}));
    ASSERT_EQ(invalid.rowCount(), 2);
    // `held` is row 0 (E2-v1, found in PRSLines) and `unknown` is row 1 (X9). For X9 only the
    // submission checked and the error text are known; every other field is an empty ClientValue.
    const struct {
        const char* field;
        ClientValue held, unknown;
    } cells[] = {
        {"WeekNo", std::int64_t{10}, {}},
        {"EmpNo", std::int64_t{2}, {}},
        {"EmpName", std::string("Caitlin Doe"), {}},
        {"SubID", std::string("Week10_01"), std::string("Week10_01")},
        {"PayRunRef", std::string("Mar2025"), {}},
        {"Desc", std::string("PPSN not valid"), std::string("Previous line item not found")}};
    for (const auto& c : cells) {
        EXPECT_EQ(invalid.value(0, c.field), c.held) << c.field;
        EXPECT_EQ(invalid.value(1, c.field), c.unknown) << c.field;
    }

    // The errors page: every field of ROSErrors, in the table's order,
    // captioned as the other lists caption them.
    const ClientDataSet& errors = form.list(TCheckSubmission::Errors);
    // The field order must match the list exactly, so adding or reordering a ROSErrors field
    // changes this expectation.
    std::vector<std::string> fields;
    for (const ClientFieldDef& f : errors.fields()) fields.push_back(f.name);
    EXPECT_EQ(fields, (std::vector<std::string>{"RPN_Ref", "MsgType", "EmpNo", "Code", "Path",
                                                "Desc", "Msg_Ref", "LineItemID", "PR_RunRef",
                                                "PR_SubID", "EB_RunRef", "EB_SubID"}));
    QAbstractItemModel* errorTitles = form.grid(TCheckSubmission::Errors)->model();
    // Columns are looked up by field name and their captions compared. The Path field is captioned
    // "Data", and the two-word captions are split over two lines.
    EXPECT_EQ(errorTitles->headerData(errors.fieldIndex("Path"), Qt::Horizontal).toString(),
              "Data");
    EXPECT_EQ(errorTitles->headerData(errors.fieldIndex("MsgType"), Qt::Horizontal).toString(),
              "Msg\nType");
    EXPECT_EQ(errorTitles->headerData(errors.fieldIndex("EmpNo"), Qt::Horizontal).toString(),
              "Emp\nNo");
    ASSERT_EQ(errors.rowCount(), 1);
    // The submission ID is held in Msg_Ref, and the validation error's code and description are
    // copied through unchanged.
    EXPECT_EQ(errors.value(0, "Msg_Ref"), ClientValue(std::string("Week10_01")));
    EXPECT_EQ(errors.value(0, "MsgType"), ClientValue(std::string("2")));
    EXPECT_EQ(errors.value(0, "Code"), ClientValue(std::string("1100")));
    EXPECT_EQ(errors.value(0, "Desc"), ClientValue(std::string("Submission received late")));
    // The tab caption carries the row count, so it moves from "Errors (0)" to "Errors (1)" once
    // the reply has one validation error.
    EXPECT_EQ(form.tabs()->tabText(TCheckSubmission::Errors), "Errors (1)");
    grab(form, "check_submission_invalid_payslips");
    // The errors page is selected between the two grabs, so the second PNG shows that page rather
    // than the invalid payslips.
    form.tabs()->setCurrentIndex(TCheckSubmission::Errors);
    grab(form, "check_submission_errors");
}

TEST_F(CheckFormsTest, RunCheckListsPayslipsAndLinesNotInRos) {
    // Mode "R" checks a whole run. The run reference in the options preselects "Mar2025" below the
    // "All Pay Runs" entry, and the submission box is hidden.
    SubmissionCheck check(company_.session(), ex_, writer(), prompter_, "R");
    TCheckSubmission form(check, {company_.path(), "Mar2025", {}});
    EXPECT_EQ(form.windowTitle(), "Check Payroll Run");
    EXPECT_EQ(form.runRefBox()->itemText(0), "All Pay Runs");
    EXPECT_EQ(form.runRefBox()->currentText(), "Mar2025");
    EXPECT_FALSE(form.subIdBox()->isVisible());
    // The reply lists two submissions, one of which (Week10_09) is not stored, and two payslips.
    // E1-v1 is stored; X9 is not. The stored line E2-v1 is absent from the reply, which is what
    // the "Payslips Not In ROS" page lists.
    reply(R"({"status":"PROCESSED","taxOnIncome":123.45,"prsi":40,"usc":12.5,"lpt":-3,
        "submissions":[{"submissionID":"Week10_01","status":"COMPLETED",
          "submissionSummary":{"taxOnIncome":123.45,"prsi":40,"usc":12.5,"lpt":-3,
                               "payslipCount":1,"payslipToDeleteCount":0}},
          {"submissionID":"Week10_09","status":"COMPLETED"}],
        "payslipSummaries":[{"lineItemID":"E1-v1","employeeID":{"employeePpsn":"1175228T",
          "employmentID":"1"},"taxOnIncome":123.45,"prsi":40,"usc":12.5,"lpt":-3},
          {"lineItemID":"X9","employerReference":"0001","taxOnIncome":1,"prsi":1,"usc":1,
           "lpt":0}]})");
    form.btnSubmitClick();
    EXPECT_EQ(visibleTabs(form.tabs()),
              (std::vector<std::string>{"Submissions (2)", "Payslips (2)", "Errors (0)",
                                        "Payslips Not In ROS"}));
    // The negative LPT of -3 is shown in parentheses with two decimals, and positive amounts
    // without them.
    EXPECT_EQ(form.findChild<QLineEdit*>("edtLPT")->text(), "(3.00)");
    EXPECT_EQ(form.findChild<QLineEdit*>("edtTaxOnIncome")->text(), "123.45");
    // Of the two stored lines only E2-v1 is missing from payslipSummaries, so one row is listed
    // and one payment is counted for resubmission. X9, in the reply but not stored, does not count
    // here.
    EXPECT_EQ(form.list(TCheckSubmission::NotInRos).rowCount(), 1);
    EXPECT_EQ(form.findChild<QLineEdit*>("edtNumResubmit")->text(), "1");
    EXPECT_EQ(form.tabs()->currentIndex(), TCheckSubmission::Payslips);
    grab(form, "check_payroll_run");
    form.tabs()->setCurrentIndex(TCheckSubmission::NotInRos);
    grab(form, "check_payroll_run_not_in_ros");

    // A click on the listed line unticks it; "Select All" ticks it again and
    // the reset, once agreed, sends its payment back to be submitted.
    auto* grid = form.findChild<QTableView*>("dgPayslipsNotInROS");
    ASSERT_NE(grid, nullptr);
    // A left click on column 2 of the only row is expected to clear its resubmit flag in both the
    // check's list and the grid's data set; "Select All" then sets it again.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(grid->model()->index(0, 2)).center());
    EXPECT_FALSE(check.notInRos()[0].resubmit);
    EXPECT_FALSE(std::get<bool>(form.list(TCheckSubmission::NotInRos).value(0, "Resubmit")));
    form.findChild<QPushButton*>("btnSelectAll")->click();
    EXPECT_TRUE(check.notInRos()[0].resubmit);
    // The Yes is queued before the click, because flagging for resubmission asks for confirmation
    // first and only then marks the row done.
    prompter_.answer(PromptButton::Yes);
    form.findChild<QPushButton*>("btnFlagToResubmit")->click();
    EXPECT_TRUE(std::get<bool>(form.list(TCheckSubmission::NotInRos).value(0, "Done")));
    // The PAYMENT cursor seeks on tag "Tag9" with the line item ID padded with spaces to 20
    // characters. The payment found must now hold "N" where the seed data held "P".
    auto payment = company_.db().cursor("PAYMENT");
    payment.setTag("Tag9");
    std::string key = "E2-v1";
    key.resize(20, ' ');
    ASSERT_TRUE(payment.seek(key));
    EXPECT_EQ(payment.getString("SubmitCfm"), "N");
}

// "ROS Status", to which a failed check points, is one stop of the
// keyboard's round each way, reached in the order the eye reads the form
// (in both modes, with and without the testing group), and opens the page
// with Enter.
TEST_F(CheckFormsTest, TabAndShiftTabReachTheStatusLinkOnceEachWay) {
    GridKeys keys;  // as the program has for its lifetime
    // Each of the four combinations of the testing option and mode builds a fresh check and form.
    // The option is written before the check is constructed, so the form reflects it.
    for (const int testing : {0, 1})
        for (const char* mode : {"S", "R"}) {
            SCOPED_TRACE(std::string(mode) + (testing ? " with testing" : ""));
            WriteRosOption(company_.path(), "ShowOptions", testing);
            SubmissionCheck check(company_.session(), ex_, writer(), prompter_, mode);
            int opened = 0;
            // The third option is called when the status link is opened; counting calls shows that
            // Enter opened it exactly once.
            TCheckSubmission form(check, {company_.path(), {}, [&opened] { ++opened; }});
            form.show();
            form.activateWindow();
            // Keyboard focus moves only in an active window, so the tab-order checks wait for
            // activation first.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            auto* start = form.findChild<QPushButton*>("btnClose");
            EXPECT_THAT(tvtest::TabRoundFaults(start), ::testing::IsEmpty());
            EXPECT_THAT(tvtest::VisualOrderFaults(&form, start), ::testing::IsEmpty());
            auto* link = form.findChild<QLabel*>("lblROSStatus");
            // The forward round starts from the Close button; the link must appear in it exactly
            // once. On failure the round's focus names are printed.
            const std::vector<QWidget*> round = tvtest::TabRound(start, true);
            EXPECT_EQ(std::count(round.begin(), round.end(), link), 1)
                << ::testing::PrintToString(tvtest::FocusNames(round));
            QTest::keyClick(link, Qt::Key_Return);
            EXPECT_EQ(opened, 1);
        }
}

TEST_F(CheckFormsTest, PeriodReturnShowsTheReconciliation) {
    PeriodReturnCheck check(company_.session(), ex_, writer(), prompter_);
    // The form is opened with a date in March. It offers three months with March current, and
    // closing the month list sets the range to the whole of that month.
    TfrmPayrollPeriodReturn form(check, company_.path(), Date::fromYmd(2025, 3, 10));
    ASSERT_EQ(form.months()->count(), 3);
    EXPECT_EQ(form.months()->currentText(), "March");
    form.cbMonthsCloseUp();
    EXPECT_EQ(form.dateRange()->text(), "01 Mar 2025 - 31 Mar 2025");
    std::string body =
        tvtest::ReadBytes(tvtest::fixturesDir() / "revenue" /
                          "10.2_Lookup_Payroll_Details_By_Return_Period_Response.json");
    // The validation error is inserted just before the body's last closing brace, making it a
    // member of the top-level object. The leading comma relies on that object already having
    // members.
    body.insert(body.rfind('}'), R"(, "validationErrors":[{"code":"4010","path":"periodEndDate",)"
                                 R"("description":"Period not yet closed"}])");
    reply(body);
    form.btnSubmitClick();
    EXPECT_EQ(visibleTabs(form.tabs()),
              (std::vector<std::string>{"Run References(3)", "Errors (1)"}));
    // These values come from the fixture reply, not from the seeded company, which is why the
    // registration number and return period differ from the seed data.
    EXPECT_EQ(form.findChild<QLineEdit*>("edtEmployerReg")->text(), "1234567T");
    EXPECT_EQ(form.findChild<QLineEdit*>("edtReturnPeriod")->text(), "01/01/2019 - 31/01/2019");
    EXPECT_EQ(form.findChild<QLineEdit*>("edtTax")->text(), "3,000.00");
    EXPECT_EQ(form.runs().rowCount(), 3);
    EXPECT_EQ(std::get<Date>(form.runs().value(1, "RunDate")), Date::fromYmd(2019, 1, 20));
    EXPECT_EQ(std::get<std::string>(form.errors().value(0, "Description")),
              "Period not yet closed");
    EXPECT_EQ(prompter_.shown().back().caption, "Check Successful");
    grab(form, "check_period_return");
}

// The ROS menu's three checks, and the run check that the rollback's
// "Incomplete Payment Submission" question opens, are commands of the
// main window.
TEST_F(CheckFormsTest, TheRosMenuOpensTheChecks) {
    TMainForm25 window(company_.session());
    // The services are default-constructed and the reply writer does nothing; the test only checks
    // that each command is registered and that its menu item is one of the command's actions.
    RegisterCheckCommands(window, company_.session(), RosService{}, writer());
    const std::pair<const char*, const char*> items[] = {
        {"ROS > Check Payslips Submission", "mnuCheckPayrollClick"},
        {"ROS > Check Payslips Run Ref", "mnuCheckPayRunClick"},
        {"ROS > Check Payslips Period Returns", "mnuChkPeriodClick"}};
    for (const auto& [path, command] : items) {
        EXPECT_TRUE(window.hasCommandHandler(command)) << command;
        QAction* item = window.menuItem(path);
        ASSERT_NE(item, nullptr) << path;
        const auto actions = window.commandActions(command);
        EXPECT_NE(std::find(actions.begin(), actions.end(), item), actions.end()) << path;
    }
}

}  // namespace
