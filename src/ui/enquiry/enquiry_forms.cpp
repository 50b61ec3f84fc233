/*
 * Runs the book enquiry window and its three dialogs. TEnquiryForm opens an EnquiryView for a book
 * and shows it through EnquiryGridModel. Its buttons and context menu change the view's layout
 * (ranges, hidden columns, sort key) and then call applyChanges, which refreshes the view, resets
 * the model and widens the columns. TEnquiryRangeForm asks for a column's bounds according to its
 * type, TEnqColSelectForm ticks the columns shown, and TEnquiryPrintForm builds an EnquiryPrint
 * with an optional sub-total and previews it. Layouts are saved to and loaded from text files in
 * EnquiryLayoutFolder; ShowBookEnquiry opens the window for a company session.
 */
#include "ui/enquiry/enquiry_forms.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <fstream>
#include <sstream>

#include "data/company_session.h"
#include "data/data_root.h"
#include "output/report/page_source.h"
#include "platform/file_names.h"
#include "platform/prompts.h"
#include "platform/values/clock.h"
#include "platform/values/stored_number.h"
#include "ui/kit/amount_box.h"
#include "ui/kit/date_box.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/status_form.h"
#include "ui/kit/window_fit.h"
#include "ui/report/report_export.h"
#include "ui/report/report_preview_form.h"

namespace tv {

namespace {

QString Q(std::string_view s) {
    // The length is passed explicitly, so the text need not be null-terminated.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The status window's text while a step runs, hidden afterwards whatever
// happens.
class StatusStep {
public:
    explicit StatusStep(std::string_view text) { StatusForm().ShowMessage(text); }
    ~StatusStep() { StatusForm().ShowMessage(""); }
    // Not copyable, so one step clears the message exactly once.
    StatusStep(const StatusStep&) = delete;
    StatusStep& operator=(const StatusStep&) = delete;
};

QString Caption(const EnquiryColumn& c) {
    // A label's '~' becomes a space and repeated spaces collapse: "Pay~Date" reads "Pay Date".
    return Q(c.label).replace(QLatin1Char('~'), QLatin1Char(' ')).simplified();
}

}  // namespace

// The grid's model: every column of the book, rows read from the view.
class EnquiryGridModel : public QAbstractTableModel {
public:
    // Holds the view by reference; TEnquiryForm detaches and deletes this model before its view
    // goes.
    explicit EnquiryGridModel(EnquiryView& view, QObject* parent)
        : QAbstractTableModel(parent), view_(view) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat table: any valid parent has no children.
        return parent.isValid() ? 0 : int(view_.rowCount());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : view_.layout().size();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        // The grid keeps the book's alignment; a layout's alignment is the print's.
        const EnquiryColumn& c = view_.book().columns.at(std::size_t(index.column()));
        if (role == Qt::DisplayRole) return view_.text(std::size_t(index.row()), index.column());
        if (role == Qt::TextAlignmentRole)
            return int((c.align == EnqAlign::Right    ? Qt::AlignRight
                        : c.align == EnqAlign::Centre ? Qt::AlignHCenter
                                                      : Qt::AlignLeft) |
                       Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || section >= view_.layout().size()) return {};
        if (role == Qt::DisplayRole)
            return Q(view_.layout().title(section)).replace(QLatin1Char('~'), QLatin1Char('\n'));
        return {};
    }
    // Nothing happens between the calls; the reset only tells attached views to reread every row
    // and column after EnquiryView::refresh.
    void reset() {
        beginResetModel();
        endResetModel();
    }

private:
    EnquiryView& view_;
};

// ---- TEnquiryRangeForm ------------------------------------------------------

TEnquiryRangeForm::TEnquiryRangeForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TEnquiryRangeForm"));
    setWindowTitle(QStringLiteral("Select Range"));
    auto* form = new QFormLayout;
    // Each bound gets a line edit for text and numbers and a DateBox for dates; preset shows just
    // one of them. The date may be blank, leaving that side open.
    auto boundRow = [this](QLineEdit*& edit, DateBox*& date, const char* editName,
                           const char* dateName) {
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setMaxLength(kEnquiryBoundLength);
        date = new DateBox(this);
        date->setObjectName(QString::fromLatin1(dateName));
        date->setBlankAllowed(true);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(edit);
        row->addWidget(date);
        return row;
    };
    form->addRow(QStringLiteral("From"), boundRow(FromEdit, FromDate, "FromEdit", "FromDate"));
    form->addRow(QStringLiteral("To"), boundRow(ToEdit, ToDate, "ToEdit", "ToDate"));
    ZeroCheckBox = new QCheckBox(QStringLiteral("Suppress Zeros ?"), this);
    ZeroCheckBox->setObjectName(QStringLiteral("ZeroCheckBox"));
    form->addRow(QString(), ZeroCheckBox);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(buttons);
    GuardedConnect(ok, &QPushButton::clicked, this, [this] { okClick(); });
    GuardedConnect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    // Routes these widgets' keys through eventFilter for moving between fields.
    for (QWidget* w :
         std::initializer_list<QWidget*>{FromEdit, FromDate, ToEdit, ToDate, ZeroCheckBox})
        w->installEventFilter(this);
    FitToScreen(*this, QSize(380, 160));
}

