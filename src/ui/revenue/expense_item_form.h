#pragma once
// TfrmExpBenefitStandAlone, "Expense/Benefit Payments": the employees on
// the left (ticked for adding to several at once, current employees only
// or all, ordered by a click on a column title), the current employee's
// expense and benefit items on the right.  Items that a pay run created
// are drawn on silver and cannot be deleted here; items entered on their
// own can be marked for deletion and unmarked.  New items come from the
// add dialog.  Nothing is written until "&Save && Exit", which saves every
// change in one write group; "&Cancel && Exit" drops them all.

#include <QDialog>
#include <vector>

#include "data/client_dataset.h"
#include "data/company_session.h"
#include "revenue/expenses/expense_items.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tv {

class ClientDataSetModel;
class StandAloneItemsModel;

class TfrmExpBenefitStandAlone : public QDialog {
    Q_OBJECT
public:
    // `list` is loaded and outlives the form; `db` is the company's.
    TfrmExpBenefitStandAlone(xbase::Database& db, expenses::ExpenseItemList& list,
                             std::vector<expenses::ExpenseRate> rates, QWidget* parent = nullptr);
    ~TfrmExpBenefitStandAlone() override;

    void btnAddClick();
    void btnAddSelectedClick();
    void btnDeleteClick();
    void btnSaveClick();
    void btnSelectAllClick();
    void btnUnselectAllClick();
    void chkCurrentOnlyClick();
    // Ticks or clears the employee on a grid row (a position in its order).
    void toggleSelected(int row);
    // Makes the employee / item on a grid row current.
    void selectEmployee(int row);
    void selectItem(int row);

    int currentEmpNo() const { return current_; }

private:
    void fillEmployees();
    void employeeChanged();
    void itemChanged();
    void showCounters();
    std::vector<int> listedEmployees() const;

    xbase::Database& db_;
    expenses::ExpenseItemList& list_;
    std::vector<expenses::ExpenseRate> rates_;
    ClientDataSet employees_;
    ClientDataSetModel* employeeModel_ = nullptr;
    StandAloneItemsModel* itemModel_ = nullptr;
    QTableView* employeeGrid_ = nullptr;
    QTableView* itemGrid_ = nullptr;
    QCheckBox* currentOnly_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* addSelected_ = nullptr;
    QPushButton* delete_ = nullptr;
    QLineEdit* newItems_ = nullptr;
    QLineEdit* deletions_ = nullptr;
    QLineEdit* selected_ = nullptr;
    int current_ = 0;
};

// Loads the company's items and shows the form modally.
void ShowExpensesBenefits(CompanySession& session, QWidget* parent);

}  // namespace tv
