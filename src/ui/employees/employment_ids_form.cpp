#include "ui/employees/employment_ids_form.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/kit/box_leaving.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/window_fit.h"

namespace tv {

namespace {

constexpr const char* kPrefixHint =
    "If you have an employee in more than one Payroll Company, Employment ID must be different in "
    "each to ensure tax credits are assigned correctly.\r\n\r\nRevenue will use Employer Regd "
    "Number + PPSN + Employment ID to identify an employees employment.\r\n\r\nHaving a unique "
    "Company ID Prefix will help to ensure unique employment IDs and Line Item IDs.";

QLineEdit* ReadOnly(const std::string& text, QWidget* parent) {
    auto* e = new QLineEdit(QString::fromStdString(text), parent);
    e->setReadOnly(true);
    return e;
}

}  // namespace

// ---- TedtOneEmpID ------------------------------------------------------------------

TedtOneEmpID::TedtOneEmpID(const EmploymentIdsController& controller, int row, Prompter& prompter,
                           QWidget* parent)
    : QDialog(parent), controller_(controller), row_(row), prompter_(prompter) {
    setObjectName("TedtOneEmpID");
    setWindowTitle("Employment ID");
    const EmploymentIdRow& r = controller.rows().at(static_cast<std::size_t>(row));
    auto* form = new QFormLayout(this);
    form->addRow("Number", ReadOnly(std::to_string(r.empNo), this));
    form->addRow("Name", ReadOnly(r.firstName + " " + r.lastName, this));
    form->addRow("PPSN", ReadOnly(r.ppsn, this));
    form->addRow("Employment ID", ReadOnly(r.origId, this));
    edtChangeTo = new QLineEdit(this);
    edtChangeTo->setObjectName("edtChangeTo");
    edtChangeTo->setMaxLength(kEmploymentIdWidth);
    form->addRow("Change To", edtChangeTo);
    auto* buttons = new QHBoxLayout;
    btnSave = new QPushButton("Save", this);
    btnSave->setObjectName("btnSave");
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    form->addRow(buttons);
    setMinimumWidth(380);
    ConnectBoxLeft(edtChangeTo, this,
                   [this] { return !edtChangeTo->isModified() || checkChangeTo(); });
    GuardedConnect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    GuardedConnect(btnCancel, &QPushButton::clicked, this, [this] {
        cNewID.clear();
        saved_ = true;  // cancelled on purpose: no question
        QDialog::reject();
    });
}

bool TedtOneEmpID::checkChangeTo() {
    const std::string typed = edtChangeTo->text().trimmed().toUpper().toStdString();
    edtChangeTo->setText(QString::fromStdString(typed));
    edtChangeTo->setModified(false);
    if (typed.empty()) return true;
    if (const auto problem = controller_.checkTyped(row_, typed)) {
        prompter_.message(problem->text, problem->caption, problem->icon, {PromptButton::Ok});
        if (problem->caption == "Invalid Employment ID") edtChangeTo->clear();
        return false;
    }
    return true;
}

void TedtOneEmpID::btnSaveClick() {
    if (!checkChangeTo()) {
        edtChangeTo->setFocus();
        return;
    }
    const std::string typed = edtChangeTo->text().toStdString();
    const EmploymentIdRow& r = controller_.rows().at(static_cast<std::size_t>(row_));
    cNewID = typed != r.origId ? typed : std::string();
    saved_ = true;
    accept();
}

void TedtOneEmpID::reject() {
    if (!saved_ && !edtChangeTo->text().trimmed().isEmpty() &&
        !prompter_.yesNo("Close without changing Employment ID?", "Employment ID Update", true))
        return;
    cNewID.clear();
    QDialog::reject();
}

// ---- TGenEmpID -----------------------------------------------------------------------

TGenEmpID::TGenEmpID(xbase::Database& db, const std::filesystem::path& companyFolder,
                     Prompter& prompter, QWidget* parent)
    : QDialog(parent),
      prompter_(prompter),
      controller_(std::make_unique<EmploymentIdsController>(db, companyFolder, prompter)) {
    setObjectName("TGenEmpID");
    setWindowTitle("Assign Employment IDs - PAYE Moderisation");
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Company ID Prefix", this));
    edtPrefix = new QLineEdit(this);
    edtPrefix->setObjectName("edtPrefix");
    edtPrefix->setMaxLength(6);
    top->addWidget(edtPrefix);
    auto* hint = new QToolButton(this);
    hint->setText("?");
    hint->setToolTip(kPrefixHint);
    hint->setToolTipDuration(10000);
    top->addWidget(hint);
    top->addStretch();
    root->addLayout(top);

    grdEmpIDs = new QTableWidget(0, 8, this);
    grdEmpIDs->setObjectName("grdEmpIDs");
    grdEmpIDs->setHorizontalHeaderLabels({"Emp\nNo", "First Name", "Last Name", "PPSN",
                                          "New\nEmployment ID", "Current\nEmployment ID", "Updated",
                                          "Locked"});
    grdEmpIDs->verticalHeader()->hide();
    grdEmpIDs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdEmpIDs->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdEmpIDs->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    root->addWidget(grdEmpIDs, 1);

    auto* counts = new QHBoxLayout;
    lblNoPpsn = new QLabel(this);
    lblNoPpsn->setObjectName("lblNoPpsn");
    lblGenerated = new QLabel(this);
    lblGenerated->setObjectName("lblGenerated");
    lblChanged = new QLabel(this);
    lblChanged->setObjectName("lblChanged");
    counts->addWidget(lblNoPpsn);
    counts->addWidget(lblGenerated);
    counts->addWidget(lblChanged);
    counts->addStretch();
    root->addLayout(counts);

    auto* buttons = new QHBoxLayout;
    btnGenerate = new QPushButton("Generate IDs", this);
    btnGenerate->setObjectName("btnGenerate");
    btnUpdate = new QPushButton("Update Employees ", this);
    btnUpdate->setObjectName("btnUpdate");
    btnClearLocks = new QPushButton("Clear ID Locks", this);
    btnClearLocks->setObjectName("btnClearLocks");
    btnClose = new QPushButton("Close", this);
    btnClose->setObjectName("btnClose");
    buttons->addWidget(btnGenerate);
    buttons->addWidget(btnUpdate);
    buttons->addWidget(btnClearLocks);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    root->addLayout(buttons);

    controller_->load();
    edtPrefix->setText(QString::fromStdString(controller_->prefix()));
    btnClearLocks->setVisible(controller_->clearLocksOffered());
    fillGrid();

    ConnectBoxLeft(edtPrefix, this, [this] { return prefixLeft(); });
    GuardedConnect(grdEmpIDs, &QTableWidget::cellDoubleClicked, this,
                   [this](int row, int) { editRow(row); });
    GuardedConnect(btnGenerate, &QPushButton::clicked, this, [this] { btnGenerateClick(); });
    GuardedConnect(btnUpdate, &QPushButton::clicked, this, [this] { btnUpdateClick(); });
    GuardedConnect(btnClearLocks, &QPushButton::clicked, this, [this] { btnClearLocksClick(); });
    GuardedConnect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    FitToScreen(*this, QSize(900, 560));
}

void TGenEmpID::fillGrid() {
    const auto& rows = controller_->rows();
    grdEmpIDs->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const EmploymentIdRow& row = rows[r];
        const QStringList cells{QString::number(row.empNo),
                                QString::fromStdString(row.firstName),
                                QString::fromStdString(row.lastName),
                                QString::fromStdString(row.ppsn),
                                QString::fromStdString(row.empId),
                                QString::fromStdString(row.origId),
                                "",
                                row.locked ? "Yes" : "No"};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 6) item->setCheckState(row.updated ? Qt::Checked : Qt::Unchecked);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grdEmpIDs->setItem(r, c, item);
        }
    }
    lblNoPpsn->setText(QString("No PPSN: %1").arg(controller_->noPpsnCount()));
    lblGenerated->setText(QString("IDs Generated: %1").arg(controller_->generatedCount()));
    lblChanged->setText(QString("Employment IDs Changed: %1").arg(controller_->changedCount()));
    btnGenerate->setEnabled(controller_->generateEnabled());
    btnUpdate->setEnabled(controller_->updateEnabled() || controller_->changedCount() > 0);
}