bool TEnquiryRangeForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keys held with Alt pass through untouched.
    if (key->modifiers() & Qt::AltModifier) return QDialog::eventFilter(watched, event);
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down:
            // Return and Enter move to the next field and are consumed, so they never press the
            // default OK button from a field.
            focusNextChild();
            return true;
        case Qt::Key_Up:
            focusPreviousChild();
            return true;
        default:
            return QDialog::eventFilter(watched, event);
    }
}

// fType 'D' shows date boxes, 'N' an amount and 'I' a whole number, both right-aligned; any other
// type is plain text.
void TEnquiryRangeForm::preset(const QString& colName, const std::string& startRange,
                               const std::string& endRange, bool suppZero, char fType) {
    type_ = fType;
    setWindowTitle(QStringLiteral("Select range for ") + colName);
    const bool dates = fType == 'D';
    const bool numeric = fType == 'N' || fType == 'I';
    for (QLineEdit* e : {FromEdit, ToEdit}) {
        e->setVisible(!dates);
        e->setAlignment(numeric ? Qt::AlignRight : Qt::AlignLeft);
        e->setPlaceholderText(fType == 'N'   ? QStringLiteral("amount, e.g. -12.50")
                              : fType == 'I' ? QStringLiteral("whole number")
                                             : QString());
    }
    for (DateBox* d : {FromDate, ToDate}) d->setVisible(dates);
    FromEdit->setText(dates ? QString() : Q(startRange).trimmed());
    ToEdit->setText(dates ? QString() : Q(endRange).trimmed());
    auto toDate = [&](const std::string& bound) {
        const std::optional<Date> d = dates ? EnquiryDateBound(bound) : std::nullopt;
        // A bound that is not a date, or that EnquiryDateBound cannot read, shows as a blank date.
        return d ? QDate(d->year(), d->month(), d->day()) : QDate();
    };
    FromDate->setDate(toDate(startRange));
    ToDate->setDate(toDate(endRange));
    // Suppressing zeros applies only to numeric columns; for any other type the box is disabled
    // and cleared.
    ZeroCheckBox->setEnabled(numeric);
    ZeroCheckBox->setChecked(numeric && suppZero);
    (dates ? static_cast<QWidget*>(FromDate) : FromEdit)->setFocus();
}

// Gives an empty string for a blank bound and nothing when the input is refused. Dates come back
// as dd/MM/yyyy, amounts to two places and counts as plain integers.
std::optional<std::string> TEnquiryRangeForm::readBound(QLineEdit* edit, DateBox* date) {
    if (type_ == 'D') {
        if (!TakeTypedDate(date)) return std::nullopt;
        const QDate d = date->date();
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")).toStdString() : std::string();
    }
    const QString text = edit->text().trimmed();
    if (text.isEmpty()) return std::string();
    if (type_ == 'N') {
        if (!ReadAmountBox(edit)) return std::nullopt;
        // Kept to cents, rounded once from what was typed.
        return StoredNumberText(StoredNumberFromText(text.toStdString(), 2).value_or(Money()), 2);
    }
    if (type_ == 'I') {
        const std::optional<int> count = ReadCountBox(edit);
        if (!count) return std::nullopt;
        return std::to_string(*count);
    }
    const std::string bound = text.toStdString();
    // Text bounds go through CheckEnquiryBound; a problem is shown and the bound refused.
    if (auto problem = CheckEnquiryBound(type_, bound)) {
        CurrentPrompter().information(*problem);
        return std::nullopt;
    }
    return bound;
}

