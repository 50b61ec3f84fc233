// Adjustment submissions: the week and pay date an adjustment is reported
// under, its sheet, what is gathered, and the life of its payment: written
// "A" before the POST, closed with the employee's year when the service has
// it, taken away again when it never reached the service, and left alone
// while the outcome is unknown.
#include "revenue/submission/submission_adjustment.h"

#include <gtest/gtest.h>

#include "common/company_fixture.h"
#include "company/submission_state.h"
#include "payrun/period_processing_fixture.h"
#include "payrun/processing_controller.h"
#include "platform/prompts.h"
#include "platform/values/clock.h"
#include "revenue/submission/adjustment_entry.h"
#include "revenue/submission/submission_gather.h"
#include "rules/tax_calendar.h"

namespace {

using namespace tv;
using tvtest::AddRow;

const Date kJune = Date::fromYmd(2025, 6, 10);  // tax week 23

// For weekly pay, the week is the current week unless the last processed week is later, in which
// case it is that week with its end date as the pay date. Monthly and fortnightly pay take the
// closing week of the period. A date after the year gives week 52 on 25 December.
TEST(AdjustmentPeriod, WeekAndPayDate) {
    struct Case {
        const char* label;
        Date today;
        const char* payPeriod;
        int lastProc;
        int week;
        Date payDate;
    };
    // With LASTPROC 20 and today in week 23, the later week 23 wins and the pay date is today;
    // with LASTPROC 30 the result is week 30, paid at its end on 29 July. The month checked below
    // always follows the pay date.
    const Case cases[] = {
        {"weekly, processed earlier: today", kJune, "W", 20, 23, kJune},
        {"weekly, processed later: end of that tax week", kJune, "W", 30, 30,
         Date::fromYmd(2025, 7, 29)},
        // 31 January + 7 x week - 1 would put these weeks in 2026.
        {"week 48 ends 2 December", kJune, "W", 48, 48, Date::fromYmd(2025, 12, 2)},
        {"week 51 ends 23 December", kJune, "W", 51, 51, Date::fromYmd(2025, 12, 23)},
        {"week 52: the last pay day", kJune, "W", 52, 52, Date::fromYmd(2025, 12, 25)},
        {"monthly: the month's last week", kJune, "M", 0, LastWeekOfMonth(6), kJune},
        {"fortnightly: the fortnight's closing week", kJune, "F", 0, 24, kJune},
        {"after the year: 25 December, week 52", Date::fromYmd(2026, 3, 2), "W", 10, 52,
         Date::fromYmd(2025, 12, 25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const AdjustmentPeriod p = AdjustmentPeriodFor(c.today, c.payPeriod, c.lastProc);
        EXPECT_EQ(p.week, c.week);
        EXPECT_EQ(p.payDate, c.payDate);
        EXPECT_EQ(p.month, c.payDate.month());
        // Even with today in 2026, the pay date stays in the 2025 tax year.
        EXPECT_EQ(p.payDate.year(), 2025);
    }
}

// One weekly employee, processed to week 22 with 22 insurable weeks in class A1, has an open
// adjustment (COMPLETE "N") of 13 weeks, split A1 10 and S1 3, with a gross of 1500.00 and PRSI
// amounts.
class AdjustmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}, {"COMP_ID", "TV1"}, {"CONAME", "Demo Ltd"}});
        AddRow("EMPLOYEE", {{"EMPNO", 1},
                            {"FNAME", "Cathal"},
                            {"LNAME", "Blogs"},
                            {"RSINO", "1175228T"},
                            {"EMPL_ID", "1"},
                            {"PAYPERIOD", "W"},
                            {"LASTPROC", 22},
                            {"LastPSN", 22},
                            {"RPNNum", "4"},
                            {"INSWEEKS", 22},
                            {"CUMPAY", Money::fromCents(2200000)},
                            {"CUMEERSI", Money::fromCents(90200)}});
        AddRow("CLASSHIST", {{"CLASS", "A1"}, {"EMPNO", 1}, {"NOWEEKS", 22}});
        AddRow("SUBADJ", {{"EMPNO", 1},
                          {"COMPLETE", "N"},
                          {"PRSICL1", "A1"},
                          {"INSWKS1", 10},
                          {"PRSICL2", "S1"},
                          {"INSWKS2", 3},
                          {"GROSS_PAY", Money::fromCents(150000)},
                          {"TXL_GROSS", Money::fromCents(140000)},
                          {"USC_GROSS", Money::fromCents(150000)},
                          {"EE_RSI", Money::fromCents(6150)},
                          {"ER_RSI", Money::fromCents(16725)}});
    }

    // Gathers the adjustments for kJune, passing 0 where the first test passes 24, then writes
    // their payments under run reference AdjJun2025 and submission Adjustment23_01, and returns
    // the lines that would be sent.
    std::vector<SubmissionLine> prepare() {
        AdjustmentItems items = GatherAdjustments(db(), kJune, 0);
        std::vector<SubmissionLine> lines;
        for (const GatheredAdjustment& a : items.rows) lines.push_back(a.line);
        PrepareAdjustmentPayments(db(), lines, "AdjJun2025", "Adjustment23_01");
        return lines;
    }
    // SetUp adds exactly one adjustment row, so the first row is the one under test.
    xbase::Cursor adjustment() {
        auto c = db().cursor("SUBADJ");
        EXPECT_TRUE(c.first());
        return c;
    }
    xbase::Cursor employee() {
        auto c = db().cursor("EMPLOYEE");
        EXPECT_TRUE(c.first());
        return c;
    }
    // Returns -1 when no row has the class, so a class row that was never created fails the
    // comparison instead of reading as 0. S1 has no row in SetUp, so an S1 count of 3 shows that
    // acceptance created the row.
    int classWeeks(const char* cls) {
        auto c = db().cursor("CLASSHIST");
        for (bool ok = c.first(); ok; ok = c.next())
            if (c.getString("CLASS") == cls) return static_cast<int>(c.getInt("NOWEEKS"));
        return -1;
    }
    xbase::Database& db() { return company_.db(); }

    tvtest::CompanyFixture company_;
    ScriptedPrompter prompter_{[](const std::string&) {}};
    ScopedPrompter scope_{prompter_};
};

