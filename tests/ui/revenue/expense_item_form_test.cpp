// The expense and benefit item form and its add dialog: what they show of
// employees and items, the delete and select buttons, the flow from "Add"
// through the dialog to "&Save && Exit", the dialog's keys, and the menu
// command; both rendered to PNG.
#include "ui/revenue/expense_item_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <filesystem>

#include "common/box_refusal.h"
#include "common/company_fixture.h"
#include "common/layout_check.h"
#include "common/test_values.h"
#include "common/widget_typing.h"
#include "common/windowed_prompter.h"
#include "data/audit_trail.h"
#include "data/current_period.h"
#include "platform/prompts.h"
#include "rules/program_today.h"
#include "rules/tax_year_date.h"
#include "ui/kit/date_box.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/qt_bridge.h"
#include "ui/revenue/expense_item_add_form.h"
#include "ui/revenue/expense_items_commands.h"
#include "ui/shell/main_form.h"

namespace {

using namespace tv;
namespace fs = std::filesystem;
using tvtest::AddRow;

using tvtest::M;
// Builds a date in 2025. The fixture's items, the fixed today and the tax year the dialog accepts
// all fall in that year, so tests pass only the month and day.
Date D(int m, int d) {
    return Date::fromYmd(2025, m, d);
}

// Each test gets a fresh company with these rows in place. It has three employees, the third
// ceased, two rates and four items. Employee 1 has three items: a confirmed one with line E1, a
// pay-run one with the same key, and an unsubmitted remote working one. Employee 2 has one item.
// The form itself is only built when a test calls openForm.
class ExpenseItemFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        png_ = fs::path(TV_REVENUE_PNG_DIR);
        fs::create_directories(png_);
        // Fixes the audit clock to 2 June 2025, so anything the save stamps does not follow the
        // real clock. TearDown clears it so later tests do not inherit it.
        SetAuditClock([] { return DateTime{D(6, 2), 0}; });
        AddRow("EMPLOYEE", {{"EMPNO", 1},
                            {"FNAME", "Seán"},
                            {"LNAME", "Ó Briain"},
                            {"RSINO", "1234567TA"},
                            {"EMPL_ID", "1"}});
        AddRow("EMPLOYEE", {{"EMPNO", 2},
                            {"FNAME", "Máire"},
                            {"LNAME", "Fitzgerald"},
                            {"RSINO", "7654321WA"},
                            {"EMPL_ID", "2"}});
        // CEASED makes Tomás the only employee the "current only" filter hides. The form starts
        // with two employee rows and shows three once the box is cleared.
        AddRow("EMPLOYEE", {{"EMPNO", 3},
                            {"FNAME", "Tomás"},
                            {"LNAME", "Kavanagh"},
                            {"CEASED", true},
                            {"EMPL_ID", "3"}});
        // Mileage carries a RATE of 0.5, which the dialog shows as its multiplier "0.50". Remote
        // Work has none and is entered in days.
        AddRow("RATES1", {{"RATEREF", 2},
                          {"DESC", "Mileage"},
                          {"RATE", M("0.5")},
                          {"RateCode", "MIL"},
                          {"ExpCode", "0101"}});
        AddRow("RATES1",
               {{"RATEREF", 3}, {"DESC", "Remote Work"}, {"RateCode", "RWD"}, {"ExpCode", "0200"}});
        // Pay date 14/03 with PSeqNum 0 and state Y shows as "Confirmed" and can be deleted. Its
        // line E1 has been submitted, so deleting it later queues a deletion for that line.
        item(1, "MIL", "0101", D(3, 14), 0, "E1", "Y");
        // Same employee, rate and date as the item above, but PSeqNum 4 makes it a pay-run item.
        // It is drawn light grey, its Delete button is disabled, and it survives the save
        // unchanged.
        item(1, "MIL", "0101", D(3, 14), 4, "E2", "P");
        // State N with no line ID is listed "For Submission". Its date 20/03 is what later makes
        // the dialog refuse a second remote working item on that day.
        item(1, "RWD", "0200", D(3, 20), 0, "", "N");
        item(2, "MIL", "0101", D(4, 2), 0, "E3", "I");
        // ROSDone true marks line E1 as done. The save must reset it and set ROSAction to "D" once
        // its item is deleted.
        AddRow("EBSLines", {{"LineItemID", "E1"}, {"SubmitCfm", "Y"}, {"ROSDone", true}});
        // Loaded after every row is written, so the list sees all four items.
        list_ = expenses::ExpenseItemList::Load(company_.db());
    }
    void TearDown() override { SetAuditClock(nullptr); }

    // Every item is 12.50. Only expense code 0200 gets NUMDAYS 4, so the remote working row shows
    // "4" under Days and the mileage rows 0.
    void item(int empNo, const char* rateCode, const char* expCode, Date paid, int psn,
              const char* lineId, const char* state) {
        AddRow("EXPBENEFIT", {{"EMPNO", empNo},
                              {"RateCode", rateCode},
                              {"EXPCODE", expCode},
                              {"EXPAYDATE", paid},
                              {"AMOUNT", M("12.50")},
                              {"NUMDAYS", std::string(expCode) == "0200" ? 4 : 0},
                              {"PSeqNum", psn},
                              {"LineItemID", lineId},
                              {"SubmitCfm", state},
                              {"ExpDESC", ""}});
    }
    // Shows the widget and processes events so the layout is settled before it is checked and
    // saved as a PNG under png_. The ASSERT ends only this helper, not the calling test.
    void grab(QWidget& w, const std::string& name) {
        w.show();
        QApplication::processEvents();
        EXPECT_THAT(tvtest::LayoutFaults(w), ::testing::IsEmpty()) << name;
        ASSERT_TRUE(w.grab().save(QString::fromStdString((png_ / (name + ".png")).string())));
    }
    // Finds a child by object name. A missing one is recorded as a failure naming it and comes
    // back as nullptr.
    template <typename T>
    static T* child(const QWidget& form, const char* name) {
        T* w = form.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Reads the model rather than the painted grid. A role other than DisplayRole is still turned
    // into text.
    static QString cell(const QTableView* grid, int row, int column, int role = Qt::DisplayRole) {
        return grid->model()->data(grid->model()->index(row, column), role).toString();
    }
    // Header captions in column order, with their line breaks kept, as in "Emp\nNo".
    static std::vector<std::string> titles(const QTableView* grid) {
        std::vector<std::string> out;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            out.push_back(grid->model()->headerData(c, Qt::Horizontal).toString().toStdString());
        return out;
    }
    // Reads EXPBENEFIT from the database, not from the form. Each row becomes "empno ratecode
    // dd/mm/yyyy amount days psn", so the pay-run item reads "1 MIL 14/03/2025 12.50 0 4".
    std::vector<std::string> storedItems() {
        std::vector<std::string> rows;
        auto c = company_.db().cursor("EXPBENEFIT");
        for (bool ok = c.first(); ok; ok = c.next())
            rows.push_back(std::to_string(c.getInt("EMPNO")) + " " + c.getString("RateCode") + " " +
                           c.getDate("EXPAYDATE").toDmy() + " " + c.getMoney("AMOUNT").toString() +
                           " " + std::to_string(c.getInt("NUMDAYS")) + " " +
                           std::to_string(c.getInt("PSeqNum")));
        return rows;
    }
    // The rates are loaded afresh for each form. form_ keeps the form alive until the fixture is
    // torn down.
    TfrmExpBenefitStandAlone* openForm() {
        form_ = std::make_unique<TfrmExpBenefitStandAlone>(
            company_.db(), list_, expenses::LoadExpenseRates(company_.db()));
        return form_.get();
    }

    fs::path png_;
    tvtest::CompanyFixture company_;
    ScriptedPrompter prompter_;
    // Declared after prompter_ so it is built after it, which installs prompter_ as the test's
    // prompter for the fixture's lifetime.
    ScopedPrompter scope_{prompter_};
    // Today is 14/03/2025, the date the add dialog starts on.
    ScopedTodayClock today_{D(3, 14)};
    expenses::ExpenseItemList list_;
    // Declared last, so it is destroyed first, before the list and the company it was built over.
    std::unique_ptr<TfrmExpBenefitStandAlone> form_;
};

