// The check of expense and benefit submissions against the revenue
// stand-in answering with scripted replies of the contract's shapes: what
// a run check confirms and lists, what "All Pay Runs" gathers, what a
// check of one submission records, and that a repeated check stores its
// errors once.
#include "revenue/expenses/expense_check.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "common/company_fixture.h"
#include "common/revenue_standin.h"
#include "common/test_certificate.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "revenue/expenses/monthly_expense_report.h"
#include "revenue/received_text.h"
#include "revenue/standin_exchange.h"

namespace {

using namespace tv;
using namespace tv::expenses;
using tvtest::AddRow;

const Date kPaid = Date::fromYmd(2025, 3, 7);

class ExpenseCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = net_.start(dir_.path()); !why.empty()) GTEST_SKIP() << why;
        // The registration number in ACCOUNT becomes part of every request target ("/9001234H/"),
        // so every test's expected target depends on this row.
        AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}, {"VERSION", "25.0000"}});
        // The PPSNs and employment ids of employees 1 to 3 are the ones the scripted replies use
        // to name each line's employee.
        employee(1, "Cathal", "Blogs", "1175228T", "1");
        employee(2, "Caitlin", "Doe", "2548936KA", "1");
        employee(3, "Seamus", "Ryan", "3355667P", "1");
    }

    // Adds one EMPLOYEE row; the replies pair EMPL_ID with RSINO as the employee's employment id
    // and PPSN.
    static void employee(int no, const char* fname, const char* lname, const char* ppsn,
                         const char* emplId) {
        AddRow("EMPLOYEE", {{"EMPNO", no},
                            {"FNAME", fname},
                            {"LNAME", lname},
                            {"RSINO", ppsn},
                            {"EMPL_ID", emplId}});
    }
    // Headers start PENDING; a check later overwrites Status with the service's submission status
    // and sets EBRunChk.
    static void head(const char* subId, const char* runRef) {
        AddRow("EBSHead", {{"EB_SubID", subId}, {"EB_RunRef", runRef}, {"Status", "PENDING"}});
    }
    // A line sent in `subId` and, unless `withItem` is false, its item.
    static void line(const char* subId, const char* runRef, const char* id, int empNo,
                     const char* state = "P", const char* prev = "", bool withItem = true) {
        // Every line records itself as already sent (ROSDone true), and each line has the same
        // amount of 2550 cents, which the replies give as 25.5.
        AddRow("EBSLines", {{"EB_SubID", subId},
                            {"EB_RunRef", runRef},
                            {"LineItemID", id},
                            {"PrevItemID", prev},
                            {"SubmitCfm", state},
                            {"EMPNO", empNo},
                            {"FNAME", "F"},
                            {"LNAME", "L"},
                            {"EXPCODE", "0101"},
                            {"EXPAYDATE", kPaid},
                            {"AMOUNT", Money::fromCents(2550)},
                            {"ROSDone", true},
                            {"ROSStatus", "Submitted Expense/Benefit"}});
        // Without an item only the EBSLines row exists, as for a line that a later line replaced;
        // items are matched to lines by LineItemID.
        if (withItem)
            AddRow("EXPBENEFIT", {{"EMPNO", empNo},
                                  {"EXPCODE", "0101"},
                                  {"EXPAYDATE", kPaid},
                                  {"AMOUNT", Money::fromCents(2550)},
                                  {"LineItemID", id},
                                  {"SubmitCfm", state},
                                  {"RateCode", "T1"}});
    }
    // Replies build up in replies_ and the whole array is scripted again each time, so requests
    // are answered in the order reply was called; a loop that wants fresh answers must clear
    // replies_ first.
    void reply(const std::string& body, int status = 200) {
        replies_.append(QJsonObject{{"status", status}, {"body", QString::fromStdString(body)}});
        net_.standin->script(replies_);
    }
    // The save callback records each written body under its file name in saved_ and reports
    // success, so tests can see what was saved without touching disk; mode "R" checks a run
    // reference and "S" one submission.
    ExpenseCheck check(const char* mode) {
        return ExpenseCheck(
            company_.session(), net_.ex,
            [this](const std::filesystem::path& p, std::string_view b, std::string*) {
                saved_[p.filename().string()] = std::string(b);
                return true;
            },
            prompter_, mode);
    }
    // Keys and values are compared trimmed; a missing row returns "(no row)", so a comparison
    // fails with a readable value instead of stopping the test.
    std::string field(const char* table, const char* keyField, const std::string& key,
                      const char* name) {
        auto c = company_.db().cursor(table);
        for (bool ok = c.first(); ok; ok = c.next())
            if (TrimBlanks(c.getString(keyField)) == key) return TrimBlanks(c.getString(name));
        return "(no row)";
    }
    // A missing row is recorded as a failure and reads false, so an EXPECT_FALSE on a missing row
    // still fails the test.
    bool flag(const char* table, const char* keyField, const std::string& key, const char* name) {
        auto c = company_.db().cursor(table);
        for (bool ok = c.first(); ok; ok = c.next())
            if (TrimBlanks(c.getString(keyField)) == key) return c.getBool(name);
        ADD_FAILURE() << "no row " << key << " in " << table;
        return false;
    }
    bool employeeFlag(int empNo, const char* name) {
        // Keys are compared as trimmed text, so the employee number is turned into its decimal
        // string first.
        return flag("EMPLOYEE", "EMPNO", std::to_string(empNo), name);
    }
    // Used to show that a repeated check adds no second row of the same error.
    std::size_t rows(const char* table) { return company_.db().cursor(table).count(); }
    // Returns the target of every request the service received, in order, and fails the test for
    // any request it recorded problems with.
    std::vector<std::string> targets() {
        std::vector<std::string> out;
        for (const QJsonObject& r : net_.standin->received()) {
            EXPECT_TRUE(r["problems"].toArray().isEmpty()) << r["target"].toString().toStdString();
            out.push_back(r["target"].toString().toStdString());
        }
        return out;
    }

    // Member order matters: the directory exists before the exchange started in it, and prompter_
    // is built before scope_, which takes it for the life of the fixture.
    tvtest::TempDir dir_;
    tvtest::CompanyFixture company_;
    tvtest::StandinExchange net_;
    QJsonArray replies_;
    std::map<std::string, std::string> saved_;
    ScriptedPrompter prompter_{[](const std::string&) {}};
    ScopedPrompter scope_{prompter_};
};

