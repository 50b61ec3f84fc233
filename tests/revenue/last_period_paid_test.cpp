// The last week paid (LASTPROC) is the last period processing paid.  An
// adjustment is no tax period: sent in the middle of the year, on a clock
// in 2025 behind the calendar or after the year, it keeps the week and date
// it is given, never moves the last week paid and so never holds back a
// week not yet paid; the rebuild of cumulatives agrees.  Nor does a
// cessation's empty payment: rolling back the payment after it leaves the
// last week paid before it, with or without the rebuild.  A rollback takes
// the weeks chosen, not an adjustment or a cessation written before them;
// and such a payment is reset for re-submission and keyed for the CSO
// survey like any other.
//
// All of it through the program's own operations: weeks processed with
// "Calculate Pay" on the processing form's controller, submitted to the
// revenue stand-in with "Submit Payslips", the adjustment entered as the
// clerk enters it, the cessation notified from the employee form, the
// rollback through the Rollback dialog's controller.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "company/rebuild_cumulatives.h"
#include "employees/employee_cessation.h"
#include "employees/employee_controller.h"
#include "output/ehecs/ehecs_controller.h"
#include "payrun/period_processing_fixture.h"
#include "payrun/processing_controller.h"
#include "payrun/rollback_controller.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "revenue/pay_flow_steps.h"
#include "revenue/standin_exchange.h"
#include "revenue/submission/adjustment_entry.h"
#include "revenue/submission/correction_reset.h"
#include "revenue/submission/submission_run.h"
#include "rules/ehecs_cells.h"
#include "rules/tax_calendar.h"

namespace last_period_paid_test {

using namespace tv;
using tvtest::Euro;

using tvtest::PayDateOfWeek;
using tvtest::RunOf;

// One employee of the demonstration company paid up to a week, an
// adjustment sent on `today`, then the next periods.
struct Case {
    const char* label;
    int empNo;
    int interval;       // 0 weekly, 1 fortnightly, 2 monthly
    const char* basis;  // "W" week one, "C" cumulative
    const char* pay;
    Date today;
    std::vector<int> paid;  // the weeks paid (and sent) before the adjustment
    int adjustmentWeek;     // the week the adjustment is given
    std::vector<int> next;  // the weeks processed after it
};

const Date k2026 = Date::fromYmd(2026, 1, 9);

// Demonstration employees: 1 weekly, 3 fortnightly, 2 monthly.
const Case kCases[] = {
    // 5 March 2025 is in week 10; the clerk has paid weeks 1 to 5.
    {"weekly_behind_2025",
     1,
     0,
     "W",
     "780",
     Date::fromYmd(2025, 3, 5),
     {1, 2, 3, 4, 5},
     10,
     {6, 7, 8, 9, 10}},
    // Weeks 1 to 9 paid; after the year the adjustment goes in week 52.
    {"weekly_2026", 1, 0, "C", "1234.56", k2026, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 52, {10, 11}},
    // 7 April 2025 is in the fortnight ending in week 14; paid to week 8.
    {"fortnightly_behind_2025",
     3,
     1,
     "C",
     "1500",
     Date::fromYmd(2025, 4, 7),
     {2, 4, 6, 8},
     14,
     {10, 12, 14}},
    {"fortnightly_2026", 3, 1, "W", "2100", k2026, {2, 4, 6, 8}, 52, {10, 12}},
    // 2 June 2025: June ends in week 26; January and February paid.
    {"monthly_behind_2025",
     2,
     2,
     "W",
     "3950",
     Date::fromYmd(2025, 6, 2),
     {5, 9},
     26,
     {13, 17, 22, 26}},
    {"monthly_2026", 2, 2, "C", "4150", k2026, {5, 9}, 52, {13, 17}},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.label;
}

// The employee and payment rows the tests read, and the presses of the
// program's buttons they make.
class LastPeriodPaidFlow {
protected:
    // Starts the revenue stand-in on the clock; a reason when it cannot.
    std::string start(Date today) {
        today_ = today;
        return net_.start(dir_.path(), DateTime{today, 11 * 3600});
    }

    // "Calculate Pay" on the processing form of the period: its one sheet
    // is paid and the last week paid is the period's.
    void calculatePay(int empNo, int interval, int week, const char* pay) {
        demo_.addSheet(week, empNo, "01", {{"Basic Pay", "1", pay}});
        std::string outcome;
        ASSERT_NO_FATAL_FAILURE(tvtest::CalculatePay(demo_.db(), RunOf(interval, week), &outcome));
        EXPECT_EQ(outcome, "1 time sheet processed.");
        EXPECT_EQ(lastProc(empNo), week);
    }

