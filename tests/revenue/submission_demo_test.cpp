// A pay run of the demonstration company reported end to end against the
// revenue stand-in: week 1 processed and submitted, an employee's week
// rolled back, corrected, processed again and its payslip replaced, a payslip deleted, an
// adjustment entered and sent; the service's store, the company's submission records and the audit
// trail agree after each step.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <nlohmann/json.hpp>

#include "common/company_fixture.h"
#include "company/rebuild_cumulatives.h"
#include "company/submission_state.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "payrun/rollback.h"
#include "platform/prompts.h"
#include "revenue/standin_exchange.h"
#include "revenue/submission/adjustment_entry.h"
#include "revenue/submission/submission_run.h"

namespace {

using namespace tv;

const Date kDemoSubmissionDay = Date::fromYmd(2025, 1, 6);

class SubmissionDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why =
                net_.start(dir_.path(), DateTime{kDemoSubmissionDay, 11 * 3600});
            !why.empty())
            GTEST_SKIP() << why;
    }

    // One press of "Submit Payslips" with the proposed IDs.
    bool press(bool corrections) {
        SubmitPayrollController controller(tvtest::Session(), net_.ex, prompter_);
        EXPECT_TRUE(controller.prepare(kDemoSubmissionDay));
        for (const GatheredPayment& g : controller.items().payments)
            EXPECT_FALSE(g.invalid) << g.line.integer("EMPNO") << ": " << g.reason;
        for (const GatheredAdjustment& a : controller.items().adjustments.rows)
            EXPECT_FALSE(a.invalid) << a.line.integer("EMPNO") << ": " << a.reason;
        if (corrections) prompter_.answer(PromptButton::Ok);
        prompter_.answer(PromptButton::Yes);
        return controller.submit(controller.proposedRunRef(), controller.proposedSubId());
    }
    nlohmann::json store() {
        return nlohmann::json::parse(
            tvtest::ReadBytes(dir_.path() / "standin" / "payroll_store.json"));
    }
    std::string line(const std::string& id, const char* field) {
        auto c = demo_.db().cursor("PRSLines");
        c.setTag("Tag2");
        std::string key = id;
        key.resize(20, ' ');
        return c.seek(key) ? c.getString(field) : "?";
    }
    std::string paymentLine(int empNo) {
        return demo_.row("PAYMENT", "TAG4", tvtest::Key(1, empNo, "01")).getString("LineItemID");
    }
    int audited(const char* action) {
        auto log = demo_.db().cursor("TRANSLOG");
        int n = 0;
        for (bool ok = log.first(); ok; ok = log.next()) n += log.getString("AUDACTION") == action;
        return n;
    }

    tvtest::TempDir dir_;
    tvtest::DemoPayRun demo_;
    tvtest::StandinExchange net_;
    ScriptedPrompter prompter_{[](const std::string&) {}};
    ScopedPrompter scope_{prompter_};
};

