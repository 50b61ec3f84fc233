// Adjustments sent and accepted, then the rebuild of cumulatives with
// nothing rolled back: the completion adds an adjustment to the employee's
// year as the rebuild adds its payment, so the rebuild leaves every byte of
// PAYMENT, EMPLOYEE and CLASSHIST as it found them.  All of it runs through
// the program's own operations: the demonstration company's weeks
// processed and submitted to the revenue stand-in, the adjustments entered
// as the clerk enters them and sent with the next press.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "company/rebuild_cumulatives.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "payrun/rollback_snapshot.h"
#include "platform/prompts.h"
#include "revenue/standin_exchange.h"
#include "revenue/submission/adjustment_entry.h"
#include "revenue/submission/submission_run.h"

namespace {

using namespace tv;
using tvtest::Euro;

// An adjustment as the clerk enters it.  Taxable pay below gross pay (a
// part of it not taxable) and PRSI amounts: the figures where the
// completion and the rebuild could part.
struct Adjustment {
    int empNo;
    const char* cls1;
    int weeks1;
    const char* cls2;
    int weeks2;
    const char* gross;
    const char* taxable;
    const char* usc;
    const char* eePrsi;
    const char* erPrsi;
};

const Adjustment kAdjustments[] = {
    {1, "A1", 2, "", 0, "1500.00", "1400.00", "1500.00", "61.50", "167.25"},  // weekly
    {2, "A1", 4, "S1", 1, "800.00", "800.00", "780.00", "32.80", "89.20"},    // monthly
    {3, "", 0, "", 0, "250.00", "200.00", "250.00", "0.00", "0.00"},          // fortnightly
};

// The day the adjustments are made and sent, and the week then processed
// (0: none).
struct Clock {
    const char* label;
    Date today;
    int laterWeek;
};

const Clock kClocks[] = {
    // Tax week 5: the weekly adjustment goes in week 5, week 6 follows it.
    {"made_in_2025", Date::fromYmd(2025, 2, 3), 6},
    // After the year: every adjustment in week 52 on 25 December 2025.
    {"made_in_2026", Date::fromYmd(2026, 1, 20), 0},
};

const char* const kFigureTables[] = {"PAYMENT", "EMPLOYEE", "CLASSHIST"};

// The figures an adjustment adds to the employee's year.
struct YearFigures {
    Money pay, taxable, netTaxable, usc, ee, er, prsi, cutOff;
    std::int64_t insWeeks = 0;
};

class RebuildAfterAdjustment : public ::testing::TestWithParam<Clock> {
protected:
    void SetUp() override {
        if (const std::string why = net_.start(dir_.path(), DateTime{GetParam().today, 11 * 3600});
            !why.empty())
            GTEST_SKIP() << why;
    }

    // One press of "Submit Payslips" with the proposed IDs.
    void press(bool adjustments) {
        SubmitPayrollController controller(tvtest::Session(), net_.ex, prompter_);
        ASSERT_TRUE(controller.prepare(GetParam().today));
        for (const GatheredPayment& g : controller.items().payments)
            EXPECT_FALSE(g.invalid) << g.line.integer("EMPNO") << ": " << g.reason;
        for (const GatheredAdjustment& a : controller.items().adjustments.rows)
            EXPECT_FALSE(a.invalid) << a.line.integer("EMPNO") << ": " << a.reason;
        EXPECT_EQ(controller.items().adjustments.rows.size(),
                  adjustments ? std::size(kAdjustments) : 0u);
        if (adjustments) prompter_.answer(PromptButton::Ok);
        prompter_.answer(PromptButton::Yes);
        ASSERT_TRUE(controller.submit(controller.proposedRunRef(), controller.proposedSubId()));
    }

