#include "ui/company/backup_forms.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/prompts.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/plain_text_box.h"
#include "ui/kit/qt_bridge.h"

namespace fs = std::filesystem;

namespace tv {

namespace {

QHBoxLayout* ButtonRow(QPushButton* ok, QPushButton* cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

}  // namespace

// ---- TPasswordDlg -----------------------------------------------------------

TPasswordDlg::TPasswordDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Backup File Password");
    // Wide enough for the title beside the window's buttons.
    setMinimumWidth(300);
    setModal(true);
    Label1 = new QLabel("Enter password:", this);
    Password = new QLineEdit(this);
    Password->setEchoMode(QLineEdit::Password);
    OKBtn = new QPushButton("OK", this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Password);
    layout->addLayout(ButtonRow(OKBtn, CancelBtn));
    GuardedConnect(OKBtn, &QPushButton::clicked, this, [this] { okClick(); });
    GuardedConnect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TPasswordDlg::okClick() {
    if (Password->text().isEmpty())
        reject();
    else
        accept();
}

std::string TPasswordDlg::password() const {
    return result() == Accepted ? ToUtf8(Password->text()) : std::string();
}

std::string AskBackupPassword() {
    TPasswordDlg dlg(QApplication::activeWindow());
    dlg.exec();
    return dlg.password();
}

// ---- TSetPasswordDlg --------------------------------------------------------

TSetPasswordDlg::TSetPasswordDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Set a password for the Backup File");
    setModal(true);
    lblWarning = new QLabel(
        "WARNING :\nWhen you add password protection to a Backup File the data can only be "
        "restored with that "
        "password.\nIf you forget the password the data CANNOT be restored.",
        this);
    lblWarning->setWordWrap(true);
    edtPassword = new QLineEdit(this);
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword2 = new QLineEdit(this);
    edtPassword2->setEchoMode(QLineEdit::Password);
    OKBtn = new QPushButton("OK", this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    auto* form = new QFormLayout;
    form->addRow("Enter password:", edtPassword);
    form->addRow("Re-type password:", edtPassword2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblWarning);
    layout->addLayout(form);
    layout->addLayout(ButtonRow(OKBtn, CancelBtn));
    GuardedConnect(OKBtn, &QPushButton::clicked, this, [this] { okClick(); });
    GuardedConnect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TSetPasswordDlg::okClick() {
    if (edtPassword->text().isEmpty()) {
        reject();
        return;
    }
    if (edtPassword->text() != edtPassword2->text()) {
        CurrentPrompter().warning("Password and re-typed password must be the same!");
        edtPassword->setFocus();
        return;
    }
    accept();
}

std::string TSetPasswordDlg::password() const {
    return result() == Accepted ? ToUtf8(edtPassword->text()) : std::string();
}

std::string AskNewBackupPassword() {
    TSetPasswordDlg dlg(QApplication::activeWindow());
    dlg.exec();
    return dlg.password();
}

// ---- TfrmBackup ---------------------------------------------------------------

TfrmBackup::TfrmBackup(CompanyBackupServices& services, BackupAction action,
                       std::string archiveBaseName, bool email, QWidget* parent)
    : QDialog(parent),
      controller_(std::make_unique<BackupController>(services, action, std::move(archiveBaseName),
                                                     email, CurrentPrompter())) {
    setWindowTitle("Backup");
    setModal(true);

    lblBkUpLoc = new QLabel("Choose Location", this);
    sLoc = new QLineEdit(this);
    btnChooseLoc = new QPushButton("...", this);
    editRestFile = new QLineEdit(this);
    btnChooseFile = new QPushButton("...", this);
    lblinfo = new QLabel(this);
    lblinfo->setWordWrap(true);
    ProgressMeter = new QProgressBar(this);
    ProgressMeter->setRange(0, 0);
    ProgressMeter->hide();

    pnlPassword = new QWidget(this);
    chkPassword = new QCheckBox("Add password protection", pnlPassword);
    auto* note = new QLabel(
        "If you password protect a file you cannot restore the data without the password.",
        pnlPassword);
    note->setWordWrap(true);
    auto* pwLayout = new QVBoxLayout(pnlPassword);
    pwLayout->setContentsMargins(0, 0, 0, 0);
    pwLayout->addWidget(chkPassword);
    pwLayout->addWidget(note);

    memStatus = new QPlainTextEdit(this);
    memStatus->setReadOnly(true);
    memStatus->hide();

    btnBackup = new QPushButton("Start Backup", this);
    btnRestore = new QPushButton("Start Restore", this);
    btnClose = new QPushButton("Close", this);

    pnlEmail = new QWidget(this);
    edtSubject = new QLineEdit(pnlEmail);
    edtTo = new QLineEdit(pnlEmail);
    memMessage = new QPlainTextEdit(pnlEmail);
    LetTabLeave(memMessage);
    grpSmtp = new QGroupBox(" SMTP Settings", pnlEmail);
    edtServer = new QLineEdit(grpSmtp);
    edtPort = new QLineEdit(grpSmtp);
    edtUserName = new QLineEdit(grpSmtp);
    edtPassword = new QLineEdit(grpSmtp);
    for (QLineEdit* e : {edtServer, edtPort, edtUserName, edtPassword}) e->setReadOnly(true);
    edtPassword->setEchoMode(QLineEdit::Password);
    btnShowPassword = new QPushButton("Show Password", grpSmtp);
    auto* smtpForm = new QFormLayout(grpSmtp);
    smtpForm->addRow("Server", edtServer);
    smtpForm->addRow("Port", edtPort);
    smtpForm->addRow("User Name", edtUserName);
    smtpForm->addRow("Password", edtPassword);
    smtpForm->addRow("", btnShowPassword);
    auto* emailForm = new QFormLayout(pnlEmail);
    emailForm->addRow("Subject", edtSubject);
    emailForm->addRow("To:", edtTo);
    emailForm->addRow(memMessage);
    emailForm->addRow(grpSmtp);

    auto* locRow = new QHBoxLayout;
    locRow->addWidget(sLoc);
    locRow->addWidget(btnChooseLoc);
    locRow->addWidget(editRestFile);
    locRow->addWidget(btnChooseFile);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnBackup);
    buttons->addWidget(btnRestore);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblBkUpLoc);
    layout->addLayout(locRow);
    layout->addWidget(pnlPassword);
    layout->addWidget(lblinfo);
    layout->addWidget(ProgressMeter);
    layout->addWidget(pnlEmail);
    layout->addWidget(memStatus, 1);
    // Spare height goes below the controls, not between them, while the
    // status text is hidden.
    layout->addStretch(1);
    layout->addLayout(buttons);

