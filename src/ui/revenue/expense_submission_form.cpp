#include "ui/revenue/expense_submission_form.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <map>

#include "data/client_dataset.h"
#include "platform/prompts.h"
#include "revenue/connection_check.h"
#include "revenue/ros_utils.h"
#include "rules/identifiers.h"
#include "ui/kit/caption_tabs.h"
#include "ui/kit/client_dataset_model.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/window_fit.h"
#include "ui/revenue/rpn_commands.h"

namespace tv {

using expenses::ExpenseDeletion;
using expenses::ExpenseLine;
using expenses::LineKind;

namespace {

struct Column {
    std::string field;
    std::string caption;
    ClientFieldType type = ClientFieldType::String;
};

constexpr ClientFieldType kText = ClientFieldType::String;
constexpr ClientFieldType kWhole = ClientFieldType::Integer;
constexpr ClientFieldType kAmount = ClientFieldType::Number;
constexpr ClientFieldType kDate = ClientFieldType::Date;
constexpr ClientFieldType kFlag = ClientFieldType::Boolean;

const std::vector<Column> kItemColumns = {
    {"EmpNo", "Emp~No", kWhole},
    {"LName", "Last Name", kText},
    {"Fname", "First Name", kText},
    {"RSINo", "PPSN", kText},
    {"Empl_Id", "Empl~ID", kText},
    {"Invalid", "Invalid", kFlag},
    {"InvalidReason", "Reason Invalid", kText},
    {"ExPayDate", "Payment~Date", kDate},
    {"Category", "Category", kText},
    {"subCategory", "Subcategory", kText},
    {"NumDays", "Days", kWhole},
    {"Amount", "Amount", kAmount},
    {"CtryCode", "Cntry~Code", kText},
    {"Addr1", "Address Line 1", kText},
    {"DOB", "Date of~Birth", kDate},
};

std::vector<Column> CorrectionColumns() {
    std::vector<Column> c = {{"EB_RunRef", "Run Reference", kText},
                             {"PrevLineItemID", "Previous~Line Item ID", kText},
                             {"Action", "Action", kText}};
    c.insert(c.end(), kItemColumns.begin(), kItemColumns.end());
    return c;
}

const std::vector<Column> kDeletionColumns = {
    {"lineItem", "Line Item ID", kText},
    {"Empno", "Emp~No", kWhole},
    {"FName", "Frist Name", kText},
    {"LName", "Last Name", kText},
    {"PPSN", "PPSN", kText},
    {"Empl_ID", "Empl~ID", kText},
    {"PayDate", "Pay~Date", kDate},
    {"Category", "Category", kText},
    {"SubCategory", "Sub Category", kText},
    {"InvalidReason", "Reason Invalid", kText},
};

const std::vector<Column> kConfirmedColumns = {
    {"lineItem", "Line Item ID", kText},
    {"Empno", "Emp~No", kWhole},
    {"FName", "Frist Name", kText},
    {"LName", "Last Name", kText},
    {"PPSN", "PPSN", kText},
    {"Empl_ID", "Empl~ID", kText},
    {"PayDate", "Pay~Date", kDate},
    {"ROSDone", "ROS~Done", kFlag},
};

const std::vector<Column> kSubmittedColumns = {
    {"EMPNO", "Emp No", kWhole},
    {"LNAME", "Last Name", kText},
    {"FNAME", "First Name", kText},
    {"EXPAYDATE", "Payment~Date", kDate},
    {"LineItemID", "Line Item ID", kText},
    {"PPSNUM", "PPSN", kText},
    {"EMPL_ID", "Emp~ID", kText},
    {"EB_CATE", "Category", kText},
    {"EB_SUBCATE", "Sub Category", kText},
    {"NUMDAYS", "No. of~Days", kWhole},
    {"AMOUNT", "Amount", kAmount},
    {"PSeqNum", "Payslip~Seq Num", kWhole},
    {"PrevItemID", "Previous~Line Item ID", kText},
    {"ROSWarn", "ROS Warning", kFlag},
    {"ROSNote", "ROS Note", kText},
    {"ROSStatus", "ROS Status", kText},
    {"WORKS_NO", "Works No.", kText},
    {"DOB", "Date of~Birth", kDate},
    {"ADDR1", "Address Line 1", kText},
    {"ADDR2", "Address Line 2", kText},
    {"ADDR3", "Address Line 3", kText},
    {"COUNTY", "County", kText},
    {"EIRCode", "EirCode", kText},
    {"CTRYCode", "Ctry~Code", kText},
};

const std::vector<Column> kErrorColumns = {{"LineItemID", "Line Item ID", kText},
                                           {"Code", "Code", kText},
                                           {"Path", "Path", kText},
                                           {"Desc", "Description", kText}};

const std::vector<Column> kInvalidColumns = {
    {"lineItemID", "Line Item ID", kText},
    {"Code", "Code", kText},
    {"Path", "Path", kText},
    {"Desc", "Description", kText},
    {"EmpNo", "Emp~No", kWhole},
    {"EmpName", "Employee Name", kText},
};

void DefineList(ClientDataSet& list, const std::vector<Column>& columns, const char* orderBy) {
    list.clearFields();
    for (const Column& c : columns) {
        ClientFieldDef def;
        def.name = c.field;
        def.type = c.type;
        def.decimals = c.type == kAmount ? 2 : 0;
        def.displayLabel = c.caption;
        list.addField(std::move(def));
    }
    list.createDataSet();
    SortClientDataSetByField(list, orderBy);
}

ClientValue Opt(Date d) {
    if (d.isBlank()) return {};
    return d;
}

ClientValue Opt(const std::string& s) {
    if (s.empty()) return {};
    return s;
}

// The display row of a line: the employee's address and date of birth
// only where they go out.
std::vector<ClientValue> ItemRow(const ExpenseLine& l) {
    const auto& e = l.employee;
    return {std::int64_t{l.item.empNo},
            Opt(e.lastName),
            Opt(e.firstName),
            Opt(e.ppsn),
            Opt(e.employmentId),
            !l.invalidReason.empty(),
            Opt(l.invalidReason),
            Opt(l.item.paidOn),
            Opt(l.row.category),
            Opt(l.row.subCategory),
            std::int64_t{l.row.numDays},
            l.row.amount,
            Opt(l.sendAll ? e.countryCode : ""),
            Opt(l.sendAll ? e.addr1 : ""),
            l.sendAll ? Opt(e.dob) : ClientValue()};
}

void ShowInvalidColumns(QTableView& grid, const ClientDataSet& rows, bool any) {
    for (const char* f : {"Invalid", "InvalidReason"})
        if (rows.fieldIndex(f) >= 0) grid.setColumnHidden(rows.fieldIndex(f), !any);
}

}  // namespace

struct TfrmSubmitExpBenefit::PageList {
    ClientDataSet data;
    std::unique_ptr<AmountListModel> model;
    QTableView* view = nullptr;
};

TfrmSubmitExpBenefit::TfrmSubmitExpBenefit(expenses::ExpenseSubmissionController& controller,
                                           ExpenseSubmissionFormOptions options, QWidget* parent)
    : QDialog(parent), controller_(controller), options_(std::move(options)) {
    setObjectName("frmSubmitExpBenefit");
    setWindowTitle("ROS Submit Expenses & Benefits for Enhanced Reporting");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* ids = new QFormLayout;
    const bool anyNew = controller_.plan().hasNewItems();
    subId_ = new QLineEdit(anyNew ? Q(controller_.proposedSubId()) : QString());
    subId_->setObjectName("edtSubID");
    subId_->setMaxLength(20);
    runRef_ = new QLineEdit(anyNew ? Q(controller_.proposedRunRef()) : QString());
    runRef_->setObjectName("edtExpRunRef");
    runRef_->setMaxLength(20);
    ids->addRow("Submission ID", subId_);
    ids->addRow("Exp Benefit Run Reference", runRef_);
    submit_ = new QPushButton("Submit Expenses / Benefits");
    submit_->setObjectName("btnSubmit");
    submit_->setDefault(true);
    submit_->setEnabled(controller_.submitEnabled());
    ids->addRow("", submit_);
    top->addLayout(ids);
    GuardedConnect(runRef_, &QLineEdit::editingFinished, this,
                   [this] { leaveIdBox(runRef_, "Ecpense/Benefit Run Reference"); });
    GuardedConnect(subId_, &QLineEdit::editingFinished, this,
                   [this] { leaveIdBox(subId_, "Submission ID"); });

    auto* summary = new QGroupBox("Summary");
    auto* sum = new QFormLayout(summary);
    auto readOnly = [](const char* name) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        e->setReadOnly(true);
        return e;
    };
    amount_ = readOnly("edtTotalAmount");
    count_ = readOnly("edtItemCount");
    deleted_ = readOnly("edtDeleteCount");
    status_ = readOnly("edtSubStatus");
    sum->addRow("Total Amount Submitted", amount_);
    sum->addRow("No. Expense/Benefit items submitted", count_);
    sum->addRow("No.  Expense/Benefit items deleted", deleted_);
    sum->addRow("Submission Status", status_);
    top->addWidget(summary);

