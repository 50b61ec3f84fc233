#pragma once
// The payroll submission commands of the main window: Submit Payrun (the
// tool bar, ROS > Submit Payrun, and the close-company question when
// payments are still to be reported) and Support > Adjustment Submissions.
// After an accepted submission the user is offered a backup.

#include "data/company_session.h"
#include "revenue/ros_exchange.h"

namespace tv {

class TMainForm25;

void RegisterSubmissionCommands(TMainForm25& window, CompanySession& session, RosService service);

}  // namespace tv
