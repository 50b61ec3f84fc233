/*
 * Builds and drives the corrections form. ListCorrectionLines reads every PRSLines row and checks
 * whether its payment still exists, or, for the rolled-back view, its time sheet. It keeps the
 * rows the view's rule accepts and sorts them by surname. CorrectionsController holds that list as
 * a working copy: open fills it or reports that it is empty, selection and markSelected change
 * only the copy, and applyChanges writes the changed actions back in one CompanyAction with an
 * audit row. recallSelected passes the ticked line items to PlanRecall and ApplyRecall and then
 * reads the list again.
 */
#include "revenue/submission/correction_lines.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "company/rebuild_cumulatives.h"
#include "company/submission_state.h"
#include "data/audit_trail.h"
#include "data/client_dataset.h"
#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/surname_order.h"
#include "platform/values/text.h"
#include "revenue/ros_utils.h"
#include "revenue/submission/correction_recall.h"

namespace tv {

namespace {

// Each fresh read leaves selected at false; PayNdx is read raw and used as is in the time-sheet
// key of ListCorrectionLines.
CorrectionLine ReadLine(const xbase::Cursor& c) {
    CorrectionLine l;
    l.rosAction = c.getString(fld::ROSAction);
    l.rosDone = c.getBool(fld::ROSDone);
    l.rosInvalid = c.getBool(fld::ROSInvalid);
    l.rosWarn = c.getBool(fld::ROSWarn);
    l.rosNote = c.getString(fld::ROSNote);
    l.rosStatus = c.getString(fld::ROSStatus);
    l.subId = c.getString(fld::PR_SubID);
    l.runRef = c.getString(fld::PR_RunRef);
    l.lineItemId = c.getString(fld::LineItemID);
    l.submitCfm = c.getString(fld::SubmitCfm);
    l.payDate = c.getDate(fld::PAYDATE);
    l.weekNo = static_cast<int>(c.getInt(fld::WEEKNO));
    l.empNo = static_cast<int>(c.getInt(fld::EMPNO));
    l.lastName = c.getString(fld::LNAME);
    l.firstName = c.getString(fld::FNAME);
    l.ppsn = c.getString(fld::PPSNUM);
    l.employmentId = c.getString(fld::EMPL_ID);
    l.dob = c.getDate(fld::DOB);
    l.startDate = c.getDate(fld::STARTDATE);
    l.finishDate = c.getDate(fld::FINISHDATE);
    l.taxBasis = c.getString(fld::TAXBASIS);
    l.exclusionOrder = c.getString(fld::EXL_ORD);
    l.payNdx = c.getRaw(fld::PayNdx);
    l.rpnNum = c.getString(fld::RPNNum);
    return l;
}

// Only "R" and "D" count; a blank, "X" or any other action is no correction.
bool IsCorrection(const std::string& action) {
    return action == "R" || action == "D";
}

// The lines a submission whose outcome is unknown carries a correction of
// (held deletions and replacements name them as the previous item).
std::set<std::string, std::less<>> LinesWithHeldCorrection(xbase::Database& db) {
    // Blank PrevItemIDs are ignored and the rest are stored trimmed, to match the trimmed line
    // item IDs they are looked up with.
    std::set<std::string, std::less<>> out;
    xbase::Cursor held = db.cursor(tbl::PrsLHold);
    for (bool ok = held.first(); ok; ok = held.next())
        if (std::string id = TrimBlanks(held.getString(fld::PrevItemID)); !id.empty())
            out.insert(std::move(id));
    return out;
}

// The view's test on a stored line; `payment` and `sheet` say whether its
// payment and its time sheet are still there.
bool Listed(CorrectionMode mode, const CorrectionLine& l, bool payment, bool sheet) {
    // Corrections and Replacements need the payment gone and the correction not yet done, and
    // Replacements also needs "R". RolledBack tests the sheet instead, so a line whose payment is
    // still stored can appear there. For example, a pending "D" with no payment and no sheet is
    // listed in Corrections and RolledBack, but not in Replacements.
    switch (mode) {
        case CorrectionMode::Corrections:
            return !payment && IsCorrection(l.rosAction) && !l.rosDone;
        case CorrectionMode::Orphans:
            return IsOrphanSubmissionLine(l.submitCfm, l.rosAction, payment);
        case CorrectionMode::Replacements:
            return !payment && l.rosAction == "R" && !l.rosDone;
        case CorrectionMode::RolledBack:
            return !sheet && IsCorrection(l.rosAction) && !l.rosDone;
    }
    // Reached only for a mode value outside the four enumerators.
    return false;
}

}  // namespace

std::vector<CorrectionLine> ListCorrectionLines(xbase::Database& db, CorrectionMode mode) {
    std::vector<CorrectionLine> list;
    xbase::Cursor lines = db.cursor(tbl::PrsLines);
    lines.setTag(tag::PrsLinesBySubmissionUpper);
    xbase::Cursor payments = db.cursor(tbl::Payment);
    payments.setTag(tag::PaymentByLineItem);
    xbase::Cursor sheets = db.cursor(tbl::Weekly);
    sheets.setTag(tag::WeeklyByEmployeeWeek);
    // A rolled-back payment whose correction was sent without an answer is
    // recalled only once the outcome is known: the service may already
    // have carried the deletion out, and the payment would then stand as
    // sent though the service holds it no longer.
    const auto held = mode == CorrectionMode::RolledBack ? LinesWithHeldCorrection(db)
                                                         : std::set<std::string, std::less<>>{};
    // Lines named by a held correction are skipped before any lookup; the sheet is sought only in
    // the rolled-back view, and elsewhere Listed does not use it.
    for (bool ok = lines.first(); ok; ok = lines.next()) {
        CorrectionLine l = ReadLine(lines);
        if (held.count(TrimBlanks(l.lineItemId))) continue;
        const bool payment = payments.seek(key::PaymentByLineItem(l.lineItemId).key);
        const bool sheet = mode == CorrectionMode::RolledBack &&
                           sheets.seek(key::WeeklyByEmployeeWeek(l.empNo, l.weekNo, l.payNdx).key);
        if (Listed(mode, l, payment, sheet)) list.push_back(std::move(l));
    }
    // An employee's lines keep their order among themselves.
    SortRowsBySurname(list);
    return list;
}

int CountPaymentsWithoutLine(xbase::Database& db) {
    xbase::Cursor payments = db.cursor(tbl::Payment);
    xbase::Cursor lines = db.cursor(tbl::PrsLines);
    lines.setTag(tag::PrsLinesByLineItem);
    int count = 0;
    for (bool ok = payments.first(); ok; ok = payments.next()) {
        const std::string id = payments.getString(fld::LineItemID);
        const std::string cfm = payments.getString(fld::SubmitCfm);
        // A blank ID or any other confirmation state is passed over; each remaining payment whose
        // ID has no PRSLines row adds one.
        if (id.empty() || (cfm != "Y" && cfm != "P" && cfm != "I")) continue;
        if (!lines.seek(key::PrsLinesByLineItem(id).key)) ++count;
    }
    return count;
}

int CountUnsentRolledBackPayments(xbase::Database& db) {
    xbase::Cursor payments = db.cursor(tbl::Payment);
    // Deleted rows must be visible, because only deleted rows are counted; live ones fail the test
    // below.
    payments.setShowDeleted(true);
    int count = 0;
    for (bool ok = payments.first(); ok; ok = payments.next()) {
        if (!payments.deleted() || !PaysTaxPeriod(payments)) continue;
        // "Y" and "P": the service holds the payslip.
        const std::string cfm = TrimBlanks(payments.getString(fld::SubmitCfm));
        if (cfm != "Y" && cfm != "P") ++count;
    }
    return count;
}

// With 0 the plain empty text is returned. With 1 the singular wording follows ("was", "its week
// is"), and with 3 "The 3 rolled-back payments were … their weeks are". The empty text has no
// closing full stop, so one is added before the extra sentences.
std::string NoRecallText(int unsentRolledBack) {
    std::string text = ViewOf(CorrectionMode::RolledBack).emptyText;
    if (unsentRolledBack <= 0) return text;
    const bool one = unsentRolledBack == 1;
    return text + ".\r\n\r\nOnly payments sent to the revenue service are recalled. " +
           (one ? std::string("The rolled-back payment was")
                : "The " + std::to_string(unsentRolledBack) + " rolled-back payments were") +
           " never sent: " + (one ? "its week is" : "their weeks are") +
           " processed again with new time sheets.";
}

// The three texts follow CorrectionView's field order (caption, empty message, empty caption) and
// are string literals, so the pointers outlive the call.
CorrectionView ViewOf(CorrectionMode mode) {
    switch (mode) {
        case CorrectionMode::Corrections:
            return {"Submission Corrections", "No Correction Submissions Found",
                    "Correction Submissions"};
        case CorrectionMode::Orphans:
            return {"Orphan Submissions - possible duplicate submissions in ROS",
                    "No Orphan Submissions found", "Orphan Submissions"};
        case CorrectionMode::Replacements:
            return {"Pending Replacements", "No Pending Replacements Found",
                    "Pending Replacements"};
        case CorrectionMode::RolledBack:
            return {"Rolled back Payments", "No Rolled back Payments to recall",
                    "Rollback for Replacement"};
    }
    return {"", "", ""};
}

CorrectionsController::CorrectionsController(xbase::Database& db,
                                             std::filesystem::path companyFolder,
                                             CorrectionMode mode, Prompter& prompter)
    : db_(db), folder_(std::move(companyFolder)), mode_(mode), prompter_(prompter) {}

// changesMade_ is reset on each open; in the orphan view the integrity message comes before the
// list is built.
bool CorrectionsController::open() {
    changesMade_ = false;
    if (mode_ == CorrectionMode::Orphans) {
        const int missing = CountPaymentsWithoutLine(db_);
        if (missing > 0)
            prompter_.information(
                "Payment Line Items with no Submission Record found: " + std::to_string(missing),
                "Payment Line Item Integrity Check");
    }
    lines_ = ListCorrectionLines(db_, mode_);
    // Recorded even when the list is empty, so the stored option drops to 0 once no orphans
    // remain.
    if (mode_ == CorrectionMode::Orphans) recordOrphans(static_cast<int>(lines_.size()));
    if (!lines_.empty()) return true;
    const CorrectionView view = ViewOf(mode_);
    // In the rolled-back view, the empty message also says how many deleted payments were never
    // sent and so cannot be recalled.
    prompter_.information(mode_ == CorrectionMode::RolledBack
                              ? NoRecallText(CountUnsentRolledBackPayments(db_))
                              : std::string(view.emptyText),
                          view.emptyCaption);
    return false;
}

void CorrectionsController::recordOrphans(int count) {
    orphanCount_ = count;
    // The option holds only whether any orphans exist (1 or 0); with no company folder the count
    // is kept but nothing is written.
    if (!folder_.empty()) WriteRosOption(folder_, "OrphanCheck", count > 0 ? 1 : 0);
}

void CorrectionsController::selectAll(bool on) {
    for (CorrectionLine& l : lines_) l.selected = on;
}

// A row outside the list is ignored.
void CorrectionsController::toggle(int row) {
    if (row >= 0 && row < static_cast<int>(lines_.size()))
        lines_[static_cast<std::size_t>(row)].selected =
            !lines_[static_cast<std::size_t>(row)].selected;
}

// Clearing rosDone makes the mark pending again; changesMade_ is set only when at least one row is
// selected.
void CorrectionsController::markSelected(const std::string& action) {
    for (CorrectionLine& l : lines_) {
        if (!l.selected) continue;
        l.rosAction = action;
        l.rosDone = false;
        changesMade_ = true;
    }
}

int CorrectionsController::applyChanges() {
    int count = 0;
    std::string text;
    {
        // The block closes the action before any message is shown; the action commits whether or
        // not a line changed.
        CompanyAction action(db_);
        xbase::Cursor stored = action.cursor(tbl::PrsLines);
        stored.setTag(tag::PrsLinesByLineItem);
        for (const CorrectionLine& l : lines_) {
            // A line gone meanwhile is passed over.
            if (!stored.seek(key::PrsLinesByLineItem(l.lineItemId).key)) continue;
            // An unchanged action is left alone: one still pending, and a
            // blank one (an orphan not marked), whose done flag means nothing.
            if (l.rosAction == stored.getString(fld::ROSAction) &&
                (!stored.getBool(fld::ROSDone) || IsBlankText(l.rosAction)))
                continue;
            // Written as pending. For example, a stored pending "D" marked "R" becomes a pending
            // "R", and a stored done "R" left as "R" is made pending again.
            stored.edit();
            stored.setString(fld::ROSAction, l.rosAction);
            stored.setBool(fld::ROSDone, false);
            stored.post();
            ++count;
        }
        if (count > 0) {
            text = mode_ == CorrectionMode::Orphans
                       ? "Orphan Submissions set to Delete: " + std::to_string(count)
                       : "ROS Submission Corrections updated: " + std::to_string(count);
            action.audit("Util", text, "Support/Other option", "G");
        }
        action.commit();
    }
    // Nothing changed means no message and no orphan recount.
    if (count == 0) return 0;
    prompter_.information(text, mode_ == CorrectionMode::Orphans ? "Orphan Submissions"
                                                                 : "ROS Submission Corrections");
    // Only when the form opened with orphans is the option refreshed, recounted from the tables
    // after the writes.
    if (orphanCount_ > 0) recordOrphans(CountOrphanSubmissionLines(db_));
    return count;
}

bool CorrectionsController::mayCancel() {
    // Without a mark or recall since open, the form closes without asking.
    if (!changesMade_) return true;
    const std::string word = mode_ == CorrectionMode::Orphans ? "Orphans" : "Corrections";
    return prompter_.yesNo("Exit without applying changes to ROS " + word + "?", "ROS " + word,
                           false, PromptIcon::Warning);
}

int CorrectionsController::recallSelected() {
    std::vector<std::string> ticked;
    for (const CorrectionLine& l : lines_)
        if (l.selected) ticked.push_back(l.lineItemId);
    if (ticked.empty()) return 0;
    // Set before the recall is tried, so Cancel still asks even when planning fails.
    changesMade_ = true;
    std::vector<EmployeeRecall> plan;
    // A table error while planning stops the whole recall before anything is written; per-employee
    // failures during ApplyRecall come back in result.failed instead.
    try {
        plan = PlanRecall(db_, ticked);
    } catch (const xbase::XbaseError& e) {
        prompter_.warning(std::string("Nothing was recalled: ") + e.what(),
                          "Recall Deleted Payments");
        return 0;
    }
    const RecallResult result = ApplyRecall(db_, plan);
    prompter_.information("Payments Recalled: " + std::to_string(result.recalled),
                          "Recall Deleted Payments");
    if (!result.notFound.empty()) {
        std::string ids;
        // Each line item goes on its own line of the message.
        for (const std::string& id : result.notFound) ids += "\r\n" + id;
        prompter_.warning(
            "No deleted payment or roll-back record was found for these lines; "
            "they stay marked for correction:" +
                ids,
            "Recall Deleted Payments");
    }
    if (!result.copiesNotUsed.empty()) {
        std::string payments;
        for (const std::string& p : result.copiesNotUsed) payments += "\r\n" + p;
        prompter_.warning(
            "The copy of the rows kept when these payments were rolled back is incomplete, "
            "damaged or does not fit the payment, so it was not used.  Each payment was "
            "recalled with its deductions rebuilt from the employee's set-up and without its "
            "PRSA relief row or expense items; check them before the next pay run:" +
                payments,
            "Recall Deleted Payments");
    }
    if (!result.failed.empty()) {
        std::string employees;
        for (const std::string& e : result.failed) employees += "\r\n" + e;
        prompter_.warning(
            "These employees could not be recalled; nothing was changed for them:" + employees,
            "Recall Deleted Payments");
    }
    // Read again from the tables, so recalled lines drop out and every selection starts cleared.
    lines_ = ListCorrectionLines(db_, mode_);
    return result.recalled;
}

}  // namespace tv
