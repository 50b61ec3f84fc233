// The date the program takes as today follows the clock a test sets, and
// the system date comes back afterwards.

#include "rules/program_today.h"

#include <gtest/gtest.h>

using tv::Date;

TEST(ProgramToday, ClockFollowsTheTestAndIsRestored) {
    for (const Date d :
         {Date::fromYmd(2026, 3, 2), Date::fromYmd(2024, 11, 5), Date::fromYmd(2025, 6, 18)}) {
        tv::ScopedTodayClock clock(d);
        EXPECT_EQ(tv::ClockToday(), d);
    }
    {
        tv::ScopedTodayClock outer(Date::fromYmd(2026, 1, 5));
        { tv::ScopedTodayClock inner(Date::fromYmd(2025, 2, 3)); }
        EXPECT_EQ(tv::ClockToday(), Date::fromYmd(2026, 1, 5));
    }
    EXPECT_EQ(tv::ClockToday(), Date::today());
}