    auto* side = new QVBoxLayout;
    auto* rosStatus = new QLabel("<a href=\"status\">ROS Status</a>");
    rosStatus->setObjectName("lblROSStatus");
    rosStatus->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    rosStatus->setVisible(static_cast<bool>(options_.openStatusPage));
    GuardedConnect(rosStatus, &QLabel::linkActivated, this, [this] {
        if (options_.openStatusPage) options_.openStatusPage();
    });
    side->addWidget(rosStatus);
    buildTestingGroup(side);
    side->addStretch();
    top->addLayout(side, 1);
    layout->addLayout(top);

    tabs_ = new CaptionTabWidget;
    tabs_->setObjectName("pgcExpBenefits");
    addPage(NewItems, "grdExpBenefits");
    addPage(Corrections, "grdCorrections");
    addPage(Deletions, "grdToDelete");
    addPage(DeletedSubmissions, "grdConfirmDelete");
    addPage(SubmittedItems, "grdSubmitted");
    addPage(Errors, "grdValErrors");
    addPage(InvalidItems, "grdInvalidEB");
    addPage(Warnings, "grdWarnings");
    layout->addWidget(tabs_, 1);

    auto* close = new QPushButton("Close");
    close->setObjectName("btnClose");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    GuardedConnect(submit_, &QPushButton::clicked, this, &TfrmSubmitExpBenefit::submitPressed);
    GuardedConnect(close, &QPushButton::clicked, this, &QDialog::accept);
    showItems();
    FitToScreen(*this, QSize(1100, 620));
}

