/*
 * Builds and runs the RPN request window: a request bar, the employees to tick beside the results
 * (the header of the current RPN's reply, three result tabs, the log and the raw reply). Ticks,
 * select/unselect and the request buttons go to the RpnRequest in controller_, and after each the
 * form rebuilds its models from it: fillEmployees from controller_.employees(), fillResults from
 * the stored RPN lines and errors in the payroll database plus the controller's no-RPN list, log
 * and reply. The constructor only builds and connects; prepare must run before exec to initialise
 * the controller, set the boxes and fill both sides. The filling_ flag is shared between
 * fillEmployees and the tick handler, and the current RPN row drives the header boxes.
 */
#include "ui/revenue/req_rpn_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/values/text.h"
#include "revenue/ros_utils.h"
#include "revenue/rpn/rpn_request_results.h"
#include "ui/kit/checked_cell.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/read_only_box.h"
#include "ui/kit/window_fit.h"
#include "ui/revenue/rpn_commands.h"

namespace tv {

namespace {

// One style for all four grids: read-only, whole rows selected, the last column stretched to the
// grid's width.
constexpr GridStyle kListGrid{.readOnly = true, .wholeRows = true, .stretchLast = true};

// Every shown cell is built here as non-editable, so the lists cannot be typed into; only the tick
// column, built in fillEmployees, takes the clerk's input.
QStandardItem* Item(const QString& text) {
    auto* i = new QStandardItem(text);
    i->setEditable(false);
    return i;
}

}  // namespace

// The controller gets the session and exchange; session_ is kept for the data path and payroll
// database. Nothing is shown until prepare is called.
TReqRPN::TReqRPN(CompanySession& session, RpnExchange exchange, QWidget* parent)
    : QDialog(parent),
      session_(session),
      controller_(session, std::move(exchange), CurrentPrompter()) {
    setObjectName("TReqRPN");
    setWindowTitle("Lookup Revenue Payroll Notifications");
    resize(980, 640);
    auto* root = new QVBoxLayout(this);
    buildRequestBar(root);

    auto* split = new QSplitter(Qt::Horizontal, this);
    // The employee list is added first and the results second, so they are the splitter's widgets
    // 0 and 1 that the stretch factors below refer to.
    buildEmployeeList(split);
    buildResults(split);
    // The employees keep their width; the results take what the window
    // gains.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    root->addWidget(split, 1);

    auto* bottom = new QHBoxLayout;
    btnClear = new QPushButton("Clear RPNs", this);
    btnClear->setObjectName("btnClear");
    bottom->addWidget(btnClear);
    bottom->addStretch();
    btnClose = new QPushButton("&Close", this);
    btnClose->setObjectName("btnClose");
    bottom->addWidget(btnClose);
    root->addLayout(bottom);

    // Connected last because the handlers use the grids, models and selection models made by the
    // build steps above, which are null until then.
    connectActions();
}

void TReqRPN::buildRequestBar(QVBoxLayout* root) {
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel("Request RPN Type", this));
    cboRequestType = new QComboBox(this);
    cboRequestType->setObjectName("cboRequestType");
    cboRequestType->addItems(
        {"Changed since last request", "Selected Employees", "New Employees", "All Employees"});
    buttons->addWidget(cboRequestType);
    edtLastRPNUpdate = new QLineEdit(this);
    edtLastRPNUpdate->setObjectName("edtLastRPNUpdate");
    edtLastRPNUpdate->setReadOnly(true);
    edtLastRPNUpdate->setVisible(false);
    btnIndividRPNS = new QPushButton("Request One RPN", this);
    btnIndividRPNS->setObjectName("btnIndividRPNS");
    btnNewEmployees = new QPushButton("Request New Employee RPNs", this);
    btnNewEmployees->setObjectName("btnNewEmployees");
    btnSubmit = new QPushButton("Request All RPNs", this);
    btnSubmit->setObjectName("btnSubmit");
    // Return anywhere in the dialog presses "Request All RPNs".
    btnSubmit->setDefault(true);
    for (QPushButton* b : {btnIndividRPNS, btnNewEmployees, btnSubmit}) buttons->addWidget(b);
    buttons->addStretch();
    cbParaTest = new QCheckBox("Parallel Test", this);
    cbParaTest->setObjectName("cbParaTest");
    cbSave_Json = new QCheckBox("Save json files", this);
    cbSave_Json->setObjectName("cbSave_Json");
    cbDebugProxy = new QCheckBox("Debug Proxy", this);
    cbDebugProxy->setObjectName("cbDebugProxy");
    // Added in this order, so "Debug Proxy" shows first though it was created last.
    buttons->addWidget(cbDebugProxy);
    buttons->addWidget(cbParaTest);
    buttons->addWidget(cbSave_Json);
    root->addLayout(buttons);
}

