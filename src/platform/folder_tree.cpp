#include "platform/folder_tree.h"

#include <QDir>
#include <algorithm>
#include <cfenv>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/prompts.h"
#include "platform/values/text.h"

namespace tv {

namespace {

namespace fs = std::filesystem;

// True when `inner` is `outer` or lies below it (both canonical).
bool isWithin(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty()) continue;  // trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

// Removes everything inside `dir`.  Links are removed as links; failures are
// left to show as the final removal failing.
void removeContents(const fs::path& dir) {
    std::error_code ec;
    // A folder we cannot write to would keep its entries.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow,
                    ec);
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    for (const auto& e : entries) {
        const auto st = e.symlink_status(ec);
        if (!ec && fs::is_directory(st)) removeContents(e.path());
        fs::remove(e.path(), ec);
    }
}

}  // namespace

namespace {

// The folder as an absolute, normalised path without a trailing separator.
fs::path normalisedFolder(const std::string& folder) {
    fs::path p = fs::path(folder).lexically_normal();
    if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
    return p;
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

bool DeleteFolderTree(const std::string& folder, Prompter& prompter) {
    const auto refuse = [&folder, &prompter] {
        prompter.warning("Cannot remove directory " + folder);
        return false;
    };
    if (!IsSafeFolderTreeTarget(folder)) return refuse();
    const fs::path p = normalisedFolder(folder);
    removeContents(p);
    std::error_code ec;
    fs::remove(p, ec);
    if (ec || fs::exists(fs::symlink_status(p, ec))) return refuse();
    return true;
}

}  // namespace tv
