// On the emergency basis (a PPSN and no RPN) the periods that get the
// emergency cut-off are counted in EMERGWK: a sheet that pays holiday
// periods in advance uses a cut-off for each of them, so it counts each
// of them as well, and a rollback takes back the same count.  Through
// "Calculate Pay" on the processing form's controller and the Rollback
// dialog's controller, on a clock in the year and on one after it.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "common/company_fixture.h"
#include "employees/employee_controller.h"
#include "payrun/period_processing_fixture.h"
#include "payrun/processing_controller.h"
#include "payrun/rollback_controller.h"
#include "platform/prompts.h"
#include "platform/values/clock.h"

namespace emergency_periods_test {

using namespace tv;
using tvtest::Euro;

using tvtest::PayDateOfWeek;

// A sheet of the employee: the week its period ends in, its sheet number,
// pay and holiday periods; what the payment is taxed, its cut-off and
// EMERGWK after it.
struct Sheet {
    int week;
    const char* payNdx;
    const char* pay;
    int holidays;
    const char* tax;
    const char* cutOff;
    int emergencyPeriods;
};

struct Case {
    const char* label;
    int empNo;
    int interval;  // 0 weekly, 1 fortnightly, 2 monthly
    std::vector<Sheet> sheets;
    int rollBackWeek;          // the main sheet chosen in the Rollback dialog
    int periodsAfter;          // EMERGWK after the rollback
    std::vector<Sheet> again;  // paid after the rollback
};

// Weekly: four periods of 846.16 at 20%, then 40% on all; fortnightly two
// of 1,692.31; monthly one of 3,666.67.  Demonstration employees 1
// (weekly), 3 (fortnightly) and 2 (monthly), each with a PPSN and no RPN.
// A period a holiday advance paid gets no sheet of its own.
const Case kCases[] = {
    {"weekly_holiday_week",
     1,
     0,
     {{1, "01", "780", 0, "156.00", "846.16", 1},
      {2, "01", "780", 0, "156.00", "846.16", 2},
      // Weeks 3 and 4 paid with a cut-off of two weeks: two periods.
      {3, "01", "1560", 1, "312.00", "1692.32", 4},
      // Week 5 is past the four emergency periods: 40% on all of it.
      {5, "01", "780", 0, "312.00", "0.00", 5}},
     3,
     2,
     {{3, "01", "780", 0, "156.00", "846.16", 3},
      {4, "01", "780", 0, "156.00", "846.16", 4},
      {5, "01", "780", 0, "312.00", "0.00", 5}}},
    {"weekly_holiday_week_past_the_fourth",
     1,
     0,
     {{1, "01", "780", 0, "156.00", "846.16", 1},
      {2, "01", "780", 0, "156.00", "846.16", 2},
      {3, "01", "780", 0, "156.00", "846.16", 3},
      // Weeks 4 and 5: one emergency period left, one cut-off; 713.84 at 40%.
      {4, "01", "1560", 1, "454.77", "846.16", 5},
      {6, "01", "780", 0, "312.00", "0.00", 6}},
     4,
     3,
     {{4, "01", "780", 0, "156.00", "846.16", 4}, {5, "01", "780", 0, "312.00", "0.00", 5}}},
    {"fortnightly_holiday_fortnight",
     3,
     1,
     // Fortnights 1 and 2 with two cut-offs: 3,384.62 at 20%, 315.38 at 40%.
     {{2, "01", "3700", 1, "803.08", "3384.62", 2}, {6, "01", "1850", 0, "740.00", "0.00", 3}},
     2,
     0,
     {{2, "01", "1850", 0, "401.54", "1692.31", 1}}},
    {"monthly_holiday_month",
     2,
     2,
     // January and February: the one emergency month's cut-off of 3,666.67
     // at 20%, the rest (February's pay too) at 40%; March at 40% on all.
     {{5, "01", "7900", 1, "2426.67", "3666.67", 2}, {13, "01", "3950", 0, "1580.00", "0.00", 3}},
     5,
     0,
     {{5, "01", "3950", 0, "846.67", "3666.67", 1}}},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.label;
}

// The program's clock: in the year, and after it.
const Date kClocks[] = {Date::fromYmd(2025, 3, 12), Date::fromYmd(2026, 2, 3)};

class EmergencyPeriods : public ::testing::TestWithParam<std::tuple<Case, Date>> {
protected:
    static const Case& Param() { return std::get<0>(GetParam()); }

