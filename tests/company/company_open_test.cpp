// Opening, creating, deleting and closing companies as plain functions, on
// company folders of the test's own data root.
#include "company/company_open.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "common/company_fixture.h"
#include "common/company_open_fixture.h"
#include "common/test_support.h"
#include "data/catalogue_tables.h"
#include "data/cert_credentials.h"
#include "data/company_lock.h"
#include "data/company_options.h"
#include "data/data_module.h"
#include "data/data_path.h"
#include "data/data_root.h"
#include "data/program_switches.h"
#include "data/table_update.h"
#include "platform/app_settings.h"
#include "platform/file_names.h"
#include "platform/prompts.h"
#include "platform/xbase/xbase.h"
#include "platform/zip_archive.h"
#include "rules/edition.h"
#include "rules/scrambler.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using tvtest::LockIsFree;

// ---------------------------------------------------------------------------
// Opening

TEST_F(CompanyOpenTest, OpeningTakesTheLockCreatesTheMarkerAndAppliesTheCompanySettings) {
    // Slot 2 is resolved to its folder by CompanyFolder. The three ACCOUNT fields edited below are
    // the source of the switch expectations after opening: LANGUAGE "G" is expected to turn on
    // IrishPayslips, ALLOW_MYS to turn on MidYearStartup, and FntSize to become FormFontSize 11.
    const fs::path folder = CompanyFolder(2);
    BuildCompany(folder, {.password = "secret"});
    // first() positions the cursor before edit(), so the change lands on the first ACCOUNT row.
    // post() writes it before the company is opened.
    EditTable(folder, "ACCOUNT", [](xbase::Cursor& c) {
        c.first();
        c.edit();
        c.setString("LANGUAGE", "G");
        c.setBool("ALLOW_MYS", true);
        c.setInt("FntSize", 11);
        c.post();
    });

    // ASSERT rather than EXPECT, because every later check on the lock, the data path and the
    // switches only makes sense for a company that actually opened.
    ASSERT_EQ(OpenCompany(tvtest::Session(), 2, hooks(), tv::CurrentPrompter()),
              OpenOutcome::Opened);
    // passwordAsks records each call to the password hook. Exactly one entry is expected, and it
    // carries the slot as "002" and the stored password "secret".
    EXPECT_EQ(passwordAsks, (std::vector<std::string>{"1 002 secret"}));
    // The streamed description is only built when the expectation fails. So front() is read only
    // when at least one prompt was shown.
    EXPECT_TRUE(script_.shown().empty()) << DescribePrompt(script_.shown().front());
    // A handle of -1 means no lock is held, as the refusal tests check. Any value from 0 up means
    // the session holds the company's lock file.
    EXPECT_GE(tvtest::Session().LockHandle(), 0);
    EXPECT_FALSE(LockIsFree(folder));
    // Reindex.txt stays in the folder while a session is open. Finding it at the next opening is
    // what marks a company as not closed properly.
    EXPECT_TRUE(fs::exists(folder / "Reindex.txt"));
    // Appending an empty element gives the folder path with a trailing separator, which is the
    // form the session stores as its data path.
    EXPECT_EQ(tvtest::Session().DataPath(), folder / "");
    EXPECT_FALSE(tvtest::Session().DemoCompany());
    EXPECT_TRUE(tvtest::Session().Switches().IrishPayslips());
    EXPECT_TRUE(tvtest::Session().Switches().MidYearStartup());
    EXPECT_EQ(tvtest::Session().Switches().FormFontSize(), 11);

    // Closing forgets the certificate password: the next session asks again.
    RememberCertPassword("hash");
    // EndSession must release the lock and empty the certificate password cache that
    // RememberCertPassword just filled.
    EndSession();
    EXPECT_TRUE(LockIsFree(folder));
    EXPECT_EQ(CachedCertPassword(), "");
    // AuditLines returns the trail in written order. The open entry is still last after
    // EndSession, so closing adds no audit line after it.
    const auto audit = AuditLines(folder);
    ASSERT_FALSE(audit.empty());
    EXPECT_EQ(audit.back(), "Gen|Open Company|");
    // A current, properly closed company is neither updated nor reindexed.
    EXPECT_FALSE(Contains(audit, "Gen|Reindex Data Files|25.0000"));
}

// A company whose index files are gone or damaged opens without a word:
// the indexes are written anew from the table catalogue, and every key is
// found again.
TEST_F(CompanyOpenTest, MissingOrDamagedIndexFilesAreRebuiltAtOpening) {
    // The employee numbers are appended out of order, so seeking them in sorted order only works
    // if the rebuilt index really sorts the keys.
    const fs::path folder = CompanyFolder(2);
    BuildCompany(folder, {});
    EditTable(folder, "EMPLOYEE", [](xbase::Cursor& c) {
        for (int no : {7, 3, 12}) {
            c.append();
            c.setInt("EMPNO", no);
            c.post();
        }
    });
    // The lookup ignores letter case, because the index file names on disk may be in either case.
    // Both must exist before one is damaged.
    const auto employeeIndex = FindFileIgnoringCase(folder, "EMPLOYEE.CDX");
    const auto paymentIndex = FindFileIgnoringCase(folder, "PAYMENT.CDX");
    ASSERT_TRUE(employeeIndex && paymentIndex);
    // One index file is removed outright and the other is overwritten with 700 bytes of a single
    // repeated character. This covers a missing index and an unreadable one in the same opening.
    fs::remove(*employeeIndex);
    {
        // The stream lives only in this block, so the bytes are flushed and the file is closed
        // before OpenCompany reads it.
        std::ofstream garbage(*paymentIndex, std::ios::binary | std::ios::trunc);
        garbage << std::string(700, '\x5A');
    }

    ASSERT_EQ(OpenCompany(tvtest::Session(), 2, hooks(), tv::CurrentPrompter()),
              OpenOutcome::Opened);
    EXPECT_TRUE(script_.shown().empty()) << DescribePrompt(script_.shown().front());
    // The cursor comes from the open session's payroll data, so the seeks run against the indexes
    // written during opening. Tag1 is keyed on the numeric employee number, which is why the key
    // is passed as a double.
    auto employees = tvtest::Session().Data().PayrollData().cursor("EMPLOYEE");
    employees.setTag("Tag1");
    for (int no : {3, 7, 12}) EXPECT_TRUE(employees.seek(static_cast<double>(no))) << no;
    // The employee index exists on disk again, so the rebuild wrote the file and did not just
    // build an index in memory.
    EXPECT_TRUE(FindFileIgnoringCase(folder, "EMPLOYEE.CDX").has_value());
    EndSession();
}

