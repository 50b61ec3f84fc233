/*
 * Builds the "Missing Submissions Records" dialog over a SubmissionRepair: a run reference box
 * with its check button, two tabbed grids (the submissions summary and the payslip rows),
 * selection counts, and a submission ID chooser with the generate button. Each action asks repair_
 * to change its state and then calls fill(), which rebuilds both models from repair_.submissions()
 * and repair_.rows(), so the grids mirror the repair object and hold no state of their own. The
 * one edit a grid passes back is a payslip's Select tick. It goes through itemChanged to
 * setSelected, using the row index kept in UserRole, while filling_ stops the rebuild itself from
 * echoing back.
 */
#include "ui/revenue/submit_repair_form.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/prompts.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"

namespace tv {

namespace {

// Every cell is read-only; numbers and money are right-aligned so that columns of figures line up.
QStandardItem* Cell(const QString& text, bool right = false) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QStandardItem* Cell(const std::string& text) {
    return Cell(QString::fromStdString(text));
}

// Money is shown through MoneyText and right-aligned like counts.
QStandardItem* Cell(Money m) {
    return Cell(MoneyText(m), true);
}

QStandardItem* Cell(int n) {
    return Cell(QString::number(n), true);
}

// A blank date gives an empty cell rather than a formatted blank; any other date shows as toDmy
// text.
QStandardItem* Cell(Date d) {
    return Cell(d.isBlank() ? QString() : QString::fromStdString(d.toDmy()));
}

// A flag of the list, shown as a box the user cannot tick.
QStandardItem* Tick(bool on) {
    // Enabled and selectable but not user-checkable, so the check state is drawn and a click
    // cannot toggle it.
    auto* item = new QStandardItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setData(on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    return item;
}

// The column count comes from the list first; a '~' in a title becomes a line break, so
// "Income~Tax" is a two-line header.
void Titles(QStandardItemModel& model, const QStringList& titles) {
    model.setColumnCount(static_cast<int>(titles.size()));
    for (int c = 0; c < titles.size(); ++c)
        model.setHeaderData(c, Qt::Horizontal, QString(titles[c]).replace('~', '\n'));
}

QLineEdit* CountBox(const char* name) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setMaximumWidth(60);
    box->setAlignment(Qt::AlignRight);
    return box;
}

// Months 1 to 12 give three-letter names; any other value, such as 0, gives an empty cell.
QString MonthText(int month) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return month >= 1 && month <= 12 ? kMonths[month - 1] : "";
}

}  // namespace

