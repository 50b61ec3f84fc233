#pragma once
// The Timesheets command (tool-bar button "cmdTime" and Payroll >
// Timesheets...): the data check, the RPN-lookup reminder, the run
// settings, the guard against a week beyond a rollback awaiting re-entry,
// then the time sheets of the chosen period on the session's company.

#include "employees/employee_cessation.h"

namespace tv {

class CompanySession;
class TMainForm25;

// `rpnLookup` goes to the employee form opened from the time sheets.
void RegisterPayRunCommands(TMainForm25& window, CompanySession& session,
                            EmployeeRpnLookup rpnLookup = {});

// The command's body (also for tests).
void RunTimesheetsCommand(CompanySession& session, TMainForm25* window,
                          const EmployeeRpnLookup& rpnLookup = {});

}  // namespace tv
