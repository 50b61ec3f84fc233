/*
 * Reads the company tables that report pickers need and works out the default end dates of report
 * ranges. Calendar weeks come in the week-tag order of the tax calendar, and employees come in the
 * record order that EmployeeRecordsBySurname returns. The range end is the latest of the last
 * updated calendar week, the latest payment and today, held inside the tax year.
 */
#include "output/report_periods.h"

#include "data/employees_by_surname.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"
#include "rules/edition.h"
#include "rules/tax_year_date.h"

namespace tv {

std::vector<CalendarWeek> LoadCalendarWeeks(xbase::Database& db) {
    std::vector<CalendarWeek> weeks;
    xbase::Cursor cal = db.cursor(tbl::TaxCal);
    cal.setTag(tag::TaxCalByWeek);
    for (bool more = cal.first(); more; more = cal.next())
        weeks.push_back({static_cast<int>(cal.getInt(fld::WEEKNO)),
                         static_cast<int>(cal.getInt(fld::MONTHNO)), cal.getDate(fld::DATE_START),
                         cal.getDate(fld::DATE_END)});
    return weeks;
}

std::vector<ReportEmployee> LoadReportEmployees(xbase::Database& db) {
    std::vector<ReportEmployee> list;
    const std::vector<std::uint32_t> records = EmployeeRecordsBySurname(db);
    if (records.empty()) return list;
    xbase::Cursor emp = db.cursor(tbl::Employee);
    // A record number that go() cannot reach is skipped, so the list can be shorter than records.
    for (std::uint32_t record : records)
        if (emp.go(record))
            list.push_back({static_cast<int>(emp.getInt(fld::EMPNO)),
                            TrimBlanks(emp.getString(fld::FNAME)),
                            TrimBlanks(emp.getString(fld::LNAME))});
    return list;
}

Date ReportRangeEnd(xbase::Database& db) {
    Date covered;
    // Keeps the latest non-blank date seen; a blank date never replaces anything.
    const auto cover = [&covered](Date d) {
        if (!d.isBlank() && (covered.isBlank() || covered < d)) covered = d;
    };
    if (db.tableExists(tbl::TaxCal)) {
        xbase::Cursor cal = db.cursor(tbl::TaxCal);
        cal.setTag(tag::TaxCalByWeek);
        // A week counts when any one of its three update flags is set, and only its end date is
        // offered.
        for (bool more = cal.first(); more; more = cal.next())
            if (cal.getBool(fld::WEEK_UPD) || cal.getBool(fld::FN_UPDATE) ||
                cal.getBool(fld::MTH_UPDATE))
                cover(cal.getDate(fld::DATE_END));
    }
    if (db.tableExists(tbl::Payment)) {
        xbase::Cursor pay = db.cursor(tbl::Payment);
        pay.setTag(tag::PaymentByDateEmployee);
        // The tag orders by payment date first, so the last row carries the latest PAYDATE.
        if (pay.last()) cover(pay.getDate(fld::PAYDATE));
    }
    if (TodayInTaxYear()) cover(ClockToday());
    const Date yearEnd = Date::fromYmd(kTaxYear, 12, 31);
    // Nothing found, or only dates before kTaxYear, falls back to TaxYearDate of an empty
    // argument; otherwise a later date, such as a payment in the next year, is held at yearEnd.
    if (covered.isBlank() || covered.year() < kTaxYear) return TaxYearDate({});
    return yearEnd < covered ? yearEnd : covered;
}

Date HolidayRangeEnd() {
    return TodayInTaxYear() ? ClockToday() : Date::fromYmd(kTaxYear, 12, 31);
}

}  // namespace tv
