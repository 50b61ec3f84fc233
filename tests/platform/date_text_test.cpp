#include "platform/date_text.h"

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

TEST(DateText, DateKeys) {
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

}  // namespace
