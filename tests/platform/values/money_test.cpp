#include "platform/values/money.h"

#include <gtest/gtest.h>

#include "common/test_values.h"

using tv::Money;
using tv::Rounding;

namespace {
using tvtest::M;
}  // namespace

TEST(Money, ParsesLocaleFreeText) {
    struct Case {
        const char* text;
        std::int64_t units;
    };
    const Case cases[] = {
        {"0", 0},
        {"12.5", 125000},
        {"-0.0001", -1},
        {"1,234.56", 12345600},
        {"-12,345,678.5", -123456785000},
        {"999,999.", 9999990000},
        {" 7 ", 70000},
        {"+3.25", 32500},
        {".5", 5000},
        {"0.00005", 0},
        {"0.00015", 2},
        {"-1.23456", -12346},
        {"999999999.9999", 9999999999999},
    };
    for (const auto& c : cases) {
        auto m = Money::parse(c.text);
        ASSERT_TRUE(m.has_value()) << c.text;
        EXPECT_EQ(m->units(), c.units) << c.text;
    }
    // Text that only looks like an amount: exponents, words, doubled signs
    // and commas that do not group thousands.
    for (const char* bad :
         {"",         "  ",       "abc",  "1.2.3",    "12,5.0.", "1e5",  "-",     "12 34",
          "5,00.1.1", "1e12",     "NaN",  "inf",      "--5",     "+-5",  "1,2,3", ",5",
          "1,,234",   "1234,567", "1,23", "1,2345.6", "1,234,",  "-,123"})
        EXPECT_FALSE(Money::parse(bad).has_value()) << bad;
    EXPECT_THROW(Money::parseOrThrow("x"), std::invalid_argument);
}

TEST(Money, FormatsWithFixedDecimals) {
    EXPECT_EQ(M("1234.5").toString(), "1234.50");
    EXPECT_EQ(M("-0.005").toString(), "0.00");  // half to even, no "-0.00"
    EXPECT_EQ(M("0.015").toString(), "0.02");
    EXPECT_EQ(M("1234567.891").toGroupedString(), "1,234,567.89");
    EXPECT_EQ(M("-1234").toGroupedString(0), "-1,234");
    EXPECT_EQ(M("12.3456").toString(4), "12.3456");
}

TEST(Money, ProductsAndQuotientsRoundToFourDecimalsHalfEven) {
    EXPECT_EQ(M("377.00") * M("0.041"), M("15.457"));
    EXPECT_EQ(M("0.0001") * M("0.5"), M("0"));       // 0.00005 -> even 0
    EXPECT_EQ(M("0.0003") * M("0.5"), M("0.0002"));  // 0.00015 -> even 0.0002
    EXPECT_EQ(M("-0.0003") * M("0.5"), M("-0.0002"));
    EXPECT_EQ(M("44000") / 52, M("846.1538"));
    EXPECT_EQ(M("1") / M("3"), M("0.3333"));
    EXPECT_EQ(M("2") / M("3"), M("0.6667"));
    // Large products do not overflow on the way.
    EXPECT_EQ(M("9000000") * M("9000000"), M("81000000000000"));
    EXPECT_THROW(M("1") / M("0"), std::domain_error);
    EXPECT_THROW(M("1") / 0, std::domain_error);
}

TEST(Money, CentRoundingRules) {
    struct Case {
        const char* in;
        const char* up;
        const char* nearest;
        const char* away;
    };
    const Case cases[] = {
        {"10.00", "10.00", "10.00", "10.00"},      {"10.0001", "10.01", "10.00", "10.00"},
        {"0.0001", "0.01", "0.00", "0.00"},        {"10.005", "10.01", "10.01", "10.01"},
        {"-10.005", "-10.00", "-10.00", "-10.01"}, {"2.125", "2.13", "2.13", "2.13"},
        {"2.135", "2.14", "2.14", "2.14"},         {"1.005", "1.01", "1.01", "1.01"},
        {"2.1249", "2.13", "2.12", "2.12"},        {"-2.125", "-2.12", "-2.12", "-2.13"},
        {"-2.1251", "-2.12", "-2.13", "-2.13"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tv::RoundUpToCent(M(c.in)), M(c.up)) << c.in;
        EXPECT_EQ(tv::RoundToNearestCent(M(c.in)), M(c.nearest)) << c.in;
        EXPECT_EQ(tv::RoundHalfAwayToCent(M(c.in)), M(c.away)) << c.in;
    }
    EXPECT_EQ(tv::RoundMoney(M("2.5"), 0, Rounding::HalfEven), M("2"));
    EXPECT_EQ(tv::RoundMoney(M("3.5"), 0, Rounding::HalfEven), M("4"));
    EXPECT_EQ(tv::RoundMoney(M("-2.7"), 0, Rounding::TowardZero), M("-2"));
    EXPECT_EQ(tv::RoundMoney(M("-2.1"), 0, Rounding::Down), M("-3"));
}
