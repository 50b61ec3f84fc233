// Backup and restore on the data module: a backup of the demonstration
// company restored into a fresh company comes back record for record, with
// and without a password; a hostile archive changes nothing; a journal of
// the replaced tables is never replayed over the restored ones; the staged
// copy is read without moving the company away; an older restored version
// is kept for the next opening to update.
#include "company/company_backup_services.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/backup_test_util.h"
#include "common/company_fixture.h"
#include "common/test_session.h"
#include "common/test_support.h"
#include "company/anonymise.h"
#include "company/backup.h"
#include "company/copy_setup.h"
#include "company/first_start.h"
#include "company/submission_state.h"
#include "data/catalogue.h"
#include "data/company_options.h"
#include "data/data_module.h"
#include "data/data_path.h"
#include "data/table_names.h"
#include "data/table_update.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "platform/xbase/file_util.h"
#include "platform/xbase/xbase.h"
#include "platform/zip_archive.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

using tvtest::ReadBytes;

// Every record of every company table, deleted flag, stored fields and
// memo texts, in record order.
using TableDump = std::map<std::string, std::vector<std::string>>;
TableDump DumpCompany(const fs::path& folder) {
    TableDump dump;
    xbase::Database db(folder);
    for (const CatalogueTable& t : CompanyCatalogue()) {
        auto c = db.cursor(t.name);
        c.setShowDeleted(true);
        std::vector<std::string>& rows = dump[std::string(t.name)];
        for (bool ok = c.first(); ok && !c.eof(); ok = c.next()) {
            std::string row = c.deleted() ? "*" : " ";
            const auto& fields = c.table().fields();
            for (std::size_t i = 0; i < fields.size(); ++i)
                row += "|" + (fields[i].type == 'M' ? c.getMemo(int(i)) : c.getRaw(int(i)));
            rows.push_back(row);
        }
    }
    db.closeAll();
    return dump;
}

// A data root after its first start, with a fresh company "002" copied
// from the template; the data module is left with no company open.
class BackupServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        year = home.path() / "2025";
        ASSERT_TRUE(EnsureYearFolder(year).ok());
        fresh = year / "002";
        fs::create_directories(fresh);
        for (const auto& e : fs::directory_iterator(year / "TVYPay"))
            fs::copy_file(e.path(), fresh / e.path().filename());
    }
    void TearDown() override {
        tvtest::Session().Data().CloseFiles();
        tvtest::Session().Data().SetDataPath({});
    }
    void open(const fs::path& company) {
        tvtest::Session().Data().CloseFiles();
        tvtest::Session().Data().SetDataPath(company);
    }
    // A backup of the demonstration company; its path.
    fs::path backupDemo(const std::string& password) {
        open(year / "001");
        BackupController backup(services, BackupAction::Backup, "TVP001.zip", false, prompter);
        backup.askNewPassword = [password] { return password; };
        backup.prepare();
        prompter.answer(PromptButton::Ok);  // "Backup Complete."
        EXPECT_EQ(backup.startBackup(year / "Backups", !password.empty()), BackupOutcome::Complete)
            << backup.lastError;
        tvtest::Session().Data().CloseFiles();
        return backup.archivePath;
    }
    RestoreOutcome restoreInto(const fs::path& company, const fs::path& archive,
                               const std::string& password, bool openInMainWindow = false) {
        open(company);
        restore = std::make_unique<BackupController>(
            services, BackupAction::Restore, CompanyArchiveBaseName(company.filename().string()),
            false, prompter);
        restore->askPassword = [password] { return password; };
        restore->replacesOpenCompany = openInMainWindow;
        restore->prepare();
        const RestoreOutcome outcome = restore->startRestore(archive);
        tvtest::Session().Data().CloseFiles();
        return outcome;
    }

    tvtest::TempDir home;
    fs::path year, fresh;
    ScriptedPrompter prompter;
    ScopedPrompter scoped{prompter};
    DataModuleBackupServices services{tvtest::Session().Data(), prompter, home.path() / "2025"};
    std::unique_ptr<BackupController> restore;
};

class BackupRoundTrip : public BackupServicesTest,
                        public ::testing::WithParamInterface<std::string> {};

