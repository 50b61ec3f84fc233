/*
 * Lets the clerk pick an employee and reset one of their payments so it can be submitted again.
 * The employees come from the ResubmitController once, into a ClientDataSet sorted by last name;
 * the chosen employee's payments are read from the controller into payments_ and shown in a plain
 * item model row for row. A change of employee row runs showPayments, which rebuilds the payment
 * list and makes its last row current; a change of payment row runs paymentChanged, which enables
 * Reset only for a payment MayResetPayment allows. Reset asks the controller, then re-reads the
 * payments and returns to the same row.
 */
#include "ui/revenue/resubmit_to_correct_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/prompts.h"
#include "ui/kit/client_dataset_model.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"
#include "ui/revenue/submit_form_parts.h"

namespace tv {

namespace {

// Every cell is read-only; numbers are right-aligned.
QStandardItem* Cell(const QString& text, bool right = false) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Money shows as MoneyText, right-aligned.
QStandardItem* Cell(Money m) {
    return Cell(MoneyText(m), true);
}

// The column count is set so the titles show even with no rows; a '~' in a title becomes a line
// break, so "USC~Paid" shows on two lines.
void Titles(QStandardItemModel& model, const QStringList& titles) {
    model.setColumnCount(static_cast<int>(titles.size()));
    for (int c = 0; c < titles.size(); ++c)
        model.setHeaderData(c, Qt::Horizontal, QString(titles[c]).replace('~', '\n'));
}

}  // namespace

TfrmResubmitToCorrect::TfrmResubmitToCorrect(ResubmitController& reset, QWidget* parent)
    : QDialog(parent), reset_(reset) {
    setObjectName("frmResubmitToCorrect");
    setWindowTitle("Reset Payments to Re-submit to ROS");
    auto* layout = new QVBoxLayout(this);
    auto* grids = new QHBoxLayout;

    const struct {
        const char* field;
        const char* title;
        ClientFieldType type;
    } columns[] = {{"EMPNO", "No", ClientFieldType::Integer},
                   {"FNAME", "First name", ClientFieldType::String},
                   {"LNAME", "Last name", ClientFieldType::String},
                   {"LASTPROC", "Last~Processed", ClientFieldType::Integer}};
    // The fields must exist before createDataSet.
    for (const auto& c : columns) AddListField(employeeList_, c.field, c.title, c.type);
    employeeList_.createDataSet();
    // Sorted by last name, so a grid row need not be the employee's place in employees_;
    // showPayments maps it back through recordNumber.
    SortClientDataSetByField(employeeList_, "LNAME");
    employees_ = reset_.employees();
    // Empty names are stored as empty ClientValues rather than empty text.
    for (const ResubmitEmployee& e : employees_)
        employeeList_.appendRow({std::int64_t{e.empNo},
                                 e.firstName.empty() ? ClientValue() : ClientValue(e.firstName),
                                 e.lastName.empty() ? ClientValue() : ClientValue(e.lastName),
                                 std::int64_t{e.lastProcessed}});
    // The model is made once the rows are in.
    employeeModel_ = std::make_unique<ClientDataSetModel>(employeeList_);
    employeeGrid_ =
        NewGrid(nullptr, "dbgEmpl", nullptr,
                {.readOnly = true, .wholeRows = true, .oneRow = true, .fitColumns = true});
    ShowClientDataSet(*employeeGrid_, *employeeModel_);
    // The employees' list is as wide as its columns need to show whole,
    // "Last~Processed" too, and follows them when a title click makes
    // another title bold; the payments take the rest of the width.
    const auto fitEmployees = [this] {
        employeeGrid_->setFixedWidth(WholeGridWidth(*employeeGrid_));
    };
    fitEmployees();
    GuardedConnect(employeeModel_.get(), &QAbstractItemModel::headerDataChanged, this,
                   fitEmployees);
    grids->addWidget(employeeGrid_);

    paymentModel_ = new QStandardItemModel(this);
    paymentGrid_ = NewGrid(nullptr, "dbgPayments", paymentModel_,
                           {.readOnly = true, .wholeRows = true, .oneRow = true});
    grids->addWidget(paymentGrid_, 1);
    layout->addLayout(grids, 1);

    auto* footer = new QHBoxLayout;
    footer->addStretch();
    resetButton_ = new QPushButton("&Reset");
    resetButton_->setObjectName("btnResubmit");
    auto* close = new QPushButton("&Close");
    close->setObjectName("btnCancel");
    footer->addWidget(resetButton_);
    footer->addWidget(close);
    layout->addLayout(footer);

    GuardedConnect(resetButton_, &QPushButton::clicked, this,
                   &TfrmResubmitToCorrect::btnResubmitClick);
    GuardedConnect(close, &QPushButton::clicked, this, [this] { accept(); });
    GuardedConnect(employeeGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this] { showPayments(); });
    GuardedConnect(paymentGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this] { paymentChanged(); });

    // showPayments is also called directly so the payments grid gets its titles and Reset its
    // state even when there is no employee, as selectEmployee ignores row 0 of an empty list.
    selectEmployee(0);
    showPayments();
    // Wide enough for both lists whole, the first employee's payments as
    // they open.
    const QMargins margins = layout->contentsMargins();
    // At least 1250 wide; otherwise the margins, the employee grid's fixed width, the spacing and
    // the payments' whole width added up; 520 high.
    FitToScreen(*this, QSize(std::max(1250, margins.left() + employeeGrid_->minimumWidth() +
                                                grids->spacing() + WholeGridWidth(*paymentGrid_) +
                                                margins.right()),
                             520));
}

