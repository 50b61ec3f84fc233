// The write gate: company tables change only inside an action, the action's
// rows and audit rows are saved together or not at all, and nothing may
// ask the user while an action is open.
#include "data/company_action.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "common/test_support.h"
#include "data/data_module.h"

namespace tv {
namespace {

std::uint32_t Rows(xbase::Database& db, std::string_view table) {
    return db.cursor(table).count();
}

// Adds a department and its audit row within the action.
void AddDepartment(CompanyAction& action, const std::string& name) {
    auto c = action.cursor("DEPTS");
    c.append();
    c.setString("DEPARTMENT", name);
    c.post();
    action.audit("Add", "Department", name, "G");
}

// The company database guards its writes, as the program's does.
class WriteGate : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(company.db().settings().writesNeedGroup); }
    tvtest::CompanyFixture company;
};

TEST_F(WriteGate, WritesOutsideAnActionAreRefusedAndLeaveTheFileAsItWas) {
    const std::string before = tvtest::ReadBytes(company / "DEPTS.DBF");
    auto c = company.db().cursor("DEPTS");
    c.append();
    c.setString("DEPARTMENT", "Stores");
    EXPECT_THROW(c.post(), xbase::XbaseError);
    EXPECT_EQ(c.state(), xbase::Cursor::State::Browse);  // the edit was dropped
    EXPECT_THROW(c.appendBlank(), xbase::XbaseError);
    company.db().closeAll();
    EXPECT_EQ(tvtest::ReadBytes(company / "DEPTS.DBF"), before);
}

TEST_F(WriteGate, CommitSavesRowsWithTheirAuditRowsAndRollbackNeither) {
    {
        CompanyAction action(company.db());
        AddDepartment(action, "Stores");
        action.commit();
        EXPECT_FALSE(action.isOpen());
    }
    {
        CompanyAction action(company.db());
        AddDepartment(action, "Yard");
        // Left without commit: the department and its audit row go.
    }
    EXPECT_EQ(Rows(company.db(), "DEPTS"), 1u);
    auto audit = company.db().cursor("TRANSLOG");
    ASSERT_EQ(audit.count(), 1u);
    audit.first();
    EXPECT_EQ(audit.getString("AUDDET2"), "Stores");
}

// A save that forgets to fit a typed text is refused by the table writer
// (never stored with "?"): the action fails as a whole, its earlier rows
// and audit row go with it, and the reason names table and field.
TEST_F(WriteGate, ATextTheCodePageCannotHoldFailsTheWholeAction) {
    std::string why;
    try {
        CompanyAction action(company.db());
        AddDepartment(action, "Stores");
        AddDepartment(action, "Księgowość");
        action.commit();
    } catch (const xbase::XbaseError& e) {
        why = e.what();
    }
    EXPECT_NE(why.find("Field DEPARTMENT of table DEPTS"), std::string::npos) << why;
    EXPECT_EQ(Rows(company.db(), "DEPTS"), 0u);
    EXPECT_EQ(company.db().cursor("TRANSLOG").count(), 0u);
}

// An action's audit rows go through one cursor: a row that fails half-way
// (here its payment's table was closed under it) leaves nothing behind,
// and the action's next rows are written as usual.
TEST_F(WriteGate, AFailedAuditRowLeavesNoTraceAndTheNextRowsAreWritten) {
    {
        CompanyAction action(company.db());
        action.audit("Add", "Department", "One", "G");
        auto payment = action.cursor("PAYMENT");
        company.db().closeTable("PAYMENT");
        EXPECT_THROW(action.auditPayment("Process", "Week 1", "", "P", payment, false),
                     xbase::XbaseError);
        action.audit("Add", "Department", "Two", "G");
        action.audit("Add", "Department", "Three", "G");
        action.commit();
    }
    auto audit = company.db().cursor("TRANSLOG");
    std::vector<std::string> rows;
    for (bool ok = audit.first(); ok; ok = audit.next()) rows.push_back(audit.getString("AUDDET2"));
    EXPECT_EQ(rows, (std::vector<std::string>{"One", "Two", "Three"}));
}

TEST_F(WriteGate, OneActionAtATimeAndNoAuditAfterCommit) {
    CompanyAction action(company.db());
    EXPECT_THROW(CompanyAction second(company.db()), xbase::XbaseError);
    action.commit();
    EXPECT_THROW(action.audit("Add", "x", "y", "G"), xbase::XbaseError);
    CompanyAction next(company.db());  // the first one is finished
    EXPECT_TRUE(next.isOpen());
}

TEST_F(WriteGate, PromptsAreRefusedWhileAnActionIsOpen) {
    ScriptedPrompter prompter;
    ScopedPrompter installed(prompter);
    prompter.answer(PromptButton::Yes).answer(PromptButton::Yes);
    {
        CompanyAction action(company.db());
        EXPECT_THROW(CurrentPrompter().yesNo("Save the changes?"), PromptRefused);
        EXPECT_THROW(CurrentPrompter().openFileName("Choose a file"), PromptRefused);
        EXPECT_EQ(prompter.pending(), 2u);  // nothing was shown or answered
        EXPECT_TRUE(prompter.shown().empty());
        action.rollback();
        EXPECT_TRUE(CurrentPrompter().yesNo("Save the changes?"));  // asked after it closed
    }
    {
        CompanyAction action(company.db());
        // An action that ends by an exception lets the user be asked again.
    }
    EXPECT_TRUE(CurrentPrompter().yesNo("Again?"));
    EXPECT_EQ(prompter.shown().size(), 2u);
}

TEST_F(WriteGate, ScratchTablesOfACompanyDatabaseNeedNoAction) {
    auto t = company.db().createTable("T7", {{"R_LINE", 'C', 20, 0}}, {}, {.scratch = true});
    xbase::Cursor c(t);
    c.append();
    c.setString("R_LINE", "line");
    EXPECT_NO_THROW(c.post());
    EXPECT_EQ(c.count(), 1u);
}

}  // namespace
}  // namespace tv
