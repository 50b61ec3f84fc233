#pragma once
// The Employees command (tool-bar button and Payroll > Employees...): the
// employee form on the open company.  While the company has no employees
// the command first offers to create them from an RPN file; afterwards the
// menu entries offered only to a company without employees follow the
// employees there are.
//
// Also the employee tools of the Utilities menu: "Employment IDs", "Check
// PPSN suffix", "Generate IBANs", "Update LPT Nominal" and "Payment
// Duplicates Check".

#include <functional>
#include <string>
#include <string_view>

#include "employees/employee_cessation.h"
#include "ui/employees/employee_form.h"
#include "ui/employees/iban_generation_form.h"

namespace tv {

class CompanySession;
class TMainForm25;

// The question the Employees command asks of a company without employees.
inline constexpr std::string_view kCreateFromRpnQuestion =
    "If Employees are already registered with Revenue, employee records can be created from an "
    "RPN downloaded from ROS.\r\nThis is no longer an option after employees are added "
    "manually.\r\n\r\nCreate employee records from an RPN file?";

// `rpnLookup` is the single RPN look-up of the employee form's pages
// (none: the revenue service is not asked from the form).
// `createFromRpn` shows "Create Employees from RPN" (none: the offer is not
// made and the form opens straight away).  `printPayslips` shows one
// employee's payslips (number, first name + " " + last name) for the
// form's "Print Payslips" (none: the button stays disabled).  `showIbanLog`
// is the log viewer of "Generate IBANs"' "Report" (none: not offered).
void RegisterEmployeeCommands(TMainForm25& form, CompanySession& session,
                              EmployeeRpnLookup rpnLookup = {},
                              std::function<void()> createFromRpn = {},
                              EmployeePayslipsCommand printPayslips = {},
                              IbanLogViewer showIbanLog = {});

}  // namespace tv
