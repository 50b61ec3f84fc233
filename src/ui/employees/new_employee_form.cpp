/*
 * Builds the "Add New Employee" dialog and moves values between its controls and the
 * NewEmployeeController's entry. pull() copies every control into controller_.entry, and
 * showEntry() copies the entry back. Each box-left check and the create step therefore run pull(),
 * ask the controller, and where needed call showEntry() to show any change the controller made.
 * After a successful create, prepareNext() and showEntry() clear the form for the next employee,
 * and the dialog stays open while the user answers yes to adding another. AddNewEmployee returns
 * the next free number by adding the controller's created count to the starting number.
 */
#include "ui/employees/new_employee_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "data/table_names.h"
#include "platform/prompts.h"
#include "platform/values/clock.h"
#include "rules/country_codes.h"
#include "rules/reference_lists.h"
#include "ui/employees/control_keys.h"
#include "ui/employees/dialog_buttons.h"
#include "ui/employees/employee_dialogs.h"
#include "ui/employees/record_binding.h"
#include "ui/kit/box_leaving.h"
#include "ui/kit/clock_dates.h"
#include "ui/kit/date_box.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"

namespace tv {

namespace {

// What the box shows, read as the date box reads it; blank when no date.
Date DateOf(const QLineEdit* e) {
    // An empty or unparsable text gives a blank Date, so a half-typed date would silently become
    // no date; btnCreateClick refuses before pull() for that reason.
    const auto date = DateBox::parse(e->text());
    return date ? FromQDate(*date) : Date();
}

DateBox* DateEdit(std::string_view name) {
    auto* e = new DateBox;
    e->setObjectName(Q(name));
    // Blank is allowed, so the start date and date of birth may stay empty; an empty start date
    // skips the start-date checks below.
    e->setBlankAllowed(true);
    return e;
}

QLineEdit* Edit(std::string_view name) {
    auto* e = new QLineEdit;
    e->setObjectName(Q(name));
    return e;
}

}  // namespace

TfrmNewEmployee::TfrmNewEmployee(xbase::Database& db, int nextEmpNo,
                                 const std::string& companyPrefix, QWidget* parent,
                                 int defaultPayInterval)
    : QDialog(parent), controller_(db, nextEmpNo, companyPrefix, ClockToday(), CurrentPrompter()) {
    setObjectName("TfrmNewEmployee");
    setWindowTitle("Add New Employee");
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edtEmpNo = Edit(fld::EMPNO);
    // Read-only: the number comes from controller_.proposedNumber() each time showEntry() runs.
    edtEmpNo->setReadOnly(true);
    form->addRow("Employee No.", edtEmpNo);
    cboTitle = new QComboBox;
    cboTitle->setObjectName(Q(fld::TITLE));
    cboTitle->setEditable(true);
    cboTitle->addItems({"", "Mr.", "Mrs.", "Miss", "Ms.", "Dr.", "Mr", "Mrs", "Ms", "Dr"});
    form->addRow("Title", cboTitle);
    edtFirstName = Edit(fld::FNAME);
    form->addRow("First Name", edtFirstName);
    edtLastName = Edit(fld::LNAME);
    form->addRow("Last Name", edtLastName);
    edtPpsn = Edit(fld::RSINO);
    edtPpsn->setMaxLength(9);
    // textEdited fires only for the user's typing, not for setText, so this upper-casing does not
    // re-trigger itself or react to showEntry(); "ab1" becomes "AB1".
    GuardedConnect(edtPpsn, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) edtPpsn->setText(t.toUpper());
    });
    ConnectBoxLeft(edtPpsn, this, [this] {
        pull();
        // Employment ID is enabled only when the controller accepts the PPSN and the PPSN is
        // non-empty; ok is also handed back to ConnectBoxLeft.
        const bool ok = controller_.leavePpsn();
        showEntry();
        edtEmplId->setEnabled(ok && !controller_.entry.ppsn.empty());
        return ok;
    });
    form->addRow("PPS No (RSI)", edtPpsn);
    edtEmplId = Edit(fld::EMPL_ID);
    form->addRow("Employment ID", edtEmplId);
    edtStartDate = DateEdit(fld::STARTDATE);
    ConnectBoxLeft(edtStartDate, this, [this] {
        pull();
        const Date start = controller_.entry.startDate;
        // A blank start date leaves the notify check box exactly as it was. Otherwise the box is
        // enabled by StartDateMayBeNotified, and its tick is taken from whatever leaveStartDate
        // left in entry.notifyStart.
        if (start.isBlank()) return true;
        chkNotifyStart->setEnabled(StartDateMayBeNotified(start));
        controller_.leaveStartDate();
        chkNotifyStart->setChecked(controller_.entry.notifyStart);
        return true;
    });
    form->addRow("Start Date", edtStartDate);
    chkNotifyStart = new QCheckBox("Notify Start Date to Revenue?");
    chkNotifyStart->setObjectName("chkNotifyStart");
    chkNotifyStart->setChecked(true);
    form->addRow("", chkNotifyStart);
    // The note is given the entry's start date as it stands while the constructor runs, before
    // anything is typed.
    form->addRow("", NewTaxYearDateNote(controller_.entry.startDate));
    edtWorksNo = Edit(fld::WORKS_NO);
    edtWorksNo->setToolTip("Optional employee ID to cross reference with other systems");
    ConnectBoxLeft(edtWorksNo, this, [this] {
        pull();
        return controller_.leaveWorksNo();
    });
    form->addRow("External ID", edtWorksNo);
    edtAddr1 = Edit(fld::ADDR1);
    edtAddr2 = Edit(fld::ADDR2);
    edtAddr3 = Edit(fld::ADDR3);
    form->addRow("Address", edtAddr1);
    form->addRow("", edtAddr2);
    form->addRow("", edtAddr3);
    cboCounty = new QComboBox;
    cboCounty->setObjectName(Q(fld::COUNTY));
    cboCounty->addItem("");
    // County names are upper-cased here, and showEntry() selects by text, so entry.county selects
    // an item only when it matches that case.
    for (std::string_view c : CountyNames) cboCounty->addItem(Q(c).toUpper());
    form->addRow("County", cboCounty);
    edtEircode = Edit(fld::EIRCode);
    edtEircode->setMaxLength(8);
    GuardedConnect(edtEircode, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) edtEircode->setText(t.toUpper());
    });
    ConnectBoxLeft(edtEircode, this, [this] {
        pull();
        return controller_.leaveEircode();
    });
    form->addRow("Eircode", edtEircode);
    cboCountry = new QComboBox;
    cboCountry->setObjectName(Q(fld::CTRYCode));
    cboCountry->addItem("", "");
    // Each item's data holds the country code. pull() reads the data and showEntry() searches by
    // it; an unknown code gives findData -1, which std::max turns into index 0, the blank item.
    for (const CountryCode& c : CountryCodes) cboCountry->addItem(Q(c.name), Q(c.code));
    form->addRow("Country", cboCountry);
    edtDob = DateEdit(fld::DOB);
    form->addRow("Date of Birth", edtDob);
    cboPayPeriod = new QComboBox;
    cboPayPeriod->setObjectName("cboPayPeriod");
    cboPayPeriod->addItems({"", "Weekly", "Fortnightly", "Monthly"});
    // The pay period preset comes from defaultPayInterval; showEntry() keeps it unless the entry
    // names a period.
    cboPayPeriod->setCurrentText(Q(PayPeriodChoice(defaultPayInterval)));
    form->addRow("Pay period", cboPayPeriod);
    root->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnCreate = AddButton(buttons, "Create Employee Record", "btnCreate", this,
                          [this] { btnCreateClick(); });
    btnCancel = AddButton(buttons, "Cancel", "btnCancel", this, [this] { reject(); });
    root->addLayout(buttons);
    // A box takes no more than its field holds, so that what is typed is
    // what is stored.
    const auto limit = [](QLineEdit* e, std::string_view field) {
        // std::min keeps any smaller limit already set. For example, a box at QLineEdit's default
        // of 32767 and a field width of 30 ends at 30.
        e->setMaxLength(std::min(e->maxLength(), EmployeeTextWidth(field)));
    };
    limit(cboTitle->lineEdit(), fld::TITLE);
    limit(edtFirstName, fld::FNAME);
    limit(edtLastName, fld::LNAME);
    limit(edtEmplId, fld::EMPL_ID);
    limit(edtWorksNo, fld::WORKS_NO);
    limit(edtAddr1, fld::ADDR1);
    limit(edtAddr2, fld::ADDR2);
    limit(edtAddr3, fld::ADDR3);
    // This runs only after every control exists, because showEntry() writes to all of them.
    showEntry();
    // Works with eventFilter, which moves focus by the step PreviewedFocusStep reports.
    PreviewControlKeys(this);
    cboTitle->setFocus();
}

