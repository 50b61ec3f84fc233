// The checks tried as a new user would, against the revenue stand-in:
// weeks 1 and 2 of the demonstration company submitted, then each check
// shows what the service holds; a submission whose reply the service
// drops is settled by the run check without any payslip sent twice; a
// line moved to the holding files by hand is found and brought back.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "common/company_fixture.h"
#include "company/submission_state.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "revenue/standin_exchange.h"
#include "revenue/submission/submission_check.h"
#include "revenue/submission/submission_run.h"

namespace {

using namespace tv;

const Date kCheckDemoDay = Date::fromYmd(2025, 1, 13);

class CheckDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = net_.start(dir_.path(), DateTime{kCheckDemoDay, 11 * 3600});
            !why.empty())
            GTEST_SKIP() << why;
    }

    void processWeek(int week) {
        demo_.addSheet(week, 1, "01", {{"Basic Pay", "1", "780"}});
        demo_.addSheet(week, 4, "01", {{"Basic Pay", "1", "620"}});
        ASSERT_EQ(ProcessPayPeriod(demo_.db(),
                                   PayRun{0, week, 1, Date::fromYmd(2025, 1, 3 + 7 * (week - 1))})
                      .processedCount(),
                  2);
    }
    // One press of "Submit Payslips" with the proposed IDs (or a run
    // reference of the test's).
    bool press(const std::string& runRef = {}) {
        SubmitPayrollController controller(tvtest::Session(), net_.ex, prompter_);
        if (!controller.prepare(kCheckDemoDay)) return false;
        prompter_.answer(PromptButton::Yes);
        return controller.submit(runRef.empty() ? controller.proposedRunRef() : runRef,
                                 controller.proposedSubId());
    }
    nlohmann::json store() {
        return nlohmann::json::parse(
            tvtest::ReadBytes(dir_.path() / "standin" / "payroll_store.json"));
    }
    // The payslips the service holds per employee and pay date.
    std::map<std::string, int> heldPayslips() {
        std::map<std::string, int> n;
        const nlohmann::json held = store();
        for (const auto& [id, kept] : held["payslips"].items())
            ++n[kept["payslip"]["employeeID"]["employeePpsn"].get<std::string>() + " " +
                kept["payslip"]["payDate"].get<std::string>()];
        return n;
    }
    SubmissionCheck check(const char* mode) {
        return SubmissionCheck(
            tvtest::Session(), net_.ex,
            [this](const std::filesystem::path& p, std::string_view b, std::string*) {
                saved_[p.filename().string()] = std::string(b);
                return true;
            },
            prompter_, mode);
    }
    std::vector<std::string> paymentStates() {
        std::vector<std::string> out;
        auto p = demo_.db().cursor("PAYMENT");
        for (bool ok = p.first(); ok; ok = p.next()) out.push_back(p.getString("SubmitCfm"));
        return out;
    }
    std::size_t rows(const char* table) { return demo_.db().cursor(table).count(); }

    tvtest::TempDir dir_;
    tvtest::DemoPayRun demo_;
    tvtest::StandinExchange net_;
    std::map<std::string, std::string> saved_;
    ScriptedPrompter prompter_{[](const std::string&) {}};
    ScopedPrompter scope_{prompter_};
};

