#pragma once
// Sending one expense and benefit submission and recording its outcome.
//
//   in flight   before the POST the submission (its lines with their new
//               line item IDs and item record numbers, its deletions) is
//               written to "ExpenseInFlight.json" in the company folder,
//               so that a stop of the program mid-exchange leaves a trace;
//   accepted    a 200 reply whose acknowledgementStatus is ACKNOWLEDGED:
//               in one write group the EBSHead row, the EBSLines rows, the
//               items "P" with their line item IDs (only now), the
//               employees' flags, the deletions and their audit rows, and
//               the reply's validation errors; then the in-flight record
//               goes;
//   rejected    4xx, or an acknowledgementStatus REJECTED: the errors are
//               stored, the record goes, the items stay "N";
//   not sent    no signature, or no connection was made: the record goes;
//   unknown     a timeout, a dropped connection, a 5xx, a 200 that cannot
//               be read or has no known status: the record stays, and
//               settleHeld() asks the service (the status question, then
//               the run check) before anything is sent again.
//
// Messages go through the prompter the submitter is given; none is shown
// while a write group is open.

#include <filesystem>
#include <string>
#include <vector>

#include "data/company_session.h"
#include "revenue/employer_identity.h"
#include "revenue/expenses/expense_status.h"
#include "revenue/expenses/expense_submission.h"
#include "revenue/submission/submission_exchange.h"

namespace tv {
class Prompter;
}

namespace tv::expenses {

inline constexpr const char* kInFlightFile = "ExpenseInFlight.json";

struct ExpenseHeader {
    std::string runRef;
    std::string subId;
    std::string empRegNo;
    std::string agentTain;
    std::string employerName;
    std::string xDate;
    Date sentOn;
};

struct ExpenseInFlight {
    ExpenseHeader header;
    std::vector<ExpenseLine> lines;
    std::vector<ExpenseDeletion> deletions;
};

void WriteInFlight(const std::filesystem::path& companyFolder, const ExpenseInFlight& record);
std::optional<ExpenseInFlight> ReadInFlight(const std::filesystem::path& companyFolder);
void RemoveInFlight(const std::filesystem::path& companyFolder);

struct ExpenseAck {
    std::string status;
    std::string id;
    std::vector<RosMessage> validationErrors;
};

struct RecordedExpenseSubmission {
    int lines = 0;
    int deletions = 0;
    // "Employee: nnnnn Seq No: sss" of each line whose item had gone: the
    // line is recorded all the same, as the service holds it.
    std::vector<std::string> missingItems;
    // A line per received text stored in another form or left blank.
    std::vector<std::string> textsTold;
};

// One write group.  Recording a submission a second time (its header is
// there) changes nothing.
RecordedExpenseSubmission RecordAcceptedExpenseSubmission(
    xbase::Database& db, const ExpenseHeader& header, const ExpenseAck& ack,
    const std::vector<ExpenseLine>& lines, const std::vector<ExpenseDeletion>& deletions);

enum class ExpenseOutcome { NotSent, Accepted, Rejected, Unknown };

struct ExpenseSendResult {
    ExpenseOutcome outcome = ExpenseOutcome::NotSent;
    std::string ackStatus, ackId;
    std::vector<RosMessage> errors;
    RecordedExpenseSubmission recorded;
};

struct ExpenseCheckResult {
    bool ok = false;
    ExpenseStatusReply reply;
    ExpenseStatusCounts counts;
};

class ExpenseSubmitter {
public:
    // `prompter` must outlive the submitter.
    ExpenseSubmitter(CompanySession& session, SubmissionExchange exchange, Prompter& prompter);

    // Sends the lines of `runRef`/`subId` among `lines` (their line item
    // IDs are given here) and the deletions of `runRef`.
    ExpenseSendResult send(const std::string& runRef, const std::string& subId,
                           std::vector<ExpenseLine>& lines,
                           const std::vector<ExpenseDeletion>& deletions);

    // The status of a submission just sent, recorded.
    ExpenseCheckResult check(const std::string& runRef, const std::string& subId);

    // Settles a submission left in flight: recorded when the service has
    // it, dropped when it says it never received it; true when nothing is
    // left in flight.
    bool settleHeld();

    const std::string& empRegNo() const { return employer_.regNo; }
    std::string companyId() const { return employer_.companyId; }

private:
    RosCall call(const RosEndpoint& endpoint, std::string path) const;
    std::string path(const std::string& runRef, const std::string& subId) const;

    CompanySession& session_;
    Prompter& prompter_;
    SubmissionExchange ex_;
    EmployerIdentity employer_;
};

}  // namespace tv::expenses