TEST_F(ExpenseItemFormTest, ShowsCurrentEmployeesAndTheItemsOfTheCurrentOne) {
    TfrmExpBenefitStandAlone& form = *openForm();
    EXPECT_EQ(form.windowTitle(), "Expense/Benefit Payments");
    auto* employees = child<QTableView>(form, "dgEmployees");
    auto* items = child<QTableView>(form, "dgExpPayments");
    ASSERT_TRUE(employees && items);
    EXPECT_EQ(titles(employees),
              (std::vector<std::string>{"Select", "Emp\nNo", "First name", "Last name", "PPSN",
                                        "Empl\nID", "Ceased"}));
    EXPECT_EQ(titles(items), (std::vector<std::string>{"Emp\nNo", "Payment\nDate", "Amount", "Days",
                                                       "Line Item ID", "Submit\nStatus",
                                                       "Expense/Benefit", "Status"}));
    // chkCurrentOnly starts checked.
    EXPECT_EQ(employees->model()->rowCount(), 2) << "the ceased employee is not listed";
    EXPECT_EQ(form.currentEmpNo(), 1);
    ASSERT_EQ(items->model()->rowCount(), 3);
    // Three rows: the confirmed item, the pay-run item and the remote working item, in the order
    // they were added.
    EXPECT_EQ(items->currentIndex().row(), 2) << "the last item is current";
    EXPECT_EQ(cell(items, 0, 5), "Confirmed");
    EXPECT_EQ(cell(items, 1, 5), "Not confirmed");
    EXPECT_EQ(cell(items, 2, 5), "For Submission");
    // The rate code RWD shows under Expense/Benefit by its long name, not the code.
    EXPECT_EQ(cell(items, 2, 6), "REMOTE_WORKING_DAILY_ALLOWANCE");
    EXPECT_EQ(cell(items, 2, 3), "4");
    // Only the pay-run item is on silver.
    const QVariant payRun = items->model()->data(items->model()->index(1, 0), Qt::BackgroundRole);
    // Row 0 has no background at all (an invalid variant), not a white one.
    EXPECT_EQ(payRun.value<QColor>(), QColor(Qt::lightGray));
    EXPECT_FALSE(items->model()->data(items->model()->index(0, 0), Qt::BackgroundRole).isValid());
    // Nothing is new, marked or selected yet, so each counter reads "0".
    for (const char* name : {"edtNewItems", "edtDeletions", "edtSelected"})
        EXPECT_EQ(child<QLineEdit>(form, name)->text(), "0") << name;
    EXPECT_FALSE(child<QPushButton>(form, "btnAddSelected")->isEnabled());

    // Every employee once the box is cleared; the current one stays.
    child<QCheckBox>(form, "chkCurrentOnly")->click();
    EXPECT_EQ(employees->model()->rowCount(), 3);
    EXPECT_EQ(form.currentEmpNo(), 1);
    // Takes a row, not an employee number: row 2 of the three is Tomás, EMPNO 3, who has no items.
    form.selectEmployee(2);
    EXPECT_EQ(form.currentEmpNo(), 3);
    EXPECT_EQ(items->model()->rowCount(), 0);
    EXPECT_FALSE(child<QPushButton>(form, "btnDelete")->isEnabled());
    grab(form, "expense_items_all_employees");

    // A title click orders the list by that column, the title drawn bold.
    employees->horizontalHeader()->sectionClicked(3);
    EXPECT_EQ(cell(employees, 0, 3), "Fitzgerald");
    const auto bold = [employees](int column) {
        return employees->model()
            ->headerData(column, Qt::Horizontal, Qt::FontRole)
            .value<QFont>()
            .bold();
    };
    EXPECT_TRUE(bold(3));
    EXPECT_FALSE(bold(1));
}

