#pragma once
// The survey's commands on the main window: "CSO  EHECS" opens the survey
// form, "CSO Analysis Update" the CSO category update.

namespace tv {

class CompanySession;
class TMainForm25;

void RegisterEhecsCommands(TMainForm25& window, CompanySession& session);

}  // namespace tv
