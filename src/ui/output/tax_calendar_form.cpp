/*
 * Shows the 2025 tax calendar in a read-only table. Each row holds the week number, its start and
 * end dates, and three ticks for whether the week, fortnight and month payroll were processed.
 * Group captions above the table are sized from the table's column widths, so they are built after
 * the columns are resized. ShowTaxCalendar loads the rows from the session's payroll data and runs
 * the dialog modally; OK only accepts it.
 */
#include "ui/output/tax_calendar_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "data/company_session.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/modal_runner.h"

namespace tv {

namespace {

// A centred, panel-framed label that serves as one group caption.
QLabel* GroupCaption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Panel);
    return label;
}

}  // namespace

TfrmTaxCal::TfrmTaxCal(const std::vector<TaxCalendarRow>& rows, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTaxCal"));
    setWindowTitle(QStringLiteral("Tax Calendar 2025"));
    model = new QStandardItemModel(static_cast<int>(rows.size()), 6, this);
    model->setHorizontalHeaderLabels({QStringLiteral("Week"), QStringLiteral("Start Date"),
                                      QStringLiteral("End Date"), QStringLiteral("Week "),
                                      QStringLiteral("Fortnight"), QStringLiteral("Month")});
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const TaxCalendarRow& row = rows[static_cast<std::size_t>(r)];
        const QString cells[] = {QString::number(row.week),
                                 QString::fromStdString(row.start.toDmy()),
                                 QString::fromStdString(row.end.toDmy())};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QStandardItem(cells[c]);
            item->setEditable(false);
            model->setItem(r, c, item);
        }
        // The three processed flags become check states on items that are neither checkable nor
        // editable, so the ticks show but cannot be toggled.
        const bool flags[] = {row.weekDone, row.fortnightDone, row.monthDone};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QStandardItem;
            item->setCheckable(false);
            item->setEditable(false);
            item->setData(flags[c] ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
            model->setItem(r, 3 + c, item);
        }
    }
    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->resizeColumnsToContents();
    // The week column carries the widest group caption above it.
    const int captionWidth = fontMetrics().horizontalAdvance(QStringLiteral("Tax Week /Month")) + 8;
    grid->setColumnWidth(0, std::max(grid->columnWidth(0), captionWidth));

    auto* groups = new QHBoxLayout;
    // No spacing, so each caption starts exactly where the previous one ends.
    groups->setSpacing(0);
    // Each caption width is the sum of its columns' widths after resizing; for example, "Week
    // Dates" spans columns 1 and 2.
    const int weekWidth = grid->columnWidth(0);
    const int datesWidth = grid->columnWidth(1) + grid->columnWidth(2);
    const int doneWidth = grid->columnWidth(3) + grid->columnWidth(4) + grid->columnWidth(5);
    const std::pair<const char*, int> captions[] = {{"Tax Week /Month", weekWidth},
                                                    {"Week Dates", datesWidth},
                                                    {"Processed Payroll", doneWidth}};
    for (const auto& [text, w] : captions) {
        QLabel* label = GroupCaption(QString::fromLatin1(text), this);
        label->setFixedWidth(w);
        groups->addWidget(label);
    }
    groups->addStretch();

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this] { accept(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(grid);
    layout->addLayout(buttons);
    // The window width is the total column width plus 60 px, with a height of 520.
    resize(weekWidth + datesWidth + doneWidth + 60, 520);
}

// Runs modally; the result is not used.
void ShowTaxCalendar(CompanySession& session, QWidget* parent) {
    TfrmTaxCal form(LoadTaxCalendar(session.PayrollData()), parent);
    RunModal(form);
}

}  // namespace tv
