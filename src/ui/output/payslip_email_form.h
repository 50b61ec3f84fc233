#pragma once
// "Email Payslips" (TfrmPayslipEmail): the payslips of a pay period for the
// employees who get them by e-mail, their ticks, the company's BCC address
// and message text, and the three actions: "Send Payslips", "Create Pdfs
// only" and "Send passwords".  The list, the checks and the sending live
// in EmailPayslipsController (output/payslips); this form holds the
// controls, shows why rows or the set-up cannot be used, and tells how
// many mails went out.

#include <QDialog>
#include <functional>
#include <memory>
#include <utility>

#include "output/payslips/payslip_mail_list.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace tv {

class ClientDataSetModel;
class CompanySession;
class DateBox;

class TfrmPayslipEmail : public QDialog {
public:
    TfrmPayslipEmail(CompanySession& session, QWidget* parent = nullptr);
    ~TfrmPayslipEmail() override;
    EmailPayslipsController& controller() { return controller_; }

    // The SMTP transport of a send; tests hand a server of their own.
    using TransportFactory =
        std::function<std::unique_ptr<MailTransport>(const PayslipMailSettings&)>;
    void setTransportFactory(TransportFactory factory) { transport_ = std::move(factory); }

    void refresh();
    void btnSendPayslipsClick();
    void btnCreatePdfsClick();
    void btnSendPasswordsClick();

    DateBox* txtDateRun = nullptr;
    QComboBox* cboInterval = nullptr;
    QLabel* lblPeriod = nullptr;
    QLabel* lblPeriodNo = nullptr;
    QLabel* lblLastRun = nullptr;
    QTableView* grdEmployees = nullptr;
    QLabel* lblCount = nullptr;
    QLabel* lblWarning = nullptr;
    QLineEdit* edtBCC = nullptr;
    QPlainTextEdit* edtMessageText = nullptr;
    QLabel* lblBodyLength = nullptr;
    QLineEdit* edtMethod = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblCounter = nullptr;
    QPushButton* btnSendPasswords = nullptr;
    QPushButton* btnCreatePdfs = nullptr;
    QPushButton* btnSendPayslips = nullptr;

protected:
    // Enter moves to the next control, on a button too.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGrid(QVBoxLayout* layout);
    std::pair<QPushButton*, QPushButton*> buildTickRow(QVBoxLayout* layout);
    void buildMessage(QVBoxLayout* layout);
    void buildStatusRow(QVBoxLayout* layout);
    QPushButton* buildButtons(QVBoxLayout* layout);
    bool saveMessageSettings();
    void report(const PayslipMailResult& result, const char* caption);
    std::unique_ptr<MailTransport> transport(const PayslipMailSettings& settings);

    CompanySession& session_;
    EmailPayslipsController controller_;
    std::unique_ptr<ClientDataSetModel> model_;
    TransportFactory transport_;
    bool justSent_ = false;  // "Send Payslips" waits for new ticks or a new period
};

// Shows the dialog modally on the open company.
void ShowPayslipEmail(CompanySession& session, QWidget* parent = nullptr);

}  // namespace tv
