#pragma once
// Whether a payment was processed under a PAYE exclusion order.  While an
// order stands the employer deducts no income tax and no USC, and the pay
// of those periods stays outside the income tax and USC figures to date;
// the payroll submission reports each payment with the order as it stood
// when the payment was processed.
//
// Processing decides it once and keeps it on the payment (EXL_ORD), where
// nothing done later changes it: the employee's flag and the RPN rows are
// today's state, which the clerk can tick, clear or replace since.  The
// opening of a company of an earlier build gives its older payments their
// record by the rule below, once (older_payment_settings.h); a payment
// still found without one (EXL_ORD blank) is read back from what it was
// processed under:
// - a payment that took income tax or USC was not under an order
//   (processing takes neither while one stands);
// - otherwise the RPN its RPNNum names, when the employee's RPN rows still
//   hold it, says whether that RPN carried an order;
// - otherwise (no RPN, or its rows have been cleared) the employee's own
//   EXL_ORD stands in for it.
// The rebuild of the cumulative totals, the roll-back, the submission and
// the employee statement all ask here, so they agree with processing and
// with each other.

#include "platform/xbase/xbase.h"

namespace tv {

// For the PAYMENT row `payment` is positioned on.  Reads RPN and EMPLOYEE
// only for a payment without its own record that took neither tax nor USC.
bool PaidUnderExclusionOrder(xbase::Database& db, const xbase::Cursor& payment);

}  // namespace tv
