#include "company/submission_state.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/index_key_numbers.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"

namespace tv {

namespace {

// A cursor on `table` ordered by `tag` and limited to the keys equal to
// `key` (a one-character code such as "N" or "D").
xbase::Cursor CodeView(xbase::Database& db, std::string_view table, std::string_view tag,
                       std::string_view key) {
    xbase::Cursor c = db.cursor(table);
    c.setTag(tag);
    c.setScope(key, key);
    return c;
}

bool EmployeeExists(xbase::Cursor& employees, std::int64_t empNo) {
    return employees.seek(static_cast<double>(empNo));
}

// The stored value of a character field, padded to its width, so that a
// seek finds that value only and not every key that begins with it.
std::string ExactKey(const xbase::Cursor& c, std::string_view field) {
    return c.getRaw(field);
}

// The employee-first time-sheet key STR(EMPNO,5)+STR(WEEKNO,2)+PayNdx of a
// row carrying those three fields.
std::string SheetKey(const xbase::Cursor& c) {
    return StrKey(c.getInt(fld::EMPNO), 5) + StrKey(c.getInt(fld::WEEKNO), 2) +
           ExactKey(c, "PayNdx");
}

bool Stop(bool stopAtFirst, int count) {
    return stopAtFirst && count >= 1;
}

int CountOverdue(xbase::Database& db, std::string_view table, std::string_view tag,
                 std::string_view dateField, bool stopAtFirst, Date today) {
    xbase::Cursor rows = CodeView(db, table, tag, "N");
    int count = 0;
    for (bool ok = rows.first(); ok && !Stop(stopAtFirst, count); ok = rows.next()) {
        // A blank date counts as the earliest date, hence as overdue.
        if (rows.getDate(dateField) <= today) ++count;
    }
    return count;
}

int CountWithEmployee(xbase::Database& db, std::string_view table, std::string_view tag,
                      bool stopAtFirst) {
    xbase::Cursor rows = CodeView(db, table, tag, "N");
    xbase::Cursor employees = db.cursor(tbl::Employee);
    employees.setTag(tag::EmployeeByNumber);
    int count = 0;
    for (bool ok = rows.first(); ok && !Stop(stopAtFirst, count); ok = rows.next()) {
        if (EmployeeExists(employees, rows.getInt(fld::EMPNO))) ++count;
    }
    return count;
}

int CountNotDone(xbase::Database& db, std::string_view table, std::string_view tag,
                 std::string_view action, bool stopAtFirst) {
    xbase::Cursor lines = CodeView(db, table, tag, action);
    int count = 0;
    for (bool ok = lines.first(); ok && !Stop(stopAtFirst, count); ok = lines.next()) {
        if (!lines.getBool(fld::ROSDone)) ++count;
    }
    return count;
}

void DeleteRecords(xbase::Cursor& c, const std::vector<std::uint32_t>& recnos) {
    for (std::uint32_t r : recnos) {
        if (c.go(r) && !c.deleted()) c.deleteRecord();
    }
}

}  // namespace

int CountUnsubmittedPayments(xbase::Database& db) {
    return CountWithEmployee(db, "PAYMENT", "Tag8", false);
}

int CountOverduePayments(xbase::Database& db) {
    return CountOverduePayments(db, Date::today());
}

int CountOverduePayments(xbase::Database& db, Date today) {
    return CountOverdue(db, "PAYMENT", "Tag8", "PayDate", false, today);
}

int CountPendingDeletions(xbase::Database& db) {
    return CountNotDone(db, "PRSLines", "Tag5", "D", false);
}

int PendingRollbacks(xbase::Database& db, std::string_view kind) {
    xbase::Cursor lines = CodeView(db, "PRSLines", "Tag5", "R");
    xbase::Cursor payments = db.cursor(tbl::Payment);
    payments.setTag(tag::PaymentByEmployeeWeek);
    int count = 0;
    int lowestWeek = 99;
    for (bool ok = lines.first(); ok; ok = lines.next()) {
        if (lines.getBool(fld::ROSDone)) continue;
        if (payments.seek(SheetKey(lines))) continue;  // re-entered already
        ++count;
        const int week = static_cast<int>(lines.getInt(fld::WEEKNO));
        if (week != 0) lowestWeek = std::min(lowestWeek, week);
    }
    return kind == "W" ? lowestWeek : count;
}

int CountOrphanSubmissionLines(xbase::Database& db) {
    xbase::Cursor lines = db.cursor(tbl::PrsLines);
    lines.setTag(tag::PrsLinesByAction);
    xbase::Cursor payments = db.cursor(tbl::Payment);
    payments.setTag(tag::PaymentByLineItem);
    int count = 0;
    for (bool ok = lines.first(); ok; ok = lines.next()) {
        // Ordinary lines (no action) come first in this order.
        if (!IsBlankText(lines.getString(fld::ROSAction)) || lines.getString(fld::SubmitCfm) == "I")
            break;
        if (!payments.seek(ExactKey(lines, "LineItemID"))) ++count;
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
                lines.seek(ExactKey(heldLines, "LineItemID")))
                stored.push_back(heldLines.recNo());
        DeleteRecords(heldLines, stored);
    }
    heldLines.setTag(tag::PrsLHoldBySubmission);
    xbase::Cursor headers = action.cursor(tbl::PrsHHold);
    std::vector<std::uint32_t> finished;
    for (bool ok = headers.first(); ok; ok = headers.next())
        if (!heldLines.seek(ExactKey(headers, "PR_SubID"))) finished.push_back(headers.recNo());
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
        if (deletionDone || lines.getString(fld::SubmitCfm) == "I") continue;
        xbase::Cursor headers = db.cursor(tbl::PrsHead);
        headers.setTag(tag::PrsHeadBySubmission);
        if (headers.seek(ExactKey(lines, "PR_SubID"))) return headers.getDate(fld::SubDate);
        return NoLiveSubmissionDate();
    }
    return NoLiveSubmissionDate();
}

int CountOverdueExpenses(xbase::Database& db, bool stopAtFirst) {
    return CountOverdueExpenses(db, stopAtFirst, Date::today());
}

int CountOverdueExpenses(xbase::Database& db, bool stopAtFirst, Date today) {
    return CountOverdue(db, "EXPBENEFIT", "Tag3", "ExPayDate", stopAtFirst, today);
}

int CountUnsubmittedExpenses(xbase::Database& db, bool stopAtFirst) {
    return CountWithEmployee(db, "EXPBENEFIT", "Tag3", stopAtFirst);
}

int CountPendingExpenseDeletions(xbase::Database& db, bool stopAtFirst) {
    return CountNotDone(db, "EBSLines", "Tag3", "D", stopAtFirst);
}

}  // namespace tv
