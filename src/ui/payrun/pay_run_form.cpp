/*
 * The time-sheet window of a pay run: an employee list on the left and, for the selected employee,
 * the period's sheets, the current sheet's pay lines, its details (net to gross, social welfare,
 * holiday advance, PRSI weeks), its totals and a preview of calculated pay. All data lives in the
 * TimeSheetController controller_. The two table models read its sheets and lines directly and
 * hold no copies, so refreshSheet resets them and then sets every button from the controller's
 * sheet bar and flags. Handlers are wrapped by cellsFirst so units still open in a pay-line cell
 * are written first, and controller calls run in runGuarded so a thrown std::exception becomes a
 * message. ShowTimeSheets builds the form, FormShow prepares it (week 53 choices, processed pay
 * box, first row) and only then runs it modally; done keeps the form open while a typed cell or
 * holiday advance is refused.
 */
#include "ui/payrun/pay_run_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "data/catalogue.h"
#include "data/table_names.h"
#include "payrun/run_period.h"
#include "platform/prompts.h"
#include "rules/pay_interval.h"
#include "ui/employees/employee_form.h"
#include "ui/kit/amount_box.h"
#include "ui/kit/box_leaving.h"
#include "ui/kit/checked_cell.h"
#include "ui/kit/client_dataset_model.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"
#include "ui/payrun/pay_item_form.h"
#include "ui/payrun/payrun_dialogs.h"
#include "ui/payrun/time_sheet_report_window.h"
#include "ui/payrun/timesheet_import_form.h"

