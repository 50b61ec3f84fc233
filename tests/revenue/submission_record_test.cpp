// The local record of a submission: the hold before the POST, what an
// accepted, a rejected and an unknown outcome leave behind, the status
// check's marks on lines and payments.

#include "revenue/submission/submission_record.h"

#include <gtest/gtest.h>

#include "common/company_fixture.h"
#include "company/submission_state.h"

namespace {

using namespace tv;
using tvtest::AddRow;

// Each test starts from two employees with an unsubmitted week-5 payment on sheet "01" (SubmitCfm
// "N", gross 500.12). Only employee 1 has a PPSN, which the recording test uses to tell the two
// employee marks apart.
class SubmissionRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddRow("EMPLOYEE", {{"EMPNO", 1},
                            {"FNAME", "Ann"},
                            {"LNAME", "Byrne"},
                            {"RSINO", "1234567T"},
                            {"EMPL_ID", "1"}});
        AddRow("EMPLOYEE", {{"EMPNO", 2}, {"FNAME", "Ben"}, {"LNAME", "Cole"}});
        addPayment(1, 5);
        addPayment(2, 5);
    }
    // The gross matches the PSGROSSPAY that line() puts on every submission line. This lets a test
    // bring back the payment that a held line points at, as
    // MissingPaymentKeepsItsHoldAndIsReported does for week 9.
    void addPayment(int empNo, int week) {
        AddRow("PAYMENT", {{"EMPNO", empNo},
                           {"WEEKNO", week},
                           {"PayNdx", "01"},
                           {"SubmitCfm", "N"},
                           {"GROSS_PAY", Money::fromCents(50012)}});
    }
    // PerNum is set equal to the week. The PPSN defaults to empty, so a line built without one
    // stands for an employee with no PPSN.
    static SubmissionLine line(int empNo, int week, const char* id, const char* ppsn = "") {
        SubmissionLine l;
        l.set("LineItemID", std::string(id));
        l.set("EMPNO", std::int64_t{empNo});
        l.set("WEEKNO", std::int64_t{week});
        l.set("PayNdx", std::string("01"));
        l.set("PPSNUM", std::string(ppsn));
        l.set("FNAME", std::string("Ann"));
        l.set("LNAME", std::string("Byrne"));
        l.set("PSGROSSPAY", Money::fromCents(50012));
        l.set("PerNum", std::int64_t{week});
        return l;
    }
    // "Feb2025" is the run reference that GetHeldRunRef reports while anything is held. Passing a
    // different subId gives a second hold under the same run.
    SubmissionHeader header(const char* subId = "Week05_01") const {
        return {"Feb2025", subId, "9001234H", "", "Demo Ltd", {Date::fromYmd(2025, 2, 7), 3600}};
    }
    int rows(const char* table) { return static_cast<int>(company.db().cursor(table).count()); }
    // Returns the SubmitCfm of the first PAYMENT row the cursor reaches for the employee, or "?"
    // when there is none. With two payments for one employee, only that first row is seen.
    std::string paymentCfm(int empNo) {
        auto p = company.db().cursor("PAYMENT");
        for (bool ok = p.first(); ok; ok = p.next())
            if (p.getInt("EMPNO") == empNo) return p.getString("SubmitCfm");
        return "?";
    }
    // The PRSLines row with that ID that is not a test-deletion row.
    std::optional<SubmissionLine> storedLine(const std::string& id) {
        // Returns the first PRSLines row with the ID that the cursor reaches, copying only the
        // status fields the tests check.
        auto c = company.db().cursor("PRSLines");
        for (bool ok = c.first(); ok; ok = c.next()) {
            if (c.getString("LineItemID") != id) continue;
            SubmissionLine l;
            for (const char* f : {"SubmitCfm", "ROSStatus", "ROSNote", "PR_SubID", "PR_RunRef",
                                  "CeaseNt", "PrevItemID"})
                l.set(f, c.getString(f));
            l.set("ROSDone", c.getBool("ROSDone"));
            l.set("ROSInvalid", c.getBool("ROSInvalid"));
            l.set("PSGROSSPAY", c.getMoney("PSGROSSPAY"));
            return l;
        }
        return std::nullopt;
    }
    // A line already sent in "Week04_01" for employee 1, week 5, marked "P" and not done. Its
    // ROSAction is what a later submission or status check acts on.
    void addEarlierLine(const char* id, const char* action, const char* prev = "") {
        AddRow("PRSLines", {{"LineItemID", id},
                            {"PrevItemID", prev},
                            {"PR_SubID", "Week04_01"},
                            {"PR_RunRef", "Jan2025"},
                            {"EMPNO", 1},
                            {"WEEKNO", 5},
                            {"PayNdx", "01"},
                            {"SubmitCfm", "P"},
                            {"ROSAction", action},
                            {"ROSDone", false}});
    }

    tvtest::CompanyFixture company;
};

