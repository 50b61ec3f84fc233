/*
 * Checks the queries that report a company's submission state: payments and expense rows awaiting
 * submission or overdue, pending deletions and roll-backs among the submission lines, orphan
 * lines, the held submission run and its purge, and the date of the last live submission. Each
 * test starts from an empty CompanyFixture and adds rows with the helpers, which write straight
 * into PAYMENT, EMPLOYEE, PRSLines and the holding tables through AddRow. The queries are then
 * asked through the session's payroll data. Several tests add more rows and ask again, so each
 * answer reflects the tables as they stand at the call.
 */
#include "company/submission_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <variant>

#include "common/company_fixture.h"
#include "platform/values/clock.h"
#include "platform/xbase/xbase.h"

using tv::Date;

namespace {

using tvtest::AddRow;

// Adds a bare EMPLOYEE row; the payment and expense tests use it to tell employees still on file
// from deleted ones, whose rows carry an EMPNO with no EMPLOYEE row.
void AddEmployee(int empNo) {
    AddRow("EMPLOYEE", {{"EMPNO", empNo}});
}

// The defaults describe a submitted payment with an empty LineItemID, so each call only spells out
// the fields its case turns on.
void AddPayment(int empNo, int week, const char* payNdx, const char* submitCfm = "Y",
                Date payDate = Date::fromYmd(2025, 1, 3), const char* lineItemId = "") {
    AddRow("PAYMENT", {{"EMPNO", empNo},
                       {"WEEKNO", week},
                       {"PayNdx", payNdx},
                       {"SubmitCfm", submitCfm},
                       {"PAYDATE", payDate},
                       {"LineItemID", lineItemId}});
}

// ROSAction R marks a roll-back and D a deletion, ROSDone whether it was carried out, SubmitCfm
// the line's own submission state, and PR_SubID the header or held submission the line belongs to.
void AddLine(int empNo, int week, const char* payNdx, const char* action, bool done,
             const char* submitCfm = "Y", const char* lineItemId = "", const char* subId = "") {
    AddRow("PRSLines", {{"EMPNO", empNo},
                        {"WEEKNO", week},
                        {"PayNdx", payNdx},
                        {"ROSAction", action},
                        {"ROSDone", done},
                        {"SubmitCfm", submitCfm},
                        {"LineItemID", lineItemId},
                        {"PR_SubID", subId}});
}

// Goes through the session's Data() object rather than the PayrollData() handle the queries get;
// the purge test uses it to see how many rows the holding tables keep.
std::uint32_t Count(std::string_view table) {
    return tvtest::Session().Data().PayrollData().cursor(table).count();
}

// A fixed day keeps the overdue cases independent of when the tests run; only
// OverdueMeansDatedTodayOrEarlier uses the real clock.
const Date kToday = Date::fromYmd(2025, 6, 13);

}  // namespace

// With no rows the counts are 0, PendingRollbacks in W form gives 99, the held run reference is
// empty and LastLiveSubmissionDate gives a fixed default date; later tests compare against these
// values.
TEST(SubmissionState, EmptyCompanyGivesTheNeutralAnswers) {
    tvtest::CompanyFixture company;
    EXPECT_EQ(tv::CountUnsubmittedPayments(tvtest::Session().PayrollData()), 0);
    EXPECT_EQ(tv::CountOverduePayments(tvtest::Session().PayrollData()), 0);
    EXPECT_EQ(tv::CountPendingDeletions(tvtest::Session().PayrollData()), 0);
    EXPECT_EQ(tv::PendingRollbacks(tvtest::Session().PayrollData(), "W"), 99);
    EXPECT_EQ(tv::PendingRollbacks(tvtest::Session().PayrollData(), "N"), 0);
    EXPECT_EQ(tv::CountOrphanSubmissionLines(tvtest::Session().PayrollData()), 0);
    EXPECT_EQ(tv::GetHeldRunRef(tvtest::Session().PayrollData()), "");
    EXPECT_EQ(tv::LastLiveSubmissionDate(tvtest::Session().PayrollData()),
              Date::fromYmd(2024, 11, 1));
    EXPECT_EQ(tv::CountOverdueExpenses(tvtest::Session().PayrollData(), false), 0);
    EXPECT_EQ(tv::CountUnsubmittedExpenses(tvtest::Session().PayrollData(), false), 0);
    EXPECT_EQ(tv::CountPendingExpenseDeletions(tvtest::Session().PayrollData(), false), 0);
}

