/*
 * Dialogs for PRSA settings: TfrmAddSchm asks for one scheme reference, and TfrmProvDet adds,
 * changes or views a provider (mode 'A', 'C' or 'V') together with its schemes. Scheme additions
 * and deletions collect in a SchemeEdits pending_ and reach the SettingsController only through
 * storeProvider on Save. Until then the list is drawn from c_.schemesOf(provId, pending_). A new
 * provider's ID is checked with providerIdFree when the box is left or when its first scheme is
 * added, and it is then made read-only.
 */
#include "ui/settings/prsa_provider_forms.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

#include "data/table_names.h"
#include "platform/values/text.h"
#include "ui/kit/box_leaving.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"
#include "ui/settings/settings_controls.h"

namespace tv {

namespace {

// A named line edit limited to maxLength characters, optionally forced to upper-case entry.
QLineEdit* Edit(QWidget* parent, const char* name, int maxLength, bool upper = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromUtf8(name));
    e->setMaxLength(maxLength);
    if (upper) MakeUpperCaseEntry(e);
    return e;
}

}  // namespace

// ---- Scheme ---------------------------------------------------------------------------

TfrmAddSchm::TfrmAddSchm(SettingsController& controller, SchemeEdits pending, QWidget* parent)
    : QDialog(parent), c_(controller), pending_(std::move(pending)) {
    setObjectName("frmAddSchm");
    setWindowTitle("Add PRSA Scheme");
    setMinimumWidth(300);  // the title is not cut by the window's buttons
    auto* form = new QFormLayout;
    // Scheme references are at most 10 characters, upper case.
    edtReference = Edit(this, "edtReference", 10, true);
    form->addRow("Reference", edtReference);
    btnSave = new QPushButton("Save", this);
    btnCancel = new QPushButton("Cancel", this);
    QHBoxLayout* buttons = SaveCancelRow(btnSave, btnCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(buttons);
    GuardedConnect(btnSave, &QPushButton::clicked, this, &TfrmAddSchm::saveClick);
    GuardedConnect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// newSchemeRef checks the typed reference against the pending edits. An empty optional means it
// was refused: focus returns to the box and the dialog stays open.
void TfrmAddSchm::saveClick() {
    const std::optional<std::string> ref =
        c_.newSchemeRef(edtReference->text().toStdString(), pending_);
    if (!ref) {
        edtReference->setFocus();
        return;
    }
    reference_ = *ref;
    accept();
}

// Gives an empty string when the dialog is cancelled.
std::string AddPrsaScheme(SettingsController& controller, const SchemeEdits& pending,
                          QWidget* parent) {
    TfrmAddSchm dlg(controller, pending, parent);
    return dlg.exec() == QDialog::Accepted ? dlg.reference() : std::string();
}

// ---- Provider ---------------------------------------------------------------------------

TfrmProvDet::TfrmProvDet(SettingsController& controller, char mode, int row, QWidget* parent)
    : QDialog(parent), c_(controller), mode_(mode), row_(mode == 'A' ? -1 : row) {
    // row_ is -1 in mode 'A' whatever row is passed; any mode other than 'A' or 'C' gets the
    // "View" title.
    setObjectName("frmProvDet");
    const char* prefix = mode == 'A' ? "Add " : mode == 'C' ? "Change " : "View ";
    setWindowTitle(QString::fromUtf8(prefix) + "PRSA Provider Information");

    auto* form = new QFormLayout;
    edtID = Edit(this, "edtID", 5, true);
    edtName = Edit(this, "edtName", 32);
    edtContact = Edit(this, "edtContact", 50);
    form->addRow("Provider ID", edtID);
    form->addRow("Company Name", edtName);
    form->addRow("Contact", edtContact);
    // Four address boxes, edtAdr1 to edtAdr4, with a label on the first only.
    for (int i = 0; i < 4; ++i) {
        edtAdr[i] = Edit(this, ("edtAdr" + std::to_string(i + 1)).c_str(), 32);
        form->addRow(i == 0 ? "Address" : "", edtAdr[i]);
    }
    edtPhone = Edit(this, "edtPhone", 20);
    edtFax = Edit(this, "edtFax", 20);
    edtEmail = Edit(this, "edtEmail", 60);
    form->addRow("Phone", edtPhone);
    form->addRow("Fax", edtFax);
    form->addRow("email", edtEmail);

    grpSchemes = new QGroupBox("Schemes", this);
    lstSchemes = new QListWidget(grpSchemes);
    btnAddScheme = new QPushButton("&Add", grpSchemes);
    btnDelScheme = new QPushButton("&Delete", grpSchemes);
    auto* schemeButtons = new QVBoxLayout;
    schemeButtons->addWidget(btnAddScheme);
    schemeButtons->addWidget(btnDelScheme);
    schemeButtons->addStretch();
    auto* schemeLayout = new QHBoxLayout(grpSchemes);
    schemeLayout->addWidget(lstSchemes);
    schemeLayout->addLayout(schemeButtons);

    btnSave = new QPushButton("Save", this);
    // In view mode the cancel button reads Close.
    btnCancel = new QPushButton(mode == 'V' ? "Close" : "Cancel", this);
    QHBoxLayout* buttons = SaveCancelRow(btnSave, btnCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(grpSchemes);
    main->addLayout(buttons);

    // Return moves on (keyPressEvent): no button is pressed by it.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);

    GuardedConnect(btnAddScheme, &QPushButton::clicked, this, &TfrmProvDet::addSchemeClick);
    GuardedConnect(btnDelScheme, &QPushButton::clicked, this, &TfrmProvDet::deleteSchemeClick);
    GuardedConnect(btnSave, &QPushButton::clicked, this, &TfrmProvDet::saveClick);
    GuardedConnect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Cancel leaves the ID unchecked: the dialog is going.  A blank ID is
    // refused like a taken one, typed in or not, so that the provider is
    // never left without its key.
    CheckEvenWhenLeftUntouched(edtID);
    // The leave check passes when focus went to Cancel or the dialog is hidden, so closing never
    // meets a refusal; otherwise idLeft decides.
    ConnectBoxLeft(edtID, this, [this] {
        if (btnCancel->hasFocus() || !isVisible()) return true;
        return idLeft();
    });

    // For change or view, the stored record fills the boxes. Its ID is fixed, and pending_.provId
    // is set so that showSchemes lists that provider's schemes.
    if (row_ >= 0) {
        const ProviderRecord& p = c_.providers.at(static_cast<std::size_t>(row_)).rec;
        edtID->setText(Q(p.id));
        edtName->setText(Q(p.provName));
        edtContact->setText(Q(p.contact));
        const std::string* adr[] = {&p.adr1, &p.adr2, &p.adr3, &p.adr4};
        for (int i = 0; i < 4; ++i) edtAdr[i]->setText(Q(*adr[i]));
        edtPhone->setText(Q(p.phone));
        edtFax->setText(Q(p.fax));
        edtEmail->setText(Q(p.email));
        edtID->setReadOnly(true);
        pending_.provId = p.id;
    }
    showSchemes();
    // When adding, schemes stay disabled until idLeft accepts the ID; in view mode every box is
    // read-only and Save is hidden.
    if (mode == 'A') {
        grpSchemes->setEnabled(false);
        edtID->setFocus();
    } else if (mode == 'V') {
        grpSchemes->setEnabled(false);
        btnSave->hide();
        for (QLineEdit* e : findChildren<QLineEdit*>()) e->setReadOnly(true);
    }
}

TfrmProvDet::~TfrmProvDet() {
    // The ID entry outlives this body; its last focus-out must not reach
    // the half-destroyed dialog.
    edtID->disconnect(this);
}

// Every field is trimmed of blanks, in record order: ID, name, contact, the four address lines,
// phone, fax, email.
ProviderRecord TfrmProvDet::typed() const {
    const auto t = [](const QLineEdit* e) { return TrimBlanks(e->text().toStdString()); };
    return {t(edtID),     t(edtName),   t(edtContact), t(edtAdr[0]), t(edtAdr[1]),
            t(edtAdr[2]), t(edtAdr[3]), t(edtPhone),   t(edtFax),    t(edtEmail)};
}

// The first scheme is selected so that Delete has a target; Delete is disabled on an empty list.
void TfrmProvDet::showSchemes() {
    lstSchemes->clear();
    for (const std::string& ref : c_.schemesOf(pending_.provId, pending_))
        lstSchemes->addItem(Q(ref));
    if (lstSchemes->count() > 0) lstSchemes->setCurrentRow(0);
    btnDelScheme->setEnabled(lstSchemes->count() > 0);
}

// The ID is checked only in add mode while it is still editable. A taken ID is cleared and false
// is returned; an accepted one opens the schemes group.
bool TfrmProvDet::idLeft() {
    if (mode_ != 'A' || edtID->isReadOnly()) return true;
    if (!c_.providerIdFree(edtID->text().toStdString())) {
        edtID->clear();
        return false;
    }
    grpSchemes->setEnabled(true);
    btnAddScheme->setEnabled(true);
    showSchemes();
    return true;
}

void TfrmProvDet::addSchemeClick() {
    // The ID is compared upper-cased and trimmed; a blank ID adds nothing.
    const std::string id = TrimBlanks(edtID->text().toUpper().toStdString());
    if (id.empty()) return;
    // The schemes of a provider being added are filed under its ID: the
    // first of them fixes it.  Nothing is stored before "Save".
    if (!edtID->isReadOnly()) {
        if (!c_.providerIdFree(id)) {
            edtID->clear();
            edtID->setFocus();
            return;
        }
        edtID->setReadOnly(true);
        pending_.provId = id;
    }
    const std::string ref = AddPrsaScheme(c_, pending_, this);
    // An empty reference means the scheme dialog was cancelled.
    if (ref.empty()) return;
    pending_.added.push_back(ref);
    showSchemes();
    lstSchemes->setCurrentRow(lstSchemes->count() - 1);
}

// Deleting a scheme added in this dialog just drops it from added; a stored scheme is queued in
// deleted for Save.
void TfrmProvDet::deleteSchemeClick() {
    if (!lstSchemes->currentItem()) return;
    const std::string ref = lstSchemes->currentItem()->text().toStdString();
    const auto added = std::find(pending_.added.begin(), pending_.added.end(), ref);
    if (added != pending_.added.end())
        pending_.added.erase(added);
    else
        pending_.deleted.push_back(ref);
    showSchemes();
}

void TfrmProvDet::saveClick() {
    // With a blank ID, Save stops here and nothing is stored.
    if (TrimBlanks(edtID->text().toStdString()).empty()) {
        c_.providerIdFree("");  // tells the user the ID is needed
        return;
    }
    // storeProvider gives the stored row or a negative value on refusal. On refusal, focus goes to
    // the box of the reported problem. On success, the stored edits are cleared from pending_.
    const int stored = c_.storeProvider(row_, typed(), pending_);
    if (stored < 0) return focusRefusedBox();
    row_ = stored;
    pending_.added.clear();
    pending_.deleted.clear();
    accept();
}

void TfrmProvDet::keyPressEvent(QKeyEvent* event) {
    // Return and Enter move focus to the next control instead of pressing a button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Maps an fld field name to its box; fields not on this form give nullptr.
QLineEdit* TfrmProvDet::box(std::string_view field) const {
    const std::pair<std::string_view, QLineEdit*> boxes[] = {
        {fld::ID, edtID},       {fld::PROVNAME, edtName}, {fld::CONTACT, edtContact},
        {fld::ADR1, edtAdr[0]}, {fld::ADR2, edtAdr[1]},   {fld::ADR3, edtAdr[2]},
        {fld::ADR4, edtAdr[3]}, {fld::PHONE, edtPhone},   {fld::FAX, edtFax},
        {fld::EMAIL, edtEmail}};
    for (const auto& [name, edit] : boxes)
        if (name == field) return edit;
    return nullptr;
}

void TfrmProvDet::focusRefusedBox() {
    // Nothing happens when the controller reports no problem or the problem's field has no box
    // here.
    if (!c_.lastProblem()) return;
    if (QLineEdit* e = box(c_.lastProblem()->problem.field)) e->setFocus();
}

// True only when the provider was saved.
bool EditPrsaProvider(SettingsController& controller, char mode, int row, QWidget* parent) {
    TfrmProvDet dlg(controller, mode, row, parent);
    return dlg.exec() == QDialog::Accepted;
}

}  // namespace tv
