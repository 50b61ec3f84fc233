#include "ui/payrun/pay_item_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/catalogue.h"
#include "data/table_names.h"
#include "platform/prompts.h"
#include "ui/employees/control_keys.h"
#include "ui/kit/amount_box.h"
#include "ui/kit/box_leaving.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/qt_bridge.h"

namespace tv {

namespace {

QLineEdit* Number(const char* name, bool readOnly = false) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight);
    e->setReadOnly(readOnly);
    return e;
}

QCheckBox* Flag(const char* caption, const char* name) {
    auto* c = new QCheckBox(caption);
    c->setObjectName(name);
    c->setEnabled(false);
    return c;
}

const std::pair<const char*, const char*> kCsoTypes[] = {
    {"R", "Basic Wage/Salary"},          {"O", "Overtime"},
    {"X", "Exclude from CSO"},           {"B", "Regular Bonus"},
    {"S", "Regular Shift Allowances"},   {"I", "Irregular Bonus"},
    {"A", "Irregular Shift Allowances"}, {"D", "Redundancy"},
    {"C", "BIK Company Vehicles"},       {"H", "BIK Health Ins"},
    {"E", "BIK Staff Housing"},          {"T", "BIK Other"},
};

}  // namespace

TfrmTS_PayItem::TfrmTS_PayItem(PayItemController controller, SaveLine saveLine, QWidget* parent)
    : QDialog(parent), controller_(std::move(controller)), saveLine_(std::move(saveLine)) {
    setObjectName("frmTS_PayItem");
    setWindowTitle(Q(controller_.caption()));
    cboDescription = new QComboBox;
    cboDescription->setObjectName("cboDescription");
    cboDescription->addItem(QString());
    for (const PayRate& r : controller_.rates().all()) cboDescription->addItem(Q(r.desc));
    edtUnits = Number("edtUnits");
    edtHours = Number("edtHours");
    edtTotal = Number("edtTotal", true);
    edtBasicRate = Number("edtBasicRate", true);
    edtRateMult = Number("edtRateMult", true);
    edtHrsFact = Number("edtHrsFact", true);
    lblUnits = new QLabel("Units");
    lblBasicRate = new QLabel("Basic Rate");
    lblRateMult = new QLabel("Rate Multiplier");
    lblHours = new QLabel("Hours");
    lblHrsFact = new QLabel("Hours Factor");
    lblType = new QLabel;
    lblType->setObjectName("lblType");
    lblNote = new QLabel("Basic Rate x Rate Multiplier x Units = Total");
    lblHrsFactText = new QLabel(
        "Hours Factor is the number of hours the Basic Rate is for. If paid hourly, this will "
        "be 1, if paid a salary then this will be the number of hours worked in the pay "
        "period.");
    lblHrsFactText->setWordWrap(true);
    // A wrapped label is not given the height its lines need when the
    // dialog is laid out at its smallest; reserve it for the narrowest width
    // the note may have.
    lblHrsFactText->setMinimumWidth(280);
    lblHrsFactText->setMinimumHeight(lblHrsFactText->heightForWidth(280));
    cbTaxable = Flag("Taxable", "cbTaxable");
    cbPRSIEx = Flag("PRSI Exempt", "cbPRSIEx");
    cbUSCEx = Flag("USC Exempt", "cbUSCEx");
    cbBIK = Flag("Benefit in Kind", "cbBIK");
    cbMedIns = Flag("Med Insurance BIK", "cbMedIns");
    cbSBR = Flag("Share Based Remuneration", "cbSBR");
    cbExFmGP = Flag("Exempt from Gross Pay", "cbExFmGP");
    cbLumpSum = Flag("Lump sum", "cbLumpSum");
    cboCSOType = new QComboBox;
    cboCSOType->setObjectName("cboCSOType");
    for (const auto& [code, name] : kCsoTypes) cboCSOType->addItem(name, code);
    cboCSOType->setEnabled(false);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Description"), 0, 0);
    grid->addWidget(cboDescription, 0, 1, 1, 3);
    grid->addWidget(lblType, 1, 1, 1, 3);
    grid->addWidget(lblBasicRate, 2, 0);
    grid->addWidget(edtBasicRate, 2, 1);
    grid->addWidget(lblRateMult, 3, 0);
    grid->addWidget(edtRateMult, 3, 1);
    grid->addWidget(lblUnits, 4, 0);
    grid->addWidget(edtUnits, 4, 1);
    grid->addWidget(lblHours, 5, 0);
    grid->addWidget(edtHours, 5, 1);
    grid->addWidget(new QLabel("Total"), 6, 0);
    grid->addWidget(edtTotal, 6, 1);
    grid->addWidget(lblNote, 7, 0, 1, 2);
    grid->addWidget(lblHrsFact, 8, 0);
    grid->addWidget(edtHrsFact, 8, 1);
    grid->addWidget(lblHrsFactText, 9, 0, 1, 2);
    auto* flags = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{cbTaxable, cbPRSIEx, cbUSCEx, cbBIK, cbMedIns,
                                                      cbSBR, cbExFmGP, cbLumpSum})
        flags->addWidget(w);
    flags->addWidget(new QLabel("CSO Type"));
    flags->addWidget(cboCSOType);
    flags->addStretch();
    grid->addLayout(flags, 2, 2, 8, 2);

    btnSave = new QPushButton("Save");
    btnSave->setObjectName("btnSave");
    btnCancel = new QPushButton("Cancel");
    btnCancel->setObjectName("btnCancel");
    btnClose = new QPushButton("Close");
    btnClose->setObjectName("btnClose");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    GuardedConnect(cboDescription, &QComboBox::activated, this,
                   [this](int i) { cboDescriptionChosen(i); });
    LimitToNumberField(edtHours, "Hours", NumberFieldOf(tbl::Gross, fld::HOURS));
    ConnectBoxLeft(edtUnits, this, [this] { return edtUnitsExit(); });
    ConnectBoxLeft(edtHours, this, [this] { return ReadAmountBox(edtHours).has_value(); });
    GuardedConnect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    GuardedConnect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    GuardedConnect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    const bool view = controller_.mode() == PayItemMode::View;
    btnSave->setVisible(!view);
    btnCancel->setVisible(!view);
    btnClose->setVisible(view);
    cboDescription->setEnabled(!view);
    edtUnits->setReadOnly(view);
    edtHours->setReadOnly(view);
    showLine();
    PreviewControlKeys(this);
    if (controller_.mode() == PayItemMode::Add) cboDescription->setFocus();
}

