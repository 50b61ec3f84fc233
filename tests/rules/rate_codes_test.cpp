#include "rules/rate_codes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "common/test_support.h"

namespace {

TEST(ExpenseCategories, NamesByCode) {
    struct {
        const char* code;
        const char* category;
        const char* sub;
    } cases[] = {
        {"0101", "TRAVEL_AND_SUBSISTENCE", "TRAVEL_VOUCHED"},
        {"0102", "TRAVEL_AND_SUBSISTENCE", "TRAVEL_UNVOUCHED"},
        {"0103", "TRAVEL_AND_SUBSISTENCE", "SUBSISTENCE_VOUCHED"},
        {"0104", "TRAVEL_AND_SUBSISTENCE", "SUBSISTENCE_UNVOUCHED"},
        {"0105", "TRAVEL_AND_SUBSISTENCE", "SITE_BASED_EMPLOYEES"},
        {"0106", "TRAVEL_AND_SUBSISTENCE", "EMERGENCY_TRAVEL"},
        {"0107", "TRAVEL_AND_SUBSISTENCE", "EATING_ON_SITE"},
        {"0108", "TRAVEL_AND_SUBSISTENCE", "Unknown"},
        {"0200", "REMOTE_WORKING_DAILY_ALLOWANCE", ""},
        {"0250", "REMOTE_WORKING_DAILY_ALLOWANCE", ""},
        {"0300", "SMALL_BENEFITS_EXEMPTION", ""},
        {"0400", "Unknown", ""},
        {"", "Unknown", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tv::ExpenseCategoryName(c.code), c.category) << c.code;
        EXPECT_EQ(tv::ExpenseSubCategoryName(c.code), c.sub) << c.code;
    }
    EXPECT_EQ(tv::ExpenseCategoryCode("TRAVEL_AND_SUBSISTENCE"), "0100");
    EXPECT_EQ(tv::ExpenseCategoryCode("REMOTE_WORKING_DAILY_ALLOWANCE"), "0200");
    EXPECT_EQ(tv::ExpenseCategoryCode("SMALL_BENEFITS_EXEMPTION"), "0300");
    EXPECT_EQ(tv::ExpenseCategoryCode("travel_and_subsistence"), "Unknown");
}

// Every name sent is one the revenue service's published interface accepts.
TEST(ExpenseCategories, NamesAreThoseOfThePublishedInterface) {
    TV_SKIP_WITHOUT_REFERENCE();
    std::ifstream in(tvtest::referenceDir() / "revenue" / "paye-employers-rest-api-pit4.json");
    ASSERT_TRUE(in) << "reference interface missing";
    const auto api = nlohmann::json::parse(in);
    const auto& props = api.at("definitions").at("ExpenseBenefit").at("properties");
    const auto categories = props.at("category").at("enum").get<std::set<std::string>>();
    const auto subs = props.at("subCategory").at("enum").get<std::set<std::string>>();
    for (const char* code :
         {"0101", "0102", "0103", "0104", "0105", "0106", "0107", "0200", "0300"}) {
        EXPECT_TRUE(categories.count(tv::ExpenseCategoryName(code))) << code;
        const std::string sub = tv::ExpenseSubCategoryName(code);
        if (!sub.empty()) {
            EXPECT_TRUE(subs.count(sub)) << code;
        }
    }
    for (const auto& name : categories) EXPECT_NE(tv::ExpenseCategoryCode(name), "Unknown") << name;
}

TEST(RateCodes, SuccessorAndStoreRule) {
    EXPECT_EQ(tv::RateCodeAfter(""), "0001");
    EXPECT_EQ(tv::RateCodeAfter("    "), "0001");
    EXPECT_EQ(tv::RateCodeAfter("0012"), "0013");
    EXPECT_EQ(tv::RateCodeAfter("0099"), "0100");
    EXPECT_TRUE(tv::IsLaterRateCode("0012", "0013"));
    EXPECT_TRUE(tv::IsLaterRateCode("", "0001"));
    EXPECT_FALSE(tv::IsLaterRateCode("0013", "0013"));
    EXPECT_FALSE(tv::IsLaterRateCode("0020", "0013"));
}

TEST(RateCodes, PlanGivesBlankRowsTheNextCodesInTableOrder) {
    const auto plan = tv::PlanRateCodes("0012", {"0003", "", "0007", "  ", "0009"});
    EXPECT_EQ(plan.codes, (std::vector<std::string>{"0003", "0013", "0007", "0014", "0009"}));
    EXPECT_EQ(plan.lastGiven, "0014");

    const auto single = tv::PlanRateCodes("0012", {"0001", "", "0002"});
    EXPECT_EQ(single.codes[1], "0013");
    EXPECT_EQ(single.lastGiven, "0013");

    const auto fresh = tv::PlanRateCodes("", {"", ""});
    EXPECT_EQ(fresh.codes, (std::vector<std::string>{"0001", "0002"}));

    const auto none = tv::PlanRateCodes("0012", {"0001"});
    EXPECT_FALSE(none.lastGiven.has_value());
}

TEST(RateCodes, OnlyABlankFirstRowAsksForAssignmentOnOpening) {
    EXPECT_TRUE(tv::RateCodesNeedAssigning({"", "0002"}));
    EXPECT_FALSE(tv::RateCodesNeedAssigning({"0001", ""}));  // repaired by the command only
    EXPECT_FALSE(tv::RateCodesNeedAssigning({}));
}

}  // namespace
