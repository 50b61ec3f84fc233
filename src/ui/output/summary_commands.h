#pragma once
// The year-end and summary report commands of the main window: "Employee
// Statements" (after "Print Employee Statements"), "Period Summary" (after
// "Summary Report - Select Period", which refreshes the monthly returns
// first), "YTD Summary" (the whole of 2025) and "Summary by Date Range"
// (after the date range dialog, captioned "Summary Report"), "Cash
// Analysis Report" (after the report date's week) and "Gross to Net"
// (after the pay-run periods; "No Payments to report for ..." when the
// periods hold none), the deductions analysis and the pay type analysis
// (after their selection dialogs, which stay open for another report),
// the PRSA statements, the providers' detailed and summary statements
// (after their selection dialogs), the PRSA summary, and the holidays and
// department reports (after their "Report Options"; cancel runs nothing),
// each previewed through the report layer.

class QWidget;

namespace tv {

class CompanySession;
class TMainForm25;

void RegisterSummaryReportCommands(TMainForm25& window, CompanySession& session);

}  // namespace tv
