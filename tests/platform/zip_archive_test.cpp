// Zip archives: what we write must be read by independent readers (Info-ZIP
// unzip for plain archives and the comment, 7-Zip for AES-256), what other
// writers made must be read here, and extraction must never write outside
// its staging folder.
#include "platform/zip_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/test_support.h"

namespace fs = std::filesystem;

namespace tv {
namespace {

// Exit code stays -1 when the tool could not be started or did not exit normally, so a check of
// exit code 0 fails in both cases; output holds stdout and stderr together.
struct RunResult {
    int exitCode = -1;
    std::string output;
};

// Waits up to 10 s for the program to start and up to 60 s for it to finish. A program that does
// not start returns the default result: -1 and empty output.
RunResult RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    // Merged channels put the tool's error text into the output, which the assertions print when
    // they fail.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    RunResult r;
    if (!p.waitForStarted(10000)) return r;
    p.waitForFinished(60000);
    // After a crash exitCode() has no meaning, so -1 stands in for every abnormal end.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = p.readAll().toStdString();
    return r;
}

// Turns a path into the QString form that QProcess arguments need.
QString Q(const fs::path& p) {
    return QString::fromStdString(p.string());
}

using tvtest::ReadBytes;

// A small company-like folder: a few table files, one larger than a
// deflate block, with binary content.
std::vector<std::string> MakeFiles(const fs::path& folder) {
    // Creates the folder first so that WriteBytes has somewhere to write.
    fs::create_directories(folder);
    std::string big;
    // Byte i is (i * 7919) % 251, giving non-text bytes; for example i = 1 gives 7919 - 31 * 251 =
    // 138.
    for (int i = 0; i < 200000; ++i) big.push_back(static_cast<char>((i * 7919) % 251));
    // The four leading bytes are given an explicit length of 4 so they are kept exactly as
    // written, even if one of them were zero.
    tvtest::WriteBytes(folder / "ACCOUNT.DBF",
                       std::string("\x03\x7d\x01\x01", 4) + std::string(300, ' ') + "Murphy");
    tvtest::WriteBytes(folder / "EMPLOYEE.DBF", big);
    // The password test searches the encrypted archive for "memo text" to show that the plain data
    // is not stored there.
    tvtest::WriteBytes(folder / "EMPLOYEE.FPT", std::string(512, '\0') + "memo text");
    // The names are returned in creation order; the tests compare this order with unzip's listing
    // and with what extractAll returns.
    return {"ACCOUNT.DBF", "EMPLOYEE.DBF", "EMPLOYEE.FPT"};
}

TEST(ZipArchive, PlainArchiveIsReadByUnzipWithItsComment) {
    tvtest::TempDir dir;
    const auto names = MakeFiles(dir / "co");
    const fs::path zipPath = dir / "TVP001_25_250412_134501.zip";
    CreateZipArchive(zipPath, dir / "co", names, {.comment = "2025 Murphy's Bakery Ltd"});

    // "unzip -t" checks the CRC of every entry; "-z" prints only the archive comment; "-Z1" lists
    // the names one per line.
    const RunResult test = RunTool("unzip", {"-t", Q(zipPath)});
    EXPECT_EQ(test.exitCode, 0) << test.output;
    EXPECT_NE(test.output.find("No errors detected"), std::string::npos) << test.output;

    const RunResult comment = RunTool("unzip", {"-z", Q(zipPath)});
    EXPECT_NE(comment.output.find("2025 Murphy's Bakery Ltd"), std::string::npos) << comment.output;

    const RunResult list = RunTool("unzip", {"-Z1", Q(zipPath)});
    // The archive keeps the order of the names given to CreateZipArchive.
    EXPECT_EQ(list.output, "ACCOUNT.DBF\nEMPLOYEE.DBF\nEMPLOYEE.FPT\n");

    // Our own reader and unzip agree on the content.
    ZipReader reader(zipPath);
    EXPECT_EQ(reader.comment(), "2025 Murphy's Bakery Ltd");
    EXPECT_FALSE(reader.needsPassword());
    // An archive without encryption accepts the empty password.
    EXPECT_TRUE(reader.checkPassword(""));
    ASSERT_EQ(reader.entries().size(), 3u);
    // Entry 1 is the 200000-byte EMPLOYEE.DBF, so this checks that size reports the uncompressed
    // length.
    EXPECT_EQ(reader.entries()[1].size, fs::file_size(dir / "co" / "EMPLOYEE.DBF"));

    fs::create_directories(dir / "byunzip");
    // Extracting with unzip gives a second, independent copy, which is compared with the source
    // files below.
    ASSERT_EQ(RunTool("unzip", {"-q", Q(zipPath), "-d", Q(dir / "byunzip")}).exitCode, 0);
    const fs::path staging = CreateStagingFolder(dir / "co" / "Temp", "Restore_");
    // extractAll returns the names it wrote, in archive order.
    EXPECT_EQ(reader.extractAll(staging), names);
    for (const auto& n : names) {
        EXPECT_EQ(ReadBytes(staging / n), ReadBytes(dir / "co" / n)) << n;
        EXPECT_EQ(ReadBytes(dir / "byunzip" / n), ReadBytes(dir / "co" / n)) << n;
    }
}

TEST(ZipArchive, PasswordEncryptsWithAes256AndIsNeededToRead) {
    tvtest::TempDir dir;
    const auto names = MakeFiles(dir / "co");
    const fs::path zipPath = dir / "secret.zip";
    const std::string password = "Corr3ct horse!";
    CreateZipArchive(zipPath, dir / "co", names, {.password = password, .comment = "2025 Murphy"});

    // 7-Zip reads it with the password only, and reports AES-256.
    const RunResult good =
        RunTool("7zz", {"t", "-p" + QString::fromStdString(password), Q(zipPath)});
    EXPECT_EQ(good.exitCode, 0) << good.output;
    EXPECT_NE(good.output.find("Everything is Ok"), std::string::npos) << good.output;
    // A wrong password must make the archive test fail.
    EXPECT_NE(RunTool("7zz", {"t", "-pwrong", Q(zipPath)}).exitCode, 0);
    const RunResult tech =
        RunTool("7zz", {"l", "-slt", "-p" + QString::fromStdString(password), Q(zipPath)});
    EXPECT_NE(tech.output.find("AES-256"), std::string::npos) << tech.output;
    EXPECT_NE(tech.output.find("Encrypted = +"), std::string::npos) << tech.output;
    // The comment stays readable without the password.
    EXPECT_NE(RunTool("unzip", {"-z", Q(zipPath)}).output.find("2025 Murphy"), std::string::npos);
    // Neither the password nor the plain data is in the file.
    const std::string bytes = ReadBytes(zipPath);
    // The raw archive bytes are searched directly, so a password or memo text stored in clear
    // would be found.
    EXPECT_EQ(bytes.find(password), std::string::npos);
    EXPECT_EQ(bytes.find("memo text"), std::string::npos);

    ZipReader reader(zipPath);
    EXPECT_TRUE(reader.needsPassword());
    EXPECT_TRUE(reader.checkPassword(password));
    // A password that differs only in the case of one letter is rejected, so the check is
    // case-sensitive.
    EXPECT_FALSE(reader.checkPassword("corr3ct horse!"));
    EXPECT_FALSE(reader.checkPassword(""));

    struct Case {
        std::string password;
        ZipErrorKind kind;
    };
    // An empty password must give NeedPassword and a wrong one WrongPassword. The error text must
    // never contain the real password, and each case uses its own new staging folder.
    for (const Case& c :
         {Case{"", ZipErrorKind::NeedPassword}, Case{"wrong", ZipErrorKind::WrongPassword}}) {
        const fs::path staging = CreateStagingFolder(dir.path(), "x");
        try {
            reader.extractAll(staging, c.password);
            ADD_FAILURE() << "extracted with password '" << c.password << "'";
        } catch (const ZipError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
            EXPECT_EQ(std::string(e.what()).find(password), std::string::npos);
        }
        EXPECT_TRUE(fs::is_empty(staging)) << "a failed extraction leaves nothing behind";
    }
    const fs::path staging = CreateStagingFolder(dir.path(), "ok");
    // The same reader that refused the two bad passwords still extracts everything with the right
    // one.
    reader.extractAll(staging, password);
    for (const auto& n : names) EXPECT_EQ(ReadBytes(staging / n), ReadBytes(dir / "co" / n)) << n;
}

// Archives made by another writer: an older Windows program wrote its
// comment in Windows-1252; Python's zipfile stands in for it.
TEST(ZipArchive, ReadsAnArchiveOfAnotherWriterAndItsWindowsComment) {
    tvtest::TempDir dir;
    const fs::path zipPath = dir / "old.zip";
    // Python writes the comment as the raw bytes E9 and 80, which are Windows-1252 characters and
    // not valid UTF-8.
    const RunResult made =
        RunTool("/usr/bin/python3", {"-c",
                                     "import zipfile,sys\n"
                                     "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
                                     "z.writestr('Account.dbf',b'x'*1000)\n"
                                     "z.writestr('PRSLines.CDX',b'')\n"
                                     "z.comment=b'2025 Caf\\xe9 \\x80 Ltd'\n"
                                     "z.close()\n",
                                     Q(zipPath)});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    ZipReader reader(zipPath);
    // The expected comment is the Windows-1252 comment turned into UTF-8: E9 becomes é (C3 A9) and
    // 80 becomes the euro sign (E2 82 AC).
    EXPECT_EQ(reader.comment(), "2025 Caf\xC3\xA9 \xE2\x82\xAC Ltd");
    const fs::path staging = CreateStagingFolder(dir.path(), "s");
    EXPECT_EQ(reader.extractAll(staging),
              (std::vector<std::string>{"Account.dbf", "PRSLines.CDX"}));
    EXPECT_EQ(ReadBytes(staging / "Account.dbf"), std::string(1000, 'x'));
    // An entry of zero bytes still becomes a file, with size 0.
    EXPECT_EQ(fs::file_size(staging / "PRSLines.CDX"), 0u);
}

// Builds a hostile archive with libzip directly.
struct HostileEntry {
    std::string name;
    bool link = false;
};
// A failed ASSERT here returns only from this helper, so the calling test goes on running.
void MakeHostileArchive(const fs::path& zipPath, const std::vector<HostileEntry>& entries) {
    int err = 0;
    zip_t* za = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    // Static storage keeps the buffer alive until zip_close reads it, since zip_source_buffer is
    // told not to free it (last argument 0). sizeof payload - 1 leaves out the terminating zero.
    static const char payload[] = "payload";
    for (const HostileEntry& e : entries) {
        zip_source_t* src = zip_source_buffer(za, payload, sizeof payload - 1, 0);
        // ZIP_FL_ENC_RAW stores the name bytes exactly as given, so backslashes, drive letters and
        // newlines reach the archive unchanged.
        const zip_int64_t idx = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_RAW);
        ASSERT_GE(idx, 0) << e.name;
        if (e.link)
            zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(idx), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    // zip_close is the call that writes the archive to disk, so its result must be checked.
    ASSERT_EQ(zip_close(za), 0);
}

TEST(ZipArchive, ExtractionRefusesUnsafeEntriesAndWritesNothing) {
    struct Case {
        const char* what;
        std::vector<HostileEntry> entries;
    };
    // Some cases put a harmless entry before the bad one, so extractAll must check every entry
    // before it writes any file; the staging folder has to stay empty in every case.
    const Case cases[] = {
        {"parent folder", {{"ACCOUNT.DBF"}, {"../evil.dbf"}}},
        {"absolute path", {{"/tmp/evil.dbf"}}},
        {"sub-folder", {{"ACCOUNT.DBF"}, {"Temp/evil.dbf"}}},
        {"folder entry", {{"ROSTEST/"}}},
        {"drive letter", {{"C:evil.dbf"}}},
        {"backslash", {{"..\\evil.dbf"}}},
        {"dot-dot alone", {{".."}}},
        {"link", {{"ACCOUNT.DBF", true}}},
        {"same name twice ignoring case", {{"ACCOUNT.DBF"}, {"account.dbf"}}},
        {"control character", {{"A\nB.DBF"}}},
    };
    for (const Case& c : cases) {
        tvtest::TempDir dir;
        const fs::path zipPath = dir / "hostile.zip";
        MakeHostileArchive(zipPath, c.entries);
        ZipReader reader(zipPath);
        const fs::path staging = CreateStagingFolder(dir / "co" / "Temp", "Restore_");
        try {
            reader.extractAll(staging);
            ADD_FAILURE() << c.what << ": extracted";
        } catch (const ZipError& e) {
            EXPECT_EQ(e.kind(), ZipErrorKind::UnsafeEntry) << c.what << ": " << e.what();
        }
        EXPECT_TRUE(fs::is_empty(staging)) << c.what;
        // The folders above the staging folder are checked too, so a path that escaped it would be
        // caught.
        EXPECT_FALSE(fs::exists(dir / "co" / "evil.dbf")) << c.what;
        EXPECT_FALSE(fs::exists(dir / "evil.dbf")) << c.what;
    }
}

// The target must already exist, be empty and not be a symbolic link.
TEST(ZipArchive, ExtractionNeedsAnEmptyExistingFolder) {
    tvtest::TempDir dir;
    const auto names = MakeFiles(dir / "co");
    CreateZipArchive(dir / "a.zip", dir / "co", names);
    ZipReader reader(dir / "a.zip");
    EXPECT_THROW(reader.extractAll(dir / "missing"), ZipError);
    // The company folder itself is never a target: it is not empty.
    EXPECT_THROW(reader.extractAll(dir / "co"), ZipError);
    fs::create_directories(dir / "real");
    fs::create_symlink(dir / "real", dir / "link");
    EXPECT_THROW(reader.extractAll(dir / "link"), ZipError);
    // Nothing may be written through the link into the folder it points to.
    EXPECT_TRUE(fs::is_empty(dir / "real"));
}

TEST(ZipArchive, CreationFailuresLeaveNoArchive) {
    tvtest::TempDir dir;
    const auto names = MakeFiles(dir / "co");
    struct Case {
        const char* what;
        std::vector<std::string> names;
        ZipErrorKind kind;
    };
    const Case cases[] = {
        {"missing file", {"ACCOUNT.DBF", "NOSUCH.DBF"}, ZipErrorKind::Io},
        {"parent folder", {"../x.dbf"}, ZipErrorKind::UnsafeEntry},
        {"absolute", {"/etc/passwd"}, ZipErrorKind::UnsafeEntry},
    };
    // Every case writes to the same out.zip, so a file left behind by one case would also fail the
    // existence check of the next.
    for (const Case& c : cases) {
        try {
            CreateZipArchive(dir / "out.zip", dir / "co", c.names);
            ADD_FAILURE() << c.what;
        } catch (const ZipError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.what << ": " << e.what();
        }
        EXPECT_FALSE(fs::exists(dir / "out.zip")) << c.what;
    }
    // A link in the folder is not followed into the archive.
    fs::create_symlink("/etc/hostname", dir / "co" / "LINK.DBF");
    // LINK.DBF is a symbolic link, and archiving it must fail rather than store the target's
    // contents.
    EXPECT_THROW(CreateZipArchive(dir / "out.zip", dir / "co", {"LINK.DBF"}), ZipError);
}

TEST(ZipArchive, AnEmptyArchiveIsStillAValidFile) {
    tvtest::TempDir dir;
    fs::create_directories(dir / "co");
    // With no entries, the file still carries the comment, and unzip must be able to read it.
    CreateZipArchive(dir / "empty.zip", dir / "co", {}, {.comment = "2025 Empty"});
    const RunResult comment = RunTool("unzip", {"-z", Q(dir / "empty.zip")});
    EXPECT_NE(comment.output.find("2025 Empty"), std::string::npos) << comment.output;
    ZipReader reader(dir / "empty.zip");
    EXPECT_TRUE(reader.entries().empty());
    EXPECT_EQ(reader.comment(), "2025 Empty");
}

TEST(ZipArchive, NotAnArchiveIsAFormatError) {
    tvtest::TempDir dir;
    tvtest::WriteBytes(dir / "notes.zip", "these are not the files you are looking for");
    try {
        ZipReader reader(dir / "notes.zip");
        ADD_FAILURE();
    } catch (const ZipError& e) {
        // Any file that is not an archive is reported as Format when it is opened, before any
        // entry is read.
        EXPECT_EQ(e.kind(), ZipErrorKind::Format);
    }
    // A missing file also fails when the reader is constructed; only the error type is checked
    // here, not its kind.
    EXPECT_THROW(ZipReader(dir / "missing.zip"), ZipError);
}

}  // namespace
}  // namespace tv
