// The check of earlier submissions against scripted replies of the
// service: what a run check confirms, lists and reconciles, and the
// faults it must not make (a payment sent back for replacement promoted,
// an adjustment left open, a hold discarded while the service may still
// be registering it, a held line copied twice).
#include "revenue/submission/submission_check.h"

#include <gtest/gtest.h>

#include <deque>

#include "common/company_fixture.h"
#include "platform/prompts.h"
#include "platform/values/text.h"

namespace {

using namespace tv;
using tvtest::AddRow;

// The fixed clock that every check reads: 10 March 2025, 10 * 3600 seconds past midnight, which is
// 10:00. The cleanup cases judge how old a hold is against it.
const DateTime kNow{Date::fromYmd(2025, 3, 10), 10 * 3600};

// Records each request in sent and returns the scripted replies in queue order. When the queue is
// empty, it returns 404 with an empty body and no transport failure.
struct QueueTransport : RosTransport {
    std::deque<RosHttpReply>* replies;
    std::vector<RosHttpRequest>* sent;
    RosHttpReply send(const RosHttpRequest& r) override {
        sent->push_back(r);
        if (replies->empty()) return {404, "", RosTransportFailure::None, 0, ""};
        RosHttpReply reply = replies->front();
        replies->pop_front();
        return reply;
    }
};

class SubmissionCheckTest : public ::testing::Test {
protected:
    // Sets up three origins, a fixed signature and clock, and an account with employer number
    // 9001234H. It adds two employees, both with employment ID "1", and the head of submission
    // Week10_01 in run Mar2025.
    SubmissionCheckTest() {
        ex_.service.origins = {"https://prod.example", "https://pit3.example",
                               "https://pit4.example"};
        // Every transport the check builds points at the test's own queue and log. Replies
        // scripted before or after makeCheck are therefore used in the order they were queued.
        ex_.service.makeTransport = [this](const RosTransportOptions&) {
            auto t = std::make_unique<QueueTransport>();
            t->replies = &replies_;
            t->sent = &sent_;
            return t;
        };
        // A fixed signature keeps the requests independent of any key.
        ex_.sign = [](const SigningInputs&) { return std::string("sig"); };
        ex_.now = [] { return kNow; };
        AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}, {"COMP_ID", "TV1"}, {"VERSION", "25.0000"}});
        AddRow("EMPLOYEE", {{"EMPNO", 1},
                            {"FNAME", "Cathal"},
                            {"LNAME", "Blogs"},
                            {"RSINO", "1175228T"},
                            {"EMPL_ID", "1"}});
        AddRow("EMPLOYEE", {{"EMPNO", 2},
                            {"FNAME", "Caitlin"},
                            {"LNAME", "Doe"},
                            {"RSINO", "2548936K"},
                            {"EMPL_ID", "1"}});
        AddRow("PRSHead", {{"PR_SubID", "Week10_01"}, {"PR_RunRef", "Mar2025"}});
    }

    void reply(int status, std::string body) {
        replies_.push_back({status, std::move(body), RosTransportFailure::None, 0, ""});
    }
    // Mode "R" checks a whole run. Mode "S" checks one submission and needs its ID, as the tests
    // below show.
    SubmissionCheck makeCheck(const char* mode = "R") {
        return SubmissionCheck(company_.session(), ex_, writer_, prompter_, mode);
    }
    // Adds a line of submission Week10_01 in run Mar2025 for week 10, PayNdx "01", with submit
    // state cfm. prev fills PrevItemID.
    void addLine(const char* id, int empNo, const char* cfm, const char* prev = "") {
        AddRow("PRSLines", {{"PR_SubID", "Week10_01"},
                            {"PR_RunRef", "Mar2025"},
                            {"LineItemID", id},
                            {"PrevItemID", prev},
                            {"EMPNO", empNo},
                            {"WEEKNO", 10},
                            {"PayNdx", "01"},
                            {"SubmitCfm", cfm}});
    }
    // Adds a payment keyed by employee, week and PayNdx "01". Its LineItemID ties it to a
    // submitted line.
    void addPayment(int empNo, const char* id, const char* cfm, int week = 10) {
        AddRow("PAYMENT", {{"EMPNO", empNo},
                           {"WEEKNO", week},
                           {"PayNdx", "01"},
                           {"LineItemID", id},
                           {"SubmitCfm", cfm},
                           {"PAYTYPE", "W"}});
    }
    // Seeks by the key padded with blanks to 20 characters and returns the trimmed field. It gives
    // "?" when no row matches, so a missing row fails the equality checks instead of comparing as
    // empty.
    std::string field(const char* table, const char* tag, const std::string& key,
                      const char* name) {
        auto c = company_.db().cursor(table);
        c.setTag(tag);
        std::string k = key;
        k.resize(20, ' ');
        return c.seek(k) ? TrimBlanks(c.getString(name)) : "?";
    }
    std::string paymentState(const char* id) { return field("PAYMENT", "Tag9", id, "SubmitCfm"); }
    std::size_t rows(const char* table) { return company_.db().cursor(table).count(); }
    // One payslip summary for employment "1", with tax 10, PRSI 5, USC 2 and LPT 0.
    static std::string Slip(const char* id, const char* ppsn) {
        return std::string(R"({"lineItemID":")") + id + R"(","employeeID":{"employeePpsn":")" +
               ppsn + R"(","employmentID":"1"},"taxOnIncome":10,"prsi":5,"usc":2,"lpt":0})";
    }
    // A run reply with one completed submission. Its summary is fixed at tax 20, PRSI 10, USC 4
    // and payslipCount 2, which is two slips of 10, 5 and 2. This holds whatever number of slips
    // is passed.
    static std::string Run(const std::string& status, const std::string& sub,
                           const std::vector<std::string>& slips) {
        std::string list;
        for (const std::string& s : slips) list += (list.empty() ? "" : ",") + s;
        return R"({"status":")" + status + R"(","submissions":[{"submissionID":")" + sub +
               R"(","status":"COMPLETED","submissionSummary":{"taxOnIncome":20,"prsi":10,)"
               R"("usc":4,"lpt":0,"payslipCount":2,"payslipToDeleteCount":0}}],)"
               R"("payslipSummaries":[)" +
               list + "]}";
    }

    tvtest::CompanyFixture company_;
    SubmissionExchange ex_;
    std::deque<RosHttpReply> replies_;
    std::vector<RosHttpRequest> sent_;
    std::vector<std::pair<std::filesystem::path, std::string>> saved_;
    // Keeps the path and body of every reply the check asks to save, and always reports success.
    ReplyFileWriter writer_ = [this](const std::filesystem::path& p, std::string_view b,
                                     std::string*) {
        saved_.emplace_back(p, std::string(b));
        return true;
    };
    ScriptedPrompter prompter_{[](const std::string&) {}};
    // Declared after prompter_, so prompter_ is built before scope_ takes it.
    ScopedPrompter scope_{prompter_};
};

