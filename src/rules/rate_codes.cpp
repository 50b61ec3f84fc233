#include "rules/rate_codes.h"

#include <array>
#include <utility>

#include "platform/values/text.h"

namespace tv {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kCategories{{
    {"01", "TRAVEL_AND_SUBSISTENCE"},
    {"02", "REMOTE_WORKING_DAILY_ALLOWANCE"},
    {"03", "SMALL_BENEFITS_EXEMPTION"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kSubCategories{{
    {"0101", "TRAVEL_VOUCHED"},
    {"0102", "TRAVEL_UNVOUCHED"},
    {"0103", "SUBSISTENCE_VOUCHED"},
    {"0104", "SUBSISTENCE_UNVOUCHED"},
    {"0105", "SITE_BASED_EMPLOYEES"},
    {"0106", "EMERGENCY_TRAVEL"},
    {"0107", "EATING_ON_SITE"},
}};

constexpr std::string_view kUnknown = "Unknown";

}  // namespace

std::string ExpenseCategoryName(std::string_view code) {
    const std::string_view digits = code.substr(0, 2);
    for (const auto& [prefix, name] : kCategories)
        if (digits == prefix) return std::string(name);
    return std::string(kUnknown);
}

std::string ExpenseSubCategoryName(std::string_view code) {
    if (code.substr(0, 2) != "01") return {};
    for (const auto& [c, name] : kSubCategories)
        if (code == c) return std::string(name);
    return std::string(kUnknown);
}

std::string ExpenseCategoryCode(std::string_view categoryName) {
    for (const auto& [prefix, name] : kCategories)
        if (categoryName == name) return std::string(prefix) + "00";
    return std::string(kUnknown);
}

std::string RateCodeAfter(std::string_view lastCode) {
    const std::string last = TrimBlanks(lastCode);
    return IncTrailingNumber(last.empty() ? std::string_view("0000") : std::string_view(last), 1);
}

bool IsLaterRateCode(std::string_view storedLastCode, std::string_view code) {
    return storedLastCode < code;
}

bool RateCodesNeedAssigning(const std::vector<std::string>& codesInTableOrder) {
    return !codesInTableOrder.empty() && IsBlankText(codesInTableOrder.front());
}

RateCodePlan PlanRateCodes(std::string_view lastCode,
                           const std::vector<std::string>& codesInTableOrder) {
    RateCodePlan plan;
    plan.codes = codesInTableOrder;
    std::string next = RateCodeAfter(lastCode);
    for (auto& code : plan.codes) {
        if (!IsBlankText(code)) continue;
        code = next;
        plan.lastGiven = next;
        next = IncTrailingNumber(next, 1);
    }
    return plan;
}

}  // namespace tv
