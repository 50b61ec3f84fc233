// A payment keeps the place it was first written in through any number of
// rollbacks, compressions, recalls, resets for re-submission and sendings
// again: the service gives a payment sent again a new line, which names the
// line it replaces.  After every step the rebuild the main window runs
// leaves every figure to date as it was written, and the Rollback dialog
// lists the payments in the order they were written and, on any of them,
// takes it and those written after it.
//
// All of it through the program's own operations: periods processed,
// "Submit Payslips" to the revenue stand-in, the Rollback dialog's
// controller choosing Replace, the compression of the files, "Recall
// Deleted Payments", "Reset Payments to Re-submit", the rebuild.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "common/test_session.h"
#include "company/rebuild_cumulatives.h"
#include "data/table_update.h"
#include "employees/employee_controller.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "payrun/rollback_controller.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "revenue/standin_exchange.h"
#include "revenue/submission/correction_lines.h"
#include "revenue/submission/correction_reset.h"
#include "revenue/submission/submission_run.h"
#include "rules/tax_calendar.h"

namespace resent_payment_place_test {

using namespace tv;

using tvtest::PayDateOfWeek;
using tvtest::RunOf;

// One employee paid four periods (the 1st to the 4th, by tax week).
struct Employee {
    const char* label;
    int empNo;
    int interval;  // 0 weekly, 1 fortnightly, 2 monthly
    int weeks[4];
    const char* pay;
};

const Employee kEmployees[] = {
    {"weekly", 1, 0, {1, 2, 3, 4}, "1234.56"},
    {"fortnightly", 3, 1, {2, 4, 6, 8}, "2100.00"},
    {"monthly", 2, 2, {5, 9, 13, 17}, "4150.00"},
};

// One step after the first rollback (of the 3rd period, Replace, with
// the compression); `period` is 3 or 4.
enum class Op {
    Recall,    // "Recall Deleted Payments" of the period, then the rebuild
    Resend,    // "Reset Payments to Re-submit" on it, "Submit Payslips", the rebuild
    Rollback,  // the Rollback dialog on it (Replace), the rebuild, the compression
};
struct Step {
    Op op;
    int period;
};

struct Steps {
    const char* label;
    std::vector<Step> steps;
};

const Steps kSteps[] = {
    {"recall_4_3_then_resend_3", {{Op::Recall, 4}, {Op::Recall, 3}, {Op::Resend, 3}}},
    {"resend_both_the_later_first",
     {{Op::Recall, 4}, {Op::Recall, 3}, {Op::Resend, 4}, {Op::Resend, 3}}},
    // Sent again, rolled back, recalled and sent again once more.
    {"two_rounds",
     {{Op::Recall, 4},
      {Op::Recall, 3},
      {Op::Resend, 3},
      {Op::Rollback, 3},
      {Op::Recall, 4},
      {Op::Recall, 3},
      {Op::Resend, 3},
      {Op::Resend, 4}}},
};

struct Param {
    Employee employee;
    Steps steps;
    Date today;
};

void PrintTo(const Param& p, std::ostream* os) {
    *os << p.employee.label << ", " << p.steps.label << ", " << p.today.year();
}

// The figures to date of the employee's payments by week and sheet, and
// the employee's year.
std::map<std::string, std::vector<std::string>> Figures(xbase::Database& db, int empNo) {
    static const char* const kPaymentFigures[] = {
        "GP_TODATE", "EE_RSI_TD", "ER_RSI_TD", "TOT_RSI_TD", "NETPAYTD",
        "ACTPAYTD",  "CUMTXPD",   "CUMNONTAX", "TC_TODATE",  "PERCUTOFF",
        "CUMCUTOFF", "CUMPDLEVY", "NonGPTD",   "NetTxlPayTD"};
    static const char* const kEmployeeFigures[] = {
        "CUMPAY",       "CUMTAX",     "CUMNETT",  "CUMEERSI",  "CUMERRSI",
        "CumNetTxlPay", "CumTaxable", "CUMTXCRD", "CUMGSLEVY", "CUMUSCPaid",
        "CUMCUTOFF",    "INSWEEKS",   "LASTPROC"};
    std::map<std::string, std::vector<std::string>> out;
    auto p = db.cursor("PAYMENT");
    for (bool ok = p.first(); ok; ok = p.next()) {
        if (p.getInt("EMPNO") != empNo) continue;
        auto& row = out["week " + std::to_string(p.getInt("WEEKNO")) + "/" + p.getString("PayNdx")];
        for (const char* f : kPaymentFigures)
            row.push_back(std::string(f) + "=" + TrimBlanks(p.getRaw(f)));
    }
    auto e = db.cursor("EMPLOYEE");
    for (bool ok = e.first(); ok; ok = e.next())
        if (e.getInt("EMPNO") == empNo)
            for (const char* f : kEmployeeFigures)
                out["employee"].push_back(std::string(f) + "=" + TrimBlanks(e.getRaw(f)));
    return out;
}

class ResentPaymentPlace : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        if (const std::string why = net_.start(dir_.path(), DateTime{GetParam().today, 11 * 3600});
            !why.empty())
            GTEST_SKIP() << why;
        EmployeeController form(demo_.db(), false, prompter_);
        form.load(who().empNo);
        form.employee().set("TAXBASIS", "C");
        ASSERT_TRUE(form.save()) << testing::PrintToString(prompter_.shownTexts());
    }

    const Employee& who() const { return GetParam().employee; }
    int week(int period) const { return who().weeks[period - 1]; }

    void run(int period) {
        demo_.addSheet(week(period), who().empNo, "01", {{"Basic Pay", "1", who().pay}});
        EXPECT_EQ(
            ProcessPayPeriod(demo_.db(), RunOf(who().interval, week(period))).processedCount(), 1)
            << "period " << period;
    }

    // One press of "Submit Payslips" with the proposed IDs.
    void press() {
        SubmitPayrollController controller(tvtest::Session(), net_.ex, prompter_);
        ASSERT_TRUE(controller.prepare(GetParam().today));
        for (const GatheredPayment& g : controller.items().payments)
            EXPECT_FALSE(g.invalid) << g.reason;
        // "Corrections are submitted using the Pay Run Reference ...".
        if (!controller.items().correctionRunRefs.empty()) prompter_.answer(PromptButton::Ok);
        prompter_.answer(PromptButton::Yes);
        ASSERT_TRUE(controller.submit(controller.proposedRunRef(), controller.proposedSubId()))
            << testing::PrintToString(prompter_.shownTexts());
    }

    void rebuild() { ASSERT_TRUE(RebuildCumulativesSilent(demo_.db(), prompter_)); }

    void compress() {
        demo_.db().closeAll();
        TableUpdateProgress quiet;
        ASSERT_TRUE(RunTableUpdate(tvtest::Session().Data(), kPackTables, quiet, prompter_));
        ASSERT_TRUE(RunTableUpdate(tvtest::Session().Data(), kReindexTables, quiet, prompter_));
    }

    // The Rollback dialog on the employee: the weeks of its rows, and the
    // weeks in bold with the row of `fromWeek` chosen.
    struct Dialog {
        std::vector<int> rows;
        std::vector<int> taken;
    };
    Dialog dialogOn(int fromWeek, bool rollBack) {
        Dialog seen;
        RollbackController dialog(demo_.db(), prompter_, [](int) { return std::string("R"); });
        for (int row = 0; row < static_cast<int>(dialog.employees().size()); ++row)
            if (dialog.employees()[static_cast<std::size_t>(row)].empNo == who().empNo)
                dialog.selectEmployee(row);
        int chosen = -1;
        for (int row = 0; row < static_cast<int>(dialog.payments().size()); ++row) {
            const int w = dialog.payments()[static_cast<std::size_t>(row)].week;
            seen.rows.push_back(w);
            if (w == fromWeek) chosen = row;
        }
        if (chosen < 0) return seen;
        dialog.selectPayment(chosen);
        for (int row : dialog.rolledBackRows())
            seen.taken.push_back(dialog.payments().at(static_cast<std::size_t>(row)).week);
        if (rollBack) {
            prompter_.answer(PromptButton::Yes).answer(PromptButton::Ok);
            EXPECT_TRUE(dialog.rollback());
        }
        return seen;
    }

    void rollBack(int period) {
        const Dialog seen = dialogOn(week(period), true);
        EXPECT_FALSE(seen.taken.empty()) << "period " << period << " is not listed";
        ASSERT_NO_FATAL_FAILURE(rebuild());
        ASSERT_NO_FATAL_FAILURE(compress());
    }

    void recall(int period) {
        CorrectionsController form(demo_.db(), demo_.folder(), CorrectionMode::RolledBack,
                                   prompter_);
        ASSERT_TRUE(form.open());
        int ticked = 0;
        for (int row = 0; row < static_cast<int>(form.lines().size()); ++row) {
            const CorrectionLine& l = form.lines()[static_cast<std::size_t>(row)];
            if (l.empNo == who().empNo && l.weekNo == week(period)) {
                form.toggle(row);
                ++ticked;
            }
        }
        ASSERT_EQ(ticked, 1) << "period " << period << " is not offered";
        prompter_.answer(PromptButton::Ok);  // "Payments Recalled: 1"
        ASSERT_EQ(form.recallSelected(), 1);
        ASSERT_NO_FATAL_FAILURE(rebuild());
    }

    std::string lineOf(int period) {
        auto p = demo_.db().cursor("PAYMENT");
        for (bool ok = p.first(); ok; ok = p.next())
            if (p.getInt("EMPNO") == who().empNo && p.getInt("WEEKNO") == week(period))
                return p.getString("LineItemID");
        return {};
    }

    void resend(int period) {
        ResubmitController reset(demo_.db(), prompter_);
        bool done = false;
        for (const ResubmitPayment& p : reset.payments(who().empNo))
            if (p.weekNo == week(period)) {
                prompter_.answer(PromptButton::Yes);
                done = reset.reset(p);
            }
        ASSERT_TRUE(done) << "period " << period << " was not reset";
        const std::string before = lineOf(period);
        ASSERT_NO_FATAL_FAILURE(press());
        const std::string after = lineOf(period);
        EXPECT_NE(after, before) << "sent again under a new line";
        auto replaced = demo_.row("PRSLines", "TAG2", before);
        EXPECT_EQ(replaced.getString("SubmitCfm"), "R");
        ASSERT_NO_FATAL_FAILURE(rebuild());
    }

    // Every payment present after all those written before it holds the
    // figures it was first written with; the dialog lists the payments as
    // written and takes from any of them on.
    void expectAsWritten(const std::map<std::string, std::vector<std::string>>& written) {
        const auto now = Figures(demo_.db(), who().empNo);
        std::vector<int> present;
        bool whole = true;  // every earlier period present
        for (int period = 1; period <= 4; ++period) {
            const std::string what = "week " + std::to_string(week(period)) + "/01";
            whole = whole && now.count(what) == 1;
            if (now.count(what)) present.push_back(week(period));
            if (whole) {
                EXPECT_EQ(now.at(what), written.at(what)) << what;
            }
        }
        EXPECT_EQ(now.size(), present.size() + 1) << "a payment written twice";
        if (whole) {
            EXPECT_EQ(now.at("employee"), written.at("employee"));
        }
        for (std::size_t i = 0; i < present.size(); ++i) {
            const Dialog seen = dialogOn(present[i], false);
            EXPECT_EQ(seen.rows, present);
            EXPECT_EQ(seen.taken,
                      std::vector<int>(present.begin() + static_cast<long>(i), present.end()))
                << "chosen week " << present[i];
        }
    }

    tvtest::TempDir dir_;
    tvtest::DemoPayRun demo_;
    tvtest::StandinExchange net_;
    ScriptedPrompter prompter_{[](const std::string&) {}};
    ScopedPrompter scope_{prompter_};
};

