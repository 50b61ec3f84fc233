// The open company's session: the date a pay run starts from.
#include "data/company_session.h"

#include <gtest/gtest.h>

#include "rules/program_today.h"

namespace {

using tv::Date;

// A new session's run date is today's date in the tax year: the year's
// last day on a later clock, the day itself within the year.
TEST(CompanySession, ARunDateStartsInTheTaxYear) {
    {
        tv::ScopedTodayClock clock(Date::fromYmd(2026, 2, 10));
        tv::CompanySession session;
        EXPECT_EQ(session.RunDate(), Date::fromYmd(2025, 12, 31));
    }
    tv::ScopedTodayClock clock(Date::fromYmd(2025, 6, 3));
    tv::CompanySession session;
    EXPECT_EQ(session.RunDate(), Date::fromYmd(2025, 6, 3));
}

}  // namespace
