#pragma once
// The dialog of Rebuild Cumulatives.

#include <QDialog>

#include "platform/xbase/xbase.h"

class QProgressBar;
class QPushButton;

namespace tv {

class TfrmRebuild : public QDialog {
    Q_OBJECT
public:
    // Rebuilds the totals of the company database `db`.
    explicit TfrmRebuild(xbase::Database& db, QWidget* parent = nullptr);

    // The rebuild with this dialog's progress bar; both buttons are
    // disabled while it runs.  A failure is shown as an error message and
    // gives false.
    bool RunRebuild();

    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void btnOKClick();

    xbase::Database& db_;
};

// The dialog: "Start" rebuilds, reports "Rebuild complete" and closes;
// "Cancel" closes.
void ShowRebuildCumulatives(xbase::Database& db, QWidget* parent = nullptr);

}  // namespace tv
