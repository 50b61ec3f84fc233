// Every form whose lists have fixed columns opens, on a 1366x768 screen,
// with each column of each list in view and its title and texts whole: no
// sideways scroll bar, no column past the list's edge, no text cut.  The
// company is a copy of the demonstration company with a processed week of
// large amounts, long names, a pay line of the longest statistics-office
// category and a time sheet whose totals disagree with its lines.  Each
// form is rendered to a PNG in the build folder.  A form is one row of the
// table below, naming its lists; a list on a page not shown is shown
// first.  A list whose columns are more than any screen shows (the
// payslips of a submission, the items of an expense submission with the
// employee's identity and address) may scroll sideways once its window is
// as wide as the screen allows, and still shows each column's texts whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QWidget>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "common/layout_check.h"
#include "common/test_session.h"
#include "common/test_support.h"
#include "company/company_backup_services.h"
#include "company/first_start.h"
#include "company/last_year_import.h"
#include "data/company_lock.h"
#include "data/company_session.h"
#include "data/data_module.h"
#include "data/data_root.h"
#include "output/bank/bank_payment_controller.h"
#include "output/report_periods.h"
#include "output/reports/employee_statements.h"
#include "output/reports/prsa_reports.h"
#include "output/reports/tax_calendar.h"
#include "payrun/pay_item.h"
#include "payrun/period_processing.h"
#include "payrun/timesheet_controller.h"
#include "payrun/timesheet_import_setup.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"
#include "revenue/expenses/expense_check.h"
#include "revenue/expenses/expense_items.h"
#include "revenue/expenses/expense_submission_run.h"
#include "revenue/expenses/monthly_expense_report.h"
#include "revenue/ros_transport.h"
#include "revenue/rpn/rpn_lookup.h"
#include "revenue/submission/adjustment_entry.h"
#include "revenue/submission/correction_repair.h"
#include "revenue/submission/period_return.h"
#include "revenue/submission/submission_check.h"
#include "revenue/submission/submission_exchange.h"
#include "rules/program_today.h"
#include "ui/company/last_year_import_form.h"
#include "ui/employees/employee_form.h"
#include "ui/employees/employment_ids_form.h"
#include "ui/employees/holiday_forms.h"
#include "ui/employees/list_of_employees_form.h"
#include "ui/employees/ppsn_suffix_form.h"
#include "ui/employees/search_form.h"
#include "ui/kit/window_fit.h"
#include "ui/output/analysis_forms.h"
#include "ui/output/bank_payment_form.h"
#include "ui/output/hr_report_forms.h"
#include "ui/output/payslip_email_form.h"
#include "ui/output/payslip_forms.h"
#include "ui/output/period_pickers.h"
#include "ui/output/prsa_forms.h"
#include "ui/output/statement_forms.h"
#include "ui/output/tax_calendar_form.h"
#include "ui/payrun/integ_check_form.h"
#include "ui/payrun/pay_run_form.h"
#include "ui/payrun/payrun_dialogs.h"
#include "ui/payrun/process_form.h"
#include "ui/payrun/rollback_form.h"
#include "ui/payrun/timesheet_import_form.h"
#include "ui/payrun/timesheet_import_setup_form.h"
#include "ui/revenue/adjustment_entry_form.h"
#include "ui/revenue/check_submission_form.h"
#include "ui/revenue/create_emp_rpn_form.h"
#include "ui/revenue/expense_check_form.h"
#include "ui/revenue/expense_item_form.h"
#include "ui/revenue/expense_monthly_report_form.h"
#include "ui/revenue/expense_submission_form.h"
#include "ui/revenue/period_return_form.h"
#include "ui/revenue/req_rpn_form.h"
#include "ui/revenue/rpn_lookup_form.h"
#include "ui/revenue/submit_repair_form.h"
#include "ui/settings/settings_form.h"

namespace fs = std::filesystem;

namespace whole_columns_test {
namespace {

using namespace tv;

// The program's today for the whole run: the fixture's clock member is set to it and each form or
// report loader that takes a date is handed it, so each date a form compares against is the same
// on every run.
const Date kToday = Date::fromYmd(2025, 3, 17);
// Run date of the week that makeCompany processes; the payslip, bank and time-sheet rows all open
// on this week.
const Date kWeek1 = Date::fromYmd(2025, 1, 3);
// Run date of the following week, whose sheets makeCompany adds but never processes; the process
// and integrity-check rows work on it.
const Date kWeek2 = Date::fromYmd(2025, 1, 10);

// Returns the same moment on every call, so any time stamp an exchange or the bank controller
// takes from it is the same from run to run.
DateTime Clock() {
    return DateTime{kToday, 10 * 3600};
}

// What one row's factory is given: the shared session and prompter, plus a keep-alive list. The
// test builds a fresh Context for each row and declares it before the form, so the form is
// destroyed first and never outlives an object it holds a reference to.
struct Context {
    CompanySession& session;
    ScriptedPrompter& prompter;
    std::vector<std::shared_ptr<void>> keep;  // what a form borrows while it lives

    // Builds a T in a shared_ptr and stores it as shared_ptr<void>; the control block still
    // destroys it as a T. The reference returned stays valid until the Context itself is
    // destroyed.
    template <typename T, typename... Args>
    T& hold(Args&&... args) {
        auto p = std::make_shared<T>(std::forward<Args>(args)...);
        keep.push_back(p);
        return *p;
    }
    // The session's payroll database; every database write the rows make goes through it.
    xbase::Database& db() { return session.PayrollData(); }
    // Slot 001 of the year folder, the same slot the test points the session's data path at before
    // each row, so files the forms write land beside the company's data.
    fs::path folder() const { return YearFolder() / "001"; }
};

// A reply of the revenue service, written as it is asked for: a reply
// about lines names the line item IDs the program gave them as it sent.
using Reply = std::function<std::string()>;

// The revenue service's replies, in order, as its transport gives them.
struct ScriptedTransport : RosTransport {
    // One queue shared by every transport the exchange's factory makes, so a second request
    // continues where the first left off even if each request builds a new transport.
    std::shared_ptr<std::deque<Reply>> bodies;
    RosHttpReply send(const RosHttpRequest&) override {
        // Once the queue is empty every further send gets a 404 with an empty body rather than a
        // reply.
        if (bodies->empty()) return {404, "", RosTransportFailure::None, 0, ""};
        // The reply is produced only now, at send time, so a reply that reads the database (the
        // status reply of the expense row) sees whatever the earlier sends recorded.
        std::string body = bodies->front()();
        bodies->pop_front();
        return {200, std::move(body), RosTransportFailure::None, 0, ""};
    }
};

// Builds any exchange type that has service.makeTransport, sign and now members; the replies are
// moved into the shared queue once, and the factory lambda copies the shared_ptr into each
// transport it makes.
template <typename Exchange>
Exchange AnsweringExchange(std::vector<Reply> replies) {
    auto bodies = std::make_shared<std::deque<Reply>>(std::make_move_iterator(replies.begin()),
                                                      std::make_move_iterator(replies.end()));
    Exchange ex;
    ex.service.makeTransport = [bodies](const RosTransportOptions&) {
        auto t = std::make_unique<ScriptedTransport>();
        t->bodies = bodies;
        return t;
    };
    // Signing is stubbed to a fixed string, so no key or certificate is needed to send.
    ex.sign = [](const SigningInputs&) { return std::string("sig"); };
    // The exchange's clock is the fixed Clock, so request bodies built from it carry a repeatable
    // time.
    ex.now = Clock;
    return ex;
}

// Wraps fixed reply bodies as Replies for rows whose answers do not depend on what was sent.
template <typename Exchange>
Exchange ScriptedExchange(std::vector<std::string> replies) {
    std::vector<Reply> answers;
    // Each body is moved into its own lambda, which returns a copy every time it is called.
    for (std::string& body : replies) answers.push_back([body = std::move(body)] { return body; });
    return AnsweringExchange<Exchange>(std::move(answers));
}

// A reply-file writer that writes nothing and reports success, so the check forms go on as if the
// service's reply had been saved.
ReplyFileWriter NoCopies() {
    return [](const fs::path&, std::string_view, std::string*) { return true; };
}

// The service's long description of a fault, as its replies give them.
const char* const kLongDescription =
    "The employee's PPSN and employment ID do not match a registered employment; check both and "
    "submit the payslip again";

// A reply of the revenue service holding an RPN for every employee with a
// PPSN, under the names stored, an employment without one, and errors with
// the service's long descriptions.
std::string RpnReply(xbase::Database& db) {
    // The comma-joined RPN objects, one for each employee with a PPSN, in the order the EMPLOYEE
    // cursor walks the table.
    std::string rpns;
    auto emp = db.cursor("EMPLOYEE");
    // RPN numbers count up from 10 over employees with a PPSN only: if the first, second and
    // fourth employees read have one and the third does not, they get 10, 11 and 12.
    int number = 10;
    for (bool more = emp.first(); more; more = emp.next()) {
        const std::string ppsn = TrimBlanks(emp.getString("RSINO"));
        // An employee whose trimmed PPSN is empty is skipped and takes no number.
        if (ppsn.empty()) continue;
        // A comma goes only between objects, never before the first.
        if (!rpns.empty()) rpns += ",";
        // PPSN, employment ID and both names are copied trimmed from the stored record, so the
        // reply matches what the program holds; every other figure in an RPN object is the same
        // for each employee.
        rpns += R"({"rpnNumber":")" + std::to_string(number++) +
                R"(","employeeID":{"employeePpsn":")" + ppsn + R"(","employmentID":")" +
                TrimBlanks(emp.getString("EMPL_ID")) +
                R"("},"rpnIssueDate":"2025-03-14","name":{"firstName":")" +
                TrimBlanks(emp.getString("FNAME")) + R"(","familyName":")" +
                TrimBlanks(emp.getString("LNAME")) +
                R"("},"effectiveDate":"2025-01-01","endDate":"2025-12-31",)"
                R"("incomeTaxCalculationBasis":"CUMULATIVE","yearlyTaxCredits":4000,"taxRates":)"
                R"([{"index":1,"taxRatePercent":20,"yearlyRateCutOff":44000},{"index":2,)"
                R"("taxRatePercent":40}],"uscStatus":"ORDINARY","payForIncomeTaxToDate":123456.78,)"
                R"("incomeTaxDeductedToDate":24681.35,"lptToDeduct":1234.56})";
    }
    // The envelope around the RPNs, with one fixed no-RPN entry and two fixed validation errors
    // whatever the table holds; the first error's description is long, to test wrapping of that
    // column.
    return R"({"employerName":"Tallyvane Demonstration Confectionery Ltd",)"
           R"("employerRegistrationNumber":"9001234H","taxYear":2025,)"
           R"("dateTimeEffective":"2025-03-17T10:00:00","rpns":[)" +
           rpns +
           R"(],"noRPNs":[{"employeePpsn":"2548936K","employmentID":"12"}],)"
           R"("validationErrors":[{"code":"1009","path":"rpns[3].employeeID.employmentID",)"
           R"("description":"The employment ID supplied does not match any employment )"
           R"(registered for this employee with Revenue; check the employment ID held for )"
           R"(the employee and send the request again"},{"code":"1012","path":)"
           R"("rpns[5].employeeID.employeePpsn","description":"The PPSN is not valid"}]})";
}

