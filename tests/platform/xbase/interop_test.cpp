// Tables written by the engine read the same in an independent FoxPro
// reader (python3-dbf), and its tables read the same in the engine.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "xbase_test_util.h"

using namespace tv::xbase;
using nlohmann::json;
using tv::Date;
using tv::Money;

namespace {

json Dump(const std::filesystem::path& dbf) {
    return json::parse(xbtest::DbfTool("dump " + xbtest::Quote(dbf.string())));
}

TEST(XbaseInteropTest, EngineTablesReadTheSameInAnIndependentReader) {
    tvtest::TempDir dir;
    {
        Database db(dir.path());
        db.createTable("Employee",
                       {{"NAME", 'C', 20, 0},
                        {"AMT", 'N', 12, 2},
                        {"NEG", 'N', 8, 2},
                        {"DOB", 'D', 8, 0},
                        {"CEASED", 'L', 1, 0},
                        {"NOTES", 'M', 10, 0}},
                       {{"Tag1", "UPPER(NAME)"}});
        auto c = db.cursor("EMPLOYEE");
        c.append();
        c.setString("NAME", "Ó Súilleabháin");
        c.setMoney("AMT", Money::parseOrThrow("1234.56"));
        c.setDecimal("NEG", "-0.5");
        c.setDate("DOB", Date::fromYmd(1980, 2, 29));
        c.setBool("CEASED", true);
        c.setMemo("NOTES", "first");
        c.post();
        c.append();
        c.setString("NAME", "Bob");
        c.setBool("CEASED", false);
        c.post();
        c.append();
        c.setString("NAME", "Gone");
        c.post();
        c.deleteRecord();
        ASSERT_TRUE(c.go(1));
        c.edit();
        c.setMemo("NOTES", "Café € note, longer than one memo block of sixty-four bytes in all");
        c.post();
    }
    const json d = Dump(dir / "EMPLOYEE.DBF");
    EXPECT_EQ(d["version"], 0xF5);
    EXPECT_EQ(d["fields"], json::parse(R"([["NAME","C",20,0],["AMT","N",12,2],["NEG","N",8,2],
                                            ["DOB","D",8,0],["CEASED","L",1,0],["NOTES","M",10,0]])"));
    ASSERT_EQ(d["records"].size(), 3u);
    EXPECT_EQ(d["records"][0]["values"],
              json::parse(R"(["Ó Súilleabháin","1234.56","-0.5","1980-02-29",true,
                              "Café € note, longer than one memo block of sixty-four bytes in all"])"));
    EXPECT_EQ(d["records"][0]["deleted"], false);
    EXPECT_EQ(d["records"][1]["values"], json::parse(R"(["Bob",null,null,null,false,""])"));
    EXPECT_EQ(d["records"][2]["deleted"], true);
}

TEST(XbaseInteropTest, IndependentReaderTablesOpenInTheEngine) {
    tvtest::TempDir dir;
    const auto layout = dir / "layout.json";
    std::ofstream(layout)
        << R"({"fields": "NAME C(20); AMT N(12,2); QTY N(5,0); DT D; OK L; NOTES M",
        "records": [["Gone", 1.0, 1, null, null, ""],
                    ["Ó Súilleabháin", 12.5, 7, "2025-01-31", true, "memo é €"],
                    ["Bob", null, null, null, false, ""]],
        "delete_first": true})";
    xbtest::DbfTool("write " + xbtest::Quote((dir / "PYTAB.dbf").string()) + " " +
                    xbtest::Quote(layout.string()));

    Database db(dir.path());
    auto c = db.cursor("pytab");
    EXPECT_EQ(c.recordCount(), 3u);
    EXPECT_EQ(c.count(), 2u);  // the deleted record is hidden
    ASSERT_TRUE(c.first());
    EXPECT_EQ(c.recNo(), 2u);
    EXPECT_EQ(c.getString("NAME"), "Ó Súilleabháin");
    EXPECT_EQ(c.getMoney("AMT"), Money::parseOrThrow("12.50"));
    EXPECT_EQ(c.getInt("QTY"), 7);
    EXPECT_EQ(c.getDate("DT"), Date::fromYmd(2025, 1, 31));
    EXPECT_TRUE(c.getBool("OK"));
    EXPECT_EQ(c.getMemo("NOTES"), "memo é €");
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.getString("NAME"), "Bob");
    EXPECT_TRUE(c.isBlank("AMT"));
    EXPECT_TRUE(c.getDate("DT").isBlank());
    EXPECT_FALSE(c.getBool("OK"));

    // The engine's own writes keep the other program's table readable.
    c.append();
    c.setString("NAME", "Áine");
    c.setMemo("NOTES", "added");
    c.post();
    db.closeAll();
    const json d = Dump(dir / "PYTAB.dbf");
    ASSERT_EQ(d["records"].size(), 4u);
    EXPECT_EQ(d["records"][3]["values"][0], "Áine");
    EXPECT_EQ(d["records"][3]["values"][5], "added");
    EXPECT_EQ(d["records"][1]["values"][5], "memo é €");
}

}  // namespace
