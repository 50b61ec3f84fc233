/*
 * Keeps an editable copy of the company's employees and expense/benefit items and writes the
 * user's changes back. Load reads both tables once; ItemEntry adds items through
 * ExpenseItemList::add, which refuses a rate code already used for that employee and date, and
 * toggleDelete marks items entered alone for deletion. SaveAndReport turns the list into an
 * ItemSavePlan, and SaveExpenseItems writes its inserts and deletions in one CompanyAction,
 * committed only after every row is written. Deleting an item whose line is sent or confirmed also
 * flags that line for deletion on the service.
 */
#include "revenue/expenses/expense_items.h"

#include <algorithm>
#include <stdexcept>

#include "data/company_action.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/values/text.h"
#include "revenue/expenses/expense_states.h"
#include "rules/pay_periods.h"
#include "rules/rate_codes.h"

namespace tv::expenses {

namespace {

// Shown as an item's update status when it is added or marked for deletion in this session.
constexpr std::string_view kNewItem = "New Item";
constexpr std::string_view kDeletedItem = "Deleted";

// Strips spaces only; an empty or all-space text gives "". Rate codes are compared trimmed so
// padded field values match.
std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string DescribeItem(const ExpenseItemRow& item) {
    return "Expense/Benefit " + item.rateCode + " " + item.paidOn.toDmy();
}

std::string DescribeEmployee(const ExpenseItemRow& item) {
    return "Employee " + std::to_string(item.empNo) + " amount " + item.amount.toString();
}

// Tells whether the record at the saved record number is still the listed item: employee, rate
// code, date and category must match, and the record must still be stand-alone. The amount is not
// compared.
bool SameItem(const ExpenseItemRow& stored, const ExpenseItemRow& loaded) {
    return stored.empNo == loaded.empNo && stored.rateCode == loaded.rateCode &&
           stored.paidOn == loaded.paidOn && stored.payslipNo == 0 &&
           stored.expCode == loaded.expCode;
}

// The line of a deleted item waits for its deletion on the service only
// when the service holds it.
bool MarkLineForDeletion(xbase::Cursor& lines, std::string_view lineItemId) {
    // A blank line item ID, or one that no line row has, gives false and writes nothing.
    if (IsBlankText(lineItemId) || !SeekBy(lines, key::EbsLinesByLineItem(lineItemId)))
        return false;
    const std::string state = lines.getString(fld::SubmitCfm);
    // Lines in any other state give false, so the caller neither counts nor audits them.
    if (state != kSent && state != kConfirmed) return false;
    lines.edit();
    // The delete action with ROSDone cleared is what makes the line wait for its deletion.
    lines.setString(fld::ROSAction, kActionDelete);
    lines.setBool(fld::ROSDone, false);
    lines.post();
    return true;
}

}  // namespace

std::vector<ExpenseRate> LoadExpenseRates(xbase::Database& db) {
    std::vector<ExpenseRate> rates;
    xbase::Cursor c = db.cursor(tbl::Rates1);
    c.setTag(tag::RatesByDescription);
    for (bool ok = c.first(); ok; ok = c.next()) {
        ExpenseRate r{c.getString(fld::DESC), c.getMoney(fld::RATE), c.getString(fld::ExpCode),
                      c.getString(fld::RateCode)};
        // Codes are compared as text, so "0000" and blank codes are left out while "0001" and
        // above are kept; the list stays in description order.
        if (r.expCode > "0000") rates.push_back(std::move(r));
    }
    return rates;
}

bool IsDailyAllowance(std::string_view expCode) {
    return Trimmed(expCode) == kDailyAllowanceCode;
}

Money RateMultiplier(const ExpenseRate& rate) {
    // A zero rate gives multiplier 1, so the units entered are the amount itself.
    return rate.rate.isZero() ? Money::fromEuros(1) : rate.rate;
}

Money ItemTotal(const ExpenseRate& rate, Money units) {
    // A daily allowance counts whole days only: units of 2.5 give 2 days times kDailyAllowance.
    // Other rates multiply the units by the multiplier.
    if (IsDailyAllowance(rate.expCode)) return kDailyAllowance * (units.units() / Money::kScale);
    return units * RateMultiplier(rate);
}

// Payment dates are held to the 2025 calendar year; setPaidOn refuses dates outside it.
Date FirstPaymentDate() {
    return Date::fromYmd(2025, 1, 1);
}

Date LastPaymentDate() {
    return Date::fromYmd(2025, 12, 31);
}

// ---- the list -------------------------------------------------------------

ExpenseItemList ExpenseItemList::Load(xbase::Database& db) {
    ExpenseItemList list;
    xbase::Cursor emp = db.cursor(tbl::Employee);
    emp.setTag(tag::EmployeeByNumber);
    // Employees are read in number order and start unselected.
    for (bool ok = emp.first(); ok; ok = emp.next())
        list.employees_.push_back(
            ItemEmployee{static_cast<int>(emp.getInt(fld::EMPNO)), emp.getString(fld::FNAME),
                         emp.getString(fld::LNAME), emp.getString(fld::RSINO),
                         emp.getString(fld::EMPL_ID), emp.getBool(fld::CEASED), false});
    xbase::Cursor items = db.cursor(tbl::ExpBenefit);
    items.setTag(tag::ExpBenefitByEmployee);
    for (bool ok = items.first(); ok; ok = items.next()) {
        ListedItem item;
        item.row = ReadExpenseItemRow(items);
        item.recNo = items.recNo();
        // An item a payslip carried has a non-zero payslip number and can't be deleted here; a
        // blank description falls back to the category name of its code.
        item.standAlone = item.row.payslipNo == 0;
        if (IsBlankText(item.row.desc)) item.row.desc = ExpenseCategoryName(item.row.expCode);
        list.items_.push_back(std::move(item));
    }
    return list;
}

const ItemEmployee* ExpenseItemList::employee(int empNo) const {
    // Linear search; null when no employee has that number.
    for (const ItemEmployee& e : employees_)
        if (e.empNo == empNo) return &e;
    return nullptr;
}

std::vector<int> ExpenseItemList::itemsOf(int empNo) const {
    std::vector<int> found;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].row.empNo == empNo) found.push_back(static_cast<int>(i));
    return found;
}