using Factory = std::function<std::unique_ptr<QWidget>(Context&)>;
// One form of the test: its name (used in the trace and the picture's file name), a factory, and
// the object names of its QTableViews. Grids in the first list must fit with no sideways scroll;
// those in scrolledGrids may scroll, and always must have rows.
struct FormRow {
    const char* name;
    Factory make;
    std::vector<const char*> grids;  // object names of the lists checked
    // False where a list fills only from the revenue service: its titles
    // are checked.
    bool withRows = true;
    // Lists wider than any screen, whose columns the clerk scrolls to:
    // each column's title and texts are checked whole, and a list that
    // scrolls must have the whole width the screen gives its window.
    std::vector<const char*> scrolledGrids = {};
};

// Builds a form and hands it back as its QWidget base, for factories that need nothing after
// construction.
template <typename T, typename... Args>
std::unique_ptr<QWidget> Make(Args&&... args) {
    return std::make_unique<T>(std::forward<Args>(args)...);
}

// Built once on first call. All rows run in order in one test on one company, so each row sees the
// database as the earlier rows left it: changes made for one form (PPSNs, a ceased employee,
// sheets) carry into the rows after it, and the order of rows matters.
const std::vector<FormRow>& Forms() {
    static const std::vector<FormRow> rows = {
        {"time_sheets",
         [](Context& c) {
             // The same run spec makeCompany used for the processed week, so the grids list its
             // two sheets and the supplementary one.
             auto f = std::make_unique<TfrmPayRun>(c.session, PayRunSpec{0, 1, 1, kWeek1});
             // FormShow is called by hand because the form is shown only later by the test; the
             // grids are filled here.
             f->FormShow();
             return std::unique_ptr<QWidget>(std::move(f));
         },
         {"grdEmployees", "grdSheets", "grdPayLines"}},
        {"settings",
         [](Context& c) {
             // The true and the switches are passed as the settings form takes them; FormShow then
             // fills the rate, department and provider lists added in makeCompany.
             auto f =
                 std::make_unique<TSettingsForm>(c.db(), YearFolder(), true, c.session.Switches());
             f->FormShow();
             return std::unique_ptr<QWidget>(std::move(f));
         },
         {"grdRates", "grdDepts", "grdProviders"}},
        {"usc_week53",
         [](Context& c) {
             // The choices as the time sheets make them from the run's list.
             TimeSheetController sheets(c.db(), PayRunSpec{0, 1, 1, kWeek1}, c.prompter);
             // The employee list must be loaded before the choices are asked for; the controller
             // is local and destroyed when the lambda returns, so the choices are copied into the
             // context, since the form keeps a reference to them.
             sheets.loadEmployeeList();
             auto& choices = c.hold<std::vector<UscWeek53Choice>>(sheets.uscWeek53Choices());
             return Make<TfrmUSC_Week53>(choices);
         },
         {"grdUSC"}},
        {"timesheet_import",
         [](Context& c) {
             // The stored import setup is read, given headings that match the fixture spreadsheet
             // and saved back, before the form is built, since the form reads the setup from the
             // database.
             StoredImportSetup setup = ReadStoredImportSetup(c.db());
             setup.headingLine = 3;
             setup.keyHeading = "Number";
             setup.nameHeading = "FullName";
             setup.rates[0].map1 = "Basic Pay";
             setup.rates[1].map1 = "Overtime";
             SaveImportSetup(c.db(), setup);
             // The spreadsheet is read from the golden folder beside the fixtures folder; binary
             // mode keeps its bytes, line ends included, as the file holds them.
             std::ifstream in(tvtest::fixturesDir().parent_path() / "golden" / "timesheet_import" /
                                  "messy_spreadsheet" / "input.csv",
                              std::ios::binary);
             // Reads the whole stream into one string through the stream's iterators.
             const std::string messy{std::istreambuf_iterator<char>(in), {}};
             auto f = std::make_unique<TfrmTimeSheetImport>(
                 c.db(), std::vector<ImportStatusRow>{{1, true, ' '},
                                                      {3, true, ' '},
                                                      {4, false, '1'},
                                                      {5, true, ' '},
                                                      {6, true, ' '}});
             // Fails the row, without stopping it, if the saved setup is refused before the file
             // is shown.
             EXPECT_TRUE(f->CheckImportSetup());
             // Parses the text under the given file name, filling the data grid and its footer.
             f->ShowFile("week10_messy.csv", messy);
             return std::unique_ptr<QWidget>(std::move(f));
         },
         {"dgImportData", "dgFooter"}},
        {"timesheet_import_setup",
         [](Context& c) {
             // The setup the import above used, with its file loaded.
             c.prompter.answer(PromptButton::Ok);  // the warning of the first choice
             // The Ok is given before the form exists, so it is ready for the warning whichever of
             // the following calls raises it; the last argument is a lambda that always returns 1.
             auto f = std::make_unique<TfrmImpTSMap>(c.db(), nullptr, [] { return 1; });
             EXPECT_TRUE(f->LoadImportSetup());
             // The file chooser is answered before the load button is clicked, so the click loads
             // the same spreadsheet the import row used.
             c.prompter.answerPath(tvtest::fixturesDir().parent_path() / "golden" /
                                   "timesheet_import" / "messy_spreadsheet" / "input.csv");
             f->btnLoadFileClick();
             return std::unique_ptr<QWidget>(std::move(f));
         },
         {"grdMap"}},
        {"integrity_check",
         [](Context& c) {
             // The check runs over the week whose total makeCompany set against its lines, so the
             // error list has at least that row.
             auto f = std::make_unique<TfrmIntegCheck>(c.db());
             // Declining the correction leaves the found errors on the list instead of repairing
             // them.
             c.prompter.answer(PromptButton::No);  // "Do you wish to correct ...?"
             f->btnStartClick();
             return std::unique_ptr<QWidget>(std::move(f));
         },
         {"grdErrors"}},
        {"employee",
         [](Context& c) {
             // FormShow(1) opens employee 1, the one makeCompany gave holiday, leave, discipline
             // and RPN rows, so each of those lists has a row.
             auto f = std::make_unique<TfrmEmployee>(c.db(), false);
             f->FormShow(1);
             return std::unique_ptr<QWidget>(std::move(f));
         },
         {"grdClassHist", "grdHols", "grdLeave", "grdDiscip", "grdRPNs"}},
        {"rpn_lookup",
         [](Context& c) {
             // Opening the status page is a no-op here.
             RpnLookupFormOptions options;
             options.openStatusPage = [] {};
             // A default exchange with no scripted replies: nothing is sent, which is why this row
             // checks only the titles of its list.
             return Make<TfrmLookupRPNs>(c.session, RpnExchange{}, options);
         },
         {"dgNewEmployees"},
         false},
        {"employee_search",
         [](Context& c) { return Make<TfrmSearchFor>(c.db()); },
         {"dgEmployees"}},
        {"list_of_employees",
         [](Context& c) { return Make<TfrmEmployeesList>(c.db(), c.prompter); },
         {"grdEmployees"}},
        {"employment_ids",
         [](Context& c) { return Make<TGenEmpID>(c.db(), c.folder(), c.prompter); },
         {"grdEmpIDs"}},
        {"multiple_holidays",
         [](Context& c) { return Make<TfrmMultipleHols>(c.db()); },
         {"grdEmployees"}},
        {"process",
         [](Context& c) {
             // The second week's run, whose sheets are not processed, so the process grid lists
             // them.
             auto f = std::make_unique<Tfrmprocess>(c.session, PayRun{0, 2, 1, kWeek2});
             f->FormShow();
             return std::unique_ptr<QWidget>(std::move(f));
         },
         {"dbTimeSheetGrid"}},
        {"rollback",
         [](Context& c) { return Make<TfrmRollback>(c.db()); },
         {"grdEmployees", "grdPayments"}},
        {"tax_calendar",
         [](Context& c) { return Make<TfrmTaxCal>(LoadTaxCalendar(c.db())); },
         {"DBGrid1"}},
        {"deduction_cards",
         [](Context& c) {
             // Calendar weeks and report employees are loaded from the database, and the form is
             // given the fixed today.
             return Make<TfrmCardOpt>(LoadCalendarWeeks(c.db()), LoadReportEmployees(c.db()),
                                      kToday);
         },
         {"grdEmployees"}},
        {"hr_report",
         [](Context& c) { return Make<TfrmReportSelect>(LoadReportEmployees(c.db()), kToday); },
         {"grdEmployees"}},
        {"pay_type_analysis",
         [](Context& c) {
             // Two pay-type names are passed in directly, and choosing is a no-op, since only the
             // list's layout is tested.
             return Make<TPayTypeAnalysisRptForm>(
                 LoadCalendarWeeks(c.db()), LoadReportEmployees(c.db()), kToday,
                 QStringList{"Basic Pay", "Overtime"}, [](const PayTypeAnalysisChoice&) {});
         },
         {"grdEmployees"}},
        {"deduction_analysis",
         [](Context& c) {
             // The deduction-name lambda ignores its int and always returns the same two names.
             return Make<TselDedRpt>(
                 LoadCalendarWeeks(c.db()), LoadReportEmployees(c.db()), kToday,
                 [](int) {
                     return QStringList{"Union", "Health Insurance"};
                 },
                 [](const DeductionAnalysisChoice&) {});
         },
         {"grdEmployees"}},
        {"rpn_request",
         [](Context& c) {
             // prepare fills the employee list; the default exchange is never asked, since nothing
             // is clicked.
             auto f = std::make_unique<TReqRPN>(c.session, RpnExchange{});
             f->prepare();
             return std::unique_ptr<QWidget>(std::move(f));
         },
         {"grdEmployees"}},
        {"statements",
         [](Context& c) {
             // Choosing is a no-op; the list comes from the stored statement choices.
             return Make<TfrmP60s>(LoadStatementChoices(c.db()), [](const std::vector<int>&) {});
         },
         {"grdEmployees"}},
        {"prsa_providers",
         [](Context& c) {
             // The 'A' is passed as the form takes it; the list holds the provider makeCompany
             // added.
             return Make<TfrmSelProvs>(LoadPrsaProviders(c.db()), 'A',
                                       [](const std::vector<QString>&, char) {});
         },
         {"grdProviders"}},
        {"expense_items",
         [](Context& c) {
             // The item list is kept in the context, since the form holds a reference to it.
             auto& list =
                 c.hold<expenses::ExpenseItemList>(expenses::ExpenseItemList::Load(c.db()));
             return Make<TfrmExpBenefitStandAlone>(c.db(), list,
                                                   expenses::LoadExpenseRates(c.db()));
         },
         {"dgEmployees"}},
        {"print_payslips", [](Context& c) { return Make<TfrmPayOpt>(c.session); }, {"grdPayslips"}},
        {"employee_payslips",
         [](Context& c) {
             // The name passed matches the first and last names makeCompany gave employee 1.
             return Make<TfrmEESelPayslips>(c.session, 1, "Seán Mac Giolla Phádraigín");
         },
         {"grdPayslips"}},
        {"payslip_email",
         [](Context& c) { return Make<TfrmPayslipEmail>(c.session); },
         {"grdEmployees"}},
        {"bank_payments",
         [](Context& c) {
             // All three period fields are set to 1, so the payments of the processed first week
             // are listed.
             BankPeriodChoice week1;
             week1.payWeek = week1.payFortnight = week1.payMonth = 1;
             // The controller is loaded before the form takes ownership of it, so the grids are
             // filled on construction.
             auto controller = std::make_unique<BankPaymentController>(
                 c.db(), c.prompter, c.folder(), BankFileFormat::Paypath, week1, Clock);
             controller->load();
             return Make<TfrmPayPath>(std::move(controller));
         },
         {"grdPayments", "grdFooter"}},
        {"submission_adjustments",
         [](Context& c) {
             // An adjustment of large amounts to the first employee's year,
             // made as the form makes it.
             auto& entry = c.hold<AdjustmentEntry>(c.db(), c.prompter);
             // The entry is loaded and then edited as the form would edit it; each step is an
             // EXPECT, so a refused step is reported but the row still opens its form.
             entry.load();
             EXPECT_TRUE(entry.edit());
             EXPECT_TRUE(entry.setWeeks(1, 52));
             EXPECT_TRUE(entry.setClass(1, "AX"));
             // A large gross and a negative amount, to test the width of both signs in the amount
             // columns.
             EXPECT_TRUE(entry.setAmount("GROSS_PAY", Money::parseOrThrow("987654.32")));
             EXPECT_TRUE(entry.setAmount("EE_RSI", Money::parseOrThrow("-41234.56")));
             // Given before save, which shows the saved message.
             c.prompter.answer(PromptButton::Ok);  // "Adjustments saved"
             // Saving first means the form opens on an adjustment already stored.
             entry.save();
             // The entry is held by the context, so the form's reference to it outlives this
             // lambda.
             return Make<TSubmissionAdj>(entry);
         },
         {"dgEmployees"}},
        {"check_submission",
         [](Context& c) {
             // Each of the three lists in the reply carries the long description, so every
             // description column must fit a long text; the line item ID matches nothing sent,
             // since the check only reads the reply.
             const std::string reply =
                 std::string(R"({"submissionID":"Week1_01","status":"COMPLETED",)") +
                 R"("invalidPayslips":[{"lineItemID":"TV-0001-2025-01-01","errors":[)" +
                 R"({"code":"2015","path":"payslips[0].employeeID.employeePpsn",)" +
                 R"("description":")" + kLongDescription + R"("}]}],)" +
                 R"("validationErrors":[{"code":"1100","path":"submissionID",)" +
                 R"("description":")" + kLongDescription + R"("}],)" +
                 R"("payslipWarnings":[{"lineItemID":"TV-0001-2025-01-01","warnings":[)" +
                 R"({"code":"3001","path":"payslips[0].grossPay","description":")" +
                 kLongDescription + R"("}]}]})";
             // One scripted reply, consumed by the single request the submit click sends; the "S"
             // is passed as the check takes it.
             auto& check =
                 c.hold<SubmissionCheck>(c.session, ScriptedExchange<SubmissionExchange>({reply}),
                                         NoCopies(), c.prompter, "S");
             auto f =
                 std::make_unique<TCheckSubmission>(check, CheckFormOptions{c.folder(), {}, [] {}});
             // setEditText only changes the text, so runRefChosen is called directly to make the
             // form act on the run reference as on a pick.
             f->runRefBox()->setEditText("Jan2025");
             f->runRefChosen("Jan2025");
             f->subIdBox()->setEditText("Week1_01");
             c.prompter.answer(PromptButton::Ok);  // "Payroll Submission Check Successful"
             // Sends the check, whose reply fills the invalid-payslip, validation-error and
             // warning lists.
             f->btnSubmitClick();
             return std::unique_ptr<QWidget>(std::move(f));
         },
         {"dgInvalidPayments", "dgValErrors", "dgPSWarnings"}},
        {"check_payroll_run",
         [](Context& c) {
             // A run-level reply: totals for the run, one submission and one payslip summary, with
             // large amounts and a negative LPT to test those columns' widths.
             const std::string reply =
                 std::string(R"({"status":"PROCESSED","taxOnIncome":123456.78,"prsi":40123.45,)") +
                 R"("usc":12345.67,"lpt":-3,"submissions":[{"submissionID":"Week1_01",)" +
                 R"("status":"COMPLETED","submissionSummary":{"taxOnIncome":123456.78,)" +
                 R"("prsi":40123.45,"usc":12345.67,"lpt":-3,"payslipCount":6,)" +
                 R"("payslipToDeleteCount":0}}],"payslipSummaries":[{"lineItemID":)" +
                 R"("TV-0001-2025-01-01","employeeID":{"employeePpsn":"6204317S",)" +
                 R"("employmentID":"TV01"},"taxOnIncome":123456.78,"prsi":40123.45,)" +
                 R"("usc":12345.67,"lpt":-3}]})";
             auto& check =
                 c.hold<SubmissionCheck>(c.session, ScriptedExchange<SubmissionExchange>({reply}),
                                         NoCopies(), c.prompter, "R");
             // The same form as the submission check, built on a check made with "R".
             auto f =
                 std::make_unique<TCheckSubmission>(check, CheckFormOptions{c.folder(), {}, [] {}});
             f->runRefBox()->setEditText("Jan2025");
             f->runRefChosen("Jan2025");
             // The Ok answers the message shown once the check succeeds.
             c.prompter.answer(PromptButton::Ok);
             f->btnSubmitClick();
             return std::unique_ptr<QWidget>(std::move(f));
         },
         {"dgSubmission", "dgPayments"}},
        {"period_return",
         [](Context& c) {
             // The fixture reply is read as it is, then given a validation error.
             std::string reply =
                 tvtest::ReadBytes(tvtest::fixturesDir() / "revenue" /
                                   "10.2_Lookup_Payroll_Details_By_Return_Period_Response.json");
             // Inserts before the last '}' in the text, so the added field goes inside the
             // top-level object: {"a":1} followed by a newline becomes
             // {"a":1,"validationErrors":[...]} followed by that newline.
             reply.insert(reply.rfind('}'),
                          std::string(R"(,"validationErrors":[{"code":"4010","path":)") +
                              R"("periodEndDate","description":")" + kLongDescription + R"("}])");
             // The check is held by the context, as the form keeps a reference to it.
             auto& check = c.hold<PeriodReturnCheck>(
                 c.session, ScriptedExchange<SubmissionExchange>({reply}), NoCopies(), c.prompter);
             auto f = std::make_unique<TfrmPayrollPeriodReturn>(check, c.folder(), kToday);
             // The Ok is for the success message the click shows.
             c.prompter.answer(PromptButton::Ok);  // "Check Successful"
             f->btnSubmitClick();
             return std::unique_ptr<QWidget>(std::move(f));
         },
         {"dgRunDetails", "dgErrors"}},
        {"expense_check",
         [](Context& c) {
             // One invalid item and one warning, each with the long description, for the two lists
             // the form checks.
             const std::string reply =
                 std::string(R"({"submissionID":"Exp_Mar_01","status":"COMPLETED",)") +
                 R"("invalidExpensesBenefits":[{"lineItemID":"E03071000000002","errors":[)" +
                 R"({"code":"2010","path":"expensesBenefits[0].amount","description":")" +
                 kLongDescription + R"("}]}],"expenseBenefitWarnings":[{"lineItemID":)" +
                 R"("E03071000000001","warnings":[{"code":"3001","path":)" +
                 R"("expensesBenefits[1].payDate","description":")" + kLongDescription +
                 R"("}]}]})";
             // Built like the payroll submission check, with "S" passed as this check takes it.
             auto& check = c.hold<expenses::ExpenseCheck>(
                 c.session, ScriptedExchange<SubmissionExchange>({reply}), NoCopies(), c.prompter,
                 "S");
             auto f = std::make_unique<TCheckExpSubmission>(
                 check, ExpenseCheckFormOptions{c.folder(), [] {}});
             f->runRefBox()->setEditText("Mar2025");
             f->runRefChosen("Mar2025");
             f->subIdBox()->setEditText("Exp_Mar_01");
             c.prompter.answer(PromptButton::Ok);
             // Sends the check; its reply is the only one queued.
             f->btnCheckClick();
             return std::unique_ptr<QWidget>(std::move(f));
         },
         {"dgInvalidEB", "dgExpWarnings"}},
        {"expense_monthly_report",
         [](Context& c) {
             // The report fixture for the month, read as stored.
             std::string reply = tvtest::ReadBytes(tvtest::fixturesDir() / "revenue" /
                                                   "expense_monthly_report_march.json");
             // Same insertion before the last '}' as in the period-return row, here naming the
             // reporting period.
             reply.insert(reply.rfind('}'),
                          std::string(R"(,"validationErrors":[{"code":"4010","path":)") +
                              R"("reportingPeriod","description":")" + kLongDescription + R"("}])");
             auto& request = c.hold<expenses::MonthlyExpenseReportRequest>(
                 c.session, ScriptedExchange<SubmissionExchange>({reply}), NoCopies(), c.prompter);
             // The request is held by the context; the form is given the folder and the fixed
             // today.
             auto f = std::make_unique<TfrmExpBeneMthReport>(request, c.folder(), kToday);
             c.prompter.answer(PromptButton::Ok);
             // Requests the report, filling the four lists from the reply.
             f->btnRequestClick();
             return std::unique_ptr<QWidget>(std::move(f));
         },
         {"dgCategories", "dgSubCategories", "dgRunRefs", "dgErrors"}},
        {"create_employees_from_rpns",
         [](Context& c) {
             // A new company's file of RPNs saved from the service, opened
             // as a clerk opens it, and its employees created.
             const fs::path file = c.folder() / "rpns_saved.json";
             // The file is written before the CompanyFixture is constructed, so the RPNs name the
             // employees of the company the earlier rows changed.
             std::ofstream(file, std::ios::binary) << RpnReply(c.db());
             // The fixture is kept in the context for the life of the row; the ACCOUNT row added
             // next gives it an employer number and a company ID.
             auto& company = c.hold<tvtest::CompanyFixture>();
             tvtest::AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}, {"COMP_ID", "TV"}});
             // The chooser lambda always returns the file written above; the true is passed as the
             // form takes it.
             auto f = std::make_unique<TCreateEmpRPNForm>(c.session, RpnExchange{}, true,
                                                          [file] { return file; });
             // On failure the fixture's path is printed with the message.
             EXPECT_TRUE(f->prepare()) << company.path();
             // Opening the file fills the RPN list before the import.
             f->mnuOpenFile->trigger();
             // Given before the import click, which reports the employees created.
             c.prompter.answer(PromptButton::Ok);  // "6 Employees created from RPN"
             f->btnImport->click();
             return std::unique_ptr<QWidget>(std::move(f));
         },
         {"grdRPNs", "grdEmployees"}},
        // Last: the RPNs received leave no employee to ask for.
        {"rpn_request_results",
         [](Context& c) {
             // "Request All RPNs" answered by the service.
             auto f = std::make_unique<TReqRPN>(c.session,
                                                ScriptedExchange<RpnExchange>({RpnReply(c.db())}));
             // prepare then submit: the click sends the request, whose single reply was built from
             // the database as this row starts.
             f->prepare();
             f->btnSubmit->click();
             return std::unique_ptr<QWidget>(std::move(f));
         },
         {"grdRPNs", "grdNoRPNs", "grdErrors"}},
        {"rpn_lookup_results",
         [](Context& c) {
             // "Request RPNs" answered by the service.
             RpnLookupFormOptions options;
             options.openStatusPage = [] {};
             // The same lookup form as the first rpn_lookup row, this time with a scripted reply,
             // so its three result lists fill.
             auto f = std::make_unique<TfrmLookupRPNs>(
                 c.session, ScriptedExchange<RpnExchange>({RpnReply(c.db())}), options);
             f->prepare();
             // The click sends the one request; any further send would get a 404.
             f->btnSubmit->click();
             return std::unique_ptr<QWidget>(std::move(f));
         },
         {"dgRPNs", "dgValidationErrs", "dgRawRPNs"}},
        {"ppsn_suffix",
         [](Context& c) {
             // Two employees of a second employment, under the suffixes the
             // service withdrew.
             tvtest::InAction([&] {
                 // Employees are found by seeking their number on the TAG1 tag; seek takes a
                 // double.
                 auto emp = c.db().cursor("EMPLOYEE");
                 emp.setTag("TAG1");
                 // Employees 1 and 4 are given a PPSN with a suffix letter added; the
                 // expense_submission_sent row later sets employee 4's back to the shorter form.
                 for (const auto& [number, ppsn] :
                      {std::pair{1, "6204317SX"}, std::pair{4, "7315548RZ"}}) {
                     // An ASSERT here ends only the InAction lambda, so the remaining work of this
                     // row still runs.
                     ASSERT_TRUE(emp.seek(double(number)));
                     emp.edit();
                     emp.setString("RSINO", ppsn);
                     emp.post();
                 }
             });
             // The form reads the suffixed PPSNs from the database on construction.
             return Make<TfrmChkPPSN_suffix>(c.db(), c.prompter);
         },
         {"grdPPSN"}},
        {"rpn_lookup_ceased",
         [](Context& c) {
             // An employee who left in February, shown with the ceased.
             tvtest::InAction([&] {
                 auto emp = c.db().cursor("EMPLOYEE");
                 emp.setTag("TAG1");
                 // Employee 6 is marked as ceased with a finish date, and stays so for the rows
                 // after this one.
                 ASSERT_TRUE(emp.seek(6.0));
                 emp.edit();
                 emp.setBool("CEASED", true);
                 emp.setDate("FINISHDATE", Date::fromYmd(2025, 2, 28));
                 emp.post();
             });
             RpnLookupFormOptions options;
             options.openStatusPage = [] {};
             auto f = std::make_unique<TfrmLookupRPNs>(c.session, RpnExchange{}, options);
             // prepare first, then the ceased box is clicked to show the ceased list, which holds
             // employee 6.
             f->prepare();
             // Clicking toggles the box as a clerk would, so the form's own handler fills the
             // ceased grid.
             f->cbShowCeased->click();
             return std::unique_ptr<QWidget>(std::move(f));
         },
         {"dbgCeased"}},
        {"submit_repair",
         [](Context& c) {
             // The revenue service holds the processed week's payslips of a
             // submission whose records were lost here.
             std::string payslips;
             tvtest::InAction([&] {
                 // Only the first week's payments are changed: each gets a line item ID and a
                 // SubmitCfm of P, and a matching payslip summary is added to the reply.
                 auto pay = c.db().cursor("PAYMENT");
                 auto emp = c.db().cursor("EMPLOYEE");
                 emp.setTag("TAG1");
                 // Counts the week's payments to number their IDs; after the two processed
                 // payments it ends at 2, the payslipCount of the reply.
                 int line = 0;
                 for (bool more = pay.first(); more; more = pay.next()) {
                     if (pay.getInt("WEEKNO") != 1) continue;
                     // Line item IDs of a body built at 10:15 on 3 January.
                     const std::string id = "TV0103101500000" + std::to_string(++line);
                     pay.edit();
                     pay.setString("LineItemID", id);
                     pay.setString("SubmitCfm", "P");
                     pay.post();
                     // The employee of the payment is found to copy its PPSN and employment ID
                     // into the summary, so the service's line matches the stored payment.
                     ASSERT_TRUE(emp.seek(double(pay.getInt("EMPNO"))));
                     if (!payslips.empty()) payslips += ",";
                     payslips += R"({"lineItemID":")" + id + R"(","employeeID":{"employeePpsn":")" +
                                 TrimBlanks(emp.getString("RSINO")) + R"(","employmentID":")" +
                                 TrimBlanks(emp.getString("EMPL_ID")) +
                                 R"("},"taxOnIncome":61728.39,"prsi":20061.73,)"
                                 R"("usc":6172.84,"lpt":-1.5})";
                 }
             });
             // The local submission header carries a submission ID different from the one the
             // reply names, so the service's submission has no local record.
             tvtest::AddRow("PRSHead", {{"PR_SubID", "Week01_02"}, {"PR_RunRef", "Jan2025"}});
             // The reply's totals are fixed, while its payslip summaries are the ones built above.
             const std::string reply =
                 R"({"status":"COMPLETED","submissions":[{"submissionID":"Week01_01",)"
                 R"("status":"COMPLETED","submissionSummary":{"taxOnIncome":123456.78,)"
                 R"("prsi":40123.45,"usc":12345.67,"lpt":-3,"payslipCount":2,)"
                 R"("payslipToDeleteCount":0}}],"payslipSummaries":[)" +
                 payslips + "]}";
             // The lookup lambda ignores its argument and always returns the same reply.
             auto& repair = c.hold<SubmissionRepair>(c.db(), c.prompter,
                                                     [reply](const std::string&) { return reply; });
             auto f = std::make_unique<TfrmSubmitRepair>(repair);
             // The run reference is set before the check button, which asks the lookup for that
             // run's submissions.
             f->setRunRef("Jan2025");
             f->btnCheckSubmissionsClick();
             return std::unique_ptr<QWidget>(std::move(f));
         },
         {"dbgSubmissions"},
         true,
         {"dbgPayments"}},
        {"expense_submission",
         [](Context& c) {
             // March's expenses and benefits, one of a new employee with no
             // PPSN yet whose date of birth is missing, a replacement of a
             // February item and a deletion of another.
             tvtest::InAction([&] {
                 // Employee 9 is added without a PPSN or date of birth, so preparing the
                 // submission reports data missing.
                 tvtest::AddRowInOpenAction("EMPLOYEE", {{"EMPNO", 9},
                                                         {"FNAME", "Gearóidín"},
                                                         {"LNAME", "Ní Chonchubhair"},
                                                         {"WORKS_NO", "TV-2025-0009"},
                                                         {"ADDR1", "Apartment 14, Clontarf Road"},
                                                         {"ADDR2", "Clontarf"},
                                                         {"COUNTY", "Dublin"},
                                                         {"CTRYCode", "IE"}});
                 // The earlier month's submission header, to which the two earlier lines below
                 // belong.
                 tvtest::AddRowInOpenAction("EBSHead", {{"EB_SubID", "ExpFeb_01"},
                                                        {"EB_RunRef", "Feb2025"},
                                                        {"SubDate", Date::fromYmd(2025, 2, 14)}});
                 const Date feb14 = Date::fromYmd(2025, 2, 14);
                 // Each tuple is line item ID, employee number, expense code and the action it was
                 // sent with.
                 for (const auto& [id, empNo, code, action] :
                      {std::tuple{"TV02141100000001", 1, "0103", "R"},
                       std::tuple{"TV02141100000002", 4, "0105", "D"}}) {
                     // A cursor per employee, positioned on that employee so the line copies the
                     // stored name, PPSN and employment ID.
                     auto emp = c.db().cursor("EMPLOYEE");
                     emp.setTag("TAG1");
                     ASSERT_TRUE(emp.seek(double(empNo)));
                     // The c_str pointers are to temporaries that live until the end of this full
                     // call, long enough for AddRowInOpenAction to read them.
                     tvtest::AddRowInOpenAction(
                         "EBSLines", {{"EB_SubID", "ExpFeb_01"},
                                      {"EB_RunRef", "Feb2025"},
                                      {"LineItemID", id},
                                      {"SubmitCfm", "Y"},
                                      {"EMPNO", empNo},
                                      {"LNAME", TrimBlanks(emp.getString("LNAME")).c_str()},
                                      {"FNAME", TrimBlanks(emp.getString("FNAME")).c_str()},
                                      {"PPSNUM", TrimBlanks(emp.getString("RSINO")).c_str()},
                                      {"EMPL_ID", TrimBlanks(emp.getString("EMPL_ID")).c_str()},
                                      {"EXPCODE", code},
                                      {"EXPAYDATE", feb14},
                                      {"AMOUNT", Money::parseOrThrow("245.30")},
                                      {"EB_CATE", "TRAVEL_AND_SUBSISTENCE"},
                                      {"ROSAction", action},
                                      {"ROSDone", false},
                                      {"ROSStatus", "Submitted Expense/Benefit"},
                                      {"RateCode", code}});
                 }
                 // Four new items: three for the current month, and one for employee 1 carrying
                 // the earlier month's date and the ID of the first line added above, with a
                 // different amount.
                 const Date mar7 = Date::fromYmd(2025, 3, 7);
                 for (const auto& [empNo, code, paidOn, amount, days, lineId] :
                      {std::tuple{1, "0101", mar7, "1234.56", 0, ""},
                       std::tuple{4, "0200", mar7, "9.60", 3, ""},
                       std::tuple{9, "0300", mar7, "1000.00", 0, ""},
                       std::tuple{1, "0103", feb14, "254.30", 0, "TV02141100000001"}})
                     tvtest::AddRowInOpenAction("EXPBENEFIT",
                                                {{"EMPNO", empNo},
                                                 {"EXPCODE", code},
                                                 {"EXPAYDATE", paidOn},
                                                 {"AMOUNT", Money::parseOrThrow(amount)},
                                                 {"NUMDAYS", days},
                                                 {"LineItemID", lineId},
                                                 {"SubmitCfm", "N"},
                                                 {"RateCode", code}});
             });
             // A default exchange: this row only prepares, nothing is sent.
             auto& controller = c.hold<expenses::ExpenseSubmissionController>(
                 c.session, SubmissionExchange{}, c.prompter);
             // Given before prepare, which shows the data-missing message for employee 9.
             c.prompter.answer(PromptButton::Ok);  // "Data missing or incorrect ..."
             EXPECT_TRUE(controller.prepare(kToday));
             // Expense items and corrections may scroll sideways, since their columns include the
             // employee's identity and address.
             return Make<TfrmSubmitExpBenefit>(controller, SubmitFormOptions{c.folder()});
         },
         {"grdToDelete"},
         true,
         {"grdExpBenefits", "grdCorrections"}},
        {"expense_submission_sent",
         [](Context& c) {
             // The new employee's date of birth entered and the withdrawn
             // PPSN suffix dropped, the items are sent: the service
             // acknowledges each submission, the new items' with an error,
             // and finds one item invalid and another to warn of.
             tvtest::InAction([&] {
                 // Employee 9 gets a date of birth and employee 4 the PPSN without its suffix, so
                 // preparing no longer finds data missing.
                 auto emp = c.db().cursor("EMPLOYEE");
                 emp.setTag("TAG1");
                 ASSERT_TRUE(emp.seek(9.0));
                 emp.edit();
                 emp.setDate("DOB", Date::fromYmd(1999, 8, 21));
                 emp.post();
                 ASSERT_TRUE(emp.seek(4.0));
                 emp.edit();
                 emp.setString("RSINO", "7315548R");
                 emp.post();
             });
             // A plain pointer to the database, captured by the status lambda, which is called
             // later by the transport while the row's database is still open.
             xbase::Database* db = &c.db();
             // The status of the submission last recorded, about its lines.
             const auto status = [db] {
                 // The line item IDs of the submission last recorded, in the order they are read,
                 // and that submission's ID.
                 std::vector<std::string> ids;
                 std::string subId;
                 auto lines = db->cursor("EBSLines");
                 // Walks EBSLines backwards from its last record, collecting IDs while the
                 // submission ID stays the same: if the last three records belong to one
                 // submission and the one before to another, three IDs are collected and the loop
                 // stops at the fourth.
                 for (bool more = lines.last(); more; more = lines.prior()) {
                     const std::string of = TrimBlanks(lines.getString("EB_SubID"));
                     // The first record read fixes which submission is collected.
                     if (subId.empty()) subId = of;
                     // Stops at the first record of a different submission, so only the trailing
                     // group is described.
                     if (of != subId) break;
                     ids.push_back(TrimBlanks(lines.getString("LineItemID")));
                 }
                 // With no EBSLines records the submission ID stays empty and the count is 0.
                 std::string body = R"({"submissionID":")" + subId + R"(","status":"COMPLETED",)" +
                                    R"("expenseBenefitSubmissionSummary":{"amount":2498.46,)" +
                                    R"("expensesBenefitsCount":)" + std::to_string(ids.size()) +
                                    R"(,"expensesBenefitsToDeleteCount":0})";
                 // The invalid item and the warning are added only when the submission has two or
                 // more lines, naming its first two IDs as read backwards.
                 if (ids.size() > 1)
                     body += R"(,"invalidExpensesBenefits":[{"lineItemID":")" + ids[0] +
                             R"(","errors":[{"code":"2010","path":"expensesBenefits[0].amount",)" +
                             R"("description":")" + kLongDescription + R"("}]}],)" +
                             R"("expenseBenefitWarnings":[{"lineItemID":")" + ids[1] +
                             R"(","warnings":[{"code":"3001","path":)" +
                             R"("expensesBenefits[1].payDate","description":")" + kLongDescription +
                             R"("}]}])";
                 return body + "}";
             };
             // The plain acknowledgement of a sent submission.
             const Reply acknowledged = [] {
                 return std::string(
                     R"({"acknowledgementStatus":"ACKNOWLEDGED","acknowledgementID":"ACK-1"})");
             };
             // An acknowledgement that also carries a validation error with the long description.
             const Reply acknowledgedWithError = [] {
                 return std::string(R"({"acknowledgementStatus":"ACKNOWLEDGED",)") +
                        R"("acknowledgementID":"ACK-2","validationErrors":[{"code":"1100",)" +
                        R"("path":"submissionID","description":")" + kLongDescription + R"("}]})";
             };
             // The replies are taken in this order: acknowledgement, status, acknowledgement with
             // error, status. Each status is built when it is sent, from the lines recorded by
             // then.
             auto& controller = c.hold<expenses::ExpenseSubmissionController>(
                 c.session,
                 AnsweringExchange<SubmissionExchange>(
                     {acknowledged, status, acknowledgedWithError, status}),
                 c.prompter);
             // Prepared again after the fixes above, so this controller starts from the corrected
             // data.
             EXPECT_TRUE(controller.prepare(kToday));
             auto f =
                 std::make_unique<TfrmSubmitExpBenefit>(controller, SubmitFormOptions{c.folder()});
             // The Yes answers the statutory-submission question the submit button asks.
             c.prompter.answer(PromptButton::Yes);  // "This is a Statutory Submission ..."
             // Sends the submissions; the queued replies fill the confirmation, error,
             // invalid-item and warning lists.
             f->submitPressed();
             // On failure prints every text the prompter showed, to tell which step stopped the
             // sending.
             EXPECT_TRUE(controller.anySubmitted())
                 << ::testing::PrintToString(c.prompter.shownTexts());
             return std::unique_ptr<QWidget>(std::move(f));
         },
         {"grdConfirmDelete", "grdValErrors", "grdInvalidEB", "grdWarnings"},
         true,
         {"grdSubmitted"}},
        {"last_year_companies",
         [](Context& c) {
             // Last year's companies of long names, offered for import.
             const fs::path last = LastYearFolder(YearFolder());
             // The previous year's folder must exist before its slots are filled.
             EXPECT_TRUE(EnsureYearFolder(last).ok());
             // Two slots, each a copy of slot 001's files under a long company name.
             for (const auto& [slot, name] : {std::pair{"002", "Ó Súilleabháin Engineering Ltd"},
                                              std::pair{"003", "Mac Giolla Phádraig & Sons Ltd"}}) {
                 fs::create_directories(last / slot);
                 // Only regular files are copied; subfolders of slot 001 are not.
                 for (const auto& e : fs::directory_iterator(last / "001"))
                     if (e.is_regular_file())
                         fs::copy_file(e.path(), last / slot / e.path().filename());
                 // Each copy is opened as its own database, its ACCOUNT row given the version and
                 // name, and closed before the next slot is copied.
                 xbase::Database db(last / slot);
                 auto acc = db.cursor("ACCOUNT");
                 EXPECT_TRUE(acc.first());
                 acc.edit();
                 acc.setString("VERSION", "24.0000");
                 acc.setString("CONAME", name);
                 acc.post();
                 db.closeAll();
             }
             // The backup services and import controller are held by the context, since the form
             // borrows the controller.
             auto& services = c.hold<DataModuleBackupServices>(c.session.Data(), c.prompter);
             auto& controller =
                 c.hold<LastYearImportController>(services, YearFolder(), c.prompter);
             // The form is given the year folder and the number of company slots.
             auto f =
                 std::make_unique<TfrmImortLstYrOpts>(controller, YearFolder(), kCompanySlotCount);
             // Ordered by the ticks, as a clerk orders it: that title is bold.
             emit f->grdCompanies->horizontalHeader()->sectionClicked(0);
             // The form is returned already sorted, so the picture shows the bold title.
             return std::unique_ptr<QWidget>(std::move(f));
         },
         {"grdCompanies"}},
        {"employee_cessation",
         [](Context& c) {
             // The first employee's cessation, notified, then undone and
             // notified again with a later finish date: the first line is
             // replaced by the second, which the service warned of.
             const Date finished = Date::fromYmd(2025, 3, 14);
             // The note holds as much of the service's description as fits.
             const std::string cut = std::string(kLongDescription).substr(0, 50);
             // Marks employee 1 ceased and adds two cessation lines: the first, replaced, with
             // SubmitCfm and action R; the second, confirmed, with the warning flag, the cut note
             // and the first line's ID as its previous ID.
             tvtest::InAction([&] {
                 auto emp = c.db().cursor("EMPLOYEE");
                 emp.setTag("TAG1");
                 ASSERT_TRUE(emp.seek(1.0));
                 emp.edit();
                 emp.setBool("CEASED", true);
                 emp.setDate("FINISHDATE", finished);
                 emp.post();
                 // Each tuple is week number, line item ID, SubmitCfm, action, note, status text
                 // and previous ID; the submission ID is built from the week, for the first as
                 // Cease_10_01.
                 for (const auto& [week, id, cfm, action, note, status, prev] :
                      {std::tuple{10, "TV03071015000001", "R", "R", "",
                                  "Submit Replaced by TV03171015000001", ""},
                       std::tuple{11, "TV03171015000001", "Y", "", cut.c_str(), "Warning",
                                  "TV03071015000001"}})
                     tvtest::AddRowInOpenAction(
                         "PRSLines",
                         {{"PR_SubID", ("Cease_" + std::to_string(week) + "_01").c_str()},
                          {"LineItemID", id},
                          {"PrevItemID", prev},
                          {"SubmitCfm", cfm},
                          {"WEEKNO", week},
                          {"EMPNO", 1},
                          {"FINISHDATE", week == 10 ? Date::fromYmd(2025, 3, 7) : finished},
                          {"PayNdx", "02"},
                          {"ROSAction", action},
                          {"ROSDone", true},
                          {"ROSWarn", week == 11},
                          {"ROSNote", note},
                          {"ROSStatus", status},
                          {"CeaseNt", "Y"}});
             });
             // The employee form again, opened on employee 1, this time to check its cessation
             // list.
             auto f = std::make_unique<TfrmEmployee>(c.db(), false);
             f->FormShow(1);
             return std::unique_ptr<QWidget>(std::move(f));
         },
         {"grdCeaseLines"}},
    };
    // The same vector on every call; the factories inside it run only when the test calls them.
    return rows;
}

