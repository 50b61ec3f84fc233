#include "ui/employees/bic_choice_form.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "employees/bic_choice.h"
#include "ui/employees/employee_dialogs.h"
#include "ui/kit/guarded_connect.h"

namespace tv {

TfrmSelBicAndBank::TfrmSelBicAndBank(QWidget* parent) : QDialog(parent) {
    setObjectName("TfrmSelBicAndBank");
    setWindowTitle("Select BIC");
    auto* root = new QVBoxLayout(this);
    lstBanks = new QListWidget;
    lstBanks->setObjectName("lstBanks");
    lstBanks->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    for (const std::string& line : BicChoiceLines()) {
        QString text = QString::fromStdString(line);
        text.replace('\t', "   ");
        lstBanks->addItem(text);
    }
    GuardedConnect(lstBanks, &QListWidget::itemDoubleClicked, this, [this] { btnSelectClick(); });
    root->addWidget(lstBanks);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSelect = new QPushButton("&Select");
    btnSelect->setObjectName("btnSelect");
    btnSelect->setDefault(true);
    GuardedConnect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
    btnCancel = new QPushButton("&Cancel");
    btnCancel->setObjectName("btnCancel");
    GuardedConnect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    resize(520, 520);
}

void TfrmSelBicAndBank::btnSelectClick() {
    const auto bank = BicChoiceAt(lstBanks->currentRow());
    if (!bank) return;  // no line chosen: the dialog stays open
    cBic = std::string(bank->bic);
    cBankName = std::string(bank->name);
    accept();
}

bool SelectBicAndBank(std::string& bic, std::string& bankName, QWidget* parent) {
    TfrmSelBicAndBank dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    bic = dialog.bic();
    bankName = dialog.bankName();
    return true;
}

}  // namespace tv
