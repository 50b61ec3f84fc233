#include "calc/prsi_rules.h"

#include <gtest/gtest.h>

#include "calc/calc_test_util.h"
#include "common/test_values.h"

using namespace tv;

namespace {

using tvtest::M;

const Date kPay2025 = Date::fromYmd(2025, 6, 6);
const Date kPayOctober = Date::fromYmd(2025, 10, 3);

PrsiSheet Weekly(Date payDate = kPay2025) {
    return PrsiSheet{0, 6, payDate, false, 0, 0};
}

PrsiThresholds Bands(const PrsiSheet& sheet) {
    return SetPrsiThresholds(sheet, CalcInsurableWeeks(sheet).nHolWeeks);
}

void ExpectBands(const PrsiThresholds& t, const char* b1, const char* b2, const char* b3,
                 const char* b4, const char* b5) {
    EXPECT_EQ(t.band1, M(b1));
    EXPECT_EQ(t.band2, M(b2));
    EXPECT_EQ(t.band3, M(b3));
    EXPECT_EQ(t.band4, M(b4));
    EXPECT_EQ(t.band5, M(b5));
}

}  // namespace

TEST(SetPrsiThresholds, BaseAndPartPeriodsAndHolidays) {
    {
        SCOPED_TRACE("weekly 2025");
        ExpectBands(Bands(Weekly()), "38", "352", "424", "527", "500");
    }
    {
        SCOPED_TRACE("weekly 2024: the older employer band");
        ExpectBands(Bands(Weekly(Date::fromYmd(2024, 12, 31))), "38", "352", "424", "496", "500");
    }
    {
        SCOPED_TRACE("fortnightly, one insurable week: half");
        ExpectBands(Bands({1, 6, kPay2025, false, 0, 1}), "38", "352", "424", "527", "500");
    }
    {
        SCOPED_TRACE("fortnightly");
        ExpectBands(Bands({1, 6, kPay2025, false, 0, 0}), "76", "704", "848", "1054", "1000");
    }
    {
        SCOPED_TRACE("monthly, five insurable weeks: 1.25 months");
        ExpectBands(Bands({2, 6, kPay2025, false, 0, 5}), "206.25", "1906.25", "2296.25", "2855",
                    "2708.75");
    }
    {
        SCOPED_TRACE("weekly, two holiday weeks: three weeks wide");
        ExpectBands(Bands({0, 6, kPay2025, true, 2, 0}), "114", "1056", "1272", "1581", "1500");
    }
    {
        SCOPED_TRACE("monthly, one holiday month, two insurable weeks");
        ExpectBands(Bands({2, 6, kPay2025, true, 1, 2}), "247.5", "2287.5", "2755.5", "3426",
                    "3250.5");
    }
    {
        SCOPED_TRACE("holiday periods not included: no widening");
        ExpectBands(Bands({0, 6, kPay2025, false, 2, 0}), "38", "352", "424", "527", "500");
    }
    const PrsiThresholds held{M("1"), M("2"), M("3"), M("4"), M("5")};
    const PrsiThresholds kept = SetPrsiThresholds({5, 6, kPay2025, true, 2, 0}, 2, held);
    SCOPED_TRACE("unknown interval keeps what was set");
    ExpectBands(kept, "1", "2", "3", "4", "5");
}

