#include "ui/revenue/rpn_lookup_form.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

#include "platform/index_key_numbers.h"
#include "platform/prompts.h"
#include "ui/kit/box_leaving.h"
#include "ui/kit/date_box.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"
#include "ui/revenue/ros_status_link.h"

namespace tv {

namespace {

QString DateText(Date d) {
    return d.isBlank() ? QString() : Q(d.toDmy());
}

QString BasisText(const std::string& code) {
    if (code == "C") return "Cumulative";
    if (code == "W") return "Week One";
    if (code == "E") return "Emergency";
    return Q(code);
}

constexpr GridStyle kListGrid{
    .readOnly = true, .wholeRows = true, .stretchLast = true, .sortable = true};

QStandardItem* Item(const QString& text) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

QStandardItem* Tick(bool on) {
    auto* item = new QStandardItem;
    item->setCheckable(true);
    item->setEditable(false);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return item;
}

}  // namespace

TfrmLookupRPNs::TfrmLookupRPNs(CompanySession& session, RpnExchange exchange,
                               RpnLookupFormOptions options, QWidget* parent)
    : QDialog(parent),
      lookup_(session, std::move(exchange), CurrentPrompter()),
      options_(std::move(options)) {
    setObjectName("TfrmLookupRPNs");
    setWindowTitle("Lookup Revenue Payroll Notifications");
    resize(900, 560);
    auto* layout = new QVBoxLayout(this);

    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu("File");
    mnuLoadRPNs = file->addAction("Import RPNs");
    mnuLoadRPNs->setObjectName("mnuLoadRPNs");
    layout->setMenuBar(menu);

    buildRequestBar(layout);
    pageControl = new QTabWidget(this);
    pageControl->setObjectName("pageControl");
    layout->addWidget(pageControl, 1);

    buildNoRpnTab();
    buildRpnTabs();
    buildCeasedTab();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    btnClose = new QPushButton("Close", this);
    btnClose->setObjectName("btnClose");
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);

    connectActions();
}

void TfrmLookupRPNs::buildRequestBar(QVBoxLayout* layout) {
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Request RPNs Issued since", this));
    edtLastRPNUpdate = new DateBox(this);
    edtLastRPNUpdate->setObjectName("edtLastRPNUpdate");
    top->addWidget(edtLastRPNUpdate);
    btnSubmit = new QPushButton("Request RPNs", this);
    btnSubmit->setObjectName("btnSubmit");
    btnSubmit->setDefault(true);
    top->addWidget(btnSubmit);
    cbShowRPNs = new QCheckBox("Show All RPNs Retrieved", this);
    cbShowRPNs->setObjectName("cbShowRPNs");
    cbShowRPNs->setChecked(true);
    cbShowRPNs->setVisible(false);
    top->addWidget(cbShowRPNs);
    cbShowCeased = new QCheckBox("Show Ceased Employees", this);
    cbShowCeased->setObjectName("cbShowCeased");
    top->addWidget(cbShowCeased);
    // The failure messages of an exchange point the clerk to this link.
    lblROSStatus = new RosStatusLink(options_.openStatusPage, this);
    top->addWidget(lblROSStatus);
    top->addStretch();
    pnlDebug = new QGroupBox(this);
    pnlDebug->setObjectName("pnlDebug");
    auto* debug = new QHBoxLayout(pnlDebug);
    cbSave_json = new QCheckBox("Save json files", pnlDebug);
    cbSave_json->setObjectName("cbSave_json");
    cbLoadFile = new QCheckBox("Load from file", pnlDebug);
    cbLoadFile->setObjectName("cbLoadFile");
    cbDebugProxy = new QCheckBox("Debug Proxy", pnlDebug);
    cbDebugProxy->setObjectName("cbDebugProxy");
    debug->addWidget(cbSave_json);
    debug->addWidget(cbLoadFile);
    debug->addWidget(cbDebugProxy);
    top->addWidget(pnlDebug);
    layout->addLayout(top);
}

