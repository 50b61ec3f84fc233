#include "rules/tax_calendar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

using tv::Date;

TEST(TaxCalendar, MonthWeeksAgreeWithTheCalendar) {
    int expectedFirst = 1;
    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(tv::FirstWeekOfMonth(m), expectedFirst);
        EXPECT_EQ(tv::WeeksInMonth(m), tv::LastWeekOfMonth(m) - tv::FirstWeekOfMonth(m) + 1);
        // The tax week of a month's last day closes the month (December's
        // week 53 stays out of the table).
        if (m < 12) {
            EXPECT_EQ(tv::LastWeekOfMonth(m), tv::DateToTaxWeek(tv::TaxMonthEnd(m)));
        }
        expectedFirst = tv::LastWeekOfMonth(m) + 1;
    }
    EXPECT_EQ(tv::LastWeekOfMonth(12), 52);
    for (int bad : {0, 13, -1}) {
        EXPECT_EQ(tv::FirstWeekOfMonth(bad), 0);
        EXPECT_EQ(tv::LastWeekOfMonth(bad), 0);
        EXPECT_EQ(tv::WeeksInMonth(bad), 0);
    }
}

TEST(TaxCalendar, DateToTaxWeek) {
    struct Case {
        int y, m, d, week;
    };
    const Case cases[] = {
        {2025, 1, 1, 1},   {2025, 1, 7, 1},    {2025, 1, 8, 2},
        {2025, 3, 15, 11}, {2025, 12, 30, 52}, {2025, 12, 31, 53},
        {2026, 1, 5, 1},   {2024, 12, 31, 1},  // other years always give week 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(tv::DateToTaxWeek(Date::fromYmd(c.y, c.m, c.d)), c.week)
            << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(tv::DateToTaxWeek(Date()), 1);
}

TEST(TaxCalendar, FortnightsAndMonths) {
    struct Case {
        int week, fortnight, endWeek;
    };
    const Case cases[] = {{1, 1, 2},    {2, 1, 2},    {3, 2, 4},   {5, 3, 6},
                          {51, 26, 52}, {52, 26, 52}, {53, 27, 53}};
    for (const auto& c : cases) {
        EXPECT_EQ(tv::WeekToFortnight(c.week), c.fortnight) << c.week;
        EXPECT_EQ(tv::FortnightEndWeek(c.week), c.endWeek) << c.week;
    }
    EXPECT_EQ(tv::FortnightOfDate(Date::fromYmd(2025, 1, 8)), 1);
    EXPECT_EQ(tv::FortnightOfDate(Date::fromYmd(2025, 1, 15)), 2);
    EXPECT_EQ(tv::FortnightOfDate(Date::fromYmd(2025, 12, 31)), 27);

    EXPECT_EQ(tv::TaxMonthStart(3), Date::fromYmd(2025, 3, 1));
    EXPECT_EQ(tv::TaxMonthEnd(2), Date::fromYmd(2025, 2, 28));
    EXPECT_EQ(tv::TaxMonthEnd(12), Date::fromYmd(2025, 12, 31));
    EXPECT_EQ(tv::TaxMonthEnd(13), Date::fromYmd(2025, 1, 31));
    EXPECT_EQ(tv::TaxMonthStart(0), Date::fromYmd(2025, 1, 1));

    EXPECT_EQ(tv::PeriodNoForFreq(5, 2, "W"), 5);
    EXPECT_EQ(tv::PeriodNoForFreq(5, 2, "F"), 3);
    EXPECT_EQ(tv::PeriodNoForFreq(5, 2, "M"), 2);
    EXPECT_EQ(tv::PeriodNoForFreq(5, 2, "X"), 0);
    EXPECT_EQ(tv::PeriodNoForFreq(5, 2, ""), 0);
}