TfrmSubmitExpBenefit::~TfrmSubmitExpBenefit() {
    // Destroying a shown dialog takes the focus from a box: the boxes stop
    // reporting to this form first.
    for (QLineEdit* box : {runRef_, subId_}) box->disconnect(this);
}

void TfrmSubmitExpBenefit::buildTestingGroup(QBoxLayout* layout) {
    const std::filesystem::path& folder = options_.companyFolder;
    grpTesting_ = new QGroupBox("Testing");
    grpTesting_->setObjectName("grpTesting");
    auto* group = new QVBoxLayout(grpTesting_);
    auto* boxes = new QHBoxLayout;
    auto* pit3 = new QCheckBox("PIT3");
    pit3->setObjectName("chkPIT3");
    auto* proxy = new QCheckBox("Use debugging proxy (127.0.0.1:8888)");
    proxy->setObjectName("chkProxy");
    auto* saveJson = new QCheckBox("Save json files");
    saveJson->setObjectName("cbSave_json");
    for (QCheckBox* b : {pit3, proxy, saveJson}) boxes->addWidget(b);
    boxes->addStretch();
    group->addLayout(boxes);
    auto* log = new QCheckBox("Connection Log File");
    log->setObjectName("chkConnectionLog");
    group->addWidget(log);
    auto* last = new QHBoxLayout;
    auto* testSubId = new QLineEdit(Q(controller_.lastSubId()));
    testSubId->setObjectName("edtTestSubID");
    testSubId->setReadOnly(true);
    last->addWidget(new QLabel("Test Sub ID"));
    last->addWidget(testSubId, 1);
    group->addLayout(last);
    layout->addWidget(grpTesting_);

    grpTesting_->setVisible(ReadRosOption(folder, "ShowOptions") == 1);
    pit3->setChecked(ReadRosOption(folder, "PIT3Data") == 1);
    proxy->setChecked(options_.developerMode);
    saveJson->setChecked(ReadRosOption(folder, "SaveJson") == 1);
    controller_.setTestEnvironment(pit3->isChecked());
    controller_.setDebugProxy(proxy->isChecked());
    controller_.setSaveJson(saveJson->isChecked());
    if (saveJson->isChecked()) ensureJsonFolder();
    GuardedConnect(pit3, &QCheckBox::clicked, this, [this](bool on) {
        controller_.setTestEnvironment(on);
        SaveRosOptionOfBox(options_.companyFolder, "PIT3Data", on);
    });
    GuardedConnect(proxy, &QCheckBox::toggled, this,
                   [this](bool on) { controller_.setDebugProxy(on); });
    GuardedConnect(saveJson, &QCheckBox::clicked, this, [this](bool on) {
        controller_.setSaveJson(on);
        SaveRosOptionOfBox(options_.companyFolder, "SaveJson", on);
        if (on) ensureJsonFolder();
    });
    GuardedConnect(log, &QCheckBox::toggled, this, [this](bool on) {
        if (on) ensureJsonFolder();
        controller_.setConnectionLog(on ? ConnectionLogPath(options_.companyFolder)
                                        : std::filesystem::path());
    });
}

