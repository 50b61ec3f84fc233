/*
 * Builds the company chooser and two small confirmation dialogs. TCompanySelectionForm lists
 * companies 1 to nCompanyCount by number and name, keeps a names_ vector parallel to the list
 * rows, and recomputes CurrentDir and the button states whenever the current row changes. Its
 * buttons open, delete, back up, restore or rebuild the selected company through the session;
 * backup, restore and rebuild first open the company for maintenance and end with ReleaseSelected,
 * and an exception is caught by the form's Guarded, which also releases the company and rereads
 * the line. TfrmPasswordDlg checks a typed company password, and TConfirmDelete demands the word
 * YES before a deletion.
 */
#include "ui/company/company_select.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "company/company_backup_services.h"
#include "data/data_root.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "rules/edition.h"
#include "ui/company/backup_forms.h"
#include "ui/company/company_services.h"
#include "ui/kit/confirmation_form.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"
#include "ui/shell/main_form.h"

namespace tv {

namespace fs = std::filesystem;

namespace {

// A label showing a path that may be longer than the screen: it asks for
// no width of its own and elides the middle of the path to the width it
// gets; the whole path is its tool tip.
class PathLabel : public QLabel {
public:
    PathLabel(QString prefix, QString path, QWidget* parent)
        : QLabel(parent), prefix_(std::move(prefix)), path_(std::move(path)) {
        setTextFormat(Qt::PlainText);
        setToolTip(path_);
        // The Ignored horizontal policy keeps the path's length out of the layout's width
        // calculation; the minimum width of 1 lets the label shrink almost to nothing.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(1);
        elide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        // Re-elided after every resize, because the shown text depends on the current width.
        elide();
    }

private:
    void elide() {
        // The path gets the width left after the prefix, never negative: a 300-pixel label with a
        // 90-pixel prefix leaves 210 pixels, and the path is cut in the middle to fit them.
        const int room = std::max(0, width() - fontMetrics().horizontalAdvance(prefix_));
        setText(prefix_ + fontMetrics().elidedText(path_, Qt::ElideMiddle, room));
    }
    QString prefix_;
    QString path_;
};

// An edit that keeps its text in upper case as it is typed.
void MakeUpperCase(QLineEdit* edit) {
    // Only textEdited is handled, which fires for user edits and not for setText, so the handler
    // does not trigger itself.
    GuardedConnect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        // Text already in upper case needs no setText, so the cursor is left as it is.
        if (upper == text) return;
        // setText moves the cursor to the end, so the position is saved before the text is
        // replaced and restored afterwards.
        const int pos = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(pos);
    });
}

}  // namespace

// ---------------------------------------------------------------------------
// TfrmPasswordDlg

TfrmPasswordDlg::TfrmPasswordDlg(std::string expected, QWidget* parent)
    : QDialog(parent), expected_(std::move(expected)) {
    setObjectName(QStringLiteral("frmPasswordDlg"));
    setWindowTitle(QStringLiteral("Password "));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Enter password:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    Password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"
    // The entry is upper-cased as it is typed, so the text compared in OKBtnClick is in upper
    // case.
    MakeUpperCase(Password);
    Label1->setBuddy(Password);
    layout->addWidget(Label1);
    layout->addWidget(Password);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    GuardedConnect(OKBtn, &QPushButton::clicked, this, &TfrmPasswordDlg::OKBtnClick);
    GuardedConnect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // 300 pixels wide, with the height the layout asks for.
    resize(300, sizeHint().height());
}

void TfrmPasswordDlg::OKBtnClick() {
    const std::string typed = Password->text().toStdString();
    // Both the expected password and the support password are handed to CompanyPasswordAccepted;
    // only a true result closes the dialog with Accepted.
    if (CompanyPasswordAccepted(typed, expected_, SupportPassword())) {
        accept();
        return;
    }
    // A wrong entry keeps the dialog open: the error offers only Retry, then the entry is selected
    // so the next typing replaces it.
    CurrentPrompter().message("Wrong Password", windowTitle().toStdString(), PromptIcon::Error,
                              {PromptButton::Retry}, PromptButton::Retry);
    Password->setFocus();
    Password->selectAll();
}

