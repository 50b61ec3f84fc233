/*
 * Lists employees who have at least one payment, lists one employee's payments as rows, and resets
 * a chosen payment so the next payroll submission sends it again. The reset checks the status
 * first, then asks the user, then confirms through a short-lived cursor that the stored submission
 * line exists. Only after that does it open cursors under a CompanyAction, write "N" to the
 * payment and the correction action to the line, and commit both together. SubmitStatusName and
 * MayResetPayment are the status rules that sit beside this flow.
 */
#include "revenue/submission/correction_reset.h"

#include <algorithm>

#include "data/client_dataset.h"
#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/surname_order.h"

namespace tv {

namespace {

std::string MonthAbbreviation(std::int64_t month) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Month 1 gives "Jan" and 12 gives "Dec"; 0, 13 or a negative month gives an empty string
    // instead of reading outside the table.
    return month >= 1 && month <= 12 ? kMonths[month - 1] : "";
}

std::string RunTypeOf(const std::string& payType) {
    // Only the first character counts, so "W" and "Weekly" both give "Week"; an empty type reads
    // as a blank and gives "".
    const char c = payType.empty() ? ' ' : payType[0];
    return c == 'W' ? "Week" : c == 'F' ? "Fortnight" : c == 'M' ? "Month" : "";
}

}  // namespace

std::string SubmitStatusName(const std::string& code) {
    if (code == "D") return "Deleted";
    if (code == "R") return "Replaced";
    if (code == "X") return "Re-submitted";
    if (code == "N") return "For Submission";
    if (code == "I") return "Invalid";
    if (code == "P") return "Not confirmed";
    if (code == "Y") return "Confirmed";
    // An unknown code passes through unchanged, so "Z" shows as "Z" and an empty code shows as
    // empty.
    return code;
}

bool MayResetPayment(const std::string& submitCfm) {
    // Any other code, "N" included, is refused.
    return submitCfm == "Y" || submitCfm == "P" || submitCfm == "I";
}

ResubmitController::ResubmitController(xbase::Database& db, Prompter& prompter)
    : db_(db), prompter_(prompter) {}

std::vector<ResubmitEmployee> ResubmitController::employees() {
    std::vector<ResubmitEmployee> list;
    xbase::Cursor e = db_.cursor(tbl::Employee);
    xbase::Cursor p = db_.cursor(tbl::Payment);
    e.setTag(tag::EmployeeByNumber);
    // The employee-number order of this walk is not kept; the surname sort below replaces it.
    for (bool ok = e.first(); ok; ok = e.next()) {
        // A payment that paid no period (an adjustment's, a cessation's
        // empty one) was submitted like any other and may need sending
        // again, though it never moved the last week paid.
        if (!SeekBy(p, key::PaymentByEmployee(e.getInt(fld::EMPNO)))) continue;
        list.push_back({static_cast<int>(e.getInt(fld::EMPNO)), e.getString(fld::FNAME),
                        e.getString(fld::LNAME), static_cast<int>(e.getInt(fld::LASTPROC))});
    }
    // Sorting happens once, after every qualifying employee has been collected.
    SortRowsBySurname(list);
    return list;
}

std::vector<ResubmitPayment> ResubmitController::payments(int empNo) {
    std::vector<ResubmitPayment> list;
    xbase::Cursor p = db_.cursor(tbl::Payment);
    ScopeBy(p, key::PaymentByEmployee(empNo));
    for (bool ok = p.first(); ok; ok = p.next()) {
        ResubmitPayment r;
        // The record number lets reset() move back to this exact row, whatever the cursor has done
        // since.
        r.record = p.recNo();
        r.payDate = p.getDate(fld::PAYDATE);
        r.weekNo = static_cast<int>(p.getInt(fld::WEEKNO));
        r.runType = RunTypeOf(p.getString(fld::PAYTYPE));
        r.month = MonthAbbreviation(p.getInt(fld::MONTHNO));
        r.grossPay = p.getMoney(fld::GROSS_PAY);
        r.uscPaid = p.getMoney(fld::USCPAID);
        r.insWeeks = static_cast<int>(p.getInt(fld::INSWEEKS));
        r.prsiClass = p.getString(fld::PRSICLASS);
        r.prsiClass2 = p.getString(fld::PRSICL2);
        r.submitCfm = p.getString(fld::SubmitCfm);
        r.lineItemId = p.getString(fld::LineItemID);
        r.glGross = p.getMoney(fld::GL_GROSS);
        r.uscExempt = p.getMoney(fld::USC_EXMPT);
        list.push_back(std::move(r));
    }
    return list;
}

bool ResubmitController::reset(const ResubmitPayment& payment) {
    // The status test comes before the prompt, so a payment that cannot be reset never asks the
    // user anything.
    if (!MayResetPayment(payment.submitCfm)) return false;
    if (!prompter_.yesNo("Reset selected payment for re-submission to ROS?", "Re-submit Payments"))
        return false;
    {
        // This plain cursor lives only inside the block, so it is gone before the action opens its
        // own cursors on the same table.
        xbase::Cursor lines = db_.cursor(tbl::PrsLines);
        // An empty line item ID is refused like a missing line, without any seek.
        if (payment.lineItemId.empty() ||
            !SeekBy(lines, key::PrsLinesByLineItem(payment.lineItemId))) {
            prompter_.warning("Submission record " + payment.lineItemId +
                                  " not found.\r\n\r\nThe payment was not reset: repair the "
                                  "submission records first (ROS Support, \"Missing "
                                  "Submissions\").",
                              "Reset Payment to Re-submit");
            return false;
        }
    }
    // Every write below goes through the action's cursors; nothing reaches the tables until the
    // commit at the end.
    CompanyAction action(db_);
    xbase::Cursor lines = action.cursor(tbl::PrsLines);
    // The seek result is not tested here because the same key was found just above.
    SeekBy(lines, key::PrsLinesByLineItem(payment.lineItemId));
    xbase::Cursor payments = action.cursor(tbl::Payment);
    payments.go(payment.record);
    payments.edit();
    payments.setString(fld::SubmitCfm, "N");
    payments.post();
    lines.edit();
    // The line's own status decides the correction: a line marked "I" becomes "X", and any other
    // status becomes "R". ROSDone is cleared so the line counts as not yet carried out.
    lines.setString(fld::ROSAction, lines.getString(fld::SubmitCfm) == "I" ? "X" : "R");
    lines.setBool(fld::ROSDone, false);
    lines.post();
    action.commit();
    return true;
}

}  // namespace tv
