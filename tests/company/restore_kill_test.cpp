// A restore killed (SIGKILL) at any step of its move into place: at the
// next start or opening the company is found whole, either as it was or
// as restored, never a mixture, and the user is told which.
//
// The restore runs in a program of its own (restore_kill_child.cpp) that
// kills itself before the step a fixed seed chooses, so every run is
// repeatable and bounded in time.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>

#include "common/child_process.h"
#include "common/company_open_fixture.h"
#include "common/test_support.h"
#include "company/backup.h"
#include "company/restore_journal.h"
#include "platform/values/text.h"
#include "platform/zip_archive.h"

namespace tv {
namespace {

using tvtest::ChildEnd;

// Runs the kill child and waits for it (at most a minute).
ChildEnd RunChild(int companyNo, const fs::path& archive, long killStep, const fs::path& out) {
    return tvtest::RunChildProgram({TV_RESTORE_KILL_CHILD, std::to_string(companyNo),
                                    archive.string(), std::to_string(killStep)},
                                   out);
}

// The table files of a company folder (names in upper case) with their
// bytes, the audit trail left out.
std::map<std::string, std::string> TableFilesWithoutAuditTrail(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : BackupContentNames(folder)) {
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper.starts_with("TRANSLOG.")) continue;
        files[upper] = tvtest::ReadBytes(folder / name);
    }
    return files;
}

// What the company holds, read through the table engine: its name and
// the employee numbers of three tables that a restore replaces at
// different steps.
std::string Content(const fs::path& folder) {
    std::string text = AccountField(folder, "CONAME");
    for (const char* table : {"DEDUCTION", "EMPHIST", "EMPLOYEE"}) {
        text += std::string("|") + table + ":";
        EditTable(folder, table, [&](xbase::Cursor& c) {
            for (bool ok = c.first(); ok; ok = c.next())
                text += std::to_string(c.getInt("EMPNO")) + ",";
        });
    }
    return text;
}

// Employees numbered 1 to `count` in each table a restore replaces.
void AddEmployeeNumbers(const fs::path& folder, int count) {
    for (const char* table : {"DEDUCTION", "EMPHIST", "EMPLOYEE"})
        EditTable(folder, table, [&](xbase::Cursor& c) {
            for (int no = 1; no <= count; ++no) {
                c.append();
                c.setInt("EMPNO", no);
                c.post();
            }
        });
}

using tvtest::CopyFolder;