TEST(SubmissionState, RollbackPendingUntilItsExactSheetIsReentered) {
    tvtest::CompanyFixture company;
    AddLine(1, 12, "01", "R", false);  // payment gone: pending
    AddLine(2, 5, "01", "R", false);   // payment re-entered below
    AddPayment(2, 5, "01");
    AddLine(3, 3, "01", "R", true);   // carried out already
    AddLine(4, 2, "01", "D", false);  // a deletion, not a roll-back
    AddLine(5, 0, "01", "R", false);  // counted, but week 0 is no week
    // Matching uses employee, week and PayNdx together: sheet 02 of the same week does not clear
    // the roll-back of sheet 01.
    AddPayment(1, 12, "02");          // another sheet of the same week

    // Only employee 1's week 12 and employee 5's week 0 stay pending, since employee 2's sheet is
    // back, employee 3's roll-back is done and employee 4's line is a deletion. N counts both (2),
    // W reports week 12 and passes over week 0, and an empty form answers like N.
    EXPECT_EQ(tv::PendingRollbacks(tvtest::Session().PayrollData(), "W"),
              12);  // so week 13 is refused
    EXPECT_EQ(tv::PendingRollbacks(tvtest::Session().PayrollData(), "N"), 2);
    EXPECT_EQ(tv::PendingRollbacks(tvtest::Session().PayrollData(), ""), 2);

    // Re-entering sheet 01 clears week 12; only the week 0 line is left, so W falls back to 99
    // while N still counts 1.
    AddPayment(1, 12, "01");
    EXPECT_EQ(tv::PendingRollbacks(tvtest::Session().PayrollData(), "W"), 99);
    EXPECT_EQ(tv::PendingRollbacks(tvtest::Session().PayrollData(), "N"), 1);
}

TEST(SubmissionState, UnsubmittedAndOverduePayments) {
    tvtest::CompanyFixture company;
    AddEmployee(1);
    AddPayment(1, 23, "01", "N", kToday);               // overdue: today
    AddPayment(1, 24, "01", "N", kToday.addDays(1));    // not yet due
    AddPayment(9, 22, "01", "N", kToday.addDays(-7));   // employee deleted
    AddPayment(1, 21, "01", "Y", kToday.addDays(-14));  // submitted
    AddPayment(1, 20, "01", "X", kToday.addDays(-21));  // nothing to report

    // Unsubmitted takes only N rows of employees on file: weeks 23 and 24 give 2. Overdue takes N
    // rows dated on or before the given day, whatever the employee: weeks 23 and 22 against
    // kToday, only week 22 against the day before. SubmitCfm X counts in neither.
    EXPECT_EQ(tv::CountUnsubmittedPayments(tvtest::Session().PayrollData()), 2);
    EXPECT_EQ(tv::CountOverduePayments(tvtest::Session().PayrollData(), kToday), 2);
    EXPECT_EQ(tv::CountOverduePayments(tvtest::Session().PayrollData(), kToday.addDays(-1)), 1);
}

TEST(SubmissionState, OverdueMeansDatedTodayOrEarlier) {
    tvtest::CompanyFixture company;
    AddPayment(1, 1, "01", "N", tv::ClockToday());
    AddPayment(1, 2, "01", "N", tv::ClockToday().addDays(1));
    // Without a date argument the count is measured against ClockToday(), so today's payment
    // counts and tomorrow's does not.
    EXPECT_EQ(tv::CountOverduePayments(tvtest::Session().PayrollData()), 1);
}

