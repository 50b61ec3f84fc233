// Companies under faults: what opening, creating and the chooser's work do
// with damaged, unwritable or half-restored company data.  Each case names
// the fault it pins.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "common/company_open_fixture.h"
#include "common/earlier_build.h"
#include "common/write_denied.h"
#include "company/backup.h"
#include "company/company_backup_services.h"
#include "company/first_start.h"
#include "data/table_files.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "payrun/rollback.h"
#include "platform/status_display.h"
#include "platform/values/clock.h"

namespace tv {
namespace {

struct DbfHeader {
    std::uint32_t count = 0;
    std::uint16_t headerLength = 0;
    std::uint16_t recordLength = 0;
};

DbfHeader ReadHeader(const fs::path& dbf) {
    const std::string bytes = tvtest::ReadBytes(dbf);
    auto b = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(i)));
    };
    DbfHeader h;
    h.count = b(4) | b(5) << 8 | b(6) << 16 | b(7) << 24;
    h.headerLength = static_cast<std::uint16_t>(b(8) | b(9) << 8);
    h.recordLength = static_cast<std::uint16_t>(b(10) | b(11) << 8);
    return h;
}

void AddEmployees(const fs::path& folder, int count) {
    EditTable(folder, "EMPLOYEE", [&](xbase::Cursor& c) {
        for (int no = 1; no <= count; ++no) {
            c.append();
            c.setInt("EMPNO", no);
            c.setString("LNAME", "Employee " + std::to_string(no));
            c.post();
        }
    });
}

int CountRows(const fs::path& folder, std::string_view table) {
    int n = 0;
    EditTable(folder, table, [&](xbase::Cursor& c) {
        for (bool ok = c.first(); ok; ok = c.next()) ++n;
    });
    return n;
}

// One suite name per fixture class: the opening fixture under its own name.
class CompanyFaultsTest : public CompanyOpenTest {};

// ---- A table shorter than its header says -------------------------------------

TEST_F(CompanyFaultsTest, ATruncatedTableStopsTheOpeningNamesTheMissingRecordsAndChangesNothing) {
    const fs::path folder = CompanyFolder(5);
    BuildCompany(folder, {});
    AddEmployees(folder, 6);
    const fs::path dbf = folder / "EMPLOYEE.DBF";
    const DbfHeader h = ReadHeader(dbf);
    ASSERT_EQ(h.count, 6u);
    fs::resize_file(dbf, h.headerLength + 2u * h.recordLength);
    ASSERT_TRUE(LockIsFree(folder));  // the lock file exists from here on
    const auto before = tvtest::FilesBelow(folder);

    script_.answer(PromptButton::Ok);
    EXPECT_EQ(OpenCompany(tvtest::Session(), 5, hooks(), tv::CurrentPrompter()), OpenOutcome::Stay);
    ASSERT_EQ(script_.shown().size(), 1u);
    const Prompt& told = script_.shown().back();
    EXPECT_EQ(told.caption, "Damaged Company Data");
    EXPECT_EQ(told.icon, PromptIcon::Error);
    EXPECT_NE(
        told.text.find("EMPLOYEE: its header counts 6 records but the file holds only 2, so 4 "
                       "records are missing."),
        std::string::npos)
        << told.text;
    EXPECT_NE(told.text.find("choose Restore"), std::string::npos) << told.text;

    EXPECT_EQ(tvtest::FilesBelow(folder), before);  // nothing changed, no audit line
    EXPECT_EQ(ReadHeader(dbf).count, 6u);
    EXPECT_EQ(tvtest::Session().LockHandle(), -1);
    EXPECT_TRUE(tvtest::Session().DataPath().empty());
    EXPECT_TRUE(LockIsFree(folder));
    EXPECT_TRUE(passwordAsks.empty());
}

TEST_F(CompanyFaultsTest, TheChoosersBackupAndRebuildRefuseATruncatedTableToo) {
    const fs::path folder = CompanyFolder(6);
    BuildCompany(folder, {});
    AddEmployees(folder, 3);
    const DbfHeader h = ReadHeader(folder / "EMPLOYEE.DBF");
    fs::resize_file(folder / "EMPLOYEE.DBF", h.headerLength + 1u * h.recordLength);
    ASSERT_TRUE(OpenSelectedForMaintenance(tvtest::Session(), 6, hooks(), tv::CurrentPrompter()));
    script_.answer(PromptButton::Ok);
    EXPECT_FALSE(SelectedCompanyTablesAreWhole(tvtest::Session(), tv::CurrentPrompter()));
    ReleaseSelected(tvtest::Session());
    ASSERT_EQ(script_.shown().size(), 1u);
    EXPECT_NE(script_.shown().back().text.find("so 2 records are missing"), std::string::npos);
    EXPECT_EQ(ReadHeader(folder / "EMPLOYEE.DBF").count, 3u);
}

TEST_F(CompanyFaultsTest, OnePartLastRecordIsTrimmedSilently) {
    const fs::path folder = CompanyFolder(7);
    BuildCompany(folder, {});
    AddEmployees(folder, 6);
    const fs::path dbf = folder / "EMPLOYEE.DBF";
    const DbfHeader h = ReadHeader(dbf);
    fs::resize_file(dbf, h.headerLength + 5u * h.recordLength + 7u);

    EXPECT_EQ(OpenCompany(tvtest::Session(), 7, hooks(), tv::CurrentPrompter()),
              OpenOutcome::Opened)
        << ::testing::PrintToString(script_.shownTexts());
    EXPECT_TRUE(script_.shown().empty());
    EndSession();
    EXPECT_EQ(ReadHeader(dbf).count, 5u);
    EXPECT_EQ(CountRows(folder, "EMPLOYEE"), 5);
}

// ---- Headers that lie ------------------------------------------------------------

void PutLe(std::string& bytes, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes.at(at + std::size_t(i)) = char(value >> (8 * i));
}

// Where a field's bytes start in each record, from the header's descriptors.
std::size_t FieldOffset(const std::string& dbf, std::string_view field) {
    std::size_t offset = 1;
    for (std::size_t d = 32; dbf.at(d) != '\r'; d += 32) {
        if (std::string(dbf.c_str() + d) == field) return offset;
        offset += static_cast<unsigned char>(dbf.at(d + 16));
    }
    ADD_FAILURE() << "no field " << field;
    return 0;
}

