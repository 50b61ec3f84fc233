/*
 * Builds the bank payment file wizard on top of a BankPaymentController, which holds the payment
 * rows, the company details and the checks, while the form shows and edits them. Three pages sit
 * in one stack, but only two are ever reachable: the employees page and the page of the
 * controller's format. Before each button refresh, check or finish, readFields copies the boxes
 * into the controller's details, so the controller judges what the boxes show. A grid edit is
 * handed to the controller, and the grid is then refilled from the controller's rows.
 * ShowPayPathFile asks for the period, loads the controller and runs the form modally.
 */
#include "ui/output/bank_payment_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "data/company_session.h"
#include "data/current_period.h"
#include "output/report/format_mask.h"
#include "output/report_periods.h"
#include "platform/values/clock.h"
#include "platform/values/stored_number.h"
#include "platform/values/text.h"
#include "rules/iban_sepa.h"
#include "ui/kit/box_leaving.h"
#include "ui/kit/checked_cell.h"
#include "ui/kit/date_box.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/modal_runner.h"
#include "ui/output/period_pickers.h"

namespace tv {

namespace {

// The grid's columns in display order. fillGrid's values[col - 1] depends on cEmpNo being 1 and on
// the rest following kCaptions.
enum Column { cProcess, cEmpNo, cName, cLName, cPay, cSort, cAcc, cAccName, cRef, cBIC, cIBAN };
// One caption for each Column entry, in the same order. Its 11 entries match the column count that
// both tables are created with.
const char* const kCaptions[] = {"Process",   "Empl No.",  "First Name",  "Last Name",
                                 "Payment",   "Sort Code", "Account No.", "Account Name",
                                 "Reference", "BIC",       "IBAN"};
// The stack indexes. The constructor adds the pages in this order, so these values are the
// QStackedWidget indexes.
enum Page { pEmployees, pBank, pSepa };

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
// Converts field by field between the payroll Date and QDate; neither direction makes any validity
// check here.
QDate ToQDate(Date d) {
    return QDate(d.year(), d.month(), d.day());
}
Date FromQDate(const QDate& d) {
    return Date::fromYmd(d.year(), d.month(), d.day());
}
// A maxLength of 0 leaves Qt's default limit, which is why file name and folder fields pass 0.
QLineEdit* Edit(const char* name, int maxLength, bool readOnly = false) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0) e->setMaxLength(maxLength);
    e->setReadOnly(readOnly);
    return e;
}
// A folder field with its chooser button beside it.
QHBoxLayout* FolderRow(QLineEdit* edit, QToolButton*& button, const char* name) {
    // The button is handed back through the reference, so the caller's member (btnLocation or
    // btnSepaLocation) is already set when the constructor connects it.
    button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QStringLiteral("..."));
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(button);
    return row;
}
// Normalises a BIC or IBAN typed by hand by passing it through RemoveSpaces and then UpperAscii.
QString Cleaned(const QString& code) {
    return Q(UpperAscii(RemoveSpaces(code.toStdString())));
}

}  // namespace

