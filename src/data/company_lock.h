#pragma once
// What ties the program to a company folder on disk: the lock file that
// gives one user at a time the use of a company, the data path of the
// company database, the company number taken from it, and the search for a
// free company number below the year folder.
//
// The options file "OptSettings.ini" has its own unit (company_options.h).

#include <filesystem>
#include <string>
#include <string_view>

namespace tv {

// The lock file of a company folder.  Its content is irrelevant: holding
// it open with a lock is the lock.
inline constexpr std::string_view kCompanyLockFileName = "TVYLock.txt";

// The number of company slots: company folders are "001" to "999" below
// the year folder ("001" is the demonstration company).
inline constexpr int kCompanySlotCount = 999;

// Opens the lock file of `folder`, creating it empty when missing (an
// existing file is found whatever the case of its name).  With `exclusive`
// the open takes an exclusive lock that no other open of the file may
// share; otherwise a shared lock that only refuses an exclusive holder.
// The lock belongs to this open of the file: a second process, or a second
// open in this process, is refused.  Returns the file handle, which the
// caller keeps for as long as the company is in use and closes to release
// the lock (CloseCompanyLockFile), or -1 when the file cannot be created
// or opened or the lock is held by another open.  The handle is not
// inherited by programs the process starts.
int OpenCompanyLockFile(bool exclusive, const std::filesystem::path& folder);

// After OpenCompanyLockFile failed: "" when another open holds the lock
// (the company is in use), else why the lock file cannot be made or
// opened at all (no write access to the folder, ...).
std::string CompanyLockFileProblem(const std::filesystem::path& folder);

// True when another open holds the company's lock now (the company is in
// use elsewhere).  A folder without a lock file is not in use; the file is
// never created here.
bool CompanyLockHeldElsewhere(const std::filesystem::path& folder);

// Closes a handle from OpenCompanyLockFile (ignoring -1) and sets it to -1.
void CloseCompanyLockFile(int& handle);

// The company folder number of a data path: of its last four characters
// ("007/"), when they are not blank, the first three ("007"); otherwise
// those (blank) characters.
std::string CompanyNumberOfPath(std::string_view dataPath);

// True when some company number from 2 to `slotCount` has no company yet:
// the first folder "002", "003", ... below the year folder that holds no
// "Account.DBF" (in any case of the name) ends the search.  Number 1, the
// demonstration company, is never free.  The process's current folder is
// not used or changed.
bool HasFreeCompanySlot(const std::filesystem::path& yearFolder, int slotCount = kCompanySlotCount);
// The same below this program's year folder (data_root.h).
bool HasFreeCompanySlot();

// The folder of the program file, without a trailing separator.  Paths
// here have no drive part, so the folder is given whole; empty when the
// program file cannot be found.
std::string ProgramFolderWithoutDrive();

// Whether the operating system has moved the company's data into a
// per-user shadow copy.  Only Windows does that, so always false here;
// company opening keeps the test so that the rule stays in one place.
bool IsCompanyInVirtualStore(std::string_view folder);

}  // namespace tv
