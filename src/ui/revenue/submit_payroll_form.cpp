/*
 * Builds and runs the payslip submission dialog on top of a SubmitPayrollController, which gathers
 * the payments, deletions and adjustments and does the sending. The constructor lays out the
 * run-reference and submission-ID boxes, the totals and the testing group, creates ten grid pages
 * and fills the waiting items through showItems. Pressing submit hands the text of the four boxes
 * to the controller. It then refreshes the waiting lists, the submitted items with the returned
 * totals, and the errors and payslip messages from the controller's results. ShowSubmitPayroll
 * prepares the controller, runs the form modally and reports whether anything was submitted.
 */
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

// Short names for the field kinds used in the column tables below.
constexpr ClientFieldType kText = ClientFieldType::String;
constexpr ClientFieldType kWhole = ClientFieldType::Integer;
constexpr ClientFieldType kAmount = ClientFieldType::Number;
constexpr ClientFieldType kDate = ClientFieldType::Date;
constexpr ClientFieldType kFlag = ClientFieldType::Boolean;

// The columns of the payment lists that a gathered line holds, by the
// field names of PRSLines; "Invalid" and "InvalidReason" are the check's.
// Every such list starts with the employee, the period and the verdict.
const std::vector<Column> kLineHead = {
    {fld::EMPNO, "Emp~No", kWhole},
    {fld::WEEKNO, "Week~No", kWhole},
    {fld::PAYDATE, "Pay Date", kDate},
    {fld::LNAME, "Last Name", kText},
    {fld::FNAME, "First Name", kText},
    {fld::EMPL_ID, "Empl~ID", kText},
    {fld::RPNNum, "RPN~No.", kText},
    {"Invalid", "Invalid", kFlag},
    {"InvalidReason", "Reason Invalid", kText},
};

// Copies the common head and appends rest, so every payment-like list has the same first nine
// columns. kLineHead must stay defined above the tables built from it, since they are initialized
// in order within this file.
std::vector<Column> AfterLineHead(std::initializer_list<Column> rest) {
    std::vector<Column> columns = kLineHead;
    columns.insert(columns.end(), rest);
    return columns;
}

// The payment's columns: what is sent, and beside it the payment's own
// month, credit of the period, refund, total PRSI and figures to date.
const std::vector<Column> kPaymentColumns = AfterLineHead({
    {fld::MONTHNO, "Mth", kWhole},
    {fld::PSGROSSPAY, "Gross Pay", kAmount},
    {fld::PPSNUM, "PPSN", kText},
    {fld::TAXCREDIT, "TaxCredit", kAmount},
    {fld::TAXPDPER, "Income~Tax", kAmount},
    {kTaxRefundShown, "TaxRefund", kAmount},
    {fld::TAXBASIS, "Tax~Basis", kText},
    {fld::TXLPAYPER, "Taxable~Pay", kAmount},
    {fld::EE_RSI, "EE~PRSI", kAmount},
    {fld::ER_RSI, "ER~PRSI", kAmount},
    {fld::TOT_RSI, "Total~PRSI", kAmount},
    {fld::PRSICL1, "PRSI~Class", kText},
    {fld::INSWKS1, "Ins~Wks", kWhole},
    {fld::PRSA_EE, "EE~PRSA", kAmount},
    {fld::PRSA_ER, "ER~PRSA", kAmount},
    {fld::EE_Pension, "Pension", kAmount},
    {fld::ASC_AMT, "ASC Amt", kAmount},
    {fld::USCPAID, "USC", kAmount},
    {fld::LPT_PAID, "LPT", kAmount},
    {fld::TC_TODATE, "Cumulative~Tax Credits", kAmount},
    {fld::CUMCUTOFF, "Cumulative~Cutoff", kAmount},
    {fld::CTRYCode, "Cntry~Code", kText},
    {fld::ADDR1, "Address Line 1", kText},
    {fld::DOB, "Date of~Birth", kDate},
    {fld::STARTDATE, "Start~Date", kDate},
    {fld::FINISHDATE, "Cease~Date", kDate},
    {fld::DIR_TYPE, "Director~Type", kText},
    {fld::PENTRNUM, "Pension~Trace Num", kText},
    {fld::PayNdx, "Index", kText},
    {fld::PerNum, "Per.~No.", kWhole},
});

