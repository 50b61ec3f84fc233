#include "data/company_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "data/data_root.h"
#include "platform/file_names.h"
#include "platform/values/number_text.h"
#include "platform/values/text.h"

namespace tv {

int OpenCompanyLockFile(bool exclusive, const std::filesystem::path& folder) {
    if (folder.empty()) return -1;
    const auto path = FileIgnoringCase(folder, kCompanyLockFileName);
    // O_NOFOLLOW: a planted link must not make the program create or lock a
    // file elsewhere.  O_CLOEXEC: a program started from here (mail, help)
    // must not keep the company locked after this process has let go.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    // flock locks belong to the open file description, so they conflict
    // with other processes and with a second open in this process alike.
    int rc;
    do {
        rc = ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string CompanyLockFileProblem(const std::filesystem::path& folder) {
    if (folder.empty()) return "no company folder";
    const auto path = FileIgnoringCase(folder, kCompanyLockFileName);
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    return {};
}

bool CompanyLockHeldElsewhere(const std::filesystem::path& folder) {
    const auto path = FindFileIgnoringCase(folder, kCompanyLockFileName);
    if (!path) return false;
    const int fd = ::open(path->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // A shared lock is refused only while someone holds the exclusive one.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

void CloseCompanyLockFile(int& handle) {
    if (handle >= 0) ::close(handle);
    handle = -1;
}

std::string CompanyNumberOfPath(std::string_view dataPath) {
    const std::string lastFour = RightChars(dataPath, 4);
    if (IsBlankText(lastFour)) return lastFour;
    return LeftChars(lastFour, 3);
}

bool HasFreeCompanySlot(const std::filesystem::path& yearFolder, int slotCount) {
    for (int number = 2; number <= slotCount; ++number) {
        // The engine writes "ACCOUNT.DBF"; older copies may say "Account.DBF".
        const auto account =
            FindFileIgnoringCase(yearFolder / ZeroPadInt(number, 3), "ACCOUNT.DBF");
        if (!account) return true;
    }
    return false;
}

bool HasFreeCompanySlot() {
    return HasFreeCompanySlot(YearFolder());
}

std::string ProgramFolderWithoutDrive() {
    std::error_code ec;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || program.empty()) return {};
    std::filesystem::path folder = program.parent_path().lexically_normal();
    std::string text = folder.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

bool IsCompanyInVirtualStore(std::string_view) {
    return false;
}

}  // namespace tv