TEST_P(ResentPaymentPlace, EveryPaymentKeepsItsPlaceAndFigures) {
    for (int period = 1; period <= 4; ++period) run(period);
    ASSERT_NO_FATAL_FAILURE(press());
    const auto written = Figures(demo_.db(), who().empNo);

    ASSERT_NO_FATAL_FAILURE(rollBack(3));
    for (const Step& s : GetParam().steps.steps) {
        SCOPED_TRACE(std::string(s.op == Op::Recall   ? "recall"
                                 : s.op == Op::Resend ? "reset and send again"
                                                      : "roll back") +
                     " of period " + std::to_string(s.period));
        switch (s.op) {
            case Op::Recall:
                ASSERT_NO_FATAL_FAILURE(recall(s.period));
                break;
            case Op::Resend:
                ASSERT_NO_FATAL_FAILURE(resend(s.period));
                break;
            case Op::Rollback:
                ASSERT_NO_FATAL_FAILURE(rollBack(s.period));
                break;
        }
        ASSERT_NO_FATAL_FAILURE(expectAsWritten(written));
    }
}

std::vector<Param> Params() {
    std::vector<Param> all;
    for (const Employee& e : kEmployees)
        for (const Steps& s : kSteps)
            for (const Date today : {Date::fromYmd(2025, 6, 2), Date::fromYmd(2026, 1, 9)})
                all.push_back({e, s, today});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Steps, ResentPaymentPlace, ::testing::ValuesIn(Params()),
                         [](const ::testing::TestParamInfo<Param>& p) {
                             return std::string(p.param.employee.label) + "_" +
                                    p.param.steps.label + "_" +
                                    std::to_string(p.param.today.year());
                         });

}  // namespace resent_payment_place_test
