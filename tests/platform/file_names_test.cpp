#include "platform/file_names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>

#include "common/test_support.h"

TEST(FileNames, MatchIgnoringAsciiCase) {
    EXPECT_TRUE(tv::SameNameIgnoringCase("Account.dbf", "ACCOUNT.DBF"));
    EXPECT_FALSE(tv::SameNameIgnoringCase("ACCOUNT.DBF", "ACCOUNT.DB"));
    EXPECT_FALSE(tv::SameNameIgnoringCase("Áccount", "áccount"));  // ASCII only

    tvtest::TempDir dir;
    std::ofstream(dir / "Account.dbf") << "x";
    std::filesystem::create_directory(dir / "TEMP");
    EXPECT_EQ(tv::FindFileIgnoringCase(dir.path(), "ACCOUNT.DBF"), dir / "Account.dbf");
    EXPECT_FALSE(
        tv::FindFileIgnoringCase(dir.path(), "temp").has_value());  // folders are not files
    EXPECT_EQ(tv::FileIgnoringCase(dir.path(), "OptSettings.ini"), dir / "OptSettings.ini");
}

TEST(FileNames, PathParts) {
    struct {
        const char* path;
        const char* folder;
        const char* base;
    } cases[] = {
        {"C:\\Data\\Report.txt", "C:\\Data\\", "Report"},
        {"/home/u/2025/001/Report.final.txt", "/home/u/2025/001/", "Report.final"},
        {"/home/u/noext", "/home/u/", "noext"},
        {"Report.txt", "", ""},
        {"/a.dir/file", "/a.dir/", "file"},
        {"/srv/Seán/Cáin.pdf", "/srv/Seán/", "Cáin"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tv::FilePathPart(c.path), c.folder) << c.path;
        EXPECT_EQ(tv::FileBaseName(c.path), c.base) << c.path;
    }
    EXPECT_EQ(tv::LastCharPos('.', "a.b.c"), 4);
    EXPECT_EQ(tv::LastCharPos('x', "a.b.c"), 0);
}

// Every file named after something typed drops what a file name cannot
// hold and what nobody sees: a search for the name as the clerk sees it
// finds the file, and no name becomes a path.
TEST(FileNames, AFileIsNamedAsItsTextIsSeen) {
    const std::pair<const char*, const char*> cases[] = {
        {"Ó Súille\u00ADabháin", "Ó Súilleabháin"},  // soft hyphen
        {"Mac\u200BGiolla\u2060", "MacGiolla"},      // zero-width space, word joiner
        {"\uFEFFHarbour Foods Ltd ", "Harbour Foods Ltd"},
        {"Tráth\u200E na Bliana\u202E", "Tráth na Bliana"},  // direction marks
        {"P30 / Monthly\\Jan", "P30  MonthlyJan"},
        {"Line\tbreak\r\n\x7F", "Linebreak"},
        {"Mary\u00A0Ann – O’Dea", "Mary\u00A0Ann – O’Dea"},  // seen characters stay
        {" .. ", ""},
        {"\u00AD.\u200B", ""},
    };
    for (const auto& [typed, named] : cases) EXPECT_EQ(tv::FileNameSafe(typed), named) << typed;
}