TfrmSubmitRepair::TfrmSubmitRepair(SubmissionRepair& repair, QWidget* parent)
    : QDialog(parent), repair_(repair) {
    setObjectName("frmSubmitRepair");
    setWindowTitle("Missing Submissions Records");
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Payroll Run Reference"));
    // Editable, at most 20 characters, offered the known run references but starting blank with
    // none chosen, so the user picks or types one.
    runRef_ = new QComboBox;
    runRef_->setObjectName("edtRunRef");
    runRef_->setEditable(true);
    runRef_->lineEdit()->setMaxLength(20);
    runRef_->setMinimumWidth(160);
    for (const std::string& ref : repair_.runRefs()) runRef_->addItem(QString::fromStdString(ref));
    runRef_->setCurrentIndex(-1);
    runRef_->setEditText({});
    top->addWidget(runRef_);
    check_ = new QPushButton("Check Submissions Integrity");
    check_->setObjectName("btnCheckSubmissions");
    // Check starts disabled; any edit of the run reference text enables it.
    check_->setEnabled(false);
    top->addWidget(check_);
    top->addStretch();
    layout->addLayout(top);

    auto* pages = new QTabWidget;
    pages->setObjectName("pcRepair");
    summary_ = new QStandardItemModel(this);
    Titles(*summary_, {"Submission ID", "Status", "Income~Tax", "PRSI", "USC", "LPT", "Payslips",
                       "Deleted", "Note", "Not~Found", "In~Holding"});
    summaryGrid_ =
        NewGrid(nullptr, "dbgSubmissions", summary_, {.readOnly = true, .wholeRows = true});
    pages->addTab(summaryGrid_, "Submissions Summary");
    payslips_ = new QStandardItemModel(this);
    payslipGrid_ = NewGrid(nullptr, "dbgPayments", payslips_, {.wholeRows = true});
    pages->addTab(payslipGrid_, "Payslips");
    // The Payslips tab is the one shown first.
    pages->setCurrentIndex(1);
    layout->addWidget(pages, 1);
    // The payslips' columns are more than any screen shows: the window
    // widens for a page's list as far as the screen allows, and the rest
    // of the payslips' columns are scrolled to.
    GuardedConnect(pages, &QTabWidget::currentChanged, this, [this] { widenForShownList(); });

    auto* actions = new QHBoxLayout;
    auto* selAll = new QPushButton("Select All");
    selAll->setObjectName("btnSelAll");
    auto* unselAll = new QPushButton("Unselect All");
    unselAll->setObjectName("btnUnSelAll");
    actions->addWidget(selAll);
    actions->addWidget(unselAll);
    actions->addSpacing(12);
    actions->addWidget(new QLabel("Selected"));
    selected_ = CountBox("edtNumSelected");
    actions->addWidget(selected_);
    actions->addWidget(new QLabel("Missing Submissions"));
    missing_ = CountBox("edtNumMissing");
    actions->addWidget(missing_);
    actions->addSpacing(12);
    actions->addWidget(new QLabel("Submission ID"));
    subId_ = new QComboBox;
    subId_->setObjectName("cbSubmitID");
    subId_->setMinimumWidth(160);
    actions->addWidget(subId_);
    generate_ = new QPushButton("Generate Submission Records");
    generate_->setObjectName("btnGenSubmissions");
    actions->addWidget(generate_);
    actions->addStretch();
    auto* close = new QPushButton("Close");
    close->setObjectName("btnCancel");
    actions->addWidget(close);
    layout->addLayout(actions);

    GuardedConnect(runRef_, &QComboBox::editTextChanged, this,
                   [this] { check_->setEnabled(true); });
    GuardedConnect(check_, &QPushButton::clicked, this,
                   &TfrmSubmitRepair::btnCheckSubmissionsClick);
    GuardedConnect(selAll, &QPushButton::clicked, this, &TfrmSubmitRepair::btnSelAllClick);
    GuardedConnect(unselAll, &QPushButton::clicked, this, &TfrmSubmitRepair::btnUnSelAllClick);
    GuardedConnect(generate_, &QPushButton::clicked, this,
                   &TfrmSubmitRepair::btnGenSubmissionsClick);
    GuardedConnect(close, &QPushButton::clicked, this, &TfrmSubmitRepair::btnCancelClick);
    // Only the Select column (0) reaches repair_, and only outside fill(); UserRole holds the
    // row's index into repair_.rows(), and the counts are redrawn after each tick.
    GuardedConnect(payslips_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (filling_ || item->column() != 0) return;
        repair_.setSelected(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
        showCounts();
    });

    // The grids are filled before the window is fitted, so they already have their rows and column
    // widths.
    fill();
    FitToScreen(*this, QSize(1300, 560));
}

void TfrmSubmitRepair::setRunRef(const QString& runRef) {
    runRef_->setEditText(runRef);
}

// A blank or spaces-only reference does nothing. Check is disabled until the reference text
// changes again. The ID box is refilled from the candidates, and the first is chosen only when
// repair_ proposes an ID; otherwise none is chosen.
void TfrmSubmitRepair::btnCheckSubmissionsClick() {
    if (runRef_->currentText().trimmed().isEmpty()) return;
    check_->setEnabled(false);
    repair_.check(runRef_->currentText().toStdString());
    fill();
    subId_->clear();
    for (const std::string& id : repair_.candidates()) subId_->addItem(QString::fromStdString(id));
    subId_->setCurrentIndex(repair_.proposedId().empty() ? -1 : 0);
}

