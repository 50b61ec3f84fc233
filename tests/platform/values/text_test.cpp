#include "platform/values/text.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#if defined(__i386__) || defined(__x86_64__)
#include <fpu_control.h>
#endif

namespace fs = std::filesystem;

namespace {

// ---- Widths and substrings --------------------------------------------------

struct WidthCase {
    const char* name;
    std::string (*fn)(std::string_view, int);
    const char* text;
    int n;
    const char* expected;
};

TEST(Text, WidthRoutinesPadCutAndTrimByTheirOwnRules) {
    const WidthCase cases[] = {
        {"ZeroFill keeps the last digits", tv::ZeroFill, "12345", 3, "345"},
        {"RightJustify keeps the last digits", tv::RightJustify, "12345", 3, "345"},
        {"LeftJustify keeps the first digits", tv::LeftJustify, "12345", 3, "123"},
        {"ZeroFill trims before padding", tv::ZeroFill, " 7 ", 3, "007"},
        {"LeftJustify keeps leading blanks", tv::LeftJustify, " 7", 3, " 7 "},
        {"RightJustify trims and pads", tv::RightJustify, "12 ", 5, "   12"},
        {"ZeroFill width 0 is empty", tv::ZeroFill, "12", 0, ""},
        {"LeftJustify negative width", tv::LeftJustify, "12", -1, ""},
        {"LeftChars whole when shorter", tv::LeftChars, "AB", 5, "AB"},
        {"LeftChars zero", tv::LeftChars, "AB", 0, ""},
        {"RightChars last", tv::RightChars, "ABCD", 2, "CD"},
        {"RightChars whole when shorter", tv::RightChars, "AB", 5, "AB"},
        {"RightChars zero", tv::RightChars, "AB", 0, ""},
        // Positions count characters, not bytes.
        {"LeftJustify counts characters", tv::LeftJustify, "Seán", 5, "Seán "},
        {"RightChars counts characters", tv::RightChars, "Ó Briain", 7, " Briain"},
        {"ZeroFill counts characters", tv::ZeroFill, "é1", 3, "0é1"},
        // A character Windows-1252 cannot hold is kept, never made "?".
        {"LeftChars keeps characters the code page lacks", tv::LeftChars, "Łódź 王", 3, "Łód"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.fn(c.text, c.n), c.expected) << c.name;
}

TEST(Text, SingleByteTwinsWorkOnBytes) {
    // "Seán" in Windows-1252 is four bytes.
    EXPECT_EQ(tv::LeftJustifyA("Se\xE1n", 5), "Se\xE1n ");
    EXPECT_EQ(tv::RightJustifyA(" Se\xE1n ", 6), "  Se\xE1n");
    EXPECT_EQ(tv::TrimBlanksA("  Se\xE1n "), "Se\xE1n");
    EXPECT_EQ(tv::SubStrA("Se\xE1n", 3, 1), "\xE1");
    EXPECT_EQ(tv::TrimBlanksShort("  Se\xE1n "), "Seán");  // short string in, UTF-8 out
    EXPECT_TRUE(tv::IsAlphaShort(" x"));
    EXPECT_EQ(tv::ReplicateCharA(0xE1, 2), "\xE1\xE1");
}

TEST(Text, SubStrClipsItsRange) {
    struct {
        const char* text;
        int start, count;
        const char* expected;
    } cases[] = {
        {"ABC", 5, 2, "C"},  // start past the end gives the last character
        {"ABC", 5, 0, "C"},  // ... even for a count of 0
        {"ABC", 2, 0, ""},  {"ABC", 2, 5, "BC"}, {"ABC", 0, 2, "AB"},  // start counts as 1
        {"ABC", 3, 1, "C"}, {"", 1, 3, ""},      {"", 4, 0, ""},      {"Seán", 3, 2, "án"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tv::SubStr(c.text, c.start, c.count), c.expected)
            << c.text << " " << c.start << " " << c.count;
}

TEST(Text, DelimitedFieldCountsFieldsFromOne) {
    struct {
        const char* text;
        const char* delim;
        int n;
        const char* expected;
    } cases[] = {
        {"a~b~c", "~", 2, "b"},  {"a~b~c", "~", 3, "c"}, {"a~b", "~", 3, ""},
        {"a~~c", "~", 2, ""},    {"a~b", "~", 0, ""},    {"", "~", 1, ""},
        {"Seán~Ó", "~", 2, "Ó"}, {"a;b", ";", 1, "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tv::DelimitedField(c.text, c.delim, c.n), c.expected) << c.text << " " << c.n;
}

// ---- Blank tests and character classes -----------------------------------------

TEST(Text, BlankTestsAndCharacterClasses) {
    EXPECT_TRUE(tv::IsBlankText(""));
    EXPECT_TRUE(tv::IsBlankText("\t \r\n"));
    EXPECT_FALSE(tv::IsBlankText(" é "));
    EXPECT_EQ(tv::TrimBlanks("\t x \t"), "\t x \t");  // blanks only, tabs stay
    EXPECT_EQ(tv::TrimBlanks("   "), "");
    EXPECT_EQ(tv::TrimBlanks("  Seán €  "), "Seán €");
    EXPECT_EQ(tv::TrimBlanks(" Ωmega 王 "), "Ωmega 王");  // kept, never made "?"

    EXPECT_TRUE(tv::IsAllDigits(""));
    EXPECT_TRUE(tv::IsAllDigits("0123"));
    EXPECT_FALSE(tv::IsAllDigits("12 3"));
    EXPECT_FALSE(tv::IsAllDigits("١٢"));  // other scripts' digits are not 0-9

    EXPECT_TRUE(tv::IsAlpha("  b12"));
    EXPECT_TRUE(tv::IsAlpha("\tZ"));
    EXPECT_FALSE(tv::IsAlpha("Éire"));
    EXPECT_FALSE(tv::IsAlpha("1a"));
    EXPECT_FALSE(tv::IsAlpha("   "));

    EXPECT_EQ(tv::DigitsOnly("01-234 56é7"), "01234567");
    EXPECT_EQ(tv::AlnumOnly("a-B_c é1!"), "aB_c1");
    EXPECT_EQ(tv::RemoveQuotes("\"a\",\"b\""), "a,b");
    EXPECT_EQ(tv::RemoveSpaces(" a b \"c d\" "), "ab\"cd\"");
    EXPECT_EQ(tv::Blanks(3), "   ");
    EXPECT_EQ(tv::Blanks(-2), "");
    EXPECT_EQ(tv::ReplicateChar(48, 3), "000");
    EXPECT_EQ(tv::ReplicateChar(U'é', 2), "éé");
}

TEST(Text, IncTrailingNumberAdvancesOnlyTheFinalDigitRun) {
    struct {
        const char* text;
        std::int64_t step;
        const char* expected;
    } cases[] = {
        {"PAY0099", 1, "PAY0100"},
        {"A9", 1, "A10"},
        {"A12B3", 1, "A12B4"},
        {"ABC", 1, "ABC1"},
        {"0000", 1, "0001"},
        {"A99", 1, "A100"},
        {"   ", 1, "001"},
        {"", 1, ""},
        {"_01", 1, "_02"},
        {"EMP09", 1, "EMP10"},
        {"A10", -1, "A09"},
        {"X005", 10, "X015"},
        {"Seán7", 1, "Seán8"},
        // A run longer than any machine integer still advances.
        {"R99999999999999999999999", 1, "R100000000000000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tv::IncTrailingNumber(c.text, c.step), c.expected) << c.text;
}

// ---- Latin base letters -------------------------------------------------------------

// Every Latin letter with a mark, stroke or hook, and every ligature, comes
// out as its base letters in the case it had; a decomposed accent goes with
// it; what is not a Latin letter passes untouched for the caller to judge.
TEST(Text, LatinBaseLettersKeepCaseAndEveryLetter) {
    const std::pair<const char*, const char*> cases[] = {
        {"Muñoz", "Munoz"},
        {"Jérôme", "Jerome"},
        {"Søren Færch", "Soren Faerch"},
        {"Weiß WEIẞ", "Weiss WEISS"},
        {"Łukasz Wiśniewski", "Lukasz Wisniewski"},
        {"Seán Ó Briain", "Sean O Briain"},
        {"ÆSIR æsir Œuvre œuf", "AESIR aesir OEuvre oeuf"},
        {"Þór þorn Ðuro ð", "THor thorn Duro d"},
        {"Ĳssel ĳs ǅemal Ǉubo", "IJssel ijs Dzemal LJubo"},
        {"Nguyễn Thị Ðặng", "Nguyen Thi Dang"},    // Latin Extended Additional
        {"Mª José Nº 5", "Ma Jose No 5"},          // ordinal indicators
        {"Zoe\u0308 e\u0301", "Zoe e"},            // accents typed after their letters
        {"Ωmega 王 €5 & ×÷", "Ωmega 王 €5 & ×÷"},  // no Latin letter: left as it is
        {"plain ASCII 123", "plain ASCII 123"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(tv::LatinBaseLetters(in), out) << in;
}

TEST(Text, EveryLatinBaseLetterIsPlainAsciiLetters) {
    // No table entry may hand back a character that a plain-letter file
    // would drop again.
    for (char32_t c = 0x00A0; c < 0x1F00; ++c) {
        for (const char b : tv::LatinBaseLettersOf(c))
            EXPECT_TRUE((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
                << "U+" << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_EQ(tv::LatinBaseLettersOf(U'A'), "");
    EXPECT_EQ(tv::LatinBaseLettersOf(U'\u00D7'), "");  // ×
    EXPECT_EQ(tv::LatinBaseLettersOf(U'\u0138'), "k");
    EXPECT_EQ(tv::LatinBaseLettersOf(U'\u0141'), "L");
}

// ---- Numbers ----------------------------------------------------------------------

TEST(Text, StreamToStringReadsTheRestAsWindows1252) {
    std::istringstream in(std::string("ab\xE9\x80"));
    in.get();
    EXPECT_EQ(tv::StreamToString(in), "bé€");
    EXPECT_EQ(tv::StreamToString(in), "");
}

}  // namespace
