/*
 * Connects the main window's summary and year-end menu commands to report runs. Each handler opens
 * a picker where one is needed, loads data from the session's payroll database and gives a report
 * definition plus rows to Preview. Preview wraps them in a BandedReport stamped with the company
 * name and clock time and shows it modally in TfrmReport. Some pickers are read after they return
 * Accepted, and a cancel runs nothing. Others stay open and call a lambda for each report. The
 * handlers capture the window and the session by reference, so both must outlive the registered
 * commands.
 */
#include "ui/output/summary_commands.h"

#include <QCheckBox>

#include "data/company_session.h"
#include "data/current_period.h"
#include "output/report/banded_report.h"
#include "output/report_periods.h"
#include "output/reports/cash_analysis.h"
#include "output/reports/deduction_analysis.h"
#include "output/reports/department_report.h"
#include "output/reports/employee_statements.h"
#include "output/reports/gross_to_net.h"
#include "output/reports/holiday_report.h"
#include "output/reports/pay_type_analysis.h"
#include "output/reports/period_summary.h"
#include "output/reports/prsa_reports.h"
#include "output/reports/ytd_summary.h"
#include "platform/prompts.h"
#include "platform/values/clock.h"
#include "ui/kit/clock_dates.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/qt_bridge.h"
#include "ui/output/analysis_forms.h"
#include "ui/output/hr_report_forms.h"
#include "ui/output/period_pickers.h"
#include "ui/output/prsa_forms.h"
#include "ui/output/statement_forms.h"
#include "ui/report/report_form.h"
#include "ui/shell/main_form.h"