// Expected suffix of every request target, after the run reference or submission id.
constexpr const char* kQuery = "?softwareUsed=Tallyvane&softwareVersion=25.00.00";

TEST_F(ExpenseCheckTest, RunCheckConfirmsWhatTheServiceHoldsAndListsWhatItLacks) {
    // Four lines in one run: 1 and 3 the service confirms, 2 was replaced by 3, and 4 the service
    // does not hold.
    head("Exp_Mar_01", "Mar2025");
    line("Exp_Mar_01", "Mar2025", "E03071000000001", 1);
    line("Exp_Mar_01", "Mar2025", "E03071000000002", 2, "Y", "", false);  // replaced below
    line("Exp_Mar_01", "Mar2025", "E03071000000003", 2, "P", "E03071000000002");
    line("Exp_Mar_01", "Mar2025", "E03071000000004", 3);  // the service lacks it
    // Employee 4 has no line in the payroll; the reply's line X99 names this employee by PPSN and
    // employment id.
    AddRow("EMPLOYEE", {{"EMPNO", 4},
                        {"FNAME", "Nora"},
                        {"LNAME", "Walsh"},
                        {"RSINO", "7654321W"},
                        {"EMPL_ID", "2"}});
    {
        // EBSubDets is set on employee 2 inside an action so the test can show the check clears it
        // once the service confirms that employee's line.
        auto e = company_.db().cursor("EMPLOYEE");
        tvtest::InAction([&] {
            for (bool ok = e.first(); ok; ok = e.next())
                if (e.getInt("EMPNO") == 2) {
                    e.edit();
                    e.setBool("EBSubDets", true);
                    e.post();
                }
        });
    }
    // Totals 76.5, which is 7650 cents; "Exp_Elsewhere" has no header in the payroll, and X99 has
    // no payroll line, so each produces a note.
    reply(R"({"status":"PROCESSED","amount":76.5,
      "expenseBenefitSubmissions":[
        {"submissionID":"Exp_Mar_01","status":"COMPLETED",
         "expenseBenefitSubmissionSummary":{"amount":76.5,"expensesBenefitsCount":3,
                                            "expensesBenefitsToDeleteCount":0}},
        {"submissionID":"Exp_Elsewhere","status":"PENDING"}],
      "expenseBenefitSummaries":[
        {"lineItemID":"E03071000000001","employeeID":{"employeePpsn":"1175228T","employmentID":"1"},
         "category":"TRAVEL_AND_SUBSISTENCE","subCategory":"TRAVEL_VOUCHED","amount":25.5},
        {"lineItemID":"E03071000000003","employeeID":{"employeePpsn":"2548936KA","employmentID":"1"},
         "category":"TRAVEL_AND_SUBSISTENCE","subCategory":"TRAVEL_VOUCHED","amount":25.5},
        {"lineItemID":"X99","employeeID":{"employeePpsn":"7654321W","employmentID":"2"},
         "category":"SMALL_BENEFITS_EXEMPTION","amount":25.5}]})");
    ExpenseCheck run = check("R");
    // The list is sorted with the All Pay Runs entry among the run references; the later test
    // shows "1Run" sorting before it.
    ASSERT_EQ(run.runRefs(), (std::vector<std::string>{kAllPayRuns, "Mar2025"}));
    // check returns true once the request is made; the last test shows it is true even for a 404
    // reply and false only when a box is blank.
    ASSERT_TRUE(run.check("Mar2025", ""));
    EXPECT_EQ(targets(), (std::vector<std::string>{
                             "/paye-employers/v1/rest/enhanced_reporting/9001234H/2025/Mar2025" +
                             std::string(kQuery)}));

    EXPECT_EQ(run.status(), "PROCESSED");
    EXPECT_EQ(run.totalAmount(), Money::fromCents(7650));
    // Two submissions: the payroll's own header and the one only the service reported.
    ASSERT_EQ(run.submissionCount(), 2);
    // The item count comes from expensesBenefitsCount and is also written to the header's ItemCnt.
    EXPECT_EQ(run.summaries()[0].itemCount, 3);
    EXPECT_EQ(run.summaries()[1].note, "Submission not found in Payroll");
    EXPECT_EQ(field("EBSHead", "EB_SubID", "Exp_Mar_01", "Status"), "COMPLETED");
    EXPECT_TRUE(flag("EBSHead", "EB_SubID", "Exp_Mar_01", "EBRunChk"));
    EXPECT_EQ(field("EBSHead", "EB_SubID", "Exp_Mar_01", "ItemCnt"), "3");

    // Each line the service holds is confirmed in both EBSLines and its EXPBENEFIT item.
    for (const char* id : {"E03071000000001", "E03071000000003"}) {
        EXPECT_EQ(field("EBSLines", "LineItemID", id, "SubmitCfm"), "Y") << id;
        EXPECT_EQ(field("EBSLines", "LineItemID", id, "ROSStatus"),
                  "Expense/Benefit Confirmed on ROS");
        EXPECT_EQ(field("EXPBENEFIT", "LineItemID", id, "SubmitCfm"), "Y") << id;
    }
    // The PPSN the line went without is taken from the service, with its
    // audit row.
    EXPECT_EQ(field("EBSLines", "LineItemID", "E03071000000001", "PPSNUM"), "1175228T");
    EXPECT_EQ(field("TRANSLOG", "AUDDET1", "ROS Line Item PPSN matched", "AUDDET2"),
              "1175228T - E03071000000001");
    // The replaced line gets its status from the line whose PrevItemID names it.
    EXPECT_EQ(field("EBSLines", "LineItemID", "E03071000000002", "ROSStatus"),
              "Replaced by E03071000000003");
    EXPECT_TRUE(employeeFlag(2, "ROSReg"));
    EXPECT_FALSE(employeeFlag(2, "EBSubDets"));

    // The service's line the payroll does not hold: an eight-character
    // PPSN still finds its employee in the nine-character field.
    ASSERT_EQ(run.lineCount(), 3);
    const ExpenseCheckItemRow& stranger = run.items()[2];
    EXPECT_EQ(stranger.note, "Line Item in ROS not found in Payroll");
    EXPECT_TRUE(stranger.alert);
    // Employee 4 is found from the reply's PPSN and employment id pair, and ROSReg is set on that
    // employee as on employee 2.
    EXPECT_EQ(stranger.empNo, 4);
    EXPECT_EQ(stranger.lname, "Walsh");
    EXPECT_TRUE(employeeFlag(4, "ROSReg"));
    EXPECT_TRUE(run.showNoteColumn());

    ASSERT_EQ(run.notInRos().size(), 1u);
    EXPECT_EQ(run.notInRos()[0].lineItemId, "E03071000000004");
    EXPECT_EQ(run.notInRos()[0].empNo, 3);
    EXPECT_EQ(run.resubmitCount(), 1);
    // Shown in this order: the unknown submission, the note about the unknown line, then success.
    EXPECT_EQ(
        prompter_.shownTexts(),
        (std::vector<std::string>{
            "Expense/Benefit Submission Record for Exp_Elsewhere not found\r\nin TVY Payroll.",
            "Line Items reported in ROS not found in Payroll - see Notes",
            "Expense/Benefit Run Reference Check Successful"}));

    // Flagged on the user's word, with the count before him.
    prompter_.answer(PromptButton::Yes);
    // The reset puts the item back to "N", marks the line "X" and not done, and marks the entry
    // done, so resubmitCount falls from 1 to 0.
    EXPECT_EQ(run.FlagExpLinesForResubmission(), 1);
    EXPECT_EQ(prompter_.shownTexts().back(),
              "Reset selected items missing to be re-submitted to ROS?\r\n\r\nItems selected: 1");
    EXPECT_EQ(field("EXPBENEFIT", "LineItemID", "E03071000000004", "SubmitCfm"), "N");
    EXPECT_EQ(field("EBSLines", "LineItemID", "E03071000000004", "ROSAction"), "X");
    EXPECT_FALSE(flag("EBSLines", "LineItemID", "E03071000000004", "ROSDone"));
    EXPECT_TRUE(run.notInRos()[0].done);
    EXPECT_EQ(run.resubmitCount(), 0);
    // Nothing more to flag: no question, no write.
    EXPECT_EQ(run.FlagExpLinesForResubmission(), 0);
    // The one scripted answer was used by the first reset, so nothing is left unanswered after the
    // second call.
    EXPECT_EQ(prompter_.pending(), 0u);
}

