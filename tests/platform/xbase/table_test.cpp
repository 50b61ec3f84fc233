// Tables: files and header, field values, tags, seeks, scopes, filters,
// deleted records, pack and zap, and cursors sharing one table.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <set>

#include "common/test_support.h"
#include "xbase_test_util.h"

using namespace tv::xbase;
using tv::Date;
using tv::Money;

namespace {

using tvtest::ReadBytes;

class TableTest : public ::testing::Test {
protected:
    void SetUp() override { db = std::make_unique<Database>(dir.path()); }

    // Employees 1..3 x weeks 1..12, plus a supplementary sheet for 2/5.
    Cursor makePayments() {
        db->createTable("PAYMENT", xbtest::PaymentFields(), xbtest::PaymentTags());
        Cursor c = db->cursor("Payment");
        for (int w = 1; w <= 12; ++w)
            for (int e = 1; e <= 3; ++e) xbtest::AddPayment(c, e, w);
        xbtest::AddPayment(c, 2, 5, "02");
        return c;
    }

    tvtest::TempDir dir;
    std::unique_ptr<Database> db;
};

TEST_F(TableTest, CreatesFoxProFilesWithTheirHeaders) {
    db->createTable("Withmemo", {{"NAME", 'C', 10, 0}, {"NOTES", 'M', 10, 0}}, {{"Tag1", "NAME"}});
    db->createTable("plain", {{"NAME", 'C', 10, 0}});
    db->closeAll();

    const std::string memoDbf = ReadBytes(dir / "WITHMEMO.DBF");
    ASSERT_GE(memoDbf.size(), 32u + 64 + 1);
    EXPECT_EQ(static_cast<unsigned char>(memoDbf[0]), 0xF5);
    EXPECT_EQ(memoDbf.back(), '\x1A');
    EXPECT_EQ(memoDbf[29], '\x03');  // Windows-1252
    EXPECT_EQ(memoDbf[32 + 64], '\x0D');
    const std::string fpt = ReadBytes(dir / "WITHMEMO.FPT");
    ASSERT_EQ(fpt.size(), 512u);
    EXPECT_EQ(fpt.substr(0, 8),
              std::string("\0\0\0\x08\0\0\0\x40", 8));  // next block 8, 64-byte blocks
    EXPECT_TRUE(std::filesystem::exists(dir / "WITHMEMO.CDX"));

    const std::string plain = ReadBytes(dir / "PLAIN.DBF");
    EXPECT_EQ(plain[0], '\x03');
    EXPECT_FALSE(std::filesystem::exists(dir / "PLAIN.FPT"));
    EXPECT_FALSE(std::filesystem::exists(dir / "PLAIN.CDX"));
}

// Tables, memo files, indexes and the journal are made the user's only,
// whatever the process's file-creation mask lets through.
TEST_F(TableTest, FilesAreMadeForTheUserOnly) {
    const mode_t outer = ::umask(022);
    db->createTable("Withmemo", {{"NAME", 'C', 10, 0}, {"NOTES", 'M', 10, 0}}, {{"Tag1", "NAME"}});
    makePayments();
    db->closeAll();
    ::umask(outer);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        struct stat st {};
        ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << e.path();
        ++files;
    }
    EXPECT_GE(files, 5);
}

TEST_F(TableTest, FieldNamesLongFieldsAndDecimalsSurvive) {
    db->createTable("EMP", {{"EMPNO", 'N', 5, 0},
                            {"CumNetTxlPay", 'N', 12, 2},
                            {"USCStatus", 'C', 1, 2},
                            {"FINISHDATE", 'D', 8, 2},
                            {"R_LINE", 'C', 500, 0}});
    auto c = db->cursor("emp");
    c.append();
    c.setMoney("CumNetTxlPay", Money::parseOrThrow("1234.56"));
    c.setString("r_line", std::string(499, 'x') + "yz");  // cut to 500
    c.post();
    EXPECT_EQ(c.getMoney("cumnettxlp"), Money::parseOrThrow("1234.56"));
    EXPECT_EQ(c.getString("R_LINE"), std::string(499, 'x') + "y");
    db->closeAll();

    const std::vector<FieldDef> want = {{"EMPNO", 'N', 5, 0},
                                        {"CUMNETTXLP", 'N', 12, 2},
                                        {"USCSTATUS", 'C', 1, 2},
                                        {"FINISHDATE", 'D', 8, 2},
                                        {"R_LINE", 'C', 500, 0}};
    EXPECT_EQ(db->readStructure("Emp"), want);
    auto again = db->cursor("EMP");
    EXPECT_EQ(again.table().structure(), want);
    EXPECT_EQ(again.getString("R_LINE").size(), 500u);
}

