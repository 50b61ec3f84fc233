/*
 * Drives one series of payroll submissions from a form. prepare settles any held submission,
 * gathers the items to send and proposes a run reference and submission ID. submit checks the
 * boxes, asks for confirmation, then sends one submission per corrected run reference, then the
 * adjustments, then the new payments, stopping at the first that is not fully accepted. Each send
 * goes through sendOne, which hands the lines to PayrollSubmitter and then asks for the status.
 * Along the way, sendOne and sendAdjustments gather into the controller's members the errors,
 * invalid lines, warnings, submitted lines and confirmed deletions. submit works on the items_ and
 * submitEnabled_ that prepare leaves.
 */
#include "revenue/submission/submission_run.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "company/submission_state.h"
#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/file_names.h"
#include "platform/prompts.h"
#include "platform/values/number_text.h"
#include "platform/values/surname_order.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"
#include "revenue/request_signature.h"
#include "rules/identifiers.h"

namespace tv {

namespace {

constexpr const char* kFailedCaption = "Payroll Submission Failed";
constexpr const char* kAdjustmentCaption = "Adjustment Submission";

// Seeks PrsHead by its submission key, so true means a header with this ID is already recorded and
// the ID cannot be used again.
bool HasSubmission(xbase::Database& db, const std::string& subId) {
    xbase::Cursor head = db.cursor(tbl::PrsHead);
    return SeekBy(head, key::PrsHeadBySubmission(subId));
}

// What a send that stopped on an error it could not go past means for the
// clerk.  The table engine's own text is no word for them: what they are
// told is what became of the submission.
std::string StoppedSendText(const std::string& runRef, const std::string& subId, bool held) {
    // held is the caller's incomplete(): a held run reference still recorded means the hold
    // survived and the answer is unknown; otherwise nothing was held or sent.
    const std::string which = "Submission " + subId + " of run " + runRef;
    if (held)
        return which +
               " may have reached the revenue service, but the payroll could not record "
               "its answer.\r\n\r\nIts payments are held and will not be sent again until "
               "the next check or submission has asked the service about it.";
    return which +
           " was not sent: the payroll could not prepare its records for sending.\r\n\r\nNothing "
           "of it was sent or counted as sent; its payments wait for "
           "the next submission.";
}

}  // namespace

SubmitPayrollController::SubmitPayrollController(CompanySession& session,
                                                 SubmissionExchange exchange, Prompter& prompter)
    : session_(session), prompter_(prompter), ex_(std::move(exchange)) {}

// Checked after each send and at the end of submit: a recorded held run reference means some
// submission's fate on the service is still unknown.
bool SubmitPayrollController::incomplete() const {
    return !GetHeldRunRef(session_.PayrollData()).empty();
}

// Returns false only when a hold cannot be settled or there is nothing to submit. With data
// missing, it still returns true so that the form opens with Submit disabled.
bool SubmitPayrollController::prepare(Date today) {
    xbase::Database& db = session_.PayrollData();
    PurgeHoldingTables(db);
    if (!GetHeldRunRef(db).empty()) {
        // settleHeld asks the service about the held submissions; the held run reference is read
        // again because settling may have cleared it.
        const HeldSettlement settled = PayrollSubmitter(session_, ex_, prompter_).settleHeld();
        if (!GetHeldRunRef(db).empty()) {
            // What the service said of a submission it has not accepted has
            // been told; "could not be asked" is for the others.
            const bool unasked = settled.unanswered > 0 || settled.notTaken == 0;
            prompter_.warning(
                std::string("Payment Submission Items in temporary Holding file.\r\nThese "
                            "payment items must be reconciled before a new payment submission "
                            "can be made.") +
                    (unasked ? "\r\n\r\nThe revenue service could not be asked about them now; "
                               "please try again later."
                             : ""),
                "Incomplete Payment Submission");
            return false;
        }
    }
    // Adjustment payments that no held submission carries never reached the
    // service: their adjustments wait again.
    ReleaseUnsentAdjustments(db);
    items_ = GatherSubmissionItems(db, today);
    // One warning per employee the adjustments name but the employee table lacks; the number
    // itself is not shown.
    for ([[maybe_unused]] int empNo : items_.adjustments.missingEmployees)
        prompter_.warning("Employee not found", "Employee record not found");
    // Later gates submit, and prepare's own messages below depend on it.
    submitEnabled_ = items_.canSubmit();

    // The proposal comes from the first new payment by last name.
    std::vector<const GatheredPayment*> fresh;
    for (const GatheredPayment& p : items_.payments)
        if (p.kind == SubmissionKind::NewPayment) fresh.push_back(&p);
    SortBySurname(fresh, [](const GatheredPayment* p) {
        return MakeSurnameSortKey(p->line.text(fld::LNAME), p->line.text(fld::FNAME),
                                  p->line.integer(fld::EMPNO));
    });
    if (!fresh.empty()) {
        const SubmissionLine& l = fresh.front()->line;
        const Date payDate = l.date(fld::PAYDATE);
        // A blank pay date falls back to "Jan". For week 9 the ID is "Week09_01", with the week
        // zero-padded to two digits.
        proposedRunRef_ = (payDate.isBlank() ? std::string("Jan") : payDate.format("mmm")) + "2025";
        proposedSubId_ = "Week" + ZeroPadInt(static_cast<int>(l.integer(fld::WEEKNO)), 2) + "_01";
    }
    xbase::Cursor head = db.cursor(tbl::PrsHead);
    // Walks back from the cursor's last row, skipping correction IDs ("Cor_", "Corr_"). Only the
    // first ordinary header is used, whatever it holds.
    for (bool ok = head.last(); ok; ok = head.prior()) {
        const std::string id = head.getString(fld::PR_SubID);
        if (id.rfind("Cor_", 0) == 0 || id.rfind("Corr_", 0) == 0) continue;
        lastOrdinarySubId_ = id;
        // If that header's first six characters match the proposal's (e.g. both "Week09"), the
        // proposal continues it: the earlier ID's trailing number is raised by one and its run
        // reference is reused.
        if (!proposedSubId_.empty() && id.rfind("Week", 0) == 0 &&
            id.substr(0, 6) == proposedSubId_.substr(0, 6)) {
            proposedSubId_ = IncTrailingNumber(id, 1);
            proposedRunRef_ = head.getString(fld::PR_RunRef);
        }
        break;
    }
    proposedSubId_ = NextFreeSubmissionID(db, proposedSubId_);

    // Stops only when submission is possible but empty. When it is disabled, the message is shown
    // and true is still returned.
    if (submitEnabled_ && items_.nothingToSubmit()) {
        prompter_.information("No Payslips or Corrections to Submit", "Payslip Submission");
        return false;
    }
    if (!submitEnabled_)
        prompter_.information(
            "Data missing or incorrect for some employees, please correct to enable submission",
            "Employee Data Missing");
    return true;
}

// Builds "Cor_" plus the first five characters of the run reference, trimmed, plus "_". It scans
// the submission-ID tag from the nearest match while IDs keep that prefix, keeping the highest
// three-character sequence. It then raises that number and appends day, hour and minute. For
// example, run "Mar2025" with "Cor_Mar20_003…" on record, at 14:30 on the 15th, gives the prefix
// "Cor_Mar20_" followed by the raised sequence and "_151430".
std::string SubmitPayrollController::correctionSubId(const std::string& runRef,
                                                     DateTime now) const {
    const std::string prefix = "Cor_" + TrimBlanks(runRef.substr(0, 5)) + "_";
    std::string sequence = "001";
    xbase::Cursor head = session_.PayrollData().cursor(tbl::PrsHead);
    head.setTag(tag::PrsHeadBySubmission);
    for (bool ok = head.seekNearest(prefix); ok; ok = head.next()) {
        const std::string id = head.getString(fld::PR_SubID);
        if (id.rfind(prefix, 0) != 0) break;
        const std::string seq = id.substr(prefix.size(), 3);
        // Compared as text, which orders correctly because the sequences are three zero-padded
        // digits.
        if (seq > sequence) sequence = seq;
    }
    return IncTrailingNumber(prefix + sequence, 1) + "_" + ZeroPadInt(now.date.day(), 2) +
           ZeroPadInt(now.hour(), 2) + ZeroPadInt(now.minute(), 2);
}

// runRef is in/out: it may be replaced by the spelling of an earlier run. The checks run in a
// fixed order, and the first failure shows its message and returns false.
bool SubmitPayrollController::checkBoxes(std::string& runRef, const std::string& subId) {
    Prompter& p = prompter_;
    xbase::Database& db = session_.PayrollData();
    if (subId.empty()) {
        p.warning("Please enter a Submission ID", "Submission ID");
        return false;
    }
    if (HasSubmission(db, subId)) {
        p.warning("This Submission ID was already used", "Submission ID");
        return false;
    }
    if (runRef.empty()) {
        p.warning("Payroll Run Reference must be entered", "Payroll Run Reference");
        return false;
    }
    if (!IsValidRosIdChars(runRef) || !IsValidRosIdChars(subId)) {
        // The caption names the Run Reference box when it is the invalid one, otherwise the
        // Submission ID box.
        p.information("Only letters, numbers, dash (-) or underscore (_) allowed",
                      IsValidRosIdChars(runRef) ? "Submission ID" : "Run Reference");
        return false;
    }
    xbase::Cursor head = db.cursor(tbl::PrsHead);
    // The tag is searched with the upper-cased run reference padded to 20. A hit whose stored
    // value differs from the entered one is an earlier run spelled differently; on confirmation
    // that earlier spelling is used.
    head.setTag(tag::PrsHeadByRunRefUpper);
    if (head.seek(LeftJustify(UpperAscii(runRef), 20)) &&
        head.getString(fld::PR_RunRef) != runRef) {
        if (p.confirm("This Pay Run Reference is similiar to one previously used.\r\nROS will see "
                      "them as different and report separately.\r\nDo you want to use the same "
                      "Pay Run Reference as before?",
                      "Pay Run Reference", false))
            runRef = head.getString(fld::PR_RunRef);
    }
    return true;
}

// Blanks are removed first, and an empty box takes the gathered adjustment run reference or
// submission ID. The ID must also differ from mainSubId, which is not yet in PrsHead when checked.
bool SubmitPayrollController::checkAdjustmentBoxes(std::string& runRef, std::string& subId,
                                                   const std::string& mainSubId) {
    Prompter& p = prompter_;
    runRef = RemoveSpaces(TrimBlanks(runRef));
    subId = RemoveSpaces(TrimBlanks(subId));
    if (runRef.empty()) runRef = items_.adjustments.runRef;
    if (subId.empty()) subId = items_.adjustments.subId;
    if (!IsValidRosIdChars(runRef) || !IsValidRosIdChars(subId)) {
        p.information("Only letters, numbers, dash (-) or underscore (_) allowed",
                      IsValidRosIdChars(runRef) ? "Submission ID" : "Run Reference");
        return false;
    }
    if (HasSubmission(session_.PayrollData(), subId) || subId == mainSubId) {
        p.warning("This Submission ID was already used", "Submission ID");
        return false;
    }
    return true;
}

// The adjustments' payments are written before sending, so the lines sent carry them. Returns true
// only when the service fully accepted the submission.
bool SubmitPayrollController::sendAdjustments(const std::string& runRef, const std::string& subId) {
    xbase::Database& db = session_.PayrollData();
    std::vector<SubmissionLine> lines;
    for (const GatheredAdjustment& a : items_.adjustments.rows) lines.push_back(a.line);
    try {
        PrepareAdjustmentPayments(db, lines, runRef, subId);
    } catch (const xbase::XbaseError&) {
        // The write group left nothing behind.
        prompter_.warning(
            "The adjustments were not sent: the payroll could not write the payments made for "
            "them.\r\n\r\nNothing of them was sent or counted; they wait for the next "
            "submission.",
            kAdjustmentCaption);
        return false;
    } catch (const std::exception& e) {
        prompter_.warning(e.what(), kAdjustmentCaption);  // said in words where thrown
        return false;
    }
    const bool accepted = sendOne(runRef, subId, lines);
    // A refused or unsent submission takes its payments away again; a held
    // one keeps them until the service is asked.
    ReleaseUnsentAdjustments(db);
    // Rows are kept unless accepted, so a refused or held adjustment is not counted as sent.
    if (accepted) items_.adjustments.rows.clear();
    return accepted;
}

// lines is the whole list of the series; afterwards only the lines labelled with this runRef and
// subId count as submitted. Every pending deletion is passed to send, and deletions are dropped
// here only for a run reference that was accepted or partly recorded.
bool SubmitPayrollController::sendOne(const std::string& runRef, const std::string& subId,
                                      std::vector<SubmissionLine>& lines) {
    PayrollSubmitter submitter(session_, ex_, prompter_);
    std::vector<SubmissionDeletion> deletions(items_.deletions.begin(), items_.deletions.end());
    SubmissionSendResult r;
    try {
        r = submitter.send(runRef, subId, lines, deletions);
    } catch (const std::exception&) {
        // Each of the send's writes is a whole write group: what stopped
        // left either nothing held (nothing sent, the payments wait) or the
        // hold the next check settles.
        prompter_.warning(StoppedSendText(runRef, subId, incomplete()), kFailedCaption);
        return false;
    }
    // The service's errors are kept even for a refused submission, under the ID they answered.
    for (const RosMessage& m : r.errors) errors_.push_back({subId, m});
    // PartlyRecorded counts as submitted and is checked, but returns false, so submit sends
    // nothing further.
    if (r.outcome != SubmissionOutcome::Accepted && r.outcome != SubmissionOutcome::PartlyRecorded)
        return false;
    anySubmitted_ = true;
    lastAckId_ = r.ackId;
    for (const SubmissionLine& l : lines)
        if (l.text(fld::PR_RunRef) == runRef && l.text(fld::PR_SubID) == subId)
            submitted_.push_back(l);
    // Deletions of that run reference are done now.
    for (const GatheredDeletion& d : items_.deletions)
        if (TrimBlanks(d.runRef) == runRef) confirmedDeletions_.push_back(d);
    // Removed so that a later submission of the series does not carry these deletions again.
    std::erase_if(items_.deletions,
                  [&](const GatheredDeletion& d) { return TrimBlanks(d.runRef) == runRef; });
    try {
        lastCheck_ = submitter.check(runRef, subId);
    } catch (const std::exception&) {
        // A failed check leaves empty lists, so nothing from a previous check is appended twice.
        lastCheck_ = {};
        prompter_.warning("Submission " + subId + " of run " + runRef +
                              " was sent and recorded, but the payroll could not record what "
                              "the revenue service says of it.\r\n\r\nCheck Payroll Run asks "
                              "the service again.",
                          "Submission Check Failed");
    }
    invalid_.insert(invalid_.end(), lastCheck_.invalid.begin(), lastCheck_.invalid.end());
    warnings_.insert(warnings_.end(), lastCheck_.warnings.begin(), lastCheck_.warnings.end());
    for (const RosMessage& m : lastCheck_.errors) errors_.push_back({subId, m});
    return r.outcome == SubmissionOutcome::Accepted;
}

// The order is corrections, then adjustments, then new payments; the first submission not fully
// accepted ends the series.
bool SubmitPayrollController::submit(std::string runRef, std::string subId, std::string adjRunRef,
                                     std::string adjSubId) {
    Prompter& p = prompter_;
    runRef = RemoveSpaces(TrimBlanks(runRef));
    subId = RemoveSpaces(TrimBlanks(subId));
    const bool anyNew = items_.count(SubmissionKind::NewPayment) > 0;
    const bool anyCorrection = !items_.correctionRunRefs.empty();
    const bool anyAdjustment = !items_.adjustments.rows.empty();
    if (!submitEnabled_) return false;
    if (anyNew) {
        const bool ok = checkBoxes(runRef, subId);
        // Stored even when the check fails, with the run reference checkBoxes may have replaced.
        newPaymentRunRef_ = runRef;
        if (!ok) return false;
    }
    // The main submission ID is passed only when new payments will use it in this series.
    if (anyAdjustment && !checkAdjustmentBoxes(adjRunRef, adjSubId, anyNew ? subId : ""))
        return false;
    if (anyCorrection || anyAdjustment)
        p.information(
            "Corrections are submitted using the Pay Run Reference of the original "
            "submission.\r\nA separate submisson will be made for each Pay Run Reference being "
            "corrected.",
            "Replacements and Deletions");
    if (ex_.certFile && !CheckCertificateFile(*ex_.certFile, p)) return false;
    if (!p.confirm("This is a Statutory Submission of payments being made to "
                   "employees.\r\n\r\nContinue with Submission?",
                   "Statutory Submission to Revenue", false))
        return false;

    std::vector<SubmissionLine> lines;
    for (const GatheredPayment& g : items_.payments) lines.push_back(g.line);
    bool ok = true;
    // Each corrected run reference gets its own submission. Its replacement lines (those with a
    // PrevItemID) are relabelled with the correction ID, and its deletions are counted; a run
    // reference with neither is skipped.
    for (const std::string& ref : items_.correctionRunRefs) {
        const std::string corId = correctionSubId(ref, ex_.now());
        int count = 0;
        for (SubmissionLine& l : lines)
            if (l.text(fld::PR_RunRef) == ref && !l.text(fld::PrevItemID).empty()) {
                l.set(fld::PR_SubID, corId);
                ++count;
            }
        for (const GatheredDeletion& d : items_.deletions) count += TrimBlanks(d.runRef) == ref;
        if (count == 0) continue;
        if (!sendOne(ref, corId, lines)) {
            ok = false;
            break;
        }
    }
    // The adjustment's own result is ignored: a refusal lets new payments go, and only a remaining
    // hold stops the series.
    if (ok && anyAdjustment) {
        sendAdjustments(adjRunRef, adjSubId);
        // Nothing more goes while the service's answer is unknown.
        if (incomplete()) ok = false;
    }
    if (ok && anyNew) {
        // New payment lines are those still without a run reference; they take the values from the
        // boxes.
        for (SubmissionLine& l : lines)
            if (l.text(fld::PR_RunRef).empty()) {
                l.set(fld::PR_RunRef, runRef);
                l.set(fld::PR_SubID, subId);
            }
        ok = sendOne(runRef, subId, lines);
    }
    // After any submission was accepted or partly recorded, the form allows no second series. The
    // date of this submission goes into the first Account row in a single committed action.
    if (anySubmitted_) {
        submitEnabled_ = false;  // one series per form
        CompanyAction action(session_.PayrollData());
        xbase::Cursor account = action.cursor(tbl::Account);
        if (account.first()) {
            account.edit();
            account.setDate(fld::Sub_LDate, ex_.now().date);
            account.post();
        }
        action.commit();
    }
    if (incomplete())
        p.warning(
            "Revenue response to submission not received and/or processed.\r\nIncomplete "
            "submissions found.\r\nCheck Payroll Run Required.",
            "Incomplete Submission Records");
    // True only when no step failed and at least one submission was recorded.
    return ok && anySubmitted_;
}

}  // namespace tv