TEST_P(BackupRoundTrip, DemoCompanyRestoredIntoAFreshCompanyComesBackIdentical) {
    const std::string password = GetParam();
    const TableDump demo = DumpCompany(year / "001");
    const fs::path archive = backupDemo(password);
    ASSERT_TRUE(fs::exists(archive));
    EXPECT_EQ(ZipReader(archive).needsPassword(), !password.empty());

    std::ofstream(fresh / "OptSettings.ini") << "[ROS]\r\nPIT3Data=1\r\n";
    ASSERT_EQ(restoreInto(fresh, archive, password), RestoreOutcome::Restored)
        << restore->lastError;
    EXPECT_EQ(prompter.shown().size(), 1u) << DescribePrompt(prompter.shown().back());
    EXPECT_EQ(restore->infoLine.rfind("Restore Successful: ", 0), 0u) << restore->infoLine;

    TableDump restored = DumpCompany(fresh);
    // The audit trail gains the line of the restore; everything else is
    // the demonstration company record for record.
    std::vector<std::string> audit = restored["TRANSLOG"];
    ASSERT_EQ(audit.size(), demo.at("TRANSLOG").size() + 1);
    EXPECT_NE(audit.back().find("Data Restored Tallyvane Demo Bakery Ltd"), std::string::npos);
    audit.pop_back();
    EXPECT_EQ(audit, demo.at("TRANSLOG"));
    restored.erase("TRANSLOG");
    TableDump expected = demo;
    expected.erase("TRANSLOG");
    for (const auto& [table, rows] : expected) EXPECT_EQ(restored[table], rows) << table;

    // The old options are gone (the restore's data checks start afresh),
    // and nothing is left in the staging folder.
    open(fresh);
    EXPECT_EQ(ReadOptSetting(tvtest::Session().DataPath(), "PIT3Data", "ROS"), 0);
    EXPECT_EQ(ReadOptSetting(tvtest::Session().DataPath(), "Null2", "Data"), 1);
    EXPECT_TRUE(!fs::exists(fresh / "Temp") || fs::is_empty(fresh / "Temp"));
}

INSTANTIATE_TEST_SUITE_P(Password, BackupRoundTrip,
                         ::testing::Values("",
                                           "Gr\xC3\xAD"
                                           "an\xC3\xA1n 7"),
                         [](const auto& p) { return p.param.empty() ? "None" : "Given"; });

std::string ReadAccountText(const fs::path& folder, const char* field) {
    xbase::Database db(folder);
    auto acc = db.cursor("ACCOUNT");
    const std::string text = acc.first() ? acc.getString(field) : "";
    db.closeAll();
    return text;
}

