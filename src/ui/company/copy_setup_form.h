#pragma once
// The form TfrmCopyCompanySetup of Copy Company Setup and its entry
// routine.  The work and its checks are company/copy_setup.h; the form
// gathers the choices, shows a refusal where the user can put it right,
// and reports the copy.

#include <QDialog>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "company/copy_setup.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace tv {

class TfrmCopyCompanySetup : public QDialog {
    Q_OBJECT
public:
    TfrmCopyCompanySetup(std::filesystem::path yearFolder, std::string_view fromNumber,
                         std::string_view fromName, std::string_view fromRegNo,
                         QWidget* parent = nullptr);

    // The new company's number once the copy was made, else 0.
    int copiedNumber() const { return copied_; }
    CopySetupOptions options() const;

    std::string cFromNumber, cFromName, cFromERRegNo;
    std::vector<std::string> lstOpenSlots;

    QGroupBox* grpFrom = nullptr;
    QLineEdit* edtFromNo = nullptr;
    QLineEdit* edtFromName = nullptr;
    QLineEdit* edtFromRegNo = nullptr;
    QGroupBox* grpTo = nullptr;
    QComboBox* cboSlot = nullptr;
    QLineEdit* edtCompanyName = nullptr;
    QGroupBox* grpRegistration = nullptr;
    QLineEdit* edtNewRegNo = nullptr;
    QCheckBox* chkResetROS = nullptr;
    QCheckBox* chkRetainCeased = nullptr;
    QGroupBox* grpDetails = nullptr;
    QCheckBox* chkHolidays = nullptr;
    QCheckBox* chkSickLeave = nullptr;
    QCheckBox* chkDisciplinary = nullptr;
    QPushButton* btnCopy = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnCopyClick();

private:
    // Leaving the new registration number: false (with the message) when
    // it is not one.
    bool newRegNoExit();

    std::filesystem::path yearFolder_;
    int copied_ = 0;
};

// Utilities > Copy Company Setup, after the main window has closed the
// company: the new company's number, or 0 when nothing was copied.
int ShowCopyCompanySetup(const std::filesystem::path& yearFolder, std::string_view fromNumber,
                         std::string_view fromName, std::string_view fromRegNo,
                         QWidget* parent = nullptr);

}  // namespace tv