void TfrmLookupRPNs::buildNoRpnTab() {
    // Employees without an RPN, with the notification.
    TabNoRPNs = new QWidget(pageControl);
    TabNoRPNs->setObjectName("TabNoRPNs");
    auto* noLayout = new QVBoxLayout(TabNoRPNs);
    noLayout->addWidget(new QLabel(
        "Lookup RPNs before registering a new employment. Employee may already be registered",
        TabNoRPNs));
    newModel_ = new QStandardItemModel(this);
    newModel_->setHorizontalHeaderLabels({"Select", "Emp\nNo.", "First Name", "Last Name", "PPSN",
                                          "Employment\nID", "Start Date", "Notified", "Request ID",
                                          "Last Checked"});
    dgNewEmployees = NewGrid(TabNoRPNs, "dgNewEmployees", newModel_, kListGrid);
    noLayout->addWidget(dgNewEmployees, 1);
    auto* noFooter = new QHBoxLayout;
    noFooter->addWidget(new QLabel("New Employees", TabNoRPNs));
    edtNewEmployees = new QLineEdit(TabNoRPNs);
    edtNewEmployees->setObjectName("edtNewEmployees");
    edtNewEmployees->setReadOnly(true);
    edtNewEmployees->setMaximumWidth(60);
    noFooter->addWidget(edtNewEmployees);
    noFooter->addWidget(new QLabel("Request ID", TabNoRPNs));
    edtRequestID = new QLineEdit(TabNoRPNs);
    edtRequestID->setObjectName("edtRequestID");
    edtRequestID->setMaxLength(50);
    noFooter->addWidget(edtRequestID);
    btnRequestNew = new QPushButton("Register New Employees", TabNoRPNs);
    btnRequestNew->setObjectName("btnRequestNew");
    btnRequestNew->setEnabled(false);
    noFooter->addWidget(btnRequestNew);
    noLayout->addLayout(noFooter);
    pageControl->addTab(TabNoRPNs, "Employees with No RPN");
}

void TfrmLookupRPNs::buildRpnTabs() {
    TabEmployees = new QWidget(pageControl);
    TabEmployees->setObjectName("TabEmployees");
    auto* withLayout = new QVBoxLayout(TabEmployees);
    withModel_ = new QStandardItemModel(this);
    withModel_->setHorizontalHeaderLabels({"RPN\nNum", "Issued", "Emp\nNo", "First Name",
                                           "Last Name", "PPSN", "Employment ID", "Tax Basis"});
    dgRPNs = NewGrid(TabEmployees, "dgRPNs", withModel_, kListGrid);
    withLayout->addWidget(dgRPNs);
    pageControl->addTab(TabEmployees, "Employees with RPNs");

    TabErrors = new QWidget(pageControl);
    TabErrors->setObjectName("TabErrors");
    auto* errLayout = new QVBoxLayout(TabErrors);
    errorModel_ = new QStandardItemModel(this);
    errorModel_->setHorizontalHeaderLabels({"Code", "Path", "Description"});
    dgValidationErrs = NewGrid(TabErrors, "dgValidationErrs", errorModel_, kListGrid);
    errLayout->addWidget(dgValidationErrs);
    pageControl->addTab(TabErrors, "Errors");

    TabRawRPNs = new QWidget(pageControl);
    TabRawRPNs->setObjectName("TabRawRPNs");
    auto* rawLayout = new QVBoxLayout(TabRawRPNs);
    rawModel_ = new QStandardItemModel(this);
    rawModel_->setHorizontalHeaderLabels({"RPN", "Last Name", "First Name", "PPSN", "Employment ID",
                                          "Applied", "Note", "Issued", "Tax Basis", "Tax Credits",
                                          "Cut-off", "Std Rate", "Higher Rate", "LPT",
                                          "Pay to Date", "Tax to Date"});
    dgRawRPNs = NewGrid(TabRawRPNs, "dgRawRPNs", rawModel_, kListGrid);
    rawLayout->addWidget(dgRawRPNs);
    pageControl->addTab(TabRawRPNs, "RPNs Retrieved");
}

