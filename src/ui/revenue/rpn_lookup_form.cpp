/*
 * A modal dialog for looking up RPNs. It builds a request bar and five tabbed lists; each list is
 * a ClientDataSet shown through an RpnListModel, and every action is passed to the RpnLookup
 * controller `lookup_`, after which the lists are refilled from it. The caller runs prepare()
 * before exec(): it reads the options, hides the optional tabs, lists employees without an RPN and
 * may run a look-up at once. Each exchange that succeeds (request, file import, registration,
 * ceased request) ends in afterReply(). Close is disabled while an exchange runs. A tick in a
 * "Select" column goes to the controller, and the cell then shows what the controller kept.
 */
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
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "data/client_dataset.h"
#include "platform/index_key_numbers.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "ui/kit/box_leaving.h"
#include "ui/kit/checked_cell.h"
#include "ui/kit/client_dataset_model.h"
#include "ui/kit/date_box.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"
#include "ui/revenue/ros_status_link.h"
#include "ui/revenue/submit_form_parts.h"

namespace tv {

namespace {

// Maps the service's one-letter basis codes to words, so "W" gives "Week One". Any other code is
// shown unchanged, so "X" stays "X".
std::string BasisText(const std::string& code) {
    if (code == "C") return "Cumulative";
    if (code == "W") return "Week One";
    if (code == "E") return "Emergency";
    return code;
}

// Shared by all five grids: read-only cells, whole-row selection and a stretched last column.
// Ticks still work because the model sets the check state itself.
constexpr GridStyle kListGrid{.readOnly = true, .wholeRows = true, .stretchLast = true};

// Must match the "Select" field defined for the no-RPN and ceased lists. tickColumn() and
// ShowTick() find the column by this name.
constexpr std::string_view kSelect = "Select";

// Wraps an integer as a cell value, for employee and RPN numbers.
ClientValue Whole(std::int64_t n) {
    return n;
}

// An RPN number kept as text ("12"), shown as the number it is, so that 9
// comes before 10.  The RPNs applied write nothing but digits there.
ClientValue RpnNumber(const std::string& text) {
    // Blanks are trimmed first, so " 12 " gives 12. Text that is empty, longer than nine
    // characters or not all digits gives an empty cell, so "12a" shows blank. Nine digits at most
    // (up to 999999999) means stoll always fits in 64 bits.
    const std::string t = TrimBlanks(text);
    if (t.empty() || t.size() > 9 || !IsAllDigits(t)) return {};
    return static_cast<std::int64_t>(std::stoll(t));
}

// A list of the form: amounts as the RPNs are shown (plain, rounded as
// every box rounds) and, when `onTick` is given, a "Select" column the user
// ticks.  A tick is handed on with the record number of its row (the
// rows are added in the order of the controller's list) and the list
// then shows what the handler left there.
class RpnListModel : public ClientDataSetModel {
public:
    // With no `onTick`, tickColumn() is false everywhere, so the list has no checkable column.
    RpnListModel(ClientDataSet& list, std::function<void(int, bool)> onTick = {})
        : ClientDataSetModel(list), onTick_(std::move(onTick)) {}