void TfrmSubmitExpBenefit::ensureJsonFolder() {
    const std::filesystem::path folder = ConnectionLogPath(options_.companyFolder).parent_path();
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        CurrentPrompter().warning(
            "The folder " + folder.string() + " could not be created:\r\n" + ec.message(),
            "ROS Options");
}

void TfrmSubmitExpBenefit::addPage(Page p, const char* name) {
    auto entry = std::make_unique<PageList>();
    entry->model = std::make_unique<AmountListModel>(entry->data);
    auto* view = new QTableView;
    SetUpGrid(*view, name, {.readOnly = true, .wholeRows = true, .fitColumns = true});
    ShowClientDataSet(*view, *entry->model);
    entry->view = view;
    pages_.push_back(std::move(entry));
    const int index = tabs_->addTab(view, QString());
    Q_ASSERT(index == static_cast<int>(p));
    (void)index;
}

QTableView* TfrmSubmitExpBenefit::grid(Page p) const {
    return pages_[static_cast<std::size_t>(p)]->view;
}

ClientDataSet& TfrmSubmitExpBenefit::list(Page p) const {
    return pages_[static_cast<std::size_t>(p)]->data;
}

void TfrmSubmitExpBenefit::setPageShown(Page p, bool shown, const QString& caption) {
    const int index = static_cast<int>(p);
    if (!caption.isEmpty()) tabs_->setTabText(index, caption);
    tabs_->setTabVisible(index, shown);
}

