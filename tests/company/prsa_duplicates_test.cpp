// The PRSA statement duplicate check: groups by employee, week and sheet,
// keeps the first row of each group, lists amounts whole, and says in
// plain words when PRSAINFO is in use elsewhere.
#include "company/prsa_duplicates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "common/test_values.h"
#include "data/table_names.h"

namespace tv {
namespace {

using tvtest::AddRow;

using tvtest::M;

// Appends one PRSAINFO row with employee number, week, sheet index and both contributions as
// money. The employer part defaults to "0", so most rows carry an employee contribution only.
void Prsa(int empNo, int week, const char* payNdx, const char* ee, const char* er = "0") {
    AddRow("PRSAINFO", {{"EMPNO", empNo},
                        {"WEEKNO", week},
                        {"PayNdx", payNdx},
                        {"PRSAEE", M(ee)},
                        {"PRSAER", M(er)}});
}

struct Live {
    std::vector<std::pair<std::string, std::string>> rows;  // PayNdx, PRSAEE per live row
};

// Walks PRSAINFO in record order and keeps the rows of one employee. Amounts are formatted grouped
// to two decimals, so "15.00" can be compared as text.
Live LiveRows(xbase::Database& db, int empNo) {
    Live out;
    auto c = db.cursor("PRSAINFO");
    for (bool ok = c.first(); ok; ok = c.next())
        if (c.getInt("EMPNO") == empNo)
            out.rows.emplace_back(c.getString("PayNdx"), c.getMoney("PRSAEE").toGroupedString(2));
    return out;
}

// Only the two identical rows of employee 12, week 5, sheet 01 form a group. Sheet 02, week 6 and
// employee 13 each differ in one key, so none of them joins that group.
TEST(PrsaDuplicates, GroupsByEmployeeWeekAndSheetAndKeepsTheFirst) {
    tvtest::CompanyFixture company;
    AddRow("EMPLOYEE", {{"EMPNO", 12}, {"LNAME", "Whelan"}, {"FNAME", "Orla"}});
    Prsa(12, 5, "01", "40.00");
    Prsa(12, 5, "01", "40.00");
    Prsa(12, 5, "02", "15.00");  // a supplementary sheet: its own contribution
    Prsa(12, 6, "01", "40.00");  // the next week
    Prsa(13, 5, "01", "22.00");  // another employee

    const auto lines = FindPRSADuplicates(company.db());
    // The listing holds both rows of the one group: the first is marked kept and the second is
    // not.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].kept);
    EXPECT_FALSE(lines[1].kept);
    for (const auto& l : lines) {
        EXPECT_EQ(l.empNo, 12);
        EXPECT_EQ(l.weekNo, 5);
        EXPECT_EQ(l.payNdx, "01");
    }
    // The first 36 characters are fixed-width columns for surname, forename, employee number and
    // week, padded exactly as the expected string shows.
    EXPECT_EQ(lines[0].text.substr(0, 36), "Whelan       Orla          12  5    ");

    // Only the second row of the pair goes, so employee 12 keeps 3 of his 4 rows.
    EXPECT_EQ(DeletePRSADuplicates(company.db()), 1);
    const Live left = LiveRows(company.db(), 12);
    ASSERT_EQ(left.rows.size(), 3u);
    int sheet2 = 0;
    // Counting rather than searching proves that exactly one sheet-02 row with 15.00 is left.
    for (const auto& [ndx, ee] : left.rows) sheet2 += ndx == "02" && ee == "15.00";
    EXPECT_EQ(sheet2, 1) << "the supplementary sheet's contribution stays";
    EXPECT_TRUE(FindPRSADuplicates(company.db()).empty());

    // The action wrote its audit row.
    auto log = company.db().cursor("TRANSLOG");
    // The whole TRANSLOG is scanned, so the test does not depend on where the audit row sits.
    bool audited = false;
    for (bool ok = log.first(); ok; ok = log.next())
        audited = audited || log.getString("AUDDET2") == "Duplicate Records deleted: 1";
    EXPECT_TRUE(audited);
}

TEST(PrsaDuplicates, AmountsAreListedWhole) {
    const std::string line =
        PrsaDuplicateText("Whelan", "Orla", 12, 5, M("123456.78"), M("1234567.89"));
    // Amounts of six and seven figures must appear in full with grouping, not cut to the column
    // width.
    EXPECT_NE(line.find("123,456.78"), std::string::npos) << line;
    EXPECT_NE(line.find("1,234,567.89"), std::string::npos) << line;
    // Columns stay aligned: every line has one length.
    EXPECT_EQ(line.size(), PrsaDuplicateText("A", "B", 1, 1, M("0"), M("0")).size());
}

TEST(PrsaDuplicates, TheCheckSaysWhenThereIsNothingOrTheTableIsInUse) {
    tvtest::CompanyFixture company;
    // Both checks share one prompter, so shownTexts collects their messages in order.
    ScriptedPrompter prompts;
    {
        prompts.answer(PromptButton::Ok);
        PrsaDuplicateCheck check(company.db(), prompts);
        EXPECT_FALSE(check.check());
    }
    {
        prompts.answer(PromptButton::Ok);
        PrsaDuplicateCheck check(company.db(), prompts);
        // openExclusive can be replaced. Throwing a Locked error here stands for the table being
        // open elsewhere.
        check.openExclusive = [](xbase::Database&) {
            throw xbase::XbaseError(xbase::ErrorCode::Locked,
                                    "Table PRSAINFO is in use by another user (/x/PRSAINFO.DBF)");
        };
        EXPECT_FALSE(check.check());
    }
    const auto texts = prompts.shownTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "No duplicates found in PRSA Report File");
    EXPECT_EQ(texts[1], kPrsaInfoInUse);
    // The path inside the error text must not reach the user, who sees only kPrsaInfoInUse.
    EXPECT_EQ(texts[1].find("/x/"), std::string::npos);
}

TEST(PrsaDuplicates, ClosingWithDuplicatesAsksAndRecordsARefusal) {
    tvtest::CompanyFixture company;
    Prsa(3, 9, "01", "10.00");
    Prsa(3, 9, "01", "10.00");
    ScriptedPrompter prompts;
    PrsaDuplicateCheck check(company.db(), prompts);
    ASSERT_TRUE(check.check());
    EXPECT_EQ(check.lines().size(), 2u);
    // Each close shows two prompts, a question and then a notice, so each close needs two answers.
    // With No nothing is deleted.
    prompts.answer(PromptButton::No).answer(PromptButton::Ok);
    check.close();
    EXPECT_EQ(FindPRSADuplicates(company.db()).size(), 2u);
    prompts.answer(PromptButton::Yes).answer(PromptButton::Ok);
    check.close();
    EXPECT_TRUE(FindPRSADuplicates(company.db()).empty());
    const auto texts = prompts.shownTexts();
    ASSERT_EQ(texts.size(), 4u);
    // Four texts in total, two per close. The last one reports the deletion count from the Yes
    // answer.
    EXPECT_EQ(texts[3], "Duplicate Records deleted: 1");
}

}  // namespace
}  // namespace tv
