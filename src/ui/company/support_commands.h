#pragma once
// The main-window commands of the support tools: Development Settings and
// Import Test Employees (PIT) of the support pop-up menu; and the two
// hidden items File > Printer Setup and Utilities > USC Submission
// Integrity.
//
// RegisterSupportCommands wires them into the main window by handler name.
// Each runs behind the window's guard, so a failure is shown, never left
// in the event loop.

class QPrinter;
class QWidget;

namespace tv {

class CompanySession;
class TMainForm25;

// File > Printer Setup: the printer dialog.  The printer chosen there is
// the one every later print of this run offers first.
void RunPrinterSetup(QWidget* parent);
// Makes the printer the program's default for the rest of the run: the
// print system takes the process's default printer from LPDEST.  A PDF
// printer or one without a name changes nothing.  True when it changed.
bool UseAsProgramPrinter(const QPrinter& printer);

void RegisterSupportCommands(TMainForm25& form, CompanySession& session);

}  // namespace tv
