// Expense and benefit items entered outside a pay run: the list the item
// form works on, the add dialog's decisions, and the save in one write
// group; then the items of a pay run, written by processing and removed by
// its rollback.
#include "revenue/expenses/expense_items.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "common/company_fixture.h"
#include "common/test_values.h"
#include "data/audit_trail.h"
#include "data/tag_keys.h"
#include "payrun/period_processing.h"
#include "payrun/period_processing_fixture.h"
#include "payrun/rollback.h"
#include "platform/prompts.h"
#include "rules/program_today.h"

namespace {

using namespace tv;
using namespace tv::expenses;
using tvtest::AddRow;

using tvtest::M;
// All fixture dates fall in 2025, the year the item form accepts.
Date D(int m, int d) {
    return Date::fromYmd(2025, m, d);
}

// The request state of one submission line, read back from its ROSAction and ROSDone fields.
struct LineState {
    std::string action;
    bool done = false;
    bool operator==(const LineState&) const = default;
};

// Three employees; employee 1 has a stand-alone item and a pay-run item
// sharing rate code, date and so the item key; employee 2 has an item never
// sent and one whose line the service rejected; employee 3 (ceased) none.
class ExpenseItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed audit clock keeps the audit rows each save writes the same on every run;
        // TearDown clears it.
        SetAuditClock([] { return DateTime{D(6, 2), 0}; });
        AddRow("EMPLOYEE", {{"EMPNO", 1}, {"FNAME", "Seán"}, {"LNAME", "Ó Briain"}});
        AddRow("EMPLOYEE", {{"EMPNO", 2}, {"FNAME", "Máire"}, {"LNAME", "Fitzgerald"}});
        AddRow("EMPLOYEE",
               {{"EMPNO", 3}, {"FNAME", "Tomás"}, {"LNAME", "Kavanagh"}, {"CEASED", true}});
        // Basic Pay has no expense code, so LoadExpenseRates leaves it out and the form cannot
        // offer it.
        AddRow("RATES1", {{"RATEREF", 1}, {"DESC", "Basic Pay"}, {"RateCode", "B1"}});
        AddRow("RATES1", {{"RATEREF", 2},
                          {"DESC", "Mileage"},
                          {"RATE", M("0.5")},
                          {"RateCode", "MIL"},
                          {"ExpCode", "0101"}});
        AddRow("RATES1",
               {{"RATEREF", 3}, {"DESC", "Remote Work"}, {"RateCode", "RWD"}, {"ExpCode", "0200"}});
        AddRow("RATES1",
               {{"RATEREF", 4}, {"DESC", "Voucher"}, {"RateCode", "VOU"}, {"ExpCode", "0300"}});
        // The pay-run item comes first in the key's order.
        item(1, "MIL", "0101", D(3, 15), 3, "E2", "P", "Mileage");
        // Employee 1's two Mileage items share employee, date and rate code and differ only in
        // payslip sequence: 3 for the pay-run item, 0 for the stand-alone one.
        item(1, "MIL", "0101", D(3, 15), 0, "E1", "P", "Mileage");
        // Submission state "N" with no line ID marks an item never sent; the "I" item below has
        // line E3.
        item(2, "VOU", "0300", D(4, 1), 0, "", "N", "");
        item(2, "MIL", "0101", D(4, 2), 0, "E3", "I", "Mileage");
        // Every line starts with its request done, so a delete request shows up as ROSDone turning
        // false.
        line("E1", "P");
        line("E2", "P");
        line("E3", "I");
        // The list is loaded after all rows exist; tests that change rows later work against this
        // snapshot.
        list_ = ExpenseItemList::Load(company_.db());
    }
    void TearDown() override { SetAuditClock(nullptr); }

    void item(int empNo, const char* rateCode, const char* expCode, Date paid, int psn,
              const char* lineId, const char* state, const char* desc) {
        AddRow("EXPBENEFIT", {{"EMPNO", empNo},
                              {"RateCode", rateCode},
                              {"EXPCODE", expCode},
                              {"EXPAYDATE", paid},
                              {"AMOUNT", M("12.50")},
                              {"PSeqNum", psn},
                              {"LineItemID", lineId},
                              {"SubmitCfm", state},
                              {"ExpDESC", desc}});
    }
    void line(const char* lineId, const char* state) {
        AddRow("EBSLines", {{"LineItemID", lineId},
                            {"SubmitCfm", state},
                            {"ROSDone", true},
                            {"EB_RunRef", "Mar2025"}});
    }
    // The items on file as "employee rate date psn".
    std::vector<std::string> storedItems() {
        std::vector<std::string> rows;
        // Each row is read as "employee rate dd/mm/yyyy psn", so tests can compare what is stored
        // without caring about record order.
        auto c = company_.db().cursor("EXPBENEFIT");
        for (bool ok = c.first(); ok; ok = c.next())
            rows.push_back(std::to_string(c.getInt("EMPNO")) + " " + c.getString("RateCode") + " " +
                           c.getDate("EXPAYDATE").toDmy() + " " +
                           std::to_string(c.getInt("PSeqNum")));
        return rows;
    }
    std::map<std::string, LineState> lines() {
        std::map<std::string, LineState> out;
        auto c = company_.db().cursor("EBSLines");
        for (bool ok = c.first(); ok; ok = c.next())
            out[c.getString("LineItemID")] = {c.getString("ROSAction"), c.getBool("ROSDone")};
        return out;
    }
    // An item is found by employee and payslip sequence, since employee 1's two items differ only
    // there. It returns -1 and fails the test when no item matches.
    int indexOf(int empNo, int psn) {
        for (int i : list_.itemsOf(empNo))
            if (list_.items()[static_cast<std::size_t>(i)].row.payslipNo == psn) return i;
        ADD_FAILURE() << "no item " << empNo << "/" << psn;
        return -1;
    }
    // A rate is looked up by description among the rates that have an expense code. An unknown
    // name fails the test and gives an empty rate.
    ExpenseRate rate(const char* desc) {
        for (const ExpenseRate& r : LoadExpenseRates(company_.db()))
            if (r.desc == desc) return r;
        ADD_FAILURE() << desc;
        return {};
    }

    tvtest::CompanyFixture company_;
    ScriptedPrompter prompter_;
    // ScopedPrompter is declared after prompter_, so it is built after it and wraps prompter_ for
    // the whole test.
    ScopedPrompter scope_{prompter_};
    ExpenseItemList list_;
};

