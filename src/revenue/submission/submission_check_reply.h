#pragma once
// The two answers of the service to a check of earlier payroll
// submissions, read whole into plain values before anything is stored:
//
//   ParseSubmissionCheckReply  one submission: its status and totals, its
//                              invalid payslips (one entry per error), its
//                              payslip warnings and validation errors.
//   ParseRunCheckReply         a run reference: the run's status and
//                              totals, every submission the service holds
//                              under it, every payslip summary and the
//                              validation errors.
//
// A text that is not a JSON object gives nullopt: nothing of it may be
// stored.  Amounts are read from the number's own text, never through a
// binary fraction; an amount the reply leaves out is nullopt, so a caller
// keeps what it showed before.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/money.h"
#include "revenue/submission/submission_record.h"

namespace tv {

std::optional<SubmissionStatusReply> ParseSubmissionCheckReply(std::string_view text);

struct CheckAmounts {
    std::optional<Money> tax, prsi, usc, lpt;
};

struct RunCheckSubmission {
    std::string submissionId;
    std::string status;
    bool hasSummary = false;
    CheckAmounts amounts;
    int payslipCount = 0;
    int payslipToDeleteCount = 0;
};

struct RunCheckPayslip {
    std::string lineItemId;
    std::string ppsn;               // "employeeID"."employeePpsn"
    std::string employmentId;       // "employeeID"."employmentID"
    std::string employerReference;  // the external ID of an employee without PPSN
    CheckAmounts amounts;
};

struct RunCheckReply {
    std::string status;
    CheckAmounts totals;
    std::vector<RunCheckSubmission> submissions;
    std::vector<RunCheckPayslip> payslips;
    std::vector<RosMessage> validationErrors;
};

std::optional<RunCheckReply> ParseRunCheckReply(std::string_view text);

}  // namespace tv
