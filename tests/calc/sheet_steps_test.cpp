// The named steps of a sheet's calculation, each against figures worked by
// hand from the 2025 rates: income tax 20% / 40% with a weekly credit of
// 76.92 and cut-off of 846.16; USC 0.5% / 2% / 3% / 8% (8% flat on the
// emergency basis); PRSI class A at 4.1% employee, 8.9% employer up to the
// 527 weekly limit and 11.15% above it, with the credit of 12 tapering by a
// sixth of pay above 352 to nil at 424.
#include "calc/sheet_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/calc_test_util.h"
#include "common/test_values.h"

using namespace tv;

namespace {

using tvtest::M;

// A weekly main sheet of week 10, paid before the October PRSI rates.
SheetInput WeeklySheet() {
    // Week 10 on the weekly interval, cumulative basis, with USC rates given as percentages rather
    // than fractions.
    SheetInput in;
    in.run.payInterval = 0;
    in.run.taxWeek = 10;
    in.run.taxMonth = 3;
    in.run.payDate = Date::fromYmd(2025, 3, 7);
    in.employee.empNo = 7;
    in.employee.rsiNo = "1234567T";
    in.employee.taxBasis = "C";
    in.employee.uscRates = {M("0.5"), M("2"), M("3"), M("8")};
    return in;
}

// The week-one USC cut-offs of 12,012 / 27,382 / 70,044 a year.
PeriodFigures UscFigures(char basis) {
    // All three letters take the same basis, and the cut-offs are one week's share of the annual
    // figures: 12,012 / 52 = 231.
    PeriodFigures f;
    f.taxBasis = basis;
    f.uscBasis = basis;
    f.uscLetter = basis;
    f.uscCutOffToDate = {M("231.00"), M("526.58"), M("1347.00")};
    return f;
}

}  // namespace

// ---- Previous employment --------------------------------------------------

TEST(SheetSteps, PreviousEmploymentJoinsTheFiguresToDate) {
    struct Case {
        const char* label;
        PreviousEmploymentRow row;
        bool used;
        Money pay, tax, uscGross, uscPaid, net;
    };
    // Each case starts from 100 of pay, 50 tax, 10 USC and 50 net. The P45 adds its figures and
    // its net, 10,000 - 1,500 - 300 = 8,200, giving 8,250; a row of only a 20 refund cuts tax to
    // 30 and raises net to 70.
    const Case cases[] = {
        {"a P45 with pay, tax and USC",
         {11, M("10000"), M("1500"), M("10000"), M("300")},
         true,
         M("10100"),
         M("1550"),
         M("10100"),
         M("310"),
         M("8250")},
        {"a row with no figures is skipped",
         {12, {}, {}, {}, {}},
         false,
         M("100"),
         M("50"),
         M("100"),
         M("10"),
         M("50")},
        {"a tax refund alone still counts",
         {13, {}, M("-20"), {}, {}},
         true,
         M("100"),
         M("30"),
         M("100"),
         M("10"),
         M("70")},
    };
    for (const Case& c : cases) {
        YearToDate ytd;
        ytd.pay = ytd.taxable = ytd.netTaxable = ytd.uscGross = M("100");
        ytd.tax = M("50");
        ytd.uscPaid = M("10");
        ytd.net = M("50");
        // The returned list holds the record number of each row that was added, and is empty when
        // the row carried no figures.
        const auto used = AddPreviousEmployments({c.row}, ytd);
        EXPECT_EQ(used,
                  c.used ? std::vector<std::uint32_t>{c.row.recNo} : std::vector<std::uint32_t>{})
            << c.label;
        EXPECT_EQ(ytd.pay, c.pay) << c.label;
        EXPECT_EQ(ytd.taxable, c.pay) << c.label;
        EXPECT_EQ(ytd.netTaxable, c.pay) << c.label;
        EXPECT_EQ(ytd.tax, c.tax) << c.label;
        EXPECT_EQ(ytd.uscGross, c.uscGross) << c.label;
        EXPECT_EQ(ytd.uscPaid, c.uscPaid) << c.label;
        EXPECT_EQ(ytd.net, c.net) << c.label;
    }
}

