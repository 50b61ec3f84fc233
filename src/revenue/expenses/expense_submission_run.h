#pragma once
// One press of "Submit Expenses / Benefits" without its widgets: what the
// form shows (the gathered lines and deletions, the proposed run reference
// and submission ID, whether submitting is allowed) and the order of
// submissions: one correction submission per earlier run reference (each
// under a new "Cor_" ID), then the new items under the run reference and
// submission ID the user confirmed; each accepted submission is followed
// by its status.  A correction that fails stops the series; so does an
// outcome that is unknown.  When some submissions were accepted and a
// later one failed the user is told that some were accepted, and the
// press still counts as a submission (a backup is due).
//
// Before gathering, a submission left in flight by an earlier run is
// settled with the service; while it cannot be, nothing is offered.

#include <string>
#include <vector>

#include "data/company_session.h"
#include "revenue/expenses/expense_sending.h"
#include "revenue/expenses/expense_submission.h"

namespace tv {
class Prompter;
}

namespace tv::expenses {

class ExpenseSubmissionController {
public:
    // `prompter` must outlive the controller.
    ExpenseSubmissionController(CompanySession& session, SubmissionExchange exchange,
                                Prompter& prompter);

    // Settles, gathers, proposes the IDs and tells the user what stands in
    // the way.  True when the form is worth showing.
    bool prepare(Date today);

    const ExpenseSubmissionPlan& plan() const { return plan_; }
    const std::string& proposedRunRef() const { return proposedRunRef_; }
    const std::string& proposedSubId() const { return proposedSubId_; }
    const std::string& lastSubId() const { return lastSubId_; }
    bool submitEnabled() const { return plan_.canSubmit() && !plan_.empty(); }

    void setTestEnvironment(bool pit3) { ex_.flags.pit3 = pit3; }
    void setDebugProxy(bool on) { ex_.debugProxy = on; }
    void setSaveJson(bool on) { ex_.saveJson = on; }
    void setConnectionLog(std::filesystem::path file) { ex_.logFile = std::move(file); }

    // One press, with the boxes' texts: the checks of the boxes, the
    // statutory question, then the series.  True when a submission was
    // accepted.
    bool submit(std::string runRef, std::string subId);

    bool anySubmitted() const { return anySubmitted_; }
    // What the result tabs show.
    const std::vector<ExpenseLine>& submitted() const { return submitted_; }
    const std::vector<ExpenseDeletion>& confirmedDeletions() const { return confirmed_; }
    // The validation errors of the submissions' acknowledgements, each once.
    const std::vector<SubmissionError>& errors() const { return errors_; }
    const std::vector<RosMessage>& invalid() const { return invalid_; }
    const std::vector<RosMessage>& warnings() const { return warnings_; }
    const ExpenseStatusReply& lastStatus() const { return lastStatus_; }
    int statusErrorCount() const { return statusErrors_; }

private:
    bool checkBoxes(std::string& runRef, const std::string& subId);
    bool sendOne(ExpenseSubmitter& submitter, const std::string& runRef, const std::string& subId,
                 bool& unknown);
    std::vector<std::string> usedSubIds() const;

    CompanySession& session_;
    Prompter& prompter_;
    SubmissionExchange ex_;
    ExpenseSubmissionPlan plan_;
    std::string proposedRunRef_, proposedSubId_, lastSubId_;
    bool anySubmitted_ = false;
    std::vector<ExpenseLine> submitted_;
    std::vector<ExpenseDeletion> confirmed_;
    std::vector<SubmissionError> errors_;
    std::vector<RosMessage> invalid_, warnings_;
    ExpenseStatusReply lastStatus_;
    int statusErrors_ = 0;
};

}  // namespace tv::expenses
