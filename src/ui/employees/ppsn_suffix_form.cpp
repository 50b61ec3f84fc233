/*
 * Builds the PPSN suffix dialog over a PpsnSuffixController that it owns. The constructor lays out
 * the read-only grid, the two count labels and three buttons, has the controller load its rows,
 * and fills the grid. Both action buttons call the controller and then refill the whole grid and
 * both counts from the controller's rows and totals, so the display is always rebuilt rather than
 * patched. Close simply accepts.
 */
#include "ui/employees/ppsn_suffix_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/kit/guarded_connect.h"
#include "ui/kit/window_fit.h"

namespace tv {

TfrmChkPPSN_suffix::TfrmChkPPSN_suffix(xbase::Database& db, Prompter& prompter, QWidget* parent)
    : QDialog(parent), controller_(std::make_unique<PpsnSuffixController>(db, prompter)) {
    setObjectName("TfrmChkPPSN_suffix");
    // The caption is copied from the string_view with its explicit length, so it need not be
    // null-terminated.
    setWindowTitle(
        QString::fromUtf8(kPpsnSuffixCaption.data(), static_cast<int>(kPpsnSuffixCaption.size())));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Employees whose PPSN ends in X, T or Z", this));
    auto* hint = new QToolButton(this);
    hint->setText("?");
    hint->setToolTip(
        "Previously Revenue used a PPSN with an extra letter X, Z or T\r\n to distinguish two "
        "employments with the same employer. \r\nThese suffixes are no longer used and must be "
        "removed to match RPNs correctly.\r\nWhere there is more than one employment 'Employment "
        "ID' will distinguish the employments.");
    // The tooltip stays up for 10000 ms, ten seconds, long enough for its four lines.
    hint->setToolTipDuration(10000);
    top->addWidget(hint);
    top->addStretch();
    root->addLayout(top);

    grdPPSN = new QTableWidget(0, 7, this);
    grdPPSN->setObjectName("grdPPSN");
    grdPPSN->setHorizontalHeaderLabels(
        {"EmpNo", "First Name", "Last Name", "PPSN", "New\nEmployment ID", "Updated", "Locked"});
    grdPPSN->verticalHeader()->hide();
    // Nothing in the grid can be edited. Each item's flags also leave out ItemIsEditable and
    // ItemIsUserCheckable, so the Updated tick only shows state.
    grdPPSN->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPPSN->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    root->addWidget(grdPPSN, 1);

    auto* counts = new QHBoxLayout;
    lblSuffixCount = new QLabel(this);
    lblSuffixCount->setObjectName("lblSuffixCount");
    lblChanged = new QLabel(this);
    lblChanged->setObjectName("lblChanged");
    counts->addWidget(lblSuffixCount);
    counts->addWidget(lblChanged);
    counts->addStretch();
    root->addLayout(counts);

    auto* buttons = new QHBoxLayout;
    btnRemove = new QPushButton("Remove PPSN Suffixes", this);
    btnRemove->setObjectName("btnRemove");
    btnClearLocks = new QPushButton("Clear ID Locks", this);
    btnClearLocks->setObjectName("btnClearLocks");
    btnClose = new QPushButton("Close", this);
    btnClose->setObjectName("btnClose");
    buttons->addWidget(btnRemove);
    buttons->addWidget(btnClearLocks);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    root->addLayout(buttons);

    // load() has to come before fillGrid(), which reads rows() and the counts. The buttons are
    // connected after it, so no click reaches the controller before the load.
    controller_->load();
    fillGrid();
    GuardedConnect(btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    GuardedConnect(btnClearLocks, &QPushButton::clicked, this, [this] { btnClearLocksClick(); });
    GuardedConnect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    FitToScreen(*this, QSize(760, 420));
}

void TfrmChkPPSN_suffix::fillGrid() {
    const auto& rows = controller_->rows();
    // The row count follows the controller each time, dropping surplus rows when there are fewer.
    // setItem hands each new item to the table.
    grdPPSN->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const PpsnSuffixRow& row = rows[r];
        const QStringList cells{QString::number(row.empNo),
                                QString::fromStdString(row.firstName),
                                QString::fromStdString(row.lastName),
                                QString::fromStdString(row.ppsn),
                                QString::fromStdString(row.empId),
                                "",
                                row.locked ? "Yes" : "No"};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Column 5 has no text, only a tick taken from row.updated; Locked shows "Yes" or "No"
            // as text.
            if (c == 5) item->setCheckState(row.updated ? Qt::Checked : Qt::Unchecked);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grdPPSN->setItem(r, c, item);
        }
    }
    // Both totals come from the controller rather than from counting grid rows.
    lblSuffixCount->setText(QString("PPSNs with suffix: %1").arg(controller_->suffixCount()));
    lblChanged->setText(QString("PPSNs Changed: %1").arg(controller_->changedCount()));
}

void TfrmChkPPSN_suffix::btnRemoveClick() {
    // Each button refills the grid after the controller call, so the Updated and Locked columns
    // show the result straight away.
    controller_->removeSuffixes();
    fillGrid();
}

void TfrmChkPPSN_suffix::btnClearLocksClick() {
    controller_->clearLocks();
    fillGrid();
}

void ShowPPSNSuffixCheck(xbase::Database& db, QWidget* parent) {
    TfrmChkPPSN_suffix form(db, CurrentPrompter(), parent);
    form.exec();
}

}  // namespace tv
