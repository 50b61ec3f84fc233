// Recall Deleted Payments brings back payments the revenue service holds.
// After rolling back weeks never sent it said only "No Rolled back
// Payments to recall", though the rolled-back payments were still in
// PAYMENT: it now says that only payments sent to the service are
// recalled, and that the unsent weeks are processed again.  With nothing
// rolled back at all it says what it always said.
//
// Through the program's own operations: "Calculate Pay" on the processing
// form's controller, the Rollback dialog's controller, and the "Rolled
// back Payments" view the menu command opens.
#include <gtest/gtest.h>

#include <string>

#include "payrun/period_processing_fixture.h"
#include "payrun/processing_controller.h"
#include "payrun/rollback_controller.h"
#include "platform/prompts.h"
#include "revenue/pay_flow_steps.h"
#include "revenue/submission/correction_lines.h"

namespace recall_unsent_test {

using namespace tv;

constexpr const char* kNothing = "No Rolled back Payments to recall";

class RecallUnsent : public ::testing::Test {
protected:
    // "Calculate Pay" for the week's sheet of employee 1 (weekly).
    void calculatePay(int week) {
        demo_.addSheet(week, 1, "01", {{"Basic Pay", "1", "780"}});
        tvtest::CalculatePay(demo_.db(), tvtest::RunOf(0, week));
    }

    // The Rollback dialog from `week` of employee 1 on.
    void rollBackFrom(int week) {
        ScriptedPrompter prompts([](const std::string& f) { ADD_FAILURE() << f; });
        RollbackController dialog(demo_.db(), prompts, [](int) {
            ADD_FAILURE() << "nothing rolled back was submitted";
            return std::string("X");
        });
        for (std::size_t i = 0; i < dialog.employees().size(); ++i)
            if (dialog.employees()[i].empNo == 1) dialog.selectEmployee(static_cast<int>(i));
        for (std::size_t i = 0; i < dialog.payments().size(); ++i)
            if (dialog.payments()[i].week == week) dialog.selectPayment(static_cast<int>(i));
        ASSERT_EQ(dialog.payments().at(std::size_t(dialog.currentPayment())).week, week);
        prompts.answer(PromptButton::Yes).answer(PromptButton::Ok);
        ASSERT_TRUE(dialog.rollback());
    }

    // "Support > Recall Deleted Payments": what its empty view says.
    std::string recallSays() {
        ScriptedPrompter prompts([](const std::string&) {});
        CorrectionsController view(demo_.db(), demo_.folder(), CorrectionMode::RolledBack, prompts);
        EXPECT_FALSE(view.open()) << "the view lists a line";
        EXPECT_EQ(prompts.shown().size(), 1u);
        EXPECT_EQ(prompts.shown().back().caption, "Rollback for Replacement");
        return prompts.shown().empty() ? std::string() : prompts.shown().back().text;
    }

    tvtest::DemoPayRun demo_;
};

TEST_F(RecallUnsent, RollingBackUnsentWeeksSaysOnlySentPaymentsAreRecalled) {
    EXPECT_EQ(recallSays(), kNothing) << "nothing rolled back yet";
    for (int week = 1; week <= 4; ++week) ASSERT_NO_FATAL_FAILURE(calculatePay(week));
    EXPECT_EQ(recallSays(), kNothing) << "paid, nothing rolled back";

    ASSERT_NO_FATAL_FAILURE(rollBackFrom(4));
    EXPECT_EQ(recallSays(), std::string(kNothing) +
                                ".\r\n\r\nOnly payments sent to the revenue service are "
                                "recalled. The rolled-back payment was never sent: its week is "
                                "processed again with new time sheets.");

    ASSERT_NO_FATAL_FAILURE(rollBackFrom(2));
    EXPECT_EQ(recallSays(), std::string(kNothing) +
                                ".\r\n\r\nOnly payments sent to the revenue service are "
                                "recalled. The 3 rolled-back payments were never sent: their "
                                "weeks are processed again with new time sheets.");
}

}  // namespace recall_unsent_test
