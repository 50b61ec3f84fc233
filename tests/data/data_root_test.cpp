// Where the data lives: the data-root rule and the working folders.
#include "data/data_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "common/test_support.h"

namespace tv {
namespace {

TEST(DataRoot, ResolutionRule) {
    struct Case {
        const char* tallyvaneHome;
        const char* xdgDataHome;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/srv/payroll", "/home/u/.data", "/home/u", "/srv/payroll"},
        {"/srv/payroll/", nullptr, "/home/u", "/srv/payroll"},
        {"/srv/./x/../payroll", nullptr, "/home/u", "/srv/payroll"},
        {"payroll", nullptr, "/home/u", "/work/start/payroll"},  // relative: from the start folder
        {"", "/home/u/.data", "/home/u", "/home/u/.data/tallyvane-payroll"},
        {nullptr, "/home/u/.data/", "/home/u", "/home/u/.data/tallyvane-payroll"},
        {nullptr, "relative/data", "/home/u", "/home/u/.local/share/tallyvane-payroll"},
        {nullptr, "", "/home/u", "/home/u/.local/share/tallyvane-payroll"},
        {nullptr, nullptr, "/home/u/", "/home/u/.local/share/tallyvane-payroll"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveDataRoot(c.tallyvaneHome, c.xdgDataHome, c.home, "/work/start"),
                  std::filesystem::path(c.expected))
            << (c.tallyvaneHome ? c.tallyvaneHome : "(unset)") << " | "
            << (c.xdgDataHome ? c.xdgDataHome : "(unset)");
    }
    // Without HOME the user database still gives an absolute folder.
    EXPECT_TRUE(ResolveDataRoot(nullptr, nullptr, nullptr, "/").is_absolute());
}

TEST(DataRoot, YearFolderFollowsTheEnvironment) {
    tvtest::TempDir dir;
    tvtest::ScopedEnv home("TALLYVANE_HOME", dir.path().string());
    EXPECT_EQ(YearFolder(), dir.path() / "2025");
}

TEST(DataRoot, WorkingFoldersAreCreatedWhenMissing) {
    tvtest::TempDir dir;
    const auto year = dir / "2025";
    ASSERT_TRUE(CreateWorkingFolders(year));
    for (const char* name : {"Import", "Backups", "Output"})
        EXPECT_TRUE(std::filesystem::is_directory(year / name)) << name;

    // Existing folders and their contents are left alone.
    std::ofstream(year / "Output" / "keep.txt") << "x";
    EXPECT_TRUE(CreateWorkingFolders(year));
    EXPECT_TRUE(std::filesystem::exists(year / "Output" / "keep.txt"));

    // A file where a folder should be is reported, and nothing is replaced.
    const auto blocked = dir / "blocked";
    std::filesystem::create_directories(blocked);
    std::ofstream(blocked / "Backups") << "not a folder";
    EXPECT_FALSE(CreateWorkingFolders(blocked));
    EXPECT_TRUE(std::filesystem::is_regular_file(blocked / "Backups"));
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "Import"));
}

}  // namespace
}  // namespace tv
