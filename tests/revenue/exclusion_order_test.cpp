// An employee under an exclusion order paid for four weeks, beside a
// colleague on the same pay and credits without one, processed and
// reported the way the clerk does it: the revenue service has excluded the
// employment from PAYE, so no income tax and no USC are deducted, while
// PRSI is due as for anyone; the figures to date and the payroll
// submission agree with the payments.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "common/company_fixture.h"
#include "company/submission_state.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "platform/prompts.h"
#include "revenue/standin_exchange.h"
#include "revenue/submission/submission_run.h"

namespace {

using namespace tv;
using tvtest::Euro;

const Date kToday = Date::fromYmd(2025, 1, 27);
constexpr int kExcluded = 1;  // EXL_ORD "Y"
constexpr int kOrdinary = 4;  // the same pay and credits, no order

class ExclusionOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        tvtest::InAction([&] {
            for (int empNo : {kExcluded, kOrdinary}) {
                auto e = demo_.employee(empNo);
                e.edit();
                e.setString("TAXBASIS", "C");
                e.setMoney("ATAXCREDIT", Euro("4000"));
                e.setMoney("ACUTOFF1", Euro("44000"));
                e.setString("EXL_ORD", empNo == kExcluded ? "Y" : "N");
                e.post();
            }
        });
        for (int week = 1; week <= 4; ++week) {
            for (int empNo : {kExcluded, kOrdinary})
                demo_.addSheet(week, empNo, "01", {{"Basic Pay", "1", "1800"}});
            const PayRun run{0, week, 1, Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1))};
            ASSERT_EQ(ProcessPayPeriod(demo_.db(), run).processedCount(), 2) << "week " << week;
        }
    }

    xbase::Cursor payment(int week, int empNo) {
        return demo_.row("PAYMENT", "TAG4", tvtest::Key(week, empNo, "01"));
    }

    tvtest::DemoPayRun demo_;
};

TEST_F(ExclusionOrderTest, FourWeeksTakeNoTaxOrUscAndPrsiAsUsual) {
    // The colleague's week one is the plain case: 473.84 tax, 67.92 USC.
    EXPECT_EQ(payment(1, kOrdinary).getMoney("TAXPDPER"), Euro("473.84"));
    EXPECT_EQ(payment(1, kOrdinary).getMoney("USCPAID"), Euro("67.92"));
    for (int week = 1; week <= 4; ++week) {
        SCOPED_TRACE("week " + std::to_string(week));
        auto p = payment(week, kExcluded);
        auto twin = payment(week, kOrdinary);
        EXPECT_EQ(p.getMoney("TAXPDPER"), Money());
        EXPECT_EQ(p.getMoney("USCPAID"), Money());
        EXPECT_EQ(p.getMoney("CUMTXPD"), Money());
        EXPECT_EQ(p.getMoney("CUMPDLEVY"), Money());
        EXPECT_EQ(p.getMoney("GL_GROSS"), twin.getMoney("GL_GROSS"));
        EXPECT_EQ(p.getMoney("TXLPAYPER"), twin.getMoney("TXLPAYPER"));
        for (const char* prsi : {"EE_RSI", "ER_RSI", "EE_PGROSS", "ER_PGROSS", "EERSIRATE"})
            EXPECT_EQ(p.getMoney(prsi), twin.getMoney(prsi)) << prsi;
        EXPECT_EQ(p.getString("PRSICLASS"), twin.getString("PRSICLASS"));
        EXPECT_EQ(p.getInt("INSWEEKS"), 1);
        EXPECT_EQ(p.getMoney("NETPAYPER"), Euro("1800") - p.getMoney("EE_RSI"));
        EXPECT_EQ(p.getString("SubmitCfm"), "N");
    }
    auto e = demo_.employee(kExcluded);
    auto twin = demo_.employee(kOrdinary);
    EXPECT_EQ(e.getMoney("CUMPAY"), Euro("7200"));
    EXPECT_EQ(e.getMoney("CUMTAX"), Money());
    EXPECT_EQ(e.getMoney("CUMUSCPaid"), Money());
    EXPECT_EQ(twin.getMoney("CUMTAX"), Euro("1895.35"));  // four cumulative weeks
    for (const char* field : {"CUMGSLEVY", "CUMEERSI", "CUMERRSI", "CUMRSI", "CumTaxable"})
        EXPECT_EQ(e.getMoney(field), twin.getMoney(field)) << field;
    EXPECT_EQ(e.getInt("INSWEEKS"), 4);
    EXPECT_EQ(e.getMoney("CUMNETT"), Euro("7200") - e.getMoney("CUMEERSI"));
}

// "Submit Payslips" against the revenue stand-in: the payslips of the
// excluded employment say so and carry no tax or USC, with PRSI and the
// pay for tax and USC as the colleague's.
TEST_F(ExclusionOrderTest, SubmittedPayslipsSayExclusionOrderWithNoTaxOrUsc) {
    tvtest::TempDir dir;
    tvtest::StandinExchange net;
    if (const std::string why = net.start(dir.path(), DateTime{kToday, 11 * 3600}); !why.empty())
        GTEST_SKIP() << why;
    ScriptedPrompter prompter{[](const std::string&) {}};
    ScopedPrompter scope{prompter};
    for (int press = 0; press < 4 && CountUnsubmittedPayments(demo_.db()) > 0; ++press) {
        SubmitPayrollController controller(tvtest::Session(), net.ex, prompter);
        ASSERT_TRUE(controller.prepare(kToday));
        for (const GatheredPayment& g : controller.items().payments)
            ASSERT_FALSE(g.invalid) << g.line.integer("EMPNO") << ": " << g.reason;
        prompter.answer(PromptButton::Yes);
        ASSERT_TRUE(controller.submit(controller.proposedRunRef(), controller.proposedSubId()));
    }
    EXPECT_EQ(CountUnsubmittedPayments(demo_.db()), 0);

    const nlohmann::json store =
        nlohmann::json::parse(tvtest::ReadBytes(dir.path() / "standin" / "payroll_store.json"));
    ASSERT_EQ(store["payslips"].size(), 8u);
    std::map<std::string, nlohmann::json> ordinary;  // by pay date
    std::vector<nlohmann::json> excluded;
    for (const auto& [id, entry] : store["payslips"].items()) {
        const nlohmann::json& p = entry["payslip"];
        if (p["employerReference"] == std::to_string(1000 + kExcluded))
            excluded.push_back(p);
        else
            ordinary[p["payDate"].get<std::string>()] = p;
    }
    ASSERT_EQ(excluded.size(), 4u);
    for (const nlohmann::json& p : excluded) {
        SCOPED_TRACE(p["payDate"].get<std::string>());
        const nlohmann::json& twin = ordinary[p["payDate"].get<std::string>()];
        EXPECT_EQ(p["exclusionOrder"], true);
        EXPECT_EQ(twin["exclusionOrder"], false);
        EXPECT_EQ(p["incomeTaxPaid"], 0);
        EXPECT_EQ(p["uscPaid"], 0);
        EXPECT_NE(twin["incomeTaxPaid"], 0);
        for (const char* same : {"grossPay", "payForIncomeTax", "payForUSC", "employeePRSIPaid",
                                 "employerPRSIPaid", "prsiClassDetails"})
            EXPECT_EQ(p[same], twin[same]) << same;
    }
}

}  // namespace
