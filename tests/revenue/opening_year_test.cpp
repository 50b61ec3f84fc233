// The year processing opens a sheet with is the year the rebuild of
// cumulatives makes from the employee's payments.  An adjustment sent and
// accepted before any period is paid is in that year: the first sheet
// builds on it, on the week-one basis (the figures to date) and on the
// cumulative basis (its tax and USC too), so the figures to date never
// depend on whether a rebuild ran.
//
// A walk of the program's own operations (an adjustment entered and sent,
// "Calculate Pay", "Submit Payslips", the rebuild, a rollback with the
// rebuild the main window runs after it, a cessation notified and taken
// back), each interval on each basis, on a 2025 clock behind the calendar
// and on a clock after the year; after every step the rebuild, run inside
// a write group that is then rolled back, must change no figure of
// PAYMENT, EMPLOYEE or CLASSHIST.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "common/company_fixture.h"
#include "company/rebuild_cumulatives.h"
#include "data/company_action.h"
#include "employees/employee_cessation.h"
#include "employees/employee_controller.h"
#include "payrun/period_processing_fixture.h"
#include "payrun/processing_controller.h"
#include "payrun/rollback_controller.h"
#include "payrun/rollback_snapshot.h"
#include "platform/prompts.h"
#include "revenue/pay_flow_steps.h"
#include "revenue/standin_exchange.h"
#include "revenue/submission/adjustment_entry.h"
#include "revenue/submission/submission_run.h"
#include "rules/tax_calendar.h"

namespace opening_year_test {

using namespace tv;
using tvtest::Euro;

using tvtest::PayDateOfWeek;
using tvtest::RunOf;

// The week that ends the n-th period (from 1) of the interval.
int PeriodWeek(int interval, int n) {
    if (interval == 1) return 2 * n;
    if (interval == 2) return LastWeekOfMonth(n);
    return n;
}

// The period of the interval that a last processed week closes.
int PeriodOfWeek(int interval, int week) {
    int n = 0;
    while (n < 13 && PeriodWeek(interval, n + 1) <= week) ++n;
    return n;
}

const char* const kFigureTables[] = {"PAYMENT", "EMPLOYEE", "CLASSHIST"};

// The presses of the program's buttons the tests make, and the rows they
// read.
class OpeningFlow {
protected:
    ~OpeningFlow() = default;

    // Starts the revenue stand-in and sets the program's clock; a reason
    // when the stand-in cannot run here.
    std::string start(Date today) {
        today_ = today;
        return net_.start(dir_.path(), DateTime{today, 11 * 3600});
    }

    void setBasis(int empNo, const char* basis) {
        EmployeeController form(demo_.db(), false, prompter_);
        form.load(empNo);
        form.employee().set("TAXBASIS", basis);
        ASSERT_TRUE(form.save()) << testing::PrintToString(prompter_.shownTexts());
    }

    // "Calculate Pay" on the processing form of the period ending in
    // `week`, answering Yes; every sheet of the period is paid.
    void calculatePay(int interval, int week, const std::vector<std::pair<int, const char*>>& pay) {
        for (const auto& [empNo, amount] : pay)
            demo_.addSheet(week, empNo, "01", {{"Basic Pay", "1", amount}});
        tvtest::CalculatePay(demo_.db(), RunOf(interval, week));
    }

    // One press of "Submit Payslips" with the proposed IDs.
    void press(std::size_t adjustments = 0) {
        SubmitPayrollController controller(tvtest::Session(), net_.ex, prompter_);
        ASSERT_TRUE(controller.prepare(today_));
        for (const GatheredPayment& g : controller.items().payments)
            EXPECT_FALSE(g.invalid) << g.line.integer("EMPNO") << ": " << g.reason;
        EXPECT_EQ(controller.items().adjustments.rows.size(), adjustments);
        for (const GatheredAdjustment& a : controller.items().adjustments.rows)
            EXPECT_FALSE(a.invalid) << a.reason;
        // Corrections and adjustments are told first.
        if (adjustments > 0 || !controller.items().correctionRunRefs.empty())
            prompter_.answer(PromptButton::Ok);
        prompter_.answer(PromptButton::Yes);
        ASSERT_TRUE(controller.submit(controller.proposedRunRef(), controller.proposedSubId()))
            << testing::PrintToString(prompter_.shownTexts());
    }

