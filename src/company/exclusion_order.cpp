/*
 * Decides whether a PAYMENT row was processed under an exclusion order. A value stored on the
 * payment wins. Without one, ReadBackFromTheTables works it out in order: any tax or USC taken
 * means no; next, an RPN row matching the payment's RPNNum decides; otherwise the employee's own
 * EXL_ORD decides.
 */
#include "company/exclusion_order.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/payment_row.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"

namespace tv {

namespace {

bool IsOrder(std::string_view flag) {
    // Only "Y" after trimming counts, so blank, "N" or anything else means no order.
    return TrimBlanks(flag) == "Y";
}

// RPNNum as processing copied it: a whole number right-aligned in three
// characters; anything else names no RPN row.
std::optional<std::int64_t> RpnNumber(std::string_view rpnNum) {
    // For example, "  7" gives 7. "12a" gives nothing, and so do "1234" and a blank.
    const std::string text = TrimBlanks(rpnNum);
    if (text.empty() || text.size() > 3) return std::nullopt;
    std::int64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::optional<std::string> RpnOrderOf(xbase::Database& db, std::int64_t empNo,
                                      std::string_view rpnNum) {
    const std::optional<std::int64_t> n = RpnNumber(rpnNum);
    if (!n) return std::nullopt;
    xbase::Cursor rpn = db.cursor(tbl::Rpn);
    // The found row must match both the employee and the RPN number; a row of another employee or
    // RPN gives nullopt, and the employee flag is used instead.
    if (!SeekBy(rpn, key::RpnByEmployeeNumber(empNo, *n)) || rpn.getInt(fld::EMPNO) != empNo ||
        rpn.getInt(fld::RPN_No) != *n)
        return std::nullopt;
    return rpn.getString(fld::EXL_ORD);
}

std::string EmployeeOrderOf(xbase::Database& db, std::int64_t empNo) {
    xbase::Cursor employee = db.cursor(tbl::Employee);
    // An employee that cannot be found gives an empty flag, which IsOrder reads as no order.
    return SeekBy(employee, key::EmployeeByNumber(empNo)) ? employee.getString(fld::EXL_ORD)
                                                          : std::string();
}

// The rule for a payment without its own record.
bool ReadBackFromTheTables(xbase::Database& db, const xbase::Cursor& payment) {
    // A payment that took tax or USC answers false at once, without reading RPN or EMPLOYEE.
    if (!payment.getMoney(fld::TAXPDPER).isZero() || !payment.getMoney(fld::USCPAID).isZero())
        return false;
    const std::int64_t empNo = payment.getInt(fld::EMPNO);
    // A matching RPN row decides even when its EXL_ORD is blank (false); the employee's flag is
    // consulted only when no such row exists.
    if (const std::optional<std::string> fromRpn =
            RpnOrderOf(db, empNo, payment.getString(fld::RPNNum)))
        return IsOrder(*fromRpn);
    return IsOrder(EmployeeOrderOf(db, empNo));
}

}  // namespace

bool PaidUnderExclusionOrder(xbase::Database& db, const xbase::Cursor& payment) {
    if (const std::optional<bool> stored = StoredExclusionOrder(payment)) return *stored;
    return ReadBackFromTheTables(db, payment);
}

}  // namespace tv
