/*
 * Keeps a payroll submission's records in the company tables while it is in flight and once it is
 * settled. A SubmissionLine holds named field values in insertion order, and WriteSubmissionLine
 * and ReadSubmissionLine move it to and from any table with matching fields. HoldSubmission stores
 * a header, its lines and its deletions in the hold tables before sending. Depending on the reply,
 * RecordAcceptedSubmission or RecordRejectedSubmission then releases that hold. An accepted line
 * is written to PRSLines, confirms its payment and marks the earlier line it replaces, while
 * RecordSubmissionStatus applies a later status reply to those lines. ReadHeldSubmissions rebuilds
 * what is still held, and each writing call runs inside one CompanyAction that is committed at its
 * end.
 */
#include "revenue/submission/submission_record.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/index_key_numbers.h"
#include "platform/values/text.h"
#include "revenue/received_text.h"
#include "revenue/submission/submission_adjustment.h"

namespace tv {

namespace {

bool SameName(std::string_view a, std::string_view b) {
    // Compares field names without regard to ASCII case, and only names of equal length can match.
    // SubmissionLine uses it for every lookup, so "EMPNO" and "EmpNo" are the same field.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Adds the line of each text that had to be fitted to `told`.
void AppendMessage(xbase::Database& db, std::string_view msgType, std::string_view subId,
                   const RosMessage& m, std::vector<std::string>& told) {
    // Appends one RosErrors row per message. PR_SubID is set only when the message names a line
    // item, while Msg_Ref always holds the submission ID.
    xbase::Cursor errors = db.cursor(tbl::RosErrors);
    errors.append();
    errors.setString(fld::MsgType, msgType);
    errors.setString(fld::Msg_Ref, subId);
    if (!m.lineItemId.empty()) {
        SetReceivedText(errors, fld::LineItemID, m.lineItemId, "line item ID", told);
        errors.setString(fld::PR_SubID, subId);
    }
    SetReceivedText(errors, fld::Code, m.code, "error code", told);
    SetReceivedText(errors, fld::Path, m.path, "error path", told);
    SetReceivedText(errors, fld::DESC, m.description, "error description", told);
    errors.post();
}

// Deletes the held lines of `subId` whose line item ID is in `lineIds`
// (all of them when `lineIds` is null), then the held header when no line
// of it is left.
void ReleaseHold(xbase::Database& db, std::string_view runRef, std::string_view subId,
                 const std::set<std::string>* lineIds) {
    // Both the submission ID and the run reference are trimmed, because the held rows are written
    // trimmed.
    const std::string sub = TrimBlanks(subId);
    const std::string run = TrimBlanks(runRef);
    xbase::Cursor held = db.cursor(tbl::PrsLHold);
    ScopeBy(held, key::PrsLHoldBySubmission(sub));
    std::vector<std::uint32_t> gone;
    bool anyLeft = false;
    for (bool ok = held.first(); ok; ok = held.next()) {
        // A held deletion row carries no LineItemID, so it is released only when `lineIds` is null
        // or contains "".
        const bool ours = held.getString(fld::PR_RunRef) == run &&
                          (!lineIds || lineIds->count(held.getString(fld::LineItemID)) > 0);
        // The record numbers are collected first and deleted after the scope is cleared, so that
        // nothing is deleted during the scoped walk.
        if (ours)
            gone.push_back(held.recNo());
        else
            anyLeft = true;
    }
    held.clearScope();
    for (std::uint32_t r : gone)
        if (held.go(r)) held.deleteRecord();
    // A row of another run reference, or one that was not released, keeps the held header. This is
    // how a partly recorded submission stays held.
    if (anyLeft) return;
    xbase::Cursor headers = db.cursor(tbl::PrsHHold);
    ScopeBy(headers, key::PrsHHoldBySubmission(sub));
    std::vector<std::uint32_t> headerRows;
    for (bool ok = headers.first(); ok; ok = headers.next())
        if (headers.getString(fld::PR_RunRef) == run) headerRows.push_back(headers.recNo());
    headers.clearScope();
    for (std::uint32_t r : headerRows)
        if (headers.go(r)) headers.deleteRecord();
}

std::string MissingPaymentText(const SubmissionLine& line) {
    // Identifies a payment that could not be found, by employee number, week and sheet, for the
    // result of RecordAcceptedSubmission.
    return "Employee:" + StrKey(line.integer(fld::EMPNO), 5) +
           " Week: " + StrKey(line.integer(fld::WEEKNO), 2) + " TS: " + line.text(fld::PayNdx);
}

// Sets the identification locks of the employee once a line is accepted.
void LockEmployeeIdentity(xbase::Database& db, const SubmissionLine& line) {
    xbase::Cursor employee = db.cursor(tbl::Employee);
    if (!SeekBy(employee, key::EmployeeByNumber(line.integer(fld::EMPNO)))) return;
    const bool hasPpsn = !line.text(fld::PPSNUM).empty();
    // A line with a PPSN sets EMPID_LK, and a line without one sets SubDets. Nothing is written
    // when the flag is already set.
    const std::string_view field = hasPpsn ? fld::EMPID_LK : fld::SubDets;
    if (employee.getBool(field)) return;
    employee.edit();
    employee.setBool(field, true);
    employee.post();
}

void MarkEarlierLine(xbase::Cursor& lines, const SubmissionLine& line) {
    const std::string prev = line.text(fld::PrevItemID);
    // A line with no PrevItemID, or whose earlier line cannot be found, leaves PRSLines as it is.
    if (prev.empty() || !SeekBy(lines, key::PrsLinesByLineItem(TrimBlanks(prev)))) return;
    const std::string newId = line.lineItemId();
    // The earlier line's own action tells a replacement from a re-submission
    // (a line read back from the hold carries no action).
    const std::string action = line.text(fld::ROSAction).empty() ? lines.getString(fld::ROSAction)
                                                                 : line.text(fld::ROSAction);
    // The earlier line is marked done, with SubmitCfm "R", so that GatherSubmissionItems no longer
    // treats it as pending.
    lines.edit();
    lines.setBool(fld::ROSDone, true);
    lines.setString(fld::SubmitCfm, "R");
    if (action == "R") {
        lines.setString(fld::ROSStatus, "Submit Replaced by " + newId);
    } else {
        lines.setString(fld::ROSStatus, "Re-submitted As " + newId);
        lines.setString(fld::ROSNote, "Prev Line missing from ROS, resubmitted");
    }
    lines.post();
}

void MarkDeletion(CompanyAction& action, const SubmissionDeletion& d) {
    xbase::Cursor lines = action.cursor(tbl::PrsLines);
    // Several PRSLines rows can share a line item ID. The row chosen is the first one whose test
    // state, PrevItemID equal to its own ID, matches the deletion.
    ScopeBy(lines, key::PrsLinesByLineItem(TrimBlanks(d.lineItemId)));
    bool found = false;
    for (bool ok = lines.first(); ok; ok = lines.next()) {
        const bool testRow = lines.getString(fld::PrevItemID) == lines.getString(fld::LineItemID);
        if (d.rosOnlyTest != testRow) continue;
        lines.edit();
        lines.setString(fld::SubmitCfm, "D");
        lines.setBool(fld::ROSDone, true);
        if (d.rosOnlyTest) {
            lines.setString(fld::ROSStatus, "Submit Deleted - ROS Only");
            lines.setString(fld::ROSNote, "Test data - ROS Only delete");
        } else {
            lines.setString(fld::ROSStatus, "Submit Deleted");
        }
        lines.post();
        found = true;
        break;
    }
    // Nothing is audited when no row matched.
    if (!found) return;
    if (d.rosOnlyTest)
        action.audit("D", "Test Data - ROS Only Delete of Payslip", "Line ID: " + d.lineItemId,
                     "R");
    else
        action.audit("D", "ROS Delete Submitted Payslip", "Line ID: " + d.lineItemId, "R");
}

}  // namespace

void WriteSubmissionLine(xbase::Cursor& c, const SubmissionLine& line) {
    // Fields that the table lacks are skipped. This is how "SendAll" and the shown-only figures
    // stay out of the submission tables.
    for (const auto& [name, value] : line.fields()) {
        if (!c.hasField(name)) continue;
        // Each stored alternative goes to the setter of its own type, so a value is written with
        // the type it was set with.
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::string>) c.setString(name, v);
                if constexpr (std::is_same_v<T, Money>) c.setMoney(name, v);
                if constexpr (std::is_same_v<T, std::int64_t>) c.setInt(name, v);
                if constexpr (std::is_same_v<T, Date>) c.setDate(name, v);
                if constexpr (std::is_same_v<T, bool>) c.setBool(name, v);
            },
            value);
    }
}

