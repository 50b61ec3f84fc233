/*
 * Implements the time-sheet import dialog, the glue that feeds its result into the pay-run form,
 * and the processed-pay box. The dialog reads the stored import set-up and the company's employees
 * once, when it is built. A chosen file's bytes are parsed by ReadTimeSheetFile into file_.
 * ImportRowsModel reads file_ by reference, and the grid shows it through a sort proxy, with a
 * one-row footer table kept aligned under it for the count and column totals. "Update" asks for
 * confirmation and returns the rows in the grid's current order. ImportTimeSheetsIntoForm passes
 * in the form's run and listed employees, adds what comes back, then reloads the list.
 */
#include "ui/payrun/timesheet_import_form.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <fstream>
#include <iterator>

#include "data/data_root.h"
#include "data/table_names.h"
#include "payrun/timesheet_import_setup.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "platform/xbase/xbase.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"
#include "ui/payrun/pay_run_form.h"

namespace tv {

namespace {

constexpr std::string_view kImportCaption = "Import Time Sheets";
constexpr std::string_view kFileFilter = "CSV Files (*.csv);;Text Files (*.txt);;All files (*)";

// Silver covers every cell of a line that will not be imported (updateOk false); light green marks
// the matched-employee columns 1 to 3 of a line that will be.
const QColor kSilver(192, 192, 192);
const QColor kLightGreen(204, 255, 204);

}  // namespace

// ---------------------------------------------------------------- the grid

int ImportRowsModel::rowCount(const QModelIndex& p) const {
    // A flat table: a valid parent has no children, and each top-level row is one data line of
    // file_, in file order (the proxy does the sorting).
    return p.isValid() ? 0 : static_cast<int>(file_.rows.size());
}

int ImportRowsModel::columnCount(const QModelIndex& p) const {
    // Six fixed columns, then one per mapped column, then Note; with three mapped columns that is
    // 6 + 3 + 1 = 10, and Note is column 9.
    return p.isValid() ? 0 : kFirstAmount + static_cast<int>(file_.columns.size()) + 1;
}

QVariant ImportRowsModel::data(const QModelIndex& i, int role) const {
    if (!i.isValid()) return {};
    const ImportRow& r = file_.rows[std::size_t(i.row())];
    const int c = i.column();
    const int amounts = static_cast<int>(file_.columns.size());
    const bool noteColumn = c == kFirstAmount + amounts;
    switch (role) {
        case Qt::CheckStateRole:
            // The model declares no setData, so this box only mirrors updateOk and cannot change
            // it.
            return c == 0 ? QVariant(int(r.updateOk ? Qt::Checked : Qt::Unchecked)) : QVariant();
        case Qt::BackgroundRole:
            // Checked before the green case, so a skipped line is silver in columns 1 to 3 as
            // well.
            if (!r.updateOk) return QBrush(kSilver);
            if (c >= 1 && c <= 3) return QBrush(kLightGreen);
            return {};
        case Qt::FontRole:
            if (noteColumn && r.updateOk && !r.note.empty()) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::TextAlignmentRole:
            // Column 4 holds the file's key, which is a number only when linking by employee
            // number; amounts are right-aligned, the Note column is not.
            if (c == 1 || (c == 4 && !byExternalId_) || (c >= kFirstAmount && !noteColumn))
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        // Display and edit roles both go on to the value switch below; the proxy sorts by
        // EditRole, so that role carries the sort value.
        case Qt::DisplayRole:
        case Qt::EditRole:
            break;
        default:
            return {};
    }
    switch (c) {
        case 0:
            return {};
        case 1:
            // Sorted as numbers; an unmatched line shows no number.
            if (role == Qt::EditRole) return r.empNo;
            // Zero marks a line that matched no employee, so the cell is left blank, while sorting
            // still sees 0.
            return r.empNo == 0 ? QVariant() : QVariant(r.empNo);
        case 2:
            return Q(r.worksNo);
        case 3:
        case 5: {
            // Names sort as every list of the program does: an accented
            // letter with its base letter ("Ó Briain" among the O's).
            const std::string& name = c == 3 ? r.empName : r.tsEmpName;
            if (role == Qt::EditRole)
                return QString::fromStdString(TextSortKey(name) + '\x01' + name);
            return Q(name);
        }
        case 4:
            return Q(r.tsNum);
        default:
            break;
    }
    if (noteColumn) return Q(r.note);
    const std::size_t a = std::size_t(c - kFirstAmount);
    // A line with fewer amounts than the file has columns shows empty cells for the rest.
    if (a >= r.amounts.size()) return {};
    // The double value lets the proxy sort amounts numerically instead of as formatted text.
    if (role == Qt::EditRole) return r.amounts[a].toDouble();  // sorting
    // A cell left empty in the file, or 0, shows nothing.
    return r.amounts[a].isZero() ? QString() : MoneyText(r.amounts[a]);
}

QVariant ImportRowsModel::headerData(int s, Qt::Orientation o, int role) const {
    // Only the sorted column's title is bold; sortedColumn_ starts at -1, so no title is bold
    // before the first sort.
    if (o == Qt::Horizontal && role == Qt::FontRole && s == sortedColumn_) {
        QFont f;
        f.setBold(true);
        return f;
    }
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const kTitles[] = {"Import", "Emp No",       "External ID",
                                          "Name",   "Import - Key", "Import - Name"};
    // kTitles holds exactly kFirstAmount (6) entries, one per fixed column.
    if (s < kFirstAmount) return QString(kTitles[s]);
    const std::size_t a = std::size_t(s - kFirstAmount);
    // The rate over the file's heading, on two lines as every list breaks
    // a title at "~"; the import itself takes the rate from its column.
    if (a < file_.columns.size())
        return Q(file_.columns[a].title()).replace(QLatin1Char('~'), QLatin1Char('\n'));
    // The only column left past the amounts is Note.
    return QStringLiteral("Note");
}

void ImportRowsModel::setSortedColumn(int column) {
    sortedColumn_ = column;
    // Every title is announced as changed, so the column that was bold before is repainted plain
    // as well.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void ImportRowsModel::refresh() {
    // file_ is a reference to the dialog's member, which ShowFile replaces wholesale; the empty
    // reset tells the proxy and the view to requery everything.
    beginResetModel();
    endResetModel();
}

// ---------------------------------------------------------------- the dialog

TfrmTimeSheetImport::TfrmTimeSheetImport(xbase::Database& db, std::vector<ImportStatusRow> status,
                                         QWidget* parent)
    : QDialog(parent), db_(db), status_(std::move(status)) {
    setObjectName("frmTimeSheetImport");
    setWindowTitle(Q(kImportCaption));
    // Read once here; CheckImportSetup and every ShowFile use these copies.
    setup_ = ReadImportSetup(db_);
    employees_ = ReadImportEmployees(db_);

    auto field = [](const char* name, const QString& text) {
        auto* e = new QLineEdit(text);
        e->setObjectName(name);
        e->setReadOnly(true);
        return e;
    };
    edtImportFile = field("edtImportFile", {});
    edtEmpRef = field("edtEmpRef", Q(setup_.keyHeading));
    edtEmpName = field("edtEmpName", Q(setup_.nameHeading));
    edtHeadLine = field("edtHeadLine", QString::number(setup_.headingLine));
    edtHeadLine->setMaximumWidth(40);
    auto* rgTVYKeyField = new QGroupBox(" Link using ");
    rgTVYKeyField->setObjectName("rgTVYKeyField");
    rbEmpNo = new QRadioButton("Employee Number");
    rbExternalId = new QRadioButton("External ID");
    (setup_.byExternalId ? rbExternalId : rbEmpNo)->setChecked(true);
    auto* link = new QHBoxLayout(rgTVYKeyField);
    link->addWidget(rbEmpNo);
    link->addWidget(rbExternalId);
    // The link choice is shown for information only; it comes from the set-up and cannot be
    // changed here.
    rgTVYKeyField->setEnabled(false);

    auto* settings = new QGridLayout;
    settings->addWidget(new QLabel("Import File"), 0, 0);
    settings->addWidget(edtImportFile, 0, 1, 1, 3);
    settings->addWidget(new QLabel("Unique Employee Reference"), 1, 0);
    settings->addWidget(edtEmpRef, 1, 1);
    settings->addWidget(new QLabel("Employee Name"), 1, 2);
    settings->addWidget(edtEmpName, 1, 3);
    settings->addWidget(new QLabel("Column Headings Line"), 2, 0);
    settings->addWidget(edtHeadLine, 2, 1, Qt::AlignLeft);
    settings->addWidget(rgTVYKeyField, 2, 2, 1, 2);

    lblNotes = new QLabel;
    lblNotes->setObjectName("lblNotes");
    lblNotes->setWordWrap(true);
    lblNotes->setStyleSheet("color: #a00000;");
    lblNotes->setVisible(false);

    sgTextFile = new QTableWidget;
    sgTextFile->setObjectName("sgTextFile");
    sgTextFile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgTextFile->horizontalHeader()->setVisible(false);
    sgTextFile->setMaximumHeight(90);

    // The model keeps a reference to file_, so file_ must stay a member that outlives every query
    // the grid makes.
    model_ = new ImportRowsModel(file_, setup_.byExternalId, this);
    sorted_ = new QSortFilterProxyModel(this);
    sorted_->setSourceModel(model_);
    // Sorting uses EditRole: numbers for Emp No and amounts, sort keys for names.
    sorted_->setSortRole(Qt::EditRole);
    dgImportData = NewGrid(nullptr, "dgImportData", sorted_,
                           {.readOnly = true, .wholeRows = true, .sortable = true});
    // The footer has no headers and no scroll bars and is one row high, so its cells line up under
    // the grid's columns.
    dgFooter = new QTableWidget;
    dgFooter->setObjectName("dgFooter");
    dgFooter->horizontalHeader()->setVisible(false);
    dgFooter->verticalHeader()->setVisible(false);
    dgFooter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgFooter->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dgFooter->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dgFooter->setFixedHeight(26);
    // The header's sort arrow drives the bold title.
    GuardedConnect(dgImportData->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
                   [this](int column, Qt::SortOrder) { model_->setSortedColumn(column); });
    // Each column resize is copied to the footer so a total stays under its column.
    GuardedConnect(dgImportData->horizontalHeader(), &QHeaderView::sectionResized, this,
                   [this](int c, int, int w) { dgFooter->setColumnWidth(c, w); });

    btnSelectImportFile = new QPushButton("Select Import File");
    btnSelectImportFile->setObjectName("btnSelectImportFile");
    btnApply = new QPushButton("Update");
    btnApply->setObjectName("btnApply");
    btnApply->setEnabled(false);
    btnCancel = new QPushButton("Cancel");
    btnCancel->setObjectName("btnCancel");
    // With auto-default off, Enter does not press whichever button last had focus.
    for (QPushButton* b : {btnSelectImportFile, btnApply, btnCancel}) b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnSelectImportFile);
    buttons->addStretch();
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(settings);
    layout->addWidget(lblNotes);
    layout->addWidget(sgTextFile);
    layout->addWidget(dgImportData, 1);
    layout->addWidget(dgFooter);
    layout->addLayout(buttons);
    FitToScreen(*this, QSize(1280, 620));

