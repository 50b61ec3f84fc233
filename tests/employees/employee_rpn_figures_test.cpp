// The RPN page's reads of the employee's own row: the figures of the RPN
// applied and the identifiers a look-up names, for the right employee only.
#include "employees/employee_rpn_figures.h"

#include <gtest/gtest.h>

#include "common/company_fixture.h"

namespace {

using tv::Date;
using tv::Money;
using tvtest::AddRow;

TEST(EmployeeRpnFigures, TheEmployeesFiguresTrimmedWithTheUscExemption) {
    tvtest::CompanyFixture company;
    // Employee 1 carries only a basis and an exemption flag. Employee 2 fills every field the read
    // returns.
    AddRow("EMPLOYEE", {{"EMPNO", 1}, {"TAXBASIS", "E"}, {"EXTFMUSC", "N"}});
    AddRow("EMPLOYEE", {{"EMPNO", 2},
                        {"RPNNum", "  3"},
                        {"RPN_ISSUE", Date::fromYmd(2025, 3, 4)},
                        {"TAXBASIS", "C"},
                        {"ATAXCREDIT", Money::fromEuros(4000)},
                        {"ACUTOFF1", Money::fromEuros(44000)},
                        {"STD_RATE", Money::fromEuros(20)},
                        {"HI_RATE", Money::fromEuros(40)},
                        {"USCRATE1", Money::parseOrThrow("0.5")},
                        {"USCRATE4", Money::fromEuros(8)},
                        {"AUCUTOF1", Money::fromEuros(12012)},
                        {"AUCUTOF4", Money::fromEuros(5)},
                        {"EXTFMUSC", "Y"},
                        {"LPT_AMT", Money::fromEuros(99)}});

    // The RPN number is stored right-justified as "  3" and comes back trimmed as "3".
    const auto f = tv::ReadEmployeeRpnFigures(company.db(), 2);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->rpnNum, "3");
    EXPECT_EQ(f->issued, Date::fromYmd(2025, 3, 4));
    EXPECT_EQ(f->taxBasis, "C");
    EXPECT_EQ(f->taxCredits, Money::fromEuros(4000));
    EXPECT_EQ(f->cutOff1, Money::fromEuros(44000));
    EXPECT_EQ(f->stdRate, Money::fromEuros(20));
    EXPECT_EQ(f->hiRate, Money::fromEuros(40));
    // Fields numbered 1 to 4 land at indexes 0 to 3, so USCRATE4 and AUCUTOF4 are read from index
    // 3.
    EXPECT_EQ(f->uscRates[0], Money::parseOrThrow("0.5"));
    EXPECT_EQ(f->uscRates[3], Money::fromEuros(8));
    EXPECT_EQ(f->uscCutOffs[0], Money::fromEuros(12012));
    EXPECT_EQ(f->uscCutOffs[3], Money::fromEuros(5));
    EXPECT_TRUE(f->uscExempt);
    EXPECT_EQ(f->lpt, Money::fromEuros(99));

    // A row missing most fields still yields figures: EXTFMUSC "N" reads as not exempt, and the
    // unset issue date reads as blank.
    const auto none = tv::ReadEmployeeRpnFigures(company.db(), 1);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->uscExempt);
    EXPECT_TRUE(none->issued.isBlank());
}

TEST(EmployeeRpnFigures, NoFiguresWithoutAnEmployee) {
    tvtest::CompanyFixture company;
    AddRow("EMPLOYEE", {{"EMPNO", 1}});
    // Employee number 0 and the absent number 2 both give an empty result rather than figures.
    EXPECT_FALSE(tv::ReadEmployeeRpnFigures(company.db(), 0));
    EXPECT_FALSE(tv::ReadEmployeeRpnFigures(company.db(), 2));
}

TEST(EmployeeRpnFigures, IdentifiersOfTheEmploymentTrimmed) {
    tvtest::CompanyFixture company;
    AddRow("EMPLOYEE", {{"EMPNO", 1}, {"RSINO", "9876543W"}, {"EMPL_ID", "2"}});
    AddRow("EMPLOYEE", {{"EMPNO", 4}, {"RSINO", "1234567T"}, {"EMPL_ID", "1"}});
    const auto ids = tv::ReadEmploymentIds(company.db(), 4);
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->ppsn, "1234567T");
    EXPECT_EQ(ids->employmentId, "1");
    // No employee 3 exists, so the result is empty.
    EXPECT_FALSE(tv::ReadEmploymentIds(company.db(), 3));
}

}  // namespace
