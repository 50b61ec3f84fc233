// Backup and restore without a window: archive names, contents, folders,
// the completeness check, the restore's checks and its all-or-nothing move
// into place, the silent backup and e-mailing a backup.
#include "company/backup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "common/backup_test_util.h"
#include "data/scrambler_keys.h"
#include "data/table_update.h"
#include "platform/prompts.h"
#include "platform/zip_archive.h"
#include "rules/edition.h"

namespace fs = std::filesystem;

namespace tv {
namespace {

using tvtest::AccountText;
using tvtest::FakeCompany;
using tvtest::MakeCompanyFolder;
using tvtest::ReadAll;
using tvtest::Snapshot;
using tvtest::WriteAll;

// Builds a DateTime from calendar fields and keeps the time of day as seconds since midnight. For
// 13:45:01 that is 13 * 3600 + 45 * 60 + 1 = 49501.
DateTime At(int y, int mo, int d, int h, int mi, int s) {
    return DateTime{Date::fromYmd(y, mo, d), h * 3600 + mi * 60 + s};
}

// The fixture's controllers report this moment through their clock, so every archive name these
// tests expect carries the same stamp.
const DateTime kNow = At(2025, 4, 12, 13, 45, 1);

// ---- Names ------------------------------------------------------------------------

TEST(BackupNames, ArchiveNamesCarryTheStamp) {
    // The stamp is the two-digit year, then yymmdd, then hhmmss. 12 April 2025 at 13:45:01 gives
    // "25" + "_250412" + "_134501".
    EXPECT_EQ(BackupStamp(kNow), "25_250412_134501");
    EXPECT_EQ(CompanyArchiveBaseName("001"), "TVP001.zip");
    EXPECT_EQ(AnonymisedArchiveBaseName("003"), "Ann003.zip");
    // The stamp goes between the base name and ".zip". The third argument adds "_upd" for the
    // backup made before an update, as the next calls show.
    EXPECT_EQ(BackupArchiveFileName("TVP001.zip", kNow, false), "TVP001_25_250412_134501.zip");
    EXPECT_EQ(BackupArchiveFileName("Ann001.zip", kNow, false), "Ann001_25_250412_134501.zip");
    EXPECT_EQ(BackupArchiveFileName("TVP001.zip", kNow, true), "TVP001_25_250412_134501_upd.zip");
    EXPECT_EQ(BackupArchiveFileName("TVP012.zip", At(2025, 1, 2, 3, 4, 5), false),
              "TVP012_25_250102_030405.zip");
    // The pattern holds "_25_", so the restore chooser lists only this company's archives of the
    // current year.
    EXPECT_EQ(RestoreFilePattern("TVP001.zip"), "TVP001_25_*.zip");
    EXPECT_EQ(ArchiveCompanyNumber("TVP001.zip"), "001");
    // The filter strings are joined by ";;": the company's own backups come first, then anonymised
    // ones, then any zip.
    EXPECT_EQ(RestoreChooserFilter("TVP001.zip"),
              "Backup Files for Company 001 (TVP001_25_*.zip);;Anonymized Backups (Ann*.zip);;All "
              "backup files (*.zip)");
}

// The restore question names the backup's company by the number in the
// file's name; a renamed file names none rather than a wrong one.
TEST(BackupNames, TheBackupFileNamesItsCompany) {
    // Each pair is a file name and the company number expected from it. The prefix matches in any
    // case ("tvp012"), and an "Ann" prefix counts as well. A name without three digits after the
    // prefix gives an empty number, and so does a name too short to hold them.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"TVP001_25_250412_134501.zip", "001"},
        {"tvp012_25_250412_134501_upd.zip", "012"},
        {"Ann003_25_250412_134501.zip", "003"},
        {"TVPabc_25_250412_134501.zip", ""},
        {"payroll.zip", ""},
        {"TVP1", ""},
    };
    // Each failure is streamed with its file name, so the report says which case failed.
    for (const auto& [file, number] : cases)
        EXPECT_EQ(BackupFileCompanyNumber(file), number) << file;
}

TEST(BackupNames, TheRestoreReadsTheFileDateFromTheName) {
    // Returned whenever the name carries no usable date of this year.
    const Date today = Date::fromYmd(2025, 6, 30);
    struct Case {
        const char* name;
        Date expected;
    };
    // A date comes back only from a "_25_" name with a real yymmdd part, and the "_upd" suffix
    // does not block it. Last year's stamp, a free name, month 13 ("251399") and a stamp with a
    // letter in it all fall back to `today`.
    const Case cases[] = {
        {"TVP001_25_250412_134501.zip", Date::fromYmd(2025, 4, 12)},
        {"TVP001_25_250412_134501_upd.zip", Date::fromYmd(2025, 4, 12)},
        {"Ann003_25_251231_000000.zip", Date::fromYmd(2025, 12, 31)},
        {"TVP001_24_240412_134501.zip", today},
        {"MyBackup.zip", today},
        {"TVP001_25_251399_000000.zip", today},
        {"TVP001_25_25x412.zip", today},
    };
    for (const Case& c : cases) EXPECT_EQ(BackupFileDate(c.name, today), c.expected) << c.name;
}

TEST(BackupNames, CompanyNameComesFromTheComment) {
    // The year and its blank are dropped and trailing blanks are trimmed.
    EXPECT_EQ(ArchiveCompanyName("2025 Murphy Bakery Ltd   "), "Murphy Bakery Ltd");
    // Non-ASCII letters pass through unchanged.
    EXPECT_EQ(ArchiveCompanyName("2025 Ó Súilleabháin Teo"), "Ó Súilleabháin Teo");
    // From the 5th character: the blank after the year counts among the 50.
    EXPECT_EQ(ArchiveCompanyName("2025 " + std::string(60, 'x')), std::string(49, 'x'));
    // A comment holding only the year, or nothing at all, gives an empty name rather than an
    // error.
    EXPECT_EQ(ArchiveCompanyName("2025"), "");
    EXPECT_EQ(ArchiveCompanyName(""), "");
}

// The newest of the company's own backups by file time, not by the date
// in its name.
TEST(BackupNames, NewestBackupIsChosenByFileTime) {
    tvtest::TempDir dir;
    // Every file time is set relative to this one clock reading, so the order does not depend on
    // how long the writes take.
    const auto base = fs::file_time_type::clock::now();
    auto make = [&](const std::string& name, int minutesAgo) {
        WriteAll(dir / name, "x");
        // Each file is backdated by its own minute count, so the write time decides which is
        // newest, not the order of creation.
        fs::last_write_time(dir / name, base - std::chrono::minutes(minutesAgo));
    };
    make("TVP001_25_251201_090000.zip", 60);  // latest date in its name, older file
    make("TVP001_25_250101_090000.zip", 5);   // the newest file
    // Matches in any case. At 10 minutes old it is older than the 5-minute file, so it is not the
    // one chosen.
    make("tvp001_25_240101_090000.ZIP", 10);
    make("TVP002_25_250101_090000.zip", 1);  // another company
    make("Ann001_25_250101_090000.zip", 1);  // an anonymised backup
    make("TVP001_24_250101_090000.zip", 1);  // last year's
    // The three files from 1 minute ago are newer but excluded: another company's archive, an
    // anonymised archive and a "_24_" stamp.
    EXPECT_EQ(NewestCompanyBackup(dir.path(), "TVP001.zip"), dir / "TVP001_25_250101_090000.zip");
    // When no file matches, the result is an empty optional, not an error.
    EXPECT_EQ(NewestCompanyBackup(dir.path(), "TVP009.zip"), std::nullopt);
}

// ---- Contents -------------------------------------------------------------------

TEST(BackupContents, TableFilesDirectlyInTheFolderOnly) {
    tvtest::TempDir dir;
    const fs::path co = dir / "001";
    // A sub-folder whose table file must not be collected.
    fs::create_directories(co / "Temp");
    for (const char* n : {"ACCOUNT.DBF", "employee.dbf", "Employee.Fpt", "PAYMENT.CDX", "Banks.dbf",
                          "TEMPUPD.DBF", "OptSettings.ini", "TVYLock.txt", "Reindex.txt",
                          "BackupLog_12_04_2025.txt", "ACCOUNT.DBF.bak", "dbf", "TVXBJRNL.DAT"})
        WriteAll(co / n, "x");
    // Has a table extension but lies one level down, so it is not listed.
    WriteAll(co / "Temp" / "RPT.DBF", "x");
    // The name ends in ".dbf" but it is a directory, so it is left out.
    fs::create_directories(co / "ROSTEST.dbf");  // a folder with a table-like name
    // A symbolic link is left out even though its name matches a table.
    fs::create_symlink("/etc/hostname", co / "LINK.DBF");
    // Only regular files directly in the folder with a .dbf, .fpt or .cdx extension, in any case,
    // are kept. "dbf" alone, "ACCOUNT.DBF.bak" and the .DAT, .ini and .txt files are dropped. The
    // result is in byte order, so upper-case names sort before "employee.dbf".
    EXPECT_EQ(BackupContentNames(co),
              (std::vector<std::string>{"ACCOUNT.DBF", "Banks.dbf", "Employee.Fpt", "PAYMENT.CDX",
                                        "TEMPUPD.DBF", "employee.dbf"}));
}

TEST(BackupContents, MissingFilesAreNamed) {
    tvtest::TempDir dir;
    // Writes a full company folder and returns the names of the files it wrote.
    const auto names = MakeCompanyFolder(dir / "001", "acc");
    const std::vector<std::string> present = CatalogueFilesPresent(dir / "001");
    // The catalogue lists exactly the written names, in the same order.
    EXPECT_EQ(present, names);
    // The folder holds the tables plus their memo and index files, so there are more than 37.
    EXPECT_GT(present.size(), 37u);  // tables, their memo and index files

    struct Case {
        const char* what;
        std::vector<std::string> written;
        std::vector<std::string> missing;
    };
    std::vector<std::string> allButTwo;
    for (const auto& n : names)
        if (n != "EMPLOYEE.DBF" && n != "PAYMENT.CDX") allButTwo.push_back(n);
    std::vector<std::string> lowerCase;
    for (std::string n : names) {
        // The cast through unsigned char keeps std::tolower defined for bytes above 127.
        for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        lowerCase.push_back(n);
    }
    // Written names are compared with the folder without regard to case, so lower-cased names
    // count as present.
    const Case cases[] = {
        {"all written", names, {}},
        {"written under other case", lowerCase, {}},
        {"two not written", allButTwo, {"EMPLOYEE.DBF", "PAYMENT.CDX"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MissingFromBackup(dir / "001", c.written), c.missing) << c.what;

    // Tables the folder lacks as a whole are missing too, named by their
    // records and memo files; a missing index is rebuilt, not missing.
    for (const char* gone : {"EMPLOYEE.DBF", "EMPLOYEE.FPT", "EMPLOYEE.CDX", "HOLS.DBF"})
        fs::remove(dir / "001" / gone);
    // Everything still in the folder counts as written, so only what the folder itself lacks can
    // be reported.
    std::vector<std::string> written = CatalogueFilesPresent(dir / "001");
    // EMPLOYEE.CDX was removed too but is not named, and HOLS is named by its record file only.
    EXPECT_EQ(MissingFromBackup(dir / "001", written),
              (std::vector<std::string>{"EMPLOYEE.DBF", "EMPLOYEE.FPT", "HOLS.DBF"}));
    // An index the folder still has but the written list lacks is missing, unlike an index the
    // folder lacks.
    written.erase(std::find(written.begin(), written.end(), "PAYMENT.CDX"));
    EXPECT_EQ(
        MissingFromBackup(dir / "001", written),
        (std::vector<std::string>{"EMPLOYEE.DBF", "EMPLOYEE.FPT", "PAYMENT.CDX", "HOLS.DBF"}));
    // The tables a company of an older version did not have yet may be
    // absent; any other table absent is still missing.
    for (const char* gone : {"EBSLines.DBF", "EBSLines.CDX", "SUBADJ.DBF", "SUBADJ.CDX"})
        fs::remove(dir / "001" / gone);
    // With tables newer than 24.0000 allowed to be absent, the removed EBSLines and SUBADJ are not
    // reported. With 25.0000 as the limit they are reported, after the others.
    EXPECT_EQ(MissingFromBackup(dir / "001", CatalogueFilesPresent(dir / "001"),
                                TablesNewerThan("24.0000")),
              (std::vector<std::string>{"EMPLOYEE.DBF", "EMPLOYEE.FPT", "HOLS.DBF"}));
    EXPECT_EQ(MissingFromBackup(dir / "001", CatalogueFilesPresent(dir / "001"),
                                TablesNewerThan("25.0000")),
              (std::vector<std::string>{"EMPLOYEE.DBF", "EMPLOYEE.FPT", "HOLS.DBF", "SUBADJ.DBF",
                                        "EBSLINES.DBF"}));

    // A folder without the company record is never a complete company.
    fs::create_directories(dir / "empty");
    // Even with that allowance, an empty folder reports ACCOUNT.DBF first.
    EXPECT_EQ(MissingFromBackup(dir / "empty", {}, TablesNewerThan("24.0000")).front(),
              "ACCOUNT.DBF");
    // With no allowance and nothing written, every catalogue file of an empty folder is missing
    // except the indexes.
    const std::vector<std::string> all = MissingFromBackup(dir / "empty", {});
    EXPECT_EQ(all.front(), "ACCOUNT.DBF");
    // The count equals the number of catalogue names that do not end in ".CDX".
    EXPECT_EQ(all.size(), static_cast<std::size_t>(std::count_if(
                              names.begin(), names.end(),
                              [](const std::string& n) { return !n.ends_with(".CDX"); })));
}

TEST(BackupContents, RestoreAcceptsPlainTableFileNamesOnly) {
    // Extensions are matched in any case.
    for (const char* ok : {"ACCOUNT.DBF", "prslines.cdx", "Employee.fpt"})
        EXPECT_TRUE(IsPlainTableFileName(ok)) << ok;
    // Refused: any path part (a parent step, a leading slash, a sub-folder, a drive letter, a
    // backslash), any extension other than the three table ones, a bare ".dbf" and an empty name.
    for (const char* bad : {"../ACCOUNT.DBF", "/ACCOUNT.DBF", "Temp/ACCOUNT.DBF", "C:ACCOUNT.DBF",
                            "..\\A.DBF", "OptSettings.ini", "TVYLock.txt", "evil.sh", ".dbf", ""})
        EXPECT_FALSE(IsPlainTableFileName(bad)) << bad;
}

// Restore and the import of last year's backup open an archive through one
// check: it refuses what is not a plain table file and a wrong password, and
// asks for a password only when the archive has one.
TEST(BackupContents, AnArchiveIsOpenedOnlyWithPlainTablesAndTheRightPassword) {
    tvtest::TempDir dir;
    // The two files the cases pack into their archives.
    WriteAll(dir / "ACCOUNT.DBF", "account");
    WriteAll(dir / "evil.sh", "rm -rf /");
    // The case with no archive opens this file as it is, so the check meets a file that is not a
    // zip.
    WriteAll(dir / "not.zip", "this is no archive");
    struct Case {
        const char* what;
        std::vector<std::string> entries;
        const char* password;  // of the archive; nullptr: no archive at all
        const char* typed;     // what the password question answers
        ArchiveRefusal refusal;
        const char* detail;
        int asked;  // times the password was asked
    };
    // With no password nothing is asked. With a password the question is asked once, whatever is
    // typed. A foreign entry is refused before any question, and an unreadable file is refused
    // with a detail.
    const Case cases[] = {
        {"plain table, no password", {"ACCOUNT.DBF"}, "", "", ArchiveRefusal::None, "", 0},
        {"right password", {"ACCOUNT.DBF"}, "s3cret", "s3cret", ArchiveRefusal::None, "", 1},
        {"wrong password",
         {"ACCOUNT.DBF"},
         "s3cret",
         "guess",
         ArchiveRefusal::WrongPassword,
         "",
         1},
        {"foreign entry, before any password",
         {"ACCOUNT.DBF", "evil.sh"},
         "s3cret",
         "s3cret",
         ArchiveRefusal::ForeignEntry,
         "evil.sh",
         0},
        {"no archive", {}, nullptr, "", ArchiveRefusal::Unreadable, "", 0},
    };
    for (const Case& c : cases) {
        fs::path archive = dir / "not.zip";
        if (c.password) {
            // Each case gets its own archive, named after its description.
            archive = dir / (std::string(c.what) + ".zip");
            // An empty password makes an unprotected archive, which the first case opens without
            // asking.
            CreateZipArchive(archive, dir.path(), c.entries, {.password = c.password});
        }
        int asked = 0;
        // The callback counts the questions and answers each one with the case's typed text.
        const CheckedArchive checked = OpenCompanyArchive(archive, [&] {
            ++asked;
            return std::string(c.typed);
        });
        EXPECT_EQ(checked.refusal, c.refusal) << c.what;
        EXPECT_EQ(asked, c.asked) << c.what;
        // For an unreadable archive the test requires only some detail text, not its wording.
        if (c.refusal == ArchiveRefusal::Unreadable)
            EXPECT_FALSE(checked.detail.empty()) << c.what;
        else
            EXPECT_EQ(checked.detail, c.detail) << c.what;
        // On success the archive comes back open, together with the password that opened it.
        if (c.refusal == ArchiveRefusal::None) {
            ASSERT_TRUE(checked.reader) << c.what;
            EXPECT_EQ(checked.password, c.typed) << c.what;
        }
    }
}

// ---- Folders and the log ----------------------------------------------------------------

TEST(BackupFolders, BlankLocationUsesTheYearFoldersBackups) {
    tvtest::TempDir dir;
    const fs::path year = dir / "2025";
    // A location of blanks only falls back to "Backups" under the year folder, and that folder is
    // created.
    EXPECT_EQ(BackupFolder("   ", year), year / "Backups");
    EXPECT_TRUE(fs::is_directory(year / "Backups"));
    // The silent backup adds "UpdateBackups" below whichever folder the ordinary backup would use,
    // and creates it.
    EXPECT_EQ(SilentBackupFolder("", year), year / "Backups" / "UpdateBackups");
    EXPECT_TRUE(fs::is_directory(year / "Backups" / "UpdateBackups"));

    const fs::path own = dir / "My Backups";
    // Trailing blanks of a given location are trimmed before use.
    EXPECT_EQ(BackupFolder(own.string() + "  ", year), own);
    EXPECT_EQ(SilentBackupFolder(own.string(), year), own / "UpdateBackups");
}

// A backup folder given as a relative or a Windows path resolved against
// the process's current folder.  A relative one counts from the data root;
// a Windows one is refused, and the default folder is used.
TEST(BackupFolders, RelativeFromTheDataRootAndWindowsPathsRefused) {
    tvtest::TempDir dir;
    const fs::path year = dir / "2025";
    tvtest::TempDir elsewhere;
    // Kept so the process's current folder can be put back.
    const fs::path cwd = fs::current_path();
    // The current folder is moved elsewhere, so any resolution against it would show.
    fs::current_path(elsewhere.path());
    // "Our Backups" lands beside the year folder: the data root is the year folder's parent.
    EXPECT_EQ(BackupFolder("Our Backups", year), dir / "Our Backups");
    EXPECT_EQ(SilentBackupFolder("Our Backups/2025", year),
              dir / "Our Backups" / "2025" / "UpdateBackups");
    // Restored before the remaining checks, so later tests run in the original folder.
    fs::current_path(cwd);
    // The relative folder was created under the data root and not under the process's folder.
    EXPECT_TRUE(fs::is_directory(dir / "Our Backups"));
    EXPECT_FALSE(fs::exists(elsewhere / "Our Backups"));

    // A drive letter with either slash, a UNC share and any backslash all mark a Windows path.
    for (const char* windows :
         {"C:\\TVYPay\\Backups", "d:/backups", "\\\\server\\share", "Backups\\2025"}) {
        EXPECT_TRUE(BackupLocationRefused(windows)) << windows;
        // A refused location resolves to nothing, and BackupFolder then uses the year's default.
        EXPECT_EQ(ResolveBackupLocation(windows, year), std::nullopt) << windows;
        EXPECT_EQ(BackupFolder(windows, year), year / "Backups") << windows;
    }
    // Blank locations and absolute POSIX locations are not refused.
    EXPECT_FALSE(BackupLocationRefused("  "));
    EXPECT_FALSE(BackupLocationRefused("/srv/backups"));
}

TEST(BackupFolders, TheLogIsAppendedPerDay) {
    tvtest::TempDir dir;
    // The status lines open with an empty line, and the location ends with "/".
    const auto lines = BackupStatusLines(kNow, "Murphy Bakery Ltd", dir / "001");
    EXPECT_EQ(lines, (std::vector<std::string>{"", "Backup Created: 12/04/2025 13:45:01",
                                               "Company: Murphy Bakery Ltd; 2025",
                                               "Location: " + (dir / "001").string() + "/"}));
    // The log name carries the date as dd_mm_yyyy, so all backups of one day share a file.
    EXPECT_EQ(BackupLogFileName(kNow.date), "BackupLog_12_04_2025.txt");
    // Missing files add one "Missing:" line after the status lines. An empty list adds none.
    const fs::path log = WriteBackupLog(dir.path(), lines, {"EMPLOYEE.DBF"}, kNow.date);
    WriteBackupLog(dir.path(), lines, {}, kNow.date);
    EXPECT_EQ(log, dir / "BackupLog_12_04_2025.txt");
    // Every line ends in CRLF, the empty first line included, so each block starts with "\r\n".
    const std::string once =
        "\r\nBackup Created: 12/04/2025 13:45:01\r\nCompany: Murphy Bakery Ltd; "
        "2025\r\nLocation: " +
        (dir / "001").string() + "/\r\n";
    // The second write was appended to the day's file rather than replacing it.
    EXPECT_EQ(ReadAll(log), once + "Missing: EMPLOYEE.DBF\r\n" + once);
}

// ---- Restore checks ----------------------------------------------------------------------

TEST(RestoreChecks, VersionRegistrationAndLiveSubmission) {
    // Only this year's base version is valid, with or without ".0000". The match is exact, so a
    // leading blank fails.
    for (const char* v : {"25.0000", "25"}) EXPECT_TRUE(IsBackupVersionValid(v)) << v;
    // A later release's data ("25.0001") is no more valid than last year's.
    for (const char* v : {"25.0001", "24.0100", "", "2", " 25.0000", "26.0000"})
        EXPECT_FALSE(IsBackupVersionValid(v)) << v;

    // Two different registration numbers call for the question.
    EXPECT_TRUE(RegNoQuestionNeeded("1234567T", "7654321A"));
    // Trailing blanks are ignored in the comparison.
    EXPECT_FALSE(RegNoQuestionNeeded("1234567T", "1234567T "));
    EXPECT_FALSE(RegNoQuestionNeeded("", "7654321A"));  // a blank company asks nothing
    EXPECT_FALSE(RegNoQuestionNeeded("   ", "7654321A"));

    const DateTime company = At(2025, 4, 1, 10, 0, 0);
    // Refuses when the first date is earlier than the second, even by one second.
    EXPECT_TRUE(LiveSubmissionRefuses(At(2025, 4, 1, 9, 59, 59), company));
    EXPECT_FALSE(LiveSubmissionRefuses(company, company));  // equal dates are allowed
    EXPECT_FALSE(LiveSubmissionRefuses(At(2025, 4, 2, 0, 0, 0), company));

    // The text gives the company's date, then the backup's, then the file date read from the
    // archive name, each followed by a blank line, then the reason.
    EXPECT_EQ(
        LiveSubmissionRefusalText(company, At(2025, 3, 14, 8, 5, 0), Date::fromYmd(2025, 3, 15)),
        "Last Live Submission on File  : 01 Apr 2025 10:00\r\n\r\n"
        "Last Live Submission on Backup: 14 Mar 2025 08:05\r\n\r\n"
        "Backup File Date: 15 Mar 2025\r\n\r\n"
        "Restoring this would overwrite active submissions on ROS\r\n\r\n"
        "Restore not allowed");
    // The existing number comes first, then the backup's, then the question.
    EXPECT_EQ(RegNoQuestionText("1234567T", "7654321A"),
              "Existing Employer Registered Number: 1234567T\r\n\r\n"
              "Backup Employer Registered Number: 7654321A\r\n\r\n"
              "Backup file Employer Number is different.\r\n\r\n"
              "Are you sure you wish to continue?");
}

// ---- Backing up ----------------------------------------------------------------------------

struct BackupFixture {
    tvtest::TempDir dir;
    // A company rooted in the test's own temporary folder.
    FakeCompany company{dir.path()};
    // Answers are queued with answer(), and every prompt shown is recorded for the checks.
    ScriptedPrompter prompts;
    // Declared after `prompts`, so it is built after the prompter it is given and destroyed before
    // it.
    ScopedPrompter installed{prompts};
    std::vector<std::string> names;
    // Members are initialised in declaration order, so `company` exists before its `year` is read
    // here.
    fs::path target = company.year / "Backups";

    BackupFixture() {
        // Every company starts complete: data version 25.0000, registration 1234567T and a last
        // live submission at 28 March 2025 10:00:00.
        names = MakeCompanyFolder(company.company,
                                  AccountText("25.0000", "1234567T", "20250328 100000"));
    }
    std::unique_ptr<BackupController> controller(BackupAction action = BackupAction::Backup,
                                                 bool email = false) {
        auto c = std::make_unique<BackupController>(company, action, "TVP001.zip", email, prompts);
        // The fixed clock gives every archive the kNow stamp.
        c->clock = [] { return kNow; };
        return c;
    }
};

TEST(Backup, ACompleteBackupHoldsEveryTableFileAndIsAudited) {
    BackupFixture f;
    auto c = f.controller();
    // prepare() reads the company before the backup runs.
    c->prepare();
    // The queued Ok closes the "Backup Complete" box.
    f.prompts.answer(PromptButton::Ok);
    // The second argument asks for password protection. lastError explains a failure.
    ASSERT_EQ(c->startBackup(f.target, false), BackupOutcome::Complete) << c->lastError;

    const fs::path zip = f.target / "TVP001_25_250412_134501.zip";
    ASSERT_TRUE(fs::exists(zip));
    ZipReader reader(zip);
    // The archive comment is the year and the company name, which ArchiveCompanyName reads back.
    EXPECT_EQ(reader.comment(), "2025 Murphy Bakery Ltd");
    EXPECT_FALSE(reader.needsPassword());
    std::vector<std::string> entries;
    for (const auto& e : reader.entries()) entries.push_back(e.name);
    std::vector<std::string> expected = f.names;
    // The reader lists entries in sorted order, so the written names are sorted before comparing.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries, expected);  // no OptSettings.ini, lock file or sub-folder

    // The file count in the messages is the number of catalogue files written.
    const std::string n = std::to_string(f.names.size());
    EXPECT_EQ(c->infoLine, "Backup Successful! " + n + " files backed up");
    EXPECT_EQ(f.prompts.shownTexts(),
              std::vector<std::string>{"Backup Complete.\r\n\r\n" + n + " files backed up"});
    // A complete backup adds one audit line of type "Util" and kind "G". Its detail is the archive
    // name, a blank, and the folder with a trailing "/".
    ASSERT_EQ(f.company.audits.size(), 1u);
    EXPECT_EQ(f.company.audits[0].type, "Util");
    EXPECT_EQ(f.company.audits[0].description, "Backup File Created Murphy Bakery Ltd");
    EXPECT_EQ(f.company.audits[0].detail, "TVP001_25_250412_134501.zip " + f.target.string() + "/");
    EXPECT_EQ(f.company.audits[0].kind, "G");
    // The company's files are closed before they are archived.
    EXPECT_GE(f.company.count("closeCompanyFiles"), 1);
    // A complete backup writes no log. Only an incomplete one does.
    EXPECT_FALSE(fs::exists(f.company.company / "BackupLog_12_04_2025.txt"));
}

TEST(Backup, AnIncompleteBackupIsLoggedAndKept) {
    BackupFixture f;
    // Without the company record the backup cannot be complete.
    fs::remove(f.company.company / "ACCOUNT.DBF");
    auto c = f.controller();
    // The Ok closes the warning box.
    f.prompts.answer(PromptButton::Ok);
    // The outcome is Incomplete, yet the archive is still written, as the last check shows.
    EXPECT_EQ(c->startBackup(f.target, false), BackupOutcome::Incomplete);

    EXPECT_EQ(c->missingFiles, std::vector<std::string>{"ACCOUNT.DBF"});
    ASSERT_EQ(f.prompts.shown().size(), 1u);
    EXPECT_EQ(f.prompts.shown()[0].icon, PromptIcon::Warning);
    EXPECT_EQ(f.prompts.shown()[0].text,
              "Data files missing from the Backup.\r\n\r\nPlease contact Tallyvane "
              "Support\r\n\r\nMissing: ACCOUNT.DBF");
    // The log goes into the company folder, and its path becomes the audit detail.
    const fs::path log = f.company.company / "BackupLog_12_04_2025.txt";
    EXPECT_NE(ReadAll(log).find("Missing: ACCOUNT.DBF"), std::string::npos);
    ASSERT_EQ(f.company.audits.size(), 1u);
    EXPECT_EQ(f.company.audits[0].description, "Files missing from Backup");
    EXPECT_EQ(f.company.audits[0].detail, "Log file: " + log.string());
    // The count is the files actually archived: one fewer than a full company here.
    EXPECT_EQ(c->infoLine,
              "Backup Failed..." + std::to_string(f.names.size() - 1) + " backed up. ");
    EXPECT_TRUE(fs::exists(f.target / "TVP001_25_250412_134501.zip"));
}

// A company folder that lacks whole tables (the files gone, not merely
// left out of the archive) is not called complete: the warning names each
// missing table file, the log and the audit trail record it.  The silent
// backup before a structure update does not count them: the update makes
// the tables an older company lacks.
TEST(Backup, AFolderMissingWholeTablesIsIncompleteAndTheTablesAreNamed) {
    BackupFixture f;
    for (const char* gone : {"PAYMENT.DBF", "PAYMENT.CDX", "HOLS.DBF", "HOLS.CDX"})
        fs::remove(f.company.company / gone);
    auto c = f.controller();
    f.prompts.answer(PromptButton::Ok);
    // Two tables are removed together with their indexes.
    EXPECT_EQ(c->startBackup(f.target, false), BackupOutcome::Incomplete);
    // Only the record files are named. The removed indexes are not missing, since indexes are
    // rebuilt.
    EXPECT_EQ(c->missingFiles, (std::vector<std::string>{"PAYMENT.DBF", "HOLS.DBF"}));
    ASSERT_EQ(f.prompts.shown().size(), 1u);
    EXPECT_EQ(f.prompts.shown()[0].text,
              "Data files missing from the Backup.\r\n\r\nPlease contact Tallyvane "
              "Support\r\n\r\nMissing: PAYMENT.DBF, HOLS.DBF");
    EXPECT_NE(ReadAll(f.company.company / "BackupLog_12_04_2025.txt")
                  .find("Missing: PAYMENT.DBF, HOLS.DBF"),
              std::string::npos);
    ASSERT_EQ(f.company.audits.size(), 1u);
    EXPECT_EQ(f.company.audits[0].description, "Files missing from Backup");
    // Four files fewer than a full company went into the archive.
    EXPECT_EQ(c->infoLine,
              "Backup Failed..." + std::to_string(f.names.size() - 4) + " backed up. ");

    // The safety backup before an update expects every table the company's
    // data version had: only the tables of a later version may be absent.
    EXPECT_FALSE(c->silentBackupArchive());
    // After the failed silent attempt, missingFiles still holds the same two names.
    EXPECT_EQ(c->missingFiles, (std::vector<std::string>{"PAYMENT.DBF", "HOLS.DBF"}));
}

// Two backups within one second: the second asks first; Cancel keeps the
// first archive as it was.
// A backup stopped half-way left "TVP001_25_...zip.XXXXXX" behind, for
// ever: the next backup of the company removes its own leftovers.
TEST(Backup, UnfinishedArchivesOfTheCompanyAreRemovedByTheNextBackup) {
    BackupFixture f;
    fs::create_directories(f.target);
    // This company's leftovers: its stamp, an optional "_upd", ".zip", then any further suffix of
    // any length.
    const std::vector<std::string> mine = {"TVP001_25_250101_090000.zip.Ab12Cd",
                                           "TVP001_25_250101_090000_upd.zip.x9Y8z7",
                                           "TVP001_25_250101_090001.zip.partial"};
    // Kept: another company's leftover, a foreign name, a finished archive, and a leftover whose
    // stamp lacks the time part.
    const std::vector<std::string> others = {"TVP002_25_250101_090000.zip.Ab12Cd",
                                             "notes.zip.Ab12Cd", "TVP001_25_250101_090000.zip",
                                             "TVP001_25_250101.zip.toolong"};
    for (const std::string& n : mine) WriteAll(f.target / n, "unfinished");
    for (const std::string& n : others) WriteAll(f.target / n, "keep");
    auto c = f.controller();
    c->prepare();
    f.prompts.answer(PromptButton::Ok);
    ASSERT_EQ(c->startBackup(f.target, false), BackupOutcome::Complete) << c->lastError;
    // One complete backup removes every leftover and leaves the other files alone.
    for (const std::string& n : mine) EXPECT_FALSE(fs::exists(f.target / n)) << n;
    for (const std::string& n : others) EXPECT_TRUE(fs::exists(f.target / n)) << n;
}

TEST(Backup, AnExistingArchiveIsReplacedOnlyAfterAsking) {
    BackupFixture f;
    auto c = f.controller();
    f.prompts.answer(PromptButton::Ok);
    ASSERT_EQ(c->startBackup(f.target, false), BackupOutcome::Complete);
    const fs::path zip = f.target / "TVP001_25_250412_134501.zip";
    // The first archive's bytes, so the test can show that Cancel leaves it as it was.
    const std::string first = ReadAll(zip);

    // A changed table makes a replacing archive differ from the first.
    WriteAll(f.company.company / "EMPLOYEE.DBF", "changed");
    // The clock has not moved, so the same name comes up and the overwrite question is asked.
    // Cancel answers it.
    f.prompts.answer(PromptButton::Cancel);
    EXPECT_EQ(c->startBackup(f.target, false), BackupOutcome::Cancelled);
    EXPECT_EQ(f.prompts.shown().back().text,
              "Backup file " + zip.string() +
                  " exists on this disk! \r\nChoose OK to overwrite the backup "
                  "\r\nor cancel  to cancel the backup");
    EXPECT_EQ(ReadAll(zip), first);

    // The first Ok confirms the overwrite and the second closes the completion box.
    f.prompts.answer(PromptButton::Ok).answer(PromptButton::Ok);
    EXPECT_EQ(c->startBackup(f.target, false), BackupOutcome::Complete);
    EXPECT_NE(ReadAll(zip), first);
}

TEST(Backup, PasswordProtectionEncryptsAndTheSecretIsNeverRepeated) {
    BackupFixture f;
    auto c = f.controller();
    const std::string secret = "Bakery#2025";
    // askNewPassword supplies the password in place of a dialog.
    c->askNewPassword = [&] { return secret; };
    f.prompts.answer(PromptButton::Ok);
    ASSERT_EQ(c->startBackup(f.target, true), BackupOutcome::Complete);
    ZipReader reader(f.target / "TVP001_25_250412_134501.zip");
    EXPECT_TRUE(reader.needsPassword());
    // The archive opens with the secret.
    EXPECT_TRUE(reader.checkPassword(secret));

    // Gathers every text the user or the audit trail could see.
    std::string everything = c->infoLine + c->lastError;
    for (const auto& p : f.prompts.shown()) everything += p.text + p.caption;
    for (const auto& a : f.company.audits) everything += a.description + a.detail;
    for (const auto& l : c->statusMemo) everything += l;
    // The secret appears in none of them.
    EXPECT_EQ(everything.find(secret), std::string::npos);

    // Cancelling the password dialog makes an unprotected backup.
    c->askNewPassword = [] { return std::string(); };
    // A later second gives a new name, so no overwrite question comes up.
    c->clock = [] { return At(2025, 4, 12, 13, 45, 2); };
    f.prompts.answer(PromptButton::Ok);
    ASSERT_EQ(c->startBackup(f.target, true), BackupOutcome::Complete);
    EXPECT_FALSE(ZipReader(f.target / "TVP001_25_250412_134502.zip").needsPassword());
}

TEST(Backup, AnonymisedBackupArchivesTheAnonymisedFolder) {
    BackupFixture f;
    // A separate anonymised copy whose files are tagged "anon".
    MakeCompanyFolder(f.company.anon, AccountText("25.0000", "1234567T", "20250328 100000"),
                      "anon");
    // The anonymised action works from the "Ann" base name.
    BackupController c(f.company, BackupAction::AnonymisedBackup, "Ann001.zip", false, f.prompts);
    c.clock = [] { return kNow; };
    c.prepare();
    EXPECT_EQ(c.caption, "Backup Anonymized Company Data");
    // prepare() switches the source folder to the anonymised copy.
    EXPECT_EQ(c.pay_Path, f.company.anon);
    f.prompts.answer(PromptButton::Ok);
    ASSERT_EQ(c.startBackup(f.target, false), BackupOutcome::Complete);
    const fs::path staging = CreateStagingFolder(f.dir / "x", "s");
    // Extracting the archive shows it holds the anonymised folder's files, not the company's.
    ZipReader(f.target / "Ann001_25_250412_134501.zip").extractAll(staging);
    EXPECT_EQ(ReadAll(staging / "EMPLOYEE.DBF"), "anon EMPLOYEE.DBF");
    // The anonymised files are closed once, in place of the company's.
    EXPECT_EQ(f.company.count("closeAnonymisedFiles"), 1);
}

TEST(SilentBackup, GoesToUpdateBackupsWithoutQuestions) {
    BackupFixture f;
    auto c = f.controller();
    // Nothing is queued on the prompter, since the silent backup asks nothing.
    ASSERT_TRUE(c->silentBackupArchive()) << c->lastError;
    const fs::path zip =
        f.company.year / "Backups" / "UpdateBackups" / "TVP001_25_250412_134501_upd.zip";
    ASSERT_TRUE(fs::exists(zip));
    EXPECT_FALSE(ZipReader(zip).needsPassword());
    EXPECT_TRUE(f.prompts.shown().empty());
    ASSERT_EQ(f.company.audits.size(), 1u);
    // The audit type "Backup" sets it apart from the manual backup's "Util" line.
    EXPECT_EQ(f.company.audits[0].type, "Backup");
    EXPECT_EQ(f.company.audits[0].description, "Silent Backup Created Murphy Bakery Ltd");
    EXPECT_EQ(f.company.audits[0].detail,
              "TVP001_25_250412_134501_upd.zip " + zip.parent_path().string() + "/");

    // The company's own backup folder, when set, gets the sub-folder.
    f.company.account.bkupLoc = (f.dir / "Elsewhere").string();
    // A new second gives a new archive name.
    c->clock = [] { return At(2025, 4, 12, 13, 45, 9); };
    ASSERT_TRUE(c->silentBackupArchive());
    EXPECT_TRUE(
        fs::exists(f.dir / "Elsewhere" / "UpdateBackups" / "TVP001_25_250412_134509_upd.zip"));
}

// The opening that asked for it is refused: the company gets no log and no
// audit line, and no incomplete "_upd" archive is left to be restored.
TEST(SilentBackup, AnIncompleteOneFailsNamesTheMissingFilesAndLeavesNothing) {
    BackupFixture f;
    fs::remove(f.company.company / "ACCOUNT.DBF");
    // Every file below the company folder, so any added file, such as a log, would show.
    const auto before = tvtest::FilesBelow(f.company.company);
    auto c = f.controller();
    // Fails without showing any prompt.
    EXPECT_FALSE(c->silentBackupArchive());
    EXPECT_TRUE(f.prompts.shown().empty());
    EXPECT_TRUE(f.company.audits.empty());
    EXPECT_EQ(tvtest::FilesBelow(f.company.company), before);
    // The archive it began is not left behind.
    EXPECT_FALSE(fs::exists(c->archivePath));
    // The error text names the missing file.
    EXPECT_NE(c->lastError.find("ACCOUNT.DBF"), std::string::npos);
}

// ---- Restoring ------------------------------------------------------------------------------

struct RestoreFixture : BackupFixture {
    // The archive made from the other company, stored in this company's backup folder.
    fs::path archive;
    // The company folder's contents after the backup, which untouched() compares against.
    std::map<std::string, std::string> before;

    // Makes a backup of a company whose files say `tag`, then puts the
    // company's files back to "old" ones, so a restore is visible.
    explicit RestoreFixture(const std::string& account = AccountText("25.0000", "1234567T",
                                                                     "20250328 100000"),
                            const std::string& password = "") {
        // The source company lives in its own temporary folder, apart from the company being
        // restored.
        tvtest::TempDir source;
        FakeCompany other(source.path());
        other.account.coName = "Murphy Bakery Ltd";
        // Its table files are tagged "backup", while the company's own files keep "old" contents.
        MakeCompanyFolder(other.company, account, "backup");
        ScriptedPrompter quiet;
        // The maker has its own prompter, so its boxes do not enter the test's record.
        BackupController maker(other, BackupAction::Backup, "TVP001.zip", false, quiet);
        // 15 March 2025 09:00:00 gives the stamp 25_250315_090000 used in the archive name.
        maker.clock = [] { return At(2025, 3, 15, 9, 0, 0); };
        maker.askNewPassword = [&] { return password; };
        ScopedPrompter q(quiet);
        // Closes the maker's completion box.
        quiet.answer(PromptButton::Ok);
        // `target` is this company's backup folder, so the restore's search for the newest backup
        // finds this archive.
        EXPECT_EQ(maker.startBackup(target, !password.empty()), BackupOutcome::Complete);
        archive = target / "TVP001_25_250315_090000.zip";
        // Taken after the archive is written, which lies outside the company folder.
        before = Snapshot(company.company);
    }
    std::unique_ptr<BackupController> restorer() {
        // prepare() runs here and preselects the newest backup as restoreFile.
        auto c = controller(BackupAction::Restore);
        c->prepare();
        return c;
    }
    // True when every file below the company folder still holds the same contents.
    bool untouched() const { return Snapshot(company.company) == before; }
};

TEST(Restore, ReplacesTheCompanysTableFilesAsAWhole) {
    RestoreFixture f;
    // A table file the archive does not hold.
    WriteAll(f.company.company / "EXTRA.DBF", "not in the archive");
    auto c = f.restorer();
    EXPECT_EQ(c->restoreFile, f.archive);  // the newest backup is preselected
    ASSERT_EQ(c->startRestore(f.archive), RestoreOutcome::Restored) << c->lastError;

    for (const std::string& n : f.names) {
        // ACCOUNT.DBF holds the same account text in both folders, so it is checked separately.
        if (n == "ACCOUNT.DBF") continue;
        EXPECT_EQ(ReadAll(f.company.company / n), "backup " + n) << n;
    }
    EXPECT_EQ(ReadAll(f.company.company / "ACCOUNT.DBF"),
              AccountText("25.0000", "1234567T", "20250328 100000"));
    // A table absent from the archive is left in place, not deleted.
    EXPECT_EQ(ReadAll(f.company.company / "EXTRA.DBF"), "not in the archive");
    // The lock file and the Temp folder's report file stay as they were.
    EXPECT_EQ(ReadAll(f.company.company / "TVYLock.txt"), "");
    // The test expects no options file after the restore.
    EXPECT_FALSE(fs::exists(f.company.company / "OptSettings.ini"));
    EXPECT_EQ(ReadAll(f.company.company / "Temp" / "RPT1.DBF"), "report temp");
    // After a successful restore each hook is called once.
    EXPECT_EQ(f.company.count("deleteRosOptions"), 1);
    EXPECT_EQ(f.company.count("fixRestoredVersion"), 1);
    EXPECT_EQ(c->infoLine,
              "Restore Successful: " + std::to_string(f.names.size()) + " files restored");
    ASSERT_EQ(f.company.audits.size(), 1u);
    EXPECT_EQ(f.company.audits[0].description, "Data Restored Murphy Bakery Ltd");
    // The audit detail is the file name, a blank, and the full path.
    EXPECT_EQ(f.company.audits[0].detail, f.archive.filename().string() + " " + f.archive.string());
    // The checks read the staged copy, which is gone afterwards.
    ASSERT_EQ(f.company.stagedFolders.size(), 1u);
    // The archive was staged in a folder under the company's Temp, which is gone afterwards.
    EXPECT_EQ(f.company.stagedFolders[0].parent_path(), f.company.company / "Temp");
    EXPECT_FALSE(fs::exists(f.company.stagedFolders[0]));
    std::vector<std::string> temp;
    for (const auto& e : fs::directory_iterator(f.company.company / "Temp"))
        temp.push_back(e.path().filename().string());
    EXPECT_EQ(temp, std::vector<std::string>{"RPT1.DBF"});  // no working folder left behind
}

// A file already in the folder keeps its spelling: no second copy that
// differs only in case.
TEST(Restore, ReplacesFilesWhateverTheCaseOfTheirNames) {
    RestoreFixture f;
    // Before the restore the company's file has a mixed-case name.
    fs::rename(f.company.company / "EMPLOYEE.DBF", f.company.company / "Employee.dbf");
    auto c = f.restorer();
    ASSERT_EQ(c->startRestore(f.archive), RestoreOutcome::Restored) << c->lastError;
    EXPECT_EQ(ReadAll(f.company.company / "Employee.dbf"), "backup EMPLOYEE.DBF");
    // No copy under the archive's upper-case spelling is created beside it.
    EXPECT_FALSE(fs::exists(f.company.company / "EMPLOYEE.DBF"));
}

// Every refused restore leaves the company exactly as it was, options file
// included, and tells the user why.
TEST(Restore, ARefusedRestoreTouchesNothing) {
    struct Case {
        const char* what;
        // An empty string stands for the case named "no company record".
        std::string account;       // of the archive
        std::string companyRegNo;  // of the open company
        std::vector<PromptButton> answers;
        RestoreOutcome outcome;
        PromptIcon icon;
        const char* text;
    };
    // Each case queues the answer to the box that ends it: Ok for a warning, or No to the
    // registration question.
    const Case cases[] = {
        {"last year's data",
         AccountText("24.0100", "1234567T", "20250328 100000"),
         "1234567T",
         {PromptButton::Ok},
         RestoreOutcome::Refused,
         PromptIcon::Warning,
         "Restore cancelled - this data is not valid for 2025"},
        {"no company record",
         "",
         "1234567T",
         {PromptButton::Ok},
         RestoreOutcome::Refused,
         PromptIcon::Warning,
         "Restore cancelled - this data is not valid for 2025"},
        {"another employer, declined",
         AccountText("25.0000", "7654321A", "20250328 100000"),
         "1234567T",
         {PromptButton::No},
         RestoreOutcome::Refused,
         PromptIcon::Warning,
         "Backup file Employer Number is different."},
        {"older live submission, same employer",
         AccountText("25.0000", "1234567T", "20250301 120000"),
         "1234567T",
         {PromptButton::Ok},
         RestoreOutcome::Refused,
         PromptIcon::Warning,
         "Restore not allowed"},
    };
    for (const Case& c : cases) {
        // A fresh fixture per case, so no case sees another's files.
        RestoreFixture f(c.account);
        // Set after the archive is made, so the open company's number can differ from the
        // archive's.
        f.company.account.empRegNo = c.companyRegNo;
        auto r = f.restorer();
        for (PromptButton b : c.answers) f.prompts.answer(b);
        EXPECT_EQ(r->startRestore(f.archive), c.outcome) << c.what;
        ASSERT_FALSE(f.prompts.shown().empty()) << c.what;
        EXPECT_EQ(f.prompts.shown().back().icon, c.icon) << c.what;
        EXPECT_NE(f.prompts.shown().back().text.find(c.text), std::string::npos)
            << c.what << ": " << f.prompts.shown().back().text;
        // The snapshot covers every file, the options file included.
        EXPECT_TRUE(f.untouched()) << c.what;
        EXPECT_EQ(f.company.count("deleteRosOptions"), 0) << c.what;
        EXPECT_EQ(f.company.count("fixRestoredVersion"), 0) << c.what;
        EXPECT_TRUE(f.company.audits.empty()) << c.what;
    }
}

TEST(RestoreChecks, VersionsOfThisEditionLaterOnesAndTheSafetyBackupOfAnOlderCompany) {
    // With false, only this year's base version passes, and 24.0100 counts as not this year.
    EXPECT_EQ(ClassifyBackupVersion("25.0000", false), BackupVersion::ThisVersion);
    EXPECT_EQ(ClassifyBackupVersion("25.0001", false), BackupVersion::Later);
    EXPECT_EQ(ClassifyBackupVersion("25.0001", true), BackupVersion::Later);
    EXPECT_EQ(ClassifyBackupVersion("26.0000", false), BackupVersion::Later);
    EXPECT_EQ(ClassifyBackupVersion("24.0100", false), BackupVersion::NotThisYear);
    // With true the older version is classed as Older, but a later one stays Later and an empty
    // one stays NotThisYear.
    EXPECT_EQ(ClassifyBackupVersion("24.0100", true), BackupVersion::Older);
    EXPECT_EQ(ClassifyBackupVersion("", true), BackupVersion::NotThisYear);
    // The "_upd" suffix is matched in any case, and a plain name does not match.
    EXPECT_TRUE(IsSafetyBackupName("TVP001_25_250412_134501_upd.zip"));
    EXPECT_TRUE(IsSafetyBackupName("TVP001_25_250412_134501_UPD.ZIP"));
    EXPECT_FALSE(IsSafetyBackupName("TVP001_25_250412_134501.zip"));
}

// Data of a later release ("25.0001") was restructured to this catalogue
// and stamped "25.0000": it is refused, as opening and Rebuild refuse it.
TEST(Restore, ALaterVersionIsRefusedAndTouchesNothing) {
    // The archive's data version 25.0001 is later than this release's 25.0000.
    RestoreFixture f(AccountText("25.0001", "1234567T", "20250401 090000"));
    auto r = f.restorer();
    f.prompts.answer(PromptButton::Ok);
    EXPECT_EQ(r->startRestore(f.archive), RestoreOutcome::Refused);
    ASSERT_EQ(f.prompts.shown().size(), 1u);
    EXPECT_EQ(f.prompts.shown()[0].icon, PromptIcon::Warning);
    // The message names the version found in the archive.
    EXPECT_EQ(f.prompts.shown()[0].text,
              "Restore cancelled - this backup was made by a later version of Tallyvane Payroll "
              "(data version "
              "25.0001).\r\nRestoring it in this version would cause a loss of data.");
    EXPECT_TRUE(f.untouched());
    EXPECT_EQ(f.company.count("fixRestoredVersion"), 0);
    EXPECT_TRUE(f.company.audits.empty());
}

// An anonymised backup holds placeholders for every person: over a company
// with employees it would replace the real records with them.
TEST(Restore, AnAnonymisedBackupIsNeverRestoredOverACompanyInUse) {
    // ";ANON=Y" marks the archive's company record as anonymised.
    const std::string anon = AccountText("25.0000", "1234567T", "20250328 100000") + ";ANON=Y";
    {
        RestoreFixture f(anon);
        // A company with employees refuses the anonymised archive.
        f.company.account.hasEmployees = true;
        auto r = f.restorer();
        f.prompts.answer(PromptButton::Ok);
        EXPECT_EQ(r->startRestore(f.archive), RestoreOutcome::Refused);
        ASSERT_EQ(f.prompts.shown().size(), 1u);
        // The refusal text is the shared constant.
        EXPECT_EQ(f.prompts.shown()[0].text, kAnonymisedRestoreRefusal);
        EXPECT_TRUE(f.untouched());
        EXPECT_TRUE(f.company.audits.empty());
    }
    // An empty company, or another anonymised copy, may receive it.
    for (const bool anonymisedCompany : {false, true}) {
        RestoreFixture f(anon);
        f.company.account.hasEmployees = anonymisedCompany;
        f.company.account.anonymised = anonymisedCompany;
        auto r = f.restorer();
        // Yes answers the question asked of a company that holds employees.
        if (anonymisedCompany) f.prompts.answer(PromptButton::Yes);  // it holds employees
        EXPECT_EQ(r->startRestore(f.archive), RestoreOutcome::Restored) << r->lastError;
    }
    // Here the result changes with the first argument alone.
    EXPECT_TRUE(AnonymisedRestoreRefused(true, false, true));
    EXPECT_FALSE(AnonymisedRestoreRefused(false, false, true));
}

// An archive holding only some tables was restored into the company,
// mixing backup and current tables: it is refused, naming what it lacks.
TEST(Restore, AnArchiveLackingTablesTheCompanyHasIsRefusedNamingThem) {
    RestoreFixture f;
    // A second archive of the same company, one day later, holding only two tables.
    const fs::path partial = f.target / "TVP001_25_250316_090000.zip";
    {
        const fs::path only = f.dir.path() / "only";
        fs::create_directories(only);
        WriteAll(only / "ACCOUNT.DBF", AccountText("25.0000", "1234567T", "20250328 100000"));
        WriteAll(only / "EMPLOYEE.DBF", "backup EMPLOYEE.DBF");
        ZipCreateOptions options;
        // The same comment form real backups carry.
        options.comment = "2025 Murphy Bakery Ltd";
        CreateZipArchive(partial, only, {"ACCOUNT.DBF", "EMPLOYEE.DBF"}, options);
    }
    auto r = f.restorer();
    f.prompts.answer(PromptButton::Ok);
    EXPECT_EQ(r->startRestore(partial), RestoreOutcome::Refused);
    ASSERT_EQ(f.prompts.shown().size(), 1u);
    const std::string& text = f.prompts.shown()[0].text;
    // rfind from position 0 checks that the text starts with the heading.
    EXPECT_EQ(
        text.rfind("Restore cancelled - the backup file lacks tables this company has:\r\n", 0), 0u)
        << text;
    // Tables the company has but the archive lacks are listed with their memo and index files.
    for (const char* lacking : {"PAYMENT.DBF", "TAXCAL.DBF", "EMPLOYEE.FPT", "EMPLOYEE.CDX"})
        EXPECT_NE(text.find(lacking), std::string::npos) << lacking;
    // Tables the archive does hold are not listed.
    EXPECT_EQ(text.find("ACCOUNT.DBF"), std::string::npos);
    EXPECT_EQ(text.find("EMPLOYEE.DBF"), std::string::npos);
    EXPECT_TRUE(f.untouched());
    EXPECT_TRUE(f.company.audits.empty());
}

// The program's own safety backup before a structure update was refused
// ("not valid for 2025"): it is restored as the older version it is, and
// the tables that came with the update go with it, so that the next
// opening updates the company again.
TEST(Restore, TheSafetyBackupOfAnOlderCompanyIsRestoredAsItsOlderVersion) {
    // The archive's company record says version 24.0100.
    RestoreFixture f(AccountText("24.0100", "1234567T", "20250328 100000"));
    // The archive lacks a table the update created in the company.
    const fs::path safety = f.target / "TVP001_25_250315_090000_upd.zip";
    {
        ZipReader reader(f.archive);
        const fs::path all = f.dir.path() / "all";
        fs::create_directories(all);
        // Extracting into a scratch folder gives the entry names.
        const std::vector<std::string> names = reader.extractAll(all, "", {});
        std::vector<std::string> kept;
        for (const std::string& n : names)
            if (n != "RPNHeader.DBF" && n != "RPNHeader.CDX") kept.push_back(n);
        // Both files were in the archive, so the rebuilt one lacks exactly two.
        ASSERT_EQ(kept.size() + 2, names.size());
        ZipCreateOptions options;
        options.comment = "2025 Murphy Bakery Ltd";
        CreateZipArchive(safety, all, kept, options);
    }
    auto r = f.restorer();
    ASSERT_EQ(r->startRestore(safety), RestoreOutcome::Restored) << r->lastError;
    EXPECT_EQ(ReadAll(f.company.company / "ACCOUNT.DBF"),
              AccountText("24.0100", "1234567T", "20250328 100000"));
    EXPECT_EQ(ReadAll(f.company.company / "EMPLOYEE.DBF"), "backup EMPLOYEE.DBF");
    // Tables the company has but this older archive lacks are removed, unlike EXTRA.DBF in an
    // ordinary restore.
    EXPECT_FALSE(fs::exists(f.company.company / "RPNHeader.DBF"));
    EXPECT_FALSE(fs::exists(f.company.company / "RPNHeader.CDX"));
    EXPECT_EQ(f.company.count("fixRestoredVersion"), 1);

    // The same archive under an ordinary name is last year's data.
    RestoreFixture g(AccountText("24.0100", "1234567T", "20250328 100000"));
    auto r2 = g.restorer();
    g.prompts.answer(PromptButton::Ok);
    EXPECT_EQ(r2->startRestore(g.archive), RestoreOutcome::Refused);
    EXPECT_TRUE(g.untouched());
}

TEST(Restore, AllowedCasesOfTheChecks) {
    struct Case {
        const char* what;
        std::string account;
        std::string companyRegNo;
        std::vector<PromptButton> answers;
    };
    // None of these cases is refused. The first asks no question at all, because the open company
    // has no number.
    const Case cases[] = {
        {"blank company number asks nothing",
         AccountText("25.0000", "7654321A", "20250328 100000"),
         "",
         {}},
        {"another employer, confirmed",
         AccountText("25.0000", "7654321A", "20250328 100000"),
         "1234567T",
         {PromptButton::Yes}},
        {"equal live submission dates",
         AccountText("25.0000", "1234567T", "20250328 100000"),
         "1234567T",
         {}},
    };
    for (const Case& c : cases) {
        RestoreFixture f(c.account);
        f.company.account.empRegNo = c.companyRegNo;
        auto r = f.restorer();
        for (PromptButton b : c.answers) f.prompts.answer(b);
        EXPECT_EQ(r->startRestore(f.archive), RestoreOutcome::Restored)
            << c.what << ": " << r->lastError;
        // No queued answer is left over, so every question the case expected was asked.
        EXPECT_EQ(f.prompts.pending(), 0u) << c.what;
        EXPECT_EQ(f.company.count("fixRestoredVersion"), 1) << c.what;
    }
}

// The question names both numbers, in the archive's company's name.
TEST(Restore, TheRegistrationQuestionNamesBothNumbers) {
    RestoreFixture f(AccountText("25.0000", "7654321A", "20250328 100000"));
    auto r = f.restorer();
    // Yes answers the combined confirmation.
    f.prompts.answer(PromptButton::Yes);
    ASSERT_EQ(r->startRestore(f.archive), RestoreOutcome::Restored);
    // The first prompt is the confirmation itself.
    const Prompt& q = f.prompts.shown().front();
    // The caption names the archive's company, read from its comment.
    EXPECT_EQ(q.caption, "Restore Backup of Murphy Bakery Ltd");
    // The company replaced, then the backup's, each by number, name and
    // registration number; then the question about the other employer.
    EXPECT_EQ(q.text,
              "The restore will replace all data of\r\n"
              "Company 001: Murphy Bakery Ltd\r\nEmployer Registered Number: 1234567T\r\n\r\n"
              "with the backup of\r\n"
              "Company 001: Murphy Bakery Ltd\r\nEmployer Registered Number: 7654321A\r\n\r\n" +
                  RegNoQuestionText("1234567T", "7654321A"));
    // Only Yes and No are offered.
    EXPECT_EQ(q.buttons, (std::vector<PromptButton>{PromptButton::Yes, PromptButton::No}));
}

// The live-submission refusal uses the file date from the archive's name
// and the company's Sub_LDate where it has one.
TEST(Restore, LiveSubmissionRefusalShowsTheDates) {
    RestoreFixture f(AccountText("25.0000", "1234567T", "20250301 120000"));
    // Sub_LDate takes the place of the company's last live submission, at midnight.
    f.company.account.subLDate = Date::fromYmd(2025, 4, 4);
    auto r = f.restorer();
    f.prompts.answer(PromptButton::Ok);
    EXPECT_EQ(r->startRestore(f.archive), RestoreOutcome::Refused);
    EXPECT_EQ(f.prompts.shown().back().text,
              LiveSubmissionRefusalText(DateTime{Date::fromYmd(2025, 4, 4), 0},
                                        At(2025, 3, 1, 12, 0, 0), Date::fromYmd(2025, 3, 15)));
    EXPECT_TRUE(f.untouched());
}

TEST(Restore, FailuresOfTheArchiveAreShownAndTouchNothing) {
    struct Case {
        const char* what;
        std::function<fs::path(RestoreFixture&)> archive;
        RestoreOutcome outcome;
        const char* text;
    };
    // hostile(x) builds a case that repacks the real archive with one extra entry named x.
    auto hostile = [](const char* entry) {
        return [entry](RestoreFixture& f) {
            // The real archive plus one entry a restore must never write.
            const fs::path staging = CreateStagingFolder(f.dir / "h", "s");
            ZipReader(f.archive).extractAll(staging);
            const fs::path out = f.dir / "hostile.zip";
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(staging))
                names.push_back(e.path().filename().string());
            // The files behind both possible extra entries, so either name can be packed.
            fs::create_directories(staging / "Temp");
            WriteAll(staging / "Temp" / "ACCOUNT.DBF", "x");
            WriteAll(staging / "OptSettings.ini", "x");
            names.push_back(entry);
            // Only listed names are packed, so each archive gains just the one extra entry.
            CreateZipArchive(out, staging, names, {.comment = "2025 Murphy"});
            return out;
        };
    };
    // "missing file" names a stamp for which no archive was written. "not an archive" gives Failed
    // with the general heading.
    const Case cases[] = {
        {"missing file", [](RestoreFixture& f) { return f.target / "TVP001_25_250101_000000.zip"; },
         RestoreOutcome::FileMissing, "cannot be found"},
        {"not an archive",
         [](RestoreFixture& f) {
             WriteAll(f.dir / "bad.zip", "not a zip");
             return f.dir / "bad.zip";
         },
         RestoreOutcome::Failed, "Restore Failed! "},
        {"entry in a sub-folder", hostile("Temp/ACCOUNT.DBF"), RestoreOutcome::Failed,
         "Temp/ACCOUNT.DBF"},
        {"options file in the archive", hostile("OptSettings.ini"), RestoreOutcome::Failed,
         "OptSettings.ini"},
    };
    // Every case shows an error box and leaves the company unchanged.
    for (const Case& c : cases) {
        RestoreFixture f;
        const fs::path archive = c.archive(f);
        auto r = f.restorer();
        f.prompts.answer(PromptButton::Ok);
        EXPECT_EQ(r->startRestore(archive), c.outcome) << c.what;
        ASSERT_FALSE(f.prompts.shown().empty()) << c.what;
        EXPECT_EQ(f.prompts.shown().back().icon, PromptIcon::Error) << c.what;
        EXPECT_NE(f.prompts.shown().back().text.find(c.text), std::string::npos)
            << c.what << ": " << f.prompts.shown().back().text;
        EXPECT_TRUE(f.untouched()) << c.what;
        EXPECT_EQ(f.company.count("deleteRosOptions"), 0) << c.what;
    }
}

// An archive whose sizes lie is refused before the company is touched, and
// the user is told why: entries that unpack to far more than the archive
// (zeros shrink about a thousandfold), more than the disk has free, more
// than the fixed limit, more than an entry declares, or a table far longer
// than its header says.
TEST(Restore, AnArchiveThatUnpacksToMoreThanItShouldIsRefusedAndTouchesNothing) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& staging)> change;  // the archive's files
        std::function<void(RestoreFixture&, BackupController&, fs::path& archive)> setUp;
        const char* text;
    };
    // Bytes that do not compress: the archive stays as large as its content.
    auto noise = [](std::size_t n) {
        // Each byte comes from a xorshift generator. The bytes repeat from run to run, yet
        // compression finds nothing to shrink.
        std::string bytes(n, '\0');
        std::uint32_t x = 2463534242u;
        for (char& c : bytes) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            c = char(x);
        }
        return bytes;
    };
    // For cases that change nothing on the controller.
    auto none = [](RestoreFixture&, BackupController&, fs::path&) {};
    // The zeros case packs 24u << 20 = 25165824 bytes of zeros. The limit case packs 300000 bytes
    // of noise against a 200000-byte limit, which the message shows as 195 KB (200000 / 1024 =
    // 195.3). The declared-size case packs 200000 blanks and then rewrites the headers.
    const Case cases[] = {
        {"zeros a thousand times the archive",
         [](const fs::path& s) { WriteAll(s / "PAYMENT.DBF", std::string(24u << 20, '\0')); }, none,
         "times its own size"},
        {"more than the disk has free", [](const fs::path&) {},
         [](RestoreFixture&, BackupController& c, fs::path&) {
             // Reports only 100 bytes free, far less than the unpacked tables.
             c.extractLimits.freeSpace = [](const fs::path&) {
                 return std::optional<std::uint64_t>(100);
             };
         },
         "There is not enough free disk space"},
        {"more than the fixed limit",
         [&](const fs::path& s) { WriteAll(s / "PAYMENT.DBF", noise(300000)); },
         [](RestoreFixture&, BackupController& c, fs::path&) { c.extractLimits.maxTotal = 200000; },
         "more than the 195 KB accepted"},
        {"an entry that unpacks to more than it declares",
         [](const fs::path& s) { WriteAll(s / "PAYMENT.DBF", std::string(200000, ' ')); },
         [](RestoreFixture&, BackupController&, fs::path& archive) {
             // Both headers of the entry say 1000 bytes.
             std::string zip = ReadAll(archive);
             // The local file header ("PK\3\4") keeps the uncompressed size at offset 22 and the
             // name at offset 30. The central directory entry ("PK\1\2") keeps them at 24 and 46.
             for (const std::string& sig :
                  {std::string("PK\x03\x04", 4), std::string("PK\x01\x02", 4)}) {
                 const std::size_t sizeAt = sig[2] == '\x03' ? 22 : 24;
                 const std::size_t nameAt = sig[2] == '\x03' ? 30 : 46;
                 // Searching again from p + 4 finds each later header. Only the PAYMENT.DBF ones
                 // are changed.
                 for (std::size_t p = zip.find(sig); p != std::string::npos;
                      p = zip.find(sig, p + 4))
                     if (zip.compare(p + nameAt, 11, "PAYMENT.DBF") == 0) {
                         // The size is stored little-endian. 1000 = 3 * 256 + 232, so the four
                         // bytes become 232, 3, 0, 0.
                         zip[p + sizeAt] = char(1000 & 0xFF);
                         zip[p + sizeAt + 1] = char(1000 >> 8);
                         zip[p + sizeAt + 2] = zip[p + sizeAt + 3] = '\0';
                     }
             }
             // The rewritten bytes replace the archive, whose data still unpacks to 200000 bytes.
             WriteAll(archive, zip);
         },
         "its entry PAYMENT.DBF unpacks to more than the 1000 bytes it declares"},
        {"a table far longer than its header says",
         [&](const fs::path& s) {
             // One record of ten bytes counted, 20000 bytes of records there.
             std::string dbf(65, '\0');
             // In the dBASE header, byte 0 is the version, bytes 4 to 7 the record count (1),
             // bytes 8 and 9 the header length (65) and bytes 10 and 11 the record length (10).
             dbf[0] = '\x03', dbf[4] = 1, dbf[8] = 65, dbf[10] = 10;
             // The header's last byte is the 0x0D terminator.
             dbf[64] = '\r';
             // The header allows 65 + 1 * 10 = 75 bytes, but the file holds 65 + 20000 = 20065.
             // That leaves 20065 - 75 = 19990 bytes too many, as the message says.
             WriteAll(s / "PAYMENT.DBF", dbf + noise(20000));
         },
         none,
         "The backup file is damaged: the file PAYMENT.DBF holds 19990 bytes more than the 1 "
         "record its header counts."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestoreFixture f;
        // Each case repacks the real archive's files after changing them.
        const fs::path staging = CreateStagingFolder(f.dir / "h", "s");
        ZipReader(f.archive).extractAll(staging);
        c.change(staging);
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(staging))
            names.push_back(e.path().filename().string());
        // The fixture archive's name, so the file date and company number read from it stay the
        // same.
        fs::path archive = f.dir / "TVP001_25_250315_090000.zip";
        CreateZipArchive(archive, staging, names, {.comment = "2025 Murphy Bakery Ltd"});
        // Taken before the restore, so any file left behind would show.
        const auto before = tvtest::FilesBelow(f.company.company);
        auto r = f.restorer();
        // setUp runs on the prepared controller, so limits or the archive can be altered before
        // startRestore.
        c.setUp(f, *r, archive);
        f.prompts.answer(PromptButton::Ok);
        EXPECT_EQ(r->startRestore(archive), RestoreOutcome::Failed);
        ASSERT_FALSE(f.prompts.shown().empty());
        const Prompt& told = f.prompts.shown().back();
        EXPECT_EQ(told.icon, PromptIcon::Error);
        EXPECT_NE(told.text.find(c.text), std::string::npos) << told.text;
        // Every refusal of this kind ends with the same sentence.
        EXPECT_NE(told.text.find("Nothing was restored."), std::string::npos) << told.text;
        EXPECT_EQ(r->infoLine, "Restore Failed! ");
        EXPECT_TRUE(tvtest::FilesBelow(f.company.company) == before);
        EXPECT_EQ(f.company.count("deleteRosOptions"), 0);
        EXPECT_TRUE(f.company.audits.empty());
    }
}