bool LeftoversGone(const fs::path& folder) {
    if (FindFileIgnoringCase(folder, kRestoreJournalName)) return false;
    std::error_code ec;
    for (fs::directory_iterator it(folder / "Temp", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string n = it->path().filename().string();
        if (n.starts_with(kRestoreStagingPrefix) || n.starts_with(kRestoreAsidePrefix))
            return false;
    }
    return true;
}

class RestoreKillTest : public CompanyOpenTest {
protected:
    void SetUp() override {
        CompanyOpenTest::SetUp();
        company = CompanyFolder(2);
        BuildCompany(company, {.name = "Old Bakery"});
        AddEmployeeNumbers(company, 3);
        pristine = home_ / "pristine";
        CopyFolder(company, pristine);

        const fs::path source = home_ / "source";
        BuildCompany(source, {.name = "Restored Bakery"});
        AddEmployeeNumbers(source, 5);
        archive = home_ / "TVP002_25_250301_100000.zip";
        ZipCreateOptions options;
        options.comment = "2025 Restored Bakery";
        CreateZipArchive(archive, source, BackupContentNames(source), options);

        oldFiles = TableFilesWithoutAuditTrail(company);
        restoredFiles = TableFilesWithoutAuditTrail(source);
        oldContent = Content(company);
        restoredContent = Content(source);
        ASSERT_NE(oldContent, restoredContent);
    }

    fs::path company, pristine, archive;
    std::map<std::string, std::string> oldFiles, restoredFiles;
    std::string oldContent, restoredContent;
};

TEST_F(RestoreKillTest, AKilledRestoreLeavesTheOldOrTheRestoredCompanyWholeAndSaysWhich) {
    // How many steps a restore of this archive takes.
    const ChildEnd full = RunChild(2, archive, 0, home_ / "count.txt");
    ASSERT_EQ(full.exitCode, 0) << full.output;
    long steps = 0;
    ASSERT_EQ(std::sscanf(full.output.c_str(), "steps %ld", &steps), 1) << full.output;
    ASSERT_GT(steps, 2 * static_cast<long>(restoredFiles.size()));
    EXPECT_EQ(Content(company), restoredContent);

    // 24 points drawn with fixed seeds, and the last few steps, where the
    // move is complete but not yet tidied up, every time.
    std::vector<long> killPoints;
    for (unsigned seed = 1; seed <= 24; ++seed) {
        std::mt19937 random(seed);
        killPoints.push_back(1 + static_cast<long>(random() % static_cast<unsigned long>(steps)));
    }
    for (long last = steps - 5; last <= steps; ++last) killPoints.push_back(last);

    // Bounded in time: CI stops here rather than at its own time-out.
    const auto deadline = std::chrono::steady_clock::now() + tvtest::kKillRunsDeadline;
    int rolledBack = 0, completed = 0;
    for (std::size_t run = 0; run < killPoints.size(); ++run) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the kill runs took too long";
        SCOPED_TRACE("run " + std::to_string(run));
        CopyFolder(pristine, company);
        const long killAt = killPoints[run];
        SCOPED_TRACE("killed before step " + std::to_string(killAt) + " of " +
                     std::to_string(steps));
        const ChildEnd end = RunChild(2, archive, killAt, home_ / "child.txt");
        ASSERT_TRUE(end.killed) << "exit " << end.exitCode << " " << end.output;

        ScriptedPrompter told([](const std::string&) {});
        ScopedPrompter installed(told);
        // Half the runs recover at the next start, half at the next
        // opening of the company.
        const bool atStart = run % 2 == 0;
        if (atStart) {
            RecoverInterruptedRestores(tvtest::Session(), tv::CurrentPrompter());
            const auto files = TableFilesWithoutAuditTrail(company);
            EXPECT_TRUE(files == oldFiles || files == restoredFiles) << "a mixture of tables";
        } else {
            EXPECT_EQ(OpenCompany(tvtest::Session(), 2, hooks(), tv::CurrentPrompter()),
                      OpenOutcome::Opened);
            EndSession();
        }
        const std::string content = Content(company);
        ASSERT_TRUE(content == oldContent || content == restoredContent) << content;
        EXPECT_TRUE(LeftoversGone(company));

        const std::vector<std::string> texts = told.shownTexts();
        const bool toldRolledBack =
            std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
                return t.find("put back as they were before the restore") != std::string::npos;
            });
        const bool toldCompleted =
            std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
                return t.find("The restore has now been completed") != std::string::npos;
            });
        if (content == restoredContent) {
            ++completed;
            EXPECT_TRUE(toldCompleted);
            EXPECT_FALSE(toldRolledBack);
            if (atStart) {
                EXPECT_FALSE(fs::exists(company / "OptSettings.ini"));
            }
            EXPECT_TRUE(Contains(AuditLines(company), "Util|Data Restored Restored Bakery|" +
                                                          archive.filename().string() +
                                                          " (completed on recovery)"));
        } else {
            ++rolledBack;
            EXPECT_FALSE(toldCompleted);
        }
    }
    // The seeds reach both halves of the move.
    EXPECT_GT(rolledBack, 0);
    EXPECT_GT(completed, 0);
}

// A recovery that is itself killed is simply run again.
TEST_F(RestoreKillTest, AnInterruptedRecoveryIsRunAgain) {
    const ChildEnd full = RunChild(2, archive, 0, home_ / "count.txt");
    long steps = 0;
    ASSERT_EQ(std::sscanf(full.output.c_str(), "steps %ld", &steps), 1) << full.output;
    // Killed in the middle of the move: the recovery undoes it.
    for (const long killAt : {steps / 2, steps - 1}) {
        CopyFolder(pristine, company);
        ASSERT_TRUE(RunChild(2, archive, killAt, home_ / "child.txt").killed);
        // The first recovery stops after a few of its own steps.
        int recoverySteps = 0;
        struct Stop {};
        EXPECT_THROW(RecoverRestore(company,
                                    [&] {
                                        if (++recoverySteps == 3) throw Stop{};
                                    }),
                     Stop);
        EXPECT_TRUE(fs::exists(company / std::string(kRestoreJournalName)));
        const RestoreRecoveryResult again = RecoverRestore(company);
        EXPECT_NE(again.outcome, RestoreRecovery::Nothing);
        const auto files = TableFilesWithoutAuditTrail(company);
        EXPECT_TRUE(files ==
                    (again.outcome == RestoreRecovery::Completed ? restoredFiles : oldFiles));
        EXPECT_TRUE(LeftoversGone(company));
    }
}