TEST_F(ExpenseItemFormTest, DeleteIsForStandAloneItemsAndTogglesWithTheCounter) {
    TfrmExpBenefitStandAlone& form = *openForm();
    auto* items = child<QTableView>(form, "dgExpPayments");
    auto* del = child<QPushButton>(form, "btnDelete");
    // Row 1 is the pay-run item with PSeqNum 4.
    form.selectItem(1);
    EXPECT_FALSE(del->isEnabled()) << "a pay-run item";
    form.selectItem(0);
    ASSERT_TRUE(del->isEnabled());
    EXPECT_EQ(del->text(), "&Delete Item");
    // The same button marks and unmarks. Its caption, the Status column and the deletions counter
    // all follow the mark.
    del->click();
    EXPECT_EQ(del->text(), "Undelete Item");
    EXPECT_EQ(cell(items, 0, 7), "Deleted");
    EXPECT_EQ(child<QLineEdit>(form, "edtDeletions")->text(), "1");
    grab(form, "expense_items_marked");
    del->click();
    EXPECT_EQ(del->text(), "&Delete Item");
    EXPECT_EQ(cell(items, 0, 7), "");
    EXPECT_EQ(child<QLineEdit>(form, "edtDeletions")->text(), "0");
}

TEST_F(ExpenseItemFormTest, SelectingCountsAndEnablesAddForSelected) {
    TfrmExpBenefitStandAlone& form = *openForm();
    auto* selected = child<QLineEdit>(form, "edtSelected");
    // Selects employee row 1. A single selection is enough to enable "Add for selected".
    form.toggleSelected(1);
    EXPECT_EQ(selected->text(), "1");
    EXPECT_TRUE(child<QPushButton>(form, "btnAddSelected")->isEnabled());
    // Two, since only the two current employees are listed.
    child<QPushButton>(form, "btnSelectAll")->click();
    EXPECT_EQ(selected->text(), "2");
    child<QPushButton>(form, "btnUnselectAll")->click();
    EXPECT_EQ(selected->text(), "0");
    EXPECT_FALSE(child<QPushButton>(form, "btnAddSelected")->isEnabled());
}