// Reads the lower bound first. If either bound is refused, focus goes to its box and the dialog
// stays open; lower_ and upper_ are stored only when both bounds are read.
void TEnquiryRangeForm::okClick() {
    const std::optional<std::string> lower = readBound(FromEdit, FromDate);
    if (!lower) {
        (type_ == 'D' ? static_cast<QWidget*>(FromDate) : FromEdit)->setFocus();
        return;
    }
    const std::optional<std::string> upper = readBound(ToEdit, ToDate);
    if (!upper) {
        (type_ == 'D' ? static_cast<QWidget*>(ToDate) : ToEdit)->setFocus();
        return;
    }
    lower_ = *lower;
    upper_ = *upper;
    accept();
}

// The in/out values are left as they were when the user cancels. suppZero comes back false for a
// disabled box.
bool TEnquiryRangeForm::GetColumnRange(const QString& colName, std::string& startRange,
                                       std::string& endRange, bool& suppZero, char fType) {
    preset(colName, startRange, endRange, suppZero, fType);
    if (RunModal(*this) != QDialog::Accepted) return false;
    startRange = lower_;
    endRange = upper_;
    suppZero = ZeroCheckBox->isEnabled() && ZeroCheckBox->isChecked();
    return true;
}

// ---- TEnqColSelectForm ------------------------------------------------------

