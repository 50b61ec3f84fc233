#include "platform/str_helpers.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/xbase/expression.h"

#if defined(__i386__) || defined(__x86_64__)
#include <fpu_control.h>
#endif

#include "common/test_support.h"
#include "platform/prompts.h"

namespace fs = std::filesystem;

namespace {

tv::Money M(const char* text) {
    return tv::Money::parseOrThrow(text);
}

// ---- Widths and substrings --------------------------------------------------

struct WidthCase {
    const char* name;
    std::string (*fn)(std::string_view, int);
    const char* text;
    int n;
    const char* expected;
};

TEST(StrHelpers, WidthRoutinesPadCutAndTrimByTheirOwnRules) {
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
        // The single-byte copy loses what Windows-1252 cannot hold.
        {"LeftChars drops foreign characters", tv::LeftChars, "Łódź", 4, "?ód?"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.fn(c.text, c.n), c.expected) << c.name;
}

TEST(StrHelpers, SingleByteTwinsWorkOnBytes) {
    // "Seán" in Windows-1252 is four bytes.
    EXPECT_EQ(tv::LeftJustifyA("Se\xE1n", 5), "Se\xE1n ");
    EXPECT_EQ(tv::RightJustifyA(" Se\xE1n ", 6), "  Se\xE1n");
    EXPECT_EQ(tv::TrimBlanksA("  Se\xE1n "), "Se\xE1n");
    EXPECT_EQ(tv::SubStrA("Se\xE1n", 3, 1), "\xE1");
    EXPECT_EQ(tv::TrimBlanksShort("  Se\xE1n "), "Seán");  // short string in, UTF-8 out
    EXPECT_TRUE(tv::IsAlphaShort(" x"));
    EXPECT_EQ(tv::ReplicateCharA(0xE1, 2), "\xE1\xE1");
}

TEST(StrHelpers, SubStrClipsItsRange) {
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

TEST(StrHelpers, DelimitedFieldCountsFieldsFromOne) {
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

TEST(StrHelpers, BlankTestsAndCharacterClasses) {
    EXPECT_TRUE(tv::IsBlankText(""));
    EXPECT_TRUE(tv::IsBlankText("\t \r\n"));
    EXPECT_FALSE(tv::IsBlankText(" é "));
    EXPECT_EQ(tv::TrimBlanks("\t x \t"), "\t x \t");  // blanks only, tabs stay
    EXPECT_EQ(tv::TrimBlanks("   "), "");
    EXPECT_EQ(tv::TrimBlanks("  Seán €  "), "Seán €");
    EXPECT_EQ(tv::TrimBlanks(" Ωmega "), "?mega");  // outside the code page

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

TEST(StrHelpers, IncTrailingNumberAdvancesOnlyTheFinalDigitRun) {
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

// ---- Numbers ----------------------------------------------------------------------

TEST(StrHelpers, FloatStrRightAlignsWithoutCutting) {
    EXPECT_EQ(tv::FloatStr(5, 0, 12), "   12");  // STR(EMPNO,5)
    EXPECT_EQ(tv::FloatStr(2, 0, 5), " 5");
    EXPECT_EQ(tv::FloatStr(2, 0, 123), "123");
    EXPECT_EQ(tv::FloatStr(8, 2, 1234.5), " 1234.50");
    EXPECT_EQ(tv::FloatStr(6, 1, -2.25), "  -2.3");  // ties away from zero, as STR() rounds
    EXPECT_EQ(tv::FloatStr(3, 1, 0.25), "0.3");
    EXPECT_EQ(tv::FloatStr(3, 1, 0.25), tv::xbase::StrText(0.25, 3, 1));
    EXPECT_EQ(tv::FloatStr(5, 2, 2.675),
              " 2.68");  // decided on the decimal text, not the binary value
    EXPECT_EQ(tv::FloatStr(4, 0, -0.2), "   0");
    EXPECT_EQ(tv::FloatStr(10, 2, M("1234.565")), "   1234.57");
    EXPECT_EQ(tv::FloatStr(10, 2, M("-1234.565")), "  -1234.57");
    EXPECT_EQ(tv::FloatStr(0, 6, M("-1.5")), "-1.500000");
}

TEST(StrHelpers, IntegerTexts) {
    EXPECT_EQ(tv::IntToTextBlankZero(0), "");
    EXPECT_EQ(tv::IntToTextBlankZero(-12), "-12");
    EXPECT_EQ(tv::ZeroPadInt(0, 4), "0000");
    EXPECT_EQ(tv::ZeroPadInt(42, 4), "0042");
    EXPECT_EQ(tv::ZeroPadInt(123456, 4), "3456");
    EXPECT_EQ(tv::ZeroPadInt(-5, 3), "-05");
}

TEST(StrHelpers, NumberParsingIsStrictAndLocaleFree) {
    struct {
        const char* text;
        std::int64_t val;
        double flt;
        const char* money;
    } cases[] = {
        {"42", 42, 42.0, "42"},
        {"  -17 ", -17, -17.0, "-17"},
        {"+8", 8, 8.0, "8"},
        {"12.50", 0, 12.5, "12.50"},
        {".5", 0, 0.5, "0.5"},
        {"1.5e3", 0, 1500.0, "0"},  // exponents are for floating values only
        {"12,50", 0, 0.0, "0"},     // no comma decimals, no thousands commas
        {"1,234.50", 0, 0.0, "0"},
        {"", 0, 0.0, "0"},
        {"   ", 0, 0.0, "0"},
        {"abc", 0, 0.0, "0"},
        {"12abc", 0, 0.0, "0"},
        {"1 2", 0, 0.0, "0"},
        {"+-3", 0, 0.0, "0"},
        {"inf", 0, 0.0, "0"},
        {"99999999999999999999", 0, 1e20, "0"},  // out of range for the whole number
        {"0.00005", 0, 0.00005, "0.0000"},       // four decimals, half to even
        {"0.00015", 0, 0.00015, "0.0002"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tv::ValInt(c.text), c.val) << c.text;
        EXPECT_DOUBLE_EQ(tv::StrToFloatZero(c.text), c.flt) << c.text;
        EXPECT_EQ(tv::StrToMoneyZero(c.text), M(c.money)) << c.text;
    }
}

TEST(StrHelpers, RoundCurrencyHalvesToEven) {
    struct {
        int decimals;
        const char* in;
        const char* out;
    } cases[] = {
        {2, "2.125", "2.12"},   {2, "2.135", "2.14"},   {2, "-2.125", "-2.12"},
        {2, "2.1251", "2.13"},  {0, "2.5", "2"},        {0, "3.5", "4"},
        {3, "1.0025", "1.002"}, {3, "1.0035", "1.004"}, {4, "1.2345", "1.2345"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tv::RoundCurrency(c.decimals, M(c.in)), M(c.out)) << c.in << " " << c.decimals;
}

TEST(StrHelpers, VariantMinMaxAndIIf) {
    using tv::Variant;
    const Variant two = std::int64_t{2}, twoF = 2.0, three = tv::Money::fromEuros(3);
    // Equal values give the first argument, whatever its kind.
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(tv::VarMin(two, twoF)));
    EXPECT_TRUE(std::holds_alternative<double>(tv::VarMax(twoF, two)));
    EXPECT_EQ(tv::VarMin(three, two), two);
    EXPECT_EQ(tv::VarMax(two, three), three);
    EXPECT_EQ(tv::VarMax(Variant(std::string("10")), two), Variant(std::string("10")));
    EXPECT_EQ(tv::VarMin(Variant(std::string("b")), Variant(std::string("a"))),
              Variant(std::string("a")));
    const Variant d1 = tv::Date::fromYmd(2025, 1, 1), d2 = tv::Date::fromYmd(2025, 12, 31);
    EXPECT_EQ(tv::VarMax(d2, d1), d2);
    EXPECT_EQ(tv::VarMin(Variant(true), Variant(false)), Variant(false));
    // A Money amount and a whole number compare exactly.
    EXPECT_EQ(tv::CompareVariants(tv::Money::fromUnits(20001), two), 1);

    EXPECT_THROW(tv::CompareVariants(Variant(true), two), std::invalid_argument);
    EXPECT_THROW(tv::CompareVariants(Variant(std::string("x")), two), std::invalid_argument);

    const Variant text = "abc";  // a literal is a text, not a Boolean
    EXPECT_TRUE(std::holds_alternative<std::string>(text));
    EXPECT_EQ(tv::IIf(true, text, two), text);
    EXPECT_EQ(tv::IIf(false, text, two), two);
}

TEST(StrHelpers, MaskFPUExceptionsStopsTrapsAndRoundsToNearest) {
#if defined(__GLIBC__)
    feenableexcept(FE_DIVBYZERO | FE_INVALID);
#endif
    std::fesetround(FE_UPWARD);
    tv::MaskFPUExceptions();
#if defined(__GLIBC__)
    EXPECT_EQ(fegetexcept(), 0);
#endif
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    volatile double zero = 0.0;
    EXPECT_TRUE(std::isinf(1.0 / zero));
#if defined(__i386__) || defined(__x86_64__)
    fpu_control_t cw = 0;
    _FPU_GETCW(cw);
    EXPECT_EQ(cw & 0x0F3F, 0x033F);  // extended precision, nearest, all masked
#endif
}

// ---- Dates ---------------------------------------------------------------------------

TEST(StrHelpers, DateKeys) {
    EXPECT_EQ(tv::DateToYMD(tv::Date::fromYmd(2025, 3, 1)), "20250301");
    EXPECT_EQ(tv::DateToYMD(tv::Date()), "        ");
    struct {
        const char* text;
        int y, m, d;
    } good[] = {
        {"20250301", 2025, 3, 1},  {"2025-03-01", 2025, 3, 1},    {"2025_03_01", 2025, 3, 1},
        {"2025-03-1", 2025, 3, 1}, {"20241231xyz", 2024, 12, 31},
    };
    for (const auto& c : good)
        EXPECT_EQ(tv::YMDToDate(c.text), tv::Date::fromYmd(c.y, c.m, c.d)) << c.text;
    for (const char* bad : {"20250230", "", "2025", "2025-13-01", "abcdefgh"})
        EXPECT_THROW(tv::YMDToDate(bad), std::invalid_argument) << bad;

    EXPECT_EQ(tv::LastDayOfMonth(tv::Date::fromYmd(2024, 2, 10)), tv::Date::fromYmd(2024, 2, 29));
    EXPECT_EQ(tv::LastDayOfMonth(tv::Date::fromYmd(2025, 2, 10)), tv::Date::fromYmd(2025, 2, 28));
    EXPECT_EQ(tv::LastDayOfMonth(tv::Date::fromYmd(2025, 12, 31)), tv::Date::fromYmd(2025, 12, 31));
    EXPECT_TRUE(tv::LastDayOfMonth(tv::Date()).isBlank());
}

// ---- Files, folders and streams ------------------------------------------------------

TEST(StrHelpers, PathParts) {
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

TEST(StrHelpers, StreamToStringReadsTheRestAsWindows1252) {
    std::istringstream in(std::string("ab\xE9\x80"));
    in.get();
    EXPECT_EQ(tv::StreamToString(in), "bé€");
    EXPECT_EQ(tv::StreamToString(in), "");
}

class DeleteFolderTreeTest : public ::testing::Test {
protected:
    void SetUp() override { startDir_ = fs::current_path(); }
    void TearDown() override {
        EXPECT_EQ(fs::current_path(), startDir_) << "current folder changed";
    }

    static void touch(const fs::path& p) { std::ofstream(p) << "x"; }

    tvtest::TempDir tmp_;
    tv::ScriptedPrompter prompter_;
    tv::ScopedPrompter scoped_{prompter_};
    fs::path startDir_;
};

TEST_F(DeleteFolderTreeTest, RemovesTheWholeTreeButNeverFollowsLinks) {
    const fs::path tree = tmp_ / "Temp";
    const fs::path outside = tmp_ / "Keep";
    fs::create_directories(tree / "sub" / "deeper");
    fs::create_directories(outside);
    touch(tree / "a.dbf");
    touch(tree / ".hidden");
    touch(tree / "sub" / "deeper" / "b.fpt");
    touch(outside / "precious.dbf");
    fs::permissions(tree / "a.dbf", fs::perms::owner_read, fs::perm_options::replace);
    fs::create_directory_symlink(outside, tree / "sub" / "linkToKeep");
    fs::create_symlink(outside / "precious.dbf", tree / "fileLink");

    EXPECT_TRUE(tv::DeleteFolderTree(tree.string() + "/"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_TRUE(fs::exists(outside / "precious.dbf"));
    EXPECT_TRUE(prompter_.shown().empty());
}

TEST_F(DeleteFolderTreeTest, RefusesWrongTargetsWithTheWarningAndTouchesNothing) {
    // A home folder of the test's own, so that a fault cannot reach a real one.
    const fs::path home = tmp_ / "home" / "user";
    fs::create_directories(home);
    touch(home / "marker");
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", home.c_str(), 1);

    const fs::path file = tmp_ / "file.txt";
    touch(file);
    const fs::path target = tmp_ / "target";
    fs::create_directories(target);
    touch(target / "t");
    fs::create_directory_symlink(target, tmp_ / "linkToTarget");

    const std::string wrong[] = {
        "",
        "relative/folder",
        (tmp_ / "missing").string(),
        file.string(),
        (tmp_ / "linkToTarget").string(),
        home.string(),
        (tmp_ / "home").string(),  // holds the home folder
        (home / "..").string(),
    };
    for (const auto& w : wrong) {
        prompter_.answer(tv::PromptButton::Ok);
        EXPECT_FALSE(tv::DeleteFolderTree(w)) << w;
    }
    setenv("HOME", savedHome.c_str(), 1);

    ASSERT_EQ(prompter_.shown().size(), std::size(wrong));
    EXPECT_EQ(prompter_.shown()[2].text, "Cannot remove directory " + (tmp_ / "missing").string());
    EXPECT_EQ(prompter_.shown()[2].icon, tv::PromptIcon::Warning);
    EXPECT_TRUE(fs::exists(home / "marker"));
    EXPECT_TRUE(fs::exists(target / "t"));
    EXPECT_TRUE(fs::exists(file));
    // The root is refused by the same test, checked without any chance of
    // removing anything.
    EXPECT_FALSE(tv::IsSafeFolderTreeTarget("/"));
    EXPECT_FALSE(tv::IsSafeFolderTreeTarget("/tmp/.."));
    EXPECT_TRUE(tv::IsSafeFolderTreeTarget(target.string()));
}

}  // namespace

TEST(StrHelpers, StrKeyWritesIndexKeyNumbers) {
    EXPECT_EQ(tv::StrKey(12, 5), "   12");
    EXPECT_EQ(tv::StrKey(7, 2), " 7");
    EXPECT_EQ(tv::StrKey(-3, 4), "  -3");
    EXPECT_EQ(tv::StrKey(123456, 5), "*****");  // too wide: starred, as STR() writes the key
    EXPECT_EQ(tv::StrKey(123456, 5), tv::xbase::StrText(123456, 5, 0));
}
