// The notifications of a changed start date, director type and pension
// tracing number, driven through the employee controller with a scripted
// prompter: what is asked, what the flags become and what a save stores.
#include "employees/employee_notify_flags.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/company_fixture.h"
#include "employees/employee_controller.h"
#include "platform/prompts.h"

namespace {

using tv::Date;
using tv::EmployeeController;
using tv::PromptButton;
using tv::xbase::Cursor;
using tvtest::AddRow;

// The three expected question texts are compared exactly with what the prompter recorded, so each
// must match the controller's text character for character, CR-LF line break included.
constexpr const char* kStartQuestion =
    "Employee Start Date updated.\r\nNotifiy new Start Date to Revenue with next Payment "
    "Submission?";
constexpr const char* kDirectorQuestion =
    "Director Type has updated.\r\nDo you wish to notify Revenue of Director Type with next "
    "Payrun submission?";
constexpr const char* kPensionQuestion =
    "Pension Tracing Number updated.\r\nNotifiy new Pension Tracing Number to Revenue with next "
    "Payment Submission?";

// Each test gets a fresh company with three employee rows, and a scripted prompter that stays the
// current one for the whole test.
class Notifications : public ::testing::Test {
protected:
    // Runs before each test. The flags text holds one character per notification, in this order:
    // start date, director type, pension tracing number. The table cases bear this out: a Yes to
    // the start question gives "100", and a Yes to the pension question gives "001".
    void SetUp() override {
        company_.addAccountRow();
        // Employee 1 started in 2025 with nothing to notify; employee 2 has
        // every flag set but no director type; employee 3 has no flags text.
        AddRow("EMPLOYEE", {{"EMPNO", 1},
                            {"FNAME", "Aoife"},
                            {"LNAME", "Byrne"},
                            {"STARTDATE", Date::fromYmd(2025, 3, 1)},
                            {"PENTRNUM", "PB123456"},
                            {"NOT_FLAGS", "000"}});
        AddRow("EMPLOYEE", {{"EMPNO", 2},
                            {"FNAME", "Brian"},
                            {"LNAME", "Agnew"},
                            {"STARTDATE", Date::fromYmd(2025, 2, 3)},
                            {"PENTRNUM", "PB654321"},
                            {"NOT_FLAGS", "111"}});
        AddRow("EMPLOYEE", {{"EMPNO", 3},
                            {"FNAME", "Ciara"},
                            {"LNAME", "Cole"},
                            {"DIR_TYPE", "P"},
                            {"NOT_FLAGS", "   "}});
    }
    // The controller takes whichever prompter is current at the moment of the call. In the table
    // test, that is the case's own prompter, because loaded() runs after the local ScopedPrompter
    // is made.
    EmployeeController loaded(int empNo) {
        EmployeeController c(company_.db(), false, tv::CurrentPrompter());
        c.load(empNo);
        return c;
    }
    std::string stored(int empNo, const char* field = "NOT_FLAGS") {
        Cursor c = company_.db().cursor("EMPLOYEE");
        for (bool ok = c.first(); ok && !c.eof(); ok = c.next())
            if (c.getInt("EMPNO") == empNo) return c.getString(field);
        return "<none>";
    }
    // Counts every TRANSLOG row. The tests only compare counts taken before and after, so rows
    // written by the fixture itself do not matter.
    int auditRows() {
        Cursor c = company_.db().cursor("TRANSLOG");
        int n = 0;
        for (bool ok = c.first(); ok && !c.eof(); ok = c.next()) ++n;
        return n;
    }