// A restore over a company in use (open in the main window, or holding
// employees) names both companies and asks first; No changes nothing.  The
// copy made by Copy Company Setup keeps the registration number, so the
// question about another employer's number does not come up.
TEST_F(BackupServicesTest, RestoreOverACompanyInUseNamesBothAndAsks) {
    CopySetupOptions copy;
    copy.toNumber = "003";
    copy.companyName = "Copy Bakery Ltd";
    CopyCompanySetup(year / "001", year / "TVYPay", year, copy, prompter);
    const fs::path copied = year / "003";
    const std::string regNo = TrimBlanks(ReadAccountText(year / "001", "EMPREGNO"));
    ASSERT_FALSE(regNo.empty());
    ASSERT_EQ(TrimBlanks(ReadAccountText(copied, "EMPREGNO")), regNo);
    const fs::path archive = backupDemo("");
    prompter = ScriptedPrompter();

    struct Case {
        const char* what;
        fs::path company;
        bool open;
        std::string named;  // how the question names the company replaced
    };
    const std::vector<Case> cases = {
        {"the copy, open, with employees", copied, true,
         "Company 003: Copy Bakery Ltd\r\nEmployer Registered Number: " + regNo},
        {"the copy, not open, with employees", copied, false,
         "Company 003: Copy Bakery Ltd\r\nEmployer Registered Number: " + regNo},
        {"an empty company open in the main window", fresh, true, "Company 002: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto before = tvtest::FilesBelow(c.company);
        prompter.answer(PromptButton::No);
        EXPECT_EQ(restoreInto(c.company, archive, "", c.open), RestoreOutcome::Refused);
        ASSERT_EQ(prompter.shown().size(), 1u);
        const Prompt& q = prompter.shown()[0];
        EXPECT_EQ(q.caption, "Restore Backup of Tallyvane Demo Bakery Ltd");
        EXPECT_EQ(q.buttons, (std::vector<PromptButton>{PromptButton::Yes, PromptButton::No}));
        EXPECT_EQ(q.defaultButton, PromptButton::No);
        const std::size_t target = q.text.find(c.named);
        const std::size_t source = q.text.find(
            "Company 001: Tallyvane Demo Bakery Ltd\r\nEmployer Registered Number: " + regNo);
        EXPECT_NE(target, std::string::npos) << q.text;
        EXPECT_NE(source, std::string::npos) << q.text;
        EXPECT_LT(target, source) << "the company replaced comes first: " << q.text;
        // Byte for byte as it was, and nothing left in the staging folder.
        auto after = tvtest::FilesBelow(c.company);
        std::erase_if(after, [](const auto& e) { return e.first == "Temp"; });
        std::erase_if(before, [](const auto& e) { return e.first == "Temp"; });
        EXPECT_TRUE(after == before);
        prompter = ScriptedPrompter();
    }

    // Yes replaces the copy with the demonstration company.
    prompter.answer(PromptButton::Yes);
    ASSERT_EQ(restoreInto(copied, archive, "", true), RestoreOutcome::Restored)
        << restore->lastError;
    EXPECT_EQ(TrimBlanks(ReadAccountText(copied, "CONAME")), "Tallyvane Demo Bakery Ltd");
}

void MakeArchive(const fs::path& zipPath,
                 const std::vector<std::pair<std::string, std::string>>& entries) {
    int err = 0;
    zip_t* za = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    std::vector<std::string> keep;
    keep.reserve(entries.size());
    for (const auto& [name, data] : entries) {
        keep.push_back(data);
        zip_source_t* src = zip_source_buffer(za, keep.back().data(), keep.back().size(), 0);
        ASSERT_GE(zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_RAW), 0) << name;
    }
    const std::string comment = "2025 Hostile Ltd";
    zip_set_archive_comment(za, comment.c_str(), static_cast<zip_uint16_t>(comment.size()));
    ASSERT_EQ(zip_close(za), 0);
}

TEST_F(BackupServicesTest, HostileArchiveIsRefusedAndChangesNothing) {
    const std::string account = ReadBytes(year / "001" / "ACCOUNT.DBF");
    std::ofstream(fresh / "OptSettings.ini") << "[ROS]\r\nPIT3Data=1\r\n";
    for (const char* hostile :
         {"../ACCOUNT.DBF", "Temp/EMPLOYEE.DBF", "../../2025/001/EMPLOYEE.DBF"}) {
        SCOPED_TRACE(hostile);
        const fs::path archive = home.path() / "TVP002_25_250412_134501.zip";
        MakeArchive(archive, {{"ACCOUNT.DBF", account}, {hostile, "overwritten"}});
        const auto before = tvtest::FilesBelow(year);

        prompter.answer(PromptButton::Ok);  // the error message
        EXPECT_EQ(restoreInto(fresh, archive, ""), RestoreOutcome::Failed);
        ASSERT_EQ(prompter.shown().size(), 1u);
        EXPECT_EQ(prompter.shown()[0].icon, PromptIcon::Error);
        EXPECT_NE(prompter.shown()[0].text.find(hostile), std::string::npos);
        prompter = ScriptedPrompter();

        // Not one file of the data root changed, the options included.
        EXPECT_TRUE(tvtest::FilesBelow(year) == before);
        EXPECT_FALSE(fs::exists(home.path() / "ACCOUNT.DBF"));
    }
}

// ---- The journal of the replaced tables -------------------------------------------

// A complete journal that writes `text` over the first occurrence of
// `find` in the folder's ACCOUNT.DBF: what a commit interrupted after its
// journal was written leaves behind.
void PlantJournal(const fs::path& folder, const std::string& find, const std::string& text) {
    const std::string bytes = ReadBytes(folder / "ACCOUNT.DBF");
    const std::size_t at = bytes.find(find);
    ASSERT_NE(at, std::string::npos);
    xbase::detail::WriteOp op;
    op.offset = at;
    op.bytes = text;
    std::ofstream(folder / std::string(xbase::kJournalFileName), std::ios::binary)
        << xbase::detail::EncodeJournal({{"ACCOUNT.DBF", op}});
}