// Every lie opening refuses before it writes anything: the damaged-company
// message names the table and why, and not a byte of the folder changes
// (before the check, a lie about the record or header length had the last
// record trimmed away, and a shifted header had blanks filled in across
// records).
TEST_F(CompanyFaultsTest, AHeaderThatLiesStopsTheOpeningBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& folder)> damage;
        const char* text;
    };
    auto patch = [](std::string_view table, std::function<void(std::string&, DbfHeader)> fn) {
        return [table, fn](const fs::path& folder) {
            const fs::path dbf = folder / (std::string(table) + ".DBF");
            std::string bytes = tvtest::ReadBytes(dbf);
            fn(bytes, ReadHeader(dbf));
            std::ofstream(dbf, std::ios::binary | std::ios::trunc) << bytes;
        };
    };
    const Case cases[] = {
        {"record length one more",
         patch("EMPLOYEE",
               [](std::string& b, DbfHeader h) { PutLe(b, 10, h.recordLength + 1u, 2); }),
         "EMPLOYEE: the field lengths of EMPLOYEE.DBF add up to"},
        {"record length one less",
         patch("EMPLOYEE",
               [](std::string& b, DbfHeader h) { PutLe(b, 10, h.recordLength - 1u, 2); }),
         "EMPLOYEE: the field lengths of EMPLOYEE.DBF add up to"},
        {"a field longer than its share of the record",
         patch("EMPLOYEE", [](std::string& b, DbfHeader) { ++b.at(32 + 16); }),
         "EMPLOYEE: the field lengths of EMPLOYEE.DBF add up to"},
        {"header length shifted by a descriptor",
         patch("EMPLOYEE",
               [](std::string& b, DbfHeader h) { PutLe(b, 8, h.headerLength + 32u, 2); }),
         "EMPLOYEE: the field list of EMPLOYEE.DBF ends at byte"},
        {"header length one short of the terminator",
         patch("EMPLOYEE",
               [](std::string& b, DbfHeader h) { PutLe(b, 8, h.headerLength - 1u, 2); }),
         "EMPLOYEE: the field list of EMPLOYEE.DBF has no end"},
        {"count far below the records",
         patch("EMPLOYEE", [](std::string& b, DbfHeader) { PutLe(b, 4, 3, 4); }),
         "records its header counts"},
        {"a part record in one table and a lie in another",
         [&](const fs::path& folder) {
             const DbfHeader h = ReadHeader(folder / "EMPLOYEE.DBF");
             fs::resize_file(folder / "EMPLOYEE.DBF", h.headerLength + 5u * h.recordLength + 7u);
             patch("TAXCAL", [](std::string& b, DbfHeader t) {
                 PutLe(b, 10, t.recordLength + 1u, 2);
             })(folder);
         },
         "TAXCAL: the field lengths of TAXCAL.DBF add up to"},
    };
    int companyNo = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = CompanyFolder(companyNo);
        BuildCompany(folder, {});
        AddEmployees(folder, 6);
        c.damage(folder);
        ASSERT_TRUE(LockIsFree(folder));
        const auto before = tvtest::FilesBelow(folder);
        const std::size_t shownBefore = script_.shown().size();
        script_.answer(PromptButton::Ok);
        EXPECT_EQ(OpenCompany(tvtest::Session(), companyNo, hooks(), tv::CurrentPrompter()),
                  OpenOutcome::Stay);
        ASSERT_EQ(script_.shown().size(), shownBefore + 1)
            << ::testing::PrintToString(script_.shownTexts());
        const Prompt& told = script_.shown().back();
        EXPECT_EQ(told.caption, "Damaged Company Data");
        EXPECT_EQ(told.icon, PromptIcon::Error);
        EXPECT_NE(told.text.find(c.text), std::string::npos) << told.text;
        EXPECT_NE(told.text.find("Nothing in the company has been changed.  Restore the company "
                                 "from a backup"),
                  std::string::npos)
            << told.text;
        EXPECT_EQ(tvtest::FilesBelow(folder), before);
        EXPECT_TRUE(tvtest::Session().DataPath().empty());
        EXPECT_TRUE(LockIsFree(folder));
        ++companyNo;
    }
}

// ---- Memos that point at no text ---------------------------------------------------

// A memo reference past the end of the memo file, into its header, or to a
// block whose length runs past the end is named at opening (table, record,
// field, with the way back through Restore); the company opens, the memo
// reads blank, and neither opening nor saving the record writes it back.
TEST_F(CompanyFaultsTest, AMemoThatPointsAtNoTextIsNamedAndReadsBlank) {
    struct Case {
        const char* what;
        std::function<void(std::string& dbf, std::string& fpt, std::size_t ref)> damage;
        const char* reason;
    };
    const Case cases[] = {
        {"past the end of the memo file",
         [](std::string& dbf, std::string&, std::size_t ref) {
             dbf.replace(ref, 10, "9999999999");
         },
         "it points past the end of EMPLOYEE.FPT (block 9999999999)."},
        {"into the memo file's header",
         [](std::string& dbf, std::string&, std::size_t ref) {
             dbf.replace(ref, 10, "         1");
         },
         "it points into the header of EMPLOYEE.FPT (block 1)."},
        {"a block whose length is absurd",
         [](std::string& dbf, std::string& fpt, std::size_t ref) {
             const std::size_t block = std::stoul(dbf.substr(ref, 10));
             for (int i = 0; i < 4; ++i) fpt.at(block * 64 + 4 + std::size_t(i)) = '\x7F';
         },
         "claims 2139062143 bytes, more than the file holds."},
    };
    int companyNo = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = CompanyFolder(companyNo);
        BuildCompany(folder, {});
        EditTable(folder, "EMPLOYEE", [](xbase::Cursor& e) {
            for (int no = 1; no <= 3; ++no) {
                e.append();
                e.setInt("EMPNO", no);
                e.setString("LNAME", "Employee " + std::to_string(no));
                e.setMemo("NOTES", "Notes of employee " + std::to_string(no));
                e.post();
            }
        });
        const fs::path dbfPath = folder / "EMPLOYEE.DBF", fptPath = folder / "EMPLOYEE.FPT";
        std::string dbf = tvtest::ReadBytes(dbfPath), fpt = tvtest::ReadBytes(fptPath);
        const DbfHeader h = ReadHeader(dbfPath);
        const std::size_t ref = h.headerLength + h.recordLength + FieldOffset(dbf, "NOTES");
        c.damage(dbf, fpt, ref);
        std::ofstream(dbfPath, std::ios::binary | std::ios::trunc) << dbf;
        std::ofstream(fptPath, std::ios::binary | std::ios::trunc) << fpt;

        const std::size_t shownBefore = script_.shown().size();
        script_.answer(PromptButton::Ok);
        ASSERT_EQ(OpenCompany(tvtest::Session(), companyNo, hooks(), tv::CurrentPrompter()),
                  OpenOutcome::Opened)
            << ::testing::PrintToString(script_.shownTexts());
        ASSERT_EQ(script_.shown().size(), shownBefore + 1)
            << ::testing::PrintToString(script_.shownTexts());
        const Prompt& told = script_.shown().back();
        EXPECT_EQ(told.caption, "Damaged Company Data");
        EXPECT_EQ(told.icon, PromptIcon::Warning);
        EXPECT_NE(told.text.find("one note cannot be read.\r\n\r\nEMPLOYEE record 2, NOTES: "),
                  std::string::npos)
            << told.text;
        EXPECT_NE(told.text.find(c.reason), std::string::npos) << told.text;
        EXPECT_NE(told.text.find("choose Restore"), std::string::npos) << told.text;

        // The rest of the table works; the damaged memo reads blank.
        std::vector<std::string> notes;
        xbase::Cursor e = tvtest::Session().Data().PayrollData().cursor("EMPLOYEE");
        for (bool ok = e.first(); ok; ok = e.next()) notes.push_back(e.getMemo("NOTES"));
        EXPECT_EQ(notes,
                  (std::vector<std::string>{"Notes of employee 1", "", "Notes of employee 3"}));
        EndSession();
        // Opening fills in blank numbers and logicals; the reference and
        // every memo stay as they were.
        EXPECT_EQ(tvtest::ReadBytes(dbfPath).substr(ref, 10), dbf.substr(ref, 10));
        EXPECT_TRUE(tvtest::ReadBytes(fptPath) == fpt);

        // Saving another field of the record keeps the reference.
        EditTable(folder, "EMPLOYEE", [](xbase::Cursor& e2) {
            ASSERT_TRUE(e2.go(2));
            e2.edit();
            e2.setString("LNAME", "Renamed");
            e2.post();
        });
        EXPECT_EQ(tvtest::ReadBytes(dbfPath).substr(ref, 10), dbf.substr(ref, 10));
        EXPECT_TRUE(tvtest::ReadBytes(fptPath) == fpt);
        ++companyNo;
    }
}

