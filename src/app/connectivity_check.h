#pragma once
// The settings' "Check Connectivity" on the open company: the revenue
// connection check with the company's certificate, options and folder,
// read when the user clicks (after the settings have been saved).

#include "data/company_session.h"
#include "revenue/ros_exchange.h"
#include "settings/settings_controller.h"

namespace tv {

// `service` says where the revenue service is (the program passes the
// defaults; tests a local stand-in).  `session` outlives the check.
ConnectivityCheck CompanyConnectivityCheck(CompanySession& session, RosService service);

}  // namespace tv
