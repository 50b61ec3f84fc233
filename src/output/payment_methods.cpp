/*
 * Works out how each payment was made by reading the employee table and the audit trail once in
 * the constructor. of() then answers from memory. Saves and changes are appended in record order,
 * so each list is sorted by record number, which the binary searches in of() rely on.
 */
#include "output/payment_methods.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "data/audit_trail.h"
#include "data/table_names.h"
#include "platform/values/text.h"

namespace tv {

namespace {

// The current row's method with blanks trimmed and put in capitals, so " d " and "D" compare
// equal.
std::string Method(const xbase::Cursor& c) {
    return UpperAscii(TrimBlanks(c.getString(fld::PAYMETHOD)));
}

}  // namespace

PaymentMethods::PaymentMethods(xbase::Database& db) {
    xbase::Cursor employee = db.cursor(tbl::Employee);
    for (bool more = employee.first(); more; more = employee.next())
        employees_[static_cast<int>(employee.getInt(fld::EMPNO))].now = Method(employee);

    // Record order, no tag: the order the rows were written.
    xbase::Cursor audit = db.cursor(tbl::TransLog);
    for (bool more = audit.first(); more; more = audit.next()) {
        const std::string type = UpperAscii(TrimBlanks(audit.getString(fld::AUDTYPE)));
        const int empNo = static_cast<int>(audit.getInt(fld::EMPNO));
        const std::string det1 = TrimBlanks(audit.getString(fld::AUDDET1));
        if (type == "P") {
            if (det1 != kPaymentProcessedAudit) continue;
            // A later processing row of the same payment overwrites an earlier one, so the map
            // ends holding the last one.
            processed_[{empNo, static_cast<int>(audit.getInt(fld::WEEKNO)),
                        TrimBlanks(audit.getString(fld::PayNdx))}] = audit.recNo();
            continue;
        }
        if (type != "E") continue;
        // Creating the entry here also covers employees absent from the employee table; their
        // current method stays empty.
        Employee& e = employees_[empNo];
        // Rows naming the employee only (no copy of the record) hold no
        // method and say nothing of it.
        if (std::string method = Method(audit); !method.empty())
            e.saves.push_back({audit.recNo(), std::move(method)});
        if (det1 != kPaymentMethodChanged) continue;
        if (const std::optional<std::string> before =
                PaymentMethodBefore(TrimBlanks(audit.getString(fld::AUDDET2))))
            e.changes.push_back({audit.recNo(), UpperAscii(*before)});
    }
}

std::string PaymentMethods::of(int empNo, int weekNo, std::string_view payNdx) const {
    const auto employee = employees_.find(empNo);
    if (employee == employees_.end()) return {};
    const Employee& e = employee->second;
    const auto processed = processed_.find({empNo, weekNo, TrimBlanks(payNdx)});
    if (processed == processed_.end()) return e.now;
    const std::uint32_t at = processed->second;
    const auto after = [](const Saved& s, std::uint32_t n) { return s.at < n; };
    // The last save before the processing.
    const auto save = std::lower_bound(e.saves.begin(), e.saves.end(), at, after);
    if (save != e.saves.begin()) return std::prev(save)->method;
    // The first change after it, which names the method it replaced.
    const auto change = std::lower_bound(e.changes.begin(), e.changes.end(), at, after);
    // When there is no save before the processing, the first change after it names the method in
    // force: with changes at 8 and 25 and processing at 20, the change at 25 supplies the method
    // it replaced.
    if (change != e.changes.end()) return change->method;
    return e.now;
}

}  // namespace tv
