#pragma once
// TCheckSubmission, the check of earlier payroll submissions against what
// the revenue service holds.  Mode "S" ("Check Payroll Submission") asks
// about one submission and shows its invalid payslips, warnings and
// errors; any other mode ("Check Payroll Run") asks about a run reference
// (or "All Pay Runs") and shows its submissions and payslips, the lines
// the service lacks ("Payslips Not In ROS", with the reset for
// re-submission) and, when the holding files hold what the service has,
// the button that updates the submission records from them.  The
// decisions are SubmissionCheck's; the form shows its lists.
//
// The testing group (the company's "ROS" option ShowOptions = 1) holds
// "PIT3", "Save json files" (both the company's options as well) and the
// debugging proxy.

#include <QDialog>
#include <functional>
#include <memory>

#include "revenue/submission/submission_check.h"
#include "ui/revenue/check_form_parts.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace tv {

class CaptionTabWidget;
class CheckPages;
class ClientDataSet;

struct CheckFormOptions {
    std::filesystem::path companyFolder;   // its "ROS" options and "ROSTEST"
    std::string holdRunRef;                // preselected: a held run reference
    std::function<void()> openStatusPage;  // "ROS Status"; empty: no link
};

class TCheckSubmission : public CheckForm {
    Q_OBJECT
public:
    enum Page { Submission, Payslips, InvalidPayslips, Errors, Warnings, NotInRos, PageCount };

    TCheckSubmission(SubmissionCheck& check, CheckFormOptions options, QWidget* parent = nullptr);
    ~TCheckSubmission() override;

    void btnSubmitClick();
    void btnFlagToResubmitClick();
    void btnUpdateFromHoldingClick();
    // Shows what the check holds now.
    void refresh();

    QPushButton* holdingButton() const { return btnUpdateHolding_; }

private:
    SubmissionCheck& check_;
    CheckFormOptions options_;
    QLineEdit* tax_ = nullptr;
    QLineEdit* prsi_ = nullptr;
    QLineEdit* usc_ = nullptr;
    QLineEdit* lpt_ = nullptr;
    QLineEdit* status_ = nullptr;
    QWidget* pnlPayslipTots_ = nullptr;
    QLineEdit* count_ = nullptr;
    QLineEdit* deleted_ = nullptr;
    QPushButton* btnUpdateHolding_ = nullptr;
};

// The ROS menu's checks and the held-submission entry: create, show
// modally, release; 1 whatever happens.
int ShowCheckPayrollSubmission(CompanySession& session, SubmissionExchange exchange,
                               ReplyFileWriter writeFile, const std::string& mode,
                               std::function<void()> openStatusPage, QWidget* parent);
int ShowCheckHeldSubmission(CompanySession& session, SubmissionExchange exchange,
                            ReplyFileWriter writeFile, const std::string& mode,
                            const std::string& runRef, std::function<void()> openStatusPage,
                            QWidget* parent);

class TMainForm25;

// The ROS menu's "Check Payslips Submission", "Check Payslips Run Ref" and
// "Check Payslips Period Returns" on the session's company; saved replies
// go through `writeFile`.
void RegisterCheckCommands(TMainForm25& window, CompanySession& session, RosService service,
                           ReplyFileWriter writeFile);

}  // namespace tv
