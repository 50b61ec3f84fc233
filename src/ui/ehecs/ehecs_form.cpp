#include "ui/ehecs/ehecs_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "data/company_session.h"
#include "platform/values/clock.h"
#include "platform/values/text.h"
#include "rules/edition.h"
#include "rules/identifiers.h"
#include "ui/kit/amount_box.h"
#include "ui/kit/box_leaving.h"
#include "ui/kit/date_box.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"
#include "ui/report/report_export.h"

namespace tv {

namespace {

QLineEdit* Edit(const char* name, int maxLength) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}
// The pages of cells and the group each one ends before.
struct CellPage {
    const char* title;
    const char* endGroup;  // the first group of the next page
};
constexpr CellPage kCellPages[] = {
    {"Persons Employed", "RegWgFt"},  {"Wage && Salaries", "CHrsFt"}, {"Hours Paid", "Pen"},
    {"Pension && Insurance", "PRSI"}, {"Social Security", "Car"},     {"Benefits", "TrExp"},
    {"Other Costs && Refunds", ""},
};

constexpr const char* kPhoneMessage =
    "Phone number format is invalid.\r\nRequired format is area code, hypen, local code with "
    "no spaces\r\ne.g. 01-2345678";

// A cell shows a whole number with thousands separators in the 14
// characters its box takes: 99,999,999,999 at most.  A larger number was
// shown cut ("12,345,678,901" for 12345678901234) and the cut figure kept.
constexpr NumberFieldSize kCellField{11, 0};
constexpr int kCellLength = 14;

// A cell's text typed by the user, a plain or shown number, as the cell
// shows it: rounded once to a whole number, an exact half away from zero.
std::optional<Money> TypedCell(const QString& text) {
    std::string t = TrimBlanks(ToUtf8(text));
    bool negative = false;
    if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
        negative = true;
        t = t.substr(1, t.size() - 2);
    }
    if (t.empty()) return Money{};
    const std::optional<Money> m = StoredNumberFromText(t, kCellField.decimals);
    if (!m) return std::nullopt;
    return negative ? -*m : *m;
}

}  // namespace

TfrmEHECS::TfrmEHECS(std::unique_ptr<EhecsController> controller, QWidget* parent)
    : QDialog(parent), controller_(std::move(controller)) {
    setObjectName(QStringLiteral("frmEHECS"));
    setWindowTitle(QStringLiteral("Earnings, Hours & Employment Costs Survey"));

    // The year and quarter above the pages.
    eYr = Edit("eYr", 4);
    eYr->setReadOnly(true);
    eYr->setMaximumWidth(60);
    eQtr = new QSpinBox;
    eQtr->setObjectName(QStringLiteral("eQtr"));
    eQtr->setRange(1, 4);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Year")));
    head->addWidget(eYr);
    head->addWidget(new QLabel(QStringLiteral("Quarter")));
    head->addWidget(eQtr);
    head->addStretch();

    pages = new QTabWidget;
    pages->setObjectName(QStringLiteral("PageControl1"));
    std::size_t next = 0;
    for (const CellPage& p : kCellPages)
        pages->addTab(cellPage(next, p.endGroup), QString::fromUtf8(p.title));
    pages->addTab(summaryPage(), QStringLiteral("Summary"));

    btnFirst = NamedButton("First", "btnFirst");
    btnPrev = NamedButton("<< Previous", "btnPrev");
    btnNext = NamedButton("Next >>", "btnNext");
    btnLast = NamedButton("Last", "btnLast");
    btnClose = NamedButton("Close", "btnClose");
    btnCalc = NamedButton("Calculate", "btnCalc");
    btnSave = NamedButton("&Save", "btnSave");
    btnLoad = NamedButton("&Load", "btnLoad");
    btnReset = NamedButton("Reset All Data", "btnReset");
    btnExport = NamedButton("Export Data", "btnExport");
    auto* actions = new QHBoxLayout;
    for (QPushButton* b : {btnCalc, btnSave, btnLoad, btnReset, btnExport}) actions->addWidget(b);
    actions->addStretch();
    for (QPushButton* b : {btnFirst, btnPrev, btnNext, btnLast, btnClose}) actions->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(pages, 1);
    layout->addLayout(actions);

    GuardedConnect(btnFirst, &QPushButton::clicked, this, [this] { showPage(0); });
    GuardedConnect(btnPrev, &QPushButton::clicked, this, [this] {
        if (pages->currentIndex() > 0) showPage(pages->currentIndex() - 1);
    });
    GuardedConnect(btnNext, &QPushButton::clicked, this,
                   [this] { showPage(pages->currentIndex() + 1); });
    GuardedConnect(btnLast, &QPushButton::clicked, this, [this] { showPage(pages->count() - 1); });
    GuardedConnect(pages, &QTabWidget::currentChanged, this, [this] { updatePageButtons(); });
    GuardedConnect(btnClose, &QPushButton::clicked, this, [this] { reject(); });
    GuardedConnect(btnCalc, &QPushButton::clicked, this, [this] { btnCalcClick(); });
    GuardedConnect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    GuardedConnect(btnLoad, &QPushButton::clicked, this, [this] { btnLoadClick(); });
    GuardedConnect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
    GuardedConnect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
    GuardedConnect(btnCheck, &QPushButton::clicked, this, [this] { btnCheckClick(); });
    GuardedConnect(btnCreate, &QPushButton::clicked, this, [this] { btnCreateClick(); });
    ConnectBoxLeft(ePhone, this, [this] { return phoneExit(); });
    for (auto& [name, edit] : cells_) {
        QLineEdit* e = edit;
        // Text that is no number, a number below zero or one larger than
        // the cell shows is refused as the cell is left, naming it: kept
        // silently, it would be shown while another figure was saved.
        ConnectBoxLeft(e, this, [this, e] { return cellLeft(e); });
    }

    edtCSOFileLoc->setText(Q(controller_->defaultFileLocation().string()));
    showFields();
    showPage(0);
    FitToScreen(*this, QSize(980, 640));
}