// A payment the clerk sent back to "N" for its replacement is not taken
// back by a check that finds its old line on the service.
TEST_F(SubmissionCheckTest, RunCheckPromotesOnlySubmittedPayments) {
    addLine("L1", 1, "P");
    addLine("L2", 2, "P");
    addPayment(1, "L1", "P");
    // The payments differ: L1's is submitted ("P") while L2's was sent back to "N", yet the reply
    // holds both lines.
    addPayment(2, "L2", "N");
    reply(200, Run("PROCESSED", "Week10_01", {Slip("L1", "1175228T"), Slip("L2", "2548936K")}));
    SubmissionCheck check = makeCheck();
    ASSERT_TRUE(check.check("Mar2025", ""));
    EXPECT_EQ(paymentState("L1"), "Y");
    EXPECT_EQ(paymentState("L2"), "N");
    // The line itself is still marked as confirmed; only the payment keeps its "N".
    EXPECT_EQ(field("PRSLines", "Tag2", "L2", "ROSStatus"), "Payslip Confirmed on ROS");
    EXPECT_EQ(field("PRSHead", "Tag1", "Week10_01", "Status"), "COMPLETED");
    // PS_CNT comes from the reply's payslipCount of 2, not from the number of lines stored.
    EXPECT_EQ(field("PRSHead", "Tag1", "Week10_01", "PS_CNT"), "2");
    ASSERT_EQ(check.payslips().size(), 2u);
    // The listed payslips carry the employee's names, and the second one belongs to employee 2.
    EXPECT_EQ(check.payslips()[1].lname, "Doe");
    EXPECT_EQ(check.submissionCount(), 1);
    EXPECT_FALSE(check.showNoteColumn());
    EXPECT_FALSE(check.showNotInRos());
    // The run check's URL holds the employer number, the year of kNow and the run reference.
    EXPECT_NE(sent_.at(0).url.find("/payroll/9001234H/2025/Mar2025?softwareUsed="),
              std::string::npos);
}

