/*
 * Tests the employee identifier rules against a company fixture: whether any PPS number carries a
 * suffix, the next employment ID that a person's other employments leave free, and whether a works
 * number may be used. AddEmployees writes all rows in one action, and every row has the same name,
 * so the refusal message can be compared word for word.
 */
#include "company/identifier_tables.h"

#include <gtest/gtest.h>

#include "common/company_fixture.h"
#include "platform/prompts.h"

namespace {

using tv::xbase::Cursor;

struct Emp {
    int empNo;
    const char* ppsn;
    const char* emplId = "";
    const char* worksNo = "";
};

void AddEmployees(tvtest::CompanyFixture& company, const std::vector<Emp>& employees) {
    tvtest::InAction([&] {
        Cursor emp = company.db().cursor("EMPLOYEE");
        for (const Emp& e : employees) {
            emp.append();
            emp.setInt("EMPNO", e.empNo);
            emp.setString("RSINO", e.ppsn);
            emp.setString("EMPL_ID", e.emplId);
            emp.setString("WORKS_NO", e.worksNo);
            emp.setString("FNAME", "Aoife");
            emp.setString("LNAME", "Ní Bhriain");
            emp.post();
        }
    });
}

// True only for a ninth character of X, T or Z; a second letter W, AA, a blank and a plain
// eight-character number do not count. Each suffix gets a fresh fixture, so earlier rows cannot
// make it pass.
TEST(AnyPPSNHasSuffix, OnlyXTZInNinthPlaceCounts) {
    tvtest::CompanyFixture company;
    EXPECT_FALSE(tv::AnyPPSNHasSuffix(tvtest::Session().PayrollData()));
    AddEmployees(company, {{1, "1234567T"}, {2, "1234567TW"}, {3, ""}, {4, "7654321AA"}});
    EXPECT_FALSE(tv::AnyPPSNHasSuffix(tvtest::Session().PayrollData()));
    for (const char* withSuffix : {"1234567TX", "1234567TT", "9876543WZ"}) {
        tvtest::CompanyFixture again;
        AddEmployees(again, {{1, "1234567T"}, {2, withSuffix}});
        EXPECT_TRUE(tv::AnyPPSNHasSuffix(tvtest::Session().PayrollData())) << withSuffix;
    }
}

// The candidates are checked against the employees on file: another
// employment of the same person holding a candidate moves on to the next.
TEST(NextUniqueEmplId, SkipsIdsOfOtherEmploymentsOfThePerson) {
    tvtest::CompanyFixture company;
    AddEmployees(company, {{1, "1234567T", "EMP01"},
                           {2, "1234567TX", "EMP02"},  // suffix ignored: same person
                           {3, "1234567TW", "EMP03"},  // a W number is another person
                           {4, "7654321A", "EMP04"}});
    // With a blank current ID the search starts at EMP01. EMP01 and EMP02 belong to this person
    // (employee 2's suffix is ignored), and EMP03 belongs to someone else, so EMP03 is returned.
    // Given EMP09, the next candidate is EMP10.
    EXPECT_EQ(tv::NextUniqueEmplId(company.db(), "1234567T", "", "EMP", 9), "EMP03");
    EXPECT_EQ(tv::NextUniqueEmplId(company.db(), "1234567T", "EMP09", "EMP", 9), "EMP10");
    // The employee's own row does not count against it.
    EXPECT_EQ(tv::NextUniqueEmplId(company.db(), "1234567T", "", "EMP", 1), "EMP01");
    // Starting after EMP02, EMP03 is this W person's own other employment and is skipped. EMP04 is
    // returned although another person holds it.
    EXPECT_EQ(tv::NextUniqueEmplId(company.db(), "1234567TW", "EMP02", "EMP", 9), "EMP04");
}

TEST(IsUniqueWorksNumFor, BlankPassesAndOtherPersonIsRefused) {
    tvtest::CompanyFixture company;
    AddEmployees(company, {{1, "1234567T", "", "W100"}});
    tv::ScriptedPrompter prompter;
    prompter.answer(tv::PromptButton::Ok);
    tv::ScopedPrompter scope(prompter);

    // Blank or all-space numbers pass, and so does a number held by the same PPS number or by
    // employee 1 itself. None of these cases may show a prompt.
    EXPECT_TRUE(tv::IsUniqueWorksNumFor(company.db(), "", "7654321A", 2, prompter));
    EXPECT_TRUE(tv::IsUniqueWorksNumFor(company.db(), "   ", "7654321A", 2, prompter));
    EXPECT_TRUE(tv::IsUniqueWorksNumFor(company.db(), "W101", "7654321A", 2, prompter));
    EXPECT_TRUE(
        tv::IsUniqueWorksNumFor(company.db(), "W100", "1234567T", 2, prompter));  // same person
    EXPECT_TRUE(tv::IsUniqueWorksNumFor(company.db(), "W100", "7654321A", 1,
                                        prompter));  // the holder itself
    EXPECT_TRUE(prompter.shown().empty());

    EXPECT_FALSE(tv::IsUniqueWorksNumFor(company.db(), "W100", "7654321A", 2, prompter));
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text,
              "This Works Number is already in use for \r\n\r\n*Aoife Ní Bhriain");
}

}  // namespace
