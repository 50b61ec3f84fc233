/*
 * Edits one employee row at a time of an adjustment submission: a read-only grid of the rows over
 * boxes bound to the current row's fields. Every box is recorded in boxes_ with its field, kind
 * and period. showRow fills them all from the AdjustmentEntry, and showState sets which parts can
 * be used. While the entry is editing, leaving a changed box runs boxExit, which hands the value
 * to the entry and redraws the row; the showing_ flag keeps that redraw from being read back as
 * typing. Edit, Clear, Save and Cancel each defer to the entry, and closing the window goes
 * through Cancel.
 */
#include "ui/revenue/adjustment_entry_form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <exception>

#include "data/catalogue.h"
#include "data/table_names.h"
#include "platform/prompts.h"
#include "ui/kit/amount_box.h"
#include "ui/kit/box_leaving.h"
#include "ui/kit/client_dataset_model.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"

namespace tv {

namespace {

// For example, ("edtCurClass", 3) gives "edtCurClass3".
std::string Numbered(const char* prefix, int n) {
    return prefix + std::to_string(n);
}

QLabel* Heading(const char* text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

TSubmissionAdj::~TSubmissionAdj() {
    // Destroying a shown dialog hides it, which takes the focus from a box
    // and reports its editing finished: by then only the QDialog part is
    // left, so the boxes stop reporting to this form first.
    for (const auto& b : boxes_) b.edit->disconnect(this);
}

TSubmissionAdj::TSubmissionAdj(AdjustmentEntry& entry, QWidget* parent)
    : QDialog(parent), entry_(entry) {
    setObjectName("SubmissionAdj");
    setWindowTitle("Adjustment Payment Submissions");
    auto* layout = new QVBoxLayout(this);

    // The model reads the entry's rows and is owned by the form.
    model_ = new ClientDataSetModel(entry_.rows(), this);
    grid_ = new QTableView;
    ShowClientDataSet(*grid_, *model_);
    SetUpGrid(*grid_, "dgEmployees",
              {.readOnly = true, .wholeRows = true, .oneRow = true, .fitColumns = true});
    // Columns from kGridColumns on stay in the model but are not shown.
    for (int c = AdjustmentEntry::kGridColumns; c < model_->columnCount(); ++c)
        grid_->setColumnHidden(c, true);
    layout->addWidget(grid_, 1);

    auto* lower = new QHBoxLayout;

    auto* actions = new QVBoxLayout;
    edit_ = new QPushButton("Edit");
    edit_->setObjectName("brnEdit");
    clear_ = new QPushButton("Clear Adjustments");
    clear_->setObjectName("btnClear");
    actions->addWidget(edit_);
    actions->addWidget(clear_);
    actions->addStretch();
    lower->addLayout(actions);

    buildPrsiWeeks(lower);
    buildGrossAdjustments(lower);
    buildPrsiPaid(lower);
    layout->addLayout(lower);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel("Total Employees for Adjustment"));
    total_ = new QLineEdit;
    total_->setObjectName("edtTotAdj");
    total_->setReadOnly(true);
    total_->setMaximumWidth(60);
    total_->setAlignment(Qt::AlignRight);
    bottom->addWidget(total_);
    note_ = new QLineEdit;
    note_->setObjectName("edtInvalidWarning");
    note_->setReadOnly(true);
    note_->setStyleSheet("color: #b00000;");
    bottom->addSpacing(20);
    bottom->addWidget(note_, 1);
    bottom->addStretch();
    save_ = new QPushButton("Save Adjustments");
    save_->setObjectName("btnSave");
    cancel_ = new QPushButton;
    cancel_->setObjectName("btnCancel");
    bottom->addWidget(save_);
    bottom->addWidget(cancel_);
    layout->addLayout(bottom);

    GuardedConnect(edit_, &QPushButton::clicked, this, &TSubmissionAdj::brnEditClick);
    GuardedConnect(clear_, &QPushButton::clicked, this, &TSubmissionAdj::btnClearClick);
    GuardedConnect(save_, &QPushButton::clicked, this, &TSubmissionAdj::btnSaveClick);
    GuardedConnect(cancel_, &QPushButton::clicked, this, &TSubmissionAdj::btnCancelClick);
    // Moving the grid's current row moves the entry to that row's record and redraws the boxes.
    GuardedConnect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this] { rowChanged(); });