SubmissionLine ReadSubmissionLine(const xbase::Cursor& c) {
    SubmissionLine line;
    // Every field of the table is read. A numeric field with decimals becomes Money and one
    // without decimals an integer, so a line written with WriteSubmissionLine reads back with the
    // same types.
    for (const xbase::FieldInfo& f : c.table().fields()) {
        switch (f.type) {
            case 'N':
                if (f.decimals > 0)
                    line.set(f.name, c.getMoney(f.name));
                else
                    line.set(f.name, c.getInt(f.name));
                break;
            case 'D':
                line.set(f.name, c.getDate(f.name));
                break;
            case 'L':
                line.set(f.name, c.getBool(f.name));
                break;
            default:
                line.set(f.name, c.getString(f.name));
        }
    }
    return line;
}

void SubmissionLine::set(std::string_view field, SubmissionValue value) {
    // Replacing a value keeps the name and position already stored. A new name is added at the
    // end, so fields() keeps the order in which fields were first set.
    for (auto& [name, v] : fields_) {
        if (SameName(name, field)) {
            v = std::move(value);
            return;
        }
    }
    fields_.emplace_back(std::string(field), std::move(value));
}

// Finds the first entry with a matching name, or returns nullptr when there is none.
const SubmissionValue* SubmissionLine::find(std::string_view field) const {
    for (const auto& [name, v] : fields_)
        if (SameName(name, field)) return &v;
    return nullptr;
}

