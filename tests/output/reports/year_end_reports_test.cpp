// The year-end statements and the period, year-to-date and date-range
// summaries over a company processed week after week by the processing
// itself, with every kind of pay, benefit, deduction, LPT and opening
// figure entered before the runs that use it: every figure against the
// PAYMENT rows summed here and the columns those feed worked out by hand,
// the totals that must agree with their parts, the mends (previous
// employment in the totals, no employer PRSA as a benefit, one write group
// for the monthly returns, opening figures only from 1 January), and their
// display lists, PNGs and PDF text.

#include <gtest/gtest.h>

#include <ostream>

#include "output/reports/employee_statements.h"
#include "output/reports/period_summary.h"
#include "output/reports/report_outputs.h"
#include "output/reports/year_end_fixture.h"
#include "output/reports/ytd_summary.h"

namespace tv {
// Amounts in failure messages as amounts, not bytes.
static void PrintTo(const Money& m, std::ostream* os) {
    *os << m.toString(4);
}
}  // namespace tv

namespace {

using namespace tv;
using tvtest::Euro;

Money Get(const Row& row, int column) {
    return std::get<Money>(row[static_cast<std::size_t>(column)]);
}
QString Str(const Row& row, int column) {
    return std::get<QString>(row[static_cast<std::size_t>(column)]);
}

// The company paid for `Weeks` weeks.
template <int Weeks>
class ProcessedCompany : public ::testing::Test {
protected:
    tvtest::YearCompany company{Weeks, tvtest::YearCompany::Fill::EveryKind};
    tvtest::TempDir out;
    const Date printed = Date::fromYmd(2025, 12, 31);