namespace tv {

namespace {

QString CompanyName(CompanySession& session) {
    return QString::fromStdString(session.CompanyName());
}

// Blocks until the preview closes. The report and the form are locals, so the definition and the
// rows only need to live for this call.
void Preview(const BandedReportDef& def, const std::vector<Row>& rows, CompanySession& session,
             const QString& title, QWidget* parent) {
    BandedReport report(def, rows, {CompanyName(session), ClockQDateTime()});
    TfrmReport form(report, title, CurrentPrompter(), parent);
    RunModal(form);
}

// Loads year-end figures only for the given employee numbers; Preview is called whatever the rows
// turn out to be.
void ShowStatements(CompanySession& session, const std::vector<int>& empNos, QWidget* parent) {
    xbase::Database& db = session.PayrollData();
    const std::vector<Row> rows = BuildStatementRows(LoadYearEndFigures(db, empNos));
    Preview(StatementReportDef(LoadStatementEmployer(db), ClockQDateTime()), rows, session,
            QStringLiteral("Employee Statement"), parent);
}

void ShowPeriodSummary(CompanySession& session, const SummaryPeriod& period, QWidget* parent) {
    xbase::Database& db = session.PayrollData();
    // Rebuilds the P30 months up to the period's last month before the summary is loaded, so the
    // load reads the rebuilt figures.
    RebuildP30Months(db, period.lastMonth(), ClockToday());
    const PeriodSummary summary = LoadPeriodSummary(db, period);
    Preview(PeriodSummaryReportDef(summary, CompanyName(session), ClockToday()),
            BuildPeriodSummaryRows(summary), session, QStringLiteral("Period Summary Report"),
            parent);
}

// wholeYear is passed both to the loader and to the title, so the same code serves the YTD command
// and the date-range command.
void ShowYtdSummary(CompanySession& session, Date from, Date to, bool wholeYear, QWidget* parent) {
    const YtdSummary summary = LoadYtdSummary(session.PayrollData(), from, to, wholeYear);
    // The title names the file a save proposes: the date-range summary's
    // must not overwrite the year-to-date one's.
    Preview(YtdSummaryReportDef(summary, CompanyName(session), ClockToday()),
            BuildYtdSummaryRows(summary), session, Q(YtdSummaryTitle(wholeYear)), parent);
}

// The picker opens at the processed tax-year date; the week is read only after an accepted close.
void ShowCashAnalysis(CompanySession& session, QWidget* parent) {
    TfrmTaxSum picker(ProcessedTaxYearDate(session.PayrollData()), parent);
    if (RunModal(picker) != QDialog::Accepted) return;
    const int week = picker.PayWeek();
    xbase::Database& db = session.PayrollData();
    Preview(CashAnalysisReportDef(LoadStatementEmployer(db).name, week, ClockToday()),
            BuildCashAnalysisRows(LoadCashAnalysis(db, week)), session,
            QStringLiteral("Cash Analysis Report"), parent);
}

// Copies the three period check boxes and the chosen week, fortnight and month into a
// ReportPeriodChoice. An empty result shows "No Payments to report for" plus the caption, and no
// preview opens.
void ShowGrossToNet(CompanySession& session, QWidget* parent) {
    TfrmRptSelect picker(LoadCalendarWeeks(session.PayrollData()),
                         ProcessedTaxYearDate(session.PayrollData()), parent);
    if (RunModal(picker) != QDialog::Accepted) return;
    ReportPeriodChoice choice;
    choice.weekly = picker.cboWeek->isChecked();
    choice.fortnightly = picker.cboFN->isChecked();
    choice.monthly = picker.cboMonth->isChecked();
    choice.week = picker.PayWeek();
    choice.fortnight = picker.PayFN();
    choice.month = picker.PayMonth();
    const std::vector<GrossToNetLine> lines = LoadGrossToNet(session.PayrollData(), choice);
    const QString caption = GrossToNetCaption(choice);
    if (lines.empty()) {
        CurrentPrompter().information("No Payments to report for " + caption.toStdString());
        return;
    }
    Preview(GrossToNetReportDef(CompanyName(session), caption, ClockToday()),
            BuildGrossToNetRows(lines), session, QStringLiteral("Gross to Net Payroll Report"),
            parent);
}

void ShowDeductionsAnalysis(CompanySession& session, QWidget* parent) {
    xbase::Database& db = session.PayrollData();
    // The callbacks capture db, session and parent by reference; they are used only while RunModal
    // runs, and the dialog is destroyed before this function returns. Description choices are
    // loaded for a deduction type only when the dialog asks for them.
    TselDedRpt dialog(
        LoadCalendarWeeks(db), LoadReportEmployees(db), ProcessedTaxYearDate(db),
        [&db](int type) { return DeductionDescriptionChoices(db, type); },
        [&](const DeductionAnalysisChoice& choice) {
            Preview(DeductionAnalysisReportDef(CompanyName(session), choice, ClockToday()),
                    BuildDeductionAnalysisRows(LoadDeductionAnalysis(db, choice)), session,
                    QStringLiteral("Deductions Analysis Report"), parent);
        },
        parent);
    RunModal(dialog);
}

void ShowPayTypeAnalysis(CompanySession& session, QWidget* parent) {
    xbase::Database& db = session.PayrollData();
    // Pay rate choices are loaded once, before the dialog opens; each callback run loads the
    // analysis afresh for its choice.
    TPayTypeAnalysisRptForm dialog(
        LoadCalendarWeeks(db), LoadReportEmployees(db), ProcessedTaxYearDate(db),
        PayRateChoices(db),
        [&](const PayTypeAnalysisChoice& choice) {
            Preview(PayTypeReportDef(CompanyName(session), choice, ClockToday()),
                    BuildPayTypeRows(LoadPayTypeAnalysis(db, choice)), session,
                    QStringLiteral("Pay Type Analysis"), parent);
        },
        parent);
    RunModal(dialog);
}

void ShowPrsaStatements(CompanySession& session, QWidget* parent) {
    xbase::Database& db = session.PayrollData();
    // The employee list is loaded once to fill the dialog, then again, filtered by the ticked
    // numbers, each time the callback runs.
    TrptPRSAStatements dialog(
        LoadPrsaEmployees(db), CurrentPrompter(),
        [&](const std::vector<int>& empNos) {
            Preview(PrsaStatementReportDef(LoadPrsaCompany(db), ClockToday()),
                    BuildPrsaStatementRows(LoadPrsaEmployees(db, &empNos)), session,
                    QStringLiteral("PRSA Statement 2025"), parent);
        },
        parent);
    RunModal(dialog);
}

// The mode character goes to the dialog and comes back as m, which then selects the definition,
// the rows and the title. The providers are loaded once and shared by the dialog and every
// callback run.
void ShowProviderStatements(CompanySession& session, char mode, QWidget* parent) {
    xbase::Database& db = session.PayrollData();
    const std::vector<PrsaProvider> providers = LoadPrsaProviders(db);
    TfrmSelProvs dialog(
        providers, mode,
        [&](const std::vector<QString>& ids, char m) {
            Preview(ProviderStatementReportDef(LoadPrsaCompany(db), ClockToday(), m),
                    BuildProviderStatementRows(LoadPrsaEmployees(db), providers, ids, m), session,
                    Q(ProviderStatementTitle(m)), parent);
        },
        parent);
    RunModal(dialog);
}

// Runs without a picker, over every loaded PRSA employee.
void ShowPrsaSummary(CompanySession& session, QWidget* parent) {
    xbase::Database& db = session.PayrollData();
    Preview(PrsaSummaryReportDef(LoadPrsaCompany(db), ClockToday()),
            BuildPrsaSummaryRows(LoadPrsaEmployees(db)), session,
            QStringLiteral("PRSA Summary 2025"), parent);
}

void ShowHolidayReport(CompanySession& session, QWidget* parent) {
    xbase::Database& db = session.PayrollData();
    // Before the options are asked: cancelling them still leaves the
    // stored totals right.
    StoreHolidayTotals(db);
    // The options dialog opens with the range end from HolidayRangeEnd; a cancel returns without a
    // report.
    TfrmReportSelect dialog(LoadReportEmployees(db), HolidayRangeEnd(), parent);
    if (RunModal(dialog) != QDialog::Accepted) return;
    const HolidayReportOptions options = dialog.Options();
    Preview(HolidayReportDef(CompanyName(session), options, ClockToday()),
            BuildHolidayRows(LoadHolidayReport(db, options)), session,
            QStringLiteral("Holidays Report"), parent);
}

void ShowDepartmentReport(CompanySession& session, QWidget* parent) {
    xbase::Database& db = session.PayrollData();
    // Same pattern as the holiday report, over the loaded departments, with the range ending at
    // ReportRangeEnd.
    TfrmReportSelDept dialog(LoadDepartments(db), ReportRangeEnd(db), parent);
    if (RunModal(dialog) != QDialog::Accepted) return;
    const DepartmentReportOptions options = dialog.Options();
    Preview(DepartmentReportDef(LoadStatementEmployer(db).name, options, ClockToday()),
            BuildDepartmentRows(LoadDepartmentReport(db, options)), session,
            QStringLiteral("Department Report"), parent);
}

}  // namespace

// Registers each handler under its command name.
void RegisterSummaryReportCommands(TMainForm25& window, CompanySession& session) {
    // The statements dialog stays open, and each Display runs ShowStatements with the ticked
    // numbers.
    window.setCommandHandler("mnuEmpStatementsClick", [&window, &session] {
        TfrmP60s dialog(
            LoadStatementChoices(session.PayrollData()),
            [&](const std::vector<int>& empNos) { ShowStatements(session, empNos, &window); },
            &window);
        RunModal(dialog);
    });
    window.setCommandHandler("mnuPeriodSummaryClick", [&window, &session] {
        TfrmPeriodSummarySelect dialog(
            ProcessedTaxYearDate(session.PayrollData()), CurrentPrompter(),
            [&](const SummaryPeriod& period) { ShowPeriodSummary(session, period, &window); },
            &window);
        RunModal(dialog);
    });
    window.setCommandHandler("mnuYTDSummaryClick", [&window, &session] {
        // Covers all of 2025 with wholeYear set to true.
        ShowYtdSummary(session, Date::fromYmd(2025, 1, 1), Date::fromYmd(2025, 12, 31), true,
                       &window);
    });
    window.setCommandHandler("mnuSummbyDtRangeClick", [&window, &session] {
        // The dialog opens ending at ReportRangeEnd and gets the title "Summary Report"; only an
        // accepted range runs the summary, with wholeYear false.
        TSelDateRng dialog(ReportRangeEnd(session.PayrollData()), CurrentPrompter(), &window);
        dialog.setWindowTitle(QStringLiteral("Summary Report"));
        if (RunModal(dialog) != QDialog::Accepted) return;
        ShowYtdSummary(session, dialog.FromDate(), dialog.ToDate(), false, &window);
    });
    window.setCommandHandler("CashAnalysisReport1Click",
                             [&window, &session] { ShowCashAnalysis(session, &window); });
    window.setCommandHandler("GrosstoNet1Click",
                             [&window, &session] { ShowGrossToNet(session, &window); });
    window.setCommandHandler("DedsSummaryClick",
                             [&window, &session] { ShowDeductionsAnalysis(session, &window); });
    window.setCommandHandler("PayTypeAnalysis1Click",
                             [&window, &session] { ShowPayTypeAnalysis(session, &window); });
    window.setCommandHandler("PRSAStatements1Click",
                             [&window, &session] { ShowPrsaStatements(session, &window); });
    // The detail command passes 'D' and the report command below passes 'S'; the rest of the path
    // is shared.
    window.setCommandHandler("ProvidersDetail1Click", [&window, &session] {
        ShowProviderStatements(session, 'D', &window);
    });
    window.setCommandHandler("ProvidersReport1Click", [&window, &session] {
        ShowProviderStatements(session, 'S', &window);
    });
    window.setCommandHandler("PRSASummary1Click",
                             [&window, &session] { ShowPrsaSummary(session, &window); });
    window.setCommandHandler("mnuHolsClick",
                             [&window, &session] { ShowHolidayReport(session, &window); });
    window.setCommandHandler("DeptReport1Click",
                             [&window, &session] { ShowDepartmentReport(session, &window); });
}

}  // namespace tv