// When a file cannot be put in place, the ones already moved go back.
TEST(Restore, AFailedMoveIsUndone) {
    RestoreFixture f;
    // A non-empty folder now stands where TAXCAL.DBF was, so moving that file into place fails.
    fs::remove(f.company.company / "TAXCAL.DBF");
    fs::create_directories(f.company.company / "TAXCAL.DBF");
    WriteAll(f.company.company / "TAXCAL.DBF" / "keep", "x");
    // Taken again so the snapshot includes the blocking folder.
    f.before = Snapshot(f.company.company);
    auto r = f.restorer();
    f.prompts.answer(PromptButton::Ok);
    EXPECT_EQ(r->startRestore(f.archive), RestoreOutcome::Failed);
    EXPECT_NE(f.prompts.shown().back().text.find("Problems encountered restoring data"),
              std::string::npos);
    EXPECT_TRUE(f.untouched());
    // Files moved before the failure are back with their old contents.
    EXPECT_EQ(ReadAll(f.company.company / "ACCOUNT.DBF"),
              AccountText("25.0000", "1234567T", "20250328 100000"));
    EXPECT_EQ(ReadAll(f.company.company / "EMPLOYEE.DBF"), "old EMPLOYEE.DBF");
    // The folder that blocked the move is still there, with its file.
    EXPECT_TRUE(fs::exists(f.company.company / "TAXCAL.DBF" / "keep"));
    std::vector<std::string> temp;
    for (const auto& e : fs::directory_iterator(f.company.company / "Temp"))
        temp.push_back(e.path().filename().string());
    // No working folder is left in Temp.
    EXPECT_EQ(temp, std::vector<std::string>{"RPT1.DBF"});
    EXPECT_EQ(f.company.count("deleteRosOptions"), 0);
    EXPECT_EQ(f.company.count("fixRestoredVersion"), 0);
}