TEST_F(ExpenseItemsTest, LoadsEmployeesItemsAndTheRatesWithAnExpenseCode) {
    ASSERT_EQ(list_.employees().size(), 3u);
    // Index 2 is employee 3: employees keep their load order, and the ceased one is still listed.
    EXPECT_TRUE(list_.employees()[2].ceased);
    ASSERT_EQ(list_.items().size(), 4u);
    const ListedItem& payRun = list_.items()[static_cast<std::size_t>(indexOf(1, 3))];
    EXPECT_FALSE(payRun.standAlone);
    EXPECT_TRUE(list_.items()[static_cast<std::size_t>(indexOf(1, 0))].standAlone);
    // An empty description shows the category of the code.
    const ListedItem& voucher = list_.items()[static_cast<std::size_t>(list_.itemsOf(2)[0])];
    EXPECT_EQ(voucher.row.desc, "SMALL_BENEFITS_EXEMPTION");
    // A freshly loaded list has nothing new, marked or selected.
    EXPECT_EQ(list_.newCount() + list_.deleteCount() + list_.selectedCount(), 0);

    std::vector<std::string> descs;
    for (const ExpenseRate& r : LoadExpenseRates(company_.db())) descs.push_back(r.desc);
    EXPECT_EQ(descs, (std::vector<std::string>{"Mileage", "Remote Work", "Voucher"}));
}