// Missing lines are listed only from a run the service processed and
// summarised: never from a pending run or a reply that carries only errors.
TEST_F(ExpenseCheckTest, MissingLinesComeOnlyFromAProcessedSummarisedRun) {
    head("Exp_Mar_01", "Mar2025");
    line("Exp_Mar_01", "Mar2025", "E03071000000001", 1);
    // what labels each case in failure messages and also picks the one case expected to be
    // pending; listed is the expected showNotInRos.
    const struct {
        const char* what;
        const char* body;
        bool listed;
    } cases[] = {
        {"pending", R"({"status":"PENDING","expenseBenefitSummaries":[]})", false},
        {"errors only",
         R"({"validationErrors":[{"code":"2506","description":"No submissions found"}]})", false},
        {"processed, errors and no summary",
         R"({"status":"PROCESSED","validationErrors":[{"code":"9","description":"x"}]})", false},
        {"processed, no line held", R"({"status":"PROCESSED","expenseBenefitSummaries":[]})", true},
        {"processed, submission summarised",
         R"({"status":"PROCESSED","expenseBenefitSubmissions":[{"submissionID":"Exp_Mar_01",
            "status":"COMPLETED","expenseBenefitSubmissionSummary":{"amount":0,
            "expensesBenefitsCount":0,"expensesBenefitsToDeleteCount":1}}]})",
         true},
    };
    // For example, "processed, no line held" lists the missing line E...1, while "processed,
    // errors and no summary" lists nothing.
    for (const auto& c : cases) {
        // Earlier replies are cleared so this case's request receives this case's body.
        replies_ = {};
        reply(c.body);
        ExpenseCheck run = check("R");
        ASSERT_TRUE(run.check("Mar2025", "")) << c.what;
        EXPECT_EQ(run.showNotInRos(), c.listed) << c.what;
        EXPECT_EQ(run.pending(), std::string(c.what) == "pending") << c.what;
    }
}

