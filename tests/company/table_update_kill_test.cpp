// The program killed (SIGKILL) while opening a company brings its tables
// into the catalogue's structure: at the next opening the update is
// finished or undone whole, no row is lost, every value it had to cut is
// listed once and the user has been told of it, and nothing of the work
// is left in the company folder.
//
// The killed program is this test binary itself, run on its disabled child
// test; it kills itself at the step a fixed seed chooses among the steps
// of the structure update and the commit stages of the table engine, and
// at every step of the update's move into place, so every run is
// repeatable and bounded in time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <sstream>

#include "common/child_process.h"
#include "common/company_open_fixture.h"
#include "common/earlier_build.h"
#include "common/printing_prompter.h"
#include "common/test_support.h"
#include "company/older_payment_settings.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "platform/xbase/database.h"

namespace tv {
namespace {

long g_updateKillAt = 0;
long g_updateStages = 0;
std::vector<long> g_updateSteps;  // the stages that were steps of the update

void CountStage() {
    ++g_updateStages;
    if (g_updateKillAt > 0 && g_updateStages == g_updateKillAt) std::raise(SIGKILL);
}
void CountCommitStage(int) {
    CountStage();
}
void CountUpdateStep() {
    g_updateSteps.push_back(g_updateStages + 1);
    CountStage();
}

TEST(TableUpdateKill, DISABLED_Child) {
    const char* company = std::getenv("TV_UPDATE_KILL_COMPANY");
    if (!company) GTEST_SKIP() << "run by the TableUpdateKillTest tests only";
    g_updateKillAt = std::atol(std::getenv("TV_UPDATE_KILL_AT"));
    tvtest::PrintingPrompter printing;
    ScopedPrompter installed(printing);
    CompanyOpenHooks hooks;
    hooks.askPassword = [](int, std::string_view, std::string_view) { return true; };
    hooks.silentBackup = [](std::string_view no) {
        return SilentCompanyBackup(tvtest::Session(), no, CurrentPrompter());
    };
    xbase::detail::g_commitStageHook = CountCommitStage;
    detail::g_tableUpdateStepHook = CountUpdateStep;
    const OpenOutcome outcome =
        OpenCompany(tvtest::Session(), std::atoi(company), hooks, CurrentPrompter());
    xbase::detail::g_commitStageHook = nullptr;
    detail::g_tableUpdateStepHook = nullptr;
    std::printf("stages %ld\nupdate steps", g_updateStages);
    for (long s : g_updateSteps) std::printf(" %ld", s);
    std::printf("\n");
    std::fflush(stdout);
    CloseCompanyFiles(tvtest::Session());
    tvtest::Session().ReleaseLock();
    EXPECT_EQ(outcome, OpenOutcome::Opened);
}

using tvtest::ChildEnd;

// Opens the company in the child, killed before stage `killAt` (0: never),
// and waits for it (at most a minute).
ChildEnd RunChild(int companyNo, long killAt, const fs::path& out) {
    tvtest::ScopedEnv company("TV_UPDATE_KILL_COMPANY", std::to_string(companyNo));
    tvtest::ScopedEnv at("TV_UPDATE_KILL_AT", std::to_string(killAt));
    return tvtest::RunChildProgram({tvtest::ThisTestProgram(), "--gtest_also_run_disabled_tests",
                                    "--gtest_filter=TableUpdateKill.DISABLED_Child"},
                                   out);
}

using tvtest::CopyFolder;

// What a structure update must never leave behind.
std::vector<std::string> Leftovers(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string n = UpperAscii(e.path().filename().string());
        if (n.ends_with(".BAK") || n.starts_with("TEMPUPD.") ||
            n == UpperAscii(kUntoldValuesFileName))
            found.push_back(e.path().filename().string());
    }
    return found;
}

bool TableMatches(const fs::path& folder, std::string_view table) {
    xbase::Database db(folder, DataModuleEngineSettings());
    const bool same =
        StructureMatchesCatalogue(*FindCatalogueTable(table), db.readStructure(table));
    db.closeAll();
    return same;
}

// Replaces a table of the company by one of an earlier build.
void ReplaceTable(const fs::path& folder, std::string_view table,
                  const std::vector<xbase::FieldDef>& fields) {
    xbase::Database db(folder, DataModuleEngineSettings());
    db.dropTable(table);
    db.createTable(table, fields);
    db.closeAll();
}

// The seeded kill points: every step of the update (where the table files
// move) and a few stages anywhere, drawn with fixed seeds.
std::vector<long> KillPoints(const ChildEnd& full) {
    std::istringstream in(full.output.substr(full.output.find("stages ")));
    std::string word;
    long stages = 0;
    in >> word >> stages >> word >> word;
    std::vector<long> points;
    for (long step = 0; in >> step;) points.push_back(step);
    EXPECT_GT(points.size(), 5u) << full.output;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        points.push_back(std::uniform_int_distribution<long>(1, stages)(random));
    }
    return points;
}