// plainPassword fills the unscrambled password field only. Setting passwordAccepted to false makes
// the fixture's hook reject whatever is typed.
TEST_F(CompanyOpenTest, ARefusedPasswordReleasesTheLock) {
    const fs::path folder = CompanyFolder(3);
    BuildCompany(folder, {.plainPassword = "OLDPASS"});
    passwordAccepted = false;

    // Stay is the outcome for a refused opening. The single password ask shows the plain stored
    // password was offered for checking before the refusal.
    EXPECT_EQ(OpenCompany(tvtest::Session(), 3, hooks(), tv::CurrentPrompter()), OpenOutcome::Stay);
    EXPECT_EQ(passwordAsks, (std::vector<std::string>{"1 003 OLDPASS"}));
    // After the refusal no trace of the attempt remains: there is no lock handle, no data path and
    // no Reindex.txt marker.
    EXPECT_EQ(tvtest::Session().LockHandle(), -1);
    EXPECT_TRUE(LockIsFree(folder));
    EXPECT_TRUE(tvtest::Session().DataPath().empty());
    EXPECT_FALSE(fs::exists(folder / "Reindex.txt"));
}

// Each case must be refused with one warning prompt before the company is locked, stamped or
// audited.
TEST_F(CompanyOpenTest, RefusalsLeaveTheCompanyClosedAndUnchanged) {
    struct Case {
        const char* what;
        CompanySetup setup;
        bool holdLock;
        std::string text;
        std::string caption;
    };
    // There are three cases: a data version one step above this build's, a tax calendar year one
    // year behind, and a folder whose lock another handle already holds. An empty caption is
    // expected for two of them.
    const std::vector<Case> cases = {
        {"later version",
         {.version = "25.0001"},
         false,
         "This company was last opened in a later version of Tallyvane Payroll.\r\nIt cannot be "
         "opened in this version as it would cause a loss of data.",
         ""},
        {"last year's calendar",
         {.calendarYear = 2024},
         false,
         "Tax Calendar Year is 2024 - 2025 expected.",
         "Tax Calendar Year"},
        {"in use elsewhere", {}, true, "Another user has exclusive use of this company", ""},
    };
    // Slots start at 10 and rise by one per case, so each case builds a fresh folder and nothing
    // left from an earlier case changes its result.
    int no = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = CompanyFolder(no);
        BuildCompany(folder, c.setup);
        // Only the in-use case opens a second lock handle on the folder before OpenCompany. The
        // other cases keep -1 as their handle.
        int other = c.holdLock ? OpenCompanyLockFile(true, folder) : -1;
        // The answer is queued before the call that shows the prompt. The scripted prompter hands
        // out queued answers in order.
        script_.answer(PromptButton::Ok);

        EXPECT_EQ(OpenCompany(tvtest::Session(), no, hooks(), tv::CurrentPrompter()),
                  OpenOutcome::Stay);
        ASSERT_FALSE(script_.shown().empty());
        EXPECT_EQ(script_.shown().back().text, c.text);
        EXPECT_EQ(script_.shown().back().caption, c.caption);
        EXPECT_EQ(script_.shown().back().icon, PromptIcon::Warning);
        EXPECT_EQ(tvtest::Session().LockHandle(), -1);
        EXPECT_TRUE(tvtest::Session().DataPath().empty());
        EXPECT_FALSE(fs::exists(folder / "Reindex.txt"));

        // CloseCompanyLockFile is called with -1 in the cases that took no lock. Afterwards the
        // lock must be free, so the refused opening left no lock of its own behind.
        CloseCompanyLockFile(other);
        EXPECT_TRUE(LockIsFree(folder));
        // VERSION is compared with the version the case built the company with, so a refusal never
        // restamps the data version.
        EXPECT_EQ(AccountField(folder, "VERSION"), c.setup.version);
        EXPECT_FALSE(Contains(AuditLines(folder), "Gen|Open Company|"));
        ++no;
    }
}

TEST_F(CompanyOpenTest, ACompanyNotClosedProperlyIsReindexedAndRebuilt) {
    // The company is built closed, and then altered on disk so that the next opening meets three
    // conditions at once.
    const fs::path folder = CompanyFolder(4);
    BuildCompany(folder, {});
    // The BANKS table and its index are both removed, so the rebuild has to supply the table
    // rather than reindex a file that is still there.
    fs::remove(folder / "BANKS.DBF");
    fs::remove(folder / "BANKS.CDX");
    // Creating Reindex.txt by hand makes the folder look as if the last session never reached
    // EndSession.
    std::ofstream(folder / "Reindex.txt").close();
    // Totals that no payment supports: the rebuild must put them right.
    EditTable(folder, "EMPLOYEE", [](xbase::Cursor& c) {
        // One employee is added with cumulative pay of 100 euros and no payment rows. After the
        // rebuild the test expects CumPay to read zero.
        c.append();
        c.setInt("EMPNO", 1);
        c.setString("TAXBASIS", "C");
        c.setMoney("CumPay", Money::fromEuros(100));
        c.post();
    });
    // One OK answers the warning that the company was not closed properly. The opening then goes
    // on and must still end in Opened.
    script_.answer(PromptButton::Ok);

    ASSERT_EQ(OpenCompany(tvtest::Session(), 4, hooks(), tv::CurrentPrompter()),
              OpenOutcome::Opened);
    ASSERT_FALSE(script_.shown().empty());
    EXPECT_EQ(script_.shown()[0].text,
              "This company was not closed properly when last used. Data may be lost.\r\nA reindex "
              "and rebuild will run before opening the company.\r\nPlease check that the data "
              "entered in the last session has been saved.");
    // During this session the company option Reindex21 reads 1, read through the session's data
    // path.
    EXPECT_EQ(ReadOptSetting(tvtest::Session().DataPath(), "Reindex21", "ROS"), 1);
    EXPECT_TRUE(fs::exists(folder / "Reindex.txt"));  // kept for this session

    // The audit is read after EndSession, so lines written at any point of the session are
    // included.
    EndSession();
    const auto audit = AuditLines(folder);
    // The trail holds both the not-closed warning entry and the reindex entry, and the open entry
    // is still last. So the reindex and rebuild are logged before it.
    EXPECT_TRUE(Contains(audit, "Uti|Company not closed properly|when last used"));
    EXPECT_TRUE(Contains(audit, "Gen|Reindex Data Files|25.0000"));
    EXPECT_EQ(audit.back(), "Gen|Open Company|");
    EditTable(folder, "EMPLOYEE", [](xbase::Cursor& c) {
        ASSERT_TRUE(c.first());
        EXPECT_TRUE(c.getMoney("CumPay").isZero());
    });
    // The missing bank list came from the template.
    EditTable(folder, "BANKS", [](xbase::Cursor& c) {
        ASSERT_TRUE(c.first());
        EXPECT_EQ(c.getString("BIC"), "BOFIIE2D");
    });
}