    GuardedConnect(btnSelectImportFile, &QPushButton::clicked, this,
                   [this] { btnSelectImportFileClick(); });
    GuardedConnect(btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
    GuardedConnect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    // Before any file is read this shows 7 columns (6 fixed, no amounts, Note) with a count of 0.
    showFooter();
}

TfrmTimeSheetImport::~TfrmTimeSheetImport() {
    dgImportData->setModel(nullptr);
}

bool TfrmTimeSheetImport::CheckImportSetup() {
    const std::vector<std::string> problems = tv::CheckImportSetup(setup_);
    // Each problem gets its own message; when there are any, the select button is disabled and
    // only Cancel remains useful.
    for (const std::string& p : problems) CurrentPrompter().information(p, "");
    btnSelectImportFile->setEnabled(problems.empty());
    return problems.empty();
}

void TfrmTimeSheetImport::btnSelectImportFileClick() {
    if (!CheckImportSetup()) return;
    // The starting folder combines the stored set-up's folder with the year folder.
    const auto path = CurrentPrompter().openFileName(
        "Select Import File",
        TimeSheetImportFolder(ReadStoredImportSetup(db_).folder, YearFolder()), kFileFilter);
    // An empty result means the file dialog was cancelled.
    if (!path) {
        btnSelectImportFile->setFocus();
        return;
    }
    // Binary mode hands ReadTimeSheetFile the bytes exactly as stored, with no newline
    // translation.
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
        CurrentPrompter().error("The file " + path->string() + " could not be read.",
                                kImportCaption);
        return;
    }
    ShowFile(Q(path->string()), std::string(std::istreambuf_iterator<char>(in), {}));
    (btnApply->isEnabled() ? btnApply : btnCancel)->setFocus();
}

