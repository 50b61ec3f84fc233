#include "ui/employees/holiday_forms.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>
#include <optional>
#include <string>

#include "data/catalogue.h"
#include "data/current_period.h"
#include "data/table_names.h"
#include "employees/absence_totals.h"
#include "employees/employee_search.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "rules/pay_periods.h"
#include "ui/employees/dialog_buttons.h"
#include "ui/employees/employee_dialogs.h"
#include "ui/employees/record_binding.h"
#include "ui/kit/amount_box.h"
#include "ui/kit/box_leaving.h"
#include "ui/kit/client_dataset_model.h"
#include "ui/kit/clock_dates.h"
#include "ui/kit/date_box.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"

namespace tv {

namespace {

QLineEdit* NumberEdit(std::string_view name, Money value = Money()) {
    auto* e = new QLineEdit(MoneyText(value, MoneyStyle::Plain));
    e->setObjectName(Q(name));
    e->setAlignment(Qt::AlignRight);
    return e;
}

// A box that feeds `field` of `table`: it refuses, naming itself, what the
// field cannot hold.  Every such box holds days or hours, which mean
// nothing below zero.
QLineEdit* FieldEdit(std::string_view name, const char* label, std::string_view table,
                     std::string_view field, Money value = Money()) {
    QLineEdit* e = NumberEdit(name, value);
    LimitToNumberField(e, label, NumberFieldOf(table, field), BelowZero::Refused);
    return e;
}

// "Hours per day" is bound to no field of a record; it holds what the 8%
// rule's hours per day hold, and its product with the days must fit the
// record's hours.
QLineEdit* HoursPerDayEdit(std::string_view name, Money value = Money()) {
    return FieldEdit(name, "Hours per day", tbl::HolSumm, fld::HRS_PD, value);
}

QLineEdit* DateEdit(std::string_view name, Date value) {
    auto* e = new DateBox;
    e->setObjectName(Q(name));
    e->setBlankAllowed(true);
    e->setDate(ToQDate(value));
    return e;
}

// What the box shows, read as the box reads it (the dialog may be saved
// before the box was left); blank when it is no date.
Date DateOfEdit(const QLineEdit* e) {
    const auto date = DateBox::parse(e->text());
    return date ? FromQDate(*date) : Date();
}

// A group of radio buttons, each carrying its stored code.
QGroupBox* Radios(const char* title, const char* name, QButtonGroup*& group,
                  std::initializer_list<std::pair<const char*, const char*>> items,
                  const std::string& current, QObject* owner) {
    auto* box = new QGroupBox(title);
    box->setObjectName(name);
    auto* layout = new QHBoxLayout(box);
    group = new QButtonGroup(owner);
    int id = 0;
    for (const auto& [text, code] : items) {
        auto* radio = new QRadioButton(text);
        radio->setProperty("code", code);
        radio->setChecked(current == code);
        group->addButton(radio, id++);
        layout->addWidget(radio);
    }
    return box;
}

std::string CodeOf(const QButtonGroup* group) {
    const QAbstractButton* b = group->checkedButton();
    return b ? b->property("code").toString().toStdString() : std::string();
}

// Every box of `boxes` holds an amount; the first that does not is refused
// (message, focus kept) and the answer is false.
bool AmountsTyped(std::initializer_list<QLineEdit*> boxes) {
    for (QLineEdit* box : boxes)
        if (!ReadAmountBox(box)) return false;
    return true;
}

// The amount in a box already checked by AmountsTyped, as its field keeps
// it.
Money AmountOf(const QLineEdit* box) {
    return BoxNumberFromText(box, box->text()).value_or(Money());
}

// "Days" x "Hours per day" when both are above zero and their boxes hold
// numbers their fields take; nothing otherwise (a box holding anything
// else says so when it is left).
std::optional<Money> HoursOfEdits(const QLineEdit* days, const QLineEdit* perDay) {
    const auto d = BoxNumberFromText(days, days->text());
    const auto p = BoxNumberFromText(perDay, perDay->text());
    if (!d || !p || !NumberBoxRefusal(days, *d).empty() || !NumberBoxRefusal(perDay, *p).empty())
        return std::nullopt;
    Money h;
    if (!HoursFromDays(*d, *p, h)) return std::nullopt;
    return h;
}

// Why the hours "Days" x "Hours per day" make cannot be a record's hours;
// empty when they can (or make none).
std::string WorkedOutHoursRefusal(const QLineEdit* days, const QLineEdit* perDay) {
    const std::optional<Money> h = HoursOfEdits(days, perDay);
    return h ? WorkedOutNumberRefusal("Days x Hours per day", "Hours", *h,
                                      NumberFieldOf(tbl::Hols, fld::HOURS))
             : std::string();
}

// "Hours" = "Days" x "Hours per day" when both are above zero and the
// record can hold the hours; "Hours" keeps what it showed otherwise.
void HoursFromEdits(const QLineEdit* days, const QLineEdit* perDay, QLineEdit* hours) {
    if (!WorkedOutHoursRefusal(days, perDay).empty()) return;
    if (const std::optional<Money> h = HoursOfEdits(days, perDay))
        hours->setText(MoneyText(*h, MoneyStyle::Plain));
}

// The days and hours per day as typed make hours the record can hold;
// false after saying why not, with the focus on "Days" unless a box is
// being left (it gets the focus back).  "Hours" itself, which the clerk
// may have typed over, is left as it is.
bool WorkedOutHoursFit(QLineEdit* days, const QLineEdit* perDay, bool leaving = false) {
    const std::string why = WorkedOutHoursRefusal(days, perDay);
    if (why.empty()) return true;
    CurrentPrompter().warning(why);
    if (!leaving) days->setFocus();
    return false;
}

// Leaving one of the amount boxes: refused text is said and kept, an
// amount brings "Hours" up to date.
void AmountBoxesLeft(QDialog* dialog, QLineEdit* days, QLineEdit* perDay, QLineEdit* hours) {
    for (QLineEdit* box : {days, perDay, hours})
        ConnectBoxLeft(box, dialog, [=] {
            if (!ReadAmountBox(box)) return false;
            if (box == hours) return true;
            if (!WorkedOutHoursFit(days, perDay, true)) return false;
            HoursFromEdits(days, perDay, hours);
            return true;
        });
}

QHBoxLayout* OkCancel(QDialog* dialog, const char* okText, std::function<void()> ok) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    AddButton(row, okText, "btnOk", dialog, std::move(ok));
    AddButton(row, "Cancel", "btnCancel", dialog, [dialog] { dialog->reject(); });
    return row;
}

// Enter and Down move to the next control, Up to the previous one (Down
// with Alt is left to the control): +1, -1, or 0 for another key.
int FocusStepOfKey(const QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 1;
        case Qt::Key_Up:
            return -1;
        case Qt::Key_Down:
            return (event->modifiers() & Qt::AltModifier) ? 0 : 1;
        default:
            return 0;
    }
}

