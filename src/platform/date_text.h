#pragma once
// Dates as "YYYYMMDD" texts (xBase DTOS and back) and month ends.

#include <string>
#include <string_view>

#include "platform/values/date.h"

namespace tv {

// "YYYYMMDD" (xBase DTOS); a blank date gives eight blanks, as an empty date
// field gives in index keys.
std::string DateToYMD(Date date);
// Year from characters 1-4, month 5-6, day 7-8 (each read with ValInt).  A
// text longer than 8 characters loses its "-" characters, then, when still
// longer, its "_" characters (2025-03-01 and 2025_03_01 are read too).
// Throws std::invalid_argument for an impossible date.
Date YMDToDate(std::string_view text);
// Last day of the date's month; a blank date stays blank.
Date LastDayOfMonth(Date date);

}  // namespace tv
