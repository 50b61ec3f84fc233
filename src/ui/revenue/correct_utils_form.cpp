#include "ui/revenue/correct_utils_form.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/prompts.h"
#include "ui/kit/client_dataset_model.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"
#include "ui/revenue/submit_form_parts.h"

namespace tv {

namespace {

// Grid columns: field, title ("~" starts a new line) and kind; the flags
// show as check boxes.
struct Column {
    const char* field;
    const char* title;
    ClientFieldType type;
};
constexpr ClientFieldType kText = ClientFieldType::String;
constexpr ClientFieldType kFlag = ClientFieldType::Boolean;
constexpr ClientFieldType kWhole = ClientFieldType::Integer;
constexpr ClientFieldType kDay = ClientFieldType::Date;
constexpr Column kColumns[] = {
    {"Select", "Select", kFlag},
    {"ROSACTION", "ROS~Action", kText},
    {"ROSDONE", "ROS~Done", kFlag},
    {"ROSWARN", "ROS~Warning", kFlag},
    {"ROSNOTE", "ROS~Note", kText},
    {"ROSSTATUS", "ROS~Status", kText},
    {"PR_SUBID", "Submission~ID", kText},
    {"LINEITEMID", "Line Item ID", kText},
    {"SUBMITCFM", "Submit~Status", kText},
    {"PAYDATE", "Pay~Date", kDay},
    {"WEEKNO", "Week~Num", kWhole},
    {"EMPNO", "Emp~Num", kWhole},
    {"LNAME", "Last Name", kText},
    {"FNAME", "First Name", kText},
    {"PPSNUM", "PPSN", kText},
    {"EMPL_ID", "Employment~ID", kText},
    {"DOB", "Date of~Birth", kDay},
    {"STARTDATE", "Start~Date", kDay},
    {"FINISHDATE", "Cease~Date", kDay},
    {"TAXBASIS", "Tax~Basis", kText},
    {"EXL_ORD", "Excl~Order", kText},
};
constexpr int kSelect = 0, kAction = 1, kDone = 2, kStatus = 5;

// The hourglass while the stored lines are written.
struct Hourglass {
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

}  // namespace

TfrmCorrectUtils::TfrmCorrectUtils(CorrectionsController& corrections, QWidget* parent)
    : QDialog(parent), corrections_(corrections) {
    setObjectName("frmCorrectUtils");
    const CorrectionMode mode = corrections_.mode();
    setWindowTitle(ViewOf(mode).caption);
    auto* layout = new QVBoxLayout(this);

    auto* actions = new QWidget;
    actions->setObjectName("pnlActions");
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    auto* selAll = NamedButton("Select All", "btnSelAll");
    auto* unselAll = NamedButton("Unselect All", "btnUnSelAll");
    auto* selectedLabel = new QLabel("Selected Submissions:");
    selectedLabel->setObjectName("lblSelected");
    auto* replace = NamedButton("Replace", "btnReplace");
    auto* del = NamedButton("Delete", "btnDelete");
    auto* orphanLabel = new QLabel("Orphan Submissions");
    orphans_ = new QLineEdit;
    orphans_->setObjectName("edtNumOrphans");
    orphans_->setReadOnly(true);
    orphans_->setMaximumWidth(60);
    orphans_->setAlignment(Qt::AlignRight);
    row->addWidget(selAll);
    row->addWidget(unselAll);
    row->addSpacing(20);
    row->addWidget(selectedLabel);
    // "Delete" takes the place of "Replace" in the orphan view.
    if (mode == CorrectionMode::Orphans) {
        row->addWidget(del);
        row->addWidget(replace);
    } else {
        row->addWidget(replace);
        row->addWidget(del);
    }
    row->addStretch();
    row->addWidget(orphanLabel);
    row->addWidget(orphans_);
    layout->addWidget(actions);

    for (const Column& c : kColumns) AddListField(list_, c.field, c.title, c.type);
    if (mode == CorrectionMode::RolledBack) list_.setDisplayLabel("Select", "Recall");
    list_.createDataSet();
    SortClientDataSetByField(list_, "LNAME");
    model_ = std::make_unique<ClientDataSetModel>(list_);
    grid_ = new QTableView;
    SetUpGrid(*grid_, "dgSubmissions", {.readOnly = true, .wholeRows = true, .oneRow = true});
    ShowClientDataSet(*grid_, *model_);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(grid_, 1);

    auto* footer = new QHBoxLayout;
    auto* cancel = NamedButton("Cancel", "btnCancel");
    auto* apply = NamedButton("Apply Changes", "btnApplyChanges");
    apply->setEnabled(false);
    auto* close = NamedButton("Close", "btnClose");
    auto* recall = NamedButton("&Recall Deleted Payments", "btnRecallSelected");
    close->hide();
    recall->hide();
    footer->addStretch();
    footer->addWidget(recall);
    footer->addWidget(apply);
    footer->addWidget(cancel);
    footer->addWidget(close);
    layout->addLayout(footer);

    switch (mode) {
        case CorrectionMode::Corrections:
            orphanLabel->hide();
            orphans_->hide();
            apply->setEnabled(true);
            break;
        case CorrectionMode::Orphans:
            replace->hide();
            apply->setEnabled(true);
            break;
        case CorrectionMode::Replacements:
            replace->hide();
            del->hide();
            cancel->hide();
            apply->hide();
            actions->hide();
            close->show();
            break;
        case CorrectionMode::RolledBack:
            replace->hide();
            del->hide();
            cancel->hide();
            apply->hide();
            selectedLabel->hide();
            orphanLabel->hide();
            orphans_->hide();
            close->show();
            recall->show();
            break;
    }

    GuardedConnect(selAll, &QPushButton::clicked, this, &TfrmCorrectUtils::btnSelAllClick);
    GuardedConnect(unselAll, &QPushButton::clicked, this, &TfrmCorrectUtils::btnUnSelAllClick);
    GuardedConnect(replace, &QPushButton::clicked, this, &TfrmCorrectUtils::btnReplaceClick);
    GuardedConnect(del, &QPushButton::clicked, this, &TfrmCorrectUtils::btnDeleteClick);
    GuardedConnect(apply, &QPushButton::clicked, this, &TfrmCorrectUtils::btnApplyChangesClick);
    GuardedConnect(cancel, &QPushButton::clicked, this, &TfrmCorrectUtils::btnCancelClick);
    GuardedConnect(close, &QPushButton::clicked, this, [this] { accept(); });
    GuardedConnect(recall, &QPushButton::clicked, this, &TfrmCorrectUtils::btnRecallSelectedClick);
    GuardedConnect(grid_, &QTableView::doubleClicked, this,
                   [this](const QModelIndex& index) { toggleRow(index.row()); });
    auto* menu = new QMenu(this);
    QAction* toggle = menu->addAction("Select / UnSelect");
    toggle->setObjectName("Select1");
    GuardedConnect(toggle, &QAction::triggered, this, [this] {
        if (grid_->currentIndex().isValid()) toggleRow(grid_->currentIndex().row());
    });
    GuardedConnect(grid_, &QWidget::customContextMenuRequested, this,
                   [this, menu](const QPoint& at) { menu->popup(grid_->mapToGlobal(at)); });

    fill();
    FitToScreen(*this, QSize(1300, 560));
}

TfrmCorrectUtils::~TfrmCorrectUtils() = default;

void TfrmCorrectUtils::fill() {
    const CorrectionMode mode = corrections_.mode();
    // The current row stays current while the lines are the same lines.
    const QModelIndex current = grid_->currentIndex();
    const int before = list_.rowCount();
    const int currentRecord = current.isValid() ? list_.recordNumber(current.row()) : -1;
    list_.emptyDataSet();
    for (const CorrectionLine& l : corrections_.lines())
        list_.appendRow({l.selected,
                         OptionalValue(l.rosAction),
                         l.rosDone,
                         l.rosWarn,
                         OptionalValue(l.rosNote),
                         OptionalValue(l.rosStatus),
                         OptionalValue(l.subId),
                         OptionalValue(l.lineItemId),
                         OptionalValue(l.submitCfm),
                         OptionalValue(l.payDate),
                         std::int64_t{l.weekNo},
                         std::int64_t{l.empNo},
                         OptionalValue(l.lastName),
                         OptionalValue(l.firstName),
                         OptionalValue(l.ppsn),
                         OptionalValue(l.employmentId),
                         OptionalValue(l.dob),
                         OptionalValue(l.startDate),
                         OptionalValue(l.finishDate),
                         OptionalValue(l.taxBasis),
                         OptionalValue(l.exclusionOrder)});
    if (currentRecord >= 0 && list_.rowCount() == before)
        grid_->setCurrentIndex(model_->index(list_.rowOfRecord(currentRecord), current.column()));
    const bool lookOnly = mode == CorrectionMode::Replacements;
    for (int c : {kSelect, kAction, kDone}) grid_->setColumnHidden(c, lookOnly);
    grid_->resizeColumnsToContents();
    if (lookOnly || mode == CorrectionMode::RolledBack)
        grid_->setColumnWidth(kStatus, grid_->fontMetrics().averageCharWidth() * 14);
    orphans_->setText(QString::number(corrections_.orphanCount()));
}

void TfrmCorrectUtils::showChoices() {
    const auto& lines = corrections_.lines();
    // A row moves when the list is ordered by the value changed, so each
    // row is found by its record.
    for (int record = 0; record < list_.rowCount(); ++record) {
        const CorrectionLine& l = lines[static_cast<std::size_t>(record)];
        list_.setValue(list_.rowOfRecord(record), "Select", l.selected);
        list_.setValue(list_.rowOfRecord(record), "ROSACTION", OptionalValue(l.rosAction));
        list_.setValue(list_.rowOfRecord(record), "ROSDONE", l.rosDone);
    }
}

void TfrmCorrectUtils::toggleRow(int row) {
    if (corrections_.mode() == CorrectionMode::Replacements) return;
    if (row < 0 || row >= list_.rowCount()) return;
    corrections_.toggle(list_.recordNumber(row));
    showChoices();
}

void TfrmCorrectUtils::btnSelAllClick() {
    corrections_.selectAll(true);
    showChoices();
}

void TfrmCorrectUtils::btnUnSelAllClick() {
    corrections_.selectAll(false);
    showChoices();
}

void TfrmCorrectUtils::btnReplaceClick() {
    corrections_.markSelected("R");
    showChoices();
}

void TfrmCorrectUtils::btnDeleteClick() {
    corrections_.markSelected("D");
    showChoices();
}

void TfrmCorrectUtils::btnApplyChangesClick() {
    Hourglass wait;
    corrections_.applyChanges();
    fill();
}

void TfrmCorrectUtils::btnCancelClick() {
    if (corrections_.mayCancel()) QDialog::reject();
}

void TfrmCorrectUtils::reject() {
    // Escape and the window's close button: "Cancel" where there is one.
    if (corrections_.mode() == CorrectionMode::Corrections ||
        corrections_.mode() == CorrectionMode::Orphans)
        btnCancelClick();
    else
        QDialog::reject();
}

void TfrmCorrectUtils::btnRecallSelectedClick() {
    corrections_.recallSelected();
    fill();
}

bool ShowSubmissionCorrections(CompanySession& session, CorrectionMode mode, QWidget* parent) {
    CorrectionsController corrections(session.PayrollData(), session.DataPath(), mode,
                                      CurrentPrompter());
    if (!corrections.open()) return false;
    TfrmCorrectUtils form(corrections, parent);
    form.exec();
    return corrections.changesMade();
}

}  // namespace tv