// A store refused by a record another user holds.
template <typename Store>
bool StoreOrSayLocked(Store store) {
    try {
        store();
        return true;
    } catch (const xbase::XbaseError& e) {
        if (e.code() != xbase::ErrorCode::Locked) throw;
        CurrentPrompter().information(xbase::kRecordLockedMessage);
        return false;
    }
}

// The rows "Date", "Hours per day", "Days" and "Hours" of a record.  A new
// record is dated in the tax year: outside 2025 the dialog says which date
// it took.
template <typename Record>
QFormLayout* AmountRows(const Record& r, QLineEdit*& date, QLineEdit*& perDay, QLineEdit*& days,
                        QLineEdit*& hours) {
    auto* form = new QFormLayout;
    date = DateEdit(fld::DATE, r.date);
    form->addRow("Date", date);
    if (r.recNo == 0) form->addRow("", NewTaxYearDateNote(r.date));
    perDay = HoursPerDayEdit("edtHoursPerDay");
    form->addRow("Hours per day", perDay);
    days = FieldEdit(fld::DAYS, "Days", tbl::Hols, fld::DAYS, r.days);
    form->addRow("Days", days);
    hours = FieldEdit(fld::HOURS, "Hours", tbl::Hols, fld::HOURS, r.hours);
    form->addRow("Hours", hours);
    return form;
}

// The record's date and amounts; false (after the message) when an amount
// box holds what is not an amount.
template <typename Record>
bool PullAmounts(Record& r, const QLineEdit* date, QLineEdit* perDay, QLineEdit* days,
                 QLineEdit* hours) {
    if (!AmountsTyped({perDay, days, hours}) || !WorkedOutHoursFit(days, perDay)) return false;
    r.date = DateOfEdit(date);
    r.days = AmountOf(days);
    r.hours = AmountOf(hours);
    return true;
}