TEST_F(TableTest, CreateHonoursTheOverwriteSwitchAndFileCase) {
    db->createTable("ACCOUNT", {{"CONAME", 'C', 30, 0}});
    {
        auto c = db->cursor("account");
        c.appendBlank();
    }
    db->closeAll();
    try {
        db->createTable("Account", {{"CONAME", 'C', 30, 0}});
        FAIL() << "created over an existing table";
    } catch (const XbaseError& e) {
        EXPECT_EQ(e.code(), ErrorCode::AlreadyExists);
    }
    EXPECT_EQ(db->cursor("ACCOUNT").recordCount(), 1u);
    db->closeAll();

    // A table written by another program in mixed case is found and replaced
    // in place, not duplicated.
    std::filesystem::rename(dir / "ACCOUNT.DBF", dir / "Account.dbf");
    EXPECT_TRUE(db->tableExists("ACCOUNT"));
    CreateOptions overwrite;
    overwrite.overwrite = true;
    db->createTable("ACCOUNT", {{"CONAME", 'C', 30, 0}, {"VERSION", 'C', 8, 0}}, {}, overwrite);
    EXPECT_EQ(db->cursor("ACCOUNT").recordCount(), 0u);
    int dbfs = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().extension() == ".dbf" || e.path().extension() == ".DBF") ++dbfs;
    EXPECT_EQ(dbfs, 1);
}

TEST_F(TableTest, NumberFieldsAreExactAndRefuseValuesThatDoNotFit) {
    db->createTable("N", {{"AMT", 'N', 9, 2}, {"QTY", 'N', 5, 0}, {"RATE", 'N', 12, 5}});
    auto c = db->cursor("N");
    c.append();
    c.setMoney("AMT", Money::parseOrThrow("-1234.565"));  // half away from zero
    c.setInt("QTY", 99999);
    c.setDecimal("RATE", "0.123456");
    c.post();
    EXPECT_EQ(c.getRaw("AMT"), " -1234.57");
    EXPECT_EQ(c.getMoney("AMT"), Money::parseOrThrow("-1234.57"));
    EXPECT_EQ(c.getInt("QTY"), 99999);
    EXPECT_EQ(c.getString("RATE"), "0.12346");

    c.edit();
    for (auto attempt :
         {std::function<void()>([&] { c.setMoney("AMT", Money::parseOrThrow("1000000.00")); }),
          std::function<void()>([&] { c.setInt("QTY", 100000); }),
          std::function<void()>([&] { c.setInt("QTY", -10000); }),
          std::function<void()>([&] { c.setDecimal("AMT", "12a"); })}) {
        try {
            attempt();
            ADD_FAILURE() << "a value that does not fit was written";
        } catch (const XbaseError& e) {
            EXPECT_EQ(e.code(), ErrorCode::ValueDoesNotFit);
        }
    }
    c.post();
    EXPECT_EQ(c.getRaw("AMT"), " -1234.57");
    EXPECT_EQ(c.getInt("QTY"), 99999);

    c.edit();
    c.clear("AMT");
    c.post();
    EXPECT_TRUE(c.isBlank("AMT"));
    EXPECT_EQ(c.getMoney("AMT"), Money());
}

TEST_F(TableTest, TextDateLogicalAndMemoValuesRoundTrip) {
    db->createTable(
        "E",
        {{"LNAME", 'C', 20, 0}, {"DOB", 'D', 8, 0}, {"CEASED", 'L', 1, 0}, {"NOTES", 'M', 10, 0}});
    {
        auto c = db->cursor("E");
        c.append();
        c.setString("LNAME", "Ó Súilleabháin");
        c.setDate("DOB", Date::fromYmd(1980, 2, 29));
        c.setBool("CEASED", true);
        c.setMemo("NOTES", "Café € Ørsted\r\nsecond line");
        c.post();
        c.appendBlank();
    }
    db->closeAll();
    auto c = db->cursor("E");
    ASSERT_TRUE(c.go(1));
    EXPECT_EQ(c.getString("LNAME"), "Ó Súilleabháin");
    EXPECT_EQ(c.getRaw("LNAME"), "Ó Súilleabháin      ");
    EXPECT_EQ(c.getDate("DOB"), Date::fromYmd(1980, 2, 29));
    EXPECT_TRUE(c.getBool("CEASED"));
    EXPECT_EQ(c.getMemo("NOTES"), "Café € Ørsted\r\nsecond line");
    ASSERT_TRUE(c.go(2));
    EXPECT_TRUE(c.getDate("DOB").isBlank());
    EXPECT_TRUE(c.isBlank("DOB"));
    EXPECT_FALSE(c.getBool("CEASED"));
    EXPECT_EQ(c.getMemo("NOTES"), "");

    // A replaced memo reads back; the old text is not shown any more.
    ASSERT_TRUE(c.go(1));
    c.edit();
    c.setMemo("NOTES", "short");
    c.post();
    EXPECT_EQ(c.getMemo("NOTES"), "short");
    EXPECT_THROW(c.setString("LNAME", "x"), XbaseError);  // not editing
    EXPECT_THROW(c.getString("NOSUCH"), XbaseError);
}

