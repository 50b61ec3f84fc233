// Whole periods through the gross-to-net engine against figures worked out
// by hand from the 2025 rates: income tax 20% / 40% with a single person's
// credit of 4,000 and cut-off of 44,000; USC 0.5% / 2% / 3% / 8% with the
// cut-offs 12,012, 27,382 and 70,044; PRSI class A with the credit between
// 352 and 424 a week, 4.1% before and 4.2% from 1 October 2025.
//
// Weekly period values: credit 76.93, cut-off 846.16, USC cut-offs 231.00,
// 526.58, 1,347.00.  Fortnightly: 153.85, 1,692.31, 462.00, 1,053.16,
// 2,694.00.  Monthly: 333.34, 3,666.67, 1,001.00, 2,281.84, 5,837.00.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "calc/sheet_computation.h"
#include "common/test_values.h"
namespace tv {
inline void PrintTo(const Money& m, std::ostream* os) {
    *os << m.toString(4);
}
}  // namespace tv

namespace {

using tv::Date;
using tv::Money;

using tvtest::M;

tv::EmployeeSnapshot Single(const char* basis) {
    tv::EmployeeSnapshot e;
    e.empNo = 7;
    e.firstName = "Test";
    e.lastName = "Employee";
    e.taxBasis = basis;
    e.rsiNo = "1234567T";
    e.extPrsi = "N";
    e.extFmUsc = "N";
    e.uscW53 = "N";
    e.aTaxCredit = M("4000");
    e.aCutOff1 = M("44000");
    e.aUscCutOff = {M("12012"), M("27382"), M("70044")};
    e.uscRates = {M("0.5"), M("2"), M("3"), M("8")};
    e.prsa.dob = Date::fromYmd(1985, 5, 5);
    e.prsa.startDate = Date::fromYmd(2020, 1, 6);
    return e;
}

tv::SheetSnapshot Pay(const char* taxable, const char* payNdx = "01") {
    tv::SheetSnapshot s;
    s.empNo = 7;
    s.payNdx = payNdx;
    s.totals.taxable = M(taxable);
    s.totals.grossPay = M(taxable);
    return s;
}

// Carries what the writer would store on the employee into the next period.
void Carry(tv::EmployeeSnapshot& e, const tv::SheetResult& r) {
    e.ytd = r.ytd;
    e.taxBasis = r.employee.taxBasis;
    e.lastPsn = r.employee.lastPsn;
    e.emergWk = r.employee.emergWk;
    e.lastProc = r.employee.lastProc;
    e.insWeeks = r.employee.insWeeks;
}

// The other-sheet totals a processed sheet leaves for a later sheet of the
// same period.
tv::OtherSheets OthersFrom(const tv::SheetResult& r) {
    tv::OtherSheets o;
    o.any = true;
    o.totals.O_G_TxlPay = r.payment.netTaxablePay;
    o.totals.O_TaxPaid = r.tax;
    o.totals.O_G_USC = r.payment.uscGross;
    o.totals.O_USC_Pd = r.usc;
    o.totals.O_G_EE_PRSI = r.payment.eePrsiBasis;
    o.totals.O_EE_PRSI = r.eePrsi;
    o.erPrsiBasis = r.payment.erPrsiBasis;
    o.erPrsi = r.erPrsi;
    o.grossPay = r.payment.grossPay;
    o.priorPrimary = r.payment.payNdx == "01";
    o.ptClass1 = r.payment.prsiClass;
    o.ptInsWk1 = r.payment.insWeeks;
    o.ptTaxBasis = r.payment.taxBasis[0];
    return o;
}

tv::PayRun Weekly(int week, Date payDate = Date::fromYmd(2025, 3, 7)) {
    return tv::PayRun{0, week, 1, payDate};
}

struct Expected {
    const char* tax;
    const char* usc;
    const char* eePrsi;
    const char* erPrsi;
    const char* net;
    const char* prsiClass;
};

struct Period {
    tv::PayRun run;
    tv::SheetSnapshot sheet;
    Expected expected;
};

struct Scenario {
    const char* name;
    tv::EmployeeSnapshot employee;
    std::vector<Period> periods;
    // Adjusts the input of a period (deductions, other sheets) before it runs.
    std::function<void(tv::SheetInput&, std::size_t period,
                       const std::vector<tv::SheetResult>& done)>
        adjust;
};

std::vector<Scenario> Scenarios() {
    std::vector<Scenario> s;
    s.push_back({"cumulative basis over three weeks",
                 Single("C"),
                 {{Weekly(1), Pay("1000"), {"153.84", "21.27", "41.00", "111.50", "783.89", "A1"}},
                  {Weekly(2), Pay("1000"), {"153.84", "21.27", "41.00", "111.50", "783.89", "A1"}},
                  {Weekly(3), Pay("1000"), {"153.83", "21.27", "41.00", "111.50", "783.90", "A1"}}},
                 {}});
    s.push_back({"week-one basis ignores the figures to date",
                 Single("W"),
                 {{Weekly(3), Pay("600"), {"43.07", "9.27", "24.60", "66.90", "523.06", "A1"}}},
                 [](tv::SheetInput& in, std::size_t, const auto&) {
                     in.employee.lastProc = 2;
                     in.employee.ytd.tax = M("500");
                     in.employee.ytd.netTaxable = M("9000");
                 }});
    {
        Scenario e{"emergency weeks 1-5 with a PPSN", Single("E"), {}, {}};
        for (int w = 1; w <= 4; ++w)
            e.periods.push_back(
                {Weekly(w), Pay("1000"), {"230.77", "80.00", "41.00", "111.50", "648.23", "A1"}});
        e.periods.push_back(
            {Weekly(5), Pay("1000"), {"400.00", "80.00", "41.00", "111.50", "479.00", "A1"}});
        s.push_back(e);
        Scenario n{"emergency weeks 1-5 without a PPSN", Single("E"), {}, {}};
        n.employee.rsiNo = "";
        for (int w = 1; w <= 5; ++w)
            n.periods.push_back(
                {Weekly(w), Pay("1000"), {"400.00", "80.00", "41.00", "111.50", "479.00", "A1"}});
        s.push_back(n);
        Scenario b{"blank basis is the emergency basis", Single(""), {}, {}};
        b.periods.push_back(
            {Weekly(1), Pay("1000"), {"230.77", "80.00", "41.00", "111.50", "648.23", "A1"}});
        s.push_back(b);
    }
    s.push_back({"a refund on the cumulative basis",
                 Single("C"),
                 {{Weekly(1), Pay("1000"), {"153.84", "21.27", "41.00", "111.50", "783.89", "A1"}},
                  {Weekly(2), Pay("0"), {"-107.70", "-8.20", "0.00", "0.00", "115.90", "M"}}},
                 {}});
    s.push_back({"a supplementary sheet pays the difference and counts no weeks",
                 Single("C"),
                 {{Weekly(1), Pay("1000"), {"153.84", "21.27", "41.00", "111.50", "783.89", "A1"}},
                  {Weekly(1), Pay("200", "02"), {"80.00", "6.00", "8.20", "22.30", "105.80", "M"}}},
                 [](tv::SheetInput& in, std::size_t period, const auto& done) {
                     if (period == 1) in.others = OthersFrom(done[0]);
                 }});
    {
        // Two holiday periods: three weeks of credit, cut-off, USC bands,
        // PRSI thresholds; the pension of 50 is taken three times and
        // relieves tax only.
        tv::SheetSnapshot sheet = Pay("3000");
        sheet.inclHols = true;
        sheet.holPers = 2;
        s.push_back({"a pension deduction with two holiday periods",
                     Single("C"),
                     {{Weekly(1), sheet, {"401.51", "63.81", "123.00", "334.50", "2411.68", "A1"}}},
                     [](tv::SheetInput& in, std::size_t, const auto&) {
                         tv::StandingDeductions d;
                         d.pension = M("50");
                         d.penActive = true;
                         d.penNoTax = true;
                         d.penDesc = "Pension";
                         d.erPenCont = M("25");
                         d.general[0] = {M("20"), true, false, false, false, "Union", "", "", {}};
                         in.deductions = d;
                     }});
    }
    {
        // Aged 25 on 5 January 2025 with earnings of 26,000: a limit of 15%,
        // 3,900 a year, 75.00 a week; a contribution of 100 relieves 75.
        tv::EmployeeSnapshot e = Single("C");
        e.prsa.dob = Date::fromYmd(1999, 6, 1);
        e.prsa.annSalary = M("26000");
        e.prsa.prsaCertType = "1";
        s.push_back(
            {"a PRSA contribution over the age-related limit",
             e,
             {{Weekly(1), Pay("1000"), {"123.84", "21.27", "41.00", "111.50", "813.89", "A1"}}},
             [](tv::SheetInput& in, std::size_t, const auto&) {
                 tv::StandingDeductions d;
                 d.prsaActive = true;
                 d.prsaEe = M("100");
                 in.deductions = d;
                 in.employee.prsa.prsaActive = true;
             }});
    }
    // In the credit zone: 400 a week is class AX with a credit of
    // 12 - (400 - 352) / 6 = 4.00.
    s.push_back({"PRSI before 1 October 2025",
                 Single("W"),
                 {{Weekly(39, Date::fromYmd(2025, 9, 26)),
                   Pay("400"),
                   {"3.07", "4.54", "12.40", "35.60", "379.99", "AX"}}},
                 {}});
    s.push_back({"PRSI from 1 October 2025",
                 Single("W"),
                 {{Weekly(40, Date::fromYmd(2025, 10, 3)),
                   Pay("400"),
                   {"3.07", "4.54", "12.80", "36.00", "379.59", "AX"}}},
                 {}});
    // After 52 weeks of 1,000 (USC paid 1,106.00 on 52,000): week 53 is
    // taxed on the week-one basis and USC runs on with 52 weeks of bands.
    s.push_back({"week 53",
                 Single("C"),
                 {{Weekly(53, Date::fromYmd(2025, 12, 31)),
                   Pay("1000"),
                   {"153.84", "30.00", "42.00", "112.50", "774.16", "A1"}}},
                 [](tv::SheetInput& in, std::size_t, const auto&) {
                     in.employee.lastProc = 52;
                     in.employee.ytd.uscGross = M("52000");
                     in.employee.ytd.uscPaid = M("1106.00");
                 }});
    s.push_back({"fortnightly",
                 Single("C"),
                 {{tv::PayRun{1, 2, 1, Date::fromYmd(2025, 1, 10)},
                   Pay("2000"),
                   {"307.69", "42.54", "82.00", "223.00", "1567.77", "A1"}}},
                 {}});
    s.push_back({"monthly",
                 Single("C"),
                 {{tv::PayRun{2, 4, 1, Date::fromYmd(2025, 1, 28)},
                   Pay("4000"),
                   {"533.33", "82.17", "164.00", "446.00", "3220.50", "A1"}}},
                 {}});
    return s;
}

TEST(PayEngineScenarios, WholePeriodsMatchHandCheckedFigures) {
    for (const Scenario& sc : Scenarios()) {
        SCOPED_TRACE(sc.name);
        tv::EmployeeSnapshot employee = sc.employee;
        std::vector<tv::SheetResult> done;
        for (std::size_t i = 0; i < sc.periods.size(); ++i) {
            const Period& p = sc.periods[i];
            SCOPED_TRACE("period " + std::to_string(i + 1));
            tv::SheetInput in;
            in.run = p.run;
            in.employee = employee;
            in.sheet = p.sheet;
            if (sc.adjust) sc.adjust(in, i, done);
            const tv::SheetResult r = tv::ComputeSheet(in);
            EXPECT_EQ(r.tax, M(p.expected.tax));
            EXPECT_EQ(r.usc, M(p.expected.usc));
            EXPECT_EQ(r.eePrsi, M(p.expected.eePrsi));
            EXPECT_EQ(r.erPrsi, M(p.expected.erPrsi));
            EXPECT_EQ(r.netPay, M(p.expected.net));
            EXPECT_EQ(r.payment.prsiClass, p.expected.prsiClass);
            Carry(employee, r);
            done.push_back(r);
        }
    }
}

TEST(PayEngineScenarios, CumulativeFiguresToDateAddUp) {
    tv::EmployeeSnapshot e = Single("C");
    tv::SheetResult r;
    for (int w = 1; w <= 3; ++w) {
        tv::SheetInput in{Weekly(w), e, {}, Pay("1000"), {}, {}, {}, {}, {}};
        r = tv::ComputeSheet(in);
        Carry(e, r);
    }
    EXPECT_EQ(r.ytd.tax, M("461.51"));
    EXPECT_EQ(r.ytd.uscPaid, M("63.81"));
    EXPECT_EQ(r.ytd.eePrsi, M("123.00"));
    EXPECT_EQ(r.ytd.creditUsed, M("230.79"));
    EXPECT_EQ(r.ytd.cutOffUsed, M("2538.48"));
    EXPECT_EQ(r.ytd.pay, M("3000"));
    EXPECT_EQ(r.ytd.net, M("2351.68"));
    EXPECT_EQ(r.payment.creditToDate, M("230.79"));
    EXPECT_EQ(r.payment.taxToDate, M("461.51"));
    EXPECT_EQ(r.employee.lastProc, 3);
    EXPECT_EQ(r.employee.insWeeks, 3);
    EXPECT_EQ(r.employee.lastPsn, 3);
    EXPECT_EQ(r.payment.submitCfm, "N");
}

TEST(PayEngineScenarios, HolidayPensionRecordsThreeWeeksAndItsLines) {
    tv::SheetInput in;
    in.run = Weekly(1);
    in.employee = Single("C");
    in.sheet = Pay("3000");
    in.sheet.inclHols = true;
    in.sheet.holPers = 2;
    tv::StandingDeductions d;
    d.pension = M("50");
    d.penActive = d.penNoTax = true;
    d.erPenCont = M("25");
    d.general[0] = {M("20"), true, false, false, false, "Union", "", "", {}};
    in.deductions = d;
    const tv::SheetResult r = tv::ComputeSheet(in);
    EXPECT_EQ(r.payment.pension, M("150"));
    EXPECT_EQ(r.payment.general[0], M("20"));
    EXPECT_EQ(r.payment.insWeeks, 3);
    EXPECT_EQ(r.employee.lastProc, 3);
    EXPECT_EQ(r.actualPay, M("2241.68"));  // 2,411.68 less 150 and 20
    ASSERT_EQ(r.deductionLines.size(), 2u);
    EXPECT_EQ(r.deductionLines[0].type, "P");
    EXPECT_EQ(r.deductionLines[0].erCont, M("75"));
    EXPECT_EQ(r.deductionLines[1].type, "1");
    EXPECT_EQ(r.deductionLines[1].amount, M("20"));
    ASSERT_EQ(r.classMoves.size(), 1u);
    EXPECT_EQ(r.classMoves[0], (tv::ClassMove{"A1", 3}));
}

TEST(PayEngineScenarios, PrsaAllowanceIsRecordedWithItsPercentage) {
    tv::SheetInput in;
    in.run = Weekly(1);
    in.employee = Single("C");
    in.employee.prsa.dob = Date::fromYmd(1999, 6, 1);
    in.employee.prsa.annSalary = M("26000");
    in.employee.prsa.prsaCertType = "1";
    in.employee.prsa.prsaActive = true;
    in.sheet = Pay("1000");
    tv::StandingDeductions d;
    d.prsaActive = true;
    d.prsaEe = M("100");
    d.prsaEr = M("30");
    in.deductions = d;
    const tv::SheetResult r = tv::ComputeSheet(in);
    ASSERT_TRUE(r.prsaInfo.has_value());
    EXPECT_EQ(r.prsaInfo->allowance, M("75"));
    EXPECT_EQ(r.prsaInfo->prsaEe, M("100"));
    EXPECT_EQ(r.prsaInfo->percent, M("15"));
    EXPECT_EQ(r.payment.taxRelief, M("75"));
    EXPECT_EQ(r.actualPay, M("713.89"));
    EXPECT_EQ(r.ytd.erPrsa, M("30"));
}

// A previous employment's pay joins taxable and net taxable pay to date
// without wiping the pension relief already in them (9,000 paid, 450 of it
// relieved, then a P45 of 5,000 with 1,200 tax): net taxable to date 8,550
// + 5,000 + 1,000; tax = 8,461.60 x 20% + 6,088.40 x 40% - 769.30 - 2,200.
TEST(PayEngineScenarios, PreviousEmploymentPayIsAddedToTheTaxableFigures) {
    tv::SheetInput in;
    in.run = Weekly(10);
    in.employee = Single("C");
    in.employee.lastProc = 9;
    in.employee.ytd.pay = M("9000");
    in.employee.ytd.taxable = M("9000");
    in.employee.ytd.netTaxable = M("8550");
    in.employee.ytd.nonTax = M("450");
    in.employee.ytd.tax = M("1000");
    in.employee.ytd.creditUsed = M("692.37");
    in.employee.ytd.cutOffUsed = M("7615.44");
    in.sheet = Pay("1000");
    in.previousEmployments = {{12, M("5000"), M("1200"), M("0"), M("0")}};
    const tv::SheetResult r = tv::ComputeSheet(in);
    EXPECT_EQ(r.ytd.netTaxable, M("14550"));
    EXPECT_EQ(r.ytd.taxable, M("15000"));
    EXPECT_EQ(r.ytd.pay, M("15000"));
    EXPECT_EQ(r.tax, M("1158.38"));
    EXPECT_EQ(r.ytd.tax, M("3358.38"));
    EXPECT_EQ(r.previousEmploymentsUsed, std::vector<std::uint32_t>{12});
}

// Week 4 on the emergency basis: the main sheet takes the last week of the
// cut-off; a supplementary sheet of the same week still belongs to it, so
// 1,200 together is taxed 846.16 at 20% and the rest at 40%, less the
// 230.77 the main sheet paid.
TEST(PayEngineScenarios, SupplementarySheetKeepsItsMainSheetsEmergencyWeek) {
    tv::EmployeeSnapshot e = Single("E");
    e.emergWk = 3;
    e.lastProc = 3;
    tv::SheetInput main{Weekly(4), e, {}, Pay("1000"), {}, {}, {}, {}, {}};
    const tv::SheetResult first = tv::ComputeSheet(main);
    EXPECT_EQ(first.tax, M("230.77"));
    EXPECT_EQ(first.employee.emergWk, 4);
    Carry(e, first);
    tv::SheetInput supp{Weekly(4), e, {}, Pay("200", "02"), OthersFrom(first), {}, {}, {}, {}};
    const tv::SheetResult second = tv::ComputeSheet(supp);
    EXPECT_EQ(second.tax, M("80.00"));
    EXPECT_EQ(second.employee.emergWk, 4);
}

// Emergency basis with one holiday period: two periods of cut-off, as the
// preview gives (2,000: 1,692.32 at 20%, 307.68 at 40%).
TEST(PayEngineScenarios, EmergencyCutOffCoversHolidayPeriods) {
    tv::SheetInput in{Weekly(1), Single("E"), {}, Pay("2000"), {}, {}, {}, {}, {}};
    in.sheet.inclHols = true;
    in.sheet.holPers = 1;
    const tv::SheetResult r = tv::ComputeSheet(in);
    EXPECT_EQ(r.tax, M("461.54"));
    EXPECT_EQ(r.payment.sheetCutOff, M("1692.32"));
}

TEST(PayEngineScenarios, SupplementarySheetCarriesNoStandingDeductions) {
    tv::EmployeeSnapshot e = Single("C");
    e.lptAmt = M("520");
    tv::StandingDeductions d;
    d.pension = M("50");
    d.penActive = d.penNoTax = true;
    tv::SheetInput main{Weekly(1), e, d, Pay("1000"), {}, {}, {}, {}, {}};
    const tv::SheetResult first = tv::ComputeSheet(main);
    EXPECT_EQ(first.payment.lpt, M("10.00"));
    EXPECT_EQ(first.deductionLines.size(), 2u);  // pension and LPT
    Carry(e, first);
    tv::SheetInput supp{Weekly(1), e, d, Pay("100", "02"), OthersFrom(first), {}, {}, {}, {}};
    const tv::SheetResult second = tv::ComputeSheet(supp);
    EXPECT_TRUE(second.deductionLines.empty());
    EXPECT_EQ(second.payment.pension, Money());
    EXPECT_EQ(second.payment.lpt, Money());
}

TEST(PayEngineScenarios, ContractEmployeePaysNoTaxOrPrsi) {
    tv::EmployeeSnapshot e = Single("C");
    e.prsiFlags.contract = true;
    tv::SheetInput in{Weekly(1), e, {}, Pay("1000"), {}, {}, {}, {}, {}};
    const tv::SheetResult r = tv::ComputeSheet(in);
    EXPECT_EQ(r.tax, Money());
    EXPECT_EQ(r.usc, Money());
    EXPECT_EQ(r.eePrsi, Money());
    EXPECT_EQ(r.payment.prsiClass, "");
    EXPECT_EQ(r.payment.insWeeks, 0);
    EXPECT_EQ(r.ytd.tax, Money());
    EXPECT_EQ(r.ytd.creditUsed, Money());
    EXPECT_EQ(r.payment.submitCfm, "X");
}

// An exclusion order (EXL_ORD "Y") stops income tax and USC on every basis,
// refunds included, while PRSI, its class and weeks and the sheet's USC
// gross are those of the same employee without the order; the figures to
// date keep the tax and USC paid, and the pay taxed, before the sheet.
TEST(PayEngineScenarios, ExclusionOrderTakesNoTaxOrUscButPrsiAsUsual) {
    struct Case {
        const char* label;
        const char* basis;
        const char* pay;
        Money taxToDate, uscToDate;  // with a week processed before
    };
    const Case cases[] = {
        {"cumulative", "C", "1800", {}, {}},
        {"week one", "W", "1800", {}, {}},
        {"emergency", "E", "1800", {}, {}},
        {"a cumulative refund week", "C", "100", M("473.84"), M("67.92")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        tv::EmployeeSnapshot e = Single(c.basis);
        const int week = c.taxToDate.isZero() ? 1 : 2;
        if (week == 2) {
            e.lastProc = 1;
            e.ytd.pay = e.ytd.taxable = e.ytd.netTaxable = e.ytd.uscGross = M("1800");
            e.ytd.tax = c.taxToDate;
            e.ytd.uscPaid = c.uscToDate;
            e.ytd.creditUsed = M("76.93");
            e.ytd.cutOffUsed = M("846.16");
        }
        tv::SheetInput in{Weekly(week), e, {}, Pay(c.pay), {}, {}, {}, {}, {}};
        const tv::SheetResult usual = tv::ComputeSheet(in);
        ASSERT_FALSE(usual.tax.isZero());  // the case has tax to stop
        in.employee.exlOrd = "Y";
        const tv::SheetResult r = tv::ComputeSheet(in);
        EXPECT_EQ(r.tax, Money());
        EXPECT_EQ(r.usc, Money());
        EXPECT_EQ(r.payment.standardRateTax, Money());
        EXPECT_EQ(r.payment.higherRateTax, Money());
        EXPECT_EQ(r.ytd.tax, c.taxToDate);
        EXPECT_EQ(r.ytd.uscPaid, c.uscToDate);
        EXPECT_EQ(r.payment.uscGross, usual.payment.uscGross);
        EXPECT_EQ(r.payment.netTaxablePay, usual.payment.netTaxablePay);
        // The pay is outside PAYE: the taxable pay and USC gross to date
        // stay as they were before the sheet, while gross pay moves.
        EXPECT_EQ(r.ytd.uscGross, e.ytd.uscGross);
        EXPECT_EQ(r.ytd.taxable, e.ytd.taxable);
        EXPECT_EQ(r.ytd.netTaxable, e.ytd.netTaxable);
        EXPECT_EQ(r.ytd.pay, usual.ytd.pay);
        EXPECT_EQ(r.eePrsi, usual.eePrsi);
        EXPECT_EQ(r.erPrsi, usual.erPrsi);
        EXPECT_EQ(r.payment.prsiClass, usual.payment.prsiClass);
        EXPECT_EQ(r.payment.insWeeks, usual.payment.insWeeks);
        EXPECT_EQ(r.netPay, M(c.pay) - usual.eePrsi);
        EXPECT_EQ(r.payment.submitCfm, "N");
    }
}

// A net of 1,000.00 wanted under an exclusion order is met by 1,042.75,
// from which only PRSI of 42.75 (4.1%) is taken.
TEST(PayEngineScenarios, NetToGrossSheetUnderAnExclusionOrderGrossesUpForPrsiOnly) {
    tv::SheetInput in{Weekly(1), Single("C"), {}, Pay("1000"), {}, {}, {}, {}, {}};
    in.employee.exlOrd = "Y";
    in.sheet.netToGross = true;
    const tv::SheetResult r = tv::ComputeSheet(in);
    EXPECT_EQ(r.payment.grossPay, M("1042.75"));
    EXPECT_EQ(r.tax, Money());
    EXPECT_EQ(r.usc, Money());
    EXPECT_EQ(r.eePrsi, M("42.75"));
    EXPECT_EQ(r.netPay, M("1000.00"));
}

// A new employee's first payment in week 5 starts from the earlier
// employment of the year (4,000 pay, 500 tax, 80 USC on 4,000, four weeks
// of A1): net taxable to date 5,000 against 4,230.80 of cut-off, so
// 846.16 + 307.68 - 384.65 - 500 = 269.19 tax; USC on 5,000 with five weeks
// of bands 106.35 less 80.  In week 1 the earlier figures are not used.
TEST(PayEngineScenarios, FirstPaymentTakesTheEarlierEmploymentOfTheYear) {
    tv::EmploymentHistory h;
    h.mysGrsPay = M("4000");
    h.thisEmpPay = M("4000");
    h.thisEmpTax = M("500");
    h.mysUscPd = M("80");
    h.grossLevy = M("4000");
    h.totalEe = M("164");
    h.totalEr = M("446");
    h.prsiClass[0] = "A1";
    h.insWeeks[0] = 4;
    tv::SheetInput in{Weekly(5), Single("C"), {}, Pay("1000"), {}, h, {}, {}, {}};
    const tv::SheetResult r = tv::ComputeSheet(in);
    EXPECT_TRUE(r.historyUsed);
    EXPECT_EQ(r.tax, M("269.19"));
    EXPECT_EQ(r.usc, M("26.35"));
    EXPECT_EQ(r.ytd.tax, M("769.19"));
    EXPECT_EQ(r.ytd.eePrsi, M("205.00"));
    EXPECT_EQ(r.historyClassMoves, (std::vector<tv::ClassMove>{{"A1", 4}}));
    EXPECT_EQ(r.employee.insWeeks, 5);

    in.run = Weekly(1);
    const tv::SheetResult first = tv::ComputeSheet(in);
    EXPECT_FALSE(first.historyUsed);
    EXPECT_EQ(first.tax, M("153.84"));
}

// A sheet entered as a net of 654.28 finds the 780.00 a week that pays it
// (tax 79.07, USC 14.67, PRSI 31.98).
TEST(PayEngineScenarios, NetToGrossSheetFindsTheTaxablePay) {
    tv::SheetInput in{Weekly(1), Single("C"), {}, Pay("654.28"), {}, {}, {}, {}, {}};
    in.sheet.netToGross = true;
    const tv::SheetResult r = tv::ComputeSheet(in);
    EXPECT_EQ(r.payment.grossPay, M("780.00"));
    EXPECT_EQ(r.netPay, M("654.28"));
    EXPECT_TRUE(r.netToGross);
}

}  // namespace
