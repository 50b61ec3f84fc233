#pragma once
// The RPN commands of the main window: the tool bar's "RPN Lookup", and
// the exchange context every RPN exchange of the open company uses (the
// certificate and its password, the test environment, the saved copies).

#include <filesystem>
#include <functional>

#include "employees/employee_cessation.h"
#include "revenue/rpn/rpn_lookup.h"

class QWidget;

namespace tv {

class TMainForm25;

// The exchange context of the open company: its certificate (the password
// asked when needed), its test-environment options and "SaveJson".
RpnExchange CompanyRpnExchange(CompanySession& session, const RosService& service);

// "Create Employees from RPN" on the session's company, shown modally over
// `parent`: Utilities > "Create Employees from RPN", and the Employees
// command's offer to a company without employees.
std::function<void()> CreateEmployeesFromRpnCommand(CompanySession& session, RosService service,
                                                    QWidget* parent);

// Writes one of the company's "ROS" options for a tick box of a form.  A
// file that cannot be written is told ("ROS Options"); the box still
// counts for the form that shows it.
void SaveRosOptionOfBox(const std::filesystem::path& companyFolder, const char* key, bool on);

void RegisterRpnCommands(TMainForm25& window, CompanySession& session, RosService service);

// The single RPN look-up of one employee of the session's company, for
// the employee form's "RPN" and "Cessation" pages.
EmployeeRpnLookup CompanyEmployeeRpnLookup(CompanySession& session, RosService service);

}  // namespace tv