    void SetUp() override {
        EmployeeController form(demo_.db(), false, prompter_);
        form.load(Param().empNo);
        EXPECT_FALSE(form.employee().get("RSINO").empty()) << "the employee has a PPSN";
        EXPECT_TRUE(form.employee().get("RPNNum").empty()) << "the employee has no RPN";
        form.employee().set("TAXBASIS", "E");
        ASSERT_TRUE(form.save()) << testing::PrintToString(prompter_.shownTexts());
    }

    // The sheets of one week entered and "Calculate Pay" pressed on their
    // period's form.
    void pay(const std::vector<Sheet>& run) {
        const Case& c = Param();
        const int week = run.front().week;
        SCOPED_TRACE("week " + std::to_string(week));
        for (const Sheet& s : run)
            demo_.addSheet(week, c.empNo, s.payNdx, {{"Basic Pay", "1", s.pay}}, s.holidays);
        ScriptedPrompter prompts([](const std::string& f) { ADD_FAILURE() << f; });
        const Date payDate = PayDateOfWeek(week);
        ProcessingController form(demo_.db(), PayRun{c.interval, week, payDate.month(), payDate},
                                  prompts);
        form.loadTimeSheets();
        ASSERT_TRUE(form.canCalculate());
        prompts.answer(PromptButton::Yes);
        ASSERT_EQ(form.calculate(), ProcessingController::CalcResult::Ran);
        EXPECT_EQ(form.notProcessedCount(), 0);

        for (const Sheet& s : run) {
            SCOPED_TRACE(std::string("sheet ") + s.payNdx);
            auto p = demo_.row("PAYMENT", "TAG4", tvtest::Key(week, c.empNo, s.payNdx));
            if (s.tax) {
                EXPECT_EQ(p.getMoney("TAXPDPER"), Euro(s.tax));
            }
            EXPECT_EQ(p.getMoney("STDCUTOFF"), Euro(s.cutOff));
        }
        EXPECT_EQ(emergencyPeriods(), run.back().emergencyPeriods);
    }

    // Each run of sheets of one week in a row, in turn.
    void payAll(const std::vector<Sheet>& sheets) {
        for (std::size_t i = 0; i < sheets.size();) {
            std::size_t end = i + 1;
            while (end < sheets.size() && sheets[end].week == sheets[i].week) ++end;
            ASSERT_NO_FATAL_FAILURE(
                pay(std::vector<Sheet>(sheets.begin() + long(i), sheets.begin() + long(end))));
            i = end;
        }
    }

    int emergencyPeriods() {
        return static_cast<int>(demo_.employee(Param().empNo).getInt("EMERGWK"));
    }

    void rollBack(int week) {
        ScriptedPrompter prompts([](const std::string& f) { ADD_FAILURE() << f; });
        RollbackController dialog(demo_.db(), prompts, [](int) {
            ADD_FAILURE() << "nothing rolled back was submitted";
            return std::string("X");
        });
        int row = -1;
        for (std::size_t i = 0; i < dialog.employees().size(); ++i)
            if (dialog.employees()[i].empNo == Param().empNo) row = static_cast<int>(i);
        ASSERT_GE(row, 0);
        dialog.selectEmployee(row);
        int payment = -1;
        for (std::size_t i = 0; i < dialog.payments().size(); ++i)
            if (dialog.payments()[i].week == week && dialog.payments()[i].payNdx == "01")
                payment = static_cast<int>(i);
        ASSERT_GE(payment, 0);
        dialog.selectPayment(payment);
        prompts.answer(PromptButton::Yes).answer(PromptButton::Ok);
        ASSERT_TRUE(dialog.rollback());
    }

    ScopedClock clock_{DateTime{std::get<1>(GetParam()), 10 * 3600}};
    tvtest::DemoPayRun demo_;
    ScriptedPrompter prompter_{[](const std::string&) {}};
    ScopedPrompter scope_{prompter_};
};

TEST_P(EmergencyPeriods, HolidayPeriodsCountAsTheyAreTaxedAndRollBackAlike) {
    const Case& c = Param();
    ASSERT_NO_FATAL_FAILURE(payAll(c.sheets));
    ASSERT_NO_FATAL_FAILURE(rollBack(c.rollBackWeek));
    EXPECT_EQ(emergencyPeriods(), c.periodsAfter);
    ASSERT_NO_FATAL_FAILURE(payAll(c.again));
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Case, Date>>& info) {
    return std::string(std::get<0>(info.param).label) + "_clock_" +
           std::to_string(std::get<1>(info.param).year());
}

INSTANTIATE_TEST_SUITE_P(Sheets, EmergencyPeriods,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::ValuesIn(kClocks)),
                         CaseName);

}  // namespace emergency_periods_test
