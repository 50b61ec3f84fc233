#pragma once
// The pay periods a report or a bank file asks for, worked out from a date
// and the company's tax calendar: the tax week, fortnight and month of a
// pay-run date with their first and last days, the week of a report date,
// the calendar row in force on a date, and the ranges of tax weeks that
// the weekly, fortnightly and monthly payments of a chosen period are
// stored under; and the incremental name search of the employee picker.
// Pure: the calendar rows and names are handed in.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/date.h"

namespace tv {

// One row of the tax calendar.
struct CalendarWeek {
    int week = 0;
    int month = 0;
    Date start;
    Date end;
};

// The periods of a pay-run date.  `found` is false when the calendar has
// no row for the date's week; nothing else is then meaningful.
struct RunDatePeriods {
    bool found = false;
    int week = 0, fortnight = 0, month = 0;
    Date weekStart, weekEnd;
    Date fortnightStart, fortnightEnd;
    Date monthStart, monthEnd;
};

// The date's tax week (a date before the tax year gives week 1, one after
// it week 52), looked up in the calendar; its fortnight ((week + 1) / 2,
// week 53 alone as fortnight 27) from the first day of the week before the
// fortnight's closing week to the last day of that closing week; its
// calendar month with that tax month's first and last day.
RunDatePeriods PeriodsOfRunDate(Date date, const std::vector<CalendarWeek>& calendar);

// The calendar row in force on a date: the row starting on it, else the
// last row starting before it; nullopt before the first row.
std::optional<CalendarWeek> CalendarWeekOn(Date date, const std::vector<CalendarWeek>& calendar);

// The incremental search of an employee picker: the first of the names, in
// the order shown, that begins with the typed text, compared as the lists
// order them (TextSortKey: capitals and small letters alike, "O" finds
// "Ó Briain"); nullopt for a blank text or when none does (the picker then
// stays where it is).
std::optional<std::size_t> FindNameStartingWith(const std::vector<std::string>& names,
                                                std::string_view typed);

// The tax weeks a chosen period's payments are stored under.
struct WeekRange {
    int first = 0;
    int last = 0;
};
struct BankPeriodWeeks {
    std::optional<WeekRange> weekly, fortnightly, monthly;
    // The lowest week any of the chosen kinds reaches back to.
    int lowestWeek = 0;
};
// Weekly: the pay week alone.  Fortnightly: the fortnight the pay week
// falls in (week 53 alone).  Monthly: the last tax week of the month,
// under which monthly payments are stored; the lower bound counts from the
// month's first week.
BankPeriodWeeks PeriodWeeks(bool weekly, bool fortnightly, bool monthly, int payWeek, int payMonth);

}  // namespace tv
