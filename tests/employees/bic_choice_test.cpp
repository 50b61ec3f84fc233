#include "employees/bic_choice.h"

#include <gtest/gtest.h>

namespace {

TEST(BicChoice, OneLinePerBankWithThePaddedBic) {
    const std::vector<std::string> lines = tv::BicChoiceLines();
    ASSERT_EQ(lines.size(), tv::SepaBankList.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].substr(0, 11).find('\t'), std::string::npos);
        EXPECT_EQ(lines[i][11], '\t');
        EXPECT_EQ(lines[i].substr(12), tv::SepaBankList[i].name);
    }
}

TEST(BicChoice, TheChosenBicComesBackUnpaddedAndNoLineGivesNothing) {
    for (int i = 0; i < static_cast<int>(tv::SepaBankList.size()); ++i) {
        auto bank = tv::BicChoiceAt(i);
        ASSERT_TRUE(bank);
        EXPECT_EQ(bank->bic, tv::SepaBankList[static_cast<std::size_t>(i)].bic);
        EXPECT_EQ(bank->bic.find(' '), std::string_view::npos);
    }
    EXPECT_FALSE(tv::BicChoiceAt(-1));
    EXPECT_FALSE(tv::BicChoiceAt(static_cast<int>(tv::SepaBankList.size())));
}

}  // namespace
