#pragma once
// Readable failure messages for the payroll arithmetic tests.

#include "platform/values/money.h"

#include <ostream>

namespace tv {
inline void PrintTo(const Money& m, std::ostream* os) { *os << m.toString(4); }
}  // namespace tv
