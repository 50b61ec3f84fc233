// Whole tax years run period by period through the per-sheet steps, with
// the year-to-date figures carried from one period to the next as payroll
// processing carries them.  The expected figures are worked out by hand
// from the published rates, credits and cut-offs, so a slip in any step
// (a period value rounded the wrong way, a credit counted twice, week 53
// taken cumulatively, the PRSI rate switched on the wrong day) shows up as
// a cent somewhere in the year.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "calc/calc_routines.h"
#include "calc/calc_test_util.h"
#include "calc/prsi_rules.h"
#include "calc/sheet_calc.h"
#include "common/test_values.h"
#include "rules/tax_calendar.h"

using namespace tv;

namespace {

using tvtest::M;

// One employee paid the same taxable pay every period of the year.
struct YearCase {
    const char* name;
    int interval;  // 0 weekly, 1 fortnightly, 2 monthly
    int periods;   // pay days in the year (53 weekly, 27 fortnightly with the extra one)
    const char* basis;
    const char* pay;
    bool uscW53 = false;
    // Expected, worked out by hand.
    const char* firstTax;
    const char* firstUsc;
    const char* firstPrsi;
    const char* yearTax;
    const char* yearUsc;
    const char* yearPrsi;
    // On the cumulative basis the tax and USC to date after period n are
    // the per-period figure times n, rounded once (nearest cent, halves up
    // for tax and away from zero for USC): the cumulative method never
    // lets a rounding error build up.  Blank where that does not hold.
    const char* taxPerPeriod = "";
    const char* uscPerPeriod = "";
    // A sheet of period `holidayAt` also pays `holidayPeriods` periods in
    // advance; those periods then have no sheet of their own.
    int holidayAt = 0;
    int holidayPeriods = 0;
};

struct PeriodPaid {
    Money tax, usc, prsi;
};

// The pay day of period n: weekly and fortnightly on the Wednesday that
// ends the period's last week (1 January 2025 was a Wednesday, so week w
// ends on day 7w - 6 and week 53 is 31 December); monthly on the last day
// of the month.
Date PayDate(int interval, int n) {
    const Date jan1 = Date::fromYmd(2025, 1, 1);
    switch (interval) {
        case 1:
            return n == 27 ? Date::fromYmd(2025, 12, 31) : jan1.addDays(14 * n - 7);
        case 2:
            return TaxMonthEnd(n);
        default:
            return jan1.addDays(7 * n - 7);
    }
}

int TaxWeekOf(int interval, int n) {
    switch (interval) {
        case 1:
            return n == 27 ? 53 : 2 * n;
        case 2:
            return LastWeekOfMonth(n);
        default:
            return n;
    }
}

// Credits 4,000, standard-rate cut-off 44,000, USC 0.5/2/3/8% with cut-offs
// 12,012 / 27,382 / 70,044: a single PAYE worker of 2025.
std::vector<PeriodPaid> RunYear(const YearCase& c) {
    Money creditUsed, cutOffUsed, netTaxableToDate, taxToDate, uscPaid, uscGross;
    int emergencyPeriods = 0;
    std::vector<PeriodPaid> paid;
    for (int n = 1; n <= c.periods; ++n) {
        if (c.holidayPeriods > 0 && n > c.holidayAt && n <= c.holidayAt + c.holidayPeriods) {
            paid.push_back({});  // paid in advance
            continue;
        }
        const int hols = n == c.holidayAt ? c.holidayPeriods : 0;
        const Money pay = M(c.pay) * (hols + 1);
        const Date payDate = PayDate(c.interval, n);
        PeriodBasisInput in;
        in.payInterval = c.interval;
        in.taxWeek = TaxWeekOf(c.interval, n);
        in.taxMonth = payDate.month();
        in.taxBasis = c.basis;
        in.uscW53 = c.uscW53;
        const PrsiSheet sheet{c.interval, in.taxMonth, payDate, hols > 0, hols, 0};
        const InsurableWeeks weeks = CalcInsurableWeeks(sheet);
        in.holidayPeriods = hols;
        in.nHolWeeks = weeks.nHolWeeks;
        in.aTaxCredit = M("4000");
        in.aCutOff1 = M("44000");
        in.aUscCutOff = {M("12012"), M("27382"), M("70044")};
        in.creditUsedToDate = creditUsed;
        in.cutOffUsedToDate = cutOffUsed;
        const PeriodFigures f = DerivePeriodFigures(in);

        SheetTaxInput taxIn;
        taxIn.taxBasis = f.taxBasis;
        taxIn.payInterval = c.interval;
        taxIn.sheetNetTaxable = pay;
        taxIn.netTaxableToDate = netTaxableToDate;
        taxIn.taxToDate = taxToDate;
        taxIn.creditUsedToDate = creditUsed;
        taxIn.cutOffToDate = f.cutOffToDate;
        taxIn.sheetCredit = f.sheetCredit;
        taxIn.sheetCutOff = f.sheetCutOff;
        taxIn.emergencyPeriods = emergencyPeriods;
        const SheetTax tax = CalcSheetIncomeTax(taxIn);

        SheetUscInput uscIn;
        uscIn.uscBasis = f.uscBasis;
        uscIn.uscLetter = f.uscLetter;
        uscIn.rates = {M("0.005"), M("0.02"), M("0.03"), M("0.08")};
        uscIn.cutOffsToDate = f.uscCutOffToDate;
        uscIn.uscPaidToDate = uscPaid;
        uscIn.uscGrossToDate = uscGross;
        uscIn.sheetUscGross = pay;
        const Money usc = CalcSheetUsc(uscIn);

        const PrsiThresholds bands = SetPrsiThresholds(sheet, weeks.nHolWeeks);
        const Money prsi = RoundToNearestCent(
            CalcPrsi(sheet, bands, {}, NewPrsiRatesApply(payDate), hols, pay, pay).employeePrsi);

        // The year-to-date figures as processing writes them back.
        switch (f.taxBasis) {
            case 'C':
                creditUsed += f.sheetCredit;
                cutOffUsed = f.cutOffToDate;
                break;
            case 'W':
                creditUsed += f.sheetCredit;
                cutOffUsed += f.sheetCutOff;
                break;
            default:
                ++emergencyPeriods;
                break;
        }
        netTaxableToDate += pay;
        taxToDate += tax.tax;
        uscPaid += usc;
        uscGross += pay;
        paid.push_back({tax.tax, usc, prsi});
    }
    return paid;
}

const YearCase kYears[] = {
    // 10,400 at 20% is not it: 52,000 passes the 44,000 cut-off.  A week's
    // credit is 76.93 and cut-off 846.16 (both rounded up), so a week's tax
    // to date grows by 846.16 x 20% + 153.84 x 40% - 76.93 = 153.838 and the
    // year ends at 7,999.58, not 8,000.00.  USC grows by 231 x 0.5% +
    // 295.58 x 2% + 473.42 x 3% = 21.2692 a week: 1,106.00, the annual
    // figure.  PRSI 4.1% of 1,000 to the last Wednesday of September (week
    // 39), 4.2% from 1 October (week 40): 39 x 41 + 13 x 42.
    {"weekly 1,000 cumulative", 0, 52, "C", "1000", false, "153.84", "21.27", "41.00", "7999.58",
     "1106.00", "2145.00", "153.838", "21.2692"},
    // A 53rd Wednesday (31 December): week one for tax (one week's credit
    // and cut-off, 153.838), USC still cumulative on 52 weeks' cut-offs, so
    // the extra 1,000 is all at 3%; PRSI at 4.2%.
    {"weekly 1,000 with week 53", 0, 53, "C", "1000", false, "153.84", "21.27", "41.00", "8153.42",
     "1136.00", "2187.00"},
    // With the week-53 USC choice the 53rd week is on one week's USC
    // cut-offs: 21.27 like any other week.
    {"weekly 1,000 with week 53 and the USC choice", 0, 53, "C", "1000", true, "153.84", "21.27",
     "41.00", "8153.42", "1127.27", "2187.00"},
    // 60,000 a year: 333.34 credit and 3,666.67 cut-off a month, tax to
    // date 933.326 a month (11,199.91 in the year, not 11,200.00); USC cut-
    // offs 1,001 / 2,281.84 / 5,837 give 112.1666 a month and the published
    // 1,346.00 in the year; PRSI 205.00 to September, 210.00 from October.
    {"monthly 5,000 cumulative", 2, 12, "C", "5000", false, "933.33", "112.17", "205.00",
     "11199.91", "1346.00", "2475.00", "933.326", "112.1666"},
    // 153.85 credit and 1,692.31 cut-off a fortnight: 307.688 of tax;
    // USC 462 / 1,053.16 / 2,694 give 42.5384; PRSI 82.00 to the Wednesday
    // of 17 September (fortnight 19), 84.00 from 1 October (fortnight 20).
    {"fortnightly 2,000 cumulative", 1, 26, "C", "2000", false, "307.69", "42.54", "82.00",
     "7999.89", "1106.00", "2146.00", "307.688", "42.5384"},
    // 400 a week: all at 20% (80.00) less 76.93; USC 1.155 + 3.38 = 4.535 a
    // week, so the cent goes up and down from week to week; PRSI 16.40 less
    // a credit of 12 - 48/6 = 4.00, and 16.80 - 4.00 from October.
    {"weekly 400 cumulative", 0, 52, "C", "400", false, "3.07", "4.54", "12.40", "159.64", "235.82",
     "650.00", "3.07", "4.535"},
    // Emergency with a PPSN: four weeks with the emergency cut-off of
    // 846.16 and no credit (230.768), then everything at 40%; USC 8%.
    {"weekly 1,000 emergency", 0, 52, "E", "1000", false, "230.77", "80.00", "41.00", "20123.08",
     "4160.00", "2145.00"},
    // Week one all year: each week the same 153.838, rounded each week.
    {"weekly 1,000 week one", 0, 52, "W", "1000", false, "153.84", "21.27", "41.00", "7999.68",
     "1106.04", "2145.00"},
    // A 27th fortnight (31 December): week one for tax (307.688), USC
    // cumulative on 26 fortnights' cut-offs, so its 2,000 is all at 3%;
    // PRSI at 4.2%.
    {"fortnightly 2,000 with fortnight 27", 1, 27, "C", "2000", false, "307.69", "42.54", "82.00",
     "8307.58", "1166.00", "2230.00"},
    // Week 30 pays two holiday weeks as well (3,000): the cumulative figures
    // after it stand at 32 weeks, so the year ends as if paid weekly; PRSI
    // on 3,000 against three weeks' thresholds is three weeks' 41.00.
    {"weekly 1,000 cumulative, two holiday weeks paid in week 30", 0, 52, "C", "1000", false,
     "153.84", "21.27", "41.00", "7999.58", "1106.00", "2145.00", "153.838", "21.2692", 30, 2},
    // The same on week one: the holiday sheet has three weeks' credit and
    // cut-off (2,538.48 x 20% + 461.52 x 40% - 230.79 = 461.514) and three
    // weeks' USC cut-offs (693 / 1,579.74 / 4,041: 63.8076).
    {"weekly 1,000 week one, two holiday weeks paid in week 30", 0, 52, "W", "1000", false,
     "153.84", "21.27", "41.00", "7999.67", "1106.04", "2145.00", "", "", 30, 2},
};

}  // namespace

