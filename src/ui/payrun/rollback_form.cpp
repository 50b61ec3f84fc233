/*
 * Builds the Rollback dialog and the confirmation for payments already submitted, and leaves every
 * decision to a RollbackController. Two read-only models show the controller's employees and the
 * payments of its current employee. Every menu choice, selection and rollback goes to the
 * controller and ends in refresh, which resets both models and puts each grid's current row back
 * on the controller's. The controller asks for confirmation through ConfirmRollbackAction, which
 * answers "R", "D" or "X".
 */
#include "ui/payrun/rollback_form.h"

#include <QAction>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/prompts.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"

namespace tv {

namespace {

const char* const kExplanation =
    "This rollback includes payments already submitted to Revenue.\r\nThey must be deleted from "
    "ROS via a Payroll Submission.\r\n\r\nThere are two options - Replace or Delete the "
    "previously submitted item.\r\n\r\nReplace\r\n * Replaces the previous item when a payment "
    "for the same week is submitted.\r\n * Recommended if you are going to re-do and submit the "
    "payments being rolled back.\r\n * Deletion from ROS will occur when the new payment for "
    "that week is submitted\r\n\r\nDelete\r\n * Delete the previous item when the next Payroll "
    "Submission is made.\r\n * Recommended if the payment should not have been made or there "
    "will be a delay in re-doing the payment.\r\n * Deletion from ROS will occur on the next "
    "Payroll Submission.\r\n\r\nBoth options will result in the rolled backed payments being "
    "deleted from ROS.";

// Grid titles: "~" breaks a title over two lines.
QString Title(const char* text) {
    return QString(text).replace('~', '\n');
}

}  // namespace

// ---------------------------------------------------------------- models

class RollbackEmployeesModel : public QAbstractTableModel {
public:
    RollbackEmployeesModel(const RollbackController& c, QObject* parent)
        : QAbstractTableModel(parent), c_(c) {}
    // One row per employee the controller lists; the Current and Ceased menu choices decide which
    // employees those are.
    int rowCount(const QModelIndex& p = {}) const override {
        return p.isValid() ? 0 : static_cast<int>(c_.employees().size());
    }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid() || role != Qt::DisplayRole) return {};
        const RollbackEmployeeRow& e = c_.employees()[std::size_t(i.row())];
        switch (i.column()) {
            case 0:
                return e.empNo;
            case 1:
                return Q(e.firstName);
            case 2:
                return Q(e.lastName);
            // Column 3 and anything beyond it show the last processed value.
            default:
                return e.lastProcessed;
        }
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        static const char* const kTitles[] = {"No", "First name", "Last name", "Last~Processed"};
        if (o != Qt::Horizontal || role != Qt::DisplayRole || s < 0 || s > 3) return {};
        return Title(kTitles[s]);
    }
    void refresh() {
        beginResetModel();
        endResetModel();
    }

private:
    const RollbackController& c_;
};

class RollbackPaymentsModel : public QAbstractTableModel {
public:
    RollbackPaymentsModel(const RollbackController& c, QObject* parent)
        : QAbstractTableModel(parent), c_(c) {}
    int rowCount(const QModelIndex& p = {}) const override {
        return p.isValid() ? 0 : static_cast<int>(c_.payments().size());
    }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 11; }
    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid()) return {};
        if (role == Qt::FontRole) {
            // Bold marks each payment the controller would roll back with the current choice; the
            // list is fetched again for every cell drawn.
            const std::vector<int> going = c_.rolledBackRows();
            if (std::find(going.begin(), going.end(), i.row()) == going.end()) return {};
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        // Only the gross pay column is right-aligned.
        if (role == Qt::TextAlignmentRole && i.column() == 4)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole) return {};
        const RollbackPaymentRow& p = c_.payments()[std::size_t(i.row())];
        switch (i.column()) {
            case 0:
                return Q(p.payDate.toDmy());
            case 1:
                return p.week;
            case 2:
                return Q(p.payFreq);
            case 3:
                return Q(p.month);
            case 4:
                return MoneyText(p.grossPay);
            case 5:
                return p.insWeeks;
            case 6:
                return Q(p.prsiClass);
            case 7:
                return Q(p.submitCfm);
            case 8:
                return Q(p.lineItemId);
            case 9:
                return Q(p.payNdx);
            // Column 10 shows the RPN.
            default:
                return Q(p.rpnNum);
        }
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        static const char* const kTitles[] = {
            "Date",       "Week",          "Pay~Freq.",    "Month",  "Gross Pay", "Ins~Wks",
            "PRSI~Class", "Submit~Status", "Line Item ID", "PayNdx", "RPN",       ""};
        if (o != Qt::Horizontal || role != Qt::DisplayRole || s < 0 || s > 10) return {};
        return Title(kTitles[s]);
    }
    void refresh() {
        beginResetModel();
        endResetModel();
    }

