#pragma once
// Numbers as an xBase-style program writes and reads them: zero-padded
// numbers, locale-free parsing, and the loosely typed values the report code
// compares.  The STR() texts of index keys need the table engine's rounding
// and live in platform/index_key_numbers.h.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/values/date.h"
#include "platform/values/money.h"

namespace tv {

// The number as text; empty for 0.
std::string IntToTextBlankZero(std::int64_t n);
// Zero-padded on the left to `width` characters; a longer number keeps its
// last `width` characters.  A negative number keeps its sign in front.
std::string ZeroPadInt(std::int64_t n, int width);

// The whole number the text spells: blanks around it, an optional sign and
// the digits 0-9.  Anything else, or a number out of range, gives 0.
std::int64_t ValInt(std::string_view text);

// The text trimmed of blanks, read as a number independently of the locale:
// an optional sign, digits with "." as the only decimal separator (no
// thousands separators) and an optional exponent ("1.5e3").  Blank or not a
// number gives 0.  For values that are not money (rates read as floating
// values, sizes); money goes through StrToMoneyZero.
double StrToFloatZero(std::string_view text);
// The same for an amount of money: an optional sign, digits and one "."
// (no exponent, no thousands separators); more than four decimals are
// rounded half to even.  Blank or not an amount gives 0.
Money StrToMoneyZero(std::string_view text);

// The amount rounded to `decimals` places (0..4), an exact half to the even
// neighbour.
Money RoundCurrency(int decimals, Money amount);

// A value of one of the kinds the report code passes around loosely.
using Variant = std::variant<std::int64_t, double, Money, std::string, bool, Date>;
// -1, 0 or 1.  Numbers of any kind and dates (as their serial day number)
// compare by value; a text compared with a number is read as a number;
// texts compare by character code; false comes before true.  Throws
// std::invalid_argument for values that cannot be compared (a Boolean with
// anything else, a text that is not a number with a number).
int CompareVariants(const Variant& a, const Variant& b);
// The smaller / larger value; `a` when they compare equal.
Variant VarMin(const Variant& a, const Variant& b);
Variant VarMax(const Variant& a, const Variant& b);
inline Variant IIf(bool condition, const Variant& a, const Variant& b) {
    return condition ? a : b;
}

// Masks every floating-point exception (so no operation traps), with
// rounding to nearest and, on x87, extended precision.  Called before
// report drawing.
void MaskFPUExceptions();

}  // namespace tv