TEST_F(AdjustmentTest, GatheredAsTheLineItWillSend) {
    // Week 23 already has sheets 01 and 03, both with SubmitCfm "P"; the adjustment takes 04, one
    // past the highest sheet, and does not fill the gap at 02.
    AddRow("PAYMENT", {{"EMPNO", 1}, {"WEEKNO", 23}, {"PayNdx", "01"}, {"SubmitCfm", "P"}});
    AddRow("PAYMENT", {{"EMPNO", 1}, {"WEEKNO", 23}, {"PayNdx", "03"}, {"SubmitCfm", "P"}});
    const AdjustmentItems items = GatherAdjustments(db(), kJune, 24);
    EXPECT_EQ(items.runRef, "AdjJun2025");
    EXPECT_EQ(items.subId, "Adjustment24_01");  // the week of the first new payment
    ASSERT_EQ(items.rows.size(), 1u);
    const SubmissionLine& l = items.rows[0].line;
    EXPECT_FALSE(items.rows[0].invalid) << items.rows[0].reason;
    EXPECT_EQ(l.integer("WEEKNO"), 23);
    EXPECT_EQ(l.text("PayNdx"), "04");  // after the week's sheet 03
    // PSeqNum 23 is one past the employee's LastPSN of 22.
    EXPECT_EQ(l.integer("PSeqNum"), 23);
    EXPECT_EQ(l.date("PAYDATE"), kJune);
    EXPECT_EQ(l.text("PRSICL1"), "A1");
    EXPECT_EQ(l.integer("INSWKS2"), 3);
    EXPECT_EQ(l.money("PSGROSSPAY"), Money::fromCents(150000));
    EXPECT_EQ(l.text("RPNNum"), "4");

    // Nothing before 2025; a used ID is passed over.
    EXPECT_TRUE(GatherAdjustments(db(), Date::fromYmd(2024, 12, 20), 0).rows.empty());
    // A PRSHead row already holding Adjustment52_01 makes the gatherer take the next suffix, 02. A
    // date of 1 February 2026 falls after the year, so the adjustment goes to week 52 under run
    // reference AdjDec2025.
    AddRow("PRSHead", {{"PR_SubID", "Adjustment52_01"}, {"PR_RunRef", "AdjDec2025"}});
    const AdjustmentItems late = GatherAdjustments(db(), Date::fromYmd(2026, 2, 1), 0);
    EXPECT_EQ(late.runRef, "AdjDec2025");
    EXPECT_EQ(late.subId, "Adjustment52_02");
    EXPECT_EQ(late.rows.at(0).line.date("PAYDATE"), Date::fromYmd(2025, 12, 25));
}