// A line the service rejected for a fault of the employee's details keeps
// its item "I": the run check offers it with the items the service lacks,
// and the reset puts the item back to "N" to be sent again.  A rejected
// item already back at "N" (code 2049) goes anyway and is not offered.
TEST_F(ExpenseCheckTest, RejectedItemsAreOfferedAndResetToBeSentAgain) {
    head("Exp_Mar_01", "Mar2025");
    // Both lines rejected; item 2 is then moved back to "N" inside an action, so only item 1 keeps
    // "I".
    line("Exp_Mar_01", "Mar2025", "E03071000000001", 1, "I");
    line("Exp_Mar_01", "Mar2025", "E03071000000002", 2, "I");
    tvtest::InAction([&] {
        auto items = company_.db().cursor("EXPBENEFIT");
        for (bool ok = items.first(); ok; ok = items.next())
            if (TrimBlanks(items.getString("LineItemID")) == "E03071000000002") {
                items.edit();
                items.setString("SubmitCfm", "N");
                items.post();
            }
    });
    reply(R"({"status":"PROCESSED","expenseBenefitSummaries":[]})");
    ExpenseCheck run = check("R");
    ASSERT_TRUE(run.check("Mar2025", ""));
    ASSERT_EQ(run.notInRos().size(), 1u);
    EXPECT_EQ(run.notInRos()[0].lineItemId, "E03071000000001");
    prompter_.answer(PromptButton::Yes);
    EXPECT_EQ(run.FlagExpLinesForResubmission(), 1);
    EXPECT_EQ(field("EXPBENEFIT", "LineItemID", "E03071000000001", "SubmitCfm"), "N");
    EXPECT_EQ(field("EBSLines", "LineItemID", "E03071000000001", "ROSAction"), "X");
    EXPECT_FALSE(flag("EBSLines", "LineItemID", "E03071000000001", "ROSDone"));
}