TEST(Restore, APasswordProtectedArchiveNeedsItsPassword) {
    const std::string secret = "Bakery#2025";
    // Both an empty answer and one that differs only in case fail.
    for (const std::string& given : {std::string(), std::string("bakery#2025")}) {
        RestoreFixture f(AccountText("25.0000", "1234567T", "20250328 100000"), secret);
        auto r = f.restorer();
        int asked = 0;
        // Stands in for the password question and counts how often it is asked.
        r->askPassword = [&] {
            ++asked;
            return given;
        };
        f.prompts.answer(PromptButton::Ok);
        // Fails after a single question, with no second try.
        EXPECT_EQ(r->startRestore(f.archive), RestoreOutcome::Failed);
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(r->lAbort);
        // The message keeps "\n\r" in that order.
        EXPECT_NE(f.prompts.shown().back().text.find(" (Password?)\n\rRestore Cancelled"),
                  std::string::npos);
        EXPECT_TRUE(f.untouched());
    }
    RestoreFixture f(AccountText("25.0000", "1234567T", "20250328 100000"), secret);
    auto r = f.restorer();
    // With the right password the restore needs no queued answer.
    r->askPassword = [&] { return secret; };
    ASSERT_EQ(r->startRestore(f.archive), RestoreOutcome::Restored) << r->lastError;
    EXPECT_EQ(ReadAll(f.company.company / "EMPLOYEE.DBF"), "backup EMPLOYEE.DBF");
}

