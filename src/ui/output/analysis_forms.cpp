/*
 * Builds two report selection dialogs on one shared base. The base gives a week range, a grid of
 * employees each with a tick, a last-name search and four buttons. The base constructor only makes
 * these controls; each derived constructor builds its own report choices and hands them to
 * finish(), which lays out and sizes the dialog. Print passes the ticked employee numbers, the
 * report choice and the week range to a callback the caller supplies.
 */
#include "ui/output/analysis_forms.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"

namespace tv {

namespace {

// Returns the week number of the earliest week, by start date, that starts today or later,
// skipping weeks without a start; returns `none` when no week qualifies. With weeks 1 and 2
// starting on the 1st and 8th, today the 5th gives week 2, and so does today the 8th.
int FirstWeekFrom(const std::vector<CalendarWeek>& calendar, Date today, int none) {
    // Sorts a copy, so the calendar's own order does not matter and the caller's list is not
    // touched.
    std::vector<CalendarWeek> byStart = calendar;
    std::sort(byStart.begin(), byStart.end(),
              [](const CalendarWeek& a, const CalendarWeek& b) { return a.start < b.start; });
    for (const CalendarWeek& w : byStart)
        if (!w.start.isBlank() && !(w.start < today)) return w.week;
    return none;
}

}  // namespace

AnalysisSelection::AnalysisSelection(const std::vector<CalendarWeek>& calendar,
                                     std::vector<ReportEmployee> employees, Date today,
                                     int lastWeek, const QString& numberTitle, QWidget* parent)
    : QDialog(parent), employees_(std::move(employees)) {
    frmWeek = new QSpinBox;
    frmWeek->setObjectName(QStringLiteral("frmWeek"));
    toWeek = new QSpinBox;
    toWeek->setObjectName(QStringLiteral("toWeek"));
    for (QSpinBox* s : {frmWeek, toWeek}) s->setRange(1, 53);
    frmWeek->setValue(1);
    // The range ends at the first week from today, or at `lastWeek` when the calendar has no week
    // left.
    toWeek->setValue(FirstWeekFrom(calendar, today, lastWeek));

    // Has one row per employee in the given order; findLastName relies on rows and employees_
    // keeping that order.
    grdEmployees = new QTableWidget(static_cast<int>(employees_.size()), 4);
    grdEmployees->setObjectName(QStringLiteral("grdEmployees"));
    grdEmployees->setHorizontalHeaderLabels({QStringLiteral("Print"), numberTitle,
                                             QStringLiteral("Last Name"),
                                             QStringLiteral("First Name")});
    grdEmployees->verticalHeader()->hide();
    for (int r = 0; r < static_cast<int>(employees_.size()); ++r) {
        const ReportEmployee& e = employees_[static_cast<std::size_t>(r)];
        auto* tick = new QTableWidgetItem;
        // The tick can be checked and selected but not edited as text; every employee starts
        // ticked.
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        tick->setCheckState(Qt::Checked);
        grdEmployees->setItem(r, 0, tick);
        auto* number = ReadOnlyItem(QString::number(e.empNo));
        // Stores the number as data too, so TickedEmpNos reads an int instead of parsing the shown
        // text.
        number->setData(Qt::UserRole, e.empNo);
        grdEmployees->setItem(r, 1, number);
        grdEmployees->setItem(r, 2, ReadOnlyItem(QString::fromStdString(e.lastName)));
        grdEmployees->setItem(r, 3, ReadOnlyItem(QString::fromStdString(e.firstName)));
    }
    grdEmployees->resizeColumnsToContents();
    // Keeps the two name columns at least 130 pixels wide, even when every name is shorter.
    for (int c = 2; c < 4; ++c)
        grdEmployees->setColumnWidth(c, std::max(grdEmployees->columnWidth(c), 130));
    edtSearch = new QLineEdit;
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    // textEdited fires only for the user's own typing, not for text set by code.
    GuardedConnect(edtSearch, &QLineEdit::textEdited, this,
                   [this](const QString& t) { findLastName(t); });
    btnSelectAll = NamedButton("Select All", "btnSelectAll");
    btnUnselectAll = NamedButton("Unselect All", "btnUnselectAll");
    btnPrint = NamedButton("Print", "btnPrint");
    btnClose = NamedButton("Close", "btnClose");
    GuardedConnect(btnSelectAll, &QPushButton::clicked, this, [this] { setAllTicked(true); });
    GuardedConnect(btnUnselectAll, &QPushButton::clicked, this, [this] { setAllTicked(false); });
    GuardedConnect(btnPrint, &QPushButton::clicked, this, [this] { printClick(); });
    GuardedConnect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Lays out the dialog around the derived form's `choices`, between the week range and the search.
// Call it once, from the derived constructor, since it installs the dialog's layout. The width
// asked is the sum of the column widths plus 48, or the layout's own hint if wider. For example,
// columns of 40, 60, 130 and 130 ask for 408 wide by 460 high, both bounded by the screen.
void AnalysisSelection::finish(QLayout* choices) {
    auto* weeks = new QHBoxLayout;
    weeks->addWidget(new QLabel(QStringLiteral("Week:")));
    weeks->addWidget(new QLabel(QStringLiteral("From")));
    weeks->addWidget(frmWeek);
    weeks->addWidget(new QLabel(QStringLiteral("To")));
    weeks->addWidget(toWeek);
    weeks->addStretch();
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Search by Last Name")));
    search->addWidget(edtSearch);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnSelectAll);
    buttons->addWidget(btnUnselectAll);
    buttons->addStretch();
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(weeks);
    layout->addLayout(choices);
    layout->addLayout(search);
    layout->addWidget(grdEmployees);
    layout->addLayout(buttons);
    int gridWidth = 0;
    for (int c = 0; c < grdEmployees->columnCount(); ++c) gridWidth += grdEmployees->columnWidth(c);
    FitToScreen(*this, QSize(std::max(gridWidth + 48, sizeHint().width()), 460));
}

// Returns the employee numbers of the ticked rows in grid order, or an empty vector when none is
// ticked.
std::vector<int> AnalysisSelection::TickedEmpNos() const {
    std::vector<int> numbers;
    for (int r = 0; r < grdEmployees->rowCount(); ++r)
        if (grdEmployees->item(r, 0)->checkState() == Qt::Checked)
            numbers.push_back(grdEmployees->item(r, 1)->data(Qt::UserRole).toInt());
    return numbers;
}

void AnalysisSelection::setAllTicked(bool ticked) {
    for (int r = 0; r < grdEmployees->rowCount(); ++r)
        grdEmployees->item(r, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    // Puts the current cell back on the first row, when there is one.
    if (grdEmployees->rowCount() > 0) grdEmployees->setCurrentCell(0, 0);
}

// Moves the current cell to the last-name column of the row whose index FindNameStartingWith
// returns for the typed text. When it finds none, the current cell stays where it was.
void AnalysisSelection::findLastName(const QString& typed) {
    std::vector<std::string> names;
    for (const ReportEmployee& e : employees_) names.push_back(e.lastName);
    if (const auto at = FindNameStartingWith(names, typed.toStdString()))
        grdEmployees->setCurrentCell(static_cast<int>(*at), 2);
}

TselDedRpt::TselDedRpt(const std::vector<CalendarWeek>& calendar,
                       std::vector<ReportEmployee> employees, Date today,
                       std::function<QStringList(int)> descriptions,
                       std::function<void(const DeductionAnalysisChoice&)> print, QWidget* parent)
    : AnalysisSelection(calendar, std::move(employees), today, 53, QStringLiteral("Emp No"),
                        parent),
      descriptions_(std::move(descriptions)),
      print_(std::move(print)) {
    setObjectName(QStringLiteral("selDedRpt"));
    setWindowTitle(QStringLiteral("Deductions Analysis Report"));
    cbDeductionType = new QComboBox;
    cbDeductionType->setObjectName(QStringLiteral("cbDeductionType"));
    cbDeductionType->addItems(DeductionTypeChoices());
    cbDescription = new QComboBox;
    cbDescription->setObjectName(QStringLiteral("cbDescription"));
    cbDescription->setMinimumContentsLength(20);
    // Connects only after the types are added, so filling the box does not call typeChanged.
    GuardedConnect(cbDeductionType, &QComboBox::currentIndexChanged, this,
                   [this](int i) { typeChanged(i); });
    auto* choices = new QGridLayout;
    choices->addWidget(new QLabel(QStringLiteral("Deductions")), 0, 0);
    choices->addWidget(new QLabel(QStringLiteral("Type")), 1, 0);
    choices->addWidget(cbDeductionType, 1, 1);
    choices->addWidget(new QLabel(QStringLiteral("Description")), 2, 0);
    choices->addWidget(cbDescription, 2, 1);
    finish(choices);
    // Loads the descriptions for the first type, since no signal announced it.
    typeChanged(0);
}

// Refills the descriptions for deduction type `index` from the caller's callback, then selects the
// first one. The selection is -1 when the list is empty or there is no callback.
void TselDedRpt::typeChanged(int index) {
    cbDescription->clear();
    if (descriptions_) cbDescription->addItems(descriptions_(index));
    cbDescription->setCurrentIndex(cbDescription->count() > 0 ? 0 : -1);
}

DeductionAnalysisChoice TselDedRpt::Choice() const {
    return {TickedEmpNos(), cbDeductionType->currentIndex(), cbDescription->currentText(),
            frmWeek->value(), toWeek->value()};
}

// Hands the choice to the print callback and leaves the dialog open; without a callback, Print
// does nothing.
void TselDedRpt::printClick() {
    if (print_) print_(Choice());
}

// When no calendar week is left from today, the range ends at week 52 here, where the deductions
// form uses 53.
TPayTypeAnalysisRptForm::TPayTypeAnalysisRptForm(
    const std::vector<CalendarWeek>& calendar, std::vector<ReportEmployee> employees, Date today,
    QStringList rates, std::function<void(const PayTypeAnalysisChoice&)> print, QWidget* parent)
    : AnalysisSelection(calendar, std::move(employees), today, 52, QStringLiteral("Emp No"),
                        parent),
      print_(std::move(print)) {
    setObjectName(QStringLiteral("PayTypeAnalysisRptForm"));
    setWindowTitle(QStringLiteral("Pay Type Analysis Report"));
    cbPayType = new QComboBox;
    cbPayType->setObjectName(QStringLiteral("cbPayType"));
    cbPayType->addItems(rates);
    cbPayType->setCurrentIndex(0);
    auto* choices = new QHBoxLayout;
    choices->addWidget(new QLabel(QStringLiteral("Select Pay Rate")));
    choices->addWidget(cbPayType);
    choices->addStretch();
    finish(choices);
}

// Reports the pay rate both as its index and as its shown text.
PayTypeAnalysisChoice TPayTypeAnalysisRptForm::Choice() const {
    return {TickedEmpNos(), cbPayType->currentIndex(), cbPayType->currentText(), frmWeek->value(),
            toWeek->value()};
}

void TPayTypeAnalysisRptForm::printClick() {
    if (print_) print_(Choice());
}

}  // namespace tv