// Replacements and re-submissions: the run reference first, the earlier
// line after the month.
std::vector<Column> CorrectionColumns(const char* previousCaption) {
    // The insert after the month comes first because an insert at the front would invalidate the
    // month iterator. With the nine head columns, Mth is at index 9, so the earlier line lands at
    // 10. The run reference then goes to 0, which pushes Mth to 10 and the earlier line to 11.
    // MONTHNO must remain in kPaymentColumns.
    std::vector<Column> columns = kPaymentColumns;
    const auto month = std::find_if(columns.begin(), columns.end(),
                                    [](const Column& c) { return c.field == fld::MONTHNO; });
    columns.insert(month + 1, {fld::PrevItemID, previousCaption, kText});
    columns.insert(columns.begin(), {fld::PR_RunRef, "Run Reference", kText});
    return columns;
}

// A pending adjustment: the line it will send.
const std::vector<Column> kAdjustmentColumns = AfterLineHead({
    {fld::PPSNUM, "PPSN", kText},
    {fld::TAXBASIS, "Tax~Basis", kText},
    {fld::PSGROSSPAY, "Gross Pay", kAmount},
    {fld::TXLPAYPER, "Taxable~Pay", kAmount},
    {fld::USC_GROSS, "Pay for~USC", kAmount},
    {fld::EE_PGROSS, "Pay for~EE PRSI", kAmount},
    {fld::EE_RSI, "EE~PRSI", kAmount},
    {fld::ER_PGROSS, "Pay for~ER PRSI", kAmount},
    {fld::ER_RSI, "ER~PRSI", kAmount},
    {fld::PRSICL1, "PRSI~Class 1", kText},
    {fld::INSWKS1, "Ins~Wks 1", kWhole},
    {fld::PRSICL2, "PRSI~Class 2", kText},
    {fld::INSWKS2, "Ins~Wks 2", kWhole},
    {fld::PRSICL3, "PRSI~Class 3", kText},
    {fld::INSWKS3, "Ins~Wks 3", kWhole},
    {fld::PRSICL4, "PRSI~Class 4", kText},
    {fld::INSWKS4, "Ins~Wks 4", kWhole},
    {fld::CTRYCode, "Cntry~Code", kText},
    {fld::ADDR1, "Address Line 1", kText},
    {fld::DOB, "Date of~Birth", kDate},
    {fld::PayNdx, "Index", kText},
    {fld::PerNum, "Per.~No.", kWhole},
});

// Plain field names rather than catalogue constants. The order must match the values that
// AddDeletionRow appends.
const std::vector<Column> kDeletionColumns = {
    {fld::PR_RunRef, "Run Reference", kText},
    {"lineItem", "Line Item ID", kText},
    {"WeekNo", "Week~No", kWhole},
    {"Empno", "Emp~No", kWhole},
    {"FName", "Frist Name", kText},
    {"LName", "Last Name", kText},
    {"PPSN", "PPSN", kText},
    {"Empl_ID", "Empl~ID", kText},
    {"PayDate", "Pay~Date", kDate},
};

// The identifiers of a sent line come first, then the payment columns without the check's two,
// since sent lines carry no verdict.
std::vector<Column> SubmittedColumns() {
    std::vector<Column> columns = {{fld::PR_RunRef, "Run Reference", kText},
                                   {fld::PR_SubID, "Submission ID", kText},
                                   {fld::LineItemID, "Line Item ID", kText}};
    for (const Column& c : kPaymentColumns)
        if (c.field != "Invalid" && c.field != "InvalidReason") columns.push_back(c);
    return columns;
}

// The order matches the row that showMessages builds: line item, employee number and names, then
// code, path and description.
const std::vector<Column> kPayslipMessageColumns = {
    {fld::LineItemID, "Line Item ID", kText},
    {fld::EMPNO, "Emp~No", kWhole},
    {fld::LNAME, "Last Name", kText},
    {fld::FNAME, "First Name", kText},
    {fld::Code, "Code", kText},
    {fld::Path, "Path", kText},
    {"Desc", "Description", kText},
};

// The value a line holds for a column; empty when the line lacks it.
ClientValue LineValue(const SubmissionLine& line, const Column& c) {
    // Numbers, amounts and flags come back as held, zero included. Only blank dates and texts
    // become empty cells.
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
    // Director types "P" and "N" are spelled out, and any other code shows as held.
    if (c.field == fld::DIR_TYPE) {
        if (text == "P") return std::string("Proprietary");
        if (text == "N") return std::string("Non-Proprietary");
    }
    return OptionalValue(text);
}

