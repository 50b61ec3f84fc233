// The texts of stored numbers and of their refusals; that they agree with
// what the table engine stores is pinned in the engine's tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "common/test_values.h"
#include "platform/values/stored_number.h"
using tv::Money;

namespace {

using tvtest::M;

TEST(StoredNumberText, AnExactHalfGoesAwayFromZeroWhereMoneyTextGoesToEven) {
    EXPECT_EQ(M("168.005").toString(2), "168.00");
    EXPECT_EQ(tv::StoredNumberText(M("168.005"), 2), "168.01");
    EXPECT_EQ(tv::StoredNumberText(M("-0.125"), 2), "-0.13");
    EXPECT_EQ(tv::StoredNumberText(M("2.5"), 0), "3");
    EXPECT_EQ(tv::StoredNumberText(M("1.23456"), 5), "1.2346");
    EXPECT_EQ(tv::StoredNumberGroupedText(M("1234.565"), 2), "1,234.57");
}

// Typed text is rounded once, from the text, to the field's places, as
// the engine stores a number: reading it to four places first (half to
// even) and then to the field's would put "12.344999" a cent high.
TEST(StoredNumberFromText, RoundsOnceFromTheTextToTheFieldsPlaces) {
    const struct {
        const char* text;
        int decimals;
        const char* kept;
    } cases[] = {
        {"12.344999", 2, "12.34"},
        {"0.004999", 2, "0.00"},
        {"0.005", 2, "0.01"},
        {"-0.005", 2, "-0.01"},
        {"1.234", 2, "1.23"},
        {"1,234.565", 2, "1234.57"},
        {"2.49999", 0, "2"},
        {"-2.5", 0, "-3"},
        {"7", 2, "7.00"},
        {"1.23456", 4, "1.2346"},
        {"1.234549999", 4, "1.2345"},
        {"0.00005", 5, "0.0001"},
    };
    for (const auto& c : cases) {
        const std::optional<Money> m = tv::StoredNumberFromText(c.text, c.decimals);
        ASSERT_TRUE(m.has_value()) << c.text;
        EXPECT_EQ(m->toString(std::min(c.decimals, 4)), c.kept) << c.text;
    }
    for (const char* text : {"", "1e3", "1,2,3", "--5", "12a"})
        EXPECT_FALSE(tv::StoredNumberFromText(text, 2).has_value()) << text;
    // Money's own reading, which the import formats rely on, still keeps
    // four places, rounded half to even.
    EXPECT_EQ(Money::parse("12.344999")->toString(4), "12.3450");
    EXPECT_EQ(Money::parse("0.00005")->units(), 0);
}

TEST(StoredNumberRefusal, NamesTheBoxAndTheLimitItPassed) {
    const struct {
        const char* value;
        tv::NumberFieldSize size;
        const char* said;
    } cases[] = {
        {"1234.50", {5, 2}, "Days cannot be more than 99.99"},
        {"99.995", {5, 2}, "Days cannot be more than 99.99"},  // rounds to 100.00
        {"99.994", {5, 2}, ""},
        {"-10", {5, 2}, "Days cannot be less than -9.99"},
        {"-1", {4, 2}, "Days cannot be less than -0.99"},
        {"10000000000", {12, 2}, "Days cannot be more than 999,999,999.99"},
        {"100000", {5, 0}, "Days cannot be more than 99,999"},
        // More places than money keeps are spelt out all the same.
        {"1000000", {12, 5}, "Days cannot be more than 999,999.99999"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tv::NumberFieldRefusal("Days", M(c.value), c.size), c.said) << c.value;
    EXPECT_EQ(tv::WorkedOutNumberRefusal("Days x Hours per day", "Hours", M("9629.1"), {6, 2}),
              "Hours would be 9,629.10 (Days x Hours per day), but cannot be more than 999.99");
    EXPECT_EQ(tv::WorkedOutNumberRefusal("Days x Hours per day", "Hours", M("999.99"), {6, 2}), "");
}

}  // namespace
