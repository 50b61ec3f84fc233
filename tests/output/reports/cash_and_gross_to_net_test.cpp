// The cash analysis and the gross to net report over a company processed
// by the processing itself: the cash breakdown, the payment method in
// force when each payment was processed, deductions that include ASC and reconcile net pay
// with actual pay, the period choice, and their display lists and PNGs.

#include <gtest/gtest.h>

#include "employees/employee_controller.h"
#include "output/bank/bank_payment_list.h"
#include "output/reports/cash_analysis.h"
#include "output/reports/gross_to_net.h"
#include "output/reports/report_outputs.h"
#include "output/reports/year_end_fixture.h"
#include "payrun/rollback.h"
#include "platform/prompts.h"
#include "platform/values/clock.h"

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
};

// The weekly employees of the demonstration company (1 and 4, both paid
// by PayPath as delivered) paid week by week on the real clock of a later
// year, their payment method changed on the employee form between the
// runs.  Every audit row carries the same day and minute.
class MethodAsProcessed : public ::testing::Test {
protected:
    ScopedClock clock{DateTime{Date::fromYmd(2026, 12, 10), 10 * 3600}};
    tvtest::DemoPayRun demo;
    tvtest::TempDir out;

    // The employee form's "Save" of a new payment method.
    void ChangeMethod(int empNo, const char* method) {
        ScriptedPrompter quiet([](const std::string&) {});
        EmployeeController form(demo.db(), false, quiet);
        form.load(empNo);
        form.employee().set("PAYMETHOD", method);
        EXPECT_TRUE(form.save()) << empNo;
    }
    void Process(int week, const std::vector<int>& empNos) {
        for (int empNo : empNos) demo.addSheet(week, empNo, "01", {{"Basic Pay", "1", "780"}});
        const Date payDate = Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1));
        EXPECT_EQ(
            ProcessPayPeriod(demo.db(), PayRun{0, week, payDate.month(), payDate}).processedCount(),
            static_cast<int>(empNos.size()));
    }
    std::vector<int> CashList(int week) {
        std::vector<int> empNos;
        for (const CashLine& l : LoadCashAnalysis(demo.db(), week)) empNos.push_back(l.empNo);
        return empNos;
    }
    std::vector<int> BankList(int week) {
        BankPeriodChoice choice;
        choice.fortnightly = choice.monthly = false;
        choice.payWeek = week;
        std::vector<int> empNos;
        for (const BankPaymentRow& r :
             LoadBankPayments(demo.db(), BankFileFormat::Paypath, choice, ""))
            empNos.push_back(r.empNo);
        return empNos;
    }
};

// A change of method counts for the payments processed after it and for
// none before it, however the dates of the audit rows and the pay dates
// lie; each payment is on exactly one of the cash analysis and the bank
// list.  Changed before week 1 (employee 1 to cash) and after it
// (employee 4 to cash, employee 1 back to PayPath), and once more after
// week 2; employee 4's week 2, rolled back and processed again after he
// went back to PayPath, was made by PayPath.
TEST_F(MethodAsProcessed, CashAnalysisAndBankListTakeTheMethodOfTheProcessing) {
    ChangeMethod(1, "C");
    Process(1, {1, 4});
    ChangeMethod(1, "D");
    ChangeMethod(4, "C");
    Process(2, {1, 4});
    ChangeMethod(4, "D");

    EXPECT_EQ(CashList(1), std::vector<int>{1});
    EXPECT_EQ(BankList(1), std::vector<int>{4});
    EXPECT_EQ(CashList(2), std::vector<int>{4});
    EXPECT_EQ(BankList(2), std::vector<int>{1});

    const std::vector<CashLine> week1 = LoadCashAnalysis(demo.db(), 1);
    ASSERT_EQ(week1.size(), 1u);
    Money paid;
    auto p = demo.db().cursor("PAYMENT");
    for (bool more = p.first(); more; more = p.next())
        if (p.getInt("WEEKNO") == 1 && p.getInt("EMPNO") == 1) paid += p.getMoney("ACTPAY");
    EXPECT_EQ(week1[0].actualPay, paid);
    const std::vector<Row> rows = BuildCashAnalysisRows(week1);
    BandedReport report(CashAnalysisReportDef("TV Demo Bakery Ltd", 1, ClockToday()), rows, {});
    const std::string text = tvtest::ReportOutputs(report, "cash_analysis", "week_1", out.path());
    EXPECT_NE(text.find(paid.toGroupedString(2)), std::string::npos);
    EXPECT_TRUE(report.page(1)->hasText("Tax Week  1  2025"));

    ASSERT_TRUE(RollbackEmployeePay(demo.db(), 4, 2, "D"));
    EXPECT_TRUE(CashList(2).empty());
    Process(2, {4});
    EXPECT_TRUE(CashList(2).empty());
    EXPECT_EQ(BankList(2), (std::vector<int>{1, 4}));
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