TEnqColSelectForm::TEnqColSelectForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TEnqColSelectForm"));
    setWindowTitle(QStringLiteral("Show/Hide Columns"));
    ColList = new QListWidget(this);
    ColList->setObjectName(QStringLiteral("ColList"));
    auto* hint =
        new QLabel(QStringLiteral("Click or press [SPACE] on a field to toggle it on/off."), this);
    hint->setWordWrap(true);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto* all = new QPushButton(QStringLiteral("&Show All"), this);
    all->setObjectName(QStringLiteral("ShowAllBtn"));
    auto* none = new QPushButton(QStringLiteral("&Hide All"), this);
    none->setObjectName(QStringLiteral("HideAllBtn"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ok, cancel, all, none}) buttons->addWidget(b);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(hint);
    outer->addWidget(ColList);
    outer->addLayout(buttons);
    auto tickAll = [this](Qt::CheckState s) {
        for (int i = 0; i < ColList->count(); ++i) ColList->item(i)->setCheckState(s);
    };
    GuardedConnect(ok, &QPushButton::clicked, this, [this] { accept(); });
    GuardedConnect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    GuardedConnect(all, &QPushButton::clicked, this, [tickAll] { tickAll(Qt::Checked); });
    GuardedConnect(none, &QPushButton::clicked, this, [tickAll] { tickAll(Qt::Unchecked); });
    GuardedConnect(ColList, &QListWidget::itemClicked, this, [](QListWidgetItem* item) {
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    FitToScreen(*this, QSize(360, 480));
}

void TEnqColSelectForm::fill(const EnquiryLayout& layout) {
    ColList->clear();
    for (const EnquiryColumn& c : layout.columns()) {
        auto* item = new QListWidgetItem(Caption(c), ColList);
        // ItemIsUserCheckable is left out, so Qt does not toggle the tick itself; the itemClicked
        // handler does the toggling, once per click.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(c.visible ? Qt::Checked : Qt::Unchecked);
    }
}

bool TEnqColSelectForm::SelectColumns(EnquiryLayout& layout) {
    fill(layout);
    if (RunModal(*this) != QDialog::Accepted) return false;
    // List rows match layout columns by position, in the order fill added them; entries beyond the
    // shorter of the two are ignored.
    for (int i = 0; i < layout.size() && i < ColList->count(); ++i)
        layout.setVisible(i, ColList->item(i)->checkState() == Qt::Checked);
    return true;
}

// ---- TEnquiryPrintForm ------------------------------------------------------

TEnquiryPrintForm::TEnquiryPrintForm(EnquiryView& view, const QString& companyName,
                                     const QString& rptName, QWidget* parent)
    : QDialog(parent), view_(view), companyName_(companyName) {
    setObjectName(QStringLiteral("TEnquiryPrintForm"));
    setWindowTitle(QStringLiteral("Print Current Enquiry"));
    TotalCombo = new QComboBox(this);
    TotalCombo->setObjectName(QStringLiteral("TotalCombo"));
    // SubTotalEntries fills subCols_ alongside the entries, so a combo index picks the matching
    // column.
    TotalCombo->addItems(SubTotalEntries(view.layout(), &subCols_));
    TotalCombo->setCurrentIndex(0);
    SubTotDesc = new QComboBox(this);
    SubTotDesc->setObjectName(QStringLiteral("SubTotDesc"));
    SubTotDesc->addItems(DescriptionEntries(view.layout(), &descCols_));
    // Index -1: no extra description until the user picks one.
    SubTotDesc->setCurrentIndex(-1);
    EditRptTitle =
        new QLineEdit(rptName.trimmed().isEmpty() ? Q(view.book().caption) : rptName, this);
    EditRptTitle->setObjectName(QStringLiteral("EditRptTitle"));
    TotalsCheckBox = new QCheckBox(QStringLiteral("Show Totals Only ?"), this);
    TotalsCheckBox->setObjectName(QStringLiteral("TotalsCheckBox"));
    auto* form = new QFormLayout;
    form->addRow(
        new QLabel(QStringLiteral("Field to sub-total\n\n(Selected from fields in the sort order)"),
                   this),
        TotalCombo);
    form->addRow(QStringLiteral("Additional Subtotal Description"), SubTotDesc);
    form->addRow(QStringLiteral("Title"), EditRptTitle);
    form->addRow(QString(), TotalsCheckBox);
    auto* display = new QPushButton(QStringLiteral("&Display"), this);
    display->setObjectName(QStringLiteral("DisplayButton"));
    display->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(display);
    buttons->addWidget(cancel);
    StatusBar = new QLabel(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(buttons);
    outer->addWidget(StatusBar);
    GuardedConnect(display, &QPushButton::clicked, this, [this] { DisplayButtonClick(); });
    GuardedConnect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    FitToScreen(*this, QSize(560, 240));
}

QString TEnquiryPrintForm::title() const {
    return EditRptTitle->text().trimmed();
}

EnquiryPrint TEnquiryPrintForm::build() const {
    EnquiryPrintChoice c;
    const int t = TotalCombo->currentIndex();
    // Index 0 means no sub-total; indices outside subCols_ are ignored too.
    if (t > 0 && t < int(subCols_.size())) c.subTotalColumn = subCols_[std::size_t(t)];
    const int d = SubTotDesc->currentIndex();
    if (d >= 0 && d < int(descCols_.size())) c.descriptionColumn = descCols_[std::size_t(d)];
    c.totalsOnly = TotalsCheckBox->isChecked();
    return BuildEnquiryPrint(view_, c);
}

void TEnquiryPrintForm::DisplayButtonClick() {
    StatusBar->setText(QStringLiteral("Printing Enquiry ..."));
    // repaint draws the label at once, since build runs without returning to the event loop.
    StatusBar->repaint();
    const EnquiryPrint print = build();
    StatusBar->setText(QStringLiteral("Loading Preview ..."));
    StatusBar->repaint();
    // With no records no preview is shown; the message is given and the dialog rejected.
    if (print.records == 0) {
        StatusBar->clear();
        CurrentPrompter().information(kNothingToReportMessage);
        reject();
        return;
    }
    ShowTextReportPreview(EnquiryTextReport(print, companyName_, title()), CurrentPrompter(), this,
                          &print.cells);
    StatusBar->clear();
    // Accepting lets PrintButtonClick keep this title as the report name.
    accept();
}

// ---- TEnquiryForm -----------------------------------------------------------

TEnquiryForm::TEnquiryForm(xbase::Database& db, const QString& companyName,
                           const std::filesystem::path& layoutFolder, QWidget* parent)
    : QDialog(parent), db_(db), companyName_(companyName), layoutFolder_(layoutFolder) {
    setObjectName(QStringLiteral("TEnquiryForm"));
    setWindowTitle(QStringLiteral("Book Enquiry"));
    HeadingText = new QLabel(this);
    HeadingText->setObjectName(QStringLiteral("HeadingText"));
    HeadingText->setStyleSheet(
        QStringLiteral("background: navy; color: white; font-weight: bold; padding: 4px;"));
    EnqGrid = new QTableView(this);
    EnqGrid->setObjectName(QStringLiteral("EnqGrid"));
    EnqGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EnqGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    EnqGrid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: navy; color: white; }"));
    EnqGrid->verticalHeader()->setDefaultSectionSize(20);
    EnqGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    StatusBar = new QLabel(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));

    auto* buttons = new QHBoxLayout;
    // Adds a button that calls the member and then gives focus back to the grid. With autoDefault
    // off, a focused button does not take over Enter.
    auto button = [&](const char* text, const char* name, void (TEnquiryForm::*click)()) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        GuardedConnect(b, &QPushButton::clicked, this, [this, click] {
            (this->*click)();
            EnqGrid->setFocus();
        });
        return b;
    };
    button("&Set Range..", "RangeButton", &TEnquiryForm::RangeButtonClick)->setDefault(true);
    button("&Clear Range", "ClearButton", &TEnquiryForm::ClearButtonClick);
    button("Show/&Hide", "HideButton", &TEnquiryForm::HideButtonClick);
    button("&Add To Sort", "SortButton", &TEnquiryForm::Addtosort1Click);
    button("&Remove Sort", "RemoveSortButton", &TEnquiryForm::Clearfromsortkey1Click);
    button("Save", "SaveButton", &TEnquiryForm::SaveButtonClick);
    button("&Load", "LoadButton", &TEnquiryForm::LoadButtonClick);
    button("&Export", "ExportButton", &TEnquiryForm::ExportEnqGrid);
    PrintButton = button("&Print/Export", "PrintButton", &TEnquiryForm::PrintButtonClick);
    auto* close = new QPushButton(QStringLiteral("Cl&ose"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    close->setAutoDefault(false);
    buttons->addWidget(close);
    GuardedConnect(close, &QPushButton::clicked, this, [this] { accept(); });

    // A double-click makes that cell current, so the range dialog opens for the clicked column.
    GuardedConnect(EnqGrid, &QTableView::doubleClicked, this,
                   [this](const QModelIndex&) { RangeButtonClick(); });
    GuardedConnect(EnqGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        // The menu actions act on focusedColumn, just as the buttons do.
        const std::pair<const char*, void (TEnquiryForm::*)()> items[] = {
            {"&Set a range for this column...", &TEnquiryForm::RangeButtonClick},
            {"&Clear the range for this column", &TEnquiryForm::ClearButtonClick},
            {"&Hide this column", &TEnquiryForm::HideColumnClick},
            {"&Add this column to the sort key", &TEnquiryForm::Addtosort1Click},
            {"&Remove this column from the sort key", &TEnquiryForm::Clearfromsortkey1Click}};
        for (const auto& [text, click] : items) {
            QAction* a = menu.addAction(QString::fromUtf8(text));
            GuardedConnect(a, &QAction::triggered, this,
                           [this, click = click] { (this->*click)(); });
        }
        // exec blocks until the menu closes; the menu and its actions then go with this scope.
        menu.exec(EnqGrid->viewport()->mapToGlobal(at));
    });

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(HeadingText);
    outer->addWidget(EnqGrid, 1);
    outer->addLayout(buttons);
    outer->addWidget(StatusBar);
    FitToScreen(*this, QSize(1100, 600));
}

