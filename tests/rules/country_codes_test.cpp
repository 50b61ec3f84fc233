#include "rules/country_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "common/test_support.h"

TEST(CountryCodes, CountryCodesIrelandAndUkFirstThenAlphabetical) {
    const auto& c = tv::CountryCodes;
    EXPECT_EQ(c[0].code, "IRL");
    EXPECT_EQ(c[0].name, "Ireland");
    EXPECT_EQ(c[1].code, "GBR");
    EXPECT_EQ(c[1].name, "United Kingdom");
    EXPECT_EQ(c[2].code, "AFG");
    EXPECT_EQ(c[3].code, "ALA");
    EXPECT_EQ(c[3].name, "Aland Islands");
    EXPECT_EQ(c.back().code, "ZWE");

    std::set<std::string_view> codes;
    for (std::size_t i = 0; i < c.size(); ++i) {
        SCOPED_TRACE(std::to_string(i) + " " + std::string(c[i].code));
        ASSERT_EQ(c[i].code.size(), 3u);
        EXPECT_TRUE(std::all_of(c[i].code.begin(), c[i].code.end(),
                                [](char ch) { return ch >= 'A' && ch <= 'Z'; }));
        EXPECT_TRUE(codes.insert(c[i].code).second) << "duplicate code";
        ASSERT_FALSE(c[i].name.empty());
        // Plain ASCII, without the standard's commas and brackets.
        for (char ch : c[i].name) {
            EXPECT_GE(static_cast<unsigned char>(ch), 0x20);
            EXPECT_LT(static_cast<unsigned char>(ch), 0x80);
            EXPECT_EQ(std::string_view(",()").find(ch), std::string_view::npos);
        }
        if (i >= 3) {
            EXPECT_LT(tvtest::LowerAscii(c[i - 1].name), tvtest::LowerAscii(c[i].name));
        }
    }
    EXPECT_NE(codes.find("IRL"), codes.end());
    const auto korea = std::find_if(c.begin(), c.end(), [](auto& e) { return e.code == "KOR"; });
    ASSERT_NE(korea, c.end());
    EXPECT_EQ(korea->name, "Korea Republic of");
}
