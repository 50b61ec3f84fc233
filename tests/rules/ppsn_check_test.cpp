#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "rules/identifiers.h"

// Expected answers from python3-stdnum's stdnum.ie.pps (is_valid), which
// implements the same modulus-23 check; the last group marks where this
// program's rule deliberately differs from it.
TEST(PpsnCheck, IsValidPPSNAgreesWithIndependentChecker) {
    struct Case {
        const char* ppsn;
        bool valid;
    };
    const Case fromStdnum[] = {
        {"8172805D", true},  {"8172805E", false},  {"6931661Q", true},  {"6931661R", false},
        {"0136160H", true},  {"0136160I", false},  {"9088133DA", true}, {"9088133EA", false},
        {"0367580GA", true}, {"0367580HA", false}, {"9183313KA", true}, {"9183313LA", false},
        {"9012851VW", true}, {"9012851WW", false}, {"9747925BT", true}, {"9747925CT", false},
        {"8787619KX", true}, {"8787619LX", false}, {"6905935GW", true}, {"6905935HW", false},
        {"6433435F", true},  {"6433435FT", true},  {"6433435FW", true}, {"6433435E", false},
        {"6433435OA", true}, {"6433435VH", false}, {"1234567TW", true}, {"1234567FA", true},
        {"0000000W", true},  {"0000000WA", false}, {"9999999A", false},
    };
    for (const auto& c : fromStdnum) EXPECT_EQ(tv::IsValidPPSN(c.ppsn), c.valid) << c.ppsn;

    // Ninth letters B to V weigh 2 to 22 (check letters from stdnum's
    // ie.vat.calc_check_digit, the general form of the same sum).
    EXPECT_TRUE(tv::IsValidPPSN("3889424NB"));
    EXPECT_TRUE(tv::IsValidPPSN("5451824RK"));
    EXPECT_TRUE(tv::IsValidPPSN("8492059SV"));
    EXPECT_FALSE(tv::IsValidPPSN("8492059TV"));
    // "Z" weighs as "A" does.
    EXPECT_TRUE(tv::IsValidPPSN("6433435OZ"));

    // Where this program is stricter: a ninth "H" is always refused (stdnum
    // accepts 6433435IH), the letters are case-sensitive, and the text is
    // taken as given.
    EXPECT_FALSE(tv::IsValidPPSN("6433435IH"));
    EXPECT_FALSE(tv::IsValidPPSN("6433435f"));
    EXPECT_FALSE(tv::IsValidPPSN(" 6433435F"));
    // Too short, or a non-digit among the first seven characters.
    EXPECT_FALSE(tv::IsValidPPSN("6433435"));
    EXPECT_FALSE(tv::IsValidPPSN(""));
    EXPECT_FALSE(tv::IsValidPPSN("64334A5F"));
    EXPECT_FALSE(tv::IsValidPPSN("643 435F"));
    // Texts longer than nine characters are checked without a suffix weight.
    EXPECT_TRUE(tv::IsValidPPSN("6433435FXX"));
}