// A gathered line with the check's verdict.
void AddCheckedRow(ClientDataSet& list, const SubmissionLine& line, bool invalid,
                   const std::string& reason) {
    std::vector<ClientValue> row;
    // The row follows the list's defined fields, whatever columns DefineList gave it. A new Column
    // with an empty caption is enough here, because LineValue reads only its field and kind.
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
    // The values are in kDeletionColumns order. Week and employee numbers are always set, even
    // when they are 0.
    list.appendRow({OptionalValue(d.runRef), OptionalValue(d.lineItemId), std::int64_t{d.weekNo},
                    std::int64_t{d.empNo}, OptionalValue(d.firstName), OptionalValue(d.lastName),
                    OptionalValue(d.ppsn), OptionalValue(d.employmentId),
                    OptionalValue(d.payDate)});
}

}  // namespace

TfrmSubmitPayroll::TfrmSubmitPayroll(SubmitPayrollController& controller, SubmitFormOptions options,
                                     QWidget* parent)
    : SubmitForm(options, parent), controller_(controller) {
    setObjectName("frmSubmitPayroll");
    setWindowTitle("ROS Submit Payslips");
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* ids = new QFormLayout;
    // The four identifier boxes start with the controller's proposals, and the submit button's
    // state also comes from the controller.
    runRef_ = RosIdBox(Q(controller_.proposedRunRef()), "edtPayRunRef");
    subId_ = RosIdBox(Q(controller_.proposedSubId()), "edtSubID");
    ids->addRow("Payroll Run Reference", runRef_);
    ids->addRow("Submission ID", subId_);
    submit_ = SubmitButton("Submit Payslips", controller_.submitEnabled());
    ids->addRow("", submit_);
    top->addLayout(ids);
    // The adjustment boxes sit on their own panel, which showAdjustments hides when there is
    // nothing to adjust.
    adjPanel_ = new QWidget;
    adjPanel_->setObjectName("pnlAdjustments");
    auto* adjustments = new QFormLayout(adjPanel_);
    auto* adjLabel = new QLabel("Adjustments");
    adjLabel->setObjectName("lblAdjustments");
    adjRunRef_ = RosIdBox(Q(controller_.proposedAdjRunRef()), "edtAdjPayRunRef");
    adjSubId_ = RosIdBox(Q(controller_.proposedAdjSubId()), "edtAdjSubID");
    adjustments->addRow(adjLabel);
    adjustments->addRow("Payroll Run Reference", adjRunRef_);
    adjustments->addRow("Submission ID", adjSubId_);
    top->addWidget(adjPanel_, 0, Qt::AlignTop);
    checkIdBoxOnLeaving(runRef_, "Payroll Run Reference");
    checkIdBoxOnLeaving(subId_, "Submission ID");
    checkIdBoxOnLeaving(adjRunRef_, "Payroll Run Reference");
    checkIdBoxOnLeaving(adjSubId_, "Submission ID");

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

    // The connection log is written only while its box is ticked.
    controller_.setConnectionLog({});
    // The switches capture the controller by reference, so it must outlive the form, as it does in
    // ShowSubmitPayroll. The test submission ID shown is the last ordinary one.
    SubmitTestingSetup testing{.companyFolder = options_.companyFolder,
                               .developerMode = options_.developerMode,
                               .lastSubId = controller_.lastOrdinarySubId()};
    testing.logNote =
        "The connection log holds PPSNs and pay in plain text. It is written only when ticked, "
        "to the company's ROSTEST folder, readable by you alone.";
    ConnectTestingSwitches(testing, controller_);
    const SubmitSide side = AddSubmitSide(this, top, options_.openStatusPage, std::move(testing));
    rosStatus_ = side.rosStatus;
    grpTesting_ = side.testing;
    layout->addLayout(top);
    // Puts the status link in the Tab order right after the submit button, which is the last
    // control of the first column.
    setTabOrder(submit_, rosStatus_);

    // The grid names are listed in page-number order, Payments first and PayslipWarnings last,
    // since each page's number is its tab index.
    addPages("pgcSubmission", {"grdPayments", "grdReplacements", "grdResubmissions", "grdDeletions",
                               "grdAdjustments", "grdDeletedSubmissions", "grdSubmittedItems",
                               "grdErrors", "grdInvalidPayslips", "grdPayslipWarnings"});
    layout->addWidget(tabs_, 1);

    AddCloseRow(this, layout);

    // showItems runs last, once all pages exist, so the lists are filled before the dialog is
    // shown.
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
    // The page's grid, found by its tab index.
    return tabs_->widget(static_cast<int>(p));
}

