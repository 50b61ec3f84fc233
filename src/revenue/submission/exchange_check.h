#pragma once
// The one exchange check: what the payroll submission check and the
// expense and benefit check share.  Both ask the service about one
// submission (mode "S") or about a run reference (any other mode) under
// the form's testing options, refuse a blank box or an ID of other
// characters than letters, digits, "-" and "_", keep a copy of the reply
// in "ROSTEST" when asked, and tell the user the outcome under their own
// captions (ExchangeCheckTexts).  Each flow reads its own replies
// (readSubmissionReply, readRunReply) into its own tables.
//
// A silent check (the repair form's hidden run check) uses the company's
// own environment, keeps no copy, goes through no proxy and hides the
// note column.

#include <string>
#include <vector>

#include "data/company_session.h"
#include "revenue/employer_identity.h"
#include "revenue/ros_exchange.h"
#include "revenue/submission/period_return.h"
#include "revenue/submission/submission_exchange.h"

namespace tv {

class CompanyAction;
class Prompter;

inline constexpr const char* kAllPayRuns = "All Pay Runs";

// The captions and messages of one flow's check, to the letter.
struct ExchangeCheckTexts {
    const RosEndpoint* endpoint = nullptr;
    const char* service = "";            // the request path's service
    const char* runRefMissing = "";      // the run reference box is blank
    const char* runRefCaption = "";      // ... under this caption
    const char* subIdMissing = "";       // the submission ID box is blank
    const char* runFailure = "";         // the caption of a failed run check
    const char* submissionFailure = "";  // the caption of a failed submission check
    const char* badIdChars = "";         // an ID of other characters
    const char* runSuccess = "";         // a run check answered
    const char* runCaption = "";         // the caption of the run check's messages
    const char* submissionSuccess = "";  // a submission check answered
    const char* submissionCaption = "";  // the caption of a submission check
    const char* saveCaption = "";        // the reply could not be saved
    const char* notFoundPrefix = "";     // "<prefix><ID> not found\r\nin TVY Payroll."
    const char* mismatchWarning = "";    // lines the service holds that the payroll lacks
    // "All Pay Runs": every run's findings are gathered (expenses), or
    // each run's replace the last one's (payroll), apart from what the
    // flow gathers itself over the whole check (startCheck).
    bool gatherAllRuns = false;
    // "All Pay Runs" sorts among the run references (expenses), or stands
    // first (payroll).
    bool allRunsSorted = false;
};

// A line the service holds under a run reference, as it names the
// employee.
struct ReplyEmployee {
    std::string ppsn;
    std::string employmentId;
    std::string employerReference;
};

// Finds the employee of a line the payroll does not hold: by PPSN and
// employment ID when the reply gives both, else by works number.  With
// `trimIds` the PPSN and employment ID are sought without their blanks.
bool SeekReplyEmployee(xbase::Cursor& employee, const ReplyEmployee& who, bool trimIds);

// A line the service holds is confirmed ("Y") under `statusText`; its
// PPSN, when the payroll had none, is taken from the reply (and audited).
void ConfirmHeldLine(CompanyAction& action, xbase::Cursor& line, const std::string& lineItemId,
                     const std::string& ppsn, const std::string& statusText);

// The employee the service knows: registered when the reply gives PPSN and
// employment ID; the flag `sendDetails` (his details to be sent) cleared
// when it gives the PPSN.  Leaves the employee in edit for the caller's
// own flags.
void NoteEmployeeKnown(xbase::Cursor& employee, const ReplyEmployee& who,
                       std::string_view sendDetails);

// The earlier line `earlier` stands on, replaced by `lineItemId`, is done.
void MarkReplaced(xbase::Cursor& earlier, const std::string& lineItemId);

class ExchangeCheck {
public:
    // `prompter` must outlive the check.
    ExchangeCheck(CompanySession& session, SubmissionExchange exchange, ReplyFileWriter writeFile,
                  Prompter& prompter, std::string mode, const ExchangeCheckTexts& texts,
                  std::string_view headTable, std::string_view runRefField);
    virtual ~ExchangeCheck() = default;
    ExchangeCheck(const ExchangeCheck&) = delete;
    ExchangeCheck& operator=(const ExchangeCheck&) = delete;

    bool oneSubmission() const { return mode_ == "S"; }
    // The run references of the flow's header table, sorted, each once;
    // with "All Pay Runs" in a run-reference check.
    std::vector<std::string> runRefs() const;
    // The submissions of `runRef`.
    virtual std::vector<std::string> subIdsOf(const std::string& runRef) const = 0;

    // The form's testing options.
    void setPit3Box(bool ticked) { pit3Box_ = ticked; }
    bool pit3Box() const { return pit3Box_; }
    void setSaveJson(bool on) { ex_.saveJson = on; }
    void setDebugProxy(bool on) { ex_.debugProxy = on; }
    // The one rule of every exchange, with the form's box as "PIT3".
    RosEnvironment environment() const;

    // The check button: false when a box is blank (the user was told).
    bool check(const std::string& runRef, const std::string& subId);
    // One request; the reply on 200 (or a failure the flow settles), the
    // failure text otherwise, "" when nothing was sent.
    std::string sendCheck(const std::string& runRef, const std::string& subId);

    const std::string& status() const { return status_; }
    bool pending() const { return pending_; }
    const std::string& runRefChecked() const { return runRefChecked_; }
    bool showNoteColumn() const { return showNoteColumn_; }

protected:
    // Once per press of the check button, before any request: what a
    // check gathers over all its runs starts empty.
    virtual void startCheck() {}
    virtual void resetResults() = 0;
    virtual void readSubmissionReply(const std::string& text) = 0;
    virtual void readRunReply(const std::string& runRef, const std::string& text) = 0;
    // A failed answer the flow settles itself instead of showing it.
    virtual bool expectedFailure(const RosOutcome&, bool /*run*/,
                                 const std::string& /*runRef*/) const {
        return false;
    }
    virtual void settleFailure(const std::string& /*runRef*/) {}

    // After a run reply is stored: the submissions the payroll lacks, and
    // the warning of lines it lacks (which shows the note column).
    void reportNotFound(const std::vector<std::string>& subIds) const;
    void reportMismatch(bool mismatch);

    void saveReply(const std::string& runRef, const std::string& subId, const std::string& text);

    CompanySession& session_;
    SubmissionExchange ex_;
    ReplyFileWriter writeFile_;
    Prompter& prompter_;
    std::string mode_;
    const ExchangeCheckTexts& texts_;
    std::string_view headTable_, runRefField_;
    bool pit3Box_ = false;
    bool silent_ = false;
    EmployerIdentity employer_;

    std::string status_;
    bool pending_ = false;
    std::string runRefChecked_;
    bool showNoteColumn_ = false;
};

}  // namespace tv