void TfrmLookupRPNs::buildCeasedTab() {
    TabCeased = new QWidget(pageControl);
    TabCeased->setObjectName("TabCeased");
    auto* ceasedLayout = new QVBoxLayout(TabCeased);
    ceasedModel_ = new QStandardItemModel(this);
    ceasedModel_->setHorizontalHeaderLabels({"Select", "Emp\nNo.", "First Name", "Last Name",
                                             "PPSN", "Employment ID", "Finish Date", "RPN",
                                             "Issued"});
    dbgCeased = NewGrid(TabCeased, "dbgCeased", ceasedModel_, kListGrid);
    ceasedLayout->addWidget(dbgCeased, 1);
    auto* ceasedFooter = new QHBoxLayout;
    ceasedFooter->addWidget(new QLabel("Selected", TabCeased));
    edtCeasedSelected = new QLineEdit(TabCeased);
    edtCeasedSelected->setObjectName("edtCeasedSelected");
    edtCeasedSelected->setReadOnly(true);
    edtCeasedSelected->setMaximumWidth(60);
    ceasedFooter->addWidget(edtCeasedSelected);
    ceasedFooter->addStretch();
    btnReqForCeased = new QPushButton("Request RPNs", TabCeased);
    btnReqForCeased->setObjectName("btnReqForCeased");
    ceasedFooter->addWidget(btnReqForCeased);
    ceasedLayout->addLayout(ceasedFooter);
    pageControl->addTab(TabCeased, "Ceased Employees");
}

void TfrmLookupRPNs::connectActions() {
    GuardedConnect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    GuardedConnect(btnSubmit, &QPushButton::clicked, this, [this] {
        if (cbLoadFile->isChecked()) {
            runLookup(true);
            return;
        }
        // The request asks for what was issued since the date shown (the
        // button may be pressed by its key, the box never left).
        const std::optional<QDate> typed = edtLastRPNUpdate->dateOf(edtLastRPNUpdate->text());
        if (RefuseIfDateNotTaken(this)) return;
        if (edtLastRPNUpdate->isEnabled() && typed && typed->isValid() &&
            FromQDate(*typed) != lookup_.checkDate())
            return;
        btnClose->setEnabled(false);
        lookup_.setSaveJson(cbSave_json->isChecked());
        if (lookup_.requestRpns()) afterReply();
        btnClose->setEnabled(true);
    });
    GuardedConnect(mnuLoadRPNs, &QAction::triggered, this, [this] { runLookup(true); });
    // The proxy is the form's alone: nothing of it is written anywhere.
    GuardedConnect(cbDebugProxy, &QCheckBox::toggled, this,
                   [this](bool on) { lookup_.setDebugProxy(on); });
    GuardedConnect(edtLastRPNUpdate, &DateBox::dateEdited, this, [this](QDate date) {
        if (lookup_.setCheckDate(FromQDate(date))) return;
        edtLastRPNUpdate->setDate(ToQDate(lookup_.checkDate()));
        checkDateRefused_ = true;
        QTimer::singleShot(0, this, [this] { checkDateRefused_ = false; });
    });
    // Text that is no date is said as the box is left; neither it nor a
    // date just refused lets the same Return or click send a request.
    ConnectBoxLeft(edtLastRPNUpdate, this,
                   [this] { return TakeTypedDate(edtLastRPNUpdate) && !checkDateRefused_; });
    ConnectBoxLeft(edtRequestID, this, [this] {
        lookup_.requestId() = edtRequestID->text().toStdString();
        const bool ok = lookup_.checkRequestId();
        edtRequestID->setText(Q(lookup_.requestId()));
        return ok;
    });
    GuardedConnect(btnRequestNew, &QPushButton::clicked, this, [this] {
        lookup_.requestId() = edtRequestID->text().toStdString();
        lookup_.setSaveJson(cbSave_json->isChecked());
        btnClose->setEnabled(false);
        const bool ok = lookup_.registerNewEmployees();
        edtRequestID->setText(Q(lookup_.requestId()));
        if (ok) afterReply();
        btnClose->setEnabled(true);
        fillNewEmployees();
    });
    GuardedConnect(newModel_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (!filling_ && item->column() == 0)
            onNewItemChanged(item->row(), item->checkState() == Qt::Checked);
    });
    GuardedConnect(ceasedModel_, &QStandardItemModel::itemChanged, this,
                   [this](QStandardItem* item) {
                       if (!filling_ && item->column() == 0)
                           onCeasedItemChanged(item->row(), item->checkState() == Qt::Checked);
                   });
    GuardedConnect(cbShowCeased, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) {
            showTab(TabCeased, {}, false);
            pageControl->setCurrentWidget(TabEmployees);
            return;
        }
        lookup_.listCeasedEmployees();
        fillCeased();
        if (lookup_.ceasedEmployees().empty()) {
            CurrentPrompter().information("No Ceased Employees to show",
                                          "Display Ceased Employees");
            pageControl->setCurrentWidget(TabEmployees);
            return;
        }
        showTab(TabCeased,
                "Ceased Employees (" + QString::number(lookup_.ceasedEmployees().size()) + ")",
                true);
        pageControl->setCurrentWidget(TabCeased);
    });
    GuardedConnect(btnReqForCeased, &QPushButton::clicked, this, [this] {
        lookup_.setSaveJson(cbSave_json->isChecked());
        if (lookup_.requestCeasedRpns()) {
            // One request per showing of the form.
            btnReqForCeased->setEnabled(false);
            afterReply();
        }
        fillCeased();
    });
}

