#include "ui/revenue/create_emp_rpn_form.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "data/catalogue.h"
#include "data/table_names.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "ui/kit/checked_cell.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"
#include "ui/revenue/rpn_commands.h"

namespace tv {

namespace {

QLineEdit* ReadOnly(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}

constexpr GridStyle kListGrid{.readOnly = true, .stretchLast = true};
constexpr GridStyle kEditGrid{.stretchLast = true};

// The pay intervals an employee can be given, as listed and as stored.
constexpr std::pair<const char*, const char*> kIntervals[] = {
    {"Weekly", "W"}, {"Fortnightly", "F"}, {"Monthly", "M"}};
constexpr int kIntervalColumn = 5;

QString IntervalName(const std::string& code) {
    for (const auto& [name, c] : kIntervals)
        if (code == c) return name;
    return Q(code);
}

// The "Pay Interval" cell is chosen from the three intervals, never typed.
class IntervalDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->setObjectName("cboPayInterval");
        for (const auto& [name, code] : kIntervals) box->addItem(name, QString(code));
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        box->setCurrentIndex(std::max(0, box->findData(index.data(Qt::UserRole))));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        model->setData(index, box->currentData(), Qt::UserRole);
        model->setData(index, box->currentText(), Qt::DisplayRole);
    }
};

}  // namespace

TCreateEmpRPNForm::TCreateEmpRPNForm(
    CompanySession& session, RpnExchange exchange, bool showOptions,
    std::function<std::optional<std::filesystem::path>()> chooseFile, QWidget* parent)
    : QDialog(parent),
      controller_(session, std::move(exchange), CurrentPrompter()),
      chooseFile_(std::move(chooseFile)) {
    setObjectName("TCreateEmpRPNForm");
    setWindowTitle("Create Employees from RPN");
    resize(760, 520);
    auto* root = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    mnuOpenFile = menu->addMenu("File")->addAction("Open RPN File");
    mnuOpenFile->setObjectName("mnuOpenFile");
    root->setMenuBar(menu);

    auto* top = new QHBoxLayout;
    buildEmployerBox(top);
    buildRequestOptions(top, session, showOptions);
    root->addLayout(top);

    buildPages(root);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnImport = new QPushButton("Create  Employees", this);
    btnImport->setObjectName("btnImport");
    btnImport->setEnabled(false);
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    buttons->addWidget(btnImport);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    stbStatus = new QStatusBar(this);
    stbStatus->setObjectName("stbStatus");
    stbStatus->setSizeGripEnabled(false);
    root->addWidget(stbStatus);
    // Each employee is named in the status bar as it is created.
    controller_.setProgress([this](const std::string& text) {
        if (text.empty())
            stbStatus->clearMessage();
        else
            stbStatus->showMessage(Q(text));
        stbStatus->repaint();
    });

    connectActions(session);
}

void TCreateEmpRPNForm::buildEmployerBox(QHBoxLayout* top) {
    auto* employer = new QGroupBox("Employer", this);
    auto* ef = new QFormLayout(employer);
    ef->addRow("Name", edtName = ReadOnly(employer, "edtName"));
    ef->addRow("Registration Number", edtRegNo = ReadOnly(employer, "edtRegNo"));
    ef->addRow("Agent TAIN", edtAgentTain = ReadOnly(employer, "edtAgentTain"));
    ef->addRow("Tax year", edtTaxYear = ReadOnly(employer, "edtTaxYear"));
    ef->addRow("Date", edtDate = ReadOnly(employer, "edtDate"));
    ef->addRow("RPNs", edtRPNs = ReadOnly(employer, "edtRPNs"));
    top->addWidget(employer, 1);
}

