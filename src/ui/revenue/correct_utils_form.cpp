#include "ui/revenue/correct_utils_form.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/prompts.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"

namespace tv {

namespace {

// Grid columns: title ("~" starts a new line) and whether it is a check box.
struct Column {
    const char* title;
    bool check;
};
constexpr Column kColumns[] = {
    {"Select", true},         {"ROS~Action", false},    {"ROS~Done", true},
    {"ROS~Warning", true},    {"ROS~Note", false},      {"ROS~Status", false},
    {"Submission~ID", false}, {"Line Item ID", false},  {"Submit~Status", false},
    {"Pay~Date", false},      {"Week~Num", false},      {"Emp~Num", false},
    {"Last Name", false},     {"First Name", false},    {"PPSN", false},
    {"Employment~ID", false}, {"Date of~Birth", false}, {"Start~Date", false},
    {"Cease~Date", false},    {"Tax~Basis", false},     {"Excl~Order", false},
};
constexpr int kSelect = 0, kAction = 1, kDone = 2, kStatus = 5;

QString Title(const char* text) {
    return QString::fromUtf8(text).replace('~', '\n');
}

QString DateText(Date d) {
    return d.isBlank() ? QString() : QString::fromStdString(d.toDmy());
}

QStandardItem* CheckItem(bool on) {
    auto* item = new QStandardItem;
    item->setCheckable(true);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    item->setEditable(false);
    return item;
}

QStandardItem* TextItem(const QString& text) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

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

    model_ = new QStandardItemModel(this);
    grid_ = new QTableView;
    grid_->setModel(model_);
    SetUpGrid(*grid_, "dgSubmissions",
              {.readOnly = true, .wholeRows = true, .oneRow = true, .sortable = true});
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

void TfrmCorrectUtils::fill() {
    const CorrectionMode mode = corrections_.mode();
    model_->clear();
    model_->setColumnCount(static_cast<int>(std::size(kColumns)));
    for (int c = 0; c < model_->columnCount(); ++c)
        model_->setHeaderData(c, Qt::Horizontal, Title(kColumns[c].title));
    if (mode == CorrectionMode::RolledBack)
        model_->setHeaderData(kSelect, Qt::Horizontal, "Recall");
    const auto& lines = corrections_.lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const CorrectionLine& l = lines[i];
        QList<QStandardItem*> items;
        items << CheckItem(l.selected) << TextItem(QString::fromStdString(l.rosAction))
              << CheckItem(l.rosDone) << CheckItem(l.rosWarn)
              << TextItem(QString::fromStdString(l.rosNote))
              << TextItem(QString::fromStdString(l.rosStatus))
              << TextItem(QString::fromStdString(l.subId))
              << TextItem(QString::fromStdString(l.lineItemId))
              << TextItem(QString::fromStdString(l.submitCfm)) << TextItem(DateText(l.payDate))
              << TextItem(QString::number(l.weekNo)) << TextItem(QString::number(l.empNo))
              << TextItem(QString::fromStdString(l.lastName))
              << TextItem(QString::fromStdString(l.firstName))
              << TextItem(QString::fromStdString(l.ppsn))
              << TextItem(QString::fromStdString(l.employmentId)) << TextItem(DateText(l.dob))
              << TextItem(DateText(l.startDate)) << TextItem(DateText(l.finishDate))
              << TextItem(QString::fromStdString(l.taxBasis))
              << TextItem(QString::fromStdString(l.exclusionOrder));
        // Check boxes follow the list, not clicks in the cell.
        for (QStandardItem* item : items) item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        items[0]->setData(static_cast<int>(i), Qt::UserRole);
        model_->appendRow(items);
    }
    const bool lookOnly = mode == CorrectionMode::Replacements;
    for (int c : {kSelect, kAction, kDone}) grid_->setColumnHidden(c, lookOnly);
    grid_->resizeColumnsToContents();
    if (lookOnly || mode == CorrectionMode::RolledBack)
        grid_->setColumnWidth(kStatus, grid_->fontMetrics().averageCharWidth() * 14);
    orphans_->setText(QString::number(corrections_.orphanCount()));
}

void TfrmCorrectUtils::toggleRow(int row) {
    if (corrections_.mode() == CorrectionMode::Replacements) return;
    const QStandardItem* item = model_->item(row, kSelect);
    if (!item) return;
    corrections_.toggle(item->data(Qt::UserRole).toInt());
    fill();
}

void TfrmCorrectUtils::btnSelAllClick() {
    corrections_.selectAll(true);
    fill();
}

void TfrmCorrectUtils::btnUnSelAllClick() {
    corrections_.selectAll(false);
    fill();
}

void TfrmCorrectUtils::btnReplaceClick() {
    corrections_.markSelected("R");
    fill();
}

void TfrmCorrectUtils::btnDeleteClick() {
    corrections_.markSelected("D");
    fill();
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
