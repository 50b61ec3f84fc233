#pragma once
// The tax calendar as its window lists it: per tax week (in week order)
// its first and last day and whether the weekly, fortnightly and monthly
// payrolls of it have been processed.

#include <vector>

#include "platform/values/date.h"
#include "platform/xbase/xbase.h"

namespace tv {

struct TaxCalendarRow {
    int week = 0;
    Date start, end;
    bool weekDone = false, fortnightDone = false, monthDone = false;
};

std::vector<TaxCalendarRow> LoadTaxCalendar(xbase::Database& db);

}  // namespace tv
