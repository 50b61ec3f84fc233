#include "platform/folder_tree.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/xbase/expression.h"

#if defined(__i386__) || defined(__x86_64__)
#include <fpu_control.h>
#endif

#include "common/test_support.h"
#include "common/write_denied.h"
#include "platform/prompts.h"

namespace fs = std::filesystem;

namespace {

class DeleteFolderTreeTest : public ::testing::Test {
protected:
    void SetUp() override { startDir_ = fs::current_path(); }
    void TearDown() override {
        EXPECT_EQ(fs::current_path(), startDir_) << "current folder changed";
    }

    static void touch(const fs::path& p) { std::ofstream(p) << "x"; }

    tvtest::TempDir tmp_;
    tv::ScriptedPrompter prompter_;
    fs::path startDir_;
};

TEST_F(DeleteFolderTreeTest, RemovesTheWholeTreeButNeverFollowsLinks) {
    const fs::path tree = tmp_ / "Temp";
    const fs::path outside = tmp_ / "Keep";
    fs::create_directories(tree / "sub" / "deeper");
    fs::create_directories(outside);
    touch(tree / "a.dbf");
    touch(tree / ".hidden");
    touch(tree / "sub" / "deeper" / "b.fpt");
    touch(outside / "precious.dbf");
    fs::permissions(tree / "a.dbf", fs::perms::owner_read, fs::perm_options::replace);
    fs::create_directory_symlink(outside, tree / "sub" / "linkToKeep");
    fs::create_symlink(outside / "precious.dbf", tree / "fileLink");

    EXPECT_EQ(tv::DeleteFolderTree(tree.string() + "/", prompter_), tv::FolderRemoval::Removed);
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_TRUE(fs::exists(outside / "precious.dbf"));
    EXPECT_TRUE(prompter_.shown().empty());
}

TEST_F(DeleteFolderTreeTest, RefusesWrongTargetsWithTheWarningAndTouchesNothing) {
    // A home folder of the test's own, so that a fault cannot reach a real one.
    const fs::path home = tmp_ / "home" / "user";
    fs::create_directories(home);
    touch(home / "marker");
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", home.c_str(), 1);

    const fs::path file = tmp_ / "file.txt";
    touch(file);
    const fs::path target = tmp_ / "target";
    fs::create_directories(target);
    touch(target / "t");
    fs::create_directory_symlink(target, tmp_ / "linkToTarget");

    const std::string wrong[] = {
        "",
        "relative/folder",
        (tmp_ / "missing").string(),
        file.string(),
        (tmp_ / "linkToTarget").string(),
        home.string(),
        (tmp_ / "home").string(),  // holds the home folder
        (home / "..").string(),
    };
    for (const auto& w : wrong) {
        prompter_.answer(tv::PromptButton::Ok);
        EXPECT_EQ(tv::DeleteFolderTree(w, prompter_), tv::FolderRemoval::Kept) << w;
    }
    setenv("HOME", savedHome.c_str(), 1);

    ASSERT_EQ(prompter_.shown().size(), std::size(wrong));
    EXPECT_EQ(prompter_.shown()[2].text, "Cannot remove directory " + (tmp_ / "missing").string());
    EXPECT_EQ(prompter_.shown()[2].icon, tv::PromptIcon::Warning);
    EXPECT_TRUE(fs::exists(home / "marker"));
    EXPECT_TRUE(fs::exists(target / "t"));
    EXPECT_TRUE(fs::exists(file));
    // The root is refused by the same test, checked without any chance of
    // removing anything.
    EXPECT_FALSE(tv::IsSafeFolderTreeTarget("/"));
    EXPECT_FALSE(tv::IsSafeFolderTreeTarget("/tmp/.."));
    EXPECT_TRUE(tv::IsSafeFolderTreeTarget(target.string()));
}

// The folder leaves its place in one rename before anything in it is
// deleted; an entry that already has the aside name is never replaced
// (a plain rename would put the folder over an empty one).
TEST_F(DeleteFolderTreeTest, MovesTheFolderAsideFirstAndNeverOverAnExistingEntry) {
    const fs::path tree = tmp_ / "002";
    fs::create_directories(tree / "sub");
    touch(tree / "a.dbf");
    touch(tree / "sub" / "b.dbf");
    const fs::path emptyAside = tmp_ / ".removing-002";
    const fs::path fullAside = tmp_ / ".removing-002-1";
    fs::create_directories(emptyAside);
    fs::create_directories(fullAside);
    touch(fullAside / "older");

    // What the parent holds at each step of the removal.
    static std::vector<std::vector<std::string>> recorded;
    static fs::path parent;
    recorded.clear();
    parent = tmp_.path();
    tv::detail::g_folderTreeStepHook = [] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(parent))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        recorded.push_back(names);
    };
    struct Reset {
        ~Reset() { tv::detail::g_folderTreeStepHook = nullptr; }
    } reset;
    EXPECT_EQ(tv::DeleteFolderTree(tree.string(), prompter_), tv::FolderRemoval::Removed);
    EXPECT_TRUE(prompter_.shown().empty());
    // Before the move the folder is whole in its place; from the first
    // deletion on it is no longer there.
    ASSERT_GE(recorded.size(), 4u);
    EXPECT_EQ(recorded[0], (std::vector<std::string>{".removing-002", ".removing-002-1", "002"}));
    for (std::size_t i = 1; i < recorded.size(); ++i)
        EXPECT_EQ(recorded[i],
                  (std::vector<std::string>{".removing-002", ".removing-002-1", ".removing-002-2"}))
            << "step " << i;
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_FALSE(fs::exists(tmp_ / ".removing-002-2"));
    EXPECT_TRUE(fs::is_directory(emptyAside));
    EXPECT_TRUE(fs::exists(fullAside / "older"));
}

