#pragma once
// What the next payroll submission will send, worked out from the company
// tables alone (nothing is written): the payments still to report (new
// payments, replacements and re-submissions of earlier lines), the earlier
// lines to delete, and the run references those corrections belong to.
// Each payment is checked against the rules the revenue service enforces;
// an invalid one is listed with the reason and blocks the submission.
//
// Every line is a SubmissionLine holding the values that will be sent,
// under the field names of PRSLines, plus "SendAll" (the identifying
// details go with the line) and the payment's own figures that the lists
// show beside them: MONTHNO, TAXCREDIT, TOT_RSI, TC_TODATE and CUMCUTOFF
// under the names of PAYMENT, and the period's tax refund (kTaxRefundShown).
// No submission table has those fields and no request sends them.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/date.h"
#include "platform/xbase/xbase.h"
#include "revenue/submission/submission_adjustment.h"
#include "revenue/submission/submission_record.h"

namespace tv {

// The tax refunded by a payment: its tax of the period below zero, as a
// positive amount; zero when tax was paid.
inline constexpr std::string_view kTaxRefundShown = "TaxRefund";

enum class SubmissionKind { NewPayment, Replacement, Resubmission };

struct GatheredPayment {
    SubmissionKind kind = SubmissionKind::NewPayment;
    SubmissionLine line;
    bool invalid = false;
    std::string reason;  // the last failing check; "" when valid
};

struct GatheredDeletion : SubmissionDeletion {
    int empNo = 0;
    int weekNo = 0;
    std::string payNdx, firstName, lastName, ppsn, employmentId;
    Date payDate;
};

struct SubmissionItems {
    std::vector<GatheredPayment> payments;  // every kind, in PAYMENT order
    std::vector<GatheredDeletion> deletions;
    std::set<std::string> correctionRunRefs;  // sorted, case-sensitive
    AdjustmentItems adjustments;

    int count(SubmissionKind kind) const;
    int invalidCount() const;
    bool canSubmit() const { return invalidCount() == 0; }
    bool nothingToSubmit() const {
        return payments.empty() && deletions.empty() && adjustments.rows.empty();
    }
};

// The reason a payment is refused ("" when it may be sent).  `line` holds
// the values gathered for it; `today` is the date the program takes as now.
struct PaymentFacts {
    bool employeeMissing = false;
    bool prsiExempt = false;         // the payment's EXT_PRSI
    bool pensionFlag = false;        // pension tracing notification set
    Date employeeStart;              // EMPLOYEE STARTDATE
    Date employeeDob;                // EMPLOYEE DOB
    Money lptPaid;                   // the payment's LPT_PAID
    std::string rawAddressLines[3];  // before cleaning
    std::string nameText;            // employee number + " " + last name
};
std::string PaymentProblem(const SubmissionLine& line, const PaymentFacts& facts, Date today);

SubmissionItems GatherSubmissionItems(xbase::Database& db, Date today);

// The line a payment is sent as (before any replacement of an earlier
// line): the payment's values, the employee's identity and notified
// details, the exclusion order the payment was processed under
// (PaidUnderExclusionOrder, company/exclusion_order.h), and the pensions
// and RAC of its deductions.  `employees` is positioned on the payment's
// employee; `deds` is any PAYDED cursor (its scope is cleared).  The
// repair of lost submission records rebuilds lines with it, so a repaired
// line holds what was sent.
SubmissionLine BuildPaymentLine(xbase::Database& db, const xbase::Cursor& payment,
                                xbase::Cursor& employees, xbase::Cursor& deds, PaymentFacts& facts);

// The employee's identification as a line sends it (names cleaned, PPSN,
// employment ID, works number, the exclusion order standing now, and the
// address and date of birth when the line must carry them), with the facts
// its checks need.
void FillEmployeeIdentity(SubmissionLine& line, const xbase::Cursor& employee, PaymentFacts& facts);

// "numberOfPayPeriods": 52 or 53 weekly, 26 or 27 fortnightly, 0 monthly.
int PayPeriodsSent(std::string_view payType, Date payDate);

// `id`, or the first ID after it (its trailing number raised) that no
// submission has used.
std::string NextFreeSubmissionID(xbase::Database& db, std::string id);

// PR_RunRef of the PRSHead row of that submission; "" when none.
std::string RunRefOfSubmission(xbase::Database& db, std::string_view subId);

// The USC status a line is sent with ("E" exempt, "O" ordinary) for the
// employee's or payment's EXTFMUSC and tax basis: an emergency basis is
// always ordinary.  Payments and adjustments alike.
std::string UscStatusSent(std::string_view extFmUsc, std::string_view taxBasis);

// A ceased employee's leave date (FINISHDATE, with CeaseNt "Y") on a line
// of that employee, payment or adjustment alike; nothing when the employee
// has none.  `employee` is positioned on the employee.
void FillCessation(SubmissionLine& line, const xbase::Cursor& employee);

}  // namespace tv