class TableUpdateKillTest : public CompanyOpenTest {
protected:
    void SetUp() override {
        CompanyOpenTest::SetUp();
        company = CompanyFolder(3);
        pristine = home_ / "pristine";
    }

    // Runs the opening killed at each point; after each, opens the company
    // again in this process and hands what it was told to `check`.
    template <typename Check>
    void KillAtEveryPoint(const std::vector<long>& points, Check check) {
        const auto deadline = std::chrono::steady_clock::now() + tvtest::kKillRunsDeadline;
        for (const long killAt : points) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the kill runs took too long";
            SCOPED_TRACE("killed before stage " + std::to_string(killAt));
            CopyFolder(pristine, company);
            const ChildEnd end = RunChild(3, killAt, home_ / "child.txt");
            ASSERT_TRUE(end.killed) << "exit " << end.exitCode << "\n" << end.output;

            ScriptedPrompter told([](const std::string&) {});
            ScopedPrompter installed(told);
            ASSERT_EQ(OpenCompany(tvtest::Session(), 3, hooks(), CurrentPrompter()),
                      OpenOutcome::Opened)
                << ::testing::PrintToString(told.shownTexts());
            EndSession();
            EXPECT_EQ(Leftovers(company), std::vector<std::string>{});
            std::string texts = end.output;
            for (const std::string& t : told.shownTexts()) texts += "\ntold: " + t;
            check(texts);
        }
    }

    fs::path company, pristine;
};

// An employee table of an earlier build with a wider address and a wider
// annual tax credit: the update cuts the address to its 30 letters and
// sets the credit, too large for its new field, to 0.
TEST_F(TableUpdateKillTest, ValuesCutByAKilledUpdateAreListedOnceAndTold) {
    BuildCompany(company, {.name = "Earlier Build Bakery"});
    std::vector<xbase::FieldDef> older = CatalogueFieldDefs(*FindCatalogueTable("EMPLOYEE"));
    for (auto& f : older) {
        if (f.name == "ADDR1") f.length = 60;
        if (f.name == "ATAXCREDIT") f.length = 12;
    }
    ReplaceTable(company, "EMPLOYEE", older);
    const std::string address(55, 'A');
    EditTable(company, "EMPLOYEE", [&](xbase::Cursor& c) {
        for (int no = 1; no <= 3; ++no) {
            c.append();
            c.setInt("EMPNO", no);
            c.setString("LNAME", "Employee " + std::to_string(no));
            c.setString("ADDR1", no == 1 ? address : "Main Street");
            c.setDecimal("ATAXCREDIT", no == 1 ? "123456789.50" : "4000.00");
            c.post();
        }
    });
    CopyFolder(company, pristine);

    const ChildEnd full = RunChild(3, 0, home_ / "count.txt");
    ASSERT_EQ(full.exitCode, 0) << full.output;
    const fs::path list = company / std::string(kConvertedValuesFileName);
    const std::string expectedList = tvtest::ReadBytes(list);
    ASSERT_NE(expectedList.find("\tADDR1\t"), std::string::npos) << expectedList;
    ASSERT_NE(expectedList.find("\tATAXCREDIT\t"), std::string::npos) << expectedList;
    ASSERT_NE(full.output.find("told: 2 values were too long"), std::string::npos) << full.output;

    KillAtEveryPoint(KillPoints(full), [&](const std::string& told) {
        EXPECT_TRUE(TableMatches(company, "EMPLOYEE"));
        std::vector<std::string> rows;
        EditTable(company, "EMPLOYEE", [&](xbase::Cursor& c) {
            for (bool ok = c.first(); ok; ok = c.next())
                rows.push_back(c.getString("ADDR1") + "|" + c.getMoney("ATAXCREDIT").toString());
        });
        EXPECT_EQ(rows, (std::vector<std::string>{address.substr(0, 30) + "|0.00",
                                                  "Main Street|4000.00", "Main Street|4000.00"}));
        EXPECT_EQ(tvtest::ReadBytes(list), expectedList) << "each cut value listed once";
        EXPECT_NE(told.find("told: 2 values were too long"), std::string::npos)
            << "the cut values were never told:\n"
            << told;
    });
}