std::set<std::string> ExpenseItemList::usedRateCodes(int empNo, Date paidOn) const {
    std::set<std::string> codes;
    // Every listed item counts, including new ones and ones marked for deletion, so a marked item
    // still blocks its rate code on that date.
    for (const ListedItem& item : items_)
        if (item.row.empNo == empNo && item.row.paidOn == paidOn)
            codes.insert(Trimmed(item.row.rateCode));
    return codes;
}

bool ExpenseItemList::add(int empNo, const NewItem& item) {
    // A second item with the same trimmed rate code for the same employee and date is refused.
    if (usedRateCodes(empNo, item.paidOn).contains(Trimmed(item.rate.rateCode))) return false;
    ListedItem added;
    added.row.empNo = empNo;
    added.row.paidOn = item.paidOn;
    added.row.rateCode = item.rate.rateCode;
    added.row.expCode = item.rate.expCode;
    added.row.desc = item.rate.desc;
    added.row.amount = item.total;
    // Days are kept only for a daily allowance; other rates store zero.
    added.row.numDays = IsDailyAllowance(item.rate.expCode) ? item.days : 0;
    // Payslip number 0 and kToSend make the new item a stand-alone one waiting to be sent.
    added.row.payslipNo = 0;
    added.row.submitCfm = kToSend;
    added.newItem = true;
    added.standAlone = true;
    added.updateStat = kNewItem;
    items_.push_back(std::move(added));
    return true;
}

