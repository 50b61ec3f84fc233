// The corrections form's lists and what applying them writes: pending
// corrections, orphan lines (one rule with the main window's count),
// pending replacements, the integrity count, the cancel question.

#include "revenue/submission/correction_lines.h"

#include <gtest/gtest.h>

#include "common/company_fixture.h"
#include "company/submission_state.h"
#include "revenue/ros_utils.h"

namespace {

using namespace tv;
using tvtest::AddRow;

void AddLine(const char* id, const char* cfm, const char* action, bool done,
             const char* last = "Byrne", int week = 3) {
    AddRow("PRSLines", {{"LineItemID", id},
                        {"PR_SubID", "Week03_01"},
                        {"PR_RunRef", "Jan2025"},
                        {"SubmitCfm", cfm},
                        {"ROSAction", action},
                        {"ROSDone", done},
                        {"EMPNO", 1},
                        {"WEEKNO", week},
                        {"PayNdx", "01"},
                        {"LNAME", last}});
}

void AddPayment(const char* id, const char* cfm = "Y") {
    AddRow("PAYMENT",
           {{"EMPNO", 1}, {"WEEKNO", 3}, {"PayNdx", "01"}, {"LineItemID", id}, {"SubmitCfm", cfm}});
}

std::vector<std::string> Ids(const std::vector<CorrectionLine>& lines) {
    std::vector<std::string> ids;
    for (const auto& l : lines) ids.push_back(l.lineItemId);
    return ids;
}

class CorrectionLinesTest : public ::testing::Test {
protected:
    std::string stored(const char* id, bool* done = nullptr) {
        auto c = company_.db().cursor("PRSLines");
        for (bool ok = c.first(); ok; ok = c.next())
            if (c.getString("LineItemID") == id) {
                if (done) *done = c.getBool("ROSDone");
                return c.getString("ROSAction");
            }
        return "?";
    }
    int auditRows(const std::string& det1) {
        auto c = company_.db().cursor("TRANSLOG");
        int n = 0;
        for (bool ok = c.first(); ok; ok = c.next())
            n += c.getString("AUDACTION") == "Util" && c.getString("AUDDET1") == det1 &&
                 c.getString("AUDDET2") == "Support/Other option";
        return n;
    }
    tvtest::CompanyFixture company_;
    ScriptedPrompter prompter_{[](const std::string&) {}};
};

// Every line is written with ROSDone set, so a rule asking for it clear
// would never find an orphan; the orphan list and the main window's
// count must agree line for line.
TEST_F(CorrectionLinesTest, OrphanListAndOrphanCountFollowOneRule) {
    struct Case {
        const char* id;
        const char* cfm;
        const char* action;
        bool done;
        bool payment;
        bool orphan;
    };
    const Case cases[] = {
        {"L01", "P", "", true, false, true},     // as every line is written
        {"L02", "Y", "", false, false, true},    // confirmed
        {"L03", "Y", "", true, true, false},     // payment still there
        {"L04", "I", "", true, false, false},    // rejected: the service has none
        {"L05", "R", "", true, false, false},    // replaced
        {"L06", "Y", "D", false, false, false},  // a deletion already pending
        {"L07", "P", "R", true, false, false},   // correction done
        {"L08", "Y", "", true, false, true},     // after the rejected one
    };
    for (const Case& c : cases) {
        AddLine(c.id, c.cfm, c.action, c.done);
        if (c.payment) AddPayment(c.id);
    }
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        EXPECT_EQ(IsOrphanSubmissionLine(c.cfm, c.action, c.payment), c.orphan) << c.id;
        if (c.orphan) expected.push_back(c.id);
    }
    EXPECT_EQ(Ids(ListCorrectionLines(company_.db(), CorrectionMode::Orphans)), expected);
    EXPECT_EQ(CountOrphanSubmissionLines(company_.db()), static_cast<int>(expected.size()));
}

TEST_F(CorrectionLinesTest, EachViewListsItsLinesWithoutPaymentSortedByLastName) {
    AddLine("C1", "Y", "R", false, "Walsh");
    AddLine("C2", "Y", "D", false, "Adams");
    AddLine("C3", "Y", "R", true, "Burke");    // done
    AddLine("C4", "Y", "R", false, "Clarke");  // payment still there
    AddPayment("C4");
    AddLine("C6", "P", "D", false, "Ó Briain");  // among the O's
    EXPECT_EQ(Ids(ListCorrectionLines(company_.db(), CorrectionMode::Corrections)),
              (std::vector<std::string>{"C2", "C6", "C1"}));
    EXPECT_EQ(Ids(ListCorrectionLines(company_.db(), CorrectionMode::Replacements)),
              (std::vector<std::string>{"C1"}));
    // Rolled back: the time sheet is what counts, not the payment.
    AddRow("WEEKLY", {{"EMPNO", 1}, {"WEEKNO", 4}, {"PayNdx", "01"}});
    AddLine("C5", "Y", "D", false, "Egan", 4);
    EXPECT_EQ(Ids(ListCorrectionLines(company_.db(), CorrectionMode::RolledBack)),
              (std::vector<std::string>{"C2", "C4", "C6", "C1"}));
}

