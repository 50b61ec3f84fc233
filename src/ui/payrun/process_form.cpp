/*
 * Builds the Payroll Processing form and forwards every action to its ProcessingController. The
 * sheet model reads the controller's sheets. The buttons, Find and the grid's current row all go
 * through moveTo, which moves the controller and then redraws the head and panels from the
 * controller's current payment. The constructor only builds controls; FormShow loads the sheets
 * and must run before the form is shown. Calculate Pay disables navigation, reports progress
 * through a callback that repaints, and then shows the outcome, opening the integrity check when
 * any sheet failed.
 */
#include "ui/payrun/process_form.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/prompts.h"
#include "ui/employees/employee_dialogs.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"
#include "ui/payrun/integ_check_form.h"

namespace tv {

namespace {

// A tool-bar button that never becomes the default just by taking focus, so Enter does not press
// whichever button was focused last.
QPushButton* Button(const char* caption, const char* name, const char* hint) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

// A right-aligned, read-only field for a shown value; `width` caps its width in pixels (90 unless
// given).
QLineEdit* ReadOnly(const char* name, int width = 90) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(width);
    return e;
}

// The captions of the panel rows, in the order of the payment fields.
const char* const kThisPeriodCaptions[] = {
    "Gross Pay", "Income Tax", "Employee PRSI", "Employer PRSI", "Total PRSI", "Tax Credits",
    "Cut-off",   "USC",        "Nett Pay",      "Non Gross Pay", "Actual Pay"};

}  // namespace

// ---------------------------------------------------------------- model

int ProcessSheetsModel::rowCount(const QModelIndex& p) const {
    // A flat table: rows exist only at the top level, one for each sheet the controller holds.
    return p.isValid() ? 0 : static_cast<int>(c_.sheets().size());
}
int ProcessSheetsModel::columnCount(const QModelIndex& p) const {
    return p.isValid() ? 0 : 4;
}
QVariant ProcessSheetsModel::data(const QModelIndex& i, int role) const {
    if (!i.isValid()) return {};
    const ProcessSheet& s = c_.sheets()[std::size_t(i.row())];
    // Only the Process Now column carries a check mark, taken from okToProcess. The model has no
    // setData, so the mark is shown but cannot be changed here.
    if (i.column() == 3 && role == Qt::CheckStateRole)
        return int(s.okToProcess ? Qt::Checked : Qt::Unchecked);
    // Every cell of a sheet with a recorded failure shows the reason as its tool tip.
    if (role == Qt::ToolTipRole && !c_.failure(i.row()).empty()) return Q(c_.failure(i.row()));
    if (role != Qt::DisplayRole) return {};
    switch (i.column()) {
        case 0:
            return s.empNo;
        case 1:
            return Q(s.firstName + " " + s.lastName);
        case 2:
            return Q(s.payNdx);
    }
    return {};
}
QVariant ProcessSheetsModel::headerData(int s, Qt::Orientation o, int role) const {
    static const char* const kTitles[] = {"Emp\nNo", "Name", "TS\nNum", "Process\nNow"};
    // Titles appear only across the top and only for the four columns; the "\n" in a title splits
    // it over two lines.
    if (o != Qt::Horizontal || role != Qt::DisplayRole || s < 0 || s >= 4) return {};
    return QString(kTitles[s]);
}
// The sheets change inside the controller, not through the model, so a full reset is how the grid
// learns to reread them.
void ProcessSheetsModel::refresh() {
    beginResetModel();
    endResetModel();
}

// ---------------------------------------------------------------- the form

Tfrmprocess::Tfrmprocess(CompanySession& session, const PayRun& run, QWidget* parent)
    : QDialog(parent),
      session_(session),
      controller_(session.PayrollData(), run, CurrentPrompter()) {
    // The controller is built in the initializer list, before buildControls, because the status
    // bar reads its period and interval texts while it is being built.
    setObjectName("frmprocess");
    setWindowTitle("Payroll Processing");
    buildControls();
}