bool ExpenseItemList::toggleDelete(int index) {
    if (index < 0 || index >= static_cast<int>(items_.size())) return false;
    ListedItem& item = items_[static_cast<std::size_t>(index)];
    // Items from payslips can't be marked. Each call flips the mark, so deletions_ counts the
    // items currently marked.
    if (!item.standAlone) return false;
    item.deleteMark = !item.deleteMark;
    item.updateStat = item.deleteMark ? std::string(kDeletedItem) : std::string();
    deletions_ += item.deleteMark ? 1 : -1;
    return true;
}

void ExpenseItemList::setSelected(int empNo, bool selected) {
    for (ItemEmployee& e : employees_) {
        // Skipping unchanged employees keeps selected_ from counting one twice; it never drops
        // below zero.
        if (e.empNo != empNo || e.selected == selected) continue;
        e.selected = selected;
        selected_ = std::max(0, selected_ + (selected ? 1 : -1));
    }
}

void ExpenseItemList::selectAll(const std::vector<int>& listed) {
    for (ItemEmployee& e : employees_)
        if (std::find(listed.begin(), listed.end(), e.empNo) != listed.end()) e.selected = true;
    selected_ = static_cast<int>(listed.size());
}

void ExpenseItemList::unselectAll() {
    for (ItemEmployee& e : employees_) e.selected = false;
    selected_ = 0;
}

std::vector<int> ExpenseItemList::selectedEmployees() const {
    std::vector<int> numbers;
    for (const ItemEmployee& e : employees_)
        if (e.selected) numbers.push_back(e.empNo);
    return numbers;
}

// ---- the save -----------------------------------------------------------

ItemSavePlan PlanItemSave(const ExpenseItemList& list) {
    ItemSavePlan plan;
    for (const ListedItem& item : list.items()) {
        // A new item marked for deletion was never stored, so it is only counted as dropped. A
        // stored stand-alone item marked for deletion is planned with its record number and a copy
        // of its row, which are checked at save time.
        if (item.newItem) {
            if (item.deleteMark)
                ++plan.droppedNew;
            else
                plan.inserts.push_back(item.row);
        } else if (item.deleteMark && item.standAlone) {
            plan.deletions.push_back({item.recNo, item.row});
        }
    }
    return plan;
}

ItemSaveResult SaveExpenseItems(xbase::Database& db, const ItemSavePlan& plan,
                                const AfterItemWrite& afterWrite) {
    ItemSaveResult result;
    CompanyAction action(db);
    int written = 0;
    // Counts every write, including line flags and deletions, and reports the running total to
    // `afterWrite` when one was given.
    const auto wrote = [&] {
        ++written;
        if (afterWrite) afterWrite(written);
    };
    xbase::Cursor items = action.cursor(tbl::ExpBenefit);
    // Inserts are written before deletions; each is appended as a stand-alone item waiting to be
    // sent and audited as an add.
    for (const ExpenseItemRow& row : plan.inserts) {
        items.append();
        items.setInt(fld::EMPNO, row.empNo);
        items.setDate(fld::EXPAYDATE, row.paidOn);
        items.setString(fld::RateCode, row.rateCode);
        items.setString(fld::ExpCode, row.expCode);
        items.setString(fld::ExpDESC, row.desc);
        items.setMoney(fld::AMOUNT, row.amount);
        items.setInt(fld::NUMDAYS, row.numDays);
        items.setInt(fld::PSeqNum, 0);
        items.setString(fld::SubmitCfm, kToSend);
        items.post();
        action.audit("Add", DescribeItem(row), DescribeEmployee(row), "E");
        ++result.inserted;
        wrote();
    }
    xbase::Cursor lines = action.cursor(tbl::EbsLines);
    for (const ItemSavePlan::Deletion& d : plan.deletions) {
        // The record must still be there and unchanged since Load; otherwise the exception leaves
        // before commit is reached.
        if (!items.go(d.recNo) || items.deleted() || !SameItem(ReadExpenseItemRow(items), d.row))
            throw std::runtime_error("The expense/benefit item " + DescribeItem(d.row) +
                                     " of employee " + std::to_string(d.row.empNo) +
                                     " was changed since the list was read");
        // The line item ID is read before the record is deleted, while it is still current.
        const std::string lineItemId = items.getString(fld::LineItemID);
        if (MarkLineForDeletion(lines, lineItemId)) {
            ++result.linesToDelete;
            action.audit("Edt", "Expense/Benefit line " + lineItemId, "to delete on ROS", "E");
            wrote();
        }
        items.deleteRecord();
        action.audit("Del", DescribeItem(d.row), DescribeEmployee(d.row), "E");
        ++result.deleted;
        wrote();
    }
    // One commit covers all inserts, line flags and deletions.
    action.commit();
    return result;
}

