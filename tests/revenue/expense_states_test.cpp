// The names the clerk reads for the states of expense and benefit items.
#include "revenue/expenses/expense_states.h"

#include <gtest/gtest.h>

namespace tv::expenses {
namespace {

TEST(ExpenseStates, EachCodeHasItsNameAndOthersNone) {
    const struct {
        const char* code;
        const char* name;
    } cases[] = {
        {"N", "For Submission"},
        {"P", "Not confirmed"},
        {"Y", "Confirmed"},
        {"I", "Invalid"},
        {"D", "Deleted"},
        {"R", "Replaced"},
        {"X", "Re-submitted"},
        {" P ", "Not confirmed"},
        {"", ""},
        {"n", ""},
        {"Q", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ItemStateName(c.code), c.name) << "code '" << c.code << "'";
}

}  // namespace
}  // namespace tv::expenses