TEST_F(SubmissionCheckTest, RunCheckCompletesAnAdjustmentInFlight) {
    addLine("A1", 1, "P");
    // A payment at "A" has an adjustment record at "H". The check must settle both: the payment
    // becomes "Y", and the adjustment becomes complete with the line's ID.
    addPayment(1, "A1", "A");
    AddRow("SUBADJ", {{"EMPNO", 1}, {"COMPLETE", "H"}});
    reply(200, Run("PROCESSED", "Week10_01", {Slip("A1", "1175228T")}));
    SubmissionCheck check = makeCheck();
    check.check("Mar2025", "");
    EXPECT_EQ(paymentState("A1"), "Y");
    auto adj = company_.db().cursor("SUBADJ");
    ASSERT_TRUE(adj.first());
    EXPECT_EQ(adj.getString("COMPLETE"), "Y");
    EXPECT_EQ(TrimBlanks(adj.getString("LineItemID")), "A1");
}

TEST_F(SubmissionCheckTest, LinesTheServiceLacksAreListedAndResetForResubmission) {
    addLine("L1", 1, "P");
    // L2 was confirmed before ("Y") but is missing from both replies below.
    addLine("L2", 2, "Y");
    addPayment(1, "L1", "P");
    addPayment(2, "L2", "Y");
    {
        // While the run is still pending nothing is offered.
        reply(200, Run("PENDING", "Week10_01", {Slip("L1", "1175228T")}));
        SubmissionCheck pending = makeCheck();
        pending.check("Mar2025", "");
        EXPECT_FALSE(pending.showNotInRos());
    }
    // With the run processed, L2's absence is listed and marked for resubmission.
    reply(200, Run("PROCESSED", "Week10_01", {Slip("L1", "1175228T")}));
    SubmissionCheck check = makeCheck();
    check.check("Mar2025", "");
    ASSERT_TRUE(check.showNotInRos());
    ASSERT_EQ(check.notInRos().size(), 1u);
    EXPECT_EQ(check.notInRos()[0].lineItemId, "L2");
    EXPECT_TRUE(check.notInRos()[0].resubmit);
    // The Yes answer is queued before the call that asks. The call reports one line, sends L2's
    // payment back to "N", sets the line's action to "X" and marks the entry done.
    prompter_.answer(PromptButton::Yes);
    EXPECT_EQ(check.FlagLinesForResubmission(), 1);
    EXPECT_EQ(paymentState("L2"), "N");
    EXPECT_EQ(field("PRSLines", "Tag2", "L2", "ROSAction"), "X");
    EXPECT_TRUE(check.notInRos()[0].done);
}

class HeldSubmissionTest : public SubmissionCheckTest {
protected:
    // A submission of employee 2's week 11 whose reply was lost.
    void hold(const char* lineId) {
        // The held head's SubDate is kNow's date.
        AddRow("PRSHHold", {{"PR_SubID", "Week11_01"},
                            {"PR_RunRef", "Mar2025"},
                            {"SubDate", Date::fromYmd(2025, 3, 10)}});
        // The held line is for employee 2 in week 11, the week that addPayment(2, "", "N", 11)
        // uses in the tests below.
        AddRow("PRSLHold", {{"PR_SubID", "Week11_01"},
                            {"PR_RunRef", "Mar2025"},
                            {"LineItemID", lineId},
                            {"EMPNO", 2},
                            {"WEEKNO", 11},
                            {"PayNdx", "01"},
                            {"FNAME", "Caitlin"}});
    }
    // A processed run whose submission Week11_01 lists the held line and has no summary.
    static std::string HeldRun(const char* lineId) {
        return R"({"status":"PROCESSED","submissions":[{"submissionID":"Week11_01",)"
               R"("status":"COMPLETED"}],"payslipSummaries":[)" +
               Slip(lineId, "2548936K") + "]}";
    }
};

TEST_F(HeldSubmissionTest, ALineOnlyInTheHoldingFilesIsBroughtBack) {
    const char* id = "TV103100900000001";
    hold(id);
    // The payment has no line ID yet. Copying the held line gives it the ID and state "P".
    addPayment(2, "", "N", 11);
    reply(200, HeldRun(id));
    SubmissionCheck check = makeCheck();
    check.check("Mar2025", "");
    ASSERT_TRUE(check.showHoldingButton());
    EXPECT_EQ(rows("PRSLHold"), 1u);  // no clean-up while the service has it
    EXPECT_EQ(check.UpdateFromHolding(), 1);
    EXPECT_EQ(field("PRSLines", "Tag2", id, "SubmitCfm"), "P");
    EXPECT_EQ(paymentState(id), "P");
    EXPECT_EQ(field("PRSHead", "Tag1", "Week11_01", "Status"), "COMPLETED");
    EXPECT_EQ(rows("PRSLHold"), 0u);
    EXPECT_EQ(rows("PRSHHold"), 0u);
    auto e = company_.db().cursor("EMPLOYEE");
    e.setTag("Tag1");
    // Tag1 seeks by the numeric employee number, so the key is 2.0.
    ASSERT_TRUE(e.seek(2.0));
    // Bringing the line back also sets the employee's EMPID_LK flag.
    EXPECT_TRUE(e.getBool("EMPID_LK"));
}

