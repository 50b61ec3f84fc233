// Resetting a submitted payment for re-submission: the line's correction
// by its state, and a missing line refused before anything is written.

#include "revenue/submission/correction_reset.h"

#include <gtest/gtest.h>

#include "common/company_fixture.h"

namespace {

using namespace tv;
using tvtest::AddRow;

// Each test gets a fresh company with three employees. Member order matters: company_ and
// prompter_ are declared before reset_, which is built from both.
class CorrectionResetTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddRow("EMPLOYEE", {{"EMPNO", 1}, {"LNAME", "Walsh"}, {"LASTPROC", 4}});
        AddRow("EMPLOYEE", {{"EMPNO", 2}, {"LNAME", "Adams"}, {"LASTPROC", 2}});
        // Burke gets no payment in any test, so he never appears in employees().
        AddRow("EMPLOYEE", {{"EMPNO", 3}, {"LNAME", "Burke"}, {"LASTPROC", 0}});
    }
    // The LineItemID given here is the key field() later searches on; empNo defaults to 1, Walsh.
    void addPayment(int week, const char* cfm, const char* id, int empNo = 1) {
        AddRow("PAYMENT", {{"EMPNO", empNo},
                           {"WEEKNO", week},
                           {"PayNdx", "01"},
                           {"SubmitCfm", cfm},
                           {"LineItemID", id},
                           {"PAYTYPE", "W"},
                           {"MONTHNO", 2}});
    }
    void addLine(const char* id, const char* cfm) {
        // ROSDone starts true so a reset can be seen to clear it to "F".
        AddRow("PRSLines", {{"LineItemID", id}, {"SubmitCfm", cfm}, {"ROSDone", true}});
    }
    // Scans the table for the first row whose LineItemID equals id. ROSDone is read as "T" or "F"
    // so every check compares strings. "?" means no row matched.
    std::string field(const char* table, const char* id, const char* name) {
        auto c = company_.db().cursor(table);
        for (bool ok = c.first(); ok; ok = c.next())
            if (c.getString("LineItemID") == id)
                return name == std::string("ROSDone") ? (c.getBool(name) ? "T" : "F")
                                                      : c.getString(name);
        return "?";
    }
    tvtest::CompanyFixture company_;
    // Unexpected prompts are ignored here; answers are queued with answer() before each reset
    // call.
    ScriptedPrompter prompter_{[](const std::string&) {}};
    ResubmitController reset_{company_.db(), prompter_};
};

// Listed are the employees with a payment, whatever their last week paid.
TEST_F(CorrectionResetTest, ListsEmployeesWithPaymentsByNameAndShowsStatusNames) {
    addPayment(1, "P", "A1");
    addPayment(2, "Y", "B2", 2);
    std::vector<std::string> names;
    for (const auto& e : reset_.employees()) names.push_back(e.lastName);
    // Adams comes before Walsh though Walsh's payment was added first, so the list is in name
    // order.
    EXPECT_EQ(names, (std::vector<std::string>{"Adams", "Walsh"}));
    const auto p = reset_.payments(1);
    ASSERT_EQ(p.size(), 1u);
    // PAYTYPE "W" and MONTHNO 2 from addPayment read back as "Week" and "Feb".
    EXPECT_EQ(p[0].runType, "Week");
    EXPECT_EQ(p[0].month, "Feb");
    EXPECT_EQ(SubmitStatusName("P"), "Not confirmed");
    EXPECT_EQ(SubmitStatusName("X"), "Re-submitted");
}

TEST_F(CorrectionResetTest, ARejectedLineIsSentAsNewAnyOtherIsReplaced) {
    struct Case {
        const char* cfm;
        const char* action;  // "" : not reset
    };
    const Case cases[] = {{"I", "X"}, {"Y", "R"}, {"P", "R"}, {"N", ""},
                          {"D", ""},  {"R", ""},  {"X", ""}};
    // Weeks run 1 to 7 in the order of cases, so cases[p.weekNo - 1] finds each payment's case
    // whatever order payments() returns.
    int week = 1;
    for (const Case& c : cases) {
        const std::string id = std::string("L-") + c.cfm;
        addPayment(week++, c.cfm, id.c_str());
        addLine(id.c_str(), c.cfm);
    }
    for (const ResubmitPayment& p : reset_.payments(1)) {
        const Case& c = cases[p.weekNo - 1];
        EXPECT_EQ(MayResetPayment(p.submitCfm), *c.action != 0) << c.cfm;
        // A Yes is queued only for a resettable case, so the others must be refused without
        // asking.
        if (*c.action) prompter_.answer(PromptButton::Yes);
        EXPECT_EQ(reset_.reset(p), *c.action != 0) << c.cfm;
        const std::string id = p.lineItemId;
        if (*c.action) {
            // A reset payment reads N again, and its line waits for sending with ROSDone cleared.
            EXPECT_EQ(field("PAYMENT", id.c_str(), "SubmitCfm"), "N") << c.cfm;
            EXPECT_EQ(field("PRSLines", id.c_str(), "ROSAction"), c.action) << c.cfm;
            EXPECT_EQ(field("PRSLines", id.c_str(), "ROSDone"), "F") << c.cfm;
        } else {
            EXPECT_EQ(field("PAYMENT", id.c_str(), "SubmitCfm"), c.cfm) << c.cfm;
        }
    }
}

// Sent again as new while the service still holds the original, the
// payslip would be there twice: the payment is left as it was.
TEST_F(CorrectionResetTest, AMissingLineIsRefusedBeforeThePaymentChanges) {
    // No PRSLines row is added for this ID, so its submission line is missing.
    addPayment(1, "Y", "GONE-0001");
    prompter_.answer(PromptButton::Yes);
    // A Yes is queued, so the refusal comes from the missing line and not from the answer.
    EXPECT_FALSE(reset_.reset(reset_.payments(1).front()));
    EXPECT_EQ(field("PAYMENT", "GONE-0001", "SubmitCfm"), "Y");
    // The last prompt shown names the missing ID and points the user to Missing Submissions.
    EXPECT_EQ(prompter_.shown().back().caption, "Reset Payment to Re-submit");
    EXPECT_NE(prompter_.shown().back().text.find("Submission record GONE-0001 not found."),
              std::string::npos);
    EXPECT_NE(prompter_.shown().back().text.find("Missing Submissions"), std::string::npos);
}

TEST_F(CorrectionResetTest, NoToTheQuestionChangesNothing) {
    addPayment(1, "Y", "A1");
    addLine("A1", "Y");
    // With No, both the payment and the line stay as they were, and ROSAction stays empty.
    prompter_.answer(PromptButton::No);
    EXPECT_FALSE(reset_.reset(reset_.payments(1).front()));
    EXPECT_EQ(field("PAYMENT", "A1", "SubmitCfm"), "Y");
    EXPECT_EQ(field("PRSLines", "A1", "ROSAction"), "");
}

}  // namespace