QWidget* TfrmEHECS::cellPage(std::size_t& next, std::string_view endGroup) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout;
    const auto cells = EhecsCells();
    bool byCategory = false;
    for (std::size_t i = next; i < cells.size() && cells[i].group != endGroup; ++i)
        byCategory |= cells[i].category != 0;
    if (byCategory)
        for (int c = 0; c < 3; ++c) {
            auto* title = new QLabel(Q(EhecsCategoryTitle(kEhecsCategories[c])));
            title->setWordWrap(true);
            title->setAlignment(Qt::AlignCenter);
            title->setMinimumWidth(130);
            title->setMaximumWidth(150);
            grid->addWidget(title, 0, c + 1);
        }
    int row = 1;
    QPalette typedPalette;
    typedPalette.setColor(QPalette::Base, QColor(255, 255, 225));  // the pale yellow of tips
    while (next < cells.size() && cells[next].group != endGroup) {
        const EhecsCell& first = cells[next];
        const std::string group = first.group;
        // A row of three is labelled for all staff; each cell's own
        // description is its tip.
        std::string label = first.description;
        if (first.category != 0)
            if (const auto at = label.find("managers/professionals"); at != std::string::npos)
                label.replace(at, std::string_view("managers/professionals").size(), "staff");
        auto* text = new QLabel(Q(label));
        text->setWordWrap(true);
        text->setMinimumWidth(300);
        grid->addWidget(text, row, 0);
        int column = 1;
        while (next < cells.size() && cells[next].group == group) {
            const EhecsCell& cell = cells[next];
            QLineEdit* e = Edit(("e" + cell.name).c_str(), kCellLength);
            LimitToNumberField(e, cell.description, kCellField, BelowZero::Refused);
            e->setAlignment(Qt::AlignRight);
            e->setMaximumWidth(130);
            e->setToolTip(Q(cell.description));
            if (cell.typed()) e->setPalette(typedPalette);
            cells_[cell.name] = e;
            grid->addWidget(e, row, column++);
            ++next;
        }
        if (first.typed())
            grid->addWidget(new QLabel(QStringLiteral("This data must be manually entered")), row,
                            4);
        ++row;
    }
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(0, 1);
    auto* scroll = new QScrollArea;
    auto* inner = new QWidget;
    inner->setLayout(grid);
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(scroll);
    return page;
}