    // One press of "Submit Payslips" with the proposed IDs; gives the
    // number of payments it sent.
    std::size_t press(std::size_t adjustments = 0) {
        SubmitPayrollController controller(tvtest::Session(), net_.ex, prompter_);
        EXPECT_TRUE(controller.prepare(today_));
        for (const GatheredPayment& g : controller.items().payments)
            EXPECT_FALSE(g.invalid) << g.line.integer("EMPNO") << ": " << g.reason;
        EXPECT_EQ(controller.items().adjustments.rows.size(), adjustments);
        for (const GatheredAdjustment& a : controller.items().adjustments.rows)
            EXPECT_FALSE(a.invalid) << a.reason;
        if (adjustments > 0) prompter_.answer(PromptButton::Ok);
        prompter_.answer(PromptButton::Yes);
        EXPECT_TRUE(controller.submit(controller.proposedRunRef(), controller.proposedSubId()));
        return controller.items().payments.size();
    }

    void enterAdjustment(int empNo) {
        tvtest::EnterAdjustments(demo_.db(), prompter_, {{empNo, Euro("100.00")}});
    }

    void setBasis(int empNo, const char* basis) {
        EmployeeController form(demo_.db(), false, prompter_);
        form.load(empNo);
        form.employee().set("TAXBASIS", basis);
        ASSERT_TRUE(form.save()) << testing::PrintToString(prompter_.shownTexts());
    }

    int lastProc(int empNo) { return static_cast<int>(demo_.employee(empNo).getInt("LASTPROC")); }

    void rebuild() { ASSERT_TRUE(RebuildCumulativesSilent(demo_.db(), prompter_)); }

    tvtest::TempDir dir_;
    tvtest::DemoPayRun demo_;
    tvtest::StandinExchange net_;
    Date today_;
    ScriptedPrompter prompter_{[](const std::string&) {}};
    ScopedPrompter scope_{prompter_};
};

class AdjustmentAndLastPaid : public LastPeriodPaidFlow, public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (const std::string why = start(GetParam().today); !why.empty()) GTEST_SKIP() << why;
    }
};

TEST_P(AdjustmentAndLastPaid, TheWeeksAfterTheAdjustmentAreAllPaid) {
    const Case& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(setBasis(c.empNo, c.basis));
    for (int week : c.paid) ASSERT_NO_FATAL_FAILURE(calculatePay(c.empNo, c.interval, week, c.pay));
    EXPECT_EQ(press(), c.paid.size());
    ASSERT_NO_FATAL_FAILURE(enterAdjustment(c.empNo));
    EXPECT_EQ(press(1), 0u);

    // The adjustment keeps the week and date it is given.
    auto adj = demo_.row("PAYMENT", "TAG4", tvtest::Key(c.adjustmentWeek, c.empNo, "02"));
    EXPECT_EQ(adj.getString("PS_Note"), "Adjustment Submission");
    EXPECT_EQ(adj.getMoney("GROSS_PAY"), Euro("100.00"));
    if (c.today.year() > 2025) {
        EXPECT_EQ(adj.getDate("PAYDATE"), Date::fromYmd(2025, 12, 25));
    }
    auto sent = demo_.db().cursor("SUBADJ");
    ASSERT_TRUE(sent.first());
    EXPECT_EQ(sent.getString("COMPLETE"), "Y");

    // It pays no week: the last week paid stays, also through a rebuild.
    EXPECT_EQ(lastProc(c.empNo), c.paid.back());
    ASSERT_NO_FATAL_FAILURE(rebuild());
    EXPECT_EQ(lastProc(c.empNo), c.paid.back());

    // Every period after it is paid, each in its turn, and sent.
    for (int week : c.next) ASSERT_NO_FATAL_FAILURE(calculatePay(c.empNo, c.interval, week, c.pay));
    EXPECT_EQ(press(), c.next.size());
    ASSERT_NO_FATAL_FAILURE(rebuild());
    EXPECT_EQ(lastProc(c.empNo), c.next.back());
}

INSTANTIATE_TEST_SUITE_P(Clocks, AdjustmentAndLastPaid, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& c) { return c.param.label; });

