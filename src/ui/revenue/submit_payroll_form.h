#pragma once
// TfrmSubmitPayroll, "ROS Submit Payslips": what the next submission will
// send, on tabs, the run reference and submission ID, and "Submit
// Payslips"; after a press the results (submitted items, errors, invalid
// payslips, warnings) and the service's status and totals.  The decisions
// are SubmitPayrollController's.

#include <QDialog>

#include "revenue/submission/submission_run.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tv {

class TfrmSubmitPayroll : public QDialog {
    Q_OBJECT
public:
    TfrmSubmitPayroll(SubmitPayrollController& controller, std::filesystem::path logFile,
                      QWidget* parent = nullptr);

    void submitPressed();
    QTabWidget* tabs() const { return tabs_; }

private:
    void showItems();
    void showResults();
    QTableView* addGrid(const QString& caption, const QStringList& headers,
                        const std::vector<QStringList>& rows);

    SubmitPayrollController& controller_;
    std::filesystem::path logFile_;
    QLineEdit* runRef_ = nullptr;
    QLineEdit* subId_ = nullptr;
    QLineEdit* adjRunRef_ = nullptr;
    QPushButton* submit_ = nullptr;
    QLineEdit* tax_ = nullptr;
    QLineEdit* prsi_ = nullptr;
    QLineEdit* usc_ = nullptr;
    QLineEdit* lpt_ = nullptr;
    QLineEdit* status_ = nullptr;
    QLineEdit* ackId_ = nullptr;
    QCheckBox* log_ = nullptr;
    QTabWidget* tabs_ = nullptr;
};

// Prepares and shows the form; true when at least one submission was
// accepted (a backup is then due).
bool ShowSubmitPayroll(CompanySession& session, SubmissionExchange exchange, Date today,
                       QWidget* parent);

}  // namespace tv
