#include "employees/auto_item_hours.h"

namespace tv {

Money AutoItemHours(std::string_view rateType, Money units, Money hoursFactor) {
    if (rateType != "M") return Money();
    return units * hoursFactor;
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
