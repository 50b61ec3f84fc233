/*
 * Two dialogs over an EmploymentIdsController, which holds the rows and makes the decisions.
 * TGenEmpID owns the controller and mirrors its rows in cdsEmpIDTable, shown in the grid through a
 * ClientDataSetModel. Each button runs one controller step and then fillGrid, which brings the
 * list, the count labels and the button states up to date. A double-click maps the grid row to a
 * controller row and opens TedtOneEmpID on it. That dialog checks the typed ID through the
 * controller's checkTyped and hands back newId(), which is empty when nothing changes; the form
 * then passes it to applyEdit. Closing goes through done(), which the controller can refuse.
 */
#include "ui/employees/employment_ids_form.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/kit/box_leaving.h"
#include "ui/kit/client_dataset_model.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/modal_runner.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"

namespace tv {

namespace {

constexpr const char* kPrefixHint =
    "If you have an employee in more than one Payroll Company, Employment ID must be different in "
    "each to ensure tax credits are assigned correctly.\r\n\r\nRevenue will use Employer Regd "
    "Number + PPSN + Employment ID to identify an employees employment.\r\n\r\nHaving a unique "
    "Company ID Prefix will help to ensure unique employment IDs and Line Item IDs.";

// These field names are looked up by name to hide the NoEdit column and to sort by employee
// number.
constexpr std::string_view kEmpNoField = "EmpNo";
constexpr std::string_view kNoEditField = "NoEdit";

// The list's fields in grid order; NoEdit is never shown.
void DefineEmploymentIdList(ClientDataSet& list) {
    // The fields are redefined from scratch each time, and createDataSet comes only after all of
    // them are added.
    list.clearFields();
    list.addField({std::string(kEmpNoField), ClientFieldType::Integer, 0, 0, "Emp~No"});
    list.addField({"FirstName", ClientFieldType::String, 25, 0, "First Name"});
    list.addField({"LastName", ClientFieldType::String, 25, 0, "Last Name"});
    list.addField({"PPSN", ClientFieldType::String, 9, 0, "PPSN"});
    list.addField({"EmpID", ClientFieldType::String, kEmploymentIdWidth, 0, "New~Employment ID"});
    list.addField(
        {"OrigID", ClientFieldType::String, kEmploymentIdWidth, 0, "Current~Employment ID"});
    list.addField({"Updated", ClientFieldType::Boolean, 0, 0, "Updated"});
    list.addField({"Locked", ClientFieldType::String, 3, 0, "Locked"});
    list.addField({std::string(kNoEditField), ClientFieldType::Boolean, 0, 0, {}});
    list.createDataSet();
}

// The values must follow the field order in DefineEmploymentIdList, because fillGrid compares them
// with the list by index. Locked is stored as the text "Yes" or "No" to suit its three-character
// String field.
std::vector<ClientValue> ListValues(const EmploymentIdRow& r) {
    return {std::int64_t{r.empNo},
            r.firstName,
            r.lastName,
            r.ppsn,
            r.empId,
            r.origId,
            r.updated,
            std::string(r.locked ? "Yes" : "No"),
            r.noEdit};
}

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
    // at() throws on a bad index; TGenEmpID only opens the dialog for a row that controllerRow and
    // canEdit accepted.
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
    // Leaving the box checks it only when its text was edited since the last check. checkChangeTo
    // clears the modified flag, so the same text is not checked twice.
    ConnectBoxLeft(edtChangeTo, this,
                   [this] { return !edtChangeTo->isModified() || checkChangeTo(); });
    GuardedConnect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    GuardedConnect(btnCancel, &QPushButton::clicked, this, [this] {
        // Clearing cNewID makes newId() report no change after Cancel.
        cNewID.clear();
        saved_ = true;  // cancelled on purpose: no question
        QDialog::reject();
    });
}

bool TedtOneEmpID::checkChangeTo() {
    // The text is trimmed and upper-cased, then written back so the box shows exactly what was
    // checked: " ab12 " becomes "AB12".
    const std::string typed = edtChangeTo->text().trimmed().toUpper().toStdString();
    edtChangeTo->setText(QString::fromStdString(typed));
    edtChangeTo->setModified(false);
    // A blank box means "no change" and is always accepted.
    if (typed.empty()) return true;
    if (const auto problem = controller_.checkTyped(row_, typed)) {
        prompter_.message(problem->text, problem->caption, problem->icon, {PromptButton::Ok});
        // Only this problem empties the box; after any other problem the text stays so it can be
        // corrected.
        if (problem->caption == "Invalid Employment ID") edtChangeTo->clear();
        return false;
    }
    return true;
}

void TedtOneEmpID::btnSaveClick() {
    // Save runs the check even when the box was not edited since the last check.
    if (!checkChangeTo()) {
        edtChangeTo->setFocus();
        return;
    }
    const std::string typed = edtChangeTo->text().toStdString();
    const EmploymentIdRow& r = controller_.rows().at(static_cast<std::size_t>(row_));
    // Typing the current ID counts as no change: with origId "X1" and "X1" typed, cNewID is empty.
    cNewID = typed != r.origId ? typed : std::string();
    saved_ = true;
    accept();
}

void TedtOneEmpID::reject() {
    // Closing by Escape or the title bar asks only when nothing was saved and the box holds text;
    // answering no keeps the dialog open.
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
    // Qt takes this duration in milliseconds, so the hint stays for ten seconds.
    hint->setToolTipDuration(10000);
    top->addWidget(hint);
    top->addStretch();
    root->addLayout(top);

    // The list must have its fields before the model is built over it.
    DefineEmploymentIdList(cdsEmpIDTable);
    model_ = new ClientDataSetModel(cdsEmpIDTable, this);
    grdEmpIDs = new QTableView(this);
    ShowClientDataSet(*grdEmpIDs, *model_);
    SetUpGrid(*grdEmpIDs, "grdEmpIDs",
              {.readOnly = true, .wholeRows = true, .fitColumns = true, .plainTitles = true});
    grdEmpIDs->setColumnHidden(cdsEmpIDTable.fieldIndex(kNoEditField), true);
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

    // The controller is loaded first, because the prefix, the Clear ID Locks offer and fillGrid
    // all read its state.
    controller_->load();
    edtPrefix->setText(QString::fromStdString(controller_->prefix()));
    btnClearLocks->setVisible(controller_->clearLocksOffered());
    fillGrid();
    // Sorting after the fill makes the form open ordered by employee number.
    SortClientDataSetByField(cdsEmpIDTable, kEmpNoField);

    ConnectBoxLeft(edtPrefix, this, [this] { return prefixLeft(); });
    GuardedConnect(grdEmpIDs, &QTableView::doubleClicked, this,
                   [this](const QModelIndex& index) { editRow(index.row()); });
    GuardedConnect(btnGenerate, &QPushButton::clicked, this, [this] { btnGenerateClick(); });
    GuardedConnect(btnUpdate, &QPushButton::clicked, this, [this] { btnUpdateClick(); });
    GuardedConnect(btnClearLocks, &QPushButton::clicked, this, [this] { btnClearLocksClick(); });
    // Close goes through accept() and so through done(), where the controller may keep the form
    // open.
    GuardedConnect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    FitToScreen(*this, QSize(900, 560));
}

// The view is detached first so it holds no pointer to the deleted model.
TGenEmpID::~TGenEmpID() {
    // The grid's model watches the list, which goes before the children do.
    grdEmpIDs->setModel(nullptr);
    delete model_;
}

// The list holds the controller's rows as records in the controller's
// order, so a record number is a controller row wherever the list's order
// puts it.
void TGenEmpID::fillGrid() {
    const auto& rows = controller_->rows();
    // A different row count rebuilds the list in controller order. Otherwise values are updated in
    // place, which keeps the user's ordering and current row.
    if (cdsEmpIDTable.rowCount() != static_cast<int>(rows.size())) {
        cdsEmpIDTable.emptyDataSet();
        for (const EmploymentIdRow& row : rows) cdsEmpIDTable.appendRow(ListValues(row));
    } else {
        for (int record = 0; record < static_cast<int>(rows.size()); ++record) {
            const std::vector<ClientValue> values = ListValues(rows[std::size_t(record)]);
            for (int f = 0; f < static_cast<int>(values.size()); ++f) {
                // A changed value of the ordering field moves its row.
                const int at = cdsEmpIDTable.rowOfRecord(record);
                // Only changed values are written, so unchanged rows neither move nor signal the
                // view.
                if (cdsEmpIDTable.value(at, f) != values[std::size_t(f)])
                    cdsEmpIDTable.setValue(at, cdsEmpIDTable.fields()[std::size_t(f)].name,
                                           values[std::size_t(f)]);
            }
        }
    }
    lblNoPpsn->setText(QString("No PPSN: %1").arg(controller_->noPpsnCount()));
    lblGenerated->setText(QString("IDs Generated: %1").arg(controller_->generatedCount()));
    lblChanged->setText(QString("Employment IDs Changed: %1").arg(controller_->changedCount()));
    btnGenerate->setEnabled(controller_->generateEnabled());
    // Update is also enabled whenever any ID was changed by hand.
    btnUpdate->setEnabled(controller_->updateEnabled() || controller_->changedCount() > 0);
}

bool TGenEmpID::prefixLeft() {
    // An unedited prefix is not checked again.
    if (!edtPrefix->isModified()) return true;
    std::string cleaned;
    // The controller returns the cleaned prefix through `cleaned`; the box shows it whether or not
    // it was refused.
    const bool ok = controller_->setPrefix(edtPrefix->text().toStdString(), cleaned);
    edtPrefix->setText(QString::fromStdString(cleaned));
    edtPrefix->setModified(false);
    return ok;
}

void TGenEmpID::btnGenerateClick() {
    // A prefix typed but not yet left is put to the controller before generating; a refused one
    // puts the focus back in the box.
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

int TGenEmpID::controllerRow(int gridRow) const {
    // Out-of-range rows give -1. recordNumber maps a place in the current order to the record
    // number, which is the controller row because the list was filled in controller order.
    if (gridRow < 0 || gridRow >= cdsEmpIDTable.rowCount()) return -1;
    return cdsEmpIDTable.recordNumber(gridRow);
}

void TGenEmpID::editRow(int gridRow) {
    const int row = controllerRow(gridRow);
    // Rows the controller does not allow to be edited open no dialog.
    if (row < 0 || !controller_->canEdit(row)) return;
    TedtOneEmpID dialog(*controller_, row, prompter_, this);
    RunModal(dialog);
    // applyEdit runs after every dialog, including one that returned an empty ID for Cancel or no
    // change, and the grid is refreshed afterwards.
    controller_->applyEdit(row, dialog.newId());
    fillGrid();
}

void TGenEmpID::done(int result) {
    // Returning without QDialog::done keeps the form open, whether Close or Escape was used.
    if (!controller_->canClose()) return;
    QDialog::done(result);
}

void ShowEmploymentIDs(xbase::Database& db, const std::filesystem::path& companyFolder,
                       QWidget* parent) {
    // The form runs modally and is destroyed when exec returns, together with its controller.
    TGenEmpID form(db, companyFolder, CurrentPrompter(), parent);
    form.exec();
}

}  // namespace tv
