#pragma once
// The key that ties a time sheet to the payment processed from it: the tax
// week in two places, the employee number in five (both right-aligned) and
// the sheet number after them.  Processing writes it and payslips seek by
// it, so both build it here.

#include <string>
#include <string_view>

namespace tv {

// " 7   42" + payNdx for week 7, employee 42.
std::string TimeSheetKey(int taxWeek, int empNo, std::string_view payNdx);

}  // namespace tv