void TCreateEmpRPNForm::buildRequestOptions(QHBoxLayout* top, CompanySession& session,
                                            bool showOptions) {
    auto* right = new QVBoxLayout;
    btnSubmit = new QPushButton("Request RPNs", this);
    btnSubmit->setObjectName("btnSubmit");
    btnSubmit->setDefault(true);
    btnSubmit->setToolTip("Request RPNs Issued since last request");
    right->addWidget(btnSubmit);
    auto* period = new QGroupBox("Pay Period", this);
    auto* pl = new QVBoxLayout(period);
    rbWeek = new QRadioButton("Week", period);
    rbFortnight = new QRadioButton("Fortnight", period);
    rbMonth = new QRadioButton("Month", period);
    rbWeek->setChecked(true);
    for (QRadioButton* b : {rbWeek, rbFortnight, rbMonth}) pl->addWidget(b);
    right->addWidget(period);
    auto* ids = new QGroupBox("Employment ID", this);
    auto* il = new QFormLayout(ids);
    edtDefaultID = new QLineEdit(ids);
    edtDefaultID->setObjectName("edtDefaultID");
    for (const CatalogueField& f : FindCatalogueTable(tbl::Employee)->fields)
        if (SameNameIgnoringCase(f.name, fld::EMPL_ID)) edtDefaultID->setMaxLength(f.length);
    il->addRow("Default", edtDefaultID);
    cbAssignDefault = new QCheckBox("Assign default if not on RPN?", ids);
    cbAssignDefault->setObjectName("cbAssignDefault");
    cbAssignDefault->setChecked(true);
    il->addRow(cbAssignDefault);
    right->addWidget(ids);
    cbSave_json = new QCheckBox("Save json files", this);
    cbSave_json->setObjectName("cbSave_json");
    cbSave_json->setVisible(showOptions);
    cbSave_json->setChecked(controller_.saveJson());
    right->addWidget(cbSave_json);
    cbDebugProxy = new QCheckBox("Debug Proxy", this);
    cbDebugProxy->setObjectName("cbDebugProxy");
    cbDebugProxy->setVisible(showOptions);
    cbDebugProxy->setChecked(session.Switches().DeveloperMode());
    controller_.setDebugProxy(cbDebugProxy->isChecked());
    right->addWidget(cbDebugProxy);
    right->addStretch();
    top->addLayout(right);
}

void TCreateEmpRPNForm::buildPages(QVBoxLayout* root) {
    pages = new QTabWidget(this);
    rpnModel_ = new QStandardItemModel(this);
    rpnModel_->setHorizontalHeaderLabels(
        {"RPN\nNo", "Last Name", "First Name", "PPSN", "Employment\nID"});
    grdRPNs = NewGrid(pages, "grdRPNs", rpnModel_, kListGrid);
    pages->addTab(grdRPNs, "RPNs");
    employeeModel_ = new QStandardItemModel(this);
    employeeModel_->setHorizontalHeaderLabels(
        {"Emp No", "First Name", "Last Name", "PPSN", "Employment ID", "Pay Interval"});
    grdEmployees = NewGrid(pages, "grdEmployees", employeeModel_, kEditGrid);
    grdEmployees->setItemDelegateForColumn(kIntervalColumn, new IntervalDelegate(grdEmployees));
    pages->addTab(grdEmployees, "Employees");
    pages->setTabVisible(1, false);
    root->addWidget(pages, 1);
}

void TCreateEmpRPNForm::connectActions(CompanySession& session) {
    GuardedConnect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    GuardedConnect(employeeModel_, &QStandardItemModel::itemChanged, this,
                   [this](QStandardItem* item) { onIntervalChanged(item); });
    // The box is the company's "ROS" option as well.
    GuardedConnect(cbSave_json, &QCheckBox::clicked, this, [this, s = &session](bool on) {
        controller_.setSaveJson(on);
        SaveRosOptionOfBox(s->DataPath(), "SaveJson", on);
    });
    // The proxy is the form's alone: nothing of it is written anywhere.
    GuardedConnect(cbDebugProxy, &QCheckBox::toggled, this,
                   [this](bool on) { controller_.setDebugProxy(on); });
    GuardedConnect(btnSubmit, &QPushButton::clicked, this, [this] {
        if (controller_.requestRpns()) showReply();
    });
    GuardedConnect(mnuOpenFile, &QAction::triggered, this, [this] {
        if (!chooseFile_) return;
        if (const auto file = chooseFile_(); file && controller_.readFile(*file)) showReply();
    });
    GuardedConnect(btnImport, &QPushButton::clicked, this, [this] {
        btnImport->setEnabled(false);
        const std::string interval = rbMonth->isChecked()       ? "M"
                                     : rbFortnight->isChecked() ? "F"
                                                                : "W";
        const auto created = controller_.createEmployees(
            interval, edtDefaultID->text().trimmed().toStdString(), cbAssignDefault->isChecked());
        if (created.empty()) return;
        filling_ = true;
        employeeModel_->removeRows(0, employeeModel_->rowCount());
        for (const auto& e : created) {
            QList<QStandardItem*> row;
            for (const QString& text : {QString::number(e.empNo), Q(e.firstName), Q(e.lastName),
                                        Q(e.ppsn), Q(e.employmentId)}) {
                row << new QStandardItem(text);
                row.back()->setEditable(false);
            }
            auto* chosen = new QStandardItem(IntervalName(e.payPeriod));
            chosen->setData(Q(e.payPeriod), Qt::UserRole);
            row << chosen;
            intervals_[e.empNo] = e.payPeriod;
            employeeModel_->appendRow(row);
        }
        filling_ = false;
        grdEmployees->resizeColumnsToContents();
        btnCancel->setText("Close");
        pages->setTabVisible(1, true);
        pages->setCurrentIndex(1);
    });
}

