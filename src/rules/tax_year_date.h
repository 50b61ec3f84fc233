#pragma once
// The two kinds of date the program takes "today" for.
//
// The clock (platform/values/clock.h: ClockNow, ClockToday) is the real
// date and time: every stamp, file creation date, log name, printing date
// and audit time, and the bank dates measured from today.
//
// A date in the tax year is for what must fall in 2025: pay dates, the run
// settings, report periods, start, finish and expense dates.  A 2025
// payroll is used well into 2026, so outside 2025 such a date is not the
// clock's but the company's current period (the caller hands it in: the
// run settings' period, or the last processed period where a report needs
// one; data/current_period.h), never a silent last day of the year.  A
// form that took it says so with TaxYearDateNote.

#include <string>
#include <string_view>

#include "platform/values/clock.h"
#include "platform/values/date.h"

namespace tv {

// Today while the clock's date lies in the tax year; otherwise the
// company's current period, or 1 January of the tax year (the year's
// first period) when that is blank or itself outside the year.
Date TaxYearDate(Date currentPeriod);
// The same rule for a given today.
Date TaxYearDateOn(Date today, Date currentPeriod);

// True while the clock's date lies in the tax year.
bool TodayInTaxYear();

// What a form shows beside a date that TaxYearDate took: "" while today
// lies in the tax year, else "Today (14/12/2026) is outside the 2025 tax
// year: the company's current period, 24/12/2025, was taken."  A form that
// took another date in the year names it instead of the current period
// (a range over the whole year: kTaxYearEndTaken).
inline constexpr std::string_view kCurrentPeriodTaken = "the company's current period";
inline constexpr std::string_view kTaxYearEndTaken = "the last day of the tax year";
std::string TaxYearDateNote(Date taken, std::string_view takenAs = kCurrentPeriodTaken);

}  // namespace tv