    QVariant data(const QModelIndex& index, int role) const override {
        // Money values are drawn as plain rounded text. The row check keeps an index past the data
        // set's rows away from value().
        if (role == Qt::DisplayRole && index.isValid() && index.row() < dataSet().rowCount())
            if (const Money* m = std::get_if<Money>(&dataSet().value(index.row(), index.column())))
                return MoneyText(*m, MoneyStyle::Plain);
        return ClientDataSetModel::data(index, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = ClientDataSetModel::flags(index);
        // Only the "Select" column of a list with a handler becomes checkable.
        if (tickColumn(index)) f |= Qt::ItemIsUserCheckable;
        return f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        // Only check-state edits of the tick column are taken; every other edit is refused. The
        // cell itself is not written here: the handler decides what ShowTick puts there. Returning
        // true tells the view the edit was handled.
        if (role != Qt::CheckStateRole || !tickColumn(index)) return false;
        onTick_(dataSet().recordNumber(index.row()), value.toInt() == Qt::Checked);
        return true;
    }

private:
    // True only for a valid cell within the data set's rows, on the column whose field is
    // "Select", in a list that has a handler.
    bool tickColumn(const QModelIndex& index) const {
        return onTick_ && index.isValid() && index.row() < dataSet().rowCount() &&
               index.column() == dataSet().fieldIndex(kSelect);
    }

    std::function<void(int, bool)> onTick_;
};

// Shows a tick of the controller's list on the row added `record`-th.
void ShowTick(ClientDataSet& list, int record, bool on) {
    // rowOfRecord maps the append order to the row now shown, which differs once a title click has
    // sorted the list. A negative row means no such record, and nothing is set.
    const int row = list.rowOfRecord(record);
    if (row >= 0) list.setValue(row, kSelect, on);
}

}  // namespace

// The models come after the lists they watch, so that they go first.
struct TfrmLookupRPNs::Lists {
    // fresh feeds "Employees with No RPN", withRpn "Employees with RPNs", errors "Errors", raw
    // "RPNs Retrieved" and ceased "Ceased Employees".
    ClientDataSet fresh, withRpn, errors, raw, ceased;
    std::unique_ptr<RpnListModel> freshModel, withModel, errorModel, rawModel, ceasedModel;
};

// `lookup_` gets the session, the exchange and the current prompter. `options_` must be set before
// buildRequestBar() reads openStatusPage, and `lists_` before the build steps define the lists.
TfrmLookupRPNs::TfrmLookupRPNs(CompanySession& session, RpnExchange exchange,
                               RpnLookupFormOptions options, QWidget* parent)
    : QDialog(parent),
      lookup_(session, std::move(exchange), CurrentPrompter()),
      options_(std::move(options)),
      lists_(std::make_unique<Lists>()) {
    setObjectName("TfrmLookupRPNs");
    setWindowTitle("Lookup Revenue Payroll Notifications");
    resize(900, 560);
    auto* layout = new QVBoxLayout(this);

    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu("File");
    mnuLoadRPNs = file->addAction("Import RPNs");
    mnuLoadRPNs->setObjectName("mnuLoadRPNs");
    layout->setMenuBar(menu);

    // The request bar goes above the tabs. The build calls then add the tabs in this order, which
    // fixes their left-to-right order.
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

    // Runs only after every widget exists, because it connects to all of them.
    connectActions();
    // The employees without an RPN, the page it opens on, show whole,
    // "Last Checked" last.
    dgNewEmployees->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    WidenForGrid(*this, *dgNewEmployees);
    // The other lists likewise, the window widening for each as its page
    // is shown; the service's error descriptions wrap over taller rows.
    for (QTableView* grid : {dgRPNs, dbgCeased})
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Column 2 of the errors list is "Desc", the service's description.
    WrapColumnTexts(*dgValidationErrs, 2);
    WrapColumnTexts(*dgRawRPNs, 6);  // "Note"
    // On a page change, only the grid now visible on the dialog widens it. The errors grid is left
    // out.
    GuardedConnect(pageControl, &QTabWidget::currentChanged, this, [this] {
        for (QTableView* grid : {dgNewEmployees, dgRPNs, dgRawRPNs, dbgCeased})
            if (grid->isVisibleTo(this)) WidenForGrid(*this, *grid);
    });
}

TfrmLookupRPNs::~TfrmLookupRPNs() = default;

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
    // It starts ticked and hidden, so while it stays ticked afterReply() shows the "RPNs
    // Retrieved" tab after every reply.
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
    // This testing panel is shown by prepare() only when `options_.showOptions` is set.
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
    DefineList(lists_->fresh,
               {{"Select", "Select", ClientFieldType::Boolean},
                {"EmpNo", "Emp~No.", ClientFieldType::Integer},
                {"FName", "First Name", ClientFieldType::String},
                {"LName", "Last Name", ClientFieldType::String},
                {"PPSN", "PPSN", ClientFieldType::String},
                {"EMPL_ID", "Employment~ID", ClientFieldType::String},
                {"StartDate", "Start Date", ClientFieldType::String},
                {"Notified", "Notified", ClientFieldType::Date},
                {"RequestID", "Request ID", ClientFieldType::String},
                {"LastChecked", "Last Checked", ClientFieldType::Date}},
               "LName");
    // Ticks in this list go through newTicked() to the controller.
    lists_->freshModel = std::make_unique<RpnListModel>(
        lists_->fresh, [this](int record, bool on) { newTicked(record, on); });
    dgNewEmployees = NewGrid(TabNoRPNs, "dgNewEmployees", nullptr, kListGrid);
    ShowClientDataSet(*dgNewEmployees, *lists_->freshModel);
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
    // Request IDs longer than 50 characters cannot be typed.
    edtRequestID->setMaxLength(50);
    noFooter->addWidget(edtRequestID);
    btnRequestNew = new QPushButton("Register New Employees", TabNoRPNs);
    btnRequestNew->setObjectName("btnRequestNew");
    // Stays disabled until a reply for which lookup_.notifyEnabled() is true.
    btnRequestNew->setEnabled(false);
    noFooter->addWidget(btnRequestNew);
    noLayout->addLayout(noFooter);
    pageControl->addTab(TabNoRPNs, "Employees with No RPN");
}

void TfrmLookupRPNs::buildRpnTabs() {
    TabEmployees = new QWidget(pageControl);
    TabEmployees->setObjectName("TabEmployees");
    auto* withLayout = new QVBoxLayout(TabEmployees);
    DefineList(lists_->withRpn,
               {{"RPNNum", "RPN~Num", ClientFieldType::Integer},
                {"RPN_Issue", "Issued", ClientFieldType::Date},
                {"EmpNo", "Emp~No", ClientFieldType::Integer},
                {"FName", "First Name", ClientFieldType::String},
                {"LName", "Last Name", ClientFieldType::String},
                {"RSINO", "PPSN", ClientFieldType::String},
                {"Empl_id", "Employment ID", ClientFieldType::String},
                {"TaxBasis", "Tax Basis", ClientFieldType::String}},
               "LName");
    // No tick handler, so this list has no checkable column; the same holds for the errors and
    // retrieved lists.
    lists_->withModel = std::make_unique<RpnListModel>(lists_->withRpn);
    dgRPNs = NewGrid(TabEmployees, "dgRPNs", nullptr, kListGrid);
    ShowClientDataSet(*dgRPNs, *lists_->withModel);
    withLayout->addWidget(dgRPNs);
    pageControl->addTab(TabEmployees, "Employees with RPNs");

    TabErrors = new QWidget(pageControl);
    TabErrors->setObjectName("TabErrors");
    auto* errLayout = new QVBoxLayout(TabErrors);
    DefineList(lists_->errors, {{"Code", "Code", ClientFieldType::String},
                                {"Path", "Path", ClientFieldType::String},
                                {"Desc", "Description", ClientFieldType::String}});
    lists_->errorModel = std::make_unique<RpnListModel>(lists_->errors);
    dgValidationErrs = NewGrid(TabErrors, "dgValidationErrs", nullptr, kListGrid);
    ShowClientDataSet(*dgValidationErrs, *lists_->errorModel);
    errLayout->addWidget(dgValidationErrs);
    pageControl->addTab(TabErrors, "Errors");

    TabRawRPNs = new QWidget(pageControl);
    TabRawRPNs->setObjectName("TabRawRPNs");
    auto* rawLayout = new QVBoxLayout(TabRawRPNs);
    // The amount columns are numbers, and RpnListModel draws Money values as plain text.
    DefineList(lists_->raw, {{"RPN_Num", "RPN", ClientFieldType::Integer},
                             {"LName", "Last Name", ClientFieldType::String},
                             {"FName", "First Name", ClientFieldType::String},
                             {"PPSNUM", "PPSN", ClientFieldType::String},
                             {"EMPL_ID", "Employment ID", ClientFieldType::String},
                             {"Applied", "Applied", ClientFieldType::String},
                             {"Note", "Note", ClientFieldType::String},
                             {"RPN_Issue", "Issued", ClientFieldType::Date},
                             {"TaxBasis", "Tax Basis", ClientFieldType::String},
                             {"ATaxCredit", "Tax Credits", ClientFieldType::Number},
                             {"ACutoff1", "Cut-off", ClientFieldType::Number},
                             {"STD_RATE", "Std Rate", ClientFieldType::Number},
                             {"HI_RATE", "Higher Rate", ClientFieldType::Number},
                             {"LPT_AMT", "LPT", ClientFieldType::Number},
                             {"PAYE_GROSS", "Pay to Date", ClientFieldType::Number},
                             {"TAX_PAID", "Tax to Date", ClientFieldType::Number}});
    lists_->rawModel = std::make_unique<RpnListModel>(lists_->raw);
    dgRawRPNs = NewGrid(TabRawRPNs, "dgRawRPNs", nullptr, kListGrid);
    ShowClientDataSet(*dgRawRPNs, *lists_->rawModel);
    rawLayout->addWidget(dgRawRPNs);
    pageControl->addTab(TabRawRPNs, "RPNs Retrieved");
}

void TfrmLookupRPNs::buildCeasedTab() {
    TabCeased = new QWidget(pageControl);
    TabCeased->setObjectName("TabCeased");
    auto* ceasedLayout = new QVBoxLayout(TabCeased);
    DefineList(lists_->ceased,
               {{"Select", "Select", ClientFieldType::Boolean},
                {"EmpNo", "Emp~No.", ClientFieldType::Integer},
                {"FName", "First Name", ClientFieldType::String},
                {"LName", "Last Name", ClientFieldType::String},
                {"PPSN", "PPSN", ClientFieldType::String},
                {"EMPL_ID", "Employment ID", ClientFieldType::String},
                {"txtFinishDate", "Finish Date", ClientFieldType::String},
                {"RPNNum", "RPN", ClientFieldType::Integer},
                {"RPN_Issue", "Issued", ClientFieldType::Date}},
               "LName");
    // Ticks here go through ceasedTicked(). prepare() hides this tab until "Show Ceased Employees"
    // is ticked.
    lists_->ceasedModel = std::make_unique<RpnListModel>(
        lists_->ceased, [this](int record, bool on) { ceasedTicked(record, on); });
    dbgCeased = NewGrid(TabCeased, "dbgCeased", nullptr, kListGrid);
    ShowClientDataSet(*dbgCeased, *lists_->ceasedModel);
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
        // With "Load from file" ticked, the button imports a chosen file instead of asking the
        // service.
        if (cbLoadFile->isChecked()) {
            runLookup(true);
            return;
        }
        // The request asks for what was issued since the date shown (the
        // button may be pressed by its key, the box never left).
        const std::optional<QDate> typed = edtLastRPNUpdate->dateOf(edtLastRPNUpdate->text());
        // First the box must have taken its text. Then, if the box is enabled and holds a valid
        // typed date that differs from lookup_.checkDate(), no request is sent. So a request only
        // asks since the date the controller holds.
        if (RefuseIfDateNotTaken(this)) return;
        if (edtLastRPNUpdate->isEnabled() && typed && typed->isValid() &&
            FromQDate(*typed) != lookup_.checkDate())
            return;
        // Close stays disabled for the whole exchange and is enabled again whether the request
        // succeeds or fails.
        btnClose->setEnabled(false);
        // The "Save json files" box is read again before every exchange.
        lookup_.setSaveJson(cbSave_json->isChecked());
        if (lookup_.requestRpns()) afterReply();
        btnClose->setEnabled(true);
    });
    GuardedConnect(mnuLoadRPNs, &QAction::triggered, this, [this] { runLookup(true); });
    // The proxy is the form's alone: nothing of it is written anywhere.
    GuardedConnect(cbDebugProxy, &QCheckBox::toggled, this,
                   [this](bool on) { lookup_.setDebugProxy(on); });
    // If the controller refuses the date, its own date is put back in the box. The refusal flag is
    // cleared on the next pass of the event loop, so only the box-left check of this same key or
    // click sees it.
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
    // The typed ID is handed to the controller and checked. The box then shows the controller's
    // value, which the check may have changed, and the check's result decides whether the box may
    // be left.
    ConnectBoxLeft(edtRequestID, this, [this] {
        lookup_.requestId() = edtRequestID->text().toStdString();
        const bool ok = lookup_.checkRequestId();
        edtRequestID->setText(Q(lookup_.requestId()));
        return ok;
    });
    GuardedConnect(btnRequestNew, &QPushButton::clicked, this, [this] {
        // The ID is copied again because the button can be pressed while the box still has focus.
        lookup_.requestId() = edtRequestID->text().toStdString();
        lookup_.setSaveJson(cbSave_json->isChecked());
        btnClose->setEnabled(false);
        const bool ok = lookup_.registerNewEmployees();
        edtRequestID->setText(Q(lookup_.requestId()));
        if (ok) afterReply();
        btnClose->setEnabled(true);
        // The no-RPN list is refilled even after a failed registration, so it always shows the
        // controller's rows and ticks.
        fillNewEmployees();
    });
    GuardedConnect(cbShowCeased, &QCheckBox::toggled, this, [this](bool on) {
        // Unticking hides the ceased tab and returns to the employees-with-RPN page.
        if (!on) {
            showTab(TabCeased, {}, false);
            pageControl->setCurrentWidget(TabEmployees);
            return;
        }
        lookup_.listCeasedEmployees();
        fillCeased();
        // With no ceased employees, the tab is not shown. For three ceased employees the caption
        // reads "Ceased Employees (3)".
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
        // The ceased list is refilled whether or not the request succeeded.
        fillCeased();
    });
}