// An employee paid, ceased with "Notify Cessation to ROS" in a later
// period, taken up again and paid in the period after the cessation's.
struct Ceased {
    const char* label;
    int empNo;
    int interval;
    const char* pay;
    std::vector<int> paid;  // the weeks paid before the cessation
    int cessationWeek;
    int after;                 // the week paid after the cessation, then rolled back
    std::vector<int> between;  // the weeks not yet paid, processed at the end
};

// Wednesday 12 February 2025: tax week 7, in the fortnight to week 8 and
// the month to week 9.
const Date kCeaseDay = Date::fromYmd(2025, 2, 12);

const Ceased kCeased[] = {
    {"weekly", 1, 0, "780", {1, 2, 3, 4}, 7, 8, {5, 6, 7}},
    {"fortnightly", 3, 1, "1500", {2, 4}, 8, 10, {6, 8}},
    {"monthly", 2, 2, "3950", {5}, 9, 13, {9}},
};

void PrintTo(const Ceased& c, std::ostream* os) {
    *os << c.label;
}

class CessationAndLastPaid : public LastPeriodPaidFlow, public ::testing::TestWithParam<Ceased> {
protected:
    void SetUp() override {
        if (const std::string why = start(kCeaseDay); !why.empty()) GTEST_SKIP() << why;
    }

    void toggleCease(int empNo, bool notify) {
        tvtest::ToggleCease(demo_.db(), prompter_, empNo, kCeaseDay, notify);
    }
};

TEST_P(CessationAndLastPaid, RollingBackThePaymentAfterItLeavesTheLastWeekPaidBeforeIt) {
    const Ceased& c = GetParam();
    for (int week : c.paid) ASSERT_NO_FATAL_FAILURE(calculatePay(c.empNo, c.interval, week, c.pay));
    ASSERT_NO_FATAL_FAILURE(toggleCease(c.empNo, true));
    auto cessation = demo_.row("PAYMENT", "TAG4", tvtest::Key(c.cessationWeek, c.empNo, "02"));
    EXPECT_TRUE(cessation.getMoney("GROSS_PAY").isZero());
    EXPECT_EQ(lastProc(c.empNo), c.paid.back());
    EXPECT_EQ(press(), c.paid.size() + 1) << "the payments and the cessation";
    ASSERT_NO_FATAL_FAILURE(toggleCease(c.empNo, false));
    ASSERT_NO_FATAL_FAILURE(calculatePay(c.empNo, c.interval, c.after, c.pay));

    // The Rollback dialog on the last payment, which was never sent.
    ScriptedPrompter prompts([](const std::string& f) { ADD_FAILURE() << f; });
    RollbackController dialog(demo_.db(), prompts, [](int) {
        ADD_FAILURE() << "nothing rolled back was submitted";
        return std::string("X");
    });
    int row = -1;
    for (std::size_t i = 0; i < dialog.employees().size(); ++i)
        if (dialog.employees()[i].empNo == c.empNo) row = static_cast<int>(i);
    ASSERT_GE(row, 0);
    dialog.selectEmployee(row);
    ASSERT_EQ(dialog.payments().at(std::size_t(dialog.currentPayment())).week, c.after);
    prompts.answer(PromptButton::Yes).answer(PromptButton::Ok);
    ASSERT_TRUE(dialog.rollback());

    // Without the rebuild, and with the one the main window runs after it.
    EXPECT_EQ(lastProc(c.empNo), c.paid.back()) << "not the cessation's week";
    ASSERT_NO_FATAL_FAILURE(rebuild());
    EXPECT_EQ(lastProc(c.empNo), c.paid.back());

    // The periods not yet paid are paid, the cessation's among them.
    for (int week : c.between)
        ASSERT_NO_FATAL_FAILURE(calculatePay(c.empNo, c.interval, week, c.pay));
}

