#include "ui/revenue/submit_payroll_form.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "data/client_dataset.h"
#include "data/table_names.h"
#include "platform/prompts.h"
#include "revenue/connection_check.h"
#include "revenue/ros_utils.h"
#include "rules/identifiers.h"
#include "ui/kit/caption_tabs.h"
#include "ui/kit/client_dataset_model.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/read_only_box.h"
#include "ui/revenue/check_form_parts.h"
#include "ui/revenue/rpn_commands.h"
#include "ui/revenue/submit_form_parts.h"

namespace tv {

namespace {

using Column = ListColumn;

constexpr ClientFieldType kText = ClientFieldType::String;
constexpr ClientFieldType kWhole = ClientFieldType::Integer;
constexpr ClientFieldType kAmount = ClientFieldType::Number;
constexpr ClientFieldType kDate = ClientFieldType::Date;
constexpr ClientFieldType kFlag = ClientFieldType::Boolean;

// The columns of the payment lists that a gathered line holds, by the
// field names of PRSLines; "Invalid" and "InvalidReason" are the check's.
const std::vector<Column> kPaymentColumns = {
    {"EMPNO", "Emp~No", kWhole},
    {"WEEKNO", "Week~No", kWhole},
    {"PAYDATE", "Pay Date", kDate},
    {"LNAME", "Last Name", kText},
    {"FNAME", "First Name", kText},
    {"EMPL_ID", "Empl~ID", kText},
    {"RPNNum", "RPN~No.", kText},
    {"Invalid", "Invalid", kFlag},
    {"InvalidReason", "Reason Invalid", kText},
    {"PSGROSSPAY", "Gross Pay", kAmount},
    {"PPSNUM", "PPSN", kText},
    {"PS_TAXCRD", "TaxCredit", kAmount},
    {"TAXPDPER", "Income~Tax", kAmount},
    {"TAXBASIS", "Tax~Basis", kText},
    {"TXLPAYPER", "Taxable~Pay", kAmount},
    {"EE_RSI", "EE~PRSI", kAmount},
    {"ER_RSI", "ER~PRSI", kAmount},
    {"PRSICL1", "PRSI~Class", kText},
    {"INSWKS1", "Ins~Wks", kWhole},
    {"PRSA_EE", "EE~PRSA", kAmount},
    {"PRSA_ER", "ER~PRSA", kAmount},
    {"EE_Pension", "Pension", kAmount},
    {"ASC_AMT", "ASC Amt", kAmount},
    {"USCPAID", "USC", kAmount},
    {"LPT_PAID", "LPT", kAmount},
    {"PS_STDCO", "Cumulative~Cutoff", kAmount},
    {"CTRYCode", "Cntry~Code", kText},
    {"ADDR1", "Address Line 1", kText},
    {"DOB", "Date of~Birth", kDate},
    {"STARTDATE", "Start~Date", kDate},
    {"FINISHDATE", "Cease~Date", kDate},
    {"DIR_TYPE", "Director~Type", kText},
    {"PENTRNUM", "Pension~Trace Num", kText},
    {"PayNdx", "Index", kText},
    {"PerNum", "Per.~No.", kWhole},
};

// Replacements and re-submissions: the run reference first, the earlier
// line after the check's columns.
std::vector<Column> CorrectionColumns(const char* previousCaption) {
    std::vector<Column> columns = kPaymentColumns;
    const auto reason = std::find_if(columns.begin(), columns.end(),
                                     [](const Column& c) { return c.field == "InvalidReason"; });
    columns.insert(reason + 1, {"PrevItemID", previousCaption, kText});
    columns.insert(columns.begin(), {"PR_RunRef", "Run Reference", kText});
    return columns;
}

// A pending adjustment: the line it will send.
const std::vector<Column> kAdjustmentColumns = {
    {"EMPNO", "Emp~No", kWhole},
    {"WEEKNO", "Week~No", kWhole},
    {"PAYDATE", "Pay Date", kDate},
    {"LNAME", "Last Name", kText},
    {"FNAME", "First Name", kText},
    {"EMPL_ID", "Empl~ID", kText},
    {"RPNNum", "RPN~No.", kText},
    {"Invalid", "Invalid", kFlag},
    {"InvalidReason", "Reason Invalid", kText},
    {"PPSNUM", "PPSN", kText},
    {"TAXBASIS", "Tax~Basis", kText},
    {"PSGROSSPAY", "Gross Pay", kAmount},
    {"TXLPAYPER", "Taxable~Pay", kAmount},
    {"USC_GROSS", "Pay for~USC", kAmount},
    {"EE_PGROSS", "Pay for~EE PRSI", kAmount},
    {"EE_RSI", "EE~PRSI", kAmount},
    {"ER_PGROSS", "Pay for~ER PRSI", kAmount},
    {"ER_RSI", "ER~PRSI", kAmount},
    {"PRSICL1", "PRSI~Class 1", kText},
    {"INSWKS1", "Ins~Wks 1", kWhole},
    {"PRSICL2", "PRSI~Class 2", kText},
    {"INSWKS2", "Ins~Wks 2", kWhole},
    {"PRSICL3", "PRSI~Class 3", kText},
    {"INSWKS3", "Ins~Wks 3", kWhole},
    {"PRSICL4", "PRSI~Class 4", kText},
    {"INSWKS4", "Ins~Wks 4", kWhole},
    {"CTRYCode", "Cntry~Code", kText},
    {"ADDR1", "Address Line 1", kText},
    {"DOB", "Date of~Birth", kDate},
    {"PayNdx", "Index", kText},
    {"PerNum", "Per.~No.", kWhole},
};

const std::vector<Column> kDeletionColumns = {
    {"PR_RunRef", "Run Reference", kText},
    {"lineItem", "Line Item ID", kText},
    {"WeekNo", "Week~No", kWhole},
    {"Empno", "Emp~No", kWhole},
    {"FName", "Frist Name", kText},
    {"LName", "Last Name", kText},
    {"PPSN", "PPSN", kText},
    {"Empl_ID", "Empl~ID", kText},
    {"PayDate", "Pay~Date", kDate},
};

std::vector<Column> SubmittedColumns() {
    std::vector<Column> columns = {{"PR_RunRef", "Run Reference", kText},
                                   {"PR_SubID", "Submission ID", kText},
                                   {"LineItemID", "Line Item ID", kText}};
    for (const Column& c : kPaymentColumns)
        if (c.field != "Invalid" && c.field != "InvalidReason") columns.push_back(c);
    return columns;
}

const std::vector<Column> kErrorColumns = {{"LineItemID", "Line Item ID", kText},
                                           {"Code", "Code", kText},
                                           {"Path", "Path", kText},
                                           {"Desc", "Description", kText}};

const std::vector<Column> kPayslipMessageColumns = {
    {"LineItemID", "Line Item ID", kText},
    {"EMPNO", "Emp~No", kWhole},
    {"LNAME", "Last Name", kText},
    {"FNAME", "First Name", kText},
    {"Code", "Code", kText},
    {"Path", "Path", kText},
    {"Desc", "Description", kText},
};

// The value a line holds for a column; empty when the line lacks it.
ClientValue LineValue(const SubmissionLine& line, const Column& c) {
    if (!line.find(c.field)) return {};
    switch (c.type) {
        case ClientFieldType::Integer:
            return line.integer(c.field);
        case ClientFieldType::Number:
            return line.money(c.field);
        case ClientFieldType::Date:
            return OptionalValue(line.date(c.field));
        case ClientFieldType::Boolean:
            return line.flag(c.field);
        default:
            break;
    }
    const std::string text = line.text(c.field);
    if (c.field == "DIR_TYPE") {
        if (text == "P") return std::string("Proprietary");
        if (text == "N") return std::string("Non-Proprietary");
    }
    return OptionalValue(text);
}

// A gathered line with the check's verdict.
void AddCheckedRow(ClientDataSet& list, const SubmissionLine& line, bool invalid,
                   const std::string& reason) {
    std::vector<ClientValue> row;
    for (const ClientFieldDef& f : list.fields()) {
        if (f.name == "Invalid")
            row.emplace_back(invalid);
        else if (f.name == "InvalidReason")
            row.push_back(OptionalValue(reason));
        else
            row.push_back(LineValue(line, Column{f.name, "", f.type}));
    }
    list.appendRow(std::move(row));
}

void AddDeletionRow(ClientDataSet& list, const GatheredDeletion& d) {
    list.appendRow({OptionalValue(d.runRef), OptionalValue(d.lineItemId), std::int64_t{d.weekNo},
                    std::int64_t{d.empNo}, OptionalValue(d.firstName), OptionalValue(d.lastName),
                    OptionalValue(d.ppsn), OptionalValue(d.employmentId),
                    OptionalValue(d.payDate)});
}

bool AnyInvalid(const ClientDataSet& list) {
    const int column = list.fieldIndex("Invalid");
    if (column < 0) return false;
    for (int r = 0; r < list.rowCount(); ++r)
        if (const bool* b = std::get_if<bool>(&list.value(r, column)); b && *b) return true;
    return false;
}

}  // namespace

TfrmSubmitPayroll::TfrmSubmitPayroll(SubmitPayrollController& controller,
                                     SubmitPayrollFormOptions options, QWidget* parent)
    : QDialog(parent), controller_(controller), options_(std::move(options)) {
    setObjectName("frmSubmitPayroll");
    setWindowTitle("ROS Submit Payslips");
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* ids = new QFormLayout;
    runRef_ = new QLineEdit(Q(controller_.proposedRunRef()));
    runRef_->setObjectName("edtPayRunRef");
    runRef_->setMaxLength(20);
    subId_ = new QLineEdit(Q(controller_.proposedSubId()));
    subId_->setObjectName("edtSubID");
    subId_->setMaxLength(20);
    ids->addRow("Payroll Run Reference", runRef_);
    ids->addRow("Submission ID", subId_);
    submit_ = new QPushButton("Submit Payslips");
    submit_->setObjectName("btnSubmit");
    submit_->setDefault(true);
    submit_->setEnabled(controller_.submitEnabled());
    ids->addRow("", submit_);
    top->addLayout(ids);
    adjPanel_ = new QWidget;
    adjPanel_->setObjectName("pnlAdjustments");
    auto* adjustments = new QFormLayout(adjPanel_);
    auto* adjLabel = new QLabel("Adjustments");
    adjLabel->setObjectName("lblAdjustments");
    adjRunRef_ = new QLineEdit(Q(controller_.proposedAdjRunRef()));
    adjRunRef_->setObjectName("edtAdjPayRunRef");
    adjRunRef_->setMaxLength(20);
    adjSubId_ = new QLineEdit(Q(controller_.proposedAdjSubId()));
    adjSubId_->setObjectName("edtAdjSubID");
    adjSubId_->setMaxLength(20);
    adjustments->addRow(adjLabel);
    adjustments->addRow("Payroll Run Reference", adjRunRef_);
    adjustments->addRow("Submission ID", adjSubId_);
    top->addWidget(adjPanel_, 0, Qt::AlignTop);
    GuardedConnect(runRef_, &QLineEdit::editingFinished, this,
                   [this] { leaveIdBox(runRef_, "Payroll Run Reference"); });
    GuardedConnect(subId_, &QLineEdit::editingFinished, this,
                   [this] { leaveIdBox(subId_, "Submission ID"); });
    GuardedConnect(adjRunRef_, &QLineEdit::editingFinished, this,
                   [this] { leaveIdBox(adjRunRef_, "Payroll Run Reference"); });
    GuardedConnect(adjSubId_, &QLineEdit::editingFinished, this,
                   [this] { leaveIdBox(adjSubId_, "Submission ID"); });

    auto* summary = new QGroupBox("Submission");
    auto* sum = new QFormLayout(summary);
    tax_ = ReadOnlyBox("edtTax");
    prsi_ = ReadOnlyBox("edtPRSI");
    usc_ = ReadOnlyBox("edtUSC");
    lpt_ = ReadOnlyBox("edtLPT");
    status_ = ReadOnlyBox("edtStatus");
    ackId_ = ReadOnlyBox("edtAckID");  // shown whole, however long
    sum->addRow("Tax", tax_);
    sum->addRow("PRSI", prsi_);
    sum->addRow("USC", usc_);
    sum->addRow("LPT", lpt_);
    sum->addRow("Status", status_);
    sum->addRow("Acknowledgement", ackId_);
    top->addWidget(summary);

    auto* side = new QVBoxLayout;
    rosStatus_ = new QLabel("<a href=\"status\">ROS Status</a>");
    rosStatus_->setObjectName("lblROSStatus");
    rosStatus_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    rosStatus_->setVisible(static_cast<bool>(options_.openStatusPage));
    GuardedConnect(rosStatus_, &QLabel::linkActivated, this, [this] {
        if (options_.openStatusPage) options_.openStatusPage();
    });
    side->addWidget(rosStatus_);
    // The connection log is written only while its box is ticked.
    controller_.setConnectionLog({});
    SubmitTestingSetup testing{.companyFolder = options_.companyFolder,
                               .developerMode = options_.developerMode,
                               .lastSubId = controller_.lastOrdinarySubId()};
    testing.logNote =
        "The connection log holds PPSNs and pay in plain text. It is written only when ticked, "
        "to the company's ROSTEST folder, readable by you alone.";
    ConnectTestingSwitches(testing, controller_);
    grpTesting_ = BuildSubmitTestingGroup(this, std::move(testing)).group;
    side->addWidget(grpTesting_);
    side->addStretch();
    top->addLayout(side, 1);
    layout->addLayout(top);

    tabs_ = new CaptionTabWidget;
    tabs_->setObjectName("pgcSubmission");
    pages_ = std::make_unique<SubmitPages>(tabs_);
    pages_->add(Payments, "grdPayments");
    pages_->add(Replacements, "grdReplacements");
    pages_->add(Resubmissions, "grdResubmissions");
    pages_->add(Deletions, "grdDeletions");
    pages_->add(Adjustments, "grdAdjustments");
    pages_->add(DeletedSubmissions, "grdDeletedSubmissions");
    pages_->add(SubmittedItems, "grdSubmittedItems");
    pages_->add(Errors, "grdErrors");
    pages_->add(InvalidPayslips, "grdInvalidPayslips");
    pages_->add(PayslipWarnings, "grdPayslipWarnings");
    layout->addWidget(tabs_, 1);

    AddCloseRow(this, layout);

    GuardedConnect(submit_, &QPushButton::clicked, this, &TfrmSubmitPayroll::submitPressed);
    showItems();
    resize(1100, 640);
}

TfrmSubmitPayroll::~TfrmSubmitPayroll() {
    // Destroying a shown dialog hides it, which takes the focus from a box
    // and reports its editing finished: by then only the QDialog part is
    // left, so the boxes stop reporting to this form first.
    for (QLineEdit* box : {runRef_, subId_, adjRunRef_, adjSubId_}) box->disconnect(this);
}

QWidget* TfrmSubmitPayroll::page(Page p) const {
    return tabs_->widget(static_cast<int>(p));
}

QTableView* TfrmSubmitPayroll::grid(Page p) const {
    return pages_->grid(p);
}

ClientDataSet& TfrmSubmitPayroll::list(Page p) const {
    return pages_->list(p);
}

void TfrmSubmitPayroll::setPageShown(Page p, bool shown, const QString& caption) {
    pages_->setShown(p, shown, caption);
}

void TfrmSubmitPayroll::showItems() {
    struct Kind {
        Page page;
        SubmissionKind kind;
        const char* caption;
        const char* previous;  // the caption of the earlier line's column
    };
    const Kind kinds[] = {
        {Payments, SubmissionKind::NewPayment, "Payments (%1)", nullptr},
        {Replacements, SubmissionKind::Replacement, "Replacements (%1) ", "Replace Line Item"},
        {Resubmissions, SubmissionKind::Resubmission, "Re-submissions (%1) ",
         "Previous Invalid Line Item"}};
    for (const Kind& k : kinds) {
        ClientDataSet& rows = list(k.page);
        DefineList(rows, k.previous ? CorrectionColumns(k.previous) : kPaymentColumns, "LNAME");
        for (const GatheredPayment& g : controller_.items().payments)
            if (g.kind == k.kind) AddCheckedRow(rows, g.line, g.invalid, g.reason);
        showCheckColumns(k.page);
        setPageShown(k.page, rows.rowCount() > 0, QString(k.caption).arg(rows.rowCount()));
    }
    DefineList(list(Deletions), kDeletionColumns, "LName");
    DefineList(list(DeletedSubmissions), kDeletionColumns, "LName");
    DefineList(list(SubmittedItems), SubmittedColumns(), "LNAME");
    DefineList(list(Errors), kErrorColumns, "LineItemID");
    DefineList(list(InvalidPayslips), kPayslipMessageColumns, "LNAME");
    DefineList(list(PayslipWarnings), kPayslipMessageColumns, "LineItemID");
    for (Page p : {SubmittedItems, Errors, InvalidPayslips, PayslipWarnings})
        setPageShown(p, false);
    showDeletions();
    DefineList(list(Adjustments), kAdjustmentColumns, "LNAME");
    showAdjustments();
    for (Page p : {Payments, Replacements, Resubmissions, Deletions, Adjustments})
        if (tabs_->isTabVisible(p)) {
            tabs_->setCurrentIndex(p);
            break;
        }
}

void TfrmSubmitPayroll::showDeletions() {
    ClientDataSet& waiting = list(Deletions);
    waiting.emptyDataSet();
    for (const GatheredDeletion& d : controller_.items().deletions) AddDeletionRow(waiting, d);
    setPageShown(Deletions, waiting.rowCount() > 0,
                 QString("Payslips to Delete (%1) ").arg(waiting.rowCount()));
    ClientDataSet& done = list(DeletedSubmissions);
    done.emptyDataSet();
    for (const GatheredDeletion& d : controller_.confirmedDeletions()) AddDeletionRow(done, d);
    setPageShown(DeletedSubmissions, done.rowCount() > 0,
                 QString("Payslips Deleted (%1)").arg(done.rowCount()));
}

void TfrmSubmitPayroll::showCheckColumns(Page p) {
    // The check's columns only where the list has something to correct.
    const ClientDataSet& rows = list(p);
    const bool invalid = AnyInvalid(rows);
    grid(p)->setColumnHidden(rows.fieldIndex("Invalid"), !invalid);
    grid(p)->setColumnHidden(rows.fieldIndex("InvalidReason"), !invalid);
}

void TfrmSubmitPayroll::showAdjustments() {
    ClientDataSet& rows = list(Adjustments);
    rows.emptyDataSet();
    for (const GatheredAdjustment& a : controller_.items().adjustments.rows)
        AddCheckedRow(rows, a.line, a.invalid, a.reason);
    showCheckColumns(Adjustments);
    const bool any = rows.rowCount() > 0;
    setPageShown(Adjustments, any, QString("Adjustments (%1) ").arg(rows.rowCount()));
    adjPanel_->setVisible(any);
}

bool TfrmSubmitPayroll::leaveIdBox(QLineEdit* box, const char* caption) {
    return idBoxCheck_.leave(box, caption);
}

void TfrmSubmitPayroll::showResults() {
    ClientDataSet& sent = list(SubmittedItems);
    const std::vector<Column> columns = SubmittedColumns();
    sent.emptyDataSet();
    for (const SubmissionLine& l : controller_.submitted()) {
        std::vector<ClientValue> row;
        for (const Column& c : columns) row.push_back(LineValue(l, c));
        sent.appendRow(std::move(row));
    }
    setPageShown(SubmittedItems, true, QString("Submitted Items (%1)").arg(sent.rowCount()));

    const SubmissionCheckResult& check = controller_.lastCheck();
    status_->setText(Q(check.status));
    if (check.hasSummary) {
        tax_->setText(MoneyText(check.tax));
        prsi_->setText(MoneyText(check.prsi));
        usc_->setText(MoneyText(check.usc));
        lpt_->setText(MoneyText(check.lpt));
    }
    ackId_->setText(Q(controller_.lastAckId()));
    ackId_->setCursorPosition(0);
}

void TfrmSubmitPayroll::showMessages() {
    // The payslip a message is about, by its line item ID.
    std::map<std::string, const SubmissionLine*> byLineItem;
    for (const SubmissionLine& l : controller_.submitted()) byLineItem[l.lineItemId()] = &l;
    auto fill = [&](Page p, const char* caption, const std::vector<RosMessage>& messages) {
        ClientDataSet& rows = list(p);
        rows.emptyDataSet();
        const bool named = rows.fieldIndex(fld::LNAME) >= 0;
        for (const RosMessage& m : messages) {
            std::vector<ClientValue> row = {OptionalValue(m.lineItemId)};
            if (named) {
                const auto found = byLineItem.find(m.lineItemId);
                const SubmissionLine* line = found == byLineItem.end() ? nullptr : found->second;
                row.push_back(line ? ClientValue(line->integer("EMPNO")) : ClientValue());
                row.push_back(line ? OptionalValue(line->text("LNAME")) : ClientValue());
                row.push_back(line ? OptionalValue(line->text("FNAME")) : ClientValue());
            }
            row.push_back(OptionalValue(m.code));
            row.push_back(OptionalValue(m.path));
            row.push_back(OptionalValue(m.description));
            rows.appendRow(std::move(row));
        }
        setPageShown(p, rows.rowCount() > 0, QString(caption).arg(rows.rowCount()));
    };
    fill(Errors, "Errors (%1) ", controller_.errors());
    fill(InvalidPayslips, "Invalid Payslips (%1) ", controller_.invalid());
    fill(PayslipWarnings, "Payslip Warnings (%1) ", controller_.warnings());
}

void TfrmSubmitPayroll::submitPressed() {
    const bool done =
        controller_.submit(runRef_->text().toStdString(), subId_->text().toStdString(),
                           adjRunRef_->text().toStdString(), adjSubId_->text().toStdString());
    submit_->setEnabled(controller_.submitEnabled());
    // The box shows the run reference actually used.
    if (!controller_.newPaymentRunRef().empty())
        runRef_->setText(Q(controller_.newPaymentRunRef()));
    showDeletions();
    showAdjustments();
    if (controller_.anySubmitted()) showResults();
    // New payments that went are no longer waiting; after a failure they
    // stay listed to be sent again.
    if (done) setPageShown(Payments, false);
    showMessages();
    if (controller_.anySubmitted()) tabs_->setCurrentIndex(SubmittedItems);
    if (controller_.incomplete()) reject();
}

bool ShowSubmitPayroll(CompanySession& session, SubmissionExchange exchange, Date today,
                       std::function<void()> openStatusPage, QWidget* parent) {
    SubmitPayrollController controller(session, std::move(exchange), CurrentPrompter());
    if (!controller.prepare(today)) return false;
    SubmitPayrollFormOptions options;
    options.companyFolder = session.DataPath();
    options.developerMode = session.Switches().DeveloperMode();
    options.openStatusPage = std::move(openStatusPage);
    TfrmSubmitPayroll form(controller, std::move(options), parent);
    form.exec();
    return controller.anySubmitted();
}

}  // namespace tv