void TfrmLookupRPNs::showTab(QWidget* tab, const QString& caption, bool visible) {
    const int index = pageControl->indexOf(tab);
    // An empty caption leaves the tab's text as it was.
    if (!caption.isEmpty()) pageControl->setTabText(index, caption);
    pageControl->setTabVisible(index, visible);
}

void TfrmLookupRPNs::prepare() {
    // init() must come first, because the boxes below copy the controller's options and date from
    // it.
    lookup_.init();
    pnlDebug->setVisible(options_.showOptions);
    cbSave_json->setChecked(lookup_.saveJson());
    cbDebugProxy->setChecked(lookup_.debugProxy());
    edtLastRPNUpdate->setDate(ToQDate(lookup_.checkDate()));
    if (lookup_.checkDateLocked()) {
        edtLastRPNUpdate->setEnabled(false);
        setToolTip("RPNs are initally issued in Dec 2025");
    }
    // These three tabs are shown later: errors and retrieved RPNs by afterReply(), ceased
    // employees by the "Show Ceased Employees" box.
    showTab(TabErrors, {}, false);
    showTab(TabRawRPNs, {}, false);
    showTab(TabCeased, {}, false);
    // Whatever the answer to the question, requests and imports are disabled for this showing.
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
    // The automatic look-up runs only when requests are still allowed (no PPSN suffix, year not
    // closed), no file load is ticked and the controller says one is due.
    if (btnSubmit->isEnabled() && !cbLoadFile->isChecked() && lookup_.lookupDue()) {
        btnClose->setEnabled(false);
        if (lookup_.lookupSince()) afterReply();
        btnClose->setEnabled(true);
    }
    // Set again so that Return presses "Request RPNs" once the form is shown.
    btnSubmit->setDefault(true);
}

