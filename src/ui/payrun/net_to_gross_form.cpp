/*
 * Finds the gross pay that gives a wanted net pay, using the tax, USC and PRSI settings typed in
 * the dialog. `Input` turns the boxes into annual figures in a `NetToGrossCalculatorInput`.
 * `btnCalculateClick` passes that input to `CalcNetToGrossForPeriod` and fills the result labels.
 * "Find record" loads an employee's annual credits and cut-offs through `ShowEmployee` and shows
 * them as per-period amounts. It keeps the exact annual values in `credits_`, `cutOff_`,
 * `uscCutOff_` and `fetchedPerYear_`, so that `annualOf` can use those instead of the rounded text
 * while the boxes are unchanged. Without a database, the dialog works on typed figures only.
 */
#include "ui/payrun/net_to_gross_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/company_session.h"
#include "data/current_period.h"
#include "data/employee_row.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"
#include "rules/tax_year_date.h"
#include "ui/employees/employee_dialogs.h"
#include "ui/kit/amount_box.h"
#include "ui/kit/clock_dates.h"
#include "ui/kit/date_box.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"

namespace tv {

namespace {

// An amount box that starts at 0.00 and is right-aligned like the result labels.
QLineEdit* AmountEdit(const char* name) {
    auto* e = new QLineEdit("0.00");
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(110);
    return e;
}

// A framed, right-aligned label that shows one computed amount.
QLabel* ResultLabel(const char* name) {
    auto* l = new QLabel;
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(90);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

// The pay period of the drop-down: 0 weekly, 1 fortnightly, 2 monthly.
int IntervalOf(const QComboBox* box) {
    // When the box has no current item, `currentIndex` is -1, which is read as weekly.
    return std::max(box->currentIndex(), 0);
}

}  // namespace

TfrmNetToGross::TfrmNetToGross(xbase::Database* db, Date payRunDate, QWidget* parent)
    : QDialog(parent), db_(db) {
    setObjectName("frmNetToGross");
    setWindowTitle("Net to Gross Calculation");

    // The builders create the member widgets that the connections and `clearResults` below use, so
    // they must run first. `buildEmployeeLine` reads `db_`, which the initializer has already set.
    QGroupBox* tax = buildTaxBox(payRunDate);
    QGroupBox* prsi = buildPrsiBox();
    QHBoxLayout* employee = buildEmployeeLine();
    QGroupBox* results = buildResults();
    QHBoxLayout* buttons = buildButtons();

    auto* upper = new QHBoxLayout;
    upper->addWidget(tax, 1);
    upper->addWidget(prsi);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(employee);
    layout->addLayout(upper);
    layout->addWidget(results);
    layout->addLayout(buttons);
    FitToScreen(*this, QSize(760, 600));

    GuardedConnect(btnCalculate, &QPushButton::clicked, this, [this] { btnCalculateClick(); });
    GuardedConnect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    GuardedConnect(cmdFind, &QPushButton::clicked, this, [this] { cmdFindClick(); });
    clearResults();
}

// Net pay, period, credits, cut-off, date and the USC bands.
QGroupBox* TfrmNetToGross::buildTaxBox(Date payRunDate) {
    editNetPay = AmountEdit("editNetPay");
    cboPayPeriod = new QComboBox;
    cboPayPeriod->setObjectName("cboPayPeriod");
    cboPayPeriod->addItems({"Weekly", "Fortnightly", "Monthly"});
    editTaxCredits = AmountEdit("editTaxCredits");
    editCutOff = AmountEdit("editCutOff");
    edtPayRunDate = new DateBox;
    edtPayRunDate->setObjectName("edtPayRunDate");
    edtPayRunDate->setDate(ToQDate(payRunDate));
    lblDateNote = NewTaxYearDateNote(payRunDate);
    // Default USC percentages. Each rate box is editable and offers "0" or its default, with the
    // default selected. `Input` divides the rate by 100.
    const char* rates[] = {"0.5", "2", "3", "8"};
    for (int i = 0; i < 4; ++i) {
        auto* box = new QComboBox;
        box->setObjectName(QString("edtUSCRate%1").arg(i + 1));
        box->setEditable(true);
        box->addItems({"0", rates[i]});
        box->setCurrentIndex(1);
        box->setMaximumWidth(80);
        edtUSCRate[std::size_t(i)] = box;
    }
    // Three cut-offs separate the four rate bands. The temporary Latin-1 name lasts until the end
    // of the full expression, which covers the whole `AmountEdit` call.
    for (int i = 0; i < 3; ++i)
        edtUSCCutoff[std::size_t(i)] =
            AmountEdit(QString("edtUSCCutoff%1").arg(i + 1).toLatin1().constData());
    cbUSCExempt = new QCheckBox("Exempt from USC");
    cbUSCExempt->setObjectName("cbUSCExempt");

    auto* tax = new QGroupBox(" Tax and USC (per week; per month when monthly) ");
    auto* t = new QGridLayout(tax);
    t->addWidget(new QLabel("Net Pay"), 0, 0);
    t->addWidget(editNetPay, 0, 1);
    t->addWidget(new QLabel("Pay period"), 0, 2);
    t->addWidget(cboPayPeriod, 0, 3);
    t->addWidget(new QLabel("Tax Credits"), 1, 0);
    t->addWidget(editTaxCredits, 1, 1);
    t->addWidget(new QLabel("Pay Run Date"), 1, 2);
    t->addWidget(edtPayRunDate, 1, 3);
    // Grid cells are placed by row and column, not by the order they are added. The date note goes
    // to row 7, below the USC rows 3–6.
    t->addWidget(lblDateNote, 7, 0, 1, 4);
    t->addWidget(new QLabel("Cut Off"), 2, 0);
    t->addWidget(editCutOff, 2, 1);
    t->addWidget(new QLabel("Tax Status"), 2, 2);
    t->addWidget(new QLabel("Week 1 / Month 1"), 2, 3);
    for (int i = 0; i < 4; ++i) {
        t->addWidget(new QLabel(QString("USC Rate %1").arg(i + 1)), 3 + i, 0);
        t->addWidget(edtUSCRate[std::size_t(i)], 3 + i, 1);
        if (i < 3) {
            t->addWidget(new QLabel(QString("USC Cutoff %1").arg(i + 1)), 3 + i, 2);
            t->addWidget(edtUSCCutoff[std::size_t(i)], 3 + i, 3);
        }
    }
    // Sits beside USC Rate 4, which has no cut-off box.
    t->addWidget(cbUSCExempt, 6, 2, 1, 2);
    return tax;
}

// The PRSI information.
QGroupBox* TfrmNetToGross::buildPrsiBox() {
    auto* prsi = new QGroupBox(" PRSI Info ");
    auto* p = new QVBoxLayout(prsi);
    auto check = [p](const char* name, const char* text) {
        auto* c = new QCheckBox(text);
        c->setObjectName(name);
        p->addWidget(c);
        return c;
    };
    cbMinor = check("cbMinor", "Minor (M)");
    cbContract = check("cbContract", "Contract (No PRSI)");
    cbRetired = check("cbRetired", "Retired/Pension (M)");
    cbCEScheme = check("cbCEScheme", "C E Scheme (A8/A9)");
    cbDirector = check("cbDirector", "Director (S)");
    cbClassJ = check("cbClassJ", "Class J (over 70 / CSP)");
    p->addStretch();
    return prsi;
}

// The employee whose figures were fetched, and "Find record".
QHBoxLayout* TfrmNetToGross::buildEmployeeLine() {
    editEmployee = new QLineEdit;
    editEmployee->setObjectName("editEmployee");
    editEmployee->setReadOnly(true);
    cmdFind = new QPushButton("Find record");
    cmdFind->setObjectName("cmdFind");
    // Without a database there is nothing to search, so "Find record" stays disabled.
    cmdFind->setEnabled(db_ != nullptr);
    auto* employee = new QHBoxLayout;
    employee->addWidget(new QLabel("Employee"));
    employee->addWidget(editEmployee, 1);
    employee->addWidget(cmdFind);
    return employee;
}

// The results of a calculation.
QGroupBox* TfrmNetToGross::buildResults() {
    auto* results = new QGroupBox(" Results ");
    auto* r = new QGridLayout(results);
    lblGrossPay = ResultLabel("lblGrossPay");
    lblTaxableLo = ResultLabel("lblTaxableLo");
    lblTaxableHi = ResultLabel("lblTaxableHi");
    lblTaxLo = ResultLabel("lblTaxLo");
    lblTaxHi = ResultLabel("lblTaxHi");
    lblTaxAmt = ResultLabel("lblTaxAmt");
    lblLevy = ResultLabel("lblLevy");
    lblPRSIAmt = ResultLabel("lblPRSIAmt");
    lblPRSIClass = ResultLabel("lblPRSIClass");
    lblNetPay = ResultLabel("lblNetPay");
    lblReached = new QLabel;
    lblReached->setObjectName("lblReached");
    lblReached->setWordWrap(true);
    r->addWidget(new QLabel("Gross Pay"), 0, 0);
    r->addWidget(lblGrossPay, 0, 1);
    r->addWidget(new QLabel("Taxable Pay"), 1, 0);
    r->addWidget(new QLabel("Tax"), 1, 2);
    r->addWidget(new QLabel("@ 20%"), 2, 0, Qt::AlignRight);
    r->addWidget(lblTaxableLo, 2, 1);
    r->addWidget(lblTaxLo, 2, 2);
    r->addWidget(new QLabel("@ 40%"), 3, 0, Qt::AlignRight);
    r->addWidget(lblTaxableHi, 3, 1);
    r->addWidget(lblTaxHi, 3, 2);
    r->addWidget(new QLabel("Tax Amount"), 4, 0);
    r->addWidget(lblTaxAmt, 4, 2);
    r->addWidget(new QLabel("USC"), 5, 0);
    r->addWidget(lblLevy, 5, 2);
    r->addWidget(new QLabel("PRSI"), 6, 0);
    r->addWidget(lblPRSIAmt, 6, 2);
    r->addWidget(new QLabel("PRSI Class"), 6, 3);
    r->addWidget(lblPRSIClass, 6, 4);
    r->addWidget(new QLabel("Net Pay"), 7, 0);
    r->addWidget(lblNetPay, 7, 2);
    r->addWidget(lblReached, 8, 0, 1, 5);
    return results;
}

// "Calculate" and "Close".
QHBoxLayout* TfrmNetToGross::buildButtons() {
    btnCalculate = new QPushButton("Calculate");
    btnCalculate->setObjectName("btnCalculate");
    btnCalculate->setDefault(true);
    btnClose = new QPushButton("Close");
    btnClose->setObjectName("btnClose");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCalculate);
    buttons->addWidget(btnClose);
    return buttons;
}

// Every amount shows 0.00 and the class and message are blank. This is how the dialog looks both
// before a calculation and after one that fails.
void TfrmNetToGross::clearResults() {
    for (QLabel* l : {lblGrossPay, lblTaxableLo, lblTaxableHi, lblTaxLo, lblTaxHi, lblTaxAmt,
                      lblLevy, lblPRSIAmt, lblNetPay})
        l->setText("0.00");
    lblPRSIClass->setText(QString());
    lblReached->setText(QString());
}

// Uses the fetched annual value only while the pay frequency matches the one it was fetched for
// and the box still shows the fetched text. For example, an annual 1000 fetched monthly shows
// 83.34 (1000 / 12, rounded up). With Monthly selected this returns 1000, not 83.34 × 12 =
// 1000.08. Typed or mismatched text is multiplied by `periodsPerYear`. Unreadable text gives
// nullopt.
std::optional<Money> TfrmNetToGross::annualOf(QLineEdit* box, const std::optional<Fetched>& fetched,
                                              int periodsPerYear) const {
    if (fetched && periodsPerYear == fetchedPerYear_ && box->text() == fetched->shown)
        return fetched->annual;
    const std::optional<Money> typed = ReadAmountBox(box);
    if (!typed) return std::nullopt;
    return *typed * periodsPerYear;
}

std::optional<NetToGrossCalculatorInput> TfrmNetToGross::Input() {
    NetToGrossCalculatorInput in;
    in.payInterval = IntervalOf(cboPayPeriod);
    // Figures are per week for weekly and fortnightly runs, per month for
    // monthly ones.
    const int perYear = in.payInterval == 2 ? 12 : 52;
    const auto net = ReadAmountBox(editNetPay);
    if (!net) return std::nullopt;
    in.wantedNet = *net;
    if (!TakeTypedDate(edtPayRunDate)) return std::nullopt;
    in.payDate = FromQDate(edtPayRunDate->date());
    const auto credits = annualOf(editTaxCredits, credits_, perYear);
    // Reading stops at the first unreadable box: the cut-off is read only after the credits have
    // been read.
    const auto cutOff = credits ? annualOf(editCutOff, cutOff_, perYear) : std::nullopt;
    if (!credits || !cutOff) return std::nullopt;
    in.annualTaxCredit = *credits;
    in.annualCutOff = *cutOff;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto c = annualOf(edtUSCCutoff[i], uscCutOff_[i], perYear);
        if (!c) return std::nullopt;
        in.annualUscCutOff[i] = *c;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        // The rate is a percentage, for example "0.5" → 0.005. Any text that does not parse stops
        // the calculation and puts focus on that box.
        const auto rate = Money::parse(ToUtf8(edtUSCRate[i]->currentText()));
        if (!rate) {
            CurrentPrompter().error("'" + ToUtf8(edtUSCRate[i]->currentText()) +
                                    "' is not a valid number");
            edtUSCRate[i]->setFocus();
            return std::nullopt;
        }
        in.uscRates[i] = *rate / 100;
    }
    in.uscExempt = cbUSCExempt->isChecked();
    in.prsiFlags.minor = cbMinor->isChecked();
    in.prsiFlags.contract = cbContract->isChecked();
    in.prsiFlags.retired = cbRetired->isChecked();
    in.prsiFlags.fasScheme = cbCEScheme->isChecked();
    in.prsiFlags.director = cbDirector->isChecked();
    in.prsiFlags.classJ = cbClassJ->isChecked();
    return in;
}