TEST(WholeYear, PeriodByPeriodTotals) {
    for (const YearCase& c : kYears) {
        SCOPED_TRACE(c.name);
        const std::vector<PeriodPaid> paid = RunYear(c);
        ASSERT_EQ(paid.size(), static_cast<std::size_t>(c.periods));
        EXPECT_EQ(paid.front().tax, M(c.firstTax));
        EXPECT_EQ(paid.front().usc, M(c.firstUsc));
        EXPECT_EQ(paid.front().prsi, M(c.firstPrsi));

        Money tax, usc, prsi;
        for (std::size_t i = 0; i < paid.size(); ++i) {
            tax += paid[i].tax;
            usc += paid[i].usc;
            prsi += paid[i].prsi;
            // Periods covered so far: a holiday sheet covers the periods it
            // pays in advance.
            int n = static_cast<int>(i) + 1;
            if (c.holidayPeriods > 0 && n >= c.holidayAt)
                n = std::max(n, std::min(c.holidayAt + c.holidayPeriods, c.periods));
            if (*c.taxPerPeriod) {
                EXPECT_EQ(tax, RoundToNearestCent(M(c.taxPerPeriod) * n))
                    << "tax after period " << n;
            }
            if (*c.uscPerPeriod) {
                EXPECT_EQ(usc, RoundHalfAwayToCent(M(c.uscPerPeriod) * n))
                    << "USC after period " << n;
            }
        }
        EXPECT_EQ(tax, M(c.yearTax));
        EXPECT_EQ(usc, M(c.yearUsc));
        EXPECT_EQ(prsi, M(c.yearPrsi));
    }
}

