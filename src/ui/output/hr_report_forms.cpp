/*
 * Builds the two "Report Options" dialogs: one for the holidays report, with From and To dates, an
 * employee grid searchable by last name and two check boxes, and one for the department report,
 * with dates, a department list whose blank first entry is preselected, and a page-break check
 * box. Both use the helpers in the anonymous namespace: DateEdit makes a date box that may be left
 * blank, OkCancel routes OK through RefuseIfDateNotTaken, and FromQDate turns the edited dates
 * back into Date values. A caller runs a dialog and then calls Options(), which reads the widgets
 * as they stand at that moment.
 */
#include "ui/output/hr_report_forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "rules/tax_year_date.h"
#include "ui/kit/clock_dates.h"
#include "ui/kit/date_box.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/window_fit.h"

namespace tv {

namespace {

// An invalid QDate becomes a default-constructed Date instead of being split into year, month and
// day.
Date FromQDate(const QDate& d) {
    return d.isValid() ? Date::fromYmd(d.year(), d.month(), d.day()) : Date();
}

// Every date box made here accepts a blank entry; `name` becomes the objectName, through which the
// widget can be found with findChild.
DateBox* DateEdit(const char* name, const QDate& date) {
    auto* d = new DateBox;
    d->setObjectName(QString::fromLatin1(name));
    d->setBlankAllowed(true);
    d->setDate(date);
    return d;
}

// OK carries the objectName "btnOK"; Cancel rejects at once, with no date check.
QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    // The dialog is accepted only when RefuseIfDateNotTaken returns false; otherwise it stays open
    // with the user's entries intact.
    GuardedConnect(buttons, &QDialogButtonBox::accepted, dialog, [dialog] {
        if (!RefuseIfDateNotTaken(dialog)) dialog->accept();
    });
    GuardedConnect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

TfrmReportSelect::TfrmReportSelect(std::vector<ReportEmployee> employees, Date to, QWidget* parent)
    : QDialog(parent), employees_(std::move(employees)) {
    setObjectName(QStringLiteral("frmReportSelect"));
    setWindowTitle(QStringLiteral("Report Options"));
    // From is always 1 January 2025, whatever `to` is; To is built field by field from `to`.
    edtFrom = DateEdit("edtFrom", QDate(2025, 1, 1));
    edtTo = DateEdit("edtTo", QDate(to.year(), to.month(), to.day()));
    chkOneEmployee = new QCheckBox(QStringLiteral("Print report for specific employee"));
    chkOneEmployee->setObjectName(QStringLiteral("chkOneEmployee"));
    chkNewPage = new QCheckBox(QStringLiteral("New page for each employee"));
    chkNewPage->setObjectName(QStringLiteral("chkNewPage"));
    // One row per employee, in the order given, and sorting is never turned on, so grid row r
    // always stands for employees_[r]; Options and findLastName index employees_ by the current
    // row and depend on that match.
    grdEmployees = new QTableWidget(static_cast<int>(employees_.size()), 3);
    grdEmployees->setObjectName(QStringLiteral("grdEmployees"));
    grdEmployees->setHorizontalHeaderLabels(
        {QStringLiteral("No"), QStringLiteral("First Name"), QStringLiteral("Last Name")});
    grdEmployees->verticalHeader()->hide();
    grdEmployees->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdEmployees->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int r = 0; r < static_cast<int>(employees_.size()); ++r) {
        const ReportEmployee& e = employees_[static_cast<std::size_t>(r)];
        grdEmployees->setItem(r, 0, new QTableWidgetItem(QString::number(e.empNo)));
        grdEmployees->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(e.firstName)));
        grdEmployees->setItem(r, 2, new QTableWidgetItem(QString::fromStdString(e.lastName)));
    }
    // Columns first fit their contents, then each is widened to at least (chars + 2) average
    // character widths: with a 7 px average width, "No" is at least (5 + 2) * 7 = 49 px. gridWidth
    // adds up the final widths.
    grdEmployees->resizeColumnsToContents();
    const int cw = grdEmployees->fontMetrics().averageCharWidth();
    const int chars[] = {5, 12, 13};
    int gridWidth = 0;
    for (int c = 0; c < 3; ++c) {
        grdEmployees->setColumnWidth(c,
                                     std::max(grdEmployees->columnWidth(c), (chars[c] + 2) * cw));
        gridWidth += grdEmployees->columnWidth(c);
    }
    // Preselecting the first row means currentRow is 0 rather than -1 whenever the list is not
    // empty.
    if (!employees_.empty()) grdEmployees->setCurrentCell(0, 0);
    edtFind = new QLineEdit;
    edtFind->setObjectName(QStringLiteral("edtFind"));
    // textEdited fires only when the user types, not when the text is set in code, so the search
    // follows keystrokes alone.
    GuardedConnect(edtFind, &QLineEdit::textEdited, this,
                   [this](const QString& t) { findLastName(t); });
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("From")), 0, 0);
    grid->addWidget(edtFrom, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("To")), 1, 0);
    grid->addWidget(edtTo, 1, 1);
    grid->addWidget(chkOneEmployee, 2, 0, 1, 2);
    grid->addWidget(chkNewPage, 3, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Find by last Name")), 4, 0);
    grid->addWidget(edtFind, 4, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(grdEmployees);
    // Outside 2025 "To" is not today: the dialog says which date it took.
    layout->addWidget(NewTaxYearDateNote(to, kTaxYearEndTaken));
    layout->addWidget(OkCancel(this));
    edtFrom->setFocus();
    // The width is the grid's total plus 48 px, or the layout's own hint if that is wider; columns
    // of 49, 98 and 105 px give 300 px. The height is 440.
    FitToScreen(*this, QSize(std::max(gridWidth + 48, sizeHint().width()), 440));
}

// Reads the widgets at the moment of the call; onlyEmpNo stays at its default unless the check box
// is ticked and a grid row is current.
HolidayReportOptions TfrmReportSelect::Options() const {
    HolidayReportOptions o;
    o.from = FromQDate(edtFrom->date());
    o.to = FromQDate(edtTo->date());
    if (chkOneEmployee->isChecked() && grdEmployees->currentRow() >= 0)
        o.onlyEmpNo = employees_[static_cast<std::size_t>(grdEmployees->currentRow())].empNo;
    o.newPagePerEmployee = chkNewPage->isChecked();
    return o;
}

// Rebuilds the list of last names from employees_ on every keystroke, in grid order, so the index
// FindNameStartingWith returns is also a grid row.
void TfrmReportSelect::findLastName(const QString& typed) {
    std::vector<std::string> names;
    for (const ReportEmployee& e : employees_) names.push_back(e.lastName);
    // On a match, the current cell moves to the Last Name column of that row; with no match, the
    // selection stays where it was.
    if (const auto at = FindNameStartingWith(names, typed.toStdString()))
        grdEmployees->setCurrentCell(static_cast<int>(*at), 2);
}

TfrmReportSelDept::TfrmReportSelDept(const std::vector<QString>& departments, Date to,
                                     QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmReportSelDept"));
    setWindowTitle(QStringLiteral("Report Options"));
    edtFrom = DateEdit("edtFrom", QDate(2025, 1, 1));
    edtTo = DateEdit("edtTo", QDate(to.year(), to.month(), to.day()));
    cbDepartment = new QComboBox;
    cbDepartment->setObjectName(QStringLiteral("cbDepartment"));
    // The blank first item is preselected, so an untouched list passes an empty department text to
    // Options.
    cbDepartment->addItem(QString());
    for (const QString& d : departments) cbDepartment->addItem(d);
    cbDepartment->setCurrentIndex(0);
    chkNewPage = new QCheckBox(QStringLiteral("New page for each department"));
    chkNewPage->setObjectName(QStringLiteral("chkNewPage"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("From")), 0, 0);
    grid->addWidget(edtFrom, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("To")), 1, 0);
    grid->addWidget(edtTo, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Department")), 2, 0);
    grid->addWidget(cbDepartment, 2, 1);
    grid->addWidget(chkNewPage, 3, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    // Outside 2025 "To" is not today: the dialog says which date it took.
    layout->addWidget(NewTaxYearDateNote(to));
    layout->addWidget(OkCancel(this));
    edtFrom->setFocus();
    // Unlike the employee dialog, this one has no grid to make room for, so its layout hint alone
    // sets the size.
    FitToScreen(*this, sizeHint());
}

// Braced initialisation in the order from, to, department text, new-page flag.
DepartmentReportOptions TfrmReportSelDept::Options() const {
    return {FromQDate(edtFrom->date()), FromQDate(edtTo->date()), cbDepartment->currentText(),
            chkNewPage->isChecked()};
}

}  // namespace tv