    static bool PaidIn(const xbase::Cursor& p, Date from, Date to) {
        const Date d = p.getDate("PAYDATE");
        return p.getInt("EMPNO") != 5 && from <= d && d <= to;
    }
};
// A whole year: 52 weekly pay runs, 26 fortnightly and 12 monthly.
using WholeYear = ProcessedCompany<52>;
// Weeks 1 to 13: the first quarter with its three monthly runs.
using FirstQuarter = ProcessedCompany<13>;

void CheckYearToDate(tvtest::YearCompany& company, const tvtest::TempDir& out, Date printed) {
    xbase::Database& db = company.demo.db();
    const Date jan1 = Date::fromYmd(2025, 1, 1), dec31 = Date::fromYmd(2025, 12, 31);
    const YtdSummary year = LoadYtdSummary(db, jan1, dec31, true);
    auto all = [&](const xbase::Cursor& p) {
        return p.getInt("EMPNO") != 5 && jan1 <= p.getDate("PAYDATE") &&
               p.getDate("PAYDATE") <= dec31;
    };
    // Employee 6's opening figures: 4,000.00 gross, 3,840.00 taxable, tax
    // 152.56, PRSI 164.00 + 356.00, LPT 12.00.
    EXPECT_EQ(year.totals.grossPay, company.sum("GROSS_PAY", all) + Euro("4000"));
    EXPECT_EQ(year.totals.paye, company.sum("TAXPDPER", all) + Euro("152.56"));
    EXPECT_EQ(year.totals.totPrsi, company.sum("TOT_RSI", all) + Euro("520"));
    EXPECT_EQ(year.totals.nonTaxDed, company.sum("NonTaxDeds", all) + Euro("160"));
    EXPECT_EQ(year.totals.lpt, company.sum("LPT_PAID", all) + Euro("12.00"));
    // By hand: deductions before tax are employee 6's 160.00 (4,000.00 -
    // 3,840.00), employee 1's PRSA 52 x 39.00, employee 2's ASC 12 x 50.00
    // and employee 3's pension 26 x 75.00; LPT 12.00 + 52 x 5.00 + 12 x
    // 20.00.
    EXPECT_EQ(year.totals.nonTaxDed, Euro("4738.00"));
    EXPECT_EQ(year.totals.lpt, Euro("512.00"));

    const std::vector<Row> rows = BuildYtdSummaryRows(year);
    // Gross taxable pay is gross pay less the deductions before tax (the
    // travel allowance stays in): employee 2 12 x 4,050.00 - 12 x 50.00.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(Get(rows[1], kYsGrossTaxable), Euro("48000.00"));
    EXPECT_EQ(Get(rows[1], kYsNonTaxDed), Euro("600.00"));
    EXPECT_EQ(Get(rows[1], kYsLpt), Euro("240.00"));
    BandedReport report(YtdSummaryReportDef(year, "TV Demo Bakery Ltd", printed), rows, {});
    const std::string text =
        tvtest::ReportOutputs(report, "ytd_summary", "year_52_weeks", out.path());
    EXPECT_NE(text.find(year.totals.grossPay.toGroupedString(2)), std::string::npos);
    EXPECT_NE(text.find("Year To Date Summary Report for"), std::string::npos);
}

TEST_F(WholeYear, StatementsAndYearToDateEqualTheYearsPayments) {
    const std::vector<YearEndFigures> figures =
        LoadYearEndFigures(company.demo.db(), {6, 4, 99, 1, 2, 3, 5});
    ASSERT_EQ(figures.size(), 6u);  // 99 is no employee
    const std::vector<Row> rows = BuildStatementRows(figures);
    const int order[] = {1, 2, 3, 4, 5, 6};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const int empNo = order[i];
        SCOPED_TRACE(empNo);
        EXPECT_EQ(std::get<std::int64_t>(r[kStEmpNo]), empNo);
        const Money openingPay = empNo == 6 ? Euro("3840") : Money();
        const Money openingTax = empNo == 6 ? Euro("152.56") : Money();
        const Money prevPay = empNo == 4 ? Euro("10500.00") : Money();
        const Money prevTax = empNo == 4 ? Euro("1200.40") : Money();
        EXPECT_EQ(Get(r, kStGrossPay), company.sumFor("GROSS_PAY", empNo));
        EXPECT_EQ(Get(r, kStPayThis), openingPay + company.sumFor("TXLPAYPER", empNo));
        EXPECT_EQ(Get(r, kStPayPrev), prevPay);
        EXPECT_EQ(Get(r, kStTotalPay), prevPay + openingPay + company.sumFor("TXLPAYPER", empNo));
        EXPECT_EQ(Get(r, kStTaxThis), openingTax + company.sumFor("TAXPDPER", empNo));
        EXPECT_EQ(Get(r, kStTotalTax), prevTax + openingTax + company.sumFor("TAXPDPER", empNo));
        EXPECT_EQ(Get(r, kStThisUscPaid),
                  (empNo == 6 ? Euro("52.32") : Money()) + company.sumFor("USCPAID", empNo));
        EXPECT_EQ(Get(r, kStPrevUscPaid), empNo == 4 ? Euro("210.10") : Money());
        EXPECT_EQ(Get(r, kStPrsiGross),
                  (empNo == 6 ? Euro("4000") : Money()) + company.sumFor("EE_PGROSS", empNo));
        // Employer PRSA contributions are not a benefit in kind: the figure
        // is what processing recorded as BIK on the payments.
        EXPECT_EQ(Get(r, kStBik), company.sumFor("BIK_AMT", empNo));
    }
    EXPECT_EQ(Str(rows[0], kStPayFreq), "Weekly");
    EXPECT_EQ(Str(rows[1], kStPayFreq), "Monthly");
    EXPECT_EQ(Str(rows[2], kStPayFreq), "Fortnightly");
    EXPECT_EQ(Str(rows[0], kStTaxBasis), "Cumulative");

