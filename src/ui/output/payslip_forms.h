#pragma once
// The payslip dialogs: "Print Payslips" (TfrmPayOpt) for a pay period, one
// employee's payslips (TfrmEESelPayslips), and "Payslip PDF Options"
// (TfrmPDF_PayslipOpts).  The lists, ticks and runs live in the
// controllers of output/payslips; the forms hold the controls.

#include <QDialog>
#include <memory>

#include "output/payslips/payslip_selection.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tv {

class ClientDataSetModel;
class CompanySession;
class DateBox;

// The run's surroundings on screen: the preview window, the printer, the
// Irish layout when the program says so.
PayslipRunContext ScreenPayslipContext(CompanySession& session);
// Shows what a run did: mode "A" its summary message, any other mode only
// what went wrong (skipped, failed or cancelled payslips).  The run log is
// copied to the clipboard.
void ShowPayslipOutcome(const PayslipOutcome& outcome, char mode);

class TfrmPDF_PayslipOpts : public QDialog {
public:
    TfrmPDF_PayslipOpts(std::filesystem::path companyFolder, QWidget* parent = nullptr);
    // OK: saves the options and accepts.
    void SavePdfOptions();
    void btnFolderClick();

    QCheckBox* chkMerge = nullptr;
    QCheckBox* chkIndividual = nullptr;
    QLineEdit* edtFolder = nullptr;
    QLineEdit* edtFileName = nullptr;

private:
    std::filesystem::path companyFolder_;
};

// True when the dialog was closed with OK (the options are then saved).
bool ShowPdfOptions(const std::filesystem::path& companyFolder, QWidget* parent = nullptr);

// The run period row of the payslip dialogs: "Run date" over its date box,
// "Wage Interval" over the three intervals, the period's caption over its
// number, "Last run" over the last period run; below them the line saying
// which date was taken when today lies after the tax year.
struct PayslipPeriodRow {
    QGridLayout* layout = nullptr;
    DateBox* txtDateRun = nullptr;
    QComboBox* cboInterval = nullptr;
    QLabel* lblPeriod = nullptr;
    QLabel* lblPeriodNo = nullptr;
    QLabel* lblLastRun = nullptr;
    QLabel* lblDateNote = nullptr;
};
PayslipPeriodRow BuildPayslipPeriodRow();

// A grid over a payslip list whose "Print" ticks toggle on a click.
class PayslipGrid;

class TfrmPayOpt : public QDialog {
public:
    TfrmPayOpt(CompanySession& session, QWidget* parent = nullptr);
    ~TfrmPayOpt() override;
    PrintPayslipsController& controller() { return controller_; }
    void refresh();
    void btnPreviewClick();
    void btnPrintClick();
    void btnPDFsClick();
    void findByLastName(const QString& text);

    DateBox* txtDateRun = nullptr;
    QComboBox* cboInterval = nullptr;
    QLabel* lblPeriod = nullptr;
    QLabel* lblPeriodNo = nullptr;
    QLabel* lblLastRun = nullptr;
    QLabel* lblCount = nullptr;
    QLineEdit* edtFind = nullptr;
    QTableView* grdPayslips = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnPDFs = nullptr;

private:
    void run(char mode, char output);
    CompanySession& session_;
    PrintPayslipsController controller_;
    std::unique_ptr<ClientDataSetModel> model_;
};

void ShowPrintPayslips(CompanySession& session, QWidget* parent = nullptr);

class TfrmEESelPayslips : public QDialog {
public:
    TfrmEESelPayslips(CompanySession& session, int empNo, const std::string& name,
                      QWidget* parent = nullptr);
    ~TfrmEESelPayslips() override;
    EmployeePayslipsController& controller() { return controller_; }
    void refresh();
    void btnPreviewClick();
    void btnPrintClick();
    void btnPDFClick();

    QTableView* grdPayslips = nullptr;
    QLabel* lblSelected = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnPDF = nullptr;

private:
    void run(char mode, char output);
    CompanySession& session_;
    EmployeePayslipsController controller_;
    std::unique_ptr<ClientDataSetModel> model_;
};

void ShowEmployeePayslips(CompanySession& session, int empNo, const std::string& name,
                          QWidget* parent = nullptr);

}  // namespace tv