TEST_F(ExpenseItemsTest, OnlyStandAloneItemsAreMarkedAndUnmarkedWithTheCounter) {
    // toggleDelete refuses pay-run items, which only a rollback may remove, and leaves the counter
    // at 0.
    EXPECT_FALSE(list_.toggleDelete(indexOf(1, 3))) << "a pay-run item";
    EXPECT_EQ(list_.deleteCount(), 0);
    const int standAlone = indexOf(1, 0);
    // A second toggle on the same stand-alone item clears the "Deleted" status and takes the
    // counter back to 0.
    ASSERT_TRUE(list_.toggleDelete(standAlone));
    EXPECT_EQ(list_.items()[static_cast<std::size_t>(standAlone)].updateStat, "Deleted");
    EXPECT_EQ(list_.deleteCount(), 1);
    ASSERT_TRUE(list_.toggleDelete(standAlone));
    EXPECT_EQ(list_.items()[static_cast<std::size_t>(standAlone)].updateStat, "");
    EXPECT_EQ(list_.deleteCount(), 0);
}

TEST_F(ExpenseItemsTest, SelectionCountsFollowTicksSelectAllAndUnselectAll) {
    list_.setSelected(1, true);
    // Ticking an already-ticked employee does not count twice, and unticking one that was never
    // ticked changes nothing.
    list_.setSelected(1, true);
    EXPECT_EQ(list_.selectedCount(), 1);
    list_.setSelected(2, false);
    EXPECT_EQ(list_.selectedCount(), 1);
    // selectAll sets the ticks for the given employees, and selectedEmployees returns them in
    // ascending order.
    list_.selectAll({1, 2});
    EXPECT_EQ(list_.selectedCount(), 2);
    EXPECT_EQ(list_.selectedEmployees(), (std::vector<int>{1, 2}));
    list_.unselectAll();
    EXPECT_EQ(list_.selectedCount(), 0);
    EXPECT_TRUE(list_.selectedEmployees().empty());
}

// The stand-alone item shares its key (employee, date, rate code) with the
// pay-run item: only its own record goes, and only its line is asked for.
TEST_F(ExpenseItemsTest, DeletingAStandAloneItemRemovesItsRecordOnlyAndMarksItsSentLine) {
    ASSERT_TRUE(list_.toggleDelete(indexOf(1, 0)));
    // The report joins its two count lines with "\r\n", and only one Ok is scripted for it.
    ASSERT_TRUE(SaveAndReport(prompter_.answer(PromptButton::Ok), company_.db(), list_));
    EXPECT_EQ(prompter_.shownTexts(),
              (std::vector<std::string>{"Expense/Benefit Items Deleted: 1\r\n"
                                        "Expense/Benefit Submissions to Delete: 1"}));
    // Only the psn 0 record of employee 1 is gone; the pay-run item with the same key stays.
    EXPECT_THAT(storedItems(),
                ::testing::UnorderedElementsAre("1 MIL 15/03/2025 3", "2 VOU 01/04/2025 0",
                                                "2 MIL 02/04/2025 0"));
    // Only E1, the marked item's own sent line, gets action "D" with its request undone; E2, which
    // belongs to the pay-run item, is left as it was.
    EXPECT_EQ(lines(), (std::map<std::string, LineState>{
                           {"E1", {"D", false}}, {"E2", {"", true}}, {"E3", {"", true}}}));
}

// An item never sent, and one whose line the service rejected, have
// nothing on the service to delete.
TEST_F(ExpenseItemsTest, DeletingItemsNotOnTheServiceLeavesEveryLineAsItWas) {
    // Both of employee 2's items are marked: the never-sent voucher and the Mileage item whose E3
    // line was rejected.
    for (int i : list_.itemsOf(2)) ASSERT_TRUE(list_.toggleDelete(i));
    const auto before = lines();
    ASSERT_TRUE(SaveAndReport(prompter_.answer(PromptButton::Ok), company_.db(), list_));
    // With no line to request, the report has just the deletion count followed by "\r\n".
    EXPECT_EQ(prompter_.shownTexts(),
              (std::vector<std::string>{"Expense/Benefit Items Deleted: 2\r\n"}));
    EXPECT_EQ(lines(), before);
    EXPECT_EQ(company_.db().cursor("EBSLines").count(), 3u);
    EXPECT_THAT(storedItems(),
                ::testing::UnorderedElementsAre("1 MIL 15/03/2025 0", "1 MIL 15/03/2025 3"));
}

