#include "ui/revenue/cert_password_form.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/prompts.h"
#include "platform/values/clock.h"
#include "ui/kit/clock_dates.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"

namespace tv {

namespace {

DateTime FromQt(const QDateTime& t) {
    const QDate d = t.date();
    const QTime tm = t.time();
    return {Date::fromYmd(d.year(), d.month(), d.day()),
            tm.hour() * 3600 + tm.minute() * 60 + tm.second()};
}

}  // namespace

TCertPswdForm::TCertPswdForm(std::string_view certFileField, int pitData, int showOptions,
                             QWidget* parent)
    : QDialog(parent), controller_(certFileField, pitData, showOptions, CurrentPrompter()) {
    setObjectName("TCertPswdForm");
    setWindowTitle("ROS Digital Certificate");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edtCertFile = new QLineEdit(this);
    edtCertFile->setObjectName("edtCertFile");
    edtCertFile->setReadOnly(true);
    edtCertFile->setFocusPolicy(Qt::NoFocus);
    edtCertFile->setMinimumWidth(360);
    form->addRow("Certificate File:", edtCertFile);
    auto* passwordRow = new QHBoxLayout;
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName("edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    btnViewHide = new QToolButton(this);
    btnViewHide->setObjectName("btnViewHide");
    btnViewHide->setText("Show Password");
    passwordRow->addWidget(edtPassword);
    passwordRow->addWidget(btnViewHide);
    form->addRow("Password:", passwordRow);
    layout->addLayout(form);

    gbTestExpDate = new QGroupBox(" Expiry Date Setting ", this);
    gbTestExpDate->setObjectName("gbTestExpDate");
    auto* testForm = new QFormLayout(gbTestExpDate);
    edtTestExpDate = new QDateTimeEdit(ClockQDateTime(), gbTestExpDate);
    edtTestExpDate->setObjectName("edtTestExpDate");
    edtTestExpDate->setDisplayFormat("dd/MM/yyyy HH:mm:ss");
    edtTestExpDate->setCalendarPopup(true);
    testForm->addRow("Test Expiry Date:", edtTestExpDate);
    cbCheckExpDate = new QCheckBox("Use Test Expiry Date", gbTestExpDate);
    cbCheckExpDate->setObjectName("cbCheckExpDate");
    testForm->addRow("", cbCheckExpDate);
    gbTestExpDate->setVisible(controller_.showTestGroup());
    layout->addWidget(gbTestExpDate);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnApply = new QPushButton("Open", this);
    btnApply->setObjectName("btnApply");
    btnApply->setDefault(true);
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    GuardedConnect(btnViewHide, &QToolButton::clicked, this, &TCertPswdForm::btnViewHideClick);
    GuardedConnect(btnApply, &QPushButton::clicked, this, &TCertPswdForm::btnApplyClick);
    GuardedConnect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TCertPswdForm::FormShow() {
    edtPassword->clear();
    edtCertFile->setText(QString::fromStdString(controller_.certFile().string()));
    edtPassword->setFocus();
    return controller_.checkFile();
}

void TCertPswdForm::btnViewHideClick() {
    const bool masked = edtPassword->echoMode() == QLineEdit::Password;
    edtPassword->setEchoMode(masked ? QLineEdit::Normal : QLineEdit::Password);
    btnViewHide->setText(masked ? "Hide Password" : "Show Password");
}

void TCertPswdForm::btnApplyClick() {
    std::optional<DateTime> testExpiry;
    if (controller_.showTestGroup() && cbCheckExpDate->isChecked())
        testExpiry = FromQt(edtTestExpDate->dateTime());
    if (controller_.open(edtPassword->text().toStdString(), ClockNow(), testExpiry)) accept();
}

std::string AskCertPassword(std::string_view certFileField, int pitData, int showOptions,
                            QWidget* parent) {
    TCertPswdForm form(certFileField, pitData, showOptions, parent);
    if (!form.FormShow()) return {};
    if (form.exec() != QDialog::Accepted) return {};
    return form.controller().hashedPassword();
}

}  // namespace tv
