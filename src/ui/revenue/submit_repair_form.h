#pragma once
// TfrmSubmitRepair, "Missing Submissions Records": a run reference, the
// check of that pay run at the revenue service, the submissions it
// reports and the payslip lines it holds that have a payment here but no
// stored line; "Generate Submission Records" writes them.  The decisions
// are SubmissionRepair's.

#include <QDialog>

#include "data/company_session.h"
#include "revenue/submission/correction_repair.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace tv {

class TfrmSubmitRepair : public QDialog {
    Q_OBJECT
public:
    // `repair` outlives the form.
    explicit TfrmSubmitRepair(SubmissionRepair& repair, QWidget* parent = nullptr);

    void setRunRef(const QString& runRef);
    void btnCheckSubmissionsClick();
    void btnSelAllClick();
    void btnUnSelAllClick();
    void btnGenSubmissionsClick();
    void btnCancelClick();
    void reject() override;

private:
    void fill();
    void showCounts();
    void widenForShownList();

    SubmissionRepair& repair_;
    QComboBox* runRef_ = nullptr;
    QPushButton* check_ = nullptr;
    QComboBox* subId_ = nullptr;
    QPushButton* generate_ = nullptr;
    QLineEdit* selected_ = nullptr;
    QLineEdit* missing_ = nullptr;
    QStandardItemModel* summary_ = nullptr;
    QTableView* summaryGrid_ = nullptr;
    QStandardItemModel* payslips_ = nullptr;
    QTableView* payslipGrid_ = nullptr;
    bool filling_ = false;
};

// `runCheck` asks the revenue service for the check of a pay run.
bool ShowSubmissionRepair(CompanySession& session, SubmissionRepair::RunCheck runCheck,
                          QWidget* parent);

}  // namespace tv
