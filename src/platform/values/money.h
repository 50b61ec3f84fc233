#pragma once
// Fixed-point money: a 64-bit integer count of ten-thousandths of a euro.
//
// Payroll figures must come out right to the cent every time, so no
// floating point is ever used in money arithmetic.  Products and quotients
// are rounded to four decimals before further use (half to even, as the
// pay calculations have always done); rounding to cents is explicit and
// names its rule.

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tv {

enum class Rounding;

class Money {
public:
    static constexpr std::int64_t kScale = 10000;  // units per euro
    static constexpr std::int64_t kCent = 100;     // units per cent

    constexpr Money() = default;

    static constexpr Money fromUnits(std::int64_t units) { return Money(units); }
    static constexpr Money fromCents(std::int64_t cents) { return Money(cents * kCent); }
    static constexpr Money fromEuros(std::int64_t euros) { return Money(euros * kScale); }

    // Parses "1234.56", "-0.0001", "1,234.5" (thousands commas allowed
    // where they group three digits), independent of the locale.  More than four decimals are
    // rounded half to even.  Blank text gives nullopt, as does anything not a number.
    static std::optional<Money> parse(std::string_view text);
    // As parse, with the places beyond `decimals` (0..4) rounded once, from
    // the text as written, by `rule`: "12.344999" to two places is 12.34
    // half away from zero, where rounding to four places first would make
    // it 12.345 and then 12.35.
    static std::optional<Money> parse(std::string_view text, int decimals, Rounding rule);
    // As parse, but text that is not a number throws std::invalid_argument.
    static Money parseOrThrow(std::string_view text);

    constexpr std::int64_t units() const { return units_; }
    constexpr bool isZero() const { return units_ == 0; }
    constexpr bool isNegative() const { return units_ < 0; }

    // For display and external formats only; never feed it back into sums.
    double toDouble() const { return static_cast<double>(units_) / kScale; }

    // Fixed decimals (0..4), rounded half to even, '.' as separator, no
    // thousands separators: "1234.50".
    std::string toString(int decimals = 2) const;
    // As toString with thousands separated by commas: "1,234.50".
    std::string toGroupedString(int decimals = 2) const;

    constexpr Money operator-() const { return Money(-units_); }
    constexpr Money operator+(Money o) const { return Money(units_ + o.units_); }
    constexpr Money operator-(Money o) const { return Money(units_ - o.units_); }
    Money& operator+=(Money o) {
        units_ += o.units_;
        return *this;
    }
    Money& operator-=(Money o) {
        units_ -= o.units_;
        return *this;
    }

    // Product of two fixed-point values, rounded to four decimals.
    Money operator*(Money o) const;
    // Quotient, rounded to four decimals; division by zero throws
    // std::domain_error.
    Money operator/(Money o) const;
    constexpr Money operator*(std::int64_t n) const { return Money(units_ * n); }
    // Division by a whole number, rounded to four decimals.
    Money operator/(std::int64_t n) const;

    constexpr auto operator<=>(const Money&) const = default;

    constexpr Money abs() const { return Money(units_ < 0 ? -units_ : units_); }

private:
    constexpr explicit Money(std::int64_t units) : units_(units) {}
    std::int64_t units_ = 0;
};

constexpr Money operator*(std::int64_t n, Money m) {
    return m * n;
}

// How a value is brought to fewer decimals.
enum class Rounding {
    HalfEven,  // an exact half goes to the even neighbour
    HalfUp,    // an exact half goes towards plus infinity
    HalfAwayFromZero,
    Up,    // any remainder goes towards plus infinity
    Down,  // any remainder goes towards minus infinity
    TowardZero,
};

// The amount brought to `decimals` decimals (0..4) by the given rule.
Money RoundMoney(Money amount, int decimals, Rounding rule);

// Up to the next whole cent, towards plus infinity: 10.0001 -> 10.01,
// -10.005 -> -10.00.  Period values derived from annual amounts use it.
Money RoundUpToCent(Money amount);

// Nearest cent with an exact half cent going up: 2.125 -> 2.13,
// -2.125 -> -2.12.  Computed tax, PRSI and LPT amounts use it.  (The
// historic rule adds 0.0000001 before rounding half to even; on values of
// four decimals that is exactly "half towards plus infinity".)
Money RoundToNearestCent(Money amount);

// Nearest cent, halves away from zero: the USC total.
Money RoundHalfAwayToCent(Money amount);

}  // namespace tv
