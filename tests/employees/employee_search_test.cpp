#include "employees/employee_search.h"

#include <gtest/gtest.h>

#include "common/company_fixture.h"

namespace {

using tvtest::AddRow;

TEST(EmployeeSearch, ListsEveryEmployeeByLastNameWithNumbersBeyond32767) {
    tvtest::CompanyFixture company;
    AddRow("EMPLOYEE", {{"EMPNO", 99999}, {"FNAME", "Zoe"}, {"LNAME", "ADAMS"}});
    AddRow("EMPLOYEE", {{"EMPNO", 40000}, {"FNAME", "Yann"}, {"LNAME", "byrne"}, {"CEASED", true}});
    AddRow("EMPLOYEE", {{"EMPNO", 2}, {"FNAME", "Xavi"}, {"LNAME", "Cole"}, {"RSINO", "1234567T"}});
    tv::ClientDataSet list;
    tv::FillEmployeeSearchList(company.db(), list);
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(tv::EmployeeNumberAt(list, 0), 99999);
    EXPECT_EQ(tv::EmployeeNumberAt(list, 1), 40000);
    EXPECT_EQ(tv::EmployeeNumberAt(list, 2), 2);
    // Incremental search ignores case both ways.
    EXPECT_EQ(tv::FindFirstRowStartingWith(list, "LName", "BY"), 1);
    EXPECT_EQ(tv::FindFirstRowStartingWith(list, "LName", "ad"), 0);
    EXPECT_EQ(tv::FindFirstRowStartingWith(list, "RSINO", "1234"), 2);
    EXPECT_FALSE(tv::FindFirstRowStartingWith(list, "FName", "Q"));
    EXPECT_FALSE(tv::FindFirstRowStartingWith(list, "FName", ""));
    // The first click on the last-name title after opening sorts descending.
    tv::SortClientDataSetByField(list, "LName");
    EXPECT_EQ(tv::EmployeeNumberAt(list, 0), 2);
}

TEST(EmployeeSearch, AnEmptyListHandsNoEmployeeBack) {
    tvtest::CompanyFixture company;
    tv::ClientDataSet list;
    tv::FillEmployeeSearchList(company.db(), list);
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_FALSE(tv::EmployeeNumberAt(list, 0));
    EXPECT_FALSE(tv::EmployeeNumberAt(list, -1));
}

}  // namespace
