#pragma once
// How each payment was made (PAYMETHOD: "C" cash, "D" PayPath, "B" bank
// giro, "H" cheque): by the employee's method when the payment was
// processed, not by today's, which the clerk may have changed since.  The
// cash analysis and the bank payment list both ask here, so that a payment
// made in cash is on the cash analysis alone and one made by PayPath on
// the bank list alone.
//
// The audit trail holds what processing met.  TRANSLOG is only ever
// appended to, so its record order is the order things were done, whatever
// date and time its rows carry (a clock set wrong, two rows in one minute).
// Each processing appends a payment row naming the payment's week and
// sheet, and each save of an employee an employee row ("E") with the
// fields as saved, the method among them.  A payment was made by:
// - the method of the employee's last employee row before the payment's
//   last processing row (a payment rolled back and processed again was
//   made by the method of its second processing);
// - without such a row, the method that the employee's first change of
//   method after the processing replaced (that row names the old and the
//   new one, audit_trail.h);
// - else, and for a payment without a processing row, the method now.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/xbase/xbase.h"

namespace tv {

// The action text of the payment row each processing writes (AUDDET1,
// blanks at the end aside).
inline constexpr std::string_view kPaymentProcessedAudit = "Payment Processed";

class PaymentMethods {
public:
    // Reads the employees' methods and the audit trail once.
    explicit PaymentMethods(xbase::Database& db);

    // The method in capitals ("" when none is known).
    std::string of(int empNo, int weekNo, std::string_view payNdx) const;

private:
    struct Saved {
        std::uint32_t at = 0;  // audit record number
        std::string method;
    };
    struct Employee {
        std::string now;
        std::vector<Saved> saves;    // employee rows with a method, in order
        std::vector<Saved> changes;  // changes of method: the method replaced
    };
    std::map<int, Employee> employees_;
    // (employee, week, sheet) -> record number of its last processing row.
    std::map<std::tuple<int, int, std::string>, std::uint32_t> processed_;
};

}  // namespace tv