TEST_F(CompanyOpenTest, AnOlderCompanyIsUpdatedAfterASilentBackup) {
    const fs::path folder = CompanyFolder(5);
    // 24.0100 is below this build's 25.0000, so opening runs the structure update. The
    // registration number is given partly in lower case.
    BuildCompany(folder, {.version = "24.0100", .regNo = "8123456th"});

    ASSERT_EQ(OpenCompany(tvtest::Session(), 5, hooks(), tv::CurrentPrompter()),
              OpenOutcome::Opened);
    // No prompt is expected at all: the safety backup and the update both run without asking.
    EXPECT_TRUE(script_.shown().empty()) << DescribePrompt(script_.shown().front());
    EndSession();

    EXPECT_EQ(AccountField(folder, "VERSION"), "25.0000");
    // The update leaves EMPREGNO in upper case: "8123456th" reads back as "8123456TH".
    EXPECT_EQ(AccountField(folder, "EMPREGNO"), "8123456TH");
    std::vector<std::string> archives;
    // Safety archives are written under the year folder in Backups/UpdateBackups. For slot 5 the
    // test looks for names starting "TVP005_25_" and ending "_upd.zip".
    for (const auto& e : fs::directory_iterator(YearFolder() / "Backups" / "UpdateBackups")) {
        const std::string name = e.path().filename().string();
        // rfind with start position 0 can only match at index 0, so this is a starts-with test.
        if (name.rfind("TVP005_25_", 0) == 0 && name.ends_with("_upd.zip"))
            archives.push_back(name);
    }
    // Exactly one matching archive shows the opening took a single safety backup.
    ASSERT_EQ(archives.size(), 1u);
    // The audit line names the safety backup.
    EXPECT_TRUE(Contains(AuditLines(folder),
                         "Gen|Data Structure Update|24.0100 to 25.0000, backup " + archives[0]));
}

TEST_F(CompanyOpenTest, AnOlderCompanyIsRefusedWhenItsBackupFails) {
    // The company is at 24.0100, so opening would need the structure update and therefore the
    // safety backup first.
    const fs::path folder = CompanyFolder(6);
    BuildCompany(folder, {.version = "24.0100"});
    {
        xbase::Database db(folder, DataModuleEngineSettings());
        db.dropTable("EBSLines");  // a table this version did not have yet
    }
    // No archive can be written where the backups go.
    std::ofstream(YearFolder() / "Backups") << "not a folder";
    script_.answer(PromptButton::Ok);

    EXPECT_EQ(OpenCompany(tvtest::Session(), 6, hooks(), tv::CurrentPrompter()), OpenOutcome::Stay);
    // Only one prompt is shown, the failure notice. No update prompt or success notice comes
    // before it.
    ASSERT_EQ(script_.shown().size(), 1u);
    EXPECT_EQ(script_.shown()[0].caption, "Data Structure Update - Backup Failed");
    const std::string& text = script_.shown()[0].text;
    // rfind at position 0 checks that the text begins with the fixed explanation and its blank
    // line. The failure detail follows after it.
    EXPECT_EQ(text.rfind("Data structure update required.\r\nTo protect your data a backup is "
                         "required before this company can be updated.\r\nPlease make a "
                         "Backup and try to open again.\r\n\r\n",
                         0),
              0u)
        << text;
    // The detail names the Backups path that could not be created, taken from the backup's error.
    EXPECT_NE(text.find("Cannot create " + (YearFolder() / "Backups").string()), std::string::npos)
        << "what failed is told: " << text;
    EXPECT_TRUE(LockIsFree(folder));
    EXPECT_TRUE(tvtest::Session().DataPath().empty());
    // VERSION is still 24.0100 and the session holds no data path, so the refusal came before any
    // update step.
    EXPECT_EQ(AccountField(folder, "VERSION"), "24.0100");
    // The structure update never ran: the missing table is still missing.
    EXPECT_FALSE(FindFileIgnoringCase(folder, "EBSLINES.DBF").has_value());
}

// A company may lack only the tables its data version did not have yet,
// which the update creates; any other missing table is named and the
// company refused before anything is written (no safety backup, no audit
// line, no empty table made in its place).
TEST_F(CompanyOpenTest, AMissingTableOtherThanThoseOfALaterVersionIsRefusedByName) {
    // Only a 24.0000 company may lack EBSLines, because the update creates that table for it. A
    // 25.0000 company must already have EBSLines, and PAYMENT may be absent at no version.
    const struct Case {
        const char* version;
        const char* dropped;
        bool opens;
    } cases[] = {
        {"24.0000", "PAYMENT", false},
        {"25.0000", "PAYMENT", false},
        {"24.0000", "EBSLines", true},
        {"25.0000", "EBSLines", false},
    };
    // no is raised before use, so the four cases run on slots 11 to 14.
    int no = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " without " + c.dropped);
        const fs::path folder = CompanyFolder(++no);
        BuildCompany(folder, {.version = c.version});
        {
            xbase::Database db(folder, DataModuleEngineSettings());
            // The database object is scoped so its files are closed before the audit is read and
            // the company is opened.
            db.dropTable(c.dropped);
        }
        // The audit trail is copied before opening, so a refusal can be shown to have added no
        // line at all.
        const std::vector<std::string> auditBefore = AuditLines(folder);
        // A prompter local to this case is made current by ScopedPrompter, with a callback that
        // ignores each text. That is why CurrentPrompter() is passed below, and why prompts of
        // earlier cases do not pile up in it.
        ScriptedPrompter told([](const std::string&) {});
        ScopedPrompter installed(told);
        told.answer(PromptButton::Ok);

        const OpenOutcome outcome = OpenCompany(tvtest::Session(), no, hooks(), CurrentPrompter());
        // EndSession runs whatever the outcome, so the opened case releases its lock before the
        // next case starts.
        EndSession();
        // The check is false when UpdateBackups does not exist yet. Otherwise it looks for a name
        // starting with "TVP0", the slot number and an underscore; for slot 11 that is "TVP011_".
        const bool backedUp =
            fs::exists(YearFolder() / "Backups" / "UpdateBackups") &&
            std::any_of(fs::directory_iterator(YearFolder() / "Backups" / "UpdateBackups"),
                        fs::directory_iterator(), [&](const fs::directory_entry& e) {
                            return e.path().filename().string().starts_with(
                                "TVP0" + std::to_string(no) + "_");
                        });
        // The case that opens must show no prompt, create the dropped table's file, and have taken
        // its safety backup first.
        if (c.opens) {
            EXPECT_EQ(outcome, OpenOutcome::Opened);
            EXPECT_TRUE(told.shown().empty()) << DescribePrompt(told.shown().front());
            EXPECT_TRUE(FindFileIgnoringCase(folder, std::string(c.dropped) + ".DBF"));
            EXPECT_TRUE(backedUp);
            continue;
        }
        EXPECT_EQ(outcome, OpenOutcome::Stay);
        ASSERT_EQ(told.shown().size(), 1u);
        // The refusal names the table as given and its file in upper case; for PAYMENT the text
        // contains "PAYMENT: the file PAYMENT.DBF is not there.".
        EXPECT_EQ(told.shown()[0].caption, "Damaged Company Data");
        EXPECT_NE(told.shown()[0].text.find(std::string(c.dropped) + ": the file " +
                                            UpperAscii(c.dropped) + ".DBF is not there."),
                  std::string::npos)
            << told.shown()[0].text;
        // The dropped file is still absent, so no empty table was created in its place.
        EXPECT_FALSE(FindFileIgnoringCase(folder, std::string(c.dropped) + ".DBF"));
        EXPECT_FALSE(backedUp);
        EXPECT_EQ(AuditLines(folder), auditBefore);
        EXPECT_EQ(AccountField(folder, "VERSION"), c.version);
        EXPECT_TRUE(LockIsFree(folder));
        EXPECT_TRUE(tvtest::Session().DataPath().empty());
    }
}

