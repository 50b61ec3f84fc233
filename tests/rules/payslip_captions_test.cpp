#include "rules/payslip_captions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

TEST(PayslipCaptions, PayslipCaptionsNumberedWithIrishTextsInUtf8) {
    for (std::size_t i = 0; i < tv::PayslipCaptions.size(); ++i) {
        const auto& p = tv::PayslipCaptions[i];
        EXPECT_EQ(p.number, static_cast<int>(i) + 1);
        EXPECT_FALSE(p.english.empty()) << p.number;
        EXPECT_FALSE(p.irish.empty()) << p.number;
    }
    EXPECT_EQ(tv::PayslipCaptions[0].english, "Actual Pay");
    EXPECT_EQ(tv::PayslipCaptions[0].irish, "P\xC3\xA1 tirim");
    EXPECT_EQ(tv::PayslipCaptions[27].irish, "D'uimhir PSP");
    EXPECT_EQ(tv::PayslipCaptions[43].irish,
              "\xC3\x8D"
              "oca\xC3\xAD"
              "ocht/Tr\xC3\xA9imhse Reatha");
    EXPECT_EQ(tv::PayslipCaptions[49].english, "Non Gross");
}