namespace tv {

namespace {

// "Yes" for true and an empty text for false, so the flag columns of both grids show only the
// flags that are set.
QString Tick(bool b) {
    return b ? QStringLiteral("Yes") : QString();
}

// The boxes of the totals panel, two to a row, each named after the sheet
// field it shows.
struct TotalBox {
    // The sheet field shown; buildTotals names the value label "lbl" followed by this name.
    std::string_view field;
    const char* caption;
    // Reads the amount from a stored sheet; a plain function pointer, which the captureless
    // lambdas of the table below convert to.
    Money (*value)(const StoredSheet&);
};
// The order here is the order of the panel: buildTotals lays the boxes out in it and pushes their
// labels onto totals, and showTotals pairs totals[i] with kTotalBoxes[i], so an entry added here
// gets both a caption and a value. Social Welfare reads dbNonTax from the sheet itself rather than
// from its totals.
const TotalBox kTotalBoxes[] = {
    {fld::TAXABLE, "Taxable", [](const StoredSheet& s) { return s.totals.taxable; }},
    {fld::NONTAXABLE, "Non Taxable", [](const StoredSheet& s) { return s.totals.nonTaxable; }},
    {fld::PRSI_EXMPT, "PRSI Exempt", [](const StoredSheet& s) { return s.totals.prsiExmpt; }},
    {fld::NTPRSI_EXM, "Non Tax PRSI Exempt",
     [](const StoredSheet& s) { return s.totals.ntPrsiExm; }},
    {fld::USC_EXMPT, "USC Exempt", [](const StoredSheet& s) { return s.totals.uscExmpt; }},
    {fld::NTUSC_EXM, "Non Tax USC Exempt", [](const StoredSheet& s) { return s.totals.ntUscExm; }},
    {fld::LS_TAX, "Lump Sum Taxable", [](const StoredSheet& s) { return s.totals.lsTax; }},
    {fld::LS_NONTAX, "Lump Sum Non Taxable",
     [](const StoredSheet& s) { return s.totals.lsNonTax; }},
    {fld::BIK_AMT, "BIK", [](const StoredSheet& s) { return s.totals.bikAmt; }},
    {fld::MEDINSBIK, "Med Ins BIK", [](const StoredSheet& s) { return s.totals.medInsBik; }},
    {fld::SBR_AMT, "Shares", [](const StoredSheet& s) { return s.totals.sbrAmt; }},
    {fld::NonGrPay, "Non Gross Pay", [](const StoredSheet& s) { return s.totals.nonGrPay; }},
    {fld::DB_NONTAX, "Social Welfare", [](const StoredSheet& s) { return s.dbNonTax; }},
    {fld::GROSSPAY, "Total Gross Pay", [](const StoredSheet& s) { return s.totals.grossPay; }}};

// Turns a stored CSO code into the shorter name shown in the pay-lines grid's "CSO Type" column.
QString CsoName(const std::string& code) {
    static const std::pair<const char*, const char*> kNames[] = {{"R", "Regular"},
                                                                 {"O", "Overtime"},
                                                                 {"X", "Exclude"},
                                                                 {"B", "Regular Bonus"},
                                                                 {"S", "Regular Shift Allowance"},
                                                                 {"I", "Irregular Bonus"},
                                                                 {"A", "Irregular Shift Allowance"},
                                                                 {"D", "Redundancy"},
                                                                 {"C", "BIK Company Vehicle"},
                                                                 {"H", "BIK Health Insurance"},
                                                                 {"E", "BIK Staff Housing"},
                                                                 {"T", "BIK Other"}};
    // A linear search over the twelve codes; matching is exact, so a code in another case or with
    // spaces is not found.
    for (const auto& [c, n] : kNames)
        if (code == c) return n;
    // A code not in the table is shown as stored, an empty code as an empty cell.
    return Q(code);
}

// The run's lists: one whole row selected, compact rows.
constexpr GridStyle kRunGrid{
    .wholeRows = true, .oneRow = true, .plainTitles = true, .rowHeight = 22};

}  // namespace

// ---------------------------------------------------------------- models

int PeriodSheetsModel::rowCount(const QModelIndex& p) const {
    // A flat table: a valid parent has no children; otherwise one row per sheet the controller
    // holds for the shown employee.
    return p.isValid() ? 0 : static_cast<int>(c_.sheets().size());
}
int PeriodSheetsModel::columnCount(const QModelIndex& p) const {
    // Six columns, matching the six titles of headerData.
    return p.isValid() ? 0 : 6;
}
QVariant PeriodSheetsModel::data(const QModelIndex& i, int role) const {
    // Only display text is given; alignment and editing are left at the view's defaults, and the
    // grid is read only.
    if (!i.isValid() || role != Qt::DisplayRole) return {};
    // The row is used directly as an index into the controller's sheets; refresh resets the model
    // whenever the sheets may have changed, which keeps rowCount and this index in step.
    const StoredSheet& s = c_.sheets()[std::size_t(i.row())];
    switch (i.column()) {
        case 0:
            return Q(s.payNdx);
        case 1:
            return Tick(s.processed);
        case 2:
            return Tick(s.netToGross);
        case 3:
            return MoneyText(s.totals.grossPay);
        case 4:
            return MoneyText(s.totals.taxable);
        case 5:
            return MoneyText(s.totals.nonTaxable);
    }
    return {};
}
QVariant PeriodSheetsModel::headerData(int s, Qt::Orientation o, int role) const {
    static const char* const kTitles[] = {"Index",     "Proc",    "Net to Gross",
                                          "Gross Pay", "Taxable", "Non Taxable"};
    // Anything but the six horizontal display titles gets an empty variant, so the vertical header
    // shows the view's own row numbers.
    if (o != Qt::Horizontal || role != Qt::DisplayRole || s < 0 || s >= 6) return {};
    return QString(kTitles[s]);
}
void PeriodSheetsModel::refresh() {
    // The model keeps nothing of its own, so an empty reset is enough: the view drops its
    // selection and reads rowCount and data from the controller again.
    beginResetModel();
    endResetModel();
}

int PayLinesModel::rowCount(const QModelIndex& p) const {
    // One row per pay line of the current sheet, as the controller holds them.
    return p.isValid() ? 0 : static_cast<int>(c_.lines().size());
}
int PayLinesModel::columnCount(const QModelIndex& p) const {
    // Fourteen columns, matching the titles of headerData.
    return p.isValid() ? 0 : 14;
}
QVariant PayLinesModel::data(const QModelIndex& i, int role) const {
    if (!i.isValid()) return {};
    const PayLine& l = c_.lines()[std::size_t(i.row())];
    // Units, Total and Hours are right aligned; the alignment is answered before the role check
    // below, which would otherwise drop it.
    if (role == Qt::TextAlignmentRole && (i.column() == 1 || i.column() == 2 || i.column() == 11))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // EditRole is answered too, so the units cell's editor opens with the units text as shown, not
    // empty.
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    switch (i.column()) {
        case 0:
            return Q(l.desc);
        case 1:
            return MoneyText(l.units, MoneyStyle::Plain);
        case 2:
            return MoneyText(l.total);
        case 3:
            return Tick(l.taxable);
        case 4:
            return Tick(l.incLevEx);
        case 5:
            return Tick(l.prsiEx);
        case 6:
            return Tick(l.bik);
        case 7:
            return Tick(l.medIns);
        case 8:
            return Tick(l.phiBik);
        case 9:
            return Tick(l.sbrBik);
        case 10:
            return Tick(l.lumpSum);
        case 11:
            return MoneyText(l.hours, MoneyStyle::Plain);
        case 12:
            return CsoName(l.csoType);
        case 13:
            return Tick(l.exFmGP);
    }
    return {};
}
// Only the Units column is ever written, and only from an editor's commit.
bool PayLinesModel::setData(const QModelIndex& i, const QVariant& value, int role) {
    if (!i.isValid() || i.column() != 1 || role != Qt::EditRole) return false;
    // The cell's editor said why it refused what was typed before the grid
    // got here; anything else that cannot be taken is refused quietly.
    // The text is rounded once to the places UNITS keeps, as the cell's
    // check read it: the total and the sheet are worked out from the units
    // stored, never from more places than the line holds.
    const QString text = value.toString().trimmed();
    const NumberFieldSize field = NumberFieldOf(tbl::Gross, fld::UNITS);
    // An empty cell counts as zero units; text that cannot be read at the decimals UNITS keeps
    // gives no value and is refused on the next line.
    const auto units = text.isEmpty() ? std::optional<Money>(Money())
                                      : StoredNumberFromText(ToUtf8(text), field.decimals);
    const RunEmployee* employee = c_.currentEmployee();
    const StoredSheet* sheet = c_.currentSheet();
    // NumberFieldRefusal gives a non-empty reason when the units do not fit UNITS; together with a
    // missing employee or sheet this refuses without a message, the delegate having spoken
    // already.
    if (!units || !employee || !sheet || !NumberFieldRefusal("Units", *units, field).empty())
        return false;
    // The line is written, and the sheet shown again, once the grid has
    // closed the cell's editor: what the write may say (a file that cannot
    // be written) is never shown from inside the grid's commit.  The form
    // writes it before it closes or moves on (OpenCellsTaken); a sheet no
    // longer shown is never written for it.
    const auto row = std::size_t(i.row());
    // The employee number, sheet index, row and line description are captured so the deferred
    // write can tell whether the same line of the same sheet is still shown; if anything differs,
    // the units are dropped.
    AfterCellCommitted(this, [this, row, desc = c_.lines()[row].desc, units = *units,
                              empNo = employee->empNo, payNdx = sheet->payNdx] {
        const RunEmployee* e = c_.currentEmployee();
        const StoredSheet* s = c_.currentSheet();
        if (e && e->empNo == empNo && s && s->payNdx == payNdx && row < c_.lines().size() &&
            c_.lines()[row].desc == desc)
            c_.changeUnits(row, units);
        // changed is set by the form in buildPayLines; it runs whether or not the units were
        // written, so the grid is redrawn from the controller either way and never keeps a value
        // that was dropped.
        if (changed) changed();
    });
    // True tells the view the commit was taken, although the line is written only once the editor
    // has closed.
    return true;
}
Qt::ItemFlags PayLinesModel::flags(const QModelIndex& i) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The Units cell can be edited only while the controller has the sheet open for editing; every
    // other cell is only selectable.
    if (i.column() == 1 && c_.editing()) f |= Qt::ItemIsEditable;
    return f;
}
QVariant PayLinesModel::headerData(int s, Qt::Orientation o, int role) const {
    // Titles of two words take two lines: the fourteen columns sit beside
    // the employee list and show whole on a small screen.
    static const char* const kTitles[] = {"Description", "Units",         "Total",     "Taxable",
                                          "USC\nExmpt",  "PRSI\nExmpt",   "BIK",       "Med\nIns",
                                          "PHI\nBIK",    "Shares",        "Lump\nSum", "Hours",
                                          "CSO\nType",   "Exl frm\nGross"};
    // As in the sheets model, only the fourteen horizontal display titles are given.
    if (o != Qt::Horizontal || role != Qt::DisplayRole || s < 0 || s >= 14) return {};
    return QString(kTitles[s]);
}
void PayLinesModel::refresh() {
    // As with the sheets, an empty reset makes the view re-read the current sheet's lines from the
    // controller.
    beginResetModel();
    endResetModel();
}

// ---------------------------------------------------------------- the form

TfrmPayRun::TfrmPayRun(CompanySession& session, PayRunSpec run, QWidget* parent)
    : QDialog(parent),
      session_(session),
      controller_(session.PayrollData(), run, CurrentPrompter()) {
    // Controls are built first; the list model is made after loadEmployeeList because it wraps the
    // list the controller has just loaded.
    setObjectName("frmPayRun");
    setWindowTitle("Time Sheets");
    buildControls();
    controller_.loadEmployeeList();
    listModel_ = new ClientDataSetModel(controller_.list(), this);
    ShowClientDataSet(*grdEmployees, *listModel_);
    // The list is as wide as its columns whole ask, "Actual Pay" and
    // "RPN No." too, and follows them as previews change the amounts; the
    // sheet beside it takes the rest.
    KeepGridWhole(*grdEmployees);
    // Moving in the employee grid selects the same row in the controller and shows that employee.
    GuardedConnect(grdEmployees->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex& now) {
                       // A row already current is ignored, which stops the selectRow calls made by
                       // moveTo and ShowCurrentEmployee from reloading the employee a second time.
                       if (now.isValid() && now.row() != controller_.currentRow()) {
                           // Units just typed are written to the sheet they
                           // were typed on before another employee is shown.
                           if (!OpenCellsTaken(this)) {
                               // Refused units: the grid's selection is put back on the employee
                               // still shown, whose sheet keeps the open cell.
                               grdEmployees->selectRow(controller_.currentRow());
                               return;
                           }
                           controller_.selectRow(now.row());
                           ShowCurrentEmployee();
                       }
                   });
    // Shows whichever employee the controller has current after loading the list.
    ShowCurrentEmployee();
}

