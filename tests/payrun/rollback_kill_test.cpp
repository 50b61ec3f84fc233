// The program killed (SIGKILL) in the middle of rolling back two employees
// one after the other: reopened, the company is found as it was, with the
// first employee rolled back, or with both, never with an employee half
// rolled back.  The kill falls at a stage of a commit (the journal
// complete, one table written) that a fixed seed chooses; the rolling-back
// program is this test binary itself, run on its disabled child test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "common/child_process.h"
#include "payrun/period_processing.h"
#include "payrun/rollback.h"
#include "period_processing_fixture.h"
#include "rollback_snapshot.h"

using namespace tv;

namespace {

long g_rollbackKillAt = 0;
long g_rollbackStages = 0;

void CountStage(int) {
    ++g_rollbackStages;
    if (g_rollbackKillAt > 0 && g_rollbackStages == g_rollbackKillAt) raise(SIGKILL);
}

// Employee 1 back to before week 2, then employee 4 back to before week 1.
void RollBackBoth(xbase::Database& db) {
    ASSERT_TRUE(RollbackEmployeePay(db, 1, 2, "D"));
    ASSERT_TRUE(RollbackEmployeePay(db, 4, 1, "D"));
}

int RollbackAudits(xbase::Database& db) {
    int n = 0;
    auto log = db.cursor("TRANSLOG");
    for (bool ok = log.first(); ok; ok = log.next()) n += log.getString("AudAction") == "RollBack";
    return n;
}

TEST(RollbackKill, DISABLED_Child) {
    const char* folder = std::getenv("TV_ROLLBACK_KILL_FOLDER");
    if (!folder) GTEST_SKIP() << "run by RollbackKill.EveryEmployeeWholeOrUntouched only";
    tvtest::Session().Data().SetDataPath(folder);
    g_rollbackKillAt = std::atol(std::getenv("TV_ROLLBACK_KILL_AT"));
    xbase::detail::g_commitStageHook = CountStage;
    RollBackBoth(tvtest::Session().PayrollData());
    xbase::detail::g_commitStageHook = nullptr;
    tvtest::Session().Data().CloseDatasets();
    tvtest::Session().Data().CloseFiles();
    tvtest::Session().Data().SetDataPath({});
}

TEST(RollbackKill, EveryEmployeeWholeOrUntouched) {
    tvtest::TempDir dir;
    const auto prepared = dir.path() / "prepared";
    {
        tvtest::DemoPayRun demo;
        for (int week = 1; week <= 2; ++week) {
            demo.addSheet(week, 1, "01", {{"Basic Pay", "1", "780"}});
            demo.addSheet(week, 4, "01", {{"Basic Pay", "1", "620"}});
            ASSERT_EQ(ProcessPayPeriod(
                          demo.db(), PayRun{0, week, 1, Date::fromYmd(2025, 1, 3 + 7 * (week - 1))})
                          .processedCount(),
                      2);
        }
        demo.db().closeAll();
        std::filesystem::copy(demo.folder(), prepared, std::filesystem::copy_options::recursive);
    }

    // The three states a kill may leave, and how many commit stages the
    // whole run passes.
    const auto reference = dir.path() / "reference";
    std::filesystem::copy(prepared, reference, std::filesystem::copy_options::recursive);
    tvtest::Session().Data().SetDataPath(reference);
    xbase::Database& db = tvtest::Session().PayrollData();
    std::vector<tvtest::TableSnapshot> states = {tvtest::TakeSnapshot(db, reference)};
    xbase::detail::g_commitStageHook = CountStage;
    ASSERT_TRUE(RollbackEmployeePay(db, 1, 2, "D"));
    states.push_back(tvtest::TakeSnapshot(db, reference));
    ASSERT_TRUE(RollbackEmployeePay(db, 4, 1, "D"));
    states.push_back(tvtest::TakeSnapshot(db, reference));
    xbase::detail::g_commitStageHook = nullptr;
    const long stages = g_rollbackStages;
    ASSERT_GE(stages, 6);
    ASSERT_NE(states[0].at("PAYMENT").rows.size(), states[1].at("PAYMENT").rows.size());
    const int audits[] = {0, 2, 5};

    const int kKills = 24;
    int seen[3] = {0, 0, 0};
    for (int seed = 1; seed <= kKills; ++seed) {
        std::mt19937 random(static_cast<unsigned>(seed));
        const long killAt = std::uniform_int_distribution<long>(1, stages)(random);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", killed at commit stage " +
                     std::to_string(killAt) + " of " + std::to_string(stages));
        const auto company = dir.path() / ("run" + std::to_string(seed));
        std::filesystem::copy(prepared, company, std::filesystem::copy_options::recursive);
        const int child = tvtest::StartThisTestAsChild(
            "RollbackKill.DISABLED_Child", {{"TV_ROLLBACK_KILL_FOLDER", company},
                                            {"TV_ROLLBACK_KILL_AT", std::to_string(killAt)}});
        ASSERT_GT(child, 0);
        ASSERT_TRUE(tvtest::WaitForKilledChild(child)) << "the child was not killed";

        // Reopened: a commit whose journal was complete is finished, any
        // other is gone.
        tvtest::Session().Data().SetDataPath(company);
        xbase::Database& reopened = tvtest::Session().PayrollData();
        const tvtest::TableSnapshot now = tvtest::TakeSnapshot(reopened, company);
        int matched = -1;
        for (int s = 0; s < 3; ++s)
            if (tvtest::SnapshotDifferences(states[static_cast<std::size_t>(s)], now).empty())
                matched = s;
        ASSERT_GE(matched, 0) << "an employee was left half rolled back";
        ++seen[matched];
        EXPECT_EQ(RollbackAudits(reopened), audits[matched]);
    }
    EXPECT_GT(seen[0] + seen[1], 0) << "some kills fall before the last commit is durable";
    EXPECT_GT(seen[1] + seen[2], 0) << "some kills fall after a commit is durable";
    tvtest::Session().Data().CloseDatasets();
    tvtest::Session().Data().CloseFiles();
    tvtest::Session().Data().SetDataPath({});
}

}  // namespace