private:
    const RollbackController& c_;
};

// ---------------------------------------------------------------- confirmation

TConfirmRollback::TConfirmRollback(int submittedPayslips, QWidget* parent) : QDialog(parent) {
    setObjectName("ConfirmRollback");
    setWindowTitle("Payrolls Already Submitted to ROS");
    // The text's "\r\n" line breaks become single newlines for the edit box.
    memExplain = new QPlainTextEdit(QString(kExplanation).replace("\r\n", "\n"));
    memExplain->setObjectName("memExplain");
    memExplain->setReadOnly(true);
    auto* countLabel = new QLabel("Payroll Submission Items included in Rollback");
    edtNumItems = new QLineEdit(QString::number(submittedPayslips));
    edtNumItems->setObjectName("edtNumItems");
    edtNumItems->setReadOnly(true);
    edtNumItems->setMaximumWidth(80);
    countLabel->setBuddy(edtNumItems);
    auto* group = new QGroupBox(" ROS Action ");
    group->setObjectName("rgROSAction");
    rbReplace = new QRadioButton("Replace");
    rbReplace->setObjectName("rbReplace");
    rbDelete = new QRadioButton("Delete");
    rbDelete->setObjectName("rbDelete");
    // Delete is preselected, and it also gets the focus below.
    rbDelete->setChecked(true);
    auto* choices = new QHBoxLayout(group);
    choices->addWidget(rbReplace);
    choices->addWidget(rbDelete);
    btnContinue = new QPushButton("Continue");
    btnContinue->setObjectName("btnContinue");
    btnCancel = new QPushButton("Cancel");
    btnCancel->setObjectName("btnCancel");
    btnContinue->setAutoDefault(false);
    // Cancel is the default button, so Enter leaves without rolling back. Continue never becomes
    // the default by taking focus.
    btnCancel->setDefault(true);

    auto* count = new QHBoxLayout;
    count->addWidget(countLabel);
    count->addWidget(edtNumItems);
    count->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(group);
    buttons->addStretch();
    buttons->addWidget(btnContinue);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memExplain);
    layout->addLayout(count);
    layout->addLayout(buttons);
    // Sized to fit the screen, asking for 640 by 470.
    FitToScreen(*this, QSize(640, 470));
    rbDelete->setFocus();
    GuardedConnect(btnContinue, &QPushButton::clicked, this, &QDialog::accept);
    GuardedConnect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::string TConfirmRollback::action() const {
    // "R" when Replace is ticked, otherwise "D".
    return rbReplace->isChecked() ? "R" : "D";
}

std::string ConfirmRollbackAction(int submittedPayslips, QWidget* parent) {
    TConfirmRollback dialog(submittedPayslips, parent);
    // "X" when the dialog is cancelled or closed, otherwise the ROS action chosen.
    return RunModal(dialog) == QDialog::Accepted ? dialog.action() : "X";
}

// ---------------------------------------------------------------- the dialog