TEST_F(TableTest, SeeksFindPartialKeysAndKeepThePositionWhenMissing) {
    auto c = makePayments();
    c.setTag("tag5");  // STR(EMPNO,5)+STR(WEEKNO,2)+PayNdx
    ASSERT_TRUE(c.seek("    2 5"));
    EXPECT_EQ(c.getInt("EMPNO"), 2);
    EXPECT_EQ(c.getInt("WEEKNO"), 5);
    EXPECT_EQ(c.getString("PayNdx"), "01");
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.getString("PayNdx"), "02");

    const auto at = c.recNo();
    EXPECT_FALSE(c.seek("    7"));
    EXPECT_EQ(c.recNo(), at);
    EXPECT_FALSE(c.eof());

    EXPECT_FALSE(c.seekNearest("    2 6 "));  // soft: the next key
    EXPECT_EQ(c.getInt("WEEKNO"), 6);
    EXPECT_FALSE(c.seekNearest("    9"));
    EXPECT_TRUE(c.eof());

    c.setTag("TAG3");  // numeric key EMPNO, sought by number text
    ASSERT_TRUE(c.seek("    3"));
    EXPECT_EQ(c.getInt("EMPNO"), 3);
    EXPECT_EQ(c.getInt("WEEKNO"), 1);  // the lowest record number among equal keys
    ASSERT_TRUE(c.seek(2.0));
    EXPECT_EQ(c.getInt("EMPNO"), 2);
    EXPECT_THROW(c.seek("two"), XbaseError);

    c.setTag("TAG6");  // DTOS(PAYDATE)+STR(EMPNO,5)
    ASSERT_TRUE(c.seek(Date::fromYmd(2025, 1, 10)));
    EXPECT_EQ(c.getInt("WEEKNO"), 2);
    EXPECT_EQ(c.getInt("EMPNO"), 1);
    EXPECT_THROW(c.setTag("TAG7"), XbaseError);
}

// A seek or walk that finds nothing leaves the cursor on its record as the
// table now holds it, whether it stopped on the index alone or read other
// records on the way; dropScope leaves the position alone where
// clearScope goes to the top.
TEST_F(TableTest, MissedSeeksAndWalkEndsKeepTheRecordAsItNowIs) {
    auto a = makePayments();
    auto b = db->cursor("PAYMENT");
    a.setTag("TAG5");  // ascending
    b.setTag("TAG5");
    ASSERT_TRUE(a.seek("    2 4"));
    const auto at = a.recNo();
    ASSERT_TRUE(b.seek("    2 4"));
    b.edit();
    b.setDecimal("GROSS_PAY", "777");
    b.post();
    for (const char* missing : {"    0", "    2 4 9", "    7"}) {  // before, between, after
        SCOPED_TRACE(missing);
        EXPECT_FALSE(a.seek(missing));
        EXPECT_EQ(a.recNo(), at);
        EXPECT_EQ(a.getMoney("GROSS_PAY"), Money::parseOrThrow("777"));
    }
    ASSERT_TRUE(a.next());  // its place in the order is kept too
    EXPECT_EQ(a.getInt("WEEKNO"), 5);

    // The only record with the key is deleted: the seek reads it, passes
    // over it and goes back.
    ASSERT_TRUE(b.seek("    3 9"));
    b.deleteRecord();
    ASSERT_TRUE(a.seek("    2 4"));
    EXPECT_FALSE(a.seek("    3 9"));
    EXPECT_EQ(a.recNo(), at);
    EXPECT_EQ(a.getInt("WEEKNO"), 4);
    ASSERT_TRUE(a.next());
    EXPECT_EQ(a.getInt("WEEKNO"), 5);

    // Descending: nothing below, between or above.
    a.setTag("TAGD");
    ASSERT_TRUE(a.seek("    1Y"));
    const auto top = a.recNo();
    for (const char* missing : {"    0", "    1X", "    9"}) {
        SCOPED_TRACE(missing);
        EXPECT_FALSE(a.seek(missing));
        EXPECT_EQ(a.recNo(), top);
    }

    // The end of a scope: the last record stays, with what another cursor
    // wrote to it since.
    a.setTag("TAG5");
    a.setScope("    1", "    1" + std::string("99"));
    ASSERT_TRUE(a.last());
    const auto last = a.recNo();
    ASSERT_TRUE(b.seek("    112"));
    b.edit();
    b.setDecimal("GROSS_PAY", "12.34");
    b.post();
    EXPECT_FALSE(a.next());
    EXPECT_TRUE(a.eof());
    EXPECT_EQ(a.recNo(), last);
    EXPECT_EQ(a.getMoney("GROSS_PAY"), Money::parseOrThrow("12.34"));

    // An empty scope leaves the cursor at the end; dropping it stays there,
    // clearing it goes to the first record.
    a.setScope("    8", "    8");
    EXPECT_TRUE(a.eof());
    a.dropScope();
    EXPECT_FALSE(a.hasScope());
    EXPECT_TRUE(a.eof());
    EXPECT_EQ(a.recNo(), 0u);
    ASSERT_TRUE(a.seek("    3 2"));  // and seeks as usual
    a.setScope("    8", "    8");
    a.clearScope();
    EXPECT_FALSE(a.eof());
    EXPECT_EQ(a.getInt("EMPNO"), 1);
    EXPECT_EQ(a.getInt("WEEKNO"), 1);
}