TfrmNewEmployee::~TfrmNewEmployee() {
    SilenceControls(this);
}

void TfrmNewEmployee::pull() {
    NewEmployeeEntry& e = controller_.entry;
    e.title = cboTitle->currentText().toStdString();
    e.firstName = ToUtf8(edtFirstName->text());
    e.lastName = ToUtf8(edtLastName->text());
    e.ppsn = ToUtf8(edtPpsn->text());
    e.emplId = ToUtf8(edtEmplId->text());
    // The date is read from the box's text, so a parsable date counts even before the box is left.
    e.startDate = DateOf(edtStartDate);
    e.notifyStart = chkNotifyStart->isChecked();
    e.worksNo = ToUtf8(edtWorksNo->text());
    e.addr1 = ToUtf8(edtAddr1->text());
    e.addr2 = ToUtf8(edtAddr2->text());
    e.addr3 = ToUtf8(edtAddr3->text());
    e.county = cboCounty->currentText().toStdString();
    e.eircode = ToUtf8(edtEircode->text());
    e.countryCode = cboCountry->currentData().toString().toStdString();
    e.dob = DateOf(edtDob);
    e.payPeriod = cboPayPeriod->currentText().toStdString();
}

void TfrmNewEmployee::showEntry() {
    const NewEmployeeEntry& e = controller_.entry;
    // The number shown is the controller's current proposal. After prepareNext() it moves on, so
    // the box follows each created employee.
    edtEmpNo->setText(QString::number(controller_.proposedNumber()));
    cboTitle->setCurrentText(Q(e.title));
    edtFirstName->setText(Q(e.firstName));
    edtLastName->setText(Q(e.lastName));
    edtPpsn->setText(Q(e.ppsn));
    edtEmplId->setText(Q(e.emplId));
    static_cast<DateBox*>(edtStartDate)->setDate(ToQDate(e.startDate));
    chkNotifyStart->setChecked(e.notifyStart);
    edtWorksNo->setText(Q(e.worksNo));
    edtAddr1->setText(Q(e.addr1));
    edtAddr2->setText(Q(e.addr2));
    edtAddr3->setText(Q(e.addr3));
    cboCounty->setCurrentText(Q(e.county));
    edtEircode->setText(Q(e.eircode));
    cboCountry->setCurrentIndex(std::max(0, cboCountry->findData(Q(e.countryCode))));
    static_cast<DateBox*>(edtDob)->setDate(ToQDate(e.dob));
    // An empty entry period leaves the combo alone, keeping the constructor's preselected default.
    if (!e.payPeriod.empty()) cboPayPeriod->setCurrentText(Q(e.payPeriod));
}

