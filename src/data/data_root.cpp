/*
 * Finds where the program keeps its data and prepares the folders there. DataRoot reads the
 * environment and the current folder and passes them to ResolveDataRoot, which holds the whole
 * rule and can be called with any values; every result it returns goes through Tidy. The other
 * functions derive the year folder, test whether a folder takes new files and create the working
 * folders, and they share no state.
 */
#include "data/data_root.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "rules/edition.h"

namespace tv {

namespace {

// A null pointer and an empty value both count as unset, so the next rule applies.
bool IsSet(const char* value) {
    return value != nullptr && *value != '\0';
}

// Lexically normal, absolute, no trailing separator ("/a/b/" -> "/a/b").
std::filesystem::path Tidy(std::filesystem::path p) {
    p = p.lexically_normal();
    // lexically_normal keeps a trailing separator as an empty filename; this drops it ("/a/b/"
    // becomes "/a/b"), while "/" has no relative path and stays.
    if (p.has_relative_path() && p.filename().empty()) p = p.parent_path();
    return p;
}

std::filesystem::path HomeFolder(const char* home) {
    // A relative HOME counts as unusable, like an unset one; "/" is the last resort.
    if (IsSet(home) && std::filesystem::path(home).is_absolute()) return home;
    // HOME missing or unusable: ask the user database.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && IsSet(pw->pw_dir)) return pw->pw_dir;
    return "/";
}

}  // namespace

std::filesystem::path ResolveDataRoot(const char* tallyvaneHome, const char* xdgDataHome,
                                      const char* home, const std::filesystem::path& currentDir) {
    if (IsSet(tallyvaneHome)) {
        std::filesystem::path p(tallyvaneHome);
        if (p.is_relative()) p = currentDir / p;
        return Tidy(p);
    }
    if (IsSet(xdgDataHome) && std::filesystem::path(xdgDataHome).is_absolute())
        return Tidy(std::filesystem::path(xdgDataHome) / "tallyvane-payroll");
    return Tidy(HomeFolder(home) / ".local" / "share" / "tallyvane-payroll");
}

std::filesystem::path DataRoot() {
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec) cwd = "/";
    return ResolveDataRoot(std::getenv("TALLYVANE_HOME"), std::getenv("XDG_DATA_HOME"),
                           std::getenv("HOME"), cwd);
}

std::filesystem::path YearFolder() {
    return DataRoot() / kYearFolderName;
}

std::filesystem::path YearFolderOf(const std::filesystem::path& companyFolder) {
    std::filesystem::path company = companyFolder;
    while (!company.has_filename() && company.has_relative_path()) company = company.parent_path();
    return company.parent_path();
}

std::string FolderWriteProblem(const std::filesystem::path& folder) {
    // The process ID keeps copies running at once apart; O_EXCL and O_NOFOLLOW make open fail
    // rather than reuse an existing file or link of that name.
    const std::filesystem::path trial = folder / (".tvwrite" + std::to_string(::getpid()));
    const int fd =
        ::open(trial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    ::unlink(trial.c_str());
    return {};
}

std::string NoWriteAccessText(const std::filesystem::path& folder, std::string_view reason) {
    return "There is no write access to the folder " + folder.string() + " (" +
           std::string(reason) +
           ").\r\n\r\nTallyvane Payroll keeps its data there and must be able to write to it.  Ask "
           "whoever manages this computer for write access to the folder, or start the program "
           "with "
           "TALLYVANE_HOME set to a folder of your own.";
}

bool CreateWorkingFolders(const std::filesystem::path& yearFolder) {
    bool ok = true;
    for (std::string_view name : kWorkingFolderNames) {
        std::error_code ec;
        const std::filesystem::path folder = yearFolder / name;
        if (std::filesystem::is_directory(folder, ec)) continue;
        // create_directories also makes a missing year folder, but reports nothing for a folder
        // that already exists, so the folder is checked again afterwards; after a failure the
        // remaining folders are still tried.
        std::filesystem::create_directories(folder, ec);
        if (ec || !std::filesystem::is_directory(folder, ec)) ok = false;
    }
    return ok;
}

}  // namespace tv
