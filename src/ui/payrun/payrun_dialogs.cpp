/*
 * Provides the pay run's modal dialogs: run settings, insurance weeks, the social welfare payment
 * and the USC week 53 choice with its table model. Each Show function builds its dialog on the
 * stack and runs it modally. It writes results back through its reference parameters only when the
 * dialog is accepted, so Cancel leaves the caller's values as they were. The run-settings dialog
 * keeps the interval and date in `controller_`, and each widget event hands them over and then
 * calls ShowRunPeriod to redraw the period labels. The week 53 dialog edits a copy of the caller's
 * choices through a model that holds a reference to that copy.
 */
#include "ui/payrun/payrun_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "data/catalogue.h"
#include "data/table_names.h"
#include "platform/prompts.h"
#include "platform/values/surname_order.h"
#include "platform/values/text.h"
#include "ui/kit/amount_box.h"
#include "ui/kit/box_leaving.h"
#include "ui/kit/clock_dates.h"
#include "ui/kit/date_box.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"

namespace tv {

// ---------------------------------------------------------------- run settings

TfrmRunSetting::TfrmRunSetting(xbase::Database& db, CompanySession& session, int defaultInterval,
                               QWidget* parent)
    : QDialog(parent), controller_(db, session, defaultInterval, CurrentPrompter()) {
    setObjectName("frmRunSetting");
    setWindowTitle("Payroll options");
    auto* group = new QGroupBox("Payroll run");
    auto* grid = new QGridLayout(group);
    txtDateRun = new DateBox;
    txtDateRun->setObjectName("txtDateRun");
    txtDateRun->setToolTip("Select Payrun Date");
    // The first date shown comes from the controller, which the initialiser list has already
    // built.
    txtDateRun->setDate(ToQDate(controller_.payDate()));
    cboInterval = new QComboBox;
    cboInterval->setObjectName("cboInterval");
    cboInterval->addItems({"Weekly", "Fortnightly", "Monthly"});
    // The combo's indices match the interval codes (0 weekly, 1 fortnightly, 2 monthly), so the
    // index is passed straight in.
    cboInterval->setCurrentIndex(controller_.interval());
    lblTaxWeek = new QLabel;
    pnlTaxWeek = new QLabel;
    pnlTaxWeek->setObjectName("pnlTaxWeek");
    pnlTaxWeek->setFrameShape(QFrame::Panel);
    pnlTaxWeek->setFrameShadow(QFrame::Sunken);
    pnlTaxWeek->setMinimumWidth(60);
    pnlLastRun = new QLabel;
    pnlLastRun->setObjectName("pnlLastRun");
    pnlLastRun->setFrameShape(QFrame::Panel);
    pnlLastRun->setFrameShadow(QFrame::Sunken);
    grid->addWidget(new QLabel("Run date"), 0, 0);
    grid->addWidget(txtDateRun, 0, 1);
    grid->addWidget(new QLabel("Wage Interval"), 1, 0);
    grid->addWidget(cboInterval, 1, 1);
    grid->addWidget(lblTaxWeek, 2, 0);
    grid->addWidget(pnlTaxWeek, 2, 1);
    grid->addWidget(new QLabel("Last processed"), 3, 0);
    grid->addWidget(pnlLastRun, 3, 1);
    grid->addWidget(NewTaxYearDateNote(controller_.payDate()), 4, 0, 1, 2);
    btnOK = new QPushButton("OK");
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel = new QPushButton("Cancel");
    btnCancel->setObjectName("btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // The tax week follows a date of 2025 as soon as the box takes it (a
    // date picked from the calendar leaves nothing); the date is judged as
    // the box is left, said once whichever way, and that key or click goes
    // no further.
    GuardedConnect(txtDateRun, &DateBox::dateEdited, this, [this](QDate date) {
        // While the user types, a date in any other year is ignored, and the controller keeps its
        // last 2025 date until the box is left.
        if (date.year() != 2025) return;
        controller_.setPayDate(FromQDate(date));
        ShowRunPeriod();
    });
    ConnectBoxLeft(txtDateRun, this, [this] { return txtDateRunExit(); });
    // Choosing an interval runs the same step as leaving the date box, so the controller receives
    // the new interval and the date is judged again.
    GuardedConnect(cboInterval, &QComboBox::activated, this, [this] { txtDateRunExit(); });
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    GuardedConnect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ShowRunPeriod();
    txtDateRun->setFocus();
}

// Returns true to let the focus leave the box, and false after a refusal.
bool TfrmRunSetting::txtDateRunExit() {
    // Left for Cancel: the dialog ends without a word about the date.
    if (btnCancel->hasFocus()) return true;
    // A date the box cannot take ends the step without touching the controller.
    if (!TakeTypedDate(txtDateRun)) return false;
    const Date date = FromQDate(txtDateRun->date());
    // The interval and the date are both handed over before ShowRunPeriod, so the shown period
    // follows the current choices.
    controller_.setInterval(cboInterval->currentIndex());
    controller_.setPayDate(date);  // says when the date is outside 2025
    ShowRunPeriod();
    if (date.year() == 2025) return true;
    refocusDate();
    return false;
}

void TfrmRunSetting::refocusDate() {
    txtDateRun->setFocus();
    txtDateRun->selectAll();
}

// Every refresh reads all three texts back from the controller and enables OK again.
void TfrmRunSetting::ShowRunPeriod() {
    lblTaxWeek->setText(Q(controller_.periodCaption()));
    pnlTaxWeek->setText(Q(controller_.periodText()));
    pnlLastRun->setText(Q(controller_.lastRunText()));
    btnOK->setEnabled(true);
}

void TfrmRunSetting::btnOKClick() {
    // OK takes the date as shown: pressed by its key, or with the box never
    // left, a date it refuses is said once and the dialog stays open with
    // the box focused for the correction.
    if (!TakeTypedDate(txtDateRun)) return;
    const Date typed = FromQDate(txtDateRun->date());
    // Example: a typed date of 30 Dec 2024, or a blank box, gives the kDateNotIn2025 warning and
    // returns the focus to the box, with the dialog still open.
    if (typed.isBlank() || typed.year() != 2025) {
        CurrentPrompter().message(kDateNotIn2025, "", PromptIcon::Warning, {PromptButton::Ok});
        refocusDate();
        return;
    }
    controller_.setInterval(cboInterval->currentIndex());
    controller_.setPayDate(typed);
    ShowRunPeriod();
    if (controller_.confirm()) {
        accept();
        return;
    }
    // No interval chosen (said): the list is there to choose one from.
    // Otherwise the week-53 question was answered Cancel.
    if (controller_.interval() < 0)
        cboInterval->setFocus();
    else
        reject();
}

// ---------------------------------------------------------------- insurable weeks

TfrmModInsWeeks::TfrmModInsWeeks(int weeks, std::string_view payFreq, QWidget* parent)
    : QDialog(parent) {
    setObjectName("frmModInsWeeks");
    // Any frequency other than "M" gets the fortnightly title, range and text.
    const bool monthly = payFreq == "M";
    setWindowTitle(monthly ? "Modify Insurance Weeks - Monthly Payroll"
                           : "Modify Insurance Weeks - Fortnightly Payroll");
    // Wide enough for the whole title (title bars draw it bold) beside the
    // frame's icon and buttons.
    QFont titleFont = font();
    titleFont.setBold(true);
    setMinimumWidth(QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + 160);
    edtWeeks = new QSpinBox;
    edtWeeks->setObjectName("edtWeeks");
    // QSpinBox clamps the starting value into this range, so for example 5 weeks passed for a
    // monthly payroll shows as 4.
    edtWeeks->setRange(1, monthly ? 4 : 2);
    edtWeeks->setValue(weeks);
    lblText = new QLabel(
        monthly ? "PRSI Class is calculated using monthly thresholds.\n4 or 5 PRSI insurance "
                  "weeks are assigned depending on the weeks in the month.If an employee has "
                  "worked only part of a month this can be specified here so the threshold is "
                  "reduced and fewer insurance weeks allocated.\nYou can select - 1, 2 or 3 "
                  "weeks. In a 5 week month the extra week will be added."
                : "PRSI Class is calculated using fortnightly thresholds and 2 PRSI Weeks are "
                  "assigned.\nIf an employee has worked only one week of a fortnight this can be "
                  "specified here so the threshold is reduced and fewer insurance weeks "
                  "allocated.");
    lblText->setWordWrap(true);
    lblText->setFrameShape(QFrame::Box);
    lblText->setMinimumWidth(380);
    btnSave = new QPushButton("Save");
    btnSave->setObjectName("btnSave");
    btnSave->setDefault(true);
    auto* cancel = new QPushButton("Cancel");
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Insurance Weeks for this Period:"));
    row->addWidget(edtWeeks);
    row->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(lblText);
    layout->addLayout(buttons);
    GuardedConnect(btnSave, &QPushButton::clicked, this, &QDialog::accept);
    GuardedConnect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TfrmModInsWeeks::weeks() const {
    return edtWeeks->value();
}

// `weeks` is both the starting value and the result; on Cancel it is left unchanged.
bool ShowModifyInsWeeks(int& weeks, std::string_view payFreq, QWidget* parent) {
    TfrmModInsWeeks form(weeks, payFreq, parent);
    if (RunModal(form) != QDialog::Accepted) return false;
    weeks = form.weeks();
    return true;
}

// ---------------------------------------------------------------- social welfare

TDisBenFrm::TDisBenFrm(Money amount, bool keepsCheque, bool editAllowed, bool maternity,
                       QWidget* parent, AmountRefusal refusal)
    : QDialog(parent), amount_(amount), refusal_(std::move(refusal)) {
    setObjectName("DisBenFrm");
    setWindowTitle(" Social Welfare Payments ");
    edtTaxEmpt = new QLineEdit(MoneyText(amount, MoneyStyle::Plain));
    edtTaxEmpt->setObjectName("edtTaxEmpt");
    edtTaxEmpt->setAlignment(Qt::AlignRight);
    // When editing is not allowed, the amount and the cheque box are both disabled, and OK keeps
    // the amount passed in.
    edtTaxEmpt->setEnabled(editAllowed);
    cbKeepChq = new QCheckBox("Employee keeps cheque");
    cbKeepChq->setObjectName("cbKeepChq");
    cbKeepChq->setToolTip("SW payment retained by employee");
    // A zero amount starts with the cheque box ticked, whatever `keepsCheque` says.
    cbKeepChq->setChecked(keepsCheque || amount.isZero());
    cbKeepChq->setEnabled(editAllowed);
    rgBenefitType = new QGroupBox(" Benefit Type ");
    rgBenefitType->setObjectName("rgBenefitType");
    rbIllness = new QRadioButton("Illness ");
    rbMaternity = new QRadioButton("Maternity/Paternity");
    (maternity ? rbMaternity : rbIllness)->setChecked(true);
    auto* radios = new QVBoxLayout(rgBenefitType);
    radios->addWidget(rbIllness);
    radios->addWidget(rbMaternity);
    auto* note = new QLabel(
        "Social Welfare Benefits are not \nsubject to PRSI or USC.\n\nTax Liability on Social "
        "Welfare \nPayments is met by adjustments \nto tax credits and rate bands by\nRevenue "
        "via RPN.");
    note->setFrameShape(QFrame::Box);
    auto* form = new QGridLayout;
    form->addWidget(new QLabel("Amount"), 0, 0);
    form->addWidget(edtTaxEmpt, 0, 1);
    form->addWidget(cbKeepChq, 1, 0, 1, 2);
    form->addWidget(rgBenefitType, 2, 0, 1, 2);
    btnOK = new QPushButton("OK");
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    auto* cancel = new QPushButton("Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(cancel);
    auto* top = new QHBoxLayout;
    top->addLayout(form);
    top->addWidget(note);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // The amount is kept on the time sheet, and added there to its pay
    // outside gross pay: a figure either field cannot hold, or one below
    // zero (which would lower that pay), is refused as the box is left, in
    // the clerk's words.
    LimitToNumberField(edtTaxEmpt, "Amount", NumberFieldOf(tbl::Weekly, fld::DB_NONTAX),
                       BelowZero::Refused);
    // Leaving the box passes true, so a refused amount is reported without this code moving the
    // focus back.
    ConnectBoxLeft(edtTaxEmpt, this, [this] { return typedAmount(true).has_value(); });
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    GuardedConnect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// An amount the box cannot read gives nullopt without a message from here. Otherwise `refusal_` is
// asked, when set, and any non-empty text it returns is shown as a warning and the amount is
// refused. An empty text, or no `refusal_` at all, accepts the typed amount.
std::optional<Money> TDisBenFrm::typedAmount(bool leaving) {
    const auto typed = ReadAmountBox(edtTaxEmpt);
    if (!typed) return std::nullopt;
    if (const std::string why = refusal_ ? refusal_(*typed) : std::string(); !why.empty()) {
        CurrentPrompter().warning(why);
        if (!leaving) {
            edtTaxEmpt->setFocus();
            edtTaxEmpt->selectAll();
        }
        return std::nullopt;
    }
    return typed;
}

void TDisBenFrm::btnOKClick() {
    // With the box disabled, `amount_` keeps the value given to the constructor.
    if (edtTaxEmpt->isEnabled()) {
        const auto typed = typedAmount(false);
        if (!typed) return;
        amount_ = *typed;
    }
    accept();
}

bool TDisBenFrm::keepsCheque() const {
    return cbKeepChq->isChecked();
}

bool TDisBenFrm::maternity() const {
    return rbMaternity->isChecked();
}

// The amount, the cheque flag and the benefit type are written back together, and only on OK.
bool ShowSocialWelfarePayment(Money& amount, bool& keepsCheque, bool editAllowed, bool& maternity,
                              QWidget* parent, TDisBenFrm::AmountRefusal refusal) {
    TDisBenFrm form(amount, keepsCheque, editAllowed, maternity, parent, std::move(refusal));
    if (RunModal(form) != QDialog::Accepted) return false;
    amount = form.amount();
    keepsCheque = form.keepsCheque();
    maternity = form.maternity();
    return true;
}

// ---------------------------------------------------------------- week 53

namespace {

// The choices are listed by last name as every list of employees is.
SurnameSortKey LastNameKey(const UscWeek53Choice& r) {
    // The first name and employee number are passed along with the last name to build the sort
    // key.
    return MakeSurnameSortKey(r.lastName, r.firstName, r.empNo);
}

}  // namespace

// The model keeps a reference to `rows`. A tick or a sort changes that vector directly, so it must
// outlive the model.
UscWeek53Model::UscWeek53Model(std::vector<UscWeek53Choice>& rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows) {}

int UscWeek53Model::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int UscWeek53Model::columnCount(const QModelIndex& parent) const {
    // The four columns are employee number, first name, last name and the week 53 tick.
    return parent.isValid() ? 0 : 4;
}

QVariant UscWeek53Model::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const UscWeek53Choice& r = rows_[std::size_t(index.row())];
    // The tick column carries only a check state and no text.
    if (index.column() == 3) {
        if (role == Qt::CheckStateRole) return r.uscWeek53 ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case 0:
            // The number is padded on the left to five characters, so 42 shows as "   42".
            return QString::number(r.empNo).rightJustified(5);
        case 1:
            return Q(r.firstName);
        case 2:
            return Q(r.lastName);
    }
    return {};
}

bool UscWeek53Model::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != 3 || role != Qt::CheckStateRole) return false;
    // Only Qt::Checked sets the flag; any other value clears it.
    rows_[std::size_t(index.row())].uscWeek53 = value.toInt() == Qt::Checked;
    emit dataChanged(index, index);
    return true;
}

// Only the tick column can be checked by the user; no cell is editable as text.
Qt::ItemFlags UscWeek53Model::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 3) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant UscWeek53Model::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal) return {};
    // The header of the column the rows are sorted by is drawn bold.
    if (role == Qt::FontRole && section == sortColumn_) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role != Qt::DisplayRole) return {};
    static const char* const kTitles[] = {"Emp\nNo", "First Name", "Last Name", "USC\nWeek 53"};
    return section >= 0 && section < 4 ? QString(kTitles[section]) : QVariant();
}

