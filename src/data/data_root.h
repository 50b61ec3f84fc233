#pragma once
// Where the program keeps its data.  The year folder "2025" with its
// company folders and the working folders "Import", "Backups" and "Output"
// lives under the data root:
//   $TALLYVANE_HOME when it is set (a relative value counts from the
//   folder the program was started in),
//   else $XDG_DATA_HOME/tallyvane-payroll when XDG_DATA_HOME is an
//   absolute path (a relative one is ignored, as the XDG rules say),
//   else ~/.local/share/tallyvane-payroll.
// Every path returned is absolute and lexically normal, without a trailing
// separator.  The process's current directory is never changed.

#include <filesystem>
#include <string>
#include <string_view>

namespace tv {

// The resolution rule itself, over the values of TALLYVANE_HOME,
// XDG_DATA_HOME and HOME (nullptr when unset); `currentDir` anchors a
// relative TALLYVANE_HOME.
std::filesystem::path ResolveDataRoot(const char* tallyvaneHome, const char* xdgDataHome,
                                      const char* home, const std::filesystem::path& currentDir);

// The data root of this process, from its environment.
std::filesystem::path DataRoot();
// DataRoot() / "2025".
std::filesystem::path YearFolder();
// The year folder a company's folder lies in ("/data/2025" for
// "/data/2025/001/" with or without its trailing separator): the folder
// whose "Output" and "CSO" take the files a clerk looks for, never the
// company's own folder.
std::filesystem::path YearFolderOf(const std::filesystem::path& companyFolder);
// The working folders below the year folder, in the order they are made.
inline constexpr std::string_view kWorkingFolderNames[] = {"Import", "Backups", "Output"};
// Why no new file can be made in `folder` now ("" when one can): the
// system's reason, such as "Permission denied" or "Read-only file
// system".  A trial file is made and removed again; nothing else changes.
std::string FolderWriteProblem(const std::filesystem::path& folder);
// The message for a folder the program must write to but cannot: names the
// folder and the reason, and says what to do.
std::string NoWriteAccessText(const std::filesystem::path& folder, std::string_view reason);

// Creates the year folder and its working folders where they are missing.
// Returns false when any of them could not be made (the caller may ignore
// it: nothing is lost, the folder is simply missing).
bool CreateWorkingFolders(const std::filesystem::path& yearFolder);

}  // namespace tv