bool TCreateEmpRPNForm::prepare() {
    if (controller_.hasEmployees()) {
        CurrentPrompter().warning(
            "This company already has employees.\r\nEmployees can only be imported to a new "
            "company.",
            "Create Employees from RPN");
        return false;
    }
    controller_.init();
    edtDefaultID->setText(Q(controller_.defaultEmploymentId()));
    return true;
}

void TCreateEmpRPNForm::done(int result) {
    if (!OpenCellsTaken(this)) return;
    QDialog::done(result);
}

void TCreateEmpRPNForm::onIntervalChanged(QStandardItem* item) {
    if (filling_ || item->column() != kIntervalColumn) return;
    const int empNo = employeeModel_->item(item->row(), 0)->text().toInt();
    const std::string code = item->data(Qt::UserRole).toString().toStdString();
    const QString shown = IntervalName(code);
    // The display text follows the code in a second change; only the code
    // is written.
    if (item->text() != shown) return;
    if (code == intervals_[empNo]) return;
    // Written once the grid has closed the cell's list: what the write may
    // say is never shown from inside the grid's commit.
    const QPersistentModelIndex at = item->index();
    AfterCellCommitted(this, [this, at, empNo, code] {
        const std::string stored = intervals_[empNo];
        if (code == stored) return;
        if (controller_.setPayInterval(empNo, code)) {
            intervals_[empNo] = code;
            return;
        }
        QStandardItem* cell = employeeModel_->itemFromIndex(at);
        if (!cell) return;
        filling_ = true;
        cell->setData(Q(stored), Qt::UserRole);
        cell->setText(IntervalName(stored));
        filling_ = false;
    });
}

void TCreateEmpRPNForm::showReply() {
    const RpnReply& r = controller_.reply();
    edtName->setText(Q(r.employerName));
    edtRegNo->setText(Q(r.employerRegNo));
    edtAgentTain->setText(Q(r.agentTain));
    edtTaxYear->setText(Q(r.taxYear));
    edtDate->setText(Q(r.effectiveDate.format("ddmmyyyy")));
    edtRPNs->setText(r.totalRpnCount ? QString::number(*r.totalRpnCount) : QString());
    rpnModel_->removeRows(0, rpnModel_->rowCount());
    for (const StagedRpn& s : r.rpns) {
        QList<QStandardItem*> row;
        for (const std::string& text :
             {s.rpnNumberText, s.familyName, s.firstName, s.ppsn, s.employmentId})
            row << new QStandardItem(Q(text));
        rpnModel_->appendRow(row);
    }
    grdRPNs->resizeColumnsToContents();
    btnImport->setEnabled(controller_.staged());
}

void ShowCreateEmployeesFromRPN(CompanySession& session, const RpnExchange& exchange,
                                bool showOptions,
                                std::function<std::optional<std::filesystem::path>()> chooseFile,
                                QWidget* parent) {
    TCreateEmpRPNForm form(session, exchange, showOptions, std::move(chooseFile), parent);
    if (!form.prepare()) return;
    form.exec();
}

}  // namespace tv
