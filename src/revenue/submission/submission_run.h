#pragma once
// One press of "Submit Payslips" without its widgets: what the form shows
// (the gathered items, the proposed run reference and submission ID) and
// the order of submissions: one correction submission per earlier run
// reference (each under a new "Cor_" ID), then the adjustments under their
// own run reference and submission ID, then the new payments under the run
// reference and submission ID the user confirmed; each accepted submission
// is followed by its status check.  A correction that fails stops the
// series; a refused adjustment submission does not.  A submission whose
// outcome is unknown stops the series.  Messages go through the prompter
// the controller is given.

#include <filesystem>
#include <string>
#include <vector>

#include "data/company_session.h"
#include "revenue/submission/submission_exchange.h"
#include "revenue/submission/submission_gather.h"

namespace tv {

class Prompter;

class SubmitPayrollController {
public:
    // `prompter` must outlive the controller.
    SubmitPayrollController(CompanySession& session, SubmissionExchange exchange,
                            Prompter& prompter);

    // Settles what an earlier run left held, gathers, proposes the IDs.
    // False when there is nothing to show (the user has been told why).
    bool prepare(Date today);

    const SubmissionItems& items() const { return items_; }
    const std::string& proposedRunRef() const { return proposedRunRef_; }
    const std::string& proposedSubId() const { return proposedSubId_; }
    const std::string& lastOrdinarySubId() const { return lastOrdinarySubId_; }
    // The adjustment submission's proposal (shown only when there are
    // adjustments).
    const std::string& proposedAdjRunRef() const { return items_.adjustments.runRef; }
    const std::string& proposedAdjSubId() const { return items_.adjustments.subId; }
    bool submitEnabled() const { return submitEnabled_; }

    // The connection log of the submissions (opt-in: it holds PPSNs and
    // pay; written for the user only); empty: none.
    void setConnectionLog(std::filesystem::path file) { ex_.logFile = std::move(file); }
    // The form's testing options: the ordinary test environment in place
    // of the company's PIT3Data, the local debugging proxy, and copies of
    // the bodies in "ROSTEST".
    void setTestEnvironment(bool pit3) { ex_.flags.pit3 = pit3; }
    void setDebugProxy(bool on) { ex_.debugProxy = on; }
    void setSaveJson(bool on) { ex_.saveJson = on; }
    const SubmissionExchange& exchange() const { return ex_; }

    // One press.  True when the series ran without a failed correction and
    // something was accepted.  Blank adjustment boxes take the proposal.
    bool submit(std::string runRef, std::string subId, std::string adjRunRef = {},
                std::string adjSubId = {});

    // At least one submission of this form was accepted: a backup is due.
    bool anySubmitted() const { return anySubmitted_; }
    // The run reference the new payments were last offered under: the box
    // cleaned, or the earlier spelling the user chose to keep.
    const std::string& newPaymentRunRef() const { return newPaymentRunRef_; }
    // Still held after the press: the outcome of a submission is unknown.
    bool incomplete() const;

    // What the result tabs show.
    const std::vector<SubmissionLine>& submitted() const { return submitted_; }
    // The validation errors of every submission of the press and of the
    // status check after each.
    const std::vector<SubmissionError>& errors() const { return errors_; }
    const std::vector<RosMessage>& invalid() const { return invalid_; }
    const std::vector<RosMessage>& warnings() const { return warnings_; }
    const SubmissionCheckResult& lastCheck() const { return lastCheck_; }
    const std::string& lastAckId() const { return lastAckId_; }
    // The deletions the service accepted in this press; items().deletions
    // keeps those still to be sent.
    const std::vector<GatheredDeletion>& confirmedDeletions() const { return confirmedDeletions_; }

    // "Cor_" + five characters of the run reference + "_" + the next
    // sequence (002 for the first) + "_" + day, hour and minute.
    std::string correctionSubId(const std::string& runRef, DateTime now) const;

private:
    bool checkBoxes(std::string& runRef, const std::string& subId);
    bool checkAdjustmentBoxes(std::string& runRef, std::string& subId,
                              const std::string& mainSubId);
    bool sendAdjustments(const std::string& runRef, const std::string& subId);
    bool sendOne(const std::string& runRef, const std::string& subId,
                 std::vector<SubmissionLine>& lines);

    CompanySession& session_;
    Prompter& prompter_;
    SubmissionExchange ex_;
    SubmissionItems items_;
    std::string proposedRunRef_, proposedSubId_, lastOrdinarySubId_;
    bool submitEnabled_ = false;
    bool anySubmitted_ = false;
    std::string newPaymentRunRef_;
    std::vector<SubmissionLine> submitted_;
    std::vector<SubmissionError> errors_;
    std::vector<RosMessage> invalid_, warnings_;
    SubmissionCheckResult lastCheck_;
    std::string lastAckId_;
    std::vector<GatheredDeletion> confirmedDeletions_;
};

}  // namespace tv