// The whole way: add an item in the dialog, mark the confirmed item for
// deletion, save; the tables then hold the new item, the pay-run item with
// the same key, and the confirmed line waits for its deletion.
TEST_F(ExpenseItemFormTest, AddDeleteAndSaveWriteEveryChangeAtOnce) {
    TfrmExpBenefitStandAlone& form = *openForm();
    int dialogs = 0;
    // Stands in for the dialog's modal loop. The callback drives the dialog and returns its result
    // as the loop's result. dialogs proves it ran exactly once.
    ScopedModalRunner runner([&](QDialog& d) {
        ++dialogs;
        auto& dialog = dynamic_cast<TfrmAddExpenseItem&>(d);
        grab(dialog, "expense_item_add");
        auto* date = child<DateBox>(dialog, "dtpPayDate");
        EXPECT_EQ(date->date(), QDate(2025, 3, 14));
        auto* combo = child<QComboBox>(dialog, "cboDescription");
        combo->setCurrentIndex(combo->findText("Remote Work"));
        // Called directly so the dialog reacts to the programmatic choice.
        dialog.cboDescriptionChange();
        // Remote Work is entered in days. The multiplier box gives way to the daily allowance box.
        EXPECT_EQ(child<QLabel>(dialog, "lblUnits")->text(), "No. of Days");
        EXPECT_TRUE(child<QLineEdit>(dialog, "edtMultiplier")->isHidden());
        EXPECT_FALSE(child<QLineEdit>(dialog, "edtDailyAllowance")->isHidden());
        auto* units = child<QLineEdit>(dialog, "edtUnits");
        units->setText("5");
        dialog.edtUnitsExit();
        // Leaving the units box fills the total from the five days typed.
        EXPECT_EQ(child<QLineEdit>(dialog, "edtTotal")->text(), "16.00");
        grab(dialog, "expense_item_add_days");
        // 20/03 already has a remote working item.
        date->setText("20/03/2025");
        EXPECT_TRUE(date->commit());
        prompter_.answer(PromptButton::Ok);
        dialog.btnSaveClick();
        EXPECT_TRUE(dialog.isVisible());
        // 21/03 is free, so this save succeeds. Ok answers "successfully added".
        date->setText("21/03/2025");
        EXPECT_TRUE(date->commit());
        prompter_.answer(PromptButton::Ok);
        dialog.btnSaveClick();
        return dialog.result();
    });
    // Answers the "Add Expense/benefit item for Seán Ó Briain?" question, which is asked before
    // the dialog opens.
    prompter_.answer(PromptButton::Yes);
    child<QPushButton>(form, "btnAdd")->click();
    EXPECT_EQ(dialogs, 1);
    // The new item is appended as row 3 and counted, but not yet stored.
    EXPECT_EQ(child<QLineEdit>(form, "edtNewItems")->text(), "1");
    auto* items = child<QTableView>(form, "dgExpPayments");
    ASSERT_EQ(items->model()->rowCount(), 4);
    EXPECT_EQ(cell(items, 3, 7), "New Item");

    // Row 0 is the confirmed item with line E1.
    form.selectItem(0);
    child<QPushButton>(form, "btnDelete")->click();
    EXPECT_TRUE(storedItems().size() == 4u) << "nothing is written before saving";
    // Answers the summary shown after the save.
    prompter_.answer(PromptButton::Ok);
    child<QPushButton>(form, "btnSave")->click();
    EXPECT_THAT(prompter_.shownTexts(),
                ::testing::ElementsAre(
                    "Add Expense/benefit item for Seán Ó Briain?",
                    "The expense/benefit <Remote Work> is already used for this date for this "
                    "employee.\r\nExpense/Benefit not added",
                    "Expense/Benefit successfully added",
                    "New Items for Submission: 1\r\nExpense/Benefit Items Deleted: 1\r\n"
                    "Expense/Benefit Submissions to Delete: 1"));
    // The confirmed item is gone. The pay-run item with the same employee, rate and date stays.
    // The new one is stored with 5 days and 16.00.
    EXPECT_THAT(storedItems(), ::testing::UnorderedElementsAre(
                                   "1 MIL 14/03/2025 12.50 0 4", "1 RWD 20/03/2025 12.50 4 0",
                                   "2 MIL 02/04/2025 12.50 0 0", "1 RWD 21/03/2025 16.00 5 0"));
    // The only EBSLines row is E1's. It now waits to be deleted from the submission.
    auto line = company_.db().cursor("EBSLines");
    ASSERT_TRUE(line.first());
    EXPECT_EQ(line.getString("ROSAction"), "D");
    EXPECT_FALSE(line.getBool("ROSDone"));
}