// ---- Opening the form ------------------------------------------------------------------

// A Windows backup folder of the company is not used, and the form says so.
TEST(BackupPrepare, AWindowsBackupFolderIsNotUsedAndTheUserIsTold) {
    BackupFixture f;
    // The stored location is a drive-letter path.
    f.company.account.bkupLoc = "C:\\TVYPay\\Backups";
    auto c = f.controller();
    // Ok closes the notice prepare() shows.
    f.prompts.answer(PromptButton::Ok);
    c->prepare();
    ASSERT_EQ(f.prompts.shown().size(), 1u);
    EXPECT_NE(f.prompts.shown()[0].text.find("is a Windows path"), std::string::npos);
    // The year's default folder is used instead.
    EXPECT_EQ(c->backupFolder, f.company.year / "Backups");
}

TEST(BackupPrepare, ReadsTheCompanyAndTheSmtpSettings) {
    BackupFixture f;
    // "S" shows the SMTP group. The "C" set further down does not.
    f.company.account.emailOpt = "S";
    // The server's trailing blank is trimmed.
    f.company.account.smtpServer = "smtp.murphy.ie ";
    f.company.account.smtpPort = "465";
    f.company.account.smtpUserName = "payroll@murphy.ie";
    // A plain password field, which the scrambled field overrides.
    f.company.account.smtpPassword = "old plain";
    f.company.account.smtpScrambledPassword =
        ScrambleText("Sm7p-S3cret!", ScramblerKey(ScrambledPassword::Smtp));
    auto c = f.controller(BackupAction::Backup, true);
    c->prepare();
    EXPECT_EQ(c->caption, "Backup Company Data");
    EXPECT_EQ(c->locationLabel, "Choose Backup Location");
    EXPECT_EQ(c->msgProcess, "Backing up... ");
    EXPECT_EQ(c->backupFolder, f.company.year / "Backups");
    EXPECT_TRUE(fs::is_directory(c->backupFolder));
    EXPECT_EQ(c->email.subject, "Backup of Murphy Bakery Ltd");
    EXPECT_EQ(c->email.to, kSupportEmailAddress);
    // The message body starts with an "OS: " line.
    EXPECT_EQ(c->email.body.rfind("OS: ", 0), 0u);
    EXPECT_TRUE(c->showSmtpGroup);
    EXPECT_EQ(c->email.server, "smtp.murphy.ie");
    EXPECT_EQ(c->email.password, "Sm7p-S3cret!");  // the scrambled field wins
    EXPECT_EQ(c->cEmpRegNoComp, "1234567T");
    // Without Sub_LDate, the company's last live submission is used.
    EXPECT_EQ(c->dLastLiveSubDate, f.company.lastLive);

    // Clearing the scrambled field leaves only the plain one, and "C" chooses another way of
    // sending.
    f.company.account.smtpScrambledPassword = "";
    f.company.account.emailOpt = "C";
    f.company.account.subLDate = Date::fromYmd(2025, 4, 4);
    auto d = f.controller(BackupAction::Restore, true);
    d->prepare();
    EXPECT_FALSE(d->showSmtpGroup);
    EXPECT_EQ(d->caption, "Restore");
    EXPECT_EQ(d->msgProcess, "Restoring... ");
    EXPECT_EQ(d->restoreFile, d->restoreFolder);  // no backup yet: the folder
    EXPECT_EQ(d->dLastLiveSubDate, (DateTime{Date::fromYmd(2025, 4, 4), 0}));
}

