/*
 * Checks two summing functions against rows written straight into a company fixture's tables. Each
 * test fills PRSAINFO or PAYMENT through a cursor inside InAction, then asks the function for
 * several employee numbers, one of them with no rows, which must give a zero Money.
 */
#include "payrun/calc_tables.h"

#include <gtest/gtest.h>

#include "common/company_fixture.h"

namespace {

using tv::Money;
using tv::xbase::Cursor;

Money Euro(std::string_view text) {
    return Money::parseOrThrow(text);
}

TEST(CalcTables, PriorPrsaReliefSumsTheEmployeesRows) {
    tvtest::CompanyFixture company;
    // Before any row is appended, employee 1's relief is zero Money.
    EXPECT_EQ(tv::PriorPrsaReliefOfEmployee(company.db(), 1), Money());

    struct {
        int empNo;
        const char *allow, *rac;
    } rows[] = {
        {1, "100.25", "20.00"},
        {12, "999.99", "1.00"},  // another employee whose number starts alike
        {1, "50.50", ""},        // blank amount counts as 0
        {0, "7.00", "7.00"},
        {1, "0.00", "30.10"},
    };
    Cursor info = company.db().cursor("PRSAINFO");
    tvtest::InAction([&] {
        for (const auto& r : rows) {
            info.append();
            info.setInt("EMPNO", r.empNo);
            info.setMoney("PRSAALLOW", Euro(r.allow));
            // RAC_AMT is left unset when the amount is blank, and the expected sums below count it
            // as zero.
            if (*r.rac) info.setMoney("RAC_AMT", Euro(r.rac));
            info.post();
        }
        // A deleted row no longer counts.
        info.append();
        info.setInt("EMPNO", 1);
        info.setMoney("PRSAALLOW", Euro("1000"));
        info.post();
        info.deleteRecord();
    });

    // Employee 1's total is 100.25+20.00+50.50+0.00+30.10 = 200.85. Both PRSAALLOW and RAC_AMT
    // count, while the deleted 1000 row and the rows of employees 12 and 0 do not.
    EXPECT_EQ(tv::PriorPrsaReliefOfEmployee(company.db(), 1), Euro("200.85"));
    // 999.99+1.00 = 1000.99, so asking for 12 takes none of employee 1's rows.
    EXPECT_EQ(tv::PriorPrsaReliefOfEmployee(company.db(), 12), Euro("1000.99"));
    EXPECT_EQ(tv::PriorPrsaReliefOfEmployee(company.db(), 2), Money());
}

TEST(CalcTables, UscGrossOfClassesA8A9TakesOnlyThoseClasses) {
    tvtest::CompanyFixture company;
    struct {
        int empNo;
        const char *cls, *gross;
    } rows[] = {
        {3, "A8", "400.00"}, {3, "A9", "250.50"}, {3, "A1", "1000.00"}, {3, "", "80.00"},
        {3, "A", "60.00"},   {3, "8", "70.00"},   {33, "A8", "500.00"}, {3, "a8", "90.00"},
    };
    Cursor pay = company.db().cursor("PAYMENT");
    tvtest::InAction([&] {
        for (const auto& r : rows) {
            pay.append();
            pay.setInt("EMPNO", r.empNo);
            pay.setString("PRSICLASS", r.cls);
            pay.setMoney("GL_GROSS", Euro(r.gross));
            pay.post();
        }
    });
    // Only the exact classes "A8" and "A9" count: 400.00+250.50 = 650.50. The A1, blank, "A", "8"
    // and lowercase "a8" rows are left out.
    EXPECT_EQ(tv::UscGrossOfClassesA8A9(company.db(), 3), Euro("650.50"));
    EXPECT_EQ(tv::UscGrossOfClassesA8A9(company.db(), 33), Euro("500.00"));
    EXPECT_EQ(tv::UscGrossOfClassesA8A9(company.db(), 4), Money());
}

}  // namespace