TEST_F(TableTest, OrdersScopesAndDescendingTags) {
    auto c = makePayments();
    c.setTag("TAG4");  // week first: " 5" sorts before "12"
    ASSERT_TRUE(c.seek(" 5"));
    c.setScope("12", "12");
    std::vector<int> weeks;
    for (bool ok = c.first(); ok; ok = c.next()) weeks.push_back(int(c.getInt("EMPNO")));
    EXPECT_EQ(weeks, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(c.eof());

    // One employee's sheets: key to key + "99", the callers' scope form.
    c.setTag("TAG5");
    c.setScope("    2", "    2" + std::string("99"));
    EXPECT_EQ(c.count(), 13u);
    ASSERT_TRUE(c.last());
    EXPECT_EQ(c.getInt("WEEKNO"), 12);
    ASSERT_TRUE(c.prior());
    EXPECT_EQ(c.getInt("WEEKNO"), 11);
    EXPECT_FALSE(c.seek("    1"));  // outside the scope

    // A month of pay dates: from CCYYMMDD to CCYYMMDD followed by 99999.
    c.setTag("Tag6");
    c.setScope("20250201",
               "20250228"
               "99999");
    std::set<int> febWeeks;
    for (bool ok = c.first(); ok; ok = c.next()) febWeeks.insert(int(c.getInt("WEEKNO")));
    EXPECT_EQ(febWeeks, (std::set<int>{6, 7, 8, 9}));  // 7 February to 28 February

    // The descending tag runs from the highest key to the lowest.
    c.setTag("TAGD");
    c.clearScope();
    ASSERT_TRUE(c.first());
    EXPECT_EQ(c.getInt("EMPNO"), 3);
    EXPECT_EQ(c.getString("SubmitCfm"), "Y");
    EXPECT_EQ(c.getInt("WEEKNO"), 12);
    c.setScope("    2N", "    2N");
    std::vector<int> odd;
    for (bool ok = c.first(); ok; ok = c.next()) odd.push_back(int(c.getInt("WEEKNO")));
    EXPECT_EQ(odd, (std::vector<int>{11, 9, 7, 5, 5, 3, 1}));
    EXPECT_FALSE(c.seek("    1Y"));  // outside the scope
    c.clearScope();
    ASSERT_TRUE(c.seek("    1Y"));  // the first match in descending order
    EXPECT_EQ(c.getInt("EMPNO"), 1);
    EXPECT_EQ(c.getInt("WEEKNO"), 12);
}

TEST_F(TableTest, FiltersAndDeletedRecords) {
    auto c = makePayments();
    c.setTag("TAG4");
    c.setFilter("(WeekNo <= 4 .and. WeekNo >= 3 .and. PayType = 'W' ) .and. EMPNO = 2");
    EXPECT_EQ(c.count(), 2u);

    c.clearFilter();
    c.setTag("");
    ASSERT_TRUE(c.go(2));  // employee 2, week 1
    c.deleteRecord();
    EXPECT_EQ(c.recNo(), 3u);  // moved on to the next visible record
    EXPECT_EQ(c.recordCount(), 37u);
    EXPECT_EQ(c.count(), 36u);
    EXPECT_FALSE(c.go(38));
    ASSERT_TRUE(c.go(2));  // visible by number, flagged
    EXPECT_TRUE(c.deleted());

    c.setTag("TAG5");
    EXPECT_FALSE(c.seek("    2 1"));
    c.setShowDeleted(true);
    ASSERT_TRUE(c.seek("    2 1"));
    c.recall();
    c.setShowDeleted(false);
    ASSERT_TRUE(c.seek("    2 1"));
    EXPECT_FALSE(c.deleted());

    // Deleting the last record of the view leaves the cursor on the one
    // before it.
    ASSERT_TRUE(c.last());
    EXPECT_EQ(c.getInt("EMPNO"), 3);
    EXPECT_EQ(c.getInt("WEEKNO"), 12);
    c.deleteRecord();
    EXPECT_EQ(c.getInt("WEEKNO"), 11);
    EXPECT_FALSE(c.eof());
}

TEST_F(TableTest, PackAndZap) {
    db->createTable("M", {{"ID", 'N', 4, 0}, {"NOTES", 'M', 10, 0}}, {{"TAG1", "ID"}});
    auto c = db->cursor("M");
    for (int i = 1; i <= 5; ++i) {
        c.append();
        c.setInt("ID", i);
        c.setMemo("NOTES", "memo " + std::to_string(i));
        c.post();
    }
    for (int i : {2, 4}) {
        ASSERT_TRUE(c.go(std::uint32_t(i)));
        c.deleteRecord();
    }
    c.table().pack();
    EXPECT_EQ(c.recordCount(), 3u);
    c.setTag("TAG1");
    std::vector<std::string> memos;
    for (bool ok = c.first(); ok; ok = c.next())
        memos.push_back(std::to_string(c.getInt("ID")) + ":" + c.getMemo("NOTES"));
    EXPECT_EQ(memos, (std::vector<std::string>{"1:memo 1", "3:memo 3", "5:memo 5"}));
    EXPECT_FALSE(c.seek("2"));
    db->closeAll();
    EXPECT_EQ(ReadBytes(dir / "M.DBF").size(), 32u + 64 + 1 + 3 * 15 + 1);

    auto again = db->cursor("M");
    again.table().zap();
    EXPECT_EQ(again.recordCount(), 0u);
    EXPECT_FALSE(again.first());
    EXPECT_TRUE(again.eof() && again.bof());
    xbtest::DbfTool("dump " + xbtest::Quote((dir / "M.DBF").string()));  // still a readable table
}

TEST_F(TableTest, CursorsShareOneTableAndSeeEachOthersWrites) {
    auto a = makePayments();
    auto b = db->cursor("PAYMENT");
    a.setTag("TAG5");
    b.setTag("TAG4");
    ASSERT_TRUE(a.seek("    3 7"));
    ASSERT_TRUE(b.seek(" 7    3"));
    EXPECT_EQ(a.recNo(), b.recNo());

    b.edit();
    b.setInt("EMPNO", 4);  // changes both keys
    b.post();
    EXPECT_EQ(a.getInt("EMPNO"), 4);  // a's record shows the new value
    EXPECT_FALSE(a.seek("    3 7"));
    ASSERT_TRUE(a.seek("    4 7"));
    EXPECT_EQ(a.recNo(), b.recNo());
    ASSERT_TRUE(b.next());
    EXPECT_EQ(b.getInt("WEEKNO"), 8);  // b moves on from its record's new place

    xbtest::AddPayment(b, 9, 1);
    ASSERT_TRUE(a.seek("    9"));
    EXPECT_EQ(a.recNo(), 38u);

    // An ad-hoc order is kept up to date too.
    a.setOrderExpression("STR(GROSS_PAY,12,2)+STR(EMPNO,5)", true);
    b.edit();
    b.setDecimal("GROSS_PAY", "5000");
    b.post();
    ASSERT_TRUE(a.first());
    EXPECT_EQ(a.recNo(), b.recNo());

    db->closeTable("payment");
    EXPECT_THROW(a.first(), XbaseError);
}

}  // namespace

