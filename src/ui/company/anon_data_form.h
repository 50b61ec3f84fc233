#pragma once
// The form TAnonDataForm ("Create backup with anonymized data") and its
// entry routine.  The form only asks; "Start" hands the choice of sending
// to the caller's work, which makes the anonymised copy
// (company/anonymise.h) and the backup of it (TfrmBackup), then removes
// the copy again whatever happened.

#include <QDialog>
#include <functional>
#include <string>
#include <string_view>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tv {

class CompanyBackupServices;
class CompanySession;

class TAnonDataForm : public QDialog {
    Q_OBJECT
public:
    TAnonDataForm(std::string_view companyName, QWidget* parent = nullptr);

    // Runs on "Start" with whether the backup goes to support; the form
    // closes afterwards.
    std::function<void(bool send)> onStart;

    QLabel* lblCompany = nullptr;
    QLabel* lblCompanyName = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QCheckBox* chkSend = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnStart = nullptr;

private:
    void btnStartClick();
};

// The lines of the form's explanation.
std::string AnonymisedBackupExplanation();

// The work of "Start": the open company's files are closed, the
// anonymised copy made, the backup form shown on it ("E" when sending,
// else "B"), and the copy removed.  A failure to make the copy is shown
// and nothing else happens.
void RunAnonymisedBackup(CompanySession& session, CompanyBackupServices& services,
                         std::string_view companyNo, bool send);

// Utilities > Support > Backup Anonymized Data.
void ShowAnonymisedBackup(CompanySession& session, CompanyBackupServices& services,
                          std::string_view companyNo, QWidget* parent = nullptr);

}  // namespace tv
