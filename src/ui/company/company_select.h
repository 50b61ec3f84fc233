#pragma once
// The company chooser and its two small dialogs: the company password and
// the typed confirmation of a deletion.
//
// TCompanySelectionForm lists the company slots "001" to "999" of the year
// folder with the name of each company, and opens, creates, deletes, backs
// up, restores and rebuilds the company of the selected line; the work is
// done by the plain functions of company/company_open.h.  SelectCompany is the
// entry routine the main window's Open Company calls.
//
// Every modal dialog here is shown through RunModal, which tests replace
// (ScopedModalRunner) so that they drive a dialog without blocking on it.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "company/company_open.h"
#include "data/company_lock.h"
#include "ui/kit/modal_runner.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tv {

// ---------------------------------------------------------------------------
// The company password

// "Password": an upper-case edit that shows "*" for each character, OK
// (default) and Cancel.  OK checks the entry (CompanyPasswordAccepted with
// the support password of the day); a wrong one gives "Wrong Password"
// and the focus returns to the edit.
class TfrmPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPasswordDlg(std::string expected, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* Password = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void OKBtnClick();

private:
    std::string expected_;
};

// Kind 1 asks the company password (caption "Company"), kind 7 the support
// password (caption "Support Password").  True at once when `stored` is
// blank; otherwise true when the dialog ends with OK.
bool GetCompanyPassword(int kind, std::string_view companyNo, std::string_view stored);

// ---------------------------------------------------------------------------
// The deletion confirmation

// Captioned with the company name; YES must be typed (the edit upper-cases)
// before OK ends it with Yes.  Enter and the Down arrow move to the next
// control instead of closing it.
class TConfirmDelete : public QDialog {
    Q_OBJECT
public:
    explicit TConfirmDelete(std::string_view companyName, QWidget* parent = nullptr);

    QLabel* lblMessage = nullptr;
    QLineEdit* edtConfirm = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnOKClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Shows TConfirmDelete; true when it ends with Yes.
bool ConfirmCompanyDeletion(std::string_view companyName);

// ---------------------------------------------------------------------------
// The chooser

// The chooser's refusal of a restore over the demonstration company, in
// the words of File > Restore.
inline constexpr std::string_view kDemoCompanyNotRestored =
    "The demonstration company cannot be restored over";

class TCompanySelectionForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFormHeight = 314;

    // `lastActiveCompanyNo` selects the line shown first (the session's
    // LastActiveCompanyNo; the first line when below 1).  The company
    // chosen is opened into `session`.
    TCompanySelectionForm(CompanySession& session, CompanyOpenHooks hooks, int lastActiveCompanyNo,
                          QWidget* parent = nullptr);

    // Fills the list and selects the starting line; runs on the first show.
    void FormShow();
    // One line of the list: NNN + tab + "-" + tab + name.
    static std::string LineText(int companyNo, std::string_view name);

    // The company number and name of the selected line (0 / "" when none).
    int SelectedCompanyNo() const;
    std::string SelectedCompanyName() const;
    // The line of a company.
    std::string Line(int companyNo) const;

    std::filesystem::path HomeDir;     // the program folder
    std::filesystem::path CurrentDir;  // the selected company's folder, with a trailing separator
    int nCompanyCount = kCompanySlotCount;

    QListWidget* lstCompanies = nullptr;
    QLineEdit* edtSearch = nullptr;
    QPushButton* btnOpen = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnBackup = nullptr;
    QPushButton* btnRestore = nullptr;
    QPushButton* btnRebuild = nullptr;
    QPushButton* btnClose = nullptr;

    // Runs a button's work: an exception is shown (captioned `caption`)
    // instead of leaving the Qt slot, and what the work took is given back
    // (ReleaseSelected: no company open or locked).  Every button of the
    // chooser runs behind this guard.
    void Guarded(std::string_view caption, const std::function<void()>& fn);

    void btnOpenClick();
    void btnDeleteClick();
    void btnBackupClick();
    void btnRestoreClick();
    void btnRebuildClick();
    void edtSearchChange();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Whether the selected company may be backed up or restored over
    // (CompanyMayBeBackedUp, as File > Backup and File > Restore decide:
    // not the demonstration company); a refusal is shown as a warning.
    bool selectedMayBeBackedUp(std::string_view refusal, std::string_view caption);
    void fillList();
    void setLine(int companyNo, std::string_view name);
    void selectLine(int row);
    void rowChanged();
    // Backup, Restore and Rebuild only for a line with a company, Delete
    // for a number that has a folder, Open for any line.
    void updateButtons();

    CompanySession& session_;
    CompanyOpenHooks hooks_;
    int lastActiveCompanyNo_;
    std::vector<std::string> names_;  // by row
    bool shown_ = false;
};

// Creates the chooser, shows it modally and frees it; true when it closed
// with Yes (a company was opened or created).
bool SelectCompany(CompanySession& session, QWidget* parent = nullptr);

}  // namespace tv