// Shows the page of every tab set that holds `grid`.
void Reveal(QWidget& grid) {
    // Walks from the grid up to the top-level window. A QTabWidget keeps its pages inside an inner
    // stacked widget, so a page's tab widget is its grandparent; indexOf confirms w is one of its
    // pages, and each nested tab set on the way is switched, outermost last.
    for (QWidget* w = &grid; w && w->parentWidget(); w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget()))
            if (tabs->indexOf(w) >= 0) tabs->setCurrentWidget(w);
}

class WholeColumns : public ::testing::Test {
protected:
    // Points the program's home at a fresh temporary folder, makes its data root, opens slot 001
    // as the demonstration company and builds the test company there; it runs once, for the single
    // test.
    void SetUp() override {
        // The environment setting lives as long as the fixture, in an optional so it is set only
        // here.
        homeEnv_.emplace("TALLYVANE_HOME", (home_ / "data").string());
        // Stops the test if the data root cannot be made.
        ASSERT_TRUE(EnsureDataRoot(CurrentPrompter()));
        tvtest::Session().Data().SetDataPath(YearFolder() / "001");
        tvtest::Session().SetDemoCompany(true);
        // The payslip forms list the processed week.
        tvtest::Session().SetRunDate(kWeek1);
        // The run interval is set to 0, the same first field as the run specs the rows use.
        tvtest::Session().SetRunInterval(0);
        // Pictures go into a whole_columns folder of the build's picture folder, created if
        // missing.
        png_ = fs::path(TV_FORMS_PNG_DIR) / "whole_columns";
        fs::create_directories(png_);
        // A fatal failure inside makeCompany stops SetUp, and so the test.
        ASSERT_NO_FATAL_FAILURE(makeCompany());
    }
    // Undoes SetUp's session changes: demonstration flag off, datasets and files closed, data path
    // cleared.
    void TearDown() override {
        tvtest::Session().SetDemoCompany(false);
        tvtest::Session().Data().CloseDatasets();
        tvtest::Session().Data().CloseFiles();
        tvtest::Session().Data().SetDataPath({});
    }

