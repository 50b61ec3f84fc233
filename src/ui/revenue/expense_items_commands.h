#pragma once
// The expense and benefit item command of the main window: Payroll >
// Expenses & Benefits opens the item form for the open company.

#include "data/company_session.h"

namespace tv {

class TMainForm25;

void RegisterExpenseItemCommands(TMainForm25& window, CompanySession& session);

}  // namespace tv
