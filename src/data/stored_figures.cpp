/*
 * Checks computed figures against every number field they will be written to: their own and, for
 * PAYMENT fields, the TRANSLOG copies. FigureFields gathers the sizes and their common limits;
 * FigureRefusal weighs figures in order and keeps the first own-field refusal, else the first
 * copy-only one.
 */
#include "data/stored_figures.h"

#include <algorithm>
#include <utility>

#include "data/audit_trail.h"
#include "data/catalogue.h"
#include "data/table_names.h"

namespace tv {

FigureFields::FigureFields(std::string_view table, std::string_view field)
    : table_(table), field_(field) {
    sizes_.push_back(NumberFieldOf(table, field));
    if (table == tbl::Payment)
        for (std::string_view copy : AuditCopiesOfPaymentField(field))
            sizes_.push_back(NumberFieldOf(tbl::TransLog, copy));
    // The common limits are the least of the largest values and the greatest of the smallest, so a
    // value between them fits every field.
    largest_ = LargestStoredNumber(sizes_.front());
    smallest_ = SmallestStoredNumber(sizes_.front());
    for (const NumberFieldSize& size : sizes_) {
        largest_ = std::min(largest_, LargestStoredNumber(size));
        smallest_ = std::max(smallest_, SmallestStoredNumber(size));
    }
}

const NumberFieldSize* FigureFields::tooSmallFor(Money value) const {
    // Only a value outside the common limits is checked size by size, own field first.
    if (surelyHolds(value)) return nullptr;
    for (const NumberFieldSize& size : sizes_)
        if (!FitsNumberField(value, size)) return &size;
    return nullptr;
}

NumberFieldSize FigureFields::narrowest() const {
    const NumberFieldSize* least = &sizes_.front();
    for (const NumberFieldSize& size : sizes_)
        if (LargestStoredNumber(size) < LargestStoredNumber(*least)) least = &size;
    return *least;
}

void FigureRefusal::weighClose(const FigureFields& fields, const std::string& label,
                               std::string_view madeBy, Money value) {
    const NumberFieldSize* size = fields.tooSmallFor(value);
    // A later copy-only misfit never replaces the first; an own-field misfit goes to found_ and
    // settles the answer.
    if (!size || (!fields.isOwn(size) && !copyFound_.empty())) return;
    (fields.isOwn(size) ? found_ : copyFound_) =
        WorkedOutNumberRefusal(madeBy, label, value, *size);
}

std::string FigureRefusal::text() && {
    // An own-field refusal wins over a copy-only one found earlier.
    return std::move(found_.empty() ? copyFound_ : found_);
}

std::string StoredFiguresRefusal(const std::vector<StoredFigure>& figures) {
    FigureRefusal refusal;
    for (const StoredFigure& f : figures) {
        if (refusal.settled()) break;
        refusal.weigh(
            FigureFields(f.table, f.field), [&f] { return f.label; }, f.madeBy, f.value);
    }
    return std::move(refusal).text();
}

}  // namespace tv
