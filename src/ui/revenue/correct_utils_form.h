#pragma once
// TfrmCorrectUtils: one form for four views of stored payslip lines whose
// payment (or time sheet) is gone: "Submission Corrections" (switch lines
// to replace or delete), "Orphan Submissions" (mark them for deletion),
// "Pending Replacements" (look only) and "Rolled back Payments" (recall
// them).  The lists and every decision are CorrectionsController's; the
// form shows the list, passes on the clicks and closes when the list is
// empty.

#include <QDialog>

#include "data/company_session.h"
#include "revenue/submission/correction_lines.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QWidget;

namespace tv {

class TfrmCorrectUtils : public QDialog {
    Q_OBJECT
public:
    // `corrections` outlives the form; open() has been called on it and
    // found lines.
    explicit TfrmCorrectUtils(CorrectionsController& corrections, QWidget* parent = nullptr);

    void btnSelAllClick();
    void btnUnSelAllClick();
    void btnReplaceClick();
    void btnDeleteClick();
    void btnApplyChangesClick();
    void btnCancelClick();
    void btnRecallSelectedClick();
    // Double click and "Select / UnSelect": toggles the row at `row` (a
    // position in the grid's order).
    void toggleRow(int row);

    void reject() override;

private:
    void fill();

    CorrectionsController& corrections_;
    QStandardItemModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QLineEdit* orphans_ = nullptr;
};

// Opens the view of `mode` for the session's company; true when a line
// was switched or a payment recalled.
bool ShowSubmissionCorrections(CompanySession& session, CorrectionMode mode, QWidget* parent);

}  // namespace tv