// The safety backup before an update counts a table the company's version
// had as missing when the folder lacks it; only the tables its version did
// not have yet may be absent.
TEST_F(CompanyOpenTest, TheSafetyBackupIsIncompleteWithoutATableTheVersionHad) {
    const fs::path folder = CompanyFolder(20);
    // The company is stamped 24.0000, so lacking EBSLines is allowed for it, while lacking PAYMENT
    // is not.
    BuildCompany(folder, {.version = "24.0000"});
    {
        xbase::Database db(folder, DataModuleEngineSettings());
        db.dropTable("EBSLines");
    }
    // SilentCompanyBackup works on the session's data path, so the path is set before each call
    // and the company files are closed after it.
    tvtest::Session().SetDataPath(folder);
    // With only EBSLines missing the backup succeeds, and the returned archive tests true.
    EXPECT_TRUE(SilentCompanyBackup(tvtest::Session(), "020", CurrentPrompter()).archive);
    CloseCompanyFiles(tvtest::Session());
    {
        xbase::Database db(folder, DataModuleEngineSettings());
        db.dropTable("PAYMENT");
    }
    tvtest::Session().SetDataPath(folder);
    // Now PAYMENT, which version 24.0000 had, is missing as well. The backup returns no archive
    // and a problem text that names PAYMENT.DBF.
    const SafetyBackup second = SilentCompanyBackup(tvtest::Session(), "020", CurrentPrompter());
    CloseCompanyFiles(tvtest::Session());
    EXPECT_FALSE(second.archive);
    EXPECT_NE(second.problem.find("PAYMENT.DBF"), std::string::npos) << second.problem;
}

// An older table holding a value longer than its new field ("Bakery and
// Confectionery" where the field now holds 15 characters) must not lock
// the company out for good: after the safety backup, which keeps the old
// files, the update cuts the value and lists it whole, and the company
// opens.
// A company already stamped with this data version whose audit trail is
// of an earlier build (without the payment fields a rollback's copy now
// holds) is brought in line on open, after its safety backup, and keeps
// its rows.
TEST_F(CompanyOpenTest, ATableOfAnEarlierBuildIsUpdatedThoughTheVersionIsCurrent) {
    const fs::path folder = CompanyFolder(8);
    // The company already carries this build's version 25.0000. Only the TRANSLOG structure
    // differs from the catalogue.
    BuildCompany(folder, {.version = "25.0000"});
    {
        xbase::Database db(folder, DataModuleEngineSettings());
        db.dropTable("TRANSLOG");
        // TRANSLOG is recreated from the catalogue's own field list, less GP_TODATE, so every
        // other field matches.
        std::vector<xbase::FieldDef> fields = CatalogueFieldDefs(*FindCatalogueTable("TRANSLOG"));
        // erase over the range from find_if to end removes the one matching field. If no field
        // matched, the range would be empty and nothing would be removed.
        fields.erase(std::find_if(fields.begin(), fields.end(),
                                  [](const xbase::FieldDef& f) { return f.name == "GP_TODATE"; }),
                     fields.end());
        db.createTable("TRANSLOG", fields);
        {
            // An audit row is written and committed in the old-structure table. It must survive
            // the update that rebuilds TRANSLOG.
            CompanyAction action(db);
            action.audit("RollBack", "Week 2", "kept", "P");
            action.commit();
        }
        // CompanyTablesMatchCatalogue already reports the mismatch before opening. closeAll then
        // releases the files for OpenCompany.
        EXPECT_FALSE(CompanyTablesMatchCatalogue(db));
        db.closeAll();
    }

    ASSERT_EQ(OpenCompany(tvtest::Session(), 8, hooks(), tv::CurrentPrompter()),
              OpenOutcome::Opened);
    // After opening, the open session's tables match the catalogue, so the update ran even though
    // no version comparison called for it.
    EXPECT_TRUE(CompanyTablesMatchCatalogue(tvtest::Session().PayrollData()));
    EndSession();
    EXPECT_TRUE(Contains(AuditLines(folder), "RollBack|Week 2|kept"));
    std::vector<fs::path> archives;
    for (const auto& e : fs::directory_iterator(YearFolder() / "Backups" / "UpdateBackups"))
        if (e.path().filename().string().rfind("TVP008_25_", 0) == 0) archives.push_back(e.path());
    // The archive count is taken after EndSession and must be one: the backup was taken once, on
    // this opening.
    EXPECT_EQ(archives.size(), 1u) << "the safety backup comes first";

    // Opened again (closed properly), nothing more is done.
    fs::remove(folder / "Reindex.txt");
    ASSERT_EQ(OpenCompany(tvtest::Session(), 8, hooks(), tv::CurrentPrompter()),
              OpenOutcome::Opened);
    EndSession();
    archives.clear();
    for (const auto& e : fs::directory_iterator(YearFolder() / "Backups" / "UpdateBackups"))
        if (e.path().filename().string().rfind("TVP008_25_", 0) == 0) archives.push_back(e.path());
    // The count is still one, so a company whose tables already match gets no further backup or
    // update.
    EXPECT_EQ(archives.size(), 1u);
}

