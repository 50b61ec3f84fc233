#pragma once
// Expense and benefit items entered outside a pay run: the list the item
// form works on, the entry of one new item for one or several employees,
// and the save that turns the list's changes into table writes.
//
// The form loads every EXPBENEFIT row and every employee into an
// ExpenseItemList.  Items are added to the list, and stand-alone items
// (those with no payslip) marked for deletion or unmarked, while nothing
// is written; "&Save && Exit" plans the writes (PlanItemSave) and makes
// them in one CompanyAction with their audit rows (SaveExpenseItems):
// every insert, every deletion and every EBSLines deletion request, or
// none of them.  Cancel simply drops the list.
//
// Each loaded item keeps its EXPBENEFIT record number, and a deletion
// removes exactly that record.  The item key (employee, payment date and
// rate code) is not unique across stand-alone and pay-run items, so a key
// walk could also remove the pay-run item that shares it.
//
// A deleted item asks the service to delete its line only when that line
// is held there (sent "P" or confirmed "Y"); an item never sent, or whose
// line was rejected, leaves EBSLines as it was.
//
// One employee may have one item per rate code and payment date: an add
// that would repeat one, also one marked for deletion but not yet saved,
// is refused.  Payment dates lie in 2025.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "data/expense_rows.h"
#include "platform/prompts.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tv::expenses {

// A pay rate offered for an item: a RATES1 row whose ExpCode is above
// "0000".
struct ExpenseRate {
    std::string desc;      // DESC
    Money rate;            // RATE: the multiplier, 0 meaning 1
    std::string expCode;   // ExpCode
    std::string rateCode;  // RateCode
};

// The rates in description order.
std::vector<ExpenseRate> LoadExpenseRates(xbase::Database& db);

// The remote working daily allowance ("0200") is entered as days at a
// fixed 3.20 a day; every other code as an amount times the rate.
inline constexpr std::string_view kDailyAllowanceCode = "0200";
inline constexpr Money kDailyAllowance = Money::fromCents(320);
bool IsDailyAllowance(std::string_view expCode);
// The rate's multiplier: its RATE, or 1 when that is 0.
Money RateMultiplier(const ExpenseRate& rate);
// The item's total for `units` (whole days for the daily allowance, the
// fraction dropped; an amount otherwise).
Money ItemTotal(const ExpenseRate& rate, Money units);

// The first and last payment date an item may carry.
Date FirstPaymentDate();
Date LastPaymentDate();

// One employee in the form's list.
struct ItemEmployee {
    int empNo = 0;
    std::string firstName, lastName, ppsn, emplId;
    bool ceased = false;
    bool selected = false;
};

// One item in the form's list.
struct ListedItem {
    ExpenseItemRow row;
    std::uint32_t recNo = 0;  // its EXPBENEFIT record; 0 for an item added here
    bool deleteMark = false;  // Delete
    bool newItem = false;     // NewItem
    bool standAlone = false;  // StandAlone: no payslip carried it
    std::string updateStat;   // UpdateStat: "New Item", "Deleted" or empty
};

// What a new item carries apart from its employee.
struct NewItem {
    Date paidOn;
    ExpenseRate rate;
    Money total;
    int days = 0;  // kept for the daily allowance only
};

class ExpenseItemList {
public:
    // Every employee (by number) and every EXPBENEFIT row of the company.
    // An empty description becomes the category name of the code.
    static ExpenseItemList Load(xbase::Database& db);

    const std::vector<ItemEmployee>& employees() const { return employees_; }
    const std::vector<ListedItem>& items() const { return items_; }
    const ItemEmployee* employee(int empNo) const;

    // Positions in items() of one employee's items, in list order.
    std::vector<int> itemsOf(int empNo) const;
    // The rate codes of an employee's items on a date, those marked for
    // deletion included.
    std::set<std::string> usedRateCodes(int empNo, Date paidOn) const;

    // Appends the item for the employee; false (nothing added) when the
    // employee already has an item of that rate code on that date.
    bool add(int empNo, const NewItem& item);

    // Marks or unmarks a stand-alone item for deletion; false for a pay-run
    // item, which cannot be deleted here.
    bool toggleDelete(int index);