std::string SubmissionLine::text(std::string_view field) const {
    const SubmissionValue* v = find(field);
    // Returns the text trimmed. A missing field, or a value of another type, gives "".
    if (const auto* s = v ? std::get_if<std::string>(v) : nullptr) return TrimBlanks(*s);
    return {};
}

std::int64_t SubmissionLine::integer(std::string_view field) const {
    const SubmissionValue* v = find(field);
    // A missing field, or a value that is not an integer, gives 0. The getters below fall back to
    // their own empty value in the same way.
    if (const auto* n = v ? std::get_if<std::int64_t>(v) : nullptr) return *n;
    return 0;
}

Money SubmissionLine::money(std::string_view field) const {
    const SubmissionValue* v = find(field);
    if (const auto* m = v ? std::get_if<Money>(v) : nullptr) return *m;
    return {};
}

Date SubmissionLine::date(std::string_view field) const {
    const SubmissionValue* v = find(field);
    if (const auto* d = v ? std::get_if<Date>(v) : nullptr) return *d;
    return {};
}

bool SubmissionLine::flag(std::string_view field) const {
    const SubmissionValue* v = find(field);
    if (const auto* b = v ? std::get_if<bool>(v) : nullptr) return *b;
    return false;
}

std::string SubmissionLine::lineItemId() const {
    return text(fld::LineItemID);
}

std::string SubmissionLine::paymentKey() const {
    // The key is built from the trimmed sheet text, so it matches the PAYMENT index by employee
    // number, week and sheet.
    return key::PaymentByEmployeeWeek(integer(fld::EMPNO), integer(fld::WEEKNO), text(fld::PayNdx))
        .key;
}

void HoldSubmission(xbase::Database& db, const SubmissionHeader& header,
                    const std::vector<SubmissionLine>& lines,
                    const std::vector<SubmissionDeletion>& deletions) {
    CompanyAction action(db);
    xbase::Cursor head = db.cursor(tbl::PrsHHold);
    head.append();
    // The header is held with the tax year and version constants, so the submission can be rebuilt
    // before any reply arrives.
    head.setString(fld::PR_SubID, TrimBlanks(header.subId));
    head.setString(fld::EMPREGNO, TrimBlanks(header.empRegNo));
    head.setString(fld::AGTTAIN, TrimBlanks(header.agentTain));
    head.setInt(fld::TaxYear, kSubmissionTaxYear);
    head.setString(fld::PR_RunRef, TrimBlanks(header.runRef));
    head.setString(fld::TVY_Ver, kSubmissionVersion);
    head.setDate(fld::SubDate, header.when.date);
    head.post();
    xbase::Cursor held = db.cursor(tbl::PrsLHold);
    for (const SubmissionLine& line : lines) {
        held.append();
        // Each held line gets the header's run reference and submission ID. Any values the line
        // itself carries under those names are overwritten.
        WriteSubmissionLine(held, line);
        held.setString(fld::PR_RunRef, TrimBlanks(header.runRef));
        held.setString(fld::PR_SubID, TrimBlanks(header.subId));
        held.post();
    }
    // Only deletions of this run reference are held. A held deletion has only PrevItemID set and
    // no LineItemID, which is how ReadHeldSubmissions tells it from a line.
    for (const SubmissionDeletion& d : deletions) {
        if (TrimBlanks(d.runRef) != TrimBlanks(header.runRef)) continue;
        held.append();
        held.setString(fld::PR_RunRef, TrimBlanks(header.runRef));
        held.setString(fld::PR_SubID, TrimBlanks(header.subId));
        held.setString(fld::PrevItemID, TrimBlanks(d.lineItemId));
        held.post();
    }
    action.commit();
}

