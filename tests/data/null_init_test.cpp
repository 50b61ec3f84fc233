/*
 * Checks the routines that write zeroes, false and blank dates into fields left blank, one row at
 * a time (ZeroNullFields) or a whole table through the data module's dataset
 * (ZeroNullFieldsInTable), and the company-open steps built on them. InitializeNullsAllTables runs
 * the table pass over the tables in one action and records Null2 in the company's Data settings.
 * HasEmployeeNumberZero records ZeroCheck, and CheckCompanyDataOnOpen decides from a version
 * string and those two settings which of them to run. Each test builds its own CompanyFixture, so
 * settings and rows never carry over from one test to the next.
 */
#include "data/null_init.h"

#include <gtest/gtest.h>

#include "common/company_fixture.h"
#include "data/company_options.h"

namespace {

using tv::xbase::Cursor;

// Reads an integer setting from the "Data" section of the company's option settings. The tests
// assert 0 before anything has run, so in a fresh fixture an unrecorded Null2 or ZeroCheck reads
// 0.
int ReadData(std::string_view key) {
    return tv::ReadOptSetting(tvtest::Session().DataPath(), key, "Data");
}

// The whole-table pass through the data module's run-time dataset, which
// is closed again afterwards.
void RunTablePass(std::string_view alias) {
    // The dataset is looked up as "tblUpdate" and pointed at a table by alias; the tests pass the
    // alias in differing case ("employee", "Employee") and both reach the EMPLOYEE table.
    tv::TableDataset& update = tvtest::Session().Data().Dataset("tblUpdate");
    update.SetAlias(alias);
    // The pass writes through this action, and only the commit keeps its changes; the check that
    // follows shows the pass leaves the dataset closed.
    tv::CompanyAction action(tvtest::Session().PayrollData());
    tv::ZeroNullFieldsInTable(action, update);
    action.commit();
    EXPECT_FALSE(update.Active());
}

// An empty flag argument leaves that field unwritten, so it stays blank rather than holding "".
// Each call appends and posts in an action of its own.
void AddEmployee(tvtest::CompanyFixture& company, int empNo, std::string_view exlOrd = "",
                 std::string_view extPrsi = "") {
    tvtest::InAction([&] {
        Cursor emp = company.db().cursor("EMPLOYEE");
        emp.append();
        emp.setInt("EMPNO", empNo);
        if (!exlOrd.empty()) emp.setString("EXL_ORD", exlOrd);
        if (!extPrsi.empty()) emp.setString("EXT_PRSI", extPrsi);
        emp.post();
    });
}

// Every number reads 0, every logical false, every date empty, and the
// fields that were set keep their values.
void ExpectZeroed(const Cursor& row, const std::vector<std::string>& keep) {
    // Names in keep are compared exactly with the field name as the table reports it: the first
    // test keeps "PAYNDX", though it sets that field as "PayNdx".
    for (const auto& f : row.table().fields()) {
        if (std::find(keep.begin(), keep.end(), f.name) != keep.end()) continue;
        SCOPED_TRACE(f.name);
        // A number or logical must be stored, not merely read as 0 or false, so isBlank is checked
        // as well. A blank date is the zeroed form of a date, and field types other than N, L, D
        // and C are not checked.
        switch (f.type) {
            case 'N':
                EXPECT_FALSE(row.isBlank(f.name));
                EXPECT_EQ(row.getMoney(f.name), tv::Money());
                break;
            case 'L':
                EXPECT_FALSE(row.isBlank(f.name));
                EXPECT_FALSE(row.getBool(f.name));
                break;
            case 'D':
                EXPECT_TRUE(row.getDate(f.name).isBlank());
                break;
            case 'C':
                EXPECT_EQ(row.getString(f.name), "");
                break;
            default:
                break;
        }
    }
}

TEST(ZeroNullFields, PaymentAppendedWithKeysOnlyReadsZeroes) {
    tvtest::CompanyFixture company;
    Cursor pay = company.db().cursor("PAYMENT");
    tvtest::InAction([&] {
        pay.append();
        pay.setInt("EMPNO", 12);
        pay.setInt("WEEKNO", 7);
        pay.setString("PayNdx", "01");
        // Only the key fields and the gross are set, so every other numeric field, TAXPDPER among
        // them, starts out blank.
        pay.setMoney("GROSS_PAY", tv::Money::fromCents(123456));
        pay.post();
    });
    ASSERT_TRUE(pay.isBlank("TAXPDPER"));

    // Here the row has already been posted and the cursor is in Browse.
    tvtest::InAction([&] { tv::ZeroNullFields(pay); });

    EXPECT_EQ(pay.state(), Cursor::State::Browse);
    Cursor check = company.db().cursor("PAYMENT");
    ASSERT_TRUE(check.first());
    ExpectZeroed(check, {"EMPNO", "WEEKNO", "PAYNDX", "GROSS_PAY"});
    EXPECT_EQ(check.getInt("EMPNO"), 12);
    EXPECT_EQ(check.getInt("WEEKNO"), 7);
    EXPECT_EQ(check.getString("PayNdx"), "01");
    EXPECT_EQ(check.getMoney("GROSS_PAY"), tv::Money::fromCents(123456));
    // The raw text shows a zero is actually written into the record: a 12-character field holding
    // "0.00" right-aligned behind 8 spaces.
    EXPECT_EQ(check.getRaw("TAXPDPER"), "        0.00");

    // A row still being appended is posted with its zeroes.
    Cursor sheet = company.db().cursor("WEEKLY");
    tvtest::InAction([&] {
        sheet.append();
        sheet.setInt("EMPNO", 12);
        // Called while the row is still in the append state and before any post; the routine posts
        // it, and the count of 1 shows it was posted once.
        tv::ZeroNullFields(sheet);
    });
    EXPECT_EQ(sheet.state(), Cursor::State::Browse);
    Cursor sheets = company.db().cursor("WEEKLY");
    EXPECT_EQ(sheets.count(), 1u);
    ASSERT_TRUE(sheets.first());
    ExpectZeroed(sheets, {"EMPNO"});
}

// Unset fields filled with NUL bytes by another writer read as empty, and
// are written as such; a date of day 0 is a real date for the one-row
// routine and only the whole-table pass empties it.
TEST(ZeroNullFields, NulFilledFieldsAndDayZeroDates) {
    tvtest::CompanyFixture company;
    Cursor emp = company.db().cursor("EMPLOYEE");
    tvtest::InAction([&] {
        emp.append();
        emp.setInt("EMPNO", 1);
        // Nine NUL bytes stand for another writer's unset field; the assertion that follows makes
        // sure they really reached the record.
        emp.setString("RSINO", std::string(9, '\0'));
        emp.setDate("DOB", tv::Date::fromSerial(0));
        emp.post();
    });
    ASSERT_NE(emp.getRaw("RSINO").find('\0'), std::string::npos);

    tvtest::InAction([&] { tv::ZeroNullFields(emp); });
    // After the one-row routine the NULs are stored as nine spaces.
    EXPECT_EQ(emp.getRaw("RSINO"), std::string(9, ' '));
    // A date of serial 0 survives the one-row routine unchanged.
    EXPECT_EQ(emp.getDate("DOB"), tv::Date::fromSerial(0));

    RunTablePass("employee");
    Cursor check = company.db().cursor("EMPLOYEE");
    ASSERT_TRUE(check.first());
    EXPECT_TRUE(check.getDate("DOB").isBlank());
    // The table pass writes the day-0 date back as eight spaces, the blank date.
    EXPECT_EQ(check.getRaw("DOB"), std::string(8, ' '));
}

// The employee flags are "Y" or "N" after the pass; the same fields of
// another table are left as they are.
TEST(ZeroNullFields, TablePassNormalisesEmployeeFlagsOnly) {
    tvtest::CompanyFixture company;
    // Employee 1 has EXL_ORD unset and EXT_PRSI in lower case. Employee 2 has both "Y", and
    // employee 3 has "X" and "N". The expected table shows that only an exact "Y" survives: blank,
    // "y" and "X" all become "N".
    AddEmployee(company, 1, "", "y");
    AddEmployee(company, 2, "Y", "Y");
    AddEmployee(company, 3, "X", "N");
    // TRANSLOG has an EXL_ORD field too, and its lower-case "y" must come through its own pass
    // unchanged.
    Cursor log = company.db().cursor("TRANSLOG");
    tvtest::InAction([&] {
        log.append();
        log.setString("EXL_ORD", "y");
        log.post();
    });

    RunTablePass("Employee");
    RunTablePass("TRANSLOG");

    struct {
        int empNo;
        const char* exlOrd;
        const char* extPrsi;
    } expected[] = {{1, "N", "N"}, {2, "Y", "Y"}, {3, "N", "N"}};
    Cursor emp = company.db().cursor("EMPLOYEE");
    // The rows are read in Tag1 order, which the expected table takes to give employees 1, 2 and 3
    // in turn.
    emp.setTag("Tag1");
    ASSERT_TRUE(emp.first());
    for (const auto& e : expected) {
        SCOPED_TRACE(e.empNo);
        EXPECT_EQ(emp.getInt("EMPNO"), e.empNo);
        EXPECT_EQ(emp.getString("EXL_ORD"), e.exlOrd);
        EXPECT_EQ(emp.getString("EXT_PRSI"), e.extPrsi);
        // PRSI_Stat was never set on any employee, so it shows the pass also zeroes the blank
        // numbers of the rows it normalises.
        EXPECT_FALSE(emp.isBlank("PRSI_Stat"));
        EXPECT_EQ(emp.getInt("PRSI_Stat"), 0);
        emp.next();
    }
    ASSERT_TRUE(log.first());
    EXPECT_EQ(log.getString("EXL_ORD"), "y");
}

// The once-per-company pass reaches every table, records Null2 and puts
// the status window and the cursor back.
TEST(InitializeNulls, AllTablesPassRecordsNull2) {
    tvtest::CompanyFixture company;
    tvtest::RecordingStatusDisplay status;
    // One blank row is added to each of three tables; ExpectZeroed later needs each table to have
    // a first row.
    for (const char* table : {"ACCOUNT", "RATES1", "EBSLines"}) {
        tvtest::InAction([&] { company.db().cursor(table).appendBlank(); });
    }
    ASSERT_EQ(ReadData("Null2"), 0);

    tv::InitializeNullsAllTables(tvtest::Session().Data());

    EXPECT_EQ(ReadData("Null2"), 1);
    for (const char* table : {"ACCOUNT", "RATES1", "EBSLines"}) {
        SCOPED_TRACE(table);
        Cursor c = company.db().cursor(table);
        ASSERT_TRUE(c.first());
        ExpectZeroed(c, {});
    }
    // The first message shows ACCOUNT is the first table reached. The final "" clears the status
    // window, and a busy depth of 0 means every busy state entered was left.
    ASSERT_FALSE(status.messages.empty());
    EXPECT_EQ(status.messages.front(), "Initializing ACCOUNT.dbf");
    EXPECT_EQ(status.messages.back(), "");
    EXPECT_EQ(status.busyDepth, 0);
}

TEST(InitializeNulls, MissingTableStopsThePassWithoutRecordingNull2) {
    tvtest::CompanyFixture company;
    tvtest::RecordingStatusDisplay status;
    // The tables are closed before PRSHead is dropped, so the pass meets a table missing from
    // disk.
    company.db().closeAll();
    company.db().dropTable("PRSHead");

    EXPECT_THROW(tv::InitializeNullsAllTables(tvtest::Session().Data()), tv::xbase::XbaseError);
    EXPECT_EQ(ReadData("Null2"), 0);
    ASSERT_FALSE(status.messages.empty());
    // The status window and busy depth are put back even though the pass ended by throwing.
    EXPECT_EQ(status.messages.back(), "");
    EXPECT_EQ(status.busyDepth, 0);
}

// The pass is one action: a table that stops it leaves the tables before
// it as they were, so that the pass run again finds them as before.
TEST(InitializeNulls, AStoppedPassKeepsNothingOfTheTablesBeforeIt) {
    tvtest::CompanyFixture company;
    tvtest::RecordingStatusDisplay status;
    // ACCOUNT comes before the missing table in the pass, so its blank row would be zeroed if
    // anything of a stopped pass were kept.
    tvtest::InAction([&] { company.db().cursor("ACCOUNT").appendBlank(); });
    company.db().closeAll();
    company.db().dropTable("PRSHead");

    EXPECT_THROW(tv::InitializeNullsAllTables(tvtest::Session().Data()), tv::xbase::XbaseError);
    Cursor account = company.db().cursor("ACCOUNT");
    ASSERT_TRUE(account.first());
    int numbers = 0;
    for (const auto& f : account.table().fields()) {
        if (f.type != 'N') continue;
        ++numbers;
        EXPECT_TRUE(account.isBlank(f.name)) << f.name;
    }
    // Guards against the loop passing with nothing to check, since ACCOUNT must have at least one
    // numeric field.
    EXPECT_GT(numbers, 0);
}

TEST(EmployeeNumberZero, CheckAndZeroCheckSetting) {
    struct {
        std::vector<int> numbers;
        bool zero;
    } cases[] = {
        {{}, false},         // no employees passes
        {{1, 2, 9}, false},  // numbered from 1
        {{4, 0, 2}, true},   // 0 is first in number order
    };
    // A fresh fixture for each case keeps employees and the recorded ZeroCheck from leaking
    // between cases. The check records ZeroCheck as 1 when no employee 0 exists (the empty company
    // included) and as 0 when one does.
    for (const auto& c : cases) {
        tvtest::CompanyFixture company;
        for (int n : c.numbers) AddEmployee(company, n);
        EXPECT_EQ(tv::HasEmployeeNumberZero(tvtest::Session().Data()), c.zero);
        EXPECT_EQ(ReadData("ZeroCheck"), c.zero ? 0 : 1);
    }
}

TEST(CompanyDataCheck, OldVersionRunsNothing) {
    tvtest::CompanyFixture company;
    AddEmployee(company, 0);
    Cursor rates = company.db().cursor("RATES1");
    tvtest::InAction([&] { rates.appendBlank(); });

    // With version "23.0000" nothing runs. It returns false, records neither setting, and leaves
    // the blank RATE blank, even though an employee 0 exists.
    EXPECT_FALSE(tv::CheckCompanyDataOnOpen(tvtest::Session().Data(), "23.0000"));
    EXPECT_EQ(ReadData("Null2"), 0);
    EXPECT_EQ(ReadData("ZeroCheck"), 0);
    ASSERT_TRUE(rates.first());
    EXPECT_TRUE(rates.isBlank("RATE"));
}

TEST(CompanyDataCheck, RunsThePassOnceAndTheCheckUntilItPasses) {
    tvtest::CompanyFixture company;
    AddEmployee(company, 0);
    AddEmployee(company, 5);

    // With "25.0000" the pass runs and records Null2; employee 0 makes the result true and keeps
    // ZeroCheck at 0.
    EXPECT_TRUE(tv::CheckCompanyDataOnOpen(tvtest::Session().Data(), "25.0000"));
    EXPECT_EQ(ReadData("Null2"), 1);
    EXPECT_EQ(ReadData("ZeroCheck"), 0);

    // Null2 recorded: a blank field written now stays blank.
    Cursor rates = company.db().cursor("RATES1");
    tvtest::InAction([&] { rates.appendBlank(); });
    // Null2 is already 1, so the pass is not run again and the new blank RATE stays blank;
    // employee 0 still makes the result true.
    EXPECT_TRUE(tv::CheckCompanyDataOnOpen(tvtest::Session().Data(), "25.0000"));
    ASSERT_TRUE(rates.first());
    EXPECT_TRUE(rates.isBlank("RATE"));

    // Employee 0 renumbered: the check passes and is recorded; a later
    // employee 0 is no longer looked for.
    Cursor emp = company.db().cursor("EMPLOYEE");
    // In Tag1 order the first row is employee 0, which is renumbered to 6.
    emp.setTag("Tag1");
    ASSERT_TRUE(emp.first());
    tvtest::InAction([&] {
        emp.edit();
        emp.setInt("EMPNO", 6);
        emp.post();
    });
    // With no employee 0 left, the check returns false and records ZeroCheck as 1.
    EXPECT_FALSE(tv::CheckCompanyDataOnOpen(tvtest::Session().Data(), "25.0000"));
    EXPECT_EQ(ReadData("ZeroCheck"), 1);
    AddEmployee(company, 0);
    // Once ZeroCheck is recorded, a new employee 0 is not looked for, and the result stays false.
    EXPECT_FALSE(tv::CheckCompanyDataOnOpen(tvtest::Session().Data(), "25.0000"));
}

}  // namespace