// OK of a record dialog: the record's check (focus to the group it names),
// a date, then the store; true when stored.
template <typename Store>
bool StoreChecked(QDialog* dialog, const std::optional<EmployeeProblem>& problem,
                  std::string_view typeField, QLineEdit* dateEdit, Store store) {
    if (problem) {
        ShowEmployeeProblem(CurrentPrompter(), *problem);
        dialog->findChild<QWidget*>(problem->field == typeField ? "grpType" : "grpPaid")
            ->setFocus();
        return false;
    }
    if (DateOfEdit(dateEdit).isBlank()) {
        CurrentPrompter().warning("A date must be entered");
        dateEdit->setFocus();
        return false;
    }
    return StoreOrSayLocked(store);
}

}  // namespace

// ---- one holiday ---------------------------------------------------------------------

TfrmHolDetails::TfrmHolDetails(xbase::Database& db, HolidayRecord record, std::string employeeName,
                               QWidget* parent)
    : QDialog(parent), db_(db), record_(std::move(record)), name_(std::move(employeeName)) {
    setObjectName("TfrmHolDetails");
    setWindowTitle("Holidays");
    auto* root = new QVBoxLayout(this);
    root->addWidget(Radios("Holiday Type", "grpType", grpType,
                           {{"Annual Leave", "A"}, {"Public Holiday", "B"}}, record_.holType,
                           this));
    auto* form = AmountRows(record_, edtDate, edtHoursPerDay, edtDays, edtHours);
    root->addLayout(form);
    root->addWidget(
        Radios("", "grpPaid", grpPaid, {{"Paid", "Y"}, {"UnPaid", "N"}}, record_.paid, this));
    edtComment = new QLineEdit(Q(record_.comments));
    edtComment->setObjectName(Q(fld::COMMENTS));
    edtComment->setMaxLength(100);
    auto* comment = new QFormLayout;
    comment->addRow("Comment", edtComment);
    root->addLayout(comment);
    AmountBoxesLeft(this, edtDays, edtHoursPerDay, edtHours);
    root->addLayout(OkCancel(this, "OK", [this] { btnOkClick(); }));
}

TfrmHolDetails::~TfrmHolDetails() {
    SilenceControls(this);
}

bool TfrmHolDetails::pull() {
    if (!PullAmounts(record_, edtDate, edtHoursPerDay, edtDays, edtHours)) return false;
    record_.holType = CodeOf(grpType);
    record_.paid = CodeOf(grpPaid);
    record_.comments = edtComment->text().toStdString();
    return true;
}

void TfrmHolDetails::btnOkClick() {
    if (RefuseIfDateNotTaken(this) || !pull()) return;
    if (!SettleHolidayTexts(record_, CurrentPrompter())) return edtComment->setFocus();
    edtComment->setText(QString::fromStdString(record_.comments));
    if (StoreChecked(this, CheckHoliday(record_), fld::HOLTYPE, edtDate,
                     [this] { StoreHoliday(db_, record_, name_); }))
        accept();
}

void TfrmHolDetails::keyPressEvent(QKeyEvent* event) {
    if (const int step = FocusStepOfKey(event))
        focusNextPrevChild(step > 0);
    else
        QDialog::keyPressEvent(event);
}

// ---- one leave record --------------------------------------------------------------------

TfrmLeavDetails::TfrmLeavDetails(xbase::Database& db, LeaveRecord record, std::string employeeName,
                                 QWidget* parent)
    : QDialog(parent), db_(db), record_(std::move(record)), name_(std::move(employeeName)) {
    setObjectName("TfrmLeavDetails");
    setWindowTitle("Leave Details");
    auto* root = new QVBoxLayout(this);
    root->addWidget(Radios("Leave Type", "grpType", grpType,
                           {{"Sick", "S"}, {"Maternity/Paternity", "M"}, {"Other", "O"}},
                           record_.lvType, this));
    auto* form = AmountRows(record_, edtDate, edtHoursPerDay, edtDays, edtHours);
    chkCert = new QCheckBox("Cert Provided");
    chkCert->setObjectName(Q(fld::CERT));
    chkCert->setChecked(record_.cert);
    form->addRow("", chkCert);
    root->addLayout(form);
    root->addWidget(
        Radios("", "grpPaid", grpPaid, {{"Paid", "Y"}, {"UnPaid", "N"}}, record_.paid, this));
    edtReason = new QLineEdit(Q(record_.reason));
    edtReason->setObjectName(Q(fld::REASON));
    edtReason->setMaxLength(100);
    auto* reason = new QFormLayout;
    reason->addRow("Reason", edtReason);
    root->addLayout(reason);
    // Hours too many for the record are said as the box is left.
    GuardedConnect(edtHoursPerDay, &QLineEdit::textEdited, this,
                   [this] { HoursFromEdits(edtDays, edtHoursPerDay, edtHours); });
    AmountBoxesLeft(this, edtDays, edtHoursPerDay, edtHours);
    root->addLayout(OkCancel(this, "OK", [this] { btnOkClick(); }));
}

