// Expenses and benefits of the demonstration company reported end to end
// against the revenue stand-in: items of three employees submitted, one
// then replaced (its line marked "R" by the test, as no operation of this
// system sets it) and one deleted (its line marked "D" and the item
// removed), submitted again; after each press the service holds exactly
// the items the company holds.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <map>
#include <nlohmann/json.hpp>

#include "common/company_fixture.h"
#include "common/revenue_standin.h"
#include "common/test_certificate.h"
#include "payrun/period_processing_fixture.h"
#include "platform/prompts.h"
#include "revenue/expenses/expense_submission_run.h"
#include "revenue/standin_exchange.h"

namespace {

using namespace tv;
using namespace tv::expenses;

const Date kExpenseDemoDay = Date::fromYmd(2025, 2, 14);

class ExpenseSubmissionDemo : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = net_.start(dir_.path(), DateTime{kExpenseDemoDay, 11 * 3600});
            !why.empty())
            GTEST_SKIP() << why;
    }

    // One press is a full run: prepare for the demo day, require that every line is valid, answer
    // Yes, and submit under the proposed run reference and submission ID. The result of submit is
    // returned.
    bool press() {
        ExpenseSubmissionController controller(tvtest::Session(), net_.ex, prompter_);
        EXPECT_TRUE(controller.prepare(kExpenseDemoDay));
        for (const ExpenseLine& l : controller.plan().lines)
            EXPECT_EQ(l.invalidReason, "") << l.item.empNo;
        // The answer is queued before submit, so any prompt raised during it is answered Yes.
        prompter_.answer(PromptButton::Yes);
        return controller.submit(controller.proposedRunRef(), controller.proposedSubId());
    }
    // Line item ID -> amount, as the service holds them and as the company
    // holds them.
    std::map<std::string, std::string> onService() {
        std::map<std::string, std::string> out;
        const nlohmann::json store = nlohmann::json::parse(
            tvtest::ReadBytes(dir_.path() / "standin" / "expense_store.json"));
        for (const auto& [id, kept] : store["items"].items())
            out[id] = Money::parseOrThrow(kept["item"]["amount"].dump()).toString();
        return out;
    }
    std::map<std::string, std::string> inCompany() {
        std::map<std::string, std::string> out;
        auto items = demo_.db().cursor("EXPBENEFIT");
        for (bool ok = items.first(); ok; ok = items.next())
            out[items.getString("LineItemID")] = items.getMoney("AMOUNT").toString();
        return out;
    }
    // Items are dated 7 February 2025 and start at "N", and RateCode repeats the expense code.
    void addItem(int empNo, const char* code, int cents, int days = 0) {
        tvtest::AddRow("EXPBENEFIT", {{"EMPNO", empNo},
                                      {"EXPCODE", code},
                                      {"EXPAYDATE", Date::fromYmd(2025, 2, 7)},
                                      {"AMOUNT", Money::fromCents(cents)},
                                      {"NUMDAYS", days},
                                      {"SubmitCfm", "N"},
                                      {"RateCode", code}});
    }
    // Every line of the employee gets the action with ROSDone cleared. For "D", the employee's
    // items are deleted. Otherwise each item becomes 4400 cents and returns to "N", all inside one
    // action.
    void mark(int empNo, const char* action) {
        tvtest::InAction([&] {
            auto lines = demo_.db().cursor("EBSLines");
            for (bool ok = lines.first(); ok; ok = lines.next()) {
                if (lines.getInt("EMPNO") != empNo) continue;
                lines.edit();
                lines.setString("ROSAction", action);
                lines.setBool("ROSDone", false);
                lines.post();
            }
            auto items = demo_.db().cursor("EXPBENEFIT");
            for (bool ok = items.first(); ok; ok = items.next()) {
                if (items.getInt("EMPNO") != empNo) continue;
                if (std::string(action) == "D") {
                    items.deleteRecord();
                } else {
                    items.edit();
                    items.setMoney("AMOUNT", Money::fromCents(4400));
                    items.setString("SubmitCfm", "N");
                    items.post();
                }
            }
        });
    }

    tvtest::TempDir dir_;
    tvtest::DemoPayRun demo_;
    tvtest::StandinExchange net_;
    ScriptedPrompter prompter_{[](const std::string&) {}};
    // scope_ is declared after prompter_, so it is built after it and destroyed before it.
    ScopedPrompter scope_{prompter_};
};

TEST_F(ExpenseSubmissionDemo, SubmittedReplacedAndDeletedTheServiceHoldsWhatTheCompanyHolds) {
    // Three items are sent, one for each employee. Replacing employee 1 and deleting employee 2
    // should leave two on the service, exactly one of them at 44.00.
    addItem(1, "0101", 3250);
    addItem(2, "0200", 960, 3);
    addItem(3, "0300", 50000);
    ASSERT_TRUE(press());
    EXPECT_EQ(onService().size(), 3u);
    EXPECT_EQ(onService(), inCompany());

    mark(1, "R");
    mark(2, "D");
    ASSERT_TRUE(press());
    EXPECT_EQ(onService().size(), 2u);
    EXPECT_EQ(onService(), inCompany());
    int replaced = 0;
    for (const auto& [id, amount] : onService()) replaced += amount == "44.00";
    EXPECT_EQ(replaced, 1);

    // The correction went under the first run reference, as one "Cor_"
    // submission carrying the replacement and the deletion.
    const std::vector<QJsonObject> received = net_.standin->received();
    std::vector<std::string> posts;
    for (const QJsonObject& r : received) {
        EXPECT_TRUE(r["problems"].toArray().isEmpty()) << r["target"].toString().toStdString();
        if (r["method"].toString() == "POST") posts.push_back(r["target"].toString().toStdString());
    }
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_NE(posts[0].find("/enhanced_reporting/"), std::string::npos);
    EXPECT_NE(posts[1].find("/Feb2025/Cor_Feb20_002_141100?"), std::string::npos) << posts[1];
    auto lines = demo_.db().cursor("EBSLines");
    int deleted = 0, replacing = 0;
    // Employee 2's line should read "Submit Deleted", and only the replacement line for employee 1
    // names a previous item.
    for (bool ok = lines.first(); ok; ok = lines.next()) {
        deleted += lines.getString("ROSStatus") == "Submit Deleted";
        replacing += !lines.getString("PrevItemID").empty();
    }
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(replacing, 1);
}

}  // namespace