TEST_F(CheckDemoTest, EachCheckShowsWhatTheServiceHolds) {
    processWeek(1);
    ASSERT_TRUE(press());
    processWeek(2);
    ASSERT_TRUE(press());
    ASSERT_EQ(store()["payslips"].size(), 4u);

    SubmissionCheck run = check("R");
    ASSERT_EQ(run.runRefs(), (std::vector<std::string>{kAllPayRuns, "Jan2025"}));
    ASSERT_TRUE(run.check("Jan2025", ""));
    EXPECT_EQ(run.status(), "PROCESSED");
    EXPECT_EQ(run.submissionCount(), 2);
    ASSERT_EQ(run.payslipCount(), 4);
    Money tax;
    const nlohmann::json held = store();
    for (const auto& [id, kept] : held["payslips"].items()) {
        tax = tax + Money::parseOrThrow(kept["payslip"]["incomeTaxPaid"].dump());
        bool listed = false;
        for (const CheckPayslipRow& r : run.payslips()) listed |= r.lineItemId == id;
        EXPECT_TRUE(listed) << id;
    }
    EXPECT_EQ(*run.totals().tax, tax);
    for (const CheckPayslipRow& r : run.payslips()) {
        EXPECT_TRUE(r.note.empty()) << r.lineItemId << ": " << r.note;
        EXPECT_TRUE(r.empNo == 1 || r.empNo == 4) << r.lineItemId;
    }
    EXPECT_FALSE(run.showNotInRos());
    // Every line the service holds is confirmed, and so is its payment.
    EXPECT_EQ(paymentStates(), (std::vector<std::string>(4, "Y")));

    SubmissionCheck one = check("S");
    const std::vector<std::string> subs = one.subIdsOf("Jan2025");
    ASSERT_EQ(subs.size(), 2u);
    ASSERT_TRUE(one.check("Jan2025", subs[1]));
    EXPECT_EQ(one.status(), "COMPLETED");
    EXPECT_EQ(one.payslipsSubmitted(), 2);
    EXPECT_EQ(one.invalidCount(), 0);

    PeriodReturnCheck period(tvtest::Session(), net_.ex, {}, prompter_);
    ASSERT_TRUE(period.check(1));
    ASSERT_EQ(period.reply().runs.size(), 1u);
    EXPECT_EQ(period.reply().runs[0].runReference, "Jan2025");
    EXPECT_EQ(period.reply().runs[0].runDate, Date::fromYmd(2025, 1, 10));
    EXPECT_EQ(*period.reply().summary.tax, tax);
    EXPECT_EQ(period.reply().periodStart, Date::fromYmd(2025, 1, 1));

    for (const QJsonObject& r : net_.standin->received())
        EXPECT_TRUE(r["problems"].toArray().isEmpty()) << r["target"].toString().toStdString();
}

TEST_F(CheckDemoTest, ADroppedReplyIsSettledWithoutSendingAPayslipTwice) {
    processWeek(1);
    ASSERT_TRUE(press());
    processWeek(2);
    // The service takes week 2 and closes the connection without a word.
    net_.standin->script(QJsonArray{QJsonObject{{"drop", true}, {"store", true}}});
    press();
    ASSERT_EQ(GetHeldRunRef(demo_.db()), "Jan2025");
    ASSERT_EQ(store()["payslips"].size(), 4u);

    SubmissionCheck run = check("R");
    ASSERT_TRUE(run.check("Jan2025", ""));
    ASSERT_TRUE(run.showHoldingButton());
    EXPECT_EQ(rows("PRSLHold"), 2u);  // nothing discarded while the service has it
    EXPECT_EQ(run.UpdateFromHolding(), 2);
    EXPECT_EQ(rows("PRSLHold"), 0u);
    EXPECT_EQ(rows("PRSHHold"), 0u);
    EXPECT_EQ(rows("PRSHead"), 2u);
    EXPECT_EQ(rows("PRSLines"), 4u);
    EXPECT_EQ(CountUnsubmittedPayments(demo_.db()), 0);

    const std::size_t posts = net_.standin->received().size();
    EXPECT_FALSE(press());  // nothing left to send
    int more = 0;
    for (std::size_t i = posts; i < net_.standin->received().size(); ++i)
        more += net_.standin->received()[i]["method"].toString() == "POST";
    EXPECT_EQ(more, 0);
    for (const auto& [key, n] : heldPayslips()) EXPECT_EQ(n, 1) << key;
    EXPECT_EQ(heldPayslips().size(), 4u);
}

