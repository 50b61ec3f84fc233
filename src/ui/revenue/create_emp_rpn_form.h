#pragma once
// TCreateEmpRPNForm ("Create Employees from RPN"): a company without
// employees takes them from its RPNs, fetched online or read from a file.
// The work is NewCompanyRpns's; the form shows the reply and the
// employees created.

#include <QDialog>
#include <functional>
#include <map>
#include <optional>

#include "revenue/rpn/rpn_new_company.h"

class QAction;
class QCheckBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QStandardItem;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QVBoxLayout;

namespace tv {

class TCreateEmpRPNForm : public QDialog {
    Q_OBJECT
public:
    TCreateEmpRPNForm(CompanySession& session, RpnExchange exchange, bool showOptions,
                      std::function<std::optional<std::filesystem::path>()> chooseFile,
                      QWidget* parent = nullptr);

    // FormShow: false (and the warning) when the company has employees.
    bool prepare();
    // Closing takes a pay interval still being chosen in the grid first,
    // and writes it before the form goes.
    void done(int result) override;
    NewCompanyRpns& controller() { return controller_; }

    QLineEdit* edtName = nullptr;
    QLineEdit* edtRegNo = nullptr;
    QLineEdit* edtAgentTain = nullptr;
    QLineEdit* edtTaxYear = nullptr;
    QLineEdit* edtDate = nullptr;
    QLineEdit* edtRPNs = nullptr;
    QPushButton* btnSubmit = nullptr;
    QAction* mnuOpenFile = nullptr;
    QRadioButton* rbWeek = nullptr;
    QRadioButton* rbFortnight = nullptr;
    QRadioButton* rbMonth = nullptr;
    QLineEdit* edtDefaultID = nullptr;
    QCheckBox* cbAssignDefault = nullptr;
    QCheckBox* cbSave_json = nullptr;
    // Requests go through the local debugging proxy while ticked (ticked at
    // first in developer mode; shown with the testing options).
    QCheckBox* cbDebugProxy = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnCancel = nullptr;
    QTabWidget* pages = nullptr;
    QTableView* grdRPNs = nullptr;
    QTableView* grdEmployees = nullptr;
    // "Adding: " and the employee while the employees are created.
    QStatusBar* stbStatus = nullptr;

private:
    // The parts of the window, each building one area in tab order.
    void buildEmployerBox(QHBoxLayout* top);
    void buildRequestOptions(QHBoxLayout* top, CompanySession& session, bool showOptions);
    void buildPages(QVBoxLayout* root);
    void connectActions(CompanySession& session);
    void showReply();
    // A pay interval chosen anew in the grid of created employees.
    void onIntervalChanged(QStandardItem* item);

    NewCompanyRpns controller_;
    std::function<std::optional<std::filesystem::path>()> chooseFile_;
    QStandardItemModel* rpnModel_ = nullptr;
    QStandardItemModel* employeeModel_ = nullptr;
    std::map<int, std::string> intervals_;  // employee number -> stored interval code
    bool filling_ = false;
};

// ShowCreateEmployeesFromRPN: the form shown modally.
void ShowCreateEmployeesFromRPN(CompanySession& session, const RpnExchange& exchange,
                                bool showOptions,
                                std::function<std::optional<std::filesystem::path>()> chooseFile,
                                QWidget* parent = nullptr);

}  // namespace tv