TfrmLeavDetails::~TfrmLeavDetails() {
    SilenceControls(this);
}

bool TfrmLeavDetails::pull() {
    if (!PullAmounts(record_, edtDate, edtHoursPerDay, edtDays, edtHours)) return false;
    record_.lvType = CodeOf(grpType);
    record_.paid = CodeOf(grpPaid);
    record_.cert = chkCert->isChecked();
    record_.reason = edtReason->text().toStdString();
    return true;
}

void TfrmLeavDetails::btnOkClick() {
    if (RefuseIfDateNotTaken(this) || !pull()) return;
    if (!SettleLeaveTexts(record_, CurrentPrompter())) return edtReason->setFocus();
    edtReason->setText(QString::fromStdString(record_.reason));
    if (StoreChecked(this, CheckLeave(record_), fld::LVTYPE, edtDate,
                     [this] { StoreLeave(db_, record_, name_); }))
        accept();
}

// ---- the multiple update --------------------------------------------------------------------

TfrmMultipleHols::TfrmMultipleHols(xbase::Database& db, QWidget* parent)
    : QDialog(parent), db_(db) {
    setObjectName("TfrmMultipleHols");
    setWindowTitle("Multiple Holiday Update");
    FillMultipleHolidayList(db_, list_);
    model_ = new ClientDataSetModel(list_, this);

    auto* root = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    grdEmployees = new QTableView;
    ShowClientDataSet(*grdEmployees, *model_);
    SetUpGrid(*grdEmployees, "grdEmployees", {.wholeRows = true, .plainTitles = true});
    // The list is as wide as its columns whole ask, the longest name and
    // "Department" too.
    KeepGridWhole(*grdEmployees);
    GuardedConnect(grdEmployees, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() != 0) return;
        const bool* on = std::get_if<bool>(&list_.value(index.row(), "mfSelect"));
        list_.setValue(index.row(), "mfSelect", !(on && *on));
    });
    left->addWidget(grdEmployees);
    auto* buttons = new QHBoxLayout;
    auto* all = new QPushButton("Select All");
    all->setObjectName("btnSelectAll");
    GuardedConnect(all, &QPushButton::clicked, this, [this] { selectAll(true); });
    auto* none = new QPushButton("Unselect All");
    none->setObjectName("btnUnselectAll");
    GuardedConnect(none, &QPushButton::clicked, this, [this] { selectAll(false); });
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addWidget(new QLabel("Search by Last Name"));
    edtSearch = new QLineEdit;
    edtSearch->setObjectName("edtSearch");
    GuardedConnect(edtSearch, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) edtSearch->setText(t.toUpper());
        if (auto row = FindFirstRowStartingWith(list_, "mfLName", edtSearch->text().toStdString()))
            grdEmployees->selectRow(*row);
    });
    buttons->addWidget(edtSearch);
    left->addLayout(buttons);
    root->addLayout(left, 2);

    auto* right = new QVBoxLayout;
    auto* form = new QFormLayout;
    const Date start = ProcessedTaxYearDate(db_);
    edtDate = DateEdit(fld::DATE, start);
    form->addRow("Date", edtDate);
    form->addRow("", NewTaxYearDateNote(start));
    right->addLayout(form);
    right->addWidget(Radios("Holiday Type", "grpType", grpType,
                            {{"Annual Leave", "A"}, {"Bank Holiday", "B"}}, "", this));
    right->addWidget(Radios("", "grpPaid", grpPaid, {{"Paid", "Y"}, {"UnPaid", "N"}}, "", this));
    auto* amounts = new QFormLayout;
    edtDays = FieldEdit(fld::DAYS, "Days", tbl::Hols, fld::DAYS);
    amounts->addRow("Days", edtDays);
    edtHoursPerDay = HoursPerDayEdit("edtHoursPerDay");
    amounts->addRow("Hours per day", edtHoursPerDay);
    edtHours = FieldEdit(fld::HOURS, "Hours", tbl::Hols, fld::HOURS);
    amounts->addRow("Hours", edtHours);
    edtComment = new QLineEdit;
    edtComment->setObjectName(Q(fld::COMMENTS));
    edtComment->setMaxLength(100);
    amounts->addRow("Comment", edtComment);
    right->addLayout(amounts);
    AmountBoxesLeft(this, edtDays, edtHoursPerDay, edtHours);
    AddButton(right, "Update", "btnUpdate", this, [this] { btnUpdateClick(); });
    AddButton(right, "Close", "btnClose", this, [this] { accept(); });
    right->addStretch();
    root->addLayout(right, 1);
    resize(820, 460);
}

