#pragma once
// The Timesheets command (tool-bar button "cmdTime" and Payroll >
// Timesheets...): the data check, the RPN-lookup reminder, the run
// settings, the guard against a week beyond a rollback awaiting re-entry,
// then the time sheets of the chosen period on the session's company.

#include <optional>
#include <string_view>

#include "employees/employee_cessation.h"
#include "platform/values/date.h"
#include "ui/employees/employee_form.h"

class QWidget;

namespace tv {

class CompanySession;
class TMainForm25;

// `rpnLookup` and `printPayslips` go to the employee form opened from the
// time sheets, as the main window's employee form has them.
void RegisterPayRunCommands(TMainForm25& window, CompanySession& session,
                            EmployeeRpnLookup rpnLookup = {},
                            EmployeePayslipsCommand printPayslips = {});

// The run chosen in the run settings.  (Its own type: the time-sheet and
// the processing headers cannot meet in one unit.)
struct RunChoice {
    int interval = 0;  // 0 weekly, 1 fortnightly, 2 monthly
    int taxWeek = 0;
    int taxMonth = 0;
    Date payDate;
};

// The steps Timesheets and Process share after their reminders: the run
// settings ("Payroll options"), then the guard against a week beyond a
// rollback awaiting re-entry.  nullopt when the user cancelled or the
// guard refused (it says why).
std::optional<RunChoice> AskRunSettings(CompanySession& session, QWidget* parent);

// The Utilities > Rollback command (also for tests): what a finished
// submission left in the holding tables is purged; with an unfinished
// one still held the rollback is refused (offering the held run's check),
// otherwise the rollback dialog, then the silent rebuild of cumulatives
// after a rollback.
inline constexpr std::string_view kHeldBeforeRollback =
    "Payment Submission Items in temporary Holding file.\r\nThese payment items must be "
    "reconciled before any rollbacks can be made.\r\n\r\nRun Check Pay Run now to Reconcile "
    "Payment Submissions?";
void RunRollbackCommand(CompanySession& session, TMainForm25* window);

// The command's body (also for tests).
void RunTimesheetsCommand(CompanySession& session, TMainForm25* window,
                          const EmployeeRpnLookup& rpnLookup = {},
                          const EmployeePayslipsCommand& printPayslips = {});

}  // namespace tv
