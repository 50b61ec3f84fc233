// The date the program takes as today follows the clock a test sets, is
// clamped to the tax year, and the system date comes back afterwards.

#include "rules/program_today.h"

#include <gtest/gtest.h>

using tv::Date;

TEST(ProgramToday, ClockIsClampedToTheTaxYearAndRestored) {
    const struct {
        Date clock, taxYearToday;
    } cases[] = {
        {Date::fromYmd(2026, 3, 2), Date::fromYmd(2025, 12, 31)},
        {Date::fromYmd(2024, 11, 5), Date::fromYmd(2025, 1, 1)},
        {Date::fromYmd(2025, 6, 18), Date::fromYmd(2025, 6, 18)},
    };
    for (const auto& c : cases) {
        tv::ScopedTodayClock clock(c.clock);
        EXPECT_EQ(tv::ClockToday(), c.clock);
        EXPECT_EQ(tv::TaxYearToday(), c.taxYearToday);
    }
    {
        tv::ScopedTodayClock outer(Date::fromYmd(2026, 1, 5));
        { tv::ScopedTodayClock inner(Date::fromYmd(2025, 2, 3)); }
        EXPECT_EQ(tv::ClockToday(), Date::fromYmd(2026, 1, 5));
    }
    EXPECT_EQ(tv::ClockToday(), Date::today());
}