TEST_F(ExpenseCheckTest, AllPayRunsGathersTheFindingsOfEveryRun) {
    // Two runs: E1 alone in "1Run", and E2 and E3 in "Mar2025".
    head("Exp_A_01", "1Run");
    line("Exp_A_01", "1Run", "E1", 1);
    head("Exp_Mar_01", "Mar2025");
    line("Exp_Mar_01", "Mar2025", "E2", 2);
    line("Exp_Mar_01", "Mar2025", "E3", 3);
    // Requests go out in run reference order, so this reply answers "1Run" and the next one
    // answers "Mar2025".
    const std::string none = R"({"status":"PROCESSED","expenseBenefitSummaries":[]})";
    reply(none);
    // Only E3 is held in "Mar2025", so E2 is missing there, as E1 is in "1Run".
    reply(R"({"status":"PROCESSED","expenseBenefitSubmissions":[{"submissionID":"Exp_Mar_01",
        "status":"COMPLETED"}],"expenseBenefitSummaries":[{"lineItemID":"E3","amount":25.5,
        "category":"TRAVEL_AND_SUBSISTENCE","subCategory":"TRAVEL_VOUCHED",
        "employeeID":{"employeePpsn":"3355667P","employmentID":"1"}}]})");
    ExpenseCheck run = check("R");
    // A run reference that sorts before the entry is checked as well.
    ASSERT_EQ(run.runRefs(), (std::vector<std::string>{"1Run", kAllPayRuns, "Mar2025"}));
    ASSERT_TRUE(run.check(kAllPayRuns, ""));
    const std::string base = "/paye-employers/v1/rest/enhanced_reporting/9001234H/2025/";
    EXPECT_EQ(targets(),
              (std::vector<std::string>{base + "1Run" + kQuery, base + "Mar2025" + kQuery}));
    // The missing lines of both runs are gathered in run order, each keeping its own run
    // reference.
    ASSERT_EQ(run.notInRos().size(), 2u);
    EXPECT_EQ(run.notInRos()[0].lineItemId, "E1");
    EXPECT_EQ(run.notInRos()[0].runRef, "1Run");
    EXPECT_EQ(run.notInRos()[1].lineItemId, "E2");
    // Line count, submission count and the run reference checked are those of the last run
    // checked, "Mar2025": one line, E3, and one submission.
    EXPECT_EQ(run.lineCount(), 1);
    EXPECT_EQ(run.submissionCount(), 1);
    EXPECT_EQ(run.runRefChecked(), "Mar2025");
    prompter_.answer(PromptButton::Yes);
    // One answer flags the missing lines of both runs; E3, confirmed, keeps "Y".
    EXPECT_EQ(run.FlagExpLinesForResubmission(), 2);
    EXPECT_EQ(field("EXPBENEFIT", "LineItemID", "E1", "SubmitCfm"), "N");
    EXPECT_EQ(field("EXPBENEFIT", "LineItemID", "E2", "SubmitCfm"), "N");
    EXPECT_EQ(field("EXPBENEFIT", "LineItemID", "E3", "SubmitCfm"), "Y");
}

TEST_F(ExpenseCheckTest, ValidationErrorsAreShownAndStoredOnce) {
    head("Exp_Mar_01", "Mar2025");
    // Each reply carries the same error twice, with the same code, path and description.
    const std::string errors =
        R"({"status":"PROCESSED","validationErrors":[{"code":"1001","path":"runReference",
            "description":"Run reference is invalid"},{"code":"1001","path":"runReference",
            "description":"Run reference is invalid"}]})";
    reply(errors);
    reply(errors);
    ExpenseCheck run = check("R");
    // Each pass uses one scripted reply; the second pass shows that checking again adds no further
    // row.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(run.check("Mar2025", ""));
        ASSERT_EQ(run.errorCount(), 1) << pass;
        EXPECT_EQ(run.validationErrors()[0].description, "Run reference is invalid");
        EXPECT_EQ(rows("ROSErrors"), 1u) << pass;
    }
    // The stored error is keyed by the run reference; MsgType is "2" here, against "3" for a
    // line's error and "4" for a warning below.
    EXPECT_EQ(field("ROSErrors", "Code", "1001", "Msg_Ref"), "Mar2025");
    EXPECT_EQ(field("ROSErrors", "Code", "1001", "MsgType"), "2");
}

