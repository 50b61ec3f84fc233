#pragma once
// TfrmAddExpenseItem, "Expense/Benefit Item": one new expense or benefit
// item for the current employee or for every selected one.  The payment
// date (2025 only), a rate chosen by its description, and the units: days
// at the daily allowance for the remote working code, else an amount
// times the rate's multiplier.  The decisions (duplicates, totals, the
// adding and its messages) are ItemEntry's; the dialog shows them.
// Enter and the up and down arrows move between the controls.

#include <QDialog>
#include <vector>

#include "revenue/expenses/expense_items.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tv {

class DateBox;

class TfrmAddExpenseItem : public QDialog {
    Q_OBJECT
public:
    // `entry` outlives the dialog.
    explicit TfrmAddExpenseItem(expenses::ItemEntry& entry, QWidget* parent = nullptr);
    ~TfrmAddExpenseItem() override;

    // The items added when the dialog closed.
    int added() const { return added_; }

    void cboDescriptionChange();
    // Reads the units typed; false when they were refused.
    bool edtUnitsExit();
    void btnSaveClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOutKind();
    void showTotal();

    expenses::ItemEntry& entry_;
    DateBox* date_ = nullptr;
    QComboBox* description_ = nullptr;
    QLabel* allowanceLabel_ = nullptr;
    QLineEdit* allowance_ = nullptr;
    QLabel* multiplierLabel_ = nullptr;
    QLineEdit* multiplier_ = nullptr;
    QLabel* unitsLabel_ = nullptr;
    QLineEdit* units_ = nullptr;
    QLineEdit* total_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    int added_ = 0;
};

// Shows the dialog modally for the employees given (`onlyOne`: the one
// current employee), its date starting at `paidOn` (a date in the tax
// year), and returns the number of items added to `list`.
int ShowAddExpenseBenefitItem(bool onlyOne, std::vector<int> empNos,
                              expenses::ExpenseItemList& list,
                              std::vector<expenses::ExpenseRate> rates, Date paidOn,
                              QWidget* parent);

}  // namespace tv
