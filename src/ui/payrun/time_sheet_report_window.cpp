/*
 * Builds the time-sheet report rows from the employees loaded for the given tax week and pay
 * interval, dates the report definition with today's clock date, and opens it in the report
 * preview.
 */
#include "ui/payrun/time_sheet_report_window.h"

#include "output/reports/time_sheet_report.h"
#include "platform/prompts.h"
#include "platform/values/clock.h"
#include "ui/report/report_export.h"

namespace tv {

void ShowTimeSheetReport(xbase::Database& db, int week, char interval, QWidget* parent) {
    const std::vector<Row> rows =
        BuildTimeSheetRows(LoadTimeSheetEmployees(db, week, interval), interval);
    BandedReport report(TimeSheetReportDef(interval, week, ClockToday()), rows, {});
    ShowReportPreview(report, TimeSheetReportTitle(interval), CurrentPrompter(), parent);
}

}  // namespace tv
