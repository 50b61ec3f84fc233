// Employment identifiers: the generator (stored and pending identifiers,
// the 8-character limit), the typed-ID check, the write-back with its
// audit rows, and the two questions before locks are cleared.

#include "employees/employment_ids.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "data/company_options.h"
#include "data/table_names.h"
#include "platform/prompts.h"

using tv::EmploymentIdRow;
using tv::PromptButton;
using tvtest::AddRow;

namespace {

// empId and origId both start at the given ID, so a new row counts as unchanged. A row is not
// editable only when its PPSN is empty.
EmploymentIdRow Row(int no, const char* ppsn, const char* id = "") {
    EmploymentIdRow r;
    r.empNo = no;
    r.ppsn = ppsn;
    r.empId = r.origId = id;
    r.noEdit = r.ppsn.empty();
    return r;
}

// Stored identifiers by person (first eight PPSN characters).
tv::StoredEmploymentIdFree Stored(std::set<std::string> taken) {
    // Returns true when the pair is not taken. Persons are keyed by the first eight PPSN
    // characters: "1234567TX" with "AB02" is looked up as "1234567T:AB02". The third argument is
    // ignored.
    return [taken](std::string_view ppsn, std::string_view id, int) {
        return !taken.count(std::string(ppsn.substr(0, 8)) + ":" + std::string(id));
    };
}

TEST(EmploymentIdGenerator, CasesOfTheFirstFreeNumber) {
    struct Case {
        const char* label;
        const char* prefix;
        std::vector<EmploymentIdRow> rows;
        std::set<std::string> stored;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"8-character PPSN", "AB", {Row(1, "1234567T")}, {}, {"AB01"}},
        {"stored AB01 of the same person", "AB", {Row(1, "1234567T")}, {"1234567T:AB01"}, {"AB02"}},
        {"X suffix starts at 2", "AB", {Row(1, "1234567TX")}, {}, {"AB02"}},
        {"blank prefix", "", {Row(1, "1234567T"), Row(2, "2345678K")}, {}, {"01", "01"}},
        {"no PPSN gets nothing", "AB", {Row(1, "")}, {}, {""}},
        {"existing ID kept", "AB", {Row(1, "1234567T", "ZZ9")}, {}, {"ZZ9"}},
        {"two employments in one run get different IDs",
         "AB",
         {Row(1, "1234567T"), Row(2, "1234567T")},
         {},
         {"AB01", "AB02"}},
        {"a W second number is another person",
         "AB",
         {Row(1, "1234567T"), Row(2, "1234567TW")},
         {},
         {"AB01", "AB01"}},
        {"number 100 fits with a 5-character prefix",
         "ABCDE",
         {Row(1, "1234567T")},
         [] {
             // ABCDE01 to ABCDE99 are taken, so the next number is 100, and "ABCDE100" is exactly
             // eight characters.
             std::set<std::string> s;
             for (int n = 1; n < 100; ++n)
                 s.insert("1234567T:ABCDE" + std::string(n < 10 ? "0" : "") + std::to_string(n));
             return s;
         }(),
         {"ABCDE100"}},
    };
    for (const Case& c : cases) {
        std::vector<EmploymentIdRow> rows = c.rows;
        tv::GenerateEmploymentIds(rows, c.prefix, Stored(c.stored));
        std::vector<std::string> got;
        for (const auto& r : rows) got.push_back(r.empId);
        EXPECT_EQ(got, c.expected) << c.label;
    }
}

TEST(EmploymentIdGenerator, RefusesWhatDoesNotFitEightCharacters) {
    std::set<std::string> stored;
    // ABCDEF01 to ABCDEF99 are taken for the first person, and "ABCDEF100" would be nine
    // characters long.
    for (int n = 1; n < 100; ++n)
        stored.insert("1234567T:ABCDEF" + std::string(n < 10 ? "0" : "") + std::to_string(n));
    std::vector<EmploymentIdRow> rows{Row(1, "1234567T"), Row(2, "2345678K")};
    const auto g = tv::GenerateEmploymentIds(rows, "ABCDEF", Stored(stored));
    // refused holds 1, the first row, whose empNo is also 1.
    EXPECT_EQ(g.refused, std::vector<int>{1});
    // The refused row gets no ID and is not marked updated.
    EXPECT_EQ(rows[0].empId, "");
    EXPECT_FALSE(rows[0].updated);
    // The taken IDs all belong to 1234567T, so the second person starts at 01.
    EXPECT_EQ(rows[1].empId, "ABCDEF01");
    // generated counts only the row that actually received an ID.
    EXPECT_EQ(g.generated, 1);
}