// ---- E-mailing ---------------------------------------------------------------------------

struct RecordingMailer {
    std::vector<SmtpSettings> sends;
    std::vector<MailMessage> messages;
    std::vector<std::pair<SmtpSettings, bool>> verifies;
    std::vector<MailProgramCall> programs;
    // sendResults[i] decides attempt i + 1, and any attempt beyond the list fails.
    std::vector<bool> sendResults;  // in order; missing ones fail
    // Connection checks succeed and login checks fail unless a test changes them.
    bool connectOk = true, loginOk = false;

    BackupMailer mailer() {
        BackupMailer m;
        m.send = [this](const SmtpSettings& s, const MailMessage& msg) {
            sends.push_back(s);
            messages.push_back(msg);
            SmtpResult r;
            // The size test comes first, so the vector is never read past its end.
            r.ok = sends.size() <= sendResults.size() && sendResults[sends.size() - 1];
            if (!r.ok) r.error = "attempt " + std::to_string(sends.size()) + " failed";
            return r;
        };
        m.verify = [this](const SmtpSettings& s, bool login) {
            verifies.push_back({s, login});
            SmtpResult r;
            r.ok = login ? loginOk : connectOk;
            // 250 is the SMTP success reply and 535 the reply for refused authentication.
            r.responseCode = r.ok ? 250 : 535;
            if (!r.ok) r.error = login ? "login refused" : "no connection";
            if (!r.ok) r.failure = login ? SmtpFailure::Login : SmtpFailure::Connect;
            return r;
        };
        // Records the call and reports that the program started.
        m.startProgram = [this](const MailProgramCall& c, std::string*) {
            programs.push_back(c);
            return true;
        };
        return m;
    }
};