    tvtest::CompanyFixture company_;
    // Declared before scope_, so prompter_ is constructed before the scope that installs it and
    // destroyed after it.
    tv::ScriptedPrompter prompter_;
    tv::ScopedPrompter scope_{prompter_};
};

TEST_F(Notifications, AFlagCountsOnlyWhileItsValueIsThere) {
    EXPECT_EQ(loaded(1).notifications().flags(), "000");
    // Employee 2's director flag has no director type to report.
    const EmployeeController two = loaded(2);
    // Employee 2 stores "111" but has no DIR_TYPE, so the middle flag reads 0.
    EXPECT_EQ(two.notifications().flags(), "101");
    EXPECT_FALSE(two.changed()) << "deriving the flags is no change of the record";
    // toStore returns text only when the derived flags differ from the stored ones: here "101"
    // against the stored "111".
    EXPECT_EQ(two.notifications().toStore(), "101") << "a save mends the stored flags";
    // A blank flags text reads as "000" and is not rewritten for its own sake.
    const EmployeeController three = loaded(3);
    EXPECT_EQ(three.notifications().flags(), "000");
    // The blank "   " reads as "000", yet toStore stays empty, so saving another change leaves the
    // blank as it is.
    EXPECT_EQ(three.notifications().toStore(), std::nullopt);
}

// Each case loads a fresh controller, scripts at most one answer, acts on the record, then checks
// the flags and exactly what was asked.
TEST_F(Notifications, EachChangeAsksItsQuestionAndTheAnswerSetsTheFlag) {
    struct Case {
        const char* label;
        int empNo;
        std::function<void(EmployeeController&)> act;
        // With None, no answer is scripted and the check below demands that no prompt was shown.
        PromptButton answer;  // None: nothing may be asked
        const char* question;
        const char* caption;
        const char* flags;  // afterwards
    };
    const Case cases[] = {
        {"start date moved within the year, Yes", 1,
         [](EmployeeController& c) {
             c.employee().setDate("STARTDATE", Date::fromYmd(2025, 4, 7));
             c.startDateTyped();
         },
         PromptButton::Yes, kStartQuestion, "Notify Change of Start Date", "100"},
        {"start date moved, No", 1,
         [](EmployeeController& c) {
             c.employee().setDate("STARTDATE", Date::fromYmd(2025, 4, 7));
             c.startDateTyped();
         },
         PromptButton::No, kStartQuestion, "Notify Change of Start Date", "000"},
        {"start date before the tax year is never notified", 2,
         [](EmployeeController& c) {
             // The new date lies before 2025, so employee 2's pending start flag is cleared
             // without a question and "111" becomes "001".
             c.employee().setDate("STARTDATE", Date::fromYmd(2024, 12, 31));
             c.startDateTyped();
         },
         PromptButton::None, "", "", "001"},
        {"retyping the same start date clears a pending notification", 2,
         [](EmployeeController& c) { c.startDateTyped(); }, PromptButton::None, "", "", "001"},
        {"a blank start date is left alone", 1,
         [](EmployeeController& c) {
             c.employee().set("STARTDATE", "");
             c.startDateTyped();
         },
         PromptButton::None, "", "", "000"},
        {"a move with the same date in the start box keeps the notification", 2,
         [](EmployeeController& c) { c.checkStartDateChange(); }, PromptButton::None, "", "",
         "101"},
        {"a move with a new date in the start box asks", 1,
         [](EmployeeController& c) {
             c.employee().setDate("STARTDATE", Date::fromYmd(2025, 5, 1));
             // Unlike the case above, where the box holds the loaded date, a date that really
             // moved makes the move check ask the same start-date question.
             c.checkStartDateChange();
         },
         PromptButton::Yes, kStartQuestion, "Notify Change of Start Date", "100"},
        {"director type chosen, Yes", 1,
         [](EmployeeController& c) {
             c.employee().set("DIR_TYPE", "N");
             c.directorTypeChosen();
         },
         PromptButton::Yes, kDirectorQuestion, "Notify Revenue of Director Type", "010"},
        {"director type chosen back to the one shown is not asked", 3,
         [](EmployeeController& c) {
             c.employee().set("DIR_TYPE", "P");
             // Employee 3 was loaded with "P", so choosing "P" again is no change: nothing is
             // asked and the flags stay "000".
             c.directorTypeChosen();
         },
         PromptButton::None, "", "", "000"},
        {"director type blanked is not notified", 3,
         [](EmployeeController& c) {
             c.employee().set("DIR_TYPE", "");
             c.directorTypeChosen();
             // Leaving the box after blanking the type asks nothing either.
             c.directorTypeLeft();
         },
         PromptButton::None, "", "", "000"},
        {"pension tracing number changed, Yes", 1,
         [](EmployeeController& c) {
             c.employee().set("PENTRNUM", "PB111111");
             c.pensionTracingNumberTyped();
         },
         PromptButton::Yes, kPensionQuestion, "Notify Revenue of Pension Tracing Number", "001"},
        {"pension tracing number in the wrong format is not asked about", 1,
         [](EmployeeController& c) {
             c.employee().set("PENTRNUM", "PB1111");
             // "PB1111" is shorter than the eight-character numbers in the fixture, and no
             // question follows it.
             c.pensionTracingNumberTyped();
         },
         PromptButton::None, "", "", "000"},
        {"pension tracing number retyped unchanged clears its notification", 2,
         [](EmployeeController& c) { c.pensionTracingNumberTyped(); }, PromptButton::None, "", "",
         "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The prompter and its scope are made inside the loop, so recorded prompts and unused
        // answers never carry from one case to the next. The controller, made after them, is
        // destroyed first.
        tv::ScriptedPrompter prompts;
        tv::ScopedPrompter scope(prompts);
        if (c.answer != PromptButton::None) prompts.answer(c.answer);
        EmployeeController emp = loaded(c.empNo);
        c.act(emp);
        EXPECT_EQ(emp.notifications().flags(), c.flags);
        if (c.answer == PromptButton::None) {
            // The streamed message is evaluated only when the expectation fails, that is when the
            // list is non-empty, so front() always has an element to read.
            EXPECT_TRUE(prompts.shown().empty()) << prompts.shownTexts().front();
        } else {
            // ASSERT leaves the whole test on a wrong count, so shown()[0] is never read from an
            // empty list.
            ASSERT_EQ(prompts.shown().size(), 1u);
            EXPECT_EQ(prompts.shown()[0].text, c.question);
            EXPECT_EQ(prompts.shown()[0].caption, c.caption);
            EXPECT_EQ(prompts.shown()[0].icon, tv::PromptIcon::Question);
            EXPECT_TRUE(prompts.shown()[0].hasButton(PromptButton::No));
        }
    }
}

TEST_F(Notifications, LeavingTheDirectorTypeAsksAgainOnlyWhileItIsNotFlagged) {
    EmployeeController emp = loaded(1);
    // Answers are consumed in order: No answers the first question, Yes the second.
    prompter_.answer(PromptButton::No).answer(PromptButton::Yes);
    emp.employee().set("DIR_TYPE", "P");
    emp.directorTypeChosen();
    EXPECT_FALSE(emp.notifications().director());
    emp.directorTypeLeft();  // still changed and not flagged: asked again
    EXPECT_TRUE(emp.notifications().director());
    emp.directorTypeLeft();  // flagged now: nothing asked
    // Only two prompts were shown, which proves the third call asked nothing. A pending count of
    // zero means both scripted answers were used.
    EXPECT_EQ(prompter_.shown().size(), 2u);
    EXPECT_EQ(prompter_.pending(), 0u);
}

TEST_F(Notifications, AnAnsweredQuestionAloneMakesTheRecordBeSavedOnAMove) {
    EmployeeController emp = loaded(1);
    const int auditBefore = auditRows();
    prompter_.answer(PromptButton::Yes);
    emp.employee().set("PENTRNUM", "PB111111");
    emp.pensionTracingNumberTyped();
    // Put the number back: only the flag is left to save.
    emp.employee().set("PENTRNUM", "PB123456");
    ASSERT_TRUE(emp.changed());
    // Moving to the next record saves this one: the stored flags become "001" and exactly one
    // audit row is added.
    ASSERT_TRUE(emp.next());
    EXPECT_EQ(stored(1), "001");
    EXPECT_EQ(auditRows(), auditBefore + 1);
    // Back on the record the stored flag is shown; nothing is left to save.
    ASSERT_TRUE(emp.first());
    EXPECT_TRUE(emp.notifications().pensionTracingNumber());
    EXPECT_FALSE(emp.changed());
}

TEST_F(Notifications, ASaveStoresTheFlagsOnlyWhenTheyDifferFromTheRecords) {
    // A pending notification cleared by a No is stored as cleared.
    {
        // Employee 2 stores "111" but derives "101". Answering No clears the start flag, so "001"
        // is stored.
        EmployeeController emp = loaded(2);
        prompter_.answer(PromptButton::No);
        emp.employee().setDate("STARTDATE", Date::fromYmd(2025, 6, 2));
        emp.startDateTyped();
        ASSERT_TRUE(emp.save());
        EXPECT_EQ(stored(2), "001");
        EXPECT_FALSE(emp.changed()) << "the stored flags are the record's after the save";
        EXPECT_EQ(emp.notifications().toStore(), std::nullopt);
    }
    // A save of another change leaves unchanged flags as they were.
    {
        EmployeeController emp = loaded(3);
        emp.employee().set("FNAME", "Cáit");
        ASSERT_TRUE(emp.save());
        EXPECT_EQ(stored(3), "") << "a blank flags text is not rewritten";
    }
    // "Undo" forgets an answered question.
    {
        EmployeeController emp = loaded(1);
        prompter_.answer(PromptButton::Yes);
        emp.employee().set("DIR_TYPE", "N");
        emp.directorTypeChosen();
        // Undo drops the Yes answer together with the field change, leaving the flags "000" and
        // nothing to save.
        emp.undo();
        EXPECT_EQ(emp.notifications().flags(), "000");
        EXPECT_FALSE(emp.changed());
    }
    // prompter_ is shared by all three blocks, and two answers were scripted across them; this
    // confirms both were consumed.
    EXPECT_EQ(prompter_.pending(), 0u);
}

}  // namespace
