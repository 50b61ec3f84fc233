#pragma once
// Rolling an employee's processed pay back to before a week, on the
// company tables: the plan's inputs read from PAYMENT, WEEKLY, EMPLOYEE and
// PRSLines, and the plan applied in one CompanyAction, so that an employee
// is either fully rolled back or untouched.
//
// Applying removes, for every rolled-back payment, the time sheet
// (WEEKLY), its pay lines (GROSS) with their expense and benefit items
// (EXPBENEFIT: those of the lines' rate codes and any other carrying the
// payment's payslip number; a submitted item's EBSLines line is marked
// for deletion), for a main sheet its deduction lines (PAYDED) and the
// employee's PRSA rows of that week (PRSAINFO); it frees the
// previous-employment rows the payment used (OLDEMPP45), takes its
// insurable weeks off the class history (CLASSHIST), marks its submitted
// line (PRSLines) for replacement or deletion and settles a line that is
// not on the service, writes the payment to the audit trail ("RollBack",
// type "P") with a copy of its PAYDED, PRSAINFO and EXPBENEFIT rows
// (payment_rows_copy.h), from which a recall after a compress brings them
// back, and deletes it.  Then
// the employee's totals are set from the plan, the tax calendar's
// processed flag of a period left without any payment is cleared, and the
// employee is written to the audit trail ("RollBack", type "E").
//
// A table failure reaches the caller as xbase::XbaseError with nothing
// changed.

#include <string>
#include <string_view>
#include <vector>

#include "data/company_action.h"
#include "payrun/rollback_plan.h"
#include "platform/xbase/xbase.h"

namespace tv {

// The employee's payments in the order they were written (written_order.h),
// the order the rebuild of cumulatives runs their figures in.
std::vector<RollbackPayment> ReadRollbackPayments(xbase::Database& db, int empNo);
// The employee's totals the plan lowers.
RollbackEmployee ReadRollbackEmployee(xbase::Database& db, int empNo);
// The SubmitCfm of each PRSLines item named by a payment's LineItemID.
SubmissionLineStates ReadSubmissionLineStates(xbase::Database& db,
                                              const std::vector<RollbackPayment>& payments);

// The plan for the employee from week `fromWeek`, read from `db`.
RollbackPlan PlanEmployeeRollback(xbase::Database& db, int empNo, int fromWeek);

// "Rolled back to before week " + week.
std::string RolledBackText(int week);

// Applies `plan` for employee `empNo` in `action` (which the caller
// commits).  `mainAction` is the ROSAction ("R" or "D") for submitted main
// sheets; `name` the employee's name for the audit rows.
void ApplyRollback(CompanyAction& action, int empNo, const RollbackPlan& plan,
                   std::string_view mainAction, std::string_view name);

// Plans and applies the rollback of one employee in an action of its own
// and commits it.  Refuses (returns false, nothing written) when the plan
// is empty or finds a submitted payment whose line is missing.
bool RollbackEmployeePay(xbase::Database& db, int empNo, int fromWeek, std::string_view mainAction);

}  // namespace tv