// ---- The safety backup of a structure update ----------------------------------

std::vector<std::string> SafetyBackups(std::string_view prefix) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(YearFolder() / "Backups" / "UpdateBackups", ec)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with(prefix) && name.ends_with("_upd.zip")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The "_upd" archive the opening makes before a structure update could not
// be restored ("not valid for 2025").  It is restored as the older version
// it is; the next opening updates it again, and each update's audit line
// names its own safety backup.
TEST_F(CompanyFaultsTest, TheSafetyBackupOfAStructureUpdateRestoresAsTheOlderVersion) {
    const fs::path folder = CompanyFolder(8);
    BuildCompany(folder, {.version = "24.0100", .name = "Older Bakery"});
    ASSERT_EQ(OpenCompany(tvtest::Session(), 8, hooks(), tv::CurrentPrompter()),
              OpenOutcome::Opened);
    EndSession();
    RemoveOpenCompanyMarker(folder, tv::CurrentPrompter());
    const std::vector<std::string> first = SafetyBackups("TVP008_25_");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(AccountField(folder, "VERSION"), "25.0000");
    EXPECT_TRUE(Contains(AuditLines(folder),
                         "Gen|Data Structure Update|24.0100 to 25.0000, backup " + first[0]));

    // The chooser's Restore of that archive.
    ASSERT_TRUE(OpenSelectedForMaintenance(tvtest::Session(), 8, hooks(), tv::CurrentPrompter()));
    {
        DataModuleBackupServices services(tvtest::Session().Data(), tv::CurrentPrompter());
        BackupController restore(services, BackupAction::Restore, "TVP008.zip", false,
                                 tv::CurrentPrompter());
        restore.prepare();
        ASSERT_EQ(restore.startRestore(YearFolder() / "Backups" / "UpdateBackups" / first[0]),
                  RestoreOutcome::Restored)
            << restore.lastError << ::testing::PrintToString(script_.shownTexts());
        EXPECT_TRUE(restore.restoredOlderVersion);
        EXPECT_NE(restore.restoreDoneText().find("data version 24.0100"), std::string::npos);
    }
    ReleaseSelected(tvtest::Session());
    EXPECT_EQ(AccountField(folder, "VERSION"), "24.0100");

    // The next opening updates it again, after a safety backup of its own
    // (a second later, so that its name differs).
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_EQ(OpenCompany(tvtest::Session(), 8, hooks(), tv::CurrentPrompter()),
              OpenOutcome::Opened)
        << ::testing::PrintToString(script_.shownTexts());
    EndSession();
    EXPECT_EQ(AccountField(folder, "VERSION"), "25.0000");
    const std::vector<std::string> both = SafetyBackups("TVP008_25_");
    ASSERT_EQ(both.size(), 2u);
    EXPECT_TRUE(Contains(AuditLines(folder),
                         "Gen|Data Structure Update|24.0100 to 25.0000, backup " + both[1]));
}

// ---- A folder without its ACCOUNT table ---------------------------------------------

// The names of the files that differ between two sets, or that only one
// of them has.
std::vector<std::string> ChangedFiles(const std::map<std::string, std::string>& a,
                                      const std::map<std::string, std::string>& b) {
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : a)
        if (!b.count(name) || b.at(name) != bytes) changed.push_back(name);
    for (const auto& [name, bytes] : b)
        if (!a.count(name)) changed.push_back(name);
    return changed;
}

// Answers Yes wherever Yes is offered, as a clerk clicking through would,
// and keeps every prompt.
class YesToAll : public Prompter {
public:
    std::vector<Prompt> shown;

protected:
    PromptButton showMessage(const Prompt& p) override {
        shown.push_back(p);
        if (p.hasButton(PromptButton::Yes)) return PromptButton::Yes;
        return p.buttons.empty() ? PromptButton::Ok : p.buttons.front();
    }
    std::optional<fs::path> showChooser(const Prompt&) override { return std::nullopt; }
};

// A copy of the demonstration company without ACCOUNT.DBF was taken for a
// free slot: "Create new company?" and "... Already exists - Continue with
// create?" answered Yes emptied it for the template.  For 001 the refusal
// named nothing.  Both are refused by name now, and nothing is deleted.
TEST_F(CompanyFaultsTest, AFolderWithoutItsAccountTableIsRefusedByNameAndKeepsItsTables) {
    ASSERT_TRUE(EnsureYearFolder(YearFolder()).ok());
    const int demoEmployees = CountRows(CompanyFolder(1), "EMPLOYEE");
    ASSERT_EQ(demoEmployees, 6);
    ASSERT_TRUE(CopyCompanyFolder("001", "002", tv::CurrentPrompter()));

    for (const int no : {2, 1}) {
        SCOPED_TRACE("company " + std::to_string(no));
        const fs::path folder = CompanyFolder(no);
        fs::remove(*FindFileIgnoringCase(folder, "ACCOUNT.DBF"));
        ASSERT_TRUE(LockIsFree(folder));  // the lock file exists from here on
        const auto before = tvtest::FilesBelow(folder);
        YesToAll clerk;
        ScopedPrompter installed(clerk);

        EXPECT_EQ(OpenCompany(tvtest::Session(), no, hooks(), CurrentPrompter()),
                  OpenOutcome::Stay);
        ASSERT_EQ(clerk.shown.size(), 1u);
        EXPECT_EQ(clerk.shown[0].caption, "Damaged Company Data");
        EXPECT_NE(clerk.shown[0].text.find("the file ACCOUNT.DBF is not there"), std::string::npos)
            << clerk.shown[0].text;
        EXPECT_EQ(ChangedFiles(tvtest::FilesBelow(folder), before), std::vector<std::string>{})
            << "nothing deleted, nothing written";
        EXPECT_EQ(CountRows(folder, "EMPLOYEE"), demoEmployees);
        EXPECT_TRUE(LockIsFree(folder));
        EXPECT_TRUE(tvtest::Session().DataPath().empty());
        EXPECT_TRUE(passwordAsks.empty());
    }
}

