#pragma once
// Reset of one submitted payment for re-submission: the payment goes back
// to "N" and its stored line gets the correction the next payroll
// submission carries out: "X" (sent again as a new line) for a line the
// service rejected, "R" (a replacement of the earlier line) otherwise.
//
// The stored line is looked up before anything is written.  A payment
// whose line is missing is refused and left as it is: sent as new, it
// would stand beside the original that the service still holds; the
// records are repaired first (the "Missing Submissions" form).

#include <string>
#include <vector>

#include "platform/prompts.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tv {

struct ResubmitEmployee {
    int empNo = 0;
    std::string firstName, lastName;
    int lastProcessed = 0;
};

struct ResubmitPayment {
    std::uint32_t record = 0;
    Date payDate;
    int weekNo = 0;
    std::string runType;  // "Week", "Fortnight", "Month"
    std::string month;    // "Jan" .. "Dec"
    Money grossPay, uscPaid, glGross, uscExempt;
    int insWeeks = 0;
    std::string prsiClass, prsiClass2, submitCfm, lineItemId;
};

// "Deleted", "Replaced", "Re-submitted", "For Submission", "Invalid",
// "Not confirmed", "Confirmed"; the code itself when unknown.
std::string SubmitStatusName(const std::string& submitCfm);

// Only a payment the service holds or rejected ("Y", "P", "I") is reset.
bool MayResetPayment(const std::string& submitCfm);

class ResubmitController {
public:
    // `prompter` outlives the controller.
    ResubmitController(xbase::Database& db, Prompter& prompter);

    // Employees with a payment this year (one that paid no period, an
    // adjustment's or a cessation's, included), by last name.
    std::vector<ResubmitEmployee> employees();
    // The employee's payments in EMPNO order (the last one is current).
    std::vector<ResubmitPayment> payments(int empNo);

    // "&Reset" on `payment`: asks, then resets; true when it was reset.
    bool reset(const ResubmitPayment& payment);

private:
    xbase::Database& db_;
    Prompter& prompter_;
};

}  // namespace tv
