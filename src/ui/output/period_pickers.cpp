#include "ui/output/period_pickers.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "rules/tax_calendar.h"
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
QDateEdit* DateBox(const char* name) {
    auto* d = new QDateEdit;
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

}  // namespace

TfrmRptSelect::TfrmRptSelect(std::vector<CalendarWeek> calendar, Date today, QWidget* parent)
    : QDialog(parent), calendar_(std::move(calendar)) {
    setObjectName(QStringLiteral("frmRptSelect"));
    setWindowTitle(QStringLiteral("Report Options"));
    auto* grid = new QGridLayout;
    txtDateRun = DateBox("txtDateRun");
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
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    Date start = today;
    if (start.year() > kTaxYear) start = Date::fromYmd(kTaxYear, 12, 31);
    if (start.year() < kTaxYear) start = Date::fromYmd(kTaxYear, 1, 1);
    txtDateRun->setDate(ToQDate(start));
    GuardedConnect(txtDateRun, &QDateEdit::dateChanged, this, [this] { compute(); });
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

void TfrmRptSelect::okClick() {
    if (cboWeek->isChecked() || cboFN->isChecked() || cboMonth->isChecked())
        accept();
    else
        reject();
}

TfrmTaxSum::TfrmTaxSum(Date today, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTaxSum"));
    setWindowTitle(QStringLiteral("Report Options"));
    txtDateRun = DateBox("txtDateRun");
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
    GuardedConnect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    GuardedConnect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    const Date start = today.year() == kTaxYear ? today : Date::fromYmd(kTaxYear, 1, 1);
    txtDateRun->setDate(ToQDate(start));
    GuardedConnect(txtDateRun, &QDateEdit::dateChanged, this, [this] { compute(); });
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
}

}  // namespace tv