// A week whose last sheet "99" is taken has no room for the adjustment's
// payment: it is listed as invalid, or refused in words when the sheet was
// added after the list was made, never written under another key.
TEST_F(AdjustmentTest, AWeekWithEverySheetTakenRefusesTheAdjustment) {
    // The lines are gathered while week 23 still has room, and sheet 99 is added afterwards, so
    // PrepareAdjustmentPayments works on a list made before that sheet existed.
    std::vector<SubmissionLine> lines;
    for (const GatheredAdjustment& a : GatherAdjustments(db(), kJune, 0).rows) {
        EXPECT_FALSE(a.invalid) << a.reason;
        lines.push_back(a.line);
    }
    AddRow("WEEKLY", {{"EMPNO", 1}, {"WEEKNO", 23}, {"PayNdx", "99"}});
    const std::string refusal =
        "Employee 1 already has 99 sheets in week 23; no further sheet can be added for the "
        "adjustment.";
    const AdjustmentItems items = GatherAdjustments(db(), kJune, 0);
    ASSERT_EQ(items.rows.size(), 1u);
    EXPECT_TRUE(items.rows[0].invalid);
    EXPECT_EQ(items.rows[0].reason, refusal);
    // The refusal must come as a std::runtime_error with the same words as the gatherer's reason;
    // reaching ADD_FAILURE means the payment was written.
    try {
        PrepareAdjustmentPayments(db(), lines, "AdjJun2025", "Adjustment23_01");
        ADD_FAILURE() << "the adjustment was written";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), refusal);
    }
    // LastPSN stays 22 and PAYMENT stays empty, so the refusal leaves nothing of the adjustment
    // behind.
    EXPECT_EQ(employee().getInt("LastPSN"), 22);
    auto payments = db().cursor("PAYMENT");
    EXPECT_FALSE(payments.first()) << "no payment written";
}

// Employee 9 has an adjustment but no EMPLOYEE row, so it is reported in missingEmployees rather
// than listed. Employee 2 is listed second, after employee 1, but is invalid because EXT_PRSI is
// "Y" and no exempt reason is given.
TEST_F(AdjustmentTest, InvalidAndMissingEmployees) {
    AddRow("EMPLOYEE", {{"EMPNO", 2},
                        {"FNAME", "Aoife"},
                        {"LNAME", "Walsh"},
                        {"RSINO", "2548936K"},
                        {"EMPL_ID", "1"},
                        {"PAYPERIOD", "W"},
                        {"TAXBASIS", "W"},
                        {"EXT_PRSI", "Y"}});
    AddRow("SUBADJ", {{"EMPNO", 2}, {"COMPLETE", "N"}, {"GROSS_PAY", Money::fromCents(100)}});
    AddRow("SUBADJ", {{"EMPNO", 9}, {"COMPLETE", "N"}, {"GROSS_PAY", Money::fromCents(100)}});
    const AdjustmentItems items = GatherAdjustments(db(), kJune, 0);
    EXPECT_EQ(items.missingEmployees, std::vector<int>{9});
    ASSERT_EQ(items.rows.size(), 2u);
    EXPECT_EQ(items.invalidCount(), 1);
    EXPECT_EQ(items.rows[1].reason, "PRSI Exempt; Exempt Reason blank");
}

TEST_F(AdjustmentTest, AcceptedAdjustmentClosesAndAddsToTheYear) {
    // prepare writes the payment and marks the adjustment "H"; while it is in that state,
    // GatherSubmissionItems offers it neither as an ordinary payment nor as an adjustment.
    std::vector<SubmissionLine> lines = prepare();
    ASSERT_EQ(lines.size(), 1u);
    // In flight: never an ordinary payment, not offered again.
    SubmissionItems gathered = GatherSubmissionItems(db(), kJune);
    EXPECT_TRUE(gathered.payments.empty());
    EXPECT_TRUE(gathered.adjustments.rows.empty());
    EXPECT_EQ(adjustment().getString("COMPLETE"), "H");

    // The line item ID set on the line is what the adjustment row is expected to keep once the
    // submission is accepted.
    lines[0].set("LineItemID", std::string("TV10610093000001"));
    const SubmissionHeader header{"AdjJun2025", "Adjustment23_01", "9001234H",
                                  "",           "Demo Ltd",        DateTime{kJune, 36000}};
    HoldSubmission(db(), header, lines);
    EXPECT_EQ(ReleaseUnsentAdjustments(db()), 0);  // held: left alone
    // An acknowledged reply records the held submission as complete, which closes the adjustment
    // and adds it to the employee's year.
    const RecordedSubmission r =
        RecordAcceptedSubmission(db(), header, {"ACKNOWLEDGED", "1", "", {}}, lines, {});
    EXPECT_TRUE(r.complete());

    auto adj = adjustment();
    EXPECT_EQ(adj.getString("COMPLETE"), "Y");
    EXPECT_EQ(adj.getString("LineItemID"), "TV10610093000001");
    auto e = employee();
    // CUMPAY goes from 22000.00 to 23500.00 by adding the 1500.00 gross, CumNetTxlPay takes the
    // 1400.00 taxable gross, and CUMEERSI goes from 902.00 to 963.50 by adding 61.50.
    EXPECT_EQ(e.getMoney("CUMPAY"), Money::fromCents(2350000));
    EXPECT_EQ(e.getMoney("CumNetTxlPay"), Money::fromCents(140000));
    EXPECT_EQ(e.getMoney("CUMEERSI"), Money::fromCents(96350));
    // The adjustment of week 23 pays no week: the last week paid stays 22.
    EXPECT_EQ(e.getInt("LASTPROC"), 22);
    EXPECT_EQ(e.getInt("LastPSN"), 23);
    // Insurable weeks gain both classes' 13 weeks; A1 goes from 22 to 32 by adding its 10, and S1
    // gets a new row holding 3.
    EXPECT_EQ(e.getInt("INSWEEKS"), 22 + 13);
    EXPECT_EQ(classWeeks("A1"), 32);
    EXPECT_EQ(classWeeks("S1"), 3);
    auto pay = db().cursor("PAYMENT");
    ASSERT_TRUE(pay.first());
    // The accepted adjustment's payment keeps SubmitCfm "P" with the note "Adjustment Submission",
    // and the loop below expects an audit row for it.
    EXPECT_EQ(pay.getString("SubmitCfm"), "P");
    EXPECT_EQ(pay.getString("PS_Note"), "Adjustment Submission");
    auto log = db().cursor("TRANSLOG");
    bool audited = false;
    for (bool ok = log.first(); ok; ok = log.next())
        audited |= log.getString("AUDDET1") == "Adjustment Payment Submitted";
    EXPECT_TRUE(audited);
}

