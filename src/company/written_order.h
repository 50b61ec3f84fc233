#pragma once
// The one order of an employee's payments: the order they were written
// in.  The rebuild of cumulatives runs the figures to date in it, the
// rollback lists the payments in it and takes from the chosen week on in
// it, and the recall makes payments anew in it.
//
// Processing, an adjustment and a cessation append their payment and give
// it the employee's next payslip number (PSeqNum), and a rollback never
// hands a number out again, so record order and payslip numbers agree; a
// recall that finds the payment still in the table undeletes it in place.
// A recall after a compress makes the payment anew from its rollback copy
// in the audit trail: appended, after payments of later weeks and after
// other recalls, under a new payslip number.  Such a payment stands where
// it was first written, by the payslip number it was first written under:
// the lowest that the payment and any rollback copy of its submitted line
// hold (a payment recalled, rolled back and recalled again has several
// copies).  The audit trail is never packed, so that number survives any
// compress and any number of recalls, in whatever order they came.
//
// A payment reset for re-submission or replaced is sent again under a
// new line that names the line it replaces; it keeps the place of the
// first line of that chain, however many times it was recalled and sent
// again.
//
// An adjustment joins the year when the service accepts it; when other
// payments were written while its outcome was unknown it then takes the
// employee's next number, and stands after them although its record lies
// before theirs.  So every numbered payment stands by the number it was
// first written under, and payments with equal numbers, or without
// numbers (written before they were kept), keep their record places.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/xbase.h"

namespace tv {

// One payment, in record order, as the written order reads it.
struct WrittenPlace {
    std::uint32_t recNo = 0;
    int payslipNo = 0;       // its PSeqNum
    int firstPayslipNo = 0;  // the number it was first written under
};

// The indexes of `inRecordOrder` in written order: each numbered payment
// goes back before the payments placed so far whose first numbers are
// higher (a payment made anew by a recall, or those written while an
// adjustment's outcome was unknown).
std::vector<std::size_t> WrittenOrder(const std::vector<WrittenPlace>& inRecordOrder);

// The payslip numbers of the payments that rollbacks copied into the
// audit trail, the lowest for each submitted line (LineItemID), carried
// over to the lines that replaced it; read once.
class FirstPayslipNumbers {
public:
    explicit FirstPayslipNumbers(xbase::Database& db);
    // The number the payment under `payment` was first written under.
    int of(const xbase::Cursor& payment) const;
    // The same for a payment of line `lineItemId` numbered `payslipNo`.
    int of(std::string_view lineItemId, int payslipNo) const;

private:
    std::map<std::string, int, std::less<>> byLine_;
};

// The employee's PAYMENT records in written order; `payments` is any
// cursor on PAYMENT (its tag and scope are set).
std::vector<std::uint32_t> PaymentsInWrittenOrder(xbase::Cursor& payments, std::int64_t empNo,
                                                  const FirstPayslipNumbers& first);

}  // namespace tv
