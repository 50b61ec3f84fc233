#pragma once
// The service's two answers about expense and benefit submissions, read
// whole into plain values before anything is stored:
//
//   ParseExpenseStatusReply    one submission: its status, its totals, the
//                              lines it rejected (one entry per error), the
//                              lines it accepted with warnings and the
//                              validation errors.
//   ParseExpenseRunCheckReply  a run reference: the run's status and total,
//                              each submission the service holds under it
//                              with its totals, each line it holds and the
//                              validation errors.
//
// A text that is not a JSON object gives nullopt: nothing of it may be
// stored.  Amounts are read from the number's own text, never through a
// binary fraction.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/money.h"
#include "revenue/submission/submission_record.h"

namespace tv::expenses {

// "expenseBenefitSubmissionSummary" of a submission.
struct ExpenseTotals {
    Money amount;
    int itemCount = 0;    // "expensesBenefitsCount"
    int deleteCount = 0;  // "expensesBenefitsToDeleteCount"
};

struct ExpenseStatusReply {
    std::string submissionId;
    std::string status;
    std::optional<ExpenseTotals> totals;  // absent when the reply has no summary
    std::vector<RosMessage> invalid;      // rejected lines, one entry per error
    std::vector<RosMessage> warnings;
    // Validation errors; one of a deletion carries the deleted line's ID
    // (its "id") as its line item ID.
    std::vector<RosMessage> validationErrors;
};

std::optional<ExpenseStatusReply> ParseExpenseStatusReply(std::string_view text);

struct ExpenseRunSubmission {
    std::string submissionId;
    std::string status;
    std::optional<ExpenseTotals> totals;
};

// One line the service holds under the run reference.
struct ExpenseRunLine {
    std::string lineItemId;
    std::string ppsn;               // "employeeID"."employeePpsn"
    std::string employmentId;       // "employeeID"."employmentID"
    std::string employerReference;  // the works number of an employee without PPSN
    std::string category, subCategory;
    Money amount;
};

struct ExpenseRunCheckReply {
    std::string status;             // "PENDING" or "PROCESSED"
    std::optional<Money> amount;    // the run's total, when the reply gives it
    bool hasLineSummaries = false;  // "expenseBenefitSummaries" is in the reply
    std::vector<ExpenseRunSubmission> submissions;
    std::vector<ExpenseRunLine> lines;
    std::vector<RosMessage> validationErrors;
};

std::optional<ExpenseRunCheckReply> ParseExpenseRunCheckReply(std::string_view text);

}  // namespace tv::expenses
