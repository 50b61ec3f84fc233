#include "calc/prsa_limits.h"

#include <gtest/gtest.h>

#include "calc/calc_test_util.h"
#include "common/test_values.h"

using namespace tv;

namespace {

using tvtest::D;
using tvtest::M;

PrsaEmployee Employee(const char* certType, const char* salary, Date dob, Date start = Date()) {
    PrsaEmployee e;
    e.prsaActive = true;
    e.prsaCertType = certType;
    e.annSalary = M(salary);
    e.dob = dob;
    e.startDate = start;
    return e;
}

}  // namespace

// The band is that of the age reached in 2025, for the whole year: an
// employee who turns 30 in July has 20% of 52,000 (10,400 a year, 200.00 a
// week) from week 1, not 15% until the birthday.  Turning 30 on the last
// day of the year still counts; turning 30 in 2026 does not.
TEST(CalcPrsaAgeLimit, TheAgeReachedInTheYearSetsTheBandOfEveryWeek) {
    struct Case {
        const char* name;
        Date dob;
        int week;
        const char* limit;
        const char* pct;
    };
    const Case cases[] = {
        {"turns 30 in July, week 1", D(1995, 7, 15), 1, "200", "20"},
        {"turns 30 in July, week 26 (before the birthday)", D(1995, 7, 15), 26, "5200", "20"},
        {"turns 30 in July, week 52", D(1995, 7, 15), 52, "10400", "20"},
        {"turns 30 on 31 December", D(1995, 12, 31), 10, "2000", "20"},
        {"turns 30 on 1 January 2026", D(1996, 1, 1), 10, "1500", "15"},
        {"turns 60 in December", D(1965, 12, 1), 10, "4000", "40"},
        {"no date of birth: the lowest band", Date(), 10, "1500", "15"},
    };
    for (const auto& c : cases) {
        const PrsaAgeLimitResult r = CalcPrsaAgeLimit(Employee("1", "52000", c.dob), c.week, 0);
        EXPECT_EQ(r.limitToDate, M(c.limit)) << c.name;
        EXPECT_EQ(r.nCalcPerCent, M(c.pct)) << c.name;
    }
}

TEST(CalcPrsaAgeLimit, LimitToDateAndPercentage) {
    struct Case {
        const char* name;
        PrsaEmployee e;
        int week, holWeeks;
        const char* limit;
        const char* pct;
    };
    const Case cases[] = {
        {"aged 45, 60,000, week 10: 15,000 a year, 288.4615 a week",
         Employee("1", "60000", D(1980, 1, 3)), 10, 0, "2884.615", "25"},
        {"earnings above the cap count as 115,000", Employee("1", "200000", D(1980, 1, 3)), 10, 0,
         "5528.846", "25"},
        {"low earnings: 750 a year raised to 1,525", Employee("1", "5000", D(2000, 1, 1)), 10, 0,
         "293.269", "15"},
        {"no earnings: the floor, and no percentage", Employee("1", "0", D(1980, 1, 3)), 10, 0,
         "293.269", "0"},
        {"holiday weeks count; at most 52", Employee("1", "60000", D(1980, 1, 3)), 50, 4,
         "14999.998", "25"},
        {"started 1 March: eight whole weeks off",
         Employee("1", "60000", D(1980, 1, 3), D(2025, 3, 1)), 10, 0, "576.923", "25"},
        {"turns 30 in July: 20% all year", Employee("1", "52000", D(1995, 7, 1)), 52, 0, "10400",
         "20"},
    };
    for (const auto& c : cases) {
        const PrsaAgeLimitResult r = CalcPrsaAgeLimit(c.e, c.week, c.holWeeks);
        EXPECT_EQ(r.limitToDate, M(c.limit)) << c.name;
        EXPECT_EQ(r.nCalcPerCent, M(c.pct)) << c.name;
    }
    EXPECT_EQ(CalcPrsaAgeLimit(Employee("1", "200000", D(1980, 1, 3)), 20, 0).limitToDate,
              CalcPrsaAgeLimit(Employee("1", "115000", D(1980, 1, 3)), 20, 0).limitToDate);
}

TEST(CalcPrsaAllowance, RoomUnderTheLimit) {
    // Limit to date 2,884.615 throughout.
    const Date dob = D(1980, 1, 3);
    PrsaEmployee inactive = Employee("1", "60000", dob);
    inactive.prsaActive = false;
    PrsaEmployee withOtherRelief = Employee("1", "60000", dob);
    withOtherRelief.racOth = M("300");
    struct Case {
        const char* name;
        PrsaEmployee e;
        const char* prior;
        const char* prsa;
        const char* rac;
        const char* pension;
        const char* allowance;
        const char* pct;
    };
    const Case cases[] = {
        {"within the room", Employee("1", "60000", dob), "2000", "500", "0", "0", "500", "25"},
        {"above the room", Employee("1", "60000", dob), "2000", "1000", "0", "0", "884.615", "25"},
        {"other relief and the sheet's annuity", withOtherRelief, "2000", "1000", "100", "0",
         "484.615", "25"},
        {"type 1 ignores the pension", Employee("1", "60000", dob), "2000", "500", "0", "400",
         "500", "25"},
        {"type 2 counts the pension", Employee("2", "60000", dob), "2000", "500", "0", "400",
         "484.615", "25"},
        {"no room left: relieves nothing", Employee("1", "60000", dob), "3000", "500", "0", "0",
         "0", "25"},
        {"not active", inactive, "0", "500", "0", "0", "0", "0"},
        {"no certificate", Employee("", "60000", dob), "0", "500", "0", "0", "0", "0"},
        {"certificate type 3", Employee("3", "60000", dob), "0", "500", "0", "0", "0", "0"},
    };
    for (const auto& c : cases) {
        const PrsaAllowanceResult r =
            CalcPrsaAllowance(c.e, 10, 0, M(c.prior), M(c.prsa), M(c.rac), M(c.pension));
        EXPECT_EQ(r.allowance, M(c.allowance)) << c.name;
        EXPECT_EQ(r.nCalcPerCent, M(c.pct)) << c.name;
    }
}

TEST(SumPriorPrsaRelief, AddsAllowanceAndAnnuity) {
    const PrsaInfoRelief rows[] = {{M("120"), M("0")}, {M("80.50"), M("19.50")}};
    EXPECT_EQ(SumPriorPrsaRelief(rows), M("220"));
}