    // Long names, a pay rate of the longest category, a processed week of
    // large amounts, and next week's sheets, one with a wrong total.
    void makeCompany() {
        // All table edits below run inside actions on the session's payroll database.
        xbase::Database& db = tvtest::Session().PayrollData();
        tvtest::InAction([&] {
            auto emp = db.cursor("EMPLOYEE");
            emp.setTag("TAG1");
            // Employees 1 and 4 get long names, and both are given the same long e-mail address
            // and payslip sending, to fill the e-mail columns.
            for (const auto& [number, first, last] :
                 {std::tuple{1, "Seán Pádraig", "Mac Giolla Phádraigín"},
                  std::tuple{4, "Caoimhe", "Ní Mhaoldomhnaigh"}}) {
                ASSERT_TRUE(emp.seek(double(number)));
                emp.edit();
                emp.setString("FNAME", first);
                emp.setString("LNAME", last);
                emp.setString("EMAIL_PS", "seanpadraig.macgiollaphadraigin@example.com");
                emp.setBool("SND_PS_EM", true);
                emp.post();
            }
            // A third rate, used by addSheets for every sheet.
            auto rates = db.cursor("RATES1");
            rates.append();
            rates.setInt("RATEREF", 3);
            rates.setString("DESC", "Shift Allowance");
            rates.setMoney("RATE", Money::parseOrThrow("25"));
            rates.setString("RATETYPE", "A");
            rates.setBool("TAXABLE", true);
            rates.setString("CSOTYPE", "A");  // "Irregular Shift Allowance"
            rates.setString("RateCode", "0003");
            rates.post();
            // An employee's records of the kind a clerk keeps.
            const Date may = Date::fromYmd(2025, 5, 26);
            // One row each of holiday, leave and discipline for employee 1, with long comments, so
            // the employee form's lists have texts to fit.
            tvtest::AddRowInOpenAction("HOLS",
                                       {{"RECID", 1},
                                        {"EMPNO", 1},
                                        {"DATE", may},
                                        {"HOURS", Money::parseOrThrow("7.80")},
                                        {"DAYS", Money::parseOrThrow("1")},
                                        {"COMMENTS", "Annual leave, family wedding in Galway"},
                                        {"HOLTYPE", "A"},
                                        {"PAID", "Y"}});
            tvtest::AddRowInOpenAction("LEAVE", {{"RECID", 1},
                                                 {"EMPNO", 1},
                                                 {"DATE", may},
                                                 {"HOURS", Money::parseOrThrow("15.60")},
                                                 {"DAYS", Money::parseOrThrow("2")},
                                                 {"REASON", "Influenza, certified by the GP"},
                                                 {"CERT", true},
                                                 {"LVTYPE", "S"},
                                                 {"PAID", "Y"}});
            tvtest::AddRowInOpenAction("DISCIP",
                                       {{"RECID", 1},
                                        {"EMPNO", 1},
                                        {"DATE", may},
                                        {"DETAILS", "Verbal warning for repeated late arrival"},
                                        {"TYPE", "Verbal"},
                                        {"ISSUEDBY", "Máire Ní Cheallaigh"},
                                        {"APPROVEDBY", "Pádraig Ó Briain"}});
            // A department and a PRSA provider, so the settings lists have rows.
            tvtest::AddRowInOpenAction("DEPTS", {{"REF", 1}, {"DEPARTMENT", "Confectionery"}});
            tvtest::AddRowInOpenAction("PRSAPROV", {{"ID", "P0001"},
                                                    {"PROVNAME", "Irish Life Assurance plc"},
                                                    {"CONTACT", "Pensions Administration Team"},
                                                    {"PHONE", "+353 1 704 2000"}});
        });
        // The first week's sheets with a large shift-allowance count, so the processed amounts are
        // large.
        addSheets({0, 1, 1, kWeek1}, "493.5");
        // Processes the week; two sheets are expected, one per weekly employee.
        const PeriodOutcome out = ProcessPayPeriod(db, PayRun{0, 1, 1, kWeek1});
        ASSERT_EQ(out.processedCount(), 2);
        // A supplementary sheet beside the first employee's processed one:
        // the time sheets show the period's sheets.
        {
            // In its own block so this controller is destroyed before the next week's sheets are
            // added by another.
            TimeSheetController sheets(db, {0, 1, 1, kWeek1}, prompter_);
            sheets.loadEmployeeList();
            // Row 0 is the first employee of the list, whose processed sheet the supplementary one
            // joins.
            sheets.selectRow(0);
            // Given before the add, which asks whether to add a supplementary payment.
            prompter_.answer(PromptButton::Yes);  // "Add a Supplementary Payment?"
            ASSERT_TRUE(sheets.addSupplementarySheet());
            ASSERT_NO_FATAL_FAILURE(addLine(sheets, "Overtime", "3"));
        }
        // The second week's sheets, with one unit of the allowance; they stay unprocessed.
        addSheets({0, 2, 1, kWeek2}, "1");
        // The revenue service's notification for the first employee, as a
        // reply stores it.
        tvtest::AddRow("RPN", {{"RPN_Num", "3"},
                               {"LNAME", "Mac Giolla Phádraigín"},
                               {"FNAME", "Seán Pádraig"},
                               {"PPSNUM", "6204317S"},
                               {"EMPL_ID", "TV01"},
                               {"EMPNO", 1},
                               {"TAXBASIS", "C"},
                               {"RPN_SDATE", Date::fromYmd(2025, 1, 1)},
                               {"ATAXCREDIT", Money::parseOrThrow("4000")},
                               {"STD_RATE", Money::parseOrThrow("20")},
                               {"ACUTOFF1", Money::parseOrThrow("44000")},
                               {"HI_RATE", Money::parseOrThrow("40")},
                               {"RPN_ISSUE", Date::fromYmd(2025, 1, 2)},
                               {"RPN_Ref", 1},
                               {"Applied", "Y"},
                               {"RPN_No", 3}});
        // A total that disagrees with its lines: what the check finds.
        tvtest::InAction([&] {
            // Scans every WEEKLY record and sets the gross pay of employee 1's second-week record
            // to a figure that does not match its lines.
            auto weekly = db.cursor("WEEKLY");
            for (bool more = weekly.first(); more; more = weekly.next())
                if (weekly.getInt("WEEKNO") == 2 && weekly.getInt("EMPNO") == 1) {
                    weekly.edit();
                    weekly.setMoney("GROSSPAY", Money::parseOrThrow("98765.43"));
                    weekly.post();
                }
        });
    }

