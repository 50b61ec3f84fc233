#include "platform/folder_tree.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/xbase/expression.h"

#if defined(__i386__) || defined(__x86_64__)
#include <fpu_control.h>
#endif

#include "common/test_support.h"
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

    EXPECT_TRUE(tv::DeleteFolderTree(tree.string() + "/", prompter_));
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
        EXPECT_FALSE(tv::DeleteFolderTree(w, prompter_)) << w;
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

}  // namespace