// The employee's year is always the start (1,234.00 of pay already in it:
// an adjustment sent before any period was paid); an earlier employment
// is added on the first period paid after week one only.
TEST(SheetSteps, OpeningFiguresKeepTheYearAndAddAnEarlierEmploymentOnAFirstPaymentAfterWeekOne) {
    // The earlier employment's non-taxable pay is its gross less this employment's pay, 5,000 -
    // 4,800 = 200, and its PRSI is employee plus employer, 205 + 557.50 = 762.50.
    EmploymentHistory h;
    h.mysGrsPay = M("5000");
    h.thisEmpPay = M("4800");
    h.thisEmpTax = M("600");
    h.mysUscPd = M("90");
    h.grossLevy = M("5000");
    h.totalEe = M("205");
    h.totalEr = M("557.50");
    // Only weeks under a non-blank class count: 4 under A1 and 2 under AX make six, while the 9
    // weeks under a blank class are dropped.
    h.prsiClass = {"A1", " ", "AX", "", ""};
    h.insWeeks = {4, 9, 2, 0, 0};
    struct Case {
        const char* label;
        int lastProc, taxWeek;
        bool used;
        Money pay, net;
        int weeks;
    };
    // Week 1 with nothing processed and a sheet already processed in week 9 both leave the year at
    // the 1,234 it started with.
    const Case cases[] = {
        {"first payment in week 10", 0, 10, true, M("6234"), M("4105"), 6},
        {"first payment in week 1", 0, 1, false, M("1234"), M("0"), 0},
        {"already paid here", 9, 10, false, M("1234"), M("0"), 0},
    };
    for (const Case& c : cases) {
        SheetInput in = WeeklySheet();
        in.run.taxWeek = c.taxWeek;
        in.employee.lastProc = c.lastProc;
        in.employee.ytd.pay = M("1234");
        in.history = h;
        const OpeningFigures o = OpeningYearToDate(in);
        EXPECT_EQ(o.historyUsed, c.used) << c.label;
        EXPECT_EQ(o.ytd.pay, c.pay) << c.label;
        EXPECT_EQ(o.ytd.net, c.net) << c.label;  // 5000 - 600 - 205 - 90
        EXPECT_EQ(o.historyWeeks, c.weeks) << c.label;
        if (c.used) {
            EXPECT_EQ(o.ytd.nonTax, M("200")) << c.label;
            EXPECT_EQ(o.ytd.prsi, M("762.50")) << c.label;
            EXPECT_EQ(o.historyClassMoves, (std::vector<ClassMove>{{"A1", 4}, {"AX", 2}}));
        }
    }
}

// ---- Pension and PRSA -----------------------------------------------------