TfrmRollback::TfrmRollback(xbase::Database& db, QWidget* parent)
    : QDialog(parent),
      controller_(db, CurrentPrompter(), [this](int n) { return ConfirmRollbackAction(n, this); }) {
    // The controller was given a callback that opens the confirmation over this dialog with the
    // count of submitted payslips it passes, and takes back "R", "D" or "X".
    setObjectName("frmRollback");
    setWindowTitle("Rollback");
    menu = new QMenuBar(this);
    QMenu* select = menu->addMenu("Select");
    Current2 = select->addAction("Current");
    Current2->setObjectName("Current2");
    Current1 = select->addAction("Ceased");
    Current1->setObjectName("Current1");

    employees_ = new RollbackEmployeesModel(controller_, this);
    payments_ = new RollbackPaymentsModel(controller_, this);
    const GridStyle style{.readOnly = true, .wholeRows = true, .oneRow = true, .rowHeight = 22};
    grdEmployees = NewGrid(nullptr, "grdEmployees", employees_, style);
    grdPayments = NewGrid(nullptr, "grdPayments", payments_, style);
    // Gives both headers room for the titles that Title splits over two lines.
    for (QTableView* grid : {grdEmployees, grdPayments})
        grid->horizontalHeader()->setMinimumHeight(40);
    // The employee list is as wide as its columns whole ask, the longest
    // name too; the payments take the rest, each column as wide as its
    // title and amounts.
    KeepGridWhole(*grdEmployees);
    grdPayments->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    btnRollback = new QPushButton("&Rollback");
    btnRollback->setObjectName("btnRollback");
    // Enter rolls back; Close never takes the default by taking focus.
    btnRollback->setDefault(true);
    btnClose = new QPushButton("&Close");
    btnClose->setObjectName("btnClose");
    btnClose->setAutoDefault(false);

    auto* grids = new QHBoxLayout;
    grids->addWidget(grdEmployees);
    // The payments grid takes the width the employee list leaves.
    grids->addWidget(grdPayments, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRollback);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(grids);
    layout->addLayout(buttons);
    FitToScreen(*this, QSize(1260, 520));

    // "Current" shows employees who have not ceased, and "Ceased" shows the ceased ones; both
    // reload the lists through refresh.
    GuardedConnect(Current2, &QAction::triggered, this, [this] {
        controller_.setShowCeased(false);
        refresh();
    });
    GuardedConnect(Current1, &QAction::triggered, this, [this] {
        controller_.setShowCeased(true);
        refresh();
    });
    GuardedConnect(grdEmployees->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex& now, const QModelIndex&) {
                       // A row the controller already has is ignored. refresh moves the grids with
                       // their signals blocked, so only the user's moves reach this handler.
                       if (now.row() == controller_.currentEmployee()) return;
                       controller_.selectEmployee(now.row());
                       refresh();
                   });
    GuardedConnect(grdPayments->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex& now, const QModelIndex&) {
                       if (now.row() == controller_.currentPayment()) return;
                       // A new payment can change which rows are bold, so the payments are reset
                       // before the full refresh.
                       controller_.selectPayment(now.row());
                       payments_->refresh();
                       refresh();
                   });
    GuardedConnect(btnRollback, &QPushButton::clicked, this, [this] { btnRollbackClick(); });
    GuardedConnect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // The first fill comes before WidenForGrid, so the payment columns have contents to size by.
    refresh();
    WidenForGrid(*this, *grdPayments);
}

TfrmRollback::~TfrmRollback() {
    // Takes both models off their grids before the form's children are torn down.
    grdEmployees->setModel(nullptr);
    grdPayments->setModel(nullptr);
}

void TfrmRollback::refresh() {
    // Both selection models are silenced while the models reset and the current rows are put back,
    // so these moves do not reach the handlers above and select again in the controller.
    const QSignalBlocker blockEmployees(grdEmployees->selectionModel());
    const QSignalBlocker blockPayments(grdPayments->selectionModel());
    employees_->refresh();
    payments_->refresh();
    // A -1 from the controller leaves that grid with no current row set.
    if (controller_.currentEmployee() >= 0)
        grdEmployees->setCurrentIndex(employees_->index(controller_.currentEmployee(), 0));
    if (controller_.currentPayment() >= 0)
        grdPayments->setCurrentIndex(payments_->index(controller_.currentPayment(), 0));
    // Rollback is enabled only when the controller allows it for the current selection.
    btnRollback->setEnabled(controller_.canRollback());
}

void TfrmRollback::btnRollbackClick() {
    try {
        // An error is reported and the lists are still refreshed, so they show whatever the
        // controller holds afterwards.
        controller_.rollback();
    } catch (const std::exception& e) {
        CurrentPrompter().error(e.what(), "Rollback");
    }
    refresh();
}

bool ShowRollback(xbase::Database& db, QWidget* parent) {
    TfrmRollback form(db, parent);
    RunModal(form);
    // Returns the form's rolledBack() after the dialog closes, whichever button closed it.
    return form.rolledBack();
}

}  // namespace tv
