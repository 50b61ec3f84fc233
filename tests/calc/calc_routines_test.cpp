#include "calc/calc_routines.h"

#include <gtest/gtest.h>

#include <vector>

#include "calc/calc_test_util.h"
#include "common/test_values.h"

using namespace tv;

namespace {

using tvtest::D;
using tvtest::M;

const Money kRate20 = M("0.20");
const Money kRate40 = M("0.40");

}  // namespace

TEST(AmountToDateForBasis, ByBasis) {
    struct Case {
        int periods, hols;
        const char* basis;
        const char* expected;
    };
    const Case cases[] = {
        {10, 0, "C", "1000"},
        {53, 0, "C", "5200"},  // week 53 on the cumulative basis: 52 periods'
                               // worth
        {10, 2, "C", "1000"},  // holiday periods are already in the periods
        {10, 2, "W", "300"},
        {10, 0, "W", "100"},
        {10, 2, "E", "0"},
        {10, 2, "X", "100"},  // any other basis: the period amount
        {10, 2, "", "100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AmountToDateForBasis(c.periods, c.hols, c.basis, M("100")), M(c.expected))
            << c.periods << " " << c.basis;
}

TEST(EffectiveTaxBasis, Week53AndBlankBasis) {
    struct Case {
        const char* basis;
        const char* interval;
        int week;
        const char* expected;
    };
    const Case cases[] = {
        {"C", "W", 53, "W"}, {"C", "W", 52, "C"}, {"C", "M", 53, "C"},
        {"C", "F", 53, "W"},  // fortnight 27
        {"C", "F", 52, "C"},  // fortnight 26
        {"C", "F", 51, "C"}, {"", "W", 53, "E"},  {" ", "M", 4, "E"},
        {"W", "W", 53, "W"}, {"E", "F", 53, "E"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EffectiveTaxBasis(c.basis, c.interval, c.week), c.expected)
            << "'" << c.basis << "' " << c.interval << " " << c.week;
}

TEST(CreditOrCutOffToDate, PeriodsByIntervalAndBasis) {
    struct Case {
        int week, month, hols;
        const char* basis;
        const char* interval;
        const char* expected;
    };
    const Case cases[] = {
        {10, 3, 0, "C", "W", "1000"},  {10, 3, 2, "C", "W", "1200"},
        {10, 3, 0, "C", "F", "500"},  // fortnight 5
        {53, 12, 0, "C", "F", "2700"}, {10, 3, 1, "C", "M", "400"},
        {10, 3, 0, "C", "X", "100"},  // unknown interval: one period
        {10, 3, 2, "W", "W", "300"},   {10, 3, 0, "W", "M", "100"},
        {10, 3, 2, "E", "W", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CreditOrCutOffToDate(c.week, c.month, c.hols, c.basis, c.interval, 0, M("100")),
                  M(c.expected))
            << c.basis << " " << c.interval << " week " << c.week;
    // The emergency periods so far never change it.
    EXPECT_EQ(CreditOrCutOffToDate(10, 3, 0, "C", "W", 7, M("100")), M("1000"));
}

TEST(EmergencyCutOffToDate, EmergencyPeriodsOneToFive) {
    // emergency periods so far 0..4 are the first to fifth emergency periods
    struct Case {
        const char* interval;
        const char* expected[5];
    };
    const Case cases[] = {
        {"W", {"846.16", "846.16", "846.16", "846.16", "0"}},
        {"F", {"1692.31", "1692.31", "0", "0", "0"}},
        {"M", {"3666.67", "0", "0", "0", "0"}},
        {"X", {"0", "0", "0", "0", "0"}},
    };
    for (const auto& c : cases)
        for (int so_far = 0; so_far < 5; ++so_far)
            EXPECT_EQ(EmergencyCutOffToDate(20, 5, 0, "E", c.interval, so_far, M("999")),
                      M(c.expected[so_far]))
                << c.interval << " after " << so_far << " emergency periods";
}

TEST(EmergencyCutOffToDate, HolidaysAndOtherBases) {
    // Holiday periods each take a period's emergency cut-off, never a
    // cumulative multiple of the week number.
    EXPECT_EQ(EmergencyCutOffToDate(30, 7, 1, "E", "W", 2, M("0")), M("1692.32"));
    // One emergency period left: the holiday week beyond it gets no cut-off.
    EXPECT_EQ(EmergencyCutOffToDate(30, 7, 1, "E", "W", 3, M("0")), M("846.16"));
    EXPECT_EQ(EmergencyCutOffToDate(30, 7, 3, "E", "F", 1, M("0")), M("1692.31"));
    // A month has one emergency period: the holiday months get none.
    EXPECT_EQ(EmergencyCutOffToDate(30, 7, 2, "E", "M", 0, M("0")), M("3666.67"));
    EXPECT_EQ(EmergencyCutOffToDate(30, 7, 2, "E", "M", 1, M("0")), M("0"));
    // Other bases use the period cut-off given, as the credit does.
    EXPECT_EQ(EmergencyCutOffToDate(10, 3, 0, "C", "W", 0, M("846.16")), M("8461.60"));
    EXPECT_EQ(EmergencyCutOffToDate(10, 3, 1, "W", "W", 9, M("846.16")), M("1692.32"));
}

TEST(CalcIncomeTaxForPeriod, RatesCreditsAndRounding) {
    struct Case {
        const char* basis;
        const char* paid;
        const char* cutOff;
        const char* credit;
        const char* taxable;
        const char* expected;
    };
    const Case cases[] = {
        {"W", "0", "846.16", "76.93", "500", "23.07"},
        {"W", "0", "846.16", "76.93", "1000", "153.84"},  // 169.232 + 61.536 - 76.93
        {"W", "0", "846.16", "0", "846.16", "169.23"},    // exactly the cut-off: all at 20%
        {"W", "0", "1000", "0", "100.625", "20.13"},      // 20.125: a half cent goes up
        {"W", "50", "846.16", "76.93", "100", "0"},       // never negative off "C"
        {"E", "0", "0", "0", "100", "40.00"},
        {"E", "10", "0", "0", "10", "0"},
        {"C", "100", "8461.60", "50", "0", "-100.00"},   // refund of 150 limited to 100 paid
        {"C", "0", "8461.60", "50", "0", "0"},           // nothing paid: no refund
        {"C", "100", "8461.60", "0", "350", "-30.00"},   // a refund short of the tax paid stays
        {"C", "30.25", "1000", "0", "0.625", "-30.12"},  // -30.125: a half cent towards zero
        {"C", "1384.54", "8461.60", "769.30", "10000", "153.84"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalcIncomeTaxForPeriod(c.basis, kRate20, kRate40, M(c.paid), M(c.cutOff),
                                         M(c.credit), M(c.taxable)),
                  M(c.expected))
            << c.basis << " taxable " << c.taxable;
}

TEST(CalcUscForPeriod, BandsRatesAndRounding) {
    const Money r1 = M("0.005"), r2 = M("0.02"), r3 = M("0.03"), r4 = M("0.08"), z;
    struct Case {
        Money rate4, rate3, rate2, rate1, c3, c2, c1;
        const char* paid;
        const char* gross;
        const char* expected;
    };
    const Case cases[] = {
        // the published annual figure: 60.06 + 307.40 + 978.54
        {r4, r3, r2, r1, M("70044"), M("27382"), M("12012"), "0", "60000", "1346.00"},
        {r4, r3, r2, r1, M("70044"), M("27382"), M("12012"), "0", "80000", "2443.80"},
        {r4, r3, r2, r1, M("70044"), M("27382"), M("12012"), "1400", "60000", "-54.00"},
        // rates 2 to 4 all 0: the whole gross at rate 1, whatever the cut-offs
        {z, z, z, r1, M("70044"), M("27382"), M("12012"), "0", "60000", "300.00"},
        // exactly cut-off 1: all band 1
        {r4, r3, r2, r1, M("70044"), M("27382"), M("12012"), "0", "12012", "60.06"},
        // a week's cut-offs rounded up (231.00, 526.58, 1,347.00)
        {r4, r3, r2, r1, M("1347"), M("526.58"), M("231"), "0", "1000", "21.27"},
        // cut-offs 2 and 3 below cut-off 1 are raised to it
        {r4, r3, r2, r1, z, z, M("12012"), "0", "60000", "3899.10"},
        // flat emergency rate; halves of a cent away from zero either way
        {z, z, z, r4, z, z, z, "0", "500.07", "40.01"},
        {z, z, z, r4, z, z, z, "0", "100.0625", "8.01"},
        {z, z, z, r4, z, z, z, "0", "-100.0625", "-8.01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalcUscForPeriod(c.rate4, c.rate3, c.rate2, c.rate1, c.c3, c.c2, c.c1, M(c.paid),
                                   M(c.gross)),
                  M(c.expected))
            << "gross " << c.gross;
}

TEST(PrsiNilRateLimit, ByIntervalAndExtraPeriods) {
    EXPECT_EQ(PrsiNilRateLimit(0, 0), M("352"));
    EXPECT_EQ(PrsiNilRateLimit(1, 0), M("704"));
    EXPECT_EQ(PrsiNilRateLimit(2, 0), M("1525"));
    EXPECT_EQ(PrsiNilRateLimit(0, 2), M("1056"));
    EXPECT_EQ(PrsiNilRateLimit(2, 1), M("3050"));
    EXPECT_EQ(PrsiNilRateLimit(3, 0), M("0"));
    EXPECT_EQ(PrsiNilRateLimit(-1, 1), M("0"));
}

TEST(PrsiCreditForPeriod, TapersBetweenFloorAndCeiling) {
    struct Case {
        int index, extra;
        const char* basis;
        const char* expected;
    };
    const Case cases[] = {
        {0, 0, "0", "12"},         {0, 0, "352", "12.00"},
        {0, 0, "352.01", "12.00"}, {0, 0, "377", "7.83"},
        {0, 0, "388", "6.00"},     {0, 0, "423.99", "0.00"},
        {0, 0, "424", "0"},        {0, 0, "600", "0"},
        {1, 0, "704", "24"},       {1, 0, "776", "12.00"},
        {1, 0, "848", "0"},        {2, 0, "1525", "52"},
        {2, 0, "1681", "26.00"},   {2, 0, "1837", "0"},
        {0, 1, "776", "12.00"},  // two weeks: floor 704, ceiling 848, maximum 24
        {7, 0, "388", "6.00"},   // any other index counts as weekly
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrsiCreditForPeriod(c.index, c.extra, M(c.basis)), M(c.expected))
            << c.index << " " << c.basis;
}

TEST(PrsiCreditForPart, PartPeriodsAndHolidays) {
    struct Case {
        int index, hols;
        const char* part;
        const char* ceiling;
        const char* floor;
        const char* basis;
        const char* expected;
    };
    const Case cases[] = {
        {0, 0, "0", "424", "352", "388", "6.00"},
        {0, 0, "0.5", "424", "352", "300", "12"},    // no part credit on a weekly sheet
        {1, 0, "0.5", "424", "352", "377", "7.83"},  // half the fortnightly credit: 12 - 4.1667
        {2, 0, "0.25", "458.25", "381.25", "300", "13"},
        {2, 0, "1", "1837", "1525", "1525", "52"},     // a fraction of 1 is no part
        {0, 2, "0", "1272", "1056", "1131", "23.50"},  // three weeks' credit 36 - 12.50
        {0, 0, "0", "424", "352", "424", "0"},
        // thresholds 1.25 months wide with the full monthly credit: tapers to
        // nil, never a negative credit
        {2, 0, "1", "2296.25", "1906.25", "2290", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            PrsiCreditForPart(c.index, c.hols, M(c.part), M(c.ceiling), M(c.floor), M(c.basis)),
            M(c.expected))
            << c.index << " basis " << c.basis;
}

TEST(CalcEmployeePrsi, ThresholdsAtRatesBeforeAndFromOctober) {
    struct Case {
        int index;
        const char* basis;
        const char* before;
        const char* from;
    };
    const Case cases[] = {
        {0, "352.00", "0", "0"},
        {0, "352.01", "2.43", "2.78"},  // the rate on the whole basis, less the credit
        {0, "377.00", "7.63", "8.00"},
        {0, "424.00", "17.38", "17.81"},
        {0, "424.01", "17.38", "17.81"},
        {0, "425.00", "17.43", "17.85"},  // 17.425: a half cent goes up
        {0, "427.50", "17.53", "17.96"},  // 17.955
        {0, "527.00", "21.61", "22.13"},
        {0, "527.01", "21.61", "22.13"},
        {1, "704.00", "0", "0"},
        {1, "704.01", "4.86", "5.57"},
        {1, "848.00", "34.77", "35.62"},
        {2, "1525.00", "0", "0"},
        {2, "1525.01", "10.53", "12.05"},
        {2, "1837.00", "75.32", "77.15"},
        {0, "-50", "0", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CalcEmployeePrsi(c.index, 0, false, M(c.basis), false, false), M(c.before))
            << c.index << " " << c.basis;
        EXPECT_EQ(CalcEmployeePrsi(c.index, 0, false, M(c.basis), false, true), M(c.from))
            << c.index << " " << c.basis << " new rates";
    }
}

TEST(CalcEmployeePrsi, FlagsAndExtraPeriods) {
    // charge-all: the rate on the whole basis, below the limit too, no credit
    EXPECT_EQ(CalcEmployeePrsi(0, 0, true, M("300"), false, false), M("12.30"));
    EXPECT_EQ(CalcEmployeePrsi(0, 0, true, M("400"), false, true), M("16.80"));
    // no credit, but the nil-rate limit still applies
    EXPECT_EQ(CalcEmployeePrsi(0, 0, false, M("377"), true, false), M("15.46"));
    EXPECT_EQ(CalcEmployeePrsi(0, 0, false, M("300"), true, false), M("0"));
    // one extra week: limit 704 and twice the credit
    EXPECT_EQ(CalcEmployeePrsi(0, 1, false, M("704"), false, false), M("0"));
    EXPECT_EQ(CalcEmployeePrsi(0, 1, false, M("754"), false, false), M("15.24"));  // 30.914 - 15.67
}

TEST(SpreadOverRemainingPeriods, ShareOfWhatIsOwed) {
    struct Case {
        int hols, period;
        const char* interval;
        const char* paid;
        const char* annual;
        const char* expected;
    };
    const Case cases[] = {
        {0, 1, "W", "0", "520", "10.00"},
        {0, 10, "W", "90", "520", "10.00"},
        {2, 10, "W", "90", "520", "30.00"},
        {3, 51, "W", "500", "520", "20.00"},  // only two weeks left: both shares
        {0, 52, "W", "500", "520", "20.00"},
        {0, 53, "W", "500", "520", "20.00"},  // week 53: the whole outstanding amount
        {0, 10, "F", "0", "440", "20.00"},    // week 10 is fortnight 5 of 26
        {0, 10, "M", "0", "100", "33.33"},
        {0, 11, "M", "0", "100.25", "50.13"},  // 50.125: a half cent goes up
        {0, 12, "M", "10", "100", "90.00"},
        {0, 5, "W", "520", "520", "0"},
        {0, 5, "W", "600", "520", "0"},
        {0, 5, "X", "0", "520", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpreadOverRemainingPeriods(c.hols, c.period, c.interval, M(c.paid), M(c.annual)),
                  M(c.expected))
            << c.interval << " period " << c.period << " hols " << c.hols;
}

TEST(CapPeriodNumber, CapsByInterval) {
    EXPECT_EQ(CapPeriodNumber(50, 12, 2, "W"), 52);
    EXPECT_EQ(CapPeriodNumber(52, 12, 3, "W"), 53);
    EXPECT_EQ(CapPeriodNumber(10, 3, 1, "F"), 6);
    EXPECT_EQ(CapPeriodNumber(51, 12, 2, "F"), 27);
    EXPECT_EQ(CapPeriodNumber(40, 11, 3, "M"), 12);
    EXPECT_EQ(CapPeriodNumber(40, 9, 1, "M"), 10);
    EXPECT_EQ(CapPeriodNumber(40, 9, 1, "X"), 1);
}

TEST(HolidayInsurableWeeks, ByInterval) {
    EXPECT_EQ(HolidayInsurableWeeks(3, 5, "W"), 3);
    EXPECT_EQ(HolidayInsurableWeeks(2, 5, "F"), 4);
    EXPECT_EQ(HolidayInsurableWeeks(2, 3, "M"), 9);   // April 5 + May 4
    EXPECT_EQ(HolidayInsurableWeeks(1, 12, "M"), 0);  // no month after December
    EXPECT_EQ(HolidayInsurableWeeks(0, 3, "M"), 0);
    EXPECT_EQ(HolidayInsurableWeeks(2, 3, "X"), 2);
}

TEST(AgeReachedInTaxYear, TheAgeOnTheLastDayOfTheYear) {
    struct Case {
        Date dob;
        int age;
    };
    // A date of birth after the year, or none, gives the lowest band.
    const Case cases[] = {
        {D(1980, 1, 1), 45}, {D(1980, 12, 31), 45}, {D(1995, 7, 15), 30}, {D(1996, 2, 29), 29},
        {D(1996, 1, 1), 29}, {D(2025, 12, 31), 0},  {D(2026, 3, 1), 0},   {Date(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(AgeReachedInTaxYear(c.dob), c.age) << c.dob.toIso();
}

TEST(ReliefPercentageForAge, Bands) {
    struct Case {
        int age;
        const char* pct;
    };
    const Case cases[] = {{0, "0.15"},  {29, "0.15"}, {30, "0.20"}, {39, "0.20"},
                          {40, "0.25"}, {49, "0.25"}, {50, "0.30"}, {54, "0.30"},
                          {55, "0.35"}, {59, "0.35"}, {60, "0.40"}, {80, "0.40"}};
    for (const auto& c : cases) EXPECT_EQ(ReliefPercentageForAge(c.age), M(c.pct)) << c.age;
}

TEST(AgeRelatedYearlyLimit, OneBandForTheYearAndWholeEuro) {
    EXPECT_EQ(AgeRelatedYearlyLimit(30, M("52000")), M("10400"));
    EXPECT_EQ(AgeRelatedYearlyLimit(60, M("52000")), M("20800"));
    EXPECT_EQ(AgeRelatedYearlyLimit(45, M("60000")), M("15000"));
    // Whole euro, halves to even: 2,500.50 and 2,501.50.
    EXPECT_EQ(AgeRelatedYearlyLimit(45, M("10002")), M("2500"));
    EXPECT_EQ(AgeRelatedYearlyLimit(45, M("10006")), M("2502"));
    EXPECT_EQ(AgeRelatedYearlyLimit(45, M("200000")), AgeRelatedYearlyLimit(45, M("115000")));
}

TEST(AgeRelatedReliefLimitToDate, WeeksStartDateAndFloor) {
    const Date age45 = D(1980, 1, 1);
    struct Case {
        int weeks;
        Date start;
        Date dob;
        const char* earnings;
        const char* expected;
    };
    const Case cases[] = {
        {10, Date(), age45, "60000", "2884.615"},         // 288.4615 a week
        {10, D(2024, 6, 1), age45, "60000", "2884.615"},  // started before the year
        {10, D(2025, 1, 1), age45, "60000", "2884.615"},
        {10, D(2025, 3, 1), age45, "60000", "576.923"},  // 8 whole weeks before the start
        {53, Date(), age45, "60000", "14999.998"},       // at most 52 weeks
        {10, Date(), D(2000, 1, 1), "5000", "293.269"},  // 750 a year is raised to 1,525
        {52, Date(), D(1995, 7, 1), "52000", "10400"},   // turns 30 in July: 20% all year
    };
    for (const auto& c : cases)
        EXPECT_EQ(AgeRelatedReliefLimitToDate(c.weeks, c.start, c.dob, M(c.earnings)),
                  M(c.expected))
            << c.weeks << " " << c.start.toIso() << " " << c.earnings;
    EXPECT_EQ(AgeRelatedReliefLimitToDate(20, Date(), age45, M("200000")),
              AgeRelatedReliefLimitToDate(20, Date(), age45, M("115000")));
}

TEST(PrsaReliefAllowed, RoomUnderTheLimit) {
    // Limit to date 2,884.615 (age 45, 60,000, week 10).
    const Date dob = D(1980, 1, 1);
    struct Case {
        const char* type;
        const char* other;
        const char* earlier;
        const char* prsa;
        const char* rac;
        const char* pension;
        const char* expected;
    };
    const Case cases[] = {
        {"1", "0", "2000", "500", "0", "0", "500"},
        {"1", "0", "2000", "1000", "0", "0", "884.615"},
        {"1", "300", "2000", "1000", "100", "0", "484.615"},
        {"1", "0", "2000", "500", "0", "400", "500"},      // type 1 ignores the pension
        {"2", "0", "2000", "500", "0", "400", "484.615"},  // type 2 counts it
        {"2", "0", "2884.615", "500", "0", "0", "0"},
        {"1", "0", "5000", "500", "0", "0", "0"},  // negative room is 0
        {" 1 ", "0", "2000", "500", "0", "0", "500"},
        {"", "0", "0", "500", "0", "0", "0"},
        {"0", "0", "0", "500", "0", "0", "0"},
        {"3", "0", "0", "500", "0", "0", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrsaReliefAllowed(c.type, 10, Date(), dob, M("60000"), M(c.other), M(c.earlier),
                                    M(c.prsa), M(c.rac), M(c.pension)),
                  M(c.expected))
            << "type '" << c.type << "' earlier " << c.earlier;
}

TEST(TableSums, PriorReliefAndUscGrossOfClassesA8A9) {
    const std::vector<PrsaInfoRelief> relief{{M("100.50"), M("20")}, {M("0"), M("30.25")}};
    EXPECT_EQ(PriorPrsaReliefOfEmployee(relief), M("150.75"));
    EXPECT_EQ(PriorPrsaReliefOfEmployee({}), M("0"));

    const std::vector<PaymentUscRow> payments{
        {7, "A8", M("100")},   {7, "A9 ", M("200")}, {7, "A1", M("400")},
        {7, "A", M("800")},    {7, "8", M("1600")},  {7, "~", M("3200")},
        {7, "8~A", M("6400")}, {7, "", M("12800")},  {8, "A8", M("25600")},
    };
    // Only A8 and A9 exactly, and only the employee's own payments.
    EXPECT_EQ(UscGrossOfClassesA8A9(7, payments), M("300"));
    EXPECT_EQ(UscGrossOfClassesA8A9(8, payments), M("25600"));
    EXPECT_EQ(UscGrossOfClassesA8A9(9, payments), M("0"));
}
