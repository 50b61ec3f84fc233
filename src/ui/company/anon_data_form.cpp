#include "ui/company/anon_data_form.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "company/anonymise.h"
#include "company/backup.h"
#include "data/company_session.h"
#include "data/data_module.h"
#include "platform/prompts.h"
#include "platform/status_display.h"
#include "platform/values/text.h"
#include "ui/company/backup_forms.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/window_fit.h"

namespace tv {

std::string AnonymisedBackupExplanation() {
    return "This backup will not have identifable personal data such as names, \n"
           "addresses, PPSNs, email addresses etc.\n"
           "\n"
           "The purpose of this backup is to allow Tallyvane support to \n"
           "examine your data and advise on data issues you may have.\n"
           "\n"
           "The backup is not a backup of your data and cannot be used for \n"
           "Payroll Processing.";
}

TAnonDataForm::TAnonDataForm(std::string_view companyName, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AnonDataForm"));
    setWindowTitle(QStringLiteral("Create backup with anonymized data"));
    lblCompany = new QLabel(QStringLiteral("Company"), this);
    lblCompany->setObjectName(QStringLiteral("lblCompany"));
    lblCompanyName = new QLabel(QString::fromStdString(std::string(companyName)), this);
    lblCompanyName->setObjectName(QStringLiteral("lblCompanyName"));
    QFont bold = lblCompanyName->font();
    bold.setBold(true);
    lblCompanyName->setFont(bold);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QString::fromStdString(AnonymisedBackupExplanation()));
    chkSend = new QCheckBox(QStringLiteral("Send Anonymized Backup to Tallyvane Support"), this);
    chkSend->setObjectName(QStringLiteral("chkSend"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnStart = new QPushButton(QStringLiteral("Start"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStart->setDefault(true);

    auto* company = new QHBoxLayout;
    company->addWidget(lblCompany);
    company->addWidget(lblCompanyName, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnStart);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(company);
    layout->addWidget(Memo1, 1);
    layout->addWidget(chkSend);
    layout->addLayout(buttons);
    const QFontMetrics fm(Memo1->font());
    Memo1->setMinimumSize(
        fm.horizontalAdvance(QStringLiteral("The backup is not a backup of your data and cannot "
                                            "be used for ")) +
            40,
        fm.lineSpacing() * 10);
    FitToScreen(*this, sizeHint());

    GuardedConnect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    GuardedConnect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TAnonDataForm::btnStartClick() {
    const bool send = chkSend->isChecked();
    btnStart->setEnabled(false);
    btnCancel->setEnabled(false);
    if (onStart) onStart(send);
    accept();
}

void RunAnonymisedBackup(CompanySession& session, CompanyBackupServices& services,
                         std::string_view companyNo, bool send) {
    const std::filesystem::path year = services.yearFolder();
    services.closeCompanyFiles();
    std::filesystem::path work;
    try {
        BusyScope busy;
        work = PrepareAnonymisedCopy(
            services.companyFolder(), year, companyNo, AnonymiseSeeds::Random(),
            [](std::string_view text) { CurrentStatusDisplay().showMessage(text); });
        CurrentStatusDisplay().showMessage({});
    } catch (const std::exception& e) {
        CurrentStatusDisplay().showMessage({});
        CurrentPrompter().error(
            std::string("The anonymized copy of the company could not be made.\r\n\r\n") + e.what(),
            "Create backup with anonymized data");
        return;
    }
    // Removed whatever the backup does.
    struct Clear {
        CompanySession& session;
        CompanyBackupServices& services;
        std::filesystem::path year;
        std::string no;
        ~Clear() {
            services.closeAnonymisedFiles();
            session.Data().AnonData().setFolder({});
            RemoveAnonymisedCopy(year, no);
        }
    } clear{session, services, year, std::string(companyNo)};
    session.Data().AnonData().setFolder(work);
    ShowBackup(services, send ? "E" : "B", AnonymisedArchiveBaseName(companyNo),
               BackupAction::AnonymisedBackup);
}

void ShowAnonymisedBackup(CompanySession& session, CompanyBackupServices& services,
                          std::string_view companyNo, QWidget* parent) {
    if (companyNo.empty()) return;
    TAnonDataForm form(TrimBlanks(services.readAccount().coName), parent);
    const std::string no(companyNo);
    form.onStart = [&session, &services, no](bool send) {
        RunAnonymisedBackup(session, services, no, send);
    };
    form.exec();
}

}  // namespace tv
