// An adjustment sent to the revenue service whose reply never came: its
// payment is held until the service is asked.  Whatever runs meanwhile
// (periods processed, a recall of a payment rolled back, the rebuild of
// cumulatives) and however its outcome is settled (the run check bringing
// it back from the holding file, or the next "Submit Payslips" asking the
// service, which took it or never did),
// the adjustment counts in the employee's year exactly once, and no payslip
// number is given twice to one employee's payments.  After every step a
// rebuild finds each payment's figures to date as they were written and the
// employee's year as the payments add up.
//
// All of it through the program's own operations: periods processed with
// "Calculate Pay" on the processing form's controller, the adjustment as
// the clerk enters it, "Submit Payslips" to the revenue stand-in (which
// drops the reply), the run check, the rebuild the main window runs.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "company/rebuild_cumulatives.h"
#include "company/submission_state.h"
#include "data/table_update.h"
#include "employees/employee_controller.h"
#include "payrun/period_processing_fixture.h"
#include "payrun/processing_controller.h"
#include "payrun/rollback.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "revenue/pay_flow_steps.h"
#include "revenue/standin_exchange.h"
#include "revenue/submission/adjustment_entry.h"
#include "revenue/submission/correction_lines.h"
#include "revenue/submission/submission_check.h"
#include "revenue/submission/submission_run.h"
#include "rules/tax_calendar.h"

