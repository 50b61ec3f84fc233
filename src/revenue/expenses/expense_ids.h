#pragma once
// The identifiers of expense and benefit submissions:
//
//   line item ID      the company's employment-ID prefix (letters, digits,
//                     "-" and "_" of COMP_ID, at most six; "E" when none
//                     is left), "mmddhhmmss" of building the body and a
//                     four-digit counter.  The counter is that of the
//                     payroll's LineItemIdSequence, kept in the company's
//                     options: a body built in the same second as the one
//                     before carries on from its counter, so a correction
//                     and the new items of one press never share an ID.
//   correction ID     "Cor_" + first five characters of the run reference
//                     + "_" + a three-digit sequence ("002" first, then one
//                     more than the highest used with that prefix) +
//                     "_ddhhmm" of sending.
//   proposed IDs      run reference "Jan2025" and submission ID
//                     "ExpJan_01" from the month of the first new item;
//                     after an "Exp" submission of the same month its
//                     number goes on ("ExpJan_02") under its run
//                     reference; otherwise (another month, a correction,
//                     a typed ID, none) the first of "ExpJan_01",
//                     "ExpJan_02", ... that no header has.  Every
//                     proposal is free.
//   item key          how the item behind a line is found: by employee,
//                     payment date and rate code (Tag2) for an item
//                     entered alone, by employee, rate code and payslip
//                     sequence (Tag6) for one a payslip carried.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/tag_keys.h"
#include "platform/values/date.h"

namespace tv::expenses {

std::string LineItemPrefix(std::string_view companyId);

// `usedIds`: the submission IDs of the EBSHead rows.
std::string CorrectionSubmissionId(const std::vector<std::string>& usedIds, std::string_view runRef,
                                   DateTime now);

struct ProposedIds {
    std::string runRef;
    std::string subId;
};

using SubmissionIdUsed = std::function<bool(std::string_view subId)>;

// The first of `proposal`, then `proposal` with its trailing number raised
// one by one, that no header has.
std::string NextFreeSubmissionId(std::string proposal, const SubmissionIdUsed& used);

// `firstPaidOn`: the payment date of the first new item in last-name
// order; `lastSubId`/`lastRunRef`: the last appended header ("" when none).
ProposedIds ProposeIds(Date firstPaidOn, std::string_view lastSubId, std::string_view lastRunRef,
                       const SubmissionIdUsed& used);

TagKey ExpenseItemKey(int empNo, Date paidOn, std::string_view rateCode, int payslipNo);

}  // namespace tv::expenses
