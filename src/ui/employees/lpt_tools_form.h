#pragma once
// The two deduction analysis repairs as forms: TfrmLPTNomUpd ("Update LPT
// Nominal Posting", "Start" and "Cancel") and TfrmDedDupChk ("Check
// Deductions Report"), which lists the duplicate records and removes them
// with "&Fix Data" or asks at "&Close".  The work is in lpt_tools.h.

#include <QDialog>
#include <memory>

#include "employees/lpt_tools.h"

class QListWidget;
class QPushButton;

namespace tv {

class TfrmLPTNomUpd : public QDialog {
public:
    TfrmLPTNomUpd(xbase::Database& db, Prompter& prompter, QWidget* parent = nullptr);
    void btnStartClick();

    QPushButton* btnStart = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    xbase::Database& db_;
    Prompter& prompter_;
};

class TfrmDedDupChk : public QDialog {
public:
    // `controller` has found the duplicates already.
    TfrmDedDupChk(DeductionDuplicatesController& controller, QWidget* parent = nullptr);
    void btnFixClick();
    void btnCloseClick();

    QListWidget* lstDuplicates = nullptr;
    QPushButton* btnFix = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void reject() override;

private:
    DeductionDuplicatesController& controller_;
    bool closing_ = false;
};

void ShowLPTNominalUpdate(xbase::Database& db, QWidget* parent = nullptr);
// The check, then the form only when there are duplicates.
void CheckDeductionDuplicates(xbase::Database& db, QWidget* parent = nullptr);

}  // namespace tv
