#include "ui/output/period_pickers.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "rules/tax_calendar.h"
#include "ui/kit/clock_dates.h"
#include "ui/kit/date_box.h"
#include "ui/kit/guarded_connect.h"

namespace tv {

namespace {

constexpr int kTaxYear = 2025;

QDate ToQDate(Date d) {
    return d.isBlank() ? QDate() : QDate(d.year(), d.month(), d.day());
}
Date FromQDate(const QDate& d) {
    return d.isValid() ? Date::fromYmd(d.year(), d.month(), d.day()) : Date();
}
QString DateRange(Date a, Date b) {
    return QString::fromStdString(a.toDmy() + " - " + b.toDmy());
}
QLabel* Panel() {
    auto* l = new QLabel;
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(60);
    return l;
}
DateBox* RunDateBox() {
    auto* d = new DateBox;
    d->setObjectName(QStringLiteral("txtDateRun"));
    return d;
}

}  // namespace

TfrmRptSelect::TfrmRptSelect(std::vector<CalendarWeek> calendar, Date today, QWidget* parent)
    : QDialog(parent), calendar_(std::move(calendar)) {
    setObjectName(QStringLiteral("frmRptSelect"));
    setWindowTitle(QStringLiteral("Report Options"));
    auto* grid = new QGridLayout;
    txtDateRun = RunDateBox();
    grid->addWidget(new QLabel(QStringLiteral("Payrun Date")), 0, 0);
    grid->addWidget(txtDateRun, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Number")), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Dates")), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Include")), 1, 3);
    struct Row {
        const char* caption;
        QLabel** number;
        QLabel** dates;
        QCheckBox** box;
        const char* name;
    };
    const Row rows[] = {{"Week", &pnlTaxWeek, &lblWeekDates, &cboWeek, "cboWeek"},
                        {"Fortnight", &pnlTaxFN, &lblFNDates, &cboFN, "cboFN"},
                        {"Month", &pnlTaxMth, &lblMthDates, &cboMonth, "cboMonth"}};
    int at = 2;
    for (const Row& r : rows) {
        *r.number = Panel();
        *r.dates = Panel();
        *r.box = new QCheckBox;
        (*r.box)->setObjectName(QString::fromLatin1(r.name));
        (*r.box)->setChecked(true);
        grid->addWidget(new QLabel(QString::fromLatin1(r.caption)), at, 0);
        grid->addWidget(*r.number, at, 1);
        grid->addWidget(*r.dates, at, 2);
        grid->addWidget(*r.box, at, 3);
        ++at;
    }
    pnlTaxWeek->setObjectName(QStringLiteral("pnlTaxWeek"));
    pnlTaxFN->setObjectName(QStringLiteral("pnlTaxFN"));
    pnlTaxMth->setObjectName(QStringLiteral("pnlTaxMth"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    btnOK = buttons->button(QDialogButtonBox::Ok);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this] { okClick(); });
    GuardedConnect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Date start = today;
    if (start.year() > kTaxYear) start = Date::fromYmd(kTaxYear, 12, 31);
    if (start.year() < kTaxYear) start = Date::fromYmd(kTaxYear, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(NewTaxYearDateNote(start));
    layout->addWidget(buttons);

    txtDateRun->setDate(ToQDate(start));
    GuardedConnect(txtDateRun, &DateBox::dateChanged, this, [this] { compute(); });
    compute();
    txtDateRun->setFocus();
}

Date TfrmRptSelect::PayDate() const {
    return FromQDate(txtDateRun->date());
}

void TfrmRptSelect::compute() {
    periods_ = PeriodsOfRunDate(PayDate(), calendar_);
    // A week the calendar lacks leaves nothing to report: the panels are
    // emptied and OK refused.
    btnOK->setEnabled(periods_.found);
    if (!periods_.found) {
        for (QLabel* l : {pnlTaxWeek, pnlTaxFN, pnlTaxMth, lblWeekDates, lblFNDates, lblMthDates})
            l->clear();
        return;
    }
    pnlTaxWeek->setNum(periods_.week);
    pnlTaxFN->setNum(periods_.fortnight);
    pnlTaxMth->setNum(periods_.month);
    lblWeekDates->setText(DateRange(periods_.weekStart, periods_.weekEnd));
    lblFNDates->setText(DateRange(periods_.fortnightStart, periods_.fortnightEnd));
    lblMthDates->setText(DateRange(periods_.monthStart, periods_.monthEnd));
}

void TfrmRptSelect::setPayWeek(int week) {
    if (week != 0) return;
    periods_.week = 0;
    pnlTaxWeek->clear();
    btnOK->setEnabled(false);
}

void TfrmRptSelect::setPayFN(int fortnight) {
    if (fortnight != 0) return;
    periods_.fortnight = 0;
    pnlTaxFN->clear();
    btnOK->setEnabled(false);
}

void TfrmRptSelect::setPayMonth(int month) {
    if (month != 0) return;
    periods_.month = 0;
    pnlTaxMth->clear();
    btnOK->setEnabled(false);
}

void TfrmRptSelect::okClick() {
    if (RefuseIfDateNotTaken(this)) return;
    if (cboWeek->isChecked() || cboFN->isChecked() || cboMonth->isChecked())
        accept();
    else
        reject();
}

TfrmTaxSum::TfrmTaxSum(Date today, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTaxSum"));
    setWindowTitle(QStringLiteral("Report Options"));
    txtDateRun = RunDateBox();
    pnlTaxWeek = Panel();
    pnlTaxWeek->setObjectName(QStringLiteral("pnlTaxWeek"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Report date")), 0, 0);
    grid->addWidget(txtDateRun, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Tax Week")), 0, 1);
    grid->addWidget(pnlTaxWeek, 1, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    btnOK = buttons->button(QDialogButtonBox::Ok);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    GuardedConnect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!RefuseIfDateNotTaken(this)) accept();
    });
    GuardedConnect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const Date start = today.year() == kTaxYear ? today : Date::fromYmd(kTaxYear, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(NewTaxYearDateNote(start));
    layout->addWidget(buttons);
    txtDateRun->setDate(ToQDate(start));
    GuardedConnect(txtDateRun, &DateBox::dateChanged, this, [this] { compute(); });
    compute();
    txtDateRun->setFocus();
}

Date TfrmTaxSum::PayDate() const {
    return FromQDate(txtDateRun->date());
}

void TfrmTaxSum::compute() {
    const Date d = PayDate();
    payWeek_ = DateToTaxWeek(d);
    payMonth_ = d.isBlank() ? 0 : d.month();
    pnlTaxWeek->setNum(payWeek_);
    btnOK->setEnabled(payWeek_ > 0);
}

void TfrmTaxSum::setPayWeek(int week) {
    if (week != 0) return;
    payWeek_ = 0;
    pnlTaxWeek->clear();
    btnOK->setEnabled(false);
}

TfrmCardOpt::TfrmCardOpt(std::vector<CalendarWeek> calendar, std::vector<ReportEmployee> employees,
                         Date today, QWidget* parent)
    : QDialog(parent), calendar_(std::move(calendar)), employees_(std::move(employees)) {
    setObjectName(QStringLiteral("frmCardOpt"));
    setWindowTitle(QStringLiteral("Print Tax Deduction Cards"));
    chkOneOnly = new QCheckBox(QStringLiteral("Print report  for one employee"));
    chkOneOnly->setObjectName(QStringLiteral("chkOneOnly"));
    grdEmployees = new QTableWidget(static_cast<int>(employees_.size()), 3);
    grdEmployees->setObjectName(QStringLiteral("grdEmployees"));
    grdEmployees->setHorizontalHeaderLabels(
        {QStringLiteral("Emp no"), QStringLiteral("First Name"), QStringLiteral("Last Name")});
    grdEmployees->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdEmployees->setSelectionMode(QAbstractItemView::SingleSelection);
    grdEmployees->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdEmployees->verticalHeader()->hide();
    for (int r = 0; r < static_cast<int>(employees_.size()); ++r) {
        const ReportEmployee& e = employees_[static_cast<std::size_t>(r)];
        auto* number = new QTableWidgetItem(QString::number(e.empNo));
        number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdEmployees->setItem(r, 0, number);
        grdEmployees->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(e.firstName)));
        grdEmployees->setItem(r, 2, new QTableWidgetItem(QString::fromStdString(e.lastName)));
    }
    grdEmployees->resizeColumnsToContents();
    grdEmployees->horizontalHeader()->setStretchLastSection(true);
    if (!employees_.empty()) grdEmployees->setCurrentCell(0, 0);
    edtFindName = new QLineEdit;
    edtFindName->setObjectName(QStringLiteral("edtFindName"));
    txtDateRun = RunDateBox();
    txtDateRun->setVisible(false);
    pnlTaxWeek = Panel();
    pnlTaxWeek->setObjectName(QStringLiteral("pnlTaxWeek"));
    pnlTaxWeek->setVisible(false);

    auto* find = new QHBoxLayout;
    find->addWidget(new QLabel(QStringLiteral("Find Last Name")));
    find->addWidget(edtFindName);
    find->addWidget(txtDateRun);
    find->addWidget(pnlTaxWeek);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    btnOK = buttons->button(QDialogButtonBox::Ok);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    GuardedConnect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!RefuseIfDateNotTaken(this)) accept();
    });
    GuardedConnect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chkOneOnly);
    layout->addWidget(grdEmployees);
    layout->addLayout(find);
    layout->addWidget(buttons);
    resize(420, 360);

    txtDateRun->setDate(ToQDate(today));
    GuardedConnect(txtDateRun, &DateBox::dateChanged, this, [this] { compute(); });
    GuardedConnect(edtFindName, &QLineEdit::textChanged, this,
                   [this](const QString& text) { findLastName(text); });
    compute();
}

