// How a database finds a table by name: any case of the name reaches the
// one file and the one open table, and what it remembered of a name
// follows tables created, dropped and closed through it, a change of
// folder, and files that other programs remove, rename or replace.
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "xbase_test_util.h"

using namespace tv::xbase;

namespace {

namespace fs = std::filesystem;

class TableLookupTest : public ::testing::Test {
protected:
    void SetUp() override { db = std::make_unique<Database>(dir.path()); }

    // A table of one character field, made by a database other than `db`
    // (another program, as far as `db` can tell).
    void makeElsewhere(const fs::path& folder, const std::string& name, const std::string& field) {
        Database other(folder);
        other.createTable(name, {{field, 'C', 10, 0}});
    }

    tvtest::TempDir dir;
    std::unique_ptr<Database> db;
};

TEST_F(TableLookupTest, NamesInAnyCaseReachOneTableInTheFilesOwnCase) {
    makeElsewhere(dir.path(), "ACCT", "CONAME");
    fs::rename(dir / "ACCT.DBF", dir / "Acct.dbf");

    auto table = db->openTable("acct");
    EXPECT_EQ(table->path(), dir / "Acct.dbf");
    for (const char* name : {"ACCT", "Acct", "aCcT", "acct.dbf", "ACCT.DBF"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(db->tableExists(name));
        EXPECT_EQ(db->tablePath(name), dir / "Acct.dbf");
        EXPECT_EQ(db->cursor(name).tablePtr(), table);
    }

    // Closing under another spelling closes the same table; the next
    // cursor opens it again.
    db->closeTable("ACCT.dbf");
    EXPECT_FALSE(table->isOpen());
    auto again = db->cursor("Acct");
    EXPECT_TRUE(again.table().isOpen());
    EXPECT_NE(again.tablePtr(), table);
    EXPECT_TRUE(again.hasField("CONAME"));
}

TEST_F(TableLookupTest, TablesCreatedAndDroppedHereAreSeenAtOnce) {
    EXPECT_FALSE(db->tableExists("NEWT"));
    EXPECT_EQ(db->tablePath("newt"), dir / "NEWT.DBF");  // where it would be made
    EXPECT_THROW(db->openTable("NEWT"), XbaseError);

    auto made = db->createTable("NewT", {{"FIRST", 'C', 5, 0}});
    EXPECT_TRUE(db->tableExists("newt"));
    EXPECT_EQ(db->cursor("NEWT").tablePtr(), made);

    db->closeTable("NEWT");
    db->dropTable("newt");
    EXPECT_FALSE(db->tableExists("NEWT"));
    EXPECT_FALSE(fs::exists(dir / "NEWT.DBF"));
    try {
        db->openTable("NewT");
        FAIL() << "opened a dropped table";
    } catch (const XbaseError& e) {
        EXPECT_EQ(e.code(), ErrorCode::NotFound);
    }

    // Made again with other fields: the new file, not anything remembered.
    db->createTable("NEWT", {{"SECOND", 'N', 5, 0}});
    auto c = db->cursor("newt");
    EXPECT_TRUE(c.hasField("SECOND"));
    EXPECT_FALSE(c.hasField("FIRST"));

    // Replaced in place while closed: the replacement is opened.
    db->closeTable("NEWT");
    db->createTable("newt", {{"THIRD", 'D', 8, 0}}, {}, {.overwrite = true});
    db->closeTable("NEWT");
    EXPECT_TRUE(db->cursor("NEWT").hasField("THIRD"));
}

TEST_F(TableLookupTest, FilesOtherProgramsChangeAreLookedForAgain) {
    db->createTable("T", {{"OLD", 'C', 5, 0}});
    db->cursor("T").appendBlank();
    db->closeTable("T");  // the name's file stays remembered

    // Renamed to another case: found again under the new spelling.
    fs::rename(dir / "T.DBF", dir / "t.dbf");
    EXPECT_TRUE(db->tableExists("T"));
    EXPECT_EQ(db->tablePath("T"), dir / "t.dbf");
    EXPECT_EQ(db->cursor("T").recordCount(), 1u);
    db->closeTable("T");

    // Replaced by another file under the same name (a structure update's
    // swap): the new file's fields.
    makeElsewhere(dir.path(), "WORK", "NEW");
    fs::rename(dir / "WORK.DBF", dir / "t.dbf");
    EXPECT_FALSE(db->tableExists("WORK"));
    auto c = db->cursor("t");
    EXPECT_TRUE(c.hasField("NEW"));
    EXPECT_FALSE(c.hasField("OLD"));
    EXPECT_EQ(c.recordCount(), 0u);

    // Removed while open: the open table is not handed out for a file the
    // folder no longer has.
    fs::remove(dir / "t.dbf");
    EXPECT_FALSE(db->tableExists("T"));
    try {
        db->cursor("T");
        FAIL() << "a cursor on a table whose file is gone";
    } catch (const XbaseError& e) {
        EXPECT_EQ(e.code(), ErrorCode::NotFound);
    }

    // Made by another program after this database looked for it in vain.
    EXPECT_FALSE(db->tableExists("LATE"));
    makeElsewhere(dir.path(), "LATE", "WHEN");
    EXPECT_TRUE(db->tableExists("late"));
    EXPECT_TRUE(db->cursor("LATE").hasField("WHEN"));
}

TEST_F(TableLookupTest, AnOpenTableReplacedByAnotherProgramIsOpenedAnew) {
    db->createTable("T", {{"OLD", 'C', 5, 0}});
    auto first = db->openTable("T");
    // The old file is unlinked while open; a new one takes its name.
    fs::remove(dir / "T.DBF");
    makeElsewhere(dir.path(), "T", "NEW");
    auto c = db->cursor("T");
    EXPECT_NE(c.tablePtr(), first);
    EXPECT_TRUE(c.hasField("NEW"));
}

TEST_F(TableLookupTest, ATableClosedThroughAnotherDatabaseIsOpenedAgain) {
    db->createTable("T", {{"NAME", 'C', 5, 0}});
    auto first = db->openTable("T");
    {
        Database other(dir.path());
        EXPECT_EQ(other.openTable("t"), first);  // one table per file in a process
        other.closeAll();
    }
    EXPECT_FALSE(first->isOpen());
    auto c = db->cursor("T");
    EXPECT_TRUE(c.table().isOpen());
    c.appendBlank();
    EXPECT_EQ(c.recordCount(), 1u);
}

TEST_F(TableLookupTest, SetFolderAndCloseAllForgetTheOldFiles) {
    tvtest::TempDir second;
    makeElsewhere(dir.path(), "T", "INFIRST");
    makeElsewhere(dir.path(), "ONLYHERE", "X");
    makeElsewhere(second.path(), "T", "INSECOND");

    EXPECT_TRUE(db->cursor("T").hasField("INFIRST"));
    EXPECT_TRUE(db->tableExists("ONLYHERE"));
    db->setFolder(second.path());
    EXPECT_TRUE(db->cursor("t").hasField("INSECOND"));
    EXPECT_EQ(db->tablePath("T"), second / "T.DBF");
    EXPECT_FALSE(db->tableExists("ONLYHERE"));

    // After closeAll, a file that changed meanwhile is the one opened.
    db->closeAll();
    fs::remove(second / "T.DBF");
    makeElsewhere(second.path(), "T", "REMADE");
    EXPECT_TRUE(db->cursor("T").hasField("REMADE"));
}

}  // namespace
