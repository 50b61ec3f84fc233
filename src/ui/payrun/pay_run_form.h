#pragma once
// The time-sheet form TfrmPayRun ("Time Sheets") of one pay period: the
// employee list, the current employee's sheets and pay lines, the sheet's
// details and totals, and the preview of calculated pay.  It holds the
// controls and their wiring; every decision and every write is the
// TimeSheetController's.  The list, the sheets and the lines are table
// views over models.

#include <QAbstractTableModel>
#include <QDialog>
#include <memory>

#include "data/company_session.h"
#include "employees/employee_cessation.h"
#include "payrun/timesheet_controller.h"
#include "ui/employees/employee_form.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTableView;

namespace tv {

class ClientDataSetModel;

// The employee's sheets of the period.
class PeriodSheetsModel : public QAbstractTableModel {
public:
    explicit PeriodSheetsModel(const TimeSheetController& c, QObject* parent = nullptr)
        : QAbstractTableModel(parent), c_(c) {}
    int rowCount(const QModelIndex& p = QModelIndex()) const override;
    int columnCount(const QModelIndex& p = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int s, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    void refresh();

private:
    const TimeSheetController& c_;
};

// The pay lines of the current sheet; the units are typed in the grid
// while the sheet is being edited.
class PayLinesModel : public QAbstractTableModel {
public:
    explicit PayLinesModel(TimeSheetController& c, QObject* parent = nullptr)
        : QAbstractTableModel(parent), c_(c) {}
    int rowCount(const QModelIndex& p = QModelIndex()) const override;
    int columnCount(const QModelIndex& p = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int s, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    void refresh();
    std::function<void()> changed;

private:
    TimeSheetController& c_;
};

class TfrmPayRun : public QDialog {
    Q_OBJECT
public:
    // The run's time sheets of the session's company.
    TfrmPayRun(CompanySession& session, PayRunSpec run, QWidget* parent = nullptr);
    // The RPN look-up and the "Print Payslips" command of the employee
    // form opened by "Employee Details".
    void setRpnLookup(EmployeeRpnLookup lookup) { rpnLookup_ = std::move(lookup); }
    void setPrintPayslips(EmployeePayslipsCommand command) { printPayslips_ = std::move(command); }
    ~TfrmPayRun() override;

    TimeSheetController& controller() { return controller_; }

    // Showing the form: the week-53 information and choice, then the first
    // employee.  False when the run has no week.
    bool FormShow();

    // Handlers.
    void btnPrimaryClick();
    void btnSuppPaymentClick();
    void btnEditTimeSheetClick();
    void mnuClrPaymentsClick();
    void mnuClearAllClick();
    void btnAddPayItemClick();
    void edtPayItemClick();
    void edtViewPayItemClick();
    void btnDelPayItemClick();
    void btnAutoPayClick();
    void cbNet2GrossClick();
    void btnCalcNetClick();
    void btnRefreshTotalsClick();
    void cbInclHolsClick();
    // Takes the number of holiday periods typed; false when it was refused
    // (not a count, below zero) or above the maximum, said once: the box
    // then shows the maximum, which is kept, and keeps the focus.
    bool editNumHolsExit();
    void btnIllBenefitClick();
    void btnModifyInsWeeksClick();
    void btnUSC_W53Click();
    void btnEmployeeDetailsClick();
    void moveTo(int row);
    // Shows the current employee (ShowCurrentEmployee).
    void ShowCurrentEmployee();

