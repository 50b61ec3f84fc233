#pragma once
// The backup form TfrmBackup and the two archive password dialogs.
//
// TPasswordDlg asks for the password of an archive being read (restore,
// import from a backup); TSetPasswordDlg for the password of an archive
// being written, typed twice.  A password is never logged, and shown only
// masked.

#include <QDialog>
#include <memory>
#include <string>
#include <string_view>

#include "company/backup.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace tv {

class TPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordDlg(QWidget* parent = nullptr);
    // The entry once closed with OK; OK with a blank entry ends as Cancel.
    std::string password() const;

    QLabel* Label1 = nullptr;
    QLineEdit* Password = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    void okClick();
};

class TSetPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSetPasswordDlg(QWidget* parent = nullptr);
    std::string password() const;

    QLabel* lblWarning = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLineEdit* edtPassword2 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    void okClick();
};

// Shows TPasswordDlg; the entry, or "" on Cancel.
std::string AskBackupPassword();
// Shows TSetPasswordDlg; the password, or "" on Cancel.
std::string AskNewBackupPassword();

class TfrmBackup : public QDialog {
    Q_OBJECT
public:
    TfrmBackup(CompanyBackupServices& services, BackupAction action, std::string archiveBaseName,
               bool email, QWidget* parent = nullptr);
    ~TfrmBackup() override;

    BackupController& controller() { return *controller_; }

    // Reads the company and sets up the controls; runs once, on first show.
    void FormShow();
    // Sizes the form to what its mode shows, within the screen.
    void FitToContent();
    // The information line, the window made tall enough for it.
    void showInfo(const QString& text);

    QLabel* lblBkUpLoc = nullptr;
    QLineEdit* sLoc = nullptr;
    QPushButton* btnChooseLoc = nullptr;
    QLineEdit* editRestFile = nullptr;
    QPushButton* btnChooseFile = nullptr;
    QLabel* lblinfo = nullptr;
    QProgressBar* ProgressMeter = nullptr;
    QWidget* pnlPassword = nullptr;
    QCheckBox* chkPassword = nullptr;
    QPlainTextEdit* memStatus = nullptr;
    QPushButton* btnBackup = nullptr;
    QPushButton* btnRestore = nullptr;
    QPushButton* btnClose = nullptr;
    QWidget* pnlEmail = nullptr;
    QLineEdit* edtSubject = nullptr;
    QLineEdit* edtTo = nullptr;
    QPlainTextEdit* memMessage = nullptr;
    QGroupBox* grpSmtp = nullptr;
    QLineEdit* edtServer = nullptr;
    QLineEdit* edtPort = nullptr;
    QLineEdit* edtUserName = nullptr;
    QLineEdit* edtPassword = nullptr;
    QPushButton* btnShowPassword = nullptr;

    void btnBackupClick();
    void btnRestoreClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void chooseLocation();
    void chooseFile();
    void toggleShowPassword();
    void setBusy(bool busy);

    std::unique_ptr<BackupController> controller_;
    bool shown_ = false;
};

// The entry routines.  `mode` "E" e-mails the backup; callers pass "B" or
// "R" otherwise.  `replacesOpenCompany`: a restore into the company open in
// the main window, which is always asked about first.
void ShowBackup(CompanyBackupServices& services, std::string_view mode,
                std::string_view archiveBaseName, BackupAction action,
                bool replacesOpenCompany = false);
// Mode "Show" shows the form (true when it ends with OK); any other mode
// makes the silent backup without a window and returns whether it is
// complete.
bool RunBackupSilently(CompanyBackupServices& services, std::string_view mode,
                       std::string_view archiveBaseName, BackupAction action);

}  // namespace tv
