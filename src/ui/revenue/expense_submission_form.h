#pragma once
// TfrmSubmitExpBenefit, "ROS Submit Expenses & Benefits for Enhanced
// Reporting": the items the next submission will send (new items; items
// replacing or re-sending an earlier line; deletions), each invalid one
// with its reason, the run reference and submission ID, and "Submit
// Expenses / Benefits"; after a press the results (submitted items,
// deleted items, errors, invalid items, warnings) and the service's
// status and totals.  The decisions are ExpenseSubmissionController's; the
// form shows its lists and passes the user's choices on.  The errors list
// has every field of ROSErrors under the shared column captions, each
// error under the ID of the submission it came back for.
//
// The testing group (the company's "ROS" option ShowOptions = 1) holds
// "PIT3", the debugging proxy, "Save json files", the connection log and
// the last submission ID.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>

#include "revenue/expenses/expense_submission_run.h"
#include "ui/revenue/submit_form_parts.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tv {

class CaptionTabWidget;
class ClientDataSet;

class TfrmSubmitExpBenefit : public SubmitForm {
    Q_OBJECT
public:
    enum Page {
        NewItems,
        Corrections,
        Deletions,
        DeletedSubmissions,
        SubmittedItems,
        Errors,
        InvalidItems,
        Warnings,
        PageCount
    };

    TfrmSubmitExpBenefit(expenses::ExpenseSubmissionController& controller,
                         SubmitFormOptions options, QWidget* parent = nullptr);
    ~TfrmSubmitExpBenefit() override;

    void submitPressed();

    QLineEdit* runRefBox() const { return runRef_; }
    QLineEdit* subIdBox() const { return subId_; }
    QPushButton* submitButton() const { return submit_; }

private:
    void showItems();
    void showDeletions();
    void showResults();

    expenses::ExpenseSubmissionController& controller_;
    QLineEdit* runRef_ = nullptr;
    QLineEdit* subId_ = nullptr;
    QPushButton* submit_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QLineEdit* count_ = nullptr;
    QLineEdit* deleted_ = nullptr;
    QLineEdit* status_ = nullptr;
};

// Prepares and shows the form; true when at least one submission was
// accepted (a backup is then due).
bool ShowSubmitExpBenefits(CompanySession& session, SubmissionExchange exchange, Date today,
                           std::function<void()> openStatusPage, QWidget* parent);

}  // namespace tv
