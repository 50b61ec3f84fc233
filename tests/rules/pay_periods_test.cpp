/*
 * Tests the date rules of the pay year: the tax week of a date, turning a day number into a date,
 * the period number of weekly, fortnightly and monthly pay, week-53 pay days, clamping to the tax
 * year, reading DDMMYYYY text and finding the last working day. D builds the expected dates. The
 * clamping cases show the tax year is 2025, so dates outside 2025 test the edges.
 */
#include "rules/pay_periods.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "common/test_values.h"
#include "platform/values/clock.h"

using tv::Date;
using tv::DateTime;

namespace {
using tvtest::D;
}  // namespace

TEST(PayPeriods, TaxWeekOfDateWorksForAnyYear) {
    struct Case {
        Date date;
        int week;
    };
    // Weeks count seven days from 1 January. Day 7 is week 1 and day 8 is week 2. Day 365 (31 Dec
    // 2025) and day 366 of 2024 both fall in week 53. A default Date() gives 0.
    const Case cases[] = {
        {D(2025, 1, 7), 1},    {D(2025, 1, 8), 2},    {D(2025, 12, 30), 52},
        {D(2025, 12, 31), 53}, {D(2026, 1, 8), 2},  // unlike DateToTaxWeek, other years count too
        {D(2024, 12, 30), 53}, {D(2024, 12, 31), 53},  // leap year: day 366 is still week 53
    };
    for (const auto& c : cases) EXPECT_EQ(tv::TaxWeekOfDate(c.date), c.week) << c.date.toIso();
    EXPECT_EQ(tv::TaxWeekOfDate(Date()), 0);
}

TEST(PayPeriods, DayNumberToDate) {
    // Day numbers start at 1. Day 60 is 1 March in 2025 but 29 February in leap 2024, and day 366
    // of a common year rolls into the next year.
    EXPECT_EQ(tv::DayNumberToDate(2025, 1), D(2025, 1, 1));
    EXPECT_EQ(tv::DayNumberToDate(2025, 60), D(2025, 3, 1));
    EXPECT_EQ(tv::DayNumberToDate(2024, 60), D(2024, 2, 29));
    EXPECT_EQ(tv::DayNumberToDate(2025, 365), D(2025, 12, 31));
    EXPECT_EQ(tv::DayNumberToDate(2025, 366), D(2026, 1, 1));
}

