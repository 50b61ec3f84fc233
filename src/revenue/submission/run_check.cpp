// The run-reference half of SubmissionCheck: confirming the lines the
// service holds, listing those it does not, and reconciling the holding
// tables.
#include <algorithm>
#include <set>

#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/index_key_numbers.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "revenue/received_text.h"
#include "revenue/submission/submission_adjustment.h"
#include "revenue/submission/submission_check.h"
#include "rules/identifiers.h"

namespace tv {

namespace {

// Copies every field of `from` that `to` also has.
void CopyCommonFields(const xbase::Cursor& from, xbase::Cursor& to) {
    // Matches fields by name and chooses the accessor by the xbase field type. A numeric field
    // with decimals goes through Money, one without goes through int, 'D' goes through date, 'L'
    // through bool, and any other non-memo type through string. Memo fields and fields that only
    // `to` has are not touched.
    for (const xbase::FieldInfo& f : from.table().fields()) {
        if (!to.hasField(f.name)) continue;
        switch (f.type) {
            case 'N':
                if (f.decimals > 0)
                    to.setMoney(f.name, from.getMoney(f.name));
                else
                    to.setInt(f.name, from.getInt(f.name));
                break;
            case 'D':
                to.setDate(f.name, from.getDate(f.name));
                break;
            case 'L':
                to.setBool(f.name, from.getBool(f.name));
                break;
            case 'M':
                break;
            default:
                to.setString(f.name, from.getString(f.name));
        }
    }
}

// The line of a row as CompleteAdjustment reads it.
SubmissionLine LineOf(const xbase::Cursor& c) {
    // Uses the same type mapping as CopyCommonFields, so the line carries every non-memo field of
    // the row under its field name. The same function serves a PrsLines row and a held PrsLHold
    // row.
    SubmissionLine line;
    for (const xbase::FieldInfo& f : c.table().fields()) {
        if (f.type == 'N' && f.decimals > 0)
            line.set(f.name, c.getMoney(f.name));
        else if (f.type == 'N')
            line.set(f.name, c.getInt(f.name));
        else if (f.type == 'D')
            line.set(f.name, c.getDate(f.name));
        else if (f.type == 'L')
            line.set(f.name, c.getBool(f.name));
        else if (f.type != 'M')
            line.set(f.name, c.getString(f.name));
    }
    return line;
}

// A payment the service now holds: "P" becomes "Y", and an adjustment still
// in flight ("A") is completed as the submission's record completes it.
// Any other state was set by the user since (a payment sent back to "N"
// for its replacement) and is kept.
void ConfirmPayment(CompanyAction& action, xbase::Cursor& payment, const SubmissionLine& line) {
    const std::string state = payment.getString(fld::SubmitCfm);
    if (state != "P" && state != "A") return;
    // The adjustment is completed while the state still reads "A", before the edit below
    // overwrites it with "Y".
    if (state == "A") CompleteAdjustment(action, payment, line);
    payment.edit();
    payment.setString(fld::SubmitCfm, "Y");
    payment.post();
}

// Writes only the figures the reply gave; a missing one keeps the stored value. The cursor must
// already be in edit or append mode.
void StoreAmounts(xbase::Cursor& head, const CheckAmounts& a) {
    if (a.tax) head.setMoney(fld::Tax, *a.tax);
    if (a.prsi) head.setMoney(fld::PRSI, *a.prsi);
    if (a.usc) head.setMoney(fld::USC, *a.usc);
    if (a.lpt) head.setMoney(fld::LPT, *a.lpt);
}

}  // namespace

// Collects line item IDs for every stored header of the run. A line is skipped when it has no ID,
// belongs to another run (a blank run reference is accepted), or is neither "Y" nor "P". It is
// also dropped unless a payment still points at its ID. The set both removes duplicates and sorts
// the result.
std::vector<std::string> SubmissionCheck::ListSubmittedLines(const std::string& runRefIn) const {
    const std::string runRef = TrimBlanks(runRefIn);
    xbase::Database& db = session_.PayrollData();
    std::set<std::string> ids;
    xbase::Cursor head = db.cursor(tbl::PrsHead);
    ScopeBy(head, key::PrsHeadByRunRef(runRef));
    xbase::Cursor lines = db.cursor(tbl::PrsLines);
    xbase::Cursor payments = db.cursor(tbl::Payment);
    for (bool ok = head.first(); ok; ok = head.next()) {
        ScopeBy(lines, key::PrsLinesBySubmission(head.getString(fld::PR_SubID).substr(0, 20)));
        for (bool more = lines.first(); more; more = lines.next()) {
            const std::string id = TrimBlanks(lines.getString(fld::LineItemID));
            const std::string lineRun = TrimBlanks(lines.getString(fld::PR_RunRef));
            const std::string cfm = lines.getString(fld::SubmitCfm);
            if (id.empty() || (!lineRun.empty() && lineRun != runRef)) continue;
            if (cfm != "Y" && cfm != "P") continue;
            if (SeekBy(payments, key::PaymentByLineItem(id))) ids.insert(id);
        }
    }
    return {ids.begin(), ids.end()};
}

// The cursors one run reply's payslips are read with.
struct SubmissionCheck::RunCursors {
    xbase::Cursor lines, earlier, lhold, payments, employee;
};

void SubmissionCheck::ReadRunCheckReply(const std::string& runRefIn, const std::string& text) {
    const std::string runRef = TrimBlanks(runRefIn);
    const std::vector<std::string> listed = ListSubmittedLines(runRef);
    RunFindings found;
    // Starts as every listed ID; each payslip in the reply removes its own, so what is left at the
    // end is what was sent but not returned.
    found.expected = {listed.begin(), listed.end()};
    std::optional<RunCheckReply> reply = ParseRunCheckReply(text);
    // An unreadable reply returns before anything is cleared, so the previous summaries, payslips
    // and totals stay on show.
    if (!reply) return;
    summaries_.clear();
    payslips_.clear();
    readRunTotals(*reply);

    xbase::Database& db = session_.PayrollData();
    // Cleared before any SetReceivedText call, so the texts reported at the end are only those of
    // this reply.
    textsTold_.clear();
    CompanyAction action(db);
    recordRunSubmissions(*reply, found);
    storeRunErrors(runRef, *reply);
    // Two PrsLines cursors are needed because marking the earlier, replaced line must not move the
    // cursor on the current line.
    RunCursors at{db.cursor(tbl::PrsLines), db.cursor(tbl::PrsLines), db.cursor(tbl::PrsLHold),
                  db.cursor(tbl::Payment), db.cursor(tbl::Employee)};
    for (const RunCheckPayslip& p : reply->payslips) recordRunPayslip(action, at, p, found);
    action.commit();
    TellReceivedTexts(prompter_, textsTold_);
    reportRunFindings(runRef, found);
}

void SubmissionCheck::readRunTotals(const RunCheckReply& reply) {
    // The totals are accumulated across runs: only a PROCESSED reply overwrites them, and then
    // only the figures it gives. status_ and pending_ are overwritten on every call.
    status_ = reply.status;
    // Of this run alone: a run still pending holds back only its own list.
    pending_ = status_ == "PENDING";
    if (status_ == "PROCESSED") {
        if (reply.totals.tax) totals_.tax = reply.totals.tax;
        if (reply.totals.prsi) totals_.prsi = reply.totals.prsi;
        if (reply.totals.usc) totals_.usc = reply.totals.usc;
        if (reply.totals.lpt) totals_.lpt = reply.totals.lpt;
    }
}

void SubmissionCheck::recordRunSubmissions(const RunCheckReply& reply, RunFindings& found) {
    xbase::Database& db = session_.PayrollData();
    xbase::Cursor head = db.cursor(tbl::PrsHead);
    xbase::Cursor hhold = db.cursor(tbl::PrsHHold);
    for (const RunCheckSubmission& s : reply.submissions) {
        CheckSummaryRow row;
        // Counts across calls; this tally is not reset here.
        ++nSubsTally_;
        row.subId = s.submissionId;
        const bool stored = SeekBy(head, key::PrsHeadBySubmission(s.submissionId));
        // The submission is looked up first in PrsHead, then in the holding headers. A row found
        // only in holding is marked so that UpdateFromHolding can copy it later.
        if (!stored) {
            found.notFound.push_back(s.submissionId);
            row.note = "Submission not found in Payroll";
            row.notFound = true;
            if (SeekBy(hhold, key::PrsHHoldBySubmission(s.submissionId))) {
                row.inHolding = true;
                found.foundInHolding = true;
                row.note = "Submission found in holding file";
            }
        }
        row.status = s.status;
        if (stored) {
            head.edit();
            SetReceivedText(head, fld::Status, s.status, "status", textsTold_);
            // PayRunChk is only ever set to true here; a later status other than COMPLETED does
            // not clear it.
            if (s.status == "COMPLETED") head.setBool(fld::PayRunChk, true);
        }
        if (s.hasSummary) {
            row.amounts = s.amounts;
            row.payslipCount = s.payslipCount;
            row.deleteCount = s.payslipToDeleteCount;
            if (stored) {
                StoreAmounts(head, s.amounts);
                head.setInt(fld::PS_CNT, s.payslipCount);
                head.setInt(fld::PS_DELC, s.payslipToDeleteCount);
            }
        }
        // A single post covers both the status and the summary figures written since the edit
        // above.
        if (stored) head.post();
        summaries_.push_back(std::move(row));
    }
}

// Each validation error is appended to RosErrors as MsgType "2", under the run reference;
// nErrorCount_ grows across calls.
void SubmissionCheck::storeRunErrors(const std::string& runRef, const RunCheckReply& reply) {
    xbase::Cursor errors = session_.PayrollData().cursor(tbl::RosErrors);
    for (const RosMessage& m : reply.validationErrors) {
        ++nErrorCount_;
        errors.append();
        errors.setString(fld::Msg_Ref, runRef);
        errors.setString(fld::MsgType, "2");
        SetReceivedText(errors, fld::Code, m.code, "error code", textsTold_);
        SetReceivedText(errors, fld::Path, m.path, "error path", textsTold_);
        SetReceivedText(errors, fld::DESC, m.description, "error description", textsTold_);
        errors.post();
    }
}

void SubmissionCheck::recordRunPayslip(CompanyAction& action, RunCursors& at,
                                       const RunCheckPayslip& p, RunFindings& found) {
    xbase::Cursor& lines = at.lines;
    xbase::Cursor& employee = at.employee;
    ++nPSCount_;
    CheckPayslipRow row;
    row.lineItemId = p.lineItemId;
    found.expected.erase(p.lineItemId);
    row.ppsn = p.ppsn;
    row.emplId = p.employmentId;
    row.worksNo = p.employerReference;
    row.amounts = p.amounts;
    const ReplyEmployee who{p.ppsn, p.employmentId, p.employerReference};
    // An empty line item ID is not looked up and counts as not stored.
    const bool stored =
        !p.lineItemId.empty() && SeekBy(lines, key::PrsLinesByLineItem(p.lineItemId));
    bool haveEmployee = false;
    if (stored) {
        ConfirmHeldLine(action, lines, p.lineItemId, p.ppsn, "Payslip Confirmed on ROS");
        // For a stored line the employee is found by the line's EMPNO. For a line the payroll
        // lacks, SeekReplyEmployee tries the reply's PPSN, employment ID and works number.
        haveEmployee = SeekBy(employee, key::EmployeeByNumber(lines.getInt(fld::EMPNO)));
    } else {
        row.note = "Line Item in ROS not found in Payroll";
        row.alert = true;
        found.mismatch = true;
        haveEmployee = SeekReplyEmployee(employee, who, false);
    }
    // A stored line copied before a stop that left its hold behind: the
    // update settles the hold without copying the line again.
    if (SeekBy(at.lhold, key::PrsLHoldByLineItem(p.lineItemId))) {
        row.note = "Line item found in Payroll Holding file";
        row.inHolding = true;
        found.foundInHolding = true;
    }
    if (haveEmployee) {
        row.lname = TrimBlanks(employee.getString(fld::LNAME));
        row.fname = TrimBlanks(employee.getString(fld::FNAME));
        row.empNo = static_cast<int>(employee.getInt(fld::EMPNO));
        NoteEmployeeKnown(employee, who, fld::SubDets);
        // Only a stored line says what was notified; a line the payroll
        // does not hold changes no flag.
        const std::string flags = TrimBlanks(employee.getString(fld::NOT_FLAGS));
        // The flags are rewritten only when the stored line carries a start date, a director type
        // or a pension tracing number. For example, a line with only a start date gives
        // MakeNotifyFlags(false, true, true).
        if (stored && !flags.empty()) {
            const bool start = !lines.getDate(fld::STARTDATE).isBlank();
            const bool director = !TrimBlanks(lines.getString(fld::DIR_TYPE)).empty();
            const bool tracing = !TrimBlanks(lines.getString(fld::PENTRNUM)).empty();
            if (start || director || tracing)
                employee.setString(fld::NOT_FLAGS, MakeNotifyFlags(!start, !director, !tracing));
        }
        // Posted whenever the employee was found, which also saves what NoteEmployeeKnown
        // recorded.
        employee.post();
    }
    if (stored) {
        if (SeekBy(at.payments, key::PaymentByLineItem(p.lineItemId))) {
            // The payment is confirmed with the stored line's own values, so an adjustment still
            // "A" completes from what was actually submitted.
            ConfirmPayment(action, at.payments, LineOf(lines));
        } else if (TrimBlanks(lines.getString(fld::ROSAction)).empty()) {
            row.note = "Orphan Line Item: No Payment Record";
            row.alert = true;
            found.mismatch = true;
        }
        const std::string prev = TrimBlanks(lines.getString(fld::PrevItemID));
        // PrevItemID links a replacement to the line it replaced; that earlier line is marked from
        // the `earlier` cursor.
        if (!prev.empty() && SeekBy(at.earlier, key::PrsLinesByLineItem(prev)))
            MarkReplaced(at.earlier, p.lineItemId);
    }
    payslips_.push_back(std::move(row));
}

void SubmissionCheck::reportRunFindings(const std::string& runRef, const RunFindings& found) {
    reportNotFound(found.notFound);
    // When something of the run is in holding, the holding button is offered and the hold is kept.
    // Otherwise any hold left for this run is discarded with a notice.
    if (found.foundInHolding)
        showHoldingButton_ = true;
    else if (holdsRun(runRef))
        discardHold(runRef,
                    "A failed Submission was not uploaded to ROS.\r\nSubmissions in the Holding "
                    "Files will be discarded.");
    reportMismatch(found.mismatch);
    // The not-in-ROS list is shown only when nothing was found in holding, some sent lines were
    // not returned, and the run is not pending.
    if (!found.foundInHolding && !found.expected.empty() && !pending_)
        ShowLinesNotInROS({found.expected.begin(), found.expected.end()});
}

// Appends to notInRos_ across runs. It skips IDs already listed and IDs no longer in PrsLines, so
// one line never appears twice.
void SubmissionCheck::ShowLinesNotInROS(const std::vector<std::string>& lineIds) {
    xbase::Cursor lines = session_.PayrollData().cursor(tbl::PrsLines);
    for (const std::string& id : lineIds) {
        const bool listed = std::any_of(notInRos_.begin(), notInRos_.end(),
                                        [&id](const NotInRosRow& r) { return r.lineItemId == id; });
        if (listed || !SeekBy(lines, key::PrsLinesByLineItem(id))) continue;
        NotInRosRow row;
        row.lineItemId = id;
        row.fname = TrimBlanks(lines.getString(fld::FNAME));
        row.lname = TrimBlanks(lines.getString(fld::LNAME));
        row.ppsn = TrimBlanks(lines.getString(fld::PPSNUM));
        row.emplId = TrimBlanks(lines.getString(fld::EMPL_ID));
        row.weekNo = static_cast<int>(lines.getInt(fld::WEEKNO));
        row.empNo = static_cast<int>(lines.getInt(fld::EMPNO));
        row.tax = lines.getMoney(fld::TAXPDPER);
        row.prsi = lines.getMoney(fld::EE_RSI);
        row.usc = lines.getMoney(fld::USCPAID);
        row.lpt = lines.getMoney(fld::LPT_PAID);
        notInRos_.push_back(std::move(row));
    }
    // Counts every listed row, including ones already reset; FlagLinesForResubmission only tests
    // it for zero.
    nNumResubmit_ = static_cast<int>(notInRos_.size());
    showNotInRos_ = true;
}

void SubmissionCheck::selectAll() {
    // Rows already reset (done) can never be selected again, so a second confirmation cannot reset
    // the same payment twice.
    for (NotInRosRow& r : notInRos_)
        if (!r.done) r.resubmit = true;
}

void SubmissionCheck::unselectAll() {
    for (NotInRosRow& r : notInRos_)
        if (!r.done) r.resubmit = false;
}

void SubmissionCheck::setResubmit(std::size_t row, bool on) {
    if (row < notInRos_.size() && !notInRos_[row].done) notInRos_[row].resubmit = on;
}

int SubmissionCheck::FlagLinesForResubmission() {
    // Returns 0 with no change when the list is empty or the user declines.
    if (nNumResubmit_ <= 0 ||
        !prompter_.yesNo("Reset selected payments missing to be re-submitted to ROS?",
                         "Re-submit Payments"))
        return 0;
    xbase::Database& db = session_.PayrollData();
    int reset = 0;
    CompanyAction action(db);
    xbase::Cursor payments = db.cursor(tbl::Payment);
    xbase::Cursor lines = db.cursor(tbl::PrsLines);
    for (NotInRosRow& r : notInRos_) {
        // A selected row whose payment is gone is skipped and stays selected and not done.
        if (!r.resubmit || !SeekBy(payments, key::PaymentByLineItem(r.lineItemId))) continue;
        payments.edit();
        // The payment goes back to "N", and its line gets ROSAction "X" with ROSDone false, so the
        // next submission picks the payment up again.
        payments.setString(fld::SubmitCfm, "N");
        payments.post();
        if (SeekBy(lines, key::PrsLinesByLineItem(r.lineItemId))) {
            lines.edit();
            lines.setString(fld::ROSAction, "X");
            lines.setBool(fld::ROSDone, false);
            lines.post();
        }
        action.auditPayment("Chk", "Payment Reset to Re-submit", r.lineItemId, "P", payments,
                            false);
        r.done = true;
        r.resubmit = false;
        ++reset;
    }
    action.commit();
    return reset;
}

int SubmissionCheck::UpdateFromHolding() {
    xbase::Database& db = session_.PayrollData();
    int count = 0;
    std::string stopped;
    std::vector<std::string> told;
    CompanyAction action(db);
    xbase::Cursor hhold = db.cursor(tbl::PrsHHold);
    xbase::Cursor head = db.cursor(tbl::PrsHead);
    // Works in two passes, headers first, then lines. A header already in PrsHead is not copied
    // again, but its held copy is still deleted.
    for (CheckSummaryRow& row : summaries_) {
        if (!row.inHolding || !SeekBy(hhold, key::PrsHHoldBySubmission(row.subId))) continue;
        // A retry after a stop finds the header already copied.
        if (!SeekBy(head, key::PrsHeadBySubmission(row.subId))) {
            head.append();
            CopyCommonFields(hhold, head);
            SetReceivedText(head, fld::Status, row.status, "status", told);
            head.setBool(fld::PayRunChk, row.status == "COMPLETED");
            StoreAmounts(head, row.amounts);
            head.setInt(fld::PS_CNT, row.payslipCount);
            head.setInt(fld::PS_DELC, row.deleteCount);
            head.post();
        }
        row.note = "Updated from holding file";
        row.inHolding = false;
        hhold.deleteRecord();
    }
    xbase::Cursor lhold = db.cursor(tbl::PrsLHold);
    xbase::Cursor lines = db.cursor(tbl::PrsLines);
    xbase::Cursor earlier = db.cursor(tbl::PrsLines);
    xbase::Cursor payments = db.cursor(tbl::Payment);
    // The payment is matched by employee, week and PayNdx, since a held line may not yet be linked
    // to its payment by line item ID.
    payments.setTag(tag::PaymentByEmployeeWeek);
    xbase::Cursor employee = db.cursor(tbl::Employee);
    for (CheckPayslipRow& row : payslips_) {
        if (!row.inHolding || !SeekBy(lhold, key::PrsLHoldByLineItem(row.lineItemId))) continue;
        const std::int64_t empNo = lhold.getInt(fld::EMPNO);
        const std::int64_t week = lhold.getInt(fld::WEEKNO);
        // The payment first: a line without one is not copied, so the
        // held line stays whole for a later check.
        if (!SeekBy(payments,
                    key::PaymentByEmployeeWeek(empNo, week, lhold.getString(fld::PayNdx)))) {
            stopped = "Payment record not found. Employee:" + StrKey(empNo, 5) +
                      " Week: " + StrKey(week, 2);
            // The break stops the whole pass. This line and every later held line stay in holding,
            // while the lines already done keep their changes up to the commit below.
            break;
        }
        const std::string id = TrimBlanks(lhold.getString(fld::LineItemID));
        // Read from the held row before any change, so CompleteAdjustment sees the line exactly as
        // it was submitted.
        const SubmissionLine line = LineOf(lhold);
        // On a retry the line may already be in PrsLines; it is then not copied again, but its
        // payment is still linked and confirmed.
        if (!SeekBy(lines, key::PrsLinesByLineItem(id))) {
            lines.append();
            CopyCommonFields(lhold, lines);
            lines.setString(fld::SubmitCfm, "P");
            lines.setBool(fld::ROSDone, true);
            lines.setString(fld::ROSStatus, "Submitted Payslip");
            lines.post();
        }
        // The adjustment is completed while the payment still reads "A", before the state below
        // replaces it.
        if (payments.getString(fld::SubmitCfm) == "A") CompleteAdjustment(action, payments, line);
        payments.edit();
        payments.setString(fld::LineItemID, id);
        // A payment a later check has confirmed keeps its "Y".
        if (payments.getString(fld::SubmitCfm) != "Y") payments.setString(fld::SubmitCfm, "P");
        payments.post();
        std::string detail = "Recovery from Hold";
        if (SeekBy(employee, key::EmployeeByNumber(empNo))) {
            // The lock is written only when it is not already set, so an employee already locked
            // is not edited again.
            if (!employee.getBool(fld::EMPID_LK)) {
                employee.edit();
                employee.setBool(fld::EMPID_LK, true);
                employee.post();
            }
            detail = TrimBlanks(employee.getString(fld::FNAME)) + " " +
                     TrimBlanks(employee.getString(fld::LNAME));
        }
        action.auditPayment("Chk", "Payment Submitted - Hold", detail, "P", payments, false);
        const std::string prev = TrimBlanks(lhold.getString(fld::PrevItemID));
        // The replaced line becomes "R", done, with a status naming its replacement, as
        // ConfirmHeldLine's check would otherwise leave it unmarked.
        if (!prev.empty() && SeekBy(earlier, key::PrsLinesByLineItem(prev))) {
            earlier.edit();
            earlier.setString(fld::SubmitCfm, "R");
            earlier.setBool(fld::ROSDone, true);
            earlier.setString(fld::ROSStatus, "Submit Replaced by " + id);
            earlier.post();
        }
        row.note = "Updated from holding file";
        row.inHolding = false;
        // The held line is deleted only after its line, payment, employee and earlier line have
        // all been updated.
        lhold.deleteRecord();
        ++count;
    }
    // Changes are committed before the user is told of received texts, a stop or the count.
    action.commit();
    TellReceivedTexts(prompter_, told);
    if (!stopped.empty()) prompter_.warning(stopped, "Update from Holding File");
    if (count >= 1)
        prompter_.information(
            "Submission Items Updated from Holding File: " + std::to_string(count),
            "Update from Holding File");
    return count;
}

void SubmissionCheck::ClearHoldingForRun(const std::string& runRefIn) {
    // The run reference is cut to 20 characters to match the holding keys, so a longer reference
    // still finds its held rows.
    const std::string runRef = TrimBlanks(runRefIn).substr(0, 20);
    xbase::Database& db = session_.PayrollData();
    {
        CompanyAction action(db);
        // Every held header of the run goes with its lines: a header left
        // without them would block the next submission for nothing.
        xbase::Cursor head = db.cursor(tbl::PrsHHold);
        while (SeekBy(head, key::PrsHHoldByRunRef(runRef))) head.deleteRecord();
        xbase::Cursor lines = db.cursor(tbl::PrsLHold);
        ScopeBy(lines, key::PrsLHoldByRunRef(runRef));
        std::vector<std::uint32_t> rows;
        // Record numbers are gathered under the scope first and deleted only after the scope is
        // cleared, so deleting never disturbs the walk through the scoped rows.
        for (bool ok = lines.first(); ok; ok = lines.next()) rows.push_back(lines.recNo());
        lines.clearScope();
        for (std::uint32_t r : rows)
            if (lines.go(r)) lines.deleteRecord();
        action.audit("Chk", "Holding File Cleared", "Run Ref: " + runRef, "R");
        action.commit();
    }
    // Shown after the action block has closed and committed.
    prompter_.information("Records in Holding File for Payroll Run " + runRef + " deleted",
                          "Clear Holding File");
}

}  // namespace tv