    BandedReport report(StatementReportDef(LoadStatementEmployer(company.demo.db()),
                                           QDateTime(QDate(2025, 12, 31), QTime(9, 30))),
                        rows, {});
    EXPECT_EQ(report.pageCount(), 6);
    EXPECT_TRUE(report.page(4)->hasText("10,500.00"));
    const std::string text =
        tvtest::ReportOutputs(report, "employee_statements", "year_52_weeks", out.path());
    for (const char* shown :
         {"Pay in respect of previous employment", "1,040.00", "Exclusion Order", "Week1/Month1",
          "31/03/2025", "AL 8 ; A1 44", "43,304.13"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown;
    CheckYearToDate(company, out, printed);
}

// Every column the year's pay elements, deductions, RPNs and opening
// figures feed, worked out by hand from the 2025 rates: weekly, fortnightly
// and monthly credits and cut-offs are the annual figure divided and
// rounded up to the cent; PRSI is 4.1% (employee) and 11.15% (employer)
// on pay dates before 1 October 2025, 4.2% and 11.25% from then on.
TEST_F(WholeYear, StatementFiguresWorkedByHandAndLinesThatAgree) {
    const std::vector<YearEndFigures> figures =
        LoadYearEndFigures(company.demo.db(), {1, 2, 3, 4, 5, 6});
    ASSERT_EQ(figures.size(), 6u);
    const std::vector<Row> rows = BuildStatementRows(figures);
    struct Case {
        int empNo, column;
        const char* euro;
    };
    const Case cases[] = {
        // Employee 1: 52 weeks of 780.00 basic pay and a van of 20.00.
        {1, kStGrossPay, "41600.00"},  // 52 x 800.00
        {1, kStBik, "1040.00"},        // 52 x 20.00; the employer's PRSA is no benefit
        {1, kStPayThis, "39572.00"},   // 41,600.00 - 52 x 39.00 PRSA relieved
        {1, kStTotalPay, "39572.00"},
        {1, kStTaxThis, "3914.04"},  // 20% of 39,572.00 - 52 x 76.93 (4,000 / 52 up)
        {1, kStUscGross, "41600.00"},
        // 0.5% of 12,012 + 2% of 15,370 + 3% of 14,218: 60.06 + 307.40 + 426.54
        {1, kStUscPaid, "794.00"},
        {1, kStPrsiGross, "41600.00"},
        // 39 weeks (3 January to 26 September) x 4.1% of 800 = 39 x 32.80 and
        // 13 weeks x 4.2% of 800 = 13 x 33.60
        {1, kStEePrsi, "1716.00"},
        {1, kStTotPrsi, "6364.80"},  // + employer 39 x 89.20 + 13 x 90.00 = 4,648.80
        {1, kStLpt, "260.00"},       // 260.00 over 52 weeks: 5.00 a week
        // Employee 2: 12 months of 3,950.00 and a travel allowance of 100.00
        // (free of tax, USC and PRSI), ASC of 50.00 a month.
        {2, kStGrossPay, "48600.00"},  // 12 x 4,050.00
        {2, kStBik, "0.00"},
        {2, kStPayThis, "46800.00"},  // 12 x (3,950.00 - 50.00)
        // 20% of 12 x 3,666.67 (44,000.04) + 40% of 2,799.96 - 12 x 333.34:
        // 8,800.008 + 1,119.984 - 4,000.08
        {2, kStTaxThis, "5919.91"},
        {2, kStUscGross, "47400.00"},
        {2, kStUscPaid, "968.00"},  // 60.06 + 307.40 + 3% of 20,018 (600.54)
        // 9 months x 4.1% of 3,950 (161.95) + 3 months x 4.2% (165.90)
        {2, kStEePrsi, "1955.25"},
        {2, kStLpt, "240.00"},  // 12 x 20.00
        // Employee 3: 26 fortnights of 1,500.00 with a pension of 75.00
        // relieved from tax but not from USC.
        {3, kStPayThis, "37050.00"},  // 26 x 1,425.00
        {3, kStUscGross, "39000.00"},
        // Employee 4: weeks 14 to 52 and week 53; 1,234.56 in weeks 15, 18, ...,
        // 51 (13 weeks), 620.55 in the other 27; and a previous employment.
        {4, kStGrossPay, "32804.13"},  // 16,049.28 + 16,754.85
        {4, kStPayPrev, "10500.00"},
        {4, kStTaxPrev, "1200.40"},
        {4, kStPrevUscGross, "10500.00"},
        {4, kStPrevUscPaid, "210.10"},
        {4, kStThisUscGross, "32804.13"},
        {4, kStUscGross, "43304.13"},  // 10,500.00 + 32,804.13
        {4, kStTotalPay, "43304.13"},
        // Employee 6: eight weeks at 500.00 in the earlier payroll (3,840.00
        // taxable, EE PRSI 164.00), then 22 fortnights of 1,810.20 from week 10.
        {6, kStGrossPay, "39824.40"},   // 22 x 1,810.20
        {6, kStPayThis, "43664.40"},    // 3,840.00 + 39,824.40
        {6, kStPrsiGross, "43824.40"},  // 4,000.00 + 39,824.40
        // 164.00 + 15 fortnights (weeks 10-38) x 74.22 (4.1%) + 7 (weeks 40-52) x
        // 76.03 (4.2%)
        {6, kStEePrsi, "1809.51"},
        {6, kStLpt, "12.00"},
    };
    auto rowOf = [&](int empNo) -> const Row& {
        for (const Row& r : rows)
            if (std::get<std::int64_t>(r[kStEmpNo]) == empNo) return r;
        throw std::out_of_range("no statement");
    };
    for (const Case& c : cases)
        EXPECT_EQ(Get(rowOf(c.empNo), c.column), Euro(c.euro))
            << "employee " << c.empNo << " column " << c.column;

    // Each total is the previous employment's figure and this one's.
    for (const Row& r : rows) {
        SCOPED_TRACE(std::get<std::int64_t>(r[kStEmpNo]));
        EXPECT_EQ(Get(r, kStTotalPay), Get(r, kStPayPrev) + Get(r, kStPayThis));
        EXPECT_EQ(Get(r, kStTotalTax), Get(r, kStTaxPrev) + Get(r, kStTaxThis));
        EXPECT_EQ(Get(r, kStUscGross), Get(r, kStPrevUscGross) + Get(r, kStThisUscGross));
        EXPECT_EQ(Get(r, kStUscPaid), Get(r, kStPrevUscPaid) + Get(r, kStThisUscPaid));
    }

    struct Texts {
        int empNo;
        const char *basis, *classes;
        bool week53;
        std::int64_t weeks;
    };
    for (const Texts& t : {
             Texts{1, "Cumulative", "A1 52", false, 52},
             // December's pay on 31/12 lies in week 53 but is monthly.
             Texts{2, "Cumulative", "A1 52", false, 52},
             Texts{3, "Exclusion Order", "A1 52", false, 52},
             // Week 53 is paid on the week 1 basis.
             Texts{4, "Week1/Month1", "A1 40", true, 40},
             Texts{6, "Cumulative", "AL 8 ; A1 44", false, 52},
         }) {
        const Row& r = rowOf(t.empNo);
        SCOPED_TRACE(t.empNo);
        EXPECT_EQ(Str(r, kStTaxBasis).toStdString(), t.basis);
        EXPECT_EQ(Str(r, kStClasses).toStdString(), t.classes);
        EXPECT_EQ(std::get<bool>(r[kStWeek53]), t.week53);
        EXPECT_EQ(std::get<std::int64_t>(r[kStWeeks]), t.weeks);
        // Only employee 4 started in 2025; the others' start dates lie before.
        if (t.empNo == 4)
            EXPECT_EQ(std::get<Date>(r[kStStart]), Date::fromYmd(2025, 3, 31));
        else
            EXPECT_TRUE(std::holds_alternative<std::monostate>(r[kStStart]));
    }
}

// The statement's tax basis is the basis the program used for a week-53
// payment (week 1 for an employee on the cumulative basis), an exclusion
// order wins over any basis, and a monthly payment in week 53 changes
// nothing.
TEST(EmployeeStatements, TaxBasisTextsAndTheBasisOfAWeek53Payment) {
    struct Case {
        const char* code;
        const char* text;
    };
    for (const Case& c :
         {Case{"0", "Cumulative"}, Case{"1", "Week1/Month1"}, Case{"2", "Emergency"},
          Case{"3", "Exclusion Order"}, Case{"", ""}, Case{"4", ""}})
        EXPECT_EQ(StatementTaxBasisText(QString::fromLatin1(c.code)), c.text) << c.code;

    tvtest::DemoPayRun demo;
    tvtest::InAction([&] {
        auto e = demo.employee(4);
        e.edit();
        e.setString("EXL_ORD", "Y");
        e.post();
    });
    const Date dec31 = Date::fromYmd(2025, 12, 31);
    for (const int week : {1, 53})
        for (const int empNo : {1, 4})
            demo.addSheet(week, empNo, "01", {{"Basic Pay", "1", "700"}});
    EXPECT_EQ(
        ProcessPayPeriod(demo.db(), PayRun{0, 1, 1, Date::fromYmd(2025, 1, 3)}).processedCount(),
        2);
    EXPECT_EQ(ProcessPayPeriod(demo.db(), PayRun{0, 53, 12, dec31}).processedCount(), 2);
    demo.addSheet(53, 2, "01", {{"Basic Pay", "1", "3950"}});
    EXPECT_EQ(ProcessPayPeriod(demo.db(), PayRun{2, 53, 12, dec31}).processedCount(), 1);

    const std::vector<YearEndFigures> figures = LoadYearEndFigures(demo.db(), {1, 2, 3, 4});
    ASSERT_EQ(figures.size(), 4u);
    const std::vector<Row> rows = BuildStatementRows(figures);
    struct Expected {
        const char* basis;
        bool week53;
        const char* frequency;
    };
    const Expected expected[] = {{"Week1/Month1", true, "Weekly"},
                                 {"Cumulative", false, "Monthly"},
                                 {"Cumulative", false, "Weekly"},  // never paid
                                 {"Exclusion Order", true, "Weekly"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(Str(rows[i], kStTaxBasis).toStdString(), expected[i].basis);
        EXPECT_EQ(std::get<bool>(rows[i][kStWeek53]), expected[i].week53);
        EXPECT_EQ(Str(rows[i], kStPayFreq).toStdString(), expected[i].frequency);
    }
}

// "Exclusion Order Case" ticked on the employee form for weeks 1 and 2,
// cleared before week 3: the pay for USC of the two weeks under the order,
// which the USC gross to date leaves out, is in the year's total pay for
// USC all the same.
TEST(EmployeeStatements, PayForUscUnderAnOrderClearedSinceIsInTheYearsTotal) {
    tvtest::DemoPayRun demo;
    const auto tick = [&](const char* flag) {
        ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
        EmployeeController form(demo.db(), false, prompter);
        form.load(1);
        form.employee().set("EXL_ORD", flag);
        EXPECT_TRUE(form.save());
    };
    tick("Y");
    for (int week = 1; week <= 3; ++week) {
        if (week == 3) tick("N");
        demo.addSheet(week, 1, "01", {{"Basic Pay", "1", "1800"}});
        const Date payDate = Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1));
        ASSERT_EQ(ProcessPayPeriod(demo.db(), PayRun{0, week, 1, payDate}).processedCount(), 1);
    }
    const std::vector<YearEndFigures> figures = LoadYearEndFigures(demo.db(), {1});
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(figures[0].thisUscGross, Euro("5400"));
    EXPECT_EQ(figures[0].uscGross, figures[0].thisUscGross);
}

// A worker made a contract worker in week 3: the summaries and the monthly
// return keep the two weeks processed before, and leave out the week
// processed after, whatever the flag says today.
TEST(PeriodSummary, AContractWorkerSinceKeepsThePayProcessedBefore) {
    tvtest::DemoPayRun demo;
    const auto contract = [&](bool on) {
        ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
        EmployeeController form(demo.db(), false, prompter);
        form.load(1);
        form.employee().setFlag("CONTRACT", on);
        EXPECT_TRUE(form.save());
    };
    contract(false);
    Money taxBefore, grossBefore;
    for (int week = 1; week <= 3; ++week) {
        if (week == 3) contract(true);
        demo.addSheet(week, 1, "01", {{"Basic Pay", "1", "900"}});
        const Date payDate = Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1));
        ASSERT_EQ(ProcessPayPeriod(demo.db(), PayRun{0, week, 1, payDate}).processedCount(), 1);
        if (week == 3) continue;
        xbase::Cursor p = demo.db().cursor("PAYMENT");
        for (bool more = p.first(); more; more = p.next())
            if (p.getInt("EMPNO") == 1 && p.getInt("WEEKNO") == week) {
                taxBefore += p.getMoney("TAXPDPER");
                grossBefore += p.getMoney("GROSS_PAY") - p.getMoney("NONTXPYPER");
            }
    }
    ASSERT_FALSE(grossBefore.isZero());
    const Date jan1 = Date::fromYmd(2025, 1, 1), jan31 = Date::fromYmd(2025, 1, 31);
    const auto lineOf = [](const auto& lines) {
        for (const auto& l : lines)
            if (l.empNo == 1) return &l;
        return static_cast<decltype(&lines.front())>(nullptr);
    };
    const YtdSummary ytd = LoadYtdSummary(demo.db(), jan1, jan31, false);
    const auto* y = lineOf(ytd.lines);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->grossPay - y->nonTaxDed, grossBefore);
    EXPECT_EQ(y->paye, taxBefore);

    const PeriodSummary period = LoadPeriodSummary(demo.db(), SummaryPeriod{false, 1, 0});
    const auto* m = lineOf(period.lines);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->sums.grossTaxable, grossBefore);
    EXPECT_EQ(m->sums.paye, taxBefore);

    RebuildP30Months(demo.db(), 1, Date::fromYmd(2026, 12, 15));
    const PeriodSummary withMonth = LoadPeriodSummary(demo.db(), SummaryPeriod{false, 1, 0});
    EXPECT_EQ(withMonth.yearToDate.paye, withMonth.totals.paye);
    EXPECT_EQ(withMonth.yearToDate.grossTaxable, withMonth.totals.grossTaxable);
    EXPECT_EQ(withMonth.yearToDate.grossTaxable, grossBefore);
}

