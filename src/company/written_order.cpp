#include "company/written_order.h"

#include <algorithm>
#include <iterator>

#include "data/table_names.h"
#include "data/tag_keys.h"

namespace tv {

std::vector<std::size_t> WrittenOrder(const std::vector<WrittenPlace>& inRecordOrder) {
    std::vector<std::size_t> order;
    order.reserve(inRecordOrder.size());
    for (std::size_t i = 0; i < inRecordOrder.size(); ++i) {
        const WrittenPlace& place = inRecordOrder[i];
        auto at = order.end();
        if (place.firstPayslipNo < place.payslipNo)
            while (at != order.begin() &&
                   inRecordOrder[*std::prev(at)].firstPayslipNo > place.firstPayslipNo)
                --at;
        order.insert(at, i);
    }
    return order;
}

FirstPayslipNumbers::FirstPayslipNumbers(xbase::Database& db) {
    xbase::Cursor audit = db.cursor(tbl::TransLog);
    for (bool ok = audit.first(); ok; ok = audit.next()) {
        if (audit.getString(fld::AUDACTION) != "RollBack" || audit.getString(fld::AUDTYPE) != "P")
            continue;
        const std::string line = audit.getString(fld::LineItemID);
        const int number = static_cast<int>(audit.getInt(fld::PSeqNum));
        if (line.empty() || number <= 0) continue;
        const auto [at, added] = byLine_.emplace(line, number);
        if (!added) at->second = std::min(at->second, number);
    }
}

int FirstPayslipNumbers::of(const xbase::Cursor& payment) const {
    return of(payment.getString(fld::LineItemID), static_cast<int>(payment.getInt(fld::PSeqNum)));
}

int FirstPayslipNumbers::of(std::string_view lineItemId, int payslipNo) const {
    const auto copied = byLine_.find(lineItemId);
    return copied == byLine_.end() || payslipNo <= 0 ? payslipNo
                                                     : std::min(payslipNo, copied->second);
}

std::vector<std::uint32_t> PaymentsInWrittenOrder(xbase::Cursor& payments, std::int64_t empNo,
                                                  const FirstPayslipNumbers& first) {
    ScopeBy(payments, key::PaymentByEmployee(empNo));
    std::vector<WrittenPlace> places;
    for (bool ok = payments.first(); ok; ok = payments.next())
        places.push_back({payments.recNo(), static_cast<int>(payments.getInt(fld::PSeqNum)),
                          first.of(payments)});
    payments.clearScope();
    std::vector<std::uint32_t> records;
    records.reserve(places.size());
    for (std::size_t i : WrittenOrder(places)) records.push_back(places[i].recNo);
    return records;
}

}  // namespace tv
