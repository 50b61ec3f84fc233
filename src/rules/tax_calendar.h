#pragma once
// The tax calendar of 2025: weeks 1 to 53 from 1 January, fortnights 1 to
// 27, calendar months, and the tax week of a date of any year.

#include <array>
#include <string_view>

#include "platform/values/date.h"

namespace tv {

// First and last tax week of each tax month and its number of weeks;
// MonthWeeks[0] is January.
struct MonthWeekSpan {
    int firstWeek;
    int lastWeek;
    int weeks;
};
extern const std::array<MonthWeekSpan, 12> MonthWeeks;

// ceil(day of year / 7) for a date in 2025 (31 December is week 53); any
// other date, or a blank one, gives 1.
int DateToTaxWeek(Date date);
// Weeks 1 and 2 are fortnight 1, ..., week 53 is fortnight 27.
int WeekToFortnight(int week);
int FortnightOfDate(Date date);
// The closing (even) week of a week's fortnight: odd weeks up to 52 give
// week + 1, others themselves (week 53 stays 53).
int FortnightEndWeek(int week);
// From MonthWeeks; 0 for a month outside 1 to 12.
int FirstWeekOfMonth(int month);
int LastWeekOfMonth(int month);
int WeeksInMonth(int month);
// First and last day of a month of 2025; a month outside 1 to 12 counts
// as January.
Date TaxMonthStart(int month);
Date TaxMonthEnd(int month);
// The period number of a run: "W" the week, "F" the fortnight of the week,
// "M" the month, any other frequency 0.
int PeriodNoForFreq(int week, int month, std::string_view frequency);

// ceil(day of year / 7), at most 53, for a date of any year (1 to 7
// January is week 1, 31 December week 53).  A blank date gives 0.
int TaxWeekOfDate(Date date);

}  // namespace tv