TEnquiryForm::~TEnquiryForm() {
    // The grid's model reads the view: both go before the view does.
    hide();
    EnqGrid->setModel(nullptr);
    delete model_;
    model_ = nullptr;
}

bool TEnquiryForm::event(QEvent* e) {
    // Each time the window is activated, including on return from another window or dialog, the
    // view is refreshed; only once a book is open.
    if (e->type() == QEvent::WindowActivate && view_) applyChanges();
    return QDialog::event(e);
}

void TEnquiryForm::openBook(int book) {
    // The old model reads the old view, so it is detached and deleted before view_ is replaced.
    if (model_) EnqGrid->setModel(nullptr);
    delete model_;
    model_ = nullptr;
    forcedColumn_ = -1;
    StatusStep step("Opening enquiry ...");
    view_ = std::make_unique<EnquiryView>(db_, book);
    setWindowTitle(Q(view_->book().caption));
    HeadingText->setText(Q(view_->book().caption));
    PrintButton->setVisible(view_->book().printable);
    model_ = new EnquiryGridModel(*view_, this);
    EnqGrid->setModel(model_);
    const QFontMetrics fm(EnqGrid->font());
    for (int i = 0; i < view_->layout().size(); ++i)
        EnqGrid->setColumnWidth(
            i, fm.horizontalAdvance(QLatin1Char('0')) * (std::min(view_->width(i), 30) + 2));
    // Leaves room for a title of five lines.
    EnqGrid->horizontalHeader()->setMinimumHeight(fm.height() * 5 + 8);
    applyChanges();
}