void ClearSubmissionHold(xbase::Database& db, std::string_view runRef, std::string_view subId) {
    CompanyAction action(db);
    // Releases every held row of this run reference and submission, and then the header.
    ReleaseHold(db, runRef, subId, nullptr);
    action.commit();
}

RecordedSubmission RecordAcceptedSubmission(xbase::Database& db, const SubmissionHeader& header,
                                            const SubmissionAck& ack,
                                            const std::vector<SubmissionLine>& lines,
                                            const std::vector<SubmissionDeletion>& deletions) {
    RecordedSubmission result;
    const std::string runRef = TrimBlanks(header.runRef);
    const std::string subId = TrimBlanks(header.subId);
    CompanyAction action(db);

    xbase::Cursor head = db.cursor(tbl::PrsHead);
    // A submission settled in parts (a payment had gone) keeps one header.
    const bool known =
        SeekBy(head, key::PrsHeadBySubmission(subId)) && head.getString(fld::PR_RunRef) == runRef;
    if (!known) {
        head.append();
        head.setString(fld::PR_SubID, subId);
        head.setString(fld::EMPREGNO, TrimBlanks(header.empRegNo));
        head.setString(fld::AGTTAIN, TrimBlanks(header.agentTain));
        head.setString(fld::DateStamp, ack.xDate);
        head.setInt(fld::TaxYear, kSubmissionTaxYear);
        head.setString(fld::PR_RunRef, runRef);
        head.setString(fld::TVY_Ver, kSubmissionVersion);
        head.setString(fld::ER_Name, header.employerName);
        head.setDate(fld::SubDate, header.when.date);
        head.setString(fld::AckStatus, ack.status);
        head.setString(fld::AckID, ack.id);
        head.post();
    }

    xbase::Cursor payments = db.cursor(tbl::Payment);
    payments.setTag(tag::PaymentByEmployeeWeek);
    xbase::Cursor earlier = db.cursor(tbl::PrsLines);
    earlier.setTag(tag::PrsLinesByLineItem);
    std::set<std::string> recorded;
    for (const SubmissionLine& line : lines) {
        // Lines of another run reference are skipped. A line with no run reference of its own is
        // taken as belonging to this run.
        if (line.text(fld::PR_RunRef) != runRef && !line.text(fld::PR_RunRef).empty()) continue;
        // A payment that is no longer there is reported and not recorded. Its held line stays
        // held, and so does its header.
        if (!payments.seek(line.paymentKey())) {
            result.missingPayments.push_back(MissingPaymentText(line));
            continue;
        }
        // The order matters. The earlier line must be marked before the new row exists, because
        // both can share a key order in PRSLines. The payment is edited after the new line is
        // posted.
        LockEmployeeIdentity(db, line);
        MarkEarlierLine(earlier, line);
        const bool ceased = line.text(fld::CeaseNt) == "Y" || !line.date(fld::FINISHDATE).isBlank();
        xbase::Cursor added = db.cursor(tbl::PrsLines);
        added.append();
        WriteSubmissionLine(added, line);
        added.setString(fld::PR_RunRef, runRef);
        added.setString(fld::PR_SubID, subId);
        // A line counts as ceased when it has CeaseNt "Y" or any leave date.
        added.setString(fld::CeaseNt, ceased ? "Y" : "N");
        added.setString(fld::SubmitCfm, "P");
        added.setString(fld::ROSAction, "");
        added.setBool(fld::ROSDone, true);
        added.setString(fld::ROSStatus, "Submitted Payslip");
        added.post();
        // The confirmation state is read before it is overwritten with "P". A state of "A" marks
        // the payment as an adjustment, which then goes to CompleteAdjustment.
        const bool adjustment = payments.getString(fld::SubmitCfm) == "A";
        payments.edit();
        payments.setString(fld::LineItemID, line.lineItemId());
        payments.setString(fld::SubmitCfm, "P");
        payments.post();
        if (adjustment) CompleteAdjustment(action, payments, line);
        action.auditPayment("Sub", "Payment Submitted ",
                            line.text(fld::FNAME) + " " + line.text(fld::LNAME), "P", payments,
                            false);
        recorded.insert(line.lineItemId());
        ++result.linesRecorded;
    }
    for (const SubmissionDeletion& d : deletions) {
        if (TrimBlanks(d.runRef) != runRef) continue;
        MarkDeletion(action, d);
        ++result.deletionsRecorded;
    }
    // Adding "" lets ReleaseHold release the held deletion rows, which have no line item ID.
    recorded.insert("");  // the held deletions, marked above
    for (const RosMessage& m : ack.validationErrors)
        AppendMessage(db, "2", subId, m, result.textsTold);
    ReleaseHold(db, runRef, subId, &recorded);
    // The audit notes "(partly recorded)" when the result is not complete.
    action.audit("Sub", "Payroll Submission " + subId,
                 "Run Ref: " + runRef + (result.complete() ? "" : " (partly recorded)"), "R");
    action.commit();
    return result;
}

