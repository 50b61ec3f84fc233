#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "common/test_support.h"

namespace fs = std::filesystem;

namespace {

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

using tvtest::ReadBytes;

// A file as the Windows program leaves it, with a few things a hand edit adds.
const std::string kWindowsFile =
    "; written by hand\r\n"
    "[ROS]\r\n"
    "PITData=1\r\n"
    "  ShowOptions = 1  \r\n"
    "\r\n"
    "[Data]\r\n"
    "Null2=1\r\n"
    "\r\n"
    "[Custom]\r\n"
    "Colour=Blue\r\n";

}  // namespace

TEST(IniFile, ReadsCaseInsensitivelyWithCrlfOrLf) {
    tvtest::TempDir dir;
    for (const std::string eol : {"\r\n", "\n"}) {
        SCOPED_TRACE(eol == "\n" ? "LF" : "CRLF");
        const auto path = dir / "a.ini";
        WriteBytes(path, "Orphan=1" + eol + "[ros]" + eol + "PITData=1" + eol +
                             " ShowOptions = 7 " + eol + "; Comment=9" + eol + "[Data]" + eol +
                             "Null2=0" + eol + "[ROS]" + eol + "PITData=5" + eol + "Extra=2");
        const tv::IniFile ini(path);
        EXPECT_EQ(ini.readInteger("ROS", "pitdata"), 1);  // the first of two sections counts
        EXPECT_EQ(ini.readInteger("Ros", "SHOWOPTIONS"), 7);
        EXPECT_EQ(ini.readString("ros", "ShowOptions"), "7");
        EXPECT_FALSE(ini.hasKey("ROS", "Comment"));
        EXPECT_FALSE(ini.hasKey("ROS", "Orphan"));  // lines before any section belong to none
        EXPECT_EQ(ini.readInteger("ROS", "Missing", -3), -3);
        EXPECT_EQ(ini.readInteger("Nope", "PITData"), 0);
        EXPECT_EQ(ini.readString("Data", "Missing", "dflt"), "dflt");
        EXPECT_TRUE(ini.hasSection("DATA"));
        EXPECT_EQ(ini.sectionNames(), (std::vector<std::string>{"ros", "Data", "ROS"}));
        EXPECT_EQ(ini.keyNames("ROS"), (std::vector<std::string>{"PITData", "ShowOptions"}));
    }
}

TEST(IniFile, ReadIntegerFallsBackToDefaultOnBadNumbers) {
    tvtest::TempDir dir;
    const auto path = dir / "n.ini";
    WriteBytes(path,
               "[N]\nplain=12\nneg=-7\nplus=+3\nspaced=  42  \nword=abc\nempty=\ntail=12abc\n"
               "huge=99999999999\nmax=2147483647\nmin=-2147483648\nover=2147483648\nsign=-\n"
               "decimal=1.5\nhex=0x10\n");
    const tv::IniFile ini(path);
    struct Case {
        const char* key;
        int expected;
    };
    const Case cases[] = {
        {"plain", 12}, {"neg", -7},  {"plus", 3},     {"spaced", 42},      {"word", 99},
        {"empty", 99}, {"tail", 99}, {"huge", 99},    {"max", 2147483647}, {"min", -2147483647 - 1},
        {"over", 99},  {"sign", 99}, {"decimal", 99}, {"hex", 99},         {"missing", 99}};
    for (const auto& c : cases) EXPECT_EQ(ini.readInteger("n", c.key, 99), c.expected) << c.key;
}

TEST(IniFile, RewriteKeepsEverythingItDidNotChange) {
    tvtest::TempDir dir;
    const auto path = dir / "OptSettings.ini";
    WriteBytes(path, kWindowsFile);

    tv::IniFile ini(path);
    ini.writeInteger("ros", "pitdata", 0);                    // existing key, other case
    ini.writeInteger("Data", "ZeroCheck", 1);                 // new key in an existing section
    ini.writeString("PDF", "PdfFolder", "/home/pay/Output");  // new section
    ini.save();

    EXPECT_EQ(ReadBytes(path),
              "; written by hand\r\n"
              "[ROS]\r\n"
              "PITData=0\r\n"
              "  ShowOptions = 1  \r\n"
              "\r\n"
              "[Data]\r\n"
              "Null2=1\r\n"
              "ZeroCheck=1\r\n"
              "\r\n"
              "[Custom]\r\n"
              "Colour=Blue\r\n"
              "[PDF]\r\n"
              "PdfFolder=/home/pay/Output\r\n");
    const tv::IniFile again(path);
    EXPECT_EQ(again.readInteger("ROS", "PITData", 9), 0);
    EXPECT_EQ(again.readString("PDF", "PdfFolder"), "/home/pay/Output");
}

