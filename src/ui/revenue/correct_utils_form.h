#pragma once
// TfrmCorrectUtils: one form for four views of stored payslip lines whose
// payment (or time sheet) is gone: "Submission Corrections" (switch lines
// to replace or delete), "Orphan Submissions" (mark them for deletion),
// "Pending Replacements" (look only) and "Rolled back Payments" (recall
// them).  The lists and every decision are CorrectionsController's; the
// form shows the list, passes on the clicks and closes when the list is
// empty.

#include <QDialog>
#include <memory>

#include "data/client_dataset.h"
#include "data/company_session.h"
#include "revenue/submission/correction_lines.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace tv {

class ClientDataSetModel;

class TfrmCorrectUtils : public QDialog {
    Q_OBJECT
public:
    // `corrections` outlives the form; open() has been called on it and
    // found lines.
    explicit TfrmCorrectUtils(CorrectionsController& corrections, QWidget* parent = nullptr);
    ~TfrmCorrectUtils() override;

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
    // The list anew from the controller, in the order the user chose last.
    void fill();
    // The selection and actions of the rows as the controller holds them;
    // the rows and the current row stay where they are.
    void showChoices();

    CorrectionsController& corrections_;
    // A copy of the controller's lines, added in its order (a row's record
    // number is its line's place there); the model goes before the list.
    ClientDataSet list_;
    std::unique_ptr<ClientDataSetModel> model_;
    QTableView* grid_ = nullptr;
    QLineEdit* orphans_ = nullptr;
};

// Opens the view of `mode` for the session's company; true when a line
// was switched or a payment recalled.
bool ShowSubmissionCorrections(CompanySession& session, CorrectionMode mode, QWidget* parent);

}  // namespace tv