bool TfrmCardOpt::OneOnly() const {
    return chkOneOnly->isChecked();
}

void TfrmCardOpt::setOneOnly(bool one) {
    chkOneOnly->setChecked(one);
}

int TfrmCardOpt::Employee() const {
    const int row = grdEmployees->currentRow();
    if (row < 0 || row >= static_cast<int>(employees_.size())) return 0;
    return employees_[static_cast<std::size_t>(row)].empNo;
}

Date TfrmCardOpt::PayDate() const {
    return FromQDate(txtDateRun->date());
}

void TfrmCardOpt::setPayWeek(int week) {
    if (week != 0) return;
    payWeek_ = 0;
    pnlTaxWeek->clear();
    btnOK->setEnabled(false);
}

void TfrmCardOpt::compute() {
    const std::optional<CalendarWeek> row = CalendarWeekOn(PayDate(), calendar_);
    // A date before the calendar leaves the week as it was; without one
    // there is nothing to report on.
    if (!row) {
        if (payWeek_ == 0) btnOK->setEnabled(false);
        return;
    }
    payWeek_ = row->week;
    payMonth_ = row->month;
    pnlTaxWeek->setNum(payWeek_);
    btnOK->setEnabled(true);
}

void TfrmCardOpt::findLastName(const QString& typed) {
    std::vector<std::string> names;
    names.reserve(employees_.size());
    for (const ReportEmployee& e : employees_) names.push_back(e.lastName);
    if (const auto at = FindNameStartingWith(names, typed.toStdString()))
        grdEmployees->setCurrentCell(static_cast<int>(*at),
                                     std::max(0, grdEmployees->currentColumn()));
}

}  // namespace tv