    // The entry's current record is selected when there is one. showRow runs either way, so the
    // boxes and buttons start out matching the entry.
    if (entry_.currentRecord() >= 0) selectRow(entry_.rows().rowOfRecord(entry_.currentRecord()));
    showRow();
    FitToScreen(*this, QSize(1400, 620));
}

// The current class and weeks boxes display fields cClass1 to cClass4 and cInsWks1 to cInsWks4 and
// are read-only. The adjustment boxes carry their period 1 to 4, which boxExit passes to the
// entry.
void TSubmissionAdj::buildPrsiWeeks(QHBoxLayout* lower) {
    auto* current = new QGroupBox(" PRSI Current");
    current->setObjectName("gbPRSICurrent");
    auto* cur = new QGridLayout(current);
    cur->addWidget(Heading("Class"), 0, 0);
    cur->addWidget(Heading("Weeks"), 0, 1);
    for (int n = 1; n <= 4; ++n) {
        cur->addWidget(addBox(Numbered("edtCurClass", n).c_str(), Numbered("cClass", n), Box::Text),
                       n, 0);
        cur->addWidget(addBox(Numbered("edtCurWks", n).c_str(), Numbered("cInsWks", n), Box::Text),
                       n, 1);
    }
    lower->addWidget(current);

    adjustments_ = new QGroupBox(" Adjustments ");
    adjustments_->setObjectName("gbAdjustments");
    auto* adj = new QGridLayout(adjustments_);
    adj->addWidget(Heading("Class"), 0, 0);
    adj->addWidget(Heading("Weeks"), 0, 1);
    for (int n = 1; n <= 4; ++n) {
        adj->addWidget(addBox(Numbered("edtPRSIClass", n).c_str(), fld::PrsiCl(n), Box::Class, n),
                       n, 0);
        QLineEdit* weeks = addBox(Numbered("edtInsWks", n).c_str(), fld::InsWks(n), Box::Weeks, n);
        // Kept so that Edit can put the focus straight into the first weeks box.
        if (n == 1) firstWeeks_ = weeks;
        adj->addWidget(weeks, n, 1);
    }
    lower->addWidget(adjustments_);
}

void TSubmissionAdj::buildGrossAdjustments(QHBoxLayout* lower) {
    grossAdjustments_ = new QGroupBox(" Gross Pay Adjustments ");
    grossAdjustments_->setObjectName("gbGrossAdjustments");
    auto* gross = new QGridLayout(grossAdjustments_);
    gross->addWidget(Heading("Current"), 0, 1);
    gross->addWidget(Heading("Adjustment"), 0, 2);
    struct GrossLine {
        const char* label;
        const char* currentName;
        std::string_view currentField;
        const char* name;
        std::string_view field;
    };
    // The EE and ER PRSI lines have no current figure: a null name leaves their column 1 empty,
    // and only the adjustment box is added.
    const GrossLine grossLines[] = {
        {"Gross Pay", "edtCumPay", fld::CUMPAY, "edtGrossPay", fld::GROSS_PAY},
        {"Gross for Tax", "edtCumTxlPay", fld::CumNetTxlPay, "edtTxlGross", fld::TXL_GROSS},
        {"Gross for USC", "edtCumUSCPay", fld::CUMGSLEVY, "edtUSCGross", fld::USC_GROSS},
        {"Gross for EE PRSI", nullptr, {}, "edtEEPGross", fld::EE_PGROSS},
        {"Gross for ER PRSI", nullptr, {}, "edtERPGross", fld::ER_PGROSS},
    };
    int line = 1;
    for (const GrossLine& g : grossLines) {
        gross->addWidget(new QLabel(g.label), line, 0);
        if (g.currentName)
            gross->addWidget(addBox(g.currentName, g.currentField, Box::Text), line, 1);
        gross->addWidget(addBox(g.name, g.field, Box::Amount), line, 2);
        ++line;
    }
    lower->addWidget(grossAdjustments_);
}

