#pragma once
// What the settings form borrows from the rest of the program, wired on the
// open company: the revenue connection check, the employee records' BIC
// choice and IBAN generation, and the log viewer's table of the SEPA
// letters.

#include <filesystem>

#include "data/company_session.h"
#include "platform/values/date.h"
#include "revenue/ros_exchange.h"
#include "ui/settings/settings_services.h"

class QWidget;

namespace tv {

// `service` says where the revenue service is (the program passes the
// defaults; tests a local stand-in).  `session` outlives the services.
SettingsFormServices CompanySettingsServices(CompanySession& session, RosService service);

// The IBAN generation's "Report": the log viewer on the day's IBAN log.
void ShowIbanLog(const std::filesystem::path& outputFolder, Date day, QWidget* parent);

}  // namespace tv
