#pragma once
// The pay interval of a run as the tables spell it: index 0 weekly,
// 1 fortnightly, 2 monthly (-1 none), the one-letter code "W", "F", "M"
// kept in time sheets, payments and employee records, and its name.
// Processing, time sheets and payslips all read and write these letters,
// so they live below every one of them.

#include <string_view>

namespace tv {

// "W", "F", "M" for intervals 0, 1, 2; "" for any other.
std::string_view IntervalLetter(int interval);
// "Weekly", "Fortnightly", "Monthly"; any other interval reads "Weekly".
std::string_view IntervalName(int interval);
// 0, 1, 2 for "W", "F", "M" (first letter); -1 otherwise.
int IntervalOfLetter(std::string_view letter);

}  // namespace tv
