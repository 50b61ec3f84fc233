#pragma once
// Whether a pay element or a PRSA provider that the clerk wants to delete
// is still referred to by the company's other tables.  A pay element's
// code lives on in time-sheet pay items (GROSS), in expenses and benefits
// (EXPBENEFIT) and in their submission lines (EBSLines); a provider in the
// employees' PRSA details (EMPLOYEE.PROVID).  Deleting either while in use
// would leave records pointing at nothing.

#include <optional>
#include <string>
#include <string_view>

#include "platform/xbase/xbase.h"

namespace tv {

inline constexpr std::string_view kDeleteRateCaption = "Delete Rate of Pay Item";
inline constexpr std::string_view kDeleteProviderCaption = "Delete PRSA Provider";

// The message refusing the deletion of the pay element with `rateCode`, or
// nothing when no record holds the code (a blank code is never in use).
std::optional<std::string> RateCodeInUseMessage(xbase::Database& db, std::string_view rateCode);

// The message refusing the deletion of the provider `provId`, or nothing
// when no employee uses it.
std::optional<std::string> ProviderInUseMessage(xbase::Database& db, std::string_view provId);

}  // namespace tv
