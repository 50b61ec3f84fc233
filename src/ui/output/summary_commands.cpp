#include "ui/output/summary_commands.h"

#include "data/company_session.h"
#include "output/report/banded_report.h"
#include "output/reports/employee_statements.h"
#include "output/reports/period_summary.h"
#include "output/reports/ytd_summary.h"
#include "platform/prompts.h"
#include "rules/program_today.h"
#include "ui/kit/modal_runner.h"
#include "ui/output/statement_forms.h"
#include "ui/report/report_form.h"
#include "ui/shell/main_form.h"

namespace tv {

namespace {

QString CompanyName(CompanySession& session) {
    return QString::fromStdString(session.CompanyName());
}

void Preview(const BandedReportDef& def, const std::vector<Row>& rows, CompanySession& session,
             const QString& title, QWidget* parent) {
    const Date today = TaxYearToday();
    BandedReport report(def, rows,
                        {CompanyName(session),
                         QDateTime(QDate(today.year(), today.month(), today.day()), QTime(0, 0))});
    TfrmReport form(report, title, CurrentPrompter(), parent);
    RunModal(form);
}

void ShowStatements(CompanySession& session, const std::vector<int>& empNos, QWidget* parent) {
    xbase::Database& db = session.PayrollData();
    const std::vector<Row> rows = BuildStatementRows(LoadYearEndFigures(db, empNos));
    const QDateTime now = QDateTime::currentDateTime();
    const Date today = TaxYearToday();
    const QDateTime printed(QDate(today.year(), today.month(), today.day()), now.time());
    Preview(StatementReportDef(LoadStatementEmployer(db), printed), rows, session,
            QStringLiteral("Employee Statement"), parent);
}

void ShowPeriodSummary(CompanySession& session, const SummaryPeriod& period, QWidget* parent) {
    xbase::Database& db = session.PayrollData();
    RebuildP30Months(db, period.lastMonth(), TaxYearToday());
    const PeriodSummary summary = LoadPeriodSummary(db, period);
    Preview(PeriodSummaryReportDef(summary, CompanyName(session), TaxYearToday()),
            BuildPeriodSummaryRows(summary), session, QStringLiteral("Period Summary Report"),
            parent);
}

void ShowYtdSummary(CompanySession& session, Date from, Date to, bool wholeYear, QWidget* parent) {
    const YtdSummary summary = LoadYtdSummary(session.PayrollData(), from, to, wholeYear);
    Preview(YtdSummaryReportDef(summary, CompanyName(session), TaxYearToday()),
            BuildYtdSummaryRows(summary), session, QStringLiteral("Year To Date Summary Report"),
            parent);
}

}  // namespace

void RegisterSummaryReportCommands(TMainForm25& window, CompanySession& session) {
    window.setCommandHandler("mnuEmpStatementsClick", [&window, &session] {
        TfrmP60s dialog(
            LoadStatementChoices(session.PayrollData()),
            [&](const std::vector<int>& empNos) { ShowStatements(session, empNos, &window); },
            &window);
        RunModal(dialog);
    });
    window.setCommandHandler("mnuPeriodSummaryClick", [&window, &session] {
        TfrmPeriodSummarySelect dialog(
            TaxYearToday(), CurrentPrompter(),
            [&](const SummaryPeriod& period) { ShowPeriodSummary(session, period, &window); },
            &window);
        RunModal(dialog);
    });
    window.setCommandHandler("mnuYTDSummaryClick", [&window, &session] {
        ShowYtdSummary(session, Date::fromYmd(2025, 1, 1), Date::fromYmd(2025, 12, 31), true,
                       &window);
    });
    window.setCommandHandler("mnuSummbyDtRangeClick", [&window, &session] {
        TSelDateRng dialog(TaxYearToday(), CurrentPrompter(), &window);
        dialog.setWindowTitle(QStringLiteral("Summary Report"));
        if (RunModal(dialog) != QDialog::Accepted) return;
        ShowYtdSummary(session, dialog.FromDate(), dialog.ToDate(), false, &window);
    });
}

}  // namespace tv
