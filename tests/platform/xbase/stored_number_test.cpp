// The number a box shows and the limit it keeps to are the engine's own:
// for every value and field size tried, StoredNumberText reads as what
// the table stores, and FitsNumberField says whether the table takes it.
#include "platform/values/stored_number.h"

#include <gtest/gtest.h>

#include "common/test_support.h"
#include "platform/xbase/xbase.h"

using tv::Money;
using tv::NumberFieldSize;

namespace {

TEST(StoredNumberTest, ShowsAndLimitsAsTheTableStores) {
    // Each size gets its own column F0..F6 in one table, so every value is tried against every
    // field shape.
    const NumberFieldSize sizes[] = {{6, 2}, {5, 2}, {4, 2}, {7, 2}, {5, 0}, {12, 2}, {12, 5}};
    const char* values[] = {"168.005", "-168.005", "0.125",   "-0.125",  "2.5",      "-2.5",
                            "999.99",  "999.994",  "999.995", "-99.99",  "-99.995",  "-100",
                            "99.995",  "0.995",    "0.994",   "-0.99",   "-9.995",   "99999",
                            "99999.5", "-9999",    "-9999.5", "1234.50", "9629.1",   "0",
                            "0.0049",  "-0.005",   "1.2345",  "100000",  "123456.12"};
    tvtest::TempDir dir;
    tv::xbase::Database db(dir.path());
    std::vector<tv::xbase::FieldDef> fields;
    for (std::size_t i = 0; i < std::size(sizes); ++i)
        fields.push_back({"F" + std::to_string(i), 'N', sizes[i].width, sizes[i].decimals});
    db.createTable("NUMS", fields);
    auto c = db.cursor("NUMS");
    // One record is appended and left in edit mode; every write below goes into that same record.
    c.append();
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        const std::string field = "F" + std::to_string(i);
        for (const char* text : values) {
            const NumberFieldSize size = sizes[i];
            SCOPED_TRACE(std::string(text) + " in N(" + std::to_string(size.width) + "," +
                         std::to_string(size.decimals) + ")");
            const Money value = Money::parseOrThrow(text);
            // Only a refusal of the write clears this. A refusal with any other error code fails
            // the check, and an exception of another type ends the test.
            bool taken = true;
            try {
                c.setMoney(field, value);
            } catch (const tv::xbase::XbaseError& e) {
                EXPECT_EQ(e.code(), tv::xbase::ErrorCode::ValueDoesNotFit);
                taken = false;
            }
            // The engine's own refusal is the reference, so the prediction must agree with it for
            // every value and size, in both directions.
            EXPECT_EQ(tv::FitsNumberField(value, size), taken);
            if (!taken) {
                // A refused value must come with a message, and a taken one with an empty string.
                EXPECT_FALSE(tv::NumberFieldRefusal("Box", value, size).empty());
                continue;
            }
            EXPECT_EQ(tv::NumberFieldRefusal("Box", value, size), "");
            // The field reads back the value rounded to the field's decimals. The shown text must
            // also parse to that same value, so the box and the table agree.
            EXPECT_EQ(c.getMoney(field), tv::StoredNumber(value, size.decimals));
            EXPECT_EQ(Money::parseOrThrow(tv::StoredNumberText(value, size.decimals)),
                      c.getMoney(field));
        }
        // The limits themselves are taken, one step of the last place
        // beyond them is not.
        const NumberFieldSize size = sizes[i];
        // The step is one unit of the field's last decimal place. For N(6,2) that is 100 units,
        // one hundredth.
        const Money step = Money::fromUnits(size.decimals >= 4   ? 1
                                            : size.decimals == 3 ? 10
                                            : size.decimals == 2 ? 100
                                            : size.decimals == 1 ? 1000
                                                                 : 10000);
        for (const auto& [edge, taken] :
             {std::pair(tv::LargestStoredNumber(size), true),
              std::pair(tv::LargestStoredNumber(size) + step, false),
              std::pair(tv::SmallestStoredNumber(size), true),
              std::pair(tv::SmallestStoredNumber(size) - step, false)}) {
            SCOPED_TRACE(edge.toString(4) + " in " + field);
            bool written = true;
            try {
                // Here any engine error counts as not written; the error code is not checked.
                c.setMoney(field, edge);
            } catch (const tv::xbase::XbaseError&) {
                written = false;
            }
            EXPECT_EQ(written, taken);
            EXPECT_EQ(tv::FitsNumberField(edge, size), taken);
        }
    }
    // Cancelling abandons the appended record and every value written into it.
    c.cancel();
}

}  // namespace
