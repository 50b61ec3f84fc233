// A record's values are found by name whatever the name's length: names
// that share their first and last eight bytes, names of up to sixteen bytes
// that differ in one byte, and a record grown past its first table.
#include "calc/record_values.h"

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

TEST(RecordValuesTest, NamesOfEveryLengthStayApart) {
    // Pairs that differ in one byte only: in the first eight, in the
    // middle of a long name, in the last byte, and by length alone.
    const std::string names[] = {
        "",
        "A",
        "AB",
        "ABCDEFG",
        "ABCDEFGH",
        "ABCDEFGX",
        "ABCDEFGHIJKLMNOP",
        "ABCDEFGHIJKLMNOQ",
        "XBCDEFGHIJKLMNOP",
        "ABCDEFGH_middle1_IJKLMNOP",
        "ABCDEFGH_middle2_IJKLMNOP",
        std::string("AB\0", 3),
    };
    RecordValues r;
    std::int64_t n = 0;
    for (const auto& name : names) r.set(name, ++n);
    ASSERT_EQ(r.fields().size(), std::size(names));
    n = 0;
    for (const auto& name : names) {
        ++n;
        EXPECT_EQ(r.integer(name), n) << "name of " << name.size() << " bytes";
    }
    EXPECT_FALSE(r.has("ABCDEFGH_middle3_IJKLMNOP"));
    EXPECT_FALSE(r.has("ABCDEFGHIJKLMNOPQ"));
}

TEST(RecordValuesTest, SettingAgainReplacesInPlaceAcrossGrowth) {
    RecordValues r;
    for (int i = 0; i < 300; ++i) r.set("FIELD" + std::to_string(i), std::int64_t(i));
    for (int i = 0; i < 300; i += 7) r.set("FIELD" + std::to_string(i), Money::fromEuros(i));
    ASSERT_EQ(r.fields().size(), 300u);
    for (int i = 0; i < 300; ++i) {
        const std::string name = "FIELD" + std::to_string(i);
        EXPECT_EQ(r.fields()[std::size_t(i)].first, name);
        if (i % 7 == 0)
            EXPECT_EQ(r.money(name), Money::fromEuros(i)) << name;
        else
            EXPECT_EQ(r.integer(name), i) << name;
    }
}

}  // namespace
}  // namespace tv