// Without its payment the held line is not copied: a retry finds it whole.
TEST_F(HeldSubmissionTest, AHeldLineWithoutItsPaymentStaysHeldAndUncopied) {
    const char* id = "TV103100900000002";
    hold(id);
    reply(200, HeldRun(id));
    SubmissionCheck check = makeCheck();
    check.check("Mar2025", "");
    // No payment for employee 2 in week 11 exists. Nothing is copied and the hold stays, and the
    // message names the employee and the week.
    EXPECT_EQ(check.UpdateFromHolding(), 0);
    EXPECT_EQ(rows("PRSLines"), 0u);
    EXPECT_EQ(rows("PRSLHold"), 1u);
    EXPECT_EQ(prompter_.shown().back().text, "Payment record not found. Employee:    2 Week: 11");
}

// A retry after a stop part-way finds the line already copied: it adds no
// second line with the same ID, and still settles the hold.
TEST_F(HeldSubmissionTest, ARetryDoesNotCopyALineTwice) {
    const char* id = "TV103100900000003";
    hold(id);
    addPayment(2, "", "N", 11);
    // The line is already in PRSLines, as if a previous UpdateFromHolding stopped after copying
    // it.
    AddRow("PRSLines", {{"PR_SubID", "Week11_01"},
                        {"PR_RunRef", "Mar2025"},
                        {"LineItemID", id},
                        {"EMPNO", 2},
                        {"WEEKNO", 11},
                        {"PayNdx", "01"},
                        {"SubmitCfm", "P"}});
    reply(200, HeldRun(id));
    SubmissionCheck check = makeCheck();
    check.check("Mar2025", "");
    ASSERT_TRUE(check.showHoldingButton());
    // It still counts one line settled, leaves one row in PRSLines, empties the hold and gives the
    // payment the line's ID.
    EXPECT_EQ(check.UpdateFromHolding(), 1);
    EXPECT_EQ(rows("PRSLines"), 1u);
    EXPECT_EQ(rows("PRSLHold"), 0u);
    EXPECT_EQ(paymentState(id), "P");
}

// asked means a prompt with a No button appeared. answer is queued only when asked. discarded
// means both holding tables are empty afterwards.
struct CleanupCase {
    const char* name;
    const char* heldLineId;  // its "mmddhhmmss" says when it was sent
    bool asked;
    PromptButton answer;
    bool discarded;
};

// The service's "no submissions for the run" of a hold that was sent a
// few minutes ago may be a reply that overtook the registration.
TEST_F(HeldSubmissionTest, CleanupAsksWhenTheHoldIsMinutesOld) {
    // Holds that are minutes old ask first and follow the answer. Holds that are hours or a day
    // old are discarded without asking.
    const CleanupCase cases[] = {
        {"five minutes old, kept", "TV103100955000001", true, PromptButton::No, false},
        {"five minutes old, discarded", "TV103100955000001", true, PromptButton::Yes, true},
        {"hours old", "TV103100630000001", false, PromptButton::None, true},
        {"yesterday's", "TV103091000000001", false, PromptButton::None, true},
    };
    for (const CleanupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties both holding tables so each case starts from exactly the one hold it adds.
        tvtest::InAction([&] {
            for (const char* t : {"PRSHHold", "PRSLHold"}) {
                auto cur = company_.db().cursor(t);
                for (bool ok = cur.first(); ok; ok = cur.next()) cur.deleteRecord();
            }
        });
        hold(c.heldLineId);
        // Prompts are counted from here on, so earlier cases' prompts don't count.
        const std::size_t before = prompter_.shown().size();
        if (c.asked) prompter_.answer(c.answer);
        reply(404, R"({"validationErrors":[{"code":"2506","description":"No submissions"}]})");
        SubmissionCheck check = makeCheck();
        check.check("Mar2025", "");
        bool asked = false;
        // Only a prompt that offers No counts as asking; plain messages do not.
        for (std::size_t i = before; i < prompter_.shown().size(); ++i)
            asked |= prompter_.shown()[i].hasButton(PromptButton::No);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(rows("PRSLHold") == 0, c.discarded);
        EXPECT_EQ(rows("PRSHHold") == 0, c.discarded);
        if (c.discarded) {
            // A discard ends with a message under the caption "Clear Holding File".
            EXPECT_EQ(prompter_.shown().back().caption, "Clear Holding File");
        }
    }
}

