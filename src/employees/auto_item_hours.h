#pragma once
// The automatic time-sheet items of an employee (up to six rows of units,
// pay rate and hours): the hours a row stands for, which rows follow a
// change of the record, and whether a row's pay rate suits the
// net-to-gross calculation.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/money.h"

namespace tv {

// A multiplier rate ("M") is paid by the hour: units x hours factor,
// rounded to four decimals.  Any other rate type stands for no hours.
Money AutoItemHours(std::string_view rateType, Money units, Money hoursFactor);

// The rows (1..6) whose hours are worked out again when an EMPLOYEE field
// changes, so that the hours Auto Add puts on a time sheet are never those
// of an earlier pay set-up: every row for the pay period and the hours
// factor, the row of a units field (UNITS the first, UNITSn the n-th), none
// for any other field.
std::vector<int> AutoItemRowsFollowing(std::string_view field);

// A pay rate the net-to-gross calculation can use: taxable and subject to
// PRSI and USC, or not taxable and exempt from both.
struct PayRateTreatment {
    bool taxable = false;
    bool prsiExempt = false;
    bool uscExempt = false;
};
bool IsSimplePayRate(const PayRateTreatment& rate);

// The message when a row's rate is not simple while "Net to Gross?" is
// ticked; nothing when the rate suits.
std::optional<std::string> NetToGrossRateMessage(const PayRateTreatment& rate);
inline constexpr std::string_view kOnlySimpleElementsMessage =
    "Only simple pay elements allowed for Net to Gross calculation.\r\n\r\nTaxable elements must "
    "also be subject to PRSI and USC.\r\n\r\nAll Non-taxable pay elements must be exempt from PRSI "
    "and USC";

}  // namespace tv
