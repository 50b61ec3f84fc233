/*
 * Builds the identifiers of expense and benefit submissions from text rules, with the caller's
 * `used` test deciding which proposed submission IDs are already taken.
 */
#include "revenue/expenses/expense_ids.h"

#include <cstdio>

#include "platform/values/text.h"
#include "revenue/ros_utils.h"
#include "rules/reference_lists.h"

namespace tv::expenses {

std::string LineItemPrefix(std::string_view companyId) {
    // Only the ID characters of the company ID are kept and the first six used; when none remain
    // the prefix is "E".
    std::string prefix = IdCharsOnly(companyId).substr(0, 6);
    return prefix.empty() ? "E" : prefix;
}

std::string CorrectionSubmissionId(const std::vector<std::string>& usedIds, std::string_view runRef,
                                   DateTime now) {
    // Blanks are trimmed first, so run reference " Jan2025 " gives prefix "Cor_Jan20_".
    const std::string prefix = "Cor_" + TrimBlanks(runRef).substr(0, 5) + "_";
    std::string sequence = "001";
    // Starting from "001", the highest three-character sequence among IDs with this prefix is
    // kept, compared as text, so the first correction is "002" and the one after
    // "Cor_Jan20_003_..." is "004".
    for (const std::string& id : usedIds) {
        const std::string trimmed = TrimBlanks(id);
        if (trimmed.size() < prefix.size() + 3 || trimmed.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string seq = trimmed.substr(prefix.size(), 3);
        if (seq > sequence) sequence = seq;
    }
    char stamp[16];
    // Day 5 at 14:07 gives "_051407".
    std::snprintf(stamp, sizeof stamp, "_%02d%02d%02d", now.date.day(), now.hour(), now.minute());
    return prefix + IncTrailingNumber(sequence, 1) + stamp;
}

// Raises the trailing number until `used` says the ID is free.
std::string NextFreeSubmissionId(std::string proposal, const SubmissionIdUsed& used) {
    while (used(proposal)) proposal = IncTrailingNumber(proposal, 1);
    return proposal;
}

ProposedIds ProposeIds(Date firstPaidOn, std::string_view lastSubId, std::string_view lastRunRef,
                       const SubmissionIdUsed& used) {
    // The month indexes MonthAbbrevs from zero; the year in the run reference is fixed.
    const std::string month(MonthAbbrevs[static_cast<std::size_t>(firstPaidOn.month() - 1)]);
    ProposedIds ids{month + "2025", "Exp" + month + "_01"};
    const std::string last = TrimBlanks(lastSubId);
    // Only a last ID starting "Exp" with the same six-character month head continues: "ExpJan_03"
    // gives "ExpJan_04", kept under the last run reference.
    if (last.rfind("Exp", 0) == 0 && last.substr(0, 6) == ids.subId.substr(0, 6)) {
        ids.subId = NextFreeSubmissionId(IncTrailingNumber(last, 1), used);
        ids.runRef = TrimBlanks(lastRunRef);
        return ids;
    }
    // After another month, a correction ("Cor_...") or a typed ID the
    // month's own ID may already be taken: the service refuses an ID used
    // before, so the proposal is always one no header has.
    ids.subId = NextFreeSubmissionId(ids.subId, used);
    return ids;
}

TagKey ExpenseItemKey(int empNo, Date paidOn, std::string_view rateCode, int payslipNo) {
    // A payslip number below one means an item entered alone, found by date; any other is found by
    // payslip sequence.
    if (payslipNo < 1) return key::ExpBenefitByEmployeeDateCode(empNo, paidOn, rateCode);
    return key::ExpBenefitByEmployeeCodeSequence(empNo, rateCode, payslipNo);
}

}  // namespace tv::expenses