// One rule for "2049" with the status check after a submission: the
// payment goes back to be gathered again, never left at "I".
TEST_F(SubmissionCheckTest, ModeSSendsA2049PaymentBackToBeGathered) {
    addLine("L1", 1, "P");
    addLine("L2", 2, "P");
    addPayment(1, "L1", "P");
    addPayment(2, "L2", "P");
    // L1 has one payslip error with code "2049". L2 has two other errors. One validation error
    // sits at reply level.
    reply(200, R"({"submissionID":"Week10_01","status":"COMPLETED",
        "submissionSummary":{"taxOnIncome":1.5,"prsi":2,"usc":3,"lpt":4,"payslipCount":2,
                             "payslipToDeleteCount":0},
        "invalidPayslips":[{"lineItemID":"L1","errors":[{"code":"2049","description":"x"}]},
                           {"lineItemID":"L2","errors":[{"code":"1001","description":"y"},
                                                        {"code":"1002","description":"z"}]}],
        "validationErrors":[{"code":"9","description":"shown only"}]})");
    SubmissionCheck check = makeCheck("S");
    ASSERT_TRUE(check.check("Mar2025", "Week10_01"));
    // L1's payment goes back to "N" to be gathered again, while L2's errors leave its payment at
    // "I".
    EXPECT_EQ(paymentState("L1"), "N");
    EXPECT_EQ(paymentState("L2"), "I");
    EXPECT_EQ(field("PRSLines", "Tag2", "L1", "ROSStatus"), "Prev Line Item Not found in ROS");
    // The invalid count is the three payslip errors, 1 + 2. The error count is the one validation
    // error.
    EXPECT_EQ(check.invalidCount(), 3);
    EXPECT_EQ(check.errorCount(), 1);
    EXPECT_EQ(check.status(), "COMPLETED");
    EXPECT_EQ(*check.totals().tax, Money::parseOrThrow("1.5"));
    EXPECT_EQ(check.payslipsSubmitted(), 2);
    // The validation error is shown, not stored; the three payslip errors are.
    std::size_t stored = 0, type2 = 0;
    auto errors = company_.db().cursor("ROSErrors");
    for (bool ok = errors.first(); ok; ok = errors.next()) {
        ++stored;
        // Counts rows whose MsgType is "2". Zero of three confirms the validation error was not
        // stored.
        type2 += errors.getString("MsgType") == "2";
    }
    EXPECT_EQ(stored, 3u);
    EXPECT_EQ(type2, 0u);
    // A mode "S" request names both the run and the submission in its URL.
    EXPECT_NE(sent_.at(0).url.find("/Mar2025/Week10_01?"), std::string::npos);
}

TEST_F(SubmissionCheckTest, BlankBoxesSendNothingAndEveryReplyIsSavedWhenAsked) {
    SubmissionCheck check = makeCheck("S");
    // A run reference of one blank is treated as unselected.
    EXPECT_FALSE(check.check(" ", "x"));
    EXPECT_EQ(prompter_.shown().back().text, "Payroll Run Reference must be selected");
    EXPECT_FALSE(check.check("Mar2025", ""));
    EXPECT_EQ(prompter_.shown().back().text, "Payroll Submission ID must be selected");
    // Neither rejected check sent a request.
    EXPECT_TRUE(sent_.empty());
    // With saving on, even a 404 with an empty body is saved, under
    // ChkResp_<run>_<submission>.json.
    check.setSaveJson(true);
    reply(404, "");
    check.check("Mar2025", "Week10_01");
    ASSERT_EQ(saved_.size(), 1u);
    EXPECT_EQ(saved_[0].first.filename(), "ChkResp_Mar2025_Week10_01.json");
    EXPECT_EQ(prompter_.shown().back().caption, "Check Payroll Submission Failed");
}

