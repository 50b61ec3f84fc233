#pragma once
// The local record of payroll submissions: every change of state that a
// submission makes to the company tables goes through this one module.
//
//   HoldSubmission          before the POST: the header and lines go into the
//                           holding tables (PRSHHold, PRSLHold), so a stop of
//                           the program mid-exchange leaves a trace.
//   RecordAcceptedSubmission after a 200 reply that is not "REJECTED": the
//                           PRSHead row, the new PRSLines rows, the earlier
//                           lines replaced or deleted, the payments "P" (an
//                           adjustment's payment also closes the adjustment,
//                           submission_adjustment.h), the
//                           employee's identification locks, the errors and
//                           the audit rows; the hold of every recorded line
//                           is removed.  A line whose payment has gone keeps
//                           its hold row and is reported back, so a partial
//                           update is never shown as a success.
//   RecordRejectedSubmission a definite refusal (a 4xx reply, a "REJECTED"
//                           acknowledgement): the hold is removed and the
//                           service's errors stored; the payments stay "N".
//   ClearSubmissionHold     removes the hold of a submission that never left
//                           (a failure before the request was written).
//   RecordSubmissionStatus  the status check's reply: totals and status in
//                           the header, invalid lines and their payments,
//                           warnings and errors.
//
// Any other outcome (a timeout, a dropped connection, a 5xx) changes
// nothing here: the hold stays until a check or a later submission knows
// what the service holds (ReadHeldSubmissions gives it back in full).
//
// Each routine is one write group of the engine with its audit rows: it
// happens whole or not at all.  None shows a message.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tv {

using SubmissionValue = std::variant<std::string, Money, std::int64_t, Date, bool>;

// One payslip line as it is sent, by the field names of PRSLines (the
// names are matched case-insensitively; fields a table lacks are skipped).
class SubmissionLine {
public:
    void set(std::string_view field, SubmissionValue value);
    const SubmissionValue* find(std::string_view field) const;
    std::string text(std::string_view field) const;  // trimmed; "" when absent
    std::int64_t integer(std::string_view field) const;
    Money money(std::string_view field) const;
    Date date(std::string_view field) const;
    bool flag(std::string_view field) const;
    const std::vector<std::pair<std::string, SubmissionValue>>& fields() const { return fields_; }

    std::string lineItemId() const;  // LineItemID
    // STR(EMPNO,5)+STR(WEEKNO,2)+PayNdx: the payment the line reports.
    std::string paymentKey() const;

private:
    std::vector<std::pair<std::string, SubmissionValue>> fields_;
};

// Every field of the cursor's current row, by name and type (numbers with
// decimals as Money, whole numbers as integers).
SubmissionLine ReadSubmissionLine(const xbase::Cursor& c);
// Writes every value of `line` that the cursor's table has (the cursor is
// being edited or appended).
void WriteSubmissionLine(xbase::Cursor& c, const SubmissionLine& line);

// An earlier line to delete on the service.
struct SubmissionDeletion {
    std::string runRef;
    std::string lineItemId;
    bool rosOnlyTest = false;  // a test-deletion row: only that row is marked
};

struct SubmissionHeader {
    std::string runRef;
    std::string subId;
    std::string empRegNo;
    std::string agentTain;
    std::string employerName;
    DateTime when;
};

// An error or warning of the service.
struct RosMessage {
    std::string lineItemId;  // "" for a submission-level message
    std::string code;
    std::string path;
    std::string description;
};

// A validation error of a submission's reply, with the ID of the
// submission it answered (the reference ROSErrors keeps it under).
struct SubmissionError {
    std::string subId;
    RosMessage message;
};

inline constexpr std::string_view kSubmissionVersion = "25.00.00";
inline constexpr int kSubmissionTaxYear = 2025;

// A deletion is held as a row without a line item ID of its own whose
// PrevItemID names the line to delete.
void HoldSubmission(xbase::Database& db, const SubmissionHeader& header,
                    const std::vector<SubmissionLine>& lines,
                    const std::vector<SubmissionDeletion>& deletions = {});

// Removes the holding rows of that submission (and only of it).
void ClearSubmissionHold(xbase::Database& db, std::string_view runRef, std::string_view subId);

struct SubmissionAck {
    std::string status;  // "acknowledgementStatus"
    std::string id;      // "acknowledgementID"
    std::string xDate;   // the x-date header of the request
    std::vector<RosMessage> validationErrors;
};

struct RecordedSubmission {
    int linesRecorded = 0;
    int deletionsRecorded = 0;
    // "Employee: nnnnn Week: ww TS: ss" of each line whose payment was
    // missing; their hold rows stay.
    std::vector<std::string> missingPayments;
    // A line per received text stored in another form or left blank
    // (SetReceivedText), for the user once the record is written.
    std::vector<std::string> textsTold;
    bool complete() const { return missingPayments.empty(); }
};

RecordedSubmission RecordAcceptedSubmission(xbase::Database& db, const SubmissionHeader& header,
                                            const SubmissionAck& ack,
                                            const std::vector<SubmissionLine>& lines,
                                            const std::vector<SubmissionDeletion>& deletions);

// Returns a line per received text stored in another form or left blank.
std::vector<std::string> RecordRejectedSubmission(xbase::Database& db, std::string_view runRef,
                                                  std::string_view subId,
                                                  const std::vector<RosMessage>& errors);

struct SubmissionStatusReply {
    std::string submissionId;
    std::string status;
    bool hasSummary = false;
    Money tax, prsi, usc, lpt;
    int payslipCount = 0;
    int payslipToDeleteCount = 0;
    std::vector<RosMessage> invalidPayslips;  // one per error
    std::vector<RosMessage> warnings;
    std::vector<RosMessage> validationErrors;
};

struct StatusCounts {
    int invalid = 0;
    int warnings = 0;
    int errors = 0;
    std::vector<std::string> textsTold;  // as RecordedSubmission's
};

StatusCounts RecordSubmissionStatus(xbase::Database& db, const SubmissionStatusReply& reply);

// A submission left in the holding tables, with its lines as held and the
// deletions it carried that are still to be marked.
struct HeldSubmission {
    SubmissionHeader header;
    std::vector<SubmissionLine> lines;
    std::vector<SubmissionDeletion> deletions;
};
std::vector<HeldSubmission> ReadHeldSubmissions(xbase::Database& db);

}  // namespace tv