void TfrmSubmitPayroll::showItems() {
    struct Kind {
        Page page;
        SubmissionKind kind;
        const char* caption;
        const char* previous;  // the caption of the earlier line's column
    };
    // The three payment kinds share one list layout. Replacements and re-submissions add the run
    // reference and a column for the earlier line, under the caption given here.
    const Kind kinds[] = {
        {Payments, SubmissionKind::NewPayment, "Payments (%1)", nullptr},
        {Replacements, SubmissionKind::Replacement, "Replacements (%1) ", "Replace Line Item"},
        {Resubmissions, SubmissionKind::Resubmission, "Re-submissions (%1) ",
         "Previous Invalid Line Item"}};
    for (const Kind& k : kinds) {
        ClientDataSet& rows = list(k.page);
        // Each list is defined and then filled with only the gathered payments of its kind. Its
        // tab shows only when it has at least one row, for example "Payments (4)".
        DefineList(rows, k.previous ? CorrectionColumns(k.previous) : kPaymentColumns, fld::LNAME);
        for (const GatheredPayment& g : controller_.items().payments)
            if (g.kind == k.kind) AddCheckedRow(rows, g.line, g.invalid, g.reason);
        showCheckColumns(k.page);
        setPageShown(k.page, rows.rowCount() > 0, QString(k.caption).arg(rows.rowCount()));
    }
    // Deletions and adjustments are only defined here. showDeletions and showAdjustments fill
    // them, and both are called again after each submit.
    DefineList(list(Deletions), kDeletionColumns, "LName");
    DefineList(list(DeletedSubmissions), kDeletionColumns, "LName");
    DefineList(list(SubmittedItems), SubmittedColumns(), fld::LNAME);
    // The errors list takes the shape of the RosErrors table and is ordered by line item.
    ShapeListLike(list(Errors), tbl::RosErrors);
    SortClientDataSetByField(list(Errors), fld::LineItemID);
    DefineList(list(InvalidPayslips), kPayslipMessageColumns, fld::LNAME);
    DefineList(list(PayslipWarnings), kPayslipMessageColumns, fld::LineItemID);
    // The result pages stay hidden until a submission gives them rows.
    for (Page p : {SubmittedItems, Errors, InvalidPayslips, PayslipWarnings})
        setPageShown(p, false);
    showDeletions();
    DefineList(list(Adjustments), kAdjustmentColumns, fld::LNAME);
    showAdjustments();
    // Only the waiting pages are candidates for the first page shown.
    ShowFirstShownPage(tabs_, {Payments, Replacements, Resubmissions, Deletions, Adjustments});
}

void TfrmSubmitPayroll::showDeletions() {
    ClientDataSet& waiting = list(Deletions);
    // Both lists are emptied and refilled from the controller on each call, so running this after
    // a submit moves confirmed deletions from the first page to the second.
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
    ShowInvalidColumns(*grid(p), rows, AnyInvalid(rows));
}

void TfrmSubmitPayroll::showAdjustments() {
    ClientDataSet& rows = list(Adjustments);
    // Emptying the list keeps the fields defined in showItems.
    rows.emptyDataSet();
    for (const GatheredAdjustment& a : controller_.items().adjustments.rows)
        AddCheckedRow(rows, a.line, a.invalid, a.reason);
    showCheckColumns(Adjustments);
    const bool any = rows.rowCount() > 0;
    setPageShown(Adjustments, any, QString("Adjustments (%1) ").arg(rows.rowCount()));
    // Without adjustments, their run-reference and submission-ID boxes are hidden along with the
    // page.
    adjPanel_->setVisible(any);
}