void TSubmissionAdj::buildPrsiPaid(QHBoxLayout* lower) {
    auto* prsi = new QGroupBox(" PRSI Paid ");
    prsi->setObjectName("gbPRSIPaid");
    auto* paid = new QGridLayout(prsi);
    paid->addWidget(Heading("Current"), 0, 1);
    paid->addWidget(Heading("Adjustment"), 0, 2);
    paid->addWidget(new QLabel("Employee"), 1, 0);
    paid->addWidget(addBox("edtCumEEPRSI", fld::CUMEERSI, Box::Text), 1, 1);
    // These two are kept apart because they share their group with read-only totals. showState
    // enables them one by one instead of the whole group.
    prsiAdjustments_[0] = addBox("edtPRSIAdjEE", fld::EE_RSI, Box::Amount);
    paid->addWidget(prsiAdjustments_[0], 1, 2);
    paid->addWidget(new QLabel("Employer"), 2, 0);
    paid->addWidget(addBox("edtCumERPRSI", fld::CUMERRSI, Box::Text), 2, 1);
    prsiAdjustments_[1] = addBox("edtPRSIAdjER", fld::ER_RSI, Box::Amount);
    paid->addWidget(prsiAdjustments_[1], 2, 2);
    paid->setRowStretch(3, 1);
    lower->addWidget(prsi);
}

// Every box is registered in boxes_. The exit handler captures the box's index, not a reference,
// because later push_back calls may move the vector's elements.
QLineEdit* TSubmissionAdj::addBox(const char* name, std::string_view field, Box::Kind kind,
                                  int period) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    if (kind == Box::Text) {
        box->setReadOnly(true);
    } else if (kind == Box::Class) {
        box->setMaxLength(2);
        // setText moves the cursor to the end, so the position is put back after upper-casing.
        // Text that is already upper case is left alone.
        GuardedConnect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
            if (text == text.toUpper()) return;
            const int at = box->cursorPosition();
            box->setText(text.toUpper());
            box->setCursorPosition(at);
        });
    } else if (kind == Box::Weeks) {
        // Whole weeks: anything else typed is refused as the box is left,
        // never dropped key by key.
        LimitToNumberField(box, "Adjustment Weeks " + std::to_string(period),
                           NumberFieldOf(tbl::SubAdj, field), BelowZero::Refused);
    } else {
        // What the submission writes the amount to limits what the box
        // takes (a line's taxable pay no more than 999,999.99).
        LimitToNumberField(box, std::string(AdjustmentAmountLabel(field)),
                           AdjustmentAmountField(field));
    }
    // Everything is right-aligned except class entry boxes and the current class display. Amount
    // and cumulative ("Cum" or "CUM") fields get 100 pixels; the rest get 40.
    if (kind != Box::Class && field.rfind("cClass", 0) != 0) box->setAlignment(Qt::AlignRight);
    box->setMinimumWidth(
        kind == Box::Amount || field.rfind("Cum", 0) == 0 || field.rfind("CUM", 0) == 0 ? 100 : 40);
    const std::size_t index = boxes_.size();
    boxes_.push_back({box, std::string(field), kind, period});
    // Read-only Text boxes get no exit handler.
    if (kind != Box::Text)
        ConnectBoxLeft(box, this, [this, index] { return boxExit(boxes_[index]); });
    return box;
}

bool TSubmissionAdj::boxExit(const Box& box) {
    // Exits are ignored while showRow is filling the boxes and whenever the entry is not editing.
    if (showing_ || !entry_.editing()) return true;
    // A box passed through without typing takes nothing: it neither marks
    // the row changed nor, while another box refuses its text and takes
    // the focus back, shows the row again over that text.
    if (!box.edit->isModified()) return true;
    const std::string text = box.edit->text().trimmed().toStdString();
    bool taken = true;
    switch (box.kind) {
        case Box::Weeks: {
            // Text that is not a number stays in its box, said, never read
            // as 0 or as its leading digits.
            const std::optional<int> weeks = ReadCountBox(box.edit);
            // Unreadable weeks return false before showRow, so the typed text stays in the box.
            if (!weeks) return false;
            taken = entry_.setWeeks(box.period, *weeks);
            break;
        }
        case Box::Class:
            taken = entry_.setClass(box.period, text);
            break;
        case Box::Amount: {
            // A lone minus sign is the start of an amount not yet typed: 0.
            const std::optional<Money> value =
                text == "-" ? std::optional<Money>(Money()) : ReadAmountBox(box.edit);
            if (!value) return false;
            taken = entry_.setAmount(box.field, *value);
            break;
        }
        case Box::Text:
            break;
    }
    // Every box is redrawn from the entry. When the entry refuses a value, its box shows what the
    // entry holds, selected for retyping.
    showRow();
    if (!taken) {
        box.edit->setFocus();
        box.edit->selectAll();
    }
    return taken;
}