TEST_F(ExpenseItemsTest, NewItemsAreWrittenExceptThoseMarkedForDeletionBeforeSaving) {
    // Items can be added for ceased employee 3. NewItem takes the paid date, rate, amount and a
    // fourth value, here 5.
    ASSERT_TRUE(list_.add(3, NewItem{D(5, 5), rate("Remote Work"), M("16.00"), 5}));
    ASSERT_TRUE(list_.add(3, NewItem{D(5, 6), rate("Voucher"), M("100.00"), 0}));
    // countNew adds the two new items to the new-item count the list keeps.
    list_.countNew(2);
    const int dropped = list_.itemsOf(3).back();
    // The newest item is marked before saving. The plan drops it as droppedNew instead of
    // inserting it, and it needs no deletion because it was never stored.
    ASSERT_TRUE(list_.toggleDelete(dropped));
    const ItemSavePlan plan = PlanItemSave(list_);
    EXPECT_EQ(plan.inserts.size(), 1u);
    EXPECT_EQ(plan.droppedNew, 1);
    EXPECT_TRUE(plan.deletions.empty());

    ASSERT_TRUE(SaveAndReport(prompter_.answer(PromptButton::Ok), company_.db(), list_));
    EXPECT_EQ(prompter_.shownTexts(),
              (std::vector<std::string>{"New Items for Submission: 1\r\n"}));
    auto c = company_.db().cursor("EXPBENEFIT");
    // The seek is by employee 3's key, and the inserted row must match field by field, with
    // submission state "N", no line ID and payslip 0.
    ASSERT_TRUE(SeekBy(c, key::ExpBenefitByEmployee(3)));
    EXPECT_EQ(ReadExpenseItemRow(c), (ExpenseItemRow{3, "0200", D(5, 5), M("16.00"), 5, 0, "", "N",
                                                     "RWD", "Remote Work"}));
    EXPECT_FALSE(c.next() && c.getInt("EMPNO") == 3) << "the dropped item was written";

    int added = 0;
    auto log = company_.db().cursor("TRANSLOG");
    // The audit trail gets exactly one "Add" entry for the single insert.
    for (bool ok = log.first(); ok; ok = log.next()) added += log.getString("AudAction") == "Add";
    EXPECT_EQ(added, 1);
}

TEST_F(ExpenseItemsTest, NothingToSaveWritesNothingAndShowsNothing) {
    // Closing and comparing the files under the company folder shows that no table or audit file
    // changed.
    const auto before = tvtest::FilesBelow(company_.path());
    // An empty plan returns true without prompting; no answer is scripted.
    EXPECT_TRUE(SaveAndReport(prompter_, company_.db(), list_));
    // Added then dropped again: counted, yet nothing to write or report.
    ASSERT_TRUE(list_.add(1, NewItem{D(5, 5), rate("Voucher"), M("5.00"), 0}));
    list_.countNew(1);
    // An item added and then dropped still leaves the plan empty.
    ASSERT_TRUE(list_.toggleDelete(list_.itemsOf(1).back()));
    EXPECT_TRUE(SaveAndReport(prompter_, company_.db(), list_));
    company_.db().closeAll();
    EXPECT_TRUE(prompter_.shown().empty());
    EXPECT_TRUE(tvtest::FilesBelow(company_.path()) == before);
}