// The dialog's child objects are deleted only by the QDialog base destructor, which runs after the
// controller_ member has gone; the views are detached and the list model deleted here while the
// controller still exists.
TfrmPayRun::~TfrmPayRun() {
    // The views let go of their models, and the list's model of the
    // controller's list, before the controller goes.
    grdEmployees->setModel(nullptr);
    grdSheets->setModel(nullptr);
    grdPayLines->setModel(nullptr);
    delete listModel_;
    listModel_ = nullptr;
}

// Builds every area in the order of the window, then places them: the employee grid on the left,
// the sheet bar, the sheets and the sheet panel on the right.
void TfrmPayRun::buildControls() {
    const int interval = controller_.run().interval;
    QHBoxLayout* tools = buildToolBar();
    QHBoxLayout* runLine = buildRunLine();

    grdEmployees = new QTableView;
    // The employee and sheet lists are read only; the pay-lines grid below takes kRunGrid
    // unchanged so its Units cells can be edited.
    GridStyle readOnly = kRunGrid;
    readOnly.readOnly = true;
    SetUpGrid(*grdEmployees, "grdEmployees", readOnly);

    QHBoxLayout* sheetBar = buildSheetBar();

    grdSheets = new QTableView;
    SetUpGrid(*grdSheets, "grdSheets", readOnly);
    // The sheets list is kept to a few rows, as most employees have one or two sheets a period.
    grdSheets->setMaximumHeight(100);
    sheetsModel_ = new PeriodSheetsModel(controller_, this);
    grdSheets->setModel(sheetsModel_);
    grdSheets->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    QHBoxLayout* itemButtons = buildPayLines();
    buildSheetDetails(interval);
    QGroupBox* totalsBox = buildTotals();
    buildPreview();

    auto* details = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{grpNetToGross, grpSocialWelfare, pnlHols, grpPrsiWeeks})
        details->addWidget(w);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(totalsBox);
    bottom->addWidget(grpPreview);

    auto* sheetPanel = new QVBoxLayout;
    sheetPanel->addWidget(grdPayLines);
    sheetPanel->addLayout(itemButtons);
    sheetPanel->addWidget(lblPRSIEx);
    sheetPanel->addLayout(details);
    sheetPanel->addLayout(bottom);

    auto* right = new QVBoxLayout;
    right->addLayout(sheetBar);
    auto* periodPanel = new QHBoxLayout;
    periodPanel->addWidget(grdSheets, 1);
    // The processed-pay box is kept only in the layout; FormShow and refreshSheet find it with
    // findChild, and it shows only for employees with more than one payment in the period.
    auto* processedPay = new ProcessedPayBox;
    processedPay->setVisible(false);
    periodPanel->addWidget(processedPay);
    right->addLayout(periodPanel);
    right->addLayout(sheetPanel);
    auto* body = new QHBoxLayout;
    body->addWidget(grdEmployees);
    body->addLayout(right, 1);

    buildMenus();

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(tools);
    layout->addLayout(runLine);
    layout->addLayout(body);
    // Sizes the window for a preferred 1400 by 820, fitted to the screen it opens on.
    FitToScreen(*this, QSize(1400, 820));

    // Wiring comes last because it connects to widgets made by every builder above, and to the
    // menus.
    wireControls();
}

// The tool bar: moving through the list, importing, adding sheets, closing.
QHBoxLayout* TfrmPayRun::buildToolBar() {
    btnFirst = NamedButton("First", "btnFirst", nullptr, false);
    btnPrior = NamedButton("Previous", "btnPrior", nullptr, false);
    btnNext = NamedButton("Next", "btnNext", nullptr, false);
    btnLast = NamedButton("Last", "btnLast", nullptr, false);
    btnEmployeeDetails = NamedButton("Employee Details", "btnEmployeeDetails", nullptr, false);
    btnImport = NamedButton("Import Time Sheets", "btnImport", nullptr, false);
    // Importing needs its set-up done for this company; otherwise the button is disabled with a
    // tool tip saying where.
    btnImport->setEnabled(TimeSheetImportAvailable(session_.PayrollData()));
    // A disabled button says where its set-up is done.
    if (!btnImport->isEnabled()) btnImport->setToolTip(Q(kImportNeedsSetup));
    btnAutoPay = NamedButton("Auto Add Time Sheets", "btnAutoPay", nullptr, false);
    btnUSC_W53 = NamedButton("USC Week 53", "btnUSC_W53", nullptr, false);
    // The USC week 53 button is shown only when the controller says this run is week 53.
    btnUSC_W53->setVisible(controller_.week53Run());
    btnClose = NamedButton("Close", "btnClose", nullptr, false);
    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {btnFirst, btnPrior, btnNext, btnLast, btnEmployeeDetails, btnImport,
                           btnAutoPay, btnUSC_W53})
        tools->addWidget(b);
    tools->addStretch();
    tools->addWidget(btnClose);
    return tools;
}

// The run line: tax week, pay date, employee and interval.
QHBoxLayout* TfrmPayRun::buildRunLine() {
    const int interval = controller_.run().interval;
    lblTaxWeek = new QLabel("Tax week : " + QString::number(controller_.run().taxWeek));
    lblTaxWeek->setObjectName("lblTaxWeek");
    lblDate = new QLabel("Date " + Q(controller_.run().payDate.toDmy()));
    lblDate->setObjectName("lblDate");
    lblEmpNo = new QLabel;
    lblEmpNo->setObjectName("lblEmpNo");
    lblPayInt = new QLabel(Q(RunIntervalCaption(interval)));
    lblPayInt->setObjectName("lblPayInt");
    auto* runLine = new QHBoxLayout;
    // The four run labels share a sunken panel frame so they read as fields.
    for (QLabel* l : {lblTaxWeek, lblDate, lblEmpNo, lblPayInt}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        runLine->addWidget(l);
    }
    return runLine;
}