QWidget* TfrmNewEmployee::control(const std::string& field) const {
    // Controls are found by object name, which is the fld:: field name for most of them.
    // chkNotifyStart and cboPayPeriod have their own names, so a refused field with no matching
    // child gets no focus.
    return findChild<QWidget*>(Q(field));
}

void TfrmNewEmployee::btnCreateClick() {
    // A date box still showing what is no date would be read as blank.
    if (RefuseIfDateNotTaken(this)) return;
    pull();
    if (!controller_.create()) {
        // Focus goes to the control of the field the controller refused; the dialog and the
        // entered values stay as they are.
        if (const auto& field = controller_.refusedField())
            if (QWidget* w = control(*field)) w->setFocus();
        return;
    }
    // The form is cleared for the next employee before the question, so it is empty whichever
    // answer is given.
    controller_.prepareNext();
    showEntry();
    if (!CurrentPrompter().yesNo("Add another Employee", "New Employee Added")) {
        accept();
        return;
    }
    cboTitle->setFocus();
}

void TfrmNewEmployee::reject() {
    // Cancel, Escape and the close box all come here. Answering no keeps the dialog open with its
    // values.
    if (CurrentPrompter().yesNo("Close without adding employee", "New Employee")) QDialog::reject();
}

bool TfrmNewEmployee::eventFilter(QObject* watched, QEvent* event) {
    // A non-zero step means the preview saw a focus-moving key; a positive step moves forward. The
    // event is consumed so the control does not also handle it.
    if (const int step = PreviewedFocusStep(this, watched, event)) {
        focusNextPrevChild(step > 0);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmNewEmployee::keyPressEvent(QKeyEvent* event) {
    // Return and Enter move to the next control instead of pressing a default button, so Enter
    // alone never creates a record.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

int AddNewEmployee(xbase::Database& db, int nextEmpNo, const std::string& companyPrefix,
                   QWidget* parent, int defaultPayInterval) {
    TfrmNewEmployee dialog(db, nextEmpNo, companyPrefix, parent, defaultPayInterval);
    dialog.exec();
    // If numbering started at 100 and two employees were created, this returns 102.
    return nextEmpNo + dialog.controller().createdCount();
}

}  // namespace tv
