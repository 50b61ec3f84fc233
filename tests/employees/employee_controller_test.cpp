/*
 * Tests the employee form's controller and the new-employee controller against a small company
 * database, driving them as the form would and then reading the tables back directly. The fixture
 * seeds one ACCOUNT row, three employees and one deduction row. Each test queues prompt answers on
 * a scripted prompter before the call that will prompt, then checks the texts it recorded. Helper
 * readers count rows, fetch a field, list audit lines or snapshot every file. That snapshot lets a
 * test show that a refused save or create changed no byte on disk.
 */
#include "employees/employee_controller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "common/company_fixture.h"
#include "common/test_support.h"
#include "employees/new_employee.h"
#include "platform/prompts.h"
#include "rules/identifiers.h"

namespace {

namespace fs = std::filesystem;
using tv::EmployeeController;
using tv::PromptButton;
using tv::xbase::Cursor;
using tvtest::AddRow;

class Employees : public ::testing::Test {
protected:
    void SetUp() override {
        // The ACCOUNT row is edited inside InAction, the same wrapper a test uses below to make a
        // stale NEXTEMP.
        company_.addAccountRow();
        tvtest::InAction([&] {
            Cursor account = db().cursor("ACCOUNT");
            account.first();
            account.edit();
            // NEXTEMP 4 is one past the highest seeded EMPNO, 3; the new-employee and delete tests
            // read and check this counter.
            account.setInt("NEXTEMP", 4);
            account.setString("COMP_ID", "TV");
            account.post();
        });
        // Employees 1 and 2 share EMPL_ID TV01 with different PPSNs and works numbers W1 and W2,
        // which the duplicate checks below collide with.
        AddRow("EMPLOYEE", {{"EMPNO", 1},
                            {"FNAME", "Aoife"},
                            {"LNAME", "Byrne"},
                            {"RSINO", pps1_.c_str()},
                            {"EMPL_ID", "TV01"},
                            {"WORKS_NO", "W1"}});
        AddRow("EMPLOYEE", {{"EMPNO", 2},
                            {"FNAME", "Brian"},
                            {"LNAME", "Agnew"},
                            {"RSINO", pps2_.c_str()},
                            {"EMPL_ID", "TV01"},
                            {"WORKS_NO", "W2"}});
        // Employee 3 has no PPSN, employment ID, works number or deduction row; tests use it for
        // the gap-filling and deletion paths.
        AddRow("EMPLOYEE", {{"EMPNO", 3}, {"FNAME", "Ciara"}, {"LNAME", "Cole"}});
        // Only employee 1 has a DEDUCTION row at first.
        AddRow("DEDUCTION", {{"EMPNO", 1}, {"HEALTHINS", tv::Money::fromEuros(10)}});
    }
    tv::xbase::Database& db() { return company_.db(); }
    // Builds a controller on the fixture's database with prompts going to the current prompter,
    // then loads the given employee; loaded(0) is shown below to land on employee 1.
    EmployeeController loaded(int empNo = 1) {
        EmployeeController c(db(), false, tv::CurrentPrompter());
        c.load(empNo);
        return c;
    }
    // Counts the rows of a table, all of them when empNo is negative (the default -1), else only
    // those whose EMPNO matches; an empty table gives 0.
    int count(std::string_view table, int empNo = -1) {
        Cursor c = db().cursor(table);
        int n = 0;
        for (bool ok = c.first(); ok && !c.eof(); ok = c.next())
            if (empNo < 0 || c.getInt("EMPNO") == empNo) ++n;
        return n;
    }
    std::string field(std::string_view table, int empNo, std::string_view name) {
        Cursor c = db().cursor(table);
        for (bool ok = c.first(); ok && !c.eof(); ok = c.next())
            if (c.getInt("EMPNO") == empNo) return c.getString(name);
        return "<none>";
    }
    // Lists each TRANSLOG row as action, first detail and second detail joined by "|", in table
    // order.
    std::vector<std::string> audit() {
        std::vector<std::string> out;
        Cursor c = db().cursor("TRANSLOG");
        for (bool ok = c.first(); ok && !c.eof(); ok = c.next())
            out.push_back(c.getString("AUDACTION") + "|" + c.getString("AUDDET1") + "|" +
                          c.getString("AUDDET2"));
        return out;
    }
    // Every file of the company folder, byte for byte.
    std::map<std::string, std::string> files() { return tvtest::FilesBelow(company_.path()); }

