#include "platform/values/codepage.h"

#include <gtest/gtest.h>

TEST(Codepage, IrishNamesRoundTrip) {
    const std::string name = "Ó Súilleabháin";
    const std::string bytes = tv::Utf8ToCp1252(name);
    EXPECT_EQ(bytes, std::string("\xD3 S\xFAilleabh\xE1in"));
    EXPECT_EQ(tv::Cp1252ToUtf8(bytes), name);
    EXPECT_EQ(tv::Utf8Length(name), 14u);
}

TEST(Codepage, HighBlockAndUnmappableCharacters) {
    EXPECT_EQ(tv::Utf8ToCp1252("€5 – “x”"), std::string("\x80"
                                                        "5 \x96 \x93x\x94"));
    EXPECT_EQ(tv::Cp1252ToUtf8("\x80\x9F"), "€Ÿ");
    EXPECT_EQ(tv::Utf8ToCp1252("Ł漢"), "??");
    EXPECT_TRUE(tv::IsCp1252Representable("Seán €"));
    EXPECT_FALSE(tv::IsCp1252Representable("Łódź"));
    // Malformed UTF-8 is replaced byte by byte, never read past the end.
    EXPECT_EQ(tv::Utf8ToCp1252(std::string("a\xC3")), "a?");
    EXPECT_EQ(tv::Utf8ToCp1252(std::string("\xE2\x82")), "??");
    // Every byte survives a round trip, the undefined ones included.
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(tv::Utf8ToCp1252(tv::Cp1252ToUtf8(all)), all);
}

TEST(Codepage, Utf8Validity) {
    EXPECT_TRUE(tv::IsValidUtf8("Ó Súilleabháin €"));
    EXPECT_TRUE(tv::IsValidUtf8(""));
    EXPECT_FALSE(tv::IsValidUtf8(std::string("\xD3 S\xFA")));    // Windows-1252 bytes
    EXPECT_FALSE(tv::IsValidUtf8(std::string("\xC0\xAF")));      // overlong "/"
    EXPECT_FALSE(tv::IsValidUtf8(std::string("\xED\xA0\x80")));  // surrogate
    EXPECT_FALSE(tv::IsValidUtf8(std::string("a\xE2\x82")));     // cut short
}