// An adjustment sent in the period the employee then leaves in: both write
// a payment without a time sheet in that week, each under a sheet of its
// own, so each is sent and confirmed as itself.
TEST_P(CessationAndLastPaid, ACessationAfterAnAdjustmentInItsWeekTakesTheNextSheet) {
    const Ceased& c = GetParam();
    for (int week : c.paid) ASSERT_NO_FATAL_FAILURE(calculatePay(c.empNo, c.interval, week, c.pay));
    EXPECT_EQ(press(), c.paid.size());
    ASSERT_NO_FATAL_FAILURE(enterAdjustment(c.empNo));
    EXPECT_EQ(press(1), 0u);
    ASSERT_NO_FATAL_FAILURE(toggleCease(c.empNo, true));
    EXPECT_EQ(press(), 1u) << "the cessation alone";

    auto adj = demo_.row("PAYMENT", "TAG4", tvtest::Key(c.cessationWeek, c.empNo, "02"));
    EXPECT_EQ(adj.getString("PS_Note"), "Adjustment Submission");
    EXPECT_EQ(adj.getMoney("GROSS_PAY"), Euro("100.00"));
    EXPECT_EQ(adj.getString("SubmitCfm"), "P") << "sent as itself";
    auto cessation = demo_.row("PAYMENT", "TAG4", tvtest::Key(c.cessationWeek, c.empNo, "03"));
    EXPECT_TRUE(cessation.getMoney("GROSS_PAY").isZero());
    EXPECT_EQ(cessation.getString("SubmitCfm"), "P") << "sent as itself";
    std::set<std::int64_t> numbers;
    auto payments = demo_.db().cursor("PAYMENT");
    for (bool ok = payments.first(); ok; ok = payments.next()) {
        if (payments.getInt("EMPNO") != c.empNo) continue;
        EXPECT_TRUE(numbers.insert(payments.getInt("PSeqNum")).second)
            << "payslip number " << payments.getInt("PSeqNum") << " given twice";
    }
    EXPECT_EQ(lastProc(c.empNo), c.paid.back());
}

INSTANTIATE_TEST_SUITE_P(Intervals, CessationAndLastPaid, ::testing::ValuesIn(kCeased),
                         [](const ::testing::TestParamInfo<Ceased>& c) { return c.param.label; });

// A rollback takes the weeks chosen: it starts at the first payment that
// paid a period of the chosen week or later.  An adjustment or a
// cessation's empty payment written before that start stays, and so do the
// weeks written after it that come before the chosen one; the lines marked
// at the service, the count of submitted items and the last week paid
// follow the same set.  The weeks taken are paid again with the figures
// they first had.
enum class WrittenBetween { Adjustment, Cessation };

struct TakenWeeks {
    const char* label;
    int empNo;
    int interval;
    const char* basis;
    const char* pay;
    Date today;
    std::vector<int> paid;  // the weeks paid and sent before it
    WrittenBetween between;
    int betweenWeek;        // the week the adjustment or cessation is given
    std::vector<int> next;  // the weeks paid and sent after it
    int from;               // the week chosen in the Rollback dialog
};

const TakenWeeks kTaken[] = {
    {"weekly_adjustment_behind_2025",
     1,
     0,
     "W",
     "780",
     Date::fromYmd(2025, 3, 5),
     {1, 2, 3, 4, 5},
     WrittenBetween::Adjustment,
     10,
     {6, 7, 8, 9, 10},
     8},
    {"weekly_adjustment_2026",
     1,
     0,
     "C",
     "1234.56",
     k2026,
     {1, 2, 3, 4, 5, 6, 7, 8, 9},
     WrittenBetween::Adjustment,
     52,
     {10, 11, 12},
     11},
    {"fortnightly_adjustment_behind_2025",
     3,
     1,
     "C",
     "1500",
     Date::fromYmd(2025, 4, 7),
     {2, 4, 6, 8},
     WrittenBetween::Adjustment,
     14,
     {10, 12, 14},
     12},
    {"fortnightly_adjustment_2026",
     3,
     1,
     "W",
     "2100",
     k2026,
     {2, 4, 6, 8},
     WrittenBetween::Adjustment,
     52,
     {10, 12, 14},
     12},
    {"monthly_adjustment_behind_2025",
     2,
     2,
     "W",
     "3950",
     Date::fromYmd(2025, 6, 2),
     {5, 9},
     WrittenBetween::Adjustment,
     26,
     {13, 17, 22, 26},
     22},
    {"monthly_adjustment_2026",
     2,
     2,
     "C",
     "4150",
     k2026,
     {5, 9},
     WrittenBetween::Adjustment,
     52,
     {13, 17, 22},
     17},
    {"weekly_cessation_behind_2025",
     1,
     0,
     "C",
     "780",
     kCeaseDay,
     {1, 2, 3, 4},
     WrittenBetween::Cessation,
     7,
     {5, 6, 7, 8},
     6},
    {"weekly_cessation_2026",
     1,
     0,
     "W",
     "780",
     k2026,
     {1, 2, 3, 4, 5, 6, 7, 8, 9},
     WrittenBetween::Cessation,
     53,
     {10, 11, 12},
     11},
    {"fortnightly_cessation_2026",
     3,
     1,
     "C",
     "1500",
     k2026,
     {2, 4, 6, 8},
     WrittenBetween::Cessation,
     53,
     {10, 12, 14},
     12},
    {"monthly_cessation_2026",
     2,
     2,
     "W",
     "3950",
     k2026,
     {5, 9},
     WrittenBetween::Cessation,
     52,
     {13, 17, 22},
     17},
};