// One CRLF-ended line per non-zero count; empty when nothing was inserted, deleted or flagged.
std::string ItemSaveSummary(const ItemSaveResult& result) {
    std::string text;
    if (result.inserted > 0)
        text += "New Items for Submission: " + std::to_string(result.inserted) + "\r\n";
    if (result.deleted > 0)
        text += "Expense/Benefit Items Deleted: " + std::to_string(result.deleted) + "\r\n";
    if (result.linesToDelete > 0)
        text += "Expense/Benefit Submissions to Delete: " + std::to_string(result.linesToDelete);
    return text;
}

// ---- the add dialog -----------------------------------------------------

ItemEntry::ItemEntry(Prompter& prompter, ExpenseItemList& list, std::vector<ExpenseRate> rates,
                     bool onlyOne, std::vector<int> empNos, Date today)
    : prompter_(prompter),
      list_(list),
      rates_(std::move(rates)),
      onlyOne_(onlyOne && empNos.size() == 1),
      empNos_(std::move(empNos)),
      paidOn_(ClampToTaxYear(today)) {
    // Single-entry mode applies only when exactly one employee is given; the rate codes that
    // employee already has on the starting date are fetched for the duplicate check.
    if (onlyOne_) used_ = list_.usedRateCodes(empNos_.front(), paidOn_);
}

bool ItemEntry::setPaidOn(Date date) {
    // A blank date, or one outside 2025, is refused and the previous date kept.
    if (date.isBlank() || date < FirstPaymentDate() || date > LastPaymentDate()) return false;
    paidOn_ = date;
    if (onlyOne_ && rate_) used_ = list_.usedRateCodes(empNos_.front(), paidOn_);
    return true;
}

const ExpenseRate* ItemEntry::rate() const {
    return rate_ ? &rates_[*rate_] : nullptr;
}

bool ItemEntry::isUsed() const {
    return onlyOne_ && rate_ && used_.contains(Trimmed(rates_[*rate_].rateCode));
}

ItemEntry::Choice ItemEntry::chooseRate(std::string_view desc) {
    const auto found = std::find_if(rates_.begin(), rates_.end(),
                                    [&](const ExpenseRate& r) { return r.desc == desc; });
    // With no matching description the first rate becomes the choice, or none when there are no
    // rates, and NoMatch is returned.
    if (found == rates_.end()) {
        if (rates_.empty())
            rate_.reset();
        else
            rate_ = 0;
        return Choice::NoMatch;
    }
    rate_ = static_cast<std::size_t>(found - rates_.begin());
    if (onlyOne_) used_ = list_.usedRateCodes(empNos_.front(), paidOn_);
    // A duplicate warns but keeps the rate chosen; save checks again and refuses it.
    if (isUsed()) {
        prompter_.warning("The expense/benefit <" + found->desc +
                          "> is already used for this date for this employee");
        return Choice::Duplicate;
    }
    return Choice::Chosen;
}

ItemEntry::Kind ItemEntry::kind() const {
    return rate_ && IsDailyAllowance(rates_[*rate_].expCode) ? Kind::Days : Kind::Amount;
}