// The bar above the period's sheets: adding, editing and clearing a sheet.
QHBoxLayout* TfrmPayRun::buildSheetBar() {
    btnPrimary = NamedButton(" Add Time Sheet", "btnPrimary", nullptr, false);
    btnEditTimeSheet = NamedButton("Edit Time Sheet", "btnEditTimeSheet", nullptr, false);
    btnClear = NamedButton("Clear Time Sheet", "btnClear", nullptr, false);
    btnSuppPayment = NamedButton("Add Supplementary ", "btnSuppPayment", nullptr, false);
    lblProcessed = new QLabel("Processed?");
    lblIndex = new QLabel("Time Sheet Index");
    lblWarnFreq = new QLabel;
    lblWarnFreq->setObjectName("lblWarnFreq");
    // The frequency warning is shown in dark red, and only while it has text (refreshSheet).
    lblWarnFreq->setStyleSheet("color: #a00000;");
    // Made here with the sheet bar but placed in the sheet panel, under the pay-line buttons.
    lblPRSIEx = new QLabel;
    lblPRSIEx->setObjectName("lblPRSIEx");
    auto* sheetBar = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{btnPrimary, btnEditTimeSheet, btnClear,
                                                      btnSuppPayment, lblWarnFreq})
        sheetBar->addWidget(w);
    sheetBar->addStretch();
    sheetBar->addWidget(lblProcessed);
    sheetBar->addWidget(lblIndex);
    return sheetBar;
}

