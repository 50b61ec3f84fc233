#pragma once
// The company's tax calendar (TAXCAL) as the period pickers read it: one
// row per tax week in week order.

#include <vector>

#include "platform/xbase/xbase.h"
#include "rules/report_period.h"

namespace tv {

std::vector<CalendarWeek> LoadCalendarWeeks(xbase::Database& db);

}  // namespace tv
