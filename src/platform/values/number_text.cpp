#include "platform/values/number_text.h"

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#if defined(__i386__) || defined(__x86_64__)
#include <fpu_control.h>
#endif

namespace tv {

namespace {

__extension__ typedef __int128 Wide;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trimBlanksView(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

std::string magnitudeText(std::int64_t n) {
    const std::uint64_t m =
        n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    return std::to_string(m);
}

// An optional sign, digits, an optional "." with digits; at least one digit.
bool isPlainDecimal(std::string_view s, bool allowExponent) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool digits = false;
    while (i < s.size() && isDigit(s[i])) {
        ++i;
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
            digits = true;
        }
    }
    if (!digits) return false;
    if (allowExponent && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        bool expDigits = false;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
            expDigits = true;
        }
        if (!expDigits) return false;
    }
    return i == s.size();
}

std::optional<double> parseNumber(std::string_view text) {
    std::string_view s = trimBlanksView(text);
    if (!isPlainDecimal(s, true)) return std::nullopt;
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return negative ? -v : v;
}

}  // namespace

// ---- Numbers ----------------------------------------------------------------

std::string IntToTextBlankZero(std::int64_t n) {
    return n == 0 ? std::string() : std::to_string(n);
}

std::string ZeroPadInt(std::int64_t n, int width) {
    if (width <= 0) return {};
    const auto w = static_cast<std::size_t>(width);
    const std::string digits = magnitudeText(n);
    const std::string whole = (n < 0 ? "-" : "") + digits;
    if (whole.size() >= w) return whole.substr(whole.size() - w);
    if (n < 0) return "-" + std::string(w - whole.size(), '0') + digits;
    return std::string(w - digits.size(), '0') + digits;
}

std::int64_t ValInt(std::string_view text) {
    std::string_view s = trimBlanksView(text);
    if (!s.empty() && s[0] == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s[0] == '-') return 0;
    }
    std::int64_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return 0;
    return v;
}

double StrToFloatZero(std::string_view text) {
    return parseNumber(text).value_or(0.0);
}

Money StrToMoneyZero(std::string_view text) {
    const std::string_view s = trimBlanksView(text);
    if (!isPlainDecimal(s, false)) return Money();
    return Money::parse(s).value_or(Money());
}

Money RoundCurrency(int decimals, Money amount) {
    return RoundMoney(amount, decimals, Rounding::HalfEven);
}

namespace {

enum class VarKind { Number, Text, Boolean };

VarKind kindOf(const Variant& v) {
    if (std::holds_alternative<std::string>(v)) return VarKind::Text;
    if (std::holds_alternative<bool>(v)) return VarKind::Boolean;
    return VarKind::Number;
}

// Exact value in ten-thousandths for the kinds that have one.
std::optional<Wide> exactUnits(const Variant& v) {
    if (auto p = std::get_if<std::int64_t>(&v)) return Wide(*p) * Money::kScale;
    if (auto p = std::get_if<Money>(&v)) return Wide(p->units());
    if (auto p = std::get_if<Date>(&v)) return Wide(p->serial()) * Money::kScale;
    return std::nullopt;
}

long double approx(const Variant& v) {
    if (auto p = std::get_if<double>(&v)) return *p;
    if (auto p = std::get_if<std::string>(&v)) {
        const auto n = parseNumber(*p);
        if (!n) throw std::invalid_argument("text is not a number: '" + *p + "'");
        return *n;
    }
    return static_cast<long double>(*exactUnits(v)) / Money::kScale;
}

template <typename T>
int sign3(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

int CompareVariants(const Variant& a, const Variant& b) {
    const VarKind ka = kindOf(a), kb = kindOf(b);
    if (ka == VarKind::Boolean || kb == VarKind::Boolean) {
        if (ka != kb) throw std::invalid_argument("a Boolean compares only with a Boolean");
        return sign3(std::get<bool>(a), std::get<bool>(b));
    }
    if (ka == VarKind::Text && kb == VarKind::Text) {
        const int c = std::get<std::string>(a).compare(std::get<std::string>(b));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const auto ea = exactUnits(a), eb = exactUnits(b);
    if (ea && eb) return sign3(*ea, *eb);
    return sign3(approx(a), approx(b));
}

Variant VarMin(const Variant& a, const Variant& b) {
    return CompareVariants(b, a) < 0 ? b : a;
}

Variant VarMax(const Variant& a, const Variant& b) {
    return CompareVariants(b, a) > 0 ? b : a;
}

void MaskFPUExceptions() {
#if defined(__GLIBC__)
    fedisableexcept(FE_ALL_EXCEPT);
#endif
    std::fesetround(FE_TONEAREST);
#if defined(__i386__) || defined(__x86_64__)
    fpu_control_t cw = _FPU_EXTENDED | _FPU_RC_NEAREST | _FPU_MASK_IM | _FPU_MASK_DM |
                       _FPU_MASK_ZM | _FPU_MASK_OM | _FPU_MASK_UM | _FPU_MASK_PM;
    _FPU_SETCW(cw);
#endif
}

}  // namespace tv