namespace {

TEST_F(TableTest, HeaderYearCountsFrom1900AndBlankLogicalsReadBlankWhereverTheyCameFrom) {
    db->createTable("FLAGS", {{"A", 'L', 1, 0}, {"B", 'L', 1, 0}, {"T", 'C', 3, 0}});
    {
        auto c = db->cursor("FLAGS");
        c.append();
        c.setBool("A", true);
        c.post();
    }
    db->closeAll();
    std::string bytes = ReadBytes(dir / "FLAGS.DBF");
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), tm.tm_year) << "years since 1900";
    // FoxPro's mark of a logical without a value.
    const std::size_t header =
        static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
    bytes[header + 1] = '?';
    std::ofstream(dir / "FLAGS.DBF", std::ios::binary | std::ios::trunc) << bytes;
    auto c = db->cursor("FLAGS");
    ASSERT_TRUE(c.go(1));
    EXPECT_EQ(c.getString("A"), "");
    EXPECT_TRUE(c.isBlank("A"));
    EXPECT_FALSE(c.getBool("A"));
    Cursor d(c.tablePtr());
    ASSERT_TRUE(d.go(1));
    for (const char* text : {"?", " ", ""}) {
        d.edit();
        d.setString("T", text);
        d.copyField("B", c, "A");  // from a logical
        d.post();
        EXPECT_TRUE(d.isBlank("B")) << "copied from a blank logical";
        d.edit();
        d.setBool("B", true);
        d.copyField("B", d, "T");  // from a text
        d.post();
        EXPECT_TRUE(d.isBlank("B")) << "copied from \"" << text << "\"";
        d.edit();
        d.setString("B", text);
        d.post();
        EXPECT_EQ(d.getString("B"), "") << "set from \"" << text << "\"";
    }
}

