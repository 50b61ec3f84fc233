#pragma once
// The payroll processing form Tfrmprocess ("Payroll Processing") of one
// pay period: the period's time sheets with the one ticked for this run
// per employee, the payment of the current sheet in the panels "This
// Period" and "Cumulative", and "Calculate Pay" with a progress bar and a
// count while the run works, then what came of it.  It holds the controls
// and their wiring; every decision and every write is the
// ProcessingController's.  Dates are written by the form as DD/MM/YYYY;
// no process-wide date setting is touched.

#include <QAbstractTableModel>
#include <QDialog>

#include "data/company_session.h"
#include "payrun/processing_controller.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace tv {

// The sheet list: "Emp~No", "Name", "TS~Num", "Process~Now".
class ProcessSheetsModel : public QAbstractTableModel {
public:
    explicit ProcessSheetsModel(const ProcessingController& c, QObject* parent = nullptr)
        : QAbstractTableModel(parent), c_(c) {}
    int rowCount(const QModelIndex& p = QModelIndex()) const override;
    int columnCount(const QModelIndex& p = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int s, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    void refresh();

private:
    const ProcessingController& c_;
};

// No Q_OBJECT: the form needs no signals of its own, and the meta-object
// code of every form of this library is compiled in one unit, where the
// processing headers would meet the time-sheet headers.
class Tfrmprocess : public QDialog {
public:
    Tfrmprocess(CompanySession& session, const PayRun& run, QWidget* parent = nullptr);
    ~Tfrmprocess() override;

    ProcessingController& controller() { return controller_; }

    // LoadTimeSheets and the first row.
    void FormShow();

    void btnCalcPayClick();
    void cmdFindClick();
    void moveTo(int row);
    // Shows the current row's employee and payment.
    void ShowCurrentSheet();

    QPushButton* cmdFind = nullptr;
    QPushButton* cmdFirst = nullptr;
    QPushButton* cmdPrev = nullptr;
    QPushButton* cmdnext = nullptr;
    QPushButton* cmdlast = nullptr;
    QPushButton* btnCalcPay = nullptr;
    QPushButton* SpeedButton9 = nullptr;
    QTableView* dbTimeSheetGrid = nullptr;
    QLabel* lblEmployee = nullptr;
    QLineEdit* edtPayType = nullptr;
    QLineEdit* edtPayDate = nullptr;
    QLineEdit* edtInsWeeks = nullptr;
    QLineEdit* edtPrsiClass = nullptr;
    // Panel values by payment field name.
    std::vector<std::pair<std::string, QLineEdit*>> amounts;
    QWidget* pnlProgress = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* lblProgress = nullptr;
    QLabel* lblOutcome = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* statusPanel1 = nullptr;
    QLabel* statusPanel2 = nullptr;
    QLabel* statusPanel3 = nullptr;
    QMenuBar* menuBar = nullptr;

private:
    // The form's areas, built top to bottom in tab order.
    void buildControls();
    QHBoxLayout* buildToolBar();
    QVBoxLayout* buildSheetList();
    QGridLayout* buildPaymentHead();
    QHBoxLayout* buildPaymentPanels();
    void buildProgress();
    void buildStatusBar();
    void wireControls();
    void showProgress(int done, int total);
    CompanySession& session_;
    ProcessingController controller_;
    ProcessSheetsModel* model_ = nullptr;
};

// ShowPayrollProcessing: the form for the run, shown modally.
void ShowPayrollProcessing(CompanySession& session, const PayRun& run, QWidget* parent = nullptr);

}  // namespace tv