    GuardedConnect(btnBackup, &QPushButton::clicked, this, [this] { btnBackupClick(); });
    GuardedConnect(btnRestore, &QPushButton::clicked, this, [this] { btnRestoreClick(); });
    GuardedConnect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    GuardedConnect(btnChooseLoc, &QPushButton::clicked, this, [this] { chooseLocation(); });
    GuardedConnect(btnChooseFile, &QPushButton::clicked, this, [this] { chooseFile(); });
    GuardedConnect(btnShowPassword, &QPushButton::clicked, this, [this] { toggleShowPassword(); });

    BackupController& c = *controller_;
    c.askNewPassword = [] { return AskNewBackupPassword(); };
    c.askPassword = [] { return AskBackupPassword(); };
    c.onProgress = [this](std::string_view text) {
        showInfo(Q(text));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    c.copyToClipboard = [](const std::string& text) {
        if (QClipboard* cb = QGuiApplication::clipboard()) cb->setText(Q(text));
    };
}

TfrmBackup::~TfrmBackup() = default;

void TfrmBackup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) FormShow();
}

void TfrmBackup::FormShow() {
    if (shown_) return;
    shown_ = true;
    BackupController& c = *controller_;
    c.prepare();

    pnlEmail->setVisible(c.lEmail);
    if (c.lEmail) {
        memMessage->setPlainText(Q(c.email.body));
        edtSubject->setText(Q(c.email.subject));
        edtTo->setText(Q(c.email.to));
    }
    grpSmtp->setVisible(c.showSmtpGroup);
    if (c.showSmtpGroup) {
        edtServer->setText(Q(c.email.server));
        edtPort->setText(Q(c.email.port));
        edtUserName->setText(Q(c.email.userName));
        edtPassword->setText(Q(c.email.password));
    }

    setWindowTitle(Q(c.caption));
    lblBkUpLoc->setText(Q(c.locationLabel));
    const bool restore = c.Action_Type == BackupAction::Restore;
    pnlPassword->setVisible(!restore);
    btnBackup->setVisible(!restore);
    btnRestore->setVisible(restore);
    sLoc->setVisible(!restore);
    btnChooseLoc->setVisible(!restore);
    editRestFile->setVisible(restore);
    btnChooseFile->setVisible(restore);
    if (restore)
        editRestFile->setText(Q(c.restoreFile.string()));
    else
        sLoc->setText(Q(c.backupFolder.string()));
    FitToContent();
}

