// The hours of a multiplier pay item: worked out from the units (Units x
// Hours Factor) when the rate is chosen and when the units change, and
// otherwise kept as they stand, so that what Save posts to GROSS is the
// hours the dialog shows.  Save used to work them out again over hours
// typed after the units: 4 typed, 338.00 posted, and the sheet refused as
// "Too Many Hours" for hours nobody typed.
#include <gtest/gtest.h>

#include <functional>

#include "common/company_fixture.h"
#include "common/test_values.h"
#include "payrun/pay_item.h"
#include "payrun/timesheet_controller.h"
#include "platform/prompts.h"

using namespace tv;

namespace payitemhourstest {

using tvtest::M;

class PayItemHours : public ::testing::Test {
protected:
    void SetUp() override {
        tvtest::AddRow("RATES1", {{"DESC", "Basic"},
                                  {"RATE", M("1")},
                                  {"RATETYPE", "M"},
                                  {"TAXABLE", true},
                                  {"RateCode", "0001"}});
        tvtest::AddRow("RATES1", {{"DESC", "Piece"},
                                  {"RATE", M("2")},
                                  {"RATETYPE", "A"},
                                  {"TAXABLE", true},
                                  {"RateCode", "0002"}});
        // Basic pay of 169 hours at 2.00 an hour.
        tvtest::AddRow("EMPLOYEE", {{"EMPNO", 1},
                                    {"FNAME", "Emp"},
                                    {"LNAME", "One"},
                                    {"PAYPERIOD", "W"},
                                    {"TAXBASIS", "C"},
                                    {"BASICPAY", M("2")},
                                    {"HRSFACT", M("169")},
                                    {"EXT_PRSI", "N"}});
    }

    tvtest::CompanyFixture company;
    ScriptedPrompter prompts;
    ScopedPrompter scope{prompts};
};

// Each case drives the dialog's controller as the clerk's keys do, then
// posts the line through the sheet as Save does.
TEST_F(PayItemHours, SavePostsTheHoursShownWorkedOutOnlyAsTheRateOrUnitsChange) {
    struct Case {
        const char* name;
        std::function<void(PayItemController&)> keys;
        const char* hours;  // shown, and posted to GROSS
        const char* units;
        const char* total;
    };
    const Case cases[] = {
        {"hours typed after the units are kept",
         [](PayItemController& i) {
             i.chooseRate("Basic");
             i.setUnits(M("2"));
             i.setHours(M("4"));
         },
         "4.00", "2.00", "4.00"},
        {"units changed after the hours work them out again",
         [](PayItemController& i) {
             i.chooseRate("Basic");
             i.setHours(M("4"));
             i.setUnits(M("0.5"));
         },
         "84.50", "0.50", "1.00"},
        {"a rate chosen after units and hours works them out",
         [](PayItemController& i) {
             i.chooseRate("Piece");
             i.setUnits(M("0.5"));
             i.setHours(M("7"));
             i.chooseRate("Basic");
         },
         "84.50", "0.50", "1.00"},
        {"hours the line could not hold when the rate was chosen, typed since",
         [](PayItemController& i) {
             i.setUnits(M("6"));  // 1,014.00 hours, more than the line holds
             i.chooseRate("Basic");
             i.setHours(M("40"));
         },
         "40.00", "6.00", "12.00"},
        {"a line of another type keeps the hours typed",
         [](PayItemController& i) {
             i.chooseRate("Piece");
             i.setUnits(M("3"));
             i.setHours(M("7.25"));
         },
         "7.25", "3.00", "6.00"},
    };
    // Each case in a week of its own.
    int week = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++week;
        TimeSheetController t(company.db(), PayRunSpec{0, week, 3, Date::fromYmd(2025, 3, 7)},
                              prompts);
        t.loadEmployeeList();
        ASSERT_TRUE(t.addPrimarySheet());
        PayItemController item = t.payItem(PayItemMode::Add);
        c.keys(item);
        EXPECT_EQ(item.line().hours, M(c.hours)) << "shown before Save";
        ASSERT_TRUE(item.save());
        EXPECT_EQ(item.line().hours, M(c.hours));
        ASSERT_TRUE(t.savePayLine(item.line()));
        EXPECT_TRUE(prompts.shown().empty()) << prompts.shownTexts().front();
        const std::vector<PayLine> lines = ReadSheetLines(company.db(), 1, week, "01");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].hours, M(c.hours));
        EXPECT_EQ(lines[0].units, M(c.units));
        EXPECT_EQ(lines[0].total, M(c.total));
    }
}

}  // namespace payitemhourstest