bool GetCompanyPassword(int kind, std::string_view /*companyNo*/, std::string_view stored) {
    // A blank stored password needs no dialog and counts as accepted.
    if (IsBlankText(stored)) return true;
    // Kind 7 checks the entry against the support password instead of the stored one; the company
    // number argument is not used.
    TfrmPasswordDlg dlg(kind == 7 ? SupportPassword() : std::string(stored), nullptr);
    if (kind == 1)
        dlg.setWindowTitle(QStringLiteral("Company"));
    else if (kind == 7)
        dlg.setWindowTitle(QStringLiteral("Support Password"));
    // Kinds 1 and 7 get their own titles; any other kind keeps "Password ".
    return RunModal(dlg) == QDialog::Accepted;
}

// ---------------------------------------------------------------------------
// TConfirmDelete

TConfirmDelete::TConfirmDelete(std::string_view companyName, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ConfirmDelete"));
    // The company's name becomes the window title, converted to LF line ends.
    setWindowTitle(Q(companyName, LineEnds::Lf));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    top->addWidget(icon, 0, Qt::AlignTop);
    lblMessage = new QLabel(
        Q("This option will delete all data for this Company.\r\nOnce deleted the data is not "
          "recoverable.\r\n\r\nType YES and select OK to confirm deletion.",
          LineEnds::Lf),
        this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setTextFormat(Qt::PlainText);
    top->addWidget(lblMessage, 1);
    layout->addLayout(top);

    edtConfirm = new QLineEdit(this);
    edtConfirm->setObjectName(QStringLiteral("edtConfirm"));
    // The entry is upper-cased as typed, so "yes" typed in lower case still matches the comparison
    // in btnOKClick.
    MakeUpperCase(edtConfirm);
    layout->addWidget(edtConfirm);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {btnOK, btnCancel}) {
        b->setAutoDefault(false);  // Enter moves on; it never closes the dialog
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    GuardedConnect(btnOK, &QPushButton::clicked, this, &TConfirmDelete::btnOKClick);
    GuardedConnect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    edtConfirm->setFocus();
}

void TConfirmDelete::btnOKClick() {
    // Anything but an exact "YES" warns and keeps the dialog open with the entry focused.
    if (edtConfirm->text() == QStringLiteral("YES")) {
        accept();
        return;
    }
    CurrentPrompter().warning("Enter YES to confirm deletion");
    edtConfirm->setFocus();
}

// Return, Enter and Down only move focus to the next control, so the dialog never closes from the
// keyboard's Enter and OK must be clicked.
void TConfirmDelete::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down:
            focusNextChild();
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

bool ConfirmCompanyDeletion(std::string_view companyName) {
    TConfirmDelete dlg(companyName, nullptr);
    // True only when YES was typed and OK pressed; Cancel or closing the window gives false.
    return RunModal(dlg) == QDialog::Accepted;
}

// ---------------------------------------------------------------------------
// TCompanySelectionForm

TCompanySelectionForm::TCompanySelectionForm(CompanySession& session, CompanyOpenHooks hooks,
                                             int lastActiveCompanyNo, QWidget* parent)
    : QDialog(parent),
      session_(session),
      hooks_(std::move(hooks)),
      lastActiveCompanyNo_(lastActiveCompanyNo) {
    setObjectName(QStringLiteral("CompanySelectionForm"));
    setWindowTitle(QStringLiteral("Select Company"));
    setModal(true);

    auto* grid = new QGridLayout(this);
    // A long data-root path must not widen the chooser past the screen.
    auto* caption = new PathLabel(QStringLiteral("Companies in "),
                                  QString::fromStdString(YearFolder().string()), this);
    caption->setObjectName(QStringLiteral("lblFolder"));
    grid->addWidget(caption, 0, 0);

    lstCompanies = new QListWidget(this);
    lstCompanies->setObjectName(QStringLiteral("lstCompanies"));
    lstCompanies->setUniformItemSizes(true);
    // A fixed-width font keeps the number column of every line the same width.
    lstCompanies->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The list spans rows 1 to 8 of column 0, beside the buttons of column 1; row 8 takes the
    // spare height.
    grid->addWidget(lstCompanies, 1, 0, 8, 1);

    auto* searchRow = new QHBoxLayout();
    auto* searchLabel = new QLabel(QStringLiteral("&Search:"), this);
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    searchLabel->setBuddy(edtSearch);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(edtSearch, 1);
    grid->addLayout(searchRow, 9, 0);

    auto button = [this, grid](const char* text, const char* name, int row) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // No button is an auto-default, so Enter in the list or the search field goes to Open, the
        // one default button.
        b->setAutoDefault(false);
        grid->addWidget(b, row, 1);
        return b;
    };
    btnOpen = button("&Open", "btnOpen", 1);
    btnOpen->setDefault(true);
    btnDelete = button("&Delete", "btnDelete", 2);
    btnBackup = button("&Backup", "btnBackup", 3);
    btnRestore = button("&Restore", "btnRestore", 4);
    btnRebuild = button("Rebuild", "btnRebuild", 5);
    // Close sits in row 9, level with the search row.
    btnClose = button("&Close", "btnClose", 9);
    grid->setRowStretch(8, 1);

    // No exception may leave a Qt slot: every button runs behind one guard.
    auto wire = [this](QPushButton* b, const char* what, void (TCompanySelectionForm::*fn)()) {
        GuardedConnect(b, &QPushButton::clicked, this,
                       [this, what, fn] { Guarded(what, [this, fn] { (this->*fn)(); }); });
    };
    wire(btnOpen, "Open Company", &TCompanySelectionForm::btnOpenClick);
    wire(btnDelete, "Delete Company", &TCompanySelectionForm::btnDeleteClick);
    wire(btnBackup, "Backup", &TCompanySelectionForm::btnBackupClick);
    wire(btnRestore, "Restore", &TCompanySelectionForm::btnRestoreClick);
    wire(btnRebuild, "Rebuild Data Files", &TCompanySelectionForm::btnRebuildClick);
    GuardedConnect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    GuardedConnect(edtSearch, &QLineEdit::textChanged, this,
                   &TCompanySelectionForm::edtSearchChange);
    // Any change of the current row, by keyboard, mouse or search, recomputes CurrentDir and the
    // buttons.
    GuardedConnect(lstCompanies, &QListWidget::currentRowChanged, this, [this] { rowChanged(); });
    // A double-click on a line opens its company, as Open does.
    GuardedConnect(lstCompanies, &QListWidget::itemDoubleClicked, this, [this] {
        // Makes sure CurrentDir and the buttons match the clicked row before Open runs.
        rowChanged();
        Guarded("Open Company", [this] { btnOpenClick(); });
    });

    // Without a QCoreApplication instance the application directory cannot be asked for, so
    // HomeDir stays empty.
    HomeDir = QCoreApplication::instance()
                  ? fs::path(QCoreApplication::applicationDirPath().toStdString())
                  : fs::path();
    resize(560, kFormHeight);
}

void TCompanySelectionForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormShow runs on the first show only; a later show keeps the list and the selection as they
    // were.
    if (!shown_) FormShow();
}

void TCompanySelectionForm::FormShow() {
    shown_ = true;
    resize(width(), kFormHeight);
    fillList();
    // The last active number is 1-based: 0 or less selects the first row, and selectLine clamps
    // one past the end, so 12 with 10 companies selects the last row.
    selectLine(lastActiveCompanyNo_ < 1 ? 0 : lastActiveCompanyNo_ - 1);
    edtSearch->clear();
    lstCompanies->setFocus();
}

std::string TCompanySelectionForm::LineText(int companyNo, std::string_view name) {
    // The number text, a tab, a dash, a tab and the name; the search below matches against this
    // whole line.
    return CompanyNumberText(companyNo) + "\t-\t" + std::string(name);
}

void TCompanySelectionForm::fillList() {
    lstCompanies->clear();
    // Sized to nCompanyCount (never negative) and filled in step with the list, so row i holds the
    // name of company i + 1.
    names_.assign(static_cast<std::size_t>(std::max(0, nCompanyCount)), std::string());
    for (int i = 1; i <= nCompanyCount; ++i) {
        const std::string name = ReadCompanyName(session_, CompanyFolder(i));
        names_[static_cast<std::size_t>(i - 1)] = name;
        lstCompanies->addItem(Q(LineText(i, name), LineEnds::Lf));
    }
}