void TfrmTimeSheetImport::ShowFile(const QString& fileName, std::string_view bytes) {
    edtImportFile->setText(fileName);
    file_ = ReadTimeSheetFile(bytes, setup_, employees_, status_);
    model_->refresh();
    std::string notes;
    // The notes are joined one per line; the label is hidden when there are none.
    for (const std::string& n : file_.notes) notes += (notes.empty() ? "" : "\n") + n;
    lblNotes->setText(Q(notes));
    lblNotes->setVisible(!notes.empty());

    int width = 0;
    // The preview is as wide as its longest line; shorter lines leave their remaining cells empty.
    for (const auto& line : file_.preview) width = std::max(width, int(line.size()));
    sgTextFile->setRowCount(int(file_.preview.size()));
    sgTextFile->setColumnCount(width);
    for (int r = 0; r < int(file_.preview.size()); ++r)
        for (int c = 0; c < int(file_.preview[std::size_t(r)].size()); ++c)
            sgTextFile->setItem(
                r, c, new QTableWidgetItem(Q(file_.preview[std::size_t(r)][std::size_t(c)])));
    sgTextFile->resizeColumnsToContents();
    sgTextFile->setVisible(!file_.preview.empty());

    // External ID appears only when linking by it.
    dgImportData->setColumnHidden(2, !setup_.byExternalId);
    dgImportData->setColumnWidth(0, 56);
    dgImportData->setColumnWidth(1, 60);
    dgImportData->setColumnWidth(3, 170);
    dgImportData->setColumnWidth(4, setup_.byExternalId ? 90 : 70);
    dgImportData->setColumnWidth(5, 170);
    for (int c = 0; c < int(file_.columns.size()); ++c)
        dgImportData->setColumnWidth(ImportRowsModel::kFirstAmount + c, 120);
    // Never narrower than the column's title or its texts (the longest
    // name of the file or of the company).
    const QAbstractItemView& view = *dgImportData;
    // Each width is raised to the larger of the preset width, the title's size hint and the widest
    // content, so the widths above act as minimums.
    for (int c = 0; c < model_->columnCount(); ++c)
        dgImportData->setColumnWidth(c,
                                     std::max({dgImportData->columnWidth(c),
                                               dgImportData->horizontalHeader()->sectionSizeHint(c),
                                               view.sizeHintForColumn(c)}));
    dgImportData->horizontalHeader()->setStretchLastSection(true);
    // Update is allowed only when at least one line will be imported.
    btnApply->setEnabled(file_.importCount > 0);
    showFooter();
    if (model_->rowCount() > 0) dgImportData->selectRow(0);
    WidenForGrid(*this, *dgImportData);
}

