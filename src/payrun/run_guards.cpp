/*
 * Builds the pre-run texts from given values. Each function returns nothing when the run may go
 * ahead.
 */
#include "payrun/run_guards.h"

#include "rules/pay_periods.h"

namespace tv {

std::optional<std::string> RpnLookupReminder(Date lastLookup, DateTime now) {
    // No reminder is given for a date after the single calendar year covered.
    if (now.date.year() > 2025) return std::nullopt;
    if (lastLookup.isBlank()) lastLookup = Date::fromYmd(2024, 12, 1);
    const DateTime working = LastWorkingDay(now);
    // Both sides are compared as toDtos date strings, so a lookup made on the last working day
    // itself raises no reminder.
    if (!(lastLookup.toDtos() < working.date.toDtos())) return std::nullopt;
    return "Employees latest RPN must always be used.\r\n\r\nLast RPN check: " +
           lastLookup.format("dddd, dd mmmm yyyy") + "\r\n" +
           std::to_string(now.date - lastLookup) + " days ago";
}

std::optional<std::string> RollbackGuardMessage(int chosenWeek, int pendingWeek) {
    // The pending week itself is allowed; only a later week is refused.
    if (chosenWeek <= pendingWeek) return std::nullopt;
    return "Rollback / Replacement awaiting Payment re-entry and Processing \r\n\r\nWeek " +
           std::to_string(chosenWeek) + " cannot proceed." + "\r\n\r\n" +
           "Re-entry pending for Week " + std::to_string(pendingWeek) + "\r\n\r\n";
}

}  // namespace tv
