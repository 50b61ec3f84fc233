#pragma once
// The check of earlier payroll submissions against what the service holds,
// without widgets: the state and decisions of the check form.
//
// Mode "S" asks about one submission and records its status, totals,
// invalid payslips and warnings by the rule the status check after a
// submission uses (RecordSubmissionStatus), so a payslip refused with
// "2049" is offered again in both places.  Any other mode asks about a
// whole run reference (run_check.cpp): the lines the service holds are
// confirmed, lines it does not hold are listed for re-submission, and the
// holding tables are reconciled.
//
// Every reply is read whole before anything is stored; the writes of one
// reply are one write group, and the user is told what happened only after
// it is committed.  A saved copy of a reply goes through the writer given
// (the program's atomic writer).

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/company_session.h"
#include "revenue/submission/exchange_check.h"
#include "revenue/submission/period_return.h"
#include "revenue/submission/submission_check_reply.h"
#include "revenue/submission/submission_exchange.h"

namespace tv {

class CompanyAction;
class Prompter;

// A held submission younger than this may still be on its way through the
// service: it is discarded only when the user agrees.
inline constexpr int kHoldSettlingMinutes = 30;

struct CheckSummaryRow {
    std::string subId;
    std::string status;
    CheckAmounts amounts;
    int payslipCount = 0;
    int deleteCount = 0;
    std::string note;
    bool notFound = false;
    bool inHolding = false;
};

struct CheckPayslipRow {
    std::string lineItemId;
    std::string fname, lname, ppsn, emplId, worksNo;
    int empNo = 0;
    CheckAmounts amounts;
    bool inHolding = false;
    std::string note;
    bool alert = false;
};

// One error of an invalid payslip, with the week, employee and run of its
// stored line when the payroll has that line.
struct InvalidPayslipRow {
    RosMessage message;
    int weekNo = 0, empNo = 0;
    std::string empName;  // first and last name
    std::string subId;    // the submission the reply is about
    std::string runRef;
};

struct NotInRosRow {
    bool resubmit = true;
    bool done = false;
    std::string lineItemId;
    std::string fname, lname, ppsn, emplId;
    int weekNo = 0, empNo = 0;
    Money tax, prsi, usc, lpt;
};

class SubmissionCheck : public ExchangeCheck {
public:
    // `mode` "S" checks one submission; any other a run reference.
    // `prompter` must outlive the check.
    SubmissionCheck(CompanySession& session, SubmissionExchange exchange, ReplyFileWriter writeFile,
                    Prompter& prompter, std::string mode);

    std::vector<std::string> subIdsOf(const std::string& runRef) const override;

    // One request; the reply text on 200 or the "2506" clean-up, the
    // failure text otherwise, "" when nothing was sent.
    std::string SendSubmissionCheck(const std::string& runRef, const std::string& subId) {
        return sendCheck(runRef, subId);
    }
    void ReadSubmissionCheckReply(const std::string& text);
    void ReadRunCheckReply(const std::string& runRef, const std::string& text);
    std::vector<std::string> ListSubmittedLines(const std::string& runRef) const;
    // Adds the lines of `lineIds` the payroll holds to the "Payslips Not
    // In ROS" list (each once) and shows it.
    void ShowLinesNotInROS(const std::vector<std::string>& lineIds);
    void selectAll();
    void unselectAll();
    void setResubmit(std::size_t row, bool on);
    // "Reset payments to re-submit" (asks first); the number reset.
    int FlagLinesForResubmission();
    // "Update submissions from holding file"; the number of lines updated.
    int UpdateFromHolding();
    void ClearHoldingForRun(const std::string& runRef);
    // The run check of a hidden form: the company's own environment, no
    // saved copy, no proxy, no mismatch warning.
    std::string RunCheckSilently(const std::string& runRef);

