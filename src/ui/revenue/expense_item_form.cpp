/*
 * Shows the expense and benefit items of a loaded ExpenseItemList for each employee, and edits
 * that list in memory until it is saved. The employee grid is backed by a ClientDataSet filled
 * from list_.employees(). StandAloneItemsModel maps grid rows to positions in that same list and
 * reads each item from it directly. Moving the employee grid's current row sets current_, which
 * reloads the item model and refreshes the buttons. Ticks, additions and delete marks go to list_
 * first and then to the counters; Save hands the whole list to SaveAndReport and closes only when
 * that succeeds.
 */
#include "ui/revenue/expense_item_form.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QColor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "data/current_period.h"
#include "data/table_names.h"
#include "platform/prompts.h"
#include "revenue/expenses/expense_states.h"
#include "ui/kit/client_dataset_model.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/read_only_box.h"
#include "ui/kit/window_fit.h"
#include "ui/revenue/expense_item_add_form.h"

namespace tv {

// The current employee's items: one row per item of the list, pay-run
// items on silver.
class StandAloneItemsModel : public QAbstractTableModel {
public:
    // Holds the list by reference, so the list must outlive the model; items are read from it
    // afresh on every data call.
    explicit StandAloneItemsModel(const expenses::ExpenseItemList& list, QObject* parent)
        : QAbstractTableModel(parent), list_(list) {}

    // Replaces the row map with the list positions that itemsOf gives for the employee, inside a
    // model reset so the attached view rereads every row.
    void showEmployee(int empNo) {
        beginResetModel();
        rows_ = list_.itemsOf(empNo);
        endResetModel();
    }
    // The list position of the item on a grid row, or -1.
    int itemAt(int row) const {
        // Rows outside the map give -1, including -1 from an invalid current index, and callers
        // treat -1 as no item.
        return row >= 0 && row < static_cast<int>(rows_.size())
                   ? rows_[static_cast<std::size_t>(row)]
                   : -1;
    }
    // Repaints every column of one row after its item has changed in the list.
    void rowChanged(int row) { emit dataChanged(index(row, 0), index(row, kColumns - 1)); }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : kColumns;
    }
    // A title holding a line break is drawn as two lines; vertical headers and other roles get
    // nothing.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const char* const titles[kColumns] = {
            "Emp\nNo",      "Payment\nDate",  "Amount",          "Days",
            "Line Item ID", "Submit\nStatus", "Expense/Benefit", "Status"};
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= kColumns)
            return {};
        return QString(titles[section]);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const int at = itemAt(index.row());
        if (at < 0) return {};
        const expenses::ListedItem& item = list_.items()[static_cast<std::size_t>(at)];
        // Items not entered on their own (standAlone false) are drawn on light grey; stand-alone
        // ones keep the view's default background.
        if (role == Qt::BackgroundRole)
            return item.standAlone ? QVariant() : QVariant(QColor(Qt::lightGray));
        // The employee number, amount and days columns are right-aligned.
        if (role == Qt::TextAlignmentRole &&
            (index.column() == 0 || index.column() == 2 || index.column() == 3))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole) return {};
        switch (index.column()) {
            case 0:
                return item.row.empNo;
            case 1:
                return Q(item.row.paidOn.toDmy());
            case 2:
                return MoneyText(item.row.amount);
            case 3:
                return item.row.numDays;
            case 4:
                return Q(item.row.lineItemId);
            case 5:
                return Q(expenses::ItemStateName(item.row.submitCfm));
            case 6:
                return Q(item.row.desc);
            case 7:
                return Q(item.updateStat);
            default:
                return {};
        }
    }

    // Column count shared by columnCount, the header title table and the last column that
    // rowChanged repaints.
    static constexpr int kColumns = 8;

private:
    const expenses::ExpenseItemList& list_;
    std::vector<int> rows_;
};

namespace {

// A read-only, right-aligned counter that the Tab key skips, starting at 0 until showCounters
// fills it.
QLineEdit* CounterBox(const char* name) {
    QLineEdit* box = ReadOnlyBox(name, {.rightAligned = true, .skippedByTab = true});
    box->setText("0");
    box->setMaximumWidth(60);
    return box;
}

QPushButton* Button(const char* text, const char* name) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    // Without auto-default, a focused button does not take Enter as its click.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TfrmExpBenefitStandAlone::~TfrmExpBenefitStandAlone() {
    // The employee model watches a member of this form, which goes before
    // the widgets do: the grid lets go of the model and the model of the
    // list first.
    employeeGrid_->setModel(nullptr);
    // The model was created with this form as parent; deleting it here also removes it from the
    // form's children, so the base destructor does not delete it again.
    delete employeeModel_;
}

