/*
 * Builds the selection dialogs that come before the statement and summary reports. TfrmP60s is a
 * grid of ticked employees whose ticked numbers go to a display callback, and
 * TfrmPeriodSummarySelect picks a month or a quarter and hands a SummaryPeriod to its callback.
 * Both stay open after Display, so the user can run another report. TSelDateRng only validates a
 * From and To date; its caller reads the dates once it returns Accepted. Warnings go through the
 * Prompter reference each dialog keeps, so the prompter must outlive the dialog. Every month list
 * comes from MonthNames, so combo index i always means month i + 1.
 */
#include "ui/output/statement_forms.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "output/reports/ytd_summary.h"
#include "platform/prompts.h"
#include "rules/reference_lists.h"
#include "ui/kit/clock_dates.h"
#include "ui/kit/date_box.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"

namespace tv {

namespace {

// Fills the list in month order, so list index 0 is month 1; every combo box below converts with
// plus or minus one.
QStringList MonthNames() {
    QStringList names;
    for (int m = 1; m <= 12; ++m) names << QString::fromUtf8(MonthName(m));
    return names;
}

}  // namespace

TfrmP60s::TfrmP60s(const std::vector<StatementChoice>& employees,
                   std::function<void(const std::vector<int>&)> display, QWidget* parent)
    : QDialog(parent), display_(std::move(display)) {
    setObjectName(QStringLiteral("frmP60s"));
    setWindowTitle(QStringLiteral("Print Employee Statements"));
    // One row per employee and six columns; the grid has no parent yet and becomes the dialog's
    // child when the layout below takes it.
    grdEmployees = new QTableWidget(static_cast<int>(employees.size()), 6);
    grdEmployees->setObjectName(QStringLiteral("grdEmployees"));
    grdEmployees->setHorizontalHeaderLabels(
        {QStringLiteral("Print"), QStringLiteral("First Name"), QStringLiteral("Last Name"),
         QStringLiteral("PPS No."), QStringLiteral("Tax Basis"), QStringLiteral("Emp. No")});
    // Minimum widths in average characters, in the same order as the column titles.
    const int chars[] = {5, 15, 15, 12, 15, 5};
    const int charWidth = grdEmployees->fontMetrics().averageCharWidth();

    grdEmployees->verticalHeader()->hide();
    for (int r = 0; r < static_cast<int>(employees.size()); ++r) {
        const StatementChoice& e = employees[static_cast<std::size_t>(r)];
        // Column 0 holds a user-checkable tick that starts checked, so every employee is selected
        // when the dialog opens.
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        tick->setCheckState(Qt::Checked);
        grdEmployees->setItem(r, 0, tick);
        grdEmployees->setItem(r, 1, ReadOnlyTextItem(e.firstName));
        grdEmployees->setItem(r, 2, ReadOnlySurnameItem(e.lastName, e.firstName, e.empNo));
        grdEmployees->setItem(r, 3, ReadOnlyTextItem(e.ppsn));
        grdEmployees->setItem(r, 4, ReadOnlyTextItem(e.taxBasis));
        // The number is also kept under Qt::UserRole, which is where TickedEmpNos reads it, so the
        // display text never has to be parsed.
        auto* number = ReadOnlyItem({});
        number->setData(Qt::DisplayRole, e.empNo);  // sorts as a number
        number->setData(Qt::UserRole, e.empNo);
        grdEmployees->setItem(r, 5, number);
    }
    // The list opens by last name, in the one order of surnames; a click on
    // a column title orders it by that column, and that title is drawn
    // bold.  The statements come out
    // in employee-number order whatever the list's order.
    QHeaderView* header = grdEmployees->horizontalHeader();
    header->setHighlightSections(false);  // bold is the sort column's alone
    // Connected before the indicator is set, so the bold title follows every later click on a
    // column title.
    GuardedConnect(header, &QHeaderView::sortIndicatorChanged, this,
                   [this](int column, Qt::SortOrder) { boldSortTitle(column); });
    header->setSortIndicator(2, Qt::AscendingOrder);
    // Enabling sorting sorts the rows at once by the indicator set above, which is the last-name
    // column in ascending order.
    grdEmployees->setSortingEnabled(true);
    // Sets the bold title directly as well, so the starting column is bold even if setting the
    // indicator sent no signal.
    boldSortTitle(2);
    // Only a grid with rows has a first cell to select.
    if (grdEmployees->rowCount() > 0) grdEmployees->setCurrentCell(0, 0);
    // At least the width in characters, never narrower than the title.
    grdEmployees->resizeColumnsToContents();
    // Example: a column with a minimum of 5 characters and an average width of 7 px gets (5 + 2) *
    // 7 = 49 px, unless its contents already need more.
    for (int c = 0; c < 6; ++c)
        grdEmployees->setColumnWidth(
            c, std::max(grdEmployees->columnWidth(c), (chars[c] + 2) * charWidth));
    btnSelectAll = NamedButton("Select All", "btnSelectAll");
    btnUnselectAll = NamedButton("Unselect All", "btnUnselectAll");
    btnDisplay = NamedButton("&Display", "btnDisplay");
    btnClose = NamedButton("Cancel", "btnClose");
    GuardedConnect(btnSelectAll, &QPushButton::clicked, this, [this] { setAllTicked(true); });
    GuardedConnect(btnUnselectAll, &QPushButton::clicked, this, [this] { setAllTicked(false); });
    GuardedConnect(btnDisplay, &QPushButton::clicked, this, [this] { displayClick(); });
    GuardedConnect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnSelectAll, btnUnselectAll}) buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton* b : {btnDisplay, btnClose}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdEmployees);
    layout->addLayout(buttons);
    // The dialog width is the sum of all six column widths plus 48 px for the frame and margins,
    // with a height of 420.
    int gridWidth = 0;
    for (int c = 0; c < 6; ++c) gridWidth += grdEmployees->columnWidth(c);
    FitToScreen(*this, QSize(gridWidth + 48, 420));
}