TEST_F(ExpenseCheckTest, OneSubmissionRecordsRejectedLinesAndWarningsByOneRule) {
    // Only Exp_Mar_02 has a header; the Exp_Mar_01 lines stand for earlier lines that NEW1 and
    // NEW2 replace and GONE1 deletes.
    head("Exp_Mar_02", "Mar2025");
    line("Exp_Mar_01", "Mar2025", "OLD1", 1, "Y", "", false);
    line("Exp_Mar_02", "Mar2025", "NEW1", 1, "P", "OLD1");  // its earlier line unknown
    line("Exp_Mar_01", "Mar2025", "OLD2", 2, "Y", "", false);
    line("Exp_Mar_02", "Mar2025", "NEW2", 2, "P", "OLD2");  // refused for its amount
    line("Exp_Mar_02", "Mar2025", "NEW3", 3);
    line("Exp_Mar_01", "Mar2025", "GONE1", 3, "D", "", false);  // its deletion refused below
    // GONE1 is marked for deletion through ROSAction "D", which the reply then refuses with code
    // 2051.
    tvtest::InAction([&] {
        auto gone = company_.db().cursor("EBSLines");
        for (bool ok = gone.first(); ok; ok = gone.next())
            if (TrimBlanks(gone.getString("LineItemID")) == "GONE1") {
                gone.edit();
                gone.setString("ROSAction", "D");
                gone.post();
            }
    });
    // NEW1 is refused with 2049, NEW2 with 2010, NEW3 has a warning, and the submission has two
    // validation errors, one of which names GONE1.
    const std::string status = R"({"submissionID":"Exp_Mar_02","status":"COMPLETED",
        "expenseBenefitSubmissionSummary":{"amount":25.5,"expensesBenefitsCount":3,
                                           "expensesBenefitsToDeleteCount":0},
        "invalidExpensesBenefits":[
          {"lineItemID":"NEW1","errors":[{"code":"2049","path":"previousLineItemID",
                                          "description":"Previous line item not found"}]},
          {"lineItemID":"NEW2","errors":[{"code":"2010","path":"amount","description":"Too much"}]}],
        "expenseBenefitWarnings":[{"lineItemID":"NEW3","warnings":[{"code":"3001",
                                   "description":"Check the days"}]}],
        "validationErrors":[{"code":"1100","description":"Late"},
          {"code":"2051","id":"GONE1","description":"Line item to delete not found"}]})";
    reply(status);
    reply(status);
    ExpenseCheck one = check("S");
    // Both lists come from headers only, so the Exp_Mar_01 lines without a header add no
    // submission id.
    EXPECT_EQ(one.runRefs(), (std::vector<std::string>{"Mar2025"}));
    EXPECT_EQ(one.subIdsOf("Mar2025"), (std::vector<std::string>{"Exp_Mar_02"}));
    // Turning on saving in both the exchange and the check makes the check write its reply as
    // "ChkResp_<run>_<submission>.json".
    net_.ex.saveJson = true;
    one.setSaveJson(true);
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(one.check("Mar2025", "Exp_Mar_02"));
        // Three rows: NEW1's and NEW2's errors and NEW3's warning; the two validation errors are
        // counted but not stored, and the second pass leaves the count at 3.
        EXPECT_EQ(one.invalidCount(), 2);
        EXPECT_EQ(one.warningCount(), 1);
        ASSERT_EQ(one.errorCount(), 2);
        EXPECT_EQ(one.validationErrors()[0].description, "Late");
        // Errors of lines and warnings are stored once, validation errors
        // of one submission are shown only.
        EXPECT_EQ(rows("ROSErrors"), 3u) << pass;
    }
    // A submission check adds the submission id to the run's target path.
    EXPECT_EQ(targets().back(),
              "/paye-employers/v1/rest/enhanced_reporting/9001234H/2025/Mar2025/Exp_Mar_02" +
                  std::string(kQuery));
    EXPECT_EQ(saved_.count("ChkResp_Mar2025_Exp_Mar_02.json"), 1u);
    EXPECT_EQ(one.status(), "COMPLETED");
    // Items submitted comes from expensesBenefitsCount, 3.
    EXPECT_EQ(one.itemsSubmitted(), 3);
    EXPECT_TRUE(flag("EBSHead", "EB_SubID", "Exp_Mar_02", "EBRunChk"));

    // "2049": the item goes back to be sent as a new line, never stranded.
    EXPECT_EQ(field("EBSLines", "LineItemID", "NEW1", "ROSStatus"),
              "Prev Line Item Not found in ROS");
    // The line stays "I", but its item goes back to "N", and the earlier line OLD1 is marked "D"
    // because the service never held it.
    EXPECT_EQ(field("EBSLines", "LineItemID", "NEW1", "SubmitCfm"), "I");
    EXPECT_EQ(field("EXPBENEFIT", "LineItemID", "NEW1", "SubmitCfm"), "N");
    EXPECT_EQ(field("EBSLines", "LineItemID", "OLD1", "ROSStatus"), "Not found in ROS");
    EXPECT_EQ(field("EBSLines", "LineItemID", "OLD1", "SubmitCfm"), "D");
    // Any other refusal: the item is invalid, the earlier line waits.
    EXPECT_EQ(field("EBSLines", "LineItemID", "NEW2", "ROSStatus"), "Invalid");
    EXPECT_EQ(field("EXPBENEFIT", "LineItemID", "NEW2", "SubmitCfm"), "I");
    EXPECT_EQ(field("EBSLines", "LineItemID", "OLD2", "ROSStatus"), "Replacement failed");
    EXPECT_FALSE(flag("EBSLines", "LineItemID", "OLD2", "ROSDone"));
    EXPECT_EQ(field("EBSLines", "LineItemID", "NEW3", "ROSStatus"), "Warning");
    EXPECT_TRUE(flag("EBSLines", "LineItemID", "NEW3", "ROSWarn"));
    // A warning leaves the item pending ("P"), flags the line with ROSWarn, and stores the warning
    // as MsgType "4".
    EXPECT_EQ(field("EXPBENEFIT", "LineItemID", "NEW3", "SubmitCfm"), "P");
    EXPECT_EQ(field("ROSErrors", "LineItemID", "NEW3", "MsgType"), "4");
    EXPECT_EQ(field("ROSErrors", "LineItemID", "NEW1", "MsgType"), "3");
    // The refused deletion waits for the next submission.
    EXPECT_EQ(field("EBSLines", "LineItemID", "GONE1", "ROSAction"), "D");
    EXPECT_FALSE(flag("EBSLines", "LineItemID", "GONE1", "ROSDone"));
    // The 2051 error names GONE1 through its id, and its description is written into that line's
    // note.
    EXPECT_EQ(field("EBSLines", "LineItemID", "GONE1", "ROSNote"), "Line item to delete not found");
}

