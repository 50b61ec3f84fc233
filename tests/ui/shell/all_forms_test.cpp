// Every form and dialog of the program, opened at its default size on a
// 1366x768 screen in a copy of the demonstration company, passes the
// layout check: the window fits, no control lies outside its parent, no
// text is cut.  Each is rendered to a PNG in the build folder.  A new form
// is one row of the table below.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/layout_check.h"
#include "common/test_session.h"
#include "common/test_support.h"
#include "company/company_backup_services.h"
#include "company/first_start.h"
#include "data/company_session.h"
#include "data/data_module.h"
#include "data/data_root.h"
#include "employees/lpt_tools.h"
#include "output/bank/bank_payment_controller.h"
#include "output/ehecs/ehecs_controller.h"
#include "output/payslips/payslip_mail_log.h"
#include "output/report/page_source.h"
#include "output/report/report_fonts.h"
#include "output/report_periods.h"
#include "output/reports/tax_calendar.h"
#include "payrun/timesheet_controller.h"
#include "platform/prompts.h"
#include "revenue/submission/adjustment_entry.h"
#include "revenue/submission/submission_run.h"
#include "rules/program_today.h"
#include "ui/company/backup_forms.h"
#include "ui/company/company_select.h"
#include "ui/company/company_services.h"
#include "ui/company/rebuild_form.h"
#include "ui/company/table_update_form.h"
#include "ui/ehecs/ehecs_form.h"
#include "ui/employees/bic_choice_form.h"
#include "ui/employees/disciplinary_form.h"
#include "ui/employees/employee_form.h"
#include "ui/employees/employment_ids_form.h"
#include "ui/employees/holiday_forms.h"
#include "ui/employees/iban_generation_form.h"
#include "ui/employees/list_of_employees_form.h"
#include "ui/employees/lpt_tools_form.h"
#include "ui/employees/new_employee_form.h"
#include "ui/employees/ppsn_suffix_form.h"
#include "ui/employees/search_form.h"
#include "ui/enquiry/enquiry_forms.h"
#include "ui/kit/confirmation_form.h"
#include "ui/kit/status_form.h"
#include "ui/output/analysis_forms.h"
#include "ui/output/bank_payment_form.h"
#include "ui/output/hr_report_forms.h"
#include "ui/output/log_viewer_form.h"
#include "ui/output/page_output.h"
#include "ui/output/payslip_email_form.h"
#include "ui/output/payslip_forms.h"
#include "ui/output/period_pickers.h"
#include "ui/output/prsa_forms.h"
#include "ui/output/statement_forms.h"
#include "ui/output/tax_calendar_form.h"
#include "ui/payrun/integ_check_form.h"
#include "ui/payrun/pay_item_form.h"
#include "ui/payrun/pay_run_form.h"
#include "ui/payrun/payrun_dialogs.h"
#include "ui/payrun/process_form.h"
#include "ui/payrun/rollback_form.h"
#include "ui/report/report_font_form.h"
#include "ui/report/report_form.h"
#include "ui/revenue/adjustment_entry_form.h"
#include "ui/revenue/cert_password_form.h"
#include "ui/revenue/connection_check_form.h"
#include "ui/revenue/create_emp_rpn_form.h"
#include "ui/revenue/req_rpn_form.h"
#include "ui/revenue/rpn_lookup_form.h"
#include "ui/revenue/submit_payroll_form.h"
#include "ui/settings/prsa_provider_forms.h"
#include "ui/settings/settings_form.h"
#include "ui/shell/main_form.h"

namespace fs = std::filesystem;

namespace {

using namespace tv;

// Fixed date shared by the today clock, Clock() and every form that takes a date, so what each
// form shows on opening, and its PNG, does not depend on the day the test runs: 17 March 2025.
const Date kToday = Date::fromYmd(2025, 3, 17);

// What a form may need: the open demonstration company, a prompter that
// records (the forms are opened, never answered), and a place to keep the
// objects a form borrows for as long as it lives.
struct Context {
    // The session the fixture opened on the demonstration company; the context refers to it and
    // does not own it.
    CompanySession& session;
    // The fixture's recording prompter, handed to forms and controllers that take one directly
    // rather than through tv::CurrentPrompter().
    ScriptedPrompter& prompter;
    // Type-erased owners of borrowed objects. Each shared_ptr<void> keeps the deleter of its real
    // type, so every held T is destroyed correctly when the context goes out of scope.
    std::vector<std::shared_ptr<void>> keep;