    void process(int week, int payInterval, int month, Date payDate,
                 const std::vector<std::pair<int, const char*>>& sheets) {
        for (const auto& [empNo, pay] : sheets)
            demo_.addSheet(week, empNo, "01", {{"Basic Pay", "1", pay}});
        EXPECT_EQ(ProcessPayPeriod(demo_.db(), PayRun{payInterval, week, month, payDate})
                      .processedCount(),
                  static_cast<int>(sheets.size()))
            << "week " << week;
    }

    void enterAdjustments() {
        AdjustmentEntry entry(demo_.db(), prompter_);
        entry.load();
        for (const Adjustment& a : kAdjustments) {
            for (int r = 0; r < entry.rowCount() && entry.number("EMPNO") != a.empNo; ++r)
                entry.moveTo(r);
            ASSERT_EQ(entry.number("EMPNO"), a.empNo);
            ASSERT_TRUE(entry.edit());
            ASSERT_TRUE(entry.setClass(1, a.cls1));
            ASSERT_TRUE(entry.setWeeks(1, a.weeks1));
            ASSERT_TRUE(entry.setClass(2, a.cls2));
            ASSERT_TRUE(entry.setWeeks(2, a.weeks2));
            // Classes the employee had before stay out of the adjustment.
            for (int period = 3; period <= 4; ++period) ASSERT_TRUE(entry.setWeeks(period, 0));
            entry.setAmount("GROSS_PAY", Euro(a.gross));
            entry.setAmount("TXL_GROSS", Euro(a.taxable));
            entry.setAmount("USC_GROSS", Euro(a.usc));
            entry.setAmount("EE_PGROSS", Euro(a.gross));
            entry.setAmount("ER_PGROSS", Euro(a.gross));
            entry.setAmount("EE_RSI", Euro(a.eePrsi));
            entry.setAmount("ER_RSI", Euro(a.erPrsi));
        }
        entry.save();
        EXPECT_EQ(entry.adjustmentCount(), static_cast<int>(std::size(kAdjustments)));
    }

    YearFigures yearOf(int empNo) {
        auto e = demo_.employee(empNo);
        YearFigures y;
        y.pay = e.getMoney("CUMPAY");
        y.taxable = e.getMoney("CumTaxable");
        y.netTaxable = e.getMoney("CumNetTxlPay");
        y.usc = e.getMoney("CUMGSLEVY");
        y.ee = e.getMoney("CUMEERSI");
        y.er = e.getMoney("CUMERRSI");
        y.prsi = e.getMoney("CUMRSI");
        y.cutOff = e.getMoney("CUMCUTOFF");
        y.insWeeks = e.getInt("INSWEEKS");
        return y;
    }

    tvtest::TableSnapshot figures() {
        tvtest::TableSnapshot all = tvtest::TakeSnapshot(demo_.db(), demo_.folder());
        tvtest::TableSnapshot kept;
        for (const char* table : kFigureTables) kept[table] = all.at(table);
        return kept;
    }
    std::vector<std::string> files() {
        std::vector<std::string> out;
        for (const char* table : kFigureTables)
            out.push_back(tvtest::TableFileBytes(demo_.folder(), table));
        return out;
    }

