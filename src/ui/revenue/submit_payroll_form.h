#pragma once
// TfrmSubmitPayroll, "ROS Submit Payslips": what the next submission will
// send, on tabs (new payments, replacements, re-submissions, deletions,
// adjustments), the run reference and submission ID (and those of the
// adjustment submission when there are adjustments), and "Submit
// Payslips"; after a
// press the results (submitted items, deleted payslips, errors, invalid
// payslips, warnings) and the service's status and totals.  The decisions
// are SubmitPayrollController's; the form shows its lists and passes the
// user's choices on.
//
// The lists start ordered by last name (errors and warnings by line item
// ID); a click on a column title orders a list by that column (again: the
// other way), the title of the column it is ordered by drawn bold.  The
// errors list has every field of ROSErrors under the shared column
// captions, each error under the ID of the submission it came back for.
//
// The testing group (the company's "ROS" option ShowOptions = 1) holds the
// test-environment box "PIT3", the debugging proxy, "Save json files", the
// connection log with its privacy note, and the last ordinary submission
// ID.  "PIT3" and "Save json files" are the company's options as well.

#include <QDialog>
#include <functional>
#include <memory>

#include "revenue/submission/submission_run.h"
#include "ui/revenue/submit_form_parts.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tv {

class CaptionTabWidget;
class ClientDataSet;

class TfrmSubmitPayroll : public SubmitForm {
    Q_OBJECT
public:
    // The pages, in the order of the page control.
    enum Page {
        Payments,
        Replacements,
        Resubmissions,
        Deletions,
        Adjustments,
        DeletedSubmissions,
        SubmittedItems,
        Errors,
        InvalidPayslips,
        PayslipWarnings,
        PageCount
    };

    TfrmSubmitPayroll(SubmitPayrollController& controller, SubmitFormOptions options,
                      QWidget* parent = nullptr);
    ~TfrmSubmitPayroll() override;

    void submitPressed();

    QWidget* page(Page p) const;
    QLineEdit* runRefBox() const { return runRef_; }
    QLineEdit* subIdBox() const { return subId_; }
    QLineEdit* adjRunRefBox() const { return adjRunRef_; }
    QLineEdit* adjSubIdBox() const { return adjSubId_; }

private:
    void showItems();
    void showDeletions();
    void showAdjustments();
    void showCheckColumns(Page p);
    void showResults();
    void showMessages();

    SubmitPayrollController& controller_;
    QLineEdit* runRef_ = nullptr;
    QLineEdit* subId_ = nullptr;
    QWidget* adjPanel_ = nullptr;  // the adjustment label and boxes
    QLineEdit* adjRunRef_ = nullptr;
    QLineEdit* adjSubId_ = nullptr;
    QPushButton* submit_ = nullptr;
    QLineEdit* tax_ = nullptr;
    QLineEdit* prsi_ = nullptr;
    QLineEdit* usc_ = nullptr;
    QLineEdit* lpt_ = nullptr;
    QLineEdit* status_ = nullptr;
    QLineEdit* ackId_ = nullptr;
    QLabel* rosStatus_ = nullptr;
};

// Prepares and shows the form; true when at least one submission was
// accepted (a backup is then due).
bool ShowSubmitPayroll(CompanySession& session, SubmissionExchange exchange, Date today,
                       std::function<void()> openStatusPage, QWidget* parent);

}  // namespace tv
