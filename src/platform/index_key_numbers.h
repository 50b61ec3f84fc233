#pragma once
// Numbers as the index keys of the tables hold them: the texts the key
// expression STR() writes.  They round exactly as the table engine does, so
// a key built here finds the entry the engine wrote.

#include <cstdint>
#include <string>

#include "platform/values/money.h"

namespace tv {

// The value in fixed notation with `decimals` digits, rounded half away
// from zero as the key expression STR() rounds, right-aligned in `width`
// characters with leading blanks; a wider number is not cut.
// FloatStr(5, 0, 12) is "   12", the text of the key expression STR(EMPNO,5).
// The decimal separator is always ".".
std::string FloatStr(int width, int decimals, double value);
std::string FloatStr(int width, int decimals, Money value);
// A whole number as the key expression STR(n, width) writes it in index
// keys: right-aligned in `width` characters ("   12" for STR(12,5));
// asterisks when it does not fit, as in the index.
std::string StrKey(std::int64_t n, int width);

}  // namespace tv