TEST(SheetSteps, StandingDeductionsGoWithEveryPeriodPaidAndReliefByFlag) {
    struct Case {
        const char* label;
        const char* payNdx;
        int holidayPeriods;
        StandingDeductions s;
        Money pension, health, general1, prd, taxRelief, uscRelief, prsiBoth, prsiEmployer;
    };
    // Only the pension is multiplied by the periods paid, so 50 with two holiday periods is 3 x 50
    // = 150; a general deduction of 25 stays 25.
    StandingDeductions pension;
    pension.penActive = pension.penNoTax = true;
    pension.pension = M("50");
    StandingDeductions general;
    general.general[0] = {M("25"), true, true, true, true, "Union", "", "", {}};
    StandingDeductions health;
    health.healthAct = health.hlthNoRsi = true;
    health.health = M("30");
    StandingDeductions asc;
    asc.prdActive = true;
    asc.prdAmt = M("40");
    // Fields after the label: pay index, holiday periods, deductions, then pension, health, first
    // general deduction, ASC, tax relief, USC relief, PRSI relief for both and for the employer
    // alone. Pay index "02" is a supplementary sheet and receives no standing deductions.
    const Case cases[] = {
        {"relieved pension, two holiday periods",
         "01",
         2,
         pension,
         M("150"),
         {},
         {},
         {},
         M("150"),
         {},
         {},
         {}},
        {"a supplementary sheet gets none", "02", 0, pension, {}, {}, {}, {}, {}, {}, {}, {}},
        {"general deductions are not multiplied",
         "01",
         1,
         general,
         {},
         {},
         M("25"),
         {},
         M("25"),
         M("25"),
         M("25"),
         {}},
        {"health off PRSI, not off tax", "01", 0, health, {}, M("30"), {}, {}, {}, {}, M("30"), {}},
        {"ASC relieves tax and employer PRSI",
         "01",
         0,
         asc,
         {},
         {},
         {},
         M("40"),
         M("40"),
         {},
         {},
         M("40")},
    };
    for (const Case& c : cases) {
        SheetInput in = WeeklySheet();
        in.sheet.payNdx = c.payNdx;
        in.deductions = c.s;
        // The holiday count is passed for both period arguments so the pension multiplier matches
        // the case.
        const SheetDeductions d = StandingForSheet(in, c.holidayPeriods, c.holidayPeriods);
        EXPECT_EQ(d.pension, c.pension) << c.label;
        EXPECT_EQ(d.relievedPension, c.pension) << c.label;
        EXPECT_EQ(d.health, c.health) << c.label;
        EXPECT_EQ(d.general[0], c.general1) << c.label;
        EXPECT_EQ(d.prd, c.prd) << c.label;
        EXPECT_EQ(d.taxRelief, c.taxRelief) << c.label;
        EXPECT_EQ(d.uscRelief, c.uscRelief) << c.label;
        EXPECT_EQ(d.prsiReliefBoth, c.prsiBoth) << c.label;
        EXPECT_EQ(d.prsiReliefEmployer, c.prsiEmployer) << c.label;
    }
}

// Age 34 at the start of 2025: 20% of 52,000 is 10,400 a year, 200 a week.
TEST(SheetSteps, PrsaReliefIsTheContributionWithinTheAgeLimitToDate) {
    struct Case {
        const char* label;
        const char* certificate;
        int taxWeek;
        Money contribution, priorRelief, allowance, percent;
    };
    // The weekly limit of 200 builds up with the week: week 1 allows 200 less 150 already
    // relieved, 50; week 2 allows 400 less 150, 250 of the 300 paid.
    const Case cases[] = {
        {"within the limit", "1", 1, M("100"), {}, M("100"), M("20")},
        {"limit to date reached", "1", 1, M("100"), M("150"), M("50"), M("20")},
        {"the limit grows with the weeks", "1", 2, M("300"), M("150"), M("250"), M("20")},
        {"no certificate, no relief", "", 1, M("100"), {}, {}, {}},
    };
    for (const Case& c : cases) {
        SheetInput in = WeeklySheet();
        in.run.taxWeek = c.taxWeek;
        in.employee.prsa.prsaCertType = c.certificate;
        in.employee.prsa.annSalary = M("52000");
        in.employee.prsa.dob = Date::fromYmd(1990, 6, 15);
        in.priorPrsaRelief = c.priorRelief;
        StandingDeductions s;
        s.prsaActive = true;
        s.prsaEe = c.contribution;
        s.prsaEr = M("60");
        in.deductions = s;
        const SheetDeductions d = StandingForSheet(in, 0, 0);
        EXPECT_EQ(d.prsaEe, c.contribution) << c.label;
        EXPECT_EQ(d.prsaEr, M("60")) << c.label;
        EXPECT_EQ(d.prsaAllowance, c.allowance) << c.label;
        EXPECT_EQ(d.prsaPercent, c.percent) << c.label;
        // An info record is expected on every row, the one with no certificate included.
        EXPECT_TRUE(PrsaInfoRecord(in, d, 0).has_value()) << c.label;
    }
}

// ---- USC ---------------------------------------------------------------------