Money ItemEntry::multiplier() const {
    return rate_ ? RateMultiplier(rates_[*rate_]) : Money::fromEuros(1);
}

Money ItemEntry::total() const {
    return rate_ ? ItemTotal(rates_[*rate_], units_) : Money();
}

std::optional<int> ItemEntry::save() {
    const ExpenseRate* chosen = rate();
    if (!chosen) {
        prompter_.warning("An Expense/Benefit Pay Rate must be selected");
        return std::nullopt;
    }
    // Fetched again so that items added since the rate was chosen are counted.
    if (onlyOne_) used_ = list_.usedRateCodes(empNos_.front(), paidOn_);
    if (isUsed()) {
        prompter_.warning("The expense/benefit <" + chosen->desc +
                          "> is already used for this date for this employee.\r\n"
                          "Expense/Benefit not added");
        return std::nullopt;
    }
    // For a daily allowance the day count is the whole part of the units, matching ItemTotal.
    const NewItem item{paidOn_, *chosen, total(),
                       kind() == Kind::Days ? static_cast<int>(units_.units() / Money::kScale) : 0};
    if (onlyOne_) {
        // add repeats the duplicate check; a refusal returns nullopt without a message.
        if (!list_.add(empNos_.front(), item)) return std::nullopt;
        prompter_.information("Expense/Benefit successfully added", "Expense/Benefit Item");
        return 1;
    }
    // Declining adds nothing and returns 0, not nullopt.
    if (!prompter_.yesNo("Add this Expense/Benefit item for selected employees?",
                         "Add Expense/Benefit for Multiple Employees"))
        return 0;
    int added = 0;
    std::vector<std::string> refused;
    // Each employee is checked separately, so some can be refused while others get the item.
    for (int empNo : empNos_) {
        if (list_.add(empNo, item))
            ++added;
        else
            refused.push_back(std::to_string(empNo));
    }
    if (added > 0)
        prompter_.information(
            "Expense/Benefit items successfully added for " + std::to_string(added) + " employees",
            "Expense/Benefit Item Added");
    if (!refused.empty()) {
        std::string numbers;
        // Refused employee numbers are joined as "12, 15".
        for (const std::string& n : refused) numbers += (numbers.empty() ? "" : ", ") + n;
        prompter_.warning("Item not added for " + std::to_string(refused.size()) +
                              " employees:\r\n\r\n" + numbers,
                          "Items Not Added");
    }
    return added;
}

// ---- the form's questions and save ------------------------------------------

bool ConfirmAddForEmployee(Prompter& prompter, const ItemEmployee& employee) {
    return prompter.yesNo(
        "Add Expense/benefit item for " + employee.firstName + " " + employee.lastName + "?",
        "Add Expense/Benefit Items");
}

bool ConfirmAddForSelected(Prompter& prompter, int selectedCount) {
    return prompter.yesNo(
        "Add Expense/benefit items for " + std::to_string(selectedCount) + " selected employees?",
        "Add Expense/Benefit Items");
}

bool SaveAndReport(Prompter& prompter, xbase::Database& db, const ExpenseItemList& list) {
    // With nothing new and nothing marked, nothing is saved and the call counts as done.
    if (list.newCount() <= 0 && list.deleteCount() <= 0) return true;
    const ItemSavePlan plan = PlanItemSave(list);
    ItemSaveResult result;
    // The plan is empty when every marked item was new, so nothing is written and the summary is
    // empty.
    if (!plan.empty()) {
        // A failed save shows its error and returns false, reporting nothing as saved.
        try {
            result = SaveExpenseItems(db, plan);
        } catch (const std::exception& e) {
            prompter.error(std::string("The expense/benefit items were not saved: ") + e.what(),
                           "Expense/Benefit Items");
            return false;
        }
    }
    const std::string summary = ItemSaveSummary(result);
    if (!summary.empty()) prompter.information(summary, "Expense/Benefit Items");
    return true;
}

}  // namespace tv::expenses