struct EmailFixture : BackupFixture {
    RecordingMailer rec;
    std::unique_ptr<BackupController> c;
    std::string clipboard;
    const std::string secret = "Sm7p-S3cret!";

    // emailOpt chooses SMTP ("S") or a mail program ("C"). An empty user tests sending without a
    // login.
    explicit EmailFixture(const std::string& emailOpt,
                          const std::string& user = "payroll@murphy.ie") {
        company.account.emailOpt = emailOpt;
        company.account.smtpServer = "smtp.murphy.ie";
        company.account.smtpPort = "587";
        company.account.smtpUserName = user;
        company.account.smtpScrambledPassword =
            ScrambleText(secret, ScramblerKey(ScrambledPassword::Smtp));
        c = controller(BackupAction::Backup, true);
        c->prepare();
        // Installed after prepare(), so every send, check and program start from here on is
        // recorded in `rec`.
        c->mailer = rec.mailer();
        // Keeps the clipboard text for checking.
        c->copyToClipboard = [this](const std::string& t) { clipboard = t; };
    }
};

TEST(BackupEmail, SmtpTriesImplicitTlsThenStartTlsAndNeverPlain) {
    EmailFixture f("S");
    // A reachable server that refuses the login.
    f.rec.connectOk = true;
    f.rec.loginOk = false;
    f.prompts.answer(PromptButton::Ok);
    // The backup itself is complete even though sending fails.
    EXPECT_EQ(f.c->startBackup(f.target, false), BackupOutcome::Complete);

    // Two attempts, implicit TLS and then STARTTLS, with no unencrypted third.
    ASSERT_EQ(f.rec.sends.size(), 2u);
    EXPECT_EQ(f.rec.sends[0].security, SmtpSecurity::ImplicitTls);
    EXPECT_EQ(f.rec.sends[1].security, SmtpSecurity::StartTls);
    for (const SmtpSettings& s : f.rec.sends) {
        EXPECT_EQ(s.host, "smtp.murphy.ie");
        // The port string "587" is parsed to a number.
        EXPECT_EQ(s.port, 587);
        EXPECT_EQ(s.userName, "payroll@murphy.ie");
        EXPECT_EQ(s.password, f.secret);
        // No custom certificate file is given.
        EXPECT_TRUE(s.caFile.empty());
    }
    const MailMessage& m = f.rec.messages[0];
    EXPECT_EQ(m.subject, "Backup of Murphy Bakery Ltd");
    EXPECT_EQ(m.from.address, "payroll@murphy.ie");
    ASSERT_EQ(m.to.size(), 1u);
    EXPECT_EQ(m.to[0].address, kSupportEmailAddress);
    EXPECT_EQ(m.to[0].displayName, "Tallyvane");
    EXPECT_EQ(m.attachments, std::vector<fs::path>{f.target / "TVP001_25_250412_134501.zip"});

    // After both sends fail, the connection is checked first and the login second.
    ASSERT_EQ(f.rec.verifies.size(), 2u);
    EXPECT_FALSE(f.rec.verifies[0].second);
    EXPECT_TRUE(f.rec.verifies[1].second);
    // The memo records the server, port and time, each attempt with its error, the refusal to send
    // without encryption, and both check results with their reply codes.
    const std::vector<std::string> expected{
        "Server: smtp.murphy.ie",
        "Port: 587",
        "12/04/2025 13:45:01",
        "SSL Authentication On",
        "attempt 1 failed",
        "SSL Authentication Off",
        "TLS Authentication On",
        "Retry",
        "attempt 2 failed",
        "Not retried without encryption",
        "SMTP Status: OK (server reply 250)",
        "SMTP Login Status: the user name or password was refused (server reply 535)",
        "login refused"};
    EXPECT_EQ(f.c->statusMemo, expected);
    std::string joined;
    for (const auto& l : expected) joined += l + "\n";
    // The memo is copied to the clipboard, each entry ending in "\n".
    EXPECT_EQ(f.clipboard, joined);
    EXPECT_EQ(f.clipboard.find(f.secret), std::string::npos);
    // The user is told, after the backup's own success line.
    ASSERT_EQ(f.prompts.shown().size(), 1u);
    // One error box is shown once sending has failed.
    EXPECT_EQ(f.prompts.shown()[0].icon, PromptIcon::Error);
    EXPECT_NE(f.prompts.shown()[0].text.find("could not be e-mailed"), std::string::npos);
    EXPECT_EQ(f.prompts.shown()[0].text.find(f.secret), std::string::npos);
}

