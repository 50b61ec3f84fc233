// The status of an expense and benefit submission and what it records:
// rejected lines, the one rule for code 2049, warnings, and validation
// errors (kept once; one naming a deleted line sets that deletion back).
#include "revenue/expenses/expense_status.h"

#include <gtest/gtest.h>

#include "common/company_fixture.h"

namespace tv::expenses {
namespace {

using tvtest::AddRow;

// Each test gets a fresh company with one submission head, three lines and one item row, and the
// helpers read rows back by LineItemID.
class ExpenseStatus : public ::testing::Test {
protected:
    void SetUp() override {
        // The EB_SubID here matches the submissionID of every reply parsed below, so each recorded
        // status lands on this head and these lines.
        AddRow("EBSHead", {{"EB_SubID", "Cor_Jan20_002_101015"}, {"EB_RunRef", "Jan2025"}});
        // E1 was replaced by E2 (rejected below); E3 was deleted.
        addLine("E1", "", "Y", "R", false);
        // E2 names E1 as its previous item, so the way E2 is rejected decides what happens to E1
        // in the tests below.
        addLine("E2", "E1", "P", "R", true);
        addLine("E3", "", "D", "D", true);
        // Only E2 has an item row, so field() on EXPBENEFIT for E1 or E3 returns "(none)".
        AddRow("EXPBENEFIT", {{"EMPNO", 1}, {"LineItemID", "E2"}, {"SubmitCfm", "P"}});
    }
    void addLine(const char* id, const char* prev, const char* state, const char* action,
                 bool done) {
        AddRow("EBSLines", {{"EB_SubID", "Cor_Jan20_002_101015"},
                            {"LineItemID", id},
                            {"PrevItemID", prev},
                            {"SubmitCfm", state},
                            {"ROSAction", action},
                            {"ROSDone", done}});
    }
    // This scans the whole table and returns the first row with the ID. "(none)" for a missing row
    // keeps it apart from a present but empty field, such as the blank ROSNote checked later.
    std::string field(const char* table, const char* lineItemId, const char* name) {
        auto c = company.db().cursor(table);
        for (bool ok = c.first(); ok; ok = c.next())
            if (c.getString("LineItemID") == lineItemId) return c.getString(name);
        return "(none)";
    }
    // A missing line fails the test instead of returning a marker, since false is a real value of
    // ROSDone.
    bool flag(const char* lineItemId, const char* name) {
        auto c = company.db().cursor("EBSLines");
        for (bool ok = c.first(); ok; ok = c.next())
            if (c.getString("LineItemID") == lineItemId) return c.getBool(name);
        ADD_FAILURE() << "no line " << lineItemId;
        return false;
    }
    // This counts rows of one MsgType across all of ROSErrors, so a second recording that added
    // duplicates would raise the count.
    int errorRows(const char* msgType) {
        int n = 0;
        auto c = company.db().cursor("ROSErrors");
        for (bool ok = c.first(); ok; ok = c.next()) n += c.getString("MsgType") == msgType;
        return n;
    }
    // An unparsable text fails the expectation but still returns an empty reply, so the test goes
    // on and reports its other failures too.
    ExpenseStatusReply parse(const std::string& text) {
        std::optional<ExpenseStatusReply> r = ParseExpenseStatusReply(text);
        EXPECT_TRUE(r.has_value());
        return r.value_or(ExpenseStatusReply{});
    }
    tvtest::CompanyFixture company;
};

TEST_F(ExpenseStatus, HeaderTakesStatusAndSummary) {
    // The amount 1234.5 is expected back as 123450 cents.
    const ExpenseStatusReply r = parse(
        R"({"submissionID":"Cor_Jan20_002_101015","status":"COMPLETED",
            "expenseBenefitSubmissionSummary":{"amount":1234.5,"expensesBenefitsCount":3,
            "expensesBenefitsToDeleteCount":1}})");
    RecordExpenseStatus(company.db(), r, StatusReader::AfterSending);
    auto heads = company.db().cursor("EBSHead");
    ASSERT_TRUE(heads.first());
    EXPECT_EQ(heads.getString("Status"), "COMPLETED");
    EXPECT_EQ(heads.getMoney("Amount"), Money::fromCents(123450));
    EXPECT_EQ(heads.getInt("ItemCnt"), 3);
    EXPECT_EQ(heads.getInt("DeleteCnt"), 1);
    EXPECT_FALSE(heads.getBool("EBRunChk"));  // only a check marks the run checked
    // The same reply is recorded again with the Check reader, and the head row is re-read to see
    // the flag change.
    RecordExpenseStatus(company.db(), r, StatusReader::Check);
    ASSERT_TRUE(heads.first());
    EXPECT_TRUE(heads.getBool("EBRunChk"));
}

TEST_F(ExpenseStatus, Code2049SendsTheItemAgainFromEitherReader) {
    // Both readers run against one database, so each pass first resets the lines. The pass before
    // leaves E2 at "I" and E1 at "D".
    for (StatusReader reader : {StatusReader::AfterSending, StatusReader::Check}) {
        SCOPED_TRACE(reader == StatusReader::Check ? "check" : "after sending");
        // E1 goes back to "Y" and E2 and E3 to "P", so each reader starts from the same states.
        tvtest::InAction([&] {
            auto lines = company.db().cursor("EBSLines");
            for (bool ok = lines.first(); ok; ok = lines.next()) {
                lines.edit();
                lines.setString("SubmitCfm", lines.getString("LineItemID") == "E1" ? "Y" : "P");
                lines.post();
            }
        });
        // Two 2049 errors on one item give counts.invalid 2, so errors are counted and not items.
        // ROSNote keeps the later description, "second".
        const ExpenseStatusReply r = parse(
            R"({"submissionID":"Cor_Jan20_002_101015","status":"COMPLETED",
                "invalidExpensesBenefits":[{"lineItemID":"E2","errors":[
                  {"code":"2049","path":"previousLineItemID","description":"first"},
                  {"code":"2049","description":"second"}]}]})");
        const ExpenseStatusCounts counts = RecordExpenseStatus(company.db(), r, reader);
        EXPECT_EQ(counts.invalid, 2);
        EXPECT_EQ(field("EBSLines", "E2", "SubmitCfm"), "I");
        EXPECT_EQ(field("EBSLines", "E2", "ROSNote"), "second");
        EXPECT_EQ(field("EBSLines", "E2", "ROSStatus"), "Prev Line Item Not found in ROS");
        // E2's item row returns to "N", the state named "For Submission".
        EXPECT_EQ(field("EXPBENEFIT", "E2", "SubmitCfm"), "N");
        // E1, the line E2 replaced, ends deleted with this status.
        EXPECT_EQ(field("EBSLines", "E1", "ROSStatus"), "Not found in ROS");
        EXPECT_EQ(field("EBSLines", "E1", "SubmitCfm"), "D");
    }
    // Two passes recorded four errors, yet only two rows remain.
    EXPECT_EQ(errorRows("3"), 2);  // the same errors again are not kept twice
}

