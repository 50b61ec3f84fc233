#pragma once
// The employee form TfrmEmployee: the employees of the open company, one
// at a time, on the tab pages "Main", "RPN", "PAYE / PRSI History",
// "Deductions", "PRSA Setup", "Holidays", "Other Leave", "Notes",
// "Bank/email/payslip", "Tax card", "Disciplinary", "Personal" and
// "Cessation", in that order.  Its state and decisions are the
// EmployeeController's; the form binds the controls to the record buffers
// and opens the satellite dialogs.
//
// Every control of a table field carries the field's name as its object
// name (FNAME, IBAN, NOMER1, ...).  Pages are found by their
// captions (page()) or their object names ("tabMain", "RpnTab",
// "tabDeductions", ..., "tabCessation"), never by their position.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "data/company_session.h"
#include "employees/disciplinary_records.h"
#include "employees/employee_cessation.h"
#include "employees/employee_controller.h"

class QCheckBox;
class QMenu;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QPlainTextEdit;

namespace tv {

class CessationTab;
class RpnTab;
class RecordBinding;

// One employee's payslips: (employee number, first name + " " + last name).
using EmployeePayslipsCommand = std::function<void(int, const std::string&)>;

class TfrmEmployee : public QDialog {
public:
    TfrmEmployee(xbase::Database& db, bool midYearStartup, QWidget* parent = nullptr);
    ~TfrmEmployee() override;

    // Esc and the window's close button leave through here, as "Save &&
    // Close" does: the record is checked and saved first, and a refused
    // save keeps the form open with what was typed.
    void reject() override;

    EmployeeController& controller() { return *controller_; }
    EmployeeCessation& cessation() { return *cessation_; }
    CessationTab* cessationTab() const { return cessationTab_; }
    // The RPN lookup the "RPN" and "Cessation" pages and "Restart" ask the
    // revenue service with; without one the status is not asked.
    void setRpnLookup(EmployeeRpnLookup lookup);
    // The "Print Payslips" button's command; none leaves the button disabled.
    void setPrintPayslips(EmployeePayslipsCommand command);
    // The open company's name, for the report titles.
    void setCompanyName(std::string name) { companyName_ = std::move(name); }
    // The pay period "Add" preselects for a new employee (0 none).
    void setDefaultPayInterval(int interval) { defaultPayInterval_ = interval; }
    // The company's form font size (0: the program's own): the form and its
    // pages take it, the tax-card grid one point smaller.
    void setFormFontSize(int points);
    // "Go To Employee Number": goes to the number typed in the box; says
    // why it stayed (an unknown number, or a record that cannot be left).
    void goToTypedNumber();

    // Reads the company and shows employee `empNo` (0: the first).
    void FormShow(int empNo);
    // The record refresh after every move: controls, labels, grids, totals.
    void ShowEmployeeRecord();
    // The page with this caption; nullptr when there is none.
    QWidget* page(const QString& caption) const;

    // The tool bar.
    void btnNewClick();
    void btnDeleteClick();
    bool btnSaveClick();
    void btnFindClick();
    void btnFirstClick();
    void btnPriorClick();
    void btnNextClick();
    void btnLastClick();
    void btnSaveCloseClick();
    void btnUndoClick();
    // The holiday and leave pages' buttons.
    void btnAddHolClick();
    void btnChangeHolClick();
    void btnDeleteHolClick();
    void btnMultiHolClick();
    void btn8PercentClick();
    void btnAddLeaveClick();
    void btnChangeLeaveClick();
    void btnDeleteLeaveClick();
    // The leave list's pop-up "Delete" (asks with No as the default).
    void deleteLeaveFromMenu();
    // The disciplinary page's buttons.
    void btnAddDiscipClick();
    void btnChangeDiscipClick();
    void btnDeleteDiscipClick();
    // The bank page's BIC chooser and the notes dialog.
    void btnSelectBicClick();
    void btnEditNotesClick();