TEST_F(ExpenseItemsTest, ASaveFailingPartWayLeavesEveryTableAsItWas) {
    ASSERT_TRUE(list_.add(3, NewItem{D(5, 5), rate("Voucher"), M("20.00"), 0}));
    list_.countNew(1);
    ASSERT_TRUE(list_.toggleDelete(indexOf(1, 0)));
    ASSERT_TRUE(list_.toggleDelete(list_.itemsOf(2)[0]));
    // The plan is made once and used for every attempt; each failed attempt must leave the tables
    // exactly as they were before.
    const ItemSavePlan plan = PlanItemSave(list_);
    company_.db().closeAll();
    const auto before = tvtest::FilesBelow(company_.path());
    // Writes: the insert, the line request, the first deletion, the second.
    for (int failAt : {1, 2, 3, 4}) {
        SCOPED_TRACE(failAt);
        EXPECT_THROW(SaveExpenseItems(company_.db(), plan,
                                      [failAt](int written) {
                                          if (written == failAt)
                                              throw std::runtime_error("disk full");
                                      }),
                     std::runtime_error);
        // Files are closed before each comparison so that nothing left in a buffer hides a change.
        company_.db().closeAll();
        EXPECT_TRUE(tvtest::FilesBelow(company_.path()) == before);
    }
    // The save without a hook succeeds, and it only requests deletion of E1's line; the voucher of
    // employee 2 was never sent.
    const ItemSaveResult done = SaveExpenseItems(company_.db(), plan);
    EXPECT_EQ(done.inserted, 1);
    EXPECT_EQ(done.deleted, 2);
    EXPECT_EQ(done.linesToDelete, 1);
}

// A deletion whose record was changed since the list was read (here the
// record now holds another employee's item) stops the whole save.
TEST_F(ExpenseItemsTest, ADeletionOfAChangedRecordStopsTheSaveWithAMessage) {
    ASSERT_TRUE(list_.toggleDelete(indexOf(1, 0)));
    tvtest::InAction([&] {
        // The record number the list holds for the marked item now points at a row of employee 2.
        auto c = company_.db().cursor("EXPBENEFIT");
        ASSERT_TRUE(c.go(list_.items()[static_cast<std::size_t>(indexOf(1, 0))].recNo));
        c.edit();
        c.setInt("EMPNO", 2);
        c.post();
    });
    company_.db().closeAll();
    const auto before = tvtest::FilesBelow(company_.path());
    // The save returns false and shows one message saying the changes were not saved. Nothing is
    // written: the files match the state just before the save.
    EXPECT_FALSE(SaveAndReport(prompter_.answer(PromptButton::Ok), company_.db(), list_));
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_THAT(prompter_.shown()[0].text, ::testing::HasSubstr("were not saved"));
    company_.db().closeAll();
    EXPECT_TRUE(tvtest::FilesBelow(company_.path()) == before);
}

// For code 0200 the units are whole days at a fixed daily amount: 5 days give 16.00, or 3.20 a
// day, and 2.9 days drop to 2, giving 6.40 whatever the rate. Other codes multiply units by the
// rate (30 × 0.5 = 15.00), with a rate of 0 counted as 1.
TEST(ExpenseItemTotals, DaysAtTheDailyAllowanceOrAmountTimesTheRate) {
    struct Case {
        const char* label;
        const char* expCode;
        const char* rate;
        const char* units;
        const char* total;
    };
    for (const Case& c : {Case{"five days", "0200", "0", "5", "16.00"},
                          Case{"days drop fractions", "0200", "7", "2.9", "6.40"},
                          Case{"rate 0 multiplies by 1", "0300", "0", "45.10", "45.10"},
                          Case{"rate multiplies", "0101", "0.5", "30", "15.00"},
                          Case{"zero is allowed", "0101", "1.25", "0", "0.00"}}) {
        SCOPED_TRACE(c.label);
        // Only the rate value and expense code matter to ItemTotal; the description and code here
        // take no part.
        const ExpenseRate r{"x", M(c.rate), c.expCode, "R"};
        EXPECT_EQ(ItemTotal(r, M(c.units)), M(c.total));
    }
}

