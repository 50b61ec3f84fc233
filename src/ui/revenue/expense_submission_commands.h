#pragma once
// The expense and benefit submission command of the main window: ROS >
// "Submit Expenses && Benefits" (also run after a payroll submission and
// when a company with waiting items is closed).  After an accepted
// submission the user is offered a backup.

#include "data/company_session.h"
#include "revenue/ros_exchange.h"

namespace tv {

class TMainForm25;

void RegisterExpenseSubmissionCommands(TMainForm25& window, CompanySession& session,
                                       RosService service);

}  // namespace tv
