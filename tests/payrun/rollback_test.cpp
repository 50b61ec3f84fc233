// Rolling processed pay back in the demonstration company: a week processed
// and rolled back leaves every business field of every table as before the
// week, and processing it again gives the same payments; submitted items
// are marked for the next submission and items not on the service settled;
// the dialog's questions come before anything is written.
#include "payrun/rollback.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "company/rebuild_cumulatives.h"
#include "company/submission_state.h"
#include "payrun/period_processing.h"
#include "payrun/rollback_controller.h"
#include "period_processing_fixture.h"
#include "platform/prompts.h"
#include "rollback_snapshot.h"

using namespace tv;
using tvtest::Key;

namespace {

const Date kFirstPayDate = Date::fromYmd(2025, 1, 3);

// Fixture over a demonstration company whose helpers enter time sheets, process whole weeks and
// read back employees, the tax calendar and submission lines, so each test can go from an empty
// year to processed pay in a few calls.
class Rollback : public ::testing::Test {
protected:
    // Sheet "01" for employees 1 and 4; employee 1 is paid 810 in week 2 and 780 in every other
    // week, so week 2's figures differ from week 1's.
    void enterWeek(int week) {
        demo_.addSheet(week, 1, "01", {{"Basic Pay", "1", week == 2 ? "810" : "780"}});
        demo_.addSheet(week, 4, "01", {{"Basic Pay", "1", "620"}});
    }
    // The pay date of week n is kFirstPayDate plus 7(n - 1) days, e.g. 10 January 2025 for week 2;
    // both sheets from enterWeek must be processed. A failed ASSERT here returns only from this
    // helper, and the test carries on.
    void process(int week) {
        ASSERT_EQ(ProcessPayPeriod(db(), PayRun{0, week, 1, kFirstPayDate.addDays(7 * (week - 1))})
                      .processedCount(),
                  2);
    }
    xbase::Database& db() { return demo_.db(); }
    // Seeks the employee on TAG1 with a numeric key; a miss is recorded as a non-fatal failure and
    // the cursor is still returned.
    xbase::Cursor employee(int empNo) {
        auto e = db().cursor("EMPLOYEE");
        e.setTag("TAG1");
        EXPECT_TRUE(e.seek(double(empNo)));
        return e;
    }
    // A linear scan of TAXCAL for the week's row; a week missing from the calendar reads as not
    // processed.
    bool weekProcessed(int week) {
        auto cal = db().cursor("TAXCAL");
        for (bool ok = cal.first(); ok; ok = cal.next())
            if (cal.getInt("WEEKNO") == week) return cal.getBool("WEEK_UPD");
        return false;
    }
    // In one action, adds a submission line with the given status and points the employee's week
    // payment on sheet "01" at it; the line starts with a blank ROSAction and ROSDone set, so any
    // action found later was written by the rollback.
    void addLine(const char* id, const char* submitCfm, int week, int empNo) {
        tvtest::InAction([&] {
            tvtest::AddRowInOpenAction("PRSLines", {{"LineItemID", id},
                                                    {"SubmitCfm", submitCfm},
                                                    {"EMPNO", empNo},
                                                    {"WEEKNO", week},
                                                    {"PayNdx", "01"},
                                                    {"ROSAction", ""},
                                                    {"ROSDone", true}});
            auto pay = demo_.row("PAYMENT", "TAG4", Key(week, empNo, "01"));
            pay.edit();
            pay.setString("LineItemID", id);
            pay.setString("SubmitCfm", submitCfm);
            pay.post();
        });
    }
    // The Tag2 key is the id space-padded to 20 characters; getRaw returns the stored bytes, so
    // logical fields read "T" or "F", and "?" means no such line.
    std::string line(const char* id, const char* field) {
        auto c = db().cursor("PRSLines");
        c.setTag("Tag2");
        std::string key = id;
        key.resize(20, ' ');
        return c.seek(key) ? c.getRaw(field) : "?";
    }

