#pragma once
// Readable failure messages for the payroll arithmetic tests.

#include <ostream>

#include "platform/values/money.h"

namespace tv {
inline void PrintTo(const Money& m, std::ostream* os) {
    *os << m.toString(4);
}
}  // namespace tv