TEST(CalcInsurableWeeks, ByIntervalOverrideAndHolidays) {
    struct Case {
        PrsiSheet sheet;
        int weeks;
        int holWeeks;
    };
    const Case cases[] = {
        {{0, 6, kPay2025, false, 0, 0}, 1, 0}, {{0, 6, kPay2025, true, 2, 0}, 3, 2},
        {{0, 6, kPay2025, false, 2, 0}, 1, 0}, {{1, 6, kPay2025, false, 0, 0}, 2, 0},
        {{1, 6, kPay2025, false, 0, 1}, 1, 0}, {{1, 6, kPay2025, true, 1, 0}, 4, 2},
        {{2, 1, kPay2025, false, 0, 0}, 5, 0},  // January has five tax weeks
        {{2, 2, kPay2025, false, 0, 0}, 4, 0}, {{2, 2, kPay2025, false, 0, 3}, 3, 0},
        {{2, 3, kPay2025, true, 1, 0}, 9, 5},  // March 4 + April 5
        {{2, 12, kPay2025, true, 1, 0}, 4, 0}, {{3, 6, kPay2025, true, 1, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        const InsurableWeeks w = CalcInsurableWeeks(c.sheet);
        EXPECT_EQ(w.weeks, c.weeks) << c.sheet.payInterval << " month " << c.sheet.taxMonth;
        EXPECT_EQ(w.nHolWeeks, c.holWeeks) << c.sheet.payInterval << " month " << c.sheet.taxMonth;
    }
}

TEST(CalcPrsi, ClassesAndRatesAtTheWeeklyThresholds) {
    struct Case {
        const char* basis;
        const char* cls;
        const char* eeBefore;
        const char* erBefore;
        const char* eeFrom;
        const char* erFrom;
    };
    const Case cases[] = {
        {"0", "M", "0", "0", "0", "0"},
        {"30", "J0", "0", "0.18", "0", "0.21"},   // employer 0.6% / 0.7%
        {"38", "A0", "0", "3.382", "0", "3.42"},  // 8.9% / 9.0% from band1
        {"352.00", "A0", "0", "31.328", "0", "31.68"},
        {"352.01", "AX", "2.4324", "31.3289", "2.7844", "31.6809"},
        {"377.00", "AX", "7.627", "33.553", "8.004", "33.93"},
        {"424.00", "AX", "17.384", "37.736", "17.808", "38.16"},
        {"424.01", "AL", "17.3844", "37.7369", "17.8084", "38.1609"},
        {"527.00", "AL", "21.607", "46.903", "22.134", "47.43"},
        {"527.01", "A1", "21.6074", "58.7616", "22.1344", "59.2886"},  // 11.15% / 11.25%
    };
    for (const auto& c : cases) {
        for (const bool newRates : {false, true}) {
            const PrsiSheet sheet = Weekly(newRates ? kPayOctober : kPay2025);
            const PrsiResult r =
                CalcPrsi(sheet, Bands(sheet), {}, newRates, 0, M(c.basis), M(c.basis));
            EXPECT_EQ(r.prsi_class, c.cls) << c.basis;
            EXPECT_EQ(r.employeePrsi, M(newRates ? c.eeFrom : c.eeBefore)) << c.basis << newRates;
            EXPECT_EQ(r.er_amt, M(newRates ? c.erFrom : c.erBefore)) << c.basis << newRates;
        }
    }
}

TEST(CalcPrsi, RoundedAmountsMatchPublishedWeeklyFigures) {
    struct Case {
        const char* basis;
        const char* before;
        const char* from;
    };
    const Case cases[] = {
        {"377.00", "7.63", "8.00"}, {"352.01", "2.43", "2.78"}, {"424.00", "17.38", "17.81"}};
    for (const auto& c : cases) {
        const PrsiSheet sheet = Weekly();
        const PrsiThresholds bands = Bands(sheet);
        EXPECT_EQ(RoundToNearestCent(
                      CalcPrsi(sheet, bands, {}, false, 0, M(c.basis), M(c.basis)).employeePrsi),
                  M(c.before));
        EXPECT_EQ(RoundToNearestCent(
                      CalcPrsi(sheet, bands, {}, true, 0, M(c.basis), M(c.basis)).employeePrsi),
                  M(c.from));
    }
}

TEST(CalcPrsi, EmployerRateFollowsTheEmployerBasis) {
    const PrsiSheet sheet = Weekly();
    // Employee basis in AX, employer basis (less share-based pay) below band1.
    const PrsiResult r = CalcPrsi(sheet, Bands(sheet), {}, false, 0, M("30"), M("400"));
    EXPECT_EQ(r.prsi_class, "AX");
    EXPECT_EQ(r.oyer_rate, M("0.6"));
    EXPECT_EQ(r.oyee_rate, M("4.1"));
    EXPECT_EQ(r.er_amt, M("0.18"));
}

TEST(CalcPrsi, EmployeeCircumstancesOverrideTheClass) {
    struct Case {
        const char* name;
        PrsiEmployeeFlags flags;
        const char* basis;
        const char* cls;
        const char* eeRate;
        const char* erRate;
        const char* ee;
        const char* er;
    };
    PrsiEmployeeFlags director, fas, minor, retired, classJ, contract, directorMinor,
        directorContract;
    director.director = true;
    fas.fasScheme = true;
    minor.minor = true;
    retired.retired = true;
    classJ.classJ = true;
    contract.contract = true;
    directorMinor.director = directorMinor.minor = true;
    directorContract.director = directorContract.contract = true;
    const Case cases[] = {
        {"director 400: all of it, no credit, no employer PRSI", director, "400", "S0", "4.1", "0",
         "16.40", "0"},
        {"director 600", director, "600", "S1", "4.1", "0", "24.60", "0"},
        {"director 300, below the nil-rate limit", director, "300", "S0", "4.1", "0", "12.30", "0"},
        {"scheme 300", fas, "300", "A8", "0", "0.6", "0", "1.80"},
        {"scheme 400", fas, "400", "A9", "4.1", "0.6", "12.40", "2.40"},  // 16.40 - 4.00 credit
        {"minor", minor, "400", "M", "0", "0", "0", "0"},
        {"retired", retired, "600", "M", "0", "0", "0", "0"},
        {"class J 400", classJ, "400", "J0", "0", "0.6", "0", "2.40"},
        {"class J 600", classJ, "600", "J1", "0", "0.6", "0", "3.60"},
        {"contract", contract, "600", "", "0", "0", "0", "0"},
        {"director and minor: the later wins", directorMinor, "400", "M", "0", "0", "0", "0"},
        {"director and contract", directorContract, "400", "", "0", "0", "0", "0"},
    };
    for (const auto& c : cases) {
        const PrsiSheet sheet = Weekly();
        const PrsiResult r =
            CalcPrsi(sheet, Bands(sheet), c.flags, false, 0, M(c.basis), M(c.basis));
        EXPECT_EQ(r.prsi_class, c.cls) << c.name;
        EXPECT_EQ(r.oyee_rate, M(c.eeRate)) << c.name;
        EXPECT_EQ(r.oyer_rate, M(c.erRate)) << c.name;
        EXPECT_EQ(r.employeePrsi, M(c.ee)) << c.name;
        EXPECT_EQ(r.er_amt, M(c.er)) << c.name;
    }
    const PrsiSheet sheet = Weekly(kPayOctober);
    const PrsiResult fromOctober =
        CalcPrsi(sheet, Bands(sheet), director, true, 0, M("400"), M("400"));
    EXPECT_EQ(fromOctober.employeePrsi, M("16.80"));
    EXPECT_EQ(fromOctober.prsi_class, "S0");
}

TEST(CalcPrsi, PartPeriodsAndHolidayPeriods) {
    {
        // Five insurable weeks of a month: thresholds 1.25 months wide and the
        // full monthly credit, 52 - 93.75 / 6.
        const PrsiSheet sheet{2, 6, kPay2025, false, 0, 5};
        const PrsiResult r = CalcPrsi(sheet, Bands(sheet), {}, false, 0, M("2000"), M("2000"));
        EXPECT_EQ(r.prsi_class, "AX");
        EXPECT_EQ(r.employeePrsi, M("45.62"));  // 82.00 - 36.38
        // Near the widened ceiling the credit is nil, not a surcharge.
        const PrsiResult top = CalcPrsi(sheet, Bands(sheet), {}, false, 0, M("2290"), M("2290"));
        EXPECT_EQ(top.employeePrsi, M("93.89"));
    }
    {
        // One insurable week of a fortnight pays as one week.
        const PrsiSheet sheet{1, 6, kPay2025, false, 0, 1};
        const PrsiResult r = CalcPrsi(sheet, Bands(sheet), {}, false, 0, M("377"), M("377"));
        EXPECT_EQ(r.employeePrsi, M("7.627"));
    }
    {
        // Two holiday weeks: three weeks of thresholds and of credit.
        const PrsiSheet sheet{0, 6, kPay2025, true, 2, 0};
        EXPECT_EQ(CalcInsurableWeeks(sheet).weeks, 3);
        const PrsiResult r = CalcPrsi(sheet, Bands(sheet), {}, false, 2, M("1131"), M("1131"));
        EXPECT_EQ(r.prsi_class, "AX");
        EXPECT_EQ(r.employeePrsi, M("22.871"));  // 46.371 - 23.50
        const PrsiResult a0 = CalcPrsi(sheet, Bands(sheet), {}, false, 2, M("1056"), M("1056"));
        EXPECT_EQ(a0.prsi_class, "A0");
        EXPECT_EQ(a0.employeePrsi, M("0"));
    }
}