// A number copied into a field of its own shape is taken as it stands only
// when it is already what formatting would write; any other stored text
// (leading zeros, a plus, a minus on zero, missing decimals, ".50") is
// written as setting it as decimal text writes it.
TEST_F(TableTest, NumbersCopiedBetweenLikeFieldsStoreWhatFormattingStores) {
    const std::vector<std::string> stored = {"  1.50", "123.45", "-12.34", "  0.00",
                                             "001.50", " -0.00", "  1.5 ", "   .50",
                                             " +1.50", " -0.50", "  -.50", "-0.001"};
    db->createTable("NUMS",
                    {{"S", 'N', 6, 2}, {"D", 'N', 6, 2}, {"W", 'N', 8, 2}, {"T", 'N', 4, 2}});
    {
        auto c = db->cursor("NUMS");
        for (std::size_t i = 0; i < stored.size(); ++i) {
            c.append();
            c.post();
        }
    }
    db->closeAll();
    std::string bytes = ReadBytes(dir / "NUMS.DBF");
    const std::size_t header =
        static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
    const std::size_t length =
        static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
    for (std::size_t i = 0; i < stored.size(); ++i)
        bytes.replace(header + i * length + 1, 6, stored[i]);
    std::ofstream(dir / "NUMS.DBF", std::ios::binary | std::ios::trunc) << bytes;

    auto src = db->cursor("NUMS");
    auto expected = db->cursor("NUMS");
    ASSERT_TRUE(src.first());
    for (const std::string& text : stored) {
        SCOPED_TRACE('"' + text + '"');
        ASSERT_EQ(src.getRaw("S"), text);
        ASSERT_TRUE(expected.go(src.recNo()));
        // A narrower field takes what fits and refuses the rest.
        auto outcome = [](Cursor& c, auto&& write) {
            try {
                write();
                return c.getRaw("T");
            } catch (const XbaseError& e) {
                EXPECT_EQ(e.code(), ErrorCode::ValueDoesNotFit);
                return std::string("refused");
            }
        };
        expected.edit();
        expected.setDecimal("D", text);
        expected.setDecimal("W", text);
        const std::string wantT = outcome(expected, [&] { expected.setDecimal("T", text); });
        const std::string wantD = expected.getRaw("D"), wantW = expected.getRaw("W");
        expected.cancel();
        src.edit();
        src.copyField("D", src, "S");
        src.copyField("W", src, "S");
        EXPECT_EQ(src.getRaw("D"), wantD);
        EXPECT_EQ(src.getRaw("W"), wantW);
        EXPECT_EQ(outcome(src, [&] { src.copyField("T", src, "S"); }), wantT);
        src.post();
        src.next();
    }
}