    // The payroll tables of the open company, the database most factories pass on.
    xbase::Database& db() { return session.PayrollData(); }
    // The company's own folder, "001" under the year folder, the same path SetUp and the test loop
    // give SetDataPath.
    fs::path folder() const { return YearFolder() / "001"; }
    template <typename T, typename... Args>
    T& hold(Args&&... args) {
        auto p = std::make_shared<T>(std::forward<Args>(args)...);
        keep.push_back(p);
        return *p;
    }
};

using Factory = std::function<std::unique_ptr<QWidget>(Context&)>;
// One row of the table: the name used in trace messages and for the PNG file, and the factory that
// builds the form.
struct FormRow {
    const char* name;
    Factory make;
};

// Clock handed to controllers that timestamp their output; the second member is 10 * 3600 = 36000,
// ten hours in seconds, on kToday.
DateTime Clock() {
    return DateTime{kToday, 10 * 3600};
}

// Builds a T and returns it already converted to unique_ptr<QWidget>, so one-line lambdas return
// exactly the type Factory expects.
template <typename T, typename... Args>
std::unique_ptr<QWidget> Make(Args&&... args) {
    return std::make_unique<T>(std::forward<Args>(args)...);
}

// form name -> how it is opened
const std::vector<FormRow>& Forms() {
    // Function-local static: the table is built once on the first call, and the final count check
    // gets the same vector as the loop.
    static const std::vector<FormRow> rows = {
        // shell
        {"main_window",
         [](Context& c) {
             // The main window is shown and events are processed before ShowCompanyMenus, so the
             // menus are added to a window whose first show has already run.
             auto f = std::make_unique<TMainForm25>(c.session);
             // Past its first show, with the menus of an open company.
             f->show();
             QApplication::processEvents();
             f->ShowCompanyMenus();
             return std::unique_ptr<QWidget>(std::move(f));
         }},
        {"about_box", [](Context&) { return Make<TAboutBox>(); }},
        // kit
        {"confirmation",
         [](Context&) {
             auto f = std::make_unique<TConfirmationForm>();
             // Gives the confirmation form its caption and question before layout is checked, so
             // real text is measured rather than empty labels.
             f->Prepare("Confirm", "Do you wish to continue?", false);
             return std::unique_ptr<QWidget>(std::move(f));
         }},
        {"status_window",
         [](Context&) {
             // A sample progress message, so the status label holds text of realistic length when
             // checked for cutting.
             auto f = std::make_unique<TStatusForm>();
             f->ShowMessage("Processing Employee 1 of 7");
             return std::unique_ptr<QWidget>(std::move(f));
         }},
        // company
        {"company_select",
         [](Context& c) {
             // FormShow is called by hand because the form is never shown with exec. Without it
             // the form's show-time filling would not happen before the check.
             auto f = std::make_unique<TCompanySelectionForm>(
                 c.session, DefaultCompanyOpenHooks(c.session), 1);
             f->FormShow();
             return std::unique_ptr<QWidget>(std::move(f));
         }},
        {"company_password", [](Context&) { return Make<TfrmPasswordDlg>("secret"); }},
        {"company_delete", [](Context&) { return Make<TConfirmDelete>("Demonstration Company"); }},
        {"backup_password", [](Context&) { return Make<TPasswordDlg>(); }},
        {"backup_set_password", [](Context&) { return Make<TSetPasswordDlg>(); }},
        {"backup",
         [](Context& c) {
             // The backup services are held in the context because TfrmBackup borrows them and
             // must not outlive them. The restore row builds its own set in the same way.
             auto& services =
                 c.hold<DataModuleBackupServices>(c.session.Data(), tv::CurrentPrompter());
             auto f =
                 std::make_unique<TfrmBackup>(services, BackupAction::Backup, "TVP001.zip", false);
             f->FormShow();
             return std::unique_ptr<QWidget>(std::move(f));
         }},
        {"restore",
         [](Context& c) {
             auto& services =
                 c.hold<DataModuleBackupServices>(c.session.Data(), tv::CurrentPrompter());
             auto f =
                 std::make_unique<TfrmBackup>(services, BackupAction::Restore, "TVP001.zip", false);
             f->FormShow();
             return std::unique_ptr<QWidget>(std::move(f));
         }},
        {"rebuild", [](Context& c) { return Make<TfrmRebuild>(c.db()); }},
        {"table_update", [](Context&) { return Make<TTableUpdateForm>(); }},
        // settings
        {"settings",
         [](Context& c) {
             // The settings form needs FormShow for the same reason as the company list: its
             // fields are filled only when it is shown.
             auto f =
                 std::make_unique<TSettingsForm>(c.db(), YearFolder(), true, c.session.Switches());
             f->FormShow();
             return std::unique_ptr<QWidget>(std::move(f));
         }},
        {"prsa_provider",
         [](Context& c) {
             // The settings form is only a host here. It is held so that the controller lent to
             // the provider form outlives that form.
             auto& settings =
                 c.hold<TSettingsForm>(c.db(), YearFolder(), true, c.session.Switches());
             settings.FormShow();
             return Make<TfrmProvDet>(settings.controller(), 'A', -1);
         }},
        {"prsa_scheme",
         [](Context& c) {
             auto& settings =
                 c.hold<TSettingsForm>(c.db(), YearFolder(), true, c.session.Switches());
             settings.FormShow();
             return Make<TfrmAddSchm>(settings.controller());
         }},
        // employees
        {"employee",
         [](Context& c) {
             auto f = std::make_unique<TfrmEmployee>(c.db(), false);
             f->FormShow(1);
             return std::unique_ptr<QWidget>(std::move(f));
         }},
        {"employee_search", [](Context& c) { return Make<TfrmSearchFor>(c.db()); }},
        {"new_employee", [](Context& c) { return Make<TfrmNewEmployee>(c.db(), 9, "TV"); }},
        {"bic_choice", [](Context&) { return Make<TfrmSelBicAndBank>(); }},
        {"list_of_employees",
         [](Context& c) { return Make<TfrmEmployeesList>(c.db(), c.prompter); }},
        {"ppsn_suffix", [](Context& c) { return Make<TfrmChkPPSN_suffix>(c.db(), c.prompter); }},
        {"employment_ids",
         [](Context& c) { return Make<TGenEmpID>(c.db(), c.folder(), c.prompter); }},
        {"employment_id_one",
         [](Context& c) {
             // The employment ID list is held because the single-ID editor works on its
             // controller.
             auto& ids = c.hold<TGenEmpID>(c.db(), c.folder(), c.prompter);
             return Make<TedtOneEmpID>(ids.controller(), 0, c.prompter);
         }},
        {"iban_generation",
         [](Context& c) { return Make<TfrmUpdIBAN>(c.db(), "Demonstration", c.prompter); }},
        {"lpt_nominal", [](Context& c) { return Make<TfrmLPTNomUpd>(c.db(), c.prompter); }},
        {"deduction_duplicates",
         [](Context& c) {
             // check() runs before the form is built, so the form opens on a controller that
             // already has its results.
             auto& controller = c.hold<DeductionDuplicatesController>(c.db(), c.prompter);
             controller.check();
             return Make<TfrmDedDupChk>(controller);
         }},
        {"multiple_holidays", [](Context& c) { return Make<TfrmMultipleHols>(c.db()); }},
        {"holiday_details",
         [](Context& c) {
             // Only the employee number is set; every other member keeps its default value.
             HolidayRecord r;
             r.empNo = 1;
             return Make<TfrmHolDetails>(c.db(), r, "Seán Ó Súilleabháin");
         }},
        {"leave_details",
         [](Context& c) {
             LeaveRecord r;
             r.empNo = 1;
             return Make<TfrmLeavDetails>(c.db(), r, "Seán Ó Súilleabháin");
         }},
        {"disciplinary",
         [](Context& c) {
             DisciplinaryRecord r;
             r.empNo = 1;
             return Make<TfrmDiscipDetails>(c.db(), r, "Seán Ó Súilleabháin");
         }},
        {"eight_per_cent",
         [](Context& c) {
             return Make<Tfrm8PerCentRule>(c.db(), 1, Money::fromCents(100000),
                                           "Seán Ó Súilleabháin");
         }},
        // pay runs
        {"run_settings", [](Context& c) { return Make<TfrmRunSetting>(c.db(), c.session, 1); }},
        {"insurable_weeks", [](Context&) { return Make<TfrmModInsWeeks>(1, "W"); }},
        {"welfare_benefit",
         [](Context&) { return Make<TDisBenFrm>(Money::fromCents(24400), false, true, false); }},
        {"usc_week53",
         [](Context& c) {
             // The choices are held because the week 53 form takes the vector by reference. Two
             // sample employees give it rows to lay out.
             auto& choices = c.hold<std::vector<UscWeek53Choice>>(std::vector<UscWeek53Choice>{
                 {"Seán", "Ó Súilleabháin", 1, true}, {"Aoife", "Brennan", 4, false}});
             return Make<TfrmUSC_Week53>(choices);
         }},
        {"time_sheets",
         [](Context& c) {
             // Pay run form over the spec {0, 1, 1, 3 January 2025}; FormShow fills it as the form
             // would be filled when shown.
             auto f = std::make_unique<TfrmPayRun>(c.session,
                                                   PayRunSpec{0, 1, 1, Date::fromYmd(2025, 1, 3)});
             f->FormShow();
             return std::unique_ptr<QWidget>(std::move(f));
         }},
        {"pay_item",
         [](Context& c) {
             // The timesheet controller is loaded and given a primary sheet before
             // payItem(PayItemMode::Add) is asked for, so the pay item form opens on an existing
             // sheet. The validator lambda accepts every line.
             auto& sheets = c.hold<TimeSheetController>(
                 c.db(), PayRunSpec{0, 1, 1, Date::fromYmd(2025, 1, 3)}, c.prompter);
             sheets.loadEmployeeList();
             sheets.addPrimarySheet();
             return Make<TfrmTS_PayItem>(sheets.payItem(PayItemMode::Add),
                                         [](const PayLine&) { return true; });
         }},
        {"integrity_check", [](Context& c) { return Make<TfrmIntegCheck>(c.db()); }},
        {"process",
         [](Context& c) {
             return Make<Tfrmprocess>(c.session, PayRun{0, 1, 1, Date::fromYmd(2025, 1, 3)});
         }},
        {"rollback_confirm", [](Context&) { return Make<TConfirmRollback>(3); }},
        {"rollback", [](Context& c) { return Make<TfrmRollback>(c.db()); }},
        // revenue
        {"rpn_lookup",
         [](Context& c) {
             RpnLookupFormOptions options;
             // A no-op callback, so nothing extra is opened from the lookup form during the test.
             options.openStatusPage = [] {};
             return Make<TfrmLookupRPNs>(c.session, RpnExchange{}, options);
         }},
        {"rpn_request",
         [](Context& c) {
             auto f = std::make_unique<TReqRPN>(c.session, RpnExchange{});
             f->prepare();
             return std::unique_ptr<QWidget>(std::move(f));
         }},
        {"create_employees_rpn",
         [](Context& c) {
             return Make<TCreateEmpRPNForm>(c.session, RpnExchange{}, true,
                                            [] { return std::optional<fs::path>(); });
         }},
        {"cert_password", [](Context&) { return Make<TCertPswdForm>("cert.p12", 0, 1); }},
        {"connection_check",
         [](Context&) { return Make<TfrmCheckROSConnection>(ConnectionCheckSetup{}); }},
        {"submit_payroll",
         [](Context& c) {
             auto& controller =
                 c.hold<SubmitPayrollController>(c.session, SubmissionExchange{}, c.prompter);
             // The controller is prepared for kToday before the form is built over it. Folder and
             // callback come from the context and are held with the controller.
             controller.prepare(kToday);
             SubmitFormOptions options;
             options.companyFolder = c.folder();
             options.openStatusPage = [] {};
             return Make<TfrmSubmitPayroll>(controller, options);
         }},
        {"adjustment_entry",
         [](Context& c) {
             auto& entry = c.hold<AdjustmentEntry>(c.db(), c.prompter);
             return Make<TSubmissionAdj>(entry);
         }},
        // output
        {"tax_calendar", [](Context& c) { return Make<TfrmTaxCal>(LoadTaxCalendar(c.db())); }},
        {"report_period",
         [](Context& c) { return Make<TfrmRptSelect>(LoadCalendarWeeks(c.db()), kToday); }},
        {"tax_summary", [](Context&) { return Make<TfrmTaxSum>(kToday); }},
        {"deduction_cards",
         [](Context& c) {
             return Make<TfrmCardOpt>(LoadCalendarWeeks(c.db()), LoadReportEmployees(c.db()),
                                      kToday);
         }},
        {"hr_report",
         [](Context& c) { return Make<TfrmReportSelect>(LoadReportEmployees(c.db()), kToday); }},
        {"hr_department",
         [](Context&) {
             return Make<TfrmReportSelDept>(std::vector<QString>{"Bakery", "Shop"}, kToday);
         }},
        {"deduction_analysis",
         [](Context& c) {
             return Make<TselDedRpt>(
                 LoadCalendarWeeks(c.db()), LoadReportEmployees(c.db()), kToday,
                 [](int) {
                     // Fixed deduction names, returned whatever number is passed, give the
                     // analysis form a list to show.
                     return QStringList{"Union", "Health Insurance"};
                 },
                 [](const DeductionAnalysisChoice&) {});
         }},
        {"pay_type_analysis",
         [](Context& c) {
             return Make<TPayTypeAnalysisRptForm>(
                 LoadCalendarWeeks(c.db()), LoadReportEmployees(c.db()), kToday,
                 QStringList{"Basic Pay", "Overtime"}, [](const PayTypeAnalysisChoice&) {});
         }},
        {"payslip_pdf_options", [](Context& c) { return Make<TfrmPDF_PayslipOpts>(c.folder()); }},
        {"print_payslips", [](Context& c) { return Make<TfrmPayOpt>(c.session); }},
        {"employee_payslips",
         [](Context& c) { return Make<TfrmEESelPayslips>(c.session, 1, "Seán Ó Súilleabháin"); }},
        {"payslip_email", [](Context& c) { return Make<TfrmPayslipEmail>(c.session); }},
        {"statements",
         [](Context&) {
             return Make<TfrmP60s>(std::vector<StatementChoice>{}, [](const std::vector<int>&) {});
         }},
        {"period_summary",
         [](Context& c) {
             return Make<TfrmPeriodSummarySelect>(kToday, c.prompter, [](const SummaryPeriod&) {});
         }},
        {"date_range", [](Context& c) { return Make<TSelDateRng>(kToday, c.prompter); }},
        {"prsa_statements",
         [](Context& c) {
             return Make<TrptPRSAStatements>(std::vector<PrsaStatementEmployee>{}, c.prompter,
                                             [](const std::vector<int>&) {});
         }},
        {"prsa_providers",
         [](Context&) {
             return Make<TfrmSelProvs>(std::vector<PrsaProvider>{}, 'A',
                                       [](const std::vector<QString>&, char) {});
         }},
        {"smtp_log",
         [](Context&) {
             // value() throws std::bad_optional_access if the letter names no log kind. The loop's
             // catch reports that as a row that could not be opened.
             return Make<TfrmViewSMTPLog>(LogViewerKindOf("S").value(), YearFolder() / "Output",
                                          kToday);
         }},
        {"iban_generation_log",
         [](Context&) {
             return Make<TfrmViewSMTPLog>(LogViewerKindOf("I").value(), YearFolder() / "Output",
                                          kToday);
         }},
        {"sepa_characters",
         [](Context&) {
             return Make<TfrmViewSMTPLog>(LogViewerKindOf("C").value(), YearFolder() / "Output",
                                          kToday);
         }},
        {"bank_payments",
         [](Context& c) {
             BankPeriodChoice week1;
             // The chained assignment sets the week, the fortnight and the month all to period 1.
             week1.payWeek = week1.payFortnight = week1.payMonth = 1;
             // Unlike held objects, this controller is moved into the form, which owns it from
             // then on. load() runs first so the form opens on loaded payments.
             auto controller = std::make_unique<BankPaymentController>(
                 c.db(), c.prompter, c.folder(), BankFileFormat::Paypath, week1, Clock);
             controller->load();
             return Make<TfrmPayPath>(std::move(controller));
         }},
        {"page_preview",
         [](Context&) { return Make<TfrmPagePreview>(std::vector<RecordedPage>{}, "Report"); }},
        {"report_preview",
         [](Context& c) {
             // An empty recorded page source, held because the report form borrows it.
             auto& source = c.hold<RecordedPageSource>(std::vector<RecordedPage>{});
             return Make<TfrmReport>(source, "Report", c.prompter);
         }},
        {"report_fonts",
         [](Context& c) {
             // A copy of the default report fonts, held so the font form can edit it while it
             // lives.
             auto& fonts = c.hold<ReportFonts>(DefaultReportFonts());
             return Make<TReportFontForm>(fonts, c.prompter);
         }},
        // enquiry
        {"enquiry",
         [](Context& c) { return Make<TEnquiryForm>(c.db(), "Demonstration", c.folder()); }},
        {"enquiry_range", [](Context&) { return Make<TEnquiryRangeForm>(); }},
        {"enquiry_columns", [](Context&) { return Make<TEnqColSelectForm>(); }},
        // EHECS
        {"ehecs",
         [](Context& c) {
             // The EHECS controller is built with the fixed Clock and handed to the form, which
             // owns it.
             return Make<TfrmEHECS>(std::make_unique<EhecsController>(
                 c.db(), c.prompter, c.folder(), Clock, "EHECS Quarterly Return"));
         }},
        {"ehecs_errors",
         [](Context&) {
             return Make<TfrmCSOErrors>(
                 std::vector<std::string>{"Employment costs are missing for Q1"});
         }},
        {"ehecs_recalc", [](Context& c) { return Make<TfrmCSORecalc>(c.db()); }},
    };
    return rows;
}

class AllForms : public ::testing::Test {
protected:
    void SetUp() override {
        // Points TALLYVANE_HOME at a data folder inside the fixture's temporary directory before
        // EnsureDataRoot runs, so the data root and its demonstration company are created there.
        homeEnv_.emplace("TALLYVANE_HOME", (home_ / "data").string());
        // ASSERT in SetUp ends this test before the loop if the data root cannot be set up.
        ASSERT_TRUE(EnsureDataRoot(tv::CurrentPrompter()));
        tvtest::Session().Data().SetDataPath(YearFolder() / "001");
        tvtest::Session().SetDemoCompany(true);
        // The PNG folder comes from the TV_FORMS_PNG_DIR build definition and is created if
        // missing; create_directories does nothing when it already exists.
        png_ = fs::path(TV_FORMS_PNG_DIR);
        fs::create_directories(png_);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: leave demo mode, close the datasets and then the files, and
        // clear the data path. This leaves the shared session as it was for other tests.
        tvtest::Session().SetDemoCompany(false);
        tvtest::Session().Data().CloseDatasets();
        tvtest::Session().Data().CloseFiles();
        tvtest::Session().Data().SetDataPath({});
    }

