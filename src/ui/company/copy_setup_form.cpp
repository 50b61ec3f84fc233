/*
 * Builds and runs the Copy Company Setup form. The constructor takes the free company slots of the
 * year folder, shows the source company read-only beside the target number and name, a new
 * registration number and the detail options, and wires the buttons. Copy Setup reads the widgets
 * through options(), has the name settled and the choices checked by the company/copy_setup.h
 * functions, then copies from the source company's folder and the template folder. It records the
 * new number in copied_ only on success. ShowCopyCompanySetup returns that number, or 0 when the
 * form was cancelled or no copy was made.
 */
#include "ui/company/copy_setup_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "data/company_lock.h"
#include "platform/prompts.h"
#include "platform/status_display.h"
#include "platform/values/text.h"
#include "rules/edition.h"
#include "rules/identifiers.h"
#include "ui/kit/box_leaving.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/window_fit.h"

namespace tv {

namespace {

// Converts by pointer and length, so the view need not end in a null character.
QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The object name lets the box be found by name with findChild; read-only lets the user select the
// text but not change it.
QLineEdit* ReadOnly(QWidget* parent, const char* name, std::string_view text) {
    auto* e = new QLineEdit(Q(text), parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* caption) {
    auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

}  // namespace

// The registration number is trimmed and upper-cased once here, so the shown value and the one
// handed to CheckCopySetup are the same. The name is trimmed before the proposed "Copy of" name is
// built from it.
TfrmCopyCompanySetup::TfrmCopyCompanySetup(std::filesystem::path yearFolder,
                                           std::string_view fromNumber, std::string_view fromName,
                                           std::string_view fromRegNo, QWidget* parent)
    : QDialog(parent),
      cFromNumber(fromNumber),
      cFromName(TrimBlanks(fromName)),
      cFromERRegNo(UpperAscii(TrimBlanks(fromRegNo))),
      yearFolder_(std::move(yearFolder)) {
    setObjectName(QStringLiteral("frmCopyCompanySetup"));
    setWindowTitle(QStringLiteral("Copy Company Setup"));
    // Taken once when the form opens and not refreshed while it stays open; the combo box and
    // CheckCopySetup both work from this list.
    lstOpenSlots = FreeCompanyNumbers(yearFolder_, kCompanySlotCount);

    grpFrom = new QGroupBox(QStringLiteral(" Copy From "), this);
    edtFromNo = ReadOnly(grpFrom, "edtFromNo", cFromNumber);
    edtFromName = ReadOnly(grpFrom, "edtFromName", cFromName);
    edtFromRegNo = ReadOnly(grpFrom, "edtFromRegNo", cFromERRegNo);
    auto* from = new QFormLayout(grpFrom);
    auto* fromRow = new QHBoxLayout;
    // Wide enough for four digits plus 16 pixels of frame, so a three-digit number fits while the
    // name box takes the rest of the row.
    edtFromNo->setMaximumWidth(edtFromNo->fontMetrics().horizontalAdvance(QStringLiteral("0000")) +
                               16);
    fromRow->addWidget(edtFromNo);
    fromRow->addWidget(edtFromName, 1);
    from->addRow(QStringLiteral("Company:"), fromRow);
    from->addRow(QStringLiteral("Registration Number:"), edtFromRegNo);

    grpTo = new QGroupBox(QStringLiteral(" Copy To "), this);
    cboSlot = new QComboBox(grpTo);
    cboSlot->setObjectName(QStringLiteral("cboSlot"));
    for (const std::string& n : lstOpenSlots) cboSlot->addItem(Q(n));
    // With no free slot the box stays empty and options() gives a blank toNumber.
    if (cboSlot->count() > 0) cboSlot->setCurrentIndex(0);
    // The box takes what the company name field holds, so the proposed
    // name is shown as it will be stored, never cut unseen on saving.
    edtCompanyName = new QLineEdit(grpTo);
    edtCompanyName->setObjectName(QStringLiteral("edtCompanyName"));
    edtCompanyName->setMaxLength(CopySetupNameWidth());
    edtCompanyName->setText(Q("Copy of " + cFromName));
    auto* to = new QFormLayout(grpTo);
    to->addRow(QStringLiteral("Company Number:"), cboSlot);
    to->addRow(QStringLiteral("Company Name:"), edtCompanyName);

    grpRegistration = new QGroupBox(QStringLiteral(" Change Employer Registration "), this);
    edtNewRegNo = new QLineEdit(grpRegistration);
    edtNewRegNo->setObjectName(QStringLiteral("edtNewRegNo"));
    // Nine characters is the longest form the validation message allows: seven digits and two
    // letters.
    edtNewRegNo->setMaxLength(9);
    chkResetROS =
        Check(grpRegistration, "chkResetROS", "Reset Employees to Notify New Employment to ROS");
    chkRetainCeased = Check(grpRegistration, "chkRetainCeased", "Retain Ceased Employee Records");
    auto* reg = new QFormLayout(grpRegistration);
    reg->addRow(QStringLiteral("New Registration Number:"), edtNewRegNo);
    reg->addRow(chkResetROS);
    reg->addRow(chkRetainCeased);

    grpDetails = new QGroupBox(QStringLiteral("Employee Details to include "), this);
    chkHolidays = Check(grpDetails, "chkHolidays", "Holidays");
    chkSickLeave = Check(grpDetails, "chkSickLeave", "Sick Leave");
    chkDisciplinary = Check(grpDetails, "chkDisciplinary", "Disciplinary");
    auto* details = new QHBoxLayout(grpDetails);
    details->addWidget(chkHolidays);
    details->addWidget(chkSickLeave);
    details->addWidget(chkDisciplinary);
    details->addStretch();

    btnCopy = new QPushButton(QStringLiteral("Copy Setup"), this);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    btnCopy->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCopy);
    buttons->addWidget(btnCancel);

    auto* root = new QVBoxLayout(this);
    root->addWidget(grpFrom);
    root->addWidget(grpTo);
    root->addWidget(grpRegistration);
    root->addWidget(grpDetails);
    root->addLayout(buttons);
    FitToScreen(*this, sizeHint().expandedTo(QSize(520, 0)));

    // Registration numbers are upper case as they are typed.
    GuardedConnect(edtNewRegNo, &QLineEdit::textEdited, this, [this](const QString& t) {
        // textEdited fires only for the user's typing, not for setText, so this rewrite does not
        // trigger itself. setText moves the cursor to the end, so the position is restored. For
        // example, typing a after 123 in 1234567 leaves 123A4567 with the cursor still after the
        // A.
        const int pos = edtNewRegNo->cursorPosition();
        edtNewRegNo->setText(t.toUpper());
        edtNewRegNo->setCursorPosition(pos);
    });
    // Leaving the box runs newRegNoExit, which refuses a non-blank number that IsValidRegNo
    // rejects.
    ConnectBoxLeft(edtNewRegNo, this, [this] { return newRegNoExit(); });
    GuardedConnect(btnCopy, &QPushButton::clicked, this, [this] { btnCopyClick(); });
    // Cancel leaves copied_ at 0, which ShowCopyCompanySetup reports as nothing copied.
    GuardedConnect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads the widgets afresh on each call, so it gives their current text and ticks.
CopySetupOptions TfrmCopyCompanySetup::options() const {
    CopySetupOptions o;
    o.toNumber = cboSlot->currentText().toStdString();
    o.companyName = edtCompanyName->text().toStdString();
    o.newRegNo = edtNewRegNo->text().toStdString();
    o.resetRosRegistration = chkResetROS->isChecked();
    o.retainCeased = chkRetainCeased->isChecked();
    o.holidays = chkHolidays->isChecked();
    o.sickLeave = chkSickLeave->isChecked();
    o.disciplinary = chkDisciplinary->isChecked();
    return o;
}

// Blank passes, and so does a number IsValidRegNo accepts once its surrounding blanks are trimmed.
// On false the warning has already been shown.
bool TfrmCopyCompanySetup::newRegNoExit() {
    const std::string reg = TrimBlanks(edtNewRegNo->text().toStdString());
    if (reg.empty() || IsValidRegNo(reg)) return true;
    CurrentPrompter().warning(
        "Invalid Employer Registered Number.\r\nFormat is 7 numbers and 1 or 2 letters.\r\n"
        "Please re-enter.",
        "Employer Registered Number Validation");
    return false;
}

void TfrmCopyCompanySetup::btnCopyClick() {
    CopySetupOptions o = options();
    // SettleCopySetupName may rewrite o.companyName or refuse it; on refusal the name box gets the
    // focus for correction.
    if (!SettleCopySetupName(o, CurrentPrompter())) {
        edtCompanyName->setFocus();
        return;
    }
    // The settled name is shown back, so the user sees the name the copy is stored under.
    edtCompanyName->setText(Q(o.companyName));
    // A refusal carries its text and caption, and flags telling the form to clear the ROS tick,
    // focus the registration number, or both.
    if (const auto refusal = CheckCopySetup(o, cFromERRegNo, lstOpenSlots)) {
        // Refusals captioned with the copy's own caption are shown as errors; those with any other
        // caption are shown as warnings.
        if (refusal->caption == kCopySetupCaption)
            CurrentPrompter().error(refusal->text, refusal->caption);
        else
            CurrentPrompter().warning(refusal->text, refusal->caption);
        if (refusal->untickResetRos) chkResetROS->setChecked(false);
        if (refusal->focusRegNo) edtNewRegNo->setFocus();
        return;
    }
    try {
        // The busy indicator covers only the copy; it ends during unwinding, before the error box
        // appears.
        BusyScope busy;
        CopyCompanySetup(yearFolder_ / cFromNumber, yearFolder_ / kTemplateCompanyFolder,
                         yearFolder_, o, CurrentPrompter());
    } catch (const std::exception& e) {
        // On failure the form stays open with copied_ still 0, so the choices can be changed and
        // the copy tried again.
        CurrentPrompter().error(std::string("The company setup could not be copied; company ") +
                                    o.toNumber + " was not made.\r\n\r\n" + e.what(),
                                kCopySetupCaption);
        return;
    }
    CurrentPrompter().information(kCopySetupDone, kCopySetupCaption);
    // Set only after a successful copy. The slot text becomes a number, so 007 gives 7.
    copied_ = std::stoi(o.toNumber);
    accept();
}

// Runs the form modally on the stack and reports only copiedNumber; the dialog's own result code
// is not used.
int ShowCopyCompanySetup(const std::filesystem::path& yearFolder, std::string_view fromNumber,
                         std::string_view fromName, std::string_view fromRegNo, QWidget* parent) {
    TfrmCopyCompanySetup form(yearFolder, fromNumber, fromName, fromRegNo, parent);
    form.exec();
    return form.copiedNumber();
}

}  // namespace tv
