#pragma once
// What the next press of "Submit Expenses / Benefits" will send, worked
// out from the company tables alone:
//
//   lines       every item in state "N": a replacement ("R") or a
//               re-sending ("X") of the earlier line its LineItemID names
//               when that line waits for that action, else a new item.
//               Each line keeps the record number of its item, so two
//               items that share an item key (one entered alone, one from
//               a payslip) are never confused.
//   deletions   every EBSLines row that waits for "D".
//   runRefs     the sorted, distinct run references that replacements,
//               re-sendings and deletions refer to: one correction
//               submission each.  A blank one is never listed: its line
//               is invalid instead ("Earlier submission not found").
//
// Each line is validated with its employee (the reason of the last check
// that fails); an item whose employee is missing, or whose code is none of
// the service's categories and sub-categories, is listed as invalid too.
// Any invalid line or deletion keeps the submit button disabled.
//
// Reading only: nothing is written here.

#include <cstdint>
#include <string>
#include <vector>

#include "data/expense_rows.h"
#include "platform/values/date.h"
#include "platform/xbase/xbase.h"

namespace tv::expenses {

enum class LineKind { New, Replacement, Resend };

// The employee's data that a line sends and the validation reads.
struct ExpenseEmployee {
    bool found = false;
    std::string lastName, firstName, ppsn, employmentId, worksNo;
    std::string addr1, addr2, addr3, county, countryCode, eircode;
    Date dob;
    bool sendDetails = false;  // EBSubDets
};

struct ExpenseLine {
    std::uint32_t itemRecNo = 0;  // the EXPBENEFIT row
    ExpenseItemRow item;
    ExpenseEmployee employee;
    LineKind kind = LineKind::New;
    bool sendAll = false;  // address and date of birth go out
    std::string invalidReason;
    // As EBSLines will hold it once accepted: run reference and submission
    // ID once assigned, the previous line and action of a correction, the
    // category names; lineItemId is given when the body is built.
    ExpenseLineRow row;
};

struct ExpenseDeletion {
    std::string lineItemId;
    std::string runRef;
    bool rosOnlyTest = false;  // a test line that exists only on the service
    int empNo = 0;
    std::string firstName, lastName, ppsn, employmentId;
    Date paidOn;
    std::string category, subCategory;
    std::string invalidReason;
};

struct ExpenseSubmissionPlan {
    std::vector<ExpenseLine> lines;
    std::vector<ExpenseDeletion> deletions;
    std::vector<std::string> runRefs;
    int invalidCount = 0;
    bool canSubmit() const { return invalidCount == 0; }
    bool hasNewItems() const;
    bool empty() const { return lines.empty() && deletions.empty(); }
};

// The reason the item may not be sent, "" when it may (`today` bounds the
// date of birth).
std::string ValidateExpenseLine(const ExpenseItemRow& item, const ExpenseEmployee& employee,
                                Date today);

// "" when the code is one of the service's categories with, for travel
// and subsistence, one of its sub-categories.
std::string ExpenseCodeProblem(std::string_view code);

ExpenseSubmissionPlan GatherExpenseItems(xbase::Database& db, Date today);

// The run reference of the EBSHead row with that submission ID; "" when
// there is none.
std::string RunRefOfExpSubmission(xbase::Database& db, std::string_view subId);

}  // namespace tv::expenses