// The pay lines of the sheet and the buttons under them.
QHBoxLayout* TfrmPayRun::buildPayLines() {
    grdPayLines = new QTableView;
    SetUpGrid(*grdPayLines, "grdPayLines", kRunGrid);
    // AnyKeyPressed lets typing a digit on a Units cell start its editor at once; the model still
    // allows editing only in that column and only while editing.
    grdPayLines->setEditTriggers(QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    linesModel_ = new PayLinesModel(controller_, this);
    // Units written from their cell: the sheet is shown again and the
    // grid keeps the cell it was on.
    linesModel_->changed = [this] {
        // Resetting the model in refreshSheet clears the grid's current cell, so its row and
        // column are saved first and put back if that row still exists.
        const QModelIndex at = grdPayLines->currentIndex();
        const int row = at.row(), column = at.column();
        refreshSheet();
        if (at.isValid() && row < linesModel_->rowCount())
            grdPayLines->setCurrentIndex(linesModel_->index(row, column));
    };
    grdPayLines->setModel(linesModel_);
    // Units are read as their cell is left: what the line's UNITS cannot
    // hold, or what would make a total too large, a sheet's hours beyond
    // its period or its gross below zero, is said there once and the cell
    // keeps what was typed.
    auto* cells = new CheckedCellDelegate(grdPayLines);
    // The delegate checks the Units column before the commit reaches setData: the first function
    // validates, the second sets up each new editor.
    cells->checkColumn(
        1,
        [this](QLineEdit* editor, const QModelIndex& at) {
            const std::optional<Money> units = ReadAmountBox(editor);
            // Refused when the text is not an amount, or when the controller says the line cannot
            // take these units; a refused cell stays open with what was typed.
            return units && !controller_.unitsRefused(std::size_t(at.row()), *units);
        },
        [](QLineEdit* editor) {
            // Each editor takes the same width, decimals and message caption as UNITS, so the
            // delegate's check and setData read the text alike.
            LimitToNumberField(editor, "Units", NumberFieldOf(tbl::Gross, fld::UNITS));
        });
    grdPayLines->setItemDelegate(cells);
    // Each column as wide as its title and the texts of the sheet's lines.
    grdPayLines->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    btnAddPayItem = NamedButton("Add Pay Item", "btnAddPayItem", nullptr, false);
    btnEditPayItem = NamedButton("Edit Pay Item", "edtPayItem", nullptr, false);
    btnViewPayItem = NamedButton("View Pay Item", "edtViewPayItem", nullptr, false);
    btnDelPayItem = NamedButton("Delete Pay Item", "btnDelPayItem", nullptr, false);
    auto* itemButtons = new QHBoxLayout;
    for (QPushButton* b : {btnAddPayItem, btnEditPayItem, btnViewPayItem, btnDelPayItem})
        itemButtons->addWidget(b);
    itemButtons->addStretch();
    return itemButtons;
}

// The sheet details: net to gross, social welfare, holiday advance, PRSI weeks.
void TfrmPayRun::buildSheetDetails(int interval) {
    grpNetToGross = new QGroupBox(" Net Pay Entered ");
    cbNet2Gross = new QCheckBox("Calculate gross?");
    cbNet2Gross->setObjectName("cbNet2Gross");
    (new QVBoxLayout(grpNetToGross))->addWidget(cbNet2Gross);
    grpSocialWelfare = new QGroupBox(" Social Welfare Payments ");
    btnIllBenefit = NamedButton("Details...", "btnIllBenefit", nullptr, false);
    lblIllBenefit = new QLabel("0.00");
    lblIllBenefit->setObjectName("lblIllBenefit");
    auto* sw = new QHBoxLayout(grpSocialWelfare);
    sw->addWidget(btnIllBenefit);
    sw->addWidget(lblIllBenefit);
    pnlHols = new QGroupBox(" Holiday Advance");
    pnlHols->setObjectName("pnlHols");
    cbInclHols = new QCheckBox("Holiday pay included?");
    cbInclHols->setObjectName("cbInclHols");
    // The caption follows the run's interval: 0 weekly, 1 fortnightly, anything else monthly.
    lblHols = new QLabel(interval == 0   ? "Weeks Holidays"
                         : interval == 1 ? "Fortnights Holidays"
                                         : "Months Holidays");
    // A plain box: a spin box limited to the maximum dropped the second
    // digit typed ("20" kept as 2) without a word.  It takes the digits
    // HOLPERS holds; the maximum is checked as it is left.
    editNumHols = new QLineEdit("0");
    editNumHols->setObjectName("editNumHols");
    editNumHols->setAlignment(Qt::AlignRight);
    const NumberFieldSize holPers = NumberFieldOf(tbl::Weekly, fld::HOLPERS);
    // The box takes at most as many characters as HOLPERS is wide, and negative counts are refused
    // as it is left.
    editNumHols->setMaxLength(holPers.width);
    editNumHols->setMaximumWidth(60);
    LimitToNumberField(editNumHols, ToUtf8(lblHols->text()), holPers, BelowZero::Refused);
    auto* hols = new QGridLayout(pnlHols);
    hols->addWidget(cbInclHols, 0, 0, 1, 2);
    hols->addWidget(editNumHols, 1, 0);
    hols->addWidget(lblHols, 1, 1);
    grpPrsiWeeks = new QGroupBox(" PRSI Weeks ");
    grpPrsiWeeks->setObjectName("grpPrsiWeeks");
    btnModifyInsWeeks = NamedButton("Update...", "btnModifyInsWeeks", nullptr, false);
    lblInsWeeks = new QLabel("Ins Weeks");
    auto* prsi = new QHBoxLayout(grpPrsiWeeks);
    prsi->addWidget(btnModifyInsWeeks);
    prsi->addWidget(lblInsWeeks);
    // PRSI weeks are only given for runs other than weekly ones.
    grpPrsiWeeks->setVisible(interval != 0);
}

// The sheet's totals.
QGroupBox* TfrmPayRun::buildTotals() {
    auto* totalsBox = new QGroupBox;
    auto* tg = new QGridLayout(totalsBox);
    int n = 0;
    // n counts the boxes placed; box n sits in row n / 2, its caption in column (n % 2) * 2 and
    // its value beside it, so box 0 is at row 0 columns 0 and 1 and box 13 at row 6 columns 2 and
    // 3.
    for (const auto& [field, caption, read] : kTotalBoxes) {
        auto* value = new QLabel("0.00");
        value->setObjectName("lbl" + Q(field));
        value->setAlignment(Qt::AlignRight);
        value->setMinimumWidth(80);
        tg->addWidget(new QLabel(caption), n / 2, (n % 2) * 2);
        tg->addWidget(value, n / 2, (n % 2) * 2 + 1);
        // The value labels are kept in table order; showTotals relies on that order.
        totals.push_back(value);
        ++n;
    }
    btnRefreshTotals = NamedButton("Refresh Totals", "btnRefreshTotals", nullptr, false);
    // With fourteen boxes n ends at 14, so the button goes in row 8 (14 / 2 + 1), one row below
    // the last boxes, across the first two columns.
    tg->addWidget(btnRefreshTotals, n / 2 + 1, 0, 1, 2);
    return totalsBox;
}

// The preview of calculated pay.
void TfrmPayRun::buildPreview() {
    grpPreview = new QGroupBox(" Preview of Calculated Pay ");
    grpPreview->setObjectName("grpPreview");
    lblNetPay = new QLabel("0.00");
    lblNetPay->setObjectName("lblNetPay");
    lblActPay = new QLabel("0.00");
    lblActPay->setObjectName("lblActPay");
    lblPreviewNote = new QLabel(Q(kPreviewNote));
    lblPreviewNote->setWordWrap(true);
    btnCalcNet = NamedButton("Re-calculate", "btnCalcNet", nullptr, false);
    auto* pv = new QGridLayout(grpPreview);
    pv->addWidget(new QLabel("Nett Pay"), 0, 0);
    pv->addWidget(lblNetPay, 0, 1);
    pv->addWidget(new QLabel("Actual Pay"), 1, 0);
    pv->addWidget(lblActPay, 1, 1);
    // The Re-calculate button spans both amount rows, to the right of them.
    pv->addWidget(btnCalcNet, 0, 2, 2, 1);
    pv->addWidget(lblPreviewNote, 2, 0, 1, 3);
}

// The menus: Record, Print, Select.
void TfrmPayRun::buildMenus() {
    menuBar = new QMenuBar(this);
    QMenu* record = menuBar->addMenu("&Record");
    // The Record menu repeats the tool bar with shortcuts; each action goes through cellsFirst, so
    // it does nothing while a typed cell is refused.
    record->addAction("First", QKeySequence(Qt::CTRL | Qt::Key_F), this,
                      cellsFirst([this] { moveTo(0); }));
    record->addAction("Previous", QKeySequence(Qt::CTRL | Qt::Key_P), this,
                      cellsFirst([this] { moveTo(controller_.currentRow() - 1); }));
    record->addAction("Next", QKeySequence(Qt::CTRL | Qt::Key_N), this,
                      cellsFirst([this] { moveTo(controller_.currentRow() + 1); }));
    record->addAction("Last", QKeySequence(Qt::CTRL | Qt::Key_L), this,
                      cellsFirst([this] { moveTo(controller_.list().rowCount() - 1); }));
    record->addAction("Details", QKeySequence(Qt::CTRL | Qt::Key_D), this,
                      cellsFirst([this] { btnEmployeeDetailsClick(); }));
    record->addSeparator();
    // The sheet actions are kept so refreshSheet can enable them alongside the matching buttons.
    mnuAddPrimary = record->addAction("Add Primary Time Sheet", this,
                                      cellsFirst([this] { btnPrimaryClick(); }));
    mnuAddSupplementary = record->addAction("Add Supplementary Time Sheet", this,
                                            cellsFirst([this] { btnSuppPaymentClick(); }));
    mnuEditCurrent = record->addAction("Edit Current Time Sheet", this,
                                       cellsFirst([this] { btnEditTimeSheetClick(); }));
    mnuClrPayments = record->addAction("Clear Time Sheet...", this,
                                       cellsFirst([this] { mnuClrPaymentsClick(); }));
    mnuClearAll = record->addAction("Clear All Time Sheets...", this,
                                    cellsFirst([this] { mnuClearAllClick(); }));
    QAction* print = menuBar->addAction("&Print");
    print->setObjectName("mnuPrint");
    // The report is for this run's tax week and the first letter of the run's interval letter.
    GuardedConnect(print, &QAction::triggered, this, cellsFirst([this] {
                       const PayRunSpec& run = controller_.run();
                       ShowTimeSheetReport(session_.PayrollData(), run.taxWeek,
                                           IntervalLetter(run.interval).at(0), this);
                   }));
    QMenu* select = menuBar->addMenu("&Select");
    // Switches the list between ceased and current employees; the form is shown again outside
    // runGuarded, so it is redrawn even when the switch throws.
    mnuCeased = select->addAction("Ceased", this, cellsFirst([this] {
                                      runGuarded([this] { controller_.setCeasedRun(true); });
                                      ShowCurrentEmployee();
                                  }));
    mnuCurrent = select->addAction("Current", this, cellsFirst([this] {
                                       runGuarded([this] { controller_.setCeasedRun(false); });
                                       ShowCurrentEmployee();
                                   }));
}

// The buttons, boxes and grids to their handlers.
void TfrmPayRun::wireControls() {
    // Move buttons pass a row to moveTo, which ignores one outside the list: Previous on the first
    // row and Next on the last do nothing.
    GuardedConnect(btnFirst, &QPushButton::clicked, this, cellsFirst([this] { moveTo(0); }));
    GuardedConnect(btnPrior, &QPushButton::clicked, this,
                   cellsFirst([this] { moveTo(controller_.currentRow() - 1); }));
    GuardedConnect(btnNext, &QPushButton::clicked, this,
                   cellsFirst([this] { moveTo(controller_.currentRow() + 1); }));
    GuardedConnect(btnLast, &QPushButton::clicked, this,
                   cellsFirst([this] { moveTo(controller_.list().rowCount() - 1); }));
    GuardedConnect(btnEmployeeDetails, &QPushButton::clicked, this,
                   cellsFirst([this] { btnEmployeeDetailsClick(); }));
    GuardedConnect(btnAutoPay, &QPushButton::clicked, this,
                   cellsFirst([this] { btnAutoPayClick(); }));
    GuardedConnect(btnImport, &QPushButton::clicked, this,
                   cellsFirst([this] { ImportTimeSheetsIntoForm(*this, session_.PayrollData()); }));
    GuardedConnect(btnUSC_W53, &QPushButton::clicked, this,
                   cellsFirst([this] { btnUSC_W53Click(); }));
    // Close goes through accept and so through done, which writes open cells and the holiday
    // advance or stays.
    GuardedConnect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    GuardedConnect(btnPrimary, &QPushButton::clicked, this,
                   cellsFirst([this] { btnPrimaryClick(); }));
    GuardedConnect(btnSuppPayment, &QPushButton::clicked, this,
                   cellsFirst([this] { btnSuppPaymentClick(); }));
    GuardedConnect(btnEditTimeSheet, &QPushButton::clicked, this,
                   cellsFirst([this] { btnEditTimeSheetClick(); }));
    GuardedConnect(btnClear, &QPushButton::clicked, this,
                   cellsFirst([this] { mnuClrPaymentsClick(); }));
    GuardedConnect(btnAddPayItem, &QPushButton::clicked, this,
                   cellsFirst([this] { btnAddPayItemClick(); }));
    GuardedConnect(btnEditPayItem, &QPushButton::clicked, this,
                   cellsFirst([this] { edtPayItemClick(); }));
    GuardedConnect(btnViewPayItem, &QPushButton::clicked, this,
                   cellsFirst([this] { edtViewPayItemClick(); }));
    GuardedConnect(btnDelPayItem, &QPushButton::clicked, this,
                   cellsFirst([this] { btnDelPayItemClick(); }));
    GuardedConnect(cbNet2Gross, &QCheckBox::clicked, this,
                   cellsFirst([this] { cbNet2GrossClick(); }));
    GuardedConnect(btnCalcNet, &QPushButton::clicked, this,
                   cellsFirst([this] { btnCalcNetClick(); }));
    GuardedConnect(btnRefreshTotals, &QPushButton::clicked, this,
                   cellsFirst([this] { btnRefreshTotalsClick(); }));
    GuardedConnect(cbInclHols, &QCheckBox::clicked, this,
                   cellsFirst([this] { cbInclHolsClick(); }));
    // The holiday box is read as it is left; a false result keeps the focus there.
    ConnectBoxLeft(editNumHols, this, [this] { return editNumHolsExit(); });
    GuardedConnect(btnIllBenefit, &QPushButton::clicked, this,
                   cellsFirst([this] { btnIllBenefitClick(); }));
    GuardedConnect(btnModifyInsWeeks, &QPushButton::clicked, this,
                   cellsFirst([this] { btnModifyInsWeeksClick(); }));
    // All three grids go through eventFilter for Enter.
    for (QTableView* grid : {grdEmployees, grdSheets, grdPayLines}) grid->installEventFilter(this);
    // A click on another sheet first writes units still being typed on the one shown; refused
    // units keep the sheet shown.
    GuardedConnect(grdSheets, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (!OpenCellsTaken(this)) return;
        controller_.selectSheet(i.row());
        refreshSheet();
    });
}

