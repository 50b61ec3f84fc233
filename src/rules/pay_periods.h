#pragma once
// Dates and pay periods of the tax year: tax weeks of any date, the
// week-based period key of a pay date, the week-53 test, and the few date
// texts and limits that the calculation, the run settings and the time
// sheets share.  Rounding money to cents lives with tv::Money
// (RoundUpToCent, RoundToNearestCent in platform/money.h).

#include <string_view>

#include "platform/values/date.h"
#include "rules/tax_calendar.h"

namespace tv {

// Day n of a year: 1 January plus n - 1 days (n beyond the year's end runs
// into the next one).
Date DayNumberToDate(int year, int n);

// The week-based key of the pay period a date falls in: a date before the
// tax year (or blank) gives 1, one after it 52.  In the tax year, "M" gives
// the last tax week of the date's month, "F" the closing week of its
// fortnight, any other pay type the date's tax week.
int PeriodNumberForDate(std::string_view payType, Date date);

// True when the date falls on the weekday of the tax year's last day (of
// 30 December in a leap year); for a pay type other than "W" the date's
// tax week must also be odd.  A blank date gives false.
bool IsWeek53PayDay(std::string_view payType, Date date);

// A date before the tax year (or blank) becomes 1 January, one after it
// 31 December; a date of the tax year is kept.
Date ClampToTaxYear(Date date);

// The lowest date of birth accepted: 1 January 1895.
Date EarliestBirthDate();

// "DDMMYYYY" (characters after the eighth are ignored).  Throws
// std::invalid_argument when the text is too short, holds a non-digit in
// those places or names an impossible date.
Date DDMMYYYYToDate(std::string_view text);

// The given moment moved back to the Friday before when it falls on a
// Saturday (one day) or a Sunday (two days); the time of day is kept.
DateTime LastWorkingDay(DateTime now);
// The same for the current moment.
DateTime LastWorkingDay();

// "Weekly", "Fortnightly", "Monthly" for "0", "1", "2" (blanks around are
// ignored, a blank text counts as "0"); "" for anything else.
std::string_view PayFrequencyName(std::string_view frequency);

}  // namespace tv