void TEnquiryForm::EnquireBook(int book) {
    openBook(book);
    RunModal(*this);
}

// Chooses in order: the current cell's column, then the remembered forcedColumn_ if it is in
// range, then the first visible column, then 0.
int TEnquiryForm::focusedColumn() const {
    const QModelIndex at = EnqGrid->currentIndex();
    if (at.isValid()) return at.column();
    if (view_ && forcedColumn_ >= 0 && forcedColumn_ < view_->layout().size()) return forcedColumn_;
    for (int i = 0; view_ && i < view_->layout().size(); ++i)
        if (!EnqGrid->isColumnHidden(i)) return i;
    return 0;
}

void TEnquiryForm::focusColumn(int col) {
    // With no rows there is no cell to focus: the column is remembered.
    forcedColumn_ = col;
    // With no rows the index is invalid and there is no current cell; forcedColumn_ keeps the
    // column for focusedColumn.
    EnqGrid->setCurrentIndex(model_->index(0, col));
}

void TEnquiryForm::applyChanges() {
    // Taken before the refresh, because resetting the model clears the grid's current index.
    const int col = focusedColumn();
    view_->refresh();
    model_->reset();
    forcedColumn_ = col;
    if (view_->rowCount() > 0) EnqGrid->setCurrentIndex(model_->index(0, col));
    // A column is never narrower than the lines of its title.
    const QHeaderView* header = EnqGrid->horizontalHeader();
    const QFontMetrics hm(header->font());
    for (int i = 0; i < view_->layout().size(); ++i) {
        int need = 0;
        for (const QString& line : Q(view_->layout().title(i)).split(QLatin1Char('~')))
            need = std::max(need, hm.horizontalAdvance(line));
        // The widest title line plus the header margin on both sides plus 12 px. Columns are only
        // widened here, never narrowed, so a width the user set stays.
        need += 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 12;
        if (EnqGrid->columnWidth(i) < need) EnqGrid->setColumnWidth(i, need);
    }
    CheckVisibilityOfColumns();
    StatusBar->setText(Q(view_->layout().sortStatus()));
}

void TEnquiryForm::CheckVisibilityOfColumns() {
    for (int i = 0; i < view_->layout().size(); ++i)
        EnqGrid->setColumnHidden(i, !view_->layout().at(i).visible);
}

void TEnquiryForm::RangeButtonClick() {
    const int col = focusedColumn();
    EnquiryLayout& l = view_->layout();
    // Columns without ranges get a message and no dialog.
    if (!l.rangeAllowed(col)) {
        CurrentPrompter().information(kNoRangeMessage);
        return;
    }
    EnquiryColumn& c = l.at(col);
    // The dialog edits copies; the layout changes only through setRange, which may refuse with a
    // message.
    std::string lower = c.lower, upper = c.upper;
    bool supp = c.suppZero;
    TEnquiryRangeForm range(this);
    if (!range.GetColumnRange(Caption(c), lower, upper, supp, c.type)) return;
    if (auto problem = l.setRange(col, lower, upper, supp)) {
        CurrentPrompter().information(*problem);
        return;
    }
    applyChanges();
}

void TEnquiryForm::ClearButtonClick() {
    view_->layout().clearRange(focusedColumn());
    applyChanges();
}

void TEnquiryForm::HideButtonClick() {
    TEnqColSelectForm select(this);
    // Only visibility changes, so the columns are re-hidden without refreshing the data.
    if (select.SelectColumns(view_->layout())) CheckVisibilityOfColumns();
}