std::vector<std::string> RecordRejectedSubmission(xbase::Database& db, std::string_view runRef,
                                                  std::string_view subId,
                                                  const std::vector<RosMessage>& errors) {
    std::vector<std::string> told;
    CompanyAction action(db);
    for (const RosMessage& m : errors) AppendMessage(db, "2", TrimBlanks(subId), m, told);
    // A rejected submission releases the whole hold, because nothing of it was recorded.
    ReleaseHold(db, runRef, subId, nullptr);
    action.audit("Sub", "Payroll Submission Rejected " + TrimBlanks(subId),
                 "Run Ref: " + TrimBlanks(runRef), "R");
    action.commit();
    return told;
}

StatusCounts RecordSubmissionStatus(xbase::Database& db, const SubmissionStatusReply& reply) {
    StatusCounts counts;
    const std::string subId = TrimBlanks(reply.submissionId);
    CompanyAction action(db);
    xbase::Cursor head = db.cursor(tbl::PrsHead);
    // The header is updated only when the reply names a submission that has a PRSHead row. The
    // totals and counts are written only when the reply carries a summary.
    if (!subId.empty() && SeekBy(head, key::PrsHeadBySubmission(subId))) {
        head.edit();
        SetReceivedText(head, fld::Status, reply.status, "status", counts.textsTold);
        if (reply.hasSummary) {
            head.setMoney(fld::Tax, reply.tax);
            head.setMoney(fld::PRSI, reply.prsi);
            head.setMoney(fld::USC, reply.usc);
            head.setMoney(fld::LPT, reply.lpt);
            head.setInt(fld::PS_CNT, reply.payslipCount);
            head.setInt(fld::PS_DELC, reply.payslipToDeleteCount);
        }
        head.post();
    }
    xbase::Cursor lines = db.cursor(tbl::PrsLines);
    xbase::Cursor payments = db.cursor(tbl::Payment);
    for (const RosMessage& m : reply.invalidPayslips) {
        ++counts.invalid;
        AppendMessage(db, "3", subId, m, counts.textsTold);
        const std::string item = TrimBlanks(m.lineItemId);
        if (!SeekBy(lines, key::PrsLinesByLineItem(item))) continue;
        // Code 2049 gives the line the status "Prev Line Item Not found in ROS". It also sets the
        // payment back to "N", so that the next gather picks it up again. Any other code leaves
        // the payment "I".
        const bool missing = m.code == "2049";
        lines.edit();
        lines.setBool(fld::ROSInvalid, true);
        SetReceivedText(lines, fld::ROSNote, m.description, "note", counts.textsTold);
        lines.setString(fld::SubmitCfm, "I");
        lines.setBool(fld::ROSDone, true);
        lines.setString(fld::ROSStatus, missing ? "Prev Line Item Not found in ROS" : "Invalid");
        lines.post();
        // PrevItemID is read before the cursor is moved, because the same cursor is then used to
        // seek the earlier line.
        const std::string prev = lines.getString(fld::PrevItemID);
        if (SeekBy(payments, key::PaymentByLineItem(item))) {
            payments.edit();
            payments.setString(fld::SubmitCfm, missing ? "N" : "I");
            payments.post();
        }
        if (prev.empty() || !SeekBy(lines, key::PrsLinesByLineItem(TrimBlanks(prev)))) continue;
        lines.edit();
        // With code 2049 the earlier line is marked deleted and done. With any other code it is
        // set back to not done, with the status "Replacement failed".
        if (missing) {
            lines.setString(fld::ROSStatus, "Not found in ROS");
            lines.setBool(fld::ROSDone, true);
            lines.setBool(fld::ROSInvalid, true);
            lines.setString(fld::SubmitCfm, "D");
        } else {
            lines.setBool(fld::ROSDone, false);
            lines.setString(fld::ROSStatus, "Replacement failed");
        }
        lines.post();
    }
    for (const RosMessage& m : reply.warnings) {
        ++counts.warnings;
        AppendMessage(db, "4", subId, m, counts.textsTold);
        if (!SeekBy(lines, key::PrsLinesByLineItem(TrimBlanks(m.lineItemId)))) continue;
        lines.edit();
        lines.setBool(fld::ROSWarn, true);
        SetReceivedText(lines, fld::ROSNote, m.description, "note", counts.textsTold);
        lines.setString(fld::ROSStatus, "Warning");
        lines.setBool(fld::ROSDone, true);
        lines.post();
    }
    for (const RosMessage& m : reply.validationErrors) {
        ++counts.errors;
        // Validation errors are stored without a line item ID, so their rows carry no PR_SubID.
        AppendMessage(db, "2", subId, RosMessage{"", m.code, m.path, m.description},
                      counts.textsTold);
    }
    action.commit();
    return counts;
}