TEST_F(ExpenseItemsTest, AddForOneEmployeeStoresDaysOnlyForTheDailyAllowance) {
    for (const char* desc : {"Remote Work", "Mileage"}) {
        SCOPED_TRACE(desc);
        // Each loop pass loads a fresh list, so the first pass's item does not carry into the
        // second.
        ExpenseItemList list = ExpenseItemList::Load(company_.db());
        // True means entry for one employee; here that is employee 3, with 1 July as the default
        // paid date.
        ItemEntry entry(prompter_, list, LoadExpenseRates(company_.db()), true, {3}, D(7, 1));
        ASSERT_EQ(entry.chooseRate(desc), ItemEntry::Choice::Chosen);
        // Five units give 16.00 and 5 stored days for Remote Work, but 5 × 0.5 = 2.50 and no
        // stored days for Mileage.
        entry.setUnits(M("5"));
        prompter_.answer(PromptButton::Ok);
        EXPECT_EQ(entry.save(), 1);
        const ListedItem& added = list.items().back();
        const bool days = std::string(desc) == "Remote Work";
        EXPECT_EQ(entry.kind(), days ? ItemEntry::Kind::Days : ItemEntry::Kind::Amount);
        EXPECT_EQ(added.row.amount, days ? M("16.00") : M("2.50"));
        EXPECT_EQ(added.row.numDays, days ? 5 : 0);
        EXPECT_EQ(added.row.paidOn, D(7, 1));
        EXPECT_EQ(added.row.submitCfm, "N");
        EXPECT_EQ(added.row.payslipNo, 0);
        // A new item is stand-alone, not sent, has no payslip and is not marked, and it is shown
        // with the status "New Item".
        EXPECT_EQ(added.updateStat, "New Item");
        EXPECT_TRUE(added.newItem && added.standAlone && !added.deleteMark);
    }
    EXPECT_EQ(prompter_.shownTexts(),
              (std::vector<std::string>{"Expense/Benefit successfully added",
                                        "Expense/Benefit successfully added"}));
}

// The duplicate rule counts items marked for deletion but not saved.
TEST_F(ExpenseItemsTest, ARateCodeUsedOnTheDateIsRefusedForOneEmployee) {
    // The stand-alone item is marked for deletion but not saved, so employee 1 still has two
    // Mileage items on 15 March.
    ASSERT_TRUE(list_.toggleDelete(indexOf(1, 0)));
    ItemEntry entry(prompter_, list_, LoadExpenseRates(company_.db()), true, {1}, D(3, 15));
    // Two Ok answers are queued: one for the warning chooseRate shows, one for the refusal save
    // shows.
    prompter_.answer(PromptButton::Ok).answer(PromptButton::Ok);
    // Duplicate is reported as soon as the rate is chosen, and save refuses again with a message
    // of its own.
    EXPECT_EQ(entry.chooseRate("Mileage"), ItemEntry::Choice::Duplicate);
    EXPECT_EQ(entry.save(), std::nullopt);
    EXPECT_EQ(prompter_.shownTexts(),
              (std::vector<std::string>{
                  "The expense/benefit <Mileage> is already used for this date for this employee",
                  "The expense/benefit <Mileage> is already used for this date for this "
                  "employee.\r\nExpense/Benefit not added"}));
    // Another date is free.
    ASSERT_TRUE(entry.setPaidOn(D(3, 16)));
    prompter_.answer(PromptButton::Ok);
    EXPECT_EQ(entry.save(), 1);
    EXPECT_EQ(list_.itemsOf(1).size(), 3u);
}