TEST_F(SubmissionCheckTest, RunReferencesOfTheRunCheckStartWithAllPayRuns) {
    AddRow("PRSHead", {{"PR_SubID", "Week09_01"}, {"PR_RunRef", "Feb2025"}});
    AddRow("PRSHead", {{"PR_SubID", "Week10_02"}, {"PR_RunRef", "Mar2025"}});
    // Mode "R" puts kAllPayRuns first, then each run reference once. Feb2025 comes before Mar2025
    // although Mar2025's head was added first. Mode "S" omits kAllPayRuns.
    EXPECT_EQ(makeCheck("R").runRefs(),
              (std::vector<std::string>{kAllPayRuns, "Feb2025", "Mar2025"}));
    EXPECT_EQ(makeCheck("S").runRefs(), (std::vector<std::string>{"Feb2025", "Mar2025"}));
    EXPECT_EQ(makeCheck("S").subIdsOf("Mar2025"),
              (std::vector<std::string>{"Week10_01", "Week10_02"}));
}

// The hidden check of the repair form goes where the company's requests go.
TEST_F(SubmissionCheckTest, HiddenCheckUsesTheCompanyEnvironment) {
    // With the company's PIT3 flag set, the request must go to the second origin.
    ex_.flags.pit3 = true;
    reply(200, Run("PROCESSED", "Week10_01", {}));
    const std::string text =
        CheckPayRunSilent(company_.session(), ex_, writer_, prompter_, "R", " Mar2025 ");
    EXPECT_NE(text.find("PROCESSED"), std::string::npos);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].url.rfind("https://pit3.example/", 0), 0u);
    // The hidden check saves no reply file; its result is the reply text.
    EXPECT_TRUE(saved_.empty());
}

struct EnvCase {
    // The company's PIT3 and PIT4 settings, the PIT3 box and the expected start of the URL.
    bool pit3Data, pit4Data, box;
    const char* host;
};

// The period return check of a company with a test setting chooses
// between the two test hosts by its box (PIT3 ticked, else PIT4), so a
// test company never reaches production; without a test setting the box
// has no effect.
TEST_F(SubmissionCheckTest, PeriodReturnOfATestCompanyNeverReachesProduction) {
    // For example, {true, false, false} is a PIT3 company with the box cleared, and it goes to
    // PIT4. Only companies with no test setting reach production.
    const EnvCase cases[] = {{false, false, false, "https://prod.example/"},
                             {false, false, true, "https://prod.example/"},
                             {true, false, true, "https://pit3.example/"},
                             {true, false, false, "https://pit4.example/"},
                             {false, true, false, "https://pit4.example/"},
                             {false, true, true, "https://pit3.example/"},
                             {true, true, false, "https://pit4.example/"},
                             {true, true, true, "https://pit3.example/"}};
    for (const EnvCase& c : cases) {
        // Each case works on a copy, so its flags don't carry into ex_. The copy's transport
        // factory still uses the test's queues.
        SubmissionExchange ex = ex_;
        ex.flags = {c.pit3Data, c.pit4Data, false};
        PeriodReturnCheck check(company_.session(), ex, writer_, prompter_);
        // The box starts as the company's PIT3 setting.
        EXPECT_EQ(check.pit3Box(), c.pit3Data);
        check.setPit3Box(c.box);
        sent_.clear();
        reply(200, R"({"employerReg":"9001234H","payrollRunDetails":[]})");
        // Month 2 asks for February of kNow's year: 2025-02-01 to 2025-02-28.
        ASSERT_TRUE(check.check(2));
        ASSERT_EQ(sent_.size(), 1u);
        EXPECT_EQ(sent_[0].url.rfind(c.host, 0), 0u) << sent_[0].url;
        EXPECT_NE(sent_[0].url.find("returns_reconciliation/9001234H?periodStartDate=2025-02-01&"
                                    "periodEndDate=2025-02-28&softwareUsed="),
                  std::string::npos);
    }
}

TEST_F(SubmissionCheckTest, PeriodReturnSavesEvenAFailedReply) {
    PeriodReturnCheck check(company_.session(), ex_, writer_, prompter_);
    check.setSaveJson(true);
    reply(404, R"({"validationErrors":[{"code":"1017","description":"Cannot find resource."}]})");
    // The 404 makes the check fail, but the body is still saved, named after the period start
    // 2025-03-01.
    EXPECT_FALSE(check.check(3));
    ASSERT_EQ(saved_.size(), 1u);
    EXPECT_EQ(saved_[0].first.filename(), "ChkPeriod_2025-03-01.json");
    EXPECT_EQ(prompter_.shown().back().caption, "Check Period Failed");
}

}  // namespace
