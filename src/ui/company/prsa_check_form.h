#pragma once
// The dialog TfrmCheckFixPRSAInfo ("Check PRSA Report Duplicates") over a
// PrsaDuplicateCheck (company/prsa_duplicates.h), and its entry routine.

#include <QDialog>

#include "company/prsa_duplicates.h"

class QListWidget;
class QPushButton;

namespace tv {

class TfrmCheckFixPRSAInfo : public QDialog {
    Q_OBJECT
public:
    // `check` has run already.
    explicit TfrmCheckFixPRSAInfo(PrsaDuplicateCheck& check, QWidget* parent = nullptr);

    QListWidget* ErrList = nullptr;
    QPushButton* btnFixData = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void reject() override;

private:
    void btnFixDataClick();
    void btnCloseClick();

    PrsaDuplicateCheck& check_;
    bool closing_ = false;
};

// Maintenance > Integrity Checks > PRSA Duplicate Check: the check, then
// the dialog only when there are duplicates.
void ShowPRSADuplicateCheck(xbase::Database& db, QWidget* parent = nullptr);

}  // namespace tv