TEST_F(SubmissionDemoTest, WeekOneSubmittedCorrectedAndDeleted) {
    demo_.addSheet(1, 1, "01", {{"Basic Pay", "1", "780"}});
    demo_.addSheet(1, 4, "01", {{"Basic Pay", "1", "620"}});
    ASSERT_EQ(
        ProcessPayPeriod(demo_.db(), PayRun{0, 1, 1, Date::fromYmd(2025, 1, 3)}).processedCount(),
        2);

    ASSERT_TRUE(press(false));
    // The status check that follows the submission has the last word.
    ASSERT_GE(prompter_.shown().size(), 2u);
    EXPECT_EQ(prompter_.shown().end()[-2].caption, "Submission Successful");
    EXPECT_EQ(prompter_.shown().back().caption, "Check Successful");
    EXPECT_EQ(store()["payslips"].size(), 2u);
    EXPECT_EQ(store()["submissions"].begin().key(), "Jan2025/Week01_01");
    const std::string first = paymentLine(1), other = paymentLine(4);
    EXPECT_EQ(line(first, "SubmitCfm"), "P");
    auto head = demo_.db().cursor("PRSHead");
    ASSERT_TRUE(head.first());
    EXPECT_EQ(head.getString("Status"), "COMPLETED");
    EXPECT_EQ(CountUnsubmittedPayments(demo_.db()), 0);

    // Employee 1's week was paid at the wrong rate: the clerk rolls it back
    // choosing "Replace", corrects the time sheet and processes it again
    // (the main window rebuilds the totals after the rollback).
    ASSERT_TRUE(RollbackEmployeePay(demo_.db(), 1, 1, "R"));
    ASSERT_TRUE(RebuildCumulativesSilent(demo_.db(), tv::CurrentPrompter()));
    EXPECT_EQ(line(first, "ROSAction"), "R");
    demo_.addSheet(1, 1, "01", {{"Basic Pay", "1", "810"}});
    ASSERT_EQ(
        ProcessPayPeriod(demo_.db(), PayRun{0, 1, 1, Date::fromYmd(2025, 1, 3)}).processedCount(),
        1);
    ASSERT_TRUE(press(true));
    const std::string replacement = paymentLine(1);
    EXPECT_NE(replacement, first);
    EXPECT_EQ(line(first, "SubmitCfm"), "R");
    EXPECT_EQ(line(first, "ROSStatus"), "Submit Replaced by " + replacement);
    EXPECT_EQ(line(replacement, "PrevItemID"), first);
    EXPECT_EQ(line(replacement, "PR_SubID").rfind("Cor_Jan20_002_", 0), 0u);
    EXPECT_EQ(store()["payslips"].size(), 2u);  // replaced, not added
    EXPECT_TRUE(store()["payslips"].contains(replacement));
    EXPECT_EQ(store()["payslips"][replacement]["payslip"]["grossPay"], 810);

    // A payslip deleted on the service.
    tvtest::InAction([&] {
        auto lines = demo_.db().cursor("PRSLines");
        lines.setTag("Tag2");
        std::string key = other;
        key.resize(20, ' ');
        ASSERT_TRUE(lines.seek(key));
        lines.edit();
        lines.setString("ROSAction", "D");
        lines.setBool("ROSDone", false);
        lines.post();
    });
    ASSERT_TRUE(press(true));
    EXPECT_EQ(line(other, "SubmitCfm"), "D");
    EXPECT_EQ(line(other, "ROSStatus"), "Submit Deleted");
    EXPECT_EQ(store()["payslips"].size(), 1u);
    EXPECT_EQ(CountPendingDeletions(demo_.db()), 0);
    EXPECT_EQ(demo_.db().cursor("PRSHead").count(), 3u);
    EXPECT_EQ(audited("Sub"), (2 + 1) + (1 + 1) + 1);  // each payment and each submission
    EXPECT_EQ(audited("D"), 1);

    // Two more insurable weeks of class A1 and EUR 100 for employee 1,
    // entered as the clerk does and sent with the next press.
    {
        AdjustmentEntry entry(demo_.db(), prompter_);
        entry.load();
        for (int r = 0; r < entry.rowCount() && entry.number("EMPNO") != 1; ++r) entry.moveTo(r);
        ASSERT_EQ(entry.number("EMPNO"), 1);
        ASSERT_TRUE(entry.edit());
        ASSERT_TRUE(entry.setClass(1, "a1"));
        ASSERT_TRUE(entry.setWeeks(1, 2));
        entry.setAmount("GROSS_PAY", Money::fromEuros(100));
        entry.save();
        EXPECT_EQ(entry.adjustmentCount(), 1);
    }
    auto insurableWeeks = [&] {
        auto e = demo_.db().cursor("EMPLOYEE");
        e.setTag("Tag1");
        return e.seek(1.0) ? static_cast<int>(e.getInt("INSWEEKS")) : -1;
    };
    const int weeksBefore = insurableWeeks();
    ASSERT_TRUE(press(true));
    auto adj = demo_.db().cursor("SUBADJ");
    ASSERT_TRUE(adj.first());
    EXPECT_EQ(adj.getString("COMPLETE"), "Y");
    const std::string adjLine = adj.getString("LineItemID");
    EXPECT_EQ(line(adjLine, "PR_SubID"), "Adjustment01_01");
    EXPECT_EQ(line(adjLine, "PR_RunRef"), "AdjJan2025");
    EXPECT_EQ(store()["payslips"][adjLine]["payslip"]["prsiClassDetails"][0]["insurableWeeks"], 2);
    EXPECT_EQ(store()["payslips"].size(), 2u);
    EXPECT_EQ(insurableWeeks(), weeksBefore + 2);
    int adjustmentAudits = 0;
    auto log = demo_.db().cursor("TRANSLOG");
    for (bool ok = log.first(); ok; ok = log.next())
        adjustmentAudits += log.getString("AUDACTION") == "Add" &&
                            log.getString("AUDDET1") == "Adjustment Payment Submitted";
    EXPECT_EQ(adjustmentAudits, 1);

    for (const QJsonObject& r : net_.standin->received())
        EXPECT_TRUE(r["problems"].toArray().isEmpty())
            << r["target"].toString().toStdString() << ": "
            << QJsonDocument(r["problems"].toArray()).toJson().toStdString();
}

}  // namespace
