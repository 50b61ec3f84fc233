// The employees in the one order of surnames, read from the company's
// EMPLOYEE table, whose surname tag keeps its own byte order.

#include "data/employees_by_surname.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "data/table_names.h"
#include "data/tag_keys.h"

namespace {

using tvtest::AddRow;

std::vector<int> NumbersOf(tv::xbase::Database& db, const std::vector<std::uint32_t>& records) {
    std::vector<int> numbers;
    auto emp = db.cursor(tv::tbl::Employee);
    for (std::uint32_t r : records)
        if (emp.go(r)) numbers.push_back(static_cast<int>(emp.getInt(tv::fld::EMPNO)));
    return numbers;
}

TEST(EmployeesBySurname, OrderIrishSurnamesWithTheirBaseLettersAndLeaveTheTagAlone) {
    tvtest::CompanyFixture company;
    AddRow("EMPLOYEE", {{"EMPNO", 1}, {"FNAME", "Piotr"}, {"LNAME", "Wisniewski"}});
    AddRow("EMPLOYEE", {{"EMPNO", 2}, {"FNAME", "Seán"}, {"LNAME", "Ó Briain"}});
    AddRow("EMPLOYEE",
           {{"EMPNO", 3}, {"FNAME", "Aoife"}, {"LNAME", "Ní Bhriain"}, {"CEASED", true}});
    AddRow("EMPLOYEE", {{"EMPNO", 4}, {"FNAME", "Ann"}, {"LNAME", "O BRIAIN"}});
    AddRow("EMPLOYEE", {{"EMPNO", 5}, {"FNAME", "Dara"}, {"LNAME", "MacCarthy"}});
    AddRow("EMPLOYEE", {{"EMPNO", 6}, {"FNAME", "Seán"}, {"LNAME", "o briain"}});
    tv::xbase::Database& db = company.db();
    // Ceased employees too; "Ó Briain", "O BRIAIN" and "o briain" are one
    // surname, by first name and then number.
    EXPECT_EQ(NumbersOf(db, tv::EmployeeRecordsBySurname(db)),
              (std::vector<int>{5, 3, 4, 2, 6, 1}));
    // The tag on disk keeps its byte order: "Ó" after "W".
    auto byTag = db.cursor(tv::tbl::Employee);
    byTag.setTag(tv::tag::EmployeeBySurname);
    ASSERT_TRUE(byTag.last());
    EXPECT_EQ(byTag.getInt(tv::fld::EMPNO), 2);
}

TEST(EmployeesBySurname, ACompanyWithoutEmployeesHasNone) {
    tvtest::CompanyFixture company;
    EXPECT_TRUE(tv::EmployeeRecordsBySurname(company.db()).empty());
}

}  // namespace