// The order matters here. The pages must exist before the folder buttons are connected and the
// event filter is installed. fillGrid runs before the cellChanged connection is made, so the first
// fill reports no edits.
TfrmPayPath::TfrmPayPath(std::unique_ptr<BankPaymentController> controller, QWidget* parent)
    : QDialog(parent), controller_(std::move(controller)) {
    setObjectName(QStringLiteral("frmPayPath"));
    BankPaymentController& c = *controller_;
    // The format decides which pair of bank columns the grid hides and which detail page Next
    // leads to.
    const bool sepa = c.format() == BankFileFormat::Sepa;
    setWindowTitle(Q(c.caption()));
    pages = new QStackedWidget;

    // The pages are added in Page order so that the enum matches the stack. Both detail pages are
    // built whatever the format, though only one is ever shown.
    pages->addWidget(buildEmployeesPage(sepa));
    pages->addWidget(buildBankPage());
    pages->addWidget(buildSepaPage());
    GuardedConnect(btnLocation, &QToolButton::clicked, this,
                   [this] { chooseLocation(edtLocation); });
    GuardedConnect(btnSepaLocation, &QToolButton::clicked, this,
                   [this] { chooseLocation(edtSepaLocation); });

    QHBoxLayout* row = buildButtonRow();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(row);
    resize(900, 480);

    fillGrid();
    GuardedConnect(grdPayments, &QTableWidget::cellChanged, this,
                   [this](int r, int col) { cellChanged(r, col); });
    // Every control but the grid (and what Qt makes inside it) passes its
    // keys and focus changes by the form first.
    for (QWidget* w : findChildren<QWidget*>()) {
        // The grid and the editors Qt creates inside it are skipped, so Enter and the arrow keys
        // keep their grid meaning and the field rules never run for cells.
        if (w == grdPayments || grdPayments->isAncestorOf(w)) continue;
        w->installEventFilter(this);
    }
    // "Finish" follows the details as they are typed, so that it never
    // disagrees with "Check Data".
    for (QLineEdit* e :
         {edtVolNo, edtNarrative, edtFileName, edtLocation, edtAcName, edtBIC, edtIBAN, edtOIN,
          edtFileRef, edtSepaNarrative, edtSepaName, edtSepaLocation})
        GuardedConnect(e, &QLineEdit::textChanged, this, [this] { updateButtons(); });
    // Each lambda returns the rule's verdict; false means the text was refused.
    ConnectBoxLeft(edtBIC, this, [this] { return bicExit(); });
    ConnectBoxLeft(edtIBAN, this, [this] { return ibanExit(); });
    ConnectBoxLeft(edtDebitDate, this, [this] { return debitDateExit(); });
    // The volume serial comes from the company record: it is checked as it
    // is left, typed in or not.
    CheckEvenWhenLeftUntouched(edtVolNo);
    ConnectBoxLeft(edtVolNo, this, [this] { return volumeExit(); });
    // Only typing fires textEdited, not setText. So new text the user types re-arms volumeExit's
    // message, and the form's own writes leave it alone.
    GuardedConnect(edtVolNo, &QLineEdit::textEdited, this, [this] { volumeSaid_ = false; });
    // Also sets Back, Next and Finish for the first time, through updateButtons.
    showPage(pEmployees);
}

// The employees' payments with their bank details, and the totals.
QWidget* TfrmPayPath::buildEmployeesPage(bool sepa) {
    auto* employees = new QWidget;
    // Eleven columns, one for each kCaptions entry.
    grdPayments = new QTableWidget(0, 11);
    grdPayments->setObjectName(QStringLiteral("grdPayments"));
    QStringList heads;
    for (const char* h : kCaptions) heads << QString::fromLatin1(h);
    grdPayments->setHorizontalHeaderLabels(heads);
    // A PayPath file uses the sort code and account number, and a SEPA file uses the BIC and IBAN;
    // whichever pair is not used is hidden.
    grdPayments->setColumnHidden(cSort, sepa);
    grdPayments->setColumnHidden(cAcc, sepa);
    grdPayments->setColumnHidden(cBIC, !sepa);
    grdPayments->setColumnHidden(cIBAN, !sepa);
    // The footer: one row under the grid, its columns kept under the
    // grid's, holding the total under "Payment".
    grdFooter = new QTableWidget(1, 11);
    grdFooter->setObjectName(QStringLiteral("grdFooter"));
    grdFooter->horizontalHeader()->hide();
    grdFooter->setVerticalHeaderLabels({QString()});
    grdFooter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdFooter->setFocusPolicy(Qt::NoFocus);
    grdFooter->setSelectionMode(QAbstractItemView::NoSelection);
    grdFooter->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdFooter->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdFooter->setWordWrap(false);
    // Exactly one row tall: the row height plus the frame at the top and the bottom.
    grdFooter->setFixedHeight(grdFooter->rowHeight(0) + 2 * grdFooter->frameWidth());
    // The footer hides the same columns as the grid, so each footer cell stays under its grid
    // column.
    for (int col = 0; col < 11; ++col)
        grdFooter->setColumnHidden(col, grdPayments->isColumnHidden(col));
    // The footer has no scroll bars of its own. Its widths and horizontal position are driven only
    // from the grid's header and scroll bar.
    GuardedConnect(grdPayments->horizontalHeader(), &QHeaderView::sectionResized, this,
                   [this](int col, int, int width) { grdFooter->setColumnWidth(col, width); });
    GuardedConnect(grdPayments->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                   [this](int at) { grdFooter->horizontalScrollBar()->setValue(at); });
    lblTotal = new QLabel;
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblCount = new QLabel;
    lblCount->setObjectName(QStringLiteral("lblCount"));
    auto* totals = new QFormLayout;
    totals->addRow(QStringLiteral("Total Payment"), lblTotal);
    totals->addRow(QStringLiteral("Number of payments"), lblCount);
    auto* el = new QVBoxLayout(employees);
    el->addWidget(grdPayments);
    el->addWidget(grdFooter);
    el->addLayout(totals);
    return employees;
}