TfrmExpBenefitStandAlone::TfrmExpBenefitStandAlone(xbase::Database& db,
                                                   expenses::ExpenseItemList& list,
                                                   std::vector<expenses::ExpenseRate> rates,
                                                   QWidget* parent)
    : QDialog(parent), db_(db), list_(list), rates_(std::move(rates)) {
    setObjectName("frmExpBenefitStandAlone");
    setWindowTitle("Expense/Benefit Payments");

    // Selected must stay the first column: the grid's click handler treats column 0 as the tick
    // box, and toggleSelected reads and writes it by name.
    employees_.addField({"Selected", ClientFieldType::Boolean, 0, 0, "Select"});
    employees_.addField({std::string(fld::EMPNO), ClientFieldType::Integer, 0, 0, "Emp~No"});
    employees_.addField({std::string(fld::FNAME), ClientFieldType::String, 15, 0, "First name"});
    employees_.addField({std::string(fld::LNAME), ClientFieldType::String, 16, 0, "Last name"});
    employees_.addField({std::string(fld::RSINO), ClientFieldType::String, 10, 0, "PPSN"});
    employees_.addField({std::string(fld::EMPL_ID), ClientFieldType::String, 5, 0, "Empl~ID"});
    employees_.addField({std::string(fld::CEASED), ClientFieldType::Boolean, 0, 0, "Ceased"});
    employees_.createDataSet();

    auto* layout = new QVBoxLayout(this);
    auto* panes = new QHBoxLayout;

    auto* left = new QVBoxLayout;
    employeeModel_ = new ClientDataSetModel(employees_, this);
    employeeGrid_ = new QTableView;
    ShowClientDataSet(*employeeGrid_, *employeeModel_);
    SetUpGrid(*employeeGrid_, "dgEmployees",
              {.readOnly = true,
               .wholeRows = true,
               .oneRow = true,
               .fitColumns = true,
               .plainTitles = true});
    left->addWidget(employeeGrid_, 1);
    auto* selecting = new QHBoxLayout;
    currentOnly_ = new QCheckBox("Current Employees Only");
    currentOnly_->setObjectName("chkCurrentOnly");
    currentOnly_->setChecked(true);
    auto* selectAll = Button("Select All", "btnSelectAll");
    auto* unselectAll = Button("Unselect All", "btnUnselectAll");
    selecting->addWidget(currentOnly_);
    selecting->addStretch();
    selecting->addWidget(selectAll);
    selecting->addWidget(unselectAll);
    left->addLayout(selecting);
    // The left pane takes two parts of the width to the right pane's three.
    panes->addLayout(left, 2);

    auto* right = new QVBoxLayout;
    itemModel_ = new StandAloneItemsModel(list_, this);
    itemGrid_ = NewGrid(nullptr, "dgExpPayments", itemModel_,
                        {.readOnly = true,
                         .wholeRows = true,
                         .oneRow = true,
                         .stretchLast = true,
                         .fitColumns = true,
                         .plainTitles = true});
    right->addWidget(itemGrid_, 1);
    auto* itemButtons = new QHBoxLayout;
    add_ = Button("&Add Expense/Benefit", "btnAdd");
    addSelected_ = Button("&Add Expense/Benefit for Selected", "btnAddSelected");
    delete_ = Button("&Delete Item", "btnDelete");
    itemButtons->addWidget(add_);
    itemButtons->addWidget(addSelected_);
    itemButtons->addWidget(delete_);
    itemButtons->addStretch();
    right->addLayout(itemButtons);
    panes->addLayout(right, 3);
    layout->addLayout(panes, 1);

    auto* bottom = new QHBoxLayout;
    newItems_ = CounterBox("edtNewItems");
    deletions_ = CounterBox("edtDeletions");
    selected_ = CounterBox("edtSelected");
    for (auto [label, box] : {std::pair{"New Items", newItems_}, std::pair{"Deletions", deletions_},
                              std::pair{"Selected", selected_}}) {
        bottom->addWidget(new QLabel(label));
        bottom->addWidget(box);
    }
    bottom->addStretch();
    auto* save = Button("&Save && Exit", "btnSave");
    auto* cancel = Button("&Cancel && Exit", "btnCancel");
    bottom->addWidget(save);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);

    // Any move of the current employee row, whether by mouse, key or selectRow, goes through
    // selectEmployee.
    GuardedConnect(employeeGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex& now) { selectEmployee(now.row()); });
    // A click on the Selected column flips that employee's tick.
    GuardedConnect(employeeGrid_, &QTableView::clicked, this, [this](const QModelIndex& at) {
        if (at.column() == 0) toggleSelected(at.row());
    });
    GuardedConnect(employeeModel_, &QAbstractItemModel::layoutChanged, this, [this] {
        // A new order keeps the current employee current.
        for (int r = 0; r < employees_.rowCount(); ++r)
            if (std::get<std::int64_t>(employees_.value(r, fld::EMPNO)) == current_)
                employeeGrid_->selectRow(r);
    });
    // A change of current item only refreshes the Delete button.
    GuardedConnect(itemGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex&) { itemChanged(); });
    GuardedConnect(add_, &QPushButton::clicked, this, &TfrmExpBenefitStandAlone::btnAddClick);
    GuardedConnect(addSelected_, &QPushButton::clicked, this,
                   &TfrmExpBenefitStandAlone::btnAddSelectedClick);
    GuardedConnect(delete_, &QPushButton::clicked, this, &TfrmExpBenefitStandAlone::btnDeleteClick);
    GuardedConnect(save, &QPushButton::clicked, this, &TfrmExpBenefitStandAlone::btnSaveClick);
    GuardedConnect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    GuardedConnect(selectAll, &QPushButton::clicked, this,
                   &TfrmExpBenefitStandAlone::btnSelectAllClick);
    GuardedConnect(unselectAll, &QPushButton::clicked, this,
                   &TfrmExpBenefitStandAlone::btnUnselectAllClick);
    GuardedConnect(currentOnly_, &QCheckBox::clicked, this,
                   &TfrmExpBenefitStandAlone::chkCurrentOnlyClick);

    // The set is sorted by employee number before the first fill; fillEmployees then selects row
    // 0, because current_ is still 0 and matches no employee.
    SortClientDataSetByField(employees_, fld::EMPNO);
    fillEmployees();
    showCounters();
    FitToScreen(*this, QSize(1240, 560));
}

