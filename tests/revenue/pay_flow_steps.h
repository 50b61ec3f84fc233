#pragma once
// Steps of a pay flow as the clerk takes them, shared by the tests that walk
// adjustments and cessations through processing, submission and rollback.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "employees/employee_cessation.h"
#include "employees/employee_controller.h"
#include "payrun/processing_controller.h"
#include "platform/prompts.h"
#include "platform/values/money.h"
#include "revenue/submission/adjustment_entry.h"

namespace tvtest {

// "Calculate Pay" on the processing form of `run` for the sheets already
// added, answering Yes: every sheet is paid and nothing else is said (a
// sheet not processed is told, which fails the test).  Gives the outcome
// the form shows.
inline void CalculatePay(tv::xbase::Database& db, const tv::PayRun& run,
                         std::string* outcome = nullptr) {
    SCOPED_TRACE("week " + std::to_string(run.taxWeek));
    tv::ScriptedPrompter prompts([](const std::string& f) { ADD_FAILURE() << f; });
    tv::ProcessingController form(db, run, prompts);
    form.loadTimeSheets();
    ASSERT_TRUE(form.canCalculate()) << "\"Calculate Pay\" is not offered";
    prompts.answer(tv::PromptButton::Yes);
    ASSERT_EQ(form.calculate(), tv::ProcessingController::CalcResult::Ran);
    EXPECT_EQ(form.notProcessedCount(), 0);
    if (outcome) *outcome = form.outcomeText();
}

// Adjustments as the clerk enters them: one week of class A1, the amount as
// gross, taxable, USC and PRSI pay, the PRSI at 4.1% and 11.15%.
inline void EnterAdjustments(tv::xbase::Database& db, tv::Prompter& prompter,
                             const std::vector<std::pair<int, tv::Money>>& amounts) {
    tv::AdjustmentEntry entry(db, prompter);
    entry.load();
    for (const auto& [empNo, pay] : amounts) {
        for (int r = 0; r < entry.rowCount() && entry.number("EMPNO") != empNo; ++r)
            entry.moveTo(r);
        ASSERT_EQ(entry.number("EMPNO"), empNo);
        ASSERT_TRUE(entry.edit());
        ASSERT_TRUE(entry.setClass(1, "A1"));
        ASSERT_TRUE(entry.setWeeks(1, 1));
        for (int period = 2; period <= 4; ++period) ASSERT_TRUE(entry.setWeeks(period, 0));
        for (const char* f : {"GROSS_PAY", "TXL_GROSS", "USC_GROSS", "EE_PGROSS", "ER_PGROSS"})
            entry.setAmount(f, pay);
        entry.setAmount("EE_RSI", tv::RoundToNearestCent(pay * tv::Money::parseOrThrow("0.041")));
        entry.setAmount("ER_RSI", tv::RoundToNearestCent(pay * tv::Money::parseOrThrow("0.1115")));
    }
    entry.save();
    ASSERT_EQ(entry.adjustmentCount(), static_cast<int>(amounts.size()));
}

// "Cease Employment" on `today` with "Notify Cessation to ROS", or taking
// it back, every question answered.
inline void ToggleCease(tv::xbase::Database& db, tv::ScriptedPrompter& prompter, int empNo,
                        tv::Date today, bool notify) {
    tv::EmployeeController employees(db, false, prompter);
    employees.load(empNo);
    tv::EmployeeCessation cessation(employees, today);
    cessation.refresh();
    prompter.answer(tv::PromptButton::Yes);
    if (notify) prompter.answer(tv::PromptButton::Ok);
    ASSERT_TRUE(cessation.toggleCease());
    if (!notify) return;
    prompter.answer(tv::PromptButton::Ok);
    ASSERT_TRUE(cessation.notifyCessation());
}

}  // namespace tvtest