// With a code other than 2049, E2 and its item both end "I", and E1 gets "Replacement failed" with
// ROSDone cleared instead of being deleted.
TEST_F(ExpenseStatus, OtherRejectionsLeaveTheItemInvalidAndTheEarlierLineWaiting) {
    const ExpenseStatusReply r = parse(
        R"({"submissionID":"Cor_Jan20_002_101015","status":"COMPLETED",
            "invalidExpensesBenefits":[{"lineItemID":"E2","errors":[
              {"code":"2001","description":"bad amount"}]}],
            "expenseBenefitWarnings":[{"lineItemID":"E3","warnings":[
              {"code":"W1","description":"look"}]}]})");
    const ExpenseStatusCounts counts =
        RecordExpenseStatus(company.db(), r, StatusReader::AfterSending);
    EXPECT_EQ(counts.invalid, 1);
    EXPECT_EQ(counts.warnings, 1);
    EXPECT_EQ(field("EBSLines", "E2", "ROSStatus"), "Invalid");
    EXPECT_EQ(field("EXPBENEFIT", "E2", "SubmitCfm"), "I");
    EXPECT_EQ(field("EBSLines", "E1", "ROSStatus"), "Replacement failed");
    EXPECT_FALSE(flag("E1", "ROSDone"));
    // A warning on E3 sets its status even though E3 was already deleted and done.
    EXPECT_EQ(field("EBSLines", "E3", "ROSStatus"), "Warning");
    EXPECT_EQ(errorRows("5"), 1);
}