TEST_F(CheckDemoTest, ALineMovedToTheHoldingFilesIsBroughtBack) {
    processWeek(1);
    ASSERT_TRUE(press());
    std::string moved;
    tvtest::InAction([&] {
        auto lines = demo_.db().cursor("PRSLines");
        ASSERT_TRUE(lines.first());
        moved = TrimBlanks(lines.getString("LineItemID"));
        auto held = demo_.db().cursor("PRSLHold");
        held.append();
        for (const char* f : {"PR_SubID", "PR_RunRef", "LineItemID", "PayNdx", "FNAME", "LNAME"})
            held.setString(f, lines.getString(f));
        for (const char* f : {"EMPNO", "WEEKNO"}) held.setInt(f, lines.getInt(f));
        held.post();
        lines.deleteRecord();
    });
    SubmissionCheck run = check("R");
    ASSERT_TRUE(run.check("Jan2025", ""));
    ASSERT_TRUE(run.showHoldingButton());
    EXPECT_EQ(run.UpdateFromHolding(), 1);
    EXPECT_EQ(rows("PRSLHold"), 0u);
    auto lines = demo_.db().cursor("PRSLines");
    int found = 0;
    for (bool ok = lines.first(); ok; ok = lines.next())
        found += TrimBlanks(lines.getString("LineItemID")) == moved;
    EXPECT_EQ(found, 1);
    EXPECT_EQ(rows("PRSLines"), 2u);
}

// Under "All Pay Runs" each run's findings replaced the last run's, so
// only the last run's missing payslips were offered, and the list of a
// check stayed into the next one.  Now every run's are listed and
// offered together, and each check starts from an empty list.
TEST_F(CheckDemoTest, AllPayRunsOffersTheMissingPayslipsOfEveryRun) {
    processWeek(1);
    ASSERT_TRUE(press("RunWeek1"));
    processWeek(2);
    ASSERT_TRUE(press("RunWeek2"));
    const nlohmann::json whole = store();
    ASSERT_EQ(whole["payslips"].size(), 4u);
    // The service loses the first payslip of each run.
    nlohmann::json lossy = whole;
    std::vector<std::string> lost;
    for (const char* run : {"RunWeek1/", "RunWeek2/"})
        for (const auto& [id, kept] : whole["payslips"].items())
            if (kept["submission"].get<std::string>().starts_with(run)) {
                lost.push_back(id);
                lossy["payslips"].erase(id);
                break;
            }
    ASSERT_EQ(lost.size(), 2u);
    const auto serve = [this](const nlohmann::json& held) {
        std::ofstream(dir_.path() / "standin" / "payroll_store.json") << held.dump();
    };
    const auto listed = [](const SubmissionCheck& c) {
        std::vector<std::string> ids;
        for (const NotInRosRow& r : c.notInRos()) ids.push_back(r.lineItemId);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    std::sort(lost.begin(), lost.end());

    serve(lossy);
    SubmissionCheck run = check("R");
    ASSERT_EQ(run.runRefs(), (std::vector<std::string>{kAllPayRuns, "RunWeek1", "RunWeek2"}));
    ASSERT_TRUE(run.check(kAllPayRuns, ""));
    EXPECT_TRUE(run.showNotInRos());
    EXPECT_EQ(listed(run), lost);
    EXPECT_EQ(run.resubmitCount(), 2);
    // The last run a request went out for is the one counted as checked.
    EXPECT_EQ(run.runRefChecked(), "RunWeek2");

    // The service finds them again: the next check lists nothing.
    serve(whole);
    ASSERT_TRUE(run.check(kAllPayRuns, ""));
    EXPECT_FALSE(run.showNotInRos());
    EXPECT_TRUE(run.notInRos().empty());
    EXPECT_EQ(run.resubmitCount(), 0);

    // Lost again: both are offered and both payments go back to be sent.
    serve(lossy);
    ASSERT_TRUE(run.check(kAllPayRuns, ""));
    ASSERT_EQ(listed(run), lost);
    prompter_.answer(PromptButton::Yes);
    EXPECT_EQ(run.FlagLinesForResubmission(), 2);
    auto payments = demo_.db().cursor("PAYMENT");
    int reset = 0;
    for (bool ok = payments.first(); ok; ok = payments.next()) {
        const std::string id = TrimBlanks(payments.getString("LineItemID"));
        if (std::find(lost.begin(), lost.end(), id) == lost.end()) continue;
        EXPECT_EQ(payments.getString("SubmitCfm"), "N") << id;
        ++reset;
    }
    EXPECT_EQ(reset, 2);
}

}  // namespace
