#include "rules/prsi_classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

using tv::Date;

TEST(PrsiClasses, IsValidPRSIClass) {
    for (const char* ok : {"AX", "A0", "A1", "A8", "A9", "J0", "S0", "S1", "M", "J1", "AL", " A1 "})
        EXPECT_TRUE(tv::IsValidPRSIClass(ok)) << ok;
    for (const char* bad :
         {"a1", "A", "0~A", "", "   ", "~", "A1~", "AX~A0", "B1", "X", "m", "A1A"})
        EXPECT_FALSE(tv::IsValidPRSIClass(bad)) << bad;
}

TEST(PrsiClasses, EmployerPRSILowLimitsChangeOnFirstJanuary2025) {
    const Date before = Date::fromYmd(2024, 12, 31);
    const Date from = Date::fromYmd(2025, 1, 1);
    EXPECT_EQ(tv::EmployerPRSILowLimitWeekly(before), 496);
    EXPECT_EQ(tv::EmployerPRSILowLimitWeekly(from), 527);
    EXPECT_EQ(tv::EmployerPRSILowLimitFortnightly(before), 992);
    EXPECT_EQ(tv::EmployerPRSILowLimitFortnightly(from), 1054);
    EXPECT_EQ(tv::EmployerPRSILowLimitMonthly(before), 2149);
    EXPECT_EQ(tv::EmployerPRSILowLimitMonthly(Date::fromYmd(2025, 12, 31)), 2284);
}
