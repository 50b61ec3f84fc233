#pragma once
// The Employees command (tool-bar button and Payroll > Employees...): the
// employee form on the open company; afterwards the menu entries offered
// only to a company without employees follow the employees there are.

#include <functional>
#include <string>

#include "employees/employee_cessation.h"

namespace tv {

class CompanySession;
class TMainForm25;

// `rpnLookup` is the single RPN look-up of the employee form's pages
// (none: the revenue service is not asked from the form); `printPayslips`
// shows one employee's payslips (number, first name + " " + last name) for
// the form's "Print Payslips" (none: the button stays disabled).
void RegisterEmployeeCommands(TMainForm25& form, CompanySession& session,
                              EmployeeRpnLookup rpnLookup = {},
                              std::function<void(int, const std::string&)> printPayslips = {});

}  // namespace tv
