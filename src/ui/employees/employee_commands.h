#pragma once
// The Employees command (tool-bar button and Payroll > Employees...): the
// employee form on the open company; afterwards the menu entries offered
// only to a company without employees follow the employees there are.

namespace tv {

class CompanySession;
class TMainForm25;

void RegisterEmployeeCommands(TMainForm25& form, CompanySession& session);

}  // namespace tv