// Wraps a handler so it runs only once units open in a cell have been written; when they are
// refused the action is skipped and the cell stays open.
std::function<void()> TfrmPayRun::cellsFirst(std::function<void()> fn) {
    return [this, fn = std::move(fn)] {
        if (OpenCellsTaken(this)) fn();
    };
}

bool TfrmPayRun::eventFilter(QObject* watched, QEvent* event) {
    // Enter in a grid moves to the next column, and from the last back to
    // the first.
    auto* grid = qobject_cast<QTableView*>(watched);
    if (grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex at = grid->currentIndex();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && at.isValid() && grid->model()) {
            const int row = at.row();
            // Enter steps one column right and wraps to the first: on the fourteen-column pay
            // lines, column 13 goes to (13 + 1) % 14 = 0 in the same row.
            const int next = (at.column() + 1) % grid->model()->columnCount();
            const auto move = [grid, row, next] {
                // The model and row are checked again when the move runs, because a queued move
                // may meet a grid whose model has since been reset to fewer rows.
                if (QAbstractItemModel* model = grid->model(); model && row < model->rowCount())
                    grid->setCurrentIndex(model->index(row, next));
            };
            // Return in a cell's editor: the view commits and closes the
            // editor with a call it queued as the key reached it.  Moving
            // now would close the editor first, and that commit would meet
            // an editor no longer the view's; the move waits for it.
            QWidget* focus = QApplication::focusWidget();
            if (focus && grid->viewport()->isAncestorOf(focus))
                QMetaObject::invokeMethod(grid, move, Qt::QueuedConnection);
            else
                move();
            // The key is consumed so the grid does not also act on Enter.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A std::exception from the call is shown as an error titled "Time Sheets" and the form carries
// on; other exceptions are not caught here.
void TfrmPayRun::runGuarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        CurrentPrompter().error(e.what(), "Time Sheets");
    }
}

// Run once before the form is shown; false for a run with no tax week, so the form is never shown
// for it.
bool TfrmPayRun::FormShow() {
    if (controller_.run().taxWeek == 0) return false;
    if (controller_.week53Run()) {
        CurrentPrompter().information(
            "PAYE and PRSI are applied on a week-one basis for week 53.\r\n\r\nUSC is treated "
            "differently.\r\nAdditional USC cut-off points for week 53 do not apply where an "
            "employees normal pay date has changed during this year or the previous "
            "year.\r\n\r\nWhen this is the case the rules for 2012-2014 apply and no additonal "
            "cut-offs are given.\r\n\r\nPlease select employees who should have additional "
            "cut-offs applied.");
        // In a week 53 run the employees for the extra USC cut-offs are chosen before the first
        // employee is shown.
        btnUSC_W53Click();
    }
    // The processed-pay box is loaded once for the run's week and the employees listed.
    if (auto* box = findChild<ProcessedPayBox*>())
        box->load(session_.PayrollData(), controller_.run().taxWeek, ListedEmployees(controller_));
    // Opens on the first employee; with an empty list moveTo does nothing.
    moveTo(0);
    return true;
}

void TfrmPayRun::moveTo(int row) {
    // Out of range rows are ignored, as is every move while a typed holiday advance is refused.
    if (row < 0 || row >= controller_.list().rowCount()) return;
    if (!holidayAdvanceTaken()) return;
    grdEmployees->selectRow(row);
    // Selecting the grid row may already have moved the controller through the currentRowChanged
    // handler; it is moved here only when it has not.
    if (controller_.currentRow() != row) controller_.selectRow(row);
    ShowCurrentEmployee();
}

// Shows the run line and auto-add state for the controller's current employee, then its sheet;
// safe with no employee, the labels are then cleared.
void TfrmPayRun::ShowCurrentEmployee() {
    const RunEmployee* e = controller_.currentEmployee();
    lblEmpNo->setText(e ? "Emp No: " + QString::number(e->empNo) : QString());
    lblPRSIEx->setText(e && e->extPrsi ? "PRSI Exempt: " + Q(e->prsiExRs) : QString());
    if (controller_.currentRow() >= 0 &&
        grdEmployees->currentIndex().row() != controller_.currentRow())
        grdEmployees->selectRow(controller_.currentRow());
    // An empty refusal means auto-add is allowed; otherwise the reason is the button's tool tip
    // and status tip. Auto-add is also off in a ceased run.
    const QString why = Q(controller_.autoAddRefusal());
    btnAutoPay->setEnabled(!controller_.ceasedRun() && why.isEmpty());
    btnAutoPay->setToolTip(why);
    btnAutoPay->setStatusTip(why);
    refreshSheet();
}