void TfrmExpBenefitStandAlone::fillEmployees() {
    // Remembers the current employee so that the refill can land on the same one.
    const int keep = current_;
    employees_.emptyDataSet();
    for (const expenses::ItemEmployee& e : list_.employees()) {
        // While Current Employees Only is ticked, ceased employees are left out.
        if (currentOnly_->isChecked() && e.ceased) continue;
        employees_.appendRow({e.selected, std::int64_t{e.empNo}, e.firstName, e.lastName, e.ppsn,
                              e.emplId, e.ceased});
    }
    // Finds the kept employee's new row. If that employee is gone, for example a ceased employee
    // hidden by the tick box, row 0 is taken.
    int row = 0;
    for (int r = 0; r < employees_.rowCount(); ++r)
        if (std::get<std::int64_t>(employees_.value(r, fld::EMPNO)) == keep) row = r;
    // Clearing current_ stops selectEmployee from returning early on an unchanged number, so the
    // item grid is reloaded for the selected row. With no rows, employeeChanged runs directly with
    // current_ 0 and Add disabled.
    current_ = 0;
    if (employees_.rowCount() > 0)
        employeeGrid_->selectRow(row);
    else
        employeeChanged();
}

// The employee numbers of the grid's rows in their present order, limited by the Current Employees
// Only filter.
std::vector<int> TfrmExpBenefitStandAlone::listedEmployees() const {
    std::vector<int> listed;
    for (int r = 0; r < employees_.rowCount(); ++r)
        listed.push_back(static_cast<int>(std::get<std::int64_t>(employees_.value(r, fld::EMPNO))));
    return listed;
}

void TfrmExpBenefitStandAlone::selectEmployee(int row) {
    // Rows out of range, such as -1 when the grid loses its current index, are ignored.
    if (row < 0 || row >= employees_.rowCount()) return;
    const int empNo = static_cast<int>(std::get<std::int64_t>(employees_.value(row, fld::EMPNO)));
    // When called from outside rather than from the grid signal, this moves the grid's selection
    // to match.
    if (employeeGrid_->currentIndex().row() != row) employeeGrid_->selectRow(row);
    if (empNo == current_) return;
    current_ = empNo;
    employeeChanged();
}

void TfrmExpBenefitStandAlone::employeeChanged() {
    // Reloads the items, makes the last item row current and enables Add only while an employee (a
    // number above 0) is current.
    itemModel_->showEmployee(current_);
    const int rows = itemModel_->rowCount();
    if (rows > 0) itemGrid_->selectRow(rows - 1);
    add_->setEnabled(current_ > 0);
    itemChanged();
}

// itemChanged is called directly because selecting the row that is already current emits no
// current-row change.
void TfrmExpBenefitStandAlone::selectItem(int row) {
    itemGrid_->selectRow(row);
    itemChanged();
}

