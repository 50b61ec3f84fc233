/*
 * Exercises the holiday, leave and disciplinary record functions against a company database that
 * each test seeds with AddRow. The plain tests check pure helpers: dating into the tax year,
 * required choices and the delete questions. The Holidays fixture stores and reloads rows and
 * checks record ids, multiple updates, the summary and hours worked. MultipleUpdate adds a
 * ScriptedPrompter that hands out queued answers in the order questions are asked and records
 * every message in shown(), so each test queues exactly the answers its path needs. The
 * disciplinary test reads TRANSLOG to check one audit row per change.
 */
#include "employees/holiday_records.h"

#include <gtest/gtest.h>

#include <set>

#include "common/company_fixture.h"
#include "employees/disciplinary_records.h"
#include "platform/prompts.h"

namespace {

using tv::Date;
using tv::Money;
using tv::xbase::Cursor;
using tvtest::AddRow;

// Each test gets a fresh CompanyFixture, and db() is only a shortcut to its database, so stores
// and loads within one test see the same tables.
class Holidays : public ::testing::Test {
protected:
    tv::xbase::Database& db() { return company_.db(); }
    tvtest::CompanyFixture company_;
};

// The expected dates show the rule. A date after the year becomes its last day, so 15/01/2026
// gives 31/12/2025. A date before it becomes its first day, and 03/06/2025, inside the year, is
// kept.
TEST(HolidayRecords, NewRecordsAreDatedTodayMovedIntoTheTaxYear) {
    EXPECT_EQ(tv::NewHoliday(1, Date::fromYmd(2026, 1, 15)).date, Date::fromYmd(2025, 12, 31));
    EXPECT_EQ(tv::NewLeave(1, Date::fromYmd(2024, 12, 15)).date, Date::fromYmd(2025, 1, 1));
    EXPECT_EQ(tv::NewHoliday(1, Date::fromYmd(2025, 6, 3)).date, Date::fromYmd(2025, 6, 3));
}

// The checks run in a fixed order, type before paid, and a record with both chosen gives an empty
// result. The holiday message spells "UnPaid" and the leave one "Unpaid", and both are matched
// exactly.
TEST(HolidayRecords, TypeAndPaidMustBeChosen) {
    tv::HolidayRecord h;
    EXPECT_EQ(tv::CheckHoliday(h)->text, "Holiday Type must be selected");
    h.holType = "A";
    EXPECT_EQ(tv::CheckHoliday(h)->text, "Paid/UnPaid must be selected");
    h.paid = "N";
    EXPECT_FALSE(tv::CheckHoliday(h));
    tv::LeaveRecord l;
    EXPECT_EQ(tv::CheckLeave(l)->text, "Leave Type must be selected");
    l.lvType = "S";
    EXPECT_EQ(tv::CheckLeave(l)->text, "Paid/Unpaid must be selected");
    l.paid = "Y";
    EXPECT_FALSE(tv::CheckLeave(l));
}

// "Day" is singular only when days is exactly 1, so 0.5 and 2 both read "Days". The sick-leave
// question names only the date.
TEST(HolidayRecords, DeleteQuestionSaysDayOnlyForExactlyOneDay) {
    tv::HolidayRecord h;
    h.date = Date::fromYmd(2025, 3, 17);
    h.days = Money::fromEuros(1);
    EXPECT_EQ(tv::DeleteHolidayQuestion(h), "Delete Holiday: 17/03/2025 - 1 Day ?");
    h.days = Money::parseOrThrow("0.5");
    EXPECT_EQ(tv::DeleteHolidayQuestion(h), "Delete Holiday: 17/03/2025 - 0.5 Days ?");
    tv::LeaveRecord l;
    l.date = h.date;
    l.days = Money::fromEuros(2);
    EXPECT_EQ(tv::DeleteLeaveQuestion(l), "Delete Leave: 17/03/2025 - 2 Days ?");
    EXPECT_EQ(tv::DeleteSickLeaveQuestion(l), "Delete Sick Leave Record for 17/03/2025 ?");
}

TEST_F(Holidays, EveryNewRowTakesAnIdNoOtherRowOfTheTableHas) {
    // The seeded ids put 7 in HOLS and 3 in LEAVE, so a new holiday must skip 7 and the leave id
    // is counted from LEAVE alone.
    AddRow("HOLS", {{"RECID", 7}, {"EMPNO", 2}, {"DATE", Date::fromYmd(2025, 2, 1)}});
    AddRow("LEAVE", {{"RECID", 3}, {"EMPNO", 2}, {"DATE", Date::fromYmd(2025, 2, 1)}});
    std::set<int> ids = {7};
    // Employee 1 appears twice, so ids must be unique across the whole table rather than per
    // employee. A repeated id makes the set insert fail.
    for (int empNo : {1, 1, 3}) {
        tv::HolidayRecord h = tv::NewHoliday(empNo, Date::fromYmd(2025, 5, 1));
        h.holType = "A";
        h.paid = "Y";
        tv::StoreHoliday(db(), h, "Someone");
        EXPECT_TRUE(ids.insert(h.recId).second) << h.recId;
        // Storing writes both recId and a non-zero recNo back into the record passed in.
        EXPECT_NE(h.recNo, 0u);
    }
    tv::LeaveRecord l = tv::NewLeave(1, Date::fromYmd(2025, 5, 1));
    l.lvType = "S";
    l.paid = "Y";
    l.cert = true;
    tv::StoreLeave(db(), l, "Someone");
    // The id 4 follows the seeded LEAVE id 3, and neither the HOLS id 7 nor the new holiday ids
    // play any part.
    EXPECT_EQ(l.recId, 4);
    const auto leave = tv::LoadLeave(db(), 1);
    ASSERT_EQ(leave.size(), 1u);
    EXPECT_TRUE(leave[0].cert);
    EXPECT_EQ(leave[0].lvType, "S");
    // A change keeps the id.
    tv::HolidayRecord first = tv::LoadHolidays(db(), 1).front();
    const int id = first.recId;
    first.comments = "changed";
    tv::StoreHoliday(db(), first, "Someone");
    EXPECT_EQ(tv::LoadHolidays(db(), 1).front().recId, id);
    EXPECT_EQ(tv::LoadHolidays(db(), 1).front().comments, "changed");
}

// Employee 1 already has a record on the day. After the update each of the three employees has
// exactly one, so the old row is replaced rather than joined by a second, and the return value
// counts all three.
TEST_F(Holidays, MultipleUpdateReplacesTheRecordOfThatDateAndAddsTheOthers) {
    const Date day = Date::fromYmd(2025, 3, 17);
    AddRow("HOLS", {{"RECID", 1}, {"EMPNO", 1}, {"DATE", day}, {"HOLTYPE", "A"}, {"PAID", "N"}});
    EXPECT_EQ(tv::CountHolidaysOn(db(), {1, 2, 3}, day), 1);
    // The fields are, in order, the date, type "B", paid "Y", the two money amounts 7.5 and 1, and
    // the comments text that every row then carries.
    tv::MultipleHoliday h{day,      "B", "Y", Money::parseOrThrow("7.5"), Money::fromEuros(1),
                          "Patrick"};
    EXPECT_EQ(tv::ApplyMultipleHoliday(db(), {1, 2, 3}, h), 3);
    for (int empNo : {1, 2, 3}) {
        const auto rows = tv::LoadHolidays(db(), empNo);
        ASSERT_EQ(rows.size(), 1u) << empNo;
        EXPECT_EQ(rows[0].holType, "B");
        EXPECT_EQ(rows[0].paid, "Y");
        EXPECT_EQ(rows[0].comments, "Patrick");
    }
    EXPECT_EQ(tv::CountHolidaysOn(db(), {1, 2, 3}, day), 3);
}

TEST_F(Holidays, SummaryIsStoredOnlyWhenAskedAndHoursWorkedStopAtTheLastProcessedWeek) {
    // Before StoreHolidaySummary the loaded summary reports stored as false, and after it the
    // stored values come back.
    EXPECT_FALSE(tv::LoadHolidaySummary(db(), 4).stored);
    tv::HolidaySummary s;
    s.eightPercent = Money::fromEuros(80);
    s.hoursPerDay = Money::fromEuros(8);
    tv::StoreHolidaySummary(db(), 4, s, "Someone");
    const tv::HolidaySummary back = tv::LoadHolidaySummary(db(), 4);
    EXPECT_TRUE(back.stored);
    EXPECT_EQ(back.eightPercent, Money::fromEuros(80));
    // These are GROSS rows for employee 4 in weeks 1, 2 and 3 with 39, 1 and 39 hours, plus one
    // row for employee 5.
    AddRow("GROSS",
           {{"EMPNO", 4}, {"WEEKNO", 1}, {"PayNdx", "01"}, {"HOURS", Money::fromEuros(39)}});
    AddRow("GROSS",
           {{"EMPNO", 4}, {"WEEKNO", 2}, {"PayNdx", "02"}, {"HOURS", Money::fromEuros(1)}});
    AddRow("GROSS",
           {{"EMPNO", 4}, {"WEEKNO", 3}, {"PayNdx", "01"}, {"HOURS", Money::fromEuros(39)}});
    AddRow("GROSS",
           {{"EMPNO", 5}, {"WEEKNO", 1}, {"PayNdx", "01"}, {"HOURS", Money::fromEuros(39)}});
    // With 2 as the last processed week the sum is 39 + 1 = 40. Week 3 and employee 5 are left
    // out, and both PayNdx values are counted. With 0 nothing is counted.
    EXPECT_EQ(tv::HoursWorkedThisYear(db(), 4, 2), Money::fromEuros(40));
    EXPECT_EQ(tv::HoursWorkedThisYear(db(), 4, 0), Money());
}

}  // namespace

