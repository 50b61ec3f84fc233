#pragma once
// TfrmResubmitToCorrect, "Reset Payments to Re-submit to ROS": the
// processed employees on the left, the chosen employee's payments on the
// right (submit status by name, rows that cannot be reset in grey), and
// "&Reset", enabled for a payment the service holds or rejected.  The
// reset itself is ResubmitController's.

#include <QDialog>
#include <memory>
#include <vector>

#include "data/client_dataset.h"
#include "data/company_session.h"
#include "revenue/submission/correction_reset.h"

class QPushButton;
class QStandardItemModel;
class QTableView;

namespace tv {

class ClientDataSetModel;

class TfrmResubmitToCorrect : public QDialog {
    Q_OBJECT
public:
    // `reset` outlives the form.
    explicit TfrmResubmitToCorrect(ResubmitController& reset, QWidget* parent = nullptr);
    ~TfrmResubmitToCorrect() override;

    // Makes the employee (grid row) and the payment (grid row) current.
    void selectEmployee(int row);
    void selectPayment(int row);
    void btnResubmitClick();

private:
    void showPayments();
    void paymentChanged();

    ResubmitController& reset_;
    std::vector<ResubmitEmployee> employees_;
    std::vector<ResubmitPayment> payments_;
    // The employees as listed, added in the order of employees_ (a row's
    // record number is its place there); the model goes before the list.
    ClientDataSet employeeList_;
    std::unique_ptr<ClientDataSetModel> employeeModel_;
    QStandardItemModel* paymentModel_ = nullptr;
    QTableView* employeeGrid_ = nullptr;
    QTableView* paymentGrid_ = nullptr;
    QPushButton* resetButton_ = nullptr;
};

void ShowResubmitPayments(CompanySession& session, QWidget* parent);

}  // namespace tv
