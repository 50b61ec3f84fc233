#pragma once
// The Process command (tool-bar button "cmdProcess" and Payroll >
// Process...): the data check, the RPN-lookup reminder as a question whose
// Yes looks up new RPNs, the offer of a backup, the warning when every
// employee is on the emergency basis, the run settings with the rollback
// guard, then the payroll processing form of the chosen period.  And the
// time-sheet integrity check of Utilities > Maintenance > Integrity Checks
// > Check Timesheets.

#include <functional>

#include "platform/values/date.h"

namespace tv {

class CompanySession;
class TMainForm25;

// `checkNewRpns` looks up the RPNs issued since the last check (the
// revenue exchange's CheckNewRPNs on the session's company); empty: Yes
// to the reminder looks up nothing.
void RegisterProcessCommands(TMainForm25& window, CompanySession& session,
                             std::function<void()> checkNewRpns);

// The command's body; `now` decides whether the RPN reminder is due.
void RunProcessCommand(CompanySession& session, TMainForm25* window,
                       const std::function<void()>& checkNewRpns, DateTime now = DateTime::now());

inline constexpr const char* kBackupBeforeProcessing =
    "It is important that you backup your data before processing a payrun. Do you wish to "
    "Backup now?";
inline constexpr const char* kAllOnEmergencyTax =
    "It appears that all employees are on Emergency Tax. \r\n\r\nGet Revenue Payroll "
    "Notifications to update Tax Basis";

}  // namespace tv
