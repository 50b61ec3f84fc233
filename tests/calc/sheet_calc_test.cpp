/*
 * Checks the period arithmetic of a payroll sheet. DerivePeriodFigures turns an employee's annual
 * credit, cut-off and USC cut-offs, pay interval, week, month and basis letter into per-period and
 * to-date figures. CalcSheetIncomeTax and CalcSheetUsc then apply such figures to one sheet's pay
 * against what is already paid to date, and AdjustedSheetUscGross picks the USC gross for contract
 * and scheme cases. Each test runs a table of cases and streams the case name into every failed
 * expectation; amounts are built from decimal strings through M, so every expected cent is exact.
 */
#include "calc/sheet_calc.h"

#include <gtest/gtest.h>

#include "calc/calc_test_util.h"
#include "common/test_values.h"

using namespace tv;

namespace {

using tvtest::M;

// 4,000 credit, 44,000 cut-off, USC cut-offs 12,012 / 27,382 / 70,044.
PeriodBasisInput Employee(int interval, int week, int month, const char* basis, int hols = 0,
                          bool uscW53 = false) {
    // Builds the input shared by the derivation cases; interval 0 is weekly, 1 fortnightly and 2
    // monthly, going by the period counts in the cases below.
    PeriodBasisInput in;
    in.payInterval = interval;
    in.taxWeek = week;
    in.taxMonth = month;
    in.taxBasis = basis;
    in.uscW53 = uscW53;
    in.holidayPeriods = hols;
    // Holiday periods are copied into nHolWeeks only on the weekly interval, so fortnightly and
    // monthly cases carry their holidays in holidayPeriods alone.
    in.nHolWeeks = interval == 0 ? hols : 0;
    in.aTaxCredit = M("4000");
    in.aCutOff1 = M("44000");
    in.aUscCutOff = {M("12012"), M("27382"), M("70044")};
    return in;
}

}  // namespace