TEST(EmploymentIdGenerator, TypedIdentifierChecks) {
    std::vector<EmploymentIdRow> rows{Row(1, "1234567T", "AB01"), Row(2, "1234567T")};
    const auto free = Stored({"1234567T:OLD1"});
    // Checks text typed into the second row against every row and the stored IDs. It returns the
    // prompt text, or an empty string when the ID is accepted.
    const auto check = [&](const char* typed) {
        const auto p = tv::CheckTypedEmploymentId(typed, rows[1], rows, free);
        return p ? p->text : std::string();
    };
    EXPECT_EQ(check("AB-02_x"), "");
    EXPECT_EQ(check("AB 02"), "Only letters, numbers, dash (-) or underscore (_) allowed");
    EXPECT_EQ(check("ABCDEFGHI"), "Employment ID ABCDEFGHI is longer than 8 characters");
    // AB01 is held by row 0, which has the same PPSN, within this run.
    EXPECT_EQ(check("AB01"), "Employment ID AB01 already in use with this PPSN");
    // OLD1 is not in any row; it is rejected through the stored-ID predicate.
    EXPECT_EQ(check("OLD1"), "Employment ID OLD1 already in use with this PPSN");
}

TEST(EmploymentIdGenerator, EditingBackToTheStoredValueClearsUpdated) {
    EmploymentIdRow r = Row(1, "1234567T", "AB01");
    // A value different from origId marks the row as updated.
    tv::ApplyEditedEmploymentId(r, "AB07");
    EXPECT_TRUE(r.updated);
    tv::ApplyEditedEmploymentId(r, "");  // dialog cancelled: pending ID stays
    EXPECT_EQ(r.empId, "AB07");
    tv::ApplyEditedEmploymentId(r, "AB01");
    EXPECT_FALSE(r.updated);
}

class EmploymentIdsCompany : public ::testing::Test {
protected:
    void SetUp() override {
        // The account's COMP_ID "AB" becomes the prefix of the generated IDs. Employees 1 and 2
        // share a PPSN; 3 is locked with X1; 4 is locked, has no ID and an X suffix; 5 has no
        // PPSN.
        AddRow(tv::tbl::Account, {{"VERSION", "25.0000"}, {"COMP_ID", "AB"}});
        AddRow(tv::tbl::Employee, {{"EMPNO", 1}, {"RSINO", "1234567T"}, {"LNAME", "Ryan"}});
        AddRow(tv::tbl::Employee, {{"EMPNO", 2}, {"RSINO", "1234567T"}, {"LNAME", "Ryan"}});
        AddRow(tv::tbl::Employee,
               {{"EMPNO", 3}, {"RSINO", "2345678K"}, {"EMPL_ID", "X1"}, {"EMPID_LK", true}});
        AddRow(tv::tbl::Employee, {{"EMPNO", 4}, {"RSINO", "3456789AX"}, {"EMPID_LK", true}});
        AddRow(tv::tbl::Employee, {{"EMPNO", 5}, {"RSINO", ""}});
    }
    std::vector<std::string> Audit() {
        std::vector<std::string> lines;
        auto log = company_.db().cursor(tv::tbl::TransLog);
        for (bool ok = log.first(); ok; ok = log.next())
            lines.push_back(
                log.getString(tv::fld::AUDACTION) + "|" + log.getString(tv::fld::AUDDET1) + "|" +
                log.getString(tv::fld::AUDDET2) + "|" + std::to_string(log.getInt(tv::fld::EMPNO)));
        return lines;
    }
    std::string StoredId(int no) {
        auto emp = company_.db().cursor(tv::tbl::Employee);
        for (bool ok = emp.first(); ok; ok = emp.next())
            if (emp.getInt(tv::fld::EMPNO) == no) return emp.getString(tv::fld::EMPL_ID);
        return "?";
    }
    tvtest::CompanyFixture company_;
};