bool TfrmNetToGross::btnCalculateClick() {
    // Clearing first means a rejected input leaves zeros, not the figures from the previous run.
    clearResults();
    const std::optional<NetToGrossCalculatorInput> in = Input();
    if (!in) return false;
    result_ = CalcNetToGrossForPeriod(*in);
    const TrialNetPayParts& p = result_.parts;
    lblGrossPay->setText(MoneyText(result_.gross));
    lblTaxableLo->setText(MoneyText(result_.taxableLo));
    lblTaxableHi->setText(MoneyText(result_.taxableHi));
    lblTaxLo->setText(MoneyText(p.standardRateTax));
    lblTaxHi->setText(MoneyText(p.higherRateTax));
    lblTaxAmt->setText(MoneyText(p.tax));
    lblLevy->setText(MoneyText(p.usc));
    lblPRSIAmt->setText(MoneyText(p.employeePrsi));
    // Only the first character of the class is shown, for example "A1" → "A".
    lblPRSIClass->setText(Q(p.prsiClass.substr(0, 1)));
    lblNetPay->setText(MoneyText(p.net));
    // The below-refund refusal takes precedence. Otherwise, an unreached target names the nearest
    // net pay the calculation found.
    if (result_.belowRefund)
        lblReached->setText(Q(NetBelowRefundRefusal(in->wantedNet, p.net, "This calculation")));
    else if (!result_.reached)
        lblReached->setText("No gross pay gives a net pay of " + MoneyText(in->wantedNet) +
                            " exactly; the nearest net pay is " + MoneyText(p.net) + ".");
    return true;
}