QWidget* TfrmEHECS::summaryPage() {
    auto* page = new QWidget;
    auto* enterprise = new QGroupBox(QStringLiteral("Enterprise"));
    auto* ef = new QFormLayout(enterprise);
    eName = Edit("eName", 80);
    ef->addRow(QStringLiteral("Name"), eName);
    for (int i = 0; i < 5; ++i) {
        eAddr[i] = Edit(("eAddr" + std::to_string(i + 1)).c_str(), 80);
        ef->addRow(i == 0 ? QStringLiteral("Address") : QString(), eAddr[i]);
    }
    eChgAd = new QCheckBox(QStringLiteral("Address changed?"));
    eChgAd->setObjectName(QStringLiteral("eChgAd"));
    ef->addRow(QString(), eChgAd);
    eCBR = Edit("eCBR", 10);
    ef->addRow(QStringLiteral("Enterprise No / CBR"), eCBR);
    eTypRt = new QComboBox;
    eTypRt->setObjectName(QStringLiteral("eTypRt"));
    eTypRt->addItems({QStringLiteral("Original"), QStringLiteral("Amended")});
    ef->addRow(QStringLiteral("Return Type"), eTypRt);
    rbPrimary = new QRadioButton(QStringLiteral("Primary"));
    rbPrimary->setObjectName(QStringLiteral("rbPrimary"));
    rbSupplementary = new QRadioButton(QStringLiteral("Supplementary"));
    rbSupplementary->setObjectName(QStringLiteral("rbSupplementary"));
    auto* sub = new QHBoxLayout;
    sub->addWidget(rbPrimary);
    sub->addWidget(rbSupplementary);
    sub->addStretch();
    ef->addRow(QStringLiteral("Submission Type"), sub);

    auto* decl = new QGroupBox(QStringLiteral("Declaration"));
    auto* df = new QFormLayout(decl);
    eContact = Edit("eContact", 80);
    df->addRow(QStringLiteral("Contact"), eContact);
    ePhone = Edit("ePhone", 20);
    df->addRow(QStringLiteral("Phone No."), ePhone);
    eEmail = Edit("eEmail", 80);
    df->addRow(QStringLiteral("email"), eEmail);
    ePosition = Edit("ePosition", 40);
    df->addRow(QStringLiteral("Position"), ePosition);
    eDate = new DateBox;
    eDate->setObjectName(QStringLiteral("eDate"));
    // A return may be saved before it is dated; Check Data asks for the date.
    eDate->setBlankAllowed(true);
    df->addRow(QStringLiteral("Date"), eDate);
    eComment = Edit("eComment", 255);
    df->addRow(QStringLiteral("Comment"), eComment);
    df->addRow(QString(), new QLabel(QStringLiteral("(limited to 255 characters)")));
    edtCSOFileLoc = Edit("edtCSOFileLoc", 0);
    df->addRow(QStringLiteral("File Location"), edtCSOFileLoc);
    btnCheck = NamedButton("Check Data", "btnCheck");
    btnCreate = NamedButton("Create CSO File", "btnCreate");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCheck);
    buttons->addWidget(btnCreate);
    df->addRow(buttons);

    auto* l = new QHBoxLayout(page);
    l->addWidget(enterprise, 1);
    l->addWidget(decl, 1);
    return page;
}

QLineEdit* TfrmEHECS::cellEdit(const std::string& name) const {
    const auto it = cells_.find(name);
    return it == cells_.end() ? nullptr : it->second;
}

void TfrmEHECS::showPage(int page) {
    if (page < 0 || page >= pages->count()) return;
    pages->setCurrentIndex(page);
    updatePageButtons();
}

void TfrmEHECS::updatePageButtons() {
    const int page = pages->currentIndex();
    const bool first = page == 0, last = page == pages->count() - 1;
    btnFirst->setEnabled(!first);
    btnPrev->setEnabled(!first);
    btnNext->setEnabled(!last);
    btnLast->setEnabled(!last);
}

Money& TfrmEHECS::cellValue(const QLineEdit* e) {
    const std::string name = ToUtf8(e->objectName()).substr(1);
    return controller_->survey().cells[static_cast<std::size_t>(*EhecsCellIndex(name))];
}

std::optional<Money> TfrmEHECS::typedCell(const QLineEdit* e) {
    if (e->text() == Q(EhecsShownCell(cellValue(e)))) return std::nullopt;
    const std::optional<Money> typed = TypedCell(e->text());
    if (!typed || !NumberBoxRefusal(e, *typed).empty()) return std::nullopt;
    return typed;
}

bool TfrmEHECS::cellLeft(QLineEdit* e) {
    Money& value = cellValue(e);
    // A figure shown and not typed over (a calculated one) stays as it is.
    if (e->text() == Q(EhecsShownCell(value))) return true;
    const std::optional<Money> typed = ReadAmountBox(e, TypedCell);
    if (!typed) return false;
    value = *typed;
    e->setText(Q(EhecsShownCell(value)));
    return true;
}

