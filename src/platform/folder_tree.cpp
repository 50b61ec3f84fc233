#include "platform/folder_tree.h"

#include <fcntl.h>

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/prompts.h"
#include "platform/values/text.h"

namespace tv {

namespace detail {
void (*g_folderTreeStepHook)() = nullptr;
}  // namespace detail

namespace {

namespace fs = std::filesystem;

void Step() {
    if (detail::g_folderTreeStepHook) detail::g_folderTreeStepHook();
}

// True when `inner` is `outer` or lies below it (both canonical).
bool isWithin(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty()) continue;  // trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

// Removes everything inside `dir`.  Links are removed as links.  Every
// entry is tried; the first failure is kept in `problem` (when empty).
void removeContents(const fs::path& dir, std::error_code& problem) {
    std::error_code ec;
    // A folder we cannot write to would keep its entries.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow,
                    ec);
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    if (ec && !problem) problem = ec;
    for (const auto& e : entries) {
        const auto st = e.symlink_status(ec);
        if (!ec && fs::is_directory(st)) removeContents(e.path(), problem);
        Step();
        fs::remove(e.path(), ec);
        if (ec && !problem) problem = ec;
    }
}

// Removes `dir` and everything in it; the first failure, if any.
std::error_code removeTree(const fs::path& dir) {
    std::error_code problem;
    removeContents(dir, problem);
    Step();
    std::error_code ec;
    fs::remove(dir, ec);
    if (ec && !problem) problem = ec;
    if (!problem && fs::exists(fs::symlink_status(dir, ec)))
        problem = std::make_error_code(std::errc::directory_not_empty);
    return problem;
}

// The folder as an absolute, normalised path without a trailing separator.
fs::path normalisedFolder(const std::string& folder) {
    fs::path p = fs::path(folder).lexically_normal();
    if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
    return p;
}

// Renames `from` to `to` unless `to` exists; false with EEXIST when it
// does.  A plain rename would put a folder over an empty folder of that
// name.
bool renameNoReplace(const fs::path& from, const fs::path& to, std::error_code& ec) {
    ec.clear();
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) {
        ec.assign(errno, std::generic_category());
        return false;
    }
    // A file system without the flag: the check and the rename are two
    // steps, which is as close as it allows.
    if (fs::exists(fs::symlink_status(to, ec))) {
        ec = std::make_error_code(std::errc::file_exists);
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    ec.assign(errno, std::generic_category());
    return false;
}

// Moves `folder` aside within its parent in one rename; the new path, or
// nullopt with why not.
std::optional<fs::path> moveAside(const fs::path& folder, std::error_code& ec) {
    const std::string base = std::string(kFolderAsidePrefix) + folder.filename().string();
    constexpr int kTries = 1000;
    for (int n = 0; n < kTries; ++n) {
        const fs::path aside =
            folder.parent_path() / (n == 0 ? base : base + "-" + std::to_string(n));
        if (renameNoReplace(folder, aside, ec)) return aside;
        if (ec != std::errc::file_exists && ec != std::errc::directory_not_empty) return {};
    }
    return {};
}

bool isAsideFolder(const fs::path& p) {
    if (!p.filename().string().starts_with(kFolderAsidePrefix)) return false;
    std::error_code ec;
    const auto st = fs::symlink_status(p, ec);
    return !ec && fs::is_directory(st);
}

}  // namespace

bool IsSafeFolderTreeTarget(const std::string& folder) {
    if (IsBlankText(folder)) return false;
    const fs::path p = normalisedFolder(folder);
    if (!p.is_absolute()) return false;
    std::error_code ec;
    // A link is refused rather than followed: removing "through" it would
    // empty a folder elsewhere.
    const auto st = fs::symlink_status(p, ec);
    if (ec || !fs::is_directory(st)) return false;
    const fs::path real = fs::canonical(p, ec);
    if (ec || real == real.root_path()) return false;
    const std::string home = QDir::homePath().toStdString();
    if (!home.empty()) {
        const fs::path realHome = fs::weakly_canonical(fs::path(home), ec);
        if (ec || (realHome != realHome.root_path() && isWithin(realHome, real))) return false;
    }
    return true;
}

FolderRemoval DeleteFolderTree(const std::string& folder, Prompter& prompter,
                               std::string_view goneText) {
    if (!IsSafeFolderTreeTarget(folder)) {
        prompter.warning("Cannot remove directory " + folder);
        return FolderRemoval::Kept;
    }
    const fs::path p = normalisedFolder(folder);
    // Out of its place in one step first: whatever stops the removal
    // later, the folder is never found half emptied where it was.
    Step();
    std::error_code ec;
    const std::optional<fs::path> aside = moveAside(p, ec);
    if (!aside) {
        prompter.warning("Cannot remove directory " + folder + "\r\n\r\n" + ec.message() +
                         ".\r\nNothing in it has been deleted.");
        return FolderRemoval::Kept;
    }
    const std::error_code problem = removeTree(*aside);
    if (!problem) return FolderRemoval::Removed;
    const std::string gone = goneText.empty() ? std::string() : std::string(goneText) + "\r\n\r\n";
    prompter.warning(gone + "Cannot remove directory " + aside->string() + "\r\n\r\n" +
                     problem.message() + ".\r\nIt holds what is left of " + p.string() +
                     ", which is no longer in its place.");
    return FolderRemoval::LeftAside;
}

std::vector<fs::path> FolderTreeLeftovers(const fs::path& parent) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec))
        if (isAsideFolder(it->path())) found.push_back(it->path());
    std::sort(found.begin(), found.end());
    return found;
}

bool RemoveFolderTreeLeftover(const fs::path& aside) {
    if (!aside.is_absolute() || !isAsideFolder(aside)) return false;
    return !removeTree(aside);
}

}  // namespace tv
