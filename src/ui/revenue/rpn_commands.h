#pragma once
// The RPN commands of the main window: the tool bar's "RPN Lookup", and
// the exchange context every RPN exchange of the open company uses (the
// certificate and its password, the test environment, the saved copies).

#include <filesystem>
#include <functional>

#include "employees/employee_cessation.h"
#include "revenue/rpn/rpn_lookup.h"
#include "revenue/submission/submission_exchange.h"

class QWidget;

namespace tv {

class TMainForm25;

// The exchange context of the open company: its certificate (the password
// asked when needed), its test-environment options and "SaveJson".
RpnExchange CompanyRpnExchange(CompanySession& session, const RosService& service);

// The same context for a payroll or expense submission or check.  The
// saved copies ("SaveJson") come with it only `withSavedCopies`: the submit
// commands take the company's option, a check's own "Save json files" box
// decides for it, and the hidden run check before a repair saves none.
SubmissionExchange CompanySubmissionExchange(CompanySession& session, const RosService& service,
                                             bool withSavedCopies);

// Opens the service-status web page through the main window's own "ROS
// Status" command: the "ROS Status" link of the submit and check forms.
std::function<void()> RosStatusPageOpener(TMainForm25& window);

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
