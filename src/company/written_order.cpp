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
        if (place.firstPayslipNo > 0)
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
    if (byLine_.empty()) return;

    // A payment sent again (reset for re-submission, replaced) is carried
    // by a new line that names the line it replaces: it is the same
    // payment, first written under the number its earliest line had.
    std::map<std::string, std::string, std::less<>> replaces;
    xbase::Cursor lines = db.cursor(tbl::PrsLines);
    for (bool ok = lines.first(); ok; ok = lines.next()) {
        const std::string line = lines.getString(fld::LineItemID);
        const std::string previous = lines.getString(fld::PrevItemID);
        // A line that names itself is the service's test row, no replacement.
        if (!line.empty() && !previous.empty() && previous != line)
            replaces.emplace(line, previous);
    }
    std::map<std::string, int, std::less<>> carried;
    for (const auto& [line, unused] : replaces) {
        int first = 0;
        std::string at = line;
        // Each line is followed once: a chain that loops back stops.
        for (std::size_t steps = 0; steps <= replaces.size(); ++steps) {
            if (const auto copied = byLine_.find(at); copied != byLine_.end())
                first = first == 0 ? copied->second : std::min(first, copied->second);
            const auto back = replaces.find(at);
            if (back == replaces.end()) break;
            at = back->second;
        }
        if (first > 0) carried.emplace(line, first);
    }
    for (const auto& [line, first] : carried) {
        const auto [at, added] = byLine_.emplace(line, first);
        if (!added) at->second = std::min(at->second, first);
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
