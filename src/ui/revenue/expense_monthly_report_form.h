#pragma once
// TfrmExpBeneMthReport, the revenue service's monthly report of the
// employer's expenses and benefits: a month and year are asked for and the
// report is shown by category (with the sub-categories of the current
// category beneath), by run reference and with its errors.  In a test
// environment a report saved earlier can be read from its file.  The
// request and the reading are MonthlyExpenseReportRequest's.

#include <QDialog>
#include <memory>

#include "revenue/expenses/monthly_expense_report.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace tv {

class CaptionTabWidget;
class ClientDataSet;

class TfrmExpBeneMthReport : public QDialog {
    Q_OBJECT
public:
    enum Page { Categories, RunReferences, Errors };

    // `today` preselects the month; `companyFolder` holds the "ROS" options.
    TfrmExpBeneMthReport(expenses::MonthlyExpenseReportRequest& request,
                         const std::filesystem::path& companyFolder, Date today,
                         QWidget* parent = nullptr);
    ~TfrmExpBeneMthReport() override;

    void btnRequestClick();
    void btnReadFileClick();
    // Shows the report the request holds now.
    void showReport();
    // The current category: its sub-categories are listed beneath.
    void categoryChosen(int row);

    QComboBox* monthBox() const { return cbMonth_; }
    QComboBox* yearBox() const { return cbYear_; }
    QPushButton* readFileButton() const { return btnReadFile_; }
    CaptionTabWidget* tabs() const { return tabs_; }
    ClientDataSet& categories() const;
    ClientDataSet& subCategories() const;
    ClientDataSet& runDetails() const;
    ClientDataSet& errors() const;

private:
    // The parts of the window, each building one area in tab order.
    void buildTestingBox(QHBoxLayout* header, const std::filesystem::path& companyFolder);
    void buildSummaryBox(QHBoxLayout* header);
    void buildTabs(QVBoxLayout* layout);
    struct Lists;

    expenses::MonthlyExpenseReportRequest& request_;
    std::unique_ptr<Lists> lists_;
    QComboBox* cbMonth_ = nullptr;
    QComboBox* cbYear_ = nullptr;
    QPushButton* btnReadFile_ = nullptr;
    QLineEdit* total_ = nullptr;
    QLineEdit* count_ = nullptr;
    QLineEdit* effective_ = nullptr;
    QLineEdit* taxYear_ = nullptr;
    QLineEdit* month_ = nullptr;
    QTableView* catGrid_ = nullptr;
    CaptionTabWidget* tabs_ = nullptr;
};

// The ROS menu's "Monthly Expense/Benefit Report": create, show modally,
// release; 1 whatever happens.
int ShowExpBenefitMonthlyReport(CompanySession& session, SubmissionExchange exchange,
                                ReplyFileWriter writeFile, Date today, QWidget* parent);

}  // namespace tv
