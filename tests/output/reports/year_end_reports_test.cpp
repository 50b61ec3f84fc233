// The year-end statements and the period, year-to-date and date-range
// summaries over a company processed week after week by the processing
// itself: every figure against the PAYMENT rows summed here, the mends
// (previous employment in the totals, no employer PRSA as a benefit, one
// write group for the monthly returns, opening figures only from 1
// January), and their display lists, PNGs and PDF text.

#include <gtest/gtest.h>

#include "output/reports/employee_statements.h"
#include "output/reports/period_summary.h"
#include "output/reports/report_outputs.h"
#include "output/reports/year_end_fixture.h"
#include "output/reports/ytd_summary.h"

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
    tvtest::YearCompany company{Weeks};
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
    EXPECT_EQ(year.totals.grossPay, company.sum("GROSS_PAY", all) + Euro("5000"));
    EXPECT_EQ(year.totals.paye, company.sum("TAXPDPER", all) + Euro("600.50"));
    EXPECT_EQ(year.totals.totPrsi, company.sum("TOT_RSI", all) + Euro("758.50"));
    EXPECT_EQ(year.totals.nonTaxDed, company.sum("NonTaxDeds", all) + Euro("200"));
    EXPECT_EQ(year.totals.lpt, company.sum("LPT_PAID", all) + Euro("12.00"));

    const std::vector<Row> rows = BuildYtdSummaryRows(year);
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
        const Money openingPay = empNo == 6 ? Euro("4800") : Money();
        const Money openingTax = empNo == 6 ? Euro("600.50") : Money();
        const Money prevPay = empNo == 4 ? Euro("10500.00") : Money();
        const Money prevTax = empNo == 4 ? Euro("1200.40") : Money();
        EXPECT_EQ(Get(r, kStGrossPay), company.sumFor("GROSS_PAY", empNo));
        EXPECT_EQ(Get(r, kStPayThis), openingPay + company.sumFor("TXLPAYPER", empNo));
        EXPECT_EQ(Get(r, kStPayPrev), prevPay);
        EXPECT_EQ(Get(r, kStTotalPay), prevPay + openingPay + company.sumFor("TXLPAYPER", empNo));
        EXPECT_EQ(Get(r, kStTaxThis), openingTax + company.sumFor("TAXPDPER", empNo));
        EXPECT_EQ(Get(r, kStTotalTax), prevTax + openingTax + company.sumFor("TAXPDPER", empNo));
        EXPECT_EQ(Get(r, kStThisUscPaid),
                  (empNo == 6 ? Euro("100.25") : Money()) + company.sumFor("USCPAID", empNo));
        EXPECT_EQ(Get(r, kStPrevUscPaid), empNo == 4 ? Euro("210.10") : Money());
        EXPECT_EQ(Get(r, kStPrsiGross),
                  (empNo == 6 ? Euro("5000") : Money()) + company.sumFor("EE_PGROSS", empNo));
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
    EXPECT_NE(text.find("Pay in respect of previous employment"), std::string::npos);
    CheckYearToDate(company, out, printed);
}

TEST(EmployeeStatements, TaxBasisTextsAndTheBasisOfAWeek53Payment) {
    struct Case {
        const char* code;
        const char* text;
    };
    for (const Case& c :
         {Case{"0", "Cumulative"}, Case{"1", "Week1/Month1"}, Case{"2", "Emergency"},
          Case{"3", "Exclusion Order"}, Case{"", ""}, Case{"4", ""}})
        EXPECT_EQ(StatementTaxBasisText(QString::fromLatin1(c.code)), c.text) << c.code;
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
    EXPECT_EQ(q2.runs[0].count, 13);  // weeks 1 to 13 paid 3 January to 28 March
    EXPECT_EQ(q2.runs[1].count, 6);
    EXPECT_EQ(q2.runs[2].count, 3);
    EXPECT_EQ(q2.runs[2].latest, Date::fromYmd(2025, 3, 28));
    EXPECT_EQ((SummaryPeriod{true, 0, 3}.end()), Date::fromYmd(2025, 12, 31));

    const std::vector<Row> rows = BuildPeriodSummaryRows(q2);
    BandedReport report(PeriodSummaryReportDef(q2, "TV Demo Bakery Ltd", printed), rows, {});
    const std::string text =
        tvtest::ReportOutputs(report, "period_summary", "quarter_1", out.path());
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