void TfrmBackup::FitToContent() {
    // The size of what this mode shows (the hidden panels take none),
    // never larger than the screen, and centred on it when it was not.
    layout()->activate();
    QSize size = sizeHint().expandedTo(minimumSizeHint());
    size.setWidth(std::max(size.width(), 480));
    // Wrapped texts (the password note, the information line) need the
    // height of their lines at this width, which the size hint leaves out.
    if (layout()->hasHeightForWidth())
        size.setHeight(std::max(size.height(), layout()->totalHeightForWidth(size.width())));
    if (QScreen* s = screen()) size = size.boundedTo(s->availableGeometry().size() - QSize(16, 48));
    resize(size);
    if (QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        if (!area.contains(frameGeometry())) move(area.center() - rect().center());
    }
}

void TfrmBackup::showInfo(const QString& text) {
    lblinfo->setText(text);
    // A longer text takes more lines: the window grows to hold them rather
    // than letting the line run over the controls below it.
    layout()->activate();
    int need = sizeHint().height();
    if (layout()->hasHeightForWidth())
        need = std::max(need, layout()->totalHeightForWidth(width()));
    if (QScreen* s = screen()) need = std::min(need, s->availableGeometry().height() - 48);
    if (need > height()) resize(width(), need);
}

void TfrmBackup::setBusy(bool busy) {
    ProgressMeter->setVisible(busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TfrmBackup::btnBackupClick() {
    BackupController& c = *controller_;
    btnBackup->setEnabled(false);
    c.email.subject = ToUtf8(edtSubject->text());
    c.email.to = ToUtf8(edtTo->text());
    c.email.body = ToUtf8(memMessage->toPlainText());
    lblinfo->clear();
    setBusy(true);
    const BackupOutcome outcome =
        c.startBackup(fs::path(ToUtf8(sLoc->text())), chkPassword->isChecked());
    setBusy(false);
    showInfo(Q(c.infoLine));
    memStatus->setPlainText({});
    for (const std::string& line : c.statusMemo) memStatus->appendPlainText(Q(line));
    btnBackup->setEnabled(true);
    if (outcome == BackupOutcome::Complete) accept();
}

void TfrmBackup::btnRestoreClick() {
    BackupController& c = *controller_;
    setBusy(true);
    const RestoreOutcome outcome = c.startRestore(fs::path(ToUtf8(editRestFile->text())));
    setBusy(false);
    showInfo(Q(c.infoLine));
    // The form closes at once: what was done is said in a message.
    if (outcome == RestoreOutcome::Restored)
        CurrentPrompter().information(c.restoreDoneText(), "Restore");
    // Every attempt that found its file closes the form.
    if (outcome != RestoreOutcome::FileMissing) accept();
}

void TfrmBackup::chooseLocation() {
    if (const auto folder = CurrentPrompter().folderName(ToUtf8(lblBkUpLoc->text()),
                                                         fs::path(ToUtf8(sLoc->text()))))
        sLoc->setText(Q(folder->string()));
}

void TfrmBackup::chooseFile() {
    const BackupController& c = *controller_;
    if (const auto file = CurrentPrompter().openFileName(ToUtf8(lblBkUpLoc->text()),
                                                         c.restoreFolder, c.restoreFilter))
        editRestFile->setText(Q(file->string()));
}

void TfrmBackup::toggleShowPassword() {
    const bool masked = edtPassword->echoMode() == QLineEdit::Password;
    edtPassword->setEchoMode(masked ? QLineEdit::Normal : QLineEdit::Password);
    btnShowPassword->setText(masked ? "Hide Password" : "Show Password");
}

void ShowBackup(CompanyBackupServices& services, std::string_view mode,
                std::string_view archiveBaseName, BackupAction action, bool replacesOpenCompany) {
    TfrmBackup form(services, action, std::string(archiveBaseName), mode == "E",
                    QApplication::activeWindow());
    form.controller().replacesOpenCompany = replacesOpenCompany;
    form.exec();
}

bool RunBackupSilently(CompanyBackupServices& services, std::string_view mode,
                       std::string_view archiveBaseName, BackupAction action) {
    if (mode == "Show") {
        TfrmBackup form(services, action, std::string(archiveBaseName), false,
                        QApplication::activeWindow());
        return form.exec() == QDialog::Accepted;
    }
    BackupController controller(services, action, std::string(archiveBaseName), false,
                                CurrentPrompter());
    return controller.silentBackupArchive();
}

}  // namespace tv