void TfrmLookupRPNs::showTab(QWidget* tab, const QString& caption, bool visible) {
    const int index = pageControl->indexOf(tab);
    if (!caption.isEmpty()) pageControl->setTabText(index, caption);
    pageControl->setTabVisible(index, visible);
}

void TfrmLookupRPNs::prepare() {
    lookup_.init();
    pnlDebug->setVisible(options_.showOptions);
    cbSave_json->setChecked(lookup_.saveJson());
    cbDebugProxy->setChecked(lookup_.debugProxy());
    edtLastRPNUpdate->setDate(ToQDate(lookup_.checkDate()));
    if (lookup_.checkDateLocked()) {
        edtLastRPNUpdate->setEnabled(false);
        setToolTip("RPNs are initally issued in Dec 2025");
    }
    showTab(TabErrors, {}, false);
    showTab(TabRawRPNs, {}, false);
    showTab(TabCeased, {}, false);
    if (lookup_.anyPpsnSuffix()) {
        CurrentPrompter().yesNo(
            "PPSNs with extra X, T or Z suffix have been found.\r\nThese PPSNs must be updated "
            "before looking up RPNs.\r\n\r\nThese PPSNs are no longer used by "
            "Revenue.\r\n\r\nRemove them now?",
            "PPSNs with X, T or Z suffix", false, PromptIcon::Warning);
        // The suffixes are removed on the employee form; until then no
        // look-up is made.
        btnSubmit->setEnabled(false);
        mnuLoadRPNs->setEnabled(false);
    }
    // Opened from the tool bar as from the menus, a closed year says so at
    // once rather than on the first request.
    if (lookup_.yearClosed()) {
        btnSubmit->setEnabled(false);
        btnSubmit->setToolTip("2025 RPNs are no longer available from Revenue");
    }
    lookup_.listEmployeesWithoutRpn();
    refresh();
    if (btnSubmit->isEnabled() && !cbLoadFile->isChecked() && lookup_.lookupDue()) {
        btnClose->setEnabled(false);
        if (lookup_.lookupSince()) afterReply();
        btnClose->setEnabled(true);
    }
    btnSubmit->setDefault(true);
}

void TfrmLookupRPNs::runLookup(bool fromFile) {
    if (!fromFile) return;
    if (!options_.chooseFile) return;
    const auto file = options_.chooseFile();
    if (!file) return;
    btnClose->setEnabled(false);
    if (lookup_.importFile(*file)) afterReply();
    btnClose->setEnabled(true);
}

void TfrmLookupRPNs::afterReply() {
    edtLastRPNUpdate->setDate(ToQDate(lookup_.checkDate()));
    edtLastRPNUpdate->setEnabled(!lookup_.checkDateLocked());
    if (lookup_.notifyEnabled()) {
        btnRequestNew->setEnabled(true);
        btnRequestNew->setToolTip("Notify Revenue and get RPNs for new employees");
        edtRequestID->setText(Q(lookup_.requestId()));
    }
    refresh();
    showTab(TabErrors, "Errors (" + QString::number(lookup_.errorCount()) + ")",
            lookup_.errorCount() > 0);
    if (cbShowRPNs->isChecked() || lookup_.showRetrieved())
        showTab(TabRawRPNs, "RPNs Retrieved", true);
}

void TfrmLookupRPNs::fillNewEmployees() {
    filling_ = true;
    newModel_->removeRows(0, newModel_->rowCount());
    for (const RpnEmployeeRow& r : lookup_.newEmployees())
        newModel_->appendRow(
            {Tick(r.selected), Item(QString::number(r.empNo)), Item(Q(r.firstName)),
             Item(Q(r.lastName)), Item(Q(r.ppsn)), Item(Q(r.employmentId)), Item(Q(r.startDate)),
             Item(DateText(r.notifiedDate)), Item(Q(r.requestId)), Item(DateText(r.lastDate))});
    filling_ = false;
    edtNewEmployees->setText(QString::number(lookup_.newSelected()));
    const auto count = lookup_.newEmployees().size();
    showTab(TabNoRPNs, "Employees with No RPN (" + QString::number(count) + ")", count > 0);
}