void PrintTo(const TakenWeeks& c, std::ostream* os) {
    *os << c.label;
}

// The figures of one payment that paying a week again must give again.
struct PaidFigures {
    Money gross, taxPaid, taxRefund, net, payToDate, taxToDate, netTaxableToDate;
    bool operator==(const PaidFigures&) const = default;
};

void PrintTo(const PaidFigures& f, std::ostream* os) {
    *os << "gross " << f.gross.toString() << ", tax " << f.taxPaid.toString() << " refund "
        << f.taxRefund.toString() << ", net " << f.net.toString() << ", to date "
        << f.payToDate.toString() << " / " << f.taxToDate.toString() << " / "
        << f.netTaxableToDate.toString();
}

// The steps of a payment that pays no period, and what the service holds.
class NoPeriodFlow : public LastPeriodPaidFlow {
protected:
    // "Cease" and "Notify Cessation to ROS" on the employee form, and the
    // empty payment sent.
    void notifyCessation(int empNo) {
        EmployeeController employees(demo_.db(), false, prompter_);
        employees.load(empNo);
        EmployeeCessation cessation(employees, today_);
        cessation.refresh();
        prompter_.answer(PromptButton::Yes).answer(PromptButton::Ok);
        ASSERT_TRUE(cessation.toggleCease());
        prompter_.answer(PromptButton::Ok);
        ASSERT_TRUE(cessation.notifyCessation());
        EXPECT_EQ(press(), 1u) << "the cessation's empty payment";
    }
    // "Cease" again: the employee is taken up again.
    void takeUpAgain(int empNo) {
        EmployeeController employees(demo_.db(), false, prompter_);
        employees.load(empNo);
        EmployeeCessation cessation(employees, today_);
        cessation.refresh();
        prompter_.answer(PromptButton::Yes);
        ASSERT_TRUE(cessation.toggleCease());
    }

    // "Submit Payslips" when corrections of earlier lines go with it: they
    // are told, then the run is confirmed.
    void pressWithCorrections(std::size_t payments) {
        SubmitPayrollController controller(tvtest::Session(), net_.ex, prompter_);
        ASSERT_TRUE(controller.prepare(today_));
        EXPECT_EQ(controller.items().payments.size(), payments);
        prompter_.answer(PromptButton::Ok).answer(PromptButton::Yes);
        EXPECT_TRUE(controller.submit(controller.proposedRunRef(), controller.proposedSubId()));
        EXPECT_EQ(prompter_.pending(), 0u);
    }

    // The line IDs of the company's payments, and those the service holds.
    std::set<std::string> paymentLines() {
        std::set<std::string> lines;
        auto p = demo_.db().cursor("PAYMENT");
        for (bool ok = p.first(); ok; ok = p.next()) lines.insert(p.getString("LineItemID"));
        return lines;
    }
    std::set<std::string> heldLines() {
        const nlohmann::json store = nlohmann::json::parse(
            tvtest::ReadBytes(dir_.path() / "standin" / "payroll_store.json"));
        std::set<std::string> lines;
        for (const auto& [id, entry] : store["payslips"].items()) lines.insert(id);
        return lines;
    }
};