// The same folder was listed as "(Company Not In Use)", and Delete asked
// "Delete (Company Not In Use)?" without a word of the company's tables,
// then removed six employees on a typed YES.  It is listed as damaged,
// and Delete first says what it would remove; a slip (Enter on the
// question, anything but YES typed) removes nothing.
TEST_F(CompanyFaultsTest, AFolderWithoutItsAccountTableIsNamedDamagedAndDeleteSaysWhatGoes) {
    ASSERT_TRUE(EnsureYearFolder(YearFolder()).ok());
    ASSERT_TRUE(CopyCompanyFolder("001", "002", tv::CurrentPrompter()));
    const fs::path folder = CompanyFolder(2);
    fs::remove(*FindFileIgnoringCase(folder, "ACCOUNT.DBF"));
    fs::create_directories(CompanyFolder(3) / "Temp");  // a folder without tables

    const std::string damaged = "(Damaged: ACCOUNT.DBF Missing)";
    EXPECT_EQ(ReadCompanyName(tvtest::Session(), folder), damaged);
    EXPECT_EQ(ReadCompanyName(tvtest::Session(), CompanyFolder(3)), "(Company Not In Use)");
    ASSERT_TRUE(LockIsFree(folder));  // the lock file exists from here on
    const auto before = tvtest::FilesBelow(folder);

    const struct Slip {
        const char* what;
        PromptButton question;
        bool typedYes;
    } slips[] = {
        {"Enter on the question", PromptButton::No, true},
        {"YES not typed", PromptButton::Yes, false},
    };
    for (const Slip& slip : slips) {
        SCOPED_TRACE(slip.what);
        script_ = ScriptedPrompter();
        deleteConfirmed = slip.typedYes;
        script_.answer(PromptButton::Ok).answer(slip.question);
        EXPECT_EQ(DeleteCompany(tvtest::Session(), 2, damaged, hooks(), tv::CurrentPrompter()),
                  DeleteOutcome::Refused);
        ASSERT_EQ(script_.shown().size(), 2u) << ::testing::PrintToString(script_.shownTexts());
        const Prompt& warning = script_.shown()[0];
        EXPECT_EQ(warning.caption, "Delete Company");
        EXPECT_EQ(warning.icon, PromptIcon::Warning);
        for (const char* said : {"Company 002 is damaged: its company record is missing.",
                                 "ACCOUNT: the file ACCOUNT.DBF is not there",
                                 "holds the company's other tables, with 6 employees.",
                                 "its password cannot be checked", "removes those tables for good"})
            EXPECT_NE(warning.text.find(said), std::string::npos) << said << "\n" << warning.text;
        EXPECT_EQ(script_.shown()[1].text, "Delete " + damaged + "?");
        EXPECT_EQ(script_.shown()[1].defaultButton, PromptButton::No);
        EXPECT_EQ(ChangedFiles(tvtest::FilesBelow(folder), before), std::vector<std::string>{});
        EXPECT_TRUE(LockIsFree(folder));
    }

    script_ = ScriptedPrompter();
    deleteConfirmed = true;
    script_.answer(PromptButton::Ok).answer(PromptButton::Yes).answer(PromptButton::Ok);
    EXPECT_EQ(DeleteCompany(tvtest::Session(), 2, damaged, hooks(), tv::CurrentPrompter()),
              DeleteOutcome::Deleted);
    EXPECT_EQ(script_.shown().back().text, "Company Deleted");
    EXPECT_EQ(deleteConfirmations.back(), damaged);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(CountRows(CompanyFolder(1), "EMPLOYEE"), 6);
}

// ---- An earlier build's safety backup -------------------------------------------------

// The table files of a folder, name (upper case) to bytes.
std::map<std::string, std::string> TableFiles(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& [name, bytes] : tvtest::FilesBelow(folder)) {
        const std::string upper = UpperAscii(name);
        if (upper.ends_with(".DBF") || upper.ends_with(".FPT") || upper.ends_with(".CDX"))
            files[upper] = bytes;
    }
    return files;
}

// File > Restore of the safety backup taken before a previous build's
// update was refused: "the backup file lacks tables this company has:
// TRANSLOG.FPT", a memo file the backup's own audit trail has no use for.
// It restores the company's files as they were, and the next opening
// updates them again without loss.
TEST_F(CompanyFaultsTest, APreviousBuildsSafetyBackupRestoresItsOriginalFiles) {
    const fs::path folder = CompanyFolder(9);
    MakePreviousBuild(folder);
    ASSERT_FALSE(FindFileIgnoringCase(folder, "TRANSLOG.FPT"));
    const auto original = TableFiles(folder);
    const std::vector<std::string> payments = PaymentRows(folder);
    const std::vector<std::string> audit = AuditLines(folder);

    ASSERT_EQ(OpenCompany(tvtest::Session(), 9, hooks(), tv::CurrentPrompter()),
              OpenOutcome::Opened);
    ASSERT_TRUE(FindFileIgnoringCase(folder, "TRANSLOG.FPT"));
    const std::vector<std::string> first = SafetyBackups("TVP009_25_");
    ASSERT_EQ(first.size(), 1u);
    {
        // File > Restore with the company open in the main window.
        DataModuleBackupServices services(tvtest::Session().Data(), tv::CurrentPrompter());
        BackupController restore(services, BackupAction::Restore, "TVP009.zip", false,
                                 tv::CurrentPrompter());
        restore.replacesOpenCompany = true;
        restore.prepare();
        script_.answer(PromptButton::Yes);  // replace the company in use
        ASSERT_EQ(restore.startRestore(YearFolder() / "Backups" / "UpdateBackups" / first[0]),
                  RestoreOutcome::Restored)
            << restore.lastError << ::testing::PrintToString(script_.shownTexts());
    }
    EndSession();
    RemoveOpenCompanyMarker(folder, tv::CurrentPrompter());

    // Every table file as it was; the audit trail only adds the restore.
    auto restored = TableFiles(folder);
    EXPECT_FALSE(restored.count("TRANSLOG.FPT")) << "the update's memo file went";
    restored.erase("TRANSLOG.DBF");
    auto expected = original;
    expected.erase("TRANSLOG.DBF");
    EXPECT_EQ(ChangedFiles(restored, expected), std::vector<std::string>{});
    std::vector<std::string> auditAfter = AuditLines(folder);
    ASSERT_EQ(auditAfter.size(), audit.size() + 1);
    EXPECT_TRUE(auditAfter.back().starts_with("Util|Data Restored Previous Build Bakery|"))
        << auditAfter.back();
    auditAfter.pop_back();
    EXPECT_EQ(auditAfter, audit);

    // The next opening updates it again, after a safety backup of its own
    // (a second later, so that its name differs), and loses nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_EQ(OpenCompany(tvtest::Session(), 9, hooks(), tv::CurrentPrompter()),
              OpenOutcome::Opened)
        << ::testing::PrintToString(script_.shownTexts());
    EXPECT_TRUE(CompanyTablesMatchCatalogue(tvtest::Session().PayrollData()));
    EndSession();
    EXPECT_EQ(SafetyBackups("TVP009_25_").size(), 2u);
    EXPECT_EQ(PaymentRows(folder), payments);
    EXPECT_EQ(CountRows(folder, "EMPLOYEE"), 3);
    const std::vector<std::string> auditLast = AuditLines(folder);
    for (const std::string& line : audit) EXPECT_TRUE(Contains(auditLast, line)) << line;
}

// The field values of the first live row of `table` matching `match`;
// empty when there is none.
std::map<std::string, std::string> RowWhere(xbase::Database& db, std::string_view table,
                                            const std::function<bool(xbase::Cursor&)>& match) {
    std::map<std::string, std::string> row;
    xbase::Cursor c = db.cursor(table);
    for (bool ok = c.first(); ok; ok = c.next()) {
        if (!match(c)) continue;
        for (const xbase::FieldDef& f : c.table().fields())
            row[UpperAscii(f.name)] = f.type == 'M' ? c.getMemo(f.name) : c.getString(f.name);
        break;
    }
    return row;
}

