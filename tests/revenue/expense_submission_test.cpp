// Gathering and validating the expense and benefit items to submit, and
// the local record of an accepted submission.
#include "revenue/expenses/expense_submission.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/company_fixture.h"
#include "data/table_names.h"
#include "platform/prompts.h"
#include "revenue/expenses/expense_sending.h"
#include "revenue/expenses/expense_submission_body.h"
#include "revenue/expenses/expense_submission_run.h"

namespace tv::expenses {
namespace {

using tvtest::AddRow;

// The "today" passed to every validation and gathering call here. The table's "future birth" case
// uses the day after it. Its two age cases pin the limit: a birth on 31 Dec 1894 is rejected and
// one on 1 Jan 1895 is accepted.
const Date kExpenseGatherDay = Date::fromYmd(2025, 3, 10);

// Base employee that passes every check by the PPSN route: found, both names, a PPSN the validator
// accepts, and an employment ID. Changing only the PPSN's last letter to A makes it "Invalid PPS
// Number".
ExpenseEmployee WithPpsn() {
    ExpenseEmployee e;
    e.found = true;
    e.lastName = "Blogs";
    e.firstName = "Cathal";
    e.ppsn = "1175228T";
    e.employmentId = "1";
    return e;
}

// Base employee identified without a PPSN. The employment ID is cleared as well, and "valid
// without PPSN" still passes. So a blank employment ID is only reported when a PPSN is present;
// the works number, address and birth date carry the identification instead.
ExpenseEmployee WithoutPpsn() {
    ExpenseEmployee e = WithPpsn();
    e.ppsn.clear();
    e.employmentId.clear();
    e.worksNo = "W7";
    e.addr1 = "1 Main Street";
    e.dob = Date::fromYmd(1980, 5, 17);
    return e;
}

// An empty reason means the line is valid. In "later check wins" both the pay date and the last
// name fail, and "Last Name missing" is returned. The validator keeps the reason of the last check
// that fails in its order, not the first one.
TEST(ExpenseValidation, ReasonIsTheLastFailingCheck) {
    ExpenseItemRow item;
    item.expCode = "0101";
    item.paidOn = Date::fromYmd(2025, 3, 7);
    // Copies a base employee, applies one change and returns the copy, so each case differs from
    // WithPpsn or WithoutPpsn only in the fields its lambda touches. Lambdas that set two fields
    // do so with the comma operator.
    auto with = [](ExpenseEmployee e, auto change) {
        change(e);
        return e;
    };
    // Item variants, each changing one field of the valid item. One is paid on 31 Dec 2024,
    // outside the gathering day's year. The other two use codes 0108 and 0400, which the validator
    // rejects with the same "not known to Revenue" message.
    ExpenseItemRow in2024 = item;
    in2024.paidOn = Date::fromYmd(2024, 12, 31);
    ExpenseItemRow badCode = item;
    badCode.expCode = "0108";
    ExpenseItemRow otherCategory = item;
    otherCategory.expCode = "0400";
    // The case rows with sendDetails show that asking for details requires a works number and an
    // address even with a PPSN, but not a birth date.
    const struct {
        const char* label;
        ExpenseItemRow item;
        ExpenseEmployee employee;
        const char* reason;
    } cases[] = {
        {"valid with PPSN", item, WithPpsn(), ""},
        {"valid without PPSN", item, WithoutPpsn(), ""},
        {"pay date", in2024, WithPpsn(), "Pay Date outside 2025"},
        {"later check wins", in2024, with(WithPpsn(), [](auto& e) { e.lastName.clear(); }),
         "Last Name missing"},
        {"first name", item, with(WithPpsn(), [](auto& e) { e.firstName.clear(); }),
         "First Name missing"},
        {"bad PPSN", item, with(WithPpsn(), [](auto& e) { e.ppsn = "1175228A"; }),
         "Invalid PPS Number"},
        {"no employment ID", item, with(WithPpsn(), [](auto& e) { e.employmentId.clear(); }),
         "Employment ID Blank"},
        {"no works number", item, with(WithoutPpsn(), [](auto& e) { e.worksNo.clear(); }),
         "No PPSN, External ID required"},
        {"details asked, no works number", item,
         with(WithPpsn(), [](auto& e) { e.sendDetails = true, e.addr1 = "x"; }),
         "External ID required for identification"},
        {"details asked, no address", item,
         with(WithPpsn(), [](auto& e) { e.sendDetails = true, e.worksNo = "W"; }),
         "Address required for identification"},
        {"no address", item, with(WithoutPpsn(), [](auto& e) { e.addr1.clear(); }),
         "No PPSN - address must be provided"},
        {"future birth", item,
         with(WithoutPpsn(), [](auto& e) { e.dob = Date::fromYmd(2025, 3, 11); }),
         "Date of Birth cannot be a future date"},
        {"31 Dec 1894", item,
         with(WithoutPpsn(), [](auto& e) { e.dob = Date::fromYmd(1894, 12, 31); }),
         "Age cannot be more than 130 years"},
        {"1 Jan 1895", item,
         with(WithoutPpsn(), [](auto& e) { e.dob = Date::fromYmd(1895, 1, 1); }), ""},
        {"no birth date, no PPSN", item, with(WithoutPpsn(), [](auto& e) { e.dob = Date(); }),
         "No PPSN - date of birth must be provided"},
        {"details asked, no birth date: allowed", item,
         with(WithPpsn(), [](auto& e) { e.sendDetails = true, e.worksNo = "W", e.addr1 = "x"; }),
         ""},
        {"code outside the service's list", badCode, WithPpsn(),
         "Expense/Benefit code 0108 not known to Revenue"},
        {"category outside the service's list", otherCategory, WithPpsn(),
         "Expense/Benefit code 0400 not known to Revenue"},
        {"missing employee", item, ExpenseEmployee{}, "Employee record not found"},
    };
    // The label is streamed into the failure message, so a mismatch names its case row.
    for (const auto& c : cases)
        EXPECT_EQ(ValidateExpenseLine(c.item, c.employee, kExpenseGatherDay), c.reason) << c.label;
}

// Gives two employees with PPSNs and employment IDs; any other employee number, such as 9, has no
// EMPLOYEE row.
class ExpenseGathering : public ::testing::Test {
protected:
    void SetUp() override {
        AddRow("EMPLOYEE", {{"EMPNO", 1},
                            {"FNAME", "Cathal"},
                            {"LNAME", "Blogs"},
                            {"RSINO", "1175228T"},
                            {"EMPL_ID", "1"}});
        // The stored PPSN has a trailing blank. The item of employee 2 still counts as valid in
        // the first gathering test (canSubmit is true), so the blank does not fail validation.
        AddRow("EMPLOYEE", {{"EMPNO", 2},
                            {"FNAME", "Caitlin"},
                            {"LNAME", "Doe"},
                            {"RSINO", "2548936K "},
                            {"EMPL_ID", "2"}});
    }
    // Adds one expense item. The amount is 1000 times the employee number plus the payslip number
    // in cents, e.g. employee 1, payslip 1 gives 1001 cents. A blank line item ID marks an item
    // never sent; state "P" marks one already accepted.
    void addItem(int empNo, const char* code, Date paid, const char* state,
                 const char* lineItemId = "", int payslip = 0) {
        AddRow("EXPBENEFIT", {{"EMPNO", empNo},
                              {"EXPCODE", code},
                              {"EXPAYDATE", paid},
                              {"AMOUNT", Money::fromCents(1000 * empNo + payslip)},
                              {"SubmitCfm", state},
                              {"LineItemID", lineItemId},
                              {"RateCode", "TV1"},
                              {"PSeqNum", payslip}});
    }
    tvtest::CompanyFixture company;
};

// Three items: one naming the waiting line E01 of an earlier submission, one new, and one already
// accepted ("P"). Only the first two are gathered, the replacement first.
TEST_F(ExpenseGathering, OnlyTheItemNamingAWaitingLineIsACorrection) {
    AddRow("EBSHead", {{"EB_SubID", "ExpJan_01"}, {"EB_RunRef", "Jan2025"}});
    AddRow("EBSLines", {{"EB_SubID", "ExpJan_01"},
                        {"LineItemID", "E01"},
                        {"EMPNO", 1},
                        {"ROSAction", "R"},
                        {"ROSDone", false}});
    addItem(1, "0101", Date::fromYmd(2025, 1, 9), "N", "E01");
    addItem(2, "0102", Date::fromYmd(2025, 3, 7), "N");
    addItem(2, "0103", Date::fromYmd(2025, 3, 7), "P", "E02");
    const ExpenseSubmissionPlan plan = GatherExpenseItems(company.db(), kExpenseGatherDay);
    ASSERT_EQ(plan.lines.size(), 2u);
    EXPECT_EQ(plan.lines[0].kind, LineKind::Replacement);
    EXPECT_EQ(plan.lines[0].row.prevItemId, "E01");
    // The replacement takes its run reference from the EBSHead row that shares the line's
    // EB_SubID.
    EXPECT_EQ(plan.lines[0].row.runRef, "Jan2025");  // from the header: the line has none
    EXPECT_EQ(plan.lines[1].kind, LineKind::New);
    EXPECT_EQ(plan.lines[1].row.prevItemId, "");
    EXPECT_EQ(plan.lines[1].row.runRef, "");
    // runRefs holds the earlier run references the corrections need; here that is one, taken from
    // the header.
    EXPECT_EQ(plan.runRefs, std::vector<std::string>{"Jan2025"});
    EXPECT_TRUE(plan.canSubmit());
    EXPECT_TRUE(plan.hasNewItems());
}

TEST_F(ExpenseGathering, ABlankRunReferenceIsNeverListed) {
    // The earlier submission's header is gone and the lines carry no run
    // reference: nothing may go to ".../2025//...".
    AddRow("EBSLines", {{"EB_SubID", "Lost_01"},
                        {"LineItemID", "E01"},
                        {"EMPNO", 1},
                        {"ROSAction", "X"},
                        {"ROSDone", false}});
    // A deletion line (action D) with no item naming it is gathered into deletions. The line E01
    // (action X) is named by an item, so that item is gathered as a line. Neither can find a
    // header, so both carry the same invalid reason.
    AddRow("EBSLines", {{"EB_SubID", "Lost_01"},
                        {"LineItemID", "E02"},
                        {"EMPNO", 2},
                        {"ROSAction", "D"},
                        {"ROSDone", false}});
    addItem(1, "0101", Date::fromYmd(2025, 1, 9), "N", "E01");
    const ExpenseSubmissionPlan plan = GatherExpenseItems(company.db(), kExpenseGatherDay);
    EXPECT_TRUE(plan.runRefs.empty());
    ASSERT_EQ(plan.lines.size(), 1u);
    EXPECT_EQ(plan.lines[0].invalidReason, "Earlier submission not found");
    ASSERT_EQ(plan.deletions.size(), 1u);
    EXPECT_EQ(plan.deletions[0].invalidReason, "Earlier submission not found");
    // invalidCount counts invalid lines and invalid deletions together: 1 + 1 = 2. Any invalid
    // entry blocks canSubmit.
    EXPECT_EQ(plan.invalidCount, 2);
    EXPECT_FALSE(plan.canSubmit());
}

TEST_F(ExpenseGathering, MissingEmployeesItemsAreListedAsInvalid) {
    // Employee 9 has no EMPLOYEE row: its item is still listed, but as invalid, so the plan cannot
    // be submitted.
    addItem(9, "0101", Date::fromYmd(2025, 3, 7), "N");
    addItem(1, "0101", Date::fromYmd(2025, 3, 7), "N");
    const ExpenseSubmissionPlan plan = GatherExpenseItems(company.db(), kExpenseGatherDay);
    ASSERT_EQ(plan.lines.size(), 2u);
    EXPECT_EQ(plan.invalidCount, 1);
    EXPECT_FALSE(plan.canSubmit());
}

TEST_F(ExpenseGathering, AcceptanceMarksEachItemByItsOwnRow) {
    // An item entered alone and one from payslip 1 share employee, date and
    // rate code: the key of the first (Tag2) finds either.
    const Date paid = Date::fromYmd(2025, 3, 7);
    // Payslip 1 is added before payslip 0. Each recorded line must therefore be marked through its
    // own itemRecNo; a lookup by the shared key could mark the wrong row.
    addItem(1, "0101", paid, "N", "", 1);
    addItem(1, "0101", paid, "N", "", 0);
    ExpenseSubmissionPlan plan = GatherExpenseItems(company.db(), kExpenseGatherDay);
    ASSERT_EQ(plan.lines.size(), 2u);
    // Gathering leaves the run reference and submission ID blank; the test sets them on each line
    // before building and recording.
    for (ExpenseLine& l : plan.lines) {
        l.row.runRef = "Mar2025";
        l.row.subId = "ExpMar_01";
    }
    LineItemIdSequence ids("E", DateTime{kExpenseGatherDay, 3600}, {});
    // Building the body gives each plan line its line item ID; the record step later writes these
    // IDs onto the items.
    BuildExpensesBenefitsJson(plan.lines, plan.deletions, "Mar2025", "ExpMar_01", ids);
    // Building the body writes nothing: a failed send keeps the items as
    // they were, a replacement keeps its link to its earlier line.
    auto items = company.db().cursor("EXPBENEFIT");
    for (bool ok = items.first(); ok; ok = items.next())
        EXPECT_EQ(items.getString("LineItemID"), "");

    // Recording writes each item's line item ID and state "P", keeps its payslip number, and adds
    // one EBSLines row per line.
    const RecordedExpenseSubmission recorded = RecordAcceptedExpenseSubmission(
        company.db(), {"Mar2025", "ExpMar_01", "9001234H", "", "Co", "x", kExpenseGatherDay},
        {"ACKNOWLEDGED", "A1", {}}, plan.lines, plan.deletions);
    EXPECT_EQ(recorded.lines, 2);
    EXPECT_TRUE(recorded.missingItems.empty());
    for (const ExpenseLine& l : plan.lines) {
        ASSERT_TRUE(items.go(l.itemRecNo));
        EXPECT_EQ(items.getString("LineItemID"), l.row.lineItemId);
        EXPECT_EQ(items.getInt("PSeqNum"), l.item.payslipNo);
        EXPECT_EQ(items.getString("SubmitCfm"), "P");
    }
    EXPECT_EQ(company.db().cursor("EBSLines").count(), 2u);
    // Recording it again (a settled in-flight record) changes nothing.
    RecordAcceptedExpenseSubmission(
        company.db(), {"Mar2025", "ExpMar_01", "9001234H", "", "Co", "x", kExpenseGatherDay},
        {"ACKNOWLEDGED", "A1", {}}, plan.lines, plan.deletions);
    EXPECT_EQ(company.db().cursor("EBSLines").count(), 2u);
    EXPECT_EQ(company.db().cursor("EBSHead").count(), 1u);
}

TEST_F(ExpenseGathering, AMissingItemDoesNotStopTheRecord) {
    addItem(1, "0101", Date::fromYmd(2025, 3, 7), "N");
    addItem(2, "0101", Date::fromYmd(2025, 3, 7), "N");
    ExpenseSubmissionPlan plan = GatherExpenseItems(company.db(), kExpenseGatherDay);
    for (ExpenseLine& l : plan.lines) {
        l.row.runRef = "R";
        l.row.subId = "S";
        // Line item IDs are set by hand (L1, L2) because no body is built in this test.
        l.row.lineItemId = "L" + std::to_string(l.item.empNo);
    }
    // The first gathered item is deleted after gathering, so its itemRecNo no longer finds a row
    // when recording.
    tvtest::InAction([&] {
        auto items = company.db().cursor("EXPBENEFIT");
        ASSERT_TRUE(items.go(plan.lines[0].itemRecNo));
        items.deleteRecord();
    });
    const RecordedExpenseSubmission recorded = RecordAcceptedExpenseSubmission(
        company.db(), {"R", "S", "9001234H", "", "Co", "x", kExpenseGatherDay},
        {"ACKNOWLEDGED", "A", {}}, plan.lines, plan.deletions);
    // The line count still includes the missing item's line, and EBSLines still gets both rows.
    // Only the deleted item is reported, by its employee and payslip number in fixed-width form.
    EXPECT_EQ(recorded.lines, 2);
    EXPECT_EQ(recorded.missingItems, std::vector<std::string>{"Employee:    1 Seq No:   0"});
    auto items = company.db().cursor("EXPBENEFIT");
    // The surviving item is still marked accepted despite the earlier missing one.
    ASSERT_TRUE(items.go(plan.lines[1].itemRecNo));
    EXPECT_EQ(items.getString("SubmitCfm"), "P");
    EXPECT_EQ(company.db().cursor("EBSLines").count(), 2u);
}

}  // namespace
}  // namespace tv::expenses