TEST_F(AdjustmentTest, UnsentAdjustmentIsOfferedAgain) {
    // A refusal, a failure before the request left, or a stop of the
    // program between writing the payments and holding them.
    prepare();
    EXPECT_EQ(db().cursor("PAYMENT").count(), 1u);
    // With no HoldSubmission, releasing removes the one written payment, reopens the adjustment as
    // "N" and leaves INSWEEKS at 22, so the next gather lists the adjustment again.
    EXPECT_EQ(ReleaseUnsentAdjustments(db()), 1);
    EXPECT_EQ(db().cursor("PAYMENT").count(), 0u);
    EXPECT_EQ(adjustment().getString("COMPLETE"), "N");
    EXPECT_EQ(employee().getInt("INSWEEKS"), 22);
    EXPECT_EQ(GatherAdjustments(db(), kJune, 0).rows.size(), 1u);
}

// An adjustment's payment is no pay run: the processing form of its week
// offers nothing to calculate, and a run of the week marks nothing.
TEST(AdjustmentPayment, IsNothingToCalculateAndMarksNoPeriod) {
    // Fixes the clock on kJune, so the entry form, the gatherer and the processing form all work
    // on the same day.
    ScopedClock clock(DateTime{kJune, 10 * 3600});
    tvtest::DemoPayRun demo;
    ScriptedPrompter prompter{[](const std::string&) {}};
    ScopedPrompter scope(prompter);
    // Enters a gross of 150 for employee 1 through the entry form, moving to that employee's
    // record number before editing; Ok answers the prompt that appears during save.
    AdjustmentEntry entry(demo.db(), prompter);
    entry.load();
    for (int r = 0; r < entry.rowCount(); ++r)
        if (std::get<std::int64_t>(entry.rows().value(r, "EMPNO")) == 1)
            entry.moveTo(entry.rows().recordNumber(r));
    ASSERT_TRUE(entry.edit());
    entry.setAmount("GROSS_PAY", Money::fromEuros(150));
    prompter.answer(PromptButton::Ok);
    entry.save();
    const AdjustmentItems items = GatherAdjustments(demo.db(), kJune, 0);
    ASSERT_EQ(items.rows.size(), 1u);
    std::vector<SubmissionLine> lines{items.rows[0].line};
    PrepareAdjustmentPayments(demo.db(), lines, items.runRef, items.subId);
    ASSERT_EQ(demo.count("PAYMENT"), 1);

    // Renders each tax-calendar row as three characters, one each for the week, fortnight and
    // month update flags, so a change to any flag shows up as a different string.
    const auto marks = [&] {
        std::string text;
        auto cal = demo.db().cursor("TAXCAL");
        for (bool ok = cal.first(); ok; ok = cal.next())
            text += std::string(cal.getBool("WEEK_UPD") ? "W" : "-") +
                    (cal.getBool("FN_UPDATE") ? "F" : "-") +
                    (cal.getBool("MTH_UPDATE") ? "M" : "-");
        return text;
    };
    const std::string before = marks();
    // Builds the pay run for the week the adjustment line was gathered under, in June.
    const PayRun week{0, static_cast<int>(lines[0].integer("WEEKNO")), kJune.month(), kJune};
    ProcessingController form(demo.db(), week, prompter);
    form.loadTimeSheets();
    // The processing form finds nothing to calculate in that week, ProcessPayPeriod processes no
    // sheets, and the calendar's update flags are left as they were.
    EXPECT_FALSE(form.canCalculate());
    EXPECT_EQ(ProcessPayPeriod(demo.db(), week).sheets.size(), 0u);
    EXPECT_EQ(marks(), before);
}

}  // namespace