// The check of a submission and of a run store the reply's texts by the
// one rule for received texts and tell the user what each field holds in
// their place.
TEST_F(ExpenseCheckTest, ReceivedTextsStoredInAnotherFormAreTold) {
    head("Exp_Mar_02", "Mar2025");
    line("Exp_Mar_02", "Mar2025", "NEW3", 3);
    // Returns the text of the first prompt since from with the received-texts caption, or an empty
    // string when none was shown.
    const auto toldText = [this](std::size_t from) {
        for (std::size_t i = from; i < prompter_.shown().size(); ++i)
            if (prompter_.shown()[i].caption == kReceivedTextsCaption)
                return prompter_.shown()[i].text;
        return std::string();
    };
    // The first reply answers the submission check, the second answers the run check that follows.
    reply(R"({"submissionID":"Exp_Mar_02","status":"ZAKOŃCZONE",
        "expenseBenefitWarnings":[{"lineItemID":"NEW3","warnings":[{"code":"3001",
                                   "description":"Łódź"}]}]})");
    reply(R"({"status":"PROCESSED","expenseBenefitSubmissions":[
        {"submissionID":"Exp_Mar_02","status":"GOTOWE ✓"}]})");
    std::size_t from = prompter_.shown().size();
    ExpenseCheck one = check("S");
    ASSERT_TRUE(one.check("Mar2025", "Exp_Mar_02"));
    std::string told = toldText(from);
    // As these expectations show, "Łódź" is stored as "Lódz": some letters keep their accent and
    // others are replaced.
    for (const char* line : {"The status (Status) \"ZAKOŃCZONE\" is stored as \"ZAKONCZONE\".",
                             "The error description (DESC) \"Łódź\" is stored as \"Lódz\".",
                             "The note (ROSNote) \"Łódź\" is stored as \"Lódz\"."})
        EXPECT_NE(told.find(line), std::string::npos) << line << "\n" << told;
    // The warning's description also becomes the line's note, in its stored form.
    EXPECT_EQ(field("EBSLines", "LineItemID", "NEW3", "ROSNote"), "Lódz");

    from = prompter_.shown().size();
    ExpenseCheck run = check("R");
    ASSERT_TRUE(run.check("Mar2025", ""));
    told = toldText(from);
    // A character with no stored form blanks the whole field rather than being dropped from it.
    EXPECT_NE(told.find("The status (Status) \"GOTOWE ✓\" has characters that cannot be "
                        "stored, \"✓\"; the field is left blank."),
              std::string::npos)
        << told;
    EXPECT_EQ(field("EBSHead", "EB_SubID", "Exp_Mar_02", "Status"), "");
}

