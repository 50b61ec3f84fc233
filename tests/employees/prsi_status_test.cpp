#include "employees/prsi_status.h"

#include <gtest/gtest.h>

namespace {

TEST(PrsiFlagsForStatus, EachStatusSetsOnlyItsOwnFlag) {
    using F = tv::PrsiFlags;
    const std::pair<int, F> cases[] = {
        {0, F{}},
        {1, F{.classJ = true}},
        {2, F{.director = true}},
        {3, F{.minor = true}},
        {4, F{.fasScheme = true}},
        {5, F{.contract = true}},
        {6, F{.exempt = true}},
        {7, F{}},
    };
    for (const auto& [status, flags] : cases)
        EXPECT_EQ(tv::PrsiFlagsForStatus(status), flags) << status;
    for (int s = 0; s <= 6; ++s) EXPECT_EQ(tv::PrsiStatusNeedsReason(s), s == 6);
}

TEST(StatePensionNotice, OnlyForStatusesWithEmployeePrsi) {
    for (int s = 0; s <= 6; ++s) {
        EXPECT_EQ(tv::NeedsStatePensionNotice(true, s), s == 0 || s == 2 || s == 4) << s;
        EXPECT_FALSE(tv::NeedsStatePensionNotice(false, s));
    }
}

}  // namespace