// File > Restore of the safety backup of a previous build's company, with
// that company open, left it open with PAYMENT lacking EXL_ORD and
// CONTRACT and the audit trail lacking PAYROWS: the Restore command closed
// a company only when VERSION differed, and both read "25.0000".  A week
// processed then kept no order or contract flag, and its rollback kept no
// copy of the payment's rows.  Restored tables the catalogue does not ask
// for now close the company, and the next opening brings them up to date
// (a year later, by the clock, than the first).
TEST_F(CompanyFaultsTest, ARestoreOfAnEarlierBuildsTablesClosesTheCompanyUntilTheyAreUpdated) {
    const fs::path folder = CompanyFolder(12);
    {
        // The demonstration company, week 1 processed and week 2 entered,
        // left as the previous build wrote it.
        ScopedClock in2025(DateTime{Date::fromYmd(2025, 1, 10), 9 * 3600});
        tvtest::DemoPayRun demo;
        demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "780"}});
        demo.addSheet(2, 1, "01", {{"Basic Pay", "1", "820.50"}});
        ASSERT_EQ(ProcessPayPeriod(demo.db(), PayRun{0, 1, 1, Date::fromYmd(2025, 1, 3)})
                      .processedCount(),
                  1);
        demo.db().closeAll();
        fs::create_directories(folder);
        fs::copy(demo.folder(), folder, fs::copy_options::recursive);
    }
    tvtest::RewriteAsEarlierBuild(folder, "PAYMENT", "PHI_AMT");
    tvtest::RewriteAsEarlierBuild(folder, "TRANSLOG", "NetTxlPayTD");
    {
        // That build indexed its payments by the same tags.
        xbase::Database db(folder, DataModuleEngineSettings());
        db.openTable("PAYMENT")->reindex(CatalogueTagDefs(*FindCatalogueTable("PAYMENT")));
        db.closeAll();
    }

    {
        ScopedClock in2025(DateTime{Date::fromYmd(2025, 1, 10), 9 * 3600});
        ASSERT_EQ(OpenCompany(tvtest::Session(), 12, hooks(), tv::CurrentPrompter()),
                  OpenOutcome::Opened)
            << ::testing::PrintToString(script_.shownTexts());
    }
    const std::vector<std::string> first = SafetyBackups("TVP012_25_250110_");
    ASSERT_EQ(first.size(), 1u);

    ScopedClock in2026(DateTime{Date::fromYmd(2026, 12, 15), 14 * 3600});
    {
        // File > Restore of that backup with the company open.
        DataModuleBackupServices services(tvtest::Session().Data(), tv::CurrentPrompter());
        BackupController restore(services, BackupAction::Restore, "TVP012.zip", false,
                                 tv::CurrentPrompter());
        restore.replacesOpenCompany = true;
        restore.prepare();
        script_.answer(PromptButton::Yes);  // replace the company in use
        ASSERT_EQ(restore.startRestore(YearFolder() / "Backups" / "UpdateBackups" / first[0]),
                  RestoreOutcome::Restored)
            << restore.lastError << ::testing::PrintToString(script_.shownTexts());
        EXPECT_TRUE(restore.restoredEarlierBuild);
        EXPECT_NE(restore.restoreDoneText().find("brought up to date, after a safety backup, when "
                                                 "the company is next opened"),
                  std::string::npos)
            << restore.restoreDoneText();
    }
    const bool mustClose = RestoredCompanyMustClose(tvtest::Session());
    EXPECT_TRUE(mustClose);
    if (mustClose) {
        // As the main window closes it; the clerk opens it again.
        EndSession();
        RemoveOpenCompanyMarker(folder, tv::CurrentPrompter());
        ASSERT_EQ(OpenCompany(tvtest::Session(), 12, hooks(), tv::CurrentPrompter()),
                  OpenOutcome::Opened)
            << ::testing::PrintToString(script_.shownTexts());
        EXPECT_EQ(SafetyBackups("TVP012_25_261215_").size(), 1u);
    }

    // Week 2 processed and rolled back through the program.
    xbase::Database& db = tvtest::Session().PayrollData();
    const PeriodOutcome week2 = ProcessPayPeriod(db, PayRun{0, 2, 1, Date::fromYmd(2025, 1, 10)});
    ASSERT_EQ(week2.processedCount(), 1) << (week2.sheets.empty() ? "" : week2.sheets[0].error);
    auto payment = [&db](int week) {
        return RowWhere(db, "PAYMENT", [week](xbase::Cursor& c) {
            return c.getInt("EMPNO") == 1 && c.getInt("WEEKNO") == week;
        });
    };
    for (const int week : {1, 2}) {
        SCOPED_TRACE("week " + std::to_string(week));
        const std::map<std::string, std::string> row = payment(week);
        ASSERT_FALSE(row.empty());
        EXPECT_EQ(row.count("EXL_ORD") ? row.at("EXL_ORD") : "missing", "N");
        EXPECT_EQ(row.count("CONTRACT") ? row.at("CONTRACT") : "missing", "F");
    }
    ASSERT_TRUE(RollbackEmployeePay(db, 1, 2, "R"));
    EXPECT_TRUE(payment(2).empty());
    const std::map<std::string, std::string> rolledBack =
        RowWhere(db, "TRANSLOG", [](xbase::Cursor& c) {
            return TrimBlanks(c.getString("AUDACTION")) == "RollBack" &&
                   c.getString("AUDTYPE") == "P";
        });
    ASSERT_FALSE(rolledBack.empty());
    EXPECT_NE(rolledBack.count("PAYROWS") ? rolledBack.at("PAYROWS") : "", "")
        << "the rollback keeps a copy of the payment's rows";
    EXPECT_TRUE(CompanyTablesMatchCatalogue(db));
}

// Only tables the catalogue does not ask for close the company after a
// restore: its own backup of this build leaves it open, an older data
// version closes it.
TEST_F(CompanyFaultsTest, ARestoreClosesTheOpenCompanyOnlyWhenItsTablesNeedTheUpdate) {
    const struct Case {
        const char* what;
        std::string version;
        bool closes;
    } cases[] = {
        {"its own backup of this build", "25.0000", false},
        {"the safety backup of data version 24.0100", "24.0100", true},
    };
    int no = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++no;
        const fs::path folder = CompanyFolder(no);
        BuildCompany(folder, {.version = c.version, .name = "Restored Bakery"});
        ASSERT_EQ(OpenCompany(tvtest::Session(), no, hooks(), tv::CurrentPrompter()),
                  OpenOutcome::Opened);
        DataModuleBackupServices services(tvtest::Session().Data(), tv::CurrentPrompter());
        const std::string base = CompanyArchiveBaseName(CompanyNumberText(no));
        fs::path archive;
        if (c.closes) {
            archive = YearFolder() / "Backups" / "UpdateBackups" /
                      SafetyBackups(base.substr(0, 6) + "_").at(0);
        } else {
            BackupController backup(services, BackupAction::Backup, base, false,
                                    tv::CurrentPrompter());
            backup.prepare();
            script_.answer(PromptButton::Ok);  // "Backup Complete."
            ASSERT_EQ(backup.startBackup(home_ / "backups", false), BackupOutcome::Complete)
                << backup.lastError;
            archive = backup.archivePath;
        }
        BackupController restore(services, BackupAction::Restore, base, false,
                                 tv::CurrentPrompter());
        restore.replacesOpenCompany = true;
        restore.prepare();
        script_.answer(PromptButton::Yes);
        ASSERT_EQ(restore.startRestore(archive), RestoreOutcome::Restored)
            << restore.lastError << ::testing::PrintToString(script_.shownTexts());
        EXPECT_EQ(RestoredCompanyMustClose(tvtest::Session()), c.closes);
        EXPECT_EQ(restore.restoredOlderVersion, c.closes);
        EXPECT_FALSE(restore.restoredEarlierBuild);
        EndSession();
        RemoveOpenCompanyMarker(folder, tv::CurrentPrompter());
    }
    EXPECT_FALSE(RestoredCompanyMustClose(tvtest::Session())) << "no company open";
}

// ---- A refused opening writes nothing ----------------------------------------------------

