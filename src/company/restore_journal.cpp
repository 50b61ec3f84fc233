#include "company/restore_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <system_error>

#include "company/backup.h"
#include "company/company_backup_services.h"
#include "data/table_update.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "platform/values/text.h"
#include "platform/zip_archive.h"

namespace fs = std::filesystem;

namespace tv {

namespace {

// A name the journal moves: a table file, or the values a copy's
// structure update cut and nobody has been told of yet.
bool IsMovableFileName(std::string_view name) {
    return IsPlainTableFileName(name) || SameNameIgnoringCase(name, kUntoldValuesFileName);
}

constexpr std::string_view kSection = "Restore";
constexpr std::string_view kFilesSection = "Files";

void Step(const RestoreStepHook& step) {
    if (step) step();
}

void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

fs::path JournalPath(const fs::path& company) {
    return FileIgnoringCase(company, kRestoreJournalName);
}

void WriteJournal(const fs::path& company, const RestoreJournal& j) {
    IniFile ini(JournalPath(company));
    ini.eraseSection(kSection);
    ini.eraseSection(kFilesSection);
    ini.writeString(kSection, "Archive", j.archive);
    ini.writeString(kSection, "Company", j.companyName);
    ini.writeString(kSection, "Staging", j.staging);
    ini.writeString(kSection, "Aside", j.aside);
    ini.writeString(kSection, "State", j.complete ? "complete" : "moving");
    ini.writeInteger(kFilesSection, "Count", static_cast<int>(j.files.size()));
    for (std::size_t i = 0; i < j.files.size(); ++i) {
        const RestoreMoveFile& f = j.files[i];
        ini.writeString(kFilesSection, std::to_string(i + 1),
                        f.staged + "|" + f.target + "|" + (f.replaces ? "1" : "0"));
    }
    ini.save();
}

void RemoveJournal(const fs::path& company) {
    if (const auto journal = FindFileIgnoringCase(company, kRestoreJournalName)) {
        std::error_code ec;
        fs::remove(*journal, ec);
        if (ec)
            throw std::runtime_error("The restore journal " + journal->string() +
                                     " cannot be removed: " + ec.message());
    }
    SyncFolder(company);
}

// "Temp/Restore_abc": a folder of the company's "Temp" with one of our
// prefixes, never anything else.
bool IsWorkingFolderName(std::string_view rel, std::string_view prefix) {
    const fs::path p(rel);
    const std::string name = p.filename().string();
    return p.parent_path() == "Temp" && name.starts_with(prefix) &&
           name.find("..") == std::string::npos;
}

void RemoveTree(const fs::path& p) {
    std::error_code ec;
    fs::remove_all(p, ec);
    if (ec) throw std::runtime_error("Cannot remove " + p.string() + ": " + ec.message());
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

void Rename(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec)
        throw std::runtime_error("Cannot move " + from.string() + " to " + to.string() + ": " +
                                 ec.message());
}

void RemoveFile(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
    if (ec) throw std::runtime_error("Cannot remove " + p.string() + ": " + ec.message());
}

// Puts every original back and removes every restored file: the company
// as it was before the move.  Each step can be repeated.
void Undo(const fs::path& company, const RestoreJournal& j, const RestoreStepHook& step) {
    const fs::path staging = company / j.staging;
    const fs::path aside = company / j.aside;
    for (auto it = j.files.rbegin(); it != j.files.rend(); ++it) {
        const fs::path target = company / it->target;
        if (it->replaces) {
            const fs::path kept = aside / it->target;
            if (!Exists(kept)) continue;  // the original never left
            if (Exists(target)) {
                Step(step);
                RemoveFile(target);  // the restored copy
            }
            Step(step);
            Rename(kept, target);
        } else if (!it->staged.empty() && Exists(target) && !Exists(staging / it->staged)) {
            Step(step);
            RemoveFile(target);
        }
    }
    SyncFolder(company);
}

// Removes the working folders the restore left and the options file when
// the restored data is in place.
void RemoveWorkingFolders(const fs::path& company, const RestoreJournal& j,
                          const RestoreStepHook& step) {
    for (const std::string& rel : {j.aside, j.staging}) {
        if (!Exists(company / rel)) continue;
        Step(step);
        RemoveTree(company / rel);
    }
}

void DeleteOptions(const fs::path& company) {
    if (const auto options = FindFileIgnoringCase(company, "OptSettings.ini")) RemoveFile(*options);
}

// Staging folders of restores that never reached their move, and empty
// set-aside folders: nothing in them is needed.  A set-aside folder that
// holds files is kept (it may hold the only copy of something).
std::vector<fs::path> LeftoverFolders(const fs::path& company) {
    const fs::path temp = company / "Temp";
    std::error_code ec;
    std::vector<fs::path> leftovers;
    for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        if (!it->is_directory(e2) || it->is_symlink(e2)) continue;
        const std::string name = it->path().filename().string();
        if (name.starts_with(kRestoreStagingPrefix) ||
            (name.starts_with(kRestoreAsidePrefix) && fs::is_empty(it->path(), e2)))
            leftovers.push_back(it->path());
    }
    return leftovers;
}

void RemoveLeftoverFolders(const fs::path& company, const RestoreStepHook& step) {
    for (const fs::path& p : LeftoverFolders(company)) {
        Step(step);
        RemoveTree(p);
    }
}

// A journal is written to a hidden temporary file (".TVYRestore.jnl.tmp"
// and digits) that is then renamed over the journal: one a process killed
// before the rename left behind holds nothing the journal does not.
std::vector<fs::path> LeftoverJournalTemps(const fs::path& company) {
    const std::string prefix = UpperAscii("." + std::string(kRestoreJournalName) + ".tmp");
    std::vector<fs::path> temps;
    std::error_code ec;
    for (fs::directory_iterator it(company, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        if (!it->is_regular_file(e2) || it->is_symlink(e2)) continue;
        if (UpperAscii(it->path().filename().string()).starts_with(prefix))
            temps.push_back(it->path());
    }
    return temps;
}

void RemoveLeftoverJournalTemps(const fs::path& company, const RestoreStepHook& step) {
    for (const fs::path& p : LeftoverJournalTemps(company)) {
        Step(step);
        std::error_code ec;
        fs::remove(p, ec);
    }
}

}  // namespace

void MoveRestoredFilesIntoPlace(const fs::path& company, const fs::path& staging,
                                const std::vector<std::string>& names,
                                const std::vector<std::string>& dropped, const std::string& archive,
                                const std::string& companyName,
                                const std::function<void()>& afterComplete,
                                const RestoreStepHook& step) {
    RestoreJournal j;
    j.archive = archive;
    j.companyName = companyName;
    j.staging = staging.lexically_relative(company).string();
    // An empty set-aside folder left by a process killed before the journal
    // was written is removed as a leftover.
    Step(step);
    const fs::path aside = CreateStagingFolder(company / "Temp", kRestoreAsidePrefix);
    j.aside = aside.lexically_relative(company).string();
    for (const std::string& name : names) {
        const std::optional<fs::path> existing = FindFileIgnoringCase(company, name);
        // A file already there keeps its own spelling of the name.
        j.files.push_back(
            {name, existing ? existing->filename().string() : name, existing.has_value()});
    }
    for (const std::string& name : dropped)
        if (const std::optional<fs::path> existing = FindFileIgnoringCase(company, name))
            j.files.push_back({"", existing->filename().string(), true});

    Step(step);
    try {
        WriteJournal(company, j);
    } catch (...) {
        std::error_code ec;
        fs::remove(aside, ec);
        throw;
    }
    try {
        for (const RestoreMoveFile& f : j.files) {
            if (f.replaces) {
                Step(step);
                Rename(company / f.target, aside / f.target);
            }
            if (f.staged.empty()) continue;  // only removed
            Step(step);
            Rename(staging / f.staged, company / f.target);
        }
        SyncFolder(company);
    } catch (...) {
        try {
            Undo(company, j, {});
            RemoveTree(aside);
            RemoveJournal(company);
        } catch (...) {
            // The journal stays: the next opening finishes the undo.
        }
        throw;
    }

    j.complete = true;
    Step(step);
    WriteJournal(company, j);
    // The table engine's journal belongs to the tables that were replaced:
    // it must never be replayed over the restored ones.
    DiscardEngineJournal(company);
    if (afterComplete) {
        Step(step);
        afterComplete();
    }
    RemoveWorkingFolders(company, j, step);
    Step(step);
    RemoveJournal(company);
}

bool RestoreNeedsRecovery(const fs::path& company) {
    return FindFileIgnoringCase(company, kRestoreJournalName).has_value() ||
           !LeftoverFolders(company).empty() || !LeftoverJournalTemps(company).empty();
}

std::optional<RestoreJournal> ReadRestoreJournal(const fs::path& company) {
    const auto path = FindFileIgnoringCase(company, kRestoreJournalName);
    if (!path) return std::nullopt;
    const IniFile ini(*path);
    auto bad = [&](const std::string& why) {
        return std::runtime_error("The restore journal " + path->string() +
                                  " cannot be used: " + why);
    };
    RestoreJournal j;
    j.archive = ini.readString(kSection, "Archive");
    j.companyName = ini.readString(kSection, "Company");
    j.staging = ini.readString(kSection, "Staging");
    j.aside = ini.readString(kSection, "Aside");
    const std::string state = ini.readString(kSection, "State");
    if (state != "complete" && state != "moving") throw bad("it has no state");
    j.complete = state == "complete";
    if (!IsWorkingFolderName(j.staging, kRestoreStagingPrefix) ||
        !IsWorkingFolderName(j.aside, kRestoreAsidePrefix))
        throw bad("its working folders are not the restore's");
    const int count = ini.readInteger(kFilesSection, "Count", -1);
    if (count < 0) throw bad("it lists no files");
    for (int i = 1; i <= count; ++i) {
        const std::string line = ini.readString(kFilesSection, std::to_string(i));
        const auto a = line.find('|');
        const auto b = a == std::string::npos ? a : line.find('|', a + 1);
        if (b == std::string::npos) throw bad("file " + std::to_string(i) + " is damaged");
        RestoreMoveFile f{line.substr(0, a), line.substr(a + 1, b - a - 1),
                          line.substr(b + 1) == "1"};
        if ((!f.staged.empty() && !IsMovableFileName(f.staged)) || !IsMovableFileName(f.target))
            throw bad("\"" + line + "\" is not a table file");
        j.files.push_back(std::move(f));
    }
    return j;
}

RestoreRecoveryResult RecoverRestore(const fs::path& company, const RestoreStepHook& step) {
    RestoreRecoveryResult result;
    const std::optional<RestoreJournal> j = ReadRestoreJournal(company);
    if (j) {
        result.archive = j->archive;
        result.companyName = j->companyName;
        if (j->complete) {
            // Every restored file is in place: what the restore had left to
            // do is done now.  The table engine's journal belongs to the
            // tables that were replaced.
            Step(step);
            DeleteOptions(company);
            DiscardEngineJournal(company);
            RemoveWorkingFolders(company, *j, step);
            result.outcome = RestoreRecovery::Completed;
        } else {
            Undo(company, *j, step);
            RemoveWorkingFolders(company, *j, step);
            result.outcome = RestoreRecovery::RolledBack;
        }
        Step(step);
        RemoveJournal(company);
    }
    RemoveLeftoverFolders(company, step);
    RemoveLeftoverJournalTemps(company, step);
    return result;
}

std::string RestoreRecoveryMessage(const RestoreRecoveryResult& r, std::string_view companyNo) {
    const std::string archive = fs::path(r.archive).filename().string();
    switch (r.outcome) {
        case RestoreRecovery::Nothing:
            return {};
        case RestoreRecovery::RolledBack:
            return "The restore of company " + std::string(companyNo) + " from " + archive +
                   " was interrupted before all its files were in place.\r\n\r\n"
                   "The company's files have been put back as they were before the restore; "
                   "nothing of the backup was kept.\r\n\r\n"
                   "Run Restore again if you still want the data of the backup.";
        case RestoreRecovery::Completed:
            return "The restore of company " + std::string(companyNo) + " from " + archive +
                   " was interrupted after all its files were in place.\r\n\r\n"
                   "The restore has now been completed: the company holds the data of the "
                   "backup.";
    }
    return {};
}

}  // namespace tv