namespace adjustment_outcome_test {

using namespace tv;
using tvtest::Euro;

using tvtest::PayDateOfWeek;
using tvtest::RunOf;

// How the held adjustment submission is settled.
enum class Settle {
    RunCheck,   // the run check of its run reference, from the holding file
    NextPress,  // the next "Submit Payslips" asks the service first
};

struct Case {
    const char* label;
    int empNo;
    int interval;  // 0 weekly, 1 fortnightly, 2 monthly
    const char* pay;
    Date today;
    std::vector<int> paid;       // processed and sent before the adjustment
    std::vector<int> meanwhile;  // processed while its outcome is unknown
    bool rebuildWhileHeld;       // the rebuild run while its outcome is unknown
    Settle settle;
    bool taken;              // whether the service took the submission
    std::vector<int> after;  // processed after the outcome is known
    // A period of `paid` rolled back (Replace) and the files compressed
    // before the adjustment, recalled while its outcome is unknown (0: none).
    int recalled = 0;
};

const Date k2026 = Date::fromYmd(2026, 1, 9);

// Demonstration employees: 1 weekly, 3 fortnightly, 2 monthly.
const Case kCases[] = {
    // 10 February 2025, week 6: weeks 1-3 sent, week 4 processed meanwhile.
    {"weekly_rebuild_between",
     1,
     0,
     "1234.56",
     Date::fromYmd(2025, 2, 10),
     {1, 2, 3},
     {4},
     true,
     Settle::RunCheck,
     true,
     {5}},
    {"weekly_no_rebuild_between",
     1,
     0,
     "1234.56",
     Date::fromYmd(2025, 2, 10),
     {1, 2, 3},
     {4},
     false,
     Settle::RunCheck,
     true,
     {5}},
    {"weekly_nothing_between",
     1,
     0,
     "1234.56",
     Date::fromYmd(2025, 2, 10),
     {1, 2, 3},
     {},
     true,
     Settle::NextPress,
     true,
     {4}},
    {"weekly_never_taken",
     1,
     0,
     "1234.56",
     Date::fromYmd(2025, 2, 10),
     {1, 2, 3},
     {4},
     true,
     Settle::NextPress,
     false,
     {5}},
    // After the year the adjustment goes in week 52, after weeks still to pay.
    {"weekly_2026",
     1,
     0,
     "1234.56",
     k2026,
     {1, 2, 3, 4},
     {5, 6},
     true,
     Settle::NextPress,
     true,
     {7}},
    {"fortnightly_2025",
     3,
     1,
     "2100.00",
     Date::fromYmd(2025, 3, 10),
     {2, 4, 6},
     {8},
     true,
     Settle::RunCheck,
     true,
     {10}},
    {"fortnightly_2026_never_taken",
     3,
     1,
     "2100.00",
     k2026,
     {2, 4},
     {6, 8},
     false,
     Settle::NextPress,
     false,
     {10}},
    {"monthly_2025",
     2,
     2,
     "4150.00",
     Date::fromYmd(2025, 4, 14),
     {5, 9},
     {13},
     true,
     Settle::RunCheck,
     true,
     {17}},
    {"monthly_2026", 2, 2, "4150.00", k2026, {5}, {9}, true, Settle::NextPress, true, {13}},
    {"weekly_recall_between",
     1,
     0,
     "1234.56",
     Date::fromYmd(2025, 2, 10),
     {1, 2, 3},
     {},
     true,
     Settle::RunCheck,
     true,
     {4},
     3},
    {"monthly_2026_recall_between",
     2,
     2,
     "4150.00",
     k2026,
     {5, 9},
     {13},
     false,
     Settle::NextPress,
     true,
     {17},
     9},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.label;
}

// The figures to date of every payment (by record) and the employee's
// year: what a rebuild must leave as written.
std::map<std::string, std::string> YearFigures(xbase::Database& db, int empNo) {
    static const char* const kPaymentFigures[] = {
        "GP_TODATE", "EE_RSI_TD", "ER_RSI_TD", "NETPAYTD",  "ACTPAYTD", "CUMTXPD",    "CUMNONTAX",
        "TC_TODATE", "PERCUTOFF", "CUMCUTOFF", "CUMPDLEVY", "NonGPTD",  "NetTxlPayTD"};
    static const char* const kEmployeeFigures[] = {
        "CUMPAY",       "CUMTAX",     "CUMNETT",  "CUMEERSI",  "CUMERRSI",
        "CumNetTxlPay", "CumTaxable", "CUMTXCRD", "CUMGSLEVY", "CUMUSCPaid",
        "CUMCUTOFF",    "INSWEEKS",   "LASTPROC", "LastPSN"};
    std::map<std::string, std::string> out;
    auto p = db.cursor("PAYMENT");
    for (bool ok = p.first(); ok; ok = p.next()) {
        if (p.getInt("EMPNO") != empNo) continue;
        const std::string at =
            "week " + std::to_string(p.getInt("WEEKNO")) + "/" + p.getString("PayNdx") + " ";
        for (const char* f : kPaymentFigures) out[at + f] = TrimBlanks(p.getRaw(f));
    }
    auto e = db.cursor("EMPLOYEE");
    for (bool ok = e.first(); ok; ok = e.next())
        if (e.getInt("EMPNO") == empNo)
            for (const char* f : kEmployeeFigures) out[std::string("employee ") + f] = e.getRaw(f);
    return out;
}

class AdjustmentOutcome : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        const Case& c = GetParam();
        if (const std::string why = net_.start(dir_.path(), DateTime{c.today, 11 * 3600});
            !why.empty())
            GTEST_SKIP() << why;
        EmployeeController form(demo_.db(), false, prompter_);
        form.load(c.empNo);
        form.employee().set("TAXBASIS", "C");
        ASSERT_TRUE(form.save()) << testing::PrintToString(prompter_.shownTexts());
    }

    // "Calculate Pay" on the processing form of the period: its one sheet
    // is paid.
    void calculatePay(int week) {
        const Case& c = GetParam();
        demo_.addSheet(week, c.empNo, "01", {{"Basic Pay", "1", c.pay}});
        std::string outcome;
        ASSERT_NO_FATAL_FAILURE(
            tvtest::CalculatePay(demo_.db(), RunOf(c.interval, week), &outcome));
        EXPECT_EQ(outcome, "1 time sheet processed.");
    }

    // One press of "Submit Payslips" with the proposed IDs; whether it
    // reported success.
    bool press(std::size_t adjustments) {
        SubmitPayrollController controller(tvtest::Session(), net_.ex, prompter_);
        if (!controller.prepare(GetParam().today)) return false;
        EXPECT_EQ(controller.items().adjustments.rows.size(), adjustments);
        if (adjustments > 0) prompter_.answer(PromptButton::Ok);
        prompter_.answer(PromptButton::Yes);
        return controller.submit(controller.proposedRunRef(), controller.proposedSubId());
    }

    void enterAdjustment() {
        tvtest::EnterAdjustments(demo_.db(), prompter_, {{GetParam().empNo, Euro("900.00")}});
    }

    // The employee's adjustment payment: its record number, or 0.
    std::uint32_t adjustmentRecord() {
        auto p = demo_.db().cursor("PAYMENT");
        for (bool ok = p.first(); ok; ok = p.next())
            if (p.getInt("EMPNO") == GetParam().empNo &&
                p.getString("PS_Note") == "Adjustment Submission")
                return p.recNo();
        return 0;
    }

    // No payslip number is given twice to the employee's payments, and the
    // employee's counter is at or above each.
    void expectUniqueNumbers() {
        std::multiset<std::int64_t> numbers;
        auto p = demo_.db().cursor("PAYMENT");
        for (bool ok = p.first(); ok; ok = p.next())
            if (p.getInt("EMPNO") == GetParam().empNo) numbers.insert(p.getInt("PSeqNum"));
        for (std::int64_t n : numbers) EXPECT_EQ(numbers.count(n), 1u) << "payslip number " << n;
        ASSERT_FALSE(numbers.empty());
        EXPECT_GE(demo_.employee(GetParam().empNo).getInt("LastPSN"), *numbers.rbegin());
    }

    // The year holds each payment once: the employee's pay and PRSI to
    // date are what the payments add up to, an adjustment whose outcome is
    // not known yet left out; and a rebuild changes no figure.
    void expectCountedOnce(const char* when) {
        SCOPED_TRACE(when);
        const int empNo = GetParam().empNo;
        Money pay, prsi;
        auto p = demo_.db().cursor("PAYMENT");
        for (bool ok = p.first(); ok; ok = p.next()) {
            const bool held = p.getString("PS_Note") == "Adjustment Submission" &&
                              p.getString("SubmitCfm") == "A";
            if (p.getInt("EMPNO") != empNo || held) continue;
            pay += p.getMoney("GROSS_PAY");
            prsi += p.getMoney("EE_RSI");
        }
        EXPECT_EQ(demo_.employee(empNo).getMoney("CUMPAY"), pay);
        EXPECT_EQ(demo_.employee(empNo).getMoney("CUMEERSI"), prsi);
        const auto written = YearFigures(demo_.db(), empNo);
        ASSERT_TRUE(RebuildCumulativesSilent(demo_.db(), prompter_));
        const auto rebuilt = YearFigures(demo_.db(), empNo);
        for (const auto& [what, value] : written)
            EXPECT_EQ(rebuilt.at(what), value) << what << " rewritten by the rebuild";
        expectUniqueNumbers();
    }

    tvtest::TempDir dir_;
    tvtest::DemoPayRun demo_;
    tvtest::StandinExchange net_;
    ScriptedPrompter prompter_{[](const std::string&) {}};
    ScopedPrompter scope_{prompter_};
};

