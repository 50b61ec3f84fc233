#include "rules/report_period.h"

#include <gtest/gtest.h>

#include "rules/tax_calendar.h"

namespace {

using tv::Date;

// A calendar of 2025 as the company's TAXCAL holds it: weeks of seven days
// from 1 January, week 53 being 31 December alone.
std::vector<tv::CalendarWeek> Calendar2025() {
    std::vector<tv::CalendarWeek> weeks;
    const Date jan1 = Date::fromYmd(2025, 1, 1), dec31 = Date::fromYmd(2025, 12, 31);
    for (int w = 1; w <= 53; ++w) {
        const Date start = jan1.addDays(7 * (w - 1));
        const Date end = std::min(start.addDays(6), dec31);
        weeks.push_back({w, start.month(), start, end});
    }
    return weeks;
}

TEST(RunDatePeriods, WeekFortnightAndMonthWithTheirDates) {
    const auto cal = Calendar2025();
    struct Case {
        const char* label;
        Date date;
        int week, fortnight, month;
        Date fnStart, fnEnd;
    };
    const Case cases[] = {
        {"7 January", Date::fromYmd(2025, 1, 7), 1, 1, 1, Date::fromYmd(2025, 1, 1),
         Date::fromYmd(2025, 1, 14)},
        {"an even week closes its fortnight", Date::fromYmd(2025, 1, 10), 2, 1, 1,
         Date::fromYmd(2025, 1, 1), Date::fromYmd(2025, 1, 14)},
        {"31 December", Date::fromYmd(2025, 12, 31), 53, 27, 12, Date::fromYmd(2025, 12, 31),
         Date::fromYmd(2025, 12, 31)},
        {"a date of 2026 is week 52", Date::fromYmd(2026, 3, 1), 52, 26, 12,
         Date::fromYmd(2025, 12, 17), Date::fromYmd(2025, 12, 30)},
        {"a date of 2024 is week 1", Date::fromYmd(2024, 6, 1), 1, 1, 1, Date::fromYmd(2025, 1, 1),
         Date::fromYmd(2025, 1, 14)},
    };
    for (const Case& k : cases) {
        const tv::RunDatePeriods p = tv::PeriodsOfRunDate(k.date, cal);
        ASSERT_TRUE(p.found) << k.label;
        EXPECT_EQ(p.week, k.week) << k.label;
        EXPECT_EQ(p.fortnight, k.fortnight) << k.label;
        EXPECT_EQ(p.month, k.month) << k.label;
        EXPECT_EQ(p.fortnightStart, k.fnStart) << k.label;
        EXPECT_EQ(p.fortnightEnd, k.fnEnd) << k.label;
    }
    const tv::RunDatePeriods march = tv::PeriodsOfRunDate(Date::fromYmd(2025, 3, 12), cal);
    EXPECT_EQ(march.monthStart, Date::fromYmd(2025, 3, 1));
    EXPECT_EQ(march.monthEnd, Date::fromYmd(2025, 3, 31));
    EXPECT_EQ(march.weekStart, Date::fromYmd(2025, 3, 12));
    EXPECT_EQ(march.weekEnd, Date::fromYmd(2025, 3, 18));
}

TEST(RunDatePeriods, AWeekMissingFromTheCalendarIsNotFound) {
    auto cal = Calendar2025();
    cal.erase(cal.begin() + 4);  // week 5
    EXPECT_FALSE(tv::PeriodsOfRunDate(Date::fromYmd(2025, 1, 30), cal).found);
    EXPECT_FALSE(tv::PeriodsOfRunDate(Date::fromYmd(2025, 1, 30), {}).found);
}

TEST(CalendarWeekOn, TheRowInForceOnADate) {
    const auto cal = Calendar2025();
    EXPECT_EQ(tv::CalendarWeekOn(Date::fromYmd(2025, 1, 8), cal)->week, 2);   // its first day
    EXPECT_EQ(tv::CalendarWeekOn(Date::fromYmd(2025, 1, 14), cal)->week, 2);  // its last day
    EXPECT_EQ(tv::CalendarWeekOn(Date::fromYmd(2026, 1, 5), cal)->week, 53);
    EXPECT_FALSE(tv::CalendarWeekOn(Date::fromYmd(2024, 12, 31), cal));
}

TEST(BankPeriodWeeks, RangesOfTheChosenKinds) {
    const tv::BankPeriodWeeks all = tv::PeriodWeeks(true, true, true, 7, 2);
    EXPECT_EQ(all.weekly->first, 7);
    EXPECT_EQ(all.fortnightly->first, 7);
    EXPECT_EQ(all.fortnightly->last, 8);
    EXPECT_EQ(all.monthly->first, tv::LastWeekOfMonth(2));
    EXPECT_EQ(all.monthly->last, tv::LastWeekOfMonth(2));
    EXPECT_EQ(all.lowestWeek, tv::FirstWeekOfMonth(2));

    const tv::BankPeriodWeeks even = tv::PeriodWeeks(false, true, false, 8, 2);
    EXPECT_FALSE(even.weekly);
    EXPECT_EQ(even.fortnightly->first, 7);
    EXPECT_EQ(even.lowestWeek, 7);

    const tv::BankPeriodWeeks last = tv::PeriodWeeks(false, true, false, 53, 12);
    EXPECT_EQ(last.fortnightly->first, 53);
    EXPECT_EQ(last.fortnightly->last, 53);
}

}  // namespace

TEST(FindNameStartingWith, TheFirstNameBeginningWithTheTypedText) {
    const std::vector<std::string> names = {"Byrne", "Murphy", "Mulligan", "Ó Súilleabháin"};
    struct Case {
        const char* typed;
        std::optional<std::size_t> at;
    };
    const Case cases[] = {
        {"M", 1},         // the first of two in list order
        {"mul", 2},       // small letters find capitals
        {"Ó S", 3},       // a name with a fada and a blank
        {"Murphys", {}},  // longer than the name
        {"Z", {}},        // no such name: the picker stays
        {"  ", {}},       // nothing typed
    };
    for (const Case& k : cases)
        EXPECT_EQ(tv::FindNameStartingWith(names, k.typed), k.at) << k.typed;
}
