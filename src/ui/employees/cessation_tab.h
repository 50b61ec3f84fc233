#pragma once
// The employee form's "Cessation" page: the employment's status with the
// finish date and the cease / un-cease button, "Notify Cessation to ROS",
// the cessation lines already sent ("Cease Notifications to ROS") and the
// status the revenue service holds (" ROS Status from RPN ", with "Check
// ROS Status").  It also makes the "Main" page's notice of a ceased
// employment with its "Restart" button, which the form places there.
//
// State and decisions are the EmployeeCessation's; the page shows them and
// tells the form after every action, so that the form shows the record
// again (the whole record refresh after a restart, which moves to the new
// employee).

#include <QWidget>
#include <functional>
#include <memory>
#include <string_view>

#include "data/client_dataset.h"
#include "employees/employee_cessation.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tv {

class ClientDataSetModel;
class RecordBinding;

class CessationTab : public QWidget {
public:
    // `employee` binds the current employee's record (the finish date).
    CessationTab(EmployeeCessation& cessation, RecordBinding& employee, QWidget* parent = nullptr);
    ~CessationTab() override;

    // The "Main" page's "Employment Ceased :  " notice and "Restart".
    QWidget* mainPageNotice() const { return mainNotice_; }

    // The record refresh: derives the state again and shows it.
    void refresh();
    // Shows the state as the controller holds it.
    void showState();
    // Called after an action changed the record; `moved` when the form now
    // holds another employee.
    void onRecordChanged(std::function<void(bool moved)> fn) { recordChanged_ = std::move(fn); }

    void btnCeaseClick();
    void btnNotifyCessationClick();
    void btnCheckRosStatusClick();
    void btnRestartClick();

    QLineEdit* edtCurrentStatus = nullptr;
    QLineEdit* edtFinishDate = nullptr;
    QPushButton* btnCease = nullptr;
    QPushButton* btnNotifyCessation = nullptr;
    QLabel* lblFinishNotice = nullptr;
    QTableView* grdCeaseLines = nullptr;
    QLineEdit* edtRosStatus = nullptr;
    QLineEdit* edtRosCessDate = nullptr;
    QLineEdit* edtRpnNum = nullptr;
    QLineEdit* edtRpnIssued = nullptr;
    QPushButton* btnCheckRosStatus = nullptr;
    QLabel* lblCeasedNotice = nullptr;
    QPushButton* btnRestart = nullptr;

private:
    void fillLines();
    bool guarded(std::string_view action, const std::function<void()>& fn);
    void changed(bool moved);

    EmployeeCessation& cessation_;
    ClientDataSet lines_;
    std::unique_ptr<ClientDataSetModel> model_;
    QWidget* mainNotice_ = nullptr;
    std::function<void(bool)> recordChanged_;
};

}  // namespace tv
