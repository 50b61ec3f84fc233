/*
 * Builds the plan for one expense and benefit submission. GatherExpenseItems takes each EXPBENEFIT
 * item in state "N", reads its employee, and links it to an earlier EBSLines row still waiting for
 * a replace or resend. Each item is validated, then the lines still waiting for deletion are
 * collected. A line or deletion that cannot go keeps its reason and counts in invalidCount instead
 * of being dropped. The run references involved are gathered into a sorted list without repeats.
 */
#include "revenue/expenses/expense_submission.h"

#include <algorithm>
#include <array>
#include <set>

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"
#include "revenue/expenses/expense_states.h"
#include "rules/identifiers.h"
#include "rules/pay_periods.h"
#include "rules/rate_codes.h"

namespace tv::expenses {

namespace {

// When the employee number is not found, `found` stays false and the other fields keep their
// defaults; ValidateExpenseLine then gives "Employee record not found".
ExpenseEmployee ReadEmployee(xbase::Database& db, int empNo) {
    ExpenseEmployee e;
    xbase::Cursor c = db.cursor(tbl::Employee);
    if (!SeekBy(c, key::EmployeeByNumber(empNo))) return e;
    e.found = true;
    e.lastName = TrimBlanks(c.getString(fld::LNAME));
    e.firstName = TrimBlanks(c.getString(fld::FNAME));
    e.ppsn = TrimBlanks(c.getString(fld::RSINO));
    e.employmentId = TrimBlanks(c.getString(fld::EMPL_ID));
    e.worksNo = TrimBlanks(c.getString(fld::WORKS_NO));
    e.addr1 = TrimBlanks(c.getString(fld::ADDR1));
    e.addr2 = TrimBlanks(c.getString(fld::ADDR2));
    e.addr3 = TrimBlanks(c.getString(fld::ADDR3));
    e.county = TrimBlanks(c.getString(fld::COUNTY));
    e.countryCode = TrimBlanks(c.getString(fld::CTRYCode));
    e.eircode = TrimBlanks(c.getString(fld::EIRCode));
    e.dob = c.getDate(fld::DOB);
    e.sendDetails = c.getBool(fld::EBSubDets);
    return e;
}

}  // namespace

bool ExpenseSubmissionPlan::hasNewItems() const {
    return std::any_of(lines.begin(), lines.end(),
                       [](const ExpenseLine& l) { return l.kind == LineKind::New; });
}

std::string ExpenseCodeProblem(std::string_view code) {
    // The service knows these categories and, for travel and subsistence,
    // these sub-categories only: anything else would go out as "Unknown".
    static constexpr std::array<std::string_view, 9> kKnown = {
        "0101", "0102", "0103", "0104", "0105", "0106", "0107", "0200", "0300"};
    // The code is trimmed and must match exactly: " 0200 " passes, while "0201" gives
    // "Expense/Benefit code 0201 not known to Revenue".
    const std::string trimmed = TrimBlanks(code);
    if (std::find(kKnown.begin(), kKnown.end(), trimmed) != kKnown.end()) return {};
    return "Expense/Benefit code " + trimmed + " not known to Revenue";
}

std::string ValidateExpenseLine(const ExpenseItemRow& item, const ExpenseEmployee& employee,
                                Date today) {
    if (!employee.found) return "Employee record not found";
    // Every later failing check overwrites `reason`, so only the last one is reported: a missing
    // last name together with an unknown code gives only the code message.
    std::string reason;
    // A blank pay date fails as well as one in another year.
    if (item.paidOn.isBlank() || item.paidOn.year() != 2025) reason = "Pay Date outside 2025";
    if (employee.lastName.empty()) reason = "Last Name missing";
    if (employee.firstName.empty()) reason = "First Name missing";
    const bool hasPpsn = !employee.ppsn.empty();
    const bool validPpsn = hasPpsn && IsValidPPSN(employee.ppsn);
    if (hasPpsn && !validPpsn) reason = "Invalid PPS Number";
    if (validPpsn && employee.employmentId.empty()) reason = "Employment ID Blank";
    // Identifying details are required when there is no PPSN, or when the employee's EBSubDets
    // flag asks for them to be sent; the wording depends on whether a PPSN exists.
    if (!hasPpsn || employee.sendDetails) {
        if (employee.worksNo.empty())
            reason = hasPpsn ? "External ID required for identification"
                             : "No PPSN, External ID required";
        if (employee.addr1.empty())
            reason = hasPpsn ? "Address required for identification"
                             : "No PPSN - address must be provided";
        const bool hasDob = !employee.dob.isBlank();
        if (hasDob && employee.dob > today) reason = "Date of Birth cannot be a future date";
        if (hasDob && employee.dob < EarliestBirthDate())
            reason = "Age cannot be more than 130 years";
        // A date of birth is required only when there is no PPSN; when one is given it is
        // range-checked in both cases.
        if (!hasDob && !hasPpsn) reason = "No PPSN - date of birth must be provided";
    }
    if (const std::string problem = ExpenseCodeProblem(item.expCode); !problem.empty())
        reason = problem;
    return reason;
}

// Gives an empty run reference when the trimmed submission ID is blank or has no EBSHead row.
std::string RunRefOfExpSubmission(xbase::Database& db, std::string_view subId) {
    xbase::Cursor heads = db.cursor(tbl::EbsHead);
    if (TrimBlanks(subId).empty() || !SeekBy(heads, key::EbsHeadBySubmission(TrimBlanks(subId))))
        return {};
    return TrimBlanks(heads.getString(fld::EB_RunRef));
}

ExpenseSubmissionPlan GatherExpenseItems(xbase::Database& db, Date today) {
    ExpenseSubmissionPlan plan;
    std::set<std::string> runRefs;
    xbase::Cursor lines = db.cursor(tbl::EbsLines);
    // The run reference of an earlier line: its own, else its header's.
    auto runRefOf = [&db](const ExpenseLineRow& line) {
        const std::string own = TrimBlanks(line.runRef);
        return own.empty() ? RunRefOfExpSubmission(db, line.subId) : own;
    };

    xbase::Cursor items = db.cursor(tbl::ExpBenefit);
    ScopeBy(items, key::ExpBenefitBySubmitConfirmed(kToSend));
    for (bool ok = items.first(); ok; ok = items.next()) {
        ExpenseLine l;
        // The record number is kept so that the item can be found again when the submission is
        // sent or recorded.
        l.itemRecNo = items.recNo();
        l.item = ReadExpenseItemRow(items);
        l.employee = ReadEmployee(db, l.item.empNo);
        ExpenseLineRow& row = l.row;
        const std::string earlierId = TrimBlanks(l.item.lineItemId);
        // Only an earlier line that is not done and waits for "R" or "X" makes this a replacement
        // or resend that carries the earlier ID. Otherwise the line keeps the kind it was created
        // with.
        if (!earlierId.empty() && SeekBy(lines, key::EbsLinesByLineItem(earlierId))) {
            const ExpenseLineRow earlier = ReadExpenseLineRow(lines);
            const std::string action = TrimBlanks(earlier.rosAction);
            if (!earlier.rosDone && (action == kActionReplace || action == kActionResend)) {
                l.kind = action == kActionReplace ? LineKind::Replacement : LineKind::Resend;
                row.prevItemId = earlierId;
                row.rosAction = action;
                row.runRef = runRefOf(earlier);
                // A missing run reference marks the line invalid, but the line stays in the plan.
                if (row.runRef.empty())
                    l.invalidReason = "Earlier submission not found";
                else
                    runRefs.insert(row.runRef);
            }
        }
        const ExpenseEmployee& e = l.employee;
        // The same condition that makes ValidateExpenseLine check the identifying details.
        l.sendAll = e.ppsn.empty() || e.sendDetails;
        row.category = ExpenseCategoryName(l.item.expCode);
        row.subCategory = ExpenseSubCategoryName(l.item.expCode);
        row.expCode = TrimBlanks(l.item.expCode);
        row.rateCode = TrimBlanks(l.item.rateCode);
        row.amount = l.item.amount;
        row.paidOn = l.item.paidOn;
        // The number of days goes only with code "0200"; any other code sends 0.
        row.numDays = row.expCode == "0200" ? l.item.numDays : 0;
        row.payslipNo = l.item.payslipNo;
        row.empNo = l.item.empNo;
        row.worksNo = e.worksNo;
        row.lastName = e.lastName;
        row.firstName = e.firstName;
        row.ppsn = e.ppsn;
        row.employmentId = e.employmentId;
        // A validation reason replaces "Earlier submission not found"; each invalid line is
        // counted once whatever its reason.
        const std::string reason = ValidateExpenseLine(l.item, e, today);
        if (!reason.empty()) l.invalidReason = reason;
        if (!l.invalidReason.empty()) ++plan.invalidCount;
        plan.lines.push_back(std::move(l));
    }

    // Deletions are EBSLines rows with action "D" that are not yet done.
    ScopeBy(lines, key::EbsLinesByAction(kActionDelete));
    std::vector<ExpenseLineRow> pending;
    for (bool ok = lines.first(); ok; ok = lines.next()) {
        ExpenseLineRow row = ReadExpenseLineRow(lines);
        if (!row.rosDone) pending.push_back(std::move(row));
    }
    // Sorting by line item ID gives the deletions a fixed order, whatever the order of the index.
    std::sort(pending.begin(), pending.end(),
              [](const auto& a, const auto& b) { return a.lineItemId < b.lineItemId; });
    for (const ExpenseLineRow& row : pending) {
        ExpenseDeletion d;
        d.lineItemId = TrimBlanks(row.lineItemId);
        // Marked when the line's previous ID, trimmed, equals its own, e.g. both "L7".
        d.rosOnlyTest = TrimBlanks(row.prevItemId) == d.lineItemId;
        d.empNo = row.empNo;
        d.firstName = row.firstName;
        d.lastName = row.lastName;
        d.ppsn = TrimBlanks(row.ppsn);
        d.employmentId = row.employmentId;
        d.paidOn = row.paidOn;
        d.category = ExpenseCategoryName(row.expCode);
        d.subCategory = ExpenseSubCategoryName(row.expCode);
        // A deletion without a run reference is kept with its reason and counted as invalid.
        d.runRef = runRefOf(row);
        if (d.runRef.empty()) {
            d.invalidReason = "Earlier submission not found";
            ++plan.invalidCount;
        } else {
            runRefs.insert(d.runRef);
        }
        plan.deletions.push_back(std::move(d));
    }
    // The set gives sorted, unique references: lines of "R1" twice and a deletion of "R0" give
    // "R0", "R1".
    plan.runRefs.assign(runRefs.begin(), runRefs.end());
    return plan;
}

}  // namespace tv::expenses