TEST_F(SubmissionRecordTest, AcceptedSubmissionRecordsLinesPaymentsAndEmptiesTheHold) {
    const std::vector<SubmissionLine> lines{line(1, 5, "A02071000000001", "1234567T"),
                                            line(2, 5, "A02071000000002")};
    HoldSubmission(company.db(), header(), lines);
    EXPECT_EQ(rows("PRSHHold"), 1);
    EXPECT_EQ(rows("PRSLHold"), 2);
    EXPECT_EQ(GetHeldRunRef(company.db()), "Feb2025");

    // The count is taken after the hold, so the difference counts only what recording writes.
    const int auditBefore = rows("TRANSLOG");
    RecordedSubmission r = RecordAcceptedSubmission(
        company.db(), header(), {"ACCEPTED", "ACK-1", "Fri, 07 Feb 2025 01:00:00 GMT", {}}, lines,
        {});
    // The recording is complete because each line found its payment. Each line is moved from the
    // hold into PRSLines, and each payment is marked "P".
    EXPECT_TRUE(r.complete());
    EXPECT_EQ(r.linesRecorded, 2);
    EXPECT_EQ(rows("PRSHHold"), 0);
    EXPECT_EQ(rows("PRSLHold"), 0);
    EXPECT_EQ(rows("PRSHead"), 1);
    EXPECT_EQ(paymentCfm(1), "P");
    EXPECT_EQ(paymentCfm(2), "P");
    auto stored = storedLine("A02071000000001");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text("SubmitCfm"), "P");
    EXPECT_EQ(stored->text("ROSStatus"), "Submitted Payslip");
    EXPECT_EQ(stored->text("PR_SubID"), "Week05_01");
    EXPECT_EQ(stored->text("CeaseNt"), "N");
    EXPECT_TRUE(stored->flag("ROSDone"));
    EXPECT_EQ(stored->money("PSGROSSPAY"), Money::fromCents(50012));
    // One audit row per payment and one for the submission.
    EXPECT_EQ(rows("TRANSLOG") - auditBefore, 3);

    // first() then next() rely on the employees coming back in the order they were added, 1 then
    // 2.
    auto emp = company.db().cursor("EMPLOYEE");
    emp.first();
    EXPECT_TRUE(emp.getBool("EMPID_LK"));  // had a PPSN
    emp.next();
    EXPECT_TRUE(emp.getBool("SubDets"));  // had none
}