TEST(PayPeriods, PeriodNumberForDate) {
    struct Case {
        const char* type;
        Date date;
        int period;
    };
    // A date before 2025 gives period 1 and a date after it gives 52, even for weekly pay. A blank
    // type gives the plain week number: 15 March 2025 is week 11. Fortnightly turns weeks 1 and 3
    // into 2 and 4.
    const Case cases[] = {
        {"M", D(2025, 3, 15), 13},  {"M", D(2025, 1, 1), 5},   {"M", D(2025, 12, 31), 52},
        {"F", D(2025, 1, 8), 2},    {"F", D(2025, 1, 1), 2},   {"F", D(2025, 1, 15), 4},
        {"F", D(2025, 12, 31), 53}, {"W", D(2025, 1, 8), 2},   {"W", D(2025, 12, 31), 53},
        {"", D(2025, 3, 15), 11},   {"M", D(2024, 12, 31), 1}, {"W", D(2024, 6, 1), 1},
        {"F", D(2024, 1, 1), 1},    {"W", D(2026, 1, 2), 52},  {"M", D(2026, 12, 1), 52},
        {"W", Date(), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tv::PeriodNumberForDate(c.type, c.date), c.period)
            << c.type << " " << c.date.toIso();
}

TEST(PayPeriods, IsWeek53PayDay) {
    // 31 December 2025 is a Wednesday.
    ASSERT_EQ(D(2025, 12, 31).dayOfWeek(), 4);
    struct Case {
        const char* type;
        Date date;
        bool week53;
    };
    const Case cases[] = {
        {"W", D(2025, 12, 31), true},
        {"W", D(2025, 12, 24), true},  // weekly: the weekday alone decides
        {"W", D(2025, 12, 25), false},
        {"F", D(2025, 12, 31), true},   // week 53, odd
        {"F", D(2025, 12, 24), false},  // week 52, even
        {"M", D(2025, 12, 17), true},   // week 51, odd
        {"M", D(2025, 12, 18), false},
        {"W", Date(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tv::IsWeek53PayDay(c.type, c.date), c.week53) << c.type << " " << c.date.toIso();
}

TEST(PayPeriods, ClampAndFixedDates) {
    // Dates outside 2025 move to the nearest end of that year, and a default Date() moves to 1
    // January.
    EXPECT_EQ(tv::ClampToTaxYear(D(2024, 12, 31)), D(2025, 1, 1));
    EXPECT_EQ(tv::ClampToTaxYear(D(2026, 1, 1)), D(2025, 12, 31));
    EXPECT_EQ(tv::ClampToTaxYear(D(2025, 7, 14)), D(2025, 7, 14));
    EXPECT_EQ(tv::ClampToTaxYear(Date()), D(2025, 1, 1));
    EXPECT_EQ(tv::EarliestBirthDate(), D(1895, 1, 1));
}

TEST(PayPeriods, DDMMYYYYToDate) {
    // Only the first eight characters are read, so trailing text is ignored. An impossible day or
    // month, fewer than eight digits, separators, letters or a leading blank throw
    // invalid_argument.
    EXPECT_EQ(tv::DDMMYYYYToDate("15032025"), D(2025, 3, 15));
    EXPECT_EQ(tv::DDMMYYYYToDate("29022024"), D(2024, 2, 29));
    EXPECT_EQ(tv::DDMMYYYYToDate("01012025 trailing"), D(2025, 1, 1));
    for (const char* bad : {"29022025", "31042025", "00012025", "15132025", "1503202", "",
                            "15-03-2025", "1a032025", " 1032025"})
        EXPECT_THROW(tv::DDMMYYYYToDate(bad), std::invalid_argument) << bad;
}

TEST(PayPeriods, LastWorkingDayMovesWeekendsBackToFriday) {
    // The time is 14:30:05 as seconds of the day, and it must come back unchanged while only the
    // date moves.
    const int time = 14 * 3600 + 30 * 60 + 5;
    struct Case {
        Date now;
        Date expected;
    };
    const Case cases[] = {
        {D(2025, 3, 16), D(2025, 3, 14)},  // Sunday
        {D(2025, 3, 15), D(2025, 3, 14)},  // Saturday
        {D(2025, 3, 14), D(2025, 3, 14)},  // Friday
        {D(2025, 3, 17), D(2025, 3, 17)},  // Monday
        {D(2025, 3, 2), D(2025, 2, 28)},   // across a month end
    };
    for (const auto& c : cases) {
        const DateTime result = tv::LastWorkingDay(DateTime{c.now, time});
        EXPECT_EQ(result.date, c.expected) << c.now.toIso();
        EXPECT_EQ(result.secondsOfDay, time) << c.now.toIso();
    }
    // The real-clock call must land on Monday to Friday (2 to 6), no later than today and at most
    // two days earlier.
    const DateTime now = tv::ClockNow();
    const DateTime today = tv::LastWorkingDay();
    EXPECT_GE(today.date.dayOfWeek(), 2);
    EXPECT_LE(today.date.dayOfWeek(), 6);
    EXPECT_LE(today.date, now.date);
    EXPECT_GE(today.date, now.date.addDays(-2));
}

TEST(PayPeriods, PayFrequencyName) {
    struct Case {
        const char* text;
        const char* name;
    };
    // The text is trimmed first. Empty or blank text means weekly, 0 to 2 map to the three names,
    // and anything else gives an empty name.
    const Case cases[] = {
        {"0", "Weekly"},    {"", "Weekly"}, {"  ", "Weekly"}, {"1", "Fortnightly"},
        {" 2 ", "Monthly"}, {"3", ""},      {"W", ""},        {"-1", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(tv::PayFrequencyName(c.text), c.name) << "'" << c.text << "'";
}