TEST_F(ExpenseItemsTest, SeveralEmployeesListThoseRefused) {
    // False means entry for several employees; here 1, 2 and 3 on 15 March.
    ItemEntry entry(prompter_, list_, LoadExpenseRates(company_.db()), false, {1, 2, 3}, D(3, 15));
    ASSERT_EQ(entry.chooseRate("Mileage"), ItemEntry::Choice::Chosen);
    entry.setUnits(M("10"));
    // The answers are Yes to the group question, Ok to the success count, and Ok to the list of
    // refused employees.
    prompter_.answer(PromptButton::Yes).answer(PromptButton::Ok).answer(PromptButton::Ok);
    // Employee 1 already has Mileage on 15 March, so only employees 2 and 3 get an item; the
    // refused numbers are listed after a blank line.
    EXPECT_EQ(entry.save(), 2);
    EXPECT_EQ(prompter_.shownTexts(),
              (std::vector<std::string>{"Add this Expense/Benefit item for selected employees?",
                                        "Expense/Benefit items successfully added for 2 employees",
                                        "Item not added for 1 employees:\r\n\r\n1"}));
    EXPECT_EQ(prompter_.shown()[2].caption, "Items Not Added");
    EXPECT_EQ(list_.itemsOf(2).size(), 3u);
    EXPECT_EQ(list_.itemsOf(3).size(), 1u);

    // "No" adds nothing and closes.
    ItemEntry again(prompter_, list_, LoadExpenseRates(company_.db()), false, {2, 3}, D(3, 20));
    ASSERT_EQ(again.chooseRate("Voucher"), ItemEntry::Choice::Chosen);
    prompter_.answer(PromptButton::No);
    // Answering No returns 0 and adds nothing; the six items are the four loaded plus the two just
    // added.
    EXPECT_EQ(again.save(), 0);
    EXPECT_EQ(list_.items().size(), 6u);
}

TEST_F(ExpenseItemsTest, NoRateNoMatchAndDatesOutsideTheYear) {
    // A default date in 2026 is moved to 31 December, the last day of 2025.
    ItemEntry entry(prompter_, list_, LoadExpenseRates(company_.db()), true, {2},
                    Date::fromYmd(2026, 12, 14));
    EXPECT_EQ(entry.paidOn(), D(12, 31)) << "today is moved into 2025";
    prompter_.answer(PromptButton::Ok);
    // Saving with no rate chosen shows one message and returns no count.
    EXPECT_EQ(entry.save(), std::nullopt);
    EXPECT_EQ(prompter_.shownTexts(),
              (std::vector<std::string>{"An Expense/Benefit Pay Rate must be selected"}));

    // Basic Pay is not among the loaded rates, so the choice reports NoMatch and the first loaded
    // rate becomes current.
    EXPECT_EQ(entry.chooseRate("Basic Pay"), ItemEntry::Choice::NoMatch);
    ASSERT_NE(entry.rate(), nullptr);
    EXPECT_EQ(entry.rate()->desc, "Mileage") << "the first rate becomes current";

    // Dates outside 2025 and an empty Date are refused, and the current paid date stays as it was.
    for (Date outside : {Date::fromYmd(2024, 12, 31), Date::fromYmd(2026, 1, 1), Date()})
        EXPECT_FALSE(entry.setPaidOn(outside));
    EXPECT_EQ(entry.paidOn(), D(12, 31));
    EXPECT_TRUE(entry.setPaidOn(D(1, 1)));
}

TEST(ExpenseItemQuestions, AskForOneEmployeeOrTheSelectedCount) {
    ScriptedPrompter prompter;
    prompter.answer(PromptButton::Yes).answer(PromptButton::No);
    // The one-employee question names the employee first name, then last name; the
    // selected-employees question gives only the count.
    EXPECT_TRUE(ConfirmAddForEmployee(prompter, ItemEmployee{1, "Seán", "Ó Briain"}));
    EXPECT_FALSE(ConfirmAddForSelected(prompter, 3));
    EXPECT_EQ(prompter.shownTexts(),
              (std::vector<std::string>{"Add Expense/benefit item for Seán Ó Briain?",
                                        "Add Expense/benefit items for 3 selected employees?"}));
    EXPECT_EQ(prompter.shown()[1].caption, "Add Expense/Benefit Items");
}