void TReqRPN::buildEmployeeList(QSplitter* split) {
    auto* left = new QWidget(split);
    auto* ll = new QVBoxLayout(left);
    // The window's own margin is enough: the two sides share its width.
    ll->setContentsMargins(0, 0, 0, 0);
    employees_ = new QStandardItemModel(this);
    employees_->setHorizontalHeaderLabels({"Select", "Emp No.", "First Name", "Last Name", "PPSN",
                                           "Employment ID", "Start Date", "RPN"});
    // The grid shows employees_; its row numbers are the places in controller_.employees() that
    // the tick and single-request handlers pass on.
    grdEmployees = NewGrid(left, "grdEmployees", employees_, kListGrid);
    // The employees to choose from show whole, "RPN" last; the results
    // beside them take the rest of the width.
    KeepGridWhole(*grdEmployees);
    ll->addWidget(grdEmployees, 1);
    auto* footer = new QHBoxLayout;
    footer->addWidget(new QLabel("Request ID", left));
    edtRequestID = new QLineEdit(left);
    edtRequestID->setObjectName("edtRequestID");
    // Up to 50 characters; the text reaches the controller only when "Request New Employee RPNs"
    // is clicked.
    edtRequestID->setMaxLength(50);
    footer->addWidget(edtRequestID);
    btnSelectAll = new QPushButton("Select All", left);
    btnSelectAll->setObjectName("btnSelectAll");
    btnUnSelectAll = new QPushButton("Unselect All", left);
    btnUnSelectAll->setObjectName("btnUnSelectAll");
    footer->addWidget(btnSelectAll);
    footer->addWidget(btnUnSelectAll);
    ll->addLayout(footer);
}

void TReqRPN::buildResults(QSplitter* split) {
    auto* right = new QWidget(split);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    auto* header = new QGroupBox("RPN Header", right);
    header->setObjectName("grpRPNHeader");
    auto* hl = new QGridLayout(header);
    // Each caption and its box take two grid columns: the label at column*2, the box at
    // column*2+1, so column 1 puts "RPNs" in grid column 2 and its box in column 3.
    const auto box = [header, hl](const char* caption, const char* name, int row, int column) {
        QLineEdit* e = ReadOnlyBox(name, {.skippedByTab = true});
        auto* label = new QLabel(caption, header);
        label->setBuddy(e);
        hl->addWidget(label, row, column * 2);
        hl->addWidget(e, row, column * 2 + 1);
        return e;
    };
    edtERName = box("Name", "edtERName", 0, 0);
    edtEmpRegNo = box("Registered Number", "edtEmpRegNo", 1, 0);
    edtAgtTain = box("Agent TAIN", "edtAgtTain", 2, 0);
    edtDateStamp = box("Time Stamp", "edtDateStamp", 3, 0);
    edtTotRPNs = box("RPNs", "edtTotRPNs", 0, 1);
    edtTotNoRPN = box("No RPNs", "edtTotNoRPN", 1, 1);
    edtTotValErr = box("Errors", "edtTotValErr", 2, 1);
    // The boxes of the left pairs (name, number, agent, stamp) take three parts of any extra
    // width, the totals' boxes one.
    hl->setColumnStretch(1, 3);
    hl->setColumnStretch(3, 1);
    rl->addWidget(header);
    tabResults = new QTabWidget(right);
    rpns_ = new QStandardItemModel(this);
    rpns_->setHorizontalHeaderLabels({"Ref", "RPN", "Emp No", "Last Name", "First Name", "PPSN",
                                      "Employment ID", "Applied", "Note"});
    // The tabs are RPNs, No RPNs and Errors at indexes 0, 1 and 2; fillResults retitles them by
    // these indexes and the new-employee request shows index 0, so their order must stay as it is.
    grdRPNs = NewGrid(tabResults, "grdRPNs", rpns_, kListGrid);
    tabResults->addTab(grdRPNs, "RPNs");
    noRpns_ = new QStandardItemModel(this);
    noRpns_->setHorizontalHeaderLabels({"PPSN", "Employment ID"});
    grdNoRPNs = NewGrid(tabResults, "grdNoRPNs", noRpns_, kListGrid);
    tabResults->addTab(grdNoRPNs, "No RPNs");
    errors_ = new QStandardItemModel(this);
    errors_->setHorizontalHeaderLabels({"Ref", "Code", "Path", "Description"});
    grdErrors = NewGrid(tabResults, "grdErrors", errors_, kListGrid);
    tabResults->addTab(grdErrors, "Errors");
    // The service's notes and error descriptions can be long: they wrap
    // over taller rows where the other columns show whole, and the window
    // widens for the RPNs as far as the screen allows.
    WrapColumnTexts(*grdRPNs, 8);
    WrapColumnTexts(*grdErrors, 3);
    WidenForGrid(*this, *grdRPNs);
    // The tabs take half of the extra height, the log and the reply a quarter each.
    rl->addWidget(tabResults, 2);
    memLog = new QPlainTextEdit(right);
    memLog->setObjectName("memLog");
    memLog->setReadOnly(true);
    rl->addWidget(memLog, 1);
    memReply = new QPlainTextEdit(right);
    memReply->setObjectName("memReply");
    memReply->setReadOnly(true);
    rl->addWidget(memReply, 1);
}