    tvtest::TempDir home_;
    std::optional<tvtest::ScopedEnv> homeEnv_;
    // Makes the program's notion of today kToday for the whole test.
    ScopedTodayClock today_{kToday};
    // Messages a form shows on opening are recorded, not answered.
    ScriptedPrompter prompter_{[](const std::string&) {}};
    // Installs prompter_ for the fixture's lifetime; the backup rows fetch their prompter through
    // tv::CurrentPrompter().
    ScopedPrompter scope_{prompter_};
    fs::path png_;
};

TEST_F(AllForms, EveryFormFitsTheSmallScreenAndCutsNoText) {
    // Counts rows whose factory, check and screenshot ran without throwing. Comparing it with the
    // table size at the end turns any caught exception into a count mismatch as well.
    int opened = 0;
    for (const FormRow& row : Forms()) {
        // Attaches the row name to every failure reported while this iteration runs.
        SCOPED_TRACE(row.name);
        // A form that closed the company's files leaves none open for the next.
        tvtest::Session().Data().SetDataPath(YearFolder() / "001");
        // A fresh context per row. Held objects are released at the end of the iteration, after
        // the form, which is local to the try block, has been destroyed.
        Context context{tvtest::Session(), prompter_, {}};
        try {
            std::unique_ptr<QWidget> form = row.make(context);
            // ASSERT inside the loop returns from the whole test, so a null form stops the rows
            // after it from being checked.
            ASSERT_NE(form, nullptr);
            // Lets pending show, resize and layout events run so the check sees final geometry.
            QApplication::processEvents();
            // LayoutFaults returns the problems it found; IsEmpty prints them all if there are
            // any.
            EXPECT_THAT(tvtest::LayoutFaults(*form), ::testing::IsEmpty()) << row.name;
            QApplication::processEvents();
            const fs::path shot = png_ / (std::string(row.name) + ".png");
            // grab() renders the widget off screen. save() picks PNG from the extension and
            // returns false if the file cannot be written.
            EXPECT_TRUE(form->grab().save(QString::fromStdString(shot.string()))) << shot;
            form->close();
        } catch (const std::exception& e) {
            // Any std::exception from building or checking a form fails only that row. continue
            // skips the ++opened increment, so the row also shows in the final count.
            ADD_FAILURE() << row.name << " could not be opened: " << e.what();
            continue;
        }
        ++opened;
    }
    // Every row in the table must have been opened and checked.
    EXPECT_EQ(opened, static_cast<int>(Forms().size()));
}

}  // namespace