TEST_F(FirstQuarter, PeriodSummaryTotalsAreThePeriodsPaymentsAndTheYearToDateItsMonths) {
    xbase::Database& db = company.demo.db();
    RebuildP30Months(db, 3, printed);
    for (const SummaryPeriod period : {SummaryPeriod{false, 2, 0}, SummaryPeriod{true, 0, 0}}) {
        const PeriodSummary s = LoadPeriodSummary(db, period);
        const Date from = period.start(), to = period.end();
        auto in = [&](const xbase::Cursor& p) { return PaidIn(p, from, to); };
        EXPECT_EQ(s.totals.paye, company.sum("TAXPDPER", in));
        EXPECT_EQ(s.totals.usc, company.sum("USCPAID", in));
        EXPECT_EQ(s.totals.totPrsi, company.sum("TOT_RSI", in));
        EXPECT_EQ(s.totals.grossTaxable,
                  company.sum("GROSS_PAY", in) - company.sum("NONTXPYPER", in));
        for (const PeriodSummaryLine& l : s.lines) EXPECT_NE(l.empNo, 5);  // contract
        auto ytd = [&](const xbase::Cursor& p) { return PaidIn(p, Date::fromYmd(2025, 1, 1), to); };
        EXPECT_EQ(s.yearToDate.paye, company.sum("TAXPDPER", ytd));
        EXPECT_EQ(s.yearToDate.totPrsi, company.sum("TOT_RSI", ytd));
    }
    const PeriodSummary q2 = LoadPeriodSummary(db, SummaryPeriod{true, 0, 0});
    // By hand, January to March: gross 13 x 800.00 + 3 x 4,050.00 + 6 x
    // 1,500.00 + 2 x 1,810.20 = 35,170.40, of which 3 x 100.00 is not
    // taxable; deductions before tax 13 x 39.00 PRSA + 3 x 50.00 ASC + 6 x
    // 75.00 pension = 1,107.00; LPT 13 x 5.00 + 3 x 20.00.
    EXPECT_EQ(q2.totals.grossTaxable, Euro("34870.40"));
    EXPECT_EQ(q2.totals.nonTaxDed, Euro("1107.00"));
    EXPECT_EQ(q2.totals.netTaxable, Euro("33763.40"));
    EXPECT_EQ(q2.totals.lpt, Euro("125.00"));
    EXPECT_EQ(q2.yearToDate.netTaxable, Euro("33763.40"));
    EXPECT_EQ(q2.yearToDate.nonTaxDed, Euro("1107.00"));
    EXPECT_EQ(q2.yearToDate.grossTaxable, Euro("34870.40"));
    EXPECT_EQ(q2.yearToDate.lpt, Euro("125.00"));
    EXPECT_EQ(q2.runs[0].count, 13);  // weeks 1 to 13 paid 3 January to 28 March
    EXPECT_EQ(q2.runs[1].count, 6);
    EXPECT_EQ(q2.runs[2].count, 3);
    EXPECT_EQ(q2.runs[2].latest, Date::fromYmd(2025, 3, 28));
    EXPECT_EQ((SummaryPeriod{true, 0, 3}.end()), Date::fromYmd(2025, 12, 31));

    const std::vector<Row> rows = BuildPeriodSummaryRows(q2);
    BandedReport report(PeriodSummaryReportDef(q2, "TV Demo Bakery Ltd", printed), rows, {});
    const std::string text =
        tvtest::ReportOutputs(report, "period_summary", "quarter_1", out.path());
    EXPECT_THAT(tvtest::TextOverlapFaults(AllPages(report)), ::testing::IsEmpty());
    EXPECT_NE(text.find(q2.totals.paye.toGroupedString(2)), std::string::npos);
    EXPECT_NE(text.find("January - March"), std::string::npos);
}