void TReqRPN::connectActions() {
    GuardedConnect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // The header boxes follow whichever RPN row becomes current.
    GuardedConnect(grdRPNs->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this] { showHeaderOfCurrentRpn(); });
    // Both boxes are the company's "ROS" options as well.
    GuardedConnect(cbParaTest, &QCheckBox::clicked, this, [this](bool on) {
        controller_.setParallelTest(on);
        // The setting applies to this form's controller at once and is stored for the company; a
        // save failure is only warned about by SaveRosOptionOfBox, so the click still takes
        // effect.
        SaveRosOptionOfBox(session_.DataPath(), "PIT3Data", on);
    });
    GuardedConnect(cbSave_Json, &QCheckBox::clicked, this, [this](bool on) {
        controller_.setSaveJson(on);
        SaveRosOptionOfBox(session_.DataPath(), "SaveJson", on);
    });
    // The proxy is the form's alone: nothing of it is written anywhere.
    GuardedConnect(cbDebugProxy, &QCheckBox::toggled, this,
                   [this](bool on) { controller_.setDebugProxy(on); });
    GuardedConnect(employees_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        // itemChanged fires for any cell change, so it is ignored while fillEmployees rebuilds the
        // list and for any column but the tick in column 0.
        if (filling_ || item->column() != 0) return;
        std::string refusal;
        // The row number is the employee's place in controller_.employees(), since fillEmployees
        // appends them in that order; tick fills refusal when it will not take the change.
        controller_.tick(static_cast<std::size_t>(item->row()), item->checkState() == Qt::Checked,
                         refusal);
        // Rebuilt so every tick shows the controller's selection, whether the change was taken or
        // not.
        fillEmployees();
        // Said once the list shows the tick refused, never from inside the
        // list's change of the cell.
        if (!refusal.empty())
            AfterCellCommitted(this, [this, refusal] { controller_.sayTickRefused(refusal); });
    });
    GuardedConnect(btnSelectAll, &QPushButton::clicked, this, [this] {
        controller_.selectAll();
        fillEmployees();
    });
    GuardedConnect(btnUnSelectAll, &QPushButton::clicked, this, [this] {
        controller_.unselectAll();
        fillEmployees();
    });
    // Close is disabled while a request runs; the results are refilled only when the request
    // reports true, and Close comes back either way.
    auto run = [this](auto&& work) {
        btnClose->setEnabled(false);
        if (work()) fillResults();
        btnClose->setEnabled(true);
    };
    GuardedConnect(btnSubmit, &QPushButton::clicked, this,
                   [this, run] { run([this] { return controller_.requestAll(); }); });
    GuardedConnect(btnIndividRPNS, &QPushButton::clicked, this, [this, run] {
        // Any cell of the current employee row will do; with no current row nothing is requested.
        const QModelIndex at = grdEmployees->currentIndex();
        if (!at.isValid()) return;
        run([this, at] { return controller_.requestOne(static_cast<std::size_t>(at.row())); });
    });
    GuardedConnect(btnNewEmployees, &QPushButton::clicked, this, [this, run] {
        // Only this request hands the typed Request ID to the controller, just before it runs.
        controller_.requestId() = edtRequestID->text().toStdString();
        run([this] { return controller_.requestNewEmployees(); });
        // The RPNs tab is brought to the front after the request, whatever its outcome.
        tabResults->setCurrentIndex(0);
    });
    GuardedConnect(btnClear, &QPushButton::clicked, this, [this] {
        // Only when the clear succeeds is the controller re-initialised and both sides refilled;
        // otherwise the window stays as it was.
        if (controller_.clearRpns()) {
            controller_.init();
            fillEmployees();
            fillResults();
        }
    });
}