    QTabWidget* PageControl1 = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnFind = nullptr;
    QPushButton* btnFirst = nullptr;
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnLast = nullptr;
    QPushButton* btnSaveClose = nullptr;
    QPushButton* btnUndo = nullptr;
    QPushButton* btnReports = nullptr;
    QSpinBox* edtGoTo = nullptr;
    QComboBox* cboOrder = nullptr;
    QTableWidget* grdHols = nullptr;
    QTableWidget* grdLeave = nullptr;
    QTableWidget* grdTaxCard = nullptr;
    QTableWidget* grdClassHist = nullptr;
    QTableWidget* grdDiscip = nullptr;
    QLineEdit* edtPayslipPassword = nullptr;
    QPushButton* btnShowPassword = nullptr;
    QPushButton* btnPrintPayslips = nullptr;
    QLabel* lblBankName = nullptr;
    QLabel* lblProvName = nullptr;
    QComboBox* cboScheme = nullptr;
    QLabel* lblStatus = nullptr;
    // The "Main" page's read-only ROS status of the employment.
    QLineEdit* edtRosStatus = nullptr;
    // "Notify Revenue on next submission": shows the pending notifications
    // (never enabled: the user answers the questions instead); only with
    // the support options.
    QGroupBox* grpNotify = nullptr;
    QCheckBox* cbNotifyStart = nullptr;
    QCheckBox* cbNotifyDirector = nullptr;
    QCheckBox* cbNotifyPenTrNum = nullptr;

protected:
    // Up and Down move between the controls (see control_keys.h).
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildMainPage();
    // The areas of the main page, each built whole and handed back.
    QLayout* buildPersonArea();
    QWidget* buildPayArea();
    QWidget* buildPrsiArea();
    QWidget* buildCsoArea();
    QWidget* buildNotifyArea();
    QWidget* buildAutoItemsArea();
    QWidget* buildHistoryPage();
    QWidget* buildDeductionsPage();
    QWidget* buildPrsaPage();
    QWidget* buildHolidaysPage();
    QWidget* buildLeavePage();
    QWidget* buildNotesPage();
    QWidget* buildBankPage();
    QWidget* buildTaxCardPage();
    QWidget* buildDisciplinaryPage();
    QWidget* buildPersonalPage();
    bool leaveField(std::string_view field);
    void fieldChanged(std::string_view field);
    // Saves a changed record (a page change, the RPN page's actions).
    void saveChanged();
    // "Reports": the employee listings and reports, on the button and in
    // the form's main menu.
    QMenu* buildReportsMenu();
    void refreshLabels();
    void refreshHolidays();
    void refreshLeave();
    void refreshHistory();
    void refreshTaxCard();
    void refreshDisciplinary();
    void refreshSchemes();
    void afterMove(bool moved);
    // Saves a changed record before it is left; a refusal puts the focus
    // in the box its message names.  True when the record may be left.
    bool recordLeft();
    // After a refused save: the page of the box the message names, and
    // the focus in that box.
    void focusRefusedBox();
    // Shows the page `box` is on, scrolled into view, and focuses it.
    void focusBox(QWidget* box);
    // Before a move: the start-date box, when it still has the focus, asks
    // about a changed date.
    void beforeMove();
    void refreshNotifyBoxes();
    int selectedRow(QTableWidget* grid) const;

    std::unique_ptr<EmployeeController> controller_;
    std::unique_ptr<EmployeeCessation> cessation_;
    CessationTab* cessationTab_ = nullptr;
    RpnTab* rpnTab_ = nullptr;
    RecordBinding* employee_ = nullptr;
    RecordBinding* deduction_ = nullptr;
    RecordBinding* history_ = nullptr;
    std::vector<HolidayRecord> holidays_;
    std::vector<LeaveRecord> leave_;
    std::vector<DisciplinaryRecord> discip_;
    std::map<std::string, QLabel*, std::less<>> totals_;
    QPlainTextEdit* memNotes_ = nullptr;
    QComboBox* cboPrsiStatus_ = nullptr;
    QWidget* grpMidYear_ = nullptr;
    QWidget* prsiReason_ = nullptr;
    // Shown while the latest RPN says State Pension Contributory and the
    // status still takes employee PRSI; the RPN is read on each record refresh.
    QLabel* lblStatePension_ = nullptr;
    bool rpnStatePension_ = false;
    QFormLayout* payForm_ = nullptr;
    int currentPage_ = 0;
    bool showingRefusedBox_ = false;
    QComboBox* cboDirType_ = nullptr;
    // Typed in since the box was last left.
    bool startTyped_ = false;
    bool penTrTyped_ = false;
    EmployeePayslipsCommand printPayslips_;
    std::string companyName_ = " ";
    int defaultPayInterval_ = 0;
};

// The Employees command's form: shows the employee form modally on the
// session's company, positioned on `empNo` (0: the first employee).
// `lookup` is the RPN lookup of the "Cessation" page and "Restart" (none:
// the revenue service is not asked); `printPayslips` the command of "Print
// Payslips" (none: disabled).
void ShowEmployee(CompanySession& session, int empNo, QWidget* parent = nullptr,
                  EmployeeRpnLookup lookup = {}, EmployeePayslipsCommand printPayslips = {});

}  // namespace tv