void TfrmLookupRPNs::runLookup(bool fromFile) {
    // Only the file path does anything. With no chooser, or a cancelled choice, nothing happens.
    if (!fromFile) return;
    if (!options_.chooseFile) return;
    const auto file = options_.chooseFile();
    if (!file) return;
    btnClose->setEnabled(false);
    if (lookup_.importFile(*file)) afterReply();
    btnClose->setEnabled(true);
}

void TfrmLookupRPNs::afterReply() {
    // The date box follows the controller's date after each reply and is disabled while that date
    // is locked.
    edtLastRPNUpdate->setDate(ToQDate(lookup_.checkDate()));
    edtLastRPNUpdate->setEnabled(!lookup_.checkDateLocked());
    // The notification controls are enabled here only. A later reply that does not allow
    // notification leaves them as they were.
    if (lookup_.notifyEnabled()) {
        btnRequestNew->setEnabled(true);
        btnRequestNew->setToolTip("Notify Revenue and get RPNs for new employees");
        edtRequestID->setText(Q(lookup_.requestId()));
    }
    refresh();
    // The errors tab appears only with errors, so with 2 errors it reads "Errors (2)"; with 0 it
    // is hidden.
    showTab(TabErrors, "Errors (" + QString::number(lookup_.errorCount()) + ")",
            lookup_.errorCount() > 0);
    if (cbShowRPNs->isChecked() || lookup_.showRetrieved())
        showTab(TabRawRPNs, "RPNs Retrieved", true);
}