void TfrmSubmitExpBenefit::showItems() {
    ClientDataSet& fresh = list(NewItems);
    ClientDataSet& corrections = list(Corrections);
    DefineList(fresh, kItemColumns, "LName");
    DefineList(corrections, CorrectionColumns(), "LName");
    bool freshInvalid = false, correctionInvalid = false;
    for (const ExpenseLine& l : controller_.plan().lines) {
        if (l.kind == LineKind::New) {
            fresh.appendRow(ItemRow(l));
            freshInvalid = freshInvalid || !l.invalidReason.empty();
        } else {
            std::vector<ClientValue> row = {Opt(l.row.runRef), Opt(l.row.prevItemId),
                                            Opt(l.row.rosAction)};
            for (ClientValue& v : ItemRow(l)) row.push_back(std::move(v));
            corrections.appendRow(std::move(row));
            correctionInvalid = correctionInvalid || !l.invalidReason.empty();
        }
    }
    ShowInvalidColumns(*grid(NewItems), fresh, freshInvalid);
    ShowInvalidColumns(*grid(Corrections), corrections, correctionInvalid);
    setPageShown(NewItems, fresh.rowCount() > 0,
                 QString("Expense/Benefits (%1)").arg(fresh.rowCount()));
    setPageShown(Corrections, corrections.rowCount() > 0,
                 QString("Replacements / Re-sendings (%1) ").arg(corrections.rowCount()));
    DefineList(list(Deletions), kDeletionColumns, "LName");
    DefineList(list(DeletedSubmissions), kConfirmedColumns, "LName");
    DefineList(list(SubmittedItems), kSubmittedColumns, "LNAME");
    DefineList(list(Errors), kErrorColumns, "LineItemID");
    DefineList(list(InvalidItems), kInvalidColumns, "EmpName");
    DefineList(list(Warnings), kErrorColumns, "LineItemID");
    for (Page p : {DeletedSubmissions, SubmittedItems, Errors, InvalidItems, Warnings})
        setPageShown(p, false);
    showDeletions();
    for (Page p : {NewItems, Deletions, Corrections})
        if (tabs_->isTabVisible(p)) {
            tabs_->setCurrentIndex(p);
            break;
        }
}

void TfrmSubmitExpBenefit::showDeletions() {
    ClientDataSet& waiting = list(Deletions);
    waiting.emptyDataSet();
    bool invalid = false;
    for (const ExpenseDeletion& d : controller_.plan().deletions) {
        waiting.appendRow({Opt(d.lineItemId), std::int64_t{d.empNo}, Opt(d.firstName),
                           Opt(d.lastName), Opt(d.ppsn), Opt(d.employmentId), Opt(d.paidOn),
                           Opt(d.category), Opt(d.subCategory), Opt(d.invalidReason)});
        invalid = invalid || !d.invalidReason.empty();
    }
    grid(Deletions)->setColumnHidden(waiting.fieldIndex("InvalidReason"), !invalid);
    setPageShown(Deletions, waiting.rowCount() > 0,
                 QString("Expense/Benefits to Delete (%1) ").arg(waiting.rowCount()));
    ClientDataSet& done = list(DeletedSubmissions);
    done.emptyDataSet();
    for (const ExpenseDeletion& d : controller_.confirmedDeletions())
        done.appendRow({Opt(d.lineItemId), std::int64_t{d.empNo}, Opt(d.firstName), Opt(d.lastName),
                        Opt(d.ppsn), Opt(d.employmentId), Opt(d.paidOn), true});
    setPageShown(DeletedSubmissions, done.rowCount() > 0,
                 QString("Items Deleted (%1)").arg(done.rowCount()));
}

bool TfrmSubmitExpBenefit::leaveIdBox(QLineEdit* box, const char* caption) {
    if (leavingBox_) return true;
    const QString text = box->text();
    if (text.trimmed().isEmpty()) return true;
    QString cleaned = text;
    cleaned.remove(' ');
    if (cleaned != text) box->setText(cleaned);
    if (IsValidRosIdChars(cleaned.toStdString())) return true;
    leavingBox_ = true;
    CurrentPrompter().information("Only letters, numbers, dash (-) or underscore (_) allowed",
                                  caption);
    leavingBox_ = false;
    box->setFocus();
    return false;
}