    tvtest::CompanyFixture company_;
    // Records every prompt shown and hands out the answers queued with answer(), in order.
    tv::ScriptedPrompter prompter_;
    // Declared after prompter_, so it is built once prompter_ exists; the tests expect prompts
    // from controllers given tv::CurrentPrompter() to reach prompter_.
    tv::ScopedPrompter scope_{prompter_};
    const std::string pps1_ = tv::PPSNFromNumber(1234567);
    const std::string pps2_ = tv::PPSNFromNumber(7654321);
};

// Every case starts from a fresh load of employee 1 with FNAME changed, so each refusal must keep
// both that change and the offending field as typed.
TEST_F(Employees, RefusedSaveWritesNoByteAndKeepsWhatWasTyped) {
    struct Case {
        const char* label;
        std::function<void(EmployeeController&)> type;
        const char* field;  // the field whose text must survive
        const char* message;
    };
    const Case cases[] = {
        {"invalid PPSN", [](EmployeeController& c) { c.employee().set("RSINO", "1234567A"); },
         "RSINO", "1234567A is an Invalid PPS Number, please check and re-enter or leave blank"},
        {"BIC not of the IBAN",
         [](EmployeeController& c) {
             // The IBAN carries bank code AIBK while this BIC starts BOFI, so the pair does not
             // match.
             c.employee().set("BIC", "BOFIIE2D");
             c.employee().set("IBAN", "IE29AIBK93115212345678");
         },
         "BIC", "BIC does not match IBAN"},
        {"duplicate works number",
         [](EmployeeController& c) { c.employee().set("WORKS_NO", "W2"); }, "WORKS_NO",
         "This Works Number is already in use for \r\n\r\n*Brian Agnew"},
        {"short password", [](EmployeeController& c) { c.payslipPassword = "abc"; }, "FNAME",
         "Email password must be at least 4 characters"},
        {"long password", [](EmployeeController& c) { c.payslipPassword = "abcdefghij"; }, "FNAME",
         "Email password cannot be more than 9 characters"},
        {"fifth PRSI class", [](EmployeeController& c) { c.history().set("PRSICLASS5", "Q7"); },
         "FNAME", "PRSI Class Invalid, please re-enter "},
        {"PRSA without provider",
         [](EmployeeController& c) { c.deduction().setFlag("PRSA_ACTIV", true); }, "FNAME",
         "Provider ID must be entered"},
        {"a deduction below zero",
         [](EmployeeController& c) {
             c.deduction().setNumber("PENSION", tv::Money::fromEuros(-5));
         },
         "FNAME", "Pension Amount cannot be less than 0"},
        {"an employer's contribution below zero",
         [](EmployeeController& c) {
             // The smallest negative amount at two places, showing that even one cent below zero
             // is refused.
             c.deduction().setNumber("PRSAER", tv::Money::parseOrThrow("-0.01"));
         },
         "FNAME", "Employer contribution cannot be less than 0"},
        {"a basic rate below zero",
         [](EmployeeController& c) {
             c.employee().setNumber("BASICPAY", tv::Money::fromEuros(-12));
         },
         "FNAME", "Basic rate cannot be less than 0"},
        {"a number box showing no number",
         [](EmployeeController& c) {
             // The text stays held beside the field's value; the refusal message is the one given
             // with it.
             c.deduction().holdUnreadable("HEALTHINS", "12a", "'12a' is not a valid number");
         },
         "FNAME", "'12a' is not a valid number"},
    };
    for (const Case& c : cases) {
        EmployeeController emp = loaded(1);
        const auto before = files();
        emp.employee().set("FNAME", "Changed");
        c.type(emp);
        // Captured before the save, so the check after it shows that the refusal did not clear or
        // reformat the field.
        const std::string typed = emp.employee().get(c.field);
        // Queued before save(), which shows the refusal and waits for this Ok.
        prompter_.answer(PromptButton::Ok);
        EXPECT_FALSE(emp.save()) << c.label;
        ASSERT_FALSE(prompter_.shown().empty());
        EXPECT_EQ(prompter_.shown().back().text, c.message) << c.label;
        EXPECT_EQ(emp.employee().get(c.field), typed) << c.label;
        EXPECT_EQ(emp.employee().get("FNAME"), "Changed") << c.label;
        // A refused move stays on the record.
        prompter_.answer(PromptButton::Ok);
        // Moving on would save first, so it is refused the same way and needs its own Ok answer.
        EXPECT_FALSE(emp.next()) << c.label;
        EXPECT_EQ(emp.empNo(), 1);
        // The snapshot comparison covers every table file, so a partial write to any table would
        // fail here.
        EXPECT_EQ(files(), before) << c.label;
    }
    // All cases together leave TRANSLOG empty: a refused save logs nothing.
    EXPECT_TRUE(audit().empty());
}

// Text typed for a number or date field that is no value of it is held
// beside the field's value until the field is set: the record counts as
// changed, a save or a move says why once and writes nothing, and once the
// field is set again the value is saved as the table holds it.
TEST_F(Employees, TextANumberOrDateFieldCannotHoldIsRefusedUntilTheFieldIsSet) {
    EmployeeController emp = loaded(1);
    const auto before = files();
    // 31 February is no date; the name is given in mixed case, yet the problem is reported as
    // NEXTREVIEW and setDate("NEXTREVIEW") clears it, so the test expects field names to match
    // regardless of case.
    emp.employee().holdUnreadable("NextReview", "31/02/2026",
                                  "'31/02/2026' is not a valid date (DD/MM/YYYY)");
    emp.employee().holdUnreadable("STARTSAL", "0.001e12", "'0.001e12' is not a valid number");
    EXPECT_TRUE(emp.changed());
    // Both ways of leaving the record must refuse, and both report the date first although the
    // number is also held.
    for (const auto& leave : {std::function<bool()>([&] { return emp.save(); }),
                              std::function<bool()>([&] { return emp.next(); })}) {
        const std::size_t shown = prompter_.shown().size();
        prompter_.answer(PromptButton::Ok);
        EXPECT_FALSE(leave());
        // Exactly one prompt per refusal: the number's problem is not shown in the same attempt.
        ASSERT_EQ(prompter_.shown().size(), shown + 1);
        EXPECT_EQ(prompter_.shownTexts().back(), "'31/02/2026' is not a valid date (DD/MM/YYYY)");
        ASSERT_TRUE(emp.lastProblem());
        EXPECT_EQ(emp.lastProblem()->field, "NEXTREVIEW");
    }
    EXPECT_EQ(emp.empNo(), 1);
    // 28 February 2026 is a valid date; setting it drops that held text, but the held number still
    // blocks the next save.
    emp.employee().setDate("NEXTREVIEW", tv::Date::fromYmd(2026, 2, 28));
    prompter_.answer(PromptButton::Ok);
    EXPECT_FALSE(emp.save());
    EXPECT_EQ(prompter_.shownTexts().back(), "'0.001e12' is not a valid number");
    EXPECT_EQ(files(), before);
    // Set as the table holds it: two places, an exact half away from zero.
    emp.employee().setNumber("STARTSAL", tv::Money::parseOrThrow("1234.565"));
    // 1234.565 rounds half away from zero to 1234.57 once stored to two places.
    EXPECT_EQ(emp.employee().get("STARTSAL"), "1234.57");
    ASSERT_TRUE(emp.save());
    EXPECT_EQ(field("EMPLOYEE", 1, "STARTSAL"), "1234.57");
    // Dates are stored as YYYYMMDD text.
    EXPECT_EQ(field("EMPLOYEE", 1, "NEXTREVIEW"), "20260228");
    EXPECT_FALSE(emp.changed());
    // "Undo" drops a held text with the rest.
    emp.deduction().holdUnreadable("HEALTHINS", "12a", "'12a' is not a valid number");
    // The held text was added after the last save, so undo returns to the saved state and drops
    // it.
    emp.undo();
    EXPECT_FALSE(emp.changed());
    EXPECT_EQ(emp.deduction().unreadable("HEALTHINS"), nullptr);
}

// One save must reach EMPLOYEE, DEDUCTION and EMPHIST and add exactly one audit line naming the
// employee.
TEST_F(Employees, SaveWritesEveryTableOfTheEmployeeWithOneAuditLine) {
    EmployeeController emp = loaded(1);
    emp.employee().set("LNAME", "Byrne-Walsh");
    emp.employee().set("BIC", "AIBKIE2D");
    emp.employee().set("IBAN", "IE29AIBK93115212345678");
    emp.deduction().setNumber("HEALTHINS", tv::Money::fromEuros(25));
    emp.history().set("PRSICLASS1", "A1");
    emp.payslipPassword = "secret12";
    // The test expects status 1 to be stored as CLASSJ "T" and EXT_PRSI "N".
    emp.setPrsiStatus(1);
    ASSERT_TRUE(emp.save());
    EXPECT_EQ(field("EMPLOYEE", 1, "LNAME"), "Byrne-Walsh");
    EXPECT_TRUE(field("EMPLOYEE", 1, "CLASSJ") == "T");
    EXPECT_EQ(field("EMPLOYEE", 1, "EXT_PRSI"), "N");
    EXPECT_EQ(field("EMPLOYEE", 1, "TAXBASIS"), "E");  // a blank basis is stored as emergency
    EXPECT_EQ(field("DEDUCTION", 1, "HEALTHINS"), "25.00");
    EXPECT_EQ(field("EMPHIST", 1, "PRSICLASS1"), "A1");
    // EPIN_PS does not hold the password as typed; ReadPayslipPassword recovers it from the stored
    // text.
    EXPECT_EQ(tv::ReadPayslipPassword(field("EMPLOYEE", 1, "EPIN_PS")), "secret12");
    // The existing history row is updated, not duplicated.
    EXPECT_EQ(count("EMPHIST", 1), 1);
    EXPECT_EQ(audit(), std::vector<std::string>{"Edit|Employee Details|Aoife Byrne-Walsh"});

    // Another start reads the same.
    EmployeeController again = loaded(1);
    EXPECT_EQ(again.employee().get("LNAME"), "Byrne-Walsh");
    EXPECT_EQ(again.payslipPassword, "secret12");
    EXPECT_FALSE(again.changed());
    // Nothing changed: a save writes nothing and no audit line.
    ASSERT_TRUE(again.save());
    EXPECT_EQ(audit().size(), 1u);
}

// A deduction stored below zero before such amounts were refused does not
// keep the clerk from saving the rest of the record; once changed, it must
// be an amount of zero or more.
TEST_F(Employees, ADeductionStoredBelowZeroIsRefusedOnlyOnceChanged) {
    // A legacy negative pension for employee 3, added straight to the table before the controller
    // loads it.
    AddRow("DEDUCTION", {{"EMPNO", 3}, {"PENSION", tv::Money::fromEuros(-5)}});
    EmployeeController emp = loaded(3);
    emp.employee().set("FNAME", "Ciarán");
    // Changing only FNAME saves even though the stored pension is -5.
    ASSERT_TRUE(emp.save());
    EXPECT_EQ(field("EMPLOYEE", 3, "FNAME"), "Ciarán");
    EXPECT_EQ(field("DEDUCTION", 3, "PENSION"), "-5.00");
    emp.deduction().setNumber("PENSION", tv::Money::fromEuros(-4));
    prompter_.answer(PromptButton::Ok);
    EXPECT_FALSE(emp.save());
    EXPECT_EQ(prompter_.shownTexts().back(), "Pension Amount cannot be less than 0");
    // The refused save left the stored -5 untouched.
    EXPECT_EQ(field("DEDUCTION", 3, "PENSION"), "-5.00");
    emp.deduction().setNumber("PENSION", tv::Money::fromEuros(4));
    ASSERT_TRUE(emp.save());
    EXPECT_EQ(field("DEDUCTION", 3, "PENSION"), "4.00");
}

// On an existing record a PPSN and employment ID pair already held by another employee only draws
// a warning; after its Ok the save goes ahead.
TEST_F(Employees, DuplicatePpsnAndEmploymentIdOnAnExistingRecordOnlyWarns) {
    EmployeeController emp = loaded(2);
    emp.employee().set("RSINO", pps1_);  // employee 1 has this PPSN with TV01
    prompter_.answer(PromptButton::Ok);
    EXPECT_TRUE(emp.save());
    EXPECT_EQ(prompter_.shown().back().text, "PPS Number " + pps1_ + " and Employment ID TV01\r\n" +
                                                 " are already in use for a current employee");
    EXPECT_EQ(field("EMPLOYEE", 2, "RSINO"), pps1_);
}

TEST_F(Employees, UndoPutsBackTheRecordAsLoaded) {
    EmployeeController emp = loaded(1);
    emp.employee().set("FNAME", "X");
    emp.payslipPassword = "abcd";
    // Undo also resets payslipPassword, which lives outside the record buffers, to what was loaded
    // (blank for employee 1).
    emp.undo();
    EXPECT_EQ(emp.employee().get("FNAME"), "Aoife");
    EXPECT_EQ(emp.payslipPassword, "");
    EXPECT_FALSE(emp.changed());
}

TEST_F(Employees, NavigationInBothOrders) {
    // In number order employee 1 comes first and 3 last.
    EmployeeController emp = loaded(0);
    EXPECT_EQ(emp.empNo(), 1);
    EXPECT_TRUE(emp.last());
    EXPECT_EQ(emp.empNo(), 3);
    // Changing the order keeps the current record; by last name Agnew (2) then comes first.
    emp.setOrder(tv::EmployeeOrder::LastName);  // Agnew, Byrne, Cole
    EXPECT_EQ(emp.empNo(), 3);
    EXPECT_TRUE(emp.first());
    EXPECT_EQ(emp.empNo(), 2);
    EXPECT_TRUE(emp.goToEmployee(1));
    // An unknown number fails and leaves the controller on employee 1.
    EXPECT_FALSE(emp.goToEmployee(77));
    EXPECT_EQ(emp.empNo(), 1);
    // A changed record is saved on the move.
    emp.employee().set("ADDR1", "Main Street");
    // next() saves the changed record before moving, with no prompt.
    EXPECT_TRUE(emp.next());
    EXPECT_EQ(field("EMPLOYEE", 1, "ADDR1"), "Main Street");
}

// By last name the form goes through the surnames as every list does: an
// Ó name among the O's, not after the Z's of the surname tag.
TEST_F(Employees, TheLastNameOrderFilesAccentedSurnamesWithTheirBaseLetters) {
    AddRow("EMPLOYEE", {{"EMPNO", 4}, {"FNAME", "Piotr"}, {"LNAME", "Wisniewski"}});
    AddRow("EMPLOYEE", {{"EMPNO", 5}, {"FNAME", "Seán"}, {"LNAME", "Ó Briain"}});
    EmployeeController emp = loaded(0);
    emp.setOrder(tv::EmployeeOrder::LastName);
    std::vector<int> order;
    ASSERT_TRUE(emp.first());
    // Reads count() records from the first, calling next() after each, so each employee is listed
    // once in the order the form steps through them.
    for (int i = 0; i < emp.count(); ++i, emp.next()) order.push_back(emp.empNo());
    // Expected order Agnew, Byrne, Cole, Ó Briain, Wisniewski: the Ó name falls among the O's.
    EXPECT_EQ(order, (std::vector<int>{2, 1, 3, 5, 4}));  // Agnew, Byrne, Cole
}

TEST_F(Employees, NewEmployeeTakesNextEmpInTheSameWriteGroup) {
    // The number 4 handed in matches NEXTEMP in ACCOUNT.
    tv::NewEmployeeController add(db(), 4, "TV", tv::Date::fromYmd(2025, 3, 1),
                                  tv::CurrentPrompter());
    add.entry.firstName = "Dara";
    add.entry.lastName = "Doyle";
    add.entry.ppsn = tv::PPSNFromNumber(1111111);
    // The PPSN is held by nobody, and leaving it fills the employment ID with TV01.
    ASSERT_TRUE(add.leavePpsn());
    EXPECT_EQ(add.entry.emplId, "TV01");
    // The pay period is given by name and stored as its code, "M".
    add.entry.payPeriod = "Monthly";
    prompter_.answer(PromptButton::Ok);  // "Employee record created for Dara Doyle"
    ASSERT_TRUE(add.create());
    EXPECT_EQ(field("EMPLOYEE", 4, "LNAME"), "Doyle");
    EXPECT_EQ(field("EMPLOYEE", 4, "TAXBASIS"), "E");
    EXPECT_EQ(field("EMPLOYEE", 4, "PAYPERIOD"), "M");
    EXPECT_EQ(field("EMPLOYEE", 4, "NOT_FLAGS"), "100");
    EXPECT_EQ(count("EMPHIST", 4), 1);
    Cursor account = db().cursor("ACCOUNT");
    account.first();
    // Creating the employee moves NEXTEMP from 4 to 5, and the controller proposes 5 for the next
    // one.
    EXPECT_EQ(account.getInt("NEXTEMP"), 5);
    EXPECT_EQ(add.proposedNumber(), 5);
    EXPECT_EQ(audit(), std::vector<std::string>{"Add|Employee Details|Dara Doyle"});
}

TEST_F(Employees, NewEmployeeRefusesANumberThatIsTaken) {
    tvtest::InAction([&] {
        Cursor account = db().cursor("ACCOUNT");
        account.first();
        account.edit();
        // Points NEXTEMP at employee 2, who exists, to simulate a counter left behind.
        account.setInt("NEXTEMP", 2);  // a stale next number
        account.post();
    });
    const auto before = files();
    tv::NewEmployeeController add(db(), 2, "TV", tv::Date::fromYmd(2025, 3, 1),
                                  tv::CurrentPrompter());
    add.entry.firstName = "Eve";
    add.entry.worksNo = "W9";
    add.entry.addr1 = "Road";
    add.entry.dob = tv::Date::fromYmd(1990, 1, 1);
    prompter_.answer(PromptButton::Ok);
    // Number 2 is already used, so create() refuses; the file snapshot and createdCount() show
    // that nothing was written.
    EXPECT_FALSE(add.create());
    EXPECT_EQ(prompter_.shown().back().text,
              "Employee number 2 is already in use.\r\nNo employee was created.");
    EXPECT_EQ(files(), before);
    EXPECT_EQ(add.createdCount(), 0);
}

TEST_F(Employees, NewEmployeeChecksStopTheCreation) {
    tv::NewEmployeeController add(db(), 4, "TV", tv::Date::fromYmd(2025, 3, 1),
                                  tv::CurrentPrompter());
    // No PPSN and data missing: "Yes" goes back to the first missing item.
    prompter_.answer(PromptButton::Yes);
    EXPECT_EQ(add.checkNewEmployee(), "WORKS_NO");
    EXPECT_EQ(prompter_.shown().back().text, tv::kNoPpsnQuestion);
    // A duplicate PPSN and employment ID is refused for a new employee.
    add.entry.ppsn = pps1_;
    add.entry.emplId = "TV01";
    // Two Ok answers are queued, as this check may show two prompts before naming RSINO.
    prompter_.answer(PromptButton::Ok).answer(PromptButton::Ok);
    EXPECT_EQ(add.checkNewEmployee(), "RSINO");
    EXPECT_EQ(prompter_.shown().back().text, "PPSN number / Employment ID not valid");
    // A works number another person holds stays typed.
    add.entry.ppsn.clear();
    add.entry.emplId.clear();
    add.entry.worksNo = "W2";
    prompter_.answer(PromptButton::Ok);
    // Leaving the works number box refuses W2, which employee 2 holds, and keeps it as typed.
    EXPECT_FALSE(add.leaveWorksNo());
    EXPECT_EQ(add.entry.worksNo, "W2");
    // A birth date in the future.
    add.entry.worksNo = "W9";
    add.entry.addr1 = "Road";
    // One day after the controller's date of 1 March 2025, so checkNewEmployee() names DOB.
    add.entry.dob = tv::Date::fromYmd(2025, 3, 2);
    prompter_.answer(PromptButton::Ok);
    EXPECT_EQ(add.checkNewEmployee(), "DOB");
    // None of the refused checks added an EMPLOYEE row; the three seeded ones remain.
    EXPECT_EQ(count("EMPLOYEE"), 3);
}

TEST_F(Employees, DeleteIsRefusedWhileProcessedPayOrSubmissionLinesExist) {
    // A PAYMENT row blocks deletion of employee 1 and a PRSLines row blocks employee 2, each on
    // its own.
    AddRow("PAYMENT", {{"EMPNO", 1}, {"WEEKNO", 5}});
    AddRow("PRSLines", {{"EMPNO", 2}, {"WEEKNO", 5}});
    for (int n : {1, 2}) {
        EmployeeController emp = loaded(n);
        EXPECT_FALSE(emp.mayDelete()) << n;
        // deleteCurrent() shows a refusal needing this Ok, and the row stays.
        prompter_.answer(PromptButton::Ok);
        EXPECT_FALSE(emp.deleteCurrent()) << n;
        EXPECT_EQ(count("EMPLOYEE", n), 1);
    }
}

TEST_F(Employees, DeleteRemovesEveryRowOfTheEmployeeAndGivesBackTheLastNumber) {
    // Employee 3 gets one row in each of these tables, plus rows in WEEKLY and GROSS, all of which
    // the deletion must remove.
    for (const char* table : {"HOLS", "LEAVE", "HOLSUMM", "PAYDED", "PRSAINFO", "DISCIP",
                              "CLASSHIST", "OLDEMPP45", "RPN", "DEDUCTION", "EMPHIST"})
        AddRow(table, {{"EMPNO", 3}});
    AddRow("WEEKLY", {{"EMPNO", 3}, {"WEEKNO", 53}, {"PayNdx", "01"}});
    AddRow("GROSS", {{"EMPNO", 3}, {"WEEKNO", 2}, {"PayNdx", "01"}});
    // Employee 1's HOLS row must survive, so the deletion is limited to employee 3's rows.
    AddRow("HOLS", {{"EMPNO", 1}});
    EmployeeController emp = loaded(3);
    ASSERT_TRUE(emp.mayDelete());
    // The Yes answers the delete confirmation.
    prompter_.answer(PromptButton::Yes);
    ASSERT_TRUE(emp.deleteCurrent());
    for (const char* table :
         {"EMPLOYEE", "HOLS", "LEAVE", "HOLSUMM", "PAYDED", "PRSAINFO", "DISCIP", "CLASSHIST",
          "OLDEMPP45", "RPN", "DEDUCTION", "EMPHIST", "WEEKLY", "GROSS"})
        EXPECT_EQ(count(table, 3), 0) << table;
    EXPECT_EQ(count("HOLS", 1), 1);
    Cursor account = db().cursor("ACCOUNT");
    account.first();
    // Employee 3 was the highest number, so NEXTEMP goes back from 4 to 3.
    EXPECT_EQ(account.getInt("NEXTEMP"), 3);
    EXPECT_EQ(audit(), std::vector<std::string>{"Del|Employee Deleted|Ciara Cole"});
    // After deleting, the controller moves to employee 2, the previous number.
    EXPECT_EQ(emp.empNo(), 2);
    // A number that is not the last one leaves NEXTEMP alone.
    ASSERT_TRUE(emp.goToEmployee(1));
    prompter_.answer(PromptButton::Yes);
    ASSERT_TRUE(emp.deleteCurrent());
    account.first();
    // Employee 1 is not the highest number, so NEXTEMP stays at 3.
    EXPECT_EQ(account.getInt("NEXTEMP"), 3);
}

TEST_F(Employees, AutomaticItemHoursFollowTheRateType) {
    AddRow("RATES1", {{"DESC", "Basic"}, {"RATETYPE", "M"}, {"TAXABLE", true}});
    // Rate type A; the hours below show it gets no hours from units.
    AddRow("RATES1", {{"DESC", "Bonus"}, {"RATETYPE", "A"}, {"TAXABLE", true}, {"PRSIEx", true}});
    EmployeeController emp = loaded(1);
    emp.employee().set("HRSFACT", "7.5");
    emp.employee().set("AUTORATE2", "Basic");
    emp.employee().set("UNITS2", "2");
    // Basic has rate type M, so the hours come from the hours factor times the units: 7.5 x 2 =
    // 15.
    EXPECT_TRUE(emp.autoItemLeft(2, true));
    EXPECT_EQ(emp.employee().money("HRS2"), tv::Money::fromEuros(15));
    emp.employee().set("AUTORATE", "Bonus");
    emp.employee().set("UNITS", "2");
    EXPECT_TRUE(emp.autoItemLeft(1, false));
    // Bonus has rate type A, so its row's hours are zero.
    EXPECT_EQ(emp.employee().money("HRS1"), tv::Money());
    // A rate that is not simple cannot be used for net to gross.
    prompter_.answer(PromptButton::Ok);
    // Refused with a prompt answered Ok, and the AUTON2G flag stays off.
    EXPECT_FALSE(emp.setNetToGross(true));
    EXPECT_FALSE(emp.employee().flag("AUTON2G"));
}

// Employees paid monthly by the hour as an earlier build left them: the
// hours of row 3 stayed those of the units it had before (0.5 x 169 is
// 84.5), as that build did not follow the units of rows 2 to 6.  Row 2 is
// an amount, row 4 has no rate, row 5 a rate no longer listed.
class AutomaticHours : public Employees {
protected:
    using Hours = std::vector<std::string>;  // rows 1 to 5
    void SetUp() override {
        Employees::SetUp();
        // No rate named "Old" is added, so row 5's rate is not listed.
        AddRow("RATES1", {{"DESC", "Basic"}, {"RATETYPE", "M"}, {"TAXABLE", true}});
        AddRow("RATES1", {{"DESC", "Bonus"}, {"RATETYPE", "A"}, {"TAXABLE", true}});
    }
    // Parses text into Money; parseOrThrow throws on bad input.
    static tv::Money M(const char* text) { return tv::Money::parseOrThrow(text); }
    // Seeds hours that do not all follow the inputs: row 3 holds 80 where 0.5 x 169 would give
    // 84.5, which shows which changes recompute it.
    void addEmployee(int empNo) {
        AddRow("EMPLOYEE", {{"EMPNO", empNo},
                            {"FNAME", "Dara"},
                            {"LNAME", "Doyle"},
                            {"PAYPERIOD", "M"},
                            {"HRSFACT", M("169")},
                            {"AUTORATE", "Basic"},
                            {"UNITS", M("1")},
                            {"HRS1", M("169")},
                            {"AUTORATE2", "Bonus"},
                            {"UNITS2", M("2")},
                            {"HRS2", M("0")},
                            {"AUTORATE3", "Basic"},
                            {"UNITS3", M("0.5")},
                            {"HRS3", M("80")},
                            {"UNITS4", M("3")},
                            {"HRS4", M("7")},
                            {"AUTORATE5", "Old"},
                            {"UNITS5", M("1")},
                            {"HRS5", M("5")}});
    }
    // Formats the buffer's hours to two places so they compare with the stored text.
    static Hours hours(const tv::RecordBuffer& e) {
        Hours h;
        for (int row = 1; row <= 5; ++row)
            h.push_back(e.money("HRS" + std::to_string(row)).toString(2));
        return h;
    }
    // Reads the saved hours of rows 1 to 5 straight from the table.
    Hours storedHours(int empNo) {
        Hours h;
        for (int row = 1; row <= 5; ++row)
            h.push_back(field("EMPLOYEE", empNo, "HRS" + std::to_string(row)));
        return h;
    }
};

// As the form tells the controller of each field typed or chosen.
TEST_F(AutomaticHours, FollowThePayPeriodTheHoursFactorAndEachRowsUnits) {
    addEmployee(4);
    struct Case {
        const char* field;
        const char* value;
        bool changed;  // what the controller says
        Hours hours;
    };
    // Hours are the hours factor times the row's units for rate type M rows: a new pay period
    // recomputes row 3 as 169 x 0.5 = 84.5, factor 39 gives 39 and 19.5, factor 7.5 gives 7.5 and
    // 3.75; the amount row, the rateless row and the unlisted-rate row keep 0, 7 and 5.
    const Case cases[] = {
        {"PAYPERIOD", "W", true, {"169.00", "0.00", "84.50", "7.00", "5.00"}},
        {"PAYPERIOD", "F", true, {"169.00", "0.00", "84.50", "7.00", "5.00"}},
        {"HRSFACT", "39", true, {"39.00", "0.00", "19.50", "7.00", "5.00"}},
        {"HRSFACT", "7.5", true, {"7.50", "0.00", "3.75", "7.00", "5.00"}},
        {"HRSFACT", "0", true, {"0.00", "0.00", "0.00", "7.00", "5.00"}},
        // Units: their own row only; row 3 keeps its old hours here.
        {"UNITS", "2", true, {"338.00", "0.00", "80.00", "7.00", "5.00"}},
        {"UNITS3", "2", true, {"169.00", "0.00", "338.00", "7.00", "5.00"}},
        {"UNITS2", "5", false, {"169.00", "0.00", "80.00", "7.00", "5.00"}},
        {"UNITS4", "9", false, {"169.00", "0.00", "80.00", "7.00", "5.00"}},
        {"UNITS5", "9", false, {"169.00", "0.00", "80.00", "7.00", "5.00"}},
        {"BASICPAY", "900", false, {"169.00", "0.00", "80.00", "7.00", "5.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        // Nothing is saved in this loop, so each case reloads the same seeded employee 4.
        EmployeeController emp = loaded(4);
        emp.employee().set(c.field, c.value);
        // In every case here the expected flag is true exactly when some row's hours end up
        // differing from the seeded ones.
        EXPECT_EQ(emp.employeeFieldChanged(c.field), c.changed);
        EXPECT_EQ(hours(emp.employee()), c.hours);
    }
    // None of these changes may prompt.
    EXPECT_TRUE(prompter_.shown().empty());
}

// However a change reached the record, the hours saved are those of what
// is saved with them; a save that changes none of their inputs leaves
// them as they were.
TEST_F(AutomaticHours, ASaveStoresTheHoursOfWhatItSaves) {
    struct Case {
        const char* label;
        std::vector<std::pair<const char*, const char*>> typed;
        Hours stored;
    };
    // Each case saves, so it gets its own freshly added employee numbered from 4 upward.
    const Case cases[] = {
        {"weekly", {{"PAYPERIOD", "W"}}, {"169.00", "0.00", "84.50", "7.00", "5.00"}},
        {"weekly of 39 hours",
         {{"PAYPERIOD", "W"}, {"HRSFACT", "39"}},
         {"39.00", "0.00", "19.50", "7.00", "5.00"}},
        {"units of row 3", {{"UNITS3", "2"}}, {"169.00", "0.00", "338.00", "7.00", "5.00"}},
        {"basic pay", {{"BASICPAY", "900"}}, {"169.00", "0.00", "80.00", "7.00", "5.00"}},
    };
    int empNo = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        addEmployee(empNo);
        EmployeeController emp = loaded(empNo);
        for (const auto& [f, v] : c.typed) emp.employee().set(f, v);
        ASSERT_TRUE(emp.save());
        EXPECT_EQ(storedHours(empNo), c.stored);
        ++empNo;
    }
    EXPECT_TRUE(prompter_.shown().empty());
}

}  // namespace

namespace {

TEST_F(Employees, AShortPayslipPasswordIsMendedOrDroppedWhenItsBoxIsLeft) {
    EmployeeController emp = loaded(1);
    // With payslips to be e-mailed, the short password gets an Ok or Cancel choice when its box is
    // left.
    emp.employee().setFlag("SND_PS_EM", true);
    emp.payslipPassword = "abc";
    prompter_.answer(PromptButton::Ok);
    // Ok keeps the short text and keeps the focus in the box.
    EXPECT_FALSE(emp.leaveField("EPIN_PS"));
    EXPECT_EQ(emp.payslipPassword, "abc");
    EXPECT_EQ(prompter_.shown().back().buttons,
              (std::vector<PromptButton>{PromptButton::Ok, PromptButton::Cancel}));
    prompter_.answer(PromptButton::Cancel);
    // Cancel drops the password and switches SND_PS_EM off, and then the box may be left.
    EXPECT_TRUE(emp.leaveField("EPIN_PS"));
    EXPECT_EQ(emp.payslipPassword, "");
    EXPECT_FALSE(emp.employee().flag("SND_PS_EM"));
    // Too long: refused, kept as typed.
    emp.payslipPassword = "abcdefghij";
    prompter_.answer(PromptButton::Ok);
    // Too long is refused outright with no Cancel choice, and the text stays as typed.
    EXPECT_FALSE(emp.leaveField("EPIN_PS"));
    EXPECT_EQ(emp.payslipPassword, "abcdefghij");
}

TEST_F(Employees, LeavingTheIbanOrBicChecksThemTogether) {
    EmployeeController emp = loaded(1);
    // Differs from the valid IBAN used below only in its check digits, so leaving the box refuses
    // it.
    emp.employee().set("IBAN", "IE28AIBK93115212345678");
    prompter_.answer(PromptButton::Ok);
    EXPECT_FALSE(emp.leaveField("IBAN"));
    EXPECT_EQ(prompter_.shown().back().text, "Invalid IBAN - please re-enter or leave blank");
    emp.employee().set("IBAN", "IE29AIBK93115212345678");
    emp.employee().set("BIC", "BOFIIE2D");
    prompter_.answer(PromptButton::Ok);
    // With the IBAN now valid, leaving the BIC checks the two together.
    EXPECT_FALSE(emp.leaveField("BIC"));
    EXPECT_EQ(prompter_.shown().back().text, "BIC does not match IBAN");
    emp.employee().set("BIC", "AIBKIE2D");
    EXPECT_TRUE(emp.leaveField("BIC"));
    // Once the pair matches, a bank name is available.
    EXPECT_EQ(emp.bankName().empty(), false);
}

// A bad e-mail address keeps the focus in its box and says what is wrong;
// a good one is taken, and the general one fills a blank payslip address.
TEST_F(Employees, ABadEmailAddressIsRefusedSayingWhatIsWrong) {
    struct Case {
        const char* field;
        const char* address;
        const char* told;  // "" when taken
    };
    // The cases run in order on one controller: the blank payslip address is accepted, and the
    // last case's good general address then fills that blank.
    const Case cases[] = {
        {"EMAIL_GEN", "mary.murphy.example.ie",
         "The Email address \"mary.murphy.example.ie\" has no \"@\"."},
        {"EMAIL_PS", "mary murphy@example.ie",
         "The Email for payslips \"mary murphy@example.ie\" contains a blank."},
        {"EMAIL_PS", "", ""},
        {"EMAIL_GEN", "mary@example.ie", ""},
    };
    EmployeeController emp = loaded(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        emp.employee().set(c.field, c.address);
        const std::size_t shown = prompter_.shown().size();
        // A non-empty expected text means a prompt is coming, so an Ok is queued for it.
        if (*c.told) prompter_.answer(PromptButton::Ok);
        EXPECT_EQ(emp.leaveField(c.field), !*c.told);
        if (!*c.told) {
            EXPECT_EQ(prompter_.shown().size(), shown);
            continue;
        }
        ASSERT_EQ(prompter_.shown().size(), shown + 1);
        // rfind at position 0 checks the expected text is a prefix; the message must also include
        // an example address and the given caption.
        EXPECT_EQ(prompter_.shown().back().text.rfind(c.told, 0), 0u)
            << prompter_.shown().back().text;
        EXPECT_NE(prompter_.shown().back().text.find("like mary.murphy@example.ie"),
                  std::string::npos);
        EXPECT_EQ(prompter_.shown().back().caption, "Invalid Email Address");
    }
    // EMAIL_PS was left blank by the third case and is filled from the general address.
    EXPECT_EQ(emp.employee().get("EMAIL_PS"), "mary@example.ie");
}

TEST_F(Employees, AValidPpsnWithoutAnEmploymentIdGetsTheNextFreeOne) {
    EmployeeController emp = loaded(3);
    emp.employee().set("RSINO", pps1_);  // employee 1 holds TV01 with it
    // Employee 1 holds TV01 with this PPSN, so leaving the box gives employee 3 TV02.
    EXPECT_TRUE(emp.leaveField("RSINO"));
    EXPECT_EQ(emp.employee().get("EMPL_ID"), "TV02");
}

}  // namespace

namespace {

TEST_F(Employees, NewDescriptionsAreRememberedOnceWithTheSave) {
    // One description of type O is known before the load.
    AddRow("LOOKUP", {{"TYPE", "O"}, {"DESC", "Union"}});
    EmployeeController emp = loaded(1);
    EXPECT_EQ(emp.rememberedDescriptions("O"), std::vector<std::string>{"Union"});
    // Matches the known "Union" regardless of case, so no second row is added for it.
    emp.deduction().set("DED1DESC", "UNION");  // known, whatever the case
    emp.deduction().set("DED2DESC", "Gym");    // new
    emp.deduction().set("HEALTHDESC", "VHI");  // new, of its own kind
    emp.employee().set("PENTRNUM", "PB123456");
    ASSERT_TRUE(emp.save());
    EXPECT_EQ(emp.rememberedDescriptions("O"), (std::vector<std::string>{"Union", "Gym"}));
    EXPECT_EQ(emp.rememberedDescriptions("H"), std::vector<std::string>{"VHI"});
    EXPECT_EQ(emp.rememberedDescriptions("T"), std::vector<std::string>{"PB123456"});
    // Union plus the three new entries make four LOOKUP rows; the new ones were written by the
    // save.
    EXPECT_EQ(count("LOOKUP"), 4);
    // A refused save remembers nothing.
    emp.deduction().set("DED3DESC", "Canteen");
    emp.employee().set("RSINO", "1234567A");
    prompter_.answer(PromptButton::Ok);
    EXPECT_FALSE(emp.save());
    EXPECT_EQ(count("LOOKUP"), 4);
    // Another start offers them.
    EXPECT_EQ(loaded(2).rememberedDescriptions("O"), (std::vector<std::string>{"Gym", "Union"}));
}

}  // namespace