void TfrmLookupRPNs::fillNewEmployees() {
    // Rows take their places in the order the user chose last.
    ClientDataSet& list = lists_->fresh;
    list.emptyDataSet();
    // Values are appended in the field order of the list as defined in buildNoRpnTab(). The append
    // order also gives each row the record number newTicked() uses as an index into
    // newEmployees().
    for (const RpnEmployeeRow& r : lookup_.newEmployees())
        list.appendRow(
            {r.selected, Whole(r.empNo), OptionalValue(r.firstName), OptionalValue(r.lastName),
             OptionalValue(r.ppsn), OptionalValue(r.employmentId), OptionalValue(r.startDate),
             OptionalValue(r.notifiedDate), OptionalValue(r.requestId), OptionalValue(r.lastDate)});
    edtNewEmployees->setText(QString::number(lookup_.newSelected()));
    const auto count = lookup_.newEmployees().size();
    // With no such employees the tab is hidden, so refresh() then opens on the employees-with-RPN
    // page.
    showTab(TabNoRPNs, "Employees with No RPN (" + QString::number(count) + ")", count > 0);
}

void TfrmLookupRPNs::fillCeased() {
    ClientDataSet& list = lists_->ceased;
    list.emptyDataSet();
    // Values follow the ceased list's field order. The RPN is shown as a number through
    // RpnNumber(), so 9 sorts before 10.
    for (const RpnEmployeeRow& r : lookup_.ceasedEmployees())
        list.appendRow({r.selected, Whole(r.empNo), OptionalValue(r.firstName),
                        OptionalValue(r.lastName), OptionalValue(r.ppsn),
                        OptionalValue(r.employmentId), OptionalValue(r.startDate),
                        RpnNumber(r.rpnNum), OptionalValue(r.rpnIssue)});
    showCeasedCount();
}

