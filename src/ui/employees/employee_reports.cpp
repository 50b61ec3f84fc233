/*
 * Each public function loads employees from the database and checks whether there is anything to
 * report. When there is nothing, it prompts the user and returns false. Otherwise it builds report
 * rows and hands a report definition, the rows and an export table to Preview, which wraps them in
 * a BandedReport and opens the preview. The listing and detailed reports pass an empty company
 * name, so only the PPS report's context carries one.
 */
#include "ui/employees/employee_reports.h"

#include "output/reports/employee_listings.h"
#include "platform/prompts.h"
#include "platform/values/clock.h"
#include "ui/kit/clock_dates.h"
#include "ui/kit/qt_bridge.h"
#include "ui/report/report_export.h"

namespace tv {

namespace {

// Always returns true, so each caller can return its result directly as "a preview was shown".
bool Preview(BandedReportDef def, const std::vector<Row>& rows, const ExportTable& table,
             const std::string& companyName, QWidget* parent) {
    // The report context pairs the company name with the clock's current date-time.
    ReportContext context{QString::fromStdString(companyName), ClockQDateTime()};
    BandedReport report(std::move(def), rows, context);
    ShowReportPreview(report, table.title, CurrentPrompter(), parent, &table);
    return true;
}

}  // namespace

bool ShowEmployeeListing(xbase::Database& db, char kind, QWidget* parent) {
    const ListingKind which = ListingKindOf(kind);
    const std::vector<ListedEmployee> employees = LoadListedEmployees(db, which);
    if (employees.empty()) {
        const std::string text = NoEmployeesText(which).toStdString();
        // Only an empty current listing is a warning; an empty ceased listing is plain
        // information.
        if (which == ListingKind::Current)
            CurrentPrompter().warning(text);
        else
            CurrentPrompter().information(text);
        return false;
    }
    const std::vector<Row> rows = BuildListingRows(employees, which);
    // The `{}` company name gives the report context an empty name.
    return Preview(ListingReportDef(which, ClockToday()), rows, ListingExport(which, rows), {},
                   parent);
}

bool ShowDetailedEmployeeReport(xbase::Database& db, QWidget* parent) {
    const std::vector<ListedEmployee> employees = LoadListedEmployees(db, ListingKind::Current);
    if (employees.empty()) {
        CurrentPrompter().warning(NoEmployeesText(ListingKind::Current).toStdString());
        return false;
    }
    const std::vector<Row> rows = BuildDetailRows(employees);
    return Preview(DetailReportDef(ClockToday()), rows, DetailExport(rows), {}, parent);
}

bool ShowMissingDuplicatePPS(xbase::Database& db, const std::string& companyName, QWidget* parent) {
    // Employees are loaded by PPSN and then filtered down to those whose number is missing or
    // shared.
    const std::vector<ListedEmployee> listed = MissingOrDuplicatePps(LoadEmployeesByPpsn(db));
    if (listed.empty()) {
        CurrentPrompter().information(kNoMissingOrDuplicatePps);
        return false;
    }
    const std::vector<Row> rows = BuildPpsRows(listed);
    return Preview(PpsReportDef(ClockToday()), rows, PpsExport(rows), companyName, parent);
}

}  // namespace tv
