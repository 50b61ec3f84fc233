// The written order of an employee's payments from their record order,
// payslip numbers and the numbers they were first written under.
#include "company/written_order.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tv;

struct Case {
    const char* label;
    std::vector<WrittenPlace> inRecordOrder;  // recNo, payslip number, first number
    std::vector<std::size_t> expected;
};

TEST(WrittenOrder, PaymentsMadeAnewStandWhereTheyWereFirstWritten) {
    const Case cases[] = {
        {"nothing recalled: record order", {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {0, 1, 2}},
        {"undeleted in place: record order", {{1, 1, 1}, {2, 2, 2}, {3, 4, 4}}, {0, 1, 2}},
        // Weeks 3 and 4 rolled back and packed away, week 4 recalled first.
        {"a later week recalled before an earlier one",
         {{1, 1, 1}, {2, 2, 2}, {3, 5, 4}, {4, 6, 3}},
         {0, 1, 3, 2}},
        // Week 5's main sheet, its adjustment and weeks 6 and 7 rolled
        // back; the adjustment recalled after the rest.
        {"an adjustment recalled last goes back before the later weeks",
         {{1, 4, 4}, {2, 5, 5}, {3, 9, 5}, {4, 10, 7}, {5, 11, 8}, {6, 12, 6}},
         {0, 1, 2, 5, 3, 4}},
        // Week 3 processed again after week 4 came back: it was written
        // after it and built its figures on it.
        {"a payment written after a recall stays after it",
         {{1, 1, 1}, {2, 2, 2}, {3, 5, 4}, {4, 6, 6}},
         {0, 1, 2, 3}},
        // Weeks 1-3, an adjustment sent (number 4) whose outcome was
        // unknown while week 4 was processed (5); accepted after, it took
        // number 6 and joined the year after week 4.
        {"an adjustment accepted after a sheet processed meanwhile stands after it",
         {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 6, 6}, {5, 5, 5}, {6, 7, 7}},
         {0, 1, 2, 4, 3, 5}},
        {"equal numbers keep their record order", {{1, 1, 1}, {2, 4, 4}, {3, 4, 4}}, {0, 1, 2}},
        {"payments without numbers keep their places",
         {{1, 0, 0}, {2, 0, 0}, {3, 5, 3}, {4, 0, 0}},
         {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(WrittenOrder(c.inRecordOrder), c.expected);
    }
}

}  // namespace