// Numbers are read from whatever text a file holds: the plain form this
// engine writes and any other form another program may have left give the
// value of their text; a wide field beyond money's range is an error.
TEST_F(TableTest, NumbersReadTheValueOfTheirStoredText) {
    struct Case {
        std::string amount;  // N(8,2)
        std::string whole;   // N(5,0)
        const char* money;   // "" for a failure
        std::int64_t number;
    };
    const std::vector<Case> cases = {
        {"   12.34", "   42", "12.34", 42},
        {"  -12.34", "  -42", "-12.34", -42},
        {"    0.00", "    0", "0", 0},
        {"   -0.50", "   -0", "-0.5", 0},
        {"  012.30", "00042", "12.3", 42},
        {"        ", "     ", "0", 0},
        {"   +1.50", "  +42", "1.5", 42},
        {"    1.5 ", " 42  ", "1.5", 42},
        {"     .50", "   4.", "0.5", 4},
        {"99999.99", "99999", "99999.99", 99999},
        {"-9999.99", "-9999", "-9999.99", -9999},
    };
    db->createTable("READS", {{"A", 'N', 8, 2}, {"W", 'N', 5, 0}});
    {
        auto c = db->cursor("READS");
        for (std::size_t i = 0; i < cases.size(); ++i) c.appendBlank();
    }
    db->closeAll();
    std::string bytes = ReadBytes(dir / "READS.DBF");
    const std::size_t header =
        static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
    const std::size_t length =
        static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        bytes.replace(header + i * length + 1, 8, cases[i].amount);
        bytes.replace(header + i * length + 9, 5, cases[i].whole);
    }
    std::ofstream(dir / "READS.DBF", std::ios::binary | std::ios::trunc) << bytes;
    auto c = db->cursor("READS");
    ASSERT_TRUE(c.first());
    for (const Case& k : cases) {
        SCOPED_TRACE('"' + k.amount + "\" \"" + k.whole + '"');
        EXPECT_EQ(c.getMoney("A"), Money::parseOrThrow(k.money));
        EXPECT_EQ(c.getInt("W"), k.number);
        c.next();
    }
}

// A text copied into a narrower field is cut, into a wider one padded with
// blanks; a Windows-1252 letter is one byte of the width.
TEST_F(TableTest, TextsCopiedBetweenWidthsAreCutOrPadded) {
    db->createTable("TEXTS", {{"S", 'C', 5, 0}, {"N", 'C', 3, 0}, {"W", 'C', 8, 0}});
    auto c = db->cursor("TEXTS");
    c.append();
    c.setString("S", "Seán");
    c.copyField("N", c, "S");
    c.copyField("W", c, "S");
    c.post();
    EXPECT_EQ(c.getRaw("N"), "Seá");
    EXPECT_EQ(c.getRaw("W"), "Seán    ");
}

// A text set into a field is cut to its width or padded with blanks,
// plain ASCII as it is and other letters as their Windows-1252 bytes.
TEST_F(TableTest, TextsSetAreCutOrPaddedToTheWidth) {
    db->createTable("TEXTS", {{"S", 'C', 5, 0}});
    auto c = db->cursor("TEXTS");
    c.append();
    const struct {
        std::string given, stored;
    } cases[] = {
        {"", "     "},     {"ab", "ab   "},     {"abcde", "abcde"},     {"abcdefg", "abcde"},
        {"Seán", "Seán "}, {"€uros!", "€uros"}, {"ab\x7F", "ab\x7F  "},
    };
    for (const auto& k : cases) {
        c.setString("S", k.given);
        EXPECT_EQ(c.getRaw("S"), k.stored) << k.given;
    }
    c.post();
}

