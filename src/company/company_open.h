#pragma once
// Opening, creating, deleting and closing a company: the work behind the
// company chooser and the main window's Close, as plain functions.
//
// A company lives in the year folder's sub-folder NNN (its number
// zero-filled to three digits); "001" is the demonstration company and
// "TVYPay" the template every new company is copied from.  While a company
// is open this process holds its lock file ("TVYLock.txt") and the empty
// marker "Reindex.txt" lies in its folder; a marker found at the next
// opening means the company was not closed properly, and the opening then
// reindexes and rebuilds before it lets the user in.
//
// Every message and question goes through the prompter the caller passes
// in (the form's, or the one the program composes).  The
// dialogs that are not prompts (the company password, the typed deletion
// confirmation) and the silent backup are reached through
// CompanyOpenHooks, so that the order of the steps is tested without a
// window.  Paths are absolute; the process's current folder is never used.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "data/company_session.h"
#include "platform/folder_tree.h"
#include "platform/prompts.h"
#include "platform/values/date.h"
#include "platform/xbase/xbase.h"

namespace tv {

inline constexpr std::string_view kOpenCompanyMarkerName = "Reindex.txt";
inline constexpr std::string_view kCompanyNotInUse = "(Company Not In Use)";
inline constexpr std::string_view kAccountFileName = "Account.DBF";

// ---------------------------------------------------------------------------
// Folders and names

// The company number zero-filled to three digits ("007").
std::string CompanyNumberText(int companyNo);
// YearFolder() / "NNN".
std::filesystem::path CompanyFolder(int companyNo);
std::filesystem::path CompanyFolder(std::string_view companyNo);
// YearFolder() / "TVYPay".
std::filesystem::path TemplateCompanyFolder();
// The folder holds "Account.DBF" (in any case of the name).
bool CompanyHasAccount(const std::filesystem::path& folder);
// The folder holds a records or memo file of a company table (an index
// alone holds no data).
bool HoldsCompanyTables(const std::filesystem::path& folder);
// The open-company marker is in the folder (in any case of the name).
bool OpenCompanyMarkerPresent(const std::filesystem::path& folder);

inline constexpr std::string_view kCompanyInUseMark = "(In Use)";
inline constexpr std::string_view kCompanyUnreadable = "(Company Cannot Be Read)";
inline constexpr std::string_view kCompanyAccountMissingName = "(Damaged: ACCOUNT.DBF Missing)";

// The company name the chooser lists for a folder: CONAME of its ACCOUNT
// row, read without opening the company; "(Company Not In Use)" when the
// folder has no "Account.DBF" and no other table of a company, and
// "(Damaged: ACCOUNT.DBF Missing)" when it holds others
// (HoldsCompanyTables): a damaged company, never a free number.  When the
// table engine cannot read ACCOUNT (another program has the company open,
// the table is damaged) the name is read straight from the file; a
// company another user has open is listed as its name followed by
// "(In Use)", so that search finds it.  "(Company Cannot Be Read)" when
// not even the file gives a name.
std::string ReadCompanyName(CompanySession& session, const std::filesystem::path& folder);

// True when the data version, and this edition's "25.0000", both
// right-aligned in seven characters, compare as text with the version the
// greater: data written by a later edition.
bool DataVersionIsLater(std::string_view version);

// True when a company's tables are not what this edition's catalogue
// asks: its data version `version` (VERSION of its ACCOUNT row) is not
// "25.0000", or a table in its folder has other fields than the
// catalogue's (a table of an earlier build of this data version).  The
// opening runs the structure update, after its safety backup, exactly
// then.
bool StructureUpdateDue(const xbase::Database& payrollData, std::string_view version);

// ---------------------------------------------------------------------------
// Passwords

// The support password of a day: three to six digits derived from the date
// and the program-wide setting "Support/PasswordKey" (a whole number; its
// default is the key the program has always used).  Every company password
// dialog accepts it.
std::string SupportPassword(Date today);
std::string SupportPassword();
// The password check of the company password dialog: the typed text
// matches when its first eight characters equal the first eight of the
// expected password in upper case, or of the support password.
bool CompanyPasswordAccepted(std::string_view typed, std::string_view expected,
                             std::string_view support);
// The password stored for a company: COMP_EPW unscrambled with the company
// password key when that field exists and is not blank, else PASSWORD.
// Read without opening the company (the data path is left alone); "" when
// the company has no readable ACCOUNT row.
std::string GetStoredCompanyPassword(CompanySession& session, std::string_view companyNo);

// ---------------------------------------------------------------------------
// The steps that are dialogs or other units

// The safety backup before a structure update: the archive when it is
// complete; otherwise why not (the files missing from it, or what failed).
struct SafetyBackup {
    std::optional<std::filesystem::path> archive;
    std::string problem;
};

struct CompanyOpenHooks {
    // GetCompanyPassword: kind 1 the company password, 7 the support
    // password; true when accepted (at once when `stored` is blank).
    std::function<bool(int kind, std::string_view companyNo, std::string_view stored)> askPassword;
    // The silent backup before a structure update (RunBackupSilently with
    // "Hide", "TVP" + NNN + ".zip" and the backup action).
    std::function<SafetyBackup(std::string_view companyNo)> silentBackup;
    // The typed deletion confirmation (TConfirmDelete), captioned with the
    // company name; true when the user typed YES and chose OK.
    std::function<bool(std::string_view companyName)> confirmDelete;
};

// The silent backup before a structure update: the company's archive
// "TVP" + NNN with the backup action, no window.  The update's audit line
// names it.  A backup that fails writes nothing into the company folder
// (the opening is refused, and a refused opening changes nothing there).
SafetyBackup SilentCompanyBackup(CompanySession& session, std::string_view companyNo,
                                 Prompter& prompter);

// ---------------------------------------------------------------------------
// Opening and creating

enum class OpenOutcome {
    Stay,     // refused or declined: the chooser stays open, no company is open
    Opened,   // an existing company was opened
    Created,  // a new company was created and is open
};

// The chooser's Open on company `companyNo` (1 to 999).  A folder without
// "Account.DBF" is created instead (CreateCompany), unless it holds other
// tables of a company: that is refused as damaged, naming ACCOUNT.DBF,
// and nothing in it is deleted.  On success the
// company is locked (the session's lock handle), the session's database
// points at its folder, the session is active with LastActiveCompanyNo =
// companyNo, and the marker is in the folder.  Every
// refusal leaves no company open, the data path empty and the lock
// released.  A structure update that fails refuses the opening.
// Before anything is read, with the lock taken: a restore that was
// interrupted is finished or undone (the user is told which, the audit
// trail records it), a structure update that was interrupted is finished
// or undone table by table (the values it converted are listed and told
// once the password is given) and leftovers of stopped work are removed;
// then the
// opening is refused, changing nothing, for a table file shorter than its
// header says or whose header does not describe it (data/table_files.h),
// a folder without write access, or an options file that cannot be
// written.  Memos that point at no text are named (table, record, field)
// with the way back through Restore, and the opening goes on: they read
// blank.  A lock that cannot be taken is reported as the company in use,
// or as no write access to its folder.  A company that lacks a table
// other than those its data version did not have yet (and the bank list
// the opening copies from the template) is refused, naming the tables,
// before anything is written to it.
OpenOutcome OpenCompany(CompanySession& session, int companyNo, const CompanyOpenHooks& hooks,
                        Prompter& prompter);

// Create on a free slot: asks "Create new company?", makes the folder when
// missing and takes the company lock before anything is copied into it,
// copies the template, brings it to this edition's structure and gives
// the ACCOUNT row a new company's defaults.  "001" is refused.  When
// the lock cannot be taken ("Problem using this company") or the tables
// cannot be brought up to date, nothing is opened.
OpenOutcome CreateCompany(CompanySession& session, int companyNo, const CompanyOpenHooks& hooks,
                          Prompter& prompter);

// Copies the template company into the year folder's sub-folder NNN
// (asking "<folder> Already exists - Continue with create?" when it
// exists, whose files are deleted first).  The lock file and the marker
// are never deleted or copied.  False, after its message, on any failure.
bool CreateCompanyFolder(std::string_view companyNo, Prompter& prompter);

// Copies the table files (.DBF, .FPT, .CDX) of company `from` into company
// `to`'s folder (asking "<folder> Already exists - overwrite?" when it
// holds anything but its lock file).  A target with a lock file is locked
// for the copy ("Problem using this company" when someone holds it) and
// its lock file is never deleted.  With fewer than 26 files copied the
// target is cleared again and the result is false.
bool CopyCompanyFolder(std::string_view fromCompanyNo, std::string_view toCompanyNo,
                       Prompter& prompter);

// Deletes the files of the folder (names beginning "." and the lock file
// excepted) and, when all went and there is no lock file, the folder
// itself; "Some files in <folder> could not be erased" otherwise.  True
// when every file but the lock file is gone.
bool ClearCompanyFolder(const std::filesystem::path& folder, Prompter& prompter);

// ---------------------------------------------------------------------------
// Deleting

// True when `folder` is a company folder of this program: an existing
// folder named by three digits (001 to 999) directly in the year folder.
bool IsCompanyFolderTarget(const std::filesystem::path& folder);

// Removes a company folder with everything in it, by absolute path
// (DeleteFolderTree: moved aside within the year folder in one rename,
// then removed, so that a stop at any point leaves the company whole or
// gone, never part of it).  Only a company folder (IsCompanyFolderTarget)
// is touched; anything else, a missing folder included, is refused with
// "Cannot remove directory " + the path and the reason (Kept).  What a
// removal leaves aside is never listed as a company and is cleared at the
// next start (EnsureYearFolder).  `goneText` begins the warning about
// what is left (DeleteFolderTree).
FolderRemoval DeleteCompanyFolder(const std::filesystem::path& folder, Prompter& prompter,
                                  std::string_view goneText = {});

enum class DeleteOutcome {
    Refused,  // nothing was deleted (demonstration company, in use, declined)
    Deleted,
    Failed,  // the deletion was confirmed but the folder could not be removed
};

// The chooser's Delete on company `companyNo`, listed as `companyName`:
// password, "Delete <name>?" and the typed YES, then the folder goes
// (DeleteCompanyFolder): "Company Deleted" once it is out of its place;
// when part of it could not be removed yet, the one warning that says
// what is left and where begins with "Company Deleted"; when it cannot
// be moved, nothing of it is deleted and the outcome is Failed.  The
// company stays locked until its folder is gone, so that nobody opens it
// in between.  The password of a company whose ACCOUNT table cannot be
// read, or is missing beside its other tables, cannot be checked: the
// user is told so first, and of a missing one also what the other tables
// still hold (employees and payments); the question, whose default is
// No, and the typed YES remain.
DeleteOutcome DeleteCompany(CompanySession& session, int companyNo, std::string_view companyName,
                            const CompanyOpenHooks& hooks, Prompter& prompter);

// ---------------------------------------------------------------------------
// Backup, Restore and Rebuild of the chooser

// Opens the company for one action: requires "Account.DBF", takes the lock
// ("Another user has exclusive use of this company", or no write access),
// recovers an interrupted restore or structure update as the opening
// does, asks the password,
// points the data module at the folder and marks the company active.
bool OpenSelectedForMaintenance(CompanySession& session, int companyNo,
                                const CompanyOpenHooks& hooks, Prompter& prompter);
// For the chooser's Backup and Rebuild, once the company is open for
// maintenance: true when every table file holds the records its header
// counts; otherwise the damage is reported (as when opening) and nothing
// is changed.  Restore needs no such check: it replaces the tables.
bool SelectedCompanyTablesAreWhole(CompanySession& session, Prompter& prompter);
// Ends it: the files closed, the data path cleared, the lock released, no
// company active.
void ReleaseSelected(CompanySession& session);
// The chooser's Rebuild once the company is open for maintenance: refused
// for data of a later edition, else the structure update and reindex,
// after which the user is told what was done.
void RebuildSelectedCompany(CompanySession& session, Prompter& prompter);

// ---------------------------------------------------------------------------
// Interrupted work

// At start: every company of the year folder whose restore was
// interrupted (restore_journal.h) and that nobody else is using is put
// back whole, the user is told what was done and the audit trail records
// it.
void RecoverInterruptedRestores(CompanySession& session, Prompter& prompter);

// ---------------------------------------------------------------------------
// Closing

// Removes the open-company marker from the folder; on failure the warning
// "Company Open Flag File not Removed!".  True when no marker remains.
bool RemoveOpenCompanyMarker(const std::filesystem::path& folder, Prompter& prompter);

// Every shared dataset and table file of the company closed and the data
// path cleared: nothing of the company is in use afterwards.
void CloseCompanyFiles(CompanySession& session);

// ---------------------------------------------------------------------------
// What the main window needs of the open company

// Values of the open company's ACCOUNT row that the main window shows.
struct CompanyAccount {
    std::string coName;    // CONAME
    std::string empRegNo;  // EMPREGNO
    std::string useSepa;   // USE_SEPA ("Y" for SEPA payment files)
    int payInter = 0;      // PAYINTER
    std::string version;   // VERSION, trimmed
};

// CONAME, EMPREGNO, USE_SEPA, PAYINTER and VERSION of the open company's
// ACCOUNT row; nullopt when none is open or the row cannot be read.
std::optional<CompanyAccount> ReadOpenCompanyAccount(CompanySession& session);

// After File > Restore into the company open in the main window, whatever
// its outcome: true when the company must not stay open, because its
// tables as they now are need the structure update (StructureUpdateDue:
// an older data version, or tables of an earlier build restored under
// this one) or cannot be read.  The main window then closes it, and its
// next opening brings it up to date after a safety backup; work done on
// it meanwhile would go into tables that lack fields.  False when no
// company is open.
bool RestoredCompanyMustClose(CompanySession& session);

// ---------------------------------------------------------------------------
// Support data fixes

// Sets each employee's SubDets from the confirmed submission lines: true
// when a confirmed line of the employee's works number went without a
// PPSN and no later confirmed line with a PPSN followed.  Returns the
// number of employees changed.  All in one action: every employee or none.
int InitSubmitDetails(CompanySession& session);
// Gives every row of WEEKLY, PAYMENT, GROSS, PAYDED, PRSLINES, PRSLHOLD and
// OLDEMPP45 with a blank PayNdx the main sheet "01".  Returns the number
// of rows changed.  All in one action: every table or none.
int InitMultiPay(CompanySession& session);

}  // namespace tv
