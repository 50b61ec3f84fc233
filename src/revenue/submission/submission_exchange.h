#pragma once
// Sending one payroll submission and checking its status, with the record
// of every outcome (submission_record.h):
//
//   accepted (200, not "REJECTED")  recorded; "Submission Successful", or a
//                                   partial failure when a payment had gone
//   rejected (4xx, "REJECTED")      the hold is cleared, the errors stored,
//                                   the payments stay to be sent
//   not sent (no signature, or the  the hold is cleared
//   connection failed before the
//   request was written)
//   unknown (timeout, dropped       the hold stays; the user is told that
//   connection, 5xx, unreadable     the outcome is unknown; settleHeld
//   200 reply)                      asks the service later and records or
//                                   clears it
//
// The status check that follows an accepted submission ends with "Check
// Successful".
//
// Messages go through the prompter the submitter is given.  The
// acknowledgement's values are kept whole in the result (and in the copy of
// the reply saved while "Save json files" is on), even where a table field
// is shorter.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/company_session.h"
#include "platform/values/date.h"
#include "revenue/employer_identity.h"
#include "revenue/ros_environment.h"
#include "revenue/ros_exchange.h"
#include "revenue/submission/submission_record.h"

namespace tv {

class Prompter;

struct SubmissionExchange {
    RosService service;
    RosSigner sign;
    RosTestFlags flags;
    // How the flags choose the environment (ResolveRosEnvironment unless an
    // exchange has its own rule).
    RosEnvironment (*environmentRule)(const RosTestFlags&) = ResolveRosEnvironment;
    std::function<DateTime()> now = [] { return DateTime::now(); };
    bool debugProxy = false;
    bool saveJson = false;          // copies of the bodies in "ROSTEST"
    std::filesystem::path logFile;  // the connection log; empty: none
    // The company's certificate file, checked before the clerk is asked to
    // confirm a statutory submission; nullopt when the signer needs no file
    // (a stand-in).
    std::optional<std::filesystem::path> certFile;
};

// One call of a submission exchange, payroll or expenses: the endpoint
// and path, the company's environment, the debugging proxy and connection
// log the form chose, and the caption a failure is told under.
RosCall SubmissionCall(const SubmissionExchange& ex, const RosEndpoint& endpoint,
                       std::string pathAndQuery, const char* failureCaption);

enum class SubmissionOutcome { NotSent, Accepted, PartlyRecorded, Rejected, Unknown };

struct SubmissionSendResult {
    SubmissionOutcome outcome = SubmissionOutcome::NotSent;
    std::string ackStatus;
    std::string ackId;
    std::vector<RosMessage> errors;
    std::vector<std::string> missingPayments;
};

struct SubmissionCheckResult {
    bool ok = false;
    std::string status;
    bool hasSummary = false;
    Money tax, prsi, usc, lpt;  // as the service computed them
    StatusCounts counts;
    std::vector<RosMessage> invalid, warnings, errors;
};

// What settling the held submissions came to.
struct HeldSettlement {
    int recorded = 0;    // the service took them: recorded
    int discarded = 0;   // the service never took them: cleared, to be sent again
    int unanswered = 0;  // no usable answer: still held
    int notTaken = 0;    // the service has them without accepting them: still held
    int partly = 0;      // recorded, but some payment was gone: still held
    int stillHeld() const { return unanswered + notTaken + partly; }
};

class PayrollSubmitter {
public:
    // `prompter` must outlive the submitter.
    PayrollSubmitter(CompanySession& session, SubmissionExchange exchange, Prompter& prompter);

    // Sends the lines of `runRef` / `subId` among `lines` (their line item
    // IDs are set) and the deletions of `runRef`.
    SubmissionSendResult send(const std::string& runRef, const std::string& subId,
                              std::vector<SubmissionLine>& lines,
                              const std::vector<SubmissionDeletion>& deletions);

    // The status check of one submission, recorded.
    SubmissionCheckResult check(const std::string& runRef, const std::string& subId);

    // Asks the service about each submission left in the holding tables
    // (the status question, then the run check when the status is no
    // acceptance): one it took is recorded; one it says it never took (its
    // own "not found" answer) is cleared, with a word to the user; any
    // other answer leaves it held, and a status that is no acceptance
    // ("NOT_ACKNOWLEDGED") is told to the user as the service gave it.
    HeldSettlement settleHeld();

private:
    RosCall call(const RosEndpoint& endpoint, std::string path) const;
    std::string payrollPath(const std::string& runRef, const std::string& subId) const;
    void saveCopy(const std::string& name, const std::string& text) const;

    CompanySession& session_;
    Prompter& prompter_;
    SubmissionExchange ex_;
    EmployerIdentity employer_;
};

// The service's own answer that it holds no such submission or run: a
// 404 whose first validation error has its not-found code ("2506", a
// submission that never arrived, or "1017", "Cannot find resource").  Any
// other 404 (a proxy's page, a blank body) says nothing of the submission.
bool IsNotHeldByService(const RosOutcome& outcome);

// The connection failed before the request was written: the service
// cannot have received it.
bool NeverReachedService(const RosOutcome& outcome);

}  // namespace tv