std::string CompanyName(const fs::path& folder) {
    xbase::Database db(folder);
    auto acc = db.cursor("ACCOUNT");
    const std::string name = acc.first() ? acc.getString("CONAME") : "";
    db.closeAll();
    return name;
}

TEST_F(BackupServicesTest, JournalOfTheReplacedTablesIsNeverReplayedOverTheRestoredOnes) {
    const fs::path archive = backupDemo("");
    PlantJournal(fresh, "New Company", "JOURNALED!!");
    const fs::path journal = fresh / std::string(xbase::kJournalFileName);
    {
        // Another live user owns the journal for the whole restore, so the
        // engine cannot finish it before the tables are replaced.
        const int fd = ::open(journal.c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(xbase::detail::TryLock(fd, 0, 1, true));
        EXPECT_EQ(restoreInto(fresh, archive, ""), RestoreOutcome::Restored) << restore->lastError;
        ::close(fd);
    }
    EXPECT_FALSE(fs::exists(journal));
    tvtest::Session().Data().SetDataPath({});
    xbase::Database db(fresh);
    EXPECT_EQ(db.lastRecovery(), xbase::RecoveryResult::NothingToDo);
    db.closeAll();
    EXPECT_EQ(CompanyName(fresh), "Tallyvane Demo Bakery Ltd");
}

TEST_F(BackupServicesTest, FixRestoredVersionDropsAJournalBeforeOpeningTheTables) {
    // The journal turns up once the company is open (opening finishes any
    // journal already there).
    open(fresh);
    PlantJournal(fresh, "New Company", "JOURNALED!!");
    services.fixRestoredVersion();
    tvtest::Session().Data().CloseFiles();
    EXPECT_FALSE(fs::exists(fresh / std::string(xbase::kJournalFileName)));
    EXPECT_EQ(CompanyName(fresh), "New Company");
    EXPECT_TRUE(prompter.shown().empty());
    // A folder without a journal has nothing to drop.
    EXPECT_FALSE(DiscardEngineJournal(fresh));
}

// ---- The structure update after a restore ----------------------------------------------

void SetVersion(const fs::path& folder, const std::string& version) {
    xbase::Database db(folder);
    auto acc = db.cursor("ACCOUNT");
    ASSERT_TRUE(acc.first());
    acc.edit();
    acc.setString("VERSION", version);
    acc.post();
    db.closeAll();
}

std::string Version(const fs::path& folder) {
    xbase::Database db(folder);
    auto acc = db.cursor("ACCOUNT");
    const std::string v = acc.first() ? acc.getString("VERSION") : "";
    db.closeAll();
    return v;
}

// Restored data of an older version keeps it: no update runs at the
// restore (and none stamps it "25.0000"); the next opening updates it after
// its own safety backup.
TEST_F(BackupServicesTest, OlderRestoredVersionIsKeptForTheNextOpening) {
    for (const char* version : {"24.0100", "25.0000"}) {
        SetVersion(fresh, version);
        open(fresh);
        services.fixRestoredVersion();
        tvtest::Session().Data().CloseFiles();
        EXPECT_EQ(Version(fresh), version);
        EXPECT_TRUE(prompter.shown().empty());
    }
}

// ---- Reading the company and a staged copy ------------------------------------------------

TEST_F(BackupServicesTest, StagedCopyIsReadWithoutMovingTheCompany) {
    // A staged copy with a live submission of 3 March 2025.
    const fs::path staged = home.path() / "staged";
    fs::create_directories(staged);
    for (const auto& e : fs::directory_iterator(year / "001"))
        fs::copy_file(e.path(), staged / e.path().filename());
    {
        xbase::Database db(staged);
        auto head = db.cursor("PRSHead");
        head.append();
        head.setString("PR_SubID", "7");
        head.setDate("SubDate", Date::fromYmd(2025, 3, 3));
        head.post();
        auto line = db.cursor("PRSLines");
        line.append();
        line.setString("PR_SubID", "7");
        line.setString("SubmitCfm", "Y");
        line.post();
        db.closeAll();
    }
    open(fresh);
    const fs::path dataPath = tvtest::Session().DataPath();
    StagedCompanyInfo info = services.readStagedCompany(staged);
    EXPECT_TRUE(info.hasAccount);
    EXPECT_EQ(info.version, "25.0000");
    EXPECT_EQ(info.empRegNo, "8123456CH");
    EXPECT_EQ(info.lastLiveSubmission.date, Date::fromYmd(2025, 3, 3));
    EXPECT_EQ(tvtest::Session().DataPath(), dataPath);
    EXPECT_EQ(fs::path(tvtest::Session().Data().PayrollData().folder()), dataPath);
    // The company is readable again at once, and the staged files are free.
    EXPECT_EQ(services.readAccount().coName, "New Company");
    fs::rename(staged / "ACCOUNT.DBF", staged / "moved.dbf");

    // A copy without the submission tables has made no live submission; a
    // damaged one throws, and the company database still points home.
    fs::remove(staged / "PRSLINES.DBF");
    fs::rename(staged / "moved.dbf", staged / "ACCOUNT.DBF");
    info = services.readStagedCompany(staged);
    EXPECT_EQ(info.lastLiveSubmission.date, NoLiveSubmissionDate());
    std::ofstream(staged / "ACCOUNT.DBF", std::ios::trunc) << "not a table";
    EXPECT_ANY_THROW(services.readStagedCompany(staged));
    EXPECT_EQ(fs::path(tvtest::Session().Data().PayrollData().folder()), dataPath);
    EXPECT_EQ(services.readAccount().coName, "New Company");
}

// What the anonymised restore's refusal rests on, read from real tables:
// an anonymised copy is known as one, and a company with employees from
// one without.
TEST_F(BackupServicesTest, AnonymisedCopiesAndCompaniesInUseAreTold) {
    const fs::path copy = PrepareAnonymisedCopy(year / "001", year, "001", {1, 2});
    open(year / "001");
    EXPECT_TRUE(services.readStagedCompany(copy).anonymised);
    EXPECT_FALSE(services.readStagedCompany(year / "001").anonymised);
    BackupAccountInfo demo = services.readAccount();
    EXPECT_TRUE(demo.hasEmployees);
    EXPECT_FALSE(demo.anonymised);
    open(fresh);
    EXPECT_FALSE(services.readAccount().hasEmployees);

    // The archive of the copy: refused over the demonstration company,
    // restored into the empty one.
    open(year / "001");
    tvtest::Session().Data().AnonData().setFolder(copy);
    BackupController backup(services, BackupAction::AnonymisedBackup, "Ann001.zip", false,
                            prompter);
    backup.prepare();
    prompter.answer(PromptButton::Ok);  // "Backup Complete."
    ASSERT_EQ(backup.startBackup(year / "Backups", false), BackupOutcome::Complete)
        << backup.lastError;
    tvtest::Session().Data().AnonData().setFolder({});
    const std::map<std::string, std::string> before = tvtest::Snapshot(year / "001");
    prompter.answer(PromptButton::Ok);
    EXPECT_EQ(restoreInto(year / "001", backup.archivePath, ""), RestoreOutcome::Refused);
    EXPECT_EQ(prompter.shown().back().text, kAnonymisedRestoreRefusal);
    EXPECT_EQ(tvtest::Snapshot(year / "001"), before);
    EXPECT_EQ(restoreInto(fresh, backup.archivePath, ""), RestoreOutcome::Restored)
        << restore->lastError;
    RemoveAnonymisedCopy(year, "001");
}

// Every field the anonymiser names as personal, bank or contact data is
// given a value of its own in the demonstration company; the anonymised
// backup, made as the program makes it, holds none of them, neither in
// the archive's bytes nor in the files it unpacks to.
TEST_F(BackupServicesTest, AnonymisedArchiveHoldsNoPlantedValue) {
    std::vector<std::string> planted;
    {
        xbase::Database db(year / "001");
        std::map<std::string, std::vector<const AnonymisedField*>> byTable;
        for (const AnonymisedField& f : AnonymisedFields())
            byTable[std::string(f.table)].push_back(&f);
        int n = 0;
        for (const auto& [table, fields] : byTable) {
            auto c = db.cursor(table);
            if (c.first()) {
                c.edit();
            } else {
                c.append();
                if (c.hasField(fld::EMPNO)) c.setInt(fld::EMPNO, 1);
            }
            for (const AnonymisedField* f : fields) {
                const xbase::FieldInfo& info =
                    c.table().fields()[c.table().fieldIndex(StoredFieldName(f->field))];
                ++n;
                char text[32];
                switch (info.type) {
                    case 'N':
                        std::snprintf(text, sizeof text, "97%03d.%02d", n, n % 100);
                        c.setDecimal(info.name, text);
                        break;
                    case 'D':
                        c.setDate(info.name, Date::fromYmd(1900 + n % 100, 3, 1 + n % 28));
                        std::snprintf(text, sizeof text, "%04d03%02d", 1900 + n % 100, 1 + n % 28);
                        break;
                    case 'M':
                        std::snprintf(text, sizeof text, "Zq%03dx", n);
                        c.setMemo(info.name, text);
                        break;
                    default:
                        std::snprintf(text, sizeof text, "Zq%03dx", n);
                        c.setString(info.name, text);
                }
                planted.push_back(text);
            }
            c.post();
        }
        db.closeAll();
    }
    ASSERT_GT(planted.size(), 100u);

    open(year / "001");
    const fs::path copy = PrepareAnonymisedCopy(year / "001", year, "001", {3, 4});
    tvtest::Session().Data().AnonData().setFolder(copy);
    BackupController backup(services, BackupAction::AnonymisedBackup,
                            AnonymisedArchiveBaseName("001"), false, prompter);
    backup.prepare();
    prompter.answer(PromptButton::Ok);  // "Backup Complete."
    ASSERT_EQ(backup.startBackup(year / "Backups", false), BackupOutcome::Complete)
        << backup.lastError;
    tvtest::Session().Data().AnonData().setFolder({});
    RemoveAnonymisedCopy(year, "001");

    std::vector<std::pair<std::string, std::string>> files = {
        {backup.archivePath.filename().string(), ReadBytes(backup.archivePath)}};
    const fs::path unpacked = home.path() / "unpacked";
    fs::create_directories(unpacked);
    for (const std::string& name : ZipReader(backup.archivePath).extractAll(unpacked))
        files.emplace_back(name, ReadBytes(unpacked / name));
    EXPECT_GT(files.size(), 30u);
    for (const auto& [name, bytes] : files)
        for (const std::string& value : planted)
            EXPECT_EQ(bytes.find(value), std::string::npos) << name << " holds " << value;
}

TEST_F(BackupServicesTest, AccountAndFolders) {
    open(year / "001");
    EXPECT_EQ(services.companyFolder(), year / "001");
    EXPECT_EQ(services.yearFolder(), year);
    BackupAccountInfo acc = services.readAccount();
    EXPECT_EQ(acc.coName, "Tallyvane Demo Bakery Ltd");
    EXPECT_EQ(acc.empRegNo, "8123456CH");
    ASSERT_TRUE(acc.subLDate.has_value());
    EXPECT_EQ(*acc.subLDate, Date::fromYmd(2024, 11, 1));
    EXPECT_EQ(services.lastLiveSubmissionDate().date, NoLiveSubmissionDate());

    // A blank submission date does not replace the one the submissions give.
    {
        tvtest::Session().Data().CloseFiles();
        tvtest::InAction([&] {
            xbase::Cursor c = tvtest::Session().Data().PayrollData().cursor("ACCOUNT");
            ASSERT_TRUE(c.first());
            c.edit();
            c.clear("Sub_LDate");
            c.post();
        });
    }
    tvtest::Session().Data().CloseFiles();
    EXPECT_FALSE(services.readAccount().subLDate.has_value());

    // Options of any spelling go with a restore; none is fine too.
    std::ofstream(year / "001" / "optsettings.INI") << "[ROS]\r\nPIT3Data=1\r\n";
    services.deleteRosOptions();
    EXPECT_FALSE(fs::exists(year / "001" / "optsettings.INI"));
    services.deleteRosOptions();

    tvtest::Session().Data().SetDataPath({});
    EXPECT_TRUE(services.companyFolder().empty());
    EXPECT_TRUE(prompter.shown().empty());
}

}  // namespace
}  // namespace tv
