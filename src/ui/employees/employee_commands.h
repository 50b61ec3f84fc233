#pragma once
// The Employees command (tool-bar button and Payroll > Employees...): the
// employee form on the open company; afterwards the menu entries offered
// only to a company without employees follow the employees there are.

#include "employees/employee_cessation.h"

namespace tv {

class CompanySession;
class TMainForm25;

// `rpnLookup` is the single RPN look-up of the employee form's pages
// (none: the revenue service is not asked from the form).
void RegisterEmployeeCommands(TMainForm25& form, CompanySession& session,
                              EmployeeRpnLookup rpnLookup = {});

}  // namespace tv
