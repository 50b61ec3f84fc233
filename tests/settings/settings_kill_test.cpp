// The program killed (SIGKILL) while the settings store a PRSA provider
// saved in its dialog and then a scheme added to it: reopened, each is on
// file together with its audit row, or neither is.  The kill falls at a
// stage of a commit that a fixed seed chooses; the storing program is this
// test binary itself, run on its disabled child test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>

#include "common/child_process.h"
#include "common/company_fixture.h"
#include "platform/prompts.h"
#include "settings/settings_controller.h"

namespace {

using tv::xbase::Cursor;

long g_killAt = 0;
long g_stages = 0;

void CountStage(int) {
    ++g_stages;
    if (g_killAt > 0 && g_stages == g_killAt) raise(SIGKILL);
}

void StoreProviderAndScheme(const std::filesystem::path& folder) {
    tv::ScriptedPrompter prompter;  // nothing is asked
    tv::ScopedPrompter scope(prompter);
    tv::SettingsController s(tvtest::Session().PayrollData(), folder / "year", false,
                             tvtest::Session().Switches(), prompter);
    s.load();
    ASSERT_EQ(s.storeProvider(-1, {"IR01", "Eire Pensions"}), 0);
    ASSERT_TRUE(s.addScheme("IR01", "PR0001"));
}

// Providers, schemes, provider audit rows, scheme audit rows.
std::array<int, 4> OnFile(tv::xbase::Database& db) {
    std::array<int, 4> n{};
    for (const auto& [table, at] : {std::pair("PRSAPROV", 0), std::pair("PRSASCHEM", 1)}) {
        Cursor c = db.cursor(table);
        for (bool ok = c.first(); ok && !c.eof(); ok = c.next()) ++n[static_cast<std::size_t>(at)];
    }
    Cursor log = db.cursor("TRANSLOG");
    for (bool ok = log.first(); ok && !log.eof(); ok = log.next()) {
        n[2] += log.getString("AUDDET1") == "Add PRSA Provider";
        n[3] += log.getString("AUDDET1") == "Add PRSA Scheme";
    }
    return n;
}

TEST(SettingsKill, DISABLED_Child) {
    const char* folder = std::getenv("TV_SETTINGS_KILL_FOLDER");
    if (!folder) GTEST_SKIP() << "run by SettingsKill.EachChangeWithItsAuditRowOrNeither only";
    tvtest::Session().Data().SetDataPath(folder);
    g_killAt = std::atol(std::getenv("TV_SETTINGS_KILL_AT"));
    tv::xbase::detail::g_commitStageHook = CountStage;
    StoreProviderAndScheme(folder);
    tv::xbase::detail::g_commitStageHook = nullptr;
    tvtest::Session().Data().CloseDatasets();
    tvtest::Session().Data().CloseFiles();
    tvtest::Session().Data().SetDataPath({});
}

TEST(SettingsKill, EachChangeWithItsAuditRowOrNeither) {
    tvtest::TempDir dir;
    const auto prepared = dir.path() / "prepared";
    {
        tvtest::CompanyFixture company;
        company.addAccountRow();
        company.db().closeAll();
        std::filesystem::copy(company.path(), prepared, std::filesystem::copy_options::recursive);
    }
    // How many commit stages the whole run passes.
    const auto reference = dir.path() / "reference";
    std::filesystem::copy(prepared, reference, std::filesystem::copy_options::recursive);
    tvtest::Session().Data().SetDataPath(reference);
    tv::xbase::detail::g_commitStageHook = CountStage;
    StoreProviderAndScheme(reference);
    tv::xbase::detail::g_commitStageHook = nullptr;
    const long stages = g_stages;
    ASSERT_GE(stages, 2);
    ASSERT_EQ(OnFile(tvtest::Session().PayrollData()), (std::array<int, 4>{1, 1, 1, 1}));

    // The states a kill may leave: nothing, the provider, or both.
    const std::set<std::array<int, 4>> whole = {{0, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 1}};
    std::set<std::array<int, 4>> seen;
    for (int seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(static_cast<unsigned>(seed));
        const long killAt = std::uniform_int_distribution<long>(1, stages)(random);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", killed at commit stage " +
                     std::to_string(killAt) + " of " + std::to_string(stages));
        const auto company = dir.path() / ("run" + std::to_string(seed));
        std::filesystem::copy(prepared, company, std::filesystem::copy_options::recursive);
        const int child = tvtest::StartThisTestAsChild(
            "SettingsKill.DISABLED_Child", {{"TV_SETTINGS_KILL_FOLDER", company},
                                            {"TV_SETTINGS_KILL_AT", std::to_string(killAt)}});
        ASSERT_GT(child, 0);
        ASSERT_TRUE(tvtest::WaitForKilledChild(child)) << "the child was not killed";

        tvtest::Session().Data().SetDataPath(company);
        const std::array<int, 4> now = OnFile(tvtest::Session().PayrollData());
        EXPECT_TRUE(whole.count(now)) << "providers " << now[0] << ", schemes " << now[1]
                                      << ", their audit rows " << now[2] << " and " << now[3];
        seen.insert(now);
    }
    EXPECT_GT(seen.size(), 1u) << "the kills fall at different stages";
    tvtest::Session().Data().CloseDatasets();
    tvtest::Session().Data().CloseFiles();
    tvtest::Session().Data().SetDataPath({});
}

}  // namespace