TEST_F(ExpenseCheckTest, MissingBoxesAndFailuresSendOrStoreNothing) {
    ExpenseCheck one = check("S");
    // A run reference of spaces counts as blank, as does a submission id of one space; both are
    // refused before any request is sent.
    EXPECT_FALSE(one.check("  ", "Exp_1"));
    EXPECT_FALSE(one.check("Mar2025", " "));
    EXPECT_EQ(prompter_.shownTexts(),
              (std::vector<std::string>{"A Run Reference must be selected",
                                        "A Submission ID must be selected"}));
    EXPECT_TRUE(net_.standin->received().empty());

    head("Exp_Mar_01", "Mar2025");
    line("Exp_Mar_01", "Mar2025", "E1", 1);
    // A 404 reply carrying errors: the check still returns true, but shows the failure caption,
    // lists no missing lines, leaves the line "P" and stores no error.
    reply(R"({"validationErrors":[{"code":"1017","description":"Cannot find resource."}]})", 404);
    ExpenseCheck run = check("R");
    ASSERT_TRUE(run.check("Mar2025", ""));
    EXPECT_EQ(prompter_.shown().back().caption, "Check Run Reference Failed");
    EXPECT_FALSE(run.showNotInRos());
    EXPECT_EQ(field("EBSLines", "LineItemID", "E1", "SubmitCfm"), "P");
    EXPECT_EQ(rows("ROSErrors"), 0u);
}

// The check: "PIT3" when its box is ticked, else "PIT4" when set, else
// production.  The monthly report: with a test environment set for the
// company the box chooses between the two test hosts, without one the
// box alone never leaves production.  The submission: "PIT4" wins.
TEST(ExpenseEnvironmentTest, EachExchangeChoosesAsItsFormDoes) {
    tvtest::CompanyFixture company;
    ScriptedPrompter prompter;
    using E = RosEnvironment;
    // pit3 and pit4 are the exchange's flags, box is the Pit3 box of both forms; the other three
    // are the expected environments.
    struct Case {
        bool pit3, pit4, box;
        E check, report, submission;
    };
    // For example, with pit3 set and the box clear the check stays in production while the report
    // goes to Pit4.
    const Case cases[] = {
        {false, false, false, E::Production, E::Production, E::Production},
        {false, false, true, E::Pit3, E::Production, E::Pit3},
        {true, false, true, E::Pit3, E::Pit3, E::Pit3},
        {true, false, false, E::Production, E::Pit4, E::Production},
        {false, true, false, E::Pit4, E::Pit4, E::Pit4},
        {false, true, true, E::Pit3, E::Pit3, E::Pit4},
        {true, true, true, E::Pit3, E::Pit3, E::Pit4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "pit3 " << c.pit3 << " pit4 " << c.pit4 << " box " << c.box);
        SubmissionExchange ex;
        ex.flags.pit3 = c.pit3;
        ex.flags.pit4 = c.pit4;
        // No save callback is given; these objects are only asked for their environment.
        ExpenseCheck check(company.session(), ex, {}, prompter, "R");
        MonthlyExpenseReportRequest report(company.session(), ex, {}, prompter);
        check.setPit3Box(c.box);
        report.setPit3Box(c.box);
        EXPECT_EQ(check.environment(), c.check);
        EXPECT_EQ(report.environment(), c.report);
        // The submission's environment is given the box and pit4 directly, and not pit3; with pit4
        // set, the submission stays Pit4 even when the box sends the check to Pit3.
        EXPECT_EQ(ExpenseSubmissionEnvironment({c.box, c.pit4, false}), c.submission);
    }
}

}  // namespace