std::vector<HeldSubmission> ReadHeldSubmissions(xbase::Database& db) {
    std::vector<HeldSubmission> held;
    xbase::Cursor headers = db.cursor(tbl::PrsHHold);
    xbase::Cursor lines = db.cursor(tbl::PrsLHold);
    lines.setTag(tag::PrsLHoldBySubmission);
    xbase::Cursor pending = db.cursor(tbl::PrsLines);
    for (bool ok = headers.first(); ok; ok = headers.next()) {
        HeldSubmission h;
        h.header.runRef = headers.getString(fld::PR_RunRef);
        h.header.subId = headers.getString(fld::PR_SubID);
        h.header.empRegNo = headers.getString(fld::EMPREGNO);
        h.header.agentTain = headers.getString(fld::AGTTAIN);
        h.header.when.date = headers.getDate(fld::SubDate);
        // The raw field value is used as the scope key, so it matches the hold index exactly,
        // without trimming.
        const std::string key = headers.getRaw(fld::PR_SubID);
        lines.setScope(key, key);
        for (bool more = lines.first(); more; more = lines.next()) {
            // Held rows of another run reference under the same submission ID are left out of this
            // header.
            if (lines.getString(fld::PR_RunRef) != h.header.runRef) continue;
            if (!lines.getString(fld::LineItemID).empty()) {
                h.lines.push_back(ReadSubmissionLine(lines));
                continue;
            }
            // A held deletion: still to be marked when its line waits for it.
            const std::string id = lines.getString(fld::PrevItemID);
            // A held deletion is rebuilt only while a PRSLines row with that ID still waits with
            // action "D" and is not done. Its test flag comes from that row, which is a test row
            // when its PrevItemID equals the ID.
            ScopeBy(pending, key::PrsLinesByLineItem(TrimBlanks(id)));
            for (bool p = pending.first(); p; p = pending.next()) {
                if (pending.getBool(fld::ROSDone) || pending.getString(fld::ROSAction) != "D")
                    continue;
                h.deletions.push_back(
                    {h.header.runRef, id, pending.getString(fld::PrevItemID) == id});
                break;
            }
            pending.clearScope();
        }
        lines.clearScope();
        held.push_back(std::move(h));
    }
    return held;
}

}  // namespace tv
