#pragma once
// The reminders and refusals before a pay run starts (time sheets or
// processing): the reminder that the employees' latest RPNs must be used,
// and the refusal of a week beyond a rolled-back payment still awaiting
// its re-entry.  Pure texts; the commands read the dates and weeks.

#include <optional>
#include <string>

#include "platform/values/date.h"

namespace tv {

// The RPN-lookup reminder: when the last lookup (blank counts as 1
// December 2024) is before the last working day of `now` (the Friday
// before on a weekend), "Employees latest RPN must always be used...".
// Nothing after the tax year's calendar year (RPNs of 2025 are no longer
// offered then).
std::optional<std::string> RpnLookupReminder(Date lastLookup, DateTime now);

// The rollback guard: a week later than the lowest week awaiting re-entry
// (99 when none) is refused with this text.
std::optional<std::string> RollbackGuardMessage(int chosenWeek, int pendingWeek);
inline constexpr const char* kRollbackGuardCaption =
    "Rollback / Replacement for prior week pending";

}  // namespace tv
