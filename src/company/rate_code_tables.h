#pragma once
// Pay rate codes in the open company's tables: the next code to hand out
// (from ACCOUNT.LRateCode), keeping LRateCode in step, and giving codes to
// the RATES1 rows that have none.  The text rules are in core/rate_codes.h.
//
// A rate code is four characters: the code after "9999" does not fit the
// field, so it is refused with kRateCodesUsedUpMessage rather than stored
// cut short.

#include <optional>
#include <string>
#include <string_view>

#include "platform/prompts.h"
#include "platform/xbase/xbase.h"

namespace tv {

inline constexpr int kRateCodeLength = 4;
inline constexpr std::string_view kRateCodesUsedUpMessage =
    "No more pay rate codes are available: the code after 9999 does not fit the "
    "four-character rate code.\r\n\r\nNo rate code has been assigned.";
inline constexpr std::string_view kRateCodesCaption = "Pay Rate Codes";

// ACCOUNT.LRateCode advanced by one, from "0000" when blank: the first code
// is "0001".  When that code would not fit the field, shows
// kRateCodesUsedUpMessage (error) and gives nullopt.
std::optional<std::string> NextRateCode(xbase::Database& db, Prompter& prompter);

// Stores the code in ACCOUNT.LRateCode when the stored code sorts before
// it (text comparison).  A code that does not fit the field is refused
// with kRateCodesUsedUpMessage and nothing is stored.  The write is an
// action of its own.
void StoreLastRateCode(xbase::Database& db, std::string_view code, Prompter& prompter);

// testOnly: true when the first RATES1 row (record order) has a blank
// RateCode; nothing is changed.  Otherwise every row with a blank RateCode,
// in record order, receives the next code, and the last code given out is
// stored in LRateCode; the result is false.  Codes start after the larger
// of LRateCode and the highest code already held by a row, so no code is
// handed out twice.  When the codes would run past "9999", shows
// kRateCodesUsedUpMessage and changes nothing.  All rows and LRateCode
// are written together or not at all, in one action of their own (the
// message is shown before it opens).
bool AssignRateCodes(xbase::Database& db, bool testOnly, Prompter& prompter);

}  // namespace tv