void TfrmLookupRPNs::fillCeased() {
    filling_ = true;
    ceasedModel_->removeRows(0, ceasedModel_->rowCount());
    int ticked = 0;
    for (const RpnEmployeeRow& r : lookup_.ceasedEmployees()) {
        ticked += r.selected;
        ceasedModel_->appendRow({Tick(r.selected), Item(QString::number(r.empNo)),
                                 Item(Q(r.firstName)), Item(Q(r.lastName)), Item(Q(r.ppsn)),
                                 Item(Q(r.employmentId)), Item(Q(r.startDate)), Item(Q(r.rpnNum)),
                                 Item(DateText(r.rpnIssue))});
    }
    filling_ = false;
    edtCeasedSelected->setText(QString::number(ticked));
}

namespace {
// The list row of the grid row: the grid may be ordered by any column, so
// rows are found by their employee number.
std::optional<std::size_t> ListRow(const QStandardItemModel& model, int gridRow,
                                   const std::vector<RpnEmployeeRow>& rows) {
    const int empNo = model.item(gridRow, 1)->text().toInt();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].empNo == empNo) return i;
    return std::nullopt;
}
}  // namespace

void TfrmLookupRPNs::onNewItemChanged(int row, bool checked) {
    if (const auto at = ListRow(*newModel_, row, lookup_.newEmployees()))
        lookup_.tickNew(*at, checked);
    fillNewEmployees();
}

void TfrmLookupRPNs::onCeasedItemChanged(int row, bool checked) {
    if (const auto at = ListRow(*ceasedModel_, row, lookup_.ceasedEmployees()))
        lookup_.tickCeased(*at, checked);
    fillCeased();
}

void TfrmLookupRPNs::refresh() {
    fillNewEmployees();
    if (lookup_.newEmployees().empty())
        pageControl->setCurrentWidget(TabEmployees);
    else
        pageControl->setCurrentWidget(TabNoRPNs);

    withModel_->removeRows(0, withModel_->rowCount());
    for (const EmployeeWithRpn& e : lookup_.employeesWithRpn())
        withModel_->appendRow({Item(Q(e.rpnNum)), Item(DateText(e.issued)),
                               Item(QString::number(e.empNo)), Item(Q(e.firstName)),
                               Item(Q(e.lastName)), Item(Q(e.ppsn)), Item(Q(e.employmentId)),
                               Item(BasisText(e.taxBasis))});
    errorModel_->removeRows(0, errorModel_->rowCount());
    for (const RpnValidationError& e : lookup_.errors())
        errorModel_->appendRow({Item(Q(e.code)), Item(Q(e.path)), Item(Q(e.description))});
    rawModel_->removeRows(0, rawModel_->rowCount());
    for (const StagedRpn& r : lookup_.stagedRpns())
        rawModel_->appendRow({Item(Q(r.rpnNumberText)), Item(Q(r.familyName)), Item(Q(r.firstName)),
                              Item(Q(r.ppsn)), Item(Q(r.employmentId)), Item(r.applied ? "Y" : ""),
                              Item(Q(r.note)), Item(DateText(r.issueDate)),
                              Item(BasisText(r.taxBasis)),
                              Item(MoneyText(r.taxCredits, MoneyStyle::Plain)),
                              Item(MoneyText(r.cutOff1, MoneyStyle::Plain)),
                              Item(MoneyText(r.stdRate, MoneyStyle::Plain)),
                              Item(MoneyText(r.hiRate, MoneyStyle::Plain)),
                              Item(MoneyText(r.lpt, MoneyStyle::Plain)),
                              Item(MoneyText(r.payForTax, MoneyStyle::Plain)),
                              Item(MoneyText(r.taxDeducted, MoneyStyle::Plain))});
    for (QTableView* grid : {dgNewEmployees, dgRPNs, dgValidationErrs, dgRawRPNs, dbgCeased})
        grid->resizeColumnsToContents();
}

bool ShowRPNLookup(CompanySession& session, const RpnExchange& exchange,
                   const RpnLookupFormOptions& options, QWidget* parent) {
    TfrmLookupRPNs form(session, exchange, options, parent);
    form.prepare();
    form.exec();
    return true;
}

}  // namespace tv
