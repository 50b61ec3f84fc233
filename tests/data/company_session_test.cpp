// The open company's session: the date a pay run starts from.
#include "data/company_session.h"

#include <gtest/gtest.h>

#include "rules/program_today.h"
#include "rules/tax_year_date.h"

namespace {

using tv::Date;

// A new session's run date is a date in the tax year by the one rule of
// such dates: today within the year; on a later clock, with no company and
// so no current period yet, the year's first period, never a silent last
// day of the year.
TEST(CompanySession, ARunDateStartsInTheTaxYear) {
    for (const Date later : {Date::fromYmd(2026, 2, 10), Date::fromYmd(2026, 12, 14)}) {
        tv::ScopedTodayClock clock(later);
        tv::CompanySession session;
        EXPECT_EQ(session.RunDate(), Date::fromYmd(2025, 1, 1)) << later.toDmy();
        EXPECT_EQ(session.RunDate(), tv::TaxYearDate(Date())) << later.toDmy();
    }
    tv::ScopedTodayClock clock(Date::fromYmd(2025, 6, 3));
    tv::CompanySession session;
    EXPECT_EQ(session.RunDate(), Date::fromYmd(2025, 6, 3));
}

}  // namespace