TEST(DerivePeriodFigures, BasisPeriodsCreditsAndUscCutOffs) {
    struct Case {
        const char* name;
        PeriodBasisInput in;
        char t, u, l;
        bool week53;
        int multiple;
        const char* credit;
        const char* cutOff;
        const char* usc1;
    };
    // Nine weeks already used: 692.37 is 9 x 76.93 and 7,615.44 is 9 x 846.16, so week 10 adds one
    // more period of each.
    PeriodBasisInput weekTen = Employee(0, 10, 3, "C");
    weekTen.creditUsedToDate = M("692.37");
    weekTen.cutOffUsedToDate = M("7615.44");
    // Week 50 plus three holiday weeks reaches week 53, so the sheet is a week-53 sheet and its
    // credit covers four weeks: 4 x 76.93 = 307.72 and 4 x 846.16 = 3,384.64.
    PeriodBasisInput weekFifty = Employee(0, 50, 12, "C", 3);
    weekFifty.creditUsedToDate = M("3769.57");  // 49 weeks
    weekFifty.cutOffUsedToDate = M("41461.84");
    // With the cap off, week 52 plus three holidays gives a multiple of 55 rather than stopping at
    // 53.
    PeriodBasisInput uncapped = Employee(0, 52, 12, "W", 3);
    uncapped.capWeeklyPeriods = false;
    // A cut-off of -1 is expected to give a nil sheet cut-off, as a zero credit gives a nil sheet
    // credit, while the USC cut-offs still build up: 5 x 1,001 = 5,005.
    PeriodBasisInput noCredits = Employee(2, 20, 5, "C");
    noCredits.aTaxCredit = Money();
    noCredits.aCutOff1 = M("-1");
    // Fields in order: name, input, tax basis, USC basis, USC letter, week-53 flag, multiple,
    // sheet credit, sheet cut-off and first USC cut-off to date. Weekly figures are 4,000 / 52 =
    // 76.93 and 44,000 / 52 = 846.16 rounded up; fortnightly 153.85 and 1,692.31; monthly 333.34
    // and 3,666.67; USC 231, 462 and 1,001. For example, fortnight 5 with a holiday fortnight
    // gives a multiple of 6, a credit of 6 x 153.85 = 923.10 and a USC cut-off of 6 x 462 = 2,772;
    // month 11 with three holidays is held to a multiple of 12 but still credits four months,
    // 1,333.36.
    const Case cases[] = {
        {"weekly cumulative, week 10", weekTen, 'C', 'C', 'C', false, 10, "76.93", "846.16",
         "2310"},
        {"week 53 cumulative: week-one tax, cumulative USC on 52 weeks", Employee(0, 53, 12, "C"),
         'W', 'C', 'W', true, 53, "76.93", "846.16", "12012"},
        {"week 53 cumulative with the week-53 USC choice", Employee(0, 53, 12, "C", 0, true), 'W',
         'W', 'W', true, 53, "76.93", "846.16", "231"},
        {"week 53 week-one without the choice: no USC cut-offs", Employee(0, 53, 12, "W"), 'W', 'W',
         'W', true, 53, "76.93", "846.16", "0"},
        {"week 53 week-one with the choice", Employee(0, 53, 12, "W", 0, true), 'W', 'W', 'W', true,
         53, "76.93", "846.16", "231"},
        {"holidays carry week 50 into week 53", weekFifty, 'C', 'C', 'W', true, 53, "307.72",
         "3384.64", "12012"},
        {"net-to-gross trials do not cap the weeks", uncapped, 'W', 'W', 'W', true, 55, "307.72",
         "3384.64", "0"},
        {"fortnight 27 cumulative", Employee(1, 53, 12, "C"), 'W', 'C', 'W', true, 27, "153.85",
         "1692.31", "12012"},
        {"fortnight 5 with a holiday fortnight", Employee(1, 10, 3, "C", 1), 'C', 'C', 'C', false,
         6, "923.10", "10153.86", "2772"},
        {"emergency holidays past fortnight 26", Employee(1, 52, 12, "E", 1), 'E', 'E', 'W', true,
         27, "0", "0", "0"},
        {"monthly week-one with holidays to the year end", Employee(2, 45, 11, "W", 3), 'W', 'W',
         'W', false, 12, "1333.36", "14666.68", "4004"},
        {"blank basis: emergency", Employee(0, 10, 3, " "), 'E', 'E', 'E', false, 10, "0", "0",
         "0"},
        {"unknown basis: emergency", Employee(0, 10, 3, "X"), 'E', 'E', 'E', false, 10, "0", "0",
         "0"},
        {"lower-case basis", Employee(2, 20, 5, "c"), 'C', 'C', 'C', false, 5, "1666.70",
         "18333.35", "5005"},
        {"no annual credit or cut-off", noCredits, 'C', 'C', 'C', false, 5, "0", "0", "5005"},
    };
    for (const auto& c : cases) {
        const PeriodFigures f = DerivePeriodFigures(c.in);
        EXPECT_EQ(f.taxBasis, c.t) << c.name;
        EXPECT_EQ(f.uscBasis, c.u) << c.name;
        EXPECT_EQ(f.uscLetter, c.l) << c.name;
        EXPECT_EQ(f.week53Sheet, c.week53) << c.name;
        EXPECT_EQ(f.taxMultiple, c.multiple) << c.name;
        EXPECT_EQ(f.sheetCredit, M(c.credit)) << c.name;
        EXPECT_EQ(f.sheetCutOff, M(c.cutOff)) << c.name;
        EXPECT_EQ(f.uscCutOffToDate[0], M(c.usc1)) << c.name;
    }
}

// Each annual figure is divided by the periods in the year and rounded up to the cent, then
// multiplied by the multiple: 27,382 / 52 = 526.577 becomes 526.58, and ten weeks of it are
// 5,265.80.
TEST(DerivePeriodFigures, PeriodValuesRoundUpToTheCent) {
    const PeriodFigures w = DerivePeriodFigures(Employee(0, 10, 3, "C"));
    EXPECT_EQ(w.periodCredit, M("76.93"));
    EXPECT_EQ(w.periodCutOff, M("846.16"));
    EXPECT_EQ(w.periodUscCutOff[1], M("526.58"));
    EXPECT_EQ(w.periodUscCutOff[2], M("1347"));
    EXPECT_EQ(w.cutOffToDate, M("8461.60"));
    EXPECT_EQ(w.uscCutOffToDate[1], M("5265.80"));
    // Monthly: 4,000 / 12 = 333.333 rounds up to 333.34 and 44,000 / 12 = 3,666.666 to 3,666.67.
    const PeriodFigures m = DerivePeriodFigures(Employee(2, 10, 3, "C"));
    EXPECT_EQ(m.periodCredit, M("333.34"));
    EXPECT_EQ(m.periodCutOff, M("3666.67"));
}

