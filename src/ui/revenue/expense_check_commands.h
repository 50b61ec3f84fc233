#pragma once
// The ROS menu's expense and benefit checks and report on the session's
// company: "Check Expense && Benefit Submission" (one submission), "Check
// Expense && Benefit Run Ref" (a run reference, or all of them) and
// "Monthly Expense/Benefit Report".  Saved replies go through `writeFile`.

#include "data/company_session.h"
#include "revenue/ros_exchange.h"
#include "revenue/submission/period_return.h"

namespace tv {

class TMainForm25;

void RegisterExpenseCheckCommands(TMainForm25& window, CompanySession& session, RosService service,
                                  ReplyFileWriter writeFile);

}  // namespace tv