    // A main sheet for every weekly employee, through the time-sheet
    // controller: basic pay, overtime, and `units` of a shift allowance.
    void addSheets(const PayRunSpec& run, const char* units) {
        // A controller for the given run; every employee in its list gets a primary sheet with
        // three lines, so two employees give two sheets and six lines.
        TimeSheetController sheets(tvtest::Session().PayrollData(), run, prompter_);
        sheets.loadEmployeeList();
        for (int row = 0; row < sheets.list().rowCount(); ++row) {
            sheets.selectRow(row);
            // The row number is printed on failure.
            ASSERT_TRUE(sheets.addPrimarySheet()) << row;
            for (const auto& [rate, n] : {std::pair{"Basic Pay", "1"}, std::pair{"Overtime", "2.5"},
                                          std::pair{"Shift Allowance", units}})
                ASSERT_NO_FATAL_FAILURE(addLine(sheets, rate, n));
        }
    }

    // A pay line of `units` of `rate` on the current sheet, through the
    // pay-item controller as the dialog uses it.
    void addLine(TimeSheetController& sheets, const char* rate, const char* units) {
        // Each step must succeed: a rate chosen by name, units parsed from the text, the item
        // saved, then the line saved to the current sheet. On failure the rate's name and the
        // prompter's shown texts are printed.
        PayItemController item = sheets.payItem(PayItemMode::Add);
        ASSERT_TRUE(item.chooseRate(rate)) << rate;
        ASSERT_TRUE(item.setUnits(Money::parseOrThrow(units))) << rate;
        ASSERT_TRUE(item.save()) << rate;
        ASSERT_TRUE(sheets.savePayLine(item.line()))
            << rate << ": " << ::testing::PrintToString(prompter_.shownTexts());
    }