void TCompanySelectionForm::setLine(int companyNo, std::string_view name) {
    const int row = companyNo - 1;
    // Numbers outside the list are ignored; the buttons are recomputed only when the changed line
    // is the current one.
    if (row < 0 || row >= lstCompanies->count()) return;
    names_[static_cast<std::size_t>(row)] = std::string(name);
    lstCompanies->item(row)->setText(Q(LineText(companyNo, name), LineEnds::Lf));
    if (row == lstCompanies->currentRow()) updateButtons();
}

std::string TCompanySelectionForm::Line(int companyNo) const {
    const int row = companyNo - 1;
    if (row < 0 || row >= lstCompanies->count()) return {};
    return lstCompanies->item(row)->text().toStdString();
}

void TCompanySelectionForm::selectLine(int row) {
    // An empty list has nothing to select; otherwise the row is clamped into range and centred in
    // view.
    if (lstCompanies->count() == 0) return;
    row = std::clamp(row, 0, lstCompanies->count() - 1);
    lstCompanies->setCurrentRow(row);
    lstCompanies->scrollToItem(lstCompanies->item(row), QAbstractItemView::PositionAtCenter);
    // Called directly because setCurrentRow emits no currentRowChanged when the row is already
    // current.
    rowChanged();
}

void TCompanySelectionForm::rowChanged() {
    const int no = SelectedCompanyNo();
    // Appending an empty element gives the company folder a trailing separator; with no selection
    // CurrentDir is empty.
    CurrentDir = no > 0 ? CompanyFolder(no) / "" : fs::path();
    updateButtons();
}

void TCompanySelectionForm::updateButtons() {
    const int no = SelectedCompanyNo();
    std::error_code ec;
    // The error_code overload reports false instead of throwing when the folder cannot be
    // examined.
    const bool folder = no > 0 && fs::is_directory(CompanyFolder(no), ec);
    const bool company = folder && CompanyHasAccount(CompanyFolder(no));
    btnOpen->setEnabled(no > 0);
    // Delete clears any folder of the number; the others need a company.
    btnDelete->setEnabled(folder);
    for (QPushButton* b : {btnBackup, btnRestore, btnRebuild}) b->setEnabled(company);
}

int TCompanySelectionForm::SelectedCompanyNo() const {
    const int row = lstCompanies->currentRow();
    // Row 0 is company 1; no selection gives 0, which each button handler refuses.
    return row < 0 ? 0 : row + 1;
}

std::string TCompanySelectionForm::SelectedCompanyName() const {
    const int row = lstCompanies->currentRow();
    if (row < 0 || row >= static_cast<int>(names_.size())) return {};
    return names_[static_cast<std::size_t>(row)];
}

void TCompanySelectionForm::edtSearchChange() {
    const QString text = edtSearch->text();
    // A lone "+" or "-" is cleared rather than searched for.
    if (text == QStringLiteral("+") || text == QStringLiteral("-")) {
        edtSearch->clear();
        return;
    }
    // Case-insensitive substring search over the whole line, number included; the first match from
    // the top is selected and no match leaves the selection unchanged.
    if (text.isEmpty()) return;
    const QString wanted = text.toUpper();
    for (int row = 0; row < lstCompanies->count(); ++row) {
        if (lstCompanies->item(row)->text().toUpper().contains(wanted)) {
            selectLine(row);
            return;
        }
    }
}

void TCompanySelectionForm::Guarded(std::string_view caption, const std::function<void()>& fn) {
    try {
        fn();
        // Success returns at once, so the line reread at the end happens only after a failure.
        return;
    } catch (const std::exception& e) {
        // What the button took is given back: no company stays open or
        // locked, and the window knows it.
        ReleaseSelected(session_);
        // A failure of the error prompt itself is swallowed, so nothing can leave the Qt slot.
        try {
            CurrentPrompter().error(
                std::string(caption) + " could not be completed.\r\n\r\n" + e.what(), caption);
        } catch (const std::exception&) {
        }
    }
    // After a failure the selected line is reread from the company folder, so it shows the
    // company's current name.
    if (const int no = SelectedCompanyNo(); no > 0)
        setLine(no, ReadCompanyName(session_, CompanyFolder(no)));
}

