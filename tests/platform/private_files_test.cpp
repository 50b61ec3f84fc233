// With the program's file-creation mask, the folders and files it makes
// (a data folder, a text file such as the converted-values list, a backup
// archive) are the user's only; what already existed keeps its mode.

#include "platform/private_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "common/test_support.h"
#include "platform/zip_archive.h"

namespace fs = std::filesystem;

namespace {

unsigned ModeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 0777;
}

TEST(PrivateFiles, NewFoldersAndFilesAreTheUsersOnly) {
    tvtest::TempDir dir;
    const mode_t outer = ::umask(022);  // a usual desktop mask
    const fs::path existing = dir.path() / "existing";
    fs::create_directories(existing);
    std::ofstream(existing / "old.txt") << "old";

    const unsigned replaced = tv::KeepNewFilesPrivate();
    EXPECT_EQ(replaced, 022u);
    const fs::path company = dir.path() / "root" / "2025" / "001";
    fs::create_directories(company);
    std::ofstream(company / "ConvertedValues.txt") << "1 EMPLOYEE BASIC 1.005 1.01\n";
    tv::CreateZipArchive(dir.path() / "root" / "backup.zip", company, {"ConvertedValues.txt"});
    std::ofstream(existing / "new.txt") << "new";
    ::umask(outer);

    for (const fs::path& folder : {dir.path() / "root", company}) EXPECT_EQ(ModeOf(folder), 0700u);
    for (const fs::path& file : {company / "ConvertedValues.txt",
                                 dir.path() / "root" / "backup.zip", existing / "new.txt"})
        EXPECT_EQ(ModeOf(file), 0600u) << file;
    EXPECT_EQ(ModeOf(existing), 0755u);
    EXPECT_EQ(ModeOf(existing / "old.txt"), 0644u);
}

}  // namespace