// An outdated company missing a memo file its tables need got "Backup
// Failed - make a Backup" without the file's name, and the refused opening
// wrote a backup log (and, with the audit trail still readable, an audit
// line) into the company.  The file is named now, and the folder is left
// byte for byte as it was; so is it when the safety backup itself fails.
TEST_F(CompanyFaultsTest, ARefusedOpeningOfAnOutdatedCompanyNamesWhatIsMissingAndWritesNothing) {
    const struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
        const char* told;
    } cases[] = {
        {"the employees' memo file",
         [](const fs::path& f) { fs::remove(*FindFileIgnoringCase(f, "EMPLOYEE.FPT")); },
         "EMPLOYEE: the file EMPLOYEE.FPT, which holds the texts of the table's memo fields, is "
         "not there."},
        {"the audit trail's memo file",
         [](const fs::path& f) { fs::remove(*FindFileIgnoringCase(f, "TRANSLOG.FPT")); },
         "TRANSLOG: the file TRANSLOG.FPT, which holds the texts of the table's memo fields, is "
         "not there."},
        {"no archive can be written, not closed properly, no bank list",
         [](const fs::path& f) {
             std::ofstream(YearFolder() / "Backups") << "not a folder";
             std::ofstream(f / "Reindex.txt").close();
             xbase::Database db(f, DataModuleEngineSettings());
             db.dropTable("BANKS");
         },
         "Cannot create "},
    };
    int no = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = CompanyFolder(++no);
        BuildCompany(folder, {.version = "24.0100"});
        AddEmployees(folder, 2);
        c.damage(folder);
        ASSERT_TRUE(LockIsFree(folder));  // the lock file exists from here on
        const auto before = tvtest::FilesBelow(folder);
        ScriptedPrompter told([](const std::string&) {});
        ScopedPrompter installed(told);
        told.answer(PromptButton::Ok).answer(PromptButton::Ok);

        EXPECT_EQ(OpenCompany(tvtest::Session(), no, hooks(), CurrentPrompter()),
                  OpenOutcome::Stay);
        ASSERT_FALSE(told.shown().empty());
        EXPECT_NE(told.shown().back().text.find(c.told), std::string::npos)
            << told.shown().back().text;
        EXPECT_EQ(ChangedFiles(tvtest::FilesBelow(folder), before), std::vector<std::string>{});
        EXPECT_TRUE(SafetyBackups("TVP0" + std::to_string(no) + "_").empty());
        EXPECT_TRUE(LockIsFree(folder));
        EXPECT_TRUE(tvtest::Session().DataPath().empty());
    }
}

// ---- Leftovers ---------------------------------------------------------------------

// Staging folders of a killed restore and the packed copy of a stopped
// Compress stayed for ever; opening the company removes them.  A set-aside
// folder that still holds files is kept: it may hold the only copy.
TEST_F(CompanyFaultsTest, OpeningRemovesWhatStoppedWorkLeftBehind) {
    const fs::path folder = CompanyFolder(10);
    BuildCompany(folder, {});
    fs::create_directories(folder / "Temp" / "Restore_a1b2c3");
    std::ofstream(folder / "Temp" / "Restore_a1b2c3" / "EMPLOYEE.DBF") << "staged";
    fs::create_directories(folder / "Temp" / "Replaced_d4e5f6");
    fs::create_directories(folder / "Temp" / "Replaced_g7h8i9");
    std::ofstream(folder / "Temp" / "Replaced_g7h8i9" / "PAYMENT.DBF") << "only copy";
    std::ofstream(folder / "Temp" / "RPT1.DBF") << "report";
    fs::copy_file(folder / "PAYMENT.DBF", folder / "PAYMENT.DBF.pack");

    ASSERT_EQ(OpenCompany(tvtest::Session(), 10, hooks(), tv::CurrentPrompter()),
              OpenOutcome::Opened)
        << ::testing::PrintToString(script_.shownTexts());
    EndSession();
    EXPECT_FALSE(fs::exists(folder / "Temp" / "Restore_a1b2c3"));
    EXPECT_FALSE(fs::exists(folder / "Temp" / "Replaced_d4e5f6"));
    EXPECT_TRUE(fs::exists(folder / "Temp" / "Replaced_g7h8i9" / "PAYMENT.DBF"));
    EXPECT_TRUE(fs::exists(folder / "Temp" / "RPT1.DBF"));
    EXPECT_FALSE(fs::exists(folder / "PAYMENT.DBF.pack"));
    EXPECT_TRUE(fs::exists(folder / "PAYMENT.DBF"));
}

// ---- An options file that cannot be written -------------------------------------

// The reindex of a company not closed properly ran, then writing
// "Reindex21" failed: the opening was refused with the marker still there,
// so every later opening reindexed and failed again.  The options file is
// now checked before anything changes.
TEST_F(CompanyFaultsTest, AnUnwritableOptionsFileIsReportedBeforeAnythingChanges) {
    const fs::path folder = CompanyFolder(9);
    BuildCompany(folder, {});
    std::ofstream(folder / "Reindex.txt").close();       // not closed properly
    fs::create_directories(folder / "OptSettings.ini");  // cannot be replaced, even by root
    ASSERT_TRUE(LockIsFree(folder));
    const auto before = tvtest::FilesBelow(folder);

    script_.answer(PromptButton::Ok);
    EXPECT_EQ(OpenCompany(tvtest::Session(), 9, hooks(), tv::CurrentPrompter()), OpenOutcome::Stay);
    ASSERT_EQ(script_.shown().size(), 1u) << ::testing::PrintToString(script_.shownTexts());
    const std::string& text = script_.shown()[0].text;
    EXPECT_EQ(text.rfind("Company 009 cannot be opened: its options file cannot be written.", 0),
              0u)
        << text;
    EXPECT_NE(text.find("OptSettings.ini is not a file"), std::string::npos) << text;
    EXPECT_NE(text.find("Nothing in the company has been changed"), std::string::npos) << text;
    EXPECT_EQ(tvtest::FilesBelow(folder), before);
    EXPECT_TRUE(LockIsFree(folder));
    EXPECT_TRUE(tvtest::Session().DataPath().empty());

    // Once it can be written the company opens (and reindexes) as usual.
    fs::remove(folder / "OptSettings.ini");
    script_.answer(PromptButton::Ok);  // not closed properly
    EXPECT_EQ(OpenCompany(tvtest::Session(), 9, hooks(), tv::CurrentPrompter()),
              OpenOutcome::Opened);
    EndSession();
    EXPECT_TRUE(Contains(AuditLines(folder), "Gen|Reindex Data Files|25.0000"));
}

// ---- A company whose details cannot be read ----------------------------------------

// A company whose ACCOUNT could not be read could not be deleted.  It is
// listed as such and can be deleted with its other checks.
TEST_F(CompanyFaultsTest, ACompanyWhoseDetailsCannotBeReadCanStillBeDeleted) {
    const fs::path folder = CompanyFolder(14);
    BuildCompany(folder, {.password = "secret"});
    std::ofstream(folder / "ACCOUNT.DBF", std::ios::trunc) << "damaged";
    EXPECT_EQ(ReadCompanyName(tvtest::Session(), folder), "(Company Cannot Be Read)");

    script_.answer(PromptButton::Ok).answer(PromptButton::Yes).answer(PromptButton::Ok);
    EXPECT_EQ(DeleteCompany(tvtest::Session(), 14, "(Company Cannot Be Read)", hooks(),
                            tv::CurrentPrompter()),
              DeleteOutcome::Deleted);
    EXPECT_NE(
        script_.shownTexts().front().find("cannot be read, so its password cannot be checked"),
        std::string::npos);
    EXPECT_EQ(script_.shownTexts()[1], "Delete (Company Cannot Be Read)?");
    EXPECT_EQ(deleteConfirmations.size(), 1u);
    EXPECT_FALSE(fs::exists(folder));
}

