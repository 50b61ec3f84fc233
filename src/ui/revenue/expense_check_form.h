#pragma once
// TCheckExpSubmission, the check of expense and benefit submissions against
// what the revenue service holds.  Mode "S" ("Check Expense/Benefit
// Submission") asks about one submission and shows its invalid items and
// warnings (its errors are counted, their page hidden); mode "R" ("Check
// Expense/Benefit RunRef") asks about a run reference, or about every one
// ("All Pay Runs"), and shows
// the submissions, the items the service holds, its errors and the items
// it lacks ("Items Not In ROS", with the reset for re-submission).  The
// decisions are ExpenseCheck's; the form shows its lists.
//
// The testing group (the company's "ROS" option ShowOptions = 1) holds
// "PIT3", "Save json files" (both the company's options as well) and the
// debugging proxy, unchecked when the form opens.

#include <QDialog>
#include <functional>
#include <memory>

#include "revenue/expenses/expense_check.h"
#include "ui/revenue/check_form_parts.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tv {

class CaptionTabWidget;
class CheckPages;
class ClientDataSet;

struct ExpenseCheckFormOptions {
    std::filesystem::path companyFolder;   // its "ROS" options
    std::function<void()> openStatusPage;  // "ROS Status"; empty: no link
};

class TCheckExpSubmission : public CheckForm {
    Q_OBJECT
public:
    enum Page { Submission, Items, InvalidItems, Errors, Warnings, NotInRos, PageCount };

    TCheckExpSubmission(expenses::ExpenseCheck& check, ExpenseCheckFormOptions options,
                        QWidget* parent = nullptr);
    ~TCheckExpSubmission() override;

    void btnCheckClick();
    void btnFlagToResubmitClick();
    // Shows what the check holds now.
    void refresh();

private:
    expenses::ExpenseCheck& check_;
    ExpenseCheckFormOptions options_;
    QLineEdit* status_ = nullptr;
    QLineEdit* count_ = nullptr;
    QLineEdit* deleted_ = nullptr;
    QLineEdit* amount_ = nullptr;
};

// The ROS menu's two checks: create, show modally, release; 1 whatever
// happens.
int ShowCheckExpBenefitSubmission(CompanySession& session, SubmissionExchange exchange,
                                  ReplyFileWriter writeFile, const std::string& mode,
                                  std::function<void()> openStatusPage, QWidget* parent);

}  // namespace tv