    QTableView* grdEmployees = nullptr;
    QTableView* grdSheets = nullptr;
    QTableView* grdPayLines = nullptr;
    QLabel* lblTaxWeek = nullptr;
    QLabel* lblDate = nullptr;
    QLabel* lblEmpNo = nullptr;
    QLabel* lblPayInt = nullptr;
    QLabel* lblWarnFreq = nullptr;
    QLabel* lblPRSIEx = nullptr;
    QLabel* lblIndex = nullptr;
    QLabel* lblProcessed = nullptr;
    QPushButton* btnFirst = nullptr;
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnLast = nullptr;
    QPushButton* btnEmployeeDetails = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnAutoPay = nullptr;
    QPushButton* btnUSC_W53 = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnPrimary = nullptr;
    QPushButton* btnEditTimeSheet = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnSuppPayment = nullptr;
    QPushButton* btnAddPayItem = nullptr;
    QPushButton* btnEditPayItem = nullptr;
    QPushButton* btnViewPayItem = nullptr;
    QPushButton* btnDelPayItem = nullptr;
    QGroupBox* grpNetToGross = nullptr;
    QCheckBox* cbNet2Gross = nullptr;
    QGroupBox* grpSocialWelfare = nullptr;
    QPushButton* btnIllBenefit = nullptr;
    QLabel* lblIllBenefit = nullptr;
    QGroupBox* pnlHols = nullptr;
    QCheckBox* cbInclHols = nullptr;
    QLineEdit* editNumHols = nullptr;
    QLabel* lblHols = nullptr;
    QGroupBox* grpPrsiWeeks = nullptr;
    QPushButton* btnModifyInsWeeks = nullptr;
    QLabel* lblInsWeeks = nullptr;
    QPushButton* btnRefreshTotals = nullptr;
    QGroupBox* grpPreview = nullptr;
    QLabel* lblNetPay = nullptr;
    QLabel* lblActPay = nullptr;
    QLabel* lblPreviewNote = nullptr;
    QPushButton* btnCalcNet = nullptr;
    QMenuBar* menuBar = nullptr;
    QAction* mnuAddPrimary = nullptr;
    QAction* mnuAddSupplementary = nullptr;
    QAction* mnuEditCurrent = nullptr;
    QAction* mnuClrPayments = nullptr;
    QAction* mnuClearAll = nullptr;
    QAction* mnuCeased = nullptr;
    QAction* mnuCurrent = nullptr;
    // The totals shown, in panel order (each named "lbl" and its sheet
    // field: lblTAXABLE, ..., lblGROSSPAY).
    std::vector<QLabel*> totals;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The form closes only once units still being typed in a pay line's
    // cell are written and a holiday advance typed and not yet left is
    // taken (Close, Esc, the window's close button).
    void done(int result) override;

private:
    // `fn` run once the cells still being typed in are taken and written
    // (OpenCellsTaken); nothing when one is refused.  Every move to another
    // record and every command of the form runs behind it.
    std::function<void()> cellsFirst(std::function<void()> fn);
    // The holiday periods typed, when they differ from the sheet's, taken
    // before the form closes or moves to another employee; false when
    // they were refused or set to the maximum, said once.
    bool holidayAdvanceTaken();
    // The form's areas, built top to bottom in tab order.
    void buildControls();
    QHBoxLayout* buildToolBar();
    QHBoxLayout* buildRunLine();
    QHBoxLayout* buildSheetBar();
    QHBoxLayout* buildPayLines();
    void buildSheetDetails(int interval);
    QGroupBox* buildTotals();
    void buildPreview();
    void buildMenus();
    void wireControls();
    void refreshSheet();
    void showTotals();
    void runGuarded(const std::function<void()>& fn);
    CompanySession& session_;
    EmployeeRpnLookup rpnLookup_;
    EmployeePayslipsCommand printPayslips_;
    TimeSheetController controller_;
    ClientDataSetModel* listModel_ = nullptr;
    PeriodSheetsModel* sheetsModel_ = nullptr;
    PayLinesModel* linesModel_ = nullptr;
};

// Opens the form for the run (ShowTimeSheets).  `rpnLookup` and
// `printPayslips` go to the employee form opened from it.
void ShowTimeSheets(CompanySession& session, PayRunSpec run, QWidget* parent = nullptr,
                    EmployeeRpnLookup rpnLookup = {}, EmployeePayslipsCommand printPayslips = {});

}  // namespace tv