void UscWeek53Model::sortBy(int column) {
    // Clicking the sorted column again flips the direction, while a new column always starts
    // ascending. For example, clicking column 0 twice gives ascending and then descending numbers.
    descending_ = column == sortColumn_ ? !descending_ : false;
    sortColumn_ = column;
    beginResetModel();
    const auto before = [column](const UscWeek53Choice& a, const UscWeek53Choice& b) {
        switch (column) {
            case 0:
                return a.empNo < b.empNo;
            case 1:
                return TextSortKey(a.firstName) < TextSortKey(b.firstName);
            case 3:
                // An ascending sort on the tick column puts unticked rows before ticked ones.
                return !a.uscWeek53 && b.uscWeek53;
            default:
                // Column 2, and any other column, sorts by the surname key.
                return SortsBeforeBySurname(LastNameKey(a), LastNameKey(b));
        }
    };
    // Because the sort is stable, rows that tie keep their previous order, so sorting by the tick
    // column keeps the earlier order within each group.
    std::stable_sort(rows_.begin(), rows_.end(),
                     [&](const UscWeek53Choice& a, const UscWeek53Choice& b) {
                         return descending_ ? before(b, a) : before(a, b);
                     });
    endResetModel();
    // The header is refreshed so the bold title follows the new sort column.
    emit headerDataChanged(Qt::Horizontal, 0, 3);
}

