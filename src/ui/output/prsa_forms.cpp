#include "ui/output/prsa_forms.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/prompts.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"

namespace tv {

namespace {

QTableWidgetItem* Tick(bool ticked) {
    auto* tick = new QTableWidgetItem;
    tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    tick->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    return tick;
}

QTableWidget* Grid(const char* name, const QStringList& titles) {
    auto* grid = new QTableWidget(0, static_cast<int>(titles.size()));
    grid->setObjectName(QString::fromLatin1(name));
    grid->setHorizontalHeaderLabels(titles);
    grid->verticalHeader()->hide();
    return grid;
}

// Each column at least `chars` characters wide, never narrower than its title.
void SizeColumns(QTableWidget* grid, const std::vector<int>& chars) {
    grid->resizeColumnsToContents();
    const int cw = grid->fontMetrics().averageCharWidth();
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnWidth(
            c, std::max(grid->columnWidth(c), (chars[static_cast<std::size_t>(c)] + 2) * cw));
}

void SetTicks(QTableWidget* grid, bool ticked) {
    for (int r = 0; r < grid->rowCount(); ++r)
        grid->item(r, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    if (grid->rowCount() > 0) grid->setCurrentCell(0, 0);
}

// Lays out the grid over the four buttons and sizes the window to it.
void Finish(QDialog& dialog, QTableWidget* grid, QPushButton* all, QPushButton* none,
            QPushButton* print, QPushButton* close) {
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(grid);
    layout->addLayout(buttons);
    int width = 0;
    for (int c = 0; c < grid->columnCount(); ++c) width += grid->columnWidth(c);
    FitToScreen(dialog, QSize(std::max(width + 48, dialog.sizeHint().width()), 380));
}

}  // namespace

TrptPRSAStatements::TrptPRSAStatements(const std::vector<PrsaStatementEmployee>& employees,
                                       Prompter& prompter,
                                       std::function<void(const std::vector<int>&)> print,
                                       QWidget* parent)
    : QDialog(parent), prompter_(prompter), print_(std::move(print)) {
    setObjectName(QStringLiteral("rptPRSAStatements"));
    setWindowTitle(QStringLiteral("Print Employee PRSA Statements"));
    const std::vector<int> chars{5, 6, 15, 15, 9, 10, 15};
    grdEmployees = Grid("grdEmployees", {QStringLiteral("Print"), QStringLiteral("Emp No"),
                                         QStringLiteral("Last Name"), QStringLiteral("First Name"),
                                         QStringLiteral("PPS No."), QStringLiteral("PRSA"),
                                         QStringLiteral("Provider")});
    grdEmployees->setRowCount(static_cast<int>(employees.size()));
    for (int r = 0; r < static_cast<int>(employees.size()); ++r) {
        const PrsaStatementEmployee& e = employees[static_cast<std::size_t>(r)];
        grdEmployees->setItem(r, 0, Tick(true));
        auto* number = ReadOnlyItem(QString::number(e.empNo));
        number->setData(Qt::UserRole, e.empNo);
        grdEmployees->setItem(r, 1, number);
        grdEmployees->setItem(r, 2, ReadOnlyItem(e.lastName));
        grdEmployees->setItem(r, 3, ReadOnlyItem(e.firstName));
        grdEmployees->setItem(r, 4, ReadOnlyItem(e.ppsn));
        grdEmployees->setItem(r, 5, ReadOnlyItem(e.scheme));
        grdEmployees->setItem(r, 6, ReadOnlyItem(e.providerId));
    }
    SizeColumns(grdEmployees, chars);
    btnSelectAll = NamedButton("Select All", "btnSelectAll");
    btnUnselectAll = NamedButton("Unselect All", "btnUnselectAll");
    btnPrint = NamedButton("Print", "btnPrint");
    btnClose = NamedButton("Close", "btnClose");
    GuardedConnect(btnSelectAll, &QPushButton::clicked, this, [this] { setAllTicked(true); });
    GuardedConnect(btnUnselectAll, &QPushButton::clicked, this, [this] { setAllTicked(false); });
    GuardedConnect(btnPrint, &QPushButton::clicked, this, [this] { printClick(); });
    GuardedConnect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    Finish(*this, grdEmployees, btnSelectAll, btnUnselectAll, btnPrint, btnClose);
}

std::vector<int> TrptPRSAStatements::TickedEmpNos() const {
    std::vector<int> numbers;
    for (int r = 0; r < grdEmployees->rowCount(); ++r)
        if (grdEmployees->item(r, 0)->checkState() == Qt::Checked)
            numbers.push_back(grdEmployees->item(r, 1)->data(Qt::UserRole).toInt());
    return numbers;
}

void TrptPRSAStatements::setAllTicked(bool ticked) {
    SetTicks(grdEmployees, ticked);
}

void TrptPRSAStatements::printClick() {
    const std::vector<int> numbers = TickedEmpNos();
    if (numbers.empty()) {
        prompter_.information("No employees selected");
        return;
    }
    if (print_) print_(numbers);
}

TfrmSelProvs::TfrmSelProvs(const std::vector<PrsaProvider>& providers, char mode,
                           std::function<void(const std::vector<QString>&, char)> print,
                           QWidget* parent)
    : QDialog(parent), cRptMode(mode), print_(std::move(print)) {
    setObjectName(QStringLiteral("frmSelProvs"));
    setWindowTitle(mode == 'D' ? QStringLiteral("Providers Detailed PRSA Statements")
                               : QStringLiteral("Providers Summary PRSA Statements"));
    const std::vector<int> chars{5, 5, 32, 25};
    grdProviders =
        Grid("grdProviders", {QStringLiteral("Print"), QStringLiteral("ID"),
                              QStringLiteral("Provider Name"), QStringLiteral("Contact")});
    grdProviders->setRowCount(static_cast<int>(providers.size()));
    for (int r = 0; r < static_cast<int>(providers.size()); ++r) {
        const PrsaProvider& p = providers[static_cast<std::size_t>(r)];
        grdProviders->setItem(r, 0, Tick(p.ticked));
        grdProviders->setItem(r, 1, ReadOnlyItem(p.id));
        grdProviders->setItem(r, 2, ReadOnlyItem(p.name));
        grdProviders->setItem(r, 3, ReadOnlyItem(p.contact));
    }
    SizeColumns(grdProviders, chars);
    btnSelectAll = NamedButton("Select All", "btnSelectAll");
    btnUnselectAll = NamedButton("Unselect All", "btnUnselectAll");
    btnPrint = NamedButton("Print", "btnPrint");
    btnClose = NamedButton("Close", "btnClose");
    GuardedConnect(btnSelectAll, &QPushButton::clicked, this, [this] { setAllTicked(true); });
    GuardedConnect(btnUnselectAll, &QPushButton::clicked, this, [this] { setAllTicked(false); });
    GuardedConnect(btnPrint, &QPushButton::clicked, this, [this] { printClick(); });
    GuardedConnect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    Finish(*this, grdProviders, btnSelectAll, btnUnselectAll, btnPrint, btnClose);
}

std::vector<QString> TfrmSelProvs::TickedIds() const {
    std::vector<QString> ids;
    for (int r = 0; r < grdProviders->rowCount(); ++r)
        if (grdProviders->item(r, 0)->checkState() == Qt::Checked)
            ids.push_back(grdProviders->item(r, 1)->text());
    return ids;
}

void TfrmSelProvs::setAllTicked(bool ticked) {
    SetTicks(grdProviders, ticked);
}

void TfrmSelProvs::printClick() {
    if (print_) print_(TickedIds(), cRptMode);
}

}  // namespace tv