// Redraws everything of the current sheet from the controller; every handler that changes the
// sheet ends here.
void TfrmPayRun::refreshSheet() {
    sheetsModel_->refresh();
    linesModel_->refresh();
    const StoredSheet* s = controller_.currentSheet();
    const TimeSheetController::SheetBar bar = controller_.sheetBar();
    const ListFlags flags = controller_.currentFlags();
    const bool editing = controller_.editing();
    lblWarnFreq->setText(Q(bar.warning));
    lblWarnFreq->setVisible(!bar.warning.empty());
    btnPrimary->setEnabled(bar.addPrimary);
    btnPrimary->setVisible(bar.addPrimary);
    btnSuppPayment->setEnabled(bar.addSupplementary);
    btnSuppPayment->setVisible(bar.addSupplementary);
    btnEditTimeSheet->setEnabled(bar.edit);
    // Edit and Clear are hidden whenever the sheet bar carries a warning, while the Add buttons
    // follow their own flags in both visibility and enabling.
    btnEditTimeSheet->setVisible(bar.warning.empty());
    btnClear->setEnabled(bar.clear);
    btnClear->setVisible(bar.warning.empty());
    mnuAddPrimary->setEnabled(bar.addPrimary);
    mnuAddSupplementary->setEnabled(bar.addSupplementary);
    mnuEditCurrent->setEnabled(bar.edit);
    mnuClrPayments->setEnabled(bar.clear);
    // The sheets list and processed-pay box only appear for employees flagged for more than one
    // payment in the period.
    grdSheets->setVisible(flags.multiPayments);
    if (auto* box = findChild<ProcessedPayBox*>()) {
        box->setVisible(flags.multiPayments);
        const RunEmployee* shown = controller_.currentEmployee();
        // Employee number 0 is passed when there is no current employee.
        box->showEmployee(shown ? shown->empNo : 0);
    }
    lblIndex->setText(s ? "Time Sheet Index " + Q(s->payNdx) : QString());
    lblIndex->setVisible(s != nullptr);
    lblProcessed->setText(s && s->processed ? "Processed? Yes" : "Processed? No");
    const bool hasLine = !controller_.lines().empty();
    btnAddPayItem->setEnabled(editing);
    // Editing and deleting need an open sheet with at least one line; viewing needs only a line.
    btnEditPayItem->setEnabled(editing && hasLine);
    btnDelPayItem->setEnabled(editing && hasLine);
    btnViewPayItem->setEnabled(hasLine);
    btnRefreshTotals->setEnabled(editing);
    btnCalcNet->setEnabled(editing);
    // A processed sheet has no preview to recalculate, so its button and the preview note are
    // hidden and the box is titled as calculated pay.
    btnCalcNet->setVisible(!(s && s->processed));
    btnIllBenefit->setEnabled(editing);
    grpNetToGross->setEnabled(editing);
    cbNet2Gross->setChecked(s && s->netToGross);
    pnlHols->setEnabled(controller_.holidayAdvanceAvailable());
    cbInclHols->setChecked(s && s->inclHols);
    editNumHols->setText(QString::number(s ? s->holPers : 0));
    // The number of holiday periods can be typed only when holiday pay is included on a sheet and
    // the advance is available.
    editNumHols->setEnabled(s && s->inclHols && controller_.holidayAdvanceAvailable());
    grpPrsiWeeks->setEnabled(editing);
    lblInsWeeks->setText("Ins Weeks " + QString::number(s ? s->spInsWks : 0));
    lblIllBenefit->setText(MoneyText(s ? s->dbNonTax : Money()));
    grpPreview->setTitle(s && s->processed ? " Calculated Pay " : " Preview of Calculated Pay ");
    lblPreviewNote->setVisible(!(s && s->processed));
    showTotals();
}

// Shows the totals, net and actual pay of the current sheet, or of a default-constructed sheet
// when there is none.
void TfrmPayRun::showTotals() {
    const StoredSheet* s = controller_.currentSheet();
    const StoredSheet blank;
    const StoredSheet& sh = s ? *s : blank;
    // totals and kTotalBoxes have the same length and order by construction in buildTotals.
    for (std::size_t i = 0; i < totals.size(); ++i)
        totals[i]->setText(MoneyText(kTotalBoxes[i].value(sh)));
    lblNetPay->setText(MoneyText(sh.cNetPay));
    lblActPay->setText(MoneyText(sh.cActPay));
}

// A primary sheet that the controller adds opens the pay-item dialog at once; when it refuses,
// nothing else happens.
void TfrmPayRun::btnPrimaryClick() {
    runGuarded([this] {
        if (!controller_.addPrimarySheet()) return;
        refreshSheet();
        btnAddPayItemClick();
    });
}

void TfrmPayRun::btnSuppPaymentClick() {
    runGuarded([this] {
        if (!controller_.addSupplementarySheet()) return;
        pnlHols->setEnabled(false);
        refreshSheet();
        btnAddPayItemClick();
    });
}

// The sheet is redrawn outside runGuarded, so the form shows the controller's state even after a
// failed edit.
void TfrmPayRun::btnEditTimeSheetClick() {
    runGuarded([this] { controller_.editSheet(); });
    refreshSheet();
}

void TfrmPayRun::mnuClrPaymentsClick() {
    runGuarded([this] { controller_.clearSheet(); });
    refreshSheet();
}

void TfrmPayRun::mnuClearAllClick() {
    runGuarded([this] { controller_.clearAllSheets(); });
    ShowCurrentEmployee();
}

// Opens the pay-item dialog in Add mode on the current sheet; each saved line is posted and the
// form behind redrawn before the dialog asks for another.
void TfrmPayRun::btnAddPayItemClick() {
    runGuarded([this] {
        if (!controller_.payNdxIsSound()) {
            // A sheet whose pay index is unsound closes the whole form.
            reject();
            return;
        }
        ShowTimeSheetPayItem(
            controller_.payItem(PayItemMode::Add),
            [this](const PayLine& l) {
                const bool ok = controller_.savePayLine(l);
                refreshSheet();
                return ok;
            },
            this);
        // A sheet added in memory that got no line is not kept.
        controller_.discardUnsavedSheet();
        // When the discarded sheet leaves no current sheet, the current row is selected again in
        // the controller.
        if (!controller_.currentSheet()) controller_.selectRow(controller_.currentRow());
    });
    refreshSheet();
}

void TfrmPayRun::edtPayItemClick() {
    // The current pay line, or the first when the grid has no current cell.
    const int row = grdPayLines->currentIndex().isValid() ? grdPayLines->currentIndex().row() : 0;
    runGuarded([this, row] {
        ShowTimeSheetPayItem(
            controller_.payItem(PayItemMode::Edit, std::size_t(row)),
            [this, row](const PayLine& l) { return controller_.savePayLine(l, std::size_t(row)); },
            this);
    });
    refreshSheet();
    // The model reset in refreshSheet loses the selection, so the edited row is selected again.
    grdPayLines->selectRow(row);
}

