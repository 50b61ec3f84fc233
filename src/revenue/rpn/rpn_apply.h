#pragma once
// Applying RPNs to employees.  ApplyRpnRowToEmployee is the one routine
// that copies an RPN row's tax details to an employee; every path that
// applies an RPN (the staged RPNs of a look-up or notification, the RPN
// request form, re-applying every employee's current RPN, the employee
// form) goes through it, so the fields an RPN sets are the same
// everywhere.
//
// ApplyRetrievedRPNs matches the staged RPNs of one reply to employments,
// keeps them in the RPN table and applies the newest of each employment.
// Both write inside the caller's action, which holds the whole reply, so
// an error leaves every table as it was; their audit rows belong to it.
//
// Applying a reply can raise a question (does an employee without an
// employment ID take the RPN's?), and nothing may ask while an action is
// open.  RpnAnswers settles that: the reply is applied against the
// answers known so far; a question not answered yet stops the
// application (RpnQuestionPending), the caller's action rolls back, the
// caller asks with no action open and applies the whole reply again with
// one answer more.  The same tables meet the same questions in the same
// order, so the user is asked each question once, in the order it arises.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/company_action.h"
#include "platform/xbase/cursor.h"
#include "revenue/rpn/rpn_reply.h"

namespace tv {

// Applies the RPN row `rpn` (positioned) to the EMPLOYEE row `employee`
// (positioned): RPN number and issue date, the employment identifier
// confirmed when the RPN carries it, the registration with the revenue
// service (and the employee's NoRPN rows answered), the credits, rates,
// cut-offs, LPT, tax basis, USC exemption and exclusion order; then brings
// the employee's previous-employment rows (OLDEMPP45) and EMPHIST in line
// with the RPN's pay, tax, USC pay and USC paid to date, writing the "Upd"
// audit row when they had to change.  `previous` is an OLDEMPP45 cursor, left on
// Tag1 without a scope.
void ApplyRpnRowToEmployee(CompanyAction& action, xbase::Cursor& employee, xbase::Cursor& rpn,
                           xbase::Cursor& previous);

// The employee's EXL_ORD an RPN row gives: "Y" when the RPN carries an
// exclusion order, else "N".
std::string RpnExclusionOrder(const xbase::Cursor& rpn);

// Previous employment: the employee's OLDEMPP45 rows summed must equal the
// RPN row's pay, tax, USC pay and USC paid to date; the first row not yet
// processed (or a new one) takes the difference, and EMPHIST takes the
// RPN's figures.  `previous` is an OLDEMPP45 cursor on Tag1, left without
// a scope.  True when anything changed.
bool ReconcilePreviousEmployment(xbase::Database& db, std::int64_t empNo, const xbase::Cursor& rpn,
                                 xbase::Cursor& previous);

// The numeric value of an RPN number text ("  9", "012"); 0 for blank or
// for a text that is not a number.
int RpnNumberValue(std::string_view text);

struct RpnApplyResult {
    int updated = 0;   // RPNs applied to employees
    int contract = 0;  // RPNs of contract employees (not applied)
    int unusable = 0;  // RPNs whose number the tables cannot hold
    // The employments that received an RPN (PPSN, employment ID).
    std::vector<std::pair<std::string, std::string>> appliedEmployments;
};

// Applies the staged RPNs in order (see the header comment); writes each
// one's note and applied mark back into `rpns`.  `askMismatch` answers
// the question whether an employee without an employment ID takes the
// RPN's (the text of the question is given).
RpnApplyResult ApplyRetrievedRPNs(CompanyAction& action, std::vector<StagedRpn>& rpns,
                                  const std::function<bool(const std::string&)>& askMismatch);

// Thrown out of an application by RpnAnswers for a question it has no
// answer to yet; `question` is its text.  Not a std::exception: it is no
// error, and no handler of errors may take it for one.
struct RpnQuestionPending {
    std::string question;
};

// The answers of one reply's questions in the order asked (see the header
// comment).  Use it as ApplyRetrievedRPNs' `askMismatch`, through
// std::ref: each run starts again from the first answer.
class RpnAnswers {
public:
    // The answer to the next question of this run; RpnQuestionPending when
    // it has not been answered yet.
    bool operator()(const std::string& question);
    // The user's answer to the pending question.
    void add(bool answer) { answers_.push_back(answer); }
    // A new run of the application starts with the first answer.
    void restart() { next_ = 0; }

private:
    std::vector<bool> answers_;
    std::size_t next_ = 0;
};

}  // namespace tv