// filling_ is set for the whole rebuild so that setting the ticks here does not call setSelected.
// The summary loses only its rows and keeps its titles, while clear() drops the payslips' titles
// as well, so Titles sets them again.
void TfrmSubmitRepair::fill() {
    filling_ = true;
    summary_->removeRows(0, summary_->rowCount());
    for (const RepairSubmission& s : repair_.submissions())
        summary_->appendRow({Cell(s.subId), Cell(s.status), Cell(s.tax), Cell(s.prsi), Cell(s.usc),
                             Cell(s.lpt), Cell(s.payslips), Cell(s.deletions), Cell(s.note),
                             Tick(s.notFound), Tick(s.inHolding)});
    summaryGrid_->resizeColumnsToContents();
    payslips_->clear();
    Titles(*payslips_,
           {"Select",     "RPN~No.",    "EmpNo",     "WeekNo",    "Mth",         "PayDate",
            "First Name", "Last Name",  "PPSN",      "Empl_Id",   "LineItemID",  "Gross_Pay",
            "TaxCredit",  "Income~Tax", "TaxRefund", "TaxBasis",  "Taxable~Pay", "EE_RSI",
            "ER_RSI",     "Tot_RSI",    "PRSIClass", "InsWeeks",  "PRSA_EE",     "PRSA_ER",
            "Pension",    "ASC Amt",    "USCPaid",   "LPT_PAID",  "TC_ToDate",   "CumCutOff",
            "CtryCode",   "Addr1",      "DOB",       "StartDate", "FinishDate",  "Index",
            "Per.~No.",   "Works_No",   "Submission"});
    const auto& rows = repair_.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RepairRow& r = rows[i];
        auto* select = new QStandardItem;
        select->setCheckable(true);
        select->setEditable(false);
        select->setCheckState(r.selected ? Qt::Checked : Qt::Unchecked);
        // Maps this tick back to repair_.rows()[i] in the itemChanged handler.
        select->setData(static_cast<int>(i), Qt::UserRole);
        payslips_->appendRow({select,
                              Cell(r.rpnNum),
                              Cell(r.empNo),
                              Cell(r.weekNo),
                              Cell(MonthText(r.monthNo)),
                              Cell(r.payDate),
                              Cell(r.firstName),
                              Cell(r.lastName),
                              Cell(r.ppsn),
                              Cell(r.employmentId),
                              Cell(r.lineItemId),
                              Cell(r.grossPay),
                              Cell(r.taxCredit),
                              Cell(r.taxPaid),
                              Cell(r.taxRefund),
                              Cell(r.taxBasis),
                              Cell(r.txlPay),
                              Cell(r.eeRsi),
                              Cell(r.erRsi),
                              Cell(r.totRsi),
                              Cell(r.prsiClass),
                              Cell(r.insWeeks),
                              Cell(r.prsaEe),
                              Cell(r.prsaEr),
                              Cell(r.pension),
                              Cell(r.ascAmount),
                              Cell(r.uscPaid),
                              Cell(r.lptPaid),
                              Cell(r.creditsToDate),
                              Cell(r.cutOffToDate),
                              Cell(r.countryCode),
                              Cell(r.addr1),
                              Cell(r.dob),
                              Cell(r.startDate),
                              Cell(r.finishDate),
                              Cell(r.payNdx),
                              Cell(r.periodNo),
                              Cell(r.worksNo),
                              Cell(r.subId)});
    }
    // Counts and width are redone only after filling_ is cleared.
    payslipGrid_->resizeColumnsToContents();
    filling_ = false;
    showCounts();
    widenForShownList();
}

// Only the grid on the current tab is visible to the dialog, so the window widens for that list
// alone.
void TfrmSubmitRepair::widenForShownList() {
    for (QTableView* grid : {summaryGrid_, payslipGrid_})
        if (grid->isVisibleTo(this)) WidenForGrid(*this, *grid);
}

// Generate is enabled only while at least one payslip is selected.
void TfrmSubmitRepair::showCounts() {
    selected_->setText(QString::number(repair_.selectedCount()));
    missing_->setText(QString::number(repair_.missingCount()));
    generate_->setEnabled(repair_.selectedCount() > 0);
}

// The whole grid is rebuilt so that every tick matches repair_ again.
void TfrmSubmitRepair::btnSelAllClick() {
    repair_.selectAll();
    fill();
}

void TfrmSubmitRepair::btnUnSelAllClick() {
    repair_.unselectAll();
    fill();
}

// When nothing was generated and the submission ID is blank, focus moves to the ID box for the
// user to fill in; the grids are refilled either way.
void TfrmSubmitRepair::btnGenSubmissionsClick() {
    if (repair_.generate(subId_->currentText().toStdString()) == 0 &&
        subId_->currentText().trimmed().isEmpty())
        subId_->setFocus();
    fill();
}

void TfrmSubmitRepair::btnCancelClick() {
    // The dialog closes only when repair_.mayClose() agrees; otherwise it stays open.
    if (repair_.mayClose()) QDialog::reject();
}

// Escape and the window's close button come here, so they pass the same mayClose check as Close.
void TfrmSubmitRepair::reject() {
    btnCancelClick();
}

// The repair works on the company's payroll data and the current prompter; the result is true
// whatever the user did.
bool ShowSubmissionRepair(CompanySession& session, SubmissionRepair::RunCheck runCheck,
                          QWidget* parent) {
    SubmissionRepair repair(session.PayrollData(), CurrentPrompter(), std::move(runCheck));
    TfrmSubmitRepair form(repair, parent);
    form.exec();
    return true;
}

}  // namespace tv
