#pragma once
// What revenue-service work is pending for the open company: payments and
// expenses or benefits not yet submitted, those overdue, deletions and
// rolled-back lines waiting for their re-submission, submitted lines whose
// payment has gone, and an unfinished payroll submission left in the
// holding tables.  The main window shows these counts after opening a
// company and before closing it and refuses time sheets or processing for
// a week beyond a pending roll-back; backup and restore use the date of
// the last live submission.
//
// Every routine works on the company database it is given and only reads, except
// PurgeHoldingTables.  None shows a message; table errors reach the caller as xbase::XbaseError.

#include <string>
#include <string_view>

#include "platform/values/date.h"
#include "platform/xbase/xbase.h"

namespace tv {

// PAYMENT rows with SubmitCfm "N" whose employee exists in EMPLOYEE.
int CountUnsubmittedPayments(xbase::Database& db);

// PAYMENT rows with SubmitCfm "N" whose PayDate is not after the current
// moment: dated today or earlier (`today` stands for the current date).
int CountOverduePayments(xbase::Database& db);
int CountOverduePayments(xbase::Database& db, Date today);

// PRSLines rows with ROSAction "D" that are not yet done (ROSDone false).
int CountPendingDeletions(xbase::Database& db);

// Among the PRSLines rows with ROSAction "R" not yet done, those whose
// payment (same employee, week and sheet) is no longer in PAYMENT: for kind
// "W" the lowest non-zero week of them (99 when there is none), for any
// other kind their number.
int PendingRollbacks(xbase::Database& db, std::string_view kind);

// An orphan line: a line the service holds as live (SubmitCfm "P" or "Y")
// with no correction waiting (ROSAction blank) whose payment is gone (no
// PAYMENT row has its LineItemID).  ROSDone plays no part: every line is
// written with it set, and a blank action leaves nothing to be done.  The
// main window's count and the orphan list of the corrections form use
// this one rule.
bool IsOrphanSubmissionLine(std::string_view submitCfm, std::string_view rosAction,
                            bool paymentExists);

// PRSLines rows that are orphan lines: payments deleted outside a
// roll-back, whose payslips the service still holds.
int CountOrphanSubmissionLines(xbase::Database& db);

// PR_RunRef of the first PRSHHold row that is not marked deleted; "" when
// there is none.
std::string GetHeldRunRef(xbase::Database& db);

// Removes what a finished submission left in the holding tables: every
// PRSLHold row whose LineItemID is in PRSLines (a held deletion, without a
// LineItemID of its own, stays until its submission is settled), then
// every PRSHHold row left without a held line of its PR_SubID.  A PRSHHold row that remains
// marks a submission whose answer was never stored.  Both tables change
// together, in an action of its own.
void PurgeHoldingTables(xbase::Database& db);

// SubDate of the submission of the newest PRSLines row that is live at the
// revenue service (rows read from the last towards the first, passing over
// carried-out deletions and rows with SubmitCfm "I"); 1 November 2024 when
// there is none or its PRSHead row is missing.
Date LastLiveSubmissionDate(xbase::Database& db);
// The start value of LastLiveSubmissionDate.
Date NoLiveSubmissionDate();

// EXPBENEFIT rows with SubmitCfm "N" dated (ExPayDate) today or earlier.
// With `stopAtFirst` the count stops at 1.
int CountOverdueExpenses(xbase::Database& db, bool stopAtFirst);
int CountOverdueExpenses(xbase::Database& db, bool stopAtFirst, Date today);

// EXPBENEFIT rows with SubmitCfm "N" whose employee exists; stops at 1
// when asked.
int CountUnsubmittedExpenses(xbase::Database& db, bool stopAtFirst);

// EBSLines rows with ROSAction "D" not yet done; stops at 1 when asked.
int CountPendingExpenseDeletions(xbase::Database& db, bool stopAtFirst);

}  // namespace tv
