#include "employees/auto_item_hours.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/test_values.h"

namespace {

using tv::Money;

using tvtest::M;

TEST(AutoItemHours, MultiplierRatesAreHoursAndAmountRatesNone) {
    EXPECT_EQ(tv::AutoItemHours("M", M("2"), M("7.5")), M("15"));
    EXPECT_EQ(tv::AutoItemHours("M", M("1.3333"), M("7.5")), M("9.9998"));
    EXPECT_EQ(tv::AutoItemHours("A", M("2"), M("7.5")), Money());
    EXPECT_EQ(tv::AutoItemHours("", M("2"), M("7.5")), Money());
}

TEST(AutoItemHours, FollowThePayPeriodTheHoursFactorAndEachRowsOwnUnits) {
    struct Case {
        const char* field;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {"PAYPERIOD", {1, 2, 3, 4, 5, 6}},
        {"HRSFACT", {1, 2, 3, 4, 5, 6}},
        {"UNITS", {1}},
        {"UNITS2", {2}},
        {"Units6", {6}},
        {"UNITS7", {}},
        {"AUTORATE", {}},
        {"HRS1", {}},
        {"BASICPAY", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(tv::AutoItemRowsFollowing(c.field), c.rows) << c.field;
}

TEST(NetToGrossRate, SimpleRatesPassAndTheOthersSayWhy) {
    struct Case {
        tv::PayRateTreatment rate;
        bool simple;
    };
    const Case cases[] = {
        {{true, false, false}, true}, {{false, true, true}, true},    {{true, true, false}, false},
        {{true, false, true}, false}, {{false, false, false}, false}, {{false, true, false}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(tv::IsSimplePayRate(c.rate), c.simple);
    EXPECT_EQ(*tv::NetToGrossRateMessage({true, true, false}),
              "This Pay Rate is not valid for Net to Gross calculations\r\n\r\nTaxable Pay must "
              "also be subject to USC and PRSI");
    EXPECT_EQ(*tv::NetToGrossRateMessage({false, false, false}),
              "This Pay Rate is not valid for Net to Gross calculations\r\n\r\nNon Taxable Pay "
              "must be exempt from USC and PRSI");
    EXPECT_FALSE(tv::NetToGrossRateMessage({true, false, false}));
}

}  // namespace
