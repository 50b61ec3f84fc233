// A week corrected after it was reported, as a new user does it in the
// demonstration company against the revenue stand-in: weeks 1 and 2
// processed and submitted, week 2 of one employee rolled back (the payslip
// to be replaced), the time sheet changed, processed and submitted again.
// The service then holds for that employee exactly one payslip for week 2,
// the corrected one, and every other payslip as it was.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/company_fixture.h"
#include "company/rebuild_cumulatives.h"
#include "company/submission_state.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "payrun/rollback.h"
#include "platform/prompts.h"
#include "revenue/standin_exchange.h"
#include "revenue/submission/submission_run.h"

namespace {

using namespace tv;

const Date kRolledBackSubmissionDay = Date::fromYmd(2025, 1, 13);

class SubmissionRollback : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why =
                net_.start(dir_.path(), DateTime{kRolledBackSubmissionDay, 11 * 3600});
            !why.empty())
            GTEST_SKIP() << why;
    }

    bool press(bool corrections) {
        SubmitPayrollController controller(tvtest::Session(), net_.ex, prompter_);
        EXPECT_TRUE(controller.prepare(kRolledBackSubmissionDay));
        for (const GatheredPayment& g : controller.items().payments)
            EXPECT_FALSE(g.invalid) << g.line.integer("EMPNO") << ": " << g.reason;
        if (corrections) prompter_.answer(PromptButton::Ok);
        prompter_.answer(PromptButton::Yes);
        return controller.submit(controller.proposedRunRef(), controller.proposedSubId());
    }
    void processWeek(int week, int sheets) {
        ASSERT_EQ(
            ProcessPayPeriod(demo_.db(), PayRun{0, week, 1, Date::fromYmd(2025, 1, 7 * week - 4)})
                .processedCount(),
            sheets);
    }
    // The service's payslips by employee PPSN and period.
    std::map<std::string, std::vector<nlohmann::json>> held() {
        const nlohmann::json store = nlohmann::json::parse(
            tvtest::ReadBytes(dir_.path() / "standin" / "payroll_store.json"));
        std::map<std::string, std::vector<nlohmann::json>> out;
        for (const auto& [id, entry] : store["payslips"].items())
            out[entry["payslip"]["employeeID"]["employeePpsn"].get<std::string>() + "/" +
                std::to_string(entry["payslip"]["payPeriod"].get<int>())]
                .push_back(entry["payslip"]);
        return out;
    }
    std::string ppsn(int empNo) {
        auto e = demo_.db().cursor("EMPLOYEE");
        e.setTag("TAG1");
        return e.seek(double(empNo)) ? e.getString("RSINO") : "?";
    }

    tvtest::TempDir dir_;
    tvtest::DemoPayRun demo_;
    tvtest::StandinExchange net_;
    ScriptedPrompter prompter_{[](const std::string&) {}};
    ScopedPrompter scope_{prompter_};
};

TEST_F(SubmissionRollback, ARolledBackWeekIsReplacedOnTheServiceNotAdded) {
    for (int week = 1; week <= 2; ++week) {
        demo_.addSheet(week, 1, "01", {{"Basic Pay", "1", "780"}});
        demo_.addSheet(week, 4, "01", {{"Basic Pay", "1", "620"}});
        processWeek(week, 2);
        ASSERT_TRUE(press(false));
    }
    const auto before = held();
    ASSERT_EQ(before.size(), 4u);
    const std::string sean = ppsn(1) + "/2";
    ASSERT_EQ(before.at(sean).size(), 1u);

    // The clerk rolls week 2 back choosing "Replace", corrects the sheet
    // and processes it again; the main window then rebuilds the totals.
    ASSERT_TRUE(RollbackEmployeePay(demo_.db(), 1, 2, "R"));
    ASSERT_TRUE(RebuildCumulativesSilent(demo_.db(), tv::CurrentPrompter()));
    EXPECT_EQ(PendingRollbacks(demo_.db(), "W"), 2);
    demo_.addSheet(2, 1, "01", {{"Basic Pay", "1", "900"}});
    processWeek(2, 1);
    EXPECT_EQ(PendingRollbacks(demo_.db(), "N"), 0) << "re-entered";
    ASSERT_TRUE(press(true));

    const auto after = held();
    ASSERT_EQ(after.size(), 4u);
    ASSERT_EQ(after.at(sean).size(), 1u) << "one payslip for week 2, not two";
    EXPECT_EQ(after.at(sean)[0]["grossPay"], 900);
    for (const auto& [payment, payslips] : before)
        if (payment != sean) {
            EXPECT_EQ(after.at(payment), payslips) << payment;
        }
    EXPECT_EQ(CountUnsubmittedPayments(demo_.db()), 0);
    EXPECT_EQ(CountPendingDeletions(demo_.db()), 0);
}

}  // namespace