TEST_P(AdjustmentOutcome, CountsInTheYearOnceAndNoPayslipNumberIsGivenTwice) {
    const Case& c = GetParam();
    for (int week : c.paid) ASSERT_NO_FATAL_FAILURE(calculatePay(week));
    ASSERT_TRUE(press(0)) << testing::PrintToString(prompter_.shownTexts());
    if (c.recalled > 0) {
        ASSERT_TRUE(RollbackEmployeePay(demo_.db(), c.empNo, c.recalled, "R"));
        ASSERT_TRUE(RebuildCumulativesSilent(demo_.db(), prompter_));
        demo_.db().closeAll();
        TableUpdateProgress quiet;
        ASSERT_TRUE(RunTableUpdate(tvtest::Session().Data(), kPackTables, quiet, prompter_));
        ASSERT_TRUE(RunTableUpdate(tvtest::Session().Data(), kReindexTables, quiet, prompter_));
    }
    const Money paidBefore = demo_.employee(c.empNo).getMoney("CUMPAY");
    ASSERT_NO_FATAL_FAILURE(enterAdjustment());

    // The service takes the submission (or not) and closes the connection
    // without a word: the adjustment's payment is held.
    net_.standin->script(QJsonArray{QJsonObject{{"drop", true}, {"store", c.taken}}});
    EXPECT_FALSE(press(1));
    bool told = false;
    for (const Prompt& shown : prompter_.shown())
        told |= shown.caption == "Payroll Submission Outcome Unknown";
    EXPECT_TRUE(told) << "the clerk is told the outcome is unknown";
    const std::string heldRun = GetHeldRunRef(demo_.db());
    ASSERT_FALSE(heldRun.empty());
    ASSERT_NE(adjustmentRecord(), 0u);
    {
        auto adj = demo_.db().cursor("PAYMENT");
        ASSERT_TRUE(adj.go(adjustmentRecord()));
        EXPECT_EQ(adj.getString("SubmitCfm"), "A");
    }
    EXPECT_EQ(demo_.employee(c.empNo).getMoney("CUMPAY"), paidBefore);
    ASSERT_NO_FATAL_FAILURE(expectUniqueNumbers());

    // Meanwhile: periods processed without a word, a rebuild.
    if (c.recalled > 0) {
        // "Recall Deleted Payments": the payment made anew from its copy.
        CorrectionsController recall(demo_.db(), demo_.folder(), CorrectionMode::RolledBack,
                                     prompter_);
        ASSERT_TRUE(recall.open());
        ASSERT_EQ(recall.lines().size(), 1u);
        recall.selectAll(true);
        prompter_.answer(PromptButton::Ok);  // "Payments Recalled: 1"
        ASSERT_EQ(recall.recallSelected(), 1);
        ASSERT_TRUE(RebuildCumulativesSilent(demo_.db(), prompter_));
        ASSERT_NO_FATAL_FAILURE(expectUniqueNumbers());
    }
    for (int week : c.meanwhile) {
        ASSERT_NO_FATAL_FAILURE(calculatePay(week));
        ASSERT_NO_FATAL_FAILURE(expectUniqueNumbers());
    }
    if (c.rebuildWhileHeld) {
        ASSERT_NO_FATAL_FAILURE(expectCountedOnce("while held"));
    }
    const Money beforeOutcome = demo_.employee(c.empNo).getMoney("CUMPAY");

    // The outcome.
    if (c.settle == Settle::RunCheck) {
        SubmissionCheck run(
            tvtest::Session(), net_.ex,
            [](const std::filesystem::path&, std::string_view, std::string*) { return true; },
            prompter_, "R");
        ASSERT_TRUE(run.check(heldRun, ""));
        ASSERT_TRUE(run.showHoldingButton());
        EXPECT_EQ(run.UpdateFromHolding(), 1);
        EXPECT_EQ(prompter_.shownTexts().back(), "Submission Items Updated from Holding File: 1");
    } else {
        // Asked first; a submission never taken is discarded and the
        // adjustment offered again, and sent with what was paid meanwhile.
        EXPECT_EQ(press(c.taken ? 0 : 1), !c.taken || !c.meanwhile.empty());
    }
    EXPECT_TRUE(GetHeldRunRef(demo_.db()).empty());
    ASSERT_NE(adjustmentRecord(), 0u);
    {
        auto adj = demo_.db().cursor("PAYMENT");
        ASSERT_TRUE(adj.go(adjustmentRecord()));
        EXPECT_NE(adj.getString("SubmitCfm"), "A");
        EXPECT_EQ(adj.getMoney("GP_TODATE"), beforeOutcome + Euro("900.00"))
            << "it joins the year once, after what was paid meanwhile";
    }
    EXPECT_EQ(demo_.employee(c.empNo).getMoney("CUMPAY"), beforeOutcome + Euro("900.00"));
    auto subAdj = demo_.db().cursor("SUBADJ");
    ASSERT_TRUE(subAdj.first());
    EXPECT_EQ(subAdj.getString("COMPLETE"), "Y");
    ASSERT_NO_FATAL_FAILURE(expectCountedOnce("after the outcome"));

    // The periods after it build on a year that holds it once.
    for (int week : c.after) ASSERT_NO_FATAL_FAILURE(calculatePay(week));
    EXPECT_TRUE(press(0));
    ASSERT_NO_FATAL_FAILURE(expectCountedOnce("at the end"));
}

INSTANTIATE_TEST_SUITE_P(Cases, AdjustmentOutcome, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& c) { return c.param.label; });

}  // namespace adjustment_outcome_test
