// The program killed (SIGKILL) while the chooser's Delete removes a
// company: afterwards the company is either whole (its files as they
// were, listed by name, and it opens) or gone (its number is free), never
// a folder with some of its tables; and the next start leaves nothing of
// the deletion behind in the year folder.
//
// The killed program is this test binary itself, run on its disabled child
// test; it kills itself before the step of the removal a fixed seed
// chooses, so every run is repeatable and bounded in time.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <set>

#include "common/child_process.h"
#include "common/company_open_fixture.h"
#include "company/first_start.h"
#include "platform/folder_tree.h"

namespace tv {
namespace {

constexpr int kCompanyNo = 2;
constexpr std::string_view kCompanyName = "Kill Bakery";

long g_deleteKillAt = 0;
long g_deleteSteps = 0;

void CountStep() {
    ++g_deleteSteps;
    if (g_deleteKillAt > 0 && g_deleteSteps == g_deleteKillAt) std::raise(SIGKILL);
}

TEST(DeleteKill, DISABLED_Child) {
    const char* killAt = std::getenv("TV_DELETE_KILL_AT");
    if (!killAt) GTEST_SKIP() << "run by the DeleteKillTest tests only";
    g_deleteKillAt = std::atol(killAt);
    ScriptedPrompter script([](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); });
    script.answer(PromptButton::Yes).answer(PromptButton::Ok);  // "Delete ...?", "Company Deleted"
    ScopedPrompter installed(script);
    CompanyOpenHooks hooks;
    hooks.askPassword = [](int, std::string_view, std::string_view) { return true; };
    hooks.confirmDelete = [](std::string_view) { return true; };
    detail::g_folderTreeStepHook = CountStep;
    const DeleteOutcome outcome =
        DeleteCompany(tvtest::Session(), kCompanyNo, kCompanyName, hooks, CurrentPrompter());
    detail::g_folderTreeStepHook = nullptr;
    std::printf("steps %ld\n", g_deleteSteps);
    std::fflush(stdout);
    EXPECT_EQ(outcome, DeleteOutcome::Deleted);
    EXPECT_EQ(script.shownTexts().back(), "Company Deleted");
}

using tvtest::ChildEnd;

// Deletes the company in the child, killed before step `killAt` (0:
// never), and waits for it (at most a minute).
ChildEnd RunChild(long killAt, const fs::path& out) {
    tvtest::ScopedEnv at("TV_DELETE_KILL_AT", std::to_string(killAt));
    return tvtest::RunChildProgram({tvtest::ThisTestProgram(), "--gtest_also_run_disabled_tests",
                                    "--gtest_filter=DeleteKill.DISABLED_Child"},
                                   out);
}

// Every file below `folder` (relative names) with its bytes; the lock
// file, which taking the lock makes, left out.
std::map<std::string, std::string> FilesBelow(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file() && e.path().filename() != kCompanyLockFileName)
            files[fs::relative(e.path(), folder).string()] = tvtest::ReadBytes(e.path());
    return files;
}

std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

class DeleteKillTest : public CompanyOpenTest {
protected:
    void SetUp() override {
        CompanyOpenTest::SetUp();
        ASSERT_TRUE(EnsureYearFolder(YearFolder()).ok());
        company = CompanyFolder(kCompanyNo);
        BuildCompany(company, {.name = std::string(kCompanyName)});
        BuildCompany(CompanyFolder(3), {.name = "Neighbour Ltd"});
        fs::create_directories(company / "Temp");
        std::ofstream(company / "Temp" / "work.txt") << "x";
        pristine = home_ / "pristine";
        fs::copy(company, pristine, fs::copy_options::recursive);
        files = FilesBelow(company);
        ASSERT_GT(files.size(), 60u);
        yearEntries = Entries(YearFolder());
    }

    void PutBack() {
        std::error_code ec;
        fs::remove_all(company, ec);
        fs::copy(pristine, company, fs::copy_options::recursive);
    }

    fs::path company, pristine;
    std::map<std::string, std::string> files;
    std::set<std::string> yearEntries;
};

TEST_F(DeleteKillTest, AKilledDeleteLeavesTheCompanyWholeOrGoneAndTheNextStartClearsTheRest) {
    const ChildEnd full = RunChild(0, home_ / "count.txt");
    ASSERT_EQ(full.exitCode, 0) << full.output;
    const std::size_t at = full.output.find("steps ");
    ASSERT_NE(at, std::string::npos) << full.output;
    long steps = 0;
    ASSERT_EQ(std::sscanf(full.output.c_str() + at, "steps %ld", &steps), 1) << full.output;
    ASSERT_GT(steps, static_cast<long>(files.size()));
    EXPECT_FALSE(fs::exists(company));

    // The first steps and the last, every time, and points drawn with
    // fixed seeds.
    std::vector<long> killPoints = {1, 2, 3, steps - 1, steps};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        killPoints.push_back(std::uniform_int_distribution<long>(1, steps)(random));
    }
    const auto deadline = std::chrono::steady_clock::now() + tvtest::kKillRunsDeadline;
    int whole = 0, gone = 0;
    for (const long killAt : killPoints) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the kill runs took too long";
        SCOPED_TRACE("killed before step " + std::to_string(killAt) + " of " +
                     std::to_string(steps));
        PutBack();
        const ChildEnd end = RunChild(killAt, home_ / "child.txt");
        ASSERT_TRUE(end.killed) << "exit " << end.exitCode << " " << end.output;

        const std::string listed = ReadCompanyName(tvtest::Session(), company);
        if (fs::exists(company)) {
            ++whole;
            EXPECT_EQ(listed, kCompanyName);
            EXPECT_TRUE(FilesBelow(company) == files) << "the company lost files";
        } else {
            ++gone;
            EXPECT_EQ(listed, kCompanyNotInUse);
        }

        // The next start.
        ASSERT_TRUE(EnsureYearFolder(YearFolder()).ok());
        std::set<std::string> expected = yearEntries;
        if (!fs::exists(company)) expected.erase(CompanyNumberText(kCompanyNo));
        EXPECT_EQ(Entries(YearFolder()), expected);
        EXPECT_EQ(ReadCompanyName(tvtest::Session(), CompanyFolder(3)), "Neighbour Ltd");
        if (fs::exists(company)) {
            // Whole: it opens, every table with it.
            ASSERT_EQ(OpenCompany(tvtest::Session(), kCompanyNo, hooks(), tv::CurrentPrompter()),
                      OpenOutcome::Opened)
                << ::testing::PrintToString(script_.shownTexts());
            EndSession();
            RemoveOpenCompanyMarker(company, tv::CurrentPrompter());
        }
    }
    // The seeds reach both sides of the deletion.
    EXPECT_GT(whole, 0);
    EXPECT_GT(gone, 0);
}

}  // namespace
}  // namespace tv
