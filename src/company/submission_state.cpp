/*
 * Counts, and in one case cleans up, the revenue-service work still pending in a company database.
 * Each public routine opens its own cursors on the database it is given. Most scan the rows of one
 * code through CodeView and pass a test to one of three counting helpers, which differ only in
 * what they check on each row. A stopAtFirst flag lets a caller ask only whether any such row
 * exists. PurgeHoldingTables is the only routine that writes: it gathers record numbers during its
 * scans, deletes them afterwards and commits both tables in one CompanyAction.
 */
#include "company/submission_state.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/clock.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"

namespace tv {

namespace {

// A cursor on `table` limited to the keys equal to `code` (a
// one-character code such as "N" or "D" in its tag's order).
xbase::Cursor CodeView(xbase::Database& db, std::string_view table, const TagKey& code) {
    xbase::Cursor c = db.cursor(table);
    ScopeBy(c, code);
    return c;
}

// Expects `employees` to be on the employee-number tag, as CountWithEmployee sets it; the one
// cursor is reused for the seek of every row instead of opening one per row.
bool EmployeeExists(xbase::Cursor& employees, std::int64_t empNo) {
    return employees.seek(key::EmployeeByNumber(empNo).key);
}

// Checked before each row is read, so with stopAtFirst the loop ends as soon as one row has
// counted: three matching rows give 1 instead of 3. Without the flag every row in the view is
// scanned.
bool Stop(bool stopAtFirst, int count) {
    return stopAtFirst && count >= 1;
}

int CountOverdue(xbase::Database& db, std::string_view table, const TagKey& unsubmitted,
                 std::string_view dateField, bool stopAtFirst, Date today) {
    xbase::Cursor rows = CodeView(db, table, unsubmitted);
    int count = 0;
    for (bool ok = rows.first(); ok && !Stop(stopAtFirst, count); ok = rows.next()) {
        // A blank date counts as the earliest date, hence as overdue.
        if (rows.getDate(dateField) <= today) ++count;
    }
    return count;
}

// A row whose EMPNO has no EMPLOYEE row is left out of the count, so rows of a removed employee do
// not show as work to submit.
int CountWithEmployee(xbase::Database& db, std::string_view table, const TagKey& unsubmitted,
                      bool stopAtFirst) {
    xbase::Cursor rows = CodeView(db, table, unsubmitted);
    xbase::Cursor employees = db.cursor(tbl::Employee);
    employees.setTag(tag::EmployeeByNumber);
    int count = 0;
    for (bool ok = rows.first(); ok && !Stop(stopAtFirst, count); ok = rows.next()) {
        if (EmployeeExists(employees, rows.getInt(fld::EMPNO))) ++count;
    }
    return count;
}

// Rows of the given action code count only while ROSDone is false; done lines stay in the table
// but drop out of the count.
int CountNotDone(xbase::Database& db, std::string_view table, const TagKey& action,
                 bool stopAtFirst) {
    xbase::Cursor lines = CodeView(db, table, action);
    int count = 0;
    for (bool ok = lines.first(); ok && !Stop(stopAtFirst, count); ok = lines.next()) {
        if (!lines.getBool(fld::ROSDone)) ++count;
    }
    return count;
}

// Records are gathered during a scan and removed here afterwards, so no scan walks rows it is
// deleting. A record that cannot be reached, or one already marked deleted, is passed over, so a
// number listed twice does no harm.
void DeleteRecords(xbase::Cursor& c, const std::vector<std::uint32_t>& recnos) {
    for (std::uint32_t r : recnos) {
        if (c.go(r) && !c.deleted()) c.deleteRecord();
    }
}

}  // namespace

// The payment routines always pass stopAtFirst as false, so they return the full count.
int CountUnsubmittedPayments(xbase::Database& db) {
    return CountWithEmployee(db, tbl::Payment, key::PaymentBySubmitConfirmed("N"), false);
}

// Takes today's date from the clock; the overload that takes `today` lets a caller fix the date.
int CountOverduePayments(xbase::Database& db) {
    return CountOverduePayments(db, ClockToday());
}

int CountOverduePayments(xbase::Database& db, Date today) {
    return CountOverdue(db, tbl::Payment, key::PaymentBySubmitConfirmed("N"), fld::PAYDATE, false,
                        today);
}

int CountPendingDeletions(xbase::Database& db) {
    return CountNotDone(db, tbl::PrsLines, key::PrsLinesByAction("D"), false);
}

int PendingRollbacks(xbase::Database& db, std::string_view kind) {
    xbase::Cursor lines = CodeView(db, tbl::PrsLines, key::PrsLinesByAction("R"));
    xbase::Cursor payments = db.cursor(tbl::Payment);
    payments.setTag(tag::PaymentByEmployeeWeek);
    int count = 0;
    // Stays 99 for kind "W" when no pending line has a non-zero week.
    int lowestWeek = 99;
    for (bool ok = lines.first(); ok; ok = lines.next()) {
        if (lines.getBool(fld::ROSDone)) continue;
        // A PAYMENT row with the same employee, week and sheet means the rolled-back week was
        // entered again, so the line is no longer waiting.
        if (payments.seek(key::PaymentByEmployeeWeek(lines.getInt(fld::EMPNO),
                                                     lines.getInt(fld::WEEKNO),
                                                     lines.getString(fld::PayNdx))
                              .key))
            continue;  // re-entered already
        ++count;
        const int week = static_cast<int>(lines.getInt(fld::WEEKNO));
        // Week 0 is counted but never becomes the lowest week: pending lines in weeks 7, 4 and 0
        // give 3 for any other kind and 4 for "W"; a lone week-0 line gives 1 and 99.
        if (week != 0) lowestWeek = std::min(lowestWeek, week);
    }
    return kind == "W" ? lowestWeek : count;
}

bool IsOrphanSubmissionLine(std::string_view submitCfm, std::string_view rosAction,
                            bool paymentExists) {
    return (submitCfm == "P" || submitCfm == "Y") && IsBlankText(rosAction) && !paymentExists;
}

int CountOrphanSubmissionLines(xbase::Database& db) {
    xbase::Cursor lines = db.cursor(tbl::PrsLines);
    xbase::Cursor payments = db.cursor(tbl::Payment);
    payments.setTag(tag::PaymentByLineItem);
    int count = 0;
    for (bool ok = lines.first(); ok; ok = lines.next()) {
        const std::string cfm = lines.getString(fld::SubmitCfm);
        const std::string action = lines.getString(fld::ROSAction);
        // The first call, with paymentExists false, sifts out lines that fail on code or action
        // alone, so only real candidates cost a PAYMENT seek; the second call applies the full
        // rule with the seek's answer.
        if (!IsOrphanSubmissionLine(cfm, action, false)) continue;
        const bool paid =
            payments.seek(key::PaymentByLineItem(lines.getString(fld::LineItemID)).key);
        if (IsOrphanSubmissionLine(cfm, action, paid)) ++count;
    }
    return count;
}

std::string GetHeldRunRef(xbase::Database& db) {
    xbase::Cursor held = db.cursor(tbl::PrsHHold);
    // Deleted rows are hidden, so a purged header in front of a live one
    // does not hide the live one.
    if (!held.first()) return {};
    return held.getString(fld::PR_RunRef);
}

void PurgeHoldingTables(xbase::Database& db) {
    // Both deletions happen inside this one action and take effect together on the commit at the
    // end.
    CompanyAction action(db);
    xbase::Cursor heldLines = action.cursor(tbl::PrsLHold);
    {
        xbase::Cursor lines = action.cursor(tbl::PrsLines);
        lines.setTag(tag::PrsLinesByLineItem);
        std::vector<std::uint32_t> stored;
        // A held deletion has no line item ID of its own: it stays until its
        // submission is settled.
        for (bool ok = heldLines.first(); ok; ok = heldLines.next())
            if (!heldLines.getString(fld::LineItemID).empty() &&
                lines.seek(key::PrsLinesByLineItem(heldLines.getString(fld::LineItemID)).key))
                stored.push_back(heldLines.recNo());
        DeleteRecords(heldLines, stored);
    }
    // The header pass runs after the held lines were purged, so each header is judged by the held
    // lines that remain.
    heldLines.setTag(tag::PrsLHoldBySubmission);
    xbase::Cursor headers = action.cursor(tbl::PrsHHold);
    std::vector<std::uint32_t> finished;
    for (bool ok = headers.first(); ok; ok = headers.next())
        if (!heldLines.seek(key::PrsLHoldBySubmission(headers.getString(fld::PR_SubID)).key))
            finished.push_back(headers.recNo());
    DeleteRecords(headers, finished);
    action.commit();
}

Date NoLiveSubmissionDate() {
    return Date::fromYmd(2024, 11, 1);
}

Date LastLiveSubmissionDate(xbase::Database& db) {
    xbase::Cursor lines = db.cursor(tbl::PrsLines);
    // Lines are appended in the order they are written, so the newest
    // line is the last row.
    for (bool ok = lines.last(); ok; ok = lines.prior()) {
        const bool deletionDone =
            lines.getString(fld::ROSAction) == "D" && lines.getBool(fld::ROSDone);
        // Deletions already carried out and rows coded "I" are passed over; the first other row
        // met from the end decides the result.
        if (deletionDone || lines.getString(fld::SubmitCfm) == "I") continue;
        xbase::Cursor headers = db.cursor(tbl::PrsHead);
        // When that row's PRSHead row is missing, the start value is returned at once and older
        // rows are not tried.
        if (SeekBy(headers, key::PrsHeadBySubmission(lines.getString(fld::PR_SubID))))
            return headers.getDate(fld::SubDate);
        return NoLiveSubmissionDate();
    }
    return NoLiveSubmissionDate();
}

int CountOverdueExpenses(xbase::Database& db, bool stopAtFirst) {
    return CountOverdueExpenses(db, stopAtFirst, ClockToday());
}

int CountOverdueExpenses(xbase::Database& db, bool stopAtFirst, Date today) {
    return CountOverdue(db, tbl::ExpBenefit, key::ExpBenefitBySubmitConfirmed("N"), fld::EXPAYDATE,
                        stopAtFirst, today);
}

int CountUnsubmittedExpenses(xbase::Database& db, bool stopAtFirst) {
    return CountWithEmployee(db, tbl::ExpBenefit, key::ExpBenefitBySubmitConfirmed("N"),
                             stopAtFirst);
}

int CountPendingExpenseDeletions(xbase::Database& db, bool stopAtFirst) {
    return CountNotDone(db, tbl::EbsLines, key::EbsLinesByAction("D"), stopAtFirst);
}

}  // namespace tv