Tfrmprocess::~Tfrmprocess() {
    // Takes the model off the grid first, so the grid does not reach the model while the form's
    // children are torn down.
    dbTimeSheetGrid->setModel(nullptr);
}

// The areas are built first and wired last, because the wiring needs every button and the grid's
// selection model to exist.
void Tfrmprocess::buildControls() {
    QHBoxLayout* tools = buildToolBar();
    QVBoxLayout* listBox = buildSheetList();
    QGridLayout* head = buildPaymentHead();
    QHBoxLayout* panelRow = buildPaymentPanels();

    lblOutcome = new QLabel;
    lblOutcome->setObjectName("lblOutcome");
    lblOutcome->setWordWrap(true);
    lblOutcome->setVisible(false);

    auto* right = new QVBoxLayout;
    right->addLayout(head);
    right->addLayout(panelRow);
    right->addWidget(lblOutcome);
    right->addStretch();
    auto* body = new QHBoxLayout;
    // The sheet list takes two parts of the width and the payment side takes three.
    body->addLayout(listBox, 2);
    body->addLayout(right, 3);

    buildProgress();
    buildStatusBar();

    menuBar = new QMenuBar(this);
    QMenu* file = menuBar->addMenu("&File");
    // File > Exit closes the form as accepted, the same way Close does.
    file->addAction("E&xit", this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(tools);
    layout->addLayout(body);
    layout->addWidget(pnlProgress);
    layout->addWidget(StatusBar1);
    resize(1000, 620);

    wireControls();
}

// The tool bar: finding, moving, calculating, closing.
QHBoxLayout* Tfrmprocess::buildToolBar() {
    cmdFind = Button("Find", "cmdFind", "Search by last name");
    cmdFirst = Button("First", "cmdFirst", "First Employee");
    cmdPrev = Button("Previous", "cmdPrev", "Previous Employee");
    cmdnext = Button("Next", "cmdnext", "Next Employee");
    cmdlast = Button("Last", "cmdlast", "Last Employee");
    btnCalcPay = Button("Calculate Pay", "btnCalcPay", "Process Time Sheets");
    SpeedButton9 = Button("Close", "SpeedButton9", "Close Payroll Processing");
    auto* tools = new QHBoxLayout;
    // Close stands apart at the right, after the stretch.
    for (QPushButton* b : {cmdFind, cmdFirst, cmdPrev, cmdnext, cmdlast, btnCalcPay})
        tools->addWidget(b);
    tools->addStretch();
    tools->addWidget(SpeedButton9);
    return tools;
}

// The period's time sheets.
QVBoxLayout* Tfrmprocess::buildSheetList() {
    // The model holds the controller by reference; both belong to the form, and the destructor
    // takes the model off the grid.
    model_ = new ProcessSheetsModel(controller_, this);
    dbTimeSheetGrid =
        NewGrid(nullptr, "dbTimeSheetGrid", model_,
                {.readOnly = true, .wholeRows = true, .oneRow = true, .rowHeight = 22});
    // As wide as its columns whole ask, the longest name too.
    KeepGridWhole(*dbTimeSheetGrid);
    auto* listBox = new QVBoxLayout;
    listBox->addWidget(new QLabel("Time Sheets"));
    listBox->addWidget(dbTimeSheetGrid);
    return listBox;
}

// The employee and the head of his payment.
QGridLayout* Tfrmprocess::buildPaymentHead() {
    lblEmployee = new QLabel;
    lblEmployee->setObjectName("lblEmployee");
    // A sheet not processed says why here, in as many lines as it takes.
    lblEmployee->setWordWrap(true);
    edtPayType = ReadOnly("edtPayType", 40);
    edtPayDate = ReadOnly("edtPayDate");
    edtInsWeeks = ReadOnly("edtInsWeeks", 40);
    edtPrsiClass = ReadOnly("edtPrsiClass", 40);
    auto* head = new QGridLayout;
    // The employee line spans the eight columns of the row below it: four caption and field pairs,
    // filled left to right by `col`.
    head->addWidget(lblEmployee, 0, 0, 1, 8);
    const std::pair<const char*, QLineEdit*> kHead[] = {{"Pay Type", edtPayType},
                                                        {"Pay Date", edtPayDate},
                                                        {"Ins Weeks", edtInsWeeks},
                                                        {"PRSI Class", edtPrsiClass}};
    int col = 0;
    for (const auto& [caption, edit] : kHead) {
        head->addWidget(new QLabel(caption), 1, col++);
        head->addWidget(edit, 1, col++);
    }
    return head;
}

// The payment's "This Period" and "Cumulative" amounts beside their captions.
QHBoxLayout* Tfrmprocess::buildPaymentPanels() {
    // Three columns share the row index r: the captions in their own box, the This Period field,
    // and then the Cumulative field. Where there are fewer cumulative fields than this-period
    // ones, the Cumulative column gets a blank label so the rows stay aligned.
    auto* panels = new QGridLayout;
    auto* thisPeriod = new QGroupBox("This Period");
    thisPeriod->setObjectName("pnlThisPeriod");
    auto* cumulative = new QGroupBox("Cumulative");
    cumulative->setObjectName("pnlCumulative");
    auto* tp = new QGridLayout(thisPeriod);
    auto* cu = new QGridLayout(cumulative);
    const auto& thisFields = ThisPeriodFields();
    const auto& cumFields = CumulativeFields();
    for (std::size_t r = 0; r < thisFields.size(); ++r) {
        panels->addWidget(new QLabel(kThisPeriodCaptions[r]), int(r), 0);
        QLineEdit* e = ReadOnly(thisFields[r].c_str(), 110);
        tp->addWidget(e, int(r), 0);
        // Each field is registered under its payment field name, so ShowCurrentSheet can fill it
        // with that name's amount.
        amounts.emplace_back(thisFields[r], e);
        if (r < cumFields.size()) {
            QLineEdit* c = ReadOnly(cumFields[r].c_str(), 110);
            cu->addWidget(c, int(r), 0);
            amounts.emplace_back(cumFields[r], c);
        } else {
            cu->addWidget(new QLabel, int(r), 0);
        }
    }
    // The captions' box gets a blank title so that it has a title area like the two titled boxes
    // beside it.
    auto* captions = new QGroupBox(" ");
    captions->setLayout(panels);
    auto* panelRow = new QHBoxLayout;
    panelRow->addWidget(captions);
    panelRow->addWidget(thisPeriod);
    panelRow->addWidget(cumulative);
    panelRow->addStretch();
    return panelRow;
}

// The progress of a run, hidden until one starts.
void Tfrmprocess::buildProgress() {
    pnlProgress = new QWidget;
    pnlProgress->setObjectName("pnlProgress");
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    lblProgress = new QLabel;
    lblProgress->setObjectName("lblProgress");
    auto* progress = new QHBoxLayout(pnlProgress);
    progress->addWidget(ProgressBar1, 1);
    progress->addWidget(lblProgress);
    // Hidden until Calculate Pay starts a run; it then takes the status bar's place.
    pnlProgress->setVisible(false);
}

// The status bar: the current row, the period and the interval.
void Tfrmprocess::buildStatusBar() {
    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    statusPanel1 = new QLabel;
    // Panels two and three get the period and interval once, at build time. cmdFindClick later
    // overwrites panel two with the found employee's number.
    statusPanel2 = new QLabel(Q(controller_.periodText()));
    statusPanel3 = new QLabel(Q(controller_.intervalText()));
    statusPanel1->setMinimumWidth(250);
    statusPanel2->setMinimumWidth(150);
    for (QLabel* l : {statusPanel1, statusPanel2, statusPanel3}) StatusBar1->addWidget(l);
}

// The buttons and the list to their handlers.
void Tfrmprocess::wireControls() {
    GuardedConnect(cmdFirst, &QPushButton::clicked, this, [this] { moveTo(0); });
    // Previous and Next pass the neighbouring row without checking it, so the controller's moveTo
    // has to deal with -1 and with one past the end.
    GuardedConnect(cmdPrev, &QPushButton::clicked, this,
                   [this] { moveTo(controller_.currentRow() - 1); });
    GuardedConnect(cmdnext, &QPushButton::clicked, this,
                   [this] { moveTo(controller_.currentRow() + 1); });
    GuardedConnect(cmdlast, &QPushButton::clicked, this,
                   [this] { moveTo(static_cast<int>(controller_.sheets().size()) - 1); });
    GuardedConnect(cmdFind, &QPushButton::clicked, this, [this] { cmdFindClick(); });
    GuardedConnect(btnCalcPay, &QPushButton::clicked, this, [this] { btnCalcPayClick(); });
    GuardedConnect(SpeedButton9, &QPushButton::clicked, this, &QDialog::accept);
    GuardedConnect(dbTimeSheetGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex& now) {
                       // Skipping the row the controller already has stops the loop in which
                       // moveTo's selectRow fires this signal again.
                       if (now.isValid() && now.row() != controller_.currentRow())
                           moveTo(now.row());
                   });
}