TfrmResubmitToCorrect::~TfrmResubmitToCorrect() = default;

void TfrmResubmitToCorrect::selectEmployee(int row) {
    // Rows outside the list are ignored, e.g. 0 when it is empty.
    if (row < 0 || row >= employeeList_.rowCount()) return;
    employeeGrid_->setCurrentIndex(employeeModel_->index(row, 0));
}

void TfrmResubmitToCorrect::selectPayment(int row) {
    if (row < 0 || row >= paymentModel_->rowCount()) return;
    paymentGrid_->setCurrentIndex(paymentModel_->index(row, 0));
}

void TfrmResubmitToCorrect::showPayments() {
    // Cleared first so an employee row that cannot be mapped leaves the payments empty.
    payments_.clear();
    if (const int row = employeeGrid_->currentIndex().row();
        row >= 0 && row < employeeList_.rowCount()) {
        // The grid row is mapped to the record number, the employee's place in employees_ as they
        // were appended.
        const int at = employeeList_.recordNumber(row);
        if (at >= 0 && at < static_cast<int>(employees_.size()))
            payments_ = reset_.payments(employees_[static_cast<std::size_t>(at)].empNo);
    }
    // clear drops the titles too, so they are set again each time.
    paymentModel_->clear();
    Titles(*paymentModel_,
           {"Date", "Week", "RunType", "Month", "Gross Pay", "USC~Paid", "Ins~Wks", "PRSI~Class",
            "PRSI~Class 2", "Submit~Status", "Line Item ID", "Gross for USC", "USC~Expt"});
    for (const ResubmitPayment& p : payments_) {
        QList<QStandardItem*> cells{Cell(QString::fromStdString(p.payDate.toDmy())),
                                    Cell(QString::number(p.weekNo), true),
                                    Cell(QString::fromStdString(p.runType)),
                                    Cell(QString::fromStdString(p.month)),
                                    Cell(p.grossPay),
                                    Cell(p.uscPaid),
                                    Cell(QString::number(p.insWeeks), true),
                                    Cell(QString::fromStdString(p.prsiClass)),
                                    Cell(QString::fromStdString(p.prsiClass2)),
                                    Cell(QString::fromStdString(SubmitStatusName(p.submitCfm))),
                                    Cell(QString::fromStdString(p.lineItemId)),
                                    Cell(p.glGross),
                                    Cell(p.uscExempt)};
        // Payments that cannot be reset are shown grey with black text.
        if (!MayResetPayment(p.submitCfm))
            for (QStandardItem* c : cells) {
                c->setBackground(QColor(Qt::lightGray));
                c->setForeground(QColor(Qt::black));
            }
        paymentModel_->appendRow(cells);
    }
    paymentGrid_->resizeColumnsToContents();
    // The last payment is current.
    selectPayment(paymentModel_->rowCount() - 1);
    // Called directly because making the row current may not signal, e.g. with an empty list,
    // which leaves Reset disabled.
    paymentChanged();
}

void TfrmResubmitToCorrect::paymentChanged() {
    const int row = paymentGrid_->currentIndex().row();
    // Enabled only for a current row inside payments_ whose submit status MayResetPayment accepts.
    resetButton_->setEnabled(row >= 0 && row < static_cast<int>(payments_.size()) &&
                             MayResetPayment(payments_[static_cast<std::size_t>(row)].submitCfm));
}

void TfrmResubmitToCorrect::btnResubmitClick() {
    const int row = paymentGrid_->currentIndex().row();
    if (row < 0 || row >= static_cast<int>(payments_.size())) return;
    // When the controller refuses or fails the reset, the list is left as it is.
    if (!reset_.reset(payments_[static_cast<std::size_t>(row)])) return;
    showPayments();
    // showPayments makes the last payment current; this brings back the row that was reset, if the
    // list still reaches it.
    selectPayment(row);
}

void ShowResubmitPayments(CompanySession& session, QWidget* parent) {
    // The controller lives on the stack for the whole of exec, as the form keeps only a reference
    // to it.
    ResubmitController reset(session.PayrollData(), CurrentPrompter());
    TfrmResubmitToCorrect form(reset, parent);
    form.exec();
}

}  // namespace tv