// The company's bank details and the file of the standard format.
QWidget* TfrmPayPath::buildBankPage() {
    BankPaymentController& c = *controller_;
    const BankCompanyDetails& co = c.details().company;
    auto* bank = new QWidget;
    auto* bl = new QFormLayout(bank);
    // Read-only boxes for company details that this page only shows. readFields never reads them
    // back.
    auto shown = [](const char* name, const std::string& v) {
        QLineEdit* e = Edit(name, 0, true);
        e->setText(Q(v));
        return e;
    };
    bl->addRow(QStringLiteral("Sort Code"), shown("edtBankCode", co.sortCode));
    bl->addRow(QStringLiteral("Account Name"), shown("edtAcNameRO", co.accountName));
    bl->addRow(QStringLiteral("Account Number"), shown("edtAcCode", co.accountNo));
    bl->addRow(QStringLiteral("Owner Identifier"), shown("edtOwnerId", co.ownerId));
    bl->addRow(QStringLiteral("Short Name"), shown("edtShortName", co.shortName));
    // The volume serial is limited to 6 characters. Unlike the read-only boxes above, readFields
    // copies it back into details().company.
    edtVolNo = Edit("edtVolNo", 6);
    edtVolNo->setText(Q(co.volumeSerial));
    bl->addRow(QStringLiteral("Volume Serial Number"), edtVolNo);
    // QSpinBox clamps to its range, so a stored file number above 999 shows as 999 and is read
    // back as 999.
    edtFileNo = new QSpinBox;
    edtFileNo->setObjectName(QStringLiteral("edtFileNo"));
    edtFileNo->setRange(0, 999);
    edtFileNo->setValue(c.details().fileNumber);
    bl->addRow(QStringLiteral("File Number"), edtFileNo);
    edtPayDate = new DateBox;
    edtPayDate->setDate(ToQDate(c.details().paymentDate));
    edtPayDate->setObjectName(QStringLiteral("edtPayDate"));
    bl->addRow(QStringLiteral("Payment Date"), edtPayDate);
    // 18 characters, the same limit as the SEPA narrative; readFields takes the narrative from the
    // page of the current format.
    edtNarrative = Edit("edtNarrative", 18);
    bl->addRow(QStringLiteral("Narrative"), edtNarrative);
    edtFileName = Edit("edtFileName", 0);
    edtFileName->setText(Q(c.details().paypathFileName));
    bl->addRow(QStringLiteral("Bank File Name"), edtFileName);
    edtLocation = Edit("edtLocation", 0);
    edtLocation->setText(Q(c.details().paypathLocation));
    bl->addRow(QStringLiteral("Bank File Location"),
               FolderRow(edtLocation, btnLocation, "btnLocation"));
    return bank;
}

