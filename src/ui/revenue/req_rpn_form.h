#pragma once
// TReqRPN ("Lookup Revenue Payroll Notifications"), the support tool for
// RPNs: all RPNs or one employment's, new employments, the stored RPNs
// applied to the employees, the header of the reply each RPN row came
// with, and "Clear RPNs".  The work is RpnRequest's.

#include <QDialog>

#include "revenue/rpn/rpn_request.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QVBoxLayout;

namespace tv {

class TReqRPN : public QDialog {
    Q_OBJECT
public:
    TReqRPN(CompanySession& session, RpnExchange exchange, QWidget* parent = nullptr);
    void prepare();
    RpnRequest& controller() { return controller_; }

    // "Request RPN Type": a note of the kind of request for the clerk; the
    // request buttons each say what they ask for, and none reads it.
    QComboBox* cboRequestType = nullptr;
    // The company's last RPN request, kept but not shown.
    QLineEdit* edtLastRPNUpdate = nullptr;
    // Requests go through the local debugging proxy while ticked (ticked
    // at first in developer mode); never stored.
    QCheckBox* cbDebugProxy = nullptr;
    QPushButton* btnIndividRPNS = nullptr;
    QPushButton* btnNewEmployees = nullptr;
    QPushButton* btnSubmit = nullptr;
    QCheckBox* cbParaTest = nullptr;
    QCheckBox* cbSave_Json = nullptr;
    QTableView* grdEmployees = nullptr;
    QLineEdit* edtRequestID = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnUnSelectAll = nullptr;
    QTabWidget* tabResults = nullptr;
    QTableView* grdRPNs = nullptr;
    // The header of the reply the current RPN row came with.
    QLineEdit* edtERName = nullptr;
    QLineEdit* edtEmpRegNo = nullptr;
    QLineEdit* edtAgtTain = nullptr;
    QLineEdit* edtTotRPNs = nullptr;
    QLineEdit* edtTotNoRPN = nullptr;
    QLineEdit* edtTotValErr = nullptr;
    QLineEdit* edtDateStamp = nullptr;
    QTableView* grdNoRPNs = nullptr;
    QTableView* grdErrors = nullptr;
    QPlainTextEdit* memLog = nullptr;
    QPlainTextEdit* memReply = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnClose = nullptr;

private:
    // The parts of the window, each building one area in tab order.
    void buildRequestBar(QVBoxLayout* root);
    void buildEmployeeList(QSplitter* split);
    void buildResults(QSplitter* split);  // the RPN header, the results and the logs
    void connectActions();
    void fillEmployees();
    void fillResults();
    void showHeaderOfCurrentRpn();

    CompanySession& session_;
    RpnRequest controller_;
    QStandardItemModel* employees_ = nullptr;
    QStandardItemModel* rpns_ = nullptr;
    QStandardItemModel* noRpns_ = nullptr;
    QStandardItemModel* errors_ = nullptr;
    bool filling_ = false;
};

// ShowRequestRPNs: the form shown modally; true.
bool ShowRequestRPNs(CompanySession& session, const RpnExchange& exchange,
                     QWidget* parent = nullptr);

}  // namespace tv