TEST(SheetSteps, UscOfTheSheetByBasisAndBand) {
    struct Case {
        const char* label;
        char basis;
        Money taxable, uscRelief, paidToDate;
        bool exempt, contract;
        Money uscGross, usc;
    };
    // A no-USC deduction of 100 leaves 900, so the top band holds 373.42: 1.155 + 5.9116 + 11.2026
    // = 18.27. At the first cut-off, 231 x 0.5% = 1.155 rounds to 1.16. An exempt employee is
    // given back all USC paid to date, here -10.
    const Case cases[] = {
        // 231 x 0.5% + 295.58 x 2% + 473.42 x 3% = 21.2692
        {"three bands", 'C', M("1000"), {}, {}, false, false, M("1000"), M("21.27")},
        {"at the first cut-off", 'C', M("231"), {}, {}, false, false, M("231"), M("1.16")},
        {"a no-USC deduction comes off",
         'C',
         M("1000"),
         M("100"),
         {},
         false,
         false,
         M("900"),
         M("18.27")},
        {"emergency: 8% flat", 'E', M("1000"), {}, {}, false, false, M("1000"), M("80.00")},
        {"exempt gets back what was paid",
         'C',
         M("1000"),
         {},
         M("10"),
         true,
         false,
         M("1000"),
         M("-10.00")},
        {"contract pays none", 'C', M("1000"), {}, {}, false, true, M("0"), M("0")},
        {"no pay", 'C', {}, {}, {}, false, false, M("0"), M("0")},
    };
    for (const Case& c : cases) {
        SheetInput in = WeeklySheet();
        // The exemption is read from the "Y" flag and the contract case from the PRSI flags.
        in.employee.extFmUsc = c.exempt ? "Y" : "N";
        in.employee.prsiFlags.contract = c.contract;
        in.sheet.totals.taxable = c.taxable;
        const SheetContext ctx = MakeSheetContext(in);
        SheetDeductions d;
        d.uscRelief = c.uscRelief;
        YearToDate ytd;
        ytd.uscPaid = c.paidToDate;
        const SheetUsc usc = ComputeSheetUsc(in, ctx, UscFigures(c.basis), d, c.taxable, ytd);
        EXPECT_EQ(usc.uscGross, c.uscGross) << c.label;
        EXPECT_EQ(usc.usc, c.usc) << c.label;
        // The step adds the sheet's USC and USC gross into the year-to-date figures it is given.
        EXPECT_EQ(ytd.uscPaid, c.paidToDate + c.usc) << c.label;
        EXPECT_EQ(ytd.uscGross, c.uscGross) << c.label;
    }
}

// ---- Income tax (PAYE) -----------------------------------------------------