void TfrmNetToGross::cmdFindClick() {
    if (!db_) return;
    if (const std::optional<int> empNo = SearchForEmployee(*db_, this)) ShowEmployee(*empNo);
}

void TfrmNetToGross::ShowEmployee(int empNo) {
    if (!db_) return;
    xbase::Cursor e = db_->cursor(tbl::Employee);
    e.setTag(tag::EmployeeByNumber);
    // An employee number not in the index returns early and leaves every box as it was.
    if (!e.seek(static_cast<double>(empNo))) return;
    const EmployeeRow row = ReadEmployeeRow(e);
    // A pay period of "M" divides annual figures by 12; any other value divides by 52.
    const int divisor = TrimBlanks(e.getString(fld::PAYPERIOD)) == "M" ? 12 : 52;
    auto fetch = [divisor](QLineEdit* box, Money annual) {
        // The text shown is rounded up to the cent. The exact annual figure is kept alongside it
        // for `annualOf`.
        Fetched f{annual, MoneyText(RoundUpToCent(annual / divisor), MoneyStyle::Plain)};
        box->setText(f.shown);
        return f;
    };
    editNetPay->setText("0.00");
    // Set together with the fetched values so that `annualOf` compares the selected frequency with
    // the one these figures were divided for.
    fetchedPerYear_ = divisor;
    credits_ = fetch(editTaxCredits, row.aTaxCredit);
    cutOff_ = fetch(editCutOff, row.aCutOff1);
    for (std::size_t i = 0; i < 3; ++i) uscCutOff_[i] = fetch(edtUSCCutoff[i], row.aUscCutOff[i]);
    editEmployee->setText(Q(TrimBlanks(row.firstName) + " " + TrimBlanks(row.lastName)));
    cbUSCExempt->setChecked(TrimBlanks(row.extFmUsc) == "Y");
    for (std::size_t i = 0; i < 4; ++i) {
        std::string rate = row.uscRates[i].toString(4);
        // Drops trailing zeros and then a bare point, but only while a point remains. For example,
        // "20.0000" → "20." → "20", and "0.5000" → "0.5".
        while (rate.find('.') != std::string::npos && (rate.back() == '0' || rate.back() == '.'))
            rate.pop_back();
        edtUSCRate[i]->setCurrentText(Q(rate));
    }
    // Results from the previous calculation belong to different figures, so they are cleared.
    clearResults();
}

void ShowNetToGross(CompanySession& session, QWidget* parent) {
    if (!session.Active()) {
        // With no active session there is no database, so only typed figures can be used and "Find
        // record" stays disabled.
        TfrmNetToGross form(nullptr, TaxYearDate(Date()), parent);
        RunModal(form);
        return;
    }
    TfrmNetToGross form(&session.PayrollData(), RunTaxYearDate(session), parent);
    RunModal(form);
}

}  // namespace tv
