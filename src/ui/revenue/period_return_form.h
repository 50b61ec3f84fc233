#pragma once
// TfrmPayrollPeriodReturn, "Check Period Return": a month of 2025, the
// service's reconciliation of the employer's returns for it (the period
// totals, the payroll runs it holds, its validation errors), and the
// employer registration number and period the reply is for, so a reply
// for another employer or month is seen at once.  Nothing is stored; the
// request and reading are PeriodReturnCheck's.

#include <QDialog>
#include <memory>

#include "revenue/submission/period_return.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace tv {

class CaptionTabWidget;
class ClientDataSet;

class TfrmPayrollPeriodReturn : public QDialog {
    Q_OBJECT
public:
    TfrmPayrollPeriodReturn(PeriodReturnCheck& check, const std::filesystem::path& companyFolder,
                            Date today, QWidget* parent = nullptr);
    ~TfrmPayrollPeriodReturn() override;

    void btnSubmitClick();
    void cbMonthsCloseUp();
    void showReply();

    QComboBox* months() const { return cbMonths_; }
    QLabel* dateRange() const { return lblDateRange_; }
    CaptionTabWidget* tabs() const { return tabs_; }
    ClientDataSet& runs() const;
    ClientDataSet& errors() const;
    QGroupBox* testingGroup() const { return gbTesting_; }

private:
    struct Lists;
    PeriodReturnCheck& check_;
    std::filesystem::path companyFolder_;
    std::unique_ptr<Lists> lists_;
    QComboBox* cbMonths_ = nullptr;
    QLabel* lblDateRange_ = nullptr;
    QGroupBox* gbTesting_ = nullptr;
    QCheckBox* pit3_ = nullptr;
    QCheckBox* saveJson_ = nullptr;
    QCheckBox* proxy_ = nullptr;
    QLineEdit* tax_ = nullptr;
    QLineEdit* prsi_ = nullptr;
    QLineEdit* usc_ = nullptr;
    QLineEdit* lpt_ = nullptr;
    QLineEdit* updated_ = nullptr;
    QLineEdit* version_ = nullptr;
    QLabel* versionLabel_ = nullptr;
    QLineEdit* employer_ = nullptr;
    QLineEdit* period_ = nullptr;
    CaptionTabWidget* tabs_ = nullptr;
};

int ShowCheckPeriodReturn(CompanySession& session, SubmissionExchange exchange,
                          ReplyFileWriter writeFile, Date today, QWidget* parent);

}  // namespace tv