TEST_F(EmploymentIdsCompany, GenerateThenUpdateWritesEachOnceWithAnAuditLine) {
    tv::ScriptedPrompter prompter;
    tv::EmploymentIdsController c(company_.db(), company_.path(), prompter);
    c.load();
    // The one employee without a PPSN is employee 5.
    EXPECT_EQ(c.noPpsnCount(), 1);
    EXPECT_FALSE(c.clearLocksOffered());  // only with the support options on
    EXPECT_EQ(c.dualCount(), 1);
    EXPECT_TRUE(c.rows()[2].noEdit);   // locked with an ID
    EXPECT_FALSE(c.rows()[3].noEdit);  // locked without one
    // Three answers are queued in order. The last prompt shown is the count of updated records.
    prompter.answer(PromptButton::Ok).answer(PromptButton::Yes).answer(PromptButton::Ok);
    c.generate();
    EXPECT_EQ(StoredId(1), "AB01");
    EXPECT_EQ(StoredId(2), "AB02");
    EXPECT_EQ(StoredId(3), "X1");
    EXPECT_EQ(StoredId(4), "AB02");  // an X suffix starts at 2
    EXPECT_EQ(StoredId(5), "");
    // Employees 1, 2 and 4 were written. Employee 3 keeps X1, and employee 5 gets nothing.
    EXPECT_EQ(prompter.shown().back().text, "Employee records updated: 3");
    EXPECT_EQ(Audit(), (std::vector<std::string>{"Util|Employment ID AB01|was blank|1",
                                                 "Util|Employment ID AB02|was blank|2",
                                                 "Util|Employment ID AB02|was blank|4"}));
    // Nothing is left to generate, so the action is disabled.
    EXPECT_FALSE(c.generateEnabled());
    EXPECT_TRUE(c.canClose());  // nothing pending
}

TEST_F(EmploymentIdsCompany, ClearingLocksAsksTwiceAndANoChangesNothing) {
    tv::ScriptedPrompter prompter;
    // The option is written before the controller is built, so load() sees it and offers to clear
    // locks.
    tv::WriteOptSetting(company_.path(), "ShowOptions", "ROS", 1);
    tv::EmploymentIdsController c(company_.db(), company_.path(), prompter);
    c.load();
    EXPECT_TRUE(c.clearLocksOffered());
    // Yes to the first question and No to the second: nothing is written.
    prompter.answer(PromptButton::Yes).answer(PromptButton::No);
    c.clearLocks();
    ASSERT_EQ(prompter.shown().size(), 2u);
    EXPECT_EQ(prompter.shown()[0].text, tv::kClearLocksQuestion);
    // The first question defaults to No.
    EXPECT_EQ(prompter.shown()[0].defaultButton, PromptButton::No);
    EXPECT_EQ(prompter.shown()[1].text, tv::kClearDualLocksQuestion);
    EXPECT_TRUE(Audit().empty());
    prompter.answer(PromptButton::Yes).answer(PromptButton::Yes);
    c.clearLocks();
    // Two Yes answers write two audit rows, and row 2 (employee 3) becomes editable.
    EXPECT_EQ(Audit().size(), 2u);
    EXPECT_FALSE(c.rows()[2].noEdit);
}

TEST_F(EmploymentIdsCompany, ARowThatCannotChangeSaysSo) {
    tv::ScriptedPrompter prompter;
    tv::EmploymentIdsController c(company_.db(), company_.path(), prompter);
    c.load();
    prompter.answer(PromptButton::Ok);
    // canEdit takes a row index here: index 4 is employee 5, who has no PPSN. The refusal is shown
    // as a message, which the queued Ok answers.
    EXPECT_FALSE(c.canEdit(4));  // no PPSN
    EXPECT_EQ(prompter.shown().back().text, "Employment ID for this employee cannot be updated");
    EXPECT_TRUE(c.canEdit(0));
    c.applyEdit(0, "ZZ01");
    prompter.answer(PromptButton::No);
    // The pending edit makes closing ask first. Answering No keeps the dialog open.
    EXPECT_FALSE(c.canClose());
    EXPECT_EQ(prompter.shown().back().text, "Close without updating Employee records?");
}

}  // namespace
