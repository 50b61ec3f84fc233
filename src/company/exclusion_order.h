#pragma once
// Whether a payment was processed under a PAYE exclusion order.  While an
// order stands the employer deducts no income tax and no USC, and the pay
// of those periods stays outside the income tax and USC figures to date;
// the payroll submission reports each payment with the order as it stood
// when the payment was processed.
//
// PAYMENT keeps no exclusion flag of its own, so it is read back from
// what the payment was processed under:
// - a payment that took income tax or USC was not under an order
//   (processing takes neither while one stands);
// - otherwise the RPN its RPNNum names, when the employee's RPN rows still
//   hold it, says whether that RPN carried an order;
// - otherwise (no RPN, or its rows have been cleared) the employee's own
//   EXL_ORD stands in for it.
// The rebuild of the cumulative totals, the roll-back and the submission
// all ask here, so they agree with processing and with each other.

#include <cstdint>
#include <string_view>

#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tv {

// The rule on the company's tables for the PAYMENT row `payment` is
// positioned on (EMPNO, RPNNum, TAXPDPER, USCPAID).  Reads RPN and
// EMPLOYEE only when the payment took neither tax nor USC.
bool PaidUnderExclusionOrder(xbase::Database& db, const xbase::Cursor& payment);

// The same for a payment not yet written: its employee, RPN number and
// the tax and USC it takes.
bool PaidUnderExclusionOrder(xbase::Database& db, std::int64_t empNo, std::string_view rpnNum,
                             Money tax, Money usc);

}  // namespace tv