// A letter Windows-1252 lacks is never written as "?": the text is
// refused naming table and field, the field keeps what it held, and the
// row's other fields and a later post are not disturbed.
TEST_F(TableTest, TextsTheCodePageCannotHoldAreRefusedNamingTableAndField) {
    db->createTable("PEOPLE", {{"NAME", 'C', 20, 0}, {"NOTES", 'M', 10, 0}});
    auto c = db->cursor("PEOPLE");
    c.append();
    c.setString("NAME", "Seán");
    const struct {
        const char* field;
        std::string text;
        bool viaSetMemo;
    } cases[] = {
        {"NAME", "Łukasz", false},     {"NAME", "Wiśniewski", false},
        {"NAME", "王", false},         {"NAME", std::string("a\xC3"), false},
        {"NOTES", "Zoë 🙂", false}, {"NOTES", "Łódź", true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        try {
            if (k.viaSetMemo)
                c.setMemo(k.field, k.text);
            else
                c.setString(k.field, k.text);
            ADD_FAILURE() << "stored";
        } catch (const XbaseError& e) {
            EXPECT_EQ(e.code(), ErrorCode::ValueDoesNotFit);
            const std::string why = e.what();
            EXPECT_NE(why.find(std::string("Field ") + k.field + " of table PEOPLE"),
                      std::string::npos)
                << why;
        }
    }
    c.setMemo("NOTES", "Zoë €");
    c.post();
    EXPECT_EQ(c.getString("NAME"), "Seán");
    EXPECT_EQ(c.getMemo("NOTES"), "Zoë €");
}

// A text key is sought as its Windows-1252 bytes, cut to the key's length.
TEST_F(TableTest, TextKeysAreSoughtAsTheirStoredBytes) {
    db->createTable("NAMES", {{"NAME", 'C', 6, 0}, {"N", 'N', 2, 0}}, {{"Tag1", "NAME"}});
    auto c = db->cursor("NAMES");
    c.setTag("Tag1");
    const std::string names[] = {"Sean", "Seán", "abcdef"};
    for (int i = 0; i < 3; ++i) {
        c.append();
        c.setString("NAME", names[i]);
        c.setInt("N", i);
        c.post();
    }
    const struct {
        std::string sought;
        int found;
    } cases[] = {{"Sean", 0}, {"Seán", 1}, {"abcdefXYZ", 2}, {"Seá", 1}, {"abd", -1}};
    for (const auto& k : cases) {
        if (k.found < 0) {
            EXPECT_FALSE(c.seek(k.sought)) << k.sought;
            continue;
        }
        ASSERT_TRUE(c.seek(k.sought)) << k.sought;
        EXPECT_EQ(c.getInt("N"), k.found) << k.sought;
    }
}

// Money and whole numbers are written straight from their digits: the
// field text must be what the same value given as decimal text writes,
// rounding, signs of values that round to zero, a dropped leading zero
// and refusals included.
TEST_F(TableTest, MoneyAndWholeNumbersWriteWhatTheirDecimalTextWrites) {
    const std::vector<FieldDef> shapes = {
        {"N52", 'N', 5, 2},   {"N42", 'N', 4, 2},    {"N30", 'N', 3, 0}, {"N123", 'N', 12, 3},
        {"N126", 'N', 12, 6}, {"N201", 'N', 20, 1},  {"N94", 'N', 9, 4}, {"N10", 'N', 1, 0},
        {"N200", 'N', 20, 0}, {"N2010", 'N', 20, 10}};
    db->createTable("AMOUNTS", shapes);
    auto viaValue = db->cursor("AMOUNTS");
    auto viaText = db->cursor("AMOUNTS");
    viaValue.append();
    viaText.append();
    // The outcome of one write: the field's text, or "refused".
    auto outcome = [](Cursor& c, const std::string& field, auto&& write) {
        try {
            write();
            return c.getRaw(field);
        } catch (const XbaseError& e) {
            EXPECT_EQ(e.code(), ErrorCode::ValueDoesNotFit);
            return std::string("refused");
        }
    };
    std::vector<std::int64_t> units = {
        0,        1,         49,        50,        4999,   5000,   -1,     -49,     -50,
        -4999,    -5000,     12345,     -12345,    994999, 995000, 999999, 1000000, -995000,
        -9995000, 123456789, INT64_MAX, INT64_MIN, 5,      -5,     10000};
    // Every count of whole digits, at and either side of each power of ten.
    for (std::int64_t p = 10;; p *= 10) {
        for (std::int64_t u : {p - 1, p, p + 1, -p + 1, -p}) units.push_back(u);
        if (p > INT64_MAX / 10) break;
    }
    for (const auto& shape : shapes) {
        for (std::int64_t u : units) {
            const Money m = Money::fromUnits(u);
            SCOPED_TRACE(shape.name + " " + m.toString(4));
            EXPECT_EQ(outcome(viaValue, shape.name, [&] { viaValue.setMoney(shape.name, m); }),
                      outcome(viaText, shape.name,
                              [&] { viaText.setDecimal(shape.name, m.toString(4)); }));
            EXPECT_EQ(outcome(viaValue, shape.name, [&] { viaValue.setInt(shape.name, u); }),
                      outcome(viaText, shape.name,
                              [&] { viaText.setDecimal(shape.name, std::to_string(u)); }));
        }
    }
    EXPECT_EQ(viaValue.getRaw("N42"), viaText.getRaw("N42"));
}

}  // namespace
