#include "platform/index_key_numbers.h"

#include <gtest/gtest.h>

#include "common/test_values.h"
#include "platform/xbase/expression.h"

namespace {

using tvtest::M;

TEST(IndexKeyNumbers, FloatStrRightAlignsWithoutCutting) {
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

}  // namespace

TEST(IndexKeyNumbers, StrKeyWritesIndexKeyNumbers) {
    EXPECT_EQ(tv::StrKey(12, 5), "   12");
    EXPECT_EQ(tv::StrKey(7, 2), " 7");
    EXPECT_EQ(tv::StrKey(-3, 4), "  -3");
    EXPECT_EQ(tv::StrKey(123456, 5), "*****");  // too wide: starred, as STR() writes the key
    EXPECT_EQ(tv::StrKey(123456, 5), tv::xbase::StrText(123456, 5, 0));
}