TEST_F(CompanyOpenTest, AValueLongerThanItsNewFieldIsCutAfterTheSafetyBackupAndListed) {
    const fs::path folder = CompanyFolder(7);
    // The company at 24.0100 is updated on opening, and DEPTS is recreated with DEPARTMENT widened
    // to 40 characters.
    BuildCompany(folder, {.version = "24.0100"});
    // This value is 24 characters long. It fits the widened old table but not the 15-character
    // field the update creates.
    const std::string department = "Bakery and Confectionery";
    {
        xbase::Database db(folder, DataModuleEngineSettings());
        db.dropTable("DEPTS");
        std::vector<xbase::FieldDef> fields = CatalogueFieldDefs(*FindCatalogueTable("DEPTS"));
        for (auto& f : fields)
            if (f.name == "DEPARTMENT") f.length = 40;
        db.createTable("DEPTS", fields);
        {
            CompanyAction action(db);
            auto c = action.cursor("DEPTS");
            c.append();
            c.setInt("REF", 1);
            c.setString("DEPARTMENT", department);
            c.post();
            action.commit();
        }
        db.closeAll();
    }
    // One OK answers the information prompt that reports the cut values. The opening still ends in
    // Opened.
    script_.answer(PromptButton::Ok);

    ASSERT_EQ(OpenCompany(tvtest::Session(), 7, hooks(), tv::CurrentPrompter()),
              OpenOutcome::Opened);
    ASSERT_EQ(script_.shown().size(), 1u);
    // The list file lives in the company folder under kConvertedValuesFileName, and the prompt
    // quotes its full path.
    const fs::path list = folder / std::string(kConvertedValuesFileName);
    EXPECT_EQ(script_.shown()[0].icon, PromptIcon::Information);
    // The count in the prompt is singular: one value was cut.
    EXPECT_NE(script_.shown()[0].text.find("1 value was too long"), std::string::npos)
        << script_.shown()[0].text;
    EXPECT_NE(script_.shown()[0].text.find(list.string()), std::string::npos);
    EndSession();

    EXPECT_EQ(AccountField(folder, "VERSION"), "25.0000");
    EditTable(folder, "DEPTS", [](xbase::Cursor& c) {
        ASSERT_TRUE(c.first());
        // The stored value keeps its first 15 of 24 characters: "Bakery and Conf".
        EXPECT_EQ(c.getString("DEPARTMENT"), "Bakery and Conf");
    });
    std::ifstream in(list, std::ios::binary);
    const std::string listed((std::istreambuf_iterator<char>(in)), {});
    // Each list entry is tab-separated: table, record number, field, then the whole old value in
    // quotes. The cut value follows after "-> ".
    EXPECT_NE(listed.find("DEPTS\trecord 1\tDEPARTMENT\t\"" + department), std::string::npos)
        << listed;
    EXPECT_NE(listed.find("-> \"Bakery and Conf\""), std::string::npos) << listed;

    // The safety backup was taken first: it holds the value whole.
    std::vector<fs::path> archives;
    for (const auto& e : fs::directory_iterator(YearFolder() / "Backups" / "UpdateBackups"))
        if (e.path().filename().string().rfind("TVP007_25_", 0) == 0) archives.push_back(e.path());
    ASSERT_EQ(archives.size(), 1u);
    // The single archive for slot 7 is unpacked, and DEPTS.DBF is found in either letter case
    // among its files.
    tvtest::TempDir unpacked;
    ZipReader(archives[0]).extractAll(unpacked.path());
    const auto depts = FindFileIgnoringCase(unpacked.path(), "DEPTS.DBF");
    ASSERT_TRUE(depts.has_value());
    std::ifstream old(*depts, std::ios::binary);
    const std::string oldBytes((std::istreambuf_iterator<char>(old)), {});
    // The full 24-character value is still in the archived table's raw bytes, so the backup was
    // written before the update cut it.
    EXPECT_NE(oldBytes.find(department), std::string::npos);
    // The audit line names the archive by its file name only, after the old and new versions.
    EXPECT_TRUE(Contains(
        AuditLines(folder),
        "Gen|Data Structure Update|24.0100 to 25.0000, backup " + archives[0].filename().string()));
}

TEST(CompanyVersion, LaterVersionsCompareRightAlignedAsText) {
    // Each value is compared with this build's 25.0000. A trailing space still counts as later,
    // and an empty string is not later.
    EXPECT_TRUE(DataVersionIsLater("25.0001"));
    EXPECT_TRUE(DataVersionIsLater("26.0000 "));
    EXPECT_FALSE(DataVersionIsLater("25.0000"));
    EXPECT_FALSE(DataVersionIsLater("24.0100"));
    EXPECT_FALSE(DataVersionIsLater(""));
}

// ---------------------------------------------------------------------------
// Creating

TEST_F(CompanyOpenTest, OpeningAFreeSlotCreatesACopyOfTheTemplate) {
    // The template's VERSION is set back to 24.0100 so the test can check that a newly created
    // company is stamped 25.0000.
    EditTable(TemplateCompanyFolder(), "ACCOUNT", [](xbase::Cursor& c) {
        c.first();
        c.edit();
        c.setString("VERSION", "24.0100");  // brought up to date on creation
        c.post();
    });
    // One Yes answers "Create new company?", the only prompt creation shows for a slot with no
    // folder.
    script_.answer(PromptButton::Yes);

    ASSERT_EQ(OpenCompany(tvtest::Session(), 8, hooks(), tv::CurrentPrompter()),
              OpenOutcome::Created);
    EXPECT_EQ(script_.shownTexts(), (std::vector<std::string>{"Create new company?"}));
    EXPECT_EQ(script_.shown()[0].defaultButton, PromptButton::Yes);
    // A newly created company asks for no password.
    EXPECT_TRUE(passwordAsks.empty());
    const fs::path folder = CompanyFolder(8);
    EXPECT_FALSE(LockIsFree(folder));
    // The option ChkRPN_Lpt reads 2 through the new company's data path while the session is open.
    EXPECT_EQ(ReadOptSetting(tvtest::Session().DataPath(), "ChkRPN_Lpt", "ROS"), 2);
    EndSession();

    // The ACCOUNT fields are read after EndSession, so every value written during creation is on
    // disk.
    EXPECT_EQ(AccountField(folder, "VERSION"), "25.0000");
    EXPECT_EQ(AccountField(folder, "CONAME"), "New Company");
    EXPECT_EQ(AccountField(folder, "USE_SEPA"), "Y");
    EXPECT_EQ(AccountField(folder, "PAYS_OPT"), "2");
    EXPECT_EQ(AccountField(folder, "PAYINTER"), "1");
    EXPECT_EQ(AccountField(folder, "RPN_LDATE"), "20241101");
    EXPECT_EQ(AccountField(folder, "SUB_LDATE"), "20241101");
    EditTable(folder, "BANKS", [](xbase::Cursor& c) { EXPECT_TRUE(c.first()); });
    // The template itself is untouched.
    EXPECT_EQ(AccountField(TemplateCompanyFolder(), "CONAME"), "Template Company");
}

TEST_F(CompanyOpenTest, CreatingEmptiesAnExistingFolderAfterAsking) {
    const fs::path folder = CompanyFolder(9);
    fs::create_directories(folder);
    std::ofstream(folder / "STRAY.DBF") << "left over";
    // The first Yes answers the creation question. The second answers the warning that names the
    // existing folder.
    script_.answer(PromptButton::Yes).answer(PromptButton::Yes);

    ASSERT_EQ(OpenCompany(tvtest::Session(), 9, hooks(), tv::CurrentPrompter()),
              OpenOutcome::Created);
    EXPECT_EQ(
        script_.shownTexts(),
        (std::vector<std::string>{"Create new company?",
                                  folder.string() + " Already exists - Continue with create?"}));
    // The stray file is gone and the folder holds a whole company, so the folder was emptied
    // before the template was copied in.
    EXPECT_FALSE(fs::exists(folder / "STRAY.DBF"));
    EXPECT_TRUE(CompanyHasAccount(folder));
}