void TCompanySelectionForm::btnOpenClick() {
    const int no = SelectedCompanyNo();
    if (no < 1) return;
    const OpenOutcome outcome = OpenCompany(session_, no, hooks_, CurrentPrompter());
    // Stay means the company was not opened: its line is refreshed and the chooser stays open.
    if (outcome == OpenOutcome::Stay) {
        setLine(no, ReadCompanyName(session_, CompanyFolder(no)));
        return;
    }
    // Any other outcome closes the chooser with Accepted, which SelectCompany reports as true.
    done(QDialog::Accepted);
}

void TCompanySelectionForm::btnDeleteClick() {
    const int no = SelectedCompanyNo();
    if (no < 1) return;
    const DeleteOutcome outcome =
        DeleteCompany(session_, no, SelectedCompanyName(), hooks_, CurrentPrompter());
    // Deleted marks the line as not in use; Failed rereads the name; any other outcome leaves the
    // line as it is.
    if (outcome == DeleteOutcome::Deleted)
        setLine(no, kCompanyNotInUse);
    else if (outcome == DeleteOutcome::Failed)
        setLine(no, ReadCompanyName(session_, CompanyFolder(no)));
    lstCompanies->setFocus();
}

bool TCompanySelectionForm::selectedMayBeBackedUp(std::string_view refusal,
                                                  std::string_view caption) {
    // The session learns first which company it is about to hold, as an
    // opening tells it, so that the one rule of File > Backup decides.
    session_.SetDemoCompany(CompanyNumberText(SelectedCompanyNo()) == kDemoCompanyNumber);
    if (CompanyMayBeBackedUp(session_)) return true;
    CurrentPrompter().warning(refusal, caption);
    return false;
}

void TCompanySelectionForm::btnBackupClick() {
    const int no = SelectedCompanyNo();
    // The conditions short-circuit, so a missing selection or a refused company stops before
    // anything is opened and nothing needs releasing.
    if (no < 1 || !selectedMayBeBackedUp(kDemoCompanyNotBackedUp, "Backup") ||
        !OpenSelectedForMaintenance(session_, no, hooks_, CurrentPrompter()))
        return;
    // The table check and a confirmation naming the company both come before the backup form;
    // either refusal still reaches ReleaseSelected.
    if (SelectedCompanyTablesAreWhole(session_, CurrentPrompter()) &&
        AskConfirm("Backup " + SelectedCompanyName(), false)) {
        // The services object lives only for this backup, on the data module of the company just
        // opened for maintenance.
        DataModuleBackupServices services(session_.Data(), CurrentPrompter());
        ShowBackup(services, "B", CompanyArchiveBaseName(CompanyNumberText(no)),
                   BackupAction::Backup);
    }
    ReleaseSelected(session_);
}

void TCompanySelectionForm::btnRestoreClick() {
    const int no = SelectedCompanyNo();
    // A company that is never backed up is never restored over either, as
    // File > Restore refuses it.
    if (no < 1 || !selectedMayBeBackedUp(kDemoCompanyNotRestored, "Restore") ||
        !OpenSelectedForMaintenance(session_, no, hooks_, CurrentPrompter()))
        return;
    {
        // The inner block destroys the services object before ReleaseSelected runs.
        DataModuleBackupServices services(session_.Data(), CurrentPrompter());
        ShowBackup(services, "R", CompanyArchiveBaseName(CompanyNumberText(no)),
                   BackupAction::Restore);
    }
    ReleaseSelected(session_);
    // The name is reread because the restored data may carry a different company name.
    setLine(no, ReadCompanyName(session_, CompanyFolder(no)));
}

void TCompanySelectionForm::btnRebuildClick() {
    const int no = SelectedCompanyNo();
    if (no < 1 || !OpenSelectedForMaintenance(session_, no, hooks_, CurrentPrompter())) return;
    // The rebuild runs only when the table check passes; the company is released either way.
    if (SelectedCompanyTablesAreWhole(session_, CurrentPrompter()))
        RebuildSelectedCompany(session_, CurrentPrompter());
    ReleaseSelected(session_);
}

// ---------------------------------------------------------------------------
// Entry routine

bool SelectCompany(CompanySession& session, QWidget* parent) {
    // The chooser starts on the session's last active company and uses the default open hooks; the
    // result is true when Open ended with an outcome other than Stay.
    TCompanySelectionForm form(session, DefaultCompanyOpenHooks(session),
                               session.LastActiveCompanyNo(), parent);
    return RunModal(form) == QDialog::Accepted;
}

}  // namespace tv
