#pragma once
// What the report pickers read from the company: the tax calendar (TAXCAL),
// one row per tax week in week order, and the employees an employee picker
// lists, in last-name order so that its incremental search on the last
// name moves down the list as the user types.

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

}  // namespace tv
