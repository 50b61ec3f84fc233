#include "employees/employee_search.h"

#include <gtest/gtest.h>

#include <vector>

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

// Ó, Ní and Mac names are filed with their base letters as in every list
// of employees, and the search finds them as they are filed.
TEST(EmployeeSearch, IrishSurnamesAreListedAndFoundAmongTheirBaseLetters) {
    tvtest::CompanyFixture company;
    AddRow("EMPLOYEE", {{"EMPNO", 1}, {"FNAME", "Piotr"}, {"LNAME", "Wisniewski"}});
    AddRow("EMPLOYEE", {{"EMPNO", 2}, {"FNAME", "Aoife"}, {"LNAME", "Ó Briain"}});
    AddRow("EMPLOYEE", {{"EMPNO", 3}, {"FNAME", "Seán"}, {"LNAME", "O Briain"}});
    AddRow("EMPLOYEE", {{"EMPNO", 4}, {"FNAME", "Dara"}, {"LNAME", "Nolan"}});
    tv::ClientDataSet list;
    tv::FillEmployeeSearchList(company.db(), list);
    std::vector<int> numbers;
    for (int r = 0; r < list.rowCount(); ++r) numbers.push_back(*tv::EmployeeNumberAt(list, r));
    // One surname with and without its accent: by first name.
    EXPECT_EQ(numbers, (std::vector<int>{4, 2, 3, 1}));
    EXPECT_EQ(tv::FindFirstRowStartingWith(list, "LName", "o"), 1);
    EXPECT_EQ(tv::FindFirstRowStartingWith(list, "LName", "Ó b"), 1);
    EXPECT_EQ(tv::FindFirstRowStartingWith(list, "FName", "sean"), 2);
    const auto found = tv::CompleteSearch(list, "LName", "o b");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->text, "Ó Briain");
}

TEST(EmployeeSearch, TheTypedTextIsCompletedWithTheValueOfTheRowFound) {
    tvtest::CompanyFixture company;
    AddRow("EMPLOYEE",
           {{"EMPNO", 1}, {"FNAME", "Seán"}, {"LNAME", "BYRNE"}, {"RSINO", "1234567T"}});
    AddRow("EMPLOYEE", {{"EMPNO", 2}, {"FNAME", "Sarah"}, {"LNAME", "Byrnes"}});
    AddRow("EMPLOYEE", {{"EMPNO", 3}, {"FNAME", "Aoife"}, {"LNAME", "Cole"}});
    tv::ClientDataSet list;
    tv::FillEmployeeSearchList(company.db(), list);
    struct Case {
        const char* field;
        const char* typed;
        int row;
        const char* shown;
    };
    const Case cases[] = {
        {"LName", "by", 0, "BYRNE"},       // the first match, in the row's spelling
        {"LName", "BYRNES", 1, "Byrnes"},  // typed in full
        {"LName", "co", 2, "Cole"},       {"FName", "se", 0, "Seán"},  // a name beyond ASCII
        {"FName", "sa", 1, "Sarah"},      {"RSINO", "1234", 0, "1234567T"},
    };
    for (const Case& c : cases) {
        const auto found = tv::CompleteSearch(list, c.field, c.typed);
        ASSERT_TRUE(found) << c.typed;
        EXPECT_EQ(found->row, c.row) << c.typed;
        EXPECT_EQ(found->text, c.shown) << c.typed;
    }
    EXPECT_FALSE(tv::CompleteSearch(list, "LName", "byx"));
    EXPECT_FALSE(tv::CompleteSearch(list, "LName", ""));
    // Padding of the stored text is no part of the completion, but blanks
    // the user typed stay.
    tv::ClientDataSet padded;
    padded.addField({"LName", tv::ClientFieldType::String, 25, 0, "Last Name"});
    padded.createDataSet();
    padded.appendRow({std::string("Kelly   ")});
    EXPECT_EQ(tv::CompleteSearch(padded, "LName", "ke")->text, "Kelly");
    EXPECT_EQ(tv::CompleteSearch(padded, "LName", "kelly  ")->text, "Kelly  ");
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