class RollbackTakesTheWeeksChosen : public NoPeriodFlow,
                                    public ::testing::TestWithParam<TakenWeeks> {
protected:
    void SetUp() override {
        if (const std::string why = start(GetParam().today); !why.empty()) GTEST_SKIP() << why;
    }

    void writeBetween(const TakenWeeks& c) {
        if (c.between == WrittenBetween::Adjustment) {
            ASSERT_NO_FATAL_FAILURE(enterAdjustment(c.empNo));
            EXPECT_EQ(press(1), 0u);
            return;
        }
        ASSERT_NO_FATAL_FAILURE(notifyCessation(c.empNo));
        ASSERT_NO_FATAL_FAILURE(takeUpAgain(c.empNo));
    }

    PaidFigures figures(int week, int empNo) {
        auto p = demo_.row("PAYMENT", "TAG4", tvtest::Key(week, empNo, "01"));
        return {p.getMoney("GROSS_PAY"),  p.getMoney("TAXPDPER"),  p.getMoney("TAXRFPER"),
                p.getMoney("NETPAYPER"),  p.getMoney("GP_TODATE"), p.getMoney("CUMTXPD"),
                p.getMoney("NetTxlPayTD")};
    }

    // The employee's year as the rollback left it, against the rebuild's.
    void expectTheRebuildAgrees(int empNo) {
        const char* const fields[] = {"CUMPAY",   "CUMTAX",   "CUMNETT",      "CUMEERSI",
                                      "CUMERRSI", "CUMTXCRD", "CumNetTxlPay", "CumTaxable"};
        std::vector<Money> before;
        for (const char* f : fields) before.push_back(demo_.employee(empNo).getMoney(f));
        const int weeks = static_cast<int>(demo_.employee(empNo).getInt("INSWEEKS"));
        const int last = lastProc(empNo);
        ASSERT_NO_FATAL_FAILURE(rebuild());
        for (std::size_t i = 0; i < std::size(fields); ++i)
            EXPECT_EQ(demo_.employee(empNo).getMoney(fields[i]), before[i]) << fields[i];
        EXPECT_EQ(demo_.employee(empNo).getInt("INSWEEKS"), weeks);
        EXPECT_EQ(lastProc(empNo), last);
    }
};