void TfrmTimeSheetImport::showFooter() {
    // Runs after the grid's widths and hidden columns are set, because it copies them. Column 0
    // shows the import count, each amount column its total, and the rest stay blank.
    const int columns = model_->columnCount();
    dgFooter->setColumnCount(columns);
    dgFooter->setRowCount(1);
    for (int c = 0; c < columns; ++c) {
        dgFooter->setColumnWidth(c, dgImportData->columnWidth(c));
        dgFooter->setColumnHidden(c, dgImportData->isColumnHidden(c));
        QString text;
        if (c == 0) text = QString::number(file_.importCount);
        const int a = c - ImportRowsModel::kFirstAmount;
        if (a >= 0 && a < int(file_.columns.size()))
            text = MoneyText(file_.columns[std::size_t(a)].total);
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f;
        f.setBold(true);
        item->setFont(f);
        dgFooter->setItem(0, c, item);
    }
}

void TfrmTimeSheetImport::btnApplyClick() {
    result_.clear();
    // Declining still closes the dialog with accept(); result_ stays empty, which callers read as
    // nothing imported.
    if (CurrentPrompter().confirm(AddTimeSheetsQuestion(file_.importCount), kImportCaption, true)) {
        // In the grid's order, as the user sorted it.
        TimeSheetFile ordered = file_;
        ordered.rows.clear();
        // Each proxy row is mapped back to its source row, so the rows come out in the order on
        // screen and not the order of the file.
        for (int r = 0; r < sorted_->rowCount(); ++r)
            ordered.rows.push_back(
                file_.rows[std::size_t(sorted_->mapToSource(sorted_->index(r, 0)).row())]);
        result_ = ImportedRowsOf(ordered);
    }
    accept();
}

void TfrmTimeSheetImport::btnCancelClick() {
    result_.clear();
    reject();
}

std::vector<ImportedTimeSheetRow> ShowTimeSheetImport(xbase::Database& db,
                                                      std::vector<ImportStatusRow> status,
                                                      QWidget* parent) {
    TfrmTimeSheetImport form(db, std::move(status), parent);
    // Modal and in front from its first showing, so that it never stays
    // behind the time-sheet window while the file is chosen.
    form.setWindowModality(Qt::ApplicationModal);
    // When the set-up fails, the file prompt is skipped, but the dialog still opens with only
    // Cancel usable.
    if (form.CheckImportSetup()) {
        form.show();
        form.raise();
        form.activateWindow();
        // The file chooser opens at once, over a dialog that is already shown and raised.
        form.btnSelectImportFileClick();
    }
    RunModal(form);
    // Empty after Cancel or a declined question.
    return form.timeSheetRows();
}

