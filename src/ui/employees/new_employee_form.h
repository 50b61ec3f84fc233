#pragma once
// The new-employee dialog TfrmNewEmployee ("Add New Employee"): name,
// PPSN, employment ID, start date, address, date of birth and pay period
// of one or more new employees.  Its checks and the creation are the
// NewEmployeeController's.

#include <QDialog>

#include "employees/new_employee.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tv {

class TfrmNewEmployee : public QDialog {
public:
    // `defaultPayInterval` preselects the pay period (1 weekly, 2
    // fortnightly, 3 monthly, 0 none).
    TfrmNewEmployee(xbase::Database& db, int nextEmpNo, const std::string& companyPrefix,
                    QWidget* parent = nullptr, int defaultPayInterval = 0);
    ~TfrmNewEmployee() override;

    NewEmployeeController& controller() { return controller_; }
    // "Create Employee Record": creates, then asks for another.
    void btnCreateClick();
    // Shows the entry in the controls.
    void showEntry();

    QLineEdit* edtEmpNo = nullptr;
    QComboBox* cboTitle = nullptr;
    QLineEdit* edtFirstName = nullptr;
    QLineEdit* edtLastName = nullptr;
    QLineEdit* edtPpsn = nullptr;
    QLineEdit* edtEmplId = nullptr;
    QLineEdit* edtStartDate = nullptr;
    QCheckBox* chkNotifyStart = nullptr;
    QLineEdit* edtWorksNo = nullptr;
    QLineEdit* edtAddr1 = nullptr;
    QLineEdit* edtAddr2 = nullptr;
    QLineEdit* edtAddr3 = nullptr;
    QComboBox* cboCounty = nullptr;
    QLineEdit* edtEircode = nullptr;
    QComboBox* cboCountry = nullptr;
    QLineEdit* edtDob = nullptr;
    QComboBox* cboPayPeriod = nullptr;
    QPushButton* btnCreate = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void reject() override;
    // Up and Down move between the controls (see control_keys.h).
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pull();
    QWidget* control(const std::string& field) const;
    NewEmployeeController controller_;
};

}  // namespace tv
