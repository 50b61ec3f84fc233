#pragma once
// The number of a further sheet in an employee's week.  An adjustment and a
// cessation write a payment under a sheet number of their own; neither may
// take the number of a time sheet or of a payment already in that week, or
// two payments would share one key and a submission's outcome would be
// matched to the wrong one.  An adjustment's payment has no time sheet, so
// both tables are read.
#include <string>

#include "platform/xbase/xbase.h"

namespace tv {

// A week holds sheets "01" to "99".
inline constexpr int kMostSheetsInPeriod = 99;

// The next free supplementary sheet of the employee in that week: 2, or one
// above the highest sheet of a payment or time sheet of that week.  Above
// kMostSheetsInPeriod when "99" is taken: the caller refuses it.
int NextSupplementarySheet(xbase::Database& db, int empNo, int week);

// The sheet as the tables key it ("02").
std::string SheetText(int sheet);

}  // namespace tv
