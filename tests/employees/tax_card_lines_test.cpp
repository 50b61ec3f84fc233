// The employee form's tax card lines: only the employee's payments, in the
// key's order (record order within the employee), the payment kind and
// dates spelt for the grid and the total PRSI summed.
#include "employees/tax_card_lines.h"

#include <gtest/gtest.h>

#include "common/company_fixture.h"

namespace {

using tv::Date;
using tv::Money;
using tvtest::AddRow;

std::size_t Column(std::string_view field) {
    for (std::size_t i = 0; i < tv::kTaxCardColumns.size(); ++i)
        if (tv::kTaxCardColumns[i] == field) return i;
    ADD_FAILURE() << "no column " << field;
    return 0;
}

TEST(TaxCardLines, TheEmployeesPaymentsInKeyOrderWithKindDatesAndTotalPrsi) {
    tvtest::CompanyFixture company;
    AddRow("PAYMENT", {{"EMPNO", 2}, {"WEEKNO", 1}, {"PayNdx", "01"}});
    AddRow("PAYMENT", {{"EMPNO", 1},
                       {"WEEKNO", 53},
                       {"PayNdx", "01"},
                       {"PAYDATE", Date::fromYmd(2025, 12, 31)},
                       {"RPNNum", "4"},
                       {"EE_RSI", Money::parseOrThrow("41.20")},
                       {"ER_RSI", Money::parseOrThrow("115.35")}});
    AddRow("PAYMENT", {{"EMPNO", 1},
                       {"WEEKNO", 5},
                       {"PayNdx", "02"},
                       {"PAYDATE", Date::fromYmd(2025, 2, 3)},
                       {"FINISHDATE", Date::fromYmd(2025, 2, 7)}});

    const auto lines = tv::ReadTaxCardLines(company.db(), 1);
    ASSERT_EQ(lines.size(), 2u);
    // The key holds the employee number only: their rows keep record order.
    EXPECT_EQ(lines[0].weekNo, 53);
    EXPECT_EQ(lines[1].weekNo, 5);

    EXPECT_EQ(lines[0].texts[Column("PayNdx")], "P");
    EXPECT_EQ(lines[1].texts[Column("PayNdx")], "S");
    EXPECT_EQ(lines[0].texts[Column("PAYDATE")], "31/12/2025");
    EXPECT_EQ(lines[0].texts[Column("FINISHDATE")], "");
    EXPECT_EQ(lines[1].texts[Column("FINISHDATE")], "07/02/2025");
    EXPECT_EQ(lines[0].texts[Column("RPNNum")], "4");
    EXPECT_EQ(lines[0].texts[Column("WEEKNO")], "53");
    EXPECT_EQ(lines[0].totalPrsi, Money::parseOrThrow("156.55"));
    EXPECT_EQ(lines[1].totalPrsi, Money());
    EXPECT_EQ(tv::kTaxCardColumns[tv::kTaxCardTotalPrsiColumn], "");
    EXPECT_EQ(lines[0].texts[tv::kTaxCardTotalPrsiColumn], "");
}

TEST(TaxCardLines, AnEmployeeWithoutPaymentsHasNoLines) {
    tvtest::CompanyFixture company;
    AddRow("PAYMENT", {{"EMPNO", 2}, {"WEEKNO", 1}, {"PayNdx", "01"}});
    EXPECT_TRUE(tv::ReadTaxCardLines(company.db(), 1).empty());
    EXPECT_TRUE(tv::ReadTaxCardLines(company.db(), 3).empty());
}

}  // namespace