    tvtest::TempDir dir_;
    tvtest::DemoPayRun demo_;
    tvtest::StandinExchange net_;
    ScriptedPrompter prompter_{[](const std::string&) {}};
    ScopedPrompter scope_{prompter_};
};

TEST_P(RebuildAfterAdjustment, CompletionAddsTheAdjustmentAsTheRebuildDoes) {
    for (int week = 1; week <= 4; ++week) {
        const Date payDate = Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1));
        process(week, 0, 1, payDate, {{1, week % 2 ? "780" : "1234.56"}, {4, "620.55"}});
        if (week % 2 == 0) process(week, 1, 1, payDate, {{3, "1500"}});
    }
    process(4, 2, 1, Date::fromYmd(2025, 1, 28), {{2, "3950"}});
    ASSERT_NO_FATAL_FAILURE(press(false));

    std::vector<YearFigures> before;
    for (const Adjustment& a : kAdjustments) before.push_back(yearOf(a.empNo));
    ASSERT_NO_FATAL_FAILURE(enterAdjustments());
    ASSERT_NO_FATAL_FAILURE(press(true));
    auto adj = demo_.db().cursor("SUBADJ");
    for (bool ok = adj.first(); ok; ok = adj.next())
        EXPECT_EQ(adj.getString("COMPLETE"), "Y") << "employee " << adj.getInt("EMPNO");

    // The year takes what was reported: taxable pay grows by the taxable
    // pay sent, not by the gross; the PRSI total by both shares; the
    // cut-off to date is no tax period's and stays.  The adjustment's
    // payment carries the figures to date it brought the year to.
    for (std::size_t i = 0; i < std::size(kAdjustments); ++i) {
        const Adjustment& a = kAdjustments[i];
        SCOPED_TRACE("employee " + std::to_string(a.empNo));
        const YearFigures& was = before[i];
        const YearFigures now = yearOf(a.empNo);
        EXPECT_EQ(now.pay, was.pay + Euro(a.gross));
        EXPECT_EQ(now.taxable, was.taxable + Euro(a.taxable));
        EXPECT_EQ(now.netTaxable, was.netTaxable + Euro(a.taxable));
        EXPECT_EQ(now.usc, was.usc + Euro(a.usc));
        EXPECT_EQ(now.ee, was.ee + Euro(a.eePrsi));
        EXPECT_EQ(now.er, was.er + Euro(a.erPrsi));
        EXPECT_EQ(now.prsi, was.prsi + Euro(a.eePrsi) + Euro(a.erPrsi));
        EXPECT_EQ(now.cutOff, was.cutOff);
        EXPECT_EQ(now.insWeeks, was.insWeeks + a.weeks1 + a.weeks2);

        auto p = demo_.db().cursor("PAYMENT");
        bool found = false;
        for (bool ok = p.first(); ok; ok = p.next()) {
            if (p.getInt("EMPNO") != a.empNo || p.getString("PS_Note") != "Adjustment Submission")
                continue;
            found = true;
            EXPECT_EQ(p.getMoney("GP_TODATE"), now.pay);
            EXPECT_EQ(p.getMoney("NetTxlPayTD"), now.netTaxable);
            EXPECT_EQ(p.getMoney("EE_RSI_TD"), now.ee);
            EXPECT_EQ(p.getMoney("ER_RSI_TD"), now.er);
            EXPECT_EQ(p.getMoney("TOT_RSI_TD"), now.prsi);
            EXPECT_EQ(p.getMoney("CUMCUTOFF"), now.cutOff);
            EXPECT_TRUE(p.getMoney("PERCUTOFF").isZero());
        }
        EXPECT_TRUE(found);
    }

    // Processing goes on after the adjustment.
    if (const int w = GetParam().laterWeek; w > 0) {
        const Date payDate = Date::fromYmd(2025, 1, 3).addDays(7 * (w - 1));
        process(w, 0, payDate.month(), payDate, {{1, "780"}, {4, "620.55"}});
    }

    const tvtest::TableSnapshot kept = figures();
    const std::vector<std::string> keptFiles = files();
    ASSERT_TRUE(RebuildCumulativesSilent(demo_.db(), prompter_));
    for (const std::string& d : tvtest::SnapshotDifferences(kept, figures())) ADD_FAILURE() << d;
    const std::vector<std::string> rebuiltFiles = files();
    for (std::size_t i = 0; i < rebuiltFiles.size(); ++i)
        EXPECT_TRUE(rebuiltFiles[i] == keptFiles[i])
            << kFigureTables[i] << ".DBF: " << rebuiltFiles[i].size() << " bytes, was "
            << keptFiles[i].size();
}

INSTANTIATE_TEST_SUITE_P(Clocks, RebuildAfterAdjustment, ::testing::ValuesIn(kClocks),
                         [](const ::testing::TestParamInfo<Clock>& c) { return c.param.label; });

}  // namespace
