#include "platform/file_names.h"

#include <gtest/gtest.h>

#include <fstream>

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