// The company's SEPA details and the SEPA file.
QWidget* TfrmPayPath::buildSepaPage() {
    BankPaymentController& c = *controller_;
    const BankCompanyDetails& co = c.details().company;
    auto* sepaPage = new QWidget;
    auto* sl = new QFormLayout(sepaPage);
    edtAcName = Edit("edtAcName", 18);
    edtAcName->setText(Q(co.accountName));
    sl->addRow(QStringLiteral("Account Name"), edtAcName);
    // The BIC is limited to 11 characters and the IBAN to 34. The label beside the BIC shows the
    // bank name looked up from it, and bicExit refreshes it.
    edtBIC = Edit("edtBIC", 11);
    edtBIC->setText(Q(co.bic));
    lblBankName = new QLabel(Q(BankNameForBIC(co.bic)));
    lblBankName->setObjectName(QStringLiteral("lblBankName"));
    auto* bicRow = new QHBoxLayout;
    bicRow->addWidget(edtBIC);
    bicRow->addWidget(lblBankName);
    sl->addRow(QStringLiteral("BIC"), bicRow);
    edtIBAN = Edit("edtIBAN", 34);
    edtIBAN->setText(Q(co.iban));
    sl->addRow(QStringLiteral("IBAN"), edtIBAN);
    edtOIN = Edit("edtOIN", 35);
    edtOIN->setText(Q(co.sepaOin));
    sl->addRow(QStringLiteral("Originator Identification Number (OIN):"), edtOIN);
    edtFileRef = Edit("edtFileRef", 35);
    edtFileRef->setText(Q(c.details().sepaFileReference));
    sl->addRow(QStringLiteral("File Reference"), edtFileRef);
    sl->addRow(QString(),
               new QLabel(QStringLiteral("This reference must be unique for each file created.")));
    edtDebitDate = new DateBox;
    edtDebitDate->setDate(ToQDate(c.details().debitDate));
    edtDebitDate->setObjectName(QStringLiteral("edtDebitDate"));
    sl->addRow(QStringLiteral("Debit Date"), edtDebitDate);
    auto* note = new QLabel(QStringLiteral(
        "Requested Execution Date / Debit Date is the date funds are debited from your account; "
        "funds are received by employees the next day."));
    note->setWordWrap(true);
    sl->addRow(QString(), note);
    edtSepaNarrative = Edit("edtSepaNarrative", 18);
    sl->addRow(QStringLiteral("Narrative"), edtSepaNarrative);
    edtSepaName = Edit("edtSepaName", 0);
    edtSepaName->setText(Q(c.details().sepaFileName));
    sl->addRow(QStringLiteral("Name"), edtSepaName);
    edtSepaLocation = Edit("edtSepaLocation", 0);
    edtSepaLocation->setText(Q(c.details().sepaLocation));
    sl->addRow(QStringLiteral("Location"),
               FolderRow(edtSepaLocation, btnSepaLocation, "btnSepaLocation"));
    return sepaPage;
}