// The file itself gives the name and the password when the engine cannot
// open the table.
TEST(TableFiles, AFieldOfTheFirstRecordIsReadStraightFromTheFile) {
    tvtest::TempDir dir;
    {
        xbase::Database db(dir.path(), DataModuleEngineSettings());
        CreateCatalogueTable(db, *FindCatalogueTable("ACCOUNT"), false);
        {
            CompanyAction action(db);
            auto c = action.cursor("ACCOUNT");
            c.append();
            c.setString("CONAME", "Ó Briain Teoranta");
            c.setString("PASSWORD", "PW");
            c.post();
            action.commit();
        }
        db.closeAll();
    }
    EXPECT_EQ(ReadFirstRecordField(dir / "ACCOUNT.DBF", "CONAME"), "Ó Briain Teoranta");
    EXPECT_EQ(ReadFirstRecordField(dir / "ACCOUNT.DBF", "coname"), "Ó Briain Teoranta");
    EXPECT_EQ(ReadFirstRecordField(dir / "ACCOUNT.DBF", "PASSWORD"), "PW");
    EXPECT_EQ(ReadFirstRecordField(dir / "ACCOUNT.DBF", "NOSUCH"), std::nullopt);
    EXPECT_EQ(ReadFirstRecordField(dir / "MISSING.DBF", "CONAME"), std::nullopt);
}

// ---- A deletion that cannot finish ---------------------------------------------------
//
// Delete removed a company file by file, so a folder it could not remove
// stayed behind with part of the company: listed as damaged, its tables
// gone.  The folder now leaves its place in one rename first.

TEST_F(CompanyFaultsTest, ADeleteThatCannotMoveTheFolderSaysSoAndKeepsTheCompanyWhole) {
    const fs::path folder = CompanyFolder(6);
    BuildCompany(folder, {.name = "Held Bakery"});
    {
        tvtest::ScopedWriteDenied denied({YearFolder()});
        if (!denied.available()) GTEST_SKIP() << "write access cannot be taken away here";
        script_.answer(PromptButton::Yes).answer(PromptButton::Ok);
        EXPECT_EQ(
            DeleteCompany(tvtest::Session(), 6, "Held Bakery", hooks(), tv::CurrentPrompter()),
            DeleteOutcome::Failed);
    }
    EXPECT_EQ(script_.shownTexts(),
              (std::vector<std::string>{"Delete Held Bakery?",
                                        "Cannot remove directory " + folder.string() +
                                            "\r\n\r\nPermission denied.\r\nNothing in it "
                                            "has been deleted."}));
    EXPECT_EQ(script_.shown()[1].icon, PromptIcon::Warning);
    EXPECT_TRUE(LockIsFree(folder));
    EXPECT_EQ(ReadCompanyName(tvtest::Session(), folder), "Held Bakery");
    EXPECT_EQ(OpenCompany(tvtest::Session(), 6, hooks(), tv::CurrentPrompter()),
              OpenOutcome::Opened);
    EXPECT_TRUE(FolderTreeLeftovers(YearFolder()).empty());
}