TEST_F(ExpenseItemFormTest, CancelWritesNothing) {
    TfrmExpBenefitStandAlone& form = *openForm();
    // Puts a new item for employee 2 straight into the list the form was built over, counted as
    // one new item. Cancel then has an unsaved addition and a deletion mark to throw away.
    list_.add(2,
              expenses::NewItem{D(5, 1), expenses::LoadExpenseRates(company_.db())[0], M("1"), 0});
    list_.countNew(1);
    form.selectItem(0);
    child<QPushButton>(form, "btnDelete")->click();
    // Closes every table so the files on disk can be compared before and after.
    company_.db().closeAll();
    const auto before = tvtest::FilesBelow(company_.path());
    form.show();
    child<QPushButton>(form, "btnCancel")->click();
    EXPECT_FALSE(form.isVisible());
    company_.db().closeAll();
    EXPECT_TRUE(tvtest::FilesBelow(company_.path()) == before);
    // Cancel asks nothing, not even whether to discard the changes.
    EXPECT_TRUE(prompter_.shown().empty());
}

TEST_F(ExpenseItemFormTest, DialogKeysMoveBetweenControlsAndTheDateStaysIn2025) {
    expenses::ItemEntry entry(prompter_, list_, expenses::LoadExpenseRates(company_.db()), true,
                              {2}, TaxYearDate(Date()));
    TfrmAddExpenseItem dialog(entry);
    // Shown and made the active window, so the key clicks reach the focused control.
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto* date = child<DateBox>(dialog, "dtpPayDate");
    auto* combo = child<QComboBox>(dialog, "cboDescription");
    auto* units = child<QLineEdit>(dialog, "edtUnits");
    date->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(date->hasFocus());
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_TRUE(combo->hasFocus());
    // Down leaves the combo box for the units box instead of stepping through its list, and Up
    // moves back. The index therefore stays -1.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_TRUE(units->hasFocus());
    QTest::keyClick(units, Qt::Key_Up);
    EXPECT_TRUE(combo->hasFocus());
    EXPECT_EQ(combo->currentIndex(), -1) << "the arrow moved on, not through the list";
    EXPECT_TRUE(units->text().isEmpty()) << "Enter is not typed";

    // The amount kind with the rate as multiplier.
    combo->setCurrentIndex(combo->findText("Mileage"));
    dialog.cboDescriptionChange();
    EXPECT_EQ(child<QLabel>(dialog, "lblUnits")->text(), "Amount");
    EXPECT_EQ(child<QLineEdit>(dialog, "edtMultiplier")->text(), "0.50");
    EXPECT_TRUE(child<QLineEdit>(dialog, "edtDailyAllowance")->isHidden());

    // The last day before 2025 and the first day after it. Both are refused, and the pay date
    // stays at today, 14/03/2025.
    for (const char* outside : {"31/12/2024", "01/01/2026"}) {
        date->setText(outside);
        EXPECT_FALSE(date->commit()) << outside;
        EXPECT_EQ(entry.paidOn(), D(3, 14)) << outside;
    }
}