// The monthly returns of months 1 to the period's end are refreshed all
// together: when one month cannot be written none is.
TEST_F(FirstQuarter, MonthlyReturnsAreRewrittenInOneWriteGroup) {
    xbase::Database& db = company.demo.db();
    RebuildP30Months(db, 2, Date::fromYmd(2025, 3, 1));
    tvtest::InAction([&] {
        auto p30 = db.cursor("P30DATA");
        for (bool more = p30.first(); more; more = p30.next()) {
            p30.edit();
            p30.setMoney("PAYE", Euro("1.11"));
            p30.post();
        }
        p30.append();
        p30.setInt("MONTHNO", 3);
        p30.setMoney("RSI_PAID", Euro("99999999999.99"));  // leaves no room for the balance
        p30.post();
    });
    EXPECT_ANY_THROW(RebuildP30Months(db, 3, Date::fromYmd(2025, 4, 1)));
    auto p30 = db.cursor("P30DATA");
    int seen = 0;
    for (bool more = p30.first(); more; more = p30.next())
        if (p30.getInt("MONTHNO") < 3) {
            ++seen;
            EXPECT_EQ(p30.getMoney("PAYE"), Euro("1.11"));
            EXPECT_EQ(p30.getDate("DATECALC"), Date::fromYmd(2025, 3, 1));
        }
    EXPECT_EQ(seen, 2);
    EXPECT_THROW(RebuildP30Months(db, 13, printed), std::invalid_argument);
}