    void enterAdjustments(const std::vector<std::pair<int, const char*>>& amounts) {
        std::vector<std::pair<int, Money>> pay;
        for (const auto& [empNo, amount] : amounts) pay.emplace_back(empNo, Euro(amount));
        tvtest::EnterAdjustments(demo_.db(), prompter_, pay);
    }

    // The Rollback dialog on the employee's main sheet of `week`, every
    // question answered Yes and "Delete" chosen for what was sent; then
    // the rebuild the main window runs after a rollback.
    void rollBack(int empNo, int week) {
        ScriptedPrompter prompts([](const std::string& f) { ADD_FAILURE() << f; });
        RollbackController dialog(demo_.db(), prompts, [](int) { return std::string("D"); });
        int row = -1;
        for (std::size_t i = 0; i < dialog.employees().size(); ++i)
            if (dialog.employees()[i].empNo == empNo) row = static_cast<int>(i);
        ASSERT_GE(row, 0);
        dialog.selectEmployee(row);
        int payment = -1;
        for (std::size_t i = 0; i < dialog.payments().size(); ++i)
            if (dialog.payments()[i].week == week && dialog.payments()[i].payNdx == "01")
                payment = static_cast<int>(i);
        ASSERT_GE(payment, 0) << "week " << week << " is not in the grid";
        dialog.selectPayment(payment);
        prompts.answer(PromptButton::Yes).answer(PromptButton::Ok);
        ASSERT_TRUE(dialog.rollback());
        ASSERT_TRUE(RebuildCumulativesSilent(demo_.db(), prompter_));
    }

    void toggleCease(int empNo, bool notify) {
        tvtest::ToggleCease(demo_.db(), prompter_, empNo, today_, notify);
    }

    tvtest::TableSnapshot figures() {
        tvtest::TableSnapshot all = tvtest::TakeSnapshot(demo_.db(), demo_.folder());
        tvtest::TableSnapshot kept;
        for (const char* table : kFigureTables) kept[table] = all.at(table);
        return kept;
    }

    // What the rebuild would change of the figures as they stand, found by
    // running it in a write group that is then undone.
    std::vector<std::string> rebuildWouldChange() {
        const tvtest::TableSnapshot before = figures();
        CompanyAction action(demo_.db());
        RebuildCumulatives(action);
        const tvtest::TableSnapshot rebuilt = figures();
        action.rollback();
        EXPECT_TRUE(tvtest::SnapshotDifferences(before, figures()).empty()) << "not undone";
        return tvtest::SnapshotDifferences(before, rebuilt);
    }

    void expectYearAsRebuilt(const std::string& step) {
        const std::vector<std::string> changes = rebuildWouldChange();
        EXPECT_TRUE(changes.empty()) << "after " << step << ":\n"
                                     << testing::PrintToString(changes);
    }

    Money employeeMoney(int empNo, const char* field) {
        return demo_.employee(empNo).getMoney(field);
    }
    int lastProc(int empNo) { return static_cast<int>(demo_.employee(empNo).getInt("LASTPROC")); }
    xbase::Cursor mainPayment(int week, int empNo) {
        return demo_.row("PAYMENT", "TAG4", tvtest::Key(week, empNo, "01"));
    }