namespace tv::expenses {
namespace {

// The identifier boxes are checked before anything is asked or sent; with
// only corrections and deletions waiting no identifier is needed.
TEST_F(ExpenseGathering, SubmitChecksTheBoxesBeforeTheStatutoryQuestion) {
    // The existing header uses ExpMar_01 and run reference MAR2025. So ExpMar_01 counts as already
    // used, and Mar2025 differs from the earlier run reference only in case.
    AddRow("EBSHead", {{"EB_SubID", "ExpMar_01"}, {"EB_RunRef", "MAR2025"}});
    addItem(1, "0101", Date::fromYmd(2025, 3, 7), "N");
    // Each case fails on one box with exactly one message and asks nothing more. A box holding
    // only a blank counts as empty. A dot or slash is rejected in either box.
    const struct {
        const char* runRef;
        const char* subId;
        const char* message;
    } cases[] = {
        {"Mar2025", " ", "Please enter a Submission ID"},
        {"Mar2025", "ExpMar_01", "This Expense/Benefit Submission ID was already used"},
        {" ", "ExpMar_02", "A Run Reference must be entered"},
        {"Mar.2025", "ExpMar_02", "Only letters, numbers, dash (-) or underscore (_) allowed"},
        {"Mar2025", "Exp/2", "Only letters, numbers, dash (-) or underscore (_) allowed"},
    };
    for (const auto& c : cases) {
        // A fresh prompter and controller per case, so shown() holds only that case's messages.
        ScriptedPrompter prompter{[](const std::string&) {}};
        ScopedPrompter scope{prompter};
        ExpenseSubmissionController controller(tvtest::Session(), {}, prompter);
        ASSERT_TRUE(controller.prepare(kExpenseGatherDay));
        EXPECT_FALSE(controller.submit(c.runRef, c.subId));
        ASSERT_EQ(prompter.shown().size(), 1u) << c.message;
        EXPECT_EQ(prompter.shown().back().text, c.message);
    }
    // A run reference that differs from an earlier one only in case: the
    // user may keep the earlier spelling; then the statutory question.
    ScriptedPrompter prompter{[](const std::string&) {}};
    ScopedPrompter scope{prompter};
    ExpenseSubmissionController controller(tvtest::Session(), {}, prompter);
    ASSERT_TRUE(controller.prepare(kExpenseGatherDay));
    // The Yes answers the run-reference case question and keeps the earlier spelling. The No
    // declines the statutory question, so submit returns false after exactly those two prompts.
    prompter.answer(PromptButton::Yes).answer(PromptButton::No);
    EXPECT_FALSE(controller.submit("Mar2025", "ExpMar_02"));
    ASSERT_EQ(prompter.shown().size(), 2u);
    EXPECT_EQ(prompter.shown()[0].caption, "Expense/Benefit Run Reference");
    EXPECT_EQ(prompter.shown()[1].caption, "Statutory Submission to Revenue");
}

// Without the company's certificate the clerk was asked to confirm the
// statutory submission first and told only then ("ROS Cert not specified
// in Settings"); the certificate is checked first, with its own message,
// and a set, present file lets the question follow.
TEST_F(ExpenseGathering, TheCertificateIsCheckedBeforeTheStatutoryQuestion) {
    addItem(1, "0101", Date::fromYmd(2025, 3, 7), "N");
    // One certificate file is written and exists; the "gone" path is never created. The three
    // cases cover an unset path, a missing file and a present one.
    const std::filesystem::path present = company.path() / "employer.p12";
    std::ofstream(present) << "certificate";
    const std::filesystem::path gone = company.path() / "gone.p12";
    const struct {
        std::filesystem::path certFile;
        std::string told;
        std::string caption;
    } cases[] = {
        {"", "Digital Certificate File not specified", "ROS Digital Certificate"},
        {gone, "File not Found\r\n" + gone.string(), "ROS Digital Certificate"},
        {present,
         "This is a Statutory Submission of Expense/Benefits being made to "
         "employees.\r\n\r\nContinue with Submission?",
         "Statutory Submission to Revenue"},
    };
    for (const auto& c : cases) {
        ScriptedPrompter prompter{[](const std::string&) {}};
        ScopedPrompter scope{prompter};
        SubmissionExchange ex;
        ex.certFile = c.certFile;
        ExpenseSubmissionController controller(tvtest::Session(), ex, prompter);
        ASSERT_TRUE(controller.prepare(kExpenseGatherDay));
        // The statutory question is answered No, a warning OK.
        prompter.answer(c.caption == "Statutory Submission to Revenue" ? PromptButton::No
                                                                       : PromptButton::Ok);
        EXPECT_FALSE(controller.submit("Mar2025", "ExpMar_01"));
        ASSERT_EQ(prompter.shown().size(), 1u) << c.told;
        EXPECT_EQ(prompter.shown()[0].text, c.told);
        EXPECT_EQ(prompter.shown()[0].caption, c.caption);
        // No answer is left queued, so each case showed exactly one prompt and consumed the one
        // answer given for it.
        EXPECT_EQ(prompter.pending(), 0u);
    }
    // No case got past its prompt, so no submission header was written.
    EXPECT_EQ(company.db().cursor("EBSHead").count(), 0u);
}

TEST_F(ExpenseGathering, OnlyDeletionsNeedNoIdentifiers) {
    // Only a deletion line is waiting and no item is gathered. The controller proposes no
    // submission ID, and submit with both boxes empty goes straight to the statutory question.
    AddRow("EBSHead", {{"EB_SubID", "ExpJan_01"}, {"EB_RunRef", "Jan2025"}});
    AddRow("EBSLines", {{"EB_SubID", "ExpJan_01"},
                        {"LineItemID", "E01"},
                        {"EMPNO", 1},
                        {"ROSAction", "D"},
                        {"ROSDone", false}});
    ScriptedPrompter prompter{[](const std::string&) {}};
    ScopedPrompter scope{prompter};
    ExpenseSubmissionController controller(tvtest::Session(), {}, prompter);
    ASSERT_TRUE(controller.prepare(kExpenseGatherDay));
    EXPECT_EQ(controller.proposedSubId(), "");
    prompter.answer(PromptButton::No);
    EXPECT_FALSE(controller.submit("", ""));
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].caption, "Statutory Submission to Revenue");
}

TEST_F(ExpenseGathering, NothingToSubmitKeepsTheFormClosed) {
    // The only item was already accepted ("P"), so nothing is gathered. prepare returns false
    // after a single message, leaving the form closed.
    addItem(1, "0101", Date::fromYmd(2025, 3, 7), "P", "E1");
    ScriptedPrompter prompter{[](const std::string&) {}};
    ScopedPrompter scope{prompter};
    ExpenseSubmissionController controller(tvtest::Session(), {}, prompter);
    EXPECT_FALSE(controller.prepare(kExpenseGatherDay));
    EXPECT_EQ(prompter.shownTexts(),
              std::vector<std::string>{"No Expense/Benefit Items to Submit"});
}

}  // namespace
}  // namespace tv::expenses