TEST(SheetSteps, PayeOfTheSheetByBasis) {
    // Fields after the label: basis, taxable pay, relief, contract flag, then expected tax, credit
    // used to date, tax to date and emergency week count.
    struct Case {
        const char* label;
        char basis;
        Money taxable, relief;
        bool contract;
        Money tax, creditUsed, taxToDate;
        int emergWk;
    };
    // Week one: 846.16 x 20% + (pay - 846.16) x 40% - 76.92.
    // Cumulative week 10 with 9,000 taxed to date (1,384.63 paid, 692.28
    // credit used): the same 153.85 on another 1,000.
    const Case cases[] = {
        {"week one, both rates",
         'W',
         M("1000"),
         {},
         false,
         M("153.85"),
         M("76.92"),
         M("153.85"),
         2},
        {"week one, at the cut-off",
         'W',
         M("846.16"),
         {},
         false,
         M("92.31"),
         M("76.92"),
         M("92.31"),
         2},
        {"week one, relief off the pay", 'W', M("1000"), M("100"), false, M("113.85"), M("76.92"),
         M("113.85"), 2},
        {"week one, pay under the credit", 'W', M("300"), {}, false, M("0"), M("76.92"), M("0"), 2},
        {"cumulative", 'C', M("1000"), {}, false, M("153.85"), M("769.20"), M("1538.48"), 2},
        {"emergency without a PPSN: 40%",
         'E',
         M("1000"),
         {},
         false,
         M("400.00"),
         M("0"),
         M("400.00"),
         3},
        {"contract", 'W', M("1000"), {}, true, M("0"), M("0"), M("0"), 2},
    };
    for (const Case& c : cases) {
        SheetInput in = WeeklySheet();
        // Every case starts at emergency week 2; only the emergency case moves it, to 3.
        in.employee.emergWk = 2;
        in.employee.prsiFlags.contract = c.contract;
        // A blank PPSN on the emergency basis taxes the whole 1,000 at 40%.
        if (c.basis == 'E') in.employee.rsiNo = "";
        const SheetContext ctx = MakeSheetContext(in);
        PeriodFigures f;
        f.taxBasis = c.basis;
        f.sheetCredit = M("76.92");
        f.sheetCutOff = M("846.16");
        f.cutOffToDate = M("8461.60");
        YearToDate ytd;
        // 9,000 taxed to date with 1,384.63 paid and 692.28 of credit used: after the sheet,
        // credit used is 769.20 and tax to date 1,538.48.
        if (c.basis == 'C') {
            ytd.netTaxable = M("9000");
            ytd.tax = M("1384.63");
            ytd.creditUsed = M("692.28");
        }
        const Money before = ytd.netTaxable;
        // Relief comes off the taxable pay before tax: 900 on week one gives 169.232 + 21.536 -
        // 76.92 = 113.85. Pay of 300 under the credit gives nil tax, yet the whole 76.92 still
        // counts as credit used.
        const SheetPaye r = ComputeSheetPaye(in, ctx, f, {c.taxable, c.taxable}, c.relief, ytd);
        EXPECT_EQ(r.tax.tax, c.tax) << c.label;
        EXPECT_EQ(r.sheetNetTaxable, c.taxable - c.relief) << c.label;
        EXPECT_EQ(r.emergWk, c.emergWk) << c.label;
        EXPECT_EQ(ytd.creditUsed, c.creditUsed) << c.label;
        EXPECT_EQ(ytd.tax, c.taxToDate) << c.label;
        EXPECT_EQ(ytd.netTaxable, before + c.taxable - c.relief) << c.label;
        EXPECT_EQ(ytd.pay, c.taxable) << c.label;
    }
}

// ---- PRSI --------------------------------------------------------------------

TEST(SheetSteps, PrsiOfTheSheetByBand) {
    struct Case {
        const char* label;
        Money gross;
        bool contract;
        const char* prsiClass;
        Money ee, er;
        int weeks;
    };
    // Employee 4.1% throughout; employer 11.15% above 527 and 8.9% at or below it. At 400 the
    // credit is 12 - (400 - 352) / 6 = 4, so 16.40 - 4.00 = 12.40; at 352 the class is A0 and the
    // employee pays nothing.
    const Case cases[] = {
        {"above every limit", M("1000"), false, "A1", M("41.00"), M("111.50"), 1},
        {"at the employer's lower limit", M("527"), false, "AL", M("21.61"), M("46.90"), 1},
        {"credit tapers: 16.40 - 4.00", M("400"), false, "AX", M("12.40"), M("35.60"), 1},
        {"at the nil-rate limit", M("352"), false, "A0", M("0"), M("31.33"), 1},
        {"contract: none, no weeks", M("1000"), true, "", M("0"), M("0"), 0},
    };
    for (const Case& c : cases) {
        SheetInput in = WeeklySheet();
        in.employee.prsiFlags.contract = c.contract;
        const SheetContext ctx = MakeSheetContext(in);
        YearToDate ytd;
        ytd.eePrsi = M("100");
        ytd.erPrsi = M("200");
        const SheetPrsi r = ComputeSheetPrsi(in, ctx, {}, c.gross, ytd);
        EXPECT_EQ(r.prsiClass, c.prsiClass) << c.label;
        EXPECT_EQ(r.eePrsi, c.ee) << c.label;
        EXPECT_EQ(r.erPrsi, c.er) << c.label;
        EXPECT_EQ(r.insWeeks, c.weeks) << c.label;
        // Employee PRSI goes into its own total and both shares into the combined PRSI total.
        EXPECT_EQ(ytd.eePrsi, M("100") + c.ee) << c.label;
        EXPECT_EQ(ytd.prsi, M("300") + c.ee + c.er) << c.label;
    }
}