bool TfrmEHECS::readFields(bool refuseUnreadCells) {
    if (refuseUnreadCells && RefuseIfDateNotTaken(this)) return false;
    // A cell still showing text it refuses (a button pressed by its key
    // while the cell has the focus) is refused before anything is worked
    // out from the others, on its own page.
    for (const auto& [name, e] : cells_) {
        if (!refuseUnreadCells || e->text() == Q(EhecsShownCell(cellValue(e))) || typedCell(e))
            continue;
        ShowPagesHolding(e);
        cellLeft(e);
        return false;
    }
    EhecsSurvey& s = controller_->survey();
    s.quarter = eQtr->value();
    s.name = ToUtf8(eName->text());
    for (int i = 0; i < 5; ++i) s.address[static_cast<std::size_t>(i)] = ToUtf8(eAddr[i]->text());
    s.addressChanged = eChgAd->isChecked();
    s.cbr = UpperAscii(ToUtf8(eCBR->text()));
    s.contact = ToUtf8(eContact->text());
    s.phone = ToUtf8(ePhone->text());
    s.email = ToUtf8(eEmail->text());
    s.position = ToUtf8(ePosition->text());
    s.date = FromQDate(eDate->date());
    s.returnType = eTypRt->currentIndex() == 0 ? 'O' : eTypRt->currentIndex() == 1 ? 'A' : 0;
    s.supplementary = rbSupplementary->isChecked();
    s.comment = ToUtf8(eComment->text());
    // Only a text the user changed replaces a cell's value, as the cell
    // shows it.
    for (const auto& [name, e] : cells_)
        if (const std::optional<Money> typed = typedCell(e)) {
            cellValue(e) = *typed;
            e->setText(Q(EhecsShownCell(*typed)));
        }
    return true;
}

void TfrmEHECS::showFields() {
    const EhecsSurvey& s = controller_->survey();
    eYr->setText(Q(s.year));
    eQtr->setValue(s.quarter);
    eName->setText(Q(s.name));
    for (int i = 0; i < 5; ++i) eAddr[i]->setText(Q(s.address[static_cast<std::size_t>(i)]));
    eChgAd->setChecked(s.addressChanged);
    eCBR->setText(Q(s.cbr));
    eContact->setText(Q(s.contact));
    ePhone->setText(Q(s.phone));
    eEmail->setText(Q(s.email));
    ePosition->setText(Q(s.position));
    eDate->setDate(ToQDate(s.date));
    eTypRt->setCurrentIndex(s.returnType == 'O' ? 0 : s.returnType == 'A' ? 1 : -1);
    (s.supplementary ? rbSupplementary : rbPrimary)->setChecked(true);
    eComment->setText(Q(s.comment));
    for (const auto& [name, e] : cells_)
        e->setText(Q(EhecsShownCell(s.cells[static_cast<std::size_t>(*EhecsCellIndex(name))])));
}

void TfrmEHECS::btnCalcClick() {
    if (!readFields()) return;
    if (controller_->calculate()) showFields();
}

void TfrmEHECS::btnSaveClick() {
    if (!readFields()) return;
    const auto file = CurrentPrompter().saveFileName("Save File", controller_->companyFolder(),
                                                     EhecsWorkingFileName(controller_->survey()),
                                                     "xml files (*.xml);;All files (*)");
    if (!file) return;
    std::filesystem::path chosen = *file;
    if (!chosen.has_extension()) chosen += ".xml";
    if (controller_->saveWorkingFile(chosen)) accept();
}

void TfrmEHECS::btnLoadClick() {
    // Everything on the form is replaced, or nothing (the clerk cancels).
    readFields(false);
    const auto file = CurrentPrompter().openFileName(
        "Load from File", controller_->companyFolder(),
        "CSO Survey Data (Qtr*.xml);;All xml Files (*.xml);;All Files (*)");
    if (!file) return;
    if (controller_->loadWorkingFile(*file)) showFields();
}

void TfrmEHECS::btnResetClick() {
    // Everything on the form is replaced, or nothing (the clerk cancels).
    readFields(false);
    if (controller_->resetAsked()) showFields();
}

void TfrmEHECS::btnExportClick() {
    if (!readFields()) return;
    ExportReportTable(EhecsExportTable(controller_->survey()), CurrentPrompter(),
                      controller_->defaultFileLocation());
}

