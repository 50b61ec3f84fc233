#pragma once
// The JSON body of one expense and benefit submission: "expensesBenefits"
// with one object per line of the submission (its run reference and
// submission ID), always present, and "lineItemIDsToDelete" when the
// run reference has deletions waiting.  Keys go out in the service's
// order; amounts as euro numbers with their cents ("12.5"), dates as ISO
// dates; an employee without a PPSN, or marked to send his details, goes
// with "employerReference", address and date of birth (the key is left
// out when no date of birth is kept).  The text is compact.
//
// Each line gets its new line item ID here, in memory only: the items
// learn it when the service has accepted the submission.  The address
// values sent are written into the line so the local record keeps what
// was sent.

#include <string>
#include <string_view>
#include <vector>

#include "revenue/expenses/expense_submission.h"
#include "revenue/submission/payroll_submission_body.h"

namespace tv::expenses {

std::string BuildExpensesBenefitsJson(std::vector<ExpenseLine>& lines,
                                      const std::vector<ExpenseDeletion>& deletions,
                                      std::string_view runRef, std::string_view subId,
                                      LineItemIdSequence& ids);

// True when the line belongs to that submission.
bool LineOf(const ExpenseLine& line, std::string_view runRef, std::string_view subId);

}  // namespace tv::expenses