void TEnquiryForm::HideColumnClick() {
    view_->layout().setVisible(focusedColumn(), false);
    CheckVisibilityOfColumns();
}

void TEnquiryForm::Addtosort1Click() {
    // addToSort may refuse the column with a message; the data is then left as it was.
    if (auto problem = view_->layout().addToSort(focusedColumn())) {
        CurrentPrompter().information(*problem);
        return;
    }
    applyChanges();
}

void TEnquiryForm::Clearfromsortkey1Click() {
    view_->layout().removeFromSort(focusedColumn());
    applyChanges();
}

void TEnquiryForm::SaveButtonClick() {
    const EnquiryBook& b = view_->book();
    std::error_code ec;
    // A failure to create the folder is not reported here; the save dialog and the write still
    // run.
    std::filesystem::create_directories(layoutFolder_, ec);
    const std::string ext = EnquiryLayoutExtension(b);
    // The default file name is the report name made safe for a file name, or "Enquiry" when that
    // is empty.
    std::string name = FileNameSafe(RptName.toStdString());
    if (name.empty()) name = "Enquiry";
    auto file = CurrentPrompter().saveFileName("Save", layoutFolder_, name + "." + ext,
                                               EnquiryLayoutFilter(b));
    if (!file) return;
    // A name typed without an extension gets the book's layout extension.
    if (file->extension().empty()) file->replace_extension(ext);
    if (std::filesystem::exists(*file) &&
        !CurrentPrompter().yesNo(file->filename().string() + " already exists. Replace it?"))
        return;
    // The grid's current places and widths go into the file.
    EnquiryLayout& l = view_->layout();
    for (int i = 0; i < l.size(); ++i)
        l.at(i).colIndex = EnqGrid->horizontalHeader()->visualIndex(i) + 1;
    std::ofstream out(*file, std::ios::binary | std::ios::trunc);
    out << l.layoutText();
    out.close();
    // Checked after close, so a failure to write or to close is reported. The report name changes
    // only when the save succeeds.
    if (!out) {
        CurrentPrompter().error("Could not write " + file->string());
        return;
    }
    RptName = QString::fromStdString(file->stem().string());
}

void TEnquiryForm::LoadButtonClick() {
    const EnquiryBook& b = view_->book();
    const auto file = CurrentPrompter().openFileName("Load", layoutFolder_, EnquiryLayoutFilter(b));
    if (!file) return;
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        CurrentPrompter().error("Could not read " + file->string());
        return;
    }
    std::ostringstream text;
    // The whole file is read into memory before it is parsed.
    text << in.rdbuf();
    std::vector<std::string> problems;
    {
        StatusStep step("Loading layout ...");
        problems = view_->layout().loadLayoutText(text.str());
        RptName = QString::fromStdString(file->stem().string());
        applyChanges();
    }
    if (!problems.empty()) {
        std::string all;
        for (const std::string& p : problems) all += p + "\n";
        CurrentPrompter().information(all);
    }
}

void TEnquiryForm::ExportEnqGrid() {
    if (!CurrentPrompter().yesNo("Export this selection ?")) return;
    ExportTable table;
    {
        StatusStep step(" Exporting Information ... ");
        // The export is stamped with today's date from ClockToday.
        table = view_->exportTable(ClockToday());
    }
    ExportReportTable(table, CurrentPrompter());
}

void TEnquiryForm::PrintButtonClick() {
    TEnquiryPrintForm print(*view_, companyName_, RptName, this);
    // The report name follows the print title only when the preview was shown.
    if (RunModal(print) == QDialog::Accepted) RptName = print.title();
}

std::filesystem::path EnquiryLayoutFolder() {
    return DataRoot() / "Enquiry";
}

void ShowBookEnquiry(CompanySession& session, int book2Enquire, QWidget* parent) {
    // A number that is not an enquiry book opens nothing.
    if (!IsEnquiryBook(book2Enquire)) return;
    TEnquiryForm form(session.PayrollData(), QString::fromStdString(session.CompanyName()),
                      EnquiryLayoutFolder(), parent);
    // The form lives on this stack frame and runs modally until closed.
    form.EnquireBook(book2Enquire);
}

}  // namespace tv