TfrmMultipleHols::~TfrmMultipleHols() {
    SilenceControls(this);
    // The list model watches the list, which goes before the children do.
    grdEmployees->setModel(nullptr);
    delete model_;
}

void TfrmMultipleHols::selectAll(bool selected) {
    const QModelIndex current = grdEmployees->currentIndex();
    for (int row = 0; row < list_.rowCount(); ++row) list_.setValue(row, "mfSelect", selected);
    if (current.isValid()) grdEmployees->setCurrentIndex(current);
}

std::vector<int> TfrmMultipleHols::selectedEmployees() const {
    return SelectedHolidayEmployees(list_);
}

void TfrmMultipleHols::btnUpdateClick() {
    if (RefuseIfDateNotTaken(this)) return;
    const Date date = DateOfEdit(edtDate);
    if (date.isBlank()) {
        CurrentPrompter().warning("A date must be entered");
        edtDate->setFocus();
        return;
    }
    if (!AmountsTyped({edtDays, edtHoursPerDay, edtHours}) ||
        !WorkedOutHoursFit(edtDays, edtHoursPerDay))
        return;
    MultipleHoliday h{date,
                      CodeOf(grpType),
                      CodeOf(grpPaid),
                      AmountOf(edtHours),
                      AmountOf(edtDays),
                      edtComment->text().toStdString()};
    UpdateMultipleHolidays(db_, selectedEmployees(), h, CurrentPrompter());
}

// ---- the 8% rule ------------------------------------------------------------------------------

Tfrm8PerCentRule::Tfrm8PerCentRule(xbase::Database& db, int empNo, Money hoursWorked,
                                   std::string employeeName, QWidget* parent)
    : QDialog(parent),
      db_(db),
      empNo_(empNo),
      worked_(hoursWorked),
      name_(std::move(employeeName)) {
    setObjectName("Tfrm8PerCentRule");
    setWindowTitle("Calculate Holidays using 8% Rule");
    summary_ = OpenHolidaySummary(db_, empNo_, name_);
    hours_ = summary_.eightPercent;
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edtHoursWorked = NumberEdit("edtHoursWorked", worked_);
    edtHoursWorked->setReadOnly(true);
    form->addRow("Hours Worked per Payment Records", edtHoursWorked);
    edtNotYetPaid = FieldEdit(fld::HRS_WNYP, "Hours worked not yet paid", tbl::HolSumm,
                              fld::HRS_WNYP, summary_.notYetPaid);
    form->addRow("Hours worked not yet paid", edtNotYetPaid);
    edtOtherHours = FieldEdit(fld::OTH_HRS, "Other applicable hours not recorded", tbl::HolSumm,
                              fld::OTH_HRS, summary_.otherHours);
    form->addRow("Other applicable hours not recorded:\n(Sick Leave, maternity leave etc.)",
                 edtOtherHours);
    edtTotalHours = NumberEdit("edtTotalHours");
    edtTotalHours->setReadOnly(true);
    form->addRow("Total applicable hours", edtTotalHours);
    edtEightPercent = NumberEdit(fld::EIGHTPC, summary_.eightPercent);
    edtEightPercent->setReadOnly(true);
    form->addRow("8% of hours", edtEightPercent);
    edtHoursPerDay = FieldEdit(fld::HRS_PD, "Number of hours per day", tbl::HolSumm, fld::HRS_PD,
                               summary_.hoursPerDay);
    form->addRow("Number of hours per day", edtHoursPerDay);
    edtDays = NumberEdit("edtDays");
    edtDays->setReadOnly(true);
    form->addRow("Number of days holiday", edtDays);
    root->addLayout(form);
    for (QLineEdit* e : {edtNotYetPaid, edtOtherHours, edtHoursPerDay})
        ConnectBoxLeft(e, this, [this, e] {
            return ReadAmountBox(e) && recompute() && (e != edtHoursPerDay || daysFit(e));
        });
    auto* buttons = new QHBoxLayout;
    AddButton(buttons, "Calculate", "btnCalculate", this, [this] { btnCalculateClick(); });
    AddButton(buttons, "Update Holidays", "btnUpdateHolidays", this, [this] { btnUpdateClick(); });
    AddButton(buttons, "Close", "btnClose", this, [this] { reject(); });
    root->addLayout(buttons);
    recompute();
}

