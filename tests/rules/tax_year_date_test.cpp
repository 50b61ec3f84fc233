// The two kinds of date: the clock a test sets (and the system's once it
// is gone), and a date in the tax year that outside 2025 is the company's
// current period, with the note a form shows for it.

#include "rules/tax_year_date.h"

#include <gtest/gtest.h>

#include <ctime>

#include "common/test_values.h"
#include "rules/program_today.h"

using tv::Date;
using tv::DateTime;

namespace {

using tvtest::D;

TEST(TaxYearDate, TheClockFollowsTheTestAndComesBack) {
    const Date system = tv::ClockToday();
    {
        tv::ScopedClock outer(tv::FixedClock(D(2026, 1, 5))());
        EXPECT_EQ(tv::ClockNow(), (DateTime{D(2026, 1, 5), 10 * 3600 + 30 * 60}));
        {
            tv::ScopedClock inner(DateTime{D(2025, 2, 3), 8 * 3600 + 5});
            EXPECT_EQ(tv::ClockNow().timeText(), "08:00:05");
            // The time point says the same moment in local time.
            const std::time_t t = std::chrono::system_clock::to_time_t(tv::ClockTimePoint());
            std::tm local{};
            localtime_r(&t, &local);
            EXPECT_EQ(local.tm_year + 1900, 2025);
            EXPECT_EQ(local.tm_mon + 1, 2);
            EXPECT_EQ(local.tm_mday, 3);
            EXPECT_EQ(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec, 8 * 3600 + 5);
            // A date-only clock set and gone gives back the time of day too.
            { tv::ScopedTodayClock day(D(2026, 3, 3)); }
            EXPECT_EQ(tv::ClockNow(), (DateTime{D(2025, 2, 3), 8 * 3600 + 5}));
        }
        EXPECT_EQ(tv::ClockToday(), D(2026, 1, 5));
    }
    // The system's clock again: a day later at most when midnight passed.
    EXPECT_GE(tv::ClockToday(), system);
    EXPECT_LE(tv::ClockToday(), system.addDays(1));
}

TEST(TaxYearDate, IsTodayIn2025AndTheCompanysCurrentPeriodOtherwise) {
    const struct {
        Date clock, period, expected;
        const char* note;
    } cases[] = {
        {D(2025, 6, 18), D(2025, 3, 7), D(2025, 6, 18), ""},
        {D(2025, 12, 31), Date(), D(2025, 12, 31), ""},
        {D(2026, 12, 14), D(2025, 12, 24), D(2025, 12, 24),
         "Today (14/12/2026) is outside the 2025 tax year: the company's current period, "
         "24/12/2025, was taken."},
        // Nothing processed yet: the year's first period, never its last day.
        {D(2026, 1, 9), Date(), D(2025, 1, 1),
         "Today (09/01/2026) is outside the 2025 tax year: the company's current period, "
         "01/01/2025, was taken."},
        {D(2026, 1, 9), D(2024, 12, 20), D(2025, 1, 1),
         "Today (09/01/2026) is outside the 2025 tax year: the company's current period, "
         "01/01/2025, was taken."},
        {D(2024, 11, 5), D(2025, 3, 3), D(2025, 3, 3),
         "Today (05/11/2024) is outside the 2025 tax year: the company's current period, "
         "03/03/2025, was taken."},
    };
    for (const auto& c : cases) {
        tv::ScopedClock clock(tv::FixedClock(c.clock)());
        const Date taken = tv::TaxYearDate(c.period);
        EXPECT_EQ(taken, c.expected) << c.clock.toDmy();
        EXPECT_EQ(tv::TodayInTaxYear(), c.clock.year() == 2025);
        EXPECT_EQ(tv::TaxYearDateNote(taken), c.note) << c.clock.toDmy();
    }
}

}  // namespace