void Tfrmprocess::FormShow() {
    try {
        // If the load fails, the error is reported and the form still opens with whatever sheets
        // the controller holds.
        controller_.loadTimeSheets();
    } catch (const std::exception& e) {
        CurrentPrompter().error(e.what(), ProcessingController::kCaption);
    }
    model_->refresh();
    // Calculate Pay is enabled only when the controller allows it for the sheets now loaded.
    btnCalcPay->setEnabled(controller_.canCalculate());
    moveTo(0);
    ShowCurrentSheet();
}

void Tfrmprocess::moveTo(int row) {
    // The controller settles the final row and the grid only follows it. The grid is moved only
    // when its row differs, and never for -1 (no sheets).
    controller_.moveTo(row);
    if (controller_.currentRow() >= 0 &&
        dbTimeSheetGrid->currentIndex().row() != controller_.currentRow())
        dbTimeSheetGrid->selectRow(controller_.currentRow());
    ShowCurrentSheet();
}

void Tfrmprocess::ShowCurrentSheet() {
    const int row = controller_.currentRow();
    // If loading the payment fails, the error is reported and `pay` stays empty, so every field
    // below is cleared.
    std::optional<PaymentPanel> pay;
    try {
        pay = controller_.currentPayment();
    } catch (const std::exception& e) {
        CurrentPrompter().error(e.what(), ProcessingController::kCaption);
    }
    // Row -1 (no sheets) clears the employee line.
    if (row >= 0) {
        const ProcessSheet& s = controller_.sheets()[std::size_t(row)];
        QString text = QString::number(s.empNo) + "  " + Q(s.firstName) + " " + Q(s.lastName);
        if (pay) text += "   Week " + QString::number(pay->weekNo);
        if (!controller_.failure(row).empty())
            text += "   Not processed: " + Q(controller_.failure(row));
        lblEmployee->setText(text);
    } else {
        lblEmployee->setText(QString());
    }
    edtPayType->setText(pay ? Q(pay->payType) : QString());
    edtPayDate->setText(pay ? Q(pay->payDate.toDmy()) : QString());
    edtInsWeeks->setText(pay ? QString::number(pay->insWeeks) : QString());
    edtPrsiClass->setText(pay ? Q(pay->prsiClass) : QString());
    // Each registered field shows its amount looked up by field name, or is empty when there is no
    // payment.
    for (auto& [field, edit] : amounts)
        edit->setText(pay ? MoneyText(pay->amount(field)) : QString());
}