void TfrmPayRun::edtViewPayItemClick() {
    const int row = grdPayLines->currentIndex().isValid() ? grdPayLines->currentIndex().row() : 0;
    runGuarded([this, row] {
        ShowTimeSheetPayItem(
            controller_.payItem(PayItemMode::View, std::size_t(row)),
            [](const PayLine&) { return false; }, this);
    });
}

void TfrmPayRun::btnDelPayItemClick() {
    const int row = grdPayLines->currentIndex().isValid() ? grdPayLines->currentIndex().row() : 0;
    runGuarded([this, row] { controller_.deletePayLine(std::size_t(row)); });
    refreshSheet();
}

void TfrmPayRun::btnAutoPayClick() {
    // The wait cursor is always restored, since runGuarded catches what the auto-add throws.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    runGuarded([this] { controller_.autoAddTimeSheets(); });
    QApplication::restoreOverrideCursor();
    ShowCurrentEmployee();
}

void TfrmPayRun::cbNet2GrossClick() {
    runGuarded([this] { controller_.setNetToGross(cbNet2Gross->isChecked()); });
    refreshSheet();
}

void TfrmPayRun::btnCalcNetClick() {
    runGuarded([this] { controller_.recalculate(); });
    refreshSheet();
}

void TfrmPayRun::btnRefreshTotalsClick() {
    runGuarded([this] { controller_.refreshTotals(); });
    refreshSheet();
}

// Ticking passes the sheet's stored number of periods, not the box's text, which is taken
// separately as the box is left.
void TfrmPayRun::cbInclHolsClick() {
    const StoredSheet* s = controller_.currentSheet();
    const int periods = s ? s->holPers : 0;
    runGuarded(
        [this, periods] { controller_.setHolidayAdvance(cbInclHols->isChecked(), periods); });
    refreshSheet();
}

// Takes the number of holiday periods typed; true when there is nothing to take or it was taken,
// false keeps the focus in the box.
bool TfrmPayRun::editNumHolsExit() {
    if (!controller_.holidayAdvanceAvailable()) return true;
    const std::optional<int> typed = ReadCountBox(editNumHols);
    // ReadCountBox gives no value, after its message, when the text is not a count.
    if (!typed) return false;
    const StoredSheet* s = controller_.currentSheet();
    if (s && s->holPers == *typed) {
        // A count equal to the stored one is shown in its plain form (for example "05" as "5")
        // without writing the sheet.
        editNumHols->setText(QString::number(*typed));
        return true;
    }
    // Above the maximum the sheet keeps the maximum, said once; the box
    // shows it and keeps the focus.
    bool taken = false;
    runGuarded([&] { taken = controller_.setHolidayAdvance(cbInclHols->isChecked(), *typed); });
    refreshSheet();
    return taken;
}

// Called before leaving the employee or closing: true when the box shows what the sheet holds or
// the typed count was taken.
bool TfrmPayRun::holidayAdvanceTaken() {
    if (!editNumHols->isEnabled()) return true;
    const StoredSheet* s = controller_.currentSheet();
    // Text equal to the stored count, or a disabled box, leaves nothing to take.
    if (editNumHols->text() == QString::number(s ? s->holPers : 0)) return true;
    // Refused as it was left by the same key or click: said already.
    if (BoxRefusedJustNow() == editNumHols) return false;
    if (editNumHolsExit()) return true;
    // The box keeps the focus with its text selected, ready to be typed over.
    editNumHols->setFocus();
    editNumHols->selectAll();
    return false;
}

// Every way of closing ends here, accept from Close included.
void TfrmPayRun::done(int result) {
    // Close, the window's close button and Esc: units still being typed in
    // a cell are written, and a holiday advance typed is taken, or either
    // is refused with the form staying.
    if (!OpenCellsTaken(this) || !holidayAdvanceTaken()) return;
    QDialog::done(result);
}

// Opens the social welfare dialog on copies of the sheet's amount and flags; the sheet is changed
// only when the dialog returns true.
void TfrmPayRun::btnIllBenefitClick() {
    const StoredSheet* s = controller_.currentSheet();
    if (!s) return;
    Money amount = s->dbNonTax;
    bool keep = s->eekpschq, mater = s->dbMater;
    // The dialog is read only unless the employee may be updated and the sheet is open for
    // editing.
    const bool allowed = controller_.currentFlags().okToUpdate && controller_.editing();
    runGuarded([&] {
        // What the sheet cannot take is refused in the dialog, which stays
        // open with the amount typed.
        if (ShowSocialWelfarePayment(amount, keep, allowed, mater, this, [this](Money a) {
                return controller_.socialWelfareRefusal(a);
            }))
            controller_.setSocialWelfare(amount, keep, mater);
    });
    refreshSheet();
}

void TfrmPayRun::btnModifyInsWeeksClick() {
    // The dialog edits this copy of the weeks; they are written only when it is confirmed.
    int weeks = controller_.insurableWeeksForDialog();
    runGuarded([&] {
        if (ShowModifyInsWeeks(weeks, controller_.intervalLetter(), this))
            controller_.setInsurableWeeks(weeks);
    });
    refreshSheet();
}

// The dialog edits the choices in place; they are applied only when it is confirmed.
void TfrmPayRun::btnUSC_W53Click() {
    std::vector<UscWeek53Choice> choices = controller_.uscWeek53Choices();
    runGuarded([&] {
        if (ShowUscWeek53Choice(choices, this)) controller_.applyUscWeek53Choices(choices);
    });
}

void TfrmPayRun::btnEmployeeDetailsClick() {
    const RunEmployee* e = controller_.currentEmployee();
    if (!e) return;
    // The row is remembered because reloading the list may change its length and current row.
    const int row = controller_.currentRow();
    ShowEmployee(session_, e->empNo, this, rpnLookup_, printPayslips_);
    // The automatic-sheet settings may have changed.
    runGuarded([this] { controller_.loadEmployeeList(); });
    // Returns to the same row, clamped to the last: row 5 of a list now 5 long goes to row 4; an
    // empty list gives -1, which moveTo ignores.
    moveTo(std::min(row, controller_.list().rowCount() - 1));
}

void ShowTimeSheets(CompanySession& session, PayRunSpec run, QWidget* parent,
                    EmployeeRpnLookup rpnLookup, EmployeePayslipsCommand printPayslips) {
    // A run with no tax week shows nothing.
    if (run.taxWeek == 0) return;
    TfrmPayRun form(session, run, parent);
    form.setRpnLookup(std::move(rpnLookup));
    form.setPrintPayslips(std::move(printPayslips));
    // FormShow runs before the modal loop, so the week 53 choice and the first employee are ready
    // when the window appears.
    if (!form.FormShow()) return;
    RunModal(form);
}

}  // namespace tv