TEST(PeriodSummary, PreselectedMonthFollowsTheClock) {
    EXPECT_EQ(PreselectedSummaryMonth(Date::fromYmd(2025, 3, 15)), 3);
    EXPECT_EQ(PreselectedSummaryMonth(Date::fromYmd(2024, 12, 31)), 0);
    EXPECT_EQ(PreselectedSummaryMonth(Date::fromYmd(2025, 12, 1)), 12);
    EXPECT_EQ(PreselectedSummaryMonth(Date::fromYmd(2026, 2, 1)), 12);
}

TEST_F(FirstQuarter, ARangeFromMarchHoldsNoOpeningFigures) {
    xbase::Database& db = company.demo.db();
    const Date mar1 = Date::fromYmd(2025, 3, 1), apr30 = Date::fromYmd(2025, 4, 30);
    const YtdSummary range = LoadYtdSummary(db, mar1, apr30, false);
    auto spring = [&](const xbase::Cursor& p) { return PaidIn(p, mar1, apr30); };
    EXPECT_EQ(range.totals.grossPay, company.sum("GROSS_PAY", spring));
    EXPECT_EQ(range.totals.paye, company.sum("TAXPDPER", spring));
    EXPECT_EQ(range.totals.lpt, company.sum("LPT_PAID", spring));
    EXPECT_GT(range.lines.size(), 3u);
}

TEST(DateRange, ReversedOrOutsideTheYearIsRefused) {
    struct Case {
        Date from, to;
        const char* problem;
    };
    const Date d = Date::fromYmd(2025, 5, 5);
    for (const Case& c :
         {Case{d, d, ""}, Case{d, d.addDays(-1), "From date must be earlier than To date"},
          Case{Date::fromYmd(2024, 12, 31), d, "Dates selected must be in 2025"},
          Case{d, Date::fromYmd(2026, 1, 1), "Dates selected must be in 2025"}})
        EXPECT_EQ(DateRangeProblem(c.from, c.to), c.problem);
}

}  // namespace
