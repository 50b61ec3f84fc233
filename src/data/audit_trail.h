#pragma once
// The audit trail: one row in the open company's TRANSLOG table for every
// significant action on its data.  The table is only ever appended to.
//
// Every row carries the action code, two detail texts, the date, the time
// of day as hours + minutes / 100 (14:05 is 14.05), the user and computer
// names, the release and a one-letter type ("G" general, "E" employee,
// "P" payment, "R" deletion at the revenue service).  Texts longer than
// their fields are stored cut to the field's width.  The variants add
// identifiers or a copy of the employee or payment record concerned, so
// the row records the record's state at the moment of the action.
//
// Each writer appends and posts one row through `audit`, a cursor on the
// company's TRANSLOG table that the caller keeps for its rows (opening the
// table for each row read its first record every time).  A table failure
// (no company open, the file in use) reaches the caller as
// xbase::XbaseError, and the cursor is left ready for another row.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/date.h"
#include "platform/xbase/xbase.h"

namespace tv {

// The employee fields copied by WriteEmployeeAuditEntry, in copy order.
std::span<const std::string_view> AuditEmployeeFields();
// The payment fields copied first by WritePaymentAuditEntry, in copy order;
// every other payment field the audit table has follows them.
std::span<const std::string_view> AuditPaymentFields();

void WriteAuditEntry(xbase::Cursor& audit, std::string_view audAction, std::string_view audDet1,
                     std::string_view audDet2, std::string_view audType);
// `employee` is positioned on an EMPLOYEE row (browsing or editing).
void WriteEmployeeAuditEntry(xbase::Cursor& audit, std::string_view audAction,
                             std::string_view audDet1, std::string_view audDet2,
                             std::string_view audType, const xbase::Cursor& employee);
// `payment` is positioned on a PAYMENT row; `netToGross` tells that the
// payment was computed by the net-to-gross search.  The row holds the
// payment's TxlPayPer as Taxable and every payment field it also has, so
// that a payment rolled back and compressed away is recalled whole.
// `rowsCopy`, when given, is the copy of the rows processing wrote beside
// the payment (payment_rows_copy.h), kept in PAYROWS.
void WritePaymentAuditEntry(xbase::Cursor& audit, std::string_view audAction,
                            std::string_view audDet1, std::string_view audDet2,
                            std::string_view audType, const xbase::Cursor& payment, bool netToGross,
                            std::string_view rowsCopy = {});
// The audit table's fields that hold a copy of the payment field `field`
// in the row WritePaymentAuditEntry writes (its namesake, and Taxable for
// TxlPayPer), as the catalogue names them: a figure is checked against
// these too before its payment is written, so that the copy holds it whole.
std::vector<std::string_view> AuditCopiesOfPaymentField(std::string_view field);
void WriteEmployeeIdAuditEntry(xbase::Cursor& audit, std::string_view audAction,
                               std::string_view audDet1, std::string_view audDet2,
                               std::string_view audType, std::string_view ppsNumber, int empNo);

// A change of an employee's payment method is recorded by an employee row
// ("E", its copy holding the new method) whose AUDDET1 is
// kPaymentMethodChanged and whose AUDDET2 names the old and the new
// method: "From D to C".  Reports of earlier periods read the old one.
inline constexpr std::string_view kPaymentMethodChanged = "Payment Method Changed";
std::string PaymentMethodChangeText(std::string_view oldMethod, std::string_view newMethod);
// The old method of such a row's AUDDET2 ("" for none); nullopt when the
// text is not one.
std::optional<std::string> PaymentMethodBefore(std::string_view audDet2);

// The user name of the process and the computer name, from the operating
// system; "N/A" when it gives none.
std::string GetWindowsUserName();
std::string GetComputerNameText();

// The clock the writers read (DateTime::now unless replaced).  Returns the
// previous one; nullptr restores the system clock.
using AuditClock = DateTime (*)();
AuditClock SetAuditClock(AuditClock clock);

}  // namespace tv
