#pragma once
// What the company work needs of the screen, and what the main window needs
// of the company work: the dialogs behind the company-opening hooks, and the
// main window's services that the company work provides.

#include "company/company_open.h"
#include "ui/shell/main_form.h"

namespace tv {

// The dialogs on screen and the session's backup.
CompanyOpenHooks DefaultCompanyOpenHooks(CompanySession& session);

// The main window's steps that the company work itself provides: the
// chooser, the company record and its "ROS" options, the checks after
// opening and the pending work at closing, the audit trail and closing the
// files.  RegisterCompanyCommands installs them; the later features add
// their own.
void InstallCoreCompanyServices(MainFormServices& services, CompanySession& session);
MainFormServices CoreCompanyServices(CompanySession& session);

}  // namespace tv
