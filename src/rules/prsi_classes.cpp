#include "rules/prsi_classes.h"

#include <string>

#include "platform/values/text.h"

namespace tv {

bool IsValidPRSIClass(std::string_view prsiClass) {
    const std::string code = TrimBlanks(prsiClass);
    if (code.empty() || code.find('~') != std::string_view::npos) return false;
    if (code.size() == 1 && code != "M") return false;
    // Whole entries of the list only: "A" must not match inside "AX~".
    std::string_view list = PRSIClassList;
    while (!list.empty()) {
        const auto end = list.find('~');
        if (list.substr(0, end) == code) return true;
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return false;
}

namespace {
bool Before2025(Date payDate) {
    return payDate.isBlank() || payDate < Date::fromYmd(2025, 1, 1);
}
}  // namespace

int EmployerPRSILowLimitWeekly(Date payDate) {
    return Before2025(payDate) ? 496 : 527;
}
int EmployerPRSILowLimitFortnightly(Date payDate) {
    return Before2025(payDate) ? 992 : 1054;
}
int EmployerPRSILowLimitMonthly(Date payDate) {
    return Before2025(payDate) ? 2149 : 2284;
}

}  // namespace tv