    tvtest::DemoPayRun demo_;
};

// The baseline is taken after week 1, so rolling week 2 back must return to it; requiring 30 or
// more tables keeps the comparison about the whole company rather than a few files.
TEST_F(Rollback, AWeekRolledBackLeavesEveryTableAsBeforeAndProcessesTheSameAgain) {
    enterWeek(1);
    process(1);
    const tvtest::TableSnapshot before = tvtest::TakeSnapshot(db(), demo_.folder());
    ASSERT_EQ(before.at("PAYMENT").rows.size(), 2u);
    ASSERT_GE(before.size(), 30u) << "every table of the company";
    enterWeek(2);
    process(2);
    const auto firstRun = tvtest::TakeSnapshot(db(), demo_.folder());
    ASSERT_TRUE(weekProcessed(2));

    // Employee 1 alone: week 2 stays processed while employee 4 has a payment.
    ASSERT_TRUE(RollbackEmployeePay(db(), 1, 2, "D"));
    EXPECT_TRUE(weekProcessed(2));
    // Employee 1's cumulative net taxable pay must equal the to-date figure on the week 1 payment,
    // i.e. the totals are wound back to week 1.
    EXPECT_EQ(employee(1).getMoney("CumNetTxlPay"),
              demo_.row("PAYMENT", "TAG4", Key(1, 1, "01")).getMoney("NetTxlPayTD"))
        << "the next week's tax reads the totals without a rebuild";
    ASSERT_TRUE(RollbackEmployeePay(db(), 4, 2, "D"));
    EXPECT_FALSE(weekProcessed(2));
    // A second rollback of the same employee and week finds no payment and returns false.
    EXPECT_FALSE(RollbackEmployeePay(db(), 4, 2, "D")) << "nothing left to roll back";

    // All as before but the payslip counters: the numbers of the
    // rolled-back payslips stay taken, never to be given twice.
    const std::vector<std::string> counters = {"EMPLOYEE #1 LASTPSN:   1 |   2",
                                               "EMPLOYEE #4 LASTPSN:   1 |   2"};
    // Values are the raw stored field bytes, hence the padding spaces in "  1 |   2".
    EXPECT_EQ(tvtest::SnapshotDifferences(before, tvtest::TakeSnapshot(db(), demo_.folder())),
              counters);
    // The rebuild the main window runs next finds nothing to change.
    ASSERT_TRUE(RebuildCumulativesSilent(db(), tv::CurrentPrompter()));
    EXPECT_EQ(tvtest::SnapshotDifferences(before, tvtest::TakeSnapshot(db(), demo_.folder())),
              counters);

    // Processed again, week 2 is paid the same under new payslip numbers.
    enterWeek(2);
    process(2);
    // PAYMENT rows 1 and 2 are week 1's, so rows 3 and 4 are week 2's; only the payslip numbers
    // may differ from the first run, which means every amount came out the same.
    EXPECT_EQ(tvtest::SnapshotDifferences(firstRun, tvtest::TakeSnapshot(db(), demo_.folder())),
              (std::vector<std::string>{
                  "EMPLOYEE #1 LASTPSN:   2 |   3", "EMPLOYEE #4 LASTPSN:   2 |   3",
                  "PAYMENT #3 PSEQNUM:   2 |   3", "PAYMENT #4 PSEQNUM:   2 |   3"}));

    // TRANSLOG is left out of snapshots, so the audit rows are checked here: two rollbacks give
    // four rows, and only the payment rows (type "P") carry the week number.
    int audited = 0;
    auto log = db().cursor("TRANSLOG");
    for (bool ok = log.first(); ok; ok = log.next()) {
        if (log.getString("AudAction") != "RollBack") continue;
        ++audited;
        EXPECT_EQ(log.getString("AudDet1"), "Rolled back to before week 2");
        if (log.getString("AudType") == "P") {
            EXPECT_EQ(log.getInt("WEEKNO"), 2);
        }
    }
    EXPECT_EQ(audited, 4) << "one row per payment and one per employee";
}

// A pension, a PRSA and an expense paid with the week: its deduction
// lines, PRSA row and expense item go with it, and the expense item already
// reported to the service is marked for deletion there.
TEST_F(Rollback, DeductionsPrsaAndExpensesOfTheWeekGoWithIt) {
    // Employee 1 gets a pension of 40, PRSA contributions of 25 and 10 and PRSA details, all in
    // one action, so week 2 produces deduction lines and a PRSA row.
    tvtest::InAction([&] {
        auto ded = db().cursor("DEDUCTION");
        ded.setTag("TAG1");
        ASSERT_TRUE(ded.seek(1.0));
        ded.edit();
        ded.setBool("PENACTIVE", true);
        ded.setBool("PENNOTAX", true);
        ded.setMoney("PENSION", tvtest::Euro("40"));
        ded.setString("PENDESC", "Pension");
        ded.setBool("PRSA_ACTIV", true);
        ded.setMoney("PRSAEE", tvtest::Euro("25"));
        ded.setMoney("PRSAER", tvtest::Euro("10"));
        ded.post();
        auto emp = employee(1);
        emp.edit();
        emp.setString("PRSACERTTP", "1");
        emp.setMoney("ANNSALARY", tvtest::Euro("40560"));
        emp.setString("PRSASCHEME", "SCH1");
        emp.post();
    });
    demo_.addExpenseRate("Remote Work", "0009", "0200");
    enterWeek(1);
    process(1);
    // The baseline precedes week 2's sheets, one of which carries 3 units of the Remote Work
    // expense.
    const tvtest::TableSnapshot before = tvtest::TakeSnapshot(db(), demo_.folder());
    demo_.addSheet(2, 1, "01", {{"Basic Pay", "1", "780"}, {"Remote Work", "3", "9.60"}});
    demo_.addSheet(2, 4, "01", {{"Basic Pay", "1", "620"}});
    process(2);
    // Week 2 must leave one expense item and more deduction and PRSA rows than the baseline, or
    // the rollback would have nothing of these to remove.
    ASSERT_EQ(demo_.count("EXPBENEFIT"), 1);
    ASSERT_GT(demo_.count("PAYDED"), before.at("PAYDED").rows.size());
    ASSERT_GT(demo_.count("PRSAINFO"), before.at("PRSAINFO").rows.size());
    // The expense item is marked as reported under E2 with status "P", with a matching EBSLines
    // row, so the rollback must flag it for deletion on the service.
    tvtest::InAction([&] {
        auto item = db().cursor("EXPBENEFIT");
        ASSERT_TRUE(item.first());
        item.edit();
        item.setString("LineItemID", "E2");
        item.setString("SubmitCfm", "P");
        item.post();
        tvtest::AddRowInOpenAction("EBSLines",
                                   {{"LineItemID", "E2"}, {"SubmitCfm", "P"}, {"ROSDone", true}});
    });

    ASSERT_TRUE(RollbackEmployeePay(db(), 1, 2, "D"));
    ASSERT_TRUE(RollbackEmployeePay(db(), 4, 2, "D"));
    // Snapshot names are upper case; EBSLINES is left out because its row did not exist in the
    // baseline and is expected to change, which the checks on ROSAction and ROSDone below cover.
    std::vector<std::string> differences;
    for (const std::string& d :
         tvtest::SnapshotDifferences(before, tvtest::TakeSnapshot(db(), demo_.folder())))
        if (!d.starts_with("EBSLINES")) differences.push_back(d);
    EXPECT_EQ(differences, (std::vector<std::string>{"EMPLOYEE #1 LASTPSN:   1 |   2",
                                                     "EMPLOYEE #4 LASTPSN:   1 |   2"}))
        << "all as before but the payslip numbers, which stay taken";
    auto ebs = db().cursor("EBSLines");
    ASSERT_TRUE(ebs.first());
    EXPECT_EQ(ebs.getString("ROSAction"), "D");
    EXPECT_FALSE(ebs.getBool("ROSDone"));
}

// Rolling employee 1 back to before week 1 takes week 2 as well: no payment, class history or
// weekly row of employee 1 may remain, and every cumulative, LASTPROC and INSWEEKS return to zero.
TEST_F(Rollback, RollingBackTheFirstPaymentClearsTheEmployee) {
    enterWeek(1);
    process(1);
    enterWeek(2);
    process(2);
    ASSERT_TRUE(RollbackEmployeePay(db(), 1, 1, "D"));
    auto e = employee(1);
    for (const char* field : {"CumNonGP", "CumNetTxlPay", "CumTaxable", "CUMPAY", "CUMTAX",
                              "CUMUSCPaid", "CUMGSLEVY", "CUMRSI"})
        EXPECT_TRUE(e.getMoney(field).isZero()) << field;
    EXPECT_EQ(e.getInt("LASTPROC"), 0);
    EXPECT_EQ(e.getInt("INSWEEKS"), 0);
    auto hist = db().cursor("CLASSHIST");
    for (bool ok = hist.first(); ok; ok = hist.next()) EXPECT_NE(hist.getInt("EMPNO"), 1);
    auto pay = db().cursor("PAYMENT");
    for (bool ok = pay.first(); ok; ok = pay.next()) EXPECT_NE(pay.getInt("EMPNO"), 1);
    auto weekly = db().cursor("WEEKLY");
    for (bool ok = weekly.first(); ok; ok = weekly.next()) EXPECT_NE(weekly.getInt("EMPNO"), 1);
    EXPECT_TRUE(weekProcessed(1)) << "employee 4 is still paid in week 1";
}

// Mend: a rolled-back payment's item that is not on the service (never
// confirmed, reported invalid) is settled; before, it stayed with nothing
// to do and no payment, counted as an orphan line.
TEST_F(Rollback, SubmittedItemsAreMarkedAndOthersSettled) {
    // L1 is week 1 never confirmed ("N"), L2 week 2 submitted ("P"), L4 employee 4's week 2
    // reported invalid ("I"); employee 1 to before week 1 reaches L1 and L2, employee 4 to before
    // week 2 reaches L4.
    enterWeek(1);
    process(1);
    enterWeek(2);
    process(2);
    addLine("L1", "N", 1, 1);
    addLine("L2", "P", 2, 1);
    addLine("L4", "I", 2, 4);
    ASSERT_TRUE(RollbackEmployeePay(db(), 1, 1, "R"));
    ASSERT_TRUE(RollbackEmployeePay(db(), 4, 2, "R"));
    // Only the submitted line takes the requested action "R" and stays to be done; the other two
    // are marked "D" and done at once.
    EXPECT_EQ(line("L2", "ROSAction"), "R");
    EXPECT_EQ(line("L2", "ROSDone"), "F");
    for (const char* settled : {"L1", "L4"}) {
        EXPECT_EQ(line(settled, "ROSAction"), "D") << settled;
        EXPECT_EQ(line(settled, "ROSDone"), "T") << settled;
    }
    EXPECT_EQ(line("L4", "SubmitCfm"), "I") << "what the service said is kept";
    // Both rollbacks are counted as pending under "W" and one under "N", while no deletion and no
    // orphan line is left.
    EXPECT_EQ(PendingRollbacks(db(), "W"), 2);
    EXPECT_EQ(PendingRollbacks(db(), "N"), 1);
    EXPECT_EQ(CountPendingDeletions(db()), 0);
    EXPECT_EQ(CountOrphanSubmissionLines(db()), 0);
}

// scope_ is declared after prompts_, so it is built after the prompter it refers to and destroyed
// before it; any prompt without a scripted answer fails the test.
class RollbackDialog : public Rollback {
protected:
    // Selects employee 1's row by scanning the list; if employee 1 is not listed, nothing is
    // selected. The default chooser is empty.
    RollbackController controller(RollbackActionChooser choose = {}) {
        RollbackController c(db(), prompts_, std::move(choose));
        for (int row = 0; row < static_cast<int>(c.employees().size()); ++row)
            if (c.employees()[static_cast<std::size_t>(row)].empNo == 1) c.selectEmployee(row);
        return c;
    }
    ScriptedPrompter prompts_{[](const std::string& failure) { ADD_FAILURE() << failure; }};
    ScopedPrompter scope_{prompts_};
};

TEST_F(RollbackDialog, UnsubmittedPayIsRolledBackWithoutTheReplaceOrDeleteQuestion) {
    enterWeek(1);
    process(1);
    enterWeek(2);
    process(2);
    int chooserShown = 0;
    // The chooser would refuse with "X", but it must never be called because no line of employee 1
    // was submitted.
    RollbackController c = controller([&](int) {
        ++chooserShown;
        return std::string("X");
    });
    ASSERT_EQ(c.payments().size(), 2u);
    EXPECT_EQ(c.currentPayment(), 1) << "the last payment is selected";
    EXPECT_EQ(c.payments()[1].payFreq, "Week");
    EXPECT_EQ(c.payments()[1].month, "Jan");
    // Choosing week 1's payment marks rows 0 and 1, since rolling back to a payment also takes
    // every later one.
    c.selectPayment(0);
    EXPECT_EQ(c.rolledBackRows(), (std::vector<int>{0, 1}));
    c.selectPayment(1);

    // Two employees over two weeks make four payments; answering No to the question must leave all
    // of them.
    prompts_.answer(PromptButton::No);
    EXPECT_FALSE(c.rollback());
    EXPECT_EQ(db().cursor("PAYMENT").count(), 4u) << "No changes nothing";

    prompts_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    EXPECT_TRUE(c.rollback());
    EXPECT_TRUE(c.rolledBack());
    EXPECT_EQ(chooserShown, 0);
    // The question appears twice, once for the refused attempt and once for the accepted one, then
    // the completion notice.
    EXPECT_EQ(prompts_.shownTexts(),
              (std::vector<std::string>{RollbackQuestion("Seán Ó Súilleabháin", 2),
                                        RollbackQuestion("Seán Ó Súilleabháin", 2),
                                        "Payroll data rolled back to before week 2 for "
                                        "Seán Ó Súilleabháin"}));
    EXPECT_EQ(prompts_.shown().back().caption, "Rollback Complete");
    EXPECT_EQ(prompts_.shown().back().icon, PromptIcon::Warning);
    // Only week 1's payment of employee 1 remains, three payments in all.
    EXPECT_EQ(c.payments().size(), 1u);
    EXPECT_EQ(db().cursor("PAYMENT").count(), 3u);
}

TEST_F(RollbackDialog, ASubmittedPayslipAsksReplaceOrDeleteAndCancelChangesNothing) {
    enterWeek(1);
    process(1);
    addLine("L1", "P", 1, 1);
    std::vector<int> counts;
    std::string answer = "X";
    // The chooser records its argument; with "X" the rollback is refused before any prompt is
    // shown, so the choice comes before the confirmation question.
    RollbackController c = controller([&](int n) {
        counts.push_back(n);
        return answer;
    });
    EXPECT_FALSE(c.rollback());
    EXPECT_EQ(db().cursor("PAYMENT").count(), 2u);
    EXPECT_TRUE(prompts_.shown().empty());

    answer = "R";
    prompts_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    EXPECT_TRUE(c.rollback());
    // The chooser was called once for each attempt, with 1 both times.
    EXPECT_EQ(counts, (std::vector<int>{1, 1}));
    EXPECT_EQ(line("L1", "ROSAction"), "R");
}

TEST_F(RollbackDialog, AMissingSubmissionRecordStopsBeforeAnythingChanges) {
    enterWeek(1);
    process(1);
    addLine("L1", "P", 1, 1);
    // The submission line L1 is deleted while the payment still names it, and a PRSA row for
    // employee 1 in week 1 is added.
    tvtest::InAction([&] {
        auto lines = db().cursor("PRSLines");
        ASSERT_TRUE(lines.first());
        lines.deleteRecord();
    });
    tvtest::InAction([&] {
        tvtest::AddRowInOpenAction("PRSAINFO", {{"EMPNO", 1}, {"WEEKNO", 1}});
    });
    RollbackController c = controller([](int) { return std::string("D"); });
    prompts_.answer(PromptButton::Ok).answer(PromptButton::Ok);
    EXPECT_FALSE(c.rollback());
    // The PRSA warning comes first, then the integrity message naming L1; the rollback stops with
    // both payments left.
    ASSERT_EQ(prompts_.shown().size(), 2u);
    EXPECT_EQ(prompts_.shown()[0].text, kPrsaRollbackWarning);
    EXPECT_EQ(prompts_.shown()[1].caption, kRollbackIntegrityCaption);
    EXPECT_EQ(prompts_.shown()[1].text,
              "Submission record L1 not found.\r\nPlease exit this company and re-open.\r\nIf "
              "you get this message again please contact Tallyvane Support.");
    EXPECT_EQ(db().cursor("PAYMENT").count(), 2u);
}

}  // namespace
