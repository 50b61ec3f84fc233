// The cash analysis and the gross to net report over a company processed
// by the processing itself: the cash breakdown, the payment method in
// force at the pay date, deductions that include ASC and reconcile net pay
// with actual pay, the period choice, and their display lists and PNGs.

#include <gtest/gtest.h>

#include "data/audit_trail.h"
#include "employees/employee_controller.h"
#include "output/reports/cash_analysis.h"
#include "output/reports/gross_to_net.h"
#include "output/reports/report_outputs.h"
#include "output/reports/year_end_fixture.h"
#include "platform/prompts.h"

namespace {

using namespace tv;
using tvtest::Euro;

TEST(CashAnalysis, BreakdownIsGreedyAndExact) {
    struct Case {
        const char* amount;
        CashCounts counts;
    };
    for (const Case& c : {Case{"1234.56", {2, 2, 0, 1, 1, 0, 2, 0, 1, 0, 0, 1, 0, 1}},
                          Case{"0.99", {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 1, 2, 0}},
                          Case{"688.88", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}})
        EXPECT_EQ(CashBreakdown(Euro(c.amount)), c.counts) << c.amount;
}

class PeriodReports : public ::testing::Test {
protected:
    tvtest::YearCompany company{6};
    tvtest::TempDir out;
    const Date printed = Date::fromYmd(2025, 2, 14);

    // The employee form's "Save" of a new payment method on `on` (the
    // audit trail's clock set to that day).
    void ChangeMethod(int empNo, const char* method, Date on) {
        static Date day;
        day = on;
        const AuditClock was = SetAuditClock([] { return DateTime{day, 10 * 3600}; });
        ScriptedPrompter quiet([](const std::string&) {});
        EmployeeController form(company.demo.db(), false, quiet);
        form.load(empNo);
        form.employee().set("PAYMETHOD", method);
        EXPECT_TRUE(form.save()) << empNo;
        SetAuditClock(was);
    }
};

// Employee 1 was paid by the bank, moved to cash on 1 January and back to
// the bank on 1 February; employee 4 moved from the bank to cash on 1
// February, after week 2 was paid.  Each week counts the method in force
// at its pay date.
TEST_F(PeriodReports, CashAnalysisTakesThePaymentMethodOfThePayDate) {
    ChangeMethod(1, "C", Date::fromYmd(2025, 1, 1));
    ChangeMethod(1, "D", Date::fromYmd(2025, 2, 1));
    ChangeMethod(4, "C", Date::fromYmd(2025, 2, 1));
    const std::vector<CashLine> week2 = LoadCashAnalysis(company.demo.db(), 2);
    ASSERT_EQ(week2.size(), 1u) << "employee 4 was paid by the bank in week 2";
    EXPECT_EQ(week2[0].empNo, 1);
    const std::vector<CashLine> week6 = LoadCashAnalysis(company.demo.db(), 6);
    ASSERT_EQ(week6.size(), 1u);  // 7 February: employee 1 paid by the bank
    EXPECT_EQ(week6[0].empNo, 4);
    const Money paid = week2[0].actualPay;
    EXPECT_EQ(paid, company.sum("ACTPAY", [](const xbase::Cursor& p) {
        return p.getInt("WEEKNO") == 2 && p.getString("PAYTYPE") == "W" && p.getInt("EMPNO") == 1;
    }));

    const std::vector<Row> rows = BuildCashAnalysisRows(week2);
    BandedReport report(CashAnalysisReportDef("TV Demo Bakery Ltd", 2, printed), rows, {});
    const std::string text = tvtest::ReportOutputs(report, "cash_analysis", "week_2", out.path());
    EXPECT_NE(text.find(paid.toGroupedString(2)), std::string::npos);
    EXPECT_TRUE(report.page(1)->hasText("Tax Week  2  2025"));
}

// An ASC deduction lowers actual pay; the report's deductions carry it, so
// net pay, pay outside gross, BIK, LPT and deductions give actual pay.
TEST_F(PeriodReports, GrossToNetDeductionsIncludeAscAndReconcile) {
    tvtest::InAction([&] {
        auto p = company.demo.db().cursor("PAYMENT");
        for (bool more = p.first(); more; more = p.next())
            if (p.getInt("WEEKNO") == 4 && p.getInt("EMPNO") == 4) {
                p.edit();
                p.setMoney("PRD_AMT", Euro("12.34"));
                p.setMoney("ACTPAY", p.getMoney("ACTPAY") - Euro("12.34"));
                p.post();
            }
    });
    ReportPeriodChoice choice{true, true, false, 4, 2, 1};
    const std::vector<GrossToNetLine> lines = LoadGrossToNet(company.demo.db(), choice);
    ASSERT_EQ(lines.size(), 4u);  // 1 and 4 weekly, 3 and 6 fortnightly
    for (const GrossToNetLine& l : lines) {
        SCOPED_TRACE(l.empNo);
        EXPECT_EQ(l.gross - l.tax - l.usc - l.eePrsi, l.net);
        EXPECT_EQ(l.net + l.nonGross - l.bik - l.lpt - l.deductions, l.actual);
    }
    EXPECT_EQ(GrossToNetCaption(choice), "Week No: 4; Fortnight No: 2");
    ReportPeriodChoice fortnight27{false, true, false, 53, 27, 12};
    EXPECT_TRUE(LoadGrossToNet(company.demo.db(), fortnight27).empty());

    const std::vector<Row> rows = BuildGrossToNetRows(lines);
    BandedReport report(
        GrossToNetReportDef("TV Demo Bakery Ltd", GrossToNetCaption(choice), printed), rows, {});
    const std::string text =
        tvtest::ReportOutputs(report, "gross_to_net", "week_4_fortnight_2", out.path());
    EXPECT_NE(text.find("Grand Totals"), std::string::npos);
}

}  // namespace