// ---- the items of a pay run ------------------------------------------------

const PayRun kWeek2{0, 2, 1, Date::fromYmd(2025, 1, 10)};

// Processing writes one "N" item per expense line with the payment's date
// and payslip; its rollback removes that item and asks for its sent line
// to be deleted, leaving a stand-alone item of the same key alone.
TEST(PayRunExpenseItems, ProcessingWritesThemAndRollbackRemovesOnlyThem) {
    // The demo company gets a Mileage rate with rate code 0007 and expense code 0101. Period 1
    // pays basic pay only, so it writes no expense item.
    tvtest::DemoPayRun demo;
    demo.addExpenseRate("Mileage", "0007", "0101");
    demo.addSheet(1, 1, "01", {{"Basic Pay", "1", "780"}});
    ASSERT_EQ(
        ProcessPayPeriod(demo.db(), PayRun{0, 1, 1, Date::fromYmd(2025, 1, 3)}).processedCount(),
        1);
    // The week-2 sheet has a Mileage line of 40 units for 22.40, which becomes the only item on
    // file.
    demo.addSheet(2, 1, "01", {{"Basic Pay", "1", "780"}, {"Mileage", "40", "22.40"}});
    ASSERT_EQ(ProcessPayPeriod(demo.db(), kWeek2).processedCount(), 1);

    auto exp = demo.db().cursor("EXPBENEFIT");
    ASSERT_EQ(exp.count(), 1u);
    ASSERT_TRUE(exp.first());
    const ExpenseItemRow payRun = ReadExpenseItemRow(exp);
    EXPECT_EQ(payRun.expCode, "0101");
    EXPECT_EQ(payRun.rateCode, "0007");
    EXPECT_EQ(payRun.amount, M("22.40"));
    EXPECT_EQ(payRun.numDays, 0);
    EXPECT_EQ(payRun.paidOn, kWeek2.payDate);
    // The payslip sequence is positive, which is what sets pay-run items apart from stand-alone
    // ones with psn 0.
    EXPECT_GT(payRun.payslipNo, 0);
    EXPECT_EQ(payRun.submitCfm, "N");

    // Sent, and a stand-alone item with the same key entered beside it.
    tvtest::InAction([&] {
        auto item = demo.db().cursor("EXPBENEFIT");
        ASSERT_TRUE(item.first());
        item.edit();
        item.setString("LineItemID", "E9");
        item.setString("SubmitCfm", "P");
        item.post();
        tvtest::AddRowInOpenAction("EBSLines",
                                   {{"LineItemID", "E9"}, {"SubmitCfm", "P"}, {"ROSDone", true}});
        tvtest::AddRowInOpenAction("EXPBENEFIT", {{"EMPNO", 1},
                                                  {"RateCode", "0007"},
                                                  {"EXPCODE", "0101"},
                                                  {"EXPAYDATE", kWeek2.payDate},
                                                  {"AMOUNT", M("5")},
                                                  {"SubmitCfm", "N"}});
    });
    // After the rollback only the psn 0 stand-alone item with amount 5 is left.
    ASSERT_TRUE(RollbackEmployeePay(demo.db(), 1, 2, "D"));

    auto left = demo.db().cursor("EXPBENEFIT");
    ASSERT_EQ(left.count(), 1u);
    ASSERT_TRUE(left.first());
    EXPECT_EQ(left.getInt("PSeqNum"), 0) << "the stand-alone item stays";
    EXPECT_EQ(left.getMoney("AMOUNT"), M("5"));
    auto ebs = demo.db().cursor("EBSLines");
    ASSERT_TRUE(ebs.first());
    // The rollback asks for E9 to be deleted, with action "D" and its request no longer done.
    EXPECT_EQ(ebs.getString("ROSAction"), "D");
    EXPECT_FALSE(ebs.getBool("ROSDone"));
}

}  // namespace