TEST(WholeYear, PrsiRateChangesOnTheFirstOfOctober) {
    // Processing charges 4.2% from pay dates of 1 October 2025; the day
    // before is still 4.1%.
    EXPECT_FALSE(NewPrsiRatesApply(Date::fromYmd(2025, 9, 30)));
    EXPECT_TRUE(NewPrsiRatesApply(Date::fromYmd(2025, 10, 1)));
    EXPECT_TRUE(NewPrsiRatesApply(Date::fromYmd(2025, 12, 31)));
    EXPECT_FALSE(NewPrsiRatesApply(Date::fromYmd(2024, 10, 1)));
    EXPECT_FALSE(NewPrsiRatesApply(Date()));
}

// The preview of calculated pay works out the same cumulative tax and USC
// with the plain routines: credit and cut-off to date from the period
// values, tax and USC to date less what was paid.
TEST(WholeYear, PlainRoutinesAgreeWeekByWeek) {
    const Money pay = M("1000"), credit = M("76.93"), cutOff = M("846.16");
    const Money r1 = M("0.005"), r2 = M("0.02"), r3 = M("0.03"), r4 = M("0.08");
    Money taxPaid, uscPaid;
    for (int week = 1; week <= 52; ++week) {
        const int month = Date::fromYmd(2025, 1, 1).addDays(7 * week - 7).month();
        const Money cutOffToDate = CreditOrCutOffToDate(week, month, 0, "C", "W", 0, cutOff);
        const Money creditToDate = CreditOrCutOffToDate(week, month, 0, "C", "W", 0, credit);
        taxPaid += CalcIncomeTaxForPeriod("C", kStandardTaxRate, kHigherTaxRate, taxPaid,
                                          cutOffToDate, creditToDate, pay * week);
        uscPaid +=
            CalcUscForPeriod(r4, r3, r2, r1, AmountToDateForBasis(week, 0, "C", M("1347")),
                             AmountToDateForBasis(week, 0, "C", M("526.58")),
                             AmountToDateForBasis(week, 0, "C", M("231")), uscPaid, pay * week);
        EXPECT_EQ(taxPaid, RoundToNearestCent(M("153.838") * week)) << "week " << week;
        EXPECT_EQ(uscPaid, RoundHalfAwayToCent(M("21.2692") * week)) << "week " << week;
    }
    EXPECT_EQ(taxPaid, M("7999.58"));
    EXPECT_EQ(uscPaid, M("1106.00"));
}