// A rolled-back line whose deletion went out in a submission whose answer
// never came waits for that outcome before it can be recalled.
TEST_F(CorrectionLinesTest, ARolledBackLineWhoseCorrectionIsHeldIsNotListedForRecall) {
    AddLine("C1", "Y", "D", false, "Walsh");
    AddLine("C2", "Y", "D", false, "Adams");
    AddRow("PRSLHold",
           {{"PR_RunRef", "Jan2025"}, {"PR_SubID", "Cor_Jan20_002"}, {"PrevItemID", "C2"}});
    EXPECT_EQ(Ids(ListCorrectionLines(company_.db(), CorrectionMode::RolledBack)),
              (std::vector<std::string>{"C1"}));
    EXPECT_EQ(Ids(ListCorrectionLines(company_.db(), CorrectionMode::Corrections)),
              (std::vector<std::string>{"C2", "C1"}));
}

TEST_F(CorrectionLinesTest, ApplyingWritesOnlyChangedActionsWithOneAuditRow) {
    AddLine("C1", "Y", "R", false, "Adams");
    AddLine("C2", "Y", "R", false, "Burke");
    CorrectionsController c(company_.db(), company_.path(), CorrectionMode::Corrections, prompter_);
    ASSERT_TRUE(c.open());
    c.toggle(0);
    c.markSelected("D");
    EXPECT_EQ(stored("C1"), "R");  // the list only, until applied
    // A line gone meanwhile is passed over.
    c.lines().push_back(c.lines().front());
    c.lines().back().lineItemId = "GONE";
    EXPECT_EQ(c.applyChanges(), 1);
    bool done = true;
    EXPECT_EQ(stored("C1", &done), "D");
    EXPECT_FALSE(done);
    EXPECT_EQ(stored("C2"), "R");
    EXPECT_EQ(prompter_.shownTexts().back(), "ROS Submission Corrections updated: 1");
    EXPECT_EQ(auditRows("ROS Submission Corrections updated: 1"), 1);
    // Still changed: "Cancel" asks, and No keeps the form.
    prompter_.answer(PromptButton::No);
    EXPECT_FALSE(c.mayCancel());
    EXPECT_EQ(prompter_.shown().back().caption, "ROS Corrections");
}

TEST_F(CorrectionLinesTest, OrphansSetToDeleteUpdateTheOrphanOption) {
    AddLine("O1", "Y", "", true, "Adams");
    AddLine("O2", "P", "", true, "Burke");
    AddPayment("PAID-WITHOUT-LINE");
    CorrectionsController c(company_.db(), company_.path(), CorrectionMode::Orphans, prompter_);
    ASSERT_TRUE(c.open());
    EXPECT_EQ(prompter_.shownTexts().front(),
              "Payment Line Items with no Submission Record found: 1");
    EXPECT_EQ(c.orphanCount(), 2);
    EXPECT_EQ(ReadRosOption(company_.path(), "OrphanCheck"), 1);

    c.toggle(0);
    c.markSelected("D");
    // The orphan not marked is not counted, though its done flag is set.
    EXPECT_EQ(c.applyChanges(), 1);
    EXPECT_EQ(prompter_.shownTexts().back(), "Orphan Submissions set to Delete: 1");
    EXPECT_EQ(stored("O2"), "");
    EXPECT_EQ(c.orphanCount(), 1);

    c.selectAll(true);
    c.markSelected("D");
    EXPECT_EQ(c.applyChanges(), 1);
    EXPECT_EQ(c.orphanCount(), 0);
    EXPECT_EQ(ReadRosOption(company_.path(), "OrphanCheck"), 0);
}

TEST_F(CorrectionLinesTest, AnEmptyViewSaysSoAndCloses) {
    const std::pair<CorrectionMode, const char*> views[] = {
        {CorrectionMode::Corrections, "No Correction Submissions Found"},
        {CorrectionMode::Orphans, "No Orphan Submissions found"},
        {CorrectionMode::Replacements, "No Pending Replacements Found"},
        {CorrectionMode::RolledBack, "No Rolled back Payments to recall"},
    };
    for (const auto& [mode, text] : views) {
        CorrectionsController c(company_.db(), company_.path(), mode, prompter_);
        EXPECT_FALSE(c.open());
        EXPECT_EQ(prompter_.shownTexts().back(), text);
    }
    CorrectionsController c(company_.db(), company_.path(), CorrectionMode::Orphans, prompter_);
    EXPECT_TRUE(c.mayCancel());  // nothing changed: no question
}

}  // namespace