// A folder that cannot be moved aside is kept whole, and the user is told
// why; one whose content cannot all be deleted is out of its place and
// its rest is found and cleared afterwards.
TEST_F(DeleteFolderTreeTest, AFailedMoveKeepsEverythingAndALeftoverIsClearedLater) {
    const fs::path parent = tmp_ / "year";
    const fs::path tree = parent / "003";
    fs::create_directories(tree / "held");
    touch(tree / "a.dbf");
    touch(tree / "held" / "b.dbf");
    {
        tvtest::ScopedWriteDenied denied({parent});
        if (!denied.available()) GTEST_SKIP() << "write access cannot be taken away here";
        prompter_.answer(tv::PromptButton::Ok);
        EXPECT_EQ(tv::DeleteFolderTree(tree.string(), prompter_), tv::FolderRemoval::Kept);
    }
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_EQ(prompter_.shown()[0].text, "Cannot remove directory " + tree.string() +
                                             "\r\n\r\nPermission denied.\r\nNothing in it has "
                                             "been deleted.");
    EXPECT_TRUE(fs::exists(tree / "a.dbf"));
    EXPECT_TRUE(fs::exists(tree / "held" / "b.dbf"));
    EXPECT_TRUE(tv::FolderTreeLeftovers(parent).empty());

    // A sub-folder of another owner, whose files this user may not delete.
    if (::chown((tree / "held").c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "the folder's owner cannot be changed here";
    {
        tvtest::ScopedWriteDenied denied({});
        ASSERT_TRUE(denied.available());
        prompter_.answer(tv::PromptButton::Ok);
        EXPECT_EQ(tv::DeleteFolderTree(tree.string(), prompter_), tv::FolderRemoval::LeftAside);
    }
    const fs::path aside = parent / ".removing-003";
    ASSERT_EQ(prompter_.shown().size(), 2u);
    EXPECT_EQ(prompter_.shown()[1].text.rfind(
                  "Cannot remove directory " + aside.string() + "\r\n\r\nPermission denied.", 0),
              0u)
        << prompter_.shown()[1].text;
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_FALSE(fs::exists(aside / "a.dbf"));

    // Only folders of the aside name are leftovers; links and files of the
    // name, and any other folder, are left alone.
    fs::create_directory_symlink(tmp_ / "elsewhere", parent / ".removing-link");
    touch(parent / ".removing-file");
    fs::create_directories(parent / "004");
    EXPECT_EQ(tv::FolderTreeLeftovers(parent), std::vector<fs::path>{aside});
    EXPECT_FALSE(tv::RemoveFolderTreeLeftover(parent / "004"));
    EXPECT_FALSE(tv::RemoveFolderTreeLeftover(parent / ".removing-link"));
    EXPECT_TRUE(tv::RemoveFolderTreeLeftover(aside));
    EXPECT_FALSE(fs::exists(aside));
    EXPECT_TRUE(fs::is_directory(parent / "004"));
    EXPECT_TRUE(fs::is_symlink(parent / ".removing-link"));
    EXPECT_TRUE(prompter_.failures().empty());
}

}  // namespace