    // Ticks or clears one employee; the count never goes below 0.
    void setSelected(int empNo, bool selected);
    // Ticks the listed employees (the count becomes their number) / clears
    // every tick.
    void selectAll(const std::vector<int>& listed);
    void unselectAll();
    // The numbers of the ticked employees, in list order.
    std::vector<int> selectedEmployees() const;

    int selectedCount() const { return selected_; }
    int newCount() const { return newItems_; }
    int deleteCount() const { return deletions_; }
    // The form adds the count the add dialog returns.
    void countNew(int added) { newItems_ += added; }

private:
    std::vector<ItemEmployee> employees_;
    std::vector<ListedItem> items_;
    int selected_ = 0;
    int newItems_ = 0;
    int deletions_ = 0;
};

// The writes of a save.
struct ItemSavePlan {
    std::vector<ExpenseItemRow> inserts;
    // Stand-alone items to delete, by record, with the row as loaded.
    struct Deletion {
        std::uint32_t recNo = 0;
        ExpenseItemRow row;
    };
    std::vector<Deletion> deletions;
    int droppedNew = 0;  // new items marked for deletion: never written
    bool empty() const { return inserts.empty() && deletions.empty(); }
};

ItemSavePlan PlanItemSave(const ExpenseItemList& list);

struct ItemSaveResult {
    int inserted = 0;
    int deleted = 0;
    int linesToDelete = 0;  // EBSLines lines now waiting for a deletion
};

// Called after every row written, with the count so far (tests stop a
// save part-way through it).
using AfterItemWrite = std::function<void(int written)>;

// Makes the plan's writes in one CompanyAction with an audit row for each
// item.  A deletion whose record no longer holds the loaded item (a row
// changed or removed since the list was read) stops the save; like any
// failure it throws and leaves every table as it was.
ItemSaveResult SaveExpenseItems(xbase::Database& db, const ItemSavePlan& plan,
                                const AfterItemWrite& afterWrite = {});

// "New Items for Submission: n", "Expense/Benefit Items Deleted: n",
// "Expense/Benefit Submissions to Delete: n", each only when above 0;
// empty when all are 0.
std::string ItemSaveSummary(const ItemSaveResult& result);

// The add dialog's decisions: the date, the rate chosen, the units and
// total, and the adding for one employee or several.
class ItemEntry {
public:
    // `onlyOne` with one number: the current employee; otherwise the
    // selected employees.  The date starts at `today` moved into 2025.
    ItemEntry(Prompter& prompter, ExpenseItemList& list, std::vector<ExpenseRate> rates,
              bool onlyOne, std::vector<int> empNos, Date today);

    enum class Kind { Amount, Days };
    enum class Choice { Chosen, Duplicate, NoMatch };

    const std::vector<ExpenseRate>& rates() const { return rates_; }
    Date paidOn() const { return paidOn_; }
    // A date outside 2025 is refused (false, nothing changes).  For one
    // employee with a rate chosen the used codes are collected again.
    bool setPaidOn(Date date);

    // Chooses the rate of that description.  Duplicate (after the warning)
    // when one employee already has that code on the date; NoMatch makes
    // the first rate current.
    Choice chooseRate(std::string_view desc);
    const ExpenseRate* rate() const;
    Kind kind() const;
    Money multiplier() const;

    void setUnits(Money units) { units_ = units; }
    Money units() const { return units_; }
    Money total() const;

    // "Save": nothing when the dialog stays open (no rate, a duplicate),
    // else the number of items added (0 after a "No").
    std::optional<int> save();

private:
    bool isUsed() const;

    Prompter& prompter_;
    ExpenseItemList& list_;
    std::vector<ExpenseRate> rates_;
    bool onlyOne_;
    std::vector<int> empNos_;
    Date paidOn_;
    std::optional<std::size_t> rate_;
    Money units_;
    std::set<std::string> used_;
};

// The questions of the item form before the add dialog: one employee, or
// the selected ones.
bool ConfirmAddForEmployee(Prompter& prompter, const ItemEmployee& employee);
bool ConfirmAddForSelected(Prompter& prompter, int selectedCount);

// "&Save && Exit": saves the list's changes when there are any and shows
// the summary; false (after the error message) when the save failed and
// the form should stay open with nothing lost.
bool SaveAndReport(Prompter& prompter, xbase::Database& db, const ExpenseItemList& list);

}  // namespace tv::expenses
