#pragma once
// What the report pickers read from the company: the tax calendar (TAXCAL),
// one row per tax week in week order, and the employees an employee picker
// lists, in the one order of surnames (platform/values/surname_order.h) so
// that its incremental search on the last name, which compares in the
// same form, moves down the list as the user types.

#include <string>
#include <vector>

#include "platform/xbase/xbase.h"
#include "rules/report_period.h"

namespace tv {

std::vector<CalendarWeek> LoadCalendarWeeks(xbase::Database& db);

struct ReportEmployee {
    int empNo = 0;
    std::string firstName, lastName;
};
std::vector<ReportEmployee> LoadReportEmployees(xbase::Database& db);

// The "To" date that a report's date range proposes: a range must cover
// every payment processed so far, so the later of the last day of the last
// processed period (any pay interval) and the latest payment date, and
// while today lies in the tax year today when that is later still.  Taken
// outside 2025 with nothing processed: 1 January (TaxYearDate); never past
// 31 December of the tax year.  The first day of the last processed period
// (ProcessedTaxYearDate) is no range end: it leaves out that period's
// payments.
Date ReportRangeEnd(xbase::Database& db);

// The "To" date that the holidays report proposes.  It lists holidays, not
// payments, and a holiday is booked for any day of the tax year, also one
// no pay run has reached: today while today lies in the tax year, else
// 31 December of the tax year, so that a report made after the year lists
// every holiday booked in it.
Date HolidayRangeEnd();

}  // namespace tv