void TfrmLookupRPNs::showCeasedCount() {
    int ticked = 0;
    // The count comes from the controller's ticks, not from the grid; each true `selected` adds
    // one.
    for (const RpnEmployeeRow& r : lookup_.ceasedEmployees()) ticked += r.selected;
    edtCeasedSelected->setText(QString::number(ticked));
}

void TfrmLookupRPNs::newTicked(int record, bool checked) {
    const auto at = static_cast<std::size_t>(record);
    // Records outside the controller's list are ignored. The record number is the index because
    // rows were appended in the controller's order.
    if (record < 0 || at >= lookup_.newEmployees().size()) return;
    std::string refusal;
    // The controller may refuse the tick, filling `refusal`. ShowTick then shows the controller's
    // `selected`, so a refused tick reverts in the grid.
    lookup_.tickNew(at, checked, refusal);
    ShowTick(lists_->fresh, record, lookup_.newEmployees()[at].selected);
    edtNewEmployees->setText(QString::number(lookup_.newSelected()));
    sayAfterTick(refusal);
}

void TfrmLookupRPNs::ceasedTicked(int record, bool checked) {
    const auto at = static_cast<std::size_t>(record);
    // The same steps as newTicked(), for the controller's ceased list.
    if (record < 0 || at >= lookup_.ceasedEmployees().size()) return;
    std::string refusal;
    lookup_.tickCeased(at, checked, refusal);
    ShowTick(lists_->ceased, record, lookup_.ceasedEmployees()[at].selected);
    showCeasedCount();
    sayAfterTick(refusal);
}

void TfrmLookupRPNs::sayAfterTick(const std::string& refusal) {
    // Said once the list shows the tick refused, never from inside the
    // list's change of the cell.
    if (!refusal.empty())
        AfterCellCommitted(this, [this, refusal] { lookup_.sayTickRefused(refusal); });
}

// Refills every list except the ceased one, which is filled only by fillCeased(). It opens the
// no-RPN page when that list has rows.
void TfrmLookupRPNs::refresh() {
    fillNewEmployees();
    if (lookup_.newEmployees().empty())
        pageControl->setCurrentWidget(TabEmployees);
    else
        pageControl->setCurrentWidget(TabNoRPNs);

    ClientDataSet& with = lists_->withRpn;
    with.emptyDataSet();
    // Tax basis codes are shown as words by BasisText().
    for (const EmployeeWithRpn& e : lookup_.employeesWithRpn())
        with.appendRow({RpnNumber(e.rpnNum), OptionalValue(e.issued), Whole(e.empNo),
                        OptionalValue(e.firstName), OptionalValue(e.lastName),
                        OptionalValue(e.ppsn), OptionalValue(e.employmentId),
                        OptionalValue(BasisText(e.taxBasis))});
    ClientDataSet& errors = lists_->errors;
    errors.emptyDataSet();
    for (const RpnValidationError& e : lookup_.errors())
        errors.appendRow(
            {OptionalValue(e.code), OptionalValue(e.path), OptionalValue(e.description)});
    ClientDataSet& raw = lists_->raw;
    raw.emptyDataSet();
    for (const StagedRpn& r : lookup_.stagedRpns())
        // A number the tables cannot hold is left blank; the note says why.
        raw.appendRow({r.numberProblem.empty() ? Whole(r.rpnNumber) : ClientValue(),
                       OptionalValue(r.familyName), OptionalValue(r.firstName),
                       OptionalValue(r.ppsn), OptionalValue(r.employmentId),
                       OptionalValue(std::string(r.applied ? "Y" : "")), OptionalValue(r.note),
                       OptionalValue(r.issueDate), OptionalValue(BasisText(r.taxBasis)),
                       OptionalValue(r.taxCredits), OptionalValue(r.cutOff1),
                       OptionalValue(r.stdRate), OptionalValue(r.hiRate), OptionalValue(r.lpt),
                       OptionalValue(r.payForTax), OptionalValue(r.taxDeducted)});
    // Columns are sized to their new contents after every refill.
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