bool TfrmTS_PayItem::eventFilter(QObject* watched, QEvent* event) {
    // Up and Down move between the controls unless a list is open.
    if (const int step = PreviewedFocusStep(this, watched, event)) {
        focusNextPrevChild(step > 0);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmTS_PayItem::showLine() {
    const PayLine& l = controller_.line();
    const int at = cboDescription->findText(Q(l.desc).trimmed());
    cboDescription->setCurrentIndex(at < 0 ? 0 : at);
    // Days of the remote working allowance are whole numbers.
    edtUnits->setText(controller_.payType() == "D" ? Q(StoredNumberText(l.units, 0))
                                                   : MoneyText(l.units, MoneyStyle::Plain));
    edtHours->setText(MoneyText(l.hours, MoneyStyle::Plain));
    shownUnits_ = edtUnits->text();
    shownHours_ = edtHours->text();
    edtTotal->setText(MoneyText(l.total));
    edtBasicRate->setText(MoneyText(controller_.employee().basicPay));
    edtHrsFact->setText(MoneyText(controller_.employee().hoursFactor));
    edtRateMult->setText(MoneyText(controller_.rateMultiplier()));
    lblType->setText(Q(controller_.typeLabel()));
    cbTaxable->setChecked(l.taxable);
    cbPRSIEx->setChecked(l.prsiEx);
    cbUSCEx->setChecked(l.incLevEx);
    cbBIK->setChecked(l.bik);
    cbMedIns->setChecked(l.medIns);
    cbSBR->setChecked(l.sbrBik);
    cbExFmGP->setChecked(l.exFmGP);
    cbLumpSum->setChecked(l.lumpSum);
    cboCSOType->setCurrentIndex(std::max(0, cboCSOType->findData(Q(l.csoType))));
    ShowPayItemLayout();
}

void TfrmTS_PayItem::ShowPayItemLayout() {
    const std::string& type = controller_.payType();
    const bool m = type == "M", d = type == "D", e = type == "E";
    lblUnits->setText(Q(controller_.unitsLabel()));
    // The line's UNITS holds so much; the box is named as its caption reads.
    // Days are whole and never below zero: "1.5" or "-5" typed is refused
    // as the box is left (ReadWholeCountBox), never kept as some other
    // number; so are days whose allowance the sheet cannot pay (setUnits).
    LimitToNumberField(edtUnits, ToUtf8(lblUnits->text()), NumberFieldOf(tbl::Gross, fld::UNITS),
                       d ? BelowZero::Refused : BelowZero::Allowed);
    lblBasicRate->setVisible(m || d);
    edtBasicRate->setVisible(m || d);
    lblBasicRate->setText(d ? "Daily Allowance" : "Basic Rate");
    if (d) edtBasicRate->setText(MoneyText(kRemoteDailyRate, MoneyStyle::Plain));
    // Each caption comes and goes with its box.
    lblHrsFact->setVisible(m);
    edtHrsFact->setVisible(m);
    lblHrsFactText->setVisible(m);
    lblNote->setVisible(m);
    lblHours->setVisible(!d && !e);
    edtHours->setVisible(!d && !e);
    lblRateMult->setVisible(!d);
    edtRateMult->setVisible(!d);
}

void TfrmTS_PayItem::cboDescriptionChosen(int index) {
    if (index <= 0) {
        controller_.chooseRate("");
        return;
    }
    controller_.chooseRate(cboDescription->itemText(index).toStdString());
    // A line becoming one of days keeps the whole days its box shows.
    if (controller_.payType() == "D")
        controller_.setUnits(StoredNumber(controller_.line().units, 0));
    showLine();
}

bool TfrmTS_PayItem::takeTyped(bool unitsLeft, bool leaving) {
    // Text that is not a number is refused where it was typed, never read
    // as 0.
    const auto hours = ReadAmountBox(edtHours);
    if (!hours) return false;
    std::optional<Money> units;
    if (controller_.payType() == "D") {
        if (const std::optional<int> days = ReadWholeCountBox(edtUnits))
            units = Money::fromEuros(*days);
    } else {
        units = ReadAmountBox(edtUnits);
    }
    if (!units) return false;
    // Units left after a change work the hours out again over those shown;
    // Save keeps the hours shown.
    if (unitsLeft) controller_.setHours(*hours);
    // Units whose worked-out hours the line cannot hold are refused as
    // typed: the units box keeps them and the focus.
    if (!controller_.setUnits(*units)) {
        if (!leaving) edtUnits->setFocus();
        return false;
    }
    if (!unitsLeft) controller_.setHours(*hours);
    return true;
}

bool TfrmTS_PayItem::edtUnitsExit() {
    if (!takeTyped(true, true)) return false;
    showLine();
    return true;
}

void TfrmTS_PayItem::btnSaveClick() {
    if (!takeTyped(false)) return;
    if (!controller_.save()) {
        showLine();
        return;
    }
    if (!saveLine_(controller_.line())) {
        // Refused for the sheet (the user was told): the line stays as
        // typed, its units ready to be put right, and still a change that
        // Cancel, Esc and the window's close ask about.
        edtUnits->setFocus();
        edtUnits->selectAll();
        return;
    }
    controller_.posted();
    changesMade_ = true;
    if (controller_.mode() != PayItemMode::Add) {
        closing_ = true;
        accept();
        return;
    }
    if (CurrentPrompter().yesNo("Add another pay item?", "Pay Items")) {
        controller_.startAnother();
        showLine();
        cboDescription->setFocus();
        return;
    }
    closing_ = true;
    accept();
}

bool TfrmTS_PayItem::typedNotTaken() const {
    // A box whose text is no longer what the line showed was typed in;
    // hours are handed over only at Save, units as their box is left.
    return edtUnits->text() != shownUnits_ || edtHours->text() != shownHours_;
}

void TfrmTS_PayItem::btnCancelClick() {
    if ((controller_.changed() || typedNotTaken()) &&
        !CurrentPrompter().yesNo("Cancel changes to Pay Item?", "Pay Item Changed", true))
        return;
    closing_ = true;
    QDialog::reject();
}

void TfrmTS_PayItem::reject() {
    if (closing_ || controller_.mode() == PayItemMode::View) {
        QDialog::reject();
        return;
    }
    btnCancelClick();
}

void TfrmTS_PayItem::keyPressEvent(QKeyEvent* event) {
    // Enter moves to the next control, as the users of this form expect.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (focusWidget() == edtUnits) {
            // Refused units keep the focus where they were typed.
            bool taken = false;
            RunGuardedHandler(HandlerCaption(this), [&] {
                taken = takeTyped(true);
                if (taken) showLine();
            });
            if (!taken) return;
        }
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ShowTimeSheetPayItem(PayItemController controller, TfrmTS_PayItem::SaveLine saveLine,
                          QWidget* parent) {
    TfrmTS_PayItem form(std::move(controller), std::move(saveLine), parent);
    RunModal(form);
    return form.changesMade();
}

}  // namespace tv
