/*
 * A dialog for entering one expense or benefit item, with an ItemEntry holding the item's state
 * and rules. The constructor lays out the payment date, a rate combo, three read-only worked-out
 * boxes and the units box, then wires them up. Date changes go to the entry and are put back when
 * refused. Choosing a description picks a rate and switches the layout between days and amount.
 * Leaving the units box reads them and redisplays the total. Save takes the typed date and units
 * again before the entry saves, and an event filter makes Enter and the arrow keys move focus.
 */
#include "ui/revenue/expense_item_add_form.h"

#include <QAbstractItemView>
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
#include "ui/kit/amount_box.h"
#include "ui/kit/box_leaving.h"
#include "ui/kit/clock_dates.h"
#include "ui/kit/date_box.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/read_only_box.h"

namespace tv {

namespace {

// The allowance, multiplier and total follow from the other boxes: Tab
// passes them by.
constexpr ReadOnlyBoxStyle kWorkedOut{.rightAligned = true, .skippedByTab = true};

}  // namespace

TfrmAddExpenseItem::~TfrmAddExpenseItem() {
    // Destroying a shown dialog takes the focus from its boxes, which then
    // report their editing finished: by then only the QDialog part is left.
    units_->disconnect(this);
    date_->disconnect(this);
}

TfrmAddExpenseItem::TfrmAddExpenseItem(expenses::ItemEntry& entry, QWidget* parent)
    : QDialog(parent), entry_(entry) {
    setObjectName("frmAddExpenseItem");
    setWindowTitle("Expense/Benefit Item");
    setMinimumWidth(340);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;

    date_ = new DateBox;
    date_->setObjectName("dtpPayDate");
    // Only payment dates between the entry's first and last allowed dates can be chosen. The box
    // starts at the entry's date.
    date_->setDateRange(ToQDate(expenses::FirstPaymentDate()),
                        ToQDate(expenses::LastPaymentDate()));
    date_->setDate(ToQDate(entry_.paidOn()));
    grid->addWidget(new QLabel("Payment Date"), 0, 0);
    grid->addWidget(date_, 0, 1);

    description_ = new QComboBox;
    description_->setObjectName("cboDescription");
    for (const expenses::ExpenseRate& r : entry_.rates()) description_->addItem(Q(r.desc));
    // Index -1 shows no rate until one is chosen. The activated signal fires only on a user's
    // choice, so filling the list changes nothing.
    description_->setCurrentIndex(-1);
    description_->setMinimumContentsLength(15);
    grid->addWidget(new QLabel("Description"), 1, 0);
    grid->addWidget(description_, 1, 1);

    allowanceLabel_ = new QLabel("Daily Allowance");
    allowance_ = ReadOnlyBox("edtDailyAllowance", kWorkedOut);
    // The daily allowance is a fixed constant, shown for days items only.
    allowance_->setText(MoneyText(expenses::kDailyAllowance));
    grid->addWidget(allowanceLabel_, 2, 0);
    grid->addWidget(allowance_, 2, 1);

    multiplierLabel_ = new QLabel("Multiplier");
    multiplier_ = ReadOnlyBox("edtMultiplier", kWorkedOut);
    // The multiplier shows 1.00 until a rate is chosen and its multiplier is written in.
    multiplier_->setText("1.00");
    grid->addWidget(multiplierLabel_, 3, 0);
    grid->addWidget(multiplier_, 3, 1);

    unitsLabel_ = new QLabel("Amount");
    unitsLabel_->setObjectName("lblUnits");
    units_ = new QLineEdit;
    units_->setObjectName("edtUnits");
    units_->setAlignment(Qt::AlignRight);
    grid->addWidget(unitsLabel_, 4, 0);
    grid->addWidget(units_, 4, 1);

    total_ = ReadOnlyBox("edtTotal", kWorkedOut);
    grid->addWidget(new QLabel("Total "), 5, 0);
    grid->addWidget(total_, 5, 1);
    layout->addLayout(grid);
    layout->addWidget(NewTaxYearDateNote(entry_.paidOn()));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_ = new QPushButton("Cancel");
    cancel_->setObjectName("btnCancel");
    save_ = new QPushButton("Save");
    save_->setObjectName("btnSave");
    // With auto-default off, Enter in a box does not press Save or Cancel, and the event filter
    // decides what Enter does.
    save_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    layout->addLayout(buttons);

    // The filter goes on each focusable control, so Enter and the arrow keys behave the same on
    // all of them.
    for (QWidget* w : std::initializer_list<QWidget*>{date_, description_, units_, cancel_, save_})
        w->installEventFilter(this);
    setTabOrder(date_, description_);
    setTabOrder(description_, units_);
    setTabOrder(units_, save_);
    setTabOrder(save_, cancel_);

    // A date the entry refuses is put back to the date it holds. Putting it back emits dateChanged
    // again, this time with that held date.
    GuardedConnect(date_, &DateBox::dateChanged, this, [this](QDate d) {
        if (!entry_.setPaidOn(FromQDate(d))) date_->setDate(ToQDate(entry_.paidOn()));
    });
    GuardedConnect(description_, &QComboBox::activated, this,
                   &TfrmAddExpenseItem::cboDescriptionChange);
    // Leaving the units box reads them through edtUnitsExit, whose false result marks them
    // refused.
    ConnectBoxLeft(units_, this, [this] { return edtUnitsExit(); });
    GuardedConnect(save_, &QPushButton::clicked, this, &TfrmAddExpenseItem::btnSaveClick);
    GuardedConnect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    // Run once at the end so the label, visible boxes and total match the entry's starting kind
    // before any rate is chosen.
    layOutKind();
    showTotal();
    date_->setFocus();
}

// A duplicate choice sends focus back to the date and leaves the rate, multiplier and layout as
// they were. A description with no matching rate resets the box: to the first item when the entry
// already has a rate, otherwise to no selection, and the box keeps focus. Only a chosen rate
// updates the multiplier and layout and rereads the units, so the total uses the new rate.
void TfrmAddExpenseItem::cboDescriptionChange() {
    using Choice = expenses::ItemEntry::Choice;
    switch (entry_.chooseRate(ToUtf8(description_->currentText()))) {
        case Choice::Duplicate:
            date_->setFocus();
            return;
        case Choice::NoMatch:
            description_->setCurrentIndex(entry_.rate() ? 0 : -1);
            description_->setFocus();
            return;
        case Choice::Chosen:
            break;
    }
    multiplier_->setText(MoneyText(entry_.multiplier()));
    layOutKind();
    edtUnitsExit();
}

// Days items show the daily allowance and hide the multiplier, and amount items the reverse. The
// label text also names the box in LimitToNumberField's messages.
void TfrmAddExpenseItem::layOutKind() {
    const bool days = entry_.kind() == expenses::ItemEntry::Kind::Days;
    unitsLabel_->setText(days ? "No. of Days" : "Amount");
    allowanceLabel_->setVisible(days);
    allowance_->setVisible(days);
    multiplierLabel_->setVisible(!days);
    multiplier_->setVisible(!days);
    // NUMDAYS holds two whole digits; an amount, what AMOUNT holds.  What
    // does not fit, or days that are not whole, are refused as the box is
    // left, never kept as some other number.  An item of less than nothing
    // means nothing (an amount may be 0).
    LimitToNumberField(units_, days ? "No. of Days" : "Amount",
                       NumberFieldOf(tbl::ExpBenefit, days ? fld::NUMDAYS : fld::AMOUNT),
                       BelowZero::Refused);
}

// Days are read as a whole count and stored as euros, so 3 days become units of 3.00. Amounts are
// stored as typed. A box that cannot be read returns false before the entry changes.
bool TfrmAddExpenseItem::edtUnitsExit() {
    const bool days = entry_.kind() == expenses::ItemEntry::Kind::Days;
    if (days) {
        const std::optional<int> n = ReadCountBox(units_);
        if (!n) return false;
        entry_.setUnits(Money::fromEuros(*n));
    } else {
        const std::optional<Money> m = ReadAmountBox(units_);
        if (!m) return false;
        entry_.setUnits(*m);
    }
    // The total is what AMOUNT stores.
    if (const std::string why = WorkedOutNumberRefusal(
            days ? "No. of Days x Daily Allowance" : "Amount x Multiplier", "Total", entry_.total(),
            NumberFieldOf(tbl::ExpBenefit, fld::AMOUNT));
        !why.empty()) {
        // A refused total is warned about and not shown; the total box keeps its previous figure.
        CurrentPrompter().warning(why);
        return false;
    }
    showTotal();
    return true;
}

void TfrmAddExpenseItem::showTotal() {
    total_->setText(MoneyText(entry_.total()));
}

// TakeTypedDate comes first so a date typed but not yet taken by the box counts, and the dialog
// stays open when it fails. The same holds when the entry's save returns nothing. added_ is set
// only when a save succeeds.
void TfrmAddExpenseItem::btnSaveClick() {
    if (!TakeTypedDate(date_)) return;
    // Units refused are said and kept for correcting, never saved as
    // whatever they were before.
    if (!edtUnitsExit()) return;
    const std::optional<int> result = entry_.save();
    if (!result) return;
    added_ = *result;
    accept();
}

// Only key presses without modifiers are handled, the keypad modifier aside, so keypad Enter
// counts as Enter. Returning true swallows the key. Keys passed on reach the control as usual.
bool TfrmAddExpenseItem::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier) return QDialog::eventFilter(watched, event);
    // While the description list is open, the arrow keys stay with the list to move its selection.
    const bool listOpen = watched == description_ && description_->view()->isVisible();
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // On a button Enter presses it; elsewhere it moves on, and
            // leaving a box reads what was typed.
            if (watched == save_ || watched == cancel_) break;
            focusNextChild();
            return true;
        case Qt::Key_Down:
            if (listOpen) break;
            focusNextChild();
            return true;
        case Qt::Key_Up:
            if (listOpen) break;
            focusPreviousChild();
            return true;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

// The entry lives only for this call and the dialog holds it by reference. A cancelled dialog
// returns 0, since added_ is set only by a save.
int ShowAddExpenseBenefitItem(bool onlyOne, std::vector<int> empNos,
                              expenses::ExpenseItemList& list,
                              std::vector<expenses::ExpenseRate> rates, Date paidOn,
                              QWidget* parent) {
    expenses::ItemEntry entry(CurrentPrompter(), list, std::move(rates), onlyOne, std::move(empNos),
                              paidOn);
    TfrmAddExpenseItem dialog(entry, parent);
    RunModal(dialog);
    return dialog.added();
}

}  // namespace tv
