/*
 * Sends one payroll submission to the revenue service, checks submission statuses, and records
 * each outcome in the company's payroll tables. PayrollSubmitter builds every call through
 * SubmissionCall and runs it with the exchange's service and signer. send holds the submission
 * before the request leaves, then clears, rejects, records or keeps that hold depending on the
 * answer. check reads and records one submission's status. settleHeld walks the submissions still
 * held and asks the service whether it took each one: first the submission status, then the run
 * check.
 */
#include "revenue/submission/submission_exchange.h"

#include <curl/curl.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "data/table_names.h"
#include "platform/file_names.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "revenue/received_text.h"
#include "revenue/reply_fields.h"
#include "revenue/ros_utils.h"
#include "revenue/submission/payroll_submission_body.h"
#include "rules/identifiers.h"

namespace tv {

namespace {

using reply::Text;

// These are the captions for a failed send, for an outcome that cannot be known, and for a held
// submission that cannot yet be settled.
constexpr const char* kFailedCaption = "Payroll Submission Failed";
constexpr const char* kUnknownCaption = "Payroll Submission Outcome Unknown";
constexpr const char* kHeldCaption = "Incomplete Payment Submission";

// A value that is not an array yields no messages, so an absent or null list leaves the result
// empty. Every message takes the same lineItemId.
std::vector<RosMessage> Messages(const nlohmann::json& list, const std::string& lineItemId = {}) {
    std::vector<RosMessage> out;
    if (!list.is_array()) return out;
    for (const auto& e : list)
        out.push_back({lineItemId, Text(e, "code"), Text(e, "path"), Text(e, "description")});
    return out;
}

// The euro amount of a reply value, read from its text (never through a
// floating-point number); zero when absent.
Money Amount(const nlohmann::json& o, const char* key) {
    if (!o.is_object() || !o.contains(key)) return {};
    const auto& v = o[key];
    // A string value is parsed as it stands and any other value through its JSON text. Text that
    // Money::parse rejects also gives zero.
    const std::string text = v.is_string() ? v.get<std::string>() : v.dump();
    return Money::parse(text).value_or(Money());
}

// Each message starts on a new line, as the code, the path when it has one, then the description:
// code E1, path p and description d give "\r\nE1 p: d".
std::string MessageList(const std::vector<RosMessage>& errors) {
    std::string text;
    for (const RosMessage& m : errors)
        text += "\r\n" + m.code + (m.path.empty() ? "" : " " + m.path) + ": " + m.description;
    return text;
}

// settleHeld also passes this one entry of a run check's submissions list, read with the same keys
// as a status reply.
SubmissionStatusReply ParseStatus(const nlohmann::json& doc) {
    SubmissionStatusReply r;
    r.submissionId = Text(doc, "submissionID");
    r.status = Text(doc, "status");
    // hasSummary follows the presence of the key alone. Inside it, each missing amount reads as
    // zero and each missing count as 0.
    if (doc.contains("submissionSummary")) {
        const auto& s = doc["submissionSummary"];
        r.hasSummary = true;
        r.tax = Amount(s, "taxOnIncome");
        r.prsi = Amount(s, "prsi");
        r.usc = Amount(s, "usc");
        r.lpt = Amount(s, "lpt");
        r.payslipCount = s.value("payslipCount", 0);
        r.payslipToDeleteCount = s.value("payslipToDeleteCount", 0);
    }
    // Each invalid payslip adds one message per entry of its errors list, tagged with its
    // lineItemID. A payslip without an errors list adds nothing.
    if (doc.contains("invalidPayslips") && doc["invalidPayslips"].is_array())
        for (const auto& p : doc["invalidPayslips"])
            for (RosMessage& m :
                 Messages(p.value("errors", nlohmann::json()), Text(p, "lineItemID")))
                r.invalidPayslips.push_back(std::move(m));
    if (doc.contains("payslipWarnings") && doc["payslipWarnings"].is_array())
        for (const auto& p : doc["payslipWarnings"])
            for (RosMessage& m :
                 Messages(p.value("warnings", nlohmann::json()), Text(p, "lineItemID")))
                r.warnings.push_back(std::move(m));
    r.validationErrors = Messages(doc.value("validationErrors", nlohmann::json()));
    return r;
}

// The statuses with which the service reports a submission it took.
// "NOT_ACKNOWLEDGED", a blank or an unknown status is no acceptance.
bool IsTakenStatus(const std::string& status) {
    return status == "PENDING" || status == "PROCESSED" || status == "COMPLETED";
}

// The element of a run check's "submissions" for the submission; null when
// the reply lists no such submission.
nlohmann::json RunEntryOf(const nlohmann::json& runDoc, const std::string& subId) {
    // A reply that is not an object, lacks the list, or holds a non-array list gives null.
    // settleHeld treats null as the run not listing the submission.
    if (!runDoc.is_object() || !runDoc.contains("submissions")) return {};
    const auto& list = runDoc["submissions"];
    if (!list.is_array()) return {};
    for (const auto& e : list)
        if (Text(e, "submissionID") == subId) return e;
    return {};
}

}  // namespace

bool IsNotHeldByService(const RosOutcome& outcome) {
    if (outcome.status != 404) return false;
    const std::string code = RosErrorCode(outcome.body);
    return code == "2506" || code == "1017";
}

bool NeverReachedService(const RosOutcome& outcome) {
    // An exchange whose request was never sent counts as unreached, whatever its status.
    if (!outcome.sent) return true;
    // Any non-negative status is an HTTP answer, so the request reached the service. Only a
    // negative status with a TLS failure, or a socket failure in resolving or connecting, counts
    // as unreached. A timeout after sending leaves the outcome unknown.
    if (outcome.status >= 0) return false;
    if (outcome.failure == RosTransportFailure::Tls) return true;
    return outcome.failure == RosTransportFailure::Socket &&
           (outcome.errorCode == CURLE_COULDNT_RESOLVE_HOST ||
            outcome.errorCode == CURLE_COULDNT_RESOLVE_PROXY ||
            outcome.errorCode == CURLE_COULDNT_CONNECT);
}

PayrollSubmitter::PayrollSubmitter(CompanySession& session, SubmissionExchange exchange,
                                   Prompter& prompter)
    : session_(session), prompter_(prompter), ex_(std::move(exchange)) {
    // The employer identity is read once here, and every later path and header uses this copy.
    employer_ = ReadEmployerIdentity(session_.PayrollData());
}

RosCall SubmissionCall(const SubmissionExchange& ex, const RosEndpoint& endpoint,
                       std::string pathAndQuery, const char* failureCaption) {
    RosCall c;
    c.endpoint = &endpoint;
    // The exchange's own rule chooses the environment from its flags; a null rule falls back to
    // ResolveRosEnvironment.
    c.environment = (ex.environmentRule ? ex.environmentRule : ResolveRosEnvironment)(ex.flags);
    c.pathAndQuery = std::move(pathAndQuery);
    c.failureCaption = failureCaption;
    c.debugProxy = ex.debugProxy;
    c.logFile = ex.logFile;
    return c;
}

// Every payroll call starts under the failed-submission caption; check and settleHeld replace it
// with their own.
RosCall PayrollSubmitter::call(const RosEndpoint& endpoint, std::string path) const {
    return SubmissionCall(ex_, endpoint, std::move(path), kFailedCaption);
}

std::string PayrollSubmitter::payrollPath(const std::string& runRef,
                                          const std::string& subId) const {
    // An empty subId gives the run-level path that settleHeld's run check uses.
    return RunRequestPath("payroll", employer_, runRef, subId);
}

void PayrollSubmitter::saveCopy(const std::string& name, const std::string& text) const {
    std::error_code ec;
    const std::filesystem::path folder = session_.DataPath() / "ROSTEST";
    // create_directories reports errors through ec instead of throwing, so a copy that cannot be
    // written does not stop the exchange.
    std::filesystem::create_directories(folder, ec);
    std::ofstream(folder / name, std::ios::binary) << text;
}

SubmissionSendResult PayrollSubmitter::send(const std::string& runRefIn, const std::string& subIdIn,
                                            std::vector<SubmissionLine>& lines,
                                            const std::vector<SubmissionDeletion>& deletions) {
    SubmissionSendResult result;
    Prompter& prompt = prompter_;
    // Both IDs are trimmed first, so the same values build the path, pick the lines and name the
    // hold.
    const std::string runRef = TrimBlanks(runRefIn), subId = TrimBlanks(subIdIn);
    // A problem with the employer identity stops the send before any line item ID is drawn or
    // anything is held.
    if (const std::string problem = EmployerIdentityProblem(employer_); !problem.empty()) {
        prompt.warning(problem, kFailedCaption);
        return result;
    }
    // Both IDs must be non-empty and pass IsValidRosIdChars. Either failure returns a NotSent
    // result.
    if (!IsValidRosIdChars(runRef) || !IsValidRosIdChars(subId) || runRef.empty() ||
        subId.empty()) {
        prompt.warning(
            "The Payroll Run Reference and Submission ID may hold only letters, "
            "digits, - and _.",
            kFailedCaption);
        return result;
    }
    const DateTime now = ex_.now();
    const std::filesystem::path folder = session_.DataPath();
    // The sequence is seeded with the company prefix, the current time and the counter stored in
    // the data folder. BuildPayslipsJson draws from it as it builds the body.
    LineItemIdSequence ids(LineItemIdPrefix(employer_.companyId), now, ReadLineItemIdState(folder));
    const std::string body = BuildPayslipsJson(lines, deletions, runRef, subId, ids);
    std::vector<SubmissionLine> ours;
    // Only lines of this run and submission are held and recorded as ours.
    for (const SubmissionLine& l : lines)
        if (l.text(fld::PR_RunRef) == runRef && l.text(fld::PR_SubID) == subId) ours.push_back(l);
    // A deletion counts when its trimmed run reference matches, so a submission with no lines of
    // its own still goes out if it deletes something in the run.
    const bool anyDeletion = std::any_of(deletions.begin(), deletions.end(), [&](const auto& d) {
        return TrimBlanks(d.runRef) == runRef;
    });
    if (ours.empty() && !anyDeletion) {
        prompt.warning("No payments or corrections - submission cancelled", "Payroll Submission");
        return result;
    }
    // The counter is kept before the hold, so a stop in between leaves a
    // gap, never a repeated ID.
    WriteLineItemIdState(folder, ids.state());
    const SubmissionHeader header{runRef,         subId, employer_.regNo, employer_.agentTain,
                                  employer_.name, now};
    // The submission is held before the request leaves, so a lost answer or a stop does not let
    // the payments go twice. Every branch below either clears, records or keeps this hold.
    HoldSubmission(session_.PayrollData(), header, ours, deletions);
    if (ex_.saveJson) saveCopy("Payslips_" + runRef + "_" + subId + ".json", body);

    RosCall c = call(ros_endpoints::kPayrollSubmission, payrollPath(runRef, subId));
    c.body = body;
    c.sendingText =
        "Sending Data to Revenue and awaiting response. Please await the response and do not "
        "shutdown.";
    const RosOutcome outcome = RunRosExchange(ex_.service, ex_.sign, c, prompter_);
    xbase::Database& db = session_.PayrollData();

    // The service cannot have the submission, so the hold is cleared and the payments may be sent
    // again. The result stays NotSent.
    if (NeverReachedService(outcome)) {
        ClearSubmissionHold(db, runRef, subId);
        return result;
    }
    // A 4xx is a rejection. Its validationErrors are read when the body is an object, and an
    // unreadable body gives no errors. RecordRejectedSubmission then stores the rejection.
    if (outcome.status >= 400 && outcome.status < 500) {
        nlohmann::json doc = nlohmann::json::parse(outcome.body, nullptr, false);
        result.errors = Messages(doc.is_object() ? doc.value("validationErrors", nlohmann::json())
                                                 : nlohmann::json());
        TellReceivedTexts(prompt, RecordRejectedSubmission(db, runRef, subId, result.errors));
        result.outcome = SubmissionOutcome::Rejected;
        return result;
    }
    // Only a 200 with an object body counts as an answer. A 5xx, any other status, or an
    // unreadable 200 keeps the hold for settleHeld to resolve.
    nlohmann::json doc = outcome.status == 200 ? nlohmann::json::parse(outcome.body, nullptr, false)
                                               : nlohmann::json();
    if (outcome.status != 200 || !doc.is_object()) {
        result.outcome = SubmissionOutcome::Unknown;
        prompt.warning("It is not known whether the revenue service received submission " + subId +
                           " of run " + runRef +
                           ": its answer did not arrive or could not be read.\r\n\r\nThe "
                           "payments are held and will not be sent again until the next check "
                           "or submission has asked the service about it.",
                       kUnknownCaption);
        return result;
    }
    if (ex_.saveJson) saveCopy("SubResp_" + runRef + "_" + subId + ".json", outcome.body);
    result.ackStatus = Text(doc, "acknowledgementStatus");
    result.ackId = Text(doc, "acknowledgementID");
    result.errors = Messages(doc.value("validationErrors", nlohmann::json()));
    // The comparison goes through UpperAscii, so "Rejected" also rejects.
    if (UpperAscii(result.ackStatus) == "REJECTED") {
        TellReceivedTexts(prompt, RecordRejectedSubmission(db, runRef, subId, result.errors));
        result.outcome = SubmissionOutcome::Rejected;
        prompt.warning("The revenue service rejected submission " + subId + " of run " + runRef +
                           "." + MessageList(result.errors),
                       kFailedCaption);
        return result;
    }
    // Any other acknowledgement status is taken as acceptance. The acknowledgement, the outcome's
    // xDate and the errors are recorded with the lines and deletions.
    const RecordedSubmission recorded = RecordAcceptedSubmission(
        db, header, {result.ackStatus, result.ackId, outcome.xDate, result.errors}, ours,
        deletions);
    TellReceivedTexts(prompt, recorded.textsTold);
    result.missingPayments = recorded.missingPayments;
    // Payments no longer found in the payroll are listed one per line, and the result is
    // PartlyRecorded instead of Accepted.
    if (!recorded.complete()) {
        result.outcome = SubmissionOutcome::PartlyRecorded;
        std::string text = "The revenue service received submission " + subId + " of run " +
                           runRef + ", but these payments were no longer in the payroll:";
        for (const std::string& m : recorded.missingPayments)
            text += "\r\nPayment record not found. " + m;
        text += "\r\n\r\nThey stay in the holding file until Check Pay Run reconciles them.";
        prompt.warning(text, "Submission Partly Recorded");
        return result;
    }
    result.outcome = SubmissionOutcome::Accepted;
    prompt.information("Payroll Run Reference: " + runRef + "\r\n\r\nSubmission ID: " + subId,
                       "Submission Successful");
    return result;
}

SubmissionCheckResult PayrollSubmitter::check(const std::string& runRefIn,
                                              const std::string& subIdIn) {
    SubmissionCheckResult result;
    const std::string runRef = TrimBlanks(runRefIn), subId = TrimBlanks(subIdIn);
    // A check holds nothing. A failed exchange or an unreadable body returns ok false and records
    // nothing.
    RosCall c = call(ros_endpoints::kPayrollStatus, payrollPath(runRef, subId));
    c.failureCaption = "Submission Check Failed";
    const RosOutcome outcome = RunRosExchange(ex_.service, ex_.sign, c, prompter_);
    if (!outcome.ok()) return result;
    nlohmann::json doc = nlohmann::json::parse(outcome.body, nullptr, false);
    if (!doc.is_object()) {
        prompter_.warning("The status reply of the revenue service could not be read.",
                          "Submission Check Failed");
        return result;
    }
    if (ex_.saveJson) saveCopy("ChkResp_" + runRef + "_" + subId + ".json", outcome.body);
    SubmissionStatusReply reply = ParseStatus(doc);
    // A reply without submissionID is recorded under the ID that was asked about.
    if (reply.submissionId.empty()) reply.submissionId = subId;
    result.counts = RecordSubmissionStatus(session_.PayrollData(), reply);
    TellReceivedTexts(prompter_, result.counts.textsTold);
    prompter_.information("Payroll Run Reference: " + runRef + "\r\n\r\nSubmission ID: " + subId,
                          "Check Successful");
    result.ok = true;
    result.status = reply.status;
    result.hasSummary = reply.hasSummary;
    result.tax = reply.tax;
    result.prsi = reply.prsi;
    result.usc = reply.usc;
    result.lpt = reply.lpt;
    result.invalid = reply.invalidPayslips;
    result.warnings = reply.warnings;
    result.errors = reply.validationErrors;
    return result;
}

HeldSettlement PayrollSubmitter::settleHeld() {
    xbase::Database& db = session_.PayrollData();
    HeldSettlement result;
    Prompter& prompt = prompter_;
    // Each held submission is settled on its own; every continue leaves it held unless discard
    // cleared it.
    for (HeldSubmission& held : ReadHeldSubmissions(db)) {
        const std::string runRef = TrimBlanks(held.header.runRef);
        const std::string subId = TrimBlanks(held.header.subId);
        // Both not-found answers use this: the one from the status call and the one from the run
        // check.
        auto discard = [&] {
            // The service says it never took it: the payments are sent again.
            ClearSubmissionHold(db, runRef, subId);
            ++result.discarded;
            prompt.information(
                "Previous Submission was not uploaded to ROS.\r\nSubmissions in the Holding "
                "Files will be discarded.",
                "Submission Failure Cleanup");
        };
        RosCall c = call(ros_endpoints::kPayrollStatus, payrollPath(runRef, subId));
        c.failureCaption = kHeldCaption;
        // The same not-found test serves as the expected answer for the exchange and decides
        // discarding below.
        c.expectedAnswer = IsNotHeldByService;
        const RosOutcome outcome = RunRosExchange(ex_.service, ex_.sign, c, prompter_);
        if (IsNotHeldByService(outcome)) {
            discard();
            continue;
        }
        // A failed exchange or unreadable body leaves the submission held and counted as
        // unanswered.
        const nlohmann::json doc =
            outcome.ok() ? nlohmann::json::parse(outcome.body, nullptr, false) : nlohmann::json();
        if (!doc.is_object()) {
            ++result.unanswered;
            continue;
        }
        SubmissionStatusReply reply = ParseStatus(doc);
        // A status outside PENDING, PROCESSED and COMPLETED, including none, is checked against
        // the run. For example, NOT_ACKNOWLEDGED here but PROCESSED in the run's entry gets
        // recorded, while a missing entry keeps it held.
        if (!IsTakenStatus(reply.status)) {
            // Not an acceptance: the run check of the run reference decides.
            RosCall run = call(ros_endpoints::kPayrollCheck, payrollPath(runRef, ""));
            run.failureCaption = kHeldCaption;
            run.expectedAnswer = IsNotHeldByService;
            const RosOutcome runOutcome = RunRosExchange(ex_.service, ex_.sign, run, prompter_);
            if (IsNotHeldByService(runOutcome)) {
                discard();
                continue;
            }
            const nlohmann::json runDoc =
                runOutcome.ok() ? nlohmann::json::parse(runOutcome.body, nullptr, false)
                                : nlohmann::json();
            // A failed or unreadable run check gives a null document, which RunEntryOf turns into
            // no entry.
            const nlohmann::json entry = RunEntryOf(runDoc, subId);
            // When the run lists the submission, its status replaces the first reply's. Otherwise
            // the first status is the one the user is told.
            const std::string said = entry.is_object() ? Text(entry, "status") : reply.status;
            if (!entry.is_object() || !IsTakenStatus(said)) {
                ++result.notTaken;
                prompt.warning("The revenue service has not accepted submission " + subId +
                                   " of run " + runRef + ": it reports its status as " +
                                   (said.empty() ? std::string("(none)") : said) +
                                   ".\r\n\r\nIts payments stay held and are not sent again "
                                   "until the service has settled it; the next submission asks "
                                   "again.",
                               kHeldCaption);
                continue;
            }
            // The run entry replaces the status reply, so its status and summary are what get
            // recorded.
            reply = ParseStatus(entry);
        }
        // The held header takes the current employer's registration number and name before it is
        // recorded.
        held.header.empRegNo = employer_.regNo;
        held.header.employerName = employer_.name;
        const RecordedSubmission recorded = RecordAcceptedSubmission(
            db, held.header, {"", "", outcome.xDate, {}}, held.lines, held.deletions);
        if (reply.submissionId.empty()) reply.submissionId = subId;
        TellReceivedTexts(prompt, recorded.textsTold);
        // The acceptance is recorded first, then the status reply with its messages.
        TellReceivedTexts(prompt, RecordSubmissionStatus(db, reply).textsTold);
        // An incomplete record counts as partly and, per HeldSettlement, as still held.
        if (recorded.complete())
            ++result.recorded;
        else
            ++result.partly;
    }
    return result;
}

}  // namespace tv
