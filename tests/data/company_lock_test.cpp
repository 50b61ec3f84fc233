#include "data/company_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/test_session.h"
#include "common/test_support.h"
#include "data/data_module.h"

namespace fs = std::filesystem;

namespace {

// Whether another process can take the lock of `file` (exclusive or
// shared) at this moment.  The child only makes system calls.
bool OtherProcessCanLock(const fs::path& file, bool exclusive) {
    const std::string path = file.string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const bool locked = fd >= 0 && ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0;
        ::_exit(locked ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "";
}

}  // namespace

TEST(CompanyLock, ExclusiveOpenCreatesTheFileAndRefusesEveryOtherOpen) {
    tvtest::TempDir dir;
    const fs::path lockFile = dir.path() / "TVYLock.txt";
    ASSERT_FALSE(fs::exists(lockFile));

    int handle = tv::OpenCompanyLockFile(true, dir.path());
    ASSERT_GE(handle, 0);
    EXPECT_TRUE(fs::exists(lockFile));
    EXPECT_EQ(fs::file_size(lockFile), 0u);

    // A second open in this process and any open of another process fail.
    EXPECT_EQ(tv::OpenCompanyLockFile(true, dir.path()), -1);
    EXPECT_EQ(tv::OpenCompanyLockFile(false, dir.path()), -1);
    EXPECT_FALSE(OtherProcessCanLock(lockFile, true));
    EXPECT_FALSE(OtherProcessCanLock(lockFile, false));

    tv::CloseCompanyLockFile(handle);
    EXPECT_EQ(handle, -1);
    EXPECT_TRUE(fs::exists(lockFile));  // the file stays, the lock goes
    EXPECT_TRUE(OtherProcessCanLock(lockFile, true));
    int again = tv::OpenCompanyLockFile(true, dir.path());
    EXPECT_GE(again, 0);
    tv::CloseCompanyLockFile(again);
}

TEST(CompanyLock, SharedOpensCoexistButKeepAnExclusiveOpenOut) {
    tvtest::TempDir dir;
    int first = tv::OpenCompanyLockFile(false, dir.path());
    int second = tv::OpenCompanyLockFile(false, dir.path());
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_TRUE(OtherProcessCanLock(dir.path() / "TVYLock.txt", false));
    EXPECT_EQ(tv::OpenCompanyLockFile(true, dir.path()), -1);
    EXPECT_FALSE(OtherProcessCanLock(dir.path() / "TVYLock.txt", true));

    tv::CloseCompanyLockFile(first);
    tv::CloseCompanyLockFile(second);
    int exclusive = tv::OpenCompanyLockFile(true, dir.path());
    EXPECT_GE(exclusive, 0);
    tv::CloseCompanyLockFile(exclusive);
}

TEST(CompanyLock, UsesAnExistingLockFileWhateverTheCaseOfItsName) {
    tvtest::TempDir dir;
    Touch(dir.path() / "tvylock.TXT");
    int handle = tv::OpenCompanyLockFile(true, dir.path());
    ASSERT_GE(handle, 0);
    EXPECT_FALSE(fs::exists(dir.path() / "TVYLock.txt"));
    EXPECT_FALSE(OtherProcessCanLock(dir.path() / "tvylock.TXT", false));
    tv::CloseCompanyLockFile(handle);
}

TEST(CompanyLock, FolderThatCannotHoldTheFileGivesInvalidHandle) {
    tvtest::TempDir dir;
    EXPECT_EQ(tv::OpenCompanyLockFile(true, dir.path() / "no-such-folder"), -1);
    EXPECT_EQ(tv::OpenCompanyLockFile(true, fs::path()), -1);
}

TEST(CompanyLock, DataPathAndCompanyNumber) {
    tvtest::TempDir dir;
    tvtest::Session().SetDataPath(dir.path() / "2025" / "012");
    EXPECT_EQ(tvtest::Session().DataPath(), dir.path() / "2025" / "012" / "");
    EXPECT_EQ(tvtest::Session().Data().PayrollData().folder(), tvtest::Session().DataPath());
    EXPECT_EQ(tv::CompanyNumberOfPath(tvtest::Session().DataPath().string()), "012");

    tvtest::Session().SetDataPath({});
    EXPECT_TRUE(tvtest::Session().DataPath().empty());
    EXPECT_EQ(tv::CompanyNumberOfPath(tvtest::Session().DataPath().string()), "");

    struct Case {
        const char* path;
        const char* number;
    };
    const Case cases[] = {
        {"/data/2025/007/", "007"},
        {"C:\\Payroll\\2025\\123\\", "123"},
        {"    ", "    "},  // blank: the four characters as they are
        {"/a/", "/a/"},    // shorter than four: what there is, up to three
    };
    for (const Case& c : cases) EXPECT_EQ(tv::CompanyNumberOfPath(c.path), c.number) << c.path;
}

TEST(CompanyLock, FreeCompanySlotIsTheFirstNumberFromTwoWithoutACompanyFile) {
    tvtest::TempDir dir;
    const fs::path year = dir.path() / "2025";
    for (const char* number : {"002", "003"}) Touch(year / number / "ACCOUNT.DBF");
    Touch(year / "004" / "account.dbf");  // any case of the name counts

    // 001 is missing but never free; 002 to 004 are taken.
    EXPECT_FALSE(tv::HasFreeCompanySlot(year, 4));
    EXPECT_TRUE(tv::HasFreeCompanySlot(year, 5));  // 005 has no folder

    // A folder without its company file is free, even between taken ones.
    Touch(year / "005" / "ACCOUNT.DBF");
    fs::create_directories(year / "003" / "sub");
    fs::remove(year / "003" / "ACCOUNT.DBF");
    EXPECT_TRUE(tv::HasFreeCompanySlot(year, 5));
    EXPECT_FALSE(tv::HasFreeCompanySlot(year, 2));

    const fs::path before = fs::current_path();
    tv::HasFreeCompanySlot(year, 5);
    EXPECT_EQ(fs::current_path(), before);
}

TEST(CompanyLock, NoVirtualStoreOffWindows) {
    EXPECT_FALSE(tv::IsCompanyInVirtualStore("001"));
    EXPECT_EQ(tv::ProgramFolderWithoutDrive(),
              QCoreApplication::applicationDirPath().toStdString());
}
