#pragma once
// The payslip commands of the main window: "Print Payslips" (tool-bar
// button cmdReports) opens the Print Payslips dialog on the session's
// company, "Email Payslips" (cmdEmailPayslips) the Email Payslips dialog,
// and Utilities > "View SMTP Log" today's SMTP log.  The employee form's "Print Payslips" is handed
// in by the program block as an EmployeePayslipsCommand.

#include <functional>
#include <string>

namespace tv {

class CompanySession;
class TMainForm25;

void RegisterPayslipCommands(TMainForm25& window, CompanySession& session);

// One employee's payslips: (employee number, first name + " " + last name).
std::function<void(int, const std::string&)> CompanyEmployeePayslips(CompanySession& session);

}  // namespace tv
