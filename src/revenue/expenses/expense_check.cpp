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
#include "revenue/ros_utils.h"
#include "rules/identifiers.h"

namespace tv::expenses {

namespace {

constexpr const char* kCode2049 = "2049";

// A text as a field of `width` characters keeps it.
std::string Fitted(const std::string& text, std::size_t width) {
    return TrimBlanks(text.substr(0, std::min(width, text.size())));
}

// Appends a ROSErrors row unless the same message of the same reference
// is stored already: a check asked again must not pile up its errors.
void StoreMessage(xbase::Database& db, std::string_view type, const std::string& ref,
                  const std::string& subId, const RosMessage& m) {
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
    errors.setString(fld::LineItemID, m.lineItemId);
    errors.setString(fld::EB_SubID, subId);
    errors.setString(fld::Code, m.code);
    errors.setString(fld::Path, m.path);
    errors.setString(fld::DESC, m.description);
    errors.post();
}

bool SameMessage(const RosMessage& a, const RosMessage& b) {
    return a.lineItemId == b.lineItemId && a.code == b.code && a.path == b.path &&
           a.description == b.description;
}

}  // namespace

ExpenseCheck::ExpenseCheck(CompanySession& session, SubmissionExchange exchange,
                           ReplyFileWriter writeFile, Prompter& prompter, std::string mode)
    : session_(session),
      ex_(std::move(exchange)),
      writeFile_(std::move(writeFile)),
      prompter_(prompter),
      mode_(std::move(mode)),
      pit3Box_(ex_.flags.pit3) {
    employer_ = ReadEmployerIdentity(session_.PayrollData());
}

std::vector<std::string> ExpenseCheck::runRefs() const {
    std::set<std::string> refs;
    if (!oneSubmission()) refs.insert(kAllPayRuns);
    xbase::Cursor head = session_.PayrollData().cursor(tbl::EbsHead);
    for (bool ok = head.first(); ok; ok = head.next()) {
        const std::string r = TrimBlanks(head.getString(fld::EB_RunRef));
        if (!r.empty()) refs.insert(r);
    }
    return {refs.begin(), refs.end()};
}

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

RosEnvironment ExpenseCheck::environment() const {
    RosTestFlags flags = ex_.flags;
    flags.pit3 = pit3Box_;
    return ResolveRosEnvironment(flags);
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

bool ExpenseCheck::check(const std::string& runRefIn, const std::string& subIdIn) {
    const std::string runRef = TrimBlanks(runRefIn), subId = TrimBlanks(subIdIn);
    if (runRef.empty()) {
        prompter_.warning("A Run Reference must be selected", "Expense/Benefit Run Reference");
        return false;
    }
    if (oneSubmission() && subId.empty()) {
        prompter_.warning("A Submission ID must be selected", "Submission ID");
        return false;
    }
    resetResults();
    if (!oneSubmission() && runRef == kAllPayRuns) {
        // Every run's findings are gathered: the lists show them all, so
        // that a missing line of an early run can still be flagged.
        for (const std::string& r : runRefs()) {
            if (r == kAllPayRuns) continue;
            SendExpBenefitCheck(r, "");
            runRefChecked_ = r;
        }
        return true;
    }
    SendExpBenefitCheck(runRef, oneSubmission() ? subId : std::string());
    runRefChecked_ = runRef;
    return true;
}

void ExpenseCheck::saveReply(const std::string& runRef, const std::string& subId,
                             const std::string& text) {
    if (!ex_.saveJson || !writeFile_) return;
    const std::filesystem::path folder = session_.DataPath() / "ROSTEST";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string name = "ChkResp_" + runRef + "_" + subId + ".json";
    std::string problem;
    if (!writeFile_(folder / name, text, &problem))
        prompter_.warning("The reply could not be saved as " + name + ": " + problem,
                          "Expense/Benefit Check");
}

std::string ExpenseCheck::SendExpBenefitCheck(const std::string& runRefIn,
                                              const std::string& subIdIn) {
    const std::string runRef = TrimBlanks(runRefIn), subId = TrimBlanks(subIdIn);
    const bool run = subId.empty();
    const char* failure =
        run ? "Check Run Reference Failed" : "Check Expense/Benefit Submission Failed";
    if (const std::string problem = EmployerIdentityProblem(employer_); !problem.empty()) {
        prompter_.warning(problem, failure);
        return problem;
    }
    if (!IsValidRosIdChars(runRef) || !IsValidRosIdChars(subId)) {
        const std::string text =
            "The Run Reference and Submission ID may hold only letters, digits, - and _.";
        prompter_.warning(text, failure);
        return text;
    }
    RosCall c;
    c.endpoint = &ros_endpoints::kExpenseCheck;
    c.environment = environment();
    c.pathAndQuery = RunRequestPath("enhanced_reporting", employer_, runRef, subId);
    c.sendingText = "Sending Check Request to Revenue... ";
    c.failureCaption = failure;
    c.debugProxy = ex_.debugProxy;
    const RosOutcome outcome = RunRosExchange(ex_.service, ex_.sign, c, prompter_);
    if (!outcome.sent) return {};
    saveReply(runRef, subId, outcome.body);
    if (!outcome.ok()) return RosHttpErrorText(outcome.status, outcome.body);
    if (run) {
        ReadExpRunCheckReply(runRef, outcome.body);
        prompter_.information("Expense/Benefit Run Reference Check Successful",
                              "Expense/Benefit Run Reference Check");
    } else {
        ReadExpSubmissionCheckReply(outcome.body);
        prompter_.information("Expense/Benefit Submission Check Successful",
                              "Expense/Benefit Submission Check");
    }
    return outcome.body;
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
    CompanyAction action(db);
    xbase::Cursor head = db.cursor(tbl::EbsHead);
    if (!subId.empty() && SeekBy(head, key::EbsHeadBySubmission(subId))) {
        head.edit();
        head.setString(fld::Status, reply->status);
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
        StoreMessage(db, "3", subId, subId, m);
        if (m.lineItemId.empty() || !SeekBy(lines, key::EbsLinesByLineItem(m.lineItemId))) continue;
        // One rule with the check after sending.
        MarkRejectedLine(lines, items, earlier, m.lineItemId,
                         TrimBlanks(lines.getString(fld::PrevItemID)), m.code == kCode2049,
                         m.description);
    }
    for (const RosMessage& m : reply->warnings) {
        warnings_.push_back(m);
        StoreMessage(db, "4", subId, subId, m);
        if (m.lineItemId.empty() || !SeekBy(lines, key::EbsLinesByLineItem(m.lineItemId))) continue;
        lines.edit();
        lines.setBool(fld::ROSWarn, true);
        lines.setString(fld::ROSNote, m.description);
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
        lines.setString(fld::ROSNote, m.description);
        lines.post();
    }
    action.commit();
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
    CompanyAction action(db);
    std::vector<std::string> notFound;
    bool mismatch = false, summarised = reply->hasLineSummaries;
    xbase::Cursor head = db.cursor(tbl::EbsHead);
    for (const ExpenseRunSubmission& s : reply->submissions) {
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
            head.setString(fld::Status, s.status);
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

    for (const RosMessage& m : reply->validationErrors) {
        StoreMessage(db, "2", runRef, {}, m);
        addValidationError(m);
    }

    xbase::Cursor lines = db.cursor(tbl::EbsLines);
    xbase::Cursor earlier = db.cursor(tbl::EbsLines);
    xbase::Cursor items = db.cursor(tbl::ExpBenefit);
    xbase::Cursor employee = db.cursor(tbl::Employee);
    for (const ExpenseRunLine& l : reply->lines) {
        ExpenseCheckItemRow row;
        row.runRef = runRef;
        row.lineItemId = l.lineItemId;
        expected.erase(l.lineItemId);
        row.ppsn = l.ppsn;
        row.emplId = l.employmentId;
        row.worksNo = l.employerReference;
        row.category = l.category;
        row.subCategory = l.subCategory;
        row.amount = l.amount;
        const bool stored =
            !l.lineItemId.empty() && SeekBy(lines, key::EbsLinesByLineItem(l.lineItemId));
        bool haveEmployee = false;
        if (stored) {
            lines.edit();
            lines.setString(fld::SubmitCfm, kConfirmed);
            lines.setString(fld::ROSStatus, "Expense/Benefit Confirmed on ROS");
            if (TrimBlanks(lines.getString(fld::PPSNUM)).empty() && !l.ppsn.empty()) {
                lines.setString(fld::PPSNUM, l.ppsn);
                action.audit("Sub", "ROS Line Item PPSN matched", l.ppsn + " - " + l.lineItemId,
                             "G");
            }
            lines.post();
            const ExpenseLineRow line = ReadExpenseLineRow(lines);
            row.paidOn = line.paidOn;
            row.numDays = line.numDays;
            row.invalid = line.rosInvalid;
            if (line.rosInvalid) row.invalidReason = line.rosNote;
            row.addr1 = line.addr1;
            row.countryCode = line.countryCode;
            row.dob = line.dob;
            haveEmployee = SeekBy(employee, key::EmployeeByNumber(line.empNo));
        } else {
            row.note = "Line Item in ROS not found in Payroll";
            row.alert = true;
            mismatch = true;
            // The key pads the PPSN to its field, so an eight-character
            // PPSN finds the employee as a nine-character one does.
            if (!l.ppsn.empty() && !l.employmentId.empty())
                haveEmployee = SeekBy(
                    employee,
                    key::EmployeeByPpsnEmployment(TrimBlanks(l.ppsn), TrimBlanks(l.employmentId)));
            else if (!l.employerReference.empty())
                haveEmployee = SeekBy(employee, key::EmployeeByWorksNo(l.employerReference));
        }
        if (haveEmployee) {
            row.lname = TrimBlanks(employee.getString(fld::LNAME));
            row.fname = TrimBlanks(employee.getString(fld::FNAME));
            row.empNo = static_cast<int>(employee.getInt(fld::EMPNO));
            employee.edit();
            if (!l.ppsn.empty() && !l.employmentId.empty() && !employee.getBool(fld::ROSReg))
                employee.setBool(fld::ROSReg, true);
            if (!l.ppsn.empty() && employee.getBool(fld::EBSubDets))
                employee.setBool(fld::EBSubDets, false);
            employee.post();
        }
        if (!l.lineItemId.empty() && SeekBy(items, key::ExpBenefitByLineItem(l.lineItemId))) {
            if (items.getString(fld::SubmitCfm) != kConfirmed) {
                items.edit();
                items.setString(fld::SubmitCfm, kConfirmed);
                items.post();
            }
        } else if (stored && TrimBlanks(lines.getString(fld::ROSAction)).empty()) {
            row.note = "Orphan Line Item: No Expense Record";
            row.alert = true;
            mismatch = true;
        }
        if (stored) {
            const std::string prev = TrimBlanks(lines.getString(fld::PrevItemID));
            if (!prev.empty() && prev != l.lineItemId &&
                SeekBy(earlier, key::EbsLinesByLineItem(prev))) {
                earlier.edit();
                earlier.setBool(fld::ROSDone, true);
                earlier.setString(fld::ROSStatus, "Replaced by " + l.lineItemId);
                earlier.post();
            }
        }
        items_.push_back(std::move(row));
    }
    action.commit();

    for (const std::string& id : notFound)
        prompter_.message("Expense/Benefit Submission Record for " + id + " not found" + "\r\n" +
                              "in TVY Payroll.",
                          "Expense/Benefit Run Reference Check", PromptIcon::Warning,
                          {PromptButton::Ok});
    if (mismatch) {
        showNoteColumn_ = true;
        prompter_.warning("Line Items reported in ROS not found in Payroll - see Notes",
                          "Line Items Mismatch");
    }
    // Only a run the service has processed and summarised says which lines
    // it lacks: a pending run, or a reply that carries only errors, says
    // nothing of them.
    if (!expected.empty() && status_ == "PROCESSED" && summarised)
        ShowExpLinesNotInROS({expected.begin(), expected.end()}, runRef);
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
