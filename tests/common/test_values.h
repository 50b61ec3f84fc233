#pragma once
// Short spellings of the amounts and days the tests write by the dozen:
// M("1234.50") is the amount as a clerk would type it, D(2025, 3, 14) the
// day.  A text that is no amount stops the test with the parse's own
// exception, so a slip in a table of cases cannot pass as zero.

#include "platform/values/date.h"
#include "platform/values/money.h"

namespace tvtest {

inline tv::Money M(const char* text) {
    return tv::Money::parseOrThrow(text);
}

inline tv::Date D(int year, int month, int day) {
    return tv::Date::fromYmd(year, month, day);
}

}  // namespace tvtest