// Walks every column title and makes only the given one bold, so the previous sort column loses
// its bold; columns with no header item are skipped.
void TfrmP60s::boldSortTitle(int column) {
    for (int c = 0; c < grdEmployees->columnCount(); ++c) {
        QTableWidgetItem* title = grdEmployees->horizontalHeaderItem(c);
        if (!title) continue;
        QFont font = title->font();
        font.setBold(c == column);
        title->setFont(font);
    }
}

// Reads the rows in the grid's current displayed order and takes each number from the UserRole of
// column 5. It relies on every row having items in columns 0 and 5, as the constructor sets them.
// It returns an empty vector when nothing is ticked.
std::vector<int> TfrmP60s::TickedEmpNos() const {
    std::vector<int> numbers;
    for (int r = 0; r < grdEmployees->rowCount(); ++r)
        if (grdEmployees->item(r, 0)->checkState() == Qt::Checked)
            numbers.push_back(grdEmployees->item(r, 5)->data(Qt::UserRole).toInt());
    return numbers;
}

// Touches only the tick column, then moves the current cell back to the first row.
void TfrmP60s::setAllTicked(bool ticked) {
    for (int r = 0; r < grdEmployees->rowCount(); ++r)
        grdEmployees->item(r, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    if (grdEmployees->rowCount() > 0) grdEmployees->setCurrentCell(0, 0);
}

// Hands the ticked numbers on without closing the dialog, even when the list is empty; nothing
// runs if no callback was given.
void TfrmP60s::displayClick() {
    if (display_) display_(TickedEmpNos());
}

TfrmPeriodSummarySelect::TfrmPeriodSummarySelect(Date today, Prompter& prompter,
                                                 std::function<void(const SummaryPeriod&)> display,
                                                 QWidget* parent)
    : QDialog(parent), prompter_(prompter), display_(std::move(display)) {
    setObjectName(QStringLiteral("frmPeriodSummarySelect"));
    setWindowTitle(QStringLiteral("Summary Report - Select Period"));
    cbMonths = new QComboBox;
    cbMonths->setObjectName(QStringLiteral("cbMonths"));
    cbMonths->addItems(MonthNames());
    // PreselectedSummaryMonth gives a month number, so the index is that number minus one; a
    // result of 0 would give index -1, which leaves no month selected.
    cbMonths->setCurrentIndex(PreselectedSummaryMonth(today) - 1);
    auto* quarters = new QGroupBox(QStringLiteral("Quarter"));
    quarters->setObjectName(QStringLiteral("rgQtrs"));
    auto* qLayout = new QVBoxLayout(quarters);
    rgQtrs = new QButtonGroup(this);
    // Each button's id is its position 0 to 3, and displayClick passes that id on as quarterIndex.
    for (int q = 0; q < 4; ++q) {
        auto* r = new QRadioButton(QString::fromUtf8(QuarterNames[static_cast<std::size_t>(q)]));
        rgQtrs->addButton(r, q);
        qLayout->addWidget(r);
    }
    // Choosing a month clears every quarter. Exclusivity is switched off first because an
    // exclusive group will not let its checked button be unchecked.
    GuardedConnect(cbMonths, &QComboBox::activated, this, [this] {
        rgQtrs->setExclusive(false);
        for (QAbstractButton* b : rgQtrs->buttons()) b->setChecked(false);
        rgQtrs->setExclusive(true);
    });
    // Choosing a quarter clears the month with index -1, so at most one of the two is set.
    GuardedConnect(rgQtrs, &QButtonGroup::idClicked, this,
                   [this] { cbMonths->setCurrentIndex(-1); });
    btnDisplay = NamedButton("&Display", "btnDisplay");
    // Makes Enter run Display.
    btnDisplay->setDefault(true);
    btnClose = NamedButton("Close", "btnClose");
    GuardedConnect(btnDisplay, &QPushButton::clicked, this, [this] { displayClick(); });
    GuardedConnect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Month")), 0, 0);
    grid->addWidget(cbMonths, 0, 1);
    grid->addWidget(quarters, 1, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnDisplay);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    // Outside 2025 the month is not today's: the dialog says which date it took.
    layout->addWidget(NewTaxYearDateNote(today));
    layout->addLayout(buttons);
    // Wide enough for the title.
    FitToScreen(*this, QSize(std::max(sizeHint().width(), 380), sizeHint().height()));
}

// Example: with March chosen, the index is 2, so period.month becomes 3. With no month and the
// second quarter checked, quarterIndex becomes 1. With neither, the user gets the warning and no
// callback runs. The month is tested first, but the handlers above keep the two choices from being
// set together.
void TfrmPeriodSummarySelect::displayClick() {
    SummaryPeriod period;
    if (cbMonths->currentIndex() >= 0) {
        period.month = cbMonths->currentIndex() + 1;
    } else if (rgQtrs->checkedId() >= 0) {
        period.quarter = true;
        period.quarterIndex = rgQtrs->checkedId();
    } else {
        prompter_.warning("Please select a Report Period", "Period Summary Report");
        return;
    }
    if (display_) display_(period);
}

TSelDateRng::TSelDateRng(Date today, Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter) {
    setObjectName(QStringLiteral("SelDateRng"));
    setWindowTitle(QStringLiteral("Date Range"));
    cbMonthsFrom = new QComboBox;
    cbMonthsFrom->setObjectName(QStringLiteral("cbMonthsFrom"));
    cbMonthsTo = new QComboBox;
    cbMonthsTo->setObjectName(QStringLiteral("cbMonthsTo"));
    editFromDate = new DateBox;
    editFromDate->setObjectName(QStringLiteral("editFromDate"));
    editToDate = new DateBox;
    editToDate->setObjectName(QStringLiteral("editToDate"));
    cbMonthsFrom->addItems(MonthNames());
    cbMonthsTo->addItems(MonthNames());
    // Raises a result below 1 to January. Example: if the result is 4, To shows April (index 3)
    // and the To date is 30 April 2025.
    const int latest = std::max(1, PreselectedSummaryMonth(today));
    cbMonthsFrom->setCurrentIndex(0);
    cbMonthsTo->setCurrentIndex(latest - 1);
    // The year is fixed at 2025 both for the opening dates and for every month pick below.
    editFromDate->setDate(QDate(2025, 1, 1));
    editToDate->setDate(QDate(2025, latest, Date::daysInMonth(2025, latest)));
    // A From month sets the first day of that month. A To month sets its last day from
    // daysInMonth, for example 28 February 2025. Typing in a date box does not change the combo
    // boxes.
    GuardedConnect(cbMonthsFrom, &QComboBox::activated, this,
                   [this](int i) { editFromDate->setDate(QDate(2025, i + 1, 1)); });
    GuardedConnect(cbMonthsTo, &QComboBox::activated, this, [this](int i) {
        editToDate->setDate(QDate(2025, i + 1, Date::daysInMonth(2025, i + 1)));
    });
    // OK runs okClick instead of closing at once, so the dialog accepts only after validation;
    // Cancel rejects straight away.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    btnOK = buttons->button(QDialogButtonBox::Ok);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this] { okClick(); });
    GuardedConnect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("From")), 0, 0);
    grid->addWidget(cbMonthsFrom, 0, 1);
    grid->addWidget(editFromDate, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("To")), 1, 0);
    grid->addWidget(cbMonthsTo, 1, 1);
    grid->addWidget(editToDate, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    // Outside 2025 "To" does not end with today's month: the dialog says
    // which date it took.
    layout->addWidget(NewTaxYearDateNote(today));
    layout->addWidget(buttons);
    editFromDate->setFocus();
    FitToScreen(*this, sizeHint());
}

// Both getters read the date boxes, not the combo boxes, so a typed date takes precedence over a
// month pick.
Date TSelDateRng::FromDate() const {
    return FromQDate(editFromDate->date());
}

Date TSelDateRng::ToDate() const {
    return FromQDate(editToDate->date());
}

// Returns and leaves the dialog open when RefuseIfDateNotTaken returns true. Otherwise an empty
// problem text means the range is accepted; any other text is shown as a warning, and focus goes
// back to From.
void TSelDateRng::okClick() {
    if (RefuseIfDateNotTaken(this)) return;
    const QString problem = DateRangeProblem(FromDate(), ToDate());
    if (problem.isEmpty()) {
        accept();
        return;
    }
    prompter_.warning(problem.toStdString(), "Date Validation");
    editFromDate->setFocus();
}

}  // namespace tv