bool TimeSheetImportAvailable(xbase::Database& db) {
    const StoredImportSetup s = ReadStoredImportSetup(db);
    // All three stored settings must be present: a heading line above 0 and both headings
    // non-blank.
    return s.headingLine > 0 && !s.keyHeading.empty() && !s.nameHeading.empty();
}

std::vector<int> ListedEmployees(TimeSheetController& controller) {
    std::vector<int> out;
    ClientDataSet& list = controller.list();
    for (int r = 0; r < list.rowCount(); ++r)
        if (const auto* no = std::get_if<std::int64_t>(&list.value(r, fld::EMPNO)))
            out.push_back(static_cast<int>(*no));
    return out;
}

void ImportTimeSheetsIntoForm(TfrmPayRun& form, xbase::Database& db) {
    const std::vector<int> listed = ListedEmployees(form.controller());
    const PayRunSpec& run = form.controller().run();
    const std::vector<ImportedTimeSheetRow> rows =
        ShowTimeSheetImport(db, BuildImportStatus(db, run, listed), &form);
    if (rows.empty()) {
        CurrentPrompter().information("No time sheets imported", kImportCaption);
        return;
    }
    AddImportedTimeSheets(db, run, listed, rows, CurrentPrompter());
    // The list is reloaded so the new sheets appear, then the first employee is selected.
    form.controller().loadEmployeeList();
    form.moveTo(0);
}

// ---------------------------------------------------------------- processed pay

ProcessedPayBox::ProcessedPayBox(QWidget* parent)
    : QGroupBox("  This Period - Processed Pay to Date ", parent) {
    setObjectName("grpProcessedPay");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);
    // Labels go into values_ in creation order, which fixes showEmployee's indices: 0 gross, 1
    // non-gross, 2 PRSI class, 3 to 6 the "Gross For" row, 7 to 10 the "Paid" row.
    auto value = [this] {
        auto* l = new QLabel("0.00");
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(70);
        values_.push_back(l);
        return l;
    };
    grid->addWidget(new QLabel("Gross Pay"), 0, 0);
    grid->addWidget(value(), 0, 1);
    grid->addWidget(new QLabel("Non Gross Pay"), 0, 2);
    grid->addWidget(value(), 0, 3);
    grid->addWidget(new QLabel("PRSI Class"), 0, 4);
    auto* cls = new QLabel;
    cls->setObjectName("lblPRSIClassText");
    values_.push_back(cls);
    grid->addWidget(cls, 0, 5);
    const char* titles[] = {"Income Tax", "EE PRSI", "ER PRSI", " USC"};
    // The four titles sit over columns 1 to 4, above both rows of values.
    for (int c = 0; c < 4; ++c) grid->addWidget(new QLabel(titles[c]), 1, c + 1, Qt::AlignRight);
    grid->addWidget(new QLabel("Gross For"), 2, 0);
    for (int c = 0; c < 4; ++c) grid->addWidget(value(), 2, c + 1);
    grid->addWidget(new QLabel("Paid"), 3, 0);
    for (int c = 0; c < 4; ++c) grid->addWidget(value(), 3, c + 1);
}

void ProcessedPayBox::load(xbase::Database& db, int taxWeek, const std::vector<int>& listed) {
    // Replaces the earlier totals; employees not loaded here will show default totals.
    totals_ = LoadProcessedPeriodTotals(db, taxWeek, listed);
}

void ProcessedPayBox::showEmployee(int empNo) {
    const auto it = totals_.find(empNo);
    // An employee with no processed pay shows a default-constructed ProcessedPeriodTotals.
    const ProcessedPeriodTotals t = it == totals_.end() ? ProcessedPeriodTotals{} : it->second;
    // Slot 2 is the PRSI class label, which gets the class text instead, so the amount placed
    // there is never shown.
    const Money amounts[] = {t.totGrossPay, t.nonGrossPay, Money(), t.gpIncTax,
                             t.gpEePrsi,    t.gpErPrsi,    t.gpUsc, t.pdIncTax,
                             t.eePrsi,      t.erPrsi,      t.pdUsc};
    // The loop is bounded by both sizes; with 11 labels and 11 amounts every label is filled.
    for (std::size_t i = 0; i < values_.size() && i < std::size(amounts); ++i)
        values_[i]->setText(i == 2 ? Q(t.prsiClassText) : MoneyText(amounts[i]));
}

}  // namespace tv
