/*
 * Records the service's status reply for one expense submission. RecordExpenseStatus updates the
 * EBSHead row found by the reply's submission ID, then takes the reply's invalid lines, warnings
 * and validation errors in turn. Each one is stored as a ROSErrors row through
 * AppendExpenseMessage, and the EBSLines and EXPBENEFIT rows it names are changed, with
 * MarkRejectedLine handling rejected lines. Received texts that had to be stored in another form
 * are collected in textsTold so the caller can report them after the commit.
 */
#include "revenue/expenses/expense_status.h"

#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"
#include "revenue/expenses/expense_states.h"
#include "revenue/received_text.h"

namespace tv::expenses {

void AppendExpenseMessage(xbase::Database& db, std::string_view msgType, std::string_view subId,
                          const RosMessage& m, std::vector<std::string>& told) {
    // A duplicate is looked for among the rows of this message type and submission. Each stored
    // field is compared with the form ReceivedFieldText would give the received text, so a text
    // that was fitted on the first write still matches and a repeated check adds no second row.
    xbase::Cursor errors = db.cursor(tbl::RosErrors);
    ScopeBy(errors, key::RosErrorsByTypeMessage(msgType, subId));
    for (bool ok = errors.first(); ok; ok = errors.next())
        if (errors.getString(fld::LineItemID) ==
                ReceivedFieldText(errors, fld::LineItemID, m.lineItemId) &&
            errors.getString(fld::Code) == ReceivedFieldText(errors, fld::Code, m.code) &&
            errors.getString(fld::Path) == ReceivedFieldText(errors, fld::Path, m.path) &&
            errors.getString(fld::DESC) == ReceivedFieldText(errors, fld::DESC, m.description))
            return;
    errors.clearScope();
    errors.append();
    errors.setString(fld::MsgType, msgType);
    errors.setString(fld::Msg_Ref, subId);
    // EB_SubID is filled only for a message that names a line item; a message about the whole
    // submission keeps just its Msg_Ref.
    if (!m.lineItemId.empty()) {
        SetReceivedText(errors, fld::LineItemID, m.lineItemId, "line item ID", told);
        errors.setString(fld::EB_SubID, subId);
    }
    SetReceivedText(errors, fld::Code, m.code, "error code", told);
    SetReceivedText(errors, fld::Path, m.path, "error path", told);
    SetReceivedText(errors, fld::DESC, m.description, "error description", told);
    errors.post();
}

void MarkRejectedLine(xbase::Cursor& lines, xbase::Cursor& items, xbase::Cursor& earlier,
                      const std::string& id, const std::string& prev, bool unknownPrevious,
                      const std::string& note, std::vector<std::string>& told) {
    // The rejected line is posted before `earlier` is used, since `earlier` may be this same
    // cursor and seeking with it moves it off the line.
    lines.edit();
    lines.setBool(fld::ROSInvalid, true);
    SetReceivedText(lines, fld::ROSNote, note, "note", told);
    lines.setString(fld::SubmitCfm, kInvalid);
    lines.setBool(fld::ROSDone, true);
    lines.setString(fld::ROSStatus,
                    unknownPrevious ? "Prev Line Item Not found in ROS" : "Invalid");
    lines.post();
    // An item whose earlier line the service never held is sent again as a
    // new line.
    if (SeekBy(items, key::ExpBenefitByLineItem(id))) {
        items.edit();
        // A 2049 puts the item back to "N" so the next gathering sends it as a new line; any other
        // rejection leaves it "I".
        items.setString(fld::SubmitCfm, unknownPrevious ? kToSend : kInvalid);
        items.post();
    }
    // Nothing more is done when there is no earlier line, when it names the line itself (prev
    // equal to id), or when no EBSLines row has that ID.
    if (prev.empty() || prev == id || !SeekBy(earlier, key::EbsLinesByLineItem(prev))) return;
    earlier.edit();
    if (unknownPrevious) {
        earlier.setString(fld::ROSStatus, "Not found in ROS");
        earlier.setBool(fld::ROSDone, true);
        earlier.setBool(fld::ROSInvalid, true);
        earlier.setString(fld::SubmitCfm, kDeleted);
    } else {
        // Not done again, so the earlier line's pending action is picked up by the next gathering.
        earlier.setBool(fld::ROSDone, false);
        earlier.setString(fld::ROSStatus, "Replacement failed");
    }
    earlier.post();
}

ExpenseStatusCounts RecordExpenseStatus(xbase::Database& db, const ExpenseStatusReply& reply,
                                        StatusReader reader) {
    ExpenseStatusCounts counts;
    CompanyAction action(db);
    // With a blank submission ID the header is left alone, but the messages are still stored,
    // under an empty Msg_Ref.
    const std::string subId = TrimBlanks(reply.submissionId);
    xbase::Cursor heads = action.cursor(tbl::EbsHead);
    if (!subId.empty() && SeekBy(heads, key::EbsHeadBySubmission(subId))) {
        heads.edit();
        SetReceivedText(heads, fld::Status, reply.status, "status", counts.textsTold);
        if (reply.totals) {
            heads.setMoney(fld::AMOUNT, reply.totals->amount);
            heads.setInt(fld::ItemCnt, reply.totals->itemCount);
            heads.setInt(fld::DeleteCnt, reply.totals->deleteCount);
        }
        // Only a check sets EBRunChk, and only for a status of exactly "COMPLETED", untrimmed.
        if (reader == StatusReader::Check && reply.status == "COMPLETED")
            heads.setBool(fld::EBRunChk, true);
        heads.post();
    }
    xbase::Cursor lines = action.cursor(tbl::EbsLines);
    xbase::Cursor items = action.cursor(tbl::ExpBenefit);
    for (const RosMessage& m : reply.invalid) {
        ++counts.invalid;
        AppendExpenseMessage(db, "3", subId, m, counts.textsTold);
        const std::string id = TrimBlanks(m.lineItemId);
        if (id.empty() || !SeekBy(lines, key::EbsLinesByLineItem(id))) continue;
        // The code is trimmed first, so " 2049" also counts as an unknown previous line; `lines`
        // is passed as its own `earlier` cursor.
        MarkRejectedLine(lines, items, lines, id, lines.getString(fld::PrevItemID),
                         TrimBlanks(m.code) == "2049", m.description, counts.textsTold);
    }
    for (const RosMessage& m : reply.warnings) {
        ++counts.warnings;
        // The same warning is stored as type "5" after sending and as type "4" from a check, so
        // the duplicate test does not merge the two.
        AppendExpenseMessage(db, reader == StatusReader::AfterSending ? "5" : "4", subId, m,
                             counts.textsTold);
        const std::string id = TrimBlanks(m.lineItemId);
        if (id.empty() || !SeekBy(lines, key::EbsLinesByLineItem(id))) continue;
        lines.edit();
        lines.setBool(fld::ROSWarn, true);
        SetReceivedText(lines, fld::ROSNote, m.description, "note", counts.textsTold);
        lines.setString(fld::ROSStatus, "Warning");
        lines.setBool(fld::ROSDone, true);
        lines.post();
    }
    for (const RosMessage& m : reply.validationErrors) {
        ++counts.errors;
        AppendExpenseMessage(db, "2", subId, {{}, m.code, m.path, m.description}, counts.textsTold);
        // An error naming a line: a deletion of it that this submission
        // carried did not happen; it waits to be sent again.
        const std::string id = TrimBlanks(m.lineItemId);
        if (id.empty()) continue;
        // Every line with that ID is visited, but only one in state "D" with delete action "D" is
        // changed, back to "P" and not done.
        ScopeBy(lines, key::EbsLinesByLineItem(id));
        for (bool ok = lines.first(); ok; ok = lines.next()) {
            if (lines.getString(fld::SubmitCfm) != kDeleted ||
                lines.getString(fld::ROSAction) != kActionDelete)
                continue;
            lines.edit();
            lines.setString(fld::SubmitCfm, kSent);
            lines.setBool(fld::ROSDone, false);
            SetReceivedText(lines, fld::ROSNote, m.description, "note", counts.textsTold);
            lines.setString(fld::ROSStatus, "Submitted Expense/Benefit");
            lines.post();
        }
        // The scope is lifted so that no earlier line item filter is left on the cursor.
        lines.clearScope();
    }
    // All three loops' changes are committed together; the counts are returned only after that.
    action.commit();
    return counts;
}

}  // namespace tv::expenses