bool TGenEmpID::prefixLeft() {
    if (!edtPrefix->isModified()) return true;
    std::string cleaned;
    const bool ok = controller_->setPrefix(edtPrefix->text().toStdString(), cleaned);
    edtPrefix->setText(QString::fromStdString(cleaned));
    edtPrefix->setModified(false);
    return ok;
}

void TGenEmpID::btnGenerateClick() {
    if (!prefixLeft()) edtPrefix->setFocus();
    controller_->generate();
    fillGrid();
}

void TGenEmpID::btnUpdateClick() {
    controller_->update();
    fillGrid();
}

void TGenEmpID::btnClearLocksClick() {
    controller_->clearLocks();
    fillGrid();
}

void TGenEmpID::editRow(int row) {
    if (row < 0 || !controller_->canEdit(row)) return;
    TedtOneEmpID dialog(*controller_, row, prompter_, this);
    dialog.exec();
    controller_->applyEdit(row, dialog.newId());
    fillGrid();
}

void TGenEmpID::done(int result) {
    if (!controller_->canClose()) return;
    QDialog::done(result);
}

void ShowEmploymentIDs(xbase::Database& db, const std::filesystem::path& companyFolder,
                       QWidget* parent) {
    TGenEmpID form(db, companyFolder, CurrentPrompter(), parent);
    form.exec();
}

}  // namespace tv