TEST_F(CompanyOpenTest, CreatingIsRefusedForTheDemonstrationSlotAndWithoutTheLock) {
    // Slot 1 is refused before any folder is made. The session's DemoCompany flag reads true
    // afterwards.
    script_.answer(PromptButton::Ok);
    EXPECT_EQ(OpenCompany(tvtest::Session(), 1, hooks(), tv::CurrentPrompter()), OpenOutcome::Stay);
    EXPECT_EQ(
        script_.shownTexts(),
        (std::vector<std::string>{"Reserved for Demonstration Company - creation not allowed"}));
    EXPECT_TRUE(tvtest::Session().DemoCompany());
    EXPECT_FALSE(fs::exists(CompanyFolder(1)));

    // Somebody else holds the slot's folder: nothing is copied and nothing opened.
    const fs::path folder = CompanyFolder(12);
    fs::create_directories(folder);
    int other = OpenCompanyLockFile(true, folder);
    // The second handle must really hold the lock, so that the refusal below comes from the lock
    // and not from some other failure.
    ASSERT_GE(other, 0);
    // Yes answers the creation question and OK answers the warning. Even so, no ACCOUNT is copied
    // into the locked folder.
    script_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    EXPECT_EQ(OpenCompany(tvtest::Session(), 12, hooks(), tv::CurrentPrompter()),
              OpenOutcome::Stay);
    EXPECT_EQ(script_.shown().back().text, "Problem using this company");
    EXPECT_EQ(script_.shown().back().icon, PromptIcon::Warning);
    EXPECT_FALSE(CompanyHasAccount(folder));
    EXPECT_EQ(tvtest::Session().LockHandle(), -1);
    EXPECT_TRUE(tvtest::Session().DataPath().empty());
    CloseCompanyLockFile(other);

    // Declined: nothing is made.
    script_.answer(PromptButton::No);
    // The declined slot 13 gets no folder at all.
    EXPECT_EQ(OpenCompany(tvtest::Session(), 13, hooks(), tv::CurrentPrompter()),
              OpenOutcome::Stay);
    EXPECT_FALSE(fs::exists(CompanyFolder(13)));
}

TEST_F(CompanyOpenTest, CopyCompanyFolderNeedsAWholeCompany) {
    // The template holds every table file; 25 table files are not a company.
    ASSERT_TRUE(CopyCompanyFolder(kTemplateCompanyFolder, "AON002", tv::CurrentPrompter()));
    EXPECT_TRUE(CompanyHasAccount(YearFolder() / "AON002"));
    EXPECT_TRUE(ClearCompanyFolder(YearFolder() / "AON002", tv::CurrentPrompter()));
    EXPECT_FALSE(fs::exists(YearFolder() / "AON002"));

    const fs::path partial = YearFolder() / "014";
    fs::create_directories(partial);
    // The loop copies the first 25 files whose extension is exactly ".DBF" in upper case. Once n
    // reaches 25, every further entry is skipped.
    int n = 0;
    for (const auto& e : fs::directory_iterator(TemplateCompanyFolder())) {
        const std::string ext = e.path().extension().string();
        if (ext != ".DBF" || n == 25) continue;
        fs::copy_file(e.path(), partial / e.path().filename());
        ++n;
    }
    // The template must have given at least 25 table files, or the partial folder would not be the
    // case meant here.
    ASSERT_EQ(n, 25);
    // The copy from the partial folder fails and leaves no target behind. A source that climbs out
    // of the year folder with ".." is refused the same way.
    EXPECT_FALSE(CopyCompanyFolder("014", "AON014", tv::CurrentPrompter()));
    EXPECT_FALSE(fs::exists(YearFolder() / "AON014"));
    EXPECT_FALSE(CopyCompanyFolder("../elsewhere", "AON015", tv::CurrentPrompter()));
    EXPECT_FALSE(fs::exists(YearFolder() / "AON015"));
}

// ---------------------------------------------------------------------------
// Deleting

TEST_F(CompanyOpenTest, DeletingRemovesOnlyThatCompanyByAbsolutePath) {
    BuildCompany(CompanyFolder(2), {.name = "Keep Me"});
    const fs::path folder = CompanyFolder(3);
    // Slot 2 is a neighbour that must survive. Slot 3 gets a Temp subfolder with a file in it, so
    // the deletion has to remove nested contents.
    BuildCompany(folder, {.name = "Acme Ltd", .password = "pw"});
    fs::create_directories(folder / "Temp");
    std::ofstream(folder / "Temp" / "x.dbf") << "x";
    // The current directory is saved here, because deleting must leave the process's working
    // directory where it was.
    const fs::path cwd = fs::current_path();
    // Yes answers "Delete Acme Ltd?" and OK answers the "Company Deleted" notice.
    script_.answer(PromptButton::Yes).answer(PromptButton::Ok);

    EXPECT_EQ(DeleteCompany(tvtest::Session(), 3, "Acme Ltd", hooks(), tv::CurrentPrompter()),
              DeleteOutcome::Deleted);
    // The password is asked once. deleteConfirmations records the company name passed to the
    // typed-confirmation hook.
    EXPECT_EQ(passwordAsks, (std::vector<std::string>{"1 003 pw"}));
    EXPECT_EQ(deleteConfirmations, (std::vector<std::string>{"Acme Ltd"}));
    ASSERT_EQ(script_.shown().size(), 2u);
    EXPECT_EQ(script_.shown()[0].text, "Delete Acme Ltd?");
    // The delete question defaults to No, so accepting the default keeps the company.
    EXPECT_EQ(script_.shown()[0].defaultButton, PromptButton::No);
    EXPECT_EQ(script_.shown()[1].text, "Company Deleted");
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(CompanyHasAccount(CompanyFolder(2)));
    EXPECT_TRUE(CompanyHasAccount(TemplateCompanyFolder()));
    EXPECT_EQ(fs::current_path(), cwd);
    EXPECT_EQ(tvtest::Session().LockHandle(), -1);
}

TEST_F(CompanyOpenTest, DeletionRefusalsKeepTheFolder) {
    BuildCompany(CompanyFolder(1), {.name = "Demo"});
    const fs::path folder = CompanyFolder(3);
    BuildCompany(folder, {.name = "Acme Ltd"});

    script_.answer(PromptButton::Ok);
    // The demonstration slot is refused at once with one OK prompt, even though a folder exists
    // there.
    EXPECT_EQ(DeleteCompany(tvtest::Session(), 1, "Demo", hooks(), tv::CurrentPrompter()),
              DeleteOutcome::Refused);
    EXPECT_EQ(script_.shown().back().text, "Demonstration Company - Delete not allowed");

    // While another handle holds the lock, deletion is refused with one OK prompt and no delete
    // question.
    int other = OpenCompanyLockFile(true, folder);
    script_.answer(PromptButton::Ok);
    EXPECT_EQ(DeleteCompany(tvtest::Session(), 3, "Acme Ltd", hooks(), tv::CurrentPrompter()),
              DeleteOutcome::Refused);
    EXPECT_EQ(script_.shown().back().text, "Cannot Delete - Company in Use!");
    CloseCompanyLockFile(other);

    // The password is accepted by default, so the delete question is shown; answering No refuses
    // the deletion.
    script_.answer(PromptButton::No);  // "Delete Acme Ltd?"
    EXPECT_EQ(DeleteCompany(tvtest::Session(), 3, "Acme Ltd", hooks(), tv::CurrentPrompter()),
              DeleteOutcome::Refused);

    // The question is answered Yes, but the confirmation hook reports that YES was not typed, so
    // the deletion is refused.
    deleteConfirmed = false;  // YES not typed
    script_.answer(PromptButton::Yes);
    EXPECT_EQ(DeleteCompany(tvtest::Session(), 3, "Acme Ltd", hooks(), tv::CurrentPrompter()),
              DeleteOutcome::Refused);

    deleteConfirmed = true;
    passwordAccepted = false;
    // No answer is queued here. A refused password stops the deletion before the "Delete Acme
    // Ltd?" question, which is borne out by the pending count of zero at the end.
    EXPECT_EQ(DeleteCompany(tvtest::Session(), 3, "Acme Ltd", hooks(), tv::CurrentPrompter()),
              DeleteOutcome::Refused);

    EXPECT_TRUE(CompanyHasAccount(folder));
    EXPECT_TRUE(CompanyHasAccount(CompanyFolder(1)));
    EXPECT_TRUE(LockIsFree(folder));

    // A slot without a folder is reported; no other folder is taken instead.
    script_.answer(PromptButton::Ok);
    // Slot 9 has no folder. The refusal names the folder path the slot would use and says it does
    // not exist.
    EXPECT_EQ(
        DeleteCompany(tvtest::Session(), 9, "(Company Not In Use)", hooks(), tv::CurrentPrompter()),
        DeleteOutcome::Refused);
    EXPECT_EQ(script_.shown().back().text, "Cannot remove directory " + CompanyFolder(9).string() +
                                               "\r\nThe folder does not exist.");
    // Every queued answer was used up, so each step showed exactly the prompts the test expected.
    EXPECT_EQ(script_.pending(), 0u);
}