TEST(CalcSheetIncomeTax, CumulativeWeekOneAndEmergency) {
    // Tax to date on the cumulative basis: with 9,000 plus 1,000 the first 8,461.60 is at 20%
    // (1,692.32) and 1,538.40 at 40% (615.36), 2,307.68 in all, less 769.30 of credit and 1,384.54
    // paid, giving 153.84.
    auto cumulative = [](const char* ntToDate, const char* sheet, const char* taxToDate,
                         const char* creditUsed, const char* sheetCredit) {
        SheetTaxInput in;
        in.taxBasis = 'C';
        in.netTaxableToDate = M(ntToDate);
        in.sheetNetTaxable = M(sheet);
        in.taxToDate = M(taxToDate);
        in.creditUsedToDate = M(creditUsed);
        in.sheetCredit = M(sheetCredit);
        in.cutOffToDate = M("8461.60");
        return in;
    };
    // On week one, other sheets of the same period count: with 500 already taxed and 300 more, 800
    // x 20% less 76.93 is 83.07, less the 23.07 paid, giving 60.00.
    auto weekOne = [](const char* otherPay, const char* otherTax, const char* sheet) {
        SheetTaxInput in;
        in.taxBasis = 'W';
        in.otherTaxablePay = M(otherPay);
        in.otherTaxPaid = M(otherTax);
        in.sheetNetTaxable = M(sheet);
        in.sheetCredit = M("76.93");
        in.sheetCutOff = M("846.16");
        return in;
    };
    // Emergency tax uses the period's cut-off for the first four weekly periods, two fortnights or
    // one month (846.16 x 20% + 153.84 x 40% = 230.77 on 1,000), then taxes everything at 40%.
    auto emergency = [](int interval, int periodsSoFar, const char* pay) {
        SheetTaxInput in;
        in.payInterval = interval;
        in.emergencyPeriods = periodsSoFar;
        in.sheetNetTaxable = M(pay);
        return in;
    };
    SheetTaxInput noPpsn = emergency(0, 0, "1000");
    noPpsn.ppsnBlank = true;
    // The second emergency sheet is taxed on 1,100 in the period, 270.77, less the 230.77 already
    // paid: 40.00.
    SheetTaxInput secondEmergency = emergency(0, 1, "100");
    secondEmergency.otherTaxablePay = M("1000");
    secondEmergency.otherTaxPaid = M("230.77");
    // Otherwise the cumulative week-10 case, but the contract flag alone brings the tax to nil.
    SheetTaxInput contract = cumulative("9000", "1000", "0", "692.37", "76.93");
    contract.contract = true;

    struct Case {
        const char* name;
        SheetTaxInput in;
        const char* tax;
        const char* cutOff;
    };
    // A refund is held to the tax paid: on nil pay to date the expected result is exactly
    // -1,384.54, the whole tax to date, and no more.
    const Case cases[] = {
        {"cumulative week 10", cumulative("9000", "1000", "1384.54", "692.37", "76.93"), "153.84",
         "0"},
        {"cumulative second sheet: no further credit, all at 40%",
         cumulative("10000", "200", "1538.38", "769.30", "0"), "80.00", "0"},
        {"cumulative refund short of the tax paid",
         cumulative("9000", "-5000", "1384.54", "692.37", "76.93"), "-1353.84", "0"},
        {"cumulative refund limited to the tax paid",
         cumulative("9000", "-9000", "1384.54", "692.37", "76.93"), "-1384.54", "0"},
        {"cumulative: no tax paid, no refund", cumulative("0", "0", "0", "0", "76.93"), "0", "0"},
        {"week one", weekOne("0", "0", "500"), "23.07", "846.16"},
        {"week one, second sheet of the period", weekOne("500", "23.07", "300"), "60.00", "846.16"},
        {"week one never below what the period paid", weekOne("500", "23.07", "-400"), "0",
         "846.16"},
        {"emergency week 1", emergency(0, 0, "1000"), "230.77", "846.16"},
        {"emergency week 4", emergency(0, 3, "1000"), "230.77", "846.16"},
        {"emergency week 5: all at 40%", emergency(0, 4, "1000"), "400.00", "0"},
        {"emergency without a PPSN", noPpsn, "400.00", "0"},
        {"emergency, second sheet of the period", secondEmergency, "40.00", "846.16"},
        {"emergency fortnight 2", emergency(1, 1, "2000"), "461.54", "1692.31"},
        {"emergency fortnight 3", emergency(1, 2, "2000"), "800.00", "0"},
        {"emergency month 1", emergency(2, 0, "4000"), "866.67", "3666.67"},
        {"emergency month 2", emergency(2, 1, "4000"), "1600.00", "0"},
        {"contract employee", contract, "0", "0"},
    };
    for (const auto& c : cases) {
        const SheetTax r = CalcSheetIncomeTax(c.in);
        EXPECT_EQ(r.tax, M(c.tax)) << c.name;
        // The sheet cut-off is checked only for inputs whose tax basis is not 'C'.
        if (c.in.taxBasis != 'C') {
            EXPECT_EQ(r.sheetCutOff, M(c.cutOff)) << c.name;
        }
    }
}