TEST(IniFile, LfFileStaysLfAndNewFileUsesCrlf) {
    tvtest::TempDir dir;
    const auto lf = dir / "lf.ini";
    WriteBytes(lf, "[A]\nx=1\n");
    tv::IniFile a(lf);
    a.writeInteger("A", "y", 2);
    a.save();
    EXPECT_EQ(ReadBytes(lf), "[A]\nx=1\ny=2\n");

    const auto fresh = dir / "new.ini";
    tv::IniFile b(fresh);
    EXPECT_FALSE(b.hasSection("A"));
    EXPECT_EQ(b.readInteger("A", "x"), 0);
    b.writeInteger("A", "x", 5);
    EXPECT_FALSE(fs::exists(fresh));  // nothing touches the disk before save()
    b.save();
    EXPECT_EQ(ReadBytes(fresh), "[A]\r\nx=5\r\n");
}

TEST(IniFile, DeleteKeyAndSection) {
    tvtest::TempDir dir;
    const auto path = dir / "d.ini";
    WriteBytes(path, kWindowsFile);
    tv::IniFile ini(path);
    EXPECT_TRUE(ini.deleteKey("ros", "SHOWOPTIONS"));
    EXPECT_FALSE(ini.deleteKey("ROS", "ShowOptions"));
    EXPECT_FALSE(ini.deleteKey("Nope", "x"));
    EXPECT_TRUE(ini.eraseSection("data"));
    EXPECT_FALSE(ini.eraseSection("Data"));
    ini.save();
    EXPECT_EQ(ReadBytes(path),
              "; written by hand\r\n[ROS]\r\nPITData=1\r\n\r\n[Custom]\r\nColour=Blue\r\n");
}

TEST(IniFile, RefusesTextThatWouldChangeTheFileStructure) {
    tvtest::TempDir dir;
    const auto path = dir / "s.ini";
    WriteBytes(path, kWindowsFile);
    tv::IniFile ini(path);
    EXPECT_THROW(ini.writeString("PDF", "PdfFile", "a.pdf\r\n[ROS]\r\nPITData=0"),
                 std::invalid_argument);
    EXPECT_THROW(ini.writeString("PDF", "PdfFile", "a\nb"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("PDF", "Pdf=File", "x"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("PDF]x", "PdfFile", "x"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("", "PdfFile", "x"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("PDF", "  ", "x"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("PDF", "[ROS]", "x"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("PDF", ";x", "x"), std::invalid_argument);
    EXPECT_FALSE(ini.hasSection("PDF"));
    ini.save();
    EXPECT_EQ(ReadBytes(path), kWindowsFile);
}

TEST(IniFile, SaveIsAtomicAndReportsFailure) {
    tvtest::TempDir dir;
    const auto path = dir / "OptSettings.ini";
    WriteBytes(path, kWindowsFile);
    ::chmod(path.c_str(), 0640);

    tv::IniFile ini(path);
    ini.writeInteger("Data", "ZeroCheck", 1);
    ini.save();
    // Only the file itself is left: no temporary beside it.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"OptSettings.ini"});
    // The replaced file keeps its permissions.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    tv::IniFile nowhere(dir / "missing-folder" / "OptSettings.ini");
    nowhere.writeInteger("Data", "ZeroCheck", 1);
    try {
        nowhere.save();
        ADD_FAILURE() << "save into a missing folder succeeded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("missing-folder"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(dir / "missing-folder"));

    // A folder where the file should be cannot be read as one.
    fs::create_directory(dir / "folder.ini");
    EXPECT_THROW(tv::IniFile(dir / "folder.ini"), std::runtime_error);
}

TEST(IniFile, CodePagesRoundTrip) {
    tvtest::TempDir dir;
    // A Windows-1252 file (not valid UTF-8) reads as UTF-8 and is written
    // back in its own code page.
    const auto ansi = dir / "ansi.ini";
    WriteBytes(ansi, "[PDF]\r\nPdfFolder=C:\\Se\xE1n\r\n");
    tv::IniFile a(ansi);
    EXPECT_EQ(a.readString("PDF", "PdfFolder"), "C:\\Se\xC3\xA1n");
    a.writeString("PDF", "PdfFile", "\xE2\x82\xAC.pdf");  // the euro sign exists in Windows-1252
    a.save();
    EXPECT_EQ(ReadBytes(ansi), "[PDF]\r\nPdfFolder=C:\\Se\xE1n\r\nPdfFile=\x80.pdf\r\n");

    // A text the code page cannot hold is not lost: the file becomes UTF-8.
    a.writeString("PDF", "PdfFile",
                  "\xC5\x81"
                  "od\xC5\xBA.pdf");  // Łódź
    a.save();
    EXPECT_EQ(tv::IniFile(ansi).readString("PDF", "PdfFile"),
              "\xC5\x81"
              "od\xC5\xBA.pdf");
    EXPECT_EQ(tv::IniFile(ansi).readString("PDF", "PdfFolder"), "C:\\Se\xC3\xA1n");

    // UTF-8 with a byte-order mark keeps the mark.
    const auto bom = dir / "bom.ini";
    WriteBytes(bom, "\xEF\xBB\xBF[A]\nname=Se\xC3\xA1n\n");
    tv::IniFile b(bom);
    EXPECT_EQ(b.readString("a", "NAME"), "Se\xC3\xA1n");
    b.writeInteger("A", "n", 1);
    b.save();
    EXPECT_EQ(ReadBytes(bom), "\xEF\xBB\xBF[A]\nname=Se\xC3\xA1n\nn=1\n");
}