// The table files of a folder with their bytes, names in upper case, the
// audit trail's records (which gain the restore's line) left out.
std::map<std::string, std::string> FilesButAuditRecords(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : BackupContentNames(folder))
        if (UpperAscii(name) != "TRANSLOG.DBF")
            files[UpperAscii(name)] = tvtest::ReadBytes(folder / name);
    return files;
}

// The safety backup of a previous build's company restored over its update
// and killed at any step of the move, the update's memo file going with
// it: the next start finds the company updated or as it was before the
// update, never the old audit trail beside the new memo file or the other
// way round, and the next opening updates it again without loss.
TEST_F(RestoreKillTest, AKilledRestoreOfAPreviousBuildsSafetyBackupLeavesOneBuildWhole) {
    const fs::path folder = CompanyFolder(4);
    MakePreviousBuild(folder);
    const auto original = FilesButAuditRecords(folder);
    const std::vector<std::string> payments = PaymentRows(folder);
    const std::vector<std::string> audit = AuditLines(folder);
    ASSERT_EQ(OpenCompany(tvtest::Session(), 4, hooks(), tv::CurrentPrompter()),
              OpenOutcome::Opened);
    EndSession();
    RemoveOpenCompanyMarker(folder, tv::CurrentPrompter());
    const auto updated = FilesButAuditRecords(folder);
    ASSERT_TRUE(updated.count("TRANSLOG.FPT"));
    const fs::path updatedCopy = home_ / "updated";
    CopyFolder(folder, updatedCopy);
    // The archive is used from a folder of its own: the openings below take
    // safety backups of their own.
    fs::path safety;
    for (const auto& e : fs::directory_iterator(YearFolder() / "Backups" / "UpdateBackups"))
        if (e.path().filename().string().starts_with("TVP004_25_")) safety = e.path();
    ASSERT_FALSE(safety.empty());
    const fs::path safetyCopy = home_ / safety.filename();
    fs::copy_file(safety, safetyCopy);

    const ChildEnd full = RunChild(4, safetyCopy, 0, home_ / "count.txt");
    ASSERT_EQ(full.exitCode, 0) << full.output;
    long steps = 0;
    ASSERT_EQ(std::sscanf(full.output.c_str(), "steps %ld", &steps), 1) << full.output;
    EXPECT_EQ(FilesButAuditRecords(folder), original);

    std::vector<long> killPoints = {steps - 1, steps};
    for (unsigned seed = 1; seed <= 10; ++seed) {
        std::mt19937 random(seed);
        killPoints.push_back(1 + static_cast<long>(random() % static_cast<unsigned long>(steps)));
    }
    const auto deadline = std::chrono::steady_clock::now() + tvtest::kKillRunsDeadline;
    int rolledBack = 0, completed = 0;
    for (const long killAt : killPoints) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the kill runs took too long";
        SCOPED_TRACE("killed before step " + std::to_string(killAt) + " of " +
                     std::to_string(steps));
        CopyFolder(updatedCopy, folder);
        const ChildEnd end = RunChild(4, safetyCopy, killAt, home_ / "child.txt");
        ASSERT_TRUE(end.killed) << "exit " << end.exitCode << " " << end.output;

        ScriptedPrompter told([](const std::string&) {});
        ScopedPrompter installed(told);
        RecoverInterruptedRestores(tvtest::Session(), tv::CurrentPrompter());
        const auto files = FilesButAuditRecords(folder);
        if (files == original)
            ++completed;
        else if (files == updated)
            ++rolledBack;
        else
            ADD_FAILURE() << "a mixture of the two builds' files";

        ASSERT_EQ(OpenCompany(tvtest::Session(), 4, hooks(), tv::CurrentPrompter()),
                  OpenOutcome::Opened)
            << ::testing::PrintToString(told.shownTexts());
        EXPECT_TRUE(CompanyTablesMatchCatalogue(tvtest::Session().PayrollData()));
        EndSession();
        RemoveOpenCompanyMarker(folder, tv::CurrentPrompter());
        EXPECT_EQ(PaymentRows(folder), payments);
        const std::vector<std::string> lines = AuditLines(folder);
        for (const std::string& line : audit) EXPECT_TRUE(Contains(lines, line)) << line;
    }
    EXPECT_GT(rolledBack, 0);
    EXPECT_GT(completed, 0);
}

}  // namespace
}  // namespace tv