TEST_F(CompanyOpenTest, DeleteCompanyFolderTouchesOnlyACompanyFolderOfTheYearFolder) {
    // The folder outside the year folder has a three-digit name and holds a file, so a wrong
    // deletion would be visible.
    const fs::path elsewhere = home_ / "elsewhere" / "004";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "keep.txt") << "keep";
    fs::create_directories(YearFolder() / "AON004");
    // 005 inside the year folder is a symbolic link to the outside folder. Deleting through it
    // would reach outside.
    fs::create_symlink(elsewhere, YearFolder() / "005");

    const std::vector<fs::path> refused = {
        fs::path("004"),          // relative
        YearFolder(),             // the year folder itself
        TemplateCompanyFolder(),  // not a three-digit folder
        YearFolder() / "AON004",
        YearFolder() / "000",
        elsewhere,                    // three digits, but not in the year folder
        YearFolder() / "005",         // a link out of the year folder
        YearFolder() / "004" / "..",  // climbs out
        YearFolder() / "008",         // missing
    };
    for (const fs::path& target : refused) {
        SCOPED_TRACE(target.string());
        // One OK is queued per target. Each refusal must show a prompt starting "Cannot remove
        // directory" followed by the target path exactly as given.
        script_.answer(PromptButton::Ok);
        EXPECT_EQ(DeleteCompanyFolder(target, tv::CurrentPrompter()), FolderRemoval::Kept);
        ASSERT_FALSE(script_.shown().empty());
        EXPECT_EQ(
            script_.shown().back().text.rfind("Cannot remove directory " + target.string(), 0), 0u);
    }
    // After all the refusals, the outside file, the link itself, the template and the non-numeric
    // folder are all still there.
    EXPECT_TRUE(fs::exists(elsewhere / "keep.txt"));
    EXPECT_TRUE(fs::is_symlink(YearFolder() / "005"));
    EXPECT_TRUE(CompanyHasAccount(TemplateCompanyFolder()));
    EXPECT_TRUE(fs::exists(YearFolder() / "AON004"));

    fs::create_directories(CompanyFolder(4) / "Temp");
    // A trailing separator on a valid company folder is accepted, and its Temp subfolder goes with
    // it.
    EXPECT_EQ(DeleteCompanyFolder(CompanyFolder(4) / "", tv::CurrentPrompter()),
              FolderRemoval::Removed);
    EXPECT_FALSE(fs::exists(CompanyFolder(4)));
}

// ---------------------------------------------------------------------------
// Backup, Restore and Rebuild of the chooser

TEST_F(CompanyOpenTest, MaintenanceOpensTheCompanyOnlyForTheAction) {
    const fs::path folder = CompanyFolder(2);
    BuildCompany(folder, {.version = "25.0001", .password = "pw"});

    // Unlike OpenCompany, this takes the lock and sets the data path for a company whose version
    // is later than this build's, after the password is accepted.
    ASSERT_TRUE(OpenSelectedForMaintenance(tvtest::Session(), 2, hooks(), tv::CurrentPrompter()));
    EXPECT_EQ(passwordAsks, (std::vector<std::string>{"1 002 pw"}));
    EXPECT_FALSE(LockIsFree(folder));
    EXPECT_EQ(tvtest::Session().DataPath(), folder / "");
    script_.answer(PromptButton::Ok);
    // The rebuild refuses with a single prompt under its own caption. The company's version is
    // left as it was.
    RebuildSelectedCompany(tvtest::Session(),
                           tv::CurrentPrompter());  // data of a later edition is never rebuilt
    ASSERT_EQ(script_.shown().size(), 1u);
    EXPECT_EQ(script_.shown()[0].caption, "Rebuild Data Files");
    EXPECT_EQ(script_.shown()[0].text,
              "This company was last opened in a later version of Tallyvane Payroll.\r\nA Rebuild "
              "is not possible in this version as it would cause a loss of data.");
    // Releasing frees the lock and clears the data path. No Reindex.txt was ever written for the
    // maintenance opening.
    ReleaseSelected(tvtest::Session());
    EXPECT_TRUE(LockIsFree(folder));
    EXPECT_TRUE(tvtest::Session().DataPath().empty());
    EXPECT_EQ(AccountField(folder, "VERSION"), "25.0001");
    EXPECT_FALSE(fs::exists(folder / "Reindex.txt"));

    passwordAccepted = false;
    // A refused password returns false and leaves the lock free. Slot 3 has no company and also
    // returns false.
    EXPECT_FALSE(OpenSelectedForMaintenance(tvtest::Session(), 2, hooks(), tv::CurrentPrompter()));
    EXPECT_TRUE(LockIsFree(folder));
    EXPECT_FALSE(OpenSelectedForMaintenance(tvtest::Session(), 3, hooks(),
                                            tv::CurrentPrompter()));  // no company there
}

// ---------------------------------------------------------------------------
// Closing

// ---------------------------------------------------------------------------
// Passwords

