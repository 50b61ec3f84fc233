#pragma once
// The check of expense and benefit submissions against what the service
// holds, without widgets: the state and decisions of the check form.
//
// Mode "S" asks about one submission: its status and totals go into its
// header, its rejected lines and warnings into the lines, the items and
// ROSErrors.  A line rejected with "2049" (its earlier line is unknown to
// the service) puts its item back to "N", as the status check after
// sending does, so the item is sent again and never stranded; a deletion
// the service refused (a validation error naming the line by its "id")
// waits to be sent again.
//
// Mode "R" asks about a run reference, or about every run reference in
// turn ("All Pay Runs", whose results are gathered, not replaced): every
// line the service holds is confirmed with its item, the line it replaced
// is closed, the employee's flags follow what the service knows of him,
// and the lines sent but not held are listed, only from a run the service
// has PROCESSED and summarised, so the user can have them sent again.
//
// Every reply is read whole before anything is stored; the writes of one
// reply, and of one flagging, are one write group, and the user is told
// what happened only after it is committed.  Validation errors are shown
// and kept once: a check repeated does not store them again.

#include <optional>
#include <string>
#include <vector>

#include "data/company_session.h"
#include "data/expense_rows.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "revenue/expenses/expense_check_reply.h"
#include "revenue/submission/exchange_check.h"
#include "revenue/submission/period_return.h"
#include "revenue/submission/submission_exchange.h"

namespace tv {
class CompanyAction;
class Prompter;
}  // namespace tv

namespace tv::expenses {

struct ExpenseSummaryRow {
    std::string runRef;
    std::string subId;
    std::string status;
    Money amount;
    int itemCount = 0;
    int deleteCount = 0;
    std::string note;
};

// One line the service holds.
struct ExpenseCheckItemRow {
    std::string runRef;
    std::string lineItemId;
    int empNo = 0;
    std::string fname, lname, ppsn, emplId, worksNo;
    Date paidOn;
    std::string category, subCategory;
    Money amount;
    int numDays = 0;
    bool invalid = false;
    std::string invalidReason;
    std::string addr1, countryCode;
    Date dob;
    std::string note;
    bool alert = false;
};

// One line sent but not held by the service.
struct ExpenseNotInRosRow {
    bool resubmit = true;
    bool done = false;
    std::string runRef;
    std::string lineItemId;
    std::string fname, lname, ppsn, emplId, worksNo;
    int empNo = 0;
    std::string category, subCategory;
    int numDays = 0;
    Money amount;
    Date paidOn;
};

class ExpenseCheck : public ExchangeCheck {
public:
    // `mode` "S" checks one submission, "R" a run reference.  `prompter`
    // must outlive the check.
    ExpenseCheck(CompanySession& session, SubmissionExchange exchange, ReplyFileWriter writeFile,
                 Prompter& prompter, std::string mode);

    // The submissions whose run reference is exactly `runRef`.
    std::vector<std::string> subIdsOf(const std::string& runRef) const override;

    // One request; the reply on 200, the failure text otherwise, "" when
    // nothing was sent.
    std::string SendExpBenefitCheck(const std::string& runRef, const std::string& subId) {
        return sendCheck(runRef, subId);
    }
    void ReadExpSubmissionCheckReply(const std::string& text);
    void ReadExpRunCheckReply(const std::string& runRef, const std::string& text);
    // The line item IDs sent under `runRef` that the service should hold:
    // "P" or "Y" lines whose item still exists; and the rejected ones ("I"
    // lines whose item is still "I"), which it cannot hold and which are
    // then offered for sending again; sorted.
    std::vector<std::string> ListSubmittedExpLines(const std::string& runRef) const;
    // Appends the lines of `lineIds` (of run `runRef`) to the list, ticked.
    void ShowExpLinesNotInROS(const std::vector<std::string>& lineIds, const std::string& runRef);
    void selectAll();
    void unselectAll();
    void setResubmit(std::size_t row, bool on);
    // "Reset payments to re-submit": asks with the count first; the number
    // of items set to be sent again.
    int FlagExpLinesForResubmission();

    // What the form shows.
    const std::optional<Money>& totalAmount() const { return amount_; }
    int itemsSubmitted() const { return itemCount_; }
    int itemsDeleted() const { return deleteCount_; }
    int errorCount() const { return static_cast<int>(valErrors_.size()); }
    int invalidCount() const { return static_cast<int>(invalid_.size()); }
    int warningCount() const { return static_cast<int>(warnings_.size()); }
    int lineCount() const { return static_cast<int>(items_.size()); }
    int submissionCount() const { return static_cast<int>(summaries_.size()); }
    int resubmitCount() const;
    const std::vector<ExpenseSummaryRow>& summaries() const { return summaries_; }
    const std::vector<ExpenseCheckItemRow>& items() const { return items_; }
    const std::vector<RosMessage>& invalidLines() const { return invalid_; }
    const std::vector<RosMessage>& warnings() const { return warnings_; }
    const std::vector<RosMessage>& validationErrors() const { return valErrors_; }
    const std::vector<ExpenseNotInRosRow>& notInRos() const { return notInRos_; }
    bool showNotInRos() const { return !notInRos_.empty(); }
    // The line sent under `lineItemId`, for the employee of a listed error.
    std::optional<ExpenseLineRow> sentLine(const std::string& lineItemId) const;
    // The tax week a sent line belongs to: that of the payslip that paid its
    // item (a fortnightly or monthly payslip's week is its period's last,
    // not its pay date's), else, for an item entered on its own or a
    // payslip since rolled back, the tax week of its pay date.
    int weekOfLine(const ExpenseLineRow& line) const;

private:
    struct RunCursors;

    void resetResults() override;
    void readSubmissionReply(const std::string& text) override {
        ReadExpSubmissionCheckReply(text);
    }
    void readRunReply(const std::string& runRef, const std::string& text) override {
        ReadExpRunCheckReply(runRef, text);
    }
    void addValidationError(const RosMessage& m);

    // The parts of a run reply: its submissions (true when one carries a
    // summary) and one line the service holds (true when the payroll
    // lacks it).
    bool recordRunSubmissions(const std::string& runRef, const ExpenseRunCheckReply& reply,
                              std::vector<std::string>& notFound);
    bool recordRunLine(CompanyAction& action, RunCursors& at, const std::string& runRef,
                       const ExpenseRunLine& l);

    std::optional<Money> amount_;
    int itemCount_ = 0, deleteCount_ = 0;
    std::vector<ExpenseSummaryRow> summaries_;
    std::vector<ExpenseCheckItemRow> items_;
    std::vector<RosMessage> invalid_, warnings_, valErrors_;
    std::vector<ExpenseNotInRosRow> notInRos_;
    // Received texts of the reply being read stored in another form or
    // left blank, told once it is stored.
    std::vector<std::string> textsTold_;
};

}  // namespace tv::expenses
