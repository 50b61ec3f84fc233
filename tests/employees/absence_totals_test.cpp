#include "employees/absence_totals.h"

#include <gtest/gtest.h>

#include "common/test_values.h"

namespace {

using tv::Date;
using tv::Money;

using tvtest::M;

TEST(HolidayTotals, OnlyThisYearCountsAndUnpaidLeaveKeepsTheBalance) {
    const std::vector<tv::HolidayEntry> rows = {
        {Date::fromYmd(2025, 3, 1), M("7.5"), M("1"), "A", "Y"},
        {Date::fromYmd(2025, 3, 2), M("3.755"), M("0.5"), "A", "Y"},  // rounds to 3.76
        {Date::fromYmd(2025, 4, 1), M("7.5"), M("1"), "A", "N"},
        {Date::fromYmd(2025, 3, 17), M("7.5"), M("1"), "B", "Y"},
        {Date::fromYmd(2025, 5, 5), M("7.5"), M("1"), "B", "N"},
        {Date::fromYmd(2024, 12, 30), M("7.5"), M("1"), "A", "Y"},  // listed, not counted
    };
    const tv::Entitlement e{{M("20"), M("150")}, {M("2"), M("15")}};
    const tv::HolidayTotals t = tv::ComputeHolidayTotals(rows, e);
    EXPECT_EQ(t.annualLeave.paid, (tv::DaysHours{M("1.5"), M("11.26")}));
    EXPECT_EQ(t.annualLeave.unpaid, (tv::DaysHours{M("1"), M("7.5")}));
    EXPECT_EQ(t.publicHolidays.paid, (tv::DaysHours{M("1"), M("7.5")}));
    EXPECT_EQ(t.publicHolidays.unpaid, (tv::DaysHours{M("1"), M("7.5")}));
    EXPECT_EQ(t.publicHolidays.total(), (tv::DaysHours{M("2"), M("15")}));
    EXPECT_EQ(t.taken, t.annualLeave.paid);
    EXPECT_EQ(t.balance, (tv::DaysHours{M("20.5"), M("153.74")}));
    EXPECT_FALSE(tv::HolidayCountsThisYear(Date::fromYmd(2024, 12, 31)));
    EXPECT_FALSE(tv::HolidayCountsThisYear(Date()));
}

TEST(LeaveTotals, EveryYearCountsByTypeAndPaid) {
    const std::vector<tv::LeaveEntry> rows = {
        {M("7.509"), M("1"), "S", "Y"},  // cut to 7.50
        {M("7.5"), M("1"), "S", "N"},   {M("37.5"), M("5"), "M", "Y"},
        {M("3"), M("0.4"), "O", "N"},   {M("3"), M("0.4"), "", "Y"},
    };
    const tv::LeaveTotals t = tv::ComputeLeaveTotals(rows);
    EXPECT_EQ(t.illness.paid, (tv::DaysHours{M("1"), M("7.5")}));
    EXPECT_EQ(t.illness.total(), (tv::DaysHours{M("2"), M("15")}));
    EXPECT_EQ(t.maternity.paid, (tv::DaysHours{M("5"), M("37.5")}));
    EXPECT_EQ(t.other.paid, (tv::DaysHours{M("0.4"), M("3")}));
    EXPECT_EQ(t.other.unpaid, (tv::DaysHours{M("0.4"), M("3")}));
}

TEST(TaxCardTotals, SumsEachColumnAndThePrsiTotal) {
    tv::TaxCardEntry a, b;
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        a.values[i] = Money::fromEuros(static_cast<std::int64_t>(i + 1));
        b.values[i] = Money::fromCents(50);
    }
    a.insurableWeeks = 1;
    b.insurableWeeks = 2;
    const tv::TaxCardTotals t = tv::ComputeTaxCardTotals({a, b});
    EXPECT_EQ(t.sums[0], M("1.5"));
    EXPECT_EQ(t.sums[7], M("8.5"));
    EXPECT_EQ(t.totalPrsi, M("16"));
    EXPECT_EQ(t.insurableWeeks, 3);
}

TEST(EightPercentRule, HoursAndDays) {
    const tv::EightPercentResult r = tv::CalcEightPercent(M("900"), M("60"), M("40"), M("8"));
    EXPECT_EQ(r.totalHours, M("1000"));
    EXPECT_EQ(r.eightPercent, M("80"));
    EXPECT_EQ(r.days, M("10"));
    EXPECT_EQ(tv::CalcEightPercent(M("1000"), Money(), Money(), Money()).days, Money());
    EXPECT_EQ(tv::EightPercentDays(Money(), M("8")), Money());
    EXPECT_EQ(tv::EightPercentDays(M("10"), M("3")), M("3.3333"));
}

TEST(HoursFromDays, BothMustBeAboveZero) {
    Money hours = M("1");
    EXPECT_TRUE(tv::HoursFromDays(M("2.5"), M("7.8"), hours));
    EXPECT_EQ(hours, M("19.5"));
    hours = M("4");
    EXPECT_FALSE(tv::HoursFromDays(Money(), M("7.8"), hours));
    EXPECT_FALSE(tv::HoursFromDays(M("1"), Money(), hours));
    EXPECT_EQ(hours, M("4"));
}

}  // namespace