TEST(SubmissionState, ExpensesOfDeletedEmployeesAreOverdueButNotUnsubmitted) {
    tvtest::CompanyFixture company;
    AddEmployee(1);
    auto expense = [](int empNo, const char* submitCfm, Date date) {
        AddRow("EXPBENEFIT", {{"EMPNO", empNo}, {"SubmitCfm", submitCfm}, {"EXPAYDATE", date}});
    };
    expense(1, "N", kToday.addDays(-3));
    expense(7, "N", kToday.addDays(-2));  // employee 7 was deleted
    expense(1, "N", kToday);
    expense(1, "N", kToday.addDays(5));   // not yet due
    expense(1, "Y", kToday.addDays(-9));  // submitted

    // Without the flag, overdue takes the three N rows dated up to kToday, deleted employee 7's
    // included, and unsubmitted the three N rows of employee 1, the future one included; with the
    // flag set each count is 1.
    EXPECT_EQ(tv::CountOverdueExpenses(tvtest::Session().PayrollData(), false, kToday), 3);
    EXPECT_EQ(tv::CountOverdueExpenses(tvtest::Session().PayrollData(), true, kToday), 1);
    EXPECT_EQ(tv::CountUnsubmittedExpenses(tvtest::Session().PayrollData(), false), 3);
    EXPECT_EQ(tv::CountUnsubmittedExpenses(tvtest::Session().PayrollData(), true), 1);
}

TEST(SubmissionState, PendingDeletionsCountOnlyDeletionsNotDone) {
    tvtest::CompanyFixture company;
    AddLine(1, 1, "01", "D", false);
    AddLine(1, 2, "01", "D", false);
    AddLine(1, 3, "01", "D", true);
    AddLine(1, 4, "01", "R", false);
    // Only D lines not yet done count: weeks 1 and 2 give 2, and the done deletion and the
    // roll-back add nothing.
    EXPECT_EQ(tv::CountPendingDeletions(tvtest::Session().PayrollData()), 2);

    for (const char* action : {"D", "D", "D", "R", ""})
        AddRow("EBSLines", {{"ROSAction", action}, {"ROSDone", false}});
    AddRow("EBSLines", {{"ROSAction", "D"}, {"ROSDone", true}});
    // EBSLines holds three pending D lines; the R, empty and done lines add nothing, and setting
    // the flag brings the count to 1.
    EXPECT_EQ(tv::CountPendingExpenseDeletions(tvtest::Session().PayrollData(), false), 3);
    EXPECT_EQ(tv::CountPendingExpenseDeletions(tvtest::Session().PayrollData(), true), 1);
}

TEST(SubmissionState, OrphanLinesAreOrdinaryLinesWhosePaymentIsGone) {
    tvtest::CompanyFixture company;
    AddPayment(1, 1, "01", "Y", kToday, "PAY-0001");
    // IDs are compared whole, so PAY-00021 does not answer for the line carrying PAY-0002.
    AddPayment(1, 2, "01", "Y", kToday, "PAY-00021");
    AddLine(1, 1, "01", "", false, "Y", "PAY-0001");   // payment there
    AddLine(1, 2, "01", "", false, "Y", "PAY-0002");   // only a longer ID exists: orphan
    AddLine(1, 3, "01", "R", false, "Y", "PAY-0003");  // roll-back: not an orphan
    AddLine(1, 4, "01", "", false, "Y", "PAY-0004");   // orphan
    // Lines with an empty ROSAction whose LineItemID matches no payment count: PAY-0002 and
    // PAY-0004 make 2, and the roll-back line is passed over.
    EXPECT_EQ(tv::CountOrphanSubmissionLines(tvtest::Session().PayrollData()), 2);

    // An invalid or replaced line is no orphan, and does not hide the
    // orphans written after it; a line marked done is still counted.
    AddLine(1, 5, "01", "", false, "I", "PAY-0005");
    AddLine(1, 6, "01", "", false, "R", "PAY-0006");
    AddLine(1, 7, "01", "", true, "P", "PAY-0007");
    // Of the three lines added only the done P line counts, bringing the total from 2 to 3.
    EXPECT_EQ(tv::CountOrphanSubmissionLines(tvtest::Session().PayrollData()), 3);
}

