#pragma once
// Repair of lost submission records: when the service holds payslip lines
// of a pay run that PRSLines does not (the program stopped before it
// recorded the reply), the check of the run reference lists the lines the
// service holds whose payment is here but whose stored line is missing,
// and "Generate Submission Records" writes a confirmed line ("Y",
// "Payslip Confirmed on ROS") for each selected one, with the PRSHead row
// of its submission when that is missing too.
//
// A repaired line is built the way the submission body builds the line of
// the payment (BuildPaymentLine), so it records what was sent.  Each row
// keeps its own submission: the one the holding tables name for its line
// when they still have it; the submission ID chosen in the form only for
// rows whose submission is not known.
//
// The run check's reply comes from the RunCheck function the controller is
// given (the service's answer, or "" when there is none).  Messages go
// through the prompter; the records are written in one action.

#include <functional>
#include <string>
#include <vector>

#include "platform/prompts.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tv {

struct RepairSubmission {
    std::string subId, status, note;
    bool notFound = false;   // PRSHead lacks it
    bool inHolding = false;  // the holding tables still hold it
    bool hasSummary = false;
    Money tax, prsi, usc, lpt;
    int payslips = 0, deletions = 0;
};

// A line the service holds that is missing here: its payment's figures,
// the amounts the service reported, and the employee's particulars (name,
// country, first address line, dates of birth and start) as the employee
// record has them.
struct RepairRow {
    bool selected = true;
    bool complete = false;
    std::string subId;  // its own submission, when known
    std::string rpnNum, firstName, lastName, ppsn, employmentId, worksNo, lineItemId;
    std::string taxBasis, prsiClass, payNdx, countryCode, addr1;
    int empNo = 0, weekNo = 0, monthNo = 0, insWeeks = 0, periodNo = 0;
    Date payDate, dob, startDate, finishDate;
    Money grossPay, taxCredit, taxPaid, taxRefund, txlPay, eeRsi, erRsi, totRsi, prsaEe, prsaEr,
        pension, ascAmount, uscPaid, lptPaid, creditsToDate, cutOffToDate;
};

// The date in 2025 that a line item ID carries after the company ID
// (month and day of the first ten digits in a row that make one); a blank
// date when there is none.
Date SubmissionDateOfLineItem(const std::string& lineItemId);

class SubmissionRepair {
public:
    using RunCheck = std::function<std::string(const std::string& runRef)>;

    // `prompter` outlives the controller.
    SubmissionRepair(xbase::Database& db, Prompter& prompter, RunCheck runCheck);

    // Distinct PR_RunRef values of PRSHead, sorted (case-sensitive).
    std::vector<std::string> runRefs();

    // "Check Submissions Integrity" for `runRef` (trimmed; blank does
    // nothing): reads the reply and proposes submission IDs.
    void check(const std::string& runRef);

    const std::vector<RepairSubmission>& submissions() const { return submissions_; }
    std::vector<RepairRow>& rows() { return rows_; }
    const std::vector<std::string>& candidates() const { return candidates_; }
    // The candidate preselected (exactly one), else "".
    std::string proposedId() const { return candidates_.size() == 1 ? candidates_[0] : ""; }
    const std::string& currentRunRef() const { return runRef_; }
    int selectedCount() const;
    int missingCount() const { return missing_; }

    void selectAll();
    void unselectAll();
    void setSelected(int row, bool on);

    // "Generate Submission Records" with the submission ID of the box for
    // rows whose submission is not known; returns the lines written.
    int generate(const std::string& subIdOfBox);

    // "Close": true when the form may close.
    bool mayClose();

private:
    void readReply(const std::string& reply);
    void proposeIds();

    xbase::Database& db_;
    Prompter& prompter_;
    RunCheck runCheck_;
    std::vector<RepairSubmission> submissions_;
    std::vector<RepairRow> rows_;
    std::vector<std::string> candidates_;
    std::string runRef_;
    int missing_ = 0;
};

}  // namespace tv