void TReqRPN::prepare() {
    // Initialised first, as the boxes below read their state from the controller.
    controller_.init();
    cbDebugProxy->setChecked(session_.Switches().DeveloperMode());
    // Passed explicitly because setChecked emits toggled only on a change, e.g. when developer
    // mode is off and the box was already clear.
    controller_.setDebugProxy(cbDebugProxy->isChecked());
    edtLastRPNUpdate->setText(Q(controller_.lastRequestDate().toDmy()));
    // setChecked does not emit clicked, so setting these does not write the options back.
    cbParaTest->setChecked(controller_.parallelTest());
    cbSave_Json->setChecked(controller_.saveJson());
    fillEmployees();
    fillResults();
}

void TReqRPN::fillEmployees() {
    // Raised for the whole rebuild so the tick handler ignores any change signalled meanwhile.
    filling_ = true;
    employees_->removeRows(0, employees_->rowCount());
    for (const RpnEmployeeRow& r : controller_.employees()) {
        auto* tick = new QStandardItem;
        tick->setCheckable(true);
        tick->setEditable(false);
        tick->setCheckState(r.selected ? Qt::Checked : Qt::Unchecked);
        employees_->appendRow({tick, Item(QString::number(r.empNo)), Item(Q(r.firstName)),
                               Item(Q(r.lastName)), Item(Q(r.ppsn)), Item(Q(r.employmentId)),
                               Item(Q(r.startDate)), Item(Q(r.rpnNum))});
    }
    filling_ = false;
    // Column widths fit the new contents once all rows are in.
    grdEmployees->resizeColumnsToContents();
}

void TReqRPN::fillResults() {
    xbase::Database& db = session_.PayrollData();
    rpns_->removeRows(0, rpns_->rowCount());
    for (const StoredRpnLine& l : ReadStoredRpnLines(db))
        rpns_->appendRow({Item(QString::number(l.rpnRef)), Item(Q(l.rpnNum)),
                          Item(QString::number(l.empNo)), Item(Q(l.lastName)), Item(Q(l.firstName)),
                          Item(Q(l.ppsn)), Item(Q(l.employmentId)), Item(Q(l.applied)),
                          Item(Q(l.note))});
    noRpns_->removeRows(0, noRpns_->rowCount());
    for (const NoRpnEntry& n : controller_.noRpns())
        noRpns_->appendRow({Item(Q(n.ppsn)), Item(Q(n.employmentId))});
    errors_->removeRows(0, errors_->rowCount());
    for (const RosErrorLine& e : ReadRosErrorLines(db))
        errors_->appendRow({Item(QString::number(e.rpnRef)), Item(Q(e.code)), Item(Q(e.path)),
                            Item(Q(e.description))});
    // Each tab title carries its row count, e.g. "Errors (2)".
    tabResults->setTabText(0, "RPNs (" + QString::number(rpns_->rowCount()) + ")");
    tabResults->setTabText(1, "No RPNs (" + QString::number(noRpns_->rowCount()) + ")");
    tabResults->setTabText(2, "Errors (" + QString::number(errors_->rowCount()) + ")");
    QStringList log;
    for (const std::string& line : controller_.log()) log << Q(line);
    memLog->setPlainText(log.join("\n"));
    memReply->setPlainText(Q(controller_.replyText()));
    // The first RPN is made current so its header shows; the header is read again below so the
    // boxes also clear when there are no RPNs.
    if (rpns_->rowCount() > 0) grdRPNs->setCurrentIndex(rpns_->index(0, 0));
    showHeaderOfCurrentRpn();
}

void TReqRPN::showHeaderOfCurrentRpn() {
    // The header is found by the Ref in column 0 of the current row, read as a 64-bit number; with
    // no current row h stays empty.
    const QModelIndex at = grdRPNs->currentIndex();
    std::optional<StoredRpnHeader> h;
    if (at.isValid())
        h = ReadStoredRpnHeader(session_.PayrollData(),
                                rpns_->item(at.row(), 0)->text().toLongLong());
    // Without a header the totals show blank rather than 0.
    const auto number = [&h](std::int64_t n) { return h ? QString::number(n) : QString(); };
    edtERName->setText(h ? Q(h->employerName) : QString());
    edtEmpRegNo->setText(h ? Q(h->regNo) : QString());
    edtAgtTain->setText(h ? Q(h->agentTain) : QString());
    edtDateStamp->setText(h ? Q(h->dateStamp) : QString());
    edtTotRPNs->setText(number(h ? h->rpns : 0));
    edtTotNoRPN->setText(number(h ? h->noRpns : 0));
    edtTotValErr->setText(number(h ? h->errors : 0));
}

bool ShowRequestRPNs(CompanySession& session, const RpnExchange& exchange, QWidget* parent) {
    // prepare runs before exec so the window opens filled; the function returns true whatever the
    // clerk did.
    TReqRPN form(session, exchange, parent);
    form.prepare();
    form.exec();
    return true;
}

}  // namespace tv