    tvtest::TempDir dir_;
    tvtest::DemoPayRun demo_;
    tvtest::StandinExchange net_;
    Date today_;
    ScriptedPrompter prompter_{[](const std::string&) {}};
    ScopedPrompter scope_{prompter_};
};

// ---- The figures of an adjustment sent before the first period -----------

class AdjustmentBeforeFirstPeriod : public OpeningFlow, public ::testing::Test {};

// Week-one basis, 6 January 2025: the adjustments of 1,500.00 and 250.00
// are in the figures to date of weeks 1 and 2 as they are in the payments
// and at the revenue service.
TEST_F(AdjustmentBeforeFirstPeriod, WeekOneFiguresToDateHoldTheAdjustment) {
    if (const std::string why = start(Date::fromYmd(2025, 1, 6)); !why.empty()) GTEST_SKIP() << why;
    ASSERT_NO_FATAL_FAILURE(setBasis(1, "W"));
    ASSERT_NO_FATAL_FAILURE(setBasis(4, "W"));
    ASSERT_NO_FATAL_FAILURE(enterAdjustments({{1, "1500.00"}, {4, "250.00"}}));
    ASSERT_NO_FATAL_FAILURE(press(2));
    EXPECT_EQ(employeeMoney(1, "CUMPAY"), Euro("1500.00"));
    EXPECT_EQ(lastProc(1), 0);

    for (int week = 1; week <= 2; ++week)
        ASSERT_NO_FATAL_FAILURE(calculatePay(0, week, {{1, "780"}, {4, "620"}}));
    ASSERT_NO_FATAL_FAILURE(press());
    for (const auto& [empNo, year] : {std::pair{1, "3060.00"}, std::pair{4, "1490.00"}}) {
        SCOPED_TRACE("employee " + std::to_string(empNo));
        for (const char* f : {"CUMPAY", "CumTaxable", "CumNetTxlPay", "CUMGSLEVY"})
            EXPECT_EQ(employeeMoney(empNo, f), Euro(year)) << f;
        EXPECT_EQ(mainPayment(2, empNo).getMoney("GP_TODATE"), Euro(year));
        EXPECT_EQ(mainPayment(2, empNo).getMoney("NetTxlPayTD"), Euro(year));
        // The week-one basis taxes each week on its own pay.
        EXPECT_EQ(mainPayment(1, empNo).getMoney("TAXPDPER"),
                  mainPayment(2, empNo).getMoney("TAXPDPER"));
    }
    EXPECT_EQ(employeeMoney(1, "CUMEERSI"), Euro("61.50") + Euro("31.98") + Euro("31.98"));
    expectYearAsRebuilt("weeks 1 and 2");
}

// Cumulative basis on a clock after the year: the adjustment of 250.00 goes
// in week 52 but was written first; week 1 taxes it (620.00 and 250.00
// within the cut-off of 923.08: 174.00 less the credit of 113.47), and the
// weeks after it are taxed as if it had always been there.
TEST_F(AdjustmentBeforeFirstPeriod, CumulativeBasisTaxesTheAdjustmentInTheFirstWeek) {
    if (const std::string why = start(Date::fromYmd(2026, 1, 9)); !why.empty()) GTEST_SKIP() << why;
    ASSERT_NO_FATAL_FAILURE(enterAdjustments({{4, "250.00"}}));
    ASSERT_NO_FATAL_FAILURE(press(1));
    for (int week = 1; week <= 3; ++week)
        ASSERT_NO_FATAL_FAILURE(calculatePay(0, week, {{4, "620"}}));
    EXPECT_EQ(mainPayment(1, 4).getMoney("TAXPDPER"), Euro("60.53"));
    EXPECT_EQ(mainPayment(2, 4).getMoney("TAXPDPER"), Euro("10.53"));
    EXPECT_EQ(mainPayment(3, 4).getMoney("TAXPDPER"), Euro("10.53"));
    EXPECT_EQ(employeeMoney(4, "CUMTAX"), Euro("81.59"));
    EXPECT_EQ(employeeMoney(4, "CumNetTxlPay"), Euro("2110.00"));
    EXPECT_EQ(employeeMoney(4, "CUMGSLEVY"), Euro("2110.00"));
    expectYearAsRebuilt("weeks 1 to 3");

    // The rebuild changes no figure, so the next week is the same either way.
    ASSERT_TRUE(RebuildCumulativesSilent(demo_.db(), prompter_));
    ASSERT_NO_FATAL_FAILURE(calculatePay(0, 4, {{4, "620"}}));
    EXPECT_EQ(mainPayment(4, 4).getMoney("TAXPDPER"), Euro("10.53"));
}

// An employee who starts in week 6 with the figures of an earlier
// employment this year, an adjustment sent before his first week: the
// first week takes the earlier employment on top of the adjustment, once,
// and the year stays the rebuild's through the weeks after it and their
// rollback, the first week's included.
TEST_F(AdjustmentBeforeFirstPeriod, AnEarlierEmploymentIsTakenOnceOnTopOfTheAdjustment) {
    if (const std::string why = start(Date::fromYmd(2025, 6, 2)); !why.empty()) GTEST_SKIP() << why;
    {
        EmployeeController form(demo_.db(), false, prompter_);
        form.load(4);
        for (const auto& [field, amount] :
             {std::pair{"MYS_GRSPAY", "4000"}, std::pair{"THISEMPPAY", "4000"},
              std::pair{"THISEMPTAX", "500"}, std::pair{"MYS_USCPD", "80"},
              std::pair{"GROSS_LEVY", "4000"}, std::pair{"TOTALEE", "164"},
              std::pair{"TOTALER", "446"}})
            form.history().setNumber(field, Euro(amount));
        form.history().set("PRSICLASS1", "A1");
        form.history().setInt("INSWEEKS1", 5);
        ASSERT_TRUE(form.save()) << testing::PrintToString(prompter_.shownTexts());
    }
    ASSERT_NO_FATAL_FAILURE(enterAdjustments({{4, "250.00"}}));
    ASSERT_NO_FATAL_FAILURE(press(1));
    expectYearAsRebuilt("the adjustment accepted");
    ASSERT_NO_FATAL_FAILURE(calculatePay(0, 6, {{4, "620"}}));
    EXPECT_EQ(employeeMoney(4, "CUMPAY"), Euro("4870.00"));
    EXPECT_EQ(employeeMoney(4, "CUMTAX"), Euro("500") + mainPayment(6, 4).getMoney("TAXPDPER"));
    EXPECT_EQ(demo_.employee(4).getInt("INSWEEKS"), 5 + 1 + 1);
    expectYearAsRebuilt("week 6, the first");
    ASSERT_NO_FATAL_FAILURE(calculatePay(0, 7, {{4, "620"}}));
    expectYearAsRebuilt("week 7");
    ASSERT_NO_FATAL_FAILURE(press());
    ASSERT_NO_FATAL_FAILURE(rollBack(4, 7));
    expectYearAsRebuilt("week 7 rolled back");
    if (lastProc(4) == 6) {
        ASSERT_NO_FATAL_FAILURE(rollBack(4, 6));
        expectYearAsRebuilt("week 6 rolled back");
    }
    ASSERT_EQ(lastProc(4), 0);
    ASSERT_NO_FATAL_FAILURE(calculatePay(0, 6, {{4, "620"}}));
    // The earlier employment once, with the adjustment when the rollback
    // left it.
    Money adjusted;
    auto p = demo_.db().cursor("PAYMENT");
    for (bool ok = p.first(); ok; ok = p.next())
        if (p.getInt("EMPNO") == 4 && p.getString("PS_Note") == "Adjustment Submission")
            adjusted += p.getMoney("GROSS_PAY");
    EXPECT_EQ(employeeMoney(4, "CUMPAY"), Euro("4620.00") + adjusted);
    expectYearAsRebuilt("week 6 paid again");
}

// ---- The walk ----------------------------------------------------------

struct Employee {
    const char* label;
    int empNo;
    int interval;  // 0 weekly, 1 fortnightly, 2 monthly
    const char* pay;
};

// Demonstration employees: 1 weekly, 3 fortnightly, 2 monthly.
const Employee kEmployees[] = {
    {"weekly", 1, 0, "780"},
    {"fortnightly", 3, 1, "1850"},
    {"monthly", 2, 2, "3950"},
};

struct Clock {
    const char* label;
    Date today;
};

const Clock kClocks[] = {
    // 2 June 2025: the clerk has not yet paid January.
    {"behind_2025", Date::fromYmd(2025, 6, 2)},
    {"after_2026", Date::fromYmd(2026, 1, 9)},
};

const char* const kBases[] = {"W", "C"};

using WalkCase = std::tuple<Employee, const char*, Clock>;

class OpeningWalk : public OpeningFlow, public ::testing::TestWithParam<WalkCase> {
protected:
    void SetUp() override {
        if (const std::string why = start(std::get<2>(GetParam()).today); !why.empty())
            GTEST_SKIP() << why;
    }
};

TEST_P(OpeningWalk, EveryStepLeavesTheYearTheRebuildMakes) {
    const auto& [who, basis, clock] = GetParam();
    const int e = who.empNo;
    const int i = who.interval;
    auto pay = [&](int period) {
        ASSERT_NO_FATAL_FAILURE(calculatePay(i, PeriodWeek(i, period), {{e, who.pay}}));
        expectYearAsRebuilt("period " + std::to_string(period) + " paid");
    };
    ASSERT_NO_FATAL_FAILURE(setBasis(e, basis));

    // An adjustment sent before any period is paid.
    ASSERT_NO_FATAL_FAILURE(enterAdjustments({{e, "1500.00"}}));
    ASSERT_NO_FATAL_FAILURE(press(1));
    expectYearAsRebuilt("the adjustment accepted");
    ASSERT_NO_FATAL_FAILURE(pay(1));
    EXPECT_EQ(employeeMoney(e, "CUMPAY"), Euro("1500.00") + Euro(who.pay));
    ASSERT_NO_FATAL_FAILURE(pay(2));
    ASSERT_NO_FATAL_FAILURE(press());
    expectYearAsRebuilt("periods 1 and 2 sent");
    ASSERT_TRUE(RebuildCumulativesSilent(demo_.db(), prompter_));

    // A second adjustment between periods, then a period on top of it.
    ASSERT_NO_FATAL_FAILURE(enterAdjustments({{e, "250.00"}}));
    ASSERT_NO_FATAL_FAILURE(press(1));
    expectYearAsRebuilt("the second adjustment accepted");
    ASSERT_NO_FATAL_FAILURE(pay(3));
    ASSERT_NO_FATAL_FAILURE(press());

    // The last period rolled back, and paid again from where the rollback
    // left the year.
    ASSERT_NO_FATAL_FAILURE(rollBack(e, PeriodWeek(i, 3)));
    expectYearAsRebuilt("the rollback");
    int next = PeriodOfWeek(i, lastProc(e)) + 1;
    ASSERT_NO_FATAL_FAILURE(pay(next));

    // A cessation notified and sent, taken back, and the next period paid.
    ASSERT_NO_FATAL_FAILURE(toggleCease(e, true));
    expectYearAsRebuilt("the cessation");
    ASSERT_NO_FATAL_FAILURE(press());
    ASSERT_NO_FATAL_FAILURE(toggleCease(e, false));
    expectYearAsRebuilt("the cessation taken back");
    next = PeriodOfWeek(i, lastProc(e)) + 1;
    ASSERT_NO_FATAL_FAILURE(pay(next));
    ASSERT_NO_FATAL_FAILURE(press());
    expectYearAsRebuilt("the last period sent");
}

std::string WalkName(const ::testing::TestParamInfo<WalkCase>& info) {
    const Employee& who = std::get<0>(info.param);
    const bool weekOne = std::get<1>(info.param)[0] == 'W';
    return std::string(who.label) + (weekOne ? "_week_one_" : "_cumulative_") +
           std::get<2>(info.param).label;
}

INSTANTIATE_TEST_SUITE_P(IntervalsBasesClocks, OpeningWalk,
                         ::testing::Combine(::testing::ValuesIn(kEmployees),
                                            ::testing::ValuesIn(kBases),
                                            ::testing::ValuesIn(kClocks)),
                         WalkName);

}  // namespace opening_year_test
