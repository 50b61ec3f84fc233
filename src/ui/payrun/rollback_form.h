#pragma once
// The "Rollback" dialog TfrmRollback: the employees (current or ceased,
// menu "Select") and the chosen employee's payments in the order they were
// written; "&Rollback" rolls the chosen payment and every one written
// after it back (payrun/rollback_controller.h holds the decisions).  The
// rows that would go are shown in the payments grid in bold.
//
// TConfirmRollback ("Payrolls Already Submitted to ROS") asks whether the
// submitted payslips are to be replaced or deleted at the revenue service.

#include <QAbstractTableModel>
#include <QDialog>
#include <string>

#include "payrun/rollback_controller.h"

class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QAction;

namespace tv {

class TConfirmRollback : public QDialog {
    Q_OBJECT
public:
    TConfirmRollback(int submittedPayslips, QWidget* parent = nullptr);
    // "R" for Replace, "D" for Delete (after Continue).
    std::string action() const;

    QPlainTextEdit* memExplain = nullptr;
    QLineEdit* edtNumItems = nullptr;
    QRadioButton* rbReplace = nullptr;
    QRadioButton* rbDelete = nullptr;
    QPushButton* btnContinue = nullptr;
    QPushButton* btnCancel = nullptr;
};

// ConfirmRollbackAction: "R", "D", or "X" when cancelled.
std::string ConfirmRollbackAction(int submittedPayslips, QWidget* parent = nullptr);

class RollbackEmployeesModel;
class RollbackPaymentsModel;

class TfrmRollback : public QDialog {
    Q_OBJECT
public:
    TfrmRollback(xbase::Database& db, QWidget* parent = nullptr);
    ~TfrmRollback() override;

    RollbackController& controller() { return controller_; }
    // "&Rollback".
    void btnRollbackClick();
    // lRollBackRun.
    bool rolledBack() const { return controller_.rolledBack(); }
    // Shows the controller's state.
    void refresh();

    QMenuBar* menu = nullptr;
    QAction* Current2 = nullptr;  // "Current"
    QAction* Current1 = nullptr;  // "Ceased"
    QTableView* grdEmployees = nullptr;
    QTableView* grdPayments = nullptr;
    QPushButton* btnRollback = nullptr;
    QPushButton* btnClose = nullptr;

private:
    RollbackController controller_;
    RollbackEmployeesModel* employees_ = nullptr;
    RollbackPaymentsModel* payments_ = nullptr;
};

// ShowRollback: the dialog, shown modally; true when a rollback was
// carried out.
bool ShowRollback(xbase::Database& db, QWidget* parent = nullptr);

}  // namespace tv