void UscWeek53Model::setAll(bool on) {
    for (UscWeek53Choice& r : rows_) r.uscWeek53 = on;
    // With no rows there is no valid range to report, so no signal is sent.
    if (!rows_.empty()) emit dataChanged(index(0, 3), index(rowCount() - 1, 3));
}

TfrmUSC_Week53::TfrmUSC_Week53(std::vector<UscWeek53Choice>& choices, QWidget* parent)
    : QDialog(parent) {
    setObjectName("frmUSC_Week53");
    setWindowTitle("Apply additional USC cut-off points week 53");
    model_ = new UscWeek53Model(choices, this);
    const bool sortedByLastName =
        std::is_sorted(choices.begin(), choices.end(), [](const auto& a, const auto& b) {
            return SortsBeforeBySurname(LastNameKey(a), LastNameKey(b));
        });
    // Choices that already come in surname order are left as given; otherwise they are sorted by
    // last name at once.
    if (!sortedByLastName) model_->sortBy(2);
    grid = NewGrid(nullptr, "grdUSC", model_,
                   {.wholeRows = true, .stretchLast = true, .fitColumns = true});
    GuardedConnect(grid->horizontalHeader(), &QHeaderView::sectionClicked, model_,
                   [this](int c) { model_->sortBy(c); });
    // One click on the check column changes the choice.
    GuardedConnect(grid, &QTableView::clicked, this, [this](const QModelIndex& i) {
        // The new state is the opposite of the one the model reports, written through setData so
        // the view hears of it.
        if (i.column() != 3) return;
        model_->setData(i,
                        model_->data(i, Qt::CheckStateRole).toInt() == Qt::Checked ? Qt::Unchecked
                                                                                   : Qt::Checked,
                        Qt::CheckStateRole);
    });
    btnUpdate = new QPushButton("Update ");
    btnUpdate->setObjectName("btnUpdate");
    btnCancel = new QPushButton("Cancel");
    btnSelectAll = new QPushButton("Select All");
    btnUnselectAll = new QPushButton("Unselect All");
    btnHelp = new QPushButton("Help");
    btnHelp->setObjectName("btnHelp");
    // With autoDefault off, Enter never lands on Help.
    btnHelp->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnSelectAll);
    buttons->addWidget(btnUnselectAll);
    buttons->addStretch();
    buttons->addWidget(btnUpdate);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid);
    layout->addLayout(buttons);
    resize(480, 360);
    // Wide enough for the longest name whole.
    WidenForGrid(*this, *grid);
    GuardedConnect(btnSelectAll, &QPushButton::clicked, this, [this] { model_->setAll(true); });
    GuardedConnect(btnUnselectAll, &QPushButton::clicked, this, [this] { model_->setAll(false); });
    // Update only accepts, because every tick already sits in the vector the model edits.
    GuardedConnect(btnUpdate, &QPushButton::clicked, this, &QDialog::accept);
    GuardedConnect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    GuardedConnect(btnHelp, &QPushButton::clicked, this, [this] {
        CurrentPrompter().information(kUscWeek53Help, ToUtf8(windowTitle()));
    });
}

bool ShowUscWeek53Choice(std::vector<UscWeek53Choice>& choices, QWidget* parent) {
    // The dialog edits a copy, and the caller's choices are replaced only on Update, so Cancel
    // discards every tick.
    std::vector<UscWeek53Choice> edited = choices;
    TfrmUSC_Week53 form(edited, parent);
    if (RunModal(form) != QDialog::Accepted) return false;
    choices = edited;
    return true;
}

}  // namespace tv