TEST_F(SubmissionRecordTest, MissingPaymentKeepsItsHoldAndIsReported) {
    // Employee 2 has only a week-5 payment, so the week-9 line finds none. Its key shows the
    // employee padded to five places and the week to two.
    const std::vector<SubmissionLine> lines{line(1, 5, "A1"), line(2, 9, "A2")};
    HoldSubmission(company.db(), header(), lines);
    RecordedSubmission r =
        RecordAcceptedSubmission(company.db(), header(), {"ACCEPTED", "X", "", {}}, lines, {});
    EXPECT_FALSE(r.complete());
    ASSERT_EQ(r.missingPayments.size(), 1u);
    EXPECT_EQ(r.missingPayments[0], "Employee:    2 Week:  9 TS: 01");
    // The recorded line leaves the hold. The unrecorded line and its header stay held.
    EXPECT_EQ(rows("PRSLHold"), 1);
    EXPECT_EQ(rows("PRSHHold"), 1);
    // The purge on the next start keeps the unrecorded line.
    PurgeHoldingTables(company.db());
    EXPECT_EQ(GetHeldRunRef(company.db()), "Feb2025");
    // This reads employee 2's week-5 payment, which no line here names.
    EXPECT_EQ(paymentCfm(2), "N");

    // Once the payment is back, settling the held line completes the same
    // submission: still one header.
    addPayment(2, 9);
    // Only the held week-9 line is read back, under the same header. Recording it with an empty
    // answer still completes it, and PRSHead keeps one row, so the header is not written a second
    // time.
    auto held = ReadHeldSubmissions(company.db());
    ASSERT_EQ(held.size(), 1u);
    EXPECT_TRUE(
        RecordAcceptedSubmission(company.db(), held[0].header, {"", "", "", {}}, held[0].lines, {})
            .complete());
    EXPECT_EQ(rows("PRSHead"), 1);
    EXPECT_EQ(rows("PRSLHold"), 0);
    EXPECT_EQ(rows("PRSHHold"), 0);
}

TEST_F(SubmissionRecordTest, ReplacementResubmissionAndDeletionsMarkTheEarlierLines) {
    addEarlierLine("OLD-R", "R");
    addEarlierLine("OLD-X", "X");
    addEarlierLine("OLD-D", "D");
    addEarlierLine("TEST-D", "D");
    // Same ID as the row above but with PrevItemID equal to its own ID. Only this row is marked
    // for the deletion flagged true below.
    addEarlierLine("TEST-D", "D", "TEST-D");  // the test-deletion row of the same ID

    SubmissionLine replacement = line(1, 5, "NEW-1");
    replacement.set("PrevItemID", std::string("OLD-R"));
    replacement.set("ROSAction", std::string("R"));
    SubmissionLine resubmit = line(2, 5, "NEW-2");
    resubmit.set("PrevItemID", std::string("OLD-X"));
    resubmit.set("ROSAction", std::string("X"));
    // A finish date on the line gives CeaseNt "Y" at 365. A line without one gets "N", as at 298.
    resubmit.set("FINISHDATE", Date::fromYmd(2025, 2, 1));
    const SubmissionHeader h{"Jan2025", "Cor_Jan20_002_071000", "9001234H", "", "", {}};
    RecordAcceptedSubmission(company.db(), h, {"ACCEPTED", "Y", "", {}}, {replacement, resubmit},
                             {{"Jan2025", "OLD-D", false}, {"Jan2025", "TEST-D", true}});

    auto r = storedLine("OLD-R");
    EXPECT_EQ(r->text("SubmitCfm"), "R");
    EXPECT_EQ(r->text("ROSStatus"), "Submit Replaced by NEW-1");
    EXPECT_TRUE(r->flag("ROSDone"));
    auto x = storedLine("OLD-X");
    EXPECT_EQ(x->text("ROSStatus"), "Re-submitted As NEW-2");
    EXPECT_EQ(x->text("ROSNote"), "Prev Line missing from ROS, resubmitted");
    EXPECT_EQ(storedLine("NEW-1")->text("PrevItemID"), "OLD-R");
    EXPECT_EQ(storedLine("NEW-2")->text("CeaseNt"), "Y");
    auto d = storedLine("OLD-D");
    EXPECT_EQ(d->text("SubmitCfm"), "D");
    EXPECT_EQ(d->text("ROSStatus"), "Submit Deleted");

    // Only the test-deletion row is marked; the ordinary row stays as it was.
    auto c = company.db().cursor("PRSLines");
    int testRows = 0;
    for (bool ok = c.first(); ok; ok = c.next()) {
        if (c.getString("LineItemID") != "TEST-D") continue;
        const bool testRow = c.getString("PrevItemID") == "TEST-D";
        EXPECT_EQ(c.getString("ROSStatus"), testRow ? "Submit Deleted - ROS Only" : "");
        EXPECT_EQ(c.getBool("ROSDone"), testRow);
        testRows += testRow;
    }
    EXPECT_EQ(testRows, 1);
    // OLD-D is marked done by its deletion. The ordinary TEST-D row keeps action "D" undone, so it
    // is the one still pending.
    EXPECT_EQ(CountPendingDeletions(company.db()), 1);  // the ordinary TEST-D row
}