TEST_F(CompanyOpenTest, PasswordsMatchOnTheirFirstEightCharactersOrTheSupportPassword) {
    // The support password comes from a date. The test expects 3 to 6 decimal digits and a
    // different value for the next day.
    const Date day = Date::fromYmd(2025, 4, 12);
    const std::string support = SupportPassword(day);
    EXPECT_GE(support.size(), 3u);
    EXPECT_LE(support.size(), 6u);
    EXPECT_TRUE(
        std::all_of(support.begin(), support.end(), [](char c) { return c >= '0' && c <= '9'; }));
    EXPECT_NE(SupportPassword(day.addDays(1)), support);

    struct Case {
        const char* typed;
        const char* expected;
        bool accepted;
    };
    // Letter case is ignored and only the first eight characters count. "SECRETPWX" therefore
    // matches "SECRETPWY", while the seven-character "SECRETP" and the empty entry are refused.
    const Case cases[] = {
        {"SECRETPW", "secretpw", true},   // stored in any case
        {"SECRETPWX", "secretpw", true},  // nine characters, first eight match
        {"SECRETPWX", "SECRETPWY", true}, {"SECRETP", "secretpw", false},
        {"", "secretpw", false},          {"WRONG", "secretpw", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompanyPasswordAccepted(c.typed, c.expected, support), c.accepted) << c.typed;
    // The support password is accepted in place of any stored password.
    EXPECT_TRUE(CompanyPasswordAccepted(support, "secretpw", support));

    // The key is a setting: another key gives another password.
    AppSettings().setInteger("Support/PasswordKey", 104729);
    EXPECT_NE(SupportPassword(day), support);
}

TEST_F(CompanyOpenTest, StoredPasswordPrefersTheScrambledField) {
    // Slot 2 has both fields and yields the scrambled one. Slot 3 has only the plain field. Slot 4
    // has no company and yields an empty string.
    BuildCompany(CompanyFolder(2), {.password = "new", .plainPassword = "OLD"});
    BuildCompany(CompanyFolder(3), {.plainPassword = "OLD"});
    EXPECT_EQ(GetStoredCompanyPassword(tvtest::Session(), "002"), "new");
    EXPECT_EQ(GetStoredCompanyPassword(tvtest::Session(), "003"), "OLD");
    EXPECT_EQ(GetStoredCompanyPassword(tvtest::Session(), "004"), "");
    EXPECT_TRUE(tvtest::Session().DataPath().empty());  // read without opening the company
}

// ---------------------------------------------------------------------------
// Support data fixes

TEST_F(CompanyOpenTest, InitMultiPayGivesBlankSheetNumbersTheMainSheet) {
    const fs::path folder = CompanyFolder(2);
    BuildCompany(folder, {});
    // WEEKLY gets rows with PayNdx blank, "02" and blank. PAYMENT gets one row with no PayNdx set.
    EditTable(folder, "WEEKLY", [](xbase::Cursor& c) {
        for (const char* ndx : {"", "02", ""}) {
            c.append();
            c.setInt("EMPNO", 1);
            c.setString("PayNdx", ndx);
            c.post();
        }
    });
    EditTable(folder, "PAYMENT", [](xbase::Cursor& c) {
        c.append();
        c.setInt("EMPNO", 1);
        c.post();
    });
    tvtest::Session().SetDataPath(folder);
    // The expected 3 matches the two blank WEEKLY rows plus the PAYMENT row. A second call finds
    // nothing blank and returns 0.
    EXPECT_EQ(InitMultiPay(tvtest::Session()), 3);
    EXPECT_EQ(InitMultiPay(tvtest::Session()), 0);
    EndSession();
    std::vector<std::string> ndx;
    EditTable(folder, "WEEKLY", [&](xbase::Cursor& c) {
        for (bool ok = c.first(); ok; ok = c.next()) ndx.push_back(c.getString("PayNdx"));
    });
    // Blank sheet numbers became "01" and "02" was kept, in the rows' original order.
    EXPECT_EQ(ndx, (std::vector<std::string>{"01", "02", "01"}));
}

TEST_F(CompanyOpenTest, InitSubmitDetailsFlagsEmployeesLastSubmittedWithoutAPPSN) {
    const fs::path folder = CompanyFolder(2);
    BuildCompany(folder, {});
    // The employees start with SubDets false, true and false respectively.
    EditTable(folder, "EMPLOYEE", [](xbase::Cursor& c) {
        const struct {
            int no;
            const char* works;
            bool subDets;
        } rows[] = {{1, "W1", false}, {2, "W2", true}, {3, "W3", false}};
        for (const auto& r : rows) {
            c.append();
            c.setInt("EMPNO", r.no);
            c.setString("WORKS_NO", r.works);
            c.setBool("SubDets", r.subDets);
            c.post();
        }
    });
    EditTable(folder, "PRSLines", [](xbase::Cursor& c) {
        const struct {
            int emp;
            int week;
            const char* works;
            const char* ppsn;
            const char* cfm;
        } rows[] = {
            {1, 3, "W1", "", "Y"},          // no PPSN, confirmed: flag
            {2, 1, "W2", "", "P"},          // no PPSN ...
            {2, 2, "W2", "1234567T", "Y"},  // ... then a confirmed one with a PPSN: clear
            {3, 1, "W3", "", "N"},          // not confirmed: ignored
        };
        for (const auto& r : rows) {
            c.append();
            c.setInt("EMPNO", r.emp);
            c.setInt("WEEKNO", r.week);
            c.setString("PayNdx", "01");
            c.setString("WORKS_NO", r.works);
            c.setString("PPSNUM", r.ppsn);
            c.setString("SubmitCfm", r.cfm);
            c.post();
        }
    });
    tvtest::Session().SetDataPath(folder);
    // Two flags change: employee 1's last confirmed row has no PPSN and is set, and employee 2's
    // last is a confirmed row with a PPSN and is cleared. Employee 3 has only an unconfirmed row
    // and stays false, and a repeat call changes nothing.
    EXPECT_EQ(InitSubmitDetails(tvtest::Session()), 2);
    EXPECT_EQ(InitSubmitDetails(tvtest::Session()), 0);
    EndSession();
    std::vector<bool> flags;
    EditTable(folder, "EMPLOYEE", [&](xbase::Cursor& c) {
        for (bool ok = c.first(); ok; ok = c.next()) flags.push_back(c.getBool("SubDets"));
    });
    // Read in table order, the flags are true, false and false.
    EXPECT_EQ(flags, (std::vector<bool>{true, false, false}));
}

}  // namespace
}  // namespace tv

// Listing companies reads each folder's ACCOUNT; for the open company that
// table is shared by the whole process and must stay open for its users.
TEST(CompanyOpenShared, ReadingTheOpenCompanysNameLeavesItsTablesOpen) {
    // The fixture's company is the one the session has open. The name is written inside a
    // committed CompanyAction, so the shared table sees it.
    tvtest::CompanyFixture company;
    {
        tv::CompanyAction action(company.db());
        auto account = company.db().cursor("ACCOUNT");
        account.append();
        account.setString("CONAME", "Murphy Bakery");
        account.post();
        action.commit();
    }
    // shared refers to the session-wide ACCOUNT cursor. It is positioned before ReadCompanyName so
    // the test can check that it still works afterwards.
    tv::xbase::Cursor& shared = tvtest::Session().Data().tblAccount();
    ASSERT_TRUE(shared.first());
    EXPECT_EQ(tv::ReadCompanyName(tvtest::Session(), company.path()), "Murphy Bakery");
    // first() runs without throwing and the name still reads back, so reading the open company's
    // name left the shared table usable.
    EXPECT_NO_THROW(shared.first());
    EXPECT_EQ(shared.getString("CONAME"), "Murphy Bakery");
}