void TfrmSubmitExpBenefit::showResults() {
    ClientDataSet& sent = list(SubmittedItems);
    sent.emptyDataSet();
    for (const ExpenseLine& l : controller_.submitted()) {
        const ExpenseLineRow& r = l.row;
        sent.appendRow(
            {std::int64_t{r.empNo},
             Opt(r.lastName),
             Opt(r.firstName),
             Opt(r.paidOn),
             Opt(r.lineItemId),
             Opt(r.ppsn),
             Opt(r.employmentId),
             Opt(r.category),
             Opt(r.subCategory),
             std::int64_t{r.numDays},
             r.amount,
             std::int64_t{r.payslipNo},
             Opt(r.prevItemId),
             r.rosWarn,
             Opt(r.rosNote),
             Opt(r.rosStatus.empty() ? std::string("Submitted Expense/Benefit") : r.rosStatus),
             Opt(r.worksNo),
             Opt(r.dob),
             Opt(r.addr1),
             Opt(r.addr2),
             Opt(r.addr3),
             Opt(r.county),
             Opt(r.eircode),
             Opt(r.countryCode)});
    }
    setPageShown(SubmittedItems, sent.rowCount() > 0,
                 QString("Submitted Items (%1)").arg(sent.rowCount()));
    const expenses::ExpenseStatusReply& s = controller_.lastStatus();
    status_->setText(Q(s.status));
    amount_->setText(s.totals ? MoneyText(s.totals->amount) : QString());
    count_->setText(s.totals ? QString::number(s.totals->itemCount) : QString());
    deleted_->setText(s.totals ? QString::number(s.totals->deleteCount) : QString());

    std::map<std::string, const ExpenseLine*> byLine;
    for (const ExpenseLine& l : controller_.submitted()) byLine[l.row.lineItemId] = &l;
    auto fill = [](ClientDataSet& rows, const std::vector<RosMessage>& messages) {
        rows.emptyDataSet();
        for (const RosMessage& m : messages)
            rows.appendRow({Opt(m.lineItemId), Opt(m.code), Opt(m.path), Opt(m.description)});
    };
    fill(list(Errors), controller_.errors());
    setPageShown(Errors, list(Errors).rowCount() > 0,
                 QString("Errors (%1) ").arg(list(Errors).rowCount()));
    fill(list(Warnings), controller_.warnings());
    setPageShown(Warnings, list(Warnings).rowCount() > 0,
                 QString("Expense/Benefit Warnings (%1) ").arg(list(Warnings).rowCount()));
    ClientDataSet& invalid = list(InvalidItems);
    invalid.emptyDataSet();
    for (const RosMessage& m : controller_.invalid()) {
        const auto found = byLine.find(m.lineItemId);
        const ExpenseLine* l = found == byLine.end() ? nullptr : found->second;
        invalid.appendRow({Opt(m.lineItemId), Opt(m.code), Opt(m.path), Opt(m.description),
                           l ? ClientValue(std::int64_t{l->row.empNo}) : ClientValue(),
                           l ? Opt(l->row.firstName + " " + l->row.lastName) : ClientValue()});
    }
    setPageShown(InvalidItems, invalid.rowCount() > 0,
                 QString("Invalid Expense/Benefits (%1) ").arg(invalid.rowCount()));
}

void TfrmSubmitExpBenefit::submitPressed() {
    const bool done =
        controller_.submit(runRef_->text().toStdString(), subId_->text().toStdString());
    submit_->setEnabled(!done && controller_.submitEnabled());
    showDeletions();
    if (done) {
        setPageShown(NewItems, false);
        setPageShown(Corrections, false);
    }
    showResults();
    if (controller_.anySubmitted()) tabs_->setCurrentIndex(SubmittedItems);
}

bool ShowSubmitExpBenefits(CompanySession& session, SubmissionExchange exchange, Date today,
                           std::function<void()> openStatusPage, QWidget* parent) {
    expenses::ExpenseSubmissionController controller(session, std::move(exchange),
                                                     CurrentPrompter());
    if (!controller.prepare(today)) return false;
    ExpenseSubmissionFormOptions options;
    options.companyFolder = session.DataPath();
    options.developerMode = session.Switches().DeveloperMode();
    options.openStatusPage = std::move(openStatusPage);
    TfrmSubmitExpBenefit form(controller, std::move(options), parent);
    form.exec();
    return controller.anySubmitted();
}

}  // namespace tv
