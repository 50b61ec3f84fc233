#pragma once
// Maintenance of the revenue service's payroll notifications (RPNs) kept
// in RPNHeader and RPN: clearing them all, repairing RPN numbers, applying
// every employee's current RPN again and re-enabling "notify new" for
// employees without an RPN.  Applying an RPN also brings the employee's
// previous-employment pay, tax and USC (OLDEMPP45) into line with the
// year-to-date figures the RPN reports.
//
// The routines work on the session's company (its company
// database).  Those that change several rows do so all-or-nothing: a
// table error leaves the company as it was and reaches the caller as
// xbase::XbaseError.

#include <cstdint>
#include <string>

#include "data/company_action.h"
#include "data/company_session.h"
#include "platform/prompts.h"
#include "platform/values/date.h"
#include "platform/xbase/cursor.h"

namespace tv {

struct RosTestFlags;

// The first date RPN look-ups ask from: 1 November 2024, or 1 September
// 2024 in a test environment.  Clearing all RPNs goes back to it.
Date RPNLookupRestartDate(const RosTestFlags& flags);

// Empties RPNHeader and RPN; resets every employee's RPN number, issue
// date and the twelve RPN tax fields (tax basis "E", no exclusion order);
// sets ACCOUNT's
// RPN_LDate to RPNLookupRestartDate(); writes the audit row.  True when
// RPNHeader or RPN held any row.
bool ClearAllRPNs(CompanySession& session);

// Gives every RPN row with RPN_No 0 and a non-blank RPN_Num the number
// RPN_Num spells, with RPN_Num right-aligned in three characters, then
// marks the repair as done (RPN_NumCheck = 3 in the "ROS" options).
// Returns the number of rows repaired.  An RPN_Num that is not a whole
// number throws std::invalid_argument naming it, and nothing is changed.
int FixRPNNumbers(CompanySession& session);

// Applies each employee's current RPN (RPNNum) again.  An employee whose
// RPN is not in RPN, or whose RPNNum is not a number, is skipped and
// reported ("Employee No: n - RPN No: m not found") through `prompter`
// once the update is committed.  Writes an audit row per employee updated
// and one for the total, then ChkRPN_Lpt = 2 in the "ROS" options.
// Returns the number of employees updated.
int ApplyRPNsToEmployees(CompanySession& session, Prompter& prompter);

// Applies the RPN row `rpn` to the EMPLOYEE row `employee` (both
// positioned) through ApplyRpnRowToEmployee (revenue/rpn_apply.h),
// inside the caller's action.
void ApplyRPNToEmployee(CompanyAction& action, xbase::Cursor& employee, xbase::Cursor& rpn,
                        xbase::Cursor& previousEmployment);

// For every employee without an RPN (blank RPNNum) registered as notified
// (RosReg): RosReg false, tax basis "E", RPN issue date blank.  Writes an
// audit row when any changed.  Returns the number of employees changed.
int ClearRosRegistrations(CompanySession& session);

// The two utility commands with their questions and reports.  Each asks
// first (clearing all RPNs, which nothing undoes, with No as the answer of
// Enter), does nothing on No, and shows a table error as an error message.
// True when the work was done.  They ask and tell through `prompter`.
bool ClearAllRPNsCommand(CompanySession& session, Prompter& prompter);
bool ReenableNotifyNewCommand(CompanySession& session, Prompter& prompter);

}  // namespace tv