void TfrmSubmitPayroll::showResults() {
    ClientDataSet& sent = list(SubmittedItems);
    const std::vector<Column> columns = SubmittedColumns();
    // Rebuilt from the controller's sent lines on each call. The page is shown even when it has no
    // rows.
    sent.emptyDataSet();
    for (const SubmissionLine& l : controller_.submitted()) {
        std::vector<ClientValue> row;
        for (const Column& c : columns) row.push_back(LineValue(l, c));
        sent.appendRow(std::move(row));
    }
    setPageShown(SubmittedItems, true, QString("Submitted Items (%1)").arg(sent.rowCount()));

    const SubmissionCheckResult& check = controller_.lastCheck();
    status_->setText(Q(check.status));
    // Without a summary, the totals keep their earlier text.
    if (check.hasSummary) {
        tax_->setText(MoneyText(check.tax));
        prsi_->setText(MoneyText(check.prsi));
        usc_->setText(MoneyText(check.usc));
        lpt_->setText(MoneyText(check.lpt));
    }
    ackId_->setText(Q(controller_.lastAckId()));
    // Moves the view to the start of a long acknowledgement.
    ackId_->setCursorPosition(0);
}

void TfrmSubmitPayroll::showMessages() {
    // The payslip a message is about, by its line item ID.
    std::map<std::string, const SubmissionLine*> byLineItem;
    // The pointers point into the controller's submitted lines and are used only during this call.
    // A repeated line item ID keeps the last line.
    for (const SubmissionLine& l : controller_.submitted()) byLineItem[l.lineItemId()] = &l;
    auto fill = [&](Page p, const char* caption, const std::vector<RosMessage>& messages) {
        ClientDataSet& rows = list(p);
        rows.emptyDataSet();
        for (const RosMessage& m : messages) {
            const auto found = byLineItem.find(m.lineItemId);
            // A message whose line item is not among the submitted lines shows with empty employee
            // cells.
            const SubmissionLine* line = found == byLineItem.end() ? nullptr : found->second;
            std::vector<ClientValue> row = {
                OptionalValue(m.lineItemId),
                line ? ClientValue(line->integer(fld::EMPNO)) : ClientValue(),
                line ? OptionalValue(line->text(fld::LNAME)) : ClientValue(),
                line ? OptionalValue(line->text(fld::FNAME)) : ClientValue()};
            row.push_back(OptionalValue(m.code));
            row.push_back(OptionalValue(m.path));
            row.push_back(OptionalValue(m.description));
            rows.appendRow(std::move(row));
        }
        setPageShown(p, rows.rowCount() > 0, QString(caption).arg(rows.rowCount()));
    };
    // FillValidationErrors fills the list shaped like RosErrors, and its tab shows only when there
    // are errors.
    FillValidationErrors(list(Errors), controller_.errors());
    setPageShown(Errors, list(Errors).rowCount() > 0,
                 QString("Errors (%1) ").arg(list(Errors).rowCount()));
    fill(InvalidPayslips, "Invalid Payslips (%1) ", controller_.invalid());
    fill(PayslipWarnings, "Payslip Warnings (%1) ", controller_.warnings());
}

void TfrmSubmitPayroll::submitPressed() {
    // The controller gets the boxes' text as it stands, after any cleaning done by the check on
    // leaving.
    const bool done =
        controller_.submit(runRef_->text().toStdString(), subId_->text().toStdString(),
                           adjRunRef_->text().toStdString(), adjSubId_->text().toStdString());
    // The order after sending: first the button state and the run reference used, then the waiting
    // lists, the sent lines and totals, the messages, and last the switch to Submitted Items.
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
    // An incomplete submission closes the dialog through reject, which ends exec in
    // ShowSubmitPayroll.
    if (controller_.incomplete()) reject();
}

bool ShowSubmitPayroll(CompanySession& session, SubmissionExchange exchange, Date today,
                       std::function<void()> openStatusPage, QWidget* parent) {
    SubmitPayrollController controller(session, std::move(exchange), CurrentPrompter());
    // When preparation fails there is nothing to show: no form is made and the answer is false.
    if (!controller.prepare(today)) return false;
    // The controller is declared first, so it outlives the form that holds a reference to it.
    TfrmSubmitPayroll form(controller, SubmitOptionsOf(session, std::move(openStatusPage)), parent);
    form.exec();
    // The answer depends only on whether anything was sent, not on how the dialog was closed.
    return controller.anySubmitted();
}

}  // namespace tv
