#include "revenue/expenses/expense_check.h"

#include <algorithm>
#include <set>

#include "data/company_action.h"
#include "data/expense_rows.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "revenue/expenses/expense_states.h"
#include "revenue/expenses/expense_status.h"
#include "revenue/received_text.h"
#include "revenue/ros_utils.h"
#include "rules/identifiers.h"
#include "rules/tax_calendar.h"

namespace tv::expenses {

namespace {

constexpr const char* kCode2049 = "2049";

// A text as a field of `width` characters keeps it.
std::string Fitted(const std::string& text, std::size_t width) {
    return TrimBlanks(FitReceivedText(text, width, {}, {}).text);
}

// Appends a ROSErrors row unless the same message of the same reference
// is stored already: a check asked again must not pile up its errors.
void StoreMessage(xbase::Database& db, std::string_view type, const std::string& ref,
                  const std::string& subId, const RosMessage& m, std::vector<std::string>& told) {
    xbase::Cursor seen = db.cursor(tbl::RosErrors);
    ScopeBy(seen, key::RosErrorsByTypeMessage(type, ref.substr(0, 20)));
    for (bool ok = seen.first(); ok; ok = seen.next())
        if (TrimBlanks(seen.getString(fld::LineItemID)) == Fitted(m.lineItemId, 20) &&
            TrimBlanks(seen.getString(fld::Code)) == Fitted(m.code, 9) &&
            TrimBlanks(seen.getString(fld::Path)) == Fitted(m.path, 50) &&
            TrimBlanks(seen.getString(fld::DESC)) == Fitted(m.description, 100))
            return;
    xbase::Cursor errors = db.cursor(tbl::RosErrors);
    errors.append();
    errors.setString(fld::MsgType, type);
    errors.setString(fld::Msg_Ref, ref);
    SetReceivedText(errors, fld::LineItemID, m.lineItemId, "line item ID", told);
    errors.setString(fld::EB_SubID, subId);
    SetReceivedText(errors, fld::Code, m.code, "error code", told);
    SetReceivedText(errors, fld::Path, m.path, "error path", told);
    SetReceivedText(errors, fld::DESC, m.description, "error description", told);
    errors.post();
}

bool SameMessage(const RosMessage& a, const RosMessage& b) {
    return a.lineItemId == b.lineItemId && a.code == b.code && a.path == b.path &&
           a.description == b.description;
}

const ExchangeCheckTexts kExpenseCheck{
    .endpoint = &ros_endpoints::kExpenseCheck,
    .service = "enhanced_reporting",
    .runRefMissing = "A Run Reference must be selected",
    .runRefCaption = "Expense/Benefit Run Reference",
    .subIdMissing = "A Submission ID must be selected",
    .runFailure = "Check Run Reference Failed",
    .submissionFailure = "Check Expense/Benefit Submission Failed",
    .badIdChars = "The Run Reference and Submission ID may hold only letters, digits, - and _.",
    .runSuccess = "Expense/Benefit Run Reference Check Successful",
    .runCaption = "Expense/Benefit Run Reference Check",
    .submissionSuccess = "Expense/Benefit Submission Check Successful",
    .submissionCaption = "Expense/Benefit Submission Check",
    .saveCaption = "Expense/Benefit Check",
    .notFoundPrefix = "Expense/Benefit Submission Record for ",
    .mismatchWarning = "Line Items reported in ROS not found in Payroll - see Notes",
    .gatherAllRuns = true,
    .allRunsSorted = true};

}  // namespace

ExpenseCheck::ExpenseCheck(CompanySession& session, SubmissionExchange exchange,
                           ReplyFileWriter writeFile, Prompter& prompter, std::string mode)
    : ExchangeCheck(session, std::move(exchange), std::move(writeFile), prompter, std::move(mode),
                    kExpenseCheck, tbl::EbsHead, fld::EB_RunRef) {}

std::vector<std::string> ExpenseCheck::subIdsOf(const std::string& runRefIn) const {
    const std::string runRef = TrimBlanks(runRefIn);
    std::vector<std::string> out;
    xbase::Cursor head = session_.PayrollData().cursor(tbl::EbsHead);
    ScopeBy(head, key::EbsHeadByRunRef(runRef.substr(0, 20)));
    for (bool ok = head.first(); ok; ok = head.next())
        if (TrimBlanks(head.getString(fld::EB_RunRef)) == runRef)
            out.push_back(TrimBlanks(head.getString(fld::EB_SubID)));
    return out;
}

void ExpenseCheck::resetResults() {
    summaries_.clear();
    items_.clear();
    invalid_.clear();
    warnings_.clear();
    valErrors_.clear();
    notInRos_.clear();
    showNoteColumn_ = false;
}

void ExpenseCheck::addValidationError(const RosMessage& m) {
    for (const RosMessage& seen : valErrors_)
        if (SameMessage(seen, m)) return;
    valErrors_.push_back(m);
}

void ExpenseCheck::ReadExpSubmissionCheckReply(const std::string& text) {
    invalid_.clear();
    warnings_.clear();
    valErrors_.clear();
    summaries_.clear();
    const std::optional<ExpenseStatusReply> reply = ParseExpenseStatusReply(text);
    if (!reply) return;
    const std::string subId = TrimBlanks(reply->submissionId);
    xbase::Database& db = session_.PayrollData();
    textsTold_.clear();
    CompanyAction action(db);
    xbase::Cursor head = db.cursor(tbl::EbsHead);
    if (!subId.empty() && SeekBy(head, key::EbsHeadBySubmission(subId))) {
        head.edit();
        SetReceivedText(head, fld::Status, reply->status, "status", textsTold_);
        if (reply->status == "COMPLETED") head.setBool(fld::EBRunChk, true);
        if (reply->totals) {
            head.setMoney(fld::AMOUNT, reply->totals->amount);
            head.setInt(fld::ItemCnt, reply->totals->itemCount);
            head.setInt(fld::DeleteCnt, reply->totals->deleteCount);
        }
        head.post();
        status_ = reply->status;
        amount_ = reply->totals ? reply->totals->amount : Money();
        itemCount_ = reply->totals ? reply->totals->itemCount : 0;
        deleteCount_ = reply->totals ? reply->totals->deleteCount : 0;
    }

    xbase::Cursor lines = db.cursor(tbl::EbsLines);
    xbase::Cursor earlier = db.cursor(tbl::EbsLines);
    xbase::Cursor items = db.cursor(tbl::ExpBenefit);
    for (const RosMessage& m : reply->invalid) {
        invalid_.push_back(m);
        StoreMessage(db, "3", subId, subId, m, textsTold_);
        if (m.lineItemId.empty() || !SeekBy(lines, key::EbsLinesByLineItem(m.lineItemId))) continue;
        // One rule with the check after sending.
        MarkRejectedLine(lines, items, earlier, m.lineItemId,
                         TrimBlanks(lines.getString(fld::PrevItemID)), m.code == kCode2049,
                         m.description, textsTold_);
    }
    for (const RosMessage& m : reply->warnings) {
        warnings_.push_back(m);
        StoreMessage(db, "4", subId, subId, m, textsTold_);
        if (m.lineItemId.empty() || !SeekBy(lines, key::EbsLinesByLineItem(m.lineItemId))) continue;
        lines.edit();
        lines.setBool(fld::ROSWarn, true);
        SetReceivedText(lines, fld::ROSNote, m.description, "note", textsTold_);
        lines.setString(fld::ROSStatus, "Warning");
        lines.setBool(fld::ROSDone, true);
        lines.post();
    }
    // A deletion the service refused is not done: its line waits to be
    // deleted again by the next submission.
    for (const RosMessage& m : reply->validationErrors) {
        if (m.lineItemId.empty() || !SeekBy(lines, key::EbsLinesByLineItem(m.lineItemId))) continue;
        if (lines.getString(fld::ROSAction) != kActionDelete &&
            lines.getString(fld::SubmitCfm) != kDeleted)
            continue;
        lines.edit();
        lines.setString(fld::ROSAction, kActionDelete);
        lines.setBool(fld::ROSDone, false);
        SetReceivedText(lines, fld::ROSNote, m.description, "note", textsTold_);
        lines.post();
    }
    action.commit();
    TellReceivedTexts(prompter_, textsTold_);
    for (const RosMessage& m : reply->validationErrors) addValidationError(m);
}

std::vector<std::string> ExpenseCheck::ListSubmittedExpLines(const std::string& runRefIn) const {
    const std::string runRef = TrimBlanks(runRefIn);
    xbase::Database& db = session_.PayrollData();
    std::set<std::string> ids;
    xbase::Cursor head = db.cursor(tbl::EbsHead);
    ScopeBy(head, key::EbsHeadByRunRef(runRef.substr(0, 20)));
    xbase::Cursor lines = db.cursor(tbl::EbsLines);
    xbase::Cursor items = db.cursor(tbl::ExpBenefit);
    for (bool ok = head.first(); ok; ok = head.next()) {
        if (TrimBlanks(head.getString(fld::EB_RunRef)) != runRef) continue;
        ScopeBy(lines, key::EbsLinesBySubmission(TrimBlanks(head.getString(fld::EB_SubID))));
        for (bool more = lines.first(); more; more = lines.next()) {
            const ExpenseLineRow line = ReadExpenseLineRow(lines);
            const std::string id = TrimBlanks(line.lineItemId);
            const std::string lineRun = TrimBlanks(line.runRef);
            if (id.empty() || (!lineRun.empty() && lineRun != runRef)) continue;
            const bool rejected = line.submitCfm == kInvalid;
            if (line.submitCfm != kSent && line.submitCfm != kConfirmed && !rejected) continue;
            if (!SeekBy(items, key::ExpBenefitByLineItem(id))) continue;
            // A rejected item already set back to "N" goes with the next
            // submission anyway.
            if (rejected && TrimBlanks(items.getString(fld::SubmitCfm)) != kInvalid) continue;
            ids.insert(id);
        }
    }
    return {ids.begin(), ids.end()};
}

// The cursors one run reply's lines are read with.
struct ExpenseCheck::RunCursors {
    xbase::Cursor lines, earlier, items, employee;
};

void ExpenseCheck::ReadExpRunCheckReply(const std::string& runRefIn, const std::string& text) {
    const std::string runRef = TrimBlanks(runRefIn);
    const std::vector<std::string> listed = ListSubmittedExpLines(runRef);
    std::set<std::string> expected(listed.begin(), listed.end());
    pending_ = false;
    const std::optional<ExpenseRunCheckReply> reply = ParseExpenseRunCheckReply(text);
    if (!reply) return;
    status_ = reply->status;
    pending_ = status_ == "PENDING";
    if (status_ == "PROCESSED" && reply->amount) amount_ = reply->amount;

    xbase::Database& db = session_.PayrollData();
    textsTold_.clear();
    CompanyAction action(db);
    std::vector<std::string> notFound;
    const bool summarised =
        recordRunSubmissions(runRef, *reply, notFound) || reply->hasLineSummaries;
    for (const RosMessage& m : reply->validationErrors) {
        StoreMessage(db, "2", runRef, {}, m, textsTold_);
        addValidationError(m);
    }
    RunCursors at{db.cursor(tbl::EbsLines), db.cursor(tbl::EbsLines), db.cursor(tbl::ExpBenefit),
                  db.cursor(tbl::Employee)};
    bool mismatch = false;
    for (const ExpenseRunLine& l : reply->lines) {
        if (recordRunLine(action, at, runRef, l)) mismatch = true;
        expected.erase(l.lineItemId);
    }
    action.commit();
    TellReceivedTexts(prompter_, textsTold_);

    reportNotFound(notFound);
    reportMismatch(mismatch);
    // Only a run the service has processed and summarised says which lines
    // it lacks: a pending run, or a reply that carries only errors, says
    // nothing of them.
    if (!expected.empty() && status_ == "PROCESSED" && summarised)
        ShowExpLinesNotInROS({expected.begin(), expected.end()}, runRef);
}

bool ExpenseCheck::recordRunSubmissions(const std::string& runRef,
                                        const ExpenseRunCheckReply& reply,
                                        std::vector<std::string>& notFound) {
    bool summarised = false;
    xbase::Cursor head = session_.PayrollData().cursor(tbl::EbsHead);
    for (const ExpenseRunSubmission& s : reply.submissions) {
        ExpenseSummaryRow row;
        row.runRef = runRef;
        row.subId = s.submissionId;
        row.status = s.status;
        const bool found =
            !s.submissionId.empty() && SeekBy(head, key::EbsHeadBySubmission(s.submissionId));
        if (!found) {
            notFound.push_back(s.submissionId);
            row.note = "Submission not found in Payroll";
        } else {
            head.edit();
            SetReceivedText(head, fld::Status, s.status, "status", textsTold_);
            if (s.status == "COMPLETED") head.setBool(fld::EBRunChk, true);
        }
        if (s.totals) {
            summarised = true;
            row.amount = s.totals->amount;
            row.itemCount = s.totals->itemCount;
            row.deleteCount = s.totals->deleteCount;
            if (found) {
                head.setMoney(fld::AMOUNT, s.totals->amount);
                head.setInt(fld::ItemCnt, s.totals->itemCount);
                head.setInt(fld::DeleteCnt, s.totals->deleteCount);
            }
        }
        if (found) head.post();
        summaries_.push_back(std::move(row));
    }
    return summarised;
}

bool ExpenseCheck::recordRunLine(CompanyAction& action, RunCursors& at, const std::string& runRef,
                                 const ExpenseRunLine& l) {
    xbase::Cursor& lines = at.lines;
    bool mismatch = false;
    ExpenseCheckItemRow row;
    row.runRef = runRef;
    row.lineItemId = l.lineItemId;
    row.ppsn = l.ppsn;
    row.emplId = l.employmentId;
    row.worksNo = l.employerReference;
    row.category = l.category;
    row.subCategory = l.subCategory;
    row.amount = l.amount;
    const ReplyEmployee who{l.ppsn, l.employmentId, l.employerReference};
    const bool stored =
        !l.lineItemId.empty() && SeekBy(lines, key::EbsLinesByLineItem(l.lineItemId));
    bool haveEmployee = false;
    if (stored) {
        ConfirmHeldLine(action, lines, l.lineItemId, l.ppsn, "Expense/Benefit Confirmed on ROS");
        const ExpenseLineRow line = ReadExpenseLineRow(lines);
        row.paidOn = line.paidOn;
        row.numDays = line.numDays;
        row.invalid = line.rosInvalid;
        if (line.rosInvalid) row.invalidReason = line.rosNote;
        row.addr1 = line.addr1;
        row.countryCode = line.countryCode;
        row.dob = line.dob;
        haveEmployee = SeekBy(at.employee, key::EmployeeByNumber(line.empNo));
    } else {
        row.note = "Line Item in ROS not found in Payroll";
        row.alert = true;
        mismatch = true;
        // The key pads the PPSN to its field, so an eight-character PPSN
        // finds the employee as a nine-character one does.
        haveEmployee = SeekReplyEmployee(at.employee, who, true);
    }
    if (haveEmployee) {
        row.lname = TrimBlanks(at.employee.getString(fld::LNAME));
        row.fname = TrimBlanks(at.employee.getString(fld::FNAME));
        row.empNo = static_cast<int>(at.employee.getInt(fld::EMPNO));
        NoteEmployeeKnown(at.employee, who, fld::EBSubDets);
        at.employee.post();
    }
    if (!l.lineItemId.empty() && SeekBy(at.items, key::ExpBenefitByLineItem(l.lineItemId))) {
        if (at.items.getString(fld::SubmitCfm) != kConfirmed) {
            at.items.edit();
            at.items.setString(fld::SubmitCfm, kConfirmed);
            at.items.post();
        }
    } else if (stored && TrimBlanks(lines.getString(fld::ROSAction)).empty()) {
        row.note = "Orphan Line Item: No Expense Record";
        row.alert = true;
        mismatch = true;
    }
    if (stored) {
        const std::string prev = TrimBlanks(lines.getString(fld::PrevItemID));
        if (!prev.empty() && prev != l.lineItemId &&
            SeekBy(at.earlier, key::EbsLinesByLineItem(prev)))
            MarkReplaced(at.earlier, l.lineItemId);
    }
    items_.push_back(std::move(row));
    return mismatch;
}

void ExpenseCheck::ShowExpLinesNotInROS(const std::vector<std::string>& lineIds,
                                        const std::string& runRef) {
    xbase::Cursor lines = session_.PayrollData().cursor(tbl::EbsLines);
    for (const std::string& id : lineIds) {
        if (!SeekBy(lines, key::EbsLinesByLineItem(id))) continue;
        const ExpenseLineRow line = ReadExpenseLineRow(lines);
        ExpenseNotInRosRow row;
        row.runRef = runRef;
        row.lineItemId = id;
        row.fname = TrimBlanks(line.firstName);
        row.lname = TrimBlanks(line.lastName);
        row.ppsn = TrimBlanks(line.ppsn);
        row.emplId = TrimBlanks(line.employmentId);
        row.worksNo = TrimBlanks(line.worksNo);
        row.empNo = line.empNo;
        row.category = line.category;
        row.subCategory = line.subCategory;
        row.numDays = line.numDays;
        row.amount = line.amount;
        row.paidOn = line.paidOn;
        notInRos_.push_back(std::move(row));
    }
}

std::optional<ExpenseLineRow> ExpenseCheck::sentLine(const std::string& lineItemId) const {
    xbase::Cursor lines = session_.PayrollData().cursor(tbl::EbsLines);
    if (lineItemId.empty() || !SeekBy(lines, key::EbsLinesByLineItem(lineItemId)))
        return std::nullopt;
    return ReadExpenseLineRow(lines);
}

int ExpenseCheck::weekOfLine(const ExpenseLineRow& line) const {
    if (line.payslipNo >= 1) {
        xbase::Cursor payments = session_.PayrollData().cursor(tbl::Payment);
        ScopeBy(payments, key::PaymentByEmployee(line.empNo));
        for (bool ok = payments.first(); ok; ok = payments.next())
            if (payments.getInt(fld::PSeqNum) == line.payslipNo)
                return static_cast<int>(payments.getInt(fld::WEEKNO));
    }
    return TaxWeekOfDate(line.paidOn);
}

int ExpenseCheck::resubmitCount() const {
    return static_cast<int>(std::count_if(notInRos_.begin(), notInRos_.end(),
                                          [](const auto& r) { return r.resubmit && !r.done; }));
}

void ExpenseCheck::selectAll() {
    for (ExpenseNotInRosRow& r : notInRos_)
        if (!r.done) r.resubmit = true;
}

void ExpenseCheck::unselectAll() {
    for (ExpenseNotInRosRow& r : notInRos_)
        if (!r.done) r.resubmit = false;
}

void ExpenseCheck::setResubmit(std::size_t row, bool on) {
    if (row < notInRos_.size() && !notInRos_[row].done) notInRos_[row].resubmit = on;
}

int ExpenseCheck::FlagExpLinesForResubmission() {
    const int ticked = resubmitCount();
    if (ticked <= 0) return 0;
    // The user sees how many items will be sent again before anything moves.
    if (!prompter_.yesNo("Reset selected items missing to be re-submitted to ROS?\r\n\r\n"
                         "Items selected: " +
                             std::to_string(ticked),
                         "Re-submit Payments"))
        return 0;
    xbase::Database& db = session_.PayrollData();
    CompanyAction action(db);
    xbase::Cursor items = db.cursor(tbl::ExpBenefit);
    xbase::Cursor lines = db.cursor(tbl::EbsLines);
    std::vector<std::size_t> flagged;
    for (std::size_t i = 0; i < notInRos_.size(); ++i) {
        const ExpenseNotInRosRow& r = notInRos_[i];
        if (!r.resubmit || r.done) continue;
        if (!SeekBy(items, key::ExpBenefitByLineItem(r.lineItemId))) continue;
        items.edit();
        items.setString(fld::SubmitCfm, kToSend);
        items.post();
        if (SeekBy(lines, key::EbsLinesByLineItem(r.lineItemId))) {
            lines.edit();
            lines.setString(fld::ROSAction, kActionResend);
            lines.setBool(fld::ROSDone, false);
            lines.post();
        }
        flagged.push_back(i);
    }
    action.commit();
    for (std::size_t i : flagged) {
        notInRos_[i].done = true;
        notInRos_[i].resubmit = false;
    }
    return static_cast<int>(flagged.size());
}

}  // namespace tv::expenses