Tfrm8PerCentRule::~Tfrm8PerCentRule() {
    SilenceControls(this);
}

bool Tfrm8PerCentRule::recompute() {
    if (!AmountsTyped({edtNotYetPaid, edtOtherHours, edtHoursPerDay})) return false;
    summary_.notYetPaid = AmountOf(edtNotYetPaid);
    summary_.otherHours = AmountOf(edtOtherHours);
    summary_.hoursPerDay = AmountOf(edtHoursPerDay);
    const Money total = EightPercentTotalHours(worked_, summary_.notYetPaid, summary_.otherHours);
    edtTotalHours->setText(MoneyText(total, MoneyStyle::Plain));
    days_ = EightPercentDays(summary_.eightPercent, summary_.hoursPerDay);
    edtDays->setText(MoneyText(days_, MoneyStyle::Plain));
    return true;
}

bool Tfrm8PerCentRule::daysFit(QLineEdit* focus) {
    // The days go to the employee's annual leave, which holds so many.
    const std::string why =
        WorkedOutNumberRefusal("8% of hours / Number of hours per day", "Number of days holiday",
                               days_, NumberFieldOf(tbl::Employee, fld::AL_Days));
    if (why.empty()) return true;
    CurrentPrompter().warning(why);
    if (focus != edtHoursPerDay) edtHoursPerDay->setFocus();
    return false;
}

void Tfrm8PerCentRule::btnCalculateClick() {
    if (!recompute()) return;
    const Money eightPercent = EightPercentOf(AmountOf(edtTotalHours));
    // Kept as the summary's 8% and handed back as the annual leave hours.
    if (const std::string why =
            WorkedOutNumberRefusal("8% of the Total applicable hours", "8% of hours", eightPercent,
                                   NumberFieldOf(tbl::HolSumm, fld::EIGHTPC));
        !why.empty()) {
        CurrentPrompter().warning(why);
        return;
    }
    summary_.eightPercent = eightPercent;
    hours_ = summary_.eightPercent;
    edtEightPercent->setText(MoneyText(summary_.eightPercent, MoneyStyle::Plain));
    recompute();
}

void Tfrm8PerCentRule::btnUpdateClick() {
    if (!recompute() || !daysFit(nullptr)) return;
    StoreHolidaySummary(db_, empNo_, summary_, name_);
    accept();
}

void Tfrm8PerCentRule::keyPressEvent(QKeyEvent* event) {
    if (const int step = FocusStepOfKey(event))
        focusNextPrevChild(step > 0);
    else
        QDialog::keyPressEvent(event);
}

// ---- entry routines
// ------------------------------------------------------------------------------

bool EditHolidayRecord(xbase::Database& db, HolidayRecord& record, const std::string& employeeName,
                       QWidget* parent) {
    TfrmHolDetails dialog(db, record, employeeName, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    record = dialog.record();
    return true;
}

bool EditLeaveRecord(xbase::Database& db, LeaveRecord& record, const std::string& employeeName,
                     QWidget* parent) {
    TfrmLeavDetails dialog(db, record, employeeName, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    record = dialog.record();
    return true;
}

void ShowMultipleHolidayUpdate(xbase::Database& db, QWidget* parent) {
    TfrmMultipleHols dialog(db, parent);
    dialog.exec();
}

bool Calc8PercentHolidays(xbase::Database& db, int empNo, Money hoursWorked,
                          const std::string& employeeName, Money& days, Money& hours,
                          QWidget* parent) {
    Tfrm8PerCentRule dialog(db, empNo, hoursWorked, employeeName, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    days = dialog.days();
    hours = dialog.hours();
    return true;
}

}  // namespace tv
