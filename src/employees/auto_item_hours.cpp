#include "employees/auto_item_hours.h"

#include "data/table_names.h"
#include "platform/values/text.h"

namespace tv {

Money AutoItemHours(std::string_view rateType, Money units, Money hoursFactor) {
    if (rateType != "M") return Money();
    return units * hoursFactor;
}

std::vector<int> AutoItemRowsFollowing(std::string_view field) {
    if (SameNameIgnoringCase(field, fld::PAYPERIOD) || SameNameIgnoringCase(field, fld::HRSFACT))
        return {1, 2, 3, 4, 5, 6};
    if (SameNameIgnoringCase(field, fld::UNITS)) return {1};
    for (int row = 2; row <= 6; ++row)
        if (SameNameIgnoringCase(field, fld::Units(row))) return {row};
    return {};
}

bool IsSimplePayRate(const PayRateTreatment& r) {
    return r.taxable != r.prsiExempt && r.taxable != r.uscExempt;
}

std::optional<std::string> NetToGrossRateMessage(const PayRateTreatment& rate) {
    if (IsSimplePayRate(rate)) return std::nullopt;
    return std::string("This Pay Rate is not valid for Net to Gross calculations\r\n\r\n") +
           (rate.taxable ? "Taxable Pay must also be subject to USC and PRSI"
                         : "Non Taxable Pay must be exempt from USC and PRSI");
}

}  // namespace tv