// Units that are not a number, or more than the item holds, are refused
// once, whether the box is left by Return, Enter, Tab or a click on
// "Save", and the dialog adds nothing; "Save" pressed without the box
// being left says so once as well, and never saves the item with the
// units it held before.
TEST_F(ExpenseItemFormTest, RefusedUnitsAreSaidOnceAndNothingIsAdded) {
    // Records each prompt and how many are open at once. The callback ignores what it is given.
    tvtest::WindowedPrompter windowed([](const std::string&) {});  // counted, not thrown
    ScopedPrompter scope(windowed);
    expenses::ItemEntry entry(windowed, list_, expenses::LoadExpenseRates(company_.db()), true, {2},
                              TaxYearDate(Date()));
    TfrmAddExpenseItem dialog(entry);
    auto* combo = child<QComboBox>(dialog, "cboDescription");
    combo->setCurrentIndex(combo->findText("Mileage"));
    dialog.cboDescriptionChange();
    dialog.show();
    // An empty string means nothing was added and the dialog is still open. RefusalFaults reports
    // any other text as a fault.
    const auto added = [&] {
        return dialog.added() == 0 && dialog.isVisible() ? std::string()
                                                         : std::string("the item was added");
    };
    for (const tvtest::RefusedBox& box :
         {tvtest::RefusedBox{"edtUnits", "12.5.5", "'12.5.5' is not a valid number"},
          // More than the item's AMOUNT holds.
          tvtest::RefusedBox{"edtUnits", "1000000000", "Amount cannot be more than 999,999,999.99"},
          // More digits than any amount has: too large all the same.
          tvtest::RefusedBox{"edtUnits", "123456789012345",
                             "Amount cannot be more than 999,999,999.99"},
          // An item may be of nothing, never of less.
          tvtest::RefusedBox{"edtUnits", "-5", "Amount cannot be less than 0"}})
        EXPECT_THAT(tvtest::RefusalFaults(&dialog, box, windowed,
                                          child<QPushButton>(dialog, "btnSave"), added),
                    ::testing::IsEmpty());
    // Each refusal was shown on its own, never stacked over another.
    EXPECT_EQ(windowed.mostAtOnce(), 1);

    // Days are whole, and no more than NUMDAYS holds: what is not is
    // refused with what was typed kept, never taken as other days.
    combo->setCurrentIndex(combo->findText("Remote Work"));
    dialog.cboDescriptionChange();
    for (const tvtest::RefusedBox& box :
         {tvtest::RefusedBox{"edtUnits", "2.5", "'2.5' is not a valid number"},
          tvtest::RefusedBox{"edtUnits", "100", "No. of Days cannot be more than 99"},
          tvtest::RefusedBox{"edtUnits", "-5", "No. of Days cannot be less than 0"}})
        EXPECT_THAT(tvtest::RefusalFaults(&dialog, box, windowed,
                                          child<QPushButton>(dialog, "btnSave"), added),
                    ::testing::IsEmpty());
    EXPECT_EQ(windowed.mostAtOnce(), 1);
    combo->setCurrentIndex(combo->findText("Mileage"));
    dialog.cboDescriptionChange();

    // Save is pressed with bad text still in the box, without leaving it first. Exactly one
    // message follows, nothing is added, and the text is kept as typed.
    auto* units = child<QLineEdit>(dialog, "edtUnits");
    units->setText("7..5");
    const std::size_t before = windowed.shown().size();
    dialog.btnSaveClick();
    ASSERT_EQ(windowed.shown().size(), before + 1);
    EXPECT_EQ(windowed.shown().back().text, "'7..5' is not a valid number");
    EXPECT_EQ(added(), "");
    EXPECT_EQ(units->text(), "7..5");
}