    // What the form shows.
    const CheckAmounts& totals() const { return totals_; }
    int payslipsSubmitted() const { return psCount_; }
    int payslipsDeleted() const { return psDeleted_; }
    int errorCount() const { return nErrorCount_; }
    int invalidCount() const { return nInvalidPSCnt_; }
    int warningCount() const { return nPSWarningCnt_; }
    int payslipCount() const { return nPSCount_; }
    int submissionCount() const { return nSubsTally_; }
    int resubmitCount() const { return nNumResubmit_; }
    const std::vector<CheckSummaryRow>& summaries() const { return summaries_; }
    const std::vector<CheckPayslipRow>& payslips() const { return payslips_; }
    const std::vector<InvalidPayslipRow>& invalidPayslips() const { return invalid_; }
    const std::vector<RosMessage>& warnings() const { return warnings_; }
    const std::vector<RosMessage>& validationErrors() const { return valErrors_; }
    // The submission ID of the last one-submission reply: the reference of
    // its validation errors.
    const std::string& replySubmissionId() const { return replySubId_; }
    const std::vector<NotInRosRow>& notInRos() const { return notInRos_; }
    bool showNotInRos() const { return showNotInRos_; }
    bool showHoldingButton() const { return showHoldingButton_; }

private:
    // What reading one run reply found, for the messages after it is stored.
    struct RunFindings {
        std::set<std::string> expected;  // line items sent that the service should hold
        std::vector<std::string> notFound;
        bool foundInHolding = false;
        bool mismatch = false;
    };

    // The payslips the service lacks are gathered over every run of one
    // check ("All Pay Runs"), and a new check starts without them.
    void startCheck() override;
    void resetResults() override;
    void readSubmissionReply(const std::string& text) override { ReadSubmissionCheckReply(text); }
    void readRunReply(const std::string& runRef, const std::string& text) override {
        ReadRunCheckReply(runRef, text);
    }
    // The service's word that an interrupted submission never arrived is
    // settled, not shown as a failure.
    bool expectedFailure(const RosOutcome& o, bool run, const std::string& runRef) const override;
    void settleFailure(const std::string& runRef) override;

    // The parts of a run reply: the run's totals, its submissions, its
    // validation errors, one payslip, and what the user is told after.
    void readRunTotals(const RunCheckReply& reply);
    void recordRunSubmissions(const RunCheckReply& reply, RunFindings& found);
    void storeRunErrors(const std::string& runRef, const RunCheckReply& reply);
    struct RunCursors;
    void recordRunPayslip(CompanyAction& action, RunCursors& at, const RunCheckPayslip& p,
                          RunFindings& found);
    void reportRunFindings(const std::string& runRef, const RunFindings& found);

    // The held submission of `runRef` was sent less than
    // kHoldSettlingMinutes ago (by its line item IDs, else its date).
    bool holdIsRecent(const std::string& runRef) const;
    // The clean-up of a hold the service never received; asks first when
    // the hold is recent.  False when the user kept it.
    bool discardHold(const std::string& runRef, const std::string& text);
    bool holdsRun(const std::string& runRef) const;

    CheckAmounts totals_;
    int psCount_ = 0, psDeleted_ = 0;
    int nErrorCount_ = 0, nInvalidPSCnt_ = 0, nPSWarningCnt_ = 0, nPSCount_ = 0, nSubsTally_ = 0,
        nNumResubmit_ = 0;
    std::vector<CheckSummaryRow> summaries_;
    std::vector<CheckPayslipRow> payslips_;
    std::vector<InvalidPayslipRow> invalid_;
    std::vector<RosMessage> warnings_, valErrors_;
    std::string replySubId_;
    std::vector<NotInRosRow> notInRos_;
    // Received texts of the run reply stored in another form or left blank.
    std::vector<std::string> textsTold_;
    bool showNotInRos_ = false, showHoldingButton_ = false;
};

// The hidden run-reference check of the repair form: the reply text.
std::string CheckPayRunSilent(CompanySession& session, SubmissionExchange exchange,
                              ReplyFileWriter writeFile, Prompter& prompter,
                              const std::string& mode, const std::string& runRef);

}  // namespace tv