// An audit trail of an earlier build in a company of this data version:
// however the update is stopped, the next opening keeps every row and
// clears what the update left.
TEST_F(TableUpdateKillTest, AKilledAuditTrailUpdateLeavesNothingBehindAndLosesNoRow) {
    BuildCompany(company, {.name = "Audit Trail Bakery"});
    std::vector<xbase::FieldDef> older = CatalogueFieldDefs(*FindCatalogueTable("TRANSLOG"));
    std::erase_if(older, [](const xbase::FieldDef& f) { return f.name == "GP_TODATE"; });
    ReplaceTable(company, "TRANSLOG", older);
    {
        xbase::Database db(company, DataModuleEngineSettings());
        CompanyAction action(db);
        for (int row = 1; row <= 40; ++row)
            action.audit("Gen", "row " + std::to_string(row), "", "G");
        action.commit();
        db.closeAll();
    }
    CopyFolder(company, pristine);

    const ChildEnd full = RunChild(3, 0, home_ / "count.txt");
    ASSERT_EQ(full.exitCode, 0) << full.output;
    EXPECT_TRUE(TableMatches(company, "TRANSLOG"));

    KillAtEveryPoint(KillPoints(full), [&](const std::string&) {
        EXPECT_TRUE(TableMatches(company, "TRANSLOG"));
        int kept = 0;
        for (const std::string& line : AuditLines(company)) kept += line.starts_with("Gen|row ");
        EXPECT_EQ(kept, 40);
    });
}

// A company the previous build processed (PAYMENT without the exclusion
// order and contract flag each payment was processed under, the audit
// trail without PAYROWS): however its opening is stopped, the next opening
// gives every payment the record processing would have written, whole and
// once, and no longer holds it as due.
TEST_F(TableUpdateKillTest, OlderPaymentsGetTheirSettingsWholeAndOnce) {
    std::vector<std::string> processed;  // "EMPNO WEEKNO EXL_ORD CONTRACT"
    const auto settings = [](xbase::Cursor& c, std::vector<std::string>& out) {
        for (bool ok = c.first(); ok; ok = c.next())
            out.push_back(std::to_string(c.getInt("EMPNO")) + " " +
                          std::to_string(c.getInt("WEEKNO")) + " " + c.getRaw("EXL_ORD") + " " +
                          c.getRaw("CONTRACT"));
    };
    {
        // Employee 1 under an exclusion order, employee 4 a contract worker.
        tvtest::DemoPayRun demo;
        tvtest::InAction([&] {
            auto e1 = demo.employee(1);
            e1.edit();
            e1.setString("EXL_ORD", "Y");
            e1.post();
            auto e4 = demo.employee(4);
            e4.edit();
            e4.setBool("CONTRACT", true);
            e4.post();
        });
        for (int week = 1; week <= 2; ++week) {
            demo.addSheet(week, 1, "01", {{"Basic Pay", "1", "1800"}});
            demo.addSheet(week, 4, "01", {{"Basic Pay", "1", "620.55"}});
            const Date payDate = Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1));
            ASSERT_EQ(ProcessPayPeriod(demo.db(), PayRun{0, week, 1, payDate}).processedCount(), 2);
        }
        auto payments = demo.db().cursor("PAYMENT");
        settings(payments, processed);
        tvtest::Session().Data().CloseDatasets();
        tvtest::Session().Data().CloseFiles();
        fs::create_directories(company);
        fs::copy(demo.folder(), company, fs::copy_options::recursive);
    }
    ASSERT_EQ(processed, (std::vector<std::string>{"1 1 Y F", "4 1 N T", "1 2 Y F", "4 2 N T"}));
    tvtest::RewriteAsEarlierBuild(company, "PAYMENT", "PHI_AMT");
    tvtest::RewriteAsEarlierBuild(company, "TRANSLOG", "NetTxlPayTD");
    CopyFolder(company, pristine);

    const ChildEnd full = RunChild(3, 0, home_ / "count.txt");
    ASSERT_EQ(full.exitCode, 0) << full.output;

    KillAtEveryPoint(KillPoints(full), [&](const std::string&) {
        EXPECT_TRUE(TableMatches(company, "PAYMENT"));
        std::vector<std::string> kept;
        EditTable(company, "PAYMENT", [&](xbase::Cursor& c) { settings(c, kept); });
        EXPECT_EQ(kept, processed);
        int records = 0;
        for (const std::string& line : AuditLines(company))
            records += line.find("order and contract recorded") != std::string::npos;
        EXPECT_EQ(records, 1) << "the record made once";
        EXPECT_EQ(ReadOptSetting(company, kOlderPaymentSettingsKey, "Data"), 0);
    });
}

}  // namespace
}  // namespace tv