void TfrmEHECS::btnCheckClick() {
    if (!readFields()) return;
    const std::vector<std::string> errors = controller_->check();
    if (errors.empty()) {
        CurrentPrompter().information("No errors found in data");
        return;
    }
    CurrentPrompter().information(std::to_string(errors.size()) + " errors found");
    ShowCSOErrors(errors, "CSO EHECS Data Errors", this);
}

void TfrmEHECS::btnCreateClick() {
    if (!readFields()) return;
    controller_->createReturn(ToUtf8(edtCSOFileLoc->text()));
}

bool TfrmEHECS::phoneExit() {
    if (IsValidPhoneNumber(ToUtf8(ePhone->text()), "C")) return true;
    CurrentPrompter().warning(kPhoneMessage);
    return false;
}

std::string CsoErrorsText(const std::vector<std::string>& errors) {
    std::string text;
    for (std::size_t i = 0; i < errors.size(); ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%3zu: ", i + 1);
        if (i > 0) text += "\n";
        text += number + errors[i];
    }
    return text;
}

TfrmCSOErrors::TfrmCSOErrors(const std::vector<std::string>& errors, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmCSOErrors"));
    setWindowTitle(QStringLiteral("Errors Found"));
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setPlainText(Q(CsoErrorsText(errors)));
    btnClose = NamedButton("&Close", "btnClose");
    btnCopy = NamedButton("Copy to Clipboad", "btnCopy");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnCopy);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* l = new QVBoxLayout(this);
    l->addWidget(Memo1);
    l->addLayout(buttons);
    GuardedConnect(btnClose, &QPushButton::clicked, this, [this] { accept(); });
    GuardedConnect(btnCopy, &QPushButton::clicked, this, [this] { copyClick(); });
    Memo1->setFocus();
    FitToScreen(*this, QSize(720, 360));
}

void TfrmCSOErrors::copyClick() {
    Memo1->selectAll();
    QApplication::clipboard()->setText(Memo1->toPlainText());
}

void ShowCSOErrors(const std::vector<std::string>& errors, const std::string& caption,
                   QWidget* parent) {
    TfrmCSOErrors form(errors, parent);
    if (!caption.empty()) form.setWindowTitle(Q(caption));
    RunModal(form);
}

TfrmCSORecalc::TfrmCSORecalc(xbase::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("frmCSORecalc"));
    setWindowTitle(QStringLiteral("Payroll CSO Category Update"));
    lblInfo = new QLabel(QStringLiteral(
        "To ensure the most accurate CSO data please check that:\r\n1) All employees have been "
        "assigned a CSO type and category\r\n2) All Pay Rates have bee assigned a CSO hour "
        "type\r\n\r\nHours must be assigned on timesheets prior to processing to be included in "
        "the CSO calculations."));
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(1);
    ProgressBar1->setTextVisible(false);
    btnStart = NamedButton("Start", "btnStart");
    btnCancel = NamedButton("Cancel", "btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnStart);
    buttons->addWidget(btnCancel);
    auto* l = new QVBoxLayout(this);
    l->addWidget(lblInfo);
    l->addWidget(ProgressBar1);
    l->addLayout(buttons);
    GuardedConnect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    GuardedConnect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    FitToScreen(*this, QSize(460, 220));
}

void TfrmCSORecalc::btnStartClick() {
    btnStart->setEnabled(false);
    btnCancel->setEnabled(false);
    struct Enable {
        TfrmCSORecalc* form;
        ~Enable() {
            form->btnStart->setEnabled(true);
            form->btnCancel->setEnabled(true);
        }
    } enable{this};
    UpdateCsoCategories(db_, [this](int done, int total) {
        ProgressBar1->setRange(0, std::max(total, 1));
        ProgressBar1->setValue(done);
    });
    CurrentPrompter().information("CSO Categories Updated");
    accept();
}

void ShowEHECS(CompanySession& session, QWidget* parent) {
    auto controller = std::make_unique<EhecsController>(
        session.PayrollData(), CurrentPrompter(), session.DataPath(), [] { return ClockNow(); },
        std::string(kProgramTitle) + " " + std::to_string(kTaxYear));
    TfrmEHECS form(std::move(controller), parent);
    RunModal(form);
}

void ShowCSORecalc(CompanySession& session, QWidget* parent) {
    TfrmCSORecalc form(session.PayrollData(), parent);
    RunModal(form);
}

}  // namespace tv
