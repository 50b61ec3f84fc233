#pragma once
// What the settings form borrows from the rest of the program, wired on the
// open company: the revenue connection check, the employee records' BIC
// choice and IBAN generation, and the log viewer's table of the SEPA
// letters.

#include "data/company_session.h"
#include "revenue/ros_exchange.h"
#include "ui/settings/settings_services.h"

namespace tv {

// `service` says where the revenue service is (the program passes the
// defaults; tests a local stand-in).  `session` outlives the services.
SettingsFormServices CompanySettingsServices(CompanySession& session, RosService service);

}  // namespace tv