TEST_P(RollbackTakesTheWeeksChosen, TheAdjustmentOrCessationWrittenBeforeThemStays) {
    const TakenWeeks& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(setBasis(c.empNo, c.basis));
    for (int week : c.paid) ASSERT_NO_FATAL_FAILURE(calculatePay(c.empNo, c.interval, week, c.pay));
    EXPECT_EQ(press(), c.paid.size());
    ASSERT_NO_FATAL_FAILURE(writeBetween(c));
    for (int week : c.next) ASSERT_NO_FATAL_FAILURE(calculatePay(c.empNo, c.interval, week, c.pay));
    if (c.between == WrittenBetween::Cessation) {
        // Taken up again, the cessation is sent again without its date.
        ASSERT_NO_FATAL_FAILURE(pressWithCorrections(c.next.size() + 1));
    } else {
        EXPECT_EQ(press(), c.next.size());
    }

    std::vector<int> taken, kept;  // of the weeks paid after it
    for (int week : c.next) (week >= c.from ? taken : kept).push_back(week);
    std::vector<PaidFigures> first;
    for (int week : taken) first.push_back(figures(week, c.empNo));

    // The grid lists the payments as they were written.
    ScriptedPrompter prompts([](const std::string& f) { ADD_FAILURE() << f; });
    int offered = -1;
    RollbackController dialog(demo_.db(), prompts, [&](int submitted) {
        offered = submitted;
        return std::string("D");
    });
    int row = -1;
    for (std::size_t i = 0; i < dialog.employees().size(); ++i)
        if (dialog.employees()[i].empNo == c.empNo) row = static_cast<int>(i);
    ASSERT_GE(row, 0);
    dialog.selectEmployee(row);
    std::vector<int> listed, expected = c.paid;
    expected.push_back(c.betweenWeek);
    expected.insert(expected.end(), c.next.begin(), c.next.end());
    for (const RollbackPaymentRow& p : dialog.payments()) listed.push_back(p.week);
    ASSERT_EQ(listed, expected);
    const int betweenRow = static_cast<int>(c.paid.size());
    const int last = static_cast<int>(expected.size()) - 1;

    // On opening the last week is chosen and only it is bold; choosing a
    // week shows it and the weeks after it, not what was written before.
    EXPECT_EQ(dialog.rolledBackRows(), std::vector<int>{last});
    // Choosing the adjustment or cessation takes the periods paid of its
    // week or later; with none, nothing, and "&Rollback" is not offered.
    dialog.selectPayment(betweenRow);
    std::vector<int> ofItsWeek;
    for (int r = betweenRow + 1; r <= last; ++r)
        if (listed[std::size_t(r)] >= c.betweenWeek) ofItsWeek.push_back(r);
    EXPECT_EQ(dialog.rolledBackRows(), ofItsWeek);
    EXPECT_EQ(dialog.canRollback(), !ofItsWeek.empty());
    const int chosen = last - static_cast<int>(taken.size()) + 1;
    ASSERT_EQ(listed[std::size_t(chosen)], c.from);
    dialog.selectPayment(chosen);
    std::vector<int> bold;
    for (int r = chosen; r <= last; ++r) bold.push_back(r);
    EXPECT_EQ(dialog.rolledBackRows(), bold);
    std::vector<std::string> goneLines;
    for (int r : bold) goneLines.push_back(dialog.payments()[std::size_t(r)].lineItemId);
    const std::string betweenLine = dialog.payments()[std::size_t(betweenRow)].lineItemId;

    prompts.answer(PromptButton::Yes).answer(PromptButton::Ok);
    ASSERT_TRUE(dialog.rollback());
    EXPECT_EQ(offered, static_cast<int>(taken.size())) << "the submitted items counted";
    EXPECT_NE(prompts.shownTexts().at(0).find("to before week " + std::to_string(c.from)),
              std::string::npos);

    // What was written before the chosen week stays; its lines are left.
    ASSERT_EQ(dialog.payments().size(), std::size_t(chosen));
    EXPECT_EQ(dialog.payments()[std::size_t(betweenRow)].lineItemId, betweenLine);
    EXPECT_EQ(lastProc(c.empNo), kept.empty() ? c.paid.back() : kept.back());
    for (const std::string& line : goneLines) {
        auto l = demo_.row("PRSLines", "TAG2", line);
        EXPECT_EQ(l.getString("ROSAction"), "D") << line;
        EXPECT_FALSE(l.getBool("ROSDone")) << line;
    }
    auto left = demo_.row("PRSLines", "TAG2", betweenLine);
    EXPECT_NE(left.getString("ROSAction"), "D");
    ASSERT_NO_FATAL_FAILURE(expectTheRebuildAgrees(c.empNo));

    // The service is told; then it holds the payments left.
    ASSERT_NO_FATAL_FAILURE(pressWithCorrections(0));
    EXPECT_EQ(heldLines(), paymentLines());

    // The weeks taken are paid again, each in its turn, as they were.
    for (std::size_t i = 0; i < taken.size(); ++i) {
        ASSERT_NO_FATAL_FAILURE(calculatePay(c.empNo, c.interval, taken[i], c.pay));
        EXPECT_EQ(figures(taken[i], c.empNo), first[i]) << "week " << taken[i];
    }
    EXPECT_EQ(press(), taken.size());
    EXPECT_EQ(heldLines(), paymentLines());
    ASSERT_NO_FATAL_FAILURE(expectTheRebuildAgrees(c.empNo));
}

INSTANTIATE_TEST_SUITE_P(IntervalsAndClocks, RollbackTakesTheWeeksChosen,
                         ::testing::ValuesIn(kTaken),
                         [](const ::testing::TestParamInfo<TakenWeeks>& c) {
                             return c.param.label;
                         });

// A payment that paid no period is a payment all the same.  Reset Payments
// to Re-submit lists an employee whose only payments this year are an
// adjustment or a cessation and resets them; the CSO category update keys
// an adjustment dated after the last week paid, so that the survey counts
// its employer PRSI.  On a clock in 2025 behind the calendar (the
// adjustment in week 10 after weeks 1 to 5) and after the year (week 52).
struct NoPeriodClock {
    const char* label;
    Date today;
    std::vector<int> paid;  // weeks paid before the adjustment
    int quarter;            // the survey's quarter that holds the adjustment
};

const NoPeriodClock kNoPeriodClocks[] = {
    {"behind_2025", Date::fromYmd(2025, 3, 5), {1, 2, 3, 4, 5}, 1},
    {"after_the_year_2026", k2026, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 4},
};

void PrintTo(const NoPeriodClock& c, std::ostream* os) {
    *os << c.label;
}

class PaymentsThatPayNoPeriod : public NoPeriodFlow,
                                public ::testing::TestWithParam<NoPeriodClock> {
protected:
    void SetUp() override {
        if (const std::string why = start(GetParam().today); !why.empty()) GTEST_SKIP() << why;
    }
};