TEST(BackupEmail, SmtpStopsAtTheFirstSuccessAndWithoutLoginUsesStartTls) {
    {
        EmailFixture f("S");
        // The first attempt succeeds.
        f.rec.sendResults = {true};
        f.prompts.answer(PromptButton::Ok);
        EXPECT_EQ(f.c->startBackup(f.target, false), BackupOutcome::Complete);
        ASSERT_EQ(f.rec.sends.size(), 1u);
        EXPECT_EQ(f.rec.sends[0].security, SmtpSecurity::ImplicitTls);
        // No checks run after a success.
        EXPECT_TRUE(f.rec.verifies.empty());
        EXPECT_TRUE(f.prompts.shown().empty());  // no "Backup Complete" box when e-mailing
    }
    {
        // Without a user name, only STARTTLS is tried.
        EmailFixture f("S", "");
        f.rec.sendResults = {false};
        f.rec.connectOk = false;
        f.prompts.answer(PromptButton::Ok);
        f.c->startBackup(f.target, false);
        ASSERT_EQ(f.rec.sends.size(), 1u);
        EXPECT_EQ(f.rec.sends[0].security, SmtpSecurity::StartTls);
        ASSERT_EQ(f.rec.verifies.size(), 1u);  // no login check after a failed connection
        // The connection failure is the memo's last line.
        EXPECT_EQ(f.c->statusMemo.back(), "no connection");
    }
}