TEST(SubmissionState, PurgeKeepsOnlyUnfinishedHeldSubmissions) {
    tvtest::CompanyFixture company;
    // Submission S1 was answered: both its lines reached PRSLines.
    AddRow("PRSHHold", {{"PR_SubID", "S1"}, {"PR_RunRef", "RUN-1"}});
    AddRow("PRSLHold", {{"PR_SubID", "S1"}, {"LineItemID", "L1"}});
    AddRow("PRSLHold", {{"PR_SubID", "S1"}, {"LineItemID", "L2"}});
    AddLine(1, 1, "01", "", false, "Y", "L1", "S1");
    AddLine(2, 1, "01", "", false, "Y", "L2", "S1");
    // Submission S2's answer was never stored: one line is missing.
    AddRow("PRSHHold", {{"PR_SubID", "S2"}, {"PR_RunRef", "RUN-2"}});
    AddRow("PRSLHold", {{"PR_SubID", "S2"}, {"LineItemID", "L3"}});
    AddRow("PRSLHold", {{"PR_SubID", "S2"}, {"LineItemID", "L4"}});
    AddLine(3, 1, "01", "", false, "Y", "L3", "S2");

    // Before the purge the first header in the file, S1's, gives the run reference.
    EXPECT_EQ(tv::GetHeldRunRef(tvtest::Session().PayrollData()), "RUN-1");
    tv::PurgeHoldingTables(tvtest::Session().PayrollData());
    EXPECT_EQ(Count("PRSHHold"), 1u);
    // S1's header and both its lines go; of S2's lines only L4, not yet in PRSLines, stays,
    // leaving one header and one line.
    EXPECT_EQ(Count("PRSLHold"), 1u);
    // The purged header stays in the file, marked deleted, before RUN-2.
    EXPECT_EQ(tv::GetHeldRunRef(tvtest::Session().PayrollData()), "RUN-2");

    // Once L4 is in PRSLines S2 is complete too, so the next purge empties both holding tables and
    // no run reference is left.
    AddLine(4, 1, "01", "", false, "Y", "L4", "S2");
    tv::PurgeHoldingTables(tvtest::Session().PayrollData());
    EXPECT_EQ(Count("PRSHHold"), 0u);
    EXPECT_EQ(Count("PRSLHold"), 0u);
    EXPECT_EQ(tv::GetHeldRunRef(tvtest::Session().PayrollData()), "");
}

TEST(SubmissionState, LastLiveSubmissionDateComesFromTheNewestLiveLine) {
    tvtest::CompanyFixture company;
    // A header's SubDate is the date taken for the lines that carry its PR_SubID.
    AddRow("PRSHead", {{"PR_SubID", "S1"}, {"SubDate", Date::fromYmd(2025, 3, 7)}});
    AddRow("PRSHead", {{"PR_SubID", "S2"}, {"SubDate", Date::fromYmd(2025, 3, 14)}});
    AddRow("PRSHead", {{"PR_SubID", "S3"}, {"SubDate", Date::fromYmd(2025, 3, 21)}});
    AddLine(1, 10, "01", "", false, "Y", "L1", "S1");
    AddLine(1, 10, "01", "D", true, "Y", "L1", "S2");  // deleted at the revenue service
    AddLine(1, 11, "01", "", false, "I", "L2", "S3");  // not a live submission
    // S2's line is a deletion already done and S3's is marked I, so S1's is the only live line and
    // its date is the answer.
    EXPECT_EQ(tv::LastLiveSubmissionDate(tvtest::Session().PayrollData()),
              Date::fromYmd(2025, 3, 7));

    AddLine(1, 12, "01", "D", false, "Y", "L3", "S3");  // a deletion not yet done is live
    // The pending deletion makes S3 live, and as the newest header it now gives the date.
    EXPECT_EQ(tv::LastLiveSubmissionDate(tvtest::Session().PayrollData()),
              Date::fromYmd(2025, 3, 21));

    AddLine(1, 13, "01", "", false, "Y", "L4", "S9");  // its header is missing
    // A live line whose PR_SubID has no PRSHead row sends the answer back to the empty company's
    // default date, though live lines with headers exist.
    EXPECT_EQ(tv::LastLiveSubmissionDate(tvtest::Session().PayrollData()),
              Date::fromYmd(2024, 11, 1));
}