// An amount typed key by key shows, once its box is left, the amount the
// item keeps, rounded once from what was typed to the item's two places;
// "Save" and "Save & Exit" then store that amount.
TEST_F(ExpenseItemFormTest, TheAmountShowsAndStoresWhatTheItemKeeps) {
    // A rate with no RATE and code 0300, so it is entered as a plain amount with NUMDAYS 0.
    AddRow("RATES1",
           {{"RATEREF", 4}, {"DESC", "Voucher"}, {"RateCode", "VOU"}, {"ExpCode", "0300"}});
    // Each value is rounded once to two places from what was typed. 12.344999 gives 12.34, never
    // 12.345 rounded again to 12.35. 7.005 rounds up to 7.01.
    const std::pair<const char*, const char*> cases[] = {
        {"1.234", "1.23"}, {"12.344999", "12.34"}, {"0.004999", "0.00"}, {"7.005", "7.01"}};
    TfrmExpBenefitStandAlone& form = *openForm();
    // A new day in May for each case, so no item repeats another's date and gets refused.
    int day = 1;
    std::vector<std::string> expected = storedItems();
    for (const auto& [typed, kept] : cases) {
        SCOPED_TRACE(typed);
        QString shown, total;
        const Date paid = D(5, day++);
        ScopedModalRunner runner([&](QDialog& d) {
            auto& dialog = dynamic_cast<TfrmAddExpenseItem&>(d);
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            auto* date = child<DateBox>(dialog, "dtpPayDate");
            date->setText(Q(paid.toDmy()));
            EXPECT_TRUE(date->commit());
            auto* combo = child<QComboBox>(dialog, "cboDescription");
            combo->setCurrentIndex(combo->findText("Voucher"));
            dialog.cboDescriptionChange();
            auto* units = child<QLineEdit>(dialog, "edtUnits");
            units->setFocus();
            units->selectAll();
            // Typed key by key, then Tab leaves the box, the path a user takes.
            tvtest::typeText(units, typed);
            QTest::keyClick(units, Qt::Key_Tab);
            shown = units->text();
            total = child<QLineEdit>(dialog, "edtTotal")->text();
            prompter_.answer(PromptButton::Ok);  // "Expense/Benefit successfully added"
            QTest::mouseClick(child<QPushButton>(dialog, "btnSave"), Qt::LeftButton);
            return dialog.result();
        });
        prompter_.answer(PromptButton::Yes);  // "Add Expense/benefit item for ...?"
        child<QPushButton>(form, "btnAdd")->click();
        EXPECT_EQ(shown, kept);
        EXPECT_EQ(total, kept);
        // Employee 1 is the current one, and the item is not from a pay run, so days and PSeqNum
        // are 0.
        expected.push_back("1 VOU " + paid.toDmy() + " " + kept + " 0 0");
    }
    prompter_.answer(PromptButton::Ok);  // the summary
    child<QPushButton>(form, "btnSave")->click();
    // No typed value was ever refused along the way.
    EXPECT_THAT(prompter_.shownTexts(),
                ::testing::Not(::testing::Contains(::testing::HasSubstr("not a valid number"))));
    EXPECT_THAT(storedItems(), ::testing::UnorderedElementsAreArray(expected));
}

