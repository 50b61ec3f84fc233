#pragma once
// The journal that makes a restore's move into place recoverable.
//
// A restore extracts the archive into a staging folder ("Temp/Restore_*")
// and checks it there; only then are the company's files replaced, one
// rename at a time.  Before the first rename the journal "TVYRestore.jnl"
// is written into the company folder (atomically, and flushed): it names
// the archive, the staging folder, the folder the replaced files are set
// aside in ("Temp/Replaced_*") and every file to be moved.  Once every
// file is in place the journal is marked complete; once the set-aside
// originals and the staging folder are gone it is deleted.
//
// A process killed anywhere in between leaves the journal behind.  At the
// next start, and at the next opening of the company, RecoverRestore puts
// the company back whole: an incomplete move is undone (the originals go
// back, the restored files go), a complete one is finished (the originals
// and the options file go).  Every step of both is a rename or a removal
// that can be repeated, so a recovery that is itself interrupted is simply
// run again.
//
// Everything here works on the company folder's files alone; the caller
// holds the company lock and has no table of the company open.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

inline constexpr std::string_view kRestoreJournalName = "TVYRestore.jnl";
// Prefixes of the working folders in the company's "Temp" folder.
inline constexpr std::string_view kRestoreStagingPrefix = "Restore_";
inline constexpr std::string_view kRestoreAsidePrefix = "Replaced_";

// One file of the move: its name in the staging folder ("" for a company
// file that is only removed), its name in the company folder (an existing
// file keeps its own spelling) and whether it replaces a file that was
// there.
struct RestoreMoveFile {
    std::string staged;
    std::string target;
    bool replaces = false;
};

struct RestoreJournal {
    std::string archive;      // the backup file restored (full path)
    std::string companyName;  // the name in the archive's comment
    std::string staging;      // the staging folder, relative to the company folder
    std::string aside;        // the set-aside folder, relative to the company folder
    std::vector<RestoreMoveFile> files;
    bool complete = false;  // every file is in place
};

// Called before every step of the move that changes the disk, so that
// tests can stop the process at any of them.
using RestoreStepHook = std::function<void()>;

// Replaces the company's files by the staged ones (`names`: table files,
// and the untold values a staged structure update cut) and removes
// the company's files `dropped`, as one recoverable step.  `staging` lies
// below `company`.  When a step fails the move is undone
// at once and the error rethrown; when the process dies the journal is
// left for RecoverRestore.  On return every file is in place, the
// originals are gone and so is the journal; `afterComplete` runs once the
// journal says complete, before the originals are removed (the restore
// deletes the options file there).
void MoveRestoredFilesIntoPlace(const std::filesystem::path& company,
                                const std::filesystem::path& staging,
                                const std::vector<std::string>& names,
                                const std::vector<std::string>& dropped, const std::string& archive,
                                const std::string& companyName,
                                const std::function<void()>& afterComplete,
                                const RestoreStepHook& step = {});

// The journal of `company`; nullopt when there is none.  Throws
// std::runtime_error when it exists but cannot be read or makes no sense.
std::optional<RestoreJournal> ReadRestoreJournal(const std::filesystem::path& company);

enum class RestoreRecovery {
    Nothing,     // no interrupted restore
    RolledBack,  // the company's files are as before the restore
    Completed,   // the restore was finished
};

struct RestoreRecoveryResult {
    RestoreRecovery outcome = RestoreRecovery::Nothing;
    std::string archive;      // the backup file of the interrupted restore
    std::string companyName;  // the name in its comment
};

// Finishes or undoes an interrupted restore of `company` and removes what
// it left ("Temp/Restore_*" staging folders, empty "Temp/Replaced_*"
// folders, a journal's temporary file never renamed into place, the
// options file when the restore had completed).  Throws
// std::runtime_error when the journal cannot be read or a step fails; the
// journal then stays for the next attempt.
RestoreRecoveryResult RecoverRestore(const std::filesystem::path& company,
                                     const RestoreStepHook& step = {});

// True when `company` holds a restore journal, its temporary file or a
// working folder a restore left behind: RecoverRestore has something to
// do.
bool RestoreNeedsRecovery(const std::filesystem::path& company);

// What the user is told after a recovery ("" for Nothing).
std::string RestoreRecoveryMessage(const RestoreRecoveryResult& result, std::string_view companyNo);

}  // namespace tv
