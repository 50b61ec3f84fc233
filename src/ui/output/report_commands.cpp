#include "ui/output/report_commands.h"

#include <QCheckBox>

#include "data/company_session.h"
#include "data/current_period.h"
#include "output/report/banded_report.h"
#include "output/report_periods.h"
#include "output/reports/deductions_report.h"
#include "output/reports/payroll_information.h"
#include "output/reports/tax_cards.h"
#include "output/reports/tax_summary.h"
#include "platform/prompts.h"
#include "platform/values/clock.h"
#include "ui/kit/clock_dates.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/qt_bridge.h"
#include "ui/output/period_pickers.h"
#include "ui/output/tax_calendar_form.h"
#include "ui/report/report_form.h"
#include "ui/shell/main_form.h"

namespace tv {

namespace {

ReportContext Context(CompanySession& session) {
    return {QString::fromStdString(session.CompanyName()), ClockQDateTime()};
}

void Preview(PageSource& source, const QString& title, QWidget* parent) {
    TfrmReport form(source, title, CurrentPrompter(), parent);
    RunModal(form);
}

// The periods the picker was closed with; nullopt when cancelled.
std::optional<ReportPeriodChoice> PickPeriods(CompanySession& session, QWidget* parent) {
    TfrmRptSelect picker(LoadCalendarWeeks(session.PayrollData()),
                         ProcessedTaxYearDate(session.PayrollData()), parent);
    if (RunModal(picker) != QDialog::Accepted) return std::nullopt;
    ReportPeriodChoice c;
    c.weekly = picker.cboWeek->isChecked();
    c.fortnightly = picker.cboFN->isChecked();
    c.monthly = picker.cboMonth->isChecked();
    c.week = picker.PayWeek();
    c.fortnight = picker.PayFN();
    c.month = picker.PayMonth();
    return c;
}

// Which employees the cards or the deductions report cover: false when
// the picker was cancelled; else `onlyEmpNo` is the chosen employee when
// "Print report  for one employee" is ticked, and empty (every employee)
// when it is not.
bool PickEmployees(CompanySession& session, const QString& caption, QWidget* parent,
                   std::optional<int>& onlyEmpNo) {
    xbase::Database& db = session.PayrollData();
    TfrmCardOpt picker(LoadCalendarWeeks(db), LoadReportEmployees(db), ProcessedTaxYearDate(db),
                       parent);
    if (!caption.isEmpty()) picker.setWindowTitle(caption);
    if (RunModal(picker) != QDialog::Accepted) return false;
    onlyEmpNo.reset();
    if (picker.OneOnly()) onlyEmpNo = picker.Employee();
    return true;
}

}  // namespace

void ShowTaxSummaryPreview(CompanySession& session, const ReportPeriodChoice& choice,
                           QWidget* parent) {
    const TaxSummary summary = LoadTaxSummary(session.PayrollData(), choice);
    RecordedPageSource source(TaxSummaryPages(summary, choice, ClockToday(), CurrentPrompter()));
    Preview(source, QStringLiteral("Summary Tax Deduction report"), parent);
}

void ShowPayrollInformation(CompanySession& session, const ReportPeriodChoice& choice,
                            QWidget* parent) {
    const std::vector<PayrollInfoLine> lines =
        LoadPayrollInformation(session.PayrollData(), choice);
    if (lines.empty()) {
        CurrentPrompter().information(NoPaymentsMessage(choice).toStdString());
        return;
    }
    const std::vector<Row> rows = BuildPayrollInfoRows(lines);
    BandedReport report(PayrollInfoReportDef(PayrollInfoPeriodText(choice), ClockToday()), rows,
                        Context(session));
    Preview(report, QStringLiteral("Payroll Report"), parent);
}

void ShowTaxCards(CompanySession& session, std::optional<int> onlyEmpNo, QWidget* parent) {
    const std::vector<TaxCardEmployee> cards = LoadTaxCards(session.PayrollData(), onlyEmpNo);
    const std::vector<Row> rows = BuildTaxCardRows(cards);
    BandedReport report(
        TaxCardReportDef(QString::fromStdString(session.CompanyName()), ClockToday(), cards), rows,
        Context(session));
    Preview(report, QStringLiteral("Tax deduction card"), parent);
}

void ShowDeductionsReport(CompanySession& session, std::optional<int> onlyEmpNo, QWidget* parent) {
    const std::vector<Row> rows =
        BuildDeductionRows(LoadDeductionsByEmployee(session.PayrollData(), onlyEmpNo));
    BandedReport report(DeductionsReportDef(ClockToday()), rows, Context(session));
    Preview(report, QStringLiteral("Deductions Report"), parent);
}

void RegisterPayrollReportCommands(TMainForm25& window, CompanySession& session) {
    window.setCommandHandler("WeeklyTaxSummary1Click", [&window, &session] {
        if (const auto choice = PickPeriods(session, &window))
            ShowTaxSummaryPreview(session, *choice, &window);
    });
    window.setCommandHandler("PayrollInformation1Click", [&window, &session] {
        if (const auto choice = PickPeriods(session, &window))
            ShowPayrollInformation(session, *choice, &window);
    });
    window.setCommandHandler("TaxDeductionCards1Click", [&window, &session] {
        std::optional<int> onlyEmpNo;
        if (PickEmployees(session, {}, &window, onlyEmpNo))
            ShowTaxCards(session, onlyEmpNo, &window);
    });
    window.setCommandHandler("DeductionsReport1Click", [&window, &session] {
        std::optional<int> onlyEmpNo;
        if (PickEmployees(session, QStringLiteral("Deductions Report"), &window, onlyEmpNo))
            ShowDeductionsReport(session, onlyEmpNo, &window);
    });
    window.setCommandHandler("TaxCalendar1Click",
                             [&window, &session] { ShowTaxCalendar(session, &window); });
}

}  // namespace tv