TEST_F(ExpenseItemFormTest, ThePayrollMenuOpensTheForm) {
    TMainForm25 window(company_.session());
    // The handler name must be registered, and the menu item must exist under Payroll.
    RegisterExpenseItemCommands(window, company_.session());
    EXPECT_TRUE(window.hasCommandHandler("ExpensesBenefits1Click"));
    QAction* menuItem = window.menuItem("Payroll > Expenses & Benefits");
    ASSERT_NE(menuItem, nullptr);
    int shown = 0;
    ScopedModalRunner runner([&](QDialog& d) {
        ++shown;
        EXPECT_EQ(d.windowTitle(), "Expense/Benefit Payments");
        // Rejected closes the form at once. shown counts that exactly one form opened with its
        // title.
        return int(QDialog::Rejected);
    });
    window.command("ExpensesBenefits1Click")->trigger();
    EXPECT_EQ(shown, 1);
}

}  // namespace

namespace {

// A new item is dated today in 2025; after the year the company's current
// period, which the dialog says.
TEST_F(ExpenseItemFormTest, ANewItemIsDatedInTheTaxYear) {
    const struct {
        Date clock;
        QDate date;
        const char* note;
    } cases[] = {
        {Date::fromYmd(2025, 8, 4), QDate(2025, 8, 4), ""},
        {Date::fromYmd(2026, 1, 20), QDate(2025, 1, 1),
         "Today (20/01/2026) is outside the 2025 tax year: the company's current period, "
         "01/01/2025, was taken."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock.toDmy());
        ScopedTodayClock clock(c.clock);
        expenses::ItemEntry entry(prompter_, list_, expenses::LoadExpenseRates(company_.db()), true,
                                  {2}, ProcessedTaxYearDate(company_.db()));
        TfrmAddExpenseItem dialog(entry);
        EXPECT_EQ(child<DateBox>(dialog, "dtpPayDate")->date(), c.date);
        auto* note = child<QLabel>(dialog, "lblDateNote");
        // A hidden note counts as empty. Line breaks are turned into spaces so the wrapping does
        // not matter.
        EXPECT_EQ(note->isHidden() ? QString() : note->text().replace('\n', ' '), QString(c.note));
    }
}

}  // namespace