TEST_F(SubmissionRecordTest, RejectionClearsOnlyItsHoldAndKeepsPaymentsToSend) {
    // Two holds under one run reference. Rejecting one leaves the other and its payment untouched.
    HoldSubmission(company.db(), header("Week05_01"), {line(1, 5, "A1")});
    HoldSubmission(company.db(), header("Week05_02"), {line(2, 5, "A2")});
    // Nothing reaches PRSHead or PRSLines. Employee 1's payment stays "N", so it is sent again.
    RecordRejectedSubmission(company.db(), "Feb2025", "Week05_01",
                             {{"", "1001", "payslips[0].grossPay", "Gross pay is invalid"}});
    EXPECT_EQ(rows("PRSHead"), 0);
    EXPECT_EQ(rows("PRSLines"), 0);
    EXPECT_EQ(rows("PRSHHold"), 1);
    EXPECT_EQ(rows("PRSLHold"), 1);
    EXPECT_EQ(paymentCfm(1), "N");
    auto err = company.db().cursor("ROSErrors");
    ASSERT_TRUE(err.first());
    EXPECT_EQ(err.getString("MsgType"), "2");
    // The error row is keyed by the submission ID in Msg_Ref.
    EXPECT_EQ(err.getString("Msg_Ref"), "Week05_01");
    EXPECT_EQ(err.getString("Code"), "1001");

    // Clearing the last hold of the run leaves no held run reference.
    ClearSubmissionHold(company.db(), "Feb2025", "Week05_02");
    EXPECT_EQ(GetHeldRunRef(company.db()), "");
}

TEST_F(SubmissionRecordTest, HeldSubmissionReadsBackWhatWasHeld) {
    addEarlierLine("OLD-R", "R");
    SubmissionLine l = line(1, 5, "A1", "1234567T");
    l.set("DOB", Date::fromYmd(1990, 4, 2));
    l.set("PrevItemID", std::string("OLD-R"));
    // ROSAction is not held, but PrevItemID is, and OLD-R carries its own "R". That is why the
    // settle below can still mark it replaced.
    l.set("ROSAction", std::string("R"));  // not a held field: ignored
    HoldSubmission(company.db(), header(), {l});
    auto held = ReadHeldSubmissions(company.db());
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].header.subId, "Week05_01");
    ASSERT_EQ(held[0].lines.size(), 1u);
    const SubmissionLine& back = held[0].lines[0];
    EXPECT_EQ(back.lineItemId(), "A1");
    EXPECT_EQ(back.money("PSGROSSPAY"), Money::fromCents(50012));
    EXPECT_EQ(back.date("DOB"), Date::fromYmd(1990, 4, 2));
    // Worked key: employee 1 padded to five places is "    1", week 5 padded to two is " 5", and
    // sheet "01" follows, giving "    1 501".
    EXPECT_EQ(back.paymentKey(), "    1 501");
    // Recording what was held settles it.
    RecordAcceptedSubmission(company.db(), held[0].header, {"ACCEPTED", "Z", "", {}}, held[0].lines,
                             {});
    EXPECT_TRUE(ReadHeldSubmissions(company.db()).empty());
    EXPECT_EQ(paymentCfm(1), "P");
    // The earlier line's own action says it was replaced.
    EXPECT_EQ(storedLine("OLD-R")->text("ROSStatus"), "Submit Replaced by A1");
}