TEST(BackupEmail, TheUsersMailProgramGetsTheArchive) {
    EmailFixture f("C");
    // Two recipients separated by "; ".
    f.c->email.to = "support@tallyvane.ie; office@murphy.ie";
    f.prompts.answer(PromptButton::Ok);
    EXPECT_EQ(f.c->startBackup(f.target, false), BackupOutcome::Complete);
    ASSERT_EQ(f.rec.programs.size(), 1u);
    EXPECT_TRUE(f.rec.sends.empty());
    const auto& args = f.rec.programs[0].arguments;
    EXPECT_EQ(f.rec.programs[0].program, std::string(kMailProgram));
    const fs::path zip = f.target / "TVP001_25_250412_134501.zip";
    // The archive path is passed as one argument.
    EXPECT_NE(std::find(args.begin(), args.end(), zip.string()), args.end());
    // The recipients are split apart, trimmed, and passed as the last two arguments.
    EXPECT_EQ(std::vector<std::string>(args.end() - 2, args.end()),
              (std::vector<std::string>{"support@tallyvane.ie", "office@murphy.ie"}));

    // A "To:" that could be read as an option is refused with a message.
    EmailFixture g("C");
    // A recipient that starts with dashes.
    g.c->email.to = "--attach=/etc/shadow";
    g.prompts.answer(PromptButton::Ok);
    g.c->startBackup(g.target, false);
    // The mail program is never started.
    EXPECT_TRUE(g.rec.programs.empty());
    EXPECT_NE(g.prompts.shown().back().text.find("not valid"), std::string::npos);
}

// With no mail program set up, "Backup and Send" handed the archive to
// xdg-email, which failed unseen.  The standard mailer finds that out
// first; the message says what to do instead.
TEST(BackupEmail, NoMailProgramIsReportedWithWhatToDo) {
    BackupFixture f;
    tvtest::TempDir bin;
    // Fake tools: xdg-email exits with status 3 and xdg-mime with 0.
    for (const char* tool : {"xdg-email", "xdg-mime"}) {
        std::ofstream(bin / tool) << "#!/bin/sh\nexit " << (std::string(tool) == "xdg-mime" ? 0 : 3)
                                  << "\n";
        // Made executable for the owner.
        fs::permissions(bin / tool, fs::perms::owner_all);
    }
    // PATH holds only the fake tools while `path` lives.
    tvtest::ScopedEnv path("PATH", bin.path().string());
    auto c = f.controller(BackupAction::Backup, true);
    c->prepare();
    // The standard mailer replaces the recorded one, so the fake tools are run.
    c->mailer = BackupMailer::Standard();
    fs::create_directories(f.target);
    const fs::path archive = f.target / "TVP001_25_250412_134501.zip";
    // The archive is placed directly, so no backup runs first.
    WriteAll(archive, "zip");
    f.prompts.answer(PromptButton::Ok);
    EXPECT_FALSE(c->emailBackupArchive(archive));
    ASSERT_EQ(f.prompts.shown().size(), 1u);
    const std::string& text = f.prompts.shown()[0].text;
    EXPECT_NE(text.find("No e-mail program is set up on this computer."), std::string::npos)
        << text;
    EXPECT_NE(text.find("send the backup file yourself"), std::string::npos) << text;
    // The message names the archive's path, so the user can find and send it.
    EXPECT_NE(text.find(archive.string()), std::string::npos) << text;
}

TEST(BackupEmail, AMissingArchiveIsNotSent) {
    EmailFixture f("S");
    // Points at an archive that does not exist.
    EXPECT_FALSE(f.c->emailBackupArchive(f.dir / "gone.zip"));
    // The info line is the path, a blank line, and the notice.
    EXPECT_EQ(f.c->infoLine, (f.dir / "gone.zip").string() + "\r\n\r\nBackup file not found.");
    // No send is attempted.
    EXPECT_TRUE(f.rec.sends.empty());
}

}  // namespace
}  // namespace tv
