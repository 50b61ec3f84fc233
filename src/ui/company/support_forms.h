#pragma once
// The support tools' forms and their entry routines: the contact form
// TfrmContactSupport with its call-back request TfEmailCallback, the
// development settings TfrmDevlSettings and the test-employee import
// TfrmTestImport.  What they decide and write is company/support_tools.h;
// the forms hold the controls and hand the user's choices over.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "company/support_tools.h"
#include "platform/mail.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace tv {

class CompanySession;

// "Contact Tallyvane Support": the issue in bold, the error text, the
// support contacts; "Request Call Back" opens the call-back request.
class TfrmContactSupport : public QDialog {
    Q_OBJECT
public:
    TfrmContactSupport(CompanySession& session, std::string issue, std::string errorText,
                       QWidget* parent = nullptr);

    QLabel* lblIssue = nullptr;
    QPlainTextEdit* memError = nullptr;
    QLabel* lblContacts = nullptr;
    QPushButton* btnCallBack = nullptr;
    QPushButton* btnClose = nullptr;

private:
    CompanySession& session_;
    std::string issue_, errorText_;
};

// "Email to request call back from Tallyvane Support".
class TfEmailCallback : public QDialog {
    Q_OBJECT
public:
    TfEmailCallback(CompanySession& session, std::string issue, std::string message,
                    QWidget* parent = nullptr);

    QLineEdit* edtTo = nullptr;
    QLineEdit* edtCc = nullptr;
    QLineEdit* edtSubject = nullptr;
    QLineEdit* edtFrom = nullptr;
    QComboBox* cboEmailMethod = nullptr;  // "Default email client", "SMTP"
    QLabel* lblSmtpNote = nullptr;
    QLineEdit* edtCompany = nullptr;
    QLineEdit* edtContact = nullptr;
    QLineEdit* edtPhone = nullptr;
    QPlainTextEdit* memText = nullptr;
    QPushButton* btnSend = nullptr;

    // "Send Email"; the form closes once the request went, and after a
    // failure (said once) stays open with what was typed.
    void btnSendClick();
    // Builds "Text:" afresh from the company details and the message.
    void rebuildBody();

    // Trust anchors for the SMTP server (tests); empty: the system's.
    std::filesystem::path smtpCaFile;
    // Carries one SMTP attempt (tests shorten the time limits); empty:
    // SendSmtpMail.
    SmtpSender smtpSender;
    // Starts the user's mail program (tests record the call instead).
    std::function<bool(const MailProgramCall&, std::string*)> startMailProgram;

private:
    bool sendWithMailProgram(const MailMessage& message);
    std::string message_;
    SupportSmtpAccount smtp_;
};

// "Support / Development Settings": the company's test options, written
// as soon as they are changed.
class TfrmDevlSettings : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDevlSettings(std::filesystem::path companyFolder, QWidget* parent = nullptr);

    QCheckBox* chkShowOptions = nullptr;
    QRadioButton* rbPit3 = nullptr;
    QRadioButton* rbPit4 = nullptr;
    QRadioButton* rbLive = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void write(const std::function<void()>& change);
    std::filesystem::path folder_;
};

// "Import Test Employees".
class TfrmTestImport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTestImport(CompanySession& session, QWidget* parent = nullptr);

    QLineEdit* edtFile = nullptr;
    QPushButton* btnSelectFile = nullptr;
    QLineEdit* edtEmployer = nullptr;
    QRadioButton* rbWeek = nullptr;
    QRadioButton* rbFortnight = nullptr;
    QRadioButton* rbMonth = nullptr;
    QPushButton* btnImport = nullptr;

    void btnSelectFileClick();
    void btnImportClick();

private:
    CompanySession& session_;
};

// The entry routines; each shows its form modally.
void ShowContactSupport(CompanySession& session, std::string_view issue, std::string_view errorText,
                        QWidget* parent = nullptr);
void RequestCallBack(CompanySession& session, std::string_view issue, std::string_view message,
                     QWidget* parent = nullptr);
void ShowDevelopmentSettings(CompanySession& session, QWidget* parent = nullptr);
void ImportTestEmployees(CompanySession& session, QWidget* parent = nullptr);

}  // namespace tv
