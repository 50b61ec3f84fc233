// The preview of calculated pay against the calculation routines, the
// employee PRSI rate by pay date, and the preview's own rules.
#include "payrun/pay_preview.h"

#include <gtest/gtest.h>

#include "calc/calc_routines.h"
#include "common/test_values.h"
#include "payrun/period_processing_fixture.h"
#include "payrun/timesheet_store.h"

using namespace tv;

namespace {

using tvtest::M;

// A cumulative-basis employee of the demonstration kind with pay to date.
PreviewEmployee Employee() {
    PreviewEmployee e;
    e.empNo = 1;
    e.taxBasis = "C";
    e.aTaxCredit = M("4000");
    e.aCutOff1 = M("44000");
    e.aUscCutOff = {M("12012"), M("27382"), M("70044")};
    e.uscRatePercent = {M("0.5"), M("2"), M("3"), M("8")};
    e.lastProc = 1;
    e.cumNetTxlPay = M("9000");
    e.cumTax = M("900");
    e.cumGsLevy = M("9000");
    e.cumUscPaid = M("150");
    return e;
}

PreviewInput Input(int interval, int week, int month, Date payDate, const char* taxable) {
    PreviewInput in;
    in.run = {interval, week, month, payDate, false};
    in.employee = Employee();
    in.sheet.totals.taxable = M(taxable);
    in.sheet.totals.grossPay = M(taxable);
    return in;
}

// The sheet computed straight from the routines, for an employee on the
// cumulative basis without deductions, holidays or history other than the
// cumulative figures.
PreviewResult ByRoutines(const PreviewInput& in) {
    const PreviewEmployee& e = in.employee;
    const std::string letter = in.run.interval == 0 ? "W" : in.run.interval == 1 ? "F" : "M";
    const std::int64_t periods = in.run.interval == 0 ? 52 : in.run.interval == 1 ? 26 : 12;
    const int week = in.run.taxWeek, month = in.run.taxMonth;
    const std::string basis = EffectiveTaxBasis("C", letter, week);
    const bool week53 = in.run.interval != 2 && week == 53;
    const Money taxable = in.sheet.totals.taxable;
    PreviewResult r;
    Money tp, tx, ug, up;
    if (basis == "C") {
        tp = e.cumNetTxlPay;
        tx = e.cumTax;
        ug = e.cumGsLevy;
        up = e.cumUscPaid;
    }
    r.tax = CalcIncomeTaxForPeriod(basis, kStandardTaxRate, kHigherTaxRate, tx,
                                   EmergencyCutOffToDate(week, month, 0, basis, letter, 0,
                                                         RoundUpToCent(e.aCutOff1 / periods)),
                                   CreditOrCutOffToDate(week, month, 0, basis, letter, 0,
                                                        RoundUpToCent(e.aTaxCredit / periods)),
                                   tp + taxable);
    const std::string usc = week53 && e.uscW53 ? basis : "C";
    const int n = CapPeriodNumber(week, month, 0, letter) - (week53 ? 1 : 0);
    std::array<Money, 3> cut{};
    for (std::size_t i = 0; i < 3; ++i)
        cut[i] = AmountToDateForBasis(n, 0, usc, RoundUpToCent(e.aUscCutOff[i] / periods));
    if (usc == "C")
        r.usc = CalcUscForPeriod(M("0.08"), M("0.03"), M("0.02"), M("0.005"), cut[2], cut[1],
                                 cut[0], up, ug + taxable);
    else
        r.usc = CalcUscForPeriod(M("0.08"), M("0.03"), M("0.02"), M("0.005"), cut[2], cut[1],
                                 cut[0], Money(), taxable);
    r.eePrsi = CalcEmployeePrsi(in.run.interval, 0, false, taxable, false,
                                in.run.payDate >= Date::fromYmd(2025, 10, 1));
    r.netPay = taxable - (r.tax + r.usc + r.eePrsi);
    r.actualPay = r.netPay;
    return r;
}

TEST(PayPreview, AgreesToTheCentWithTheCalculationRoutines) {
    struct Case {
        const char* label;
        int interval, week, month;
        Date payDate;
        const char* taxable;
        bool uscW53 = false;
    };
    const Case cases[] = {
        {"weekly before October", 0, 10, 3, Date::fromYmd(2025, 3, 7), "780"},
        {"weekly after October", 0, 41, 10, Date::fromYmd(2025, 10, 10), "780"},
        {"weekly low pay with PRSI credit", 0, 20, 5, Date::fromYmd(2025, 5, 16), "380"},
        {"fortnightly before October", 1, 18, 5, Date::fromYmd(2025, 5, 2), "1650.40"},
        {"fortnightly after October", 1, 42, 10, Date::fromYmd(2025, 10, 17), "1650.40"},
        {"monthly before October", 2, 39, 9, Date::fromYmd(2025, 9, 26), "4250"},
        {"monthly after October", 2, 44, 10, Date::fromYmd(2025, 10, 31), "4250"},
        {"week 53 on the week-one basis", 0, 53, 12, Date::fromYmd(2025, 12, 31), "780"},
        {"week 53 with its USC cut-offs", 0, 53, 12, Date::fromYmd(2025, 12, 31), "780", true},
    };
    for (const Case& c : cases) {
        const int interval = c.interval;
        PreviewInput in = Input(interval, c.week, c.month, c.payDate, c.taxable);
        in.employee.uscW53 = c.uscW53;
        const PreviewResult got = PreviewCalculatedPay(in);
        const PreviewResult want = ByRoutines(in);
        EXPECT_EQ(got.tax, want.tax) << c.label;
        EXPECT_EQ(got.usc, want.usc) << c.label;
        EXPECT_EQ(got.eePrsi, want.eePrsi) << c.label;
        EXPECT_EQ(RoundToNearestCent(got.netPay), RoundToNearestCent(want.netPay)) << c.label;
        EXPECT_EQ(got.actualPay, want.actualPay) << c.label;
        EXPECT_FALSE(got.netPay.isZero()) << c.label;
    }
}

TEST(PayPreview, EmployeePrsiIs41PercentBeforeOctober2025And42From) {
    // 500 a week is above the credit ceiling: the whole of it is charged.
    PreviewInput in = Input(0, 38, 9, Date::fromYmd(2025, 9, 19), "500");
    EXPECT_EQ(PreviewCalculatedPay(in).eePrsi, M("20.50"));
    in.run = {0, 39, 9, Date::fromYmd(2025, 9, 30), false};
    EXPECT_EQ(PreviewCalculatedPay(in).eePrsi, M("20.50")) << "the day before the change";
    in.run = {0, 40, 10, Date::fromYmd(2025, 10, 1), false};
    EXPECT_EQ(PreviewCalculatedPay(in).eePrsi, M("21.00"));
}

// A year that holds only an adjustment (sent before any period was paid,
// so no week is paid yet) is the year the first sheet is shown on: week 1
// with 250.00 of taxable pay already to date is taxed on 870.00, 23.84 of
// it above the cut-off of 846.16.  An earlier employment not yet
// taken comes on top of it on a first week after week 1.
TEST(PayPreview, AYearWithOnlyAnAdjustmentIsTheYearTheFirstSheetStartsFrom) {
    PreviewInput in = Input(0, 1, 1, Date::fromYmd(2025, 1, 3), "620");
    in.employee.lastProc = 0;
    in.employee.cumNetTxlPay = M("250");
    in.employee.cumTax = M("0");
    in.employee.cumGsLevy = M("250");
    in.employee.cumUscPaid = M("0");
    // 846.16 at 20%, 23.84 at 40%, less the week's credit of 76.93.
    EXPECT_EQ(PreviewCalculatedPay(in).tax, M("101.84"));
    const PreviewResult asPaid = ByRoutines(in);
    EXPECT_EQ(PreviewCalculatedPay(in).tax, asPaid.tax);
    EXPECT_EQ(PreviewCalculatedPay(in).usc, asPaid.usc);

    in.run = {0, 10, 3, Date::fromYmd(2025, 3, 7), false};
    in.history = PreviewEmploymentHistory{M("5000"), M("600"), M("90"), M("5000"), M("0")};
    PreviewInput withoutYear = in;
    withoutYear.employee.cumNetTxlPay = M("0");
    withoutYear.employee.cumGsLevy = M("0");
    EXPECT_GT(PreviewCalculatedPay(in).tax, PreviewCalculatedPay(withoutYear).tax);
}

// Under an exclusion order the preview shows no income tax or USC, and the
// same PRSI as without it.
TEST(PayPreview, AnExclusionOrderShowsNoTaxOrUsc) {
    PreviewInput in = Input(0, 10, 3, Date::fromYmd(2025, 3, 7), "1800");
    const PreviewResult usual = PreviewCalculatedPay(in);
    ASSERT_FALSE(usual.tax.isZero());
    ASSERT_FALSE(usual.usc.isZero());
    in.employee.exclusionOrder = true;
    const PreviewResult got = PreviewCalculatedPay(in);
    EXPECT_EQ(got.tax, Money());
    EXPECT_EQ(got.usc, Money());
    EXPECT_EQ(got.eePrsi, usual.eePrsi);
    EXPECT_EQ(got.netPay, M("1800") - usual.eePrsi);

    // The order is read from the employee's row.
    tvtest::DemoPayRun demo;
    tvtest::InAction([&] {
        auto e = demo.employee(1);
        e.edit();
        e.setString("EXL_ORD", "Y");
        e.post();
    });
    StoredSheet sheet;
    sheet.week = 10;
    sheet.empNo = 1;
    sheet.payNdx = "01";
    sheet.totals.taxable = sheet.totals.grossPay = M("1800");
    const PreviewInput read =
        PreviewInputOf(demo.db(), PreviewRun{0, 10, 3, Date::fromYmd(2025, 3, 7)}, 1, sheet);
    EXPECT_TRUE(read.employee.exclusionOrder);
    EXPECT_EQ(PreviewCalculatedPay(read).tax, Money());
}

TEST(PayPreview, StandingDeductionsOnTheMainSheetOnly) {
    PreviewInput in = Input(0, 10, 3, Date::fromYmd(2025, 3, 7), "800");
    PreviewDeductions d;
    d.pension = M("50");
    d.penActive = true;
    d.penNoTax = true;
    in.deductions = d;
    in.sheet.totals.bikAmt = M("20");
    in.sheet.dbNonTax = M("100");
    in.sheet.eekpschq = true;
    in.sheet.totals.nonGrPay = M("100");

    in.sheet.holidayPeriods = 2;
    const PreviewResult holidays = PreviewCalculatedPay(in);
    EXPECT_EQ(holidays.deductions, M("150") + M("20") + M("100"))
        << "a pension of 50 with two holiday periods deducts 150";

    in.sheet.holidayPeriods = 0;
    in.sheet.mainSheet = false;
    const PreviewResult supplementary = PreviewCalculatedPay(in);
    EXPECT_EQ(supplementary.deductions, M("120")) << "BIK and the kept cheque only";
    EXPECT_EQ(supplementary.actualPay, supplementary.netPay - M("120") + M("100"));
}

TEST(PayPreview, BasisRules) {
    // Emergency without a PPSN: 40% on all taxable pay.
    PreviewInput in = Input(0, 10, 3, Date::fromYmd(2025, 3, 7), "500");
    in.employee.taxBasis = "E";
    in.employee.ppsnBlank = true;
    EXPECT_EQ(PreviewCalculatedPay(in).tax, M("200"));
    // USC-exempt on emergency still pays 8%.
    in.employee.extFmUsc = true;
    EXPECT_EQ(PreviewCalculatedPay(in).usc, M("40"));
    // USC-exempt on the cumulative basis with USC paid gets it back.
    in = Input(0, 10, 3, Date::fromYmd(2025, 3, 7), "500");
    in.employee.extFmUsc = true;
    EXPECT_EQ(PreviewCalculatedPay(in).usc, M("-150"));
    // Week 53 on the week-one basis without the choice: no cut-offs.
    in = Input(0, 53, 12, Date::fromYmd(2025, 12, 31), "1000");
    in.employee.taxBasis = "W";
    EXPECT_EQ(PreviewCalculatedPay(in).usc, M("80"));
    // A net-to-gross sheet previews nothing.
    in.sheet.netToGross = true;
    const PreviewResult n2g = PreviewCalculatedPay(in);
    EXPECT_TRUE(n2g.netPay.isZero() && n2g.actualPay.isZero());
}

// A net-to-gross sheet previews no net, but tells whether the net wanted is
// below what a taxable pay of 0 pays back: the tax and USC overpaid to date
// (2,000.00 of tax on 9,000 by week 10), which processing would refuse.
TEST(PayPreview, NetToGrossSheetBelowTheRefundDue) {
    PreviewInput none = Input(0, 10, 3, Date::fromYmd(2025, 3, 7), "0");
    none.employee.cumTax = M("2000");
    const Money refund = PreviewCalculatedPay(none).netPay;
    ASSERT_GT(refund, M("100"));
    for (const Money wanted : {M("100"), refund, refund + M("50")}) {
        PreviewInput in = none;
        in.sheet.netToGross = true;
        in.sheet.totals.taxable = wanted;
        in.sheet.totals.grossPay = wanted;
        const PreviewResult r = PreviewCalculatedPay(in);
        EXPECT_TRUE(r.netPay.isZero() && r.actualPay.isZero());
        EXPECT_EQ(r.netAtNoPay, refund);
        EXPECT_EQ(r.netBelowRefund, wanted < refund) << wanted.toString(2);
    }
}

}  // namespace