TEST(CalcSheetUsc, BasesAndExemption) {
    auto base = [](char u, char l) {
        SheetUscInput in;
        in.uscBasis = u;
        in.uscLetter = l;
        // Rates here are fractions; the cumulative case takes 2,310 x 0.5%, 2,955.80 x 2% and
        // 4,734.20 x 3% of the 10,000 to date, 212.69, less 191.42 paid: 21.27.
        in.rates = {M("0.005"), M("0.02"), M("0.03"), M("0.08")};
        in.sheetUscGross = M("1000");
        return in;
    };
    SheetUscInput cumulative = base('C', 'C');
    cumulative.cutOffsToDate = {M("2310"), M("5265.80"), M("13470")};
    cumulative.uscPaidToDate = M("191.42");
    cumulative.uscGrossToDate = M("9000");
    SheetUscInput exemptRefund = cumulative;
    exemptRefund.uscExempt = true;
    SheetUscInput exemptNothingPaid = exemptRefund;
    exemptNothingPaid.uscPaidToDate = Money();
    SheetUscInput weekOne = base('W', 'W');
    weekOne.cutOffsToDate = {M("231"), M("526.58"), M("1347")};
    SheetUscInput weekOneSecond = weekOne;
    weekOneSecond.otherUscGross = M("600");
    weekOneSecond.otherUscPaid = M("9.27");
    weekOneSecond.sheetUscGross = M("400");
    SheetUscInput weekOneExempt = weekOne;
    weekOneExempt.uscExempt = true;
    weekOneExempt.uscPaidToDate = M("50");
    // With no cut-offs given, the whole 1,000 falls in the top band: 8% is 80.00.
    const SheetUscInput week53NoCutOffs = base('W', 'W');

    struct Case {
        const char* name;
        SheetUscInput in;
        const char* usc;
    };
    const Case cases[] = {
        {"cumulative week 10", cumulative, "21.27"},
        {"exempt on the cumulative basis: all paid comes back", exemptRefund, "-191.42"},
        {"exempt, nothing paid", exemptNothingPaid, "0"},
        {"exempt on week one: no USC, no refund", weekOneExempt, "0"},
        {"week one", weekOne, "21.27"},
        {"week one, second sheet pays the difference", weekOneSecond, "12.00"},
        {"week 53 without cut-offs: all in the top band", week53NoCutOffs, "80.00"},
        {"emergency 8%", base('E', 'E'), "80.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(CalcSheetUsc(c.in), M(c.usc)) << c.name;
}

// With the first flag set the result is nil; with the second flag on basis 'C' it is minus the
// last amount when either middle amount is non-zero and nil when both are; on basis 'W' it is nil.
TEST(AdjustedSheetUscGross, ContractAndSchemeEmployees) {
    const Money gross = M("500"), a8a9 = M("1234");
    EXPECT_EQ(AdjustedSheetUscGross(gross, false, false, 'C', M("10"), M("900"), a8a9), gross);
    EXPECT_EQ(AdjustedSheetUscGross(gross, true, false, 'C', M("10"), M("900"), a8a9), M("0"));
    EXPECT_EQ(AdjustedSheetUscGross(gross, false, true, 'C', M("0"), M("0"), a8a9), M("0"));
    EXPECT_EQ(AdjustedSheetUscGross(gross, false, true, 'C', M("10"), M("0"), a8a9), M("-1234"));
    EXPECT_EQ(AdjustedSheetUscGross(gross, false, true, 'C', M("0"), M("900"), a8a9), M("-1234"));
    EXPECT_EQ(AdjustedSheetUscGross(gross, false, true, 'W', M("10"), M("900"), a8a9), M("0"));
}