namespace {

class MultipleUpdate : public Holidays {
protected:
    tv::ScriptedPrompter prompter_;
    // scope_ is built from prompter_. Members are built in declaration order, so prompter_ already
    // exists at that point and is destroyed after scope_.
    tv::ScopedPrompter scope_{prompter_};
};

TEST_F(MultipleUpdate, AsksBeforeReplacingNamingHowManyAndStopsOnNo) {
    const Date day = Date::fromYmd(2025, 3, 17);
    // Employees 1 and 2 already have a record on the day and employee 3 has none, so the question
    // names the 2 that would be replaced.
    AddRow("HOLS", {{"RECID", 1}, {"EMPNO", 1}, {"DATE", day}, {"HOLTYPE", "A"}, {"PAID", "N"}});
    AddRow("HOLS", {{"RECID", 2}, {"EMPNO", 2}, {"DATE", day}, {"HOLTYPE", "A"}, {"PAID", "N"}});
    tv::MultipleHoliday h{day, "B", "Y", Money::parseOrThrow("7.5"), Money::fromEuros(1), ""};
    // Answering No to the replace question stops the whole run: 0 is returned, employee 1 keeps
    // type A and employee 3 gets no row.
    prompter_.answer(tv::PromptButton::No);
    EXPECT_EQ(tv::UpdateMultipleHolidays(db(), {1, 2, 3}, h, prompter_), 0);
    EXPECT_EQ(prompter_.shown().back().text,
              "2 employees already have a holiday record dated 17/03/2025.\r\nReplace these 2 "
              "records?");
    EXPECT_EQ(prompter_.shown().back().defaultButton, tv::PromptButton::No);
    EXPECT_EQ(tv::LoadHolidays(db(), 1).front().holType, "A");
    EXPECT_TRUE(tv::LoadHolidays(db(), 3).empty());
    // The answers are taken in order: Yes goes to the replace question and Ok to the closing count
    // message.
    prompter_.answer(tv::PromptButton::Yes).answer(tv::PromptButton::Ok);
    EXPECT_EQ(tv::UpdateMultipleHolidays(db(), {1, 2, 3}, h, prompter_), 3);
    EXPECT_EQ(prompter_.shown().back().text, "Employee Records updated : 3");
}

TEST_F(MultipleUpdate, TheListOffersEveryEmployeeTickedAndHandsBackTheTickedOnes) {
    // Employee 2 is ceased yet still listed, and every row starts ticked. The order 2, 1, 4, 3
    // gives Agnew, then Byrne, then the two Briain surnames treated as equal and split by first
    // name, Aoife before Seán.
    AddRow("EMPLOYEE", {{"EMPNO", 1}, {"LNAME", "Byrne"}});
    AddRow("EMPLOYEE", {{"EMPNO", 2}, {"LNAME", "Agnew"}, {"CEASED", true}});
    // One surname with and without its accent: by first name.
    AddRow("EMPLOYEE", {{"EMPNO", 3}, {"FNAME", "Seán"}, {"LNAME", "O Briain"}});
    AddRow("EMPLOYEE", {{"EMPNO", 4}, {"FNAME", "Aoife"}, {"LNAME", "Ó Briain"}});
    tv::ClientDataSet list;
    tv::FillMultipleHolidayList(db(), list);
    EXPECT_EQ(tv::SelectedHolidayEmployees(list), (std::vector<int>{2, 1, 4, 3}));
    // Unticking row 0, which is employee 2, leaves 1, 4, 3 in list order.
    list.setValue(0, "mfSelect", false);
    EXPECT_EQ(tv::SelectedHolidayEmployees(list), (std::vector<int>{1, 4, 3}));
}

TEST_F(MultipleUpdate, ChoicesFirstThenZeroDaysAndHoursOfPaidHolidays) {
    tv::MultipleHoliday h{Date::fromYmd(2025, 5, 5), "", "", Money(), Money(), ""};
    // An empty type or paid value stops the run at the first missing choice, with one Ok taken per
    // message.
    prompter_.answer(tv::PromptButton::Ok);
    EXPECT_EQ(tv::UpdateMultipleHolidays(db(), {1}, h, prompter_), 0);
    EXPECT_EQ(prompter_.shown().back().text, "Holiday Type must be selected");
    h.holType = "B";
    prompter_.answer(tv::PromptButton::Ok);
    EXPECT_EQ(tv::UpdateMultipleHolidays(db(), {1}, h, prompter_), 0);
    EXPECT_EQ(prompter_.shown().back().text, "Paid/UnPaid must be selected");
    h.paid = "Y";
    // The Yes is taken by the question asked before the zero-hours one. The No answers the
    // zero-hours question, which stops the run with 0.
    prompter_.answer(tv::PromptButton::Yes).answer(tv::PromptButton::No);
    EXPECT_EQ(tv::UpdateMultipleHolidays(db(), {1}, h, prompter_), 0);
    EXPECT_EQ(prompter_.shown().back().text, "Create Holiday records for zero hours?");
    // Unpaid holidays of zero days ask nothing.
    h.paid = "N";
    prompter_.answer(tv::PromptButton::Ok);
    EXPECT_EQ(tv::UpdateMultipleHolidays(db(), {1}, h, prompter_), 1);
    // pending() returning 0 shows the one queued Ok was used up and no answer was left waiting.
    EXPECT_EQ(prompter_.pending(), 0u);
}

}  // namespace