// Part of the company cannot be deleted (a sub-folder of another owner):
// the company is gone all the same, the user is told so and what is left
// and where in one warning (a second message, "Company Deleted", used to
// follow it), and the next start clears it, unless the deletion that left
// it still holds the company's lock.
TEST_F(CompanyFaultsTest, WhatADeleteCouldNotRemoveIsClearedAtTheNextStart) {
    const fs::path folder = CompanyFolder(7);
    BuildCompany(folder, {.name = "Stuck Bakery"});
    fs::create_directories(folder / "Temp");
    std::ofstream(folder / "Temp" / "work.dbf") << "x";
    if (::chown((folder / "Temp").c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "the folder's owner cannot be changed here";
    {
        tvtest::ScopedWriteDenied denied({});
        if (!denied.available()) GTEST_SKIP() << "write access cannot be taken away here";
        script_.answer(PromptButton::Yes).answer(PromptButton::Ok);
        EXPECT_EQ(
            DeleteCompany(tvtest::Session(), 7, "Stuck Bakery", hooks(), tv::CurrentPrompter()),
            DeleteOutcome::Deleted);
    }
    const fs::path aside = YearFolder() / ".removing-007";
    const std::vector<std::string> texts = script_.shownTexts();
    ASSERT_EQ(texts.size(), 2u) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts[1], "Company Deleted\r\n\r\nCannot remove directory " + aside.string() +
                            "\r\n\r\nPermission denied.\r\nIt holds what is left of " +
                            folder.string() + ", which is no longer in its place.");
    EXPECT_EQ(script_.shown()[1].icon, PromptIcon::Warning);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(ReadCompanyName(tvtest::Session(), folder), kCompanyNotInUse);
    ASSERT_EQ(FolderTreeLeftovers(YearFolder()), std::vector<fs::path>{aside});

    // Another copy of the program still deleting it holds its lock.
    int other = OpenCompanyLockFile(true, aside);
    ASSERT_GE(other, 0);
    EXPECT_TRUE(EnsureYearFolder(YearFolder()).ok());
    EXPECT_TRUE(fs::exists(aside / "Temp" / "work.dbf"));
    CloseCompanyLockFile(other);

    EXPECT_TRUE(EnsureYearFolder(YearFolder()).ok());
    EXPECT_FALSE(fs::exists(aside));
    EXPECT_TRUE(FolderTreeLeftovers(YearFolder()).empty());
    EXPECT_EQ(script_.shownTexts().size(), 2u);  // the start clears it without a word
}

// ---- Settings each company brings -----------------------------------------------------

// The bilingual payslips of a company whose language is "G" stayed on when
// another company was opened.
TEST_F(CompanyFaultsTest, BilingualPayslipsAreSetFromEachCompanyAsItOpens) {
    BuildCompany(CompanyFolder(15), {.name = "Gaeltacht Teo"});
    EditTable(CompanyFolder(15), "ACCOUNT", [](xbase::Cursor& c) {
        ASSERT_TRUE(c.first());
        c.edit();
        c.setString("LANGUAGE", "G");
        c.post();
    });
    BuildCompany(CompanyFolder(16), {.name = "English Ltd"});
    auto open = [this](int no) {
        EXPECT_EQ(OpenCompany(tvtest::Session(), no, hooks(), tv::CurrentPrompter()),
                  OpenOutcome::Opened);
        EndSession();
        RemoveOpenCompanyMarker(CompanyFolder(no), tv::CurrentPrompter());
        return tvtest::Session().Switches().IrishPayslips();
    };
    EXPECT_TRUE(open(15));
    EXPECT_FALSE(open(16));
    EXPECT_TRUE(open(15));
    // The command line's "GE" keeps them on for every company.
    tvtest::Session().Switches().SetBilingualCommandLine(true);
    EXPECT_TRUE(open(16));
    tvtest::Session().Switches().SetBilingualCommandLine(false);
}

// ---- What was done ------------------------------------------------------------------

TEST_F(CompanyFaultsTest, TheChoosersRebuildSaysWhatItDid) {
    BuildCompany(CompanyFolder(13), {});
    ASSERT_TRUE(OpenSelectedForMaintenance(tvtest::Session(), 13, hooks(), tv::CurrentPrompter()));
    script_.answer(PromptButton::Ok);
    RebuildSelectedCompany(tvtest::Session(), tv::CurrentPrompter());
    ReleaseSelected(tvtest::Session());
    ASSERT_EQ(script_.shown().size(), 1u);
    EXPECT_EQ(script_.shown()[0].caption, "Rebuild Data Files");
    EXPECT_NE(script_.shown()[0].text.find("indexes rebuilt"), std::string::npos);
}

// ---- A data root without write access ------------------------------------------

// A read-only data root was reported as "Another user has exclusive use of
// this company", and at first start the template as "could not be
// created".  Both now name the real cause.
TEST_F(CompanyFaultsTest, AReadOnlyCompanyFolderIsNamedAsSuchNotAsInUse) {
    const fs::path folder = CompanyFolder(11);
    BuildCompany(folder, {});
    const fs::path withLockFile = CompanyFolder(12);
    BuildCompany(withLockFile, {});
    ASSERT_TRUE(LockIsFree(withLockFile));  // an earlier opening left its lock file
    tvtest::ScopedWriteDenied denied({folder, withLockFile});
    if (!denied.available()) GTEST_SKIP() << "write access cannot be taken away here";

    for (const auto& [no, f] : {std::pair{11, folder}, std::pair{12, withLockFile}}) {
        SCOPED_TRACE(f.string());
        script_.answer(PromptButton::Ok);
        EXPECT_EQ(OpenCompany(tvtest::Session(), no, hooks(), tv::CurrentPrompter()),
                  OpenOutcome::Stay);
        const std::string& text = script_.shown().back().text;
        EXPECT_EQ(text.rfind("There is no write access to the folder " + f.string() +
                                 " (Permission denied).",
                             0),
                  0u)
            << text;
        EXPECT_EQ(text.find("Another user"), std::string::npos);
        EXPECT_EQ(tvtest::Session().LockHandle(), -1);
        EXPECT_TRUE(tvtest::Session().DataPath().empty());
    }
    // Deleting and creating say the same.
    script_.answer(PromptButton::Ok);
    EXPECT_EQ(DeleteCompany(tvtest::Session(), 11, "Murphy Bakery", hooks(), tv::CurrentPrompter()),
              DeleteOutcome::Refused);
    EXPECT_NE(script_.shown().back().text.find("no write access"), std::string::npos);
}

TEST(FirstStartFaults, AReadOnlyDataRootIsNamedAsSuch) {
    tvtest::TempDir home;
    const fs::path year = home / "2025";
    fs::create_directories(year);
    tvtest::ScopedWriteDenied denied({year});
    if (!denied.available()) GTEST_SKIP() << "write access cannot be taken away here";
    const FirstStartResult result = EnsureYearFolder(year);
    ASSERT_EQ(result.problems.size(), 1u) << ::testing::PrintToString(result.problems);
    EXPECT_EQ(
        result.problems[0].rfind("There is no write access to the folder " + year.string(), 0), 0u)
        << result.problems[0];
    EXPECT_EQ(result.problems[0].find("could not be created"), std::string::npos);
}

// ---- Creating and copying never go past a lock ---------------------------------

// Asks, when the copying starts (the hourglass), whether another user
// could take the company now.
class LockProbe final : public StatusDisplay {
public:
    explicit LockProbe(fs::path folder)
        : folder_(std::move(folder)), previous_(SetCurrentStatusDisplay(this)) {}
    ~LockProbe() override { SetCurrentStatusDisplay(previous_); }
    void showMessage(std::string_view) override {}
    void beginBusy() override { freeWhileBusy.push_back(LockIsFree(folder_)); }
    void endBusy() override {}
    std::vector<bool> freeWhileBusy;

private:
    fs::path folder_;
    StatusDisplay* previous_;
};

TEST_F(CompanyFaultsTest, CreatingTakesTheLockBeforeTheTemplateIsCopied) {
    const fs::path folder = CompanyFolder(20);
    LockProbe probe(folder);
    script_.answer(PromptButton::Yes);  // Create new company?
    ASSERT_EQ(OpenCompany(tvtest::Session(), 20, hooks(), tv::CurrentPrompter()),
              OpenOutcome::Created)
        << ::testing::PrintToString(script_.shownTexts());
    ASSERT_FALSE(probe.freeWhileBusy.empty());
    EXPECT_EQ(std::count(probe.freeWhileBusy.begin(), probe.freeWhileBusy.end(), true), 0);
    EndSession();
    EXPECT_TRUE(CompanyHasAccount(folder));
}

ino_t Inode(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(CompanyFaultsTest, CopyingIntoAFolderNeverDeletesItsLockFile) {
    const fs::path target = YearFolder() / "AON016";
    fs::create_directories(target);
    std::ofstream(target / "OLD.DBF") << "old";
    int other = OpenCompanyLockFile(true, target);
    ASSERT_GE(other, 0);
    const ino_t lockFile = Inode(target / "TVYLock.txt");

    // Held by another user: nothing is touched.
    script_.answer(PromptButton::Ok);
    EXPECT_FALSE(CopyCompanyFolder(kTemplateCompanyFolder, "AON016", tv::CurrentPrompter()));
    EXPECT_EQ(script_.shownTexts().back(), "Problem using this company");
    EXPECT_TRUE(fs::exists(target / "OLD.DBF"));
    CloseCompanyLockFile(other);

    // Free: the copy replaces the files and keeps the lock file.
    script_.answer(PromptButton::Yes);  // overwrite?
    ASSERT_TRUE(CopyCompanyFolder(kTemplateCompanyFolder, "AON016", tv::CurrentPrompter()));
    EXPECT_FALSE(fs::exists(target / "OLD.DBF"));
    EXPECT_TRUE(CompanyHasAccount(target));
    EXPECT_EQ(Inode(target / "TVYLock.txt"), lockFile);
    EXPECT_TRUE(ClearCompanyFolder(target, tv::CurrentPrompter()));
    EXPECT_EQ(Inode(target / "TVYLock.txt"), lockFile);
    EXPECT_FALSE(CompanyHasAccount(target));
}

TEST(TableFiles, AWholeRecordMissingIsAShortfallAndALoneEndMarkerIsNoRecord) {
    tvtest::TempDir dir;
    {
        xbase::Database db(dir.path(), DataModuleEngineSettings());
        CreateCatalogueTable(db, *FindCatalogueTable("EMPLOYEE"), false);
        db.closeAll();
    }
    AddEmployees(dir.path(), 4);
    const fs::path dbf = dir / "EMPLOYEE.DBF";
    const DbfHeader h = ReadHeader(dbf);
    // Three whole records and the end marker: the fourth is gone whole.
    fs::resize_file(dbf, h.headerLength + 3u * h.recordLength);
    {
        std::ofstream out(dbf, std::ios::binary | std::ios::app);
        out.put('\x1A');
    }
    std::vector<std::string> trimmed;
    const std::vector<TableShortfall> found = CheckTableFileLengths(dir.path(), &trimmed);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].table, "EMPLOYEE");
    EXPECT_EQ(found[0].headerCount, 4u);
    EXPECT_EQ(found[0].recordsInFile, 3u);
    EXPECT_TRUE(trimmed.empty());
    // A file that does not hold its own header.
    fs::resize_file(dbf, 20);
    const std::vector<TableShortfall> broken = CheckTableFileLengths(dir.path());
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_TRUE(broken[0].headerIncomplete);
}

}  // namespace
}  // namespace tv