// "Check Data" and the wizard's buttons.
QHBoxLayout* TfrmPayPath::buildButtonRow() {
    // With auto-default off, no button takes Enter as its press; Enter moves the focus through
    // moveByKey instead.
    auto button = [this](const char* caption, const char* name) {
        auto* b = new QPushButton(QString::fromLatin1(caption));
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    btnCheck = button("Check Data", "btnCheck");
    btnBack = button("Back", "btnBack");
    btnNext = button("Next", "btnNext");
    btnFinish = button("Finish", "btnFinish");
    btnCancel = button("Cancel", "btnCancel");
    GuardedConnect(btnCheck, &QPushButton::clicked, this, [this] { checkDataClick(); });
    GuardedConnect(btnBack, &QPushButton::clicked, this, [this] { backClick(); });
    GuardedConnect(btnNext, &QPushButton::clicked, this, [this] { nextClick(); });
    GuardedConnect(btnFinish, &QPushButton::clicked, this, [this] { finishClick(); });
    // Cancel closes the form directly, without reading the boxes or running any check.
    GuardedConnect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(btnCheck);
    row->addStretch();
    for (QPushButton* b : {btnBack, btnNext, btnFinish, btnCancel}) row->addWidget(b);
    return row;
}

// A key that moveByKey handles is consumed. A focus loss runs the field rules, and the event is
// then still passed on so the widget handles its own focus loss.
bool TfrmPayPath::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && moveByKey(watched, *static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        // A message box or a popup taking the focus is not the user leaving.
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
            RunGuardedHandler(HandlerCaption(this), [&] { leaving(watched); });
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmPayPath::moveByKey(QObject* watched, const QKeyEvent& key) {
    // Combinations with Alt are left to the widget and the dialog.
    if (key.modifiers() & Qt::AltModifier) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // A hidden widget, such as a field on a page that is not shown, moves nothing.
    if (widget == nullptr || !widget->isVisible()) return false;
    switch (key.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down:
            // Enter and Down both go forward in tab order. The key is consumed, so a spin box
            // never steps on Down and never sees Enter.
            focusNextPrevChild(true);
            return true;
        case Qt::Key_Up:
            focusNextPrevChild(false);
            return true;
        default:
            return false;
    }
}

void TfrmPayPath::leaving(QObject* watched) {
    // Re-entrancy guard: a message box or returnTo started by a rule causes focus changes, and
    // those must not start another rule.
    if (leavingField_) return;
    leavingField_ = true;
    // The destructor clears the flag on every way out of the function, including an exception
    // thrown by a rule.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{leavingField_};
    // Only the file reference and the SEPA narrative are cleaned here. The other listed fields
    // just refresh Finish, and BIC, IBAN and debit date run their own rules through
    // ConnectBoxLeft.
    if (watched == edtFileRef || watched == edtSepaNarrative)
        sepaTextExit(static_cast<QLineEdit*>(watched));
    else if (watched == edtFileName || watched == edtVolNo || watched == edtNarrative ||
             watched == edtLocation || watched == edtSepaName || watched == edtSepaLocation ||
             watched == edtOIN || watched == edtAcName)
        updateButtons();
}

void TfrmPayPath::returnTo(QWidget* field) {
    // The focus is still on its way out of the field left: go back once it
    // has arrived.
    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
}

bool TfrmPayPath::bicExit() {
    // The text is cleaned before the lookup and the check, so the box, the bank name and the
    // controller all see the same text.
    edtBIC->setText(Cleaned(edtBIC->text()));
    lblBankName->setText(Q(BankNameForBIC(edtBIC->text().toStdString())));
    // Only SepaField::None counts as accepted; any other field named by the controller means a
    // refusal.
    const bool taken = controller_->leaveBic(edtBIC->text().toStdString(),
                                             Cleaned(edtIBAN->text()).toStdString()) ==
                       BankPaymentController::SepaField::None;
    updateButtons();
    return taken;
}

bool TfrmPayPath::ibanExit() {
    edtIBAN->setText(Cleaned(edtIBAN->text()));
    // The BIC box is cleaned before the pair is judged, so a BIC left uncleaned in its box is
    // judged the same as a cleaned one.
    const auto back = controller_->leaveIban(Cleaned(edtBIC->text()).toStdString(),
                                             edtIBAN->text().toStdString());
    if (back == BankPaymentController::SepaField::Bic) {
        // The IBAN is good but the BIC does not match it: back to the BIC.
        edtBIC->setFocus();
        returnTo(edtBIC);
    }
    updateButtons();
    return back == BankPaymentController::SepaField::None;
}

void TfrmPayPath::sepaTextExit(QLineEdit* edit) {
    // The file reference is an identifier and loses its blanks; the
    // narrative is text and keeps them.
    const std::string strict = SepaFileStrictText(edit->text().toStdString());
    // Both fields are first reduced to SEPA's strict text; after that they differ only in how
    // blanks are handled.
    edit->setText(Q(edit == edtFileRef ? RemoveSpaces(strict) : TrimBlanks(strict)));
    updateButtons();
}

bool TfrmPayPath::volumeExit() {
    // Why "Finish" is grey is said once for what was typed: left again
    // unchanged, the box lets the focus go.
    if (volumeSaid_ || btnCancel->hasFocus() || !isVisible()) return true;
    // The refresh copies the typed serial into the details first, so Finish's state matches the
    // text being judged.
    updateButtons();
    if (controller_->leaveVolumeSerial(edtVolNo->text().toStdString())) return true;
    // After a refusal, the next leave is silent until textEdited clears this flag.
    volumeSaid_ = true;
    return false;
}

bool TfrmPayPath::debitDateExit() {
    // The typed text is read before the date is judged; text that is no
    // date is said and kept in the box for correcting.
    if (!TakeTypedDate(edtDebitDate)) return false;
    return controller_->acceptDebitDate(FromQDate(edtDebitDate->date()));
}

void TfrmPayPath::chooseLocation(QLineEdit* edit) {
    // An empty result means the choice was cancelled, and the box and Finish stay as they were.
    if (const auto folder = controller_->chooseLocation(edit->text().toStdString())) {
        edit->setText(Q(*folder));
        updateButtons();
    }
}

std::vector<int> TfrmPayPath::visiblePages() const {
    // Employees always comes first, then the format's page. Back and Next jump between these two
    // ends, so the other detail page is never shown.
    return {pEmployees, controller_->format() == BankFileFormat::Sepa ? pSepa : pBank};
}

int TfrmPayPath::currentPage() const {
    return pages->currentIndex();
}

void TfrmPayPath::showPage(int page) {
    pages->setCurrentIndex(page);
    updateButtons();
}

void TfrmPayPath::updateButtons() {
    const auto order = visiblePages();
    const int page = currentPage();
    // For example, on the employees page Back is grey and Next is live; on the format's page it is
    // the other way round.
    btnBack->setEnabled(page != order.front());
    btnNext->setEnabled(page != order.back());
    // The details are brought up to date before settingsProblem judges them. Finish is enabled
    // only when it reports an empty problem text.
    readFields();
    btnFinish->setEnabled(controller_->settingsProblem().empty());
}

void TfrmPayPath::nextClick() {
    showPage(visiblePages().back());
}

void TfrmPayPath::backClick() {
    showPage(visiblePages().front());
}

void TfrmPayPath::readFields() {
    BankFileDetails& d = controller_->details();
    const bool sepa = controller_->format() == BankFileFormat::Sepa;
    d.company.volumeSerial = edtVolNo->text().toStdString();
    d.fileNumber = edtFileNo->value();
    d.paymentDate = FromQDate(edtPayDate->date());
    // The narrative comes from whichever page belongs to the format, so the unused page's
    // narrative box is ignored.
    d.narrative = (sepa ? edtSepaNarrative : edtNarrative)->text().toStdString();
    d.paypathFileName = edtFileName->text().toStdString();
    d.paypathLocation = edtLocation->text().toStdString();
    if (sepa) {
        d.company.accountName = edtAcName->text().toStdString();
        // The BIC and OIN are trimmed and the IBAN loses every space, so these values are compact
        // even when the boxes were never left.
        d.company.bic = edtBIC->text().trimmed().toStdString();
        d.company.iban = edtIBAN->text().remove(QLatin1Char(' ')).toStdString();
        d.company.sepaOin = edtOIN->text().trimmed().toStdString();
        d.sepaFileReference = edtFileRef->text().toStdString();
        d.debitDate = FromQDate(edtDebitDate->date());
        d.sepaFileName = edtSepaName->text().toStdString();
        d.sepaLocation = edtSepaLocation->text().toStdString();
    }
}

void TfrmPayPath::fillGrid() {
    // While this flag is set, cellChanged ignores the setItem and setCheckState calls below.
    filling_ = true;
    const auto& rows = controller_->rows();
    // All items are replaced on every call, so the grid reflects only the controller's current
    // rows.
    grdPayments->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const BankPaymentRow& p = rows[static_cast<std::size_t>(r)];
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(p.process ? Qt::Checked : Qt::Unchecked);
        grdPayments->setItem(r, cProcess, tick);
        // Indexed by column minus one, so values[0] belongs to cEmpNo. Employee numbers are
        // right-justified to five characters: 42 becomes three spaces followed by 42.
        const QString values[] = {QString::number(p.empNo).rightJustified(5),
                                  Q(p.firstName),
                                  Q(p.lastName),
                                  Q(StoredNumberGroupedText(p.amount, 2)),
                                  Q(p.sortCode),
                                  Q(p.accountNo),
                                  Q(p.accountName),
                                  Q(p.reference),
                                  Q(p.bic),
                                  Q(p.iban)};
        for (int col = cEmpNo; col <= cIBAN; ++col) {
            auto* item = new QTableWidgetItem(values[col - 1]);
            // Only account name, reference, BIC and IBAN can be edited. The tick column can be
            // checked but not edited as text.
            const bool editable = col == cAccName || col == cRef || col == cBIC || col == cIBAN;
            item->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                    : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (col == cPay || col == cEmpNo)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdPayments->setItem(r, col, item);
        }
    }
    // Sized to the row contents first; showTotals may then widen the payment column further for
    // the total.
    grdPayments->resizeColumnsToContents();
    filling_ = false;
    showTotals();
}

void TfrmPayPath::showTotals() {
    const BankTotals t = controller_->totals();
    lblTotal->setText(Q(StoredNumberGroupedText(t.total, 2)));
    lblCount->setText(QString::number(t.count));
    // An empty row header as wide as the grid's row numbers, so that the
    // columns line up.
    grdFooter->verticalHeader()->setFixedWidth(grdPayments->verticalHeader()->sizeHint().width());
    // The footer cell is replaced on every refill, so the total shown always matches the
    // controller's totals().
    auto* total = new QTableWidgetItem(FormatMask(QStringLiteral("#,##0.00"), t.total));
    total->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = total->font();
    bold.setBold(true);
    total->setFont(bold);
    grdFooter->setItem(0, cPay, total);
    // The total is wider than any one payment: the column makes room for it.
    const QFontMetrics shown(bold);
    // The width needed is the bold total's text plus two average characters of margin, and the
    // column only ever grows. For example, a 70-pixel column with an 85-pixel need becomes 85.
    const int needed = shown.horizontalAdvance(total->text()) + 2 * shown.averageCharWidth();
    grdPayments->setColumnWidth(cPay, std::max(grdPayments->columnWidth(cPay), needed));
    // Every width is copied, hidden columns included, so the footer matches the grid whichever
    // columns are shown.
    for (int col = 0; col < grdFooter->columnCount(); ++col)
        grdFooter->setColumnWidth(col, grdPayments->columnWidth(col));
}

void TfrmPayPath::cellChanged(int row, int column) {
    // Refills made by fillGrid are not edits.
    if (filling_) return;
    if (column == cProcess) {
        std::string refusal;
        // The controller decides whether the tick stands and fills refusal when it does not. The
        // refill below then shows the tick as the controller now holds it.
        controller_->setTick(row, grdPayments->item(row, cProcess)->checkState() == Qt::Checked,
                             refusal);
        // A refused tick is said once the grid shows it gone, never from
        // inside the grid's change of the cell.
        if (!refusal.empty())
            AfterCellCommitted(this, [this, refusal] { controller_->sayTickRefused(refusal); });
    } else {
        // Starts from the controller's copy of the row and overwrites only the four editable
        // cells, so columns the grid cannot edit keep the controller's values. at() throws for a
        // row out of range.
        BankPaymentRow edited = controller_->rows().at(static_cast<std::size_t>(row));
        edited.accountName = grdPayments->item(row, cAccName)->text().toStdString();
        edited.reference = grdPayments->item(row, cRef)->text().toStdString();
        edited.bic = grdPayments->item(row, cBIC)->text().toStdString();
        edited.iban = grdPayments->item(row, cIBAN)->text().toStdString();
        controller_->editRow(row, edited);
    }
    // Any change refills the grid and totals from the controller, so the screen always shows the
    // controller's rows.
    fillGrid();
}

bool TfrmPayPath::datesTaken() {
    // The dates the file is written with are those the boxes show.
    if (!TakeTypedDate(edtPayDate)) return false;
    // The pay date is always taken. The debit date is taken only for SEPA, and only when the pay
    // date was accepted, because && stops early.
    return controller_->format() != BankFileFormat::Sepa || TakeTypedDate(edtDebitDate);
}

void TfrmPayPath::checkDataClick() {
    if (!datesTaken()) return;
    readFields();
    // The boxes are read first, so the check judges what is on screen. Finish is then refreshed
    // with the result.
    controller_->checkData();
    updateButtons();
}

void TfrmPayPath::finishClick() {
    if (!datesTaken()) return;
    readFields();
    const BankFileOutcome out = controller_->finish();
    // When nothing was written, the form stays open with its buttons refreshed so the user can
    // correct the details and try again.
    if (!out.written) {
        updateButtons();
        return;
    }
    if (controller_->format() == BankFileFormat::Sepa)
        QApplication::clipboard()->setText(Q(out.path.parent_path().string()));
    accept();
}

void ShowPayPathFile(CompanySession& session, char format, QWidget* parent) {
    xbase::Database& db = session.PayrollData();
    TfrmRptSelect picker(LoadCalendarWeeks(db), ProcessedTaxYearDate(db), parent);
    // A cancelled period choice ends the command without creating a controller.
    if (RunModal(picker) != QDialog::Accepted) return;
    BankPeriodChoice choice;
    choice.weekly = picker.cboWeek->isChecked();
    choice.fortnightly = picker.cboFN->isChecked();
    choice.monthly = picker.cboMonth->isChecked();
    choice.payWeek = picker.PayWeek();
    choice.payFortnight = picker.PayFN();
    choice.payMonth = picker.PayMonth();
    // Only 'S' selects SEPA, and any other character gives a PayPath file. The clock is passed as
    // a function, so the controller reads the time whenever it needs it.
    auto controller = std::make_unique<BankPaymentController>(
        db, CurrentPrompter(), session.DataPath(),
        format == 'S' ? BankFileFormat::Sepa : BankFileFormat::Paypath, choice,
        [] { return ClockNow(); });
    // Loaded before the form is built, because the form's constructor reads the controller's
    // details and rows.
    controller->load();
    TfrmPayPath form(std::move(controller), parent);
    RunModal(form);
}

}  // namespace tv
