#pragma once
// What the company work needs of the screen: the dialogs behind the
// company-opening hooks.

#include "company/company_open.h"
#include "data/company_session.h"

namespace tv {

// The dialogs on screen and the session's backup.
CompanyOpenHooks DefaultCompanyOpenHooks(CompanySession& session);

}  // namespace tv