void Tfrmprocess::showProgress(int done, int total) {
    // Rounds to the nearest percent: for 2 of 3, (200 + 1) / 3 = 67. A zero total shows 100
    // instead of dividing by zero.
    ProgressBar1->setValue(total > 0 ? (done * 100 + total / 2) / total : 100);
    lblProgress->setText(QString::number(done) + " of " + QString::number(total));
    // Lets the bar and the count repaint during the run while clicks and keys stay queued.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Tfrmprocess::btnCalcPayClick() {
    if (!controller_.canCalculate()) return;
    // The progress panel takes the status bar's place and starts from zero with no count.
    StatusBar1->setVisible(false);
    pnlProgress->setVisible(true);
    ProgressBar1->setValue(0);
    lblProgress->clear();
    // Navigation, the grid and Calculate Pay itself are disabled for the run.
    for (QWidget* w : std::initializer_list<QWidget*>{dbTimeSheetGrid, cmdFind, cmdFirst, cmdPrev,
                                                      cmdnext, cmdlast, btnCalcPay})
        w->setEnabled(false);
    // Declined remains if the controller throws, so the progress panel is hidden again below as if
    // nothing ran.
    ProcessingController::CalcResult result = ProcessingController::CalcResult::Declined;
    try {
        result = controller_.calculate([this](int done, int total) { showProgress(done, total); });
    } catch (const std::exception& e) {
        CurrentPrompter().error(e.what(), "Error Processing Pay");
    }
    // Calculate Pay is not re-enabled here; it is re-enabled below only if the controller still
    // allows a run.
    for (QWidget* w : std::initializer_list<QWidget*>{dbTimeSheetGrid, cmdFind, cmdFirst, cmdPrev,
                                                      cmdnext, cmdlast})
        w->setEnabled(true);
    if (result == ProcessingController::CalcResult::Ran) {
        lblOutcome->setText(Q(controller_.outcomeText()));
        lblOutcome->setVisible(true);
        // Appends the processed count to the last "done of total" text left by showProgress.
        lblProgress->setText(lblProgress->text() + "  " +
                             QString::number(controller_.outcome()->processedCount()) +
                             " processed");
        if (controller_.outcome()->failedCount() > 0) {
            CurrentPrompter().message(controller_.outcomeText(), "Error Processing Pay",
                                      PromptIcon::Error, {PromptButton::Ok});
            // A sheet may have failed on totals its lines do not give.
            ShowIntegrityCheck(session_.PayrollData(), "S", this);
        } else if (controller_.notProcessedCount() > 0) {
            // No sheet of the period is left unpaid without a word.
            CurrentPrompter().message(controller_.outcomeText(), ProcessingController::kCaption,
                                      PromptIcon::Warning, {PromptButton::Ok});
        }
    } else {
        pnlProgress->setVisible(false);
    }
    StatusBar1->setVisible(true);
    btnCalcPay->setEnabled(controller_.canCalculate());
    model_->refresh();
    // Goes back to the first row so the panels show the recalculated payment in the refreshed
    // list.
    moveTo(0);
}

void Tfrmprocess::cmdFindClick() {
    const std::optional<int> empNo = SearchForEmployee(session_.PayrollData(), this);
    // A cancelled search, or an employee with no sheet in the list, leaves the current row as it
    // was.
    if (!empNo || !controller_.findEmployee(*empNo)) return;
    moveTo(controller_.currentRow());
    const ProcessSheet& s = controller_.sheets()[std::size_t(controller_.currentRow())];
    // The status bar then names the found employee, and panel two shows the employee's number
    // instead of the period.
    statusPanel1->setText(Q(s.firstName + " " + s.lastName));
    statusPanel2->setText("No: " + QString::number(s.empNo));
}

void ShowPayrollProcessing(CompanySession& session, const PayRun& run, QWidget* parent) {
    Tfrmprocess form(session, run, parent);
    // FormShow loads the sheets and shows the first row before the modal loop starts.
    form.FormShow();
    RunModal(form);
}

}  // namespace tv
