#pragma once
// The PRSI classes and the earnings limits of the employer's lower PRSI
// rate.

#include <string_view>

#include "platform/values/date.h"

namespace tv {

// The valid PRSI classes, each followed by "~".
inline constexpr std::string_view PRSIClassList = "AX~A0~A1~A8~A9~J0~S0~S1~M~J1~AL~";

// The text trimmed of blanks is one of the PRSI classes (case-sensitive).
bool IsValidPRSIClass(std::string_view prsiClass);
// Earnings limits (whole euro) for the employer's lower PRSI rate by pay
// date: 496/992/2149 before 2025, 527/1054/2284 from 1 January 2025.  A
// blank date counts as before 2025.
int EmployerPRSILowLimitWeekly(Date payDate);
int EmployerPRSILowLimitFortnightly(Date payDate);
int EmployerPRSILowLimitMonthly(Date payDate);

}  // namespace tv
