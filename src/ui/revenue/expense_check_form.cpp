#include "ui/revenue/expense_check_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "data/client_dataset.h"
#include "platform/prompts.h"
#include "revenue/ros_utils.h"
#include "ui/kit/caption_tabs.h"
#include "ui/kit/client_dataset_model.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/read_only_box.h"
#include "ui/kit/window_fit.h"
#include "ui/revenue/check_form_parts.h"
#include "ui/revenue/rpn_commands.h"

namespace tv {

namespace {

using expenses::ExpenseCheck;

// Totals and counts stand at the right.
constexpr ReadOnlyBoxStyle kFigure{.rightAligned = true};

constexpr ClientFieldType kText = ClientFieldType::String;
constexpr ClientFieldType kWhole = ClientFieldType::Integer;
constexpr ClientFieldType kAmount = ClientFieldType::Number;
constexpr ClientFieldType kFlag = ClientFieldType::Boolean;
constexpr ClientFieldType kDate = ClientFieldType::Date;

struct Column {
    const char* field;
    const char* caption;
    ClientFieldType type;
    bool hidden = false;
};

const std::vector<Column> kSummaryColumns = {
    {"SubID", "Submission ID", kText},         {"Status", "Status", kText},
    {"EB_TotAmount", "Total~Amount", kAmount}, {"EB_Count", "Items Count", kWhole},
    {"EB_DeleteCnt", "Delete~Count", kWhole},  {"Note", "Note", kText}};
const std::vector<Column> kItemColumns = {{"LineItemID", "Line Item ID", kText},
                                          {"EmpNo", "Emp~No", kWhole},
                                          {"FName", "First Name", kText},
                                          {"LName", "Last Name", kText},
                                          {"PPSN", "PPSN", kText},
                                          {"Empl_ID", "Employment~ID", kText},
                                          {"PayDate", "Payment~Date", kDate},
                                          {"Category", "Category", kText},
                                          {"SubCategory", "Subcategory", kText},
                                          {"Amount", "Amount", kAmount},
                                          {"Invalid", "Invalid", kFlag},
                                          {"InvalidReason", "Invalid Reason", kText},
                                          {"Addr1", "Address Line 1", kText},
                                          {"CtryCode", "Ctry~Code", kText},
                                          {"DOB", "Date of~Birth", kDate},
                                          {"Note", "Note", kText},
                                          {"Alert", "Alert", kFlag, true},
                                          {"Works_No", "Works No", kText, true},
                                          {"NumDays", "Days", kWhole, true}};
const std::vector<Column> kInvalidColumns = {{"LineItemID", "Line Item ID", kText},
                                             {"Code", "Code", kText},
                                             {"Path", "Path", kText},
                                             {"Desc", "Description", kText},
                                             {"EmpNo", "Employee No.", kWhole},
                                             {"EmpName", "EmpName", kText},
                                             {"SubID", "SubID", kText}};
const std::vector<Column> kMessageColumns = {{"LineItemID", "Line Item ID", kText},
                                             {"Code", "Code", kText},
                                             {"Path", "Path", kText},
                                             {"Desc", "Description", kText}};
const std::vector<Column> kErrorColumns = {{"Msg_Ref", "Msg_Ref", kText},
                                           {"MsgType", "MsgType", kText},
                                           {"Code", "Code", kText},
                                           {"Path", "Path", kText},
                                           {"Desc", "Desc", kText}};
const std::vector<Column> kNotInRosColumns = {{"Resubmit", "Resubmit", kFlag},
                                              {"Done", "Done", kFlag},
                                              {"LineItemID", "Line Item ID", kText},
                                              {"FName", "First Name", kText},
                                              {"LName", "Last Name", kText},
                                              {"PPSN", "PPSN", kText},
                                              {"Empl_ID", "Employment~ID", kText},
                                              {"EmpNo", "Emp~No", kWhole},
                                              {"Works_No", "External~ID", kText},
                                              {"Category", "Category", kText, true},
                                              {"SubCategory", "Subcategory", kText, true},
                                              {"NumDays", "Days", kWhole, true},
                                              {"Amount", "Amount", kAmount, true},
                                              {"PayDate", "Payment~Date", kDate, true}};

ClientValue Value(const std::string& s) {
    if (s.empty()) return {};
    return s;
}

ClientValue Value(Date d) {
    if (d.isBlank()) return {};
    return d;
}

ClientValue Number(int n) {
    if (n == 0) return {};
    return std::int64_t{n};
}

// Money as the forms show it, and a line the payroll cannot place on silver.
class CheckListModel : public ClientDataSetModel {
public:
    using ClientDataSetModel::ClientDataSetModel;
    QVariant data(const QModelIndex& index, int role) const override {
        if (index.isValid() && index.row() < dataSet().rowCount()) {
            const ClientValue& v = dataSet().value(index.row(), index.column());
            if (role == Qt::DisplayRole)
                if (const Money* m = std::get_if<Money>(&v)) return MoneyText(*m);
            const int alert = dataSet().fieldIndex("Alert");
            if (alert >= 0 && (role == Qt::BackgroundRole || role == Qt::ForegroundRole)) {
                const bool* on = std::get_if<bool>(&dataSet().value(index.row(), alert));
                if (on && *on)
                    return role == Qt::BackgroundRole ? QColor(192, 192, 192) : QColor(Qt::black);
            }
        }
        return ClientDataSetModel::data(index, role);
    }
};

void Define(ClientDataSet& list, const std::vector<Column>& columns) {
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
}

const std::vector<Column>& ColumnsOf(TCheckExpSubmission::Page p) {
    switch (p) {
        case TCheckExpSubmission::Submission:
            return kSummaryColumns;
        case TCheckExpSubmission::Items:
            return kItemColumns;
        case TCheckExpSubmission::InvalidItems:
            return kInvalidColumns;
        case TCheckExpSubmission::Errors:
            return kErrorColumns;
        case TCheckExpSubmission::NotInRos:
            return kNotInRosColumns;
        default:
            return kMessageColumns;
    }
}

}  // namespace

struct TCheckExpSubmission::PageList {
    ClientDataSet data;
    std::unique_ptr<CheckListModel> model;
    QTableView* view = nullptr;
};

TCheckExpSubmission::TCheckExpSubmission(ExpenseCheck& check, ExpenseCheckFormOptions options,
                                         QWidget* parent)
    : QDialog(parent), check_(check), options_(std::move(options)) {
    const bool one = check_.oneSubmission();
    setObjectName("CheckExpSubmission");
    setWindowTitle(one ? "Check Expense/Benefit Submission" : "Check Expense/Benefit RunRef");
    auto* layout = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    const CheckRequestGroup request = BuildCheckRequestGroup(
        this, one ? " Expense/Benefit Submission Check " : " Expense/Benefit Check RunRef ",
        "Run Reference", one ? "Check Submission" : "Check Expense/Benefit RunRef", "btnCheck", one,
        check_.runRefs(), options_.openStatusPage);
    edtRunRef_ = request.runRef;
    edtSubID_ = request.subId;
    btnCheck_ = request.check;
    header->addWidget(request.group);

    const RosTestingGroup testing = BuildRosTestingGroup(
        this, options_.companyFolder, check_.pit3Box(), [this](bool on) { check_.setPit3Box(on); },
        [this](bool on) { check_.setSaveJson(on); }, [this](bool on) { check_.setDebugProxy(on); });
    header->addWidget(testing.group, 0, Qt::AlignTop);

    auto* totals = new QGroupBox(" Summary Totals");
    auto* sums = new QFormLayout(totals);
    status_ = ReadOnlyBox("edtStatus");
    count_ = ReadOnlyBox("edtItemsCount", kFigure);
    deleted_ = ReadOnlyBox("edtDeleteCount", kFigure);
    amount_ = ReadOnlyBox("edtTotalAmount", kFigure);
    sums->addRow("Status", status_);
    sums->addRow("No. Expense/Benefit items submitted", count_);
    sums->addRow("No.  Expense/Benefit items deleted", deleted_);
    sums->addRow("Total Amount Submitted", amount_);
    header->addWidget(totals);
    layout->addLayout(header);

    tabs_ = new CaptionTabWidget;
    tabs_->setObjectName("expCheckResultTabs");
    addPage(Submission, "dgSubmission");
    addPage(Items, "dgExpBenefits");
    addPage(InvalidItems, "dgInvalidEB");
    addPage(Errors, "dgValErrors");
    addPage(Warnings, "dgExpWarnings");
    auto* missing = new QWidget;
    auto* missingLayout = new QVBoxLayout(missing);
    addPage(NotInRos, "dgExpBeneNotInROS", missing);
    // A click on a listed line ticks or unticks it for re-submission.
    const ResubmitGroup resubmit = BuildResubmitGroup(
        this, pages_[NotInRos]->view, list(NotInRos),
        CheckResubmitActions(
            check_, [this] { btnFlagToResubmitClick(); }, [this] { refresh(); }));
    numResubmit_ = resubmit.count;
    missingLayout->addWidget(resubmit.group);
    const char* captions[] = {"Submission", "Expense && Benefit Items", "Invalid Items", "Errors",
                              "Warnings",   "Items Not In ROS"};
    for (int p = 0; p < PageCount; ++p) tabs_->setTabText(p, captions[p]);
    tabs_->setTabVisible(Submission, !one);
    tabs_->setTabVisible(Items, !one);
    tabs_->setTabVisible(InvalidItems, one);
    tabs_->setTabVisible(Warnings, one);
    tabs_->setTabVisible(NotInRos, false);
    tabs_->setCurrentIndex(one ? InvalidItems : Submission);
    layout->addWidget(tabs_, 1);

    AddCloseRow(this, layout);

    GuardedConnect(btnCheck_, &QPushButton::clicked, this, [this] { btnCheckClick(); });
    GuardedConnect(edtRunRef_, &QComboBox::textActivated, this,
                   [this](const QString& r) { runRefChosen(r); });
    refresh();
    FitToScreen(*this, QSize(1100, 620));
}

TCheckExpSubmission::~TCheckExpSubmission() {
    // The combo boxes outlive this part of the dialog and may still signal
    // while the base class is destroyed; nothing of this form may run then.
    for (QComboBox* box : {edtRunRef_, edtSubID_}) box->disconnect(this);
}

void TCheckExpSubmission::addPage(Page p, const char* name, QWidget* holder) {
    auto entry = std::make_unique<PageList>();
    const std::vector<Column>& columns = ColumnsOf(p);
    Define(entry->data, columns);
    entry->model = std::make_unique<CheckListModel>(entry->data);
    auto* view = new QTableView;
    SetUpGrid(*view, name, {.readOnly = true, .wholeRows = true, .fitColumns = true});
    ShowClientDataSet(*view, *entry->model);
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (columns[c].hidden) view->setColumnHidden(static_cast<int>(c), true);
    entry->view = view;
    pages_.push_back(std::move(entry));
    if (holder) {
        static_cast<QVBoxLayout*>(holder->layout())->addWidget(view, 1);
        tabs_->addTab(holder, QString());
    } else {
        tabs_->addTab(view, QString());
    }
}

ClientDataSet& TCheckExpSubmission::list(Page p) const {
    return pages_[static_cast<std::size_t>(p)]->data;
}

QTableView* TCheckExpSubmission::grid(Page p) const {
    return pages_[static_cast<std::size_t>(p)]->view;
}

void TCheckExpSubmission::runRefChosen(const QString& runRef) {
    edtSubID_->clear();
    for (const std::string& id : check_.subIdsOf(ToUtf8(runRef))) edtSubID_->addItem(Q(id));
    btnCheck_->setEnabled(true);
}

void TCheckExpSubmission::btnCheckClick() {
    if (!check_.check(ToUtf8(edtRunRef_->currentText()), ToUtf8(edtSubID_->currentText()))) {
        edtRunRef_->setFocus();
        return;
    }
    btnCheck_->setEnabled(false);
    refresh();
    if (check_.oneSubmission()) {
        tabs_->setTabText(Warnings, QString("Item Warnings (%1)").arg(check_.warningCount()));
        tabs_->setTabText(InvalidItems, QString("Invalid Items (%1)").arg(check_.invalidCount()));
        tabs_->setCurrentIndex(check_.invalidCount() >= 1   ? InvalidItems
                               : check_.warningCount() >= 1 ? Warnings
                               : check_.errorCount() >= 1   ? Errors
                                                            : InvalidItems);
    } else {
        tabs_->setTabText(Submission, QString("Submissions (%1)").arg(check_.submissionCount()));
        tabs_->setTabText(Items, QString("Items (%1)").arg(check_.lineCount()));
        if (check_.showNoteColumn()) tabs_->setCurrentIndex(Items);
    }
    tabs_->setTabText(Errors, QString("Errors (%1)").arg(check_.errorCount()));
}

void TCheckExpSubmission::refresh() {
    status_->setText(Q(check_.status()));
    count_->setText(QString::number(check_.itemsSubmitted()));
    deleted_->setText(QString::number(check_.itemsDeleted()));
    amount_->setText(check_.totalAmount() ? MoneyText(*check_.totalAmount()) : QString());

    ClientDataSet& subs = list(Submission);
    subs.emptyDataSet();
    for (const expenses::ExpenseSummaryRow& r : check_.summaries())
        subs.appendRow({Value(r.subId), Value(r.status), r.amount, std::int64_t{r.itemCount},
                        std::int64_t{r.deleteCount}, Value(r.note)});
    ClientDataSet& items = list(Items);
    items.emptyDataSet();
    for (const expenses::ExpenseCheckItemRow& r : check_.items())
        items.appendRow({Value(r.lineItemId), Number(r.empNo), Value(r.fname), Value(r.lname),
                         Value(r.ppsn), Value(r.emplId), Value(r.paidOn), Value(r.category),
                         Value(r.subCategory), r.amount, r.invalid, Value(r.invalidReason),
                         Value(r.addr1), Value(r.countryCode), Value(r.dob), Value(r.note), r.alert,
                         Value(r.worksNo), Number(r.numDays)});
    grid(Items)->setColumnHidden(items.fieldIndex("Note"), !check_.showNoteColumn());
    ClientDataSet& invalid = list(InvalidItems);
    invalid.emptyDataSet();
    for (const RosMessage& m : check_.invalidLines()) {
        const std::optional<ExpenseLineRow> line = check_.sentLine(m.lineItemId);
        invalid.appendRow({Value(m.lineItemId), Value(m.code), Value(m.path), Value(m.description),
                           line ? Number(line->empNo) : ClientValue(),
                           line ? Value(line->firstName + " " + line->lastName) : ClientValue(),
                           line ? Value(line->subId) : ClientValue()});
    }
    ClientDataSet& errors = list(Errors);
    errors.emptyDataSet();
    const std::string errorRef = check_.oneSubmission()
                                     ? std::string(ToUtf8(edtSubID_->currentText()))
                                     : check_.runRefChecked();
    for (const RosMessage& m : check_.validationErrors())
        errors.appendRow({Value(errorRef), std::string("2"), Value(m.code), Value(m.path),
                          Value(m.description)});
    ClientDataSet& warnings = list(Warnings);
    warnings.emptyDataSet();
    for (const RosMessage& m : check_.warnings())
        warnings.appendRow(
            {Value(m.lineItemId), Value(m.code), Value(m.path), Value(m.description)});
    ClientDataSet& missing = list(NotInRos);
    missing.emptyDataSet();
    for (const expenses::ExpenseNotInRosRow& r : check_.notInRos())
        missing.appendRow({r.resubmit, r.done, Value(r.lineItemId), Value(r.fname), Value(r.lname),
                           Value(r.ppsn), Value(r.emplId), Number(r.empNo), Value(r.worksNo),
                           Value(r.category), Value(r.subCategory), Number(r.numDays), r.amount,
                           Value(r.paidOn)});
    numResubmit_->setText(QString::number(check_.resubmitCount()));
    tabs_->setTabVisible(NotInRos, check_.showNotInRos());
    for (auto& page : pages_) page->view->resizeColumnsToContents();
}

void TCheckExpSubmission::btnFlagToResubmitClick() {
    check_.FlagExpLinesForResubmission();
    refresh();
}

int ShowCheckExpBenefitSubmission(CompanySession& session, SubmissionExchange exchange,
                                  ReplyFileWriter writeFile, const std::string& mode,
                                  std::function<void()> openStatusPage, QWidget* parent) {
    expenses::ExpenseCheck check(session, std::move(exchange), std::move(writeFile),
                                 CurrentPrompter(), mode);
    TCheckExpSubmission form(check, {session.DataPath(), std::move(openStatusPage)}, parent);
    form.exec();
    return 1;
}

}  // namespace tv
