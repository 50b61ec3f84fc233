#pragma once
// The employee form's "RPN" page: the employee's current RPN figures, the
// RPNs received, the selected RPN, the status of the employment at the
// revenue service and the page's actions (look up the RPN, copy an RPN's
// figures, clear the RPNs, the week-one basis).  The work is done by
// employees/employee_rpn.h; the single RPN look-up is handed in, since it
// is an exchange with the revenue service.

#include <QWidget>
#include <functional>

#include "employees/employee_cessation.h"
#include "employees/employee_rpn.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace tv {

class RpnTab : public QWidget {
    Q_OBJECT
public:
    RpnTab(xbase::Database& db, EmployeeRpnLookup lookup, bool showOptions,
           QWidget* parent = nullptr);

    // The single RPN look-up (EmployeeRpnLookup); empty: "Lookup RPN " is
    // hidden and the status is not asked.
    void setLookup(EmployeeRpnLookup lookup);
    // Shows the employee's RPNs and status (0: none).
    void showEmployee(int empNo);
    const EmployeeRpnState& state() const { return state_; }

    // "Check ROS Status": looks the employment up and tells the user what
    // its status at the revenue service is now.
    void checkRosStatus();
    // RefreshROSStatus (a restart): the status after a look-up that
    // brought an RPN, "" when none came; a change is shown.
    std::string refreshRosStatus();

    QLineEdit* edtRPNNum = nullptr;
    QLineEdit* edtRPNIssue = nullptr;
    QLineEdit* edtTaxBasis = nullptr;
    QLineEdit* edtTaxCredits = nullptr;
    QLineEdit* edtCutOff = nullptr;
    QLineEdit* edtStdRate = nullptr;
    QLineEdit* edtHiRate = nullptr;
    QLineEdit* edtUscExempt = nullptr;
    QLineEdit* edtUscRates = nullptr;
    QLineEdit* edtUscCutOffs = nullptr;
    QLineEdit* edtLpt = nullptr;
    QLineEdit* edtROSStatus = nullptr;
    QLineEdit* edtCessDate = nullptr;
    QPushButton* btnWeekOne = nullptr;
    QTableView* grdRPNs = nullptr;
    QLabel* lblSelected = nullptr;
    QPushButton* btnClearRPNs = nullptr;
    QPushButton* btnUpdateSelected = nullptr;
    QPushButton* btnLookupRPN = nullptr;
    QPushButton* btnUpdateFromRPN = nullptr;

signals:
    // Before a change: the form saves what the user typed.
    void aboutToChange();
    // After a change of the employee's row: the form reads it again.
    void employeeChanged();

private:
    void refresh();
    void showSelected();
    int selectedRow() const;
    void lookupRpn();
    void updateFrom(int row);
    void clearRpns();
    void toggleWeekOne();

    xbase::Database& db_;
    EmployeeRpnLookup lookup_;
    int empNo_ = 0;
    EmployeeRpnState state_;
    QStandardItemModel* model_ = nullptr;
};

}  // namespace tv