TEST_F(SubmissionRecordTest, StatusCheckMarksInvalidLinesPaymentsAndEarlierLines) {
    const SubmissionHeader h = header();
    addEarlierLine("OLD-R", "R");
    addEarlierLine("OLD-X", "R");
    SubmissionLine first = line(1, 5, "NEW-1");
    first.set("PrevItemID", std::string("OLD-R"));
    first.set("ROSAction", std::string("R"));
    SubmissionLine second = line(2, 5, "NEW-2");
    second.set("PrevItemID", std::string("OLD-X"));
    second.set("ROSAction", std::string("R"));
    // Both earlier lines carry action "R", each replaced by one new line, before the status reply
    // arrives.
    RecordAcceptedSubmission(company.db(), h, {"ACCEPTED", "Y", "", {}}, {first, second}, {});

    SubmissionStatusReply reply;
    reply.submissionId = "Week05_01";
    reply.status = "PROCESSED";
    reply.hasSummary = true;
    reply.tax = Money::parseOrThrow("123.45");
    reply.payslipCount = 2;
    reply.invalidPayslips = {{"NEW-1", "1500", "payslips[0].ppsn", "Bad PPSN"},
                             {"NEW-1", "1501", "payslips[0].x", "Second error"},
                             {"NEW-2", "2049", "payslips[1]", "Previous line not found"}};
    reply.warnings = {{"NEW-2", "W1", "p", "Check it"}};
    reply.validationErrors = {{"", "9", "", "Whole submission"}};
    StatusCounts counts = RecordSubmissionStatus(company.db(), reply);
    // Counts are of entries, not lines: NEW-1 has two invalid entries and NEW-2 one. Together with
    // one warning and one whole-submission error, that gives the five ROSErrors rows.
    EXPECT_EQ(counts.invalid, 3);
    EXPECT_EQ(counts.warnings, 1);
    EXPECT_EQ(counts.errors, 1);
    EXPECT_EQ(rows("ROSErrors"), 5);

    auto head = company.db().cursor("PRSHead");
    head.first();
    EXPECT_EQ(head.getString("Status"), "PROCESSED");
    EXPECT_EQ(head.getMoney("Tax"), Money::parseOrThrow("123.45"));
    EXPECT_EQ(head.getInt("PS_CNT"), 2);

    EXPECT_EQ(paymentCfm(1), "I");  // invalid: kept out until a tool resets it
    EXPECT_EQ(paymentCfm(2), "N");  // 2049: sent again as a new line
    EXPECT_EQ(storedLine("NEW-1")->text("ROSStatus"), "Invalid");
    // With two errors on one line, the note keeps the later message.
    EXPECT_EQ(storedLine("NEW-1")->text("ROSNote"), "Second error");
    // The replacement of OLD-R was refused, so OLD-R is not done and remains to be handled.
    EXPECT_EQ(storedLine("OLD-R")->text("ROSStatus"), "Replacement failed");
    EXPECT_FALSE(storedLine("OLD-R")->flag("ROSDone"));
    // Error 2049 on NEW-2 marks the line it replaced as deleted and not found at the service.
    EXPECT_EQ(storedLine("OLD-X")->text("SubmitCfm"), "D");
    EXPECT_EQ(storedLine("OLD-X")->text("ROSStatus"), "Not found in ROS");
    // The warning came after the 2049 error: the line shows the warning.
    EXPECT_EQ(storedLine("NEW-2")->text("ROSStatus"), "Warning");
}

TEST_F(SubmissionRecordTest, PendingStatusWithoutSummaryChangesOnlyTheStatus) {
    // Accepting the submission records AckStatus "ACCEPTED" on the header.
    RecordAcceptedSubmission(company.db(), header(), {"ACCEPTED", "Y", "", {}}, {line(1, 5, "A1")},
                             {});
    SubmissionStatusReply reply;
    reply.submissionId = "Week05_01";
    reply.status = "PENDING";
    // With hasSummary false, tax and count are not written. Only Status changes, and the
    // acknowledgement stays as accepted.
    RecordSubmissionStatus(company.db(), reply);
    auto head = company.db().cursor("PRSHead");
    head.first();
    EXPECT_EQ(head.getString("Status"), "PENDING");
    EXPECT_TRUE(head.getMoney("Tax").isZero());
    EXPECT_EQ(head.getString("AckStatus"), "ACCEPTED");
}

}  // namespace