TEST(SheetSteps, SupplementarySheetInTheMainSheetsClassCountsNoWeeks) {
    SheetInput in = WeeklySheet();
    in.sheet.payNdx = "02";
    in.others.any = in.others.priorPrimary = true;
    in.others.ptClass1 = "A1";
    in.others.ptInsWk1 = 1;
    // The main sheet already took 24.60 and 66.90 on 600 of the period.
    in.others.totals.O_G_EE_PRSI = M("600");
    in.others.erPrsiBasis = M("600");
    in.others.totals.O_EE_PRSI = M("24.60");
    in.others.erPrsi = M("66.90");
    YearToDate ytd;
    // 1,000 in the period: 41.00 and 111.50 less what the main sheet paid.
    const SheetPrsi r = ComputeSheetPrsi(in, MakeSheetContext(in), {}, M("400"), ytd);
    // The supplementary sheet is priced on the period's combined 1,000 less what the main sheet
    // paid, under class "M" with no insurable weeks and no class moves.
    EXPECT_EQ(r.prsiClass, "M");
    EXPECT_EQ(r.insWeeks, 0);
    EXPECT_EQ(r.eePrsi, M("16.40"));
    EXPECT_EQ(r.erPrsi, M("44.60"));
    EXPECT_TRUE(r.classMoves.empty());
}

// ---- Net pay -------------------------------------------------------------------

TEST(SheetSteps, NetAndActualPay) {
    struct Case {
        const char* label;
        Money gross, tax, ee, usc, lineTotal, bik, nonGross, dbNonTax;
        bool chequeDb;
        Money net, actual;
    };
    // Net is gross less tax, employee PRSI and USC: 1,000 - 153.85 - 41 - 21.27 = 783.88. Actual
    // pay then adds non-gross pay and takes off deduction lines, benefit in kind and, when paid by
    // cheque, the non-taxable benefit: 783.88 - 15 = 768.88. A tax of -20 on 100 gives 120.
    const Case cases[] = {
        {"plain",
         M("1000"),
         M("153.85"),
         M("41"),
         M("21.27"),
         {},
         {},
         {},
         {},
         false,
         M("783.88"),
         M("783.88")},
        // 783.88 + 30 - (20 + 60) = 733.88
        {"deductions, benefit, non-gross pay",
         M("1000"),
         M("153.85"),
         M("41"),
         M("21.27"),
         M("60"),
         M("20"),
         M("30"),
         {},
         false,
         M("783.88"),
         M("733.88")},
        {"benefit paid by cheque comes off",
         M("1000"),
         M("153.85"),
         M("41"),
         M("21.27"),
         {},
         {},
         {},
         M("15"),
         true,
         M("783.88"),
         M("768.88")},
        {"a tax refund adds",
         M("100"),
         M("-20"),
         {},
         {},
         {},
         {},
         {},
         {},
         false,
         M("120"),
         M("120")},
        {"nothing", {}, {}, {}, {}, {}, {}, {}, {}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SheetInput in = WeeklySheet();
        in.sheet.totals.bikAmt = c.bik;
        in.sheet.totals.nonGrPay = c.nonGross;
        in.sheet.dbNonTax = c.dbNonTax;
        in.sheet.eekPsChq = c.chequeDb;
        std::vector<SheetDeductionLine> lines;
        // A deduction line is added only when the case has a non-zero total.
        if (!c.lineTotal.isZero()) {
            SheetDeductionLine line;
            line.amount = c.lineTotal;
            lines.push_back(line);
        }
        SheetDeductions d;
        // The employer PRSA of 5 is carried into the year-to-date totals on every case.
        d.prsaEr = M("5");
        YearToDate ytd;
        const SheetNet r = ComputeSheetNet(in, d, c.gross, c.tax, c.ee, c.usc, M("0"), lines, ytd);
        EXPECT_EQ(r.netPay, c.net) << c.label;
        EXPECT_EQ(r.actualPay, c.actual) << c.label;
        EXPECT_EQ(ytd.net, c.net) << c.label;
        EXPECT_EQ(ytd.actualPay, c.actual) << c.label;
        EXPECT_EQ(ytd.erPrsa, M("5")) << c.label;
        EXPECT_EQ(ytd.dbNonTax, c.dbNonTax) << c.label;
    }
}
