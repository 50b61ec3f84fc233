#pragma once
// The certificate password dialog TCertPswdForm ("ROS Digital Certificate"):
// the certificate file, the password (masked unless shown), and, for test
// companies with the testing options shown, a test expiry date.  Its
// decisions are the CertPasswordController's.

#include <QDialog>
#include <string>

#include "revenue/cert_password_controller.h"

class QCheckBox;
class QDateTimeEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tv {

class TCertPswdForm : public QDialog {
    Q_OBJECT
public:
    TCertPswdForm(std::string_view certFileField, int pitData, int showOptions,
                  QWidget* parent = nullptr);

    // On show: false when the dialog must close at once.
    bool FormShow();
    void btnViewHideClick();
    void btnApplyClick();

    const CertPasswordController& controller() const { return controller_; }

    QLineEdit* edtCertFile = nullptr;
    QLineEdit* edtPassword = nullptr;
    QToolButton* btnViewHide = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnCancel = nullptr;
    QGroupBox* gbTestExpDate = nullptr;
    QDateTimeEdit* edtTestExpDate = nullptr;
    QCheckBox* cbCheckExpDate = nullptr;

private:
    CertPasswordController controller_;
};

// Shows the dialog; the hashed password when the certificate opened, else
// "" (cancelled, or no usable certificate file).
std::string AskCertPassword(std::string_view certFileField, int pitData, int showOptions,
                            QWidget* parent = nullptr);

}  // namespace tv
