#pragma once
// The main-window commands that work on the open company's files as a
// whole: backup, restore and the e-mailed backup, the rebuild, reindex and
// compress of the table files, the null initialisation, the rebuild of the
// cumulative totals, the RPN maintenance commands and the data fixes of the
// support pop-up menu; and the data check
// that guards time sheets, processing and payroll submission.
//
// RegisterCompanyCommands wires them into the main window by handler name;
// commands whose dialogs belong to later parts of the program stay
// disabled until those parts wire them.  Every command reports through the
// prompt service and catches its own failures, so none ever leaves an
// exception in the window's event loop.

#include <memory>
#include <string>
#include <string_view>

namespace tv {

class CompanyBackupServices;
class CompanySession;
class TMainForm25;

// The open company's number "NNN": the last three characters of the data
// path's folder name ("001" for ".../2025/001/"); empty when no company is
// open.
std::string OpenCompanyNumber(const CompanySession& session);

// The data check.  Passes at once while ZeroCheck (section "Data" of
// "OptSettings.ini") is 1.  Otherwise, when an employee has number 0, shows
// "Error 2001" and fails; when none has, ZeroCheck becomes 1 and it passes.
// True when the check failed.  Throws (xbase::XbaseError,
// std::runtime_error) when EMPLOYEE or the options file cannot be read.
bool FailsDataCheck(CompanySession& session);
// The data check of a command: after a failed check the user is asked
// `cancelQuestion` ("Cancel Payslip entry", Yes as the default); true when
// the command must stop (Yes).  No lets the command go on.
bool DataCheckStopsCommand(CompanySession& session, std::string_view cancelQuestion);

// The command bodies, on the session's company.
void RunBackup(CompanySession& session, CompanyBackupServices& services);   // File > Backup
void RunRestore(CompanySession& session, CompanyBackupServices& services);  // File > Restore
// Backup and Send Company Data.
void RunBackupAndSend(CompanySession& session, CompanyBackupServices& services);
void RunReindexDataFiles(CompanySession& session);  // Utilities > Reindex Data Files
void RunRebuildDataFiles(CompanySession& session);  // Maintenance > Rebuild Data Files
// Asks first; Yes packs, then reindexes.  True when it ran.
bool RunCompressAndReindex(CompanySession& session);
// Reindex, Rebuild and Compress end by saying what was done.
// Initialize Nulls (both menu items): asks first (No the default), then
// says it is done.
void RunInitializeNulls(CompanySession& session);
// The RPN updates: each ends by saying how many rows it changed.
void RunApplyRPNsToEmployees(CompanySession& session);
void RunFixRPNNumbers(CompanySession& session);
// Maintenance > Data Updates > Update Rate Codes: AssignRateCodes without
// its test flag, then says so.
void RunUpdateRateCodes(CompanySession& session);
// Support > Data Integrity > No PPSN Submit Settings: asks first; Yes runs
// InitSubmitDetails and reports how many employees changed.  True when it
// ran.
bool RunInitSubmitDetails(CompanySession& session);

// Wires the commands above, and File > Open Company, into the window with
// a backup services object on the session's data module.
void RegisterCompanyCommands(TMainForm25& form, CompanySession& session);
// The same with the caller's services object (kept alive by the window's
// handlers).
void RegisterCompanyCommands(TMainForm25& form, CompanySession& session,
                             std::shared_ptr<CompanyBackupServices> services);

}  // namespace tv