    // The temporary home folder; declared first, so it is removed last, after everything that uses
    // it.
    tvtest::TempDir home_;
    std::optional<tvtest::ScopedEnv> homeEnv_;
    // Holds the program's today at kToday for the fixture's life.
    ScopedTodayClock today_{kToday};
    // The prompter every row answers through; its callback ignores the texts it is given.
    ScriptedPrompter prompter_{[](const std::string&) {}};
    // Installs prompter_ as the current prompter; declared after it, so it is removed before
    // prompter_ is destroyed.
    ScopedPrompter scope_{prompter_};
    fs::path png_;
};

// Opens each form in table order, checks the whole form's layout, then each named list, and saves
// a picture of the form for each list.
TEST_F(WholeColumns, EveryListShowsEachColumnAndItsTextsWholeOnTheSmallScreen) {
    for (const FormRow& row : Forms()) {
        // Every failure message is tagged with the row's name.
        SCOPED_TRACE(row.name);
        // Each row starts with the session on slot 001.
        tvtest::Session().Data().SetDataPath(YearFolder() / "001");
        // The context is declared before the form, so the form is destroyed first at the end of
        // each pass.
        Context context{tvtest::Session(), prompter_, {}};
        std::unique_ptr<QWidget> form = row.make(context);
        ASSERT_NE(form, nullptr);
        form->show();
        // Lets the shown form lay itself out before its layout is checked.
        QApplication::processEvents();
        // Checks the whole form for layout faults before any list is looked at.
        EXPECT_THAT(tvtest::LayoutFaults(*form), ::testing::IsEmpty());
        // Shows the page of the list named, checks it and keeps a picture.
        const auto check = [&](const char* name, bool scrolled) {
            // An ASSERT in this lambda returns from the lambda only, so a missing grid ends that
            // grid's check while the row's other grids are still checked.
            auto* grid = form->findChild<QTableView*>(name);
            ASSERT_NE(grid, nullptr) << name;
            // A list on a hidden tab page is brought into view before it is measured.
            Reveal(*grid);
            QApplication::processEvents();
            ASSERT_TRUE(grid->isVisible()) << name;
            // Rows are required unless the row fills its lists only from the service; scrolled
            // lists always need rows.
            if (row.withRows || scrolled) {
                EXPECT_GT(grid->model()->rowCount(), 0) << name;
            }
            if (scrolled) {
                // A scrolled list must show each column's texts whole, even though not every
                // column is in view.
                EXPECT_THAT(tvtest::CutTextFaults(*grid), ::testing::IsEmpty()) << name;
                // Scrolled only once the window is as wide as the screen
                // lets it be.
                if (grid->horizontalScrollBar()->maximum() > 0) {
                    // A list that can scroll must have a window at least as wide as the room the
                    // screen gives it, so scrolling is not caused by a narrow window.
                    EXPECT_GE(form->width(), WindowRoom(*form).width()) << name;
                }
            } else {
                // A list that must not scroll has every column in view with its title and texts
                // whole.
                EXPECT_THAT(tvtest::CutColumnFaults(*grid), ::testing::IsEmpty()) << name;
            }
            // One picture per list, named by row and grid, as time_sheets_grdEmployees.png.
            const fs::path shot = png_ / (std::string(row.name) + "_" + name + ".png");
            EXPECT_TRUE(form->grab().save(QString::fromStdString(shot.string()))) << shot;
        };
        // Plain lists are checked before scrolled ones.
        for (const char* name : row.grids) check(name, false);
        for (const char* name : row.scrolledGrids) check(name, true);
        // The form is closed here; it is destroyed when the pass ends, before its context.
        form->close();
    }
}

}  // namespace
}  // namespace whole_columns_test