TEST_P(PaymentsThatPayNoPeriod, AreListedAndResetForResubmission) {
    ASSERT_NO_FATAL_FAILURE(enterAdjustment(1));
    EXPECT_EQ(press(1), 0u);
    ASSERT_NO_FATAL_FAILURE(notifyCessation(2));
    ASSERT_EQ(lastProc(1), 0);
    ASSERT_EQ(lastProc(2), 0);

    ResubmitController form(demo_.db(), prompter_);
    std::set<int> listed;
    for (const ResubmitEmployee& e : form.employees()) listed.insert(e.empNo);
    EXPECT_EQ(listed, (std::set<int>{1, 2})) << "no one else has a payment";
    for (int empNo : {1, 2}) {
        const std::vector<ResubmitPayment> payments = form.payments(empNo);
        ASSERT_EQ(payments.size(), 1u);
        ASSERT_TRUE(MayResetPayment(payments[0].submitCfm)) << payments[0].submitCfm;
        prompter_.answer(PromptButton::Yes);
        EXPECT_TRUE(form.reset(payments[0])) << empNo;
    }
    // Sent again, each replaces its line at the service.
    ASSERT_NO_FATAL_FAILURE(pressWithCorrections(2));
    EXPECT_EQ(heldLines(), paymentLines());
    EXPECT_EQ(heldLines().size(), 2u);
}

TEST_P(PaymentsThatPayNoPeriod, TheCsoUpdateKeysAnAdjustmentForTheSurvey) {
    const NoPeriodClock& c = GetParam();
    for (int week : c.paid) ASSERT_NO_FATAL_FAILURE(calculatePay(1, 0, week, "780"));
    EXPECT_EQ(press(), c.paid.size());
    ASSERT_NO_FATAL_FAILURE(enterAdjustment(1));
    EXPECT_EQ(press(1), 0u);

    // The clerk gives the employee his CSO codes after the payments.
    {
        EmployeeController form(demo_.db(), false, prompter_);
        form.load(1);
        form.employee().set("CSO_TYPE", "F");
        form.employee().set("CSO_CATE", "C");
        ASSERT_TRUE(form.save()) << testing::PrintToString(prompter_.shownTexts());
    }
    const std::string key = "FC";
    // The adjustment is written without a key; it is dated after the last
    // week paid.
    std::uint32_t adjustment = 0;
    auto p = demo_.db().cursor("PAYMENT");
    for (bool ok = p.first(); ok; ok = p.next())
        if (p.getString("PS_Note") == "Adjustment Submission") adjustment = p.recNo();
    ASSERT_TRUE(p.go(adjustment));
    ASSERT_EQ(TrimBlanks(p.getString("CSOKEY")), "");
    ASSERT_GT(p.getInt("WEEKNO"), lastProc(1));

    EXPECT_GE(UpdateCsoCategories(demo_.db()).payments, 1);
    ASSERT_TRUE(p.go(adjustment));
    EXPECT_EQ(p.getString("CSOKEY"), key);

    // The survey's employer PRSI of the quarter is that of every payment
    // made in it, the adjustment's 11.15 among them.
    Money employerPrsi;
    for (bool ok = p.first(); ok; ok = p.next())
        if ((p.getInt("MONTHNO") + 2) / 3 == c.quarter) employerPrsi += p.getMoney("ER_RSI");
    ScriptedPrompter prompts([](const std::string& f) { ADD_FAILURE() << f; });
    EhecsController survey(
        demo_.db(), prompts, demo_.folder(),
        [&] {
            return DateTime{today_, 0};
        },
        "Tallyvane Payroll 2025");
    survey.survey().quarter = c.quarter;
    prompts.answer(PromptButton::Yes);
    ASSERT_TRUE(survey.calculate());
    const auto cell = EhecsCellIndex("PRSI", key[1]);
    ASSERT_TRUE(cell);
    EXPECT_EQ(survey.survey().cells[std::size_t(*cell)], employerPrsi);
    EXPECT_GE(employerPrsi, Euro("11.15"));
}

INSTANTIATE_TEST_SUITE_P(Clocks, PaymentsThatPayNoPeriod, ::testing::ValuesIn(kNoPeriodClocks),
                         [](const ::testing::TestParamInfo<NoPeriodClock>& c) {
                             return c.param.label;
                         });

}  // namespace last_period_paid_test
