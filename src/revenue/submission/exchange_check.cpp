/*
 * Provides the request and reporting path shared by the two submission checks, and leaves each
 * flow's reply parsing and result tables to virtual hooks. check() validates the boxes and calls
 * startCheck once. It then sends one request for a single run or submission, or walks runRefs()
 * and sends one request per run for "All Pay Runs". sendCheck validates the employer identity and
 * the ID characters, builds a RosCall, saves the reply, and hands a 200 reply to readRunReply or
 * readSubmissionReply; a failure the flow expects goes to settleFailure instead. The free
 * functions are matching and marking steps that flows use while reading replies.
 */
#include "revenue/submission/exchange_check.h"

#include <set>

#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/prompts.h"
#include "platform/values/codepage.h"
#include "platform/values/text.h"
#include "revenue/received_text.h"
#include "revenue/ros_utils.h"
#include "rules/identifiers.h"

namespace tv {

bool SeekReplyEmployee(xbase::Cursor& employee, const ReplyEmployee& who, bool trimIds) {
    // The PPSN and employment ID key is used only when both are present; otherwise the works
    // number is tried, and with neither the cursor is not moved and false is returned.
    if (!who.ppsn.empty() && !who.employmentId.empty())
        return trimIds
                   ? SeekBy(employee, key::EmployeeByPpsnEmployment(TrimBlanks(who.ppsn),
                                                                    TrimBlanks(who.employmentId)))
                   : SeekBy(employee, key::EmployeeByPpsnEmployment(who.ppsn, who.employmentId));
    if (!who.employerReference.empty())
        return SeekBy(employee, key::EmployeeByWorksNo(who.employerReference));
    return false;
}

// Leaves the line posted; the caller needs no further post for these fields.
void ConfirmHeldLine(CompanyAction& action, xbase::Cursor& line, const std::string& lineItemId,
                     const std::string& ppsn, const std::string& statusText) {
    line.edit();
    line.setString(fld::SubmitCfm, "Y");
    line.setString(fld::ROSStatus, statusText);
    // A PPSN with a character the tables cannot hold is no PPSN of ours.
    if (TrimBlanks(line.getString(fld::PPSNUM)).empty() && !ppsn.empty() &&
        IsCp1252Representable(ppsn)) {
        line.setString(fld::PPSNUM, ppsn);
        action.audit("Sub", "ROS Line Item PPSN matched", ppsn + " - " + lineItemId, "G");
    }
    line.post();
}

void NoteEmployeeKnown(xbase::Cursor& employee, const ReplyEmployee& who,
                       std::string_view sendDetails) {
    employee.edit();
    // Each flag is written only when it would change. The record is left in edit without a post,
    // so the caller must post it.
    if (!who.ppsn.empty() && !who.employmentId.empty() && !employee.getBool(fld::ROSReg))
        employee.setBool(fld::ROSReg, true);
    if (!who.ppsn.empty() && employee.getBool(sendDetails)) employee.setBool(sendDetails, false);
}

void MarkReplaced(xbase::Cursor& earlier, const std::string& lineItemId) {
    earlier.edit();
    earlier.setBool(fld::ROSDone, true);
    // The status names the line that took this one's place, e.g. "Replaced by A1202...".
    SetReceivedText(earlier, fld::ROSStatus, "Replaced by " + lineItemId, "status");
    earlier.post();
}

ExchangeCheck::ExchangeCheck(CompanySession& session, SubmissionExchange exchange,
                             ReplyFileWriter writeFile, Prompter& prompter, std::string mode,
                             const ExchangeCheckTexts& texts, std::string_view headTable,
                             std::string_view runRefField)
    : session_(session),
      ex_(std::move(exchange)),
      writeFile_(std::move(writeFile)),
      prompter_(prompter),
      mode_(std::move(mode)),
      texts_(texts),
      headTable_(headTable),
      runRefField_(runRefField),
      pit3Box_(ex_.flags.pit3) {
    // The employer identity is read once here; sendCheck validates it again before every request.
    employer_ = ReadEmployerIdentity(session_.PayrollData());
}

std::vector<std::string> ExchangeCheck::runRefs() const {
    // The set sorts and removes duplicates, and blank references are skipped; header rows "B",
    // "A", "B" and "" give "A", "B".
    std::set<std::string> refs;
    const bool all = !oneSubmission();
    // With allRunsSorted the entry sorts among the runs; otherwise it is pushed first, ahead of
    // the sorted set.
    if (all && texts_.allRunsSorted) refs.insert(kAllPayRuns);
    xbase::Cursor head = session_.PayrollData().cursor(headTable_);
    for (bool ok = head.first(); ok; ok = head.next()) {
        const std::string r = TrimBlanks(head.getString(runRefField_));
        if (!r.empty()) refs.insert(r);
    }
    std::vector<std::string> out;
    if (all && !texts_.allRunsSorted) out.push_back(kAllPayRuns);
    out.insert(out.end(), refs.begin(), refs.end());
    return out;
}

RosEnvironment ExchangeCheck::environment() const {
    RosTestFlags flags = ex_.flags;
    // A silent check ignores the form's box and keeps the exchange's own PIT3 flag.
    if (!silent_) flags.pit3 = pit3Box_;
    return ResolveRosEnvironment(flags);
}

bool ExchangeCheck::check(const std::string& runRefIn, const std::string& subIdIn) {
    // Trimming makes a box holding only spaces count as blank.
    const std::string runRef = TrimBlanks(runRefIn), subId = TrimBlanks(subIdIn);
    if (runRef.empty()) {
        prompter_.warning(texts_.runRefMissing, texts_.runRefCaption);
        return false;
    }
    if (oneSubmission() && subId.empty()) {
        prompter_.warning(texts_.subIdMissing, "Submission ID");
        return false;
    }
    // startCheck runs once per press, before any resetResults or request.
    startCheck();
    if (!oneSubmission() && runRef == kAllPayRuns) {
        if (texts_.gatherAllRuns) resetResults();
        bool skipped = false;
        for (const std::string& r : runRefs()) {
            // The entry itself, never a run of that name.
            if (!skipped && r == kAllPayRuns) {
                skipped = true;
                continue;
            }
            if (!texts_.gatherAllRuns) resetResults();
            // The run counts as checked when a request went out for it.
            const bool sent = !sendCheck(r, "").empty();
            // When gathering, each run is recorded as checked even if nothing was sent; otherwise
            // only runs whose request went out count. runRefChecked_ ends on the last such run.
            if (texts_.gatherAllRuns || sent) runRefChecked_ = r;
        }
        // True here means the walk ran; each failed request has already shown its own message.
        return true;
    }
    resetResults();
    // In run mode the submission ID is dropped, so sendCheck takes its run path.
    sendCheck(runRef, oneSubmission() ? subId : std::string());
    runRefChecked_ = runRef;
    return true;
}

void ExchangeCheck::saveReply(const std::string& runRef, const std::string& subId,
                              const std::string& text) {
    // Nothing is saved when saving is off, the check is silent, or no writer was given.
    if (!ex_.saveJson || silent_ || !writeFile_) return;
    const std::filesystem::path folder = session_.DataPath() / "ROSTEST";
    std::error_code ec;
    // A directory failure is swallowed here; the write below reports any problem.
    std::filesystem::create_directories(folder, ec);
    // Run "R1" with no submission ID gives "ChkResp_R1_.json".
    const std::string name = "ChkResp_" + runRef + "_" + subId + ".json";
    std::string problem;
    if (!writeFile_(folder / name, text, &problem))
        prompter_.warning("The reply could not be saved as " + name + ": " + problem,
                          texts_.saveCaption);
}

std::string ExchangeCheck::sendCheck(const std::string& runRefIn, const std::string& subIdIn) {
    const std::string runRef = TrimBlanks(runRefIn), subId = TrimBlanks(subIdIn);
    // An empty submission ID is what selects a run check throughout this method.
    const bool run = subId.empty();
    const char* failure = run ? texts_.runFailure : texts_.submissionFailure;
    if (const std::string problem = EmployerIdentityProblem(employer_); !problem.empty()) {
        prompter_.warning(problem, failure);
        return problem;
    }
    if (!IsValidRosIdChars(runRef) || !IsValidRosIdChars(subId)) {
        prompter_.warning(texts_.badIdChars, failure);
        return texts_.badIdChars;
    }
    RosCall c;
    c.endpoint = texts_.endpoint;
    c.environment = environment();
    c.pathAndQuery = RunRequestPath(texts_.service, employer_, runRef, subId);
    c.sendingText = "Sending Check Request to Revenue... ";
    c.failureCaption = failure;
    c.debugProxy = ex_.debugProxy && !silent_;
    // This lets the exchange ask the flow whether a failed answer is one it settles itself.
    c.expectedAnswer = [this, run, runRef](const RosOutcome& o) {
        return expectedFailure(o, run, runRef);
    };
    const RosOutcome outcome = RunRosExchange(ex_.service, ex_.sign, c, prompter_);
    // An empty return is how callers tell "not sent" apart from a failure text.
    if (!outcome.sent) return {};
    saveReply(runRef, subId, outcome.body);
    if (outcome.ok()) {
        if (run) {
            readRunReply(runRef, outcome.body);
            prompter_.information(texts_.runSuccess, texts_.runCaption);
        } else {
            readSubmissionReply(outcome.body);
            prompter_.information(texts_.submissionSuccess, texts_.submissionCaption);
        }
        return outcome.body;
    }
    // An expected failure is settled quietly and its body returned, like a reply.
    if (expectedFailure(outcome, run, runRef)) {
        settleFailure(runRef);
        return outcome.body;
    }
    return RosHttpErrorText(outcome.status, outcome.body);
}

void ExchangeCheck::reportNotFound(const std::vector<std::string>& subIds) const {
    for (const std::string& id : subIds)
        prompter_.message(texts_.notFoundPrefix + id + " not found" + "\r\n" + "in TVY Payroll.",
                          texts_.runCaption, PromptIcon::Warning, {PromptButton::Ok});
}

void ExchangeCheck::reportMismatch(bool mismatch) {
    const bool show = mismatch && !silent_;
    // Gathered runs keep the note column a run before showed.
    if (show || !texts_.gatherAllRuns) showNoteColumn_ = show;
    if (show) prompter_.warning(texts_.mismatchWarning, "Line Items Mismatch");
}

}  // namespace tv