void TfrmExpBenefitStandAlone::itemChanged() {
    // Maps the item grid's current row to a list position; -1 means no item.
    const int at = itemModel_->itemAt(itemGrid_->currentIndex().row());
    const expenses::ListedItem* item =
        at >= 0 ? &list_.items()[static_cast<std::size_t>(at)] : nullptr;
    // Only stand-alone items can be marked or unmarked; an item that is already marked offers
    // Undelete instead.
    delete_->setEnabled(item && item->standAlone);
    delete_->setText(item && item->deleteMark ? "Undelete Item" : "&Delete Item");
}

void TfrmExpBenefitStandAlone::showCounters() {
    newItems_->setText(QString::number(list_.newCount()));
    deletions_->setText(QString::number(list_.deleteCount()));
    selected_->setText(QString::number(list_.selectedCount()));
    // Add for Selected needs at least one ticked employee.
    addSelected_->setEnabled(list_.selectedCount() > 0);
}

void TfrmExpBenefitStandAlone::toggleSelected(int row) {
    if (row < 0 || row >= employees_.rowCount()) return;
    // The tick is read from the grid row and flipped, then written to the list by employee number
    // and back to the row, so both stay in step.
    const bool now = !std::get<bool>(employees_.value(row, "Selected"));
    list_.setSelected(static_cast<int>(std::get<std::int64_t>(employees_.value(row, fld::EMPNO))),
                      now);
    employees_.setValue(row, "Selected", now);
    showCounters();
}

void TfrmExpBenefitStandAlone::btnSelectAllClick() {
    // Only the employees the grid lists are ticked in the list; with Current Employees Only on,
    // ceased employees keep their state.
    list_.selectAll(listedEmployees());
    for (int r = 0; r < employees_.rowCount(); ++r) employees_.setValue(r, "Selected", true);
    showCounters();
}

void TfrmExpBenefitStandAlone::btnUnselectAllClick() {
    // Unlike selectAll, unselectAll is given no employee numbers.
    list_.unselectAll();
    for (int r = 0; r < employees_.rowCount(); ++r) employees_.setValue(r, "Selected", false);
    showCounters();
}

void TfrmExpBenefitStandAlone::chkCurrentOnlyClick() {
    fillEmployees();
}

void TfrmExpBenefitStandAlone::btnAddClick() {
    // Nothing happens without a current employee in the list, or when the prompt is declined. The
    // add dialog gets the current employee alone, along with the list, the rates and the processed
    // tax year date. Its result goes to countNew, and then the item grid and counters are
    // refreshed.
    const expenses::ItemEmployee* e = list_.employee(current_);
    if (!e || !expenses::ConfirmAddForEmployee(CurrentPrompter(), *e)) return;
    list_.countNew(ShowAddExpenseBenefitItem(true, {current_}, list_, rates_,
                                             ProcessedTaxYearDate(db_), this));
    employeeChanged();
    showCounters();
}

void TfrmExpBenefitStandAlone::btnAddSelectedClick() {
    // Takes the same path as a single add, for every ticked employee; the confirmation shows the
    // number of ticked employees.
    if (list_.selectedCount() <= 0 ||
        !expenses::ConfirmAddForSelected(CurrentPrompter(), list_.selectedCount()))
        return;
    list_.countNew(ShowAddExpenseBenefitItem(false, list_.selectedEmployees(), list_, rates_,
                                             ProcessedTaxYearDate(db_), this));
    employeeChanged();
    showCounters();
}

void TfrmExpBenefitStandAlone::btnDeleteClick() {
    const int row = itemGrid_->currentIndex().row();
    // With no current row, itemAt gives -1; when toggleDelete returns false, nothing is redrawn.
    if (!list_.toggleDelete(itemModel_->itemAt(row))) return;
    itemModel_->rowChanged(row);
    itemChanged();
    showCounters();
}

void TfrmExpBenefitStandAlone::btnSaveClick() {
    // The dialog closes only when SaveAndReport returns true; otherwise the edits stay in the
    // form.
    if (expenses::SaveAndReport(CurrentPrompter(), db_, list_)) accept();
}

void ShowExpensesBenefits(CompanySession& session, QWidget* parent) {
    xbase::Database& db = session.PayrollData();
    // The list is declared before the form, so it is destroyed after the form and the form's
    // reference to it holds for the form's whole life.
    expenses::ExpenseItemList list = expenses::ExpenseItemList::Load(db);
    TfrmExpBenefitStandAlone form(db, list, expenses::LoadExpenseRates(db), parent);
    RunModal(form);
}

}  // namespace tv
