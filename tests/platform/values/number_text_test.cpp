#include "platform/values/number_text.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/test_values.h"

#if defined(__i386__) || defined(__x86_64__)
#include <fpu_control.h>
#endif

namespace fs = std::filesystem;

namespace {

using tvtest::M;

TEST(NumberText, IntegerTexts) {
    EXPECT_EQ(tv::IntToTextBlankZero(0), "");
    EXPECT_EQ(tv::IntToTextBlankZero(-12), "-12");
    EXPECT_EQ(tv::ZeroPadInt(0, 4), "0000");
    EXPECT_EQ(tv::ZeroPadInt(42, 4), "0042");
    EXPECT_EQ(tv::ZeroPadInt(123456, 4), "3456");
    EXPECT_EQ(tv::ZeroPadInt(-5, 3), "-05");
}

TEST(NumberText, NumberParsingIsStrictAndLocaleFree) {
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

TEST(NumberText, RoundCurrencyHalvesToEven) {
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

TEST(NumberText, VariantMinMaxAndIIf) {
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

TEST(NumberText, MaskFPUExceptionsStopsTrapsAndRoundsToNearest) {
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

}  // namespace
