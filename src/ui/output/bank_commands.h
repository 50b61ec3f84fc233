#pragma once
// The bank payment file commands of the main window's Reports menu:
// "Create PayPath File (Std 18)" and "Create SEPA Paypath File" open the
// bank payment file form on the session's company.

namespace tv {

class CompanySession;
class TMainForm25;

void RegisterBankFileCommands(TMainForm25& window, CompanySession& session);

}  // namespace tv
