// Field numbers kept by place for a reader of many rows: each place gives
// the number of the field it names on the table the row is read from,
// whatever another table or an earlier row at that place had.
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "xbase_test_util.h"

using namespace tv::xbase;

namespace {

// The numbers a row of `names` on `table` gets through `places`.
std::vector<int> Row(FieldPlaces& places, const Table& table,
                     const std::vector<std::string>& names) {
    places.start(table);
    std::vector<int> numbers;
    for (const auto& n : names) numbers.push_back(places.next(n));
    return numbers;
}

TEST(FieldPlaces, EachPlaceFollowsTheTableAndTheNameOfItsRow) {
    tvtest::TempDir dir;
    Database db(dir.path());
    auto ab = db.createTable(
        "AB",
        {{"ALPHA", 'C', 4, 0}, {"BETA", 'N', 6, 2}, {"DED1", 'L', 1, 0}, {"DED2", 'L', 1, 0}});
    auto ba = db.createTable(
        "BA",
        {{"DED2", 'L', 1, 0}, {"DED1", 'L', 1, 0}, {"BETA", 'N', 6, 2}, {"ALPHA", 'C', 4, 0}});
    FieldPlaces places;
    const std::vector<std::string> names = {"ALPHA", "beta", "DED1", "DED2"};
    // Alternating tables through one set of places.
    EXPECT_EQ(Row(places, *ab, names), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Row(places, *ba, names), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(Row(places, *ab, names), (std::vector<int>{0, 1, 2, 3}));
    // Names built at run time, of one length, swapped between places.
    EXPECT_EQ(Row(places, *ab, {"ALPHA", "beta", "DED" + std::to_string(2), "DED1"}),
              (std::vector<int>{0, 1, 3, 2}));
    // A shorter row, then a longer one again.
    EXPECT_EQ(Row(places, *ab, {"DED2"}), (std::vector<int>{3}));
    EXPECT_EQ(Row(places, *ab, names), (std::vector<int>{0, 1, 2, 3}));
}

TEST(FieldPlaces, ATableMadeAgainUnderItsNameIsLookedUpAgain) {
    tvtest::TempDir dir;
    Database db(dir.path());
    FieldPlaces places;
    db.createTable("T", {{"ONE", 'C', 2, 0}, {"TWO", 'C', 2, 0}});
    EXPECT_EQ(Row(places, db.cursor("T").table(), {"ONE", "TWO"}), (std::vector<int>{0, 1}));
    db.closeAll();
    db.dropTable("T");
    // The new table may well sit where the old one did in memory.
    db.createTable("T", {{"TWO", 'C', 2, 0}, {"ONE", 'C', 2, 0}});
    EXPECT_EQ(Row(places, db.cursor("T").table(), {"ONE", "TWO"}), (std::vector<int>{1, 0}));
}

TEST(FieldPlaces, AMissingFieldFailsAsAReadByNameAndLeavesThePlacesSound) {
    tvtest::TempDir dir;
    Database db(dir.path());
    auto t = db.createTable("T", {{"ONE", 'C', 2, 0}, {"TWO", 'C', 2, 0}});
    FieldPlaces places;
    EXPECT_THROW(places.next("ONE"), XbaseError);  // no row begun
    places.start(*t);
    EXPECT_EQ(places.next("ONE"), 0);
    try {
        places.next("THREE");
        FAIL() << "a missing field was given a number";
    } catch (const XbaseError& e) {
        EXPECT_EQ(e.code(), ErrorCode::NotFound);
        EXPECT_NE(std::string(e.what()).find("THREE"), std::string::npos);
    }
    EXPECT_EQ(Row(places, *t, {"ONE", "TWO"}), (std::vector<int>{0, 1}));
}

// A remembered place holds only for the very same name: any one byte
// changed, at any length the quick comparison handles in words, is another
// name.
TEST(FieldPlaces, NamesAreTheSameOnlyByteForByte) {
    for (std::size_t n = 0; n <= 20; ++n) {
        std::string a;
        for (std::size_t i = 0; i < n; ++i) a.push_back(char('A' + i));
        SCOPED_TRACE(a);
        EXPECT_TRUE(SameNameText(a, std::string(a)));
        EXPECT_FALSE(SameNameText(a, a + "X"));
        for (std::size_t at = 0; at < n; ++at) {
            std::string b = a;
            b[at] = char(b[at] ^ 0x20);
            EXPECT_FALSE(SameNameText(a, b)) << b;
        }
    }
}

}  // namespace