TEST_F(ExpenseStatus, ValidationErrorsAreKeptOnceAndANamedDeletionWaitsAgain) {
    // The error's path names the deletion list and its id is E3, so E3 returns to "P" with action
    // "D" kept and ROSDone false.
    const ExpenseStatusReply r = parse(
        R"({"submissionID":"Cor_Jan20_002_101015","status":"COMPLETED",
            "validationErrors":[{"code":"2050","path":"lineItemIDsToDelete",
              "description":"not found","id":"E3"}]})");
    // Each of the two recordings reports one error, while the table keeps a single row.
    for (int i = 0; i < 2; ++i) {
        const ExpenseStatusCounts counts =
            RecordExpenseStatus(company.db(), r, StatusReader::AfterSending);
        EXPECT_EQ(counts.errors, 1);
    }
    EXPECT_EQ(errorRows("2"), 1);
    EXPECT_EQ(field("EBSLines", "E3", "SubmitCfm"), "P");
    EXPECT_EQ(field("EBSLines", "E3", "ROSAction"), "D");
    EXPECT_FALSE(flag("E3", "ROSDone"));
}

// Texts of the reply the tables cannot hold as they came: letters with a
// close Latin form are stored in it, a text with characters that have no
// written form leaves its field blank, the rest of the reply is recorded,
// and a status read again adds no second row of the same message.
TEST_F(ExpenseStatus, TextsTheTablesLackAreFittedAndKeptOnce) {
    // A 120-character description is expected stored as its first 100 characters.
    const std::string longText(120, 'x');
    // The emoji in E2's error leaves that description and E2's note blank. In "Łódź", Ł and ź
    // become L and z while ó stays, and the status is stored as "ZAKONCZONE".
    const ExpenseStatusReply r = parse(
        R"({"submissionID":"Cor_Jan20_002_101015","status":"ZAKOŃCZONE",
            "invalidExpensesBenefits":[{"lineItemID":"E2","errors":[
              {"code":"2001","description":"Błędna kwota 😀"}]}],
            "expenseBenefitWarnings":[{"lineItemID":"E3","warnings":[
              {"code":"W1","description":"Łódź"}]}],
            "validationErrors":[{"code":"2050","path":"员工","description":")" +
        longText + R"("}]})");
    for (int i = 0; i < 2; ++i) {
        const ExpenseStatusCounts counts =
            RecordExpenseStatus(company.db(), r, StatusReader::Check);
        EXPECT_EQ(counts.invalid, 1);
        EXPECT_EQ(counts.warnings, 1);
        EXPECT_EQ(counts.errors, 1);
    }
    // The rows are compared in table order, so the expected order (invalid, warning, validation)
    // is the order ROSErrors returns them.
    struct Row {
        const char* msgType;
        const char* code;
        const char* path;
        std::string desc;
    };
    const std::vector<Row> expected = {
        {"3", "2001", "", ""}, {"4", "W1", "", "Lódz"}, {"2", "2050", "", longText.substr(0, 100)}};
    auto c = company.db().cursor("ROSErrors");
    // Three rows after two recordings of three messages shows the second pass added none.
    ASSERT_EQ(c.count(), expected.size());
    std::size_t at = 0;
    for (bool ok = c.first(); ok; ok = c.next(), ++at) {
        SCOPED_TRACE(expected[at].msgType);
        EXPECT_EQ(c.getString("MsgType"), expected[at].msgType);
        EXPECT_EQ(c.getString("Code"), expected[at].code);
        EXPECT_EQ(c.getString("Path"), expected[at].path);
        EXPECT_EQ(c.getString("DESC"), expected[at].desc);
    }
    // E2's status is still set even though its note text was dropped.
    EXPECT_EQ(field("EBSLines", "E2", "ROSStatus"), "Invalid");
    EXPECT_EQ(field("EBSLines", "E2", "ROSNote"), "");
    EXPECT_EQ(field("EBSLines", "E3", "ROSNote"), "Lódz");
    auto head = company.db().cursor("EBSHead");
    ASSERT_TRUE(head.first());
    EXPECT_EQ(head.getString("Status"), "ZAKONCZONE");
}

// Neither HTML nor a JSON array is an object, so the parser returns no value.
TEST_F(ExpenseStatus, AReplyThatIsNoObjectIsNotRead) {
    EXPECT_FALSE(ParseExpenseStatusReply("<html>busy</html>"));
    EXPECT_FALSE(ParseExpenseStatusReply("[1]"));
}

}  // namespace
}  // namespace tv::expenses
