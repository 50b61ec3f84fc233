#include "ui/employees/disciplinary_form.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "data/table_names.h"
#include "platform/prompts.h"
#include "platform/values/codepage.h"
#include "ui/employees/dialog_buttons.h"
#include "ui/employees/record_binding.h"
#include "ui/kit/date_box.h"
#include "ui/kit/plain_text_box.h"
#include "ui/kit/qt_bridge.h"

namespace tv {

TfrmDiscipDetails::TfrmDiscipDetails(xbase::Database& db, DisciplinaryRecord record,
                                     std::string employeeName, QWidget* parent)
    : QDialog(parent), db_(db), record_(std::move(record)), name_(std::move(employeeName)) {
    setObjectName("TfrmDiscipDetails");
    setWindowTitle("Disciplinary Record");
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* date = new DateBox;
    date->setObjectName(Q(fld::DATE));
    date->setDate(ToQDate(record_.date));
    edtDate = date;
    form->addRow("Date", edtDate);
    cboType = new QComboBox;
    cboType->setObjectName(Q(fld::TYPE));
    cboType->setEditable(true);
    cboType->addItems({"Verbal", "Written"});
    cboType->setCurrentText(Q(record_.type));
    cboType->lineEdit()->setMaxLength(8);
    form->addRow("Type", cboType);
    edtIssued = new QLineEdit(Q(record_.issuedBy));
    edtIssued->setObjectName(Q(fld::ISSUEDBY));
    edtIssued->setMaxLength(20);
    form->addRow("Issued", edtIssued);
    edtApproved = new QLineEdit(Q(record_.approvedBy));
    edtApproved->setObjectName(Q(fld::APPROVEDBY));
    edtApproved->setMaxLength(20);
    form->addRow("Approved", edtApproved);
    memDetails = new QPlainTextEdit(Q(record_.details));
    memDetails->setObjectName(Q(fld::DETAILS));
    LetTabLeave(memDetails);
    form->addRow("Details", memDetails);
    root->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    AddButton(buttons, "OK", "btnOk", this, [this] { btnOkClick(); });
    AddButton(buttons, "Cancel", "btnCancel", this, [this] { reject(); });
    root->addLayout(buttons);
}

TfrmDiscipDetails::~TfrmDiscipDetails() {
    SilenceControls(this);
}

void TfrmDiscipDetails::btnOkClick() {
    if (RefuseIfDateNotTaken(this)) return;
    const auto typed = DateBox::parse(edtDate->text());
    const std::optional<Date> date = typed ? std::optional<Date>(FromQDate(*typed)) : std::nullopt;
    if (!date || date->isBlank()) {
        CurrentPrompter().warning("A date must be entered");
        edtDate->setFocus();
        return;
    }
    const std::string details = memDetails->toPlainText().toStdString();
    // The field holds 250 letters of its code page, one byte each: an
    // accented letter counts once, whatever its UTF-8 takes here.
    if (Utf8Length(details) > 250) {
        CurrentPrompter().warning("The details cannot be longer than 250 characters");
        memDetails->setFocus();
        return;
    }
    record_.date = *date;
    record_.type = cboType->currentText().toStdString();
    record_.issuedBy = edtIssued->text().toStdString();
    record_.approvedBy = edtApproved->text().toStdString();
    record_.details = details;
    if (auto field = SettleDisciplinaryTexts(record_, CurrentPrompter())) {
        if (*field == fld::ISSUEDBY)
            edtIssued->setFocus();
        else if (*field == fld::APPROVEDBY)
            edtApproved->setFocus();
        else if (*field == fld::DETAILS)
            memDetails->setFocus();
        else
            cboType->setFocus();
        return;
    }
    StoreDisciplinary(db_, record_, name_);
    accept();
}

bool EditDisciplinaryRecord(xbase::Database& db, DisciplinaryRecord& record,
                            const std::string& employeeName, QWidget* parent) {
    TfrmDiscipDetails dialog(db, record, employeeName, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    record = dialog.record();
    return true;
}

}  // namespace tv
