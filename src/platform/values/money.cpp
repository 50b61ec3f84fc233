#include "platform/values/money.h"

#include <cctype>
#include <limits>

namespace tv {

namespace {

__extension__ typedef __int128 Wide;

// Divides n by d (d > 0) and rounds the quotient by the rule.
Wide divRound(Wide n, Wide d, Rounding rule) {
    if (d < 0) {
        n = -n;
        d = -d;
    }
    Wide q = n / d;  // truncated toward zero
    Wide r = n % d;  // same sign as n
    if (r == 0) return q;
    const bool negative = n < 0;
    const Wide twice = (r < 0 ? -r : r) * 2;
    // The magnitude is q + 0.x; decide whether to step away from zero.
    bool away = false;
    switch (rule) {
        case Rounding::HalfEven:
            away = twice > d || (twice == d && (q % 2 != 0));
            break;
        case Rounding::HalfUp:
            away = negative ? twice > d : twice >= d;
            break;
        case Rounding::HalfAwayFromZero:
            away = twice >= d;
            break;
        case Rounding::Up:
            away = !negative;
            break;
        case Rounding::Down:
            away = negative;
            break;
        case Rounding::TowardZero:
            away = false;
            break;
    }
    if (away) q += negative ? -1 : 1;
    return q;
}

std::int64_t narrow(Wide v) {
    if (v > std::numeric_limits<std::int64_t>::max() ||
        v < std::numeric_limits<std::int64_t>::min())
        throw std::overflow_error("money amount out of range");
    return static_cast<std::int64_t>(v);
}

std::int64_t pow10(int n) {
    std::int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

}  // namespace

std::optional<Money> Money::parse(std::string_view text) {
    return parse(text, 4, Rounding::HalfEven);
}

std::optional<Money> Money::parse(std::string_view text, int decimals, Rounding rule) {
    if (decimals < 0 || decimals > 4) throw std::invalid_argument("decimals must be 0..4");
    std::size_t i = 0, n = text.size();
    while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    while (n > i && std::isspace(static_cast<unsigned char>(text[n - 1]))) --n;
    if (i == n) return std::nullopt;
    bool negative = false;
    if (text[i] == '-' || text[i] == '+') {
        negative = text[i] == '-';
        ++i;
    }
    Wide whole = 0;
    Wide frac = 0;
    int fracDigits = 0;
    bool anyDigit = false, inFraction = false;
    // Thousands commas only where they belong: 1 to 3 digits before the
    // first, exactly 3 after each ("1,2,3" is not 123).
    int groupDigits = 0;
    bool grouped = false;
    auto groupsOk = [&] { return !grouped || groupDigits == 3; };
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (!inFraction) ++groupDigits;
            if (inFraction) {
                if (fracDigits < 30) {
                    frac = frac * 10 + (c - '0');
                    ++fracDigits;
                }
            } else {
                whole = whole * 10 + (c - '0');
                if (whole > Wide(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
            }
        } else if (c == '.' && !inFraction) {
            if (!groupsOk()) return std::nullopt;
            inFraction = true;
        } else if (c == ',' && !inFraction) {
            if (groupDigits == 0 || groupDigits > 3 || !groupsOk()) return std::nullopt;
            grouped = true;
            groupDigits = 0;
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit || (!inFraction && !groupsOk())) return std::nullopt;
    // The whole number and the places kept are exact; the places beyond
    // them are rounded once, with the sign, by the rule.
    Wide kept = whole * pow10(decimals);
    if (negative) kept = -kept;
    if (fracDigits <= decimals) {
        kept += (negative ? -frac : frac) * pow10(decimals - fracDigits);
    } else {
        Wide div = 1;
        for (int k = decimals; k < fracDigits; ++k) div *= 10;
        kept += divRound(negative ? -frac : frac, div, rule);
    }
    try {
        return Money(narrow(kept * pow10(4 - decimals)));
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

Money Money::parseOrThrow(std::string_view text) {
    auto m = parse(text);
    if (!m) throw std::invalid_argument("not a money amount: '" + std::string(text) + "'");
    return *m;
}

std::string Money::toString(int decimals) const {
    if (decimals < 0) decimals = 0;
    if (decimals > 4) decimals = 4;
    const std::int64_t scaled = narrow(divRound(units_, pow10(4 - decimals), Rounding::HalfEven));
    const bool negative = scaled < 0;
    // Work on the magnitude in unsigned form so INT64_MIN cannot trap.
    std::uint64_t mag =
        negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    const std::uint64_t p = static_cast<std::uint64_t>(pow10(decimals));
    std::string s = std::to_string(mag / p);
    if (decimals > 0) {
        std::string f = std::to_string(mag % p);
        s += '.';
        s += std::string(static_cast<std::size_t>(decimals) - f.size(), '0') + f;
    }
    return negative ? "-" + s : s;
}

std::string Money::toGroupedString(int decimals) const {
    std::string s = toString(decimals);
    const bool negative = !s.empty() && s[0] == '-';
    const std::size_t start = negative ? 1 : 0;
    std::size_t end = s.find('.');
    if (end == std::string::npos) end = s.size();
    std::string out;
    const std::size_t len = end - start;
    for (std::size_t k = 0; k < len; ++k) {
        if (k > 0 && (len - k) % 3 == 0) out += ',';
        out += s[start + k];
    }
    return (negative ? "-" : "") + out + s.substr(end);
}

Money Money::operator*(Money o) const {
    return Money(narrow(divRound(Wide(units_) * o.units_, kScale, Rounding::HalfEven)));
}

Money Money::operator/(Money o) const {
    if (o.units_ == 0) throw std::domain_error("money division by zero");
    return Money(narrow(divRound(Wide(units_) * kScale, o.units_, Rounding::HalfEven)));
}

Money Money::operator/(std::int64_t n) const {
    if (n == 0) throw std::domain_error("money division by zero");
    return Money(narrow(divRound(units_, n, Rounding::HalfEven)));
}

Money RoundMoney(Money amount, int decimals, Rounding rule) {
    if (decimals >= 4) return amount;
    if (decimals < 0) decimals = 0;
    const std::int64_t step = pow10(4 - decimals);
    return Money::fromUnits(narrow(divRound(amount.units(), step, rule) * step));
}

Money RoundUpToCent(Money amount) {
    return RoundMoney(amount, 2, Rounding::Up);
}

Money RoundToNearestCent(Money amount) {
    return RoundMoney(amount, 2, Rounding::HalfUp);
}

Money RoundHalfAwayToCent(Money amount) {
    return RoundMoney(amount, 2, Rounding::HalfAwayFromZero);
}

}  // namespace tv
