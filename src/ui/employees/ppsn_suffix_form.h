#pragma once
// TfrmChkPPSN_suffix ("PPSN - Dual Employment  X, T or Z suffix"): the
// employees whose PPSN carries a withdrawn suffix, "Remove PPSN Suffixes"
// and "Clear ID Locks".  The PPSN column shows the number after the
// clean-up and the "Updated" column which rows changed.  The state and
// decisions are the PpsnSuffixController's.

#include <QDialog>
#include <memory>

#include "employees/ppsn_suffix.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace tv {

class TfrmChkPPSN_suffix : public QDialog {
public:
    TfrmChkPPSN_suffix(xbase::Database& db, Prompter& prompter, QWidget* parent = nullptr);

    PpsnSuffixController& controller() { return *controller_; }
    void btnRemoveClick();
    void btnClearLocksClick();

    QTableWidget* grdPPSN = nullptr;
    QLabel* lblSuffixCount = nullptr;
    QLabel* lblChanged = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* btnClearLocks = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void fillGrid();

    std::unique_ptr<PpsnSuffixController> controller_;
};

void ShowPPSNSuffixCheck(xbase::Database& db, QWidget* parent = nullptr);

}  // namespace tv