// Rows outside the model are ignored, for example when no row is found for a record.
void TSubmissionAdj::selectRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    grid_->selectionModel()->setCurrentIndex(
        model_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TSubmissionAdj::rowChanged() {
    const QModelIndex index = grid_->selectionModel()->currentIndex();
    if (!index.isValid()) return;
    entry_.moveTo(entry_.rows().recordNumber(index.row()));
    showRow();
}

// Amounts are written in the plain money style. Read-only boxes choose by field prefix: class
// text, whole weeks, or money in the default style.
QString TSubmissionAdj::rowText(const Box& box) const {
    switch (box.kind) {
        case Box::Class:
            return Q(entry_.text(box.field));
        case Box::Weeks:
            return QString::number(entry_.number(box.field));
        case Box::Amount:
            return MoneyText(entry_.amount(box.field), MoneyStyle::Plain);
        case Box::Text:
            if (box.field.rfind("cClass", 0) == 0) return Q(entry_.text(box.field));
            if (box.field.rfind("cInsWks", 0) == 0)
                return QString::number(entry_.number(box.field));
            return MoneyText(entry_.amount(box.field));
    }
    return {};
}

// A box is rewritten only when its text differs, because setText also moves the cursor and clears
// the box's modified flag.
void TSubmissionAdj::showRow() {
    showing_ = true;
    for (const Box& box : boxes_) {
        const QString text = rowText(box);
        if (box.edit->text() != text) box.edit->setText(text);
    }
    showing_ = false;
    showState();
}

// Compares each editable box's trimmed text with the entry's own value for it. For example, a
// weeks box reading "4" while the entry holds 3 counts as typed but not taken.
bool TSubmissionAdj::typedNotTaken() const {
    if (!entry_.editing()) return false;
    for (const Box& box : boxes_)
        if (box.kind != Box::Text && box.edit->text().trimmed() != rowText(box)) return true;
    return false;
}

// The adjustment groups are usable only while editing. The note is shown only when it has text,
// and Edit and Clear need a current record.
void TSubmissionAdj::showState() {
    const std::string note = entry_.text(fld::Note);
    note_->setText(Q(note));
    note_->setVisible(!note.empty());
    const bool editing = entry_.editing();
    adjustments_->setEnabled(editing);
    grossAdjustments_->setEnabled(editing);
    for (QLineEdit* box : prsiAdjustments_) box->setEnabled(editing);
    total_->setText(QString::number(entry_.adjustmentCount()));
    cancel_->setText(Q(entry_.cancelCaption()));
    const bool any = entry_.currentRecord() >= 0;
    edit_->setEnabled(any);
    clear_->setEnabled(any);
}

// When the entry refuses to start editing, nothing changes.
void TSubmissionAdj::brnEditClick() {
    if (!entry_.edit()) return;
    showState();
    firstWeeks_->setFocus();
    firstWeeks_->selectAll();
}

void TSubmissionAdj::btnClearClick() {
    if (entry_.clearAdjustments()) showRow();
}

void TSubmissionAdj::btnSaveClick() {
    // A box still showing the amount it refused holds no value to save.
    if (RefuseIfRefusedTextShown(this)) return;
    // The record number is kept across the save so the same employee is selected again, its row
    // looked up afresh afterwards.
    const int record = entry_.currentRecord();
    try {
        entry_.save();
    } catch (const std::exception& e) {
        // A failed save is shown as an error. The row is still reselected and redrawn below.
        CurrentPrompter().error(
            std::string("The adjustments could not be saved; nothing was changed.\r\n\r\n") +
                e.what(),
            kAdjustmentCaption);
    }
    if (record >= 0) selectRow(entry_.rows().rowOfRecord(record));
    showRow();
}

void TSubmissionAdj::btnCancelClick() {
    // Text typed in a box and not yet taken (the box not left, or refused)
    // is an unsaved change too: leaving drops it only when the clerk says so.
    if (entry_.mayClose(typedNotTaken())) QDialog::reject();
}

// Escape and the window's close button go through the same unsaved-change check as Cancel.
void TSubmissionAdj::reject() {
    btnCancelClick();
}

// The grid takes the focus on showing, so no box is entered before Edit.
void TSubmissionAdj::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    grid_->setFocus();
}

void ShowAdjustmentSubmissions(CompanySession& session, QWidget* parent) {
    // The entry is loaded before the form is built because the constructor reads its rows and
    // current record. It lives on this stack frame for as long as the modal form runs.
    AdjustmentEntry entry(session.PayrollData(), CurrentPrompter());
    entry.load();
    TSubmissionAdj form(entry, parent);
    form.exec();
}

}  // namespace tv