namespace {

TEST_F(Holidays, DisciplinaryRecordsTakeUniqueIdsAndGoWithAnAuditLine) {
    // DISCIP already holds id 9, so the new record gets 10. Editing keeps 10, and deleting removes
    // the row, with each step adding a TRANSLOG row in the order Add, Edt, Del.
    AddRow("DISCIP", {{"RECID", 9}, {"EMPNO", 2}, {"DATE", Date::fromYmd(2025, 1, 6)}});
    tv::DisciplinaryRecord r;
    r.empNo = 1;
    r.date = Date::fromYmd(2025, 4, 2);
    r.type = "Verbal";
    r.issuedBy = "M. Kelly";
    r.details = "Late three times";
    tv::StoreDisciplinary(db(), r, "Aoife Byrne");
    EXPECT_EQ(r.recId, 10);
    auto rows = tv::LoadDisciplinary(db(), 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].details, "Late three times");
    rows[0].type = "Written";
    tv::StoreDisciplinary(db(), rows[0], "Aoife Byrne");
    EXPECT_EQ(tv::LoadDisciplinary(db(), 1).front().type, "Written");
    EXPECT_EQ(tv::LoadDisciplinary(db(), 1).front().recId, 10);
    tv::DeleteDisciplinary(db(), rows[0], "Aoife Byrne");
    EXPECT_TRUE(tv::LoadDisciplinary(db(), 1).empty());
    Cursor audit = db().cursor("TRANSLOG");
    std::vector<std::string> actions;
    // The loop stops when first() or next() fails or the cursor reaches eof, so an empty log gives
    // no actions.
    for (bool ok = audit.first(); ok && !audit.eof(); ok = audit.next())
        actions.push_back(audit.getString("AUDACTION") + "|" + audit.getString("AUDDET1"));
    EXPECT_EQ(actions,
              (std::vector<std::string>{"Add|Disciplinary Record", "Edt|Disciplinary Record",
                                        "Del|Disciplinary Record"}));
}

}  // namespace
