/*
 * Shows an expense and benefit submission plan and its results. The constructor lays out the ID
 * boxes, the summary boxes, a testing side and eight list pages. It then calls showItems, which
 * fills the new and correction lists from the controller's plan and hides the result pages. A
 * press of the submit button hands the two box texts to the controller, then refills the deletion
 * and result lists from the controller's state. ShowSubmitExpBenefits creates the controller and
 * runs its preparation. Only when that succeeds does it show the form modally, and it reports
 * whether anything was submitted.
 */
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
#include "ui/kit/window_fit.h"
#include "ui/revenue/check_form_parts.h"
#include "ui/revenue/rpn_commands.h"
#include "ui/revenue/submit_form_parts.h"

namespace tv {

using expenses::ExpenseDeletion;
using expenses::ExpenseLine;
using expenses::LineKind;

namespace {

using Column = ListColumn;

// Short names for the field types used by the column tables below.
constexpr ClientFieldType kText = ClientFieldType::String;
constexpr ClientFieldType kWhole = ClientFieldType::Integer;
constexpr ClientFieldType kAmount = ClientFieldType::Number;
constexpr ClientFieldType kDate = ClientFieldType::Date;
constexpr ClientFieldType kFlag = ClientFieldType::Boolean;

// The order of these fifteen columns must match the fifteen values ItemRow returns, one for one. A
// change to either must change the other.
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
    {fld::DOB, "Date of~Birth", kDate},
};

// The three run, previous-item and action columns come first, followed by every item column. This
// matches showItems, which puts those three values in front of ItemRow's values.
std::vector<Column> CorrectionColumns() {
    std::vector<Column> c = {{fld::EB_RunRef, "Run Reference", kText},
                             {"PrevLineItemID", "Previous~Line Item ID", kText},
                             {"Action", "Action", kText}};
    c.insert(c.end(), kItemColumns.begin(), kItemColumns.end());
    return c;
}

// The order of these ten columns matches the ten values showDeletions appends for each waiting
// deletion.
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

// There are eight columns: seven values come from each confirmed deletion, and the eighth is
// always true.
const std::vector<Column> kConfirmedColumns = {
    {"lineItem", "Line Item ID", kText},
    {"Empno", "Emp~No", kWhole},
    {"FName", "Frist Name", kText},
    {"LName", "Last Name", kText},
    {"PPSN", "PPSN", kText},
    {"Empl_ID", "Empl~ID", kText},
    {"PayDate", "Pay~Date", kDate},
    {fld::ROSDone, "ROS~Done", kFlag},
};

// The order of these twenty-four columns matches the values showResults appends for each submitted
// line.
const std::vector<Column> kSubmittedColumns = {
    {fld::EMPNO, "Emp No", kWhole},
    {fld::LNAME, "Last Name", kText},
    {fld::FNAME, "First Name", kText},
    {fld::EXPAYDATE, "Payment~Date", kDate},
    {fld::LineItemID, "Line Item ID", kText},
    {fld::PPSNUM, "PPSN", kText},
    {fld::EMPL_ID, "Emp~ID", kText},
    {fld::EB_CATE, "Category", kText},
    {fld::EB_SUBCATE, "Sub Category", kText},
    {fld::NUMDAYS, "No. of~Days", kWhole},
    {fld::AMOUNT, "Amount", kAmount},
    {fld::PSeqNum, "Payslip~Seq Num", kWhole},
    {fld::PrevItemID, "Previous~Line Item ID", kText},
    {fld::ROSWarn, "ROS Warning", kFlag},
    {fld::ROSNote, "ROS Note", kText},
    {fld::ROSStatus, "ROS Status", kText},
    {fld::WORKS_NO, "Works No.", kText},
    {fld::DOB, "Date of~Birth", kDate},
    {fld::ADDR1, "Address Line 1", kText},
    {fld::ADDR2, "Address Line 2", kText},
    {fld::ADDR3, "Address Line 3", kText},
    {fld::COUNTY, "County", kText},
    {fld::EIRCode, "EirCode", kText},
    {fld::CTRYCode, "Ctry~Code", kText},
};

// Filled by FillMessages. The constructor wraps the "Desc" column's text over taller rows.
const std::vector<Column> kWarningColumns = {{fld::LineItemID, "Line Item ID", kText},
                                             {fld::Code, "Code", kText},
                                             {fld::Path, "Path", kText},
                                             {"Desc", "Description", kText}};

// The first four columns come from each invalid message. The employee number and name are looked
// up among the submitted lines by line item ID.
const std::vector<Column> kInvalidColumns = {
    {"lineItemID", "Line Item ID", kText},
    {fld::Code, "Code", kText},
    {fld::Path, "Path", kText},
    {"Desc", "Description", kText},
    {"EmpNo", "Emp~No", kWhole},
    {"EmpName", "Employee Name", kText},
};

// The display row of a line: the employee's address and date of birth
// only where they go out.
std::vector<ClientValue> ItemRow(const ExpenseLine& l) {
    const auto& e = l.employee;
    // The Invalid flag is true exactly when the line has a reason. The country code, first address
    // line and date of birth are given values only when sendAll is set. Without it, the date of
    // birth gets an empty value.
    return {std::int64_t{l.item.empNo},
            OptionalValue(e.lastName),
            OptionalValue(e.firstName),
            OptionalValue(e.ppsn),
            OptionalValue(e.employmentId),
            !l.invalidReason.empty(),
            OptionalValue(l.invalidReason),
            OptionalValue(l.item.paidOn),
            OptionalValue(l.row.category),
            OptionalValue(l.row.subCategory),
            std::int64_t{l.row.numDays},
            l.row.amount,
            OptionalValue(l.sendAll ? e.countryCode : ""),
            OptionalValue(l.sendAll ? e.addr1 : ""),
            l.sendAll ? OptionalValue(e.dob) : ClientValue()};
}

}  // namespace

// The order of steps matters here. The pages must exist before showItems fills them and before the
// wrap and widen steps look up their grids.
TfrmSubmitExpBenefit::TfrmSubmitExpBenefit(expenses::ExpenseSubmissionController& controller,
                                           SubmitFormOptions options, QWidget* parent)
    : SubmitForm(options, parent), controller_(controller) {
    setObjectName("frmSubmitExpBenefit");
    setWindowTitle("ROS Submit Expenses & Benefits for Enhanced Reporting");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* ids = new QFormLayout;
    // IDs are proposed only when the plan has new items. Otherwise both boxes start empty for the
    // user to fill in.
    const bool anyNew = controller_.plan().hasNewItems();
    subId_ = RosIdBox(anyNew ? Q(controller_.proposedSubId()) : QString(), "edtSubID");
    runRef_ = RosIdBox(anyNew ? Q(controller_.proposedRunRef()) : QString(), "edtExpRunRef");
    ids->addRow("Submission ID", subId_);
    ids->addRow("Exp Benefit Run Reference", runRef_);
    // The controller decides whether the button starts out enabled. submitPressed re-evaluates
    // this after each press.
    submit_ = SubmitButton("Submit Expenses / Benefits", controller_.submitEnabled());
    ids->addRow("", submit_);
    top->addLayout(ids);
    // Each box is checked when the focus leaves it. The destructor disconnects these boxes so the
    // checks do not reach a form being destroyed.
    checkIdBoxOnLeaving(runRef_, "Ecpense/Benefit Run Reference");
    checkIdBoxOnLeaving(subId_, "Submission ID");

    auto* summary = new QGroupBox("Summary");
    auto* sum = new QFormLayout(summary);
    amount_ = ReadOnlyBox("edtTotalAmount");
    count_ = ReadOnlyBox("edtItemCount");
    deleted_ = ReadOnlyBox("edtDeleteCount");
    status_ = ReadOnlyBox("edtSubStatus");
    sum->addRow("Total Amount Submitted", amount_);
    sum->addRow("No. Expense/Benefit items submitted", count_);
    sum->addRow("No.  Expense/Benefit items deleted", deleted_);
    sum->addRow("Submission Status", status_);
    top->addWidget(summary);

    // The testing switches report to the controller. The last submission ID shown there is read
    // once, at construction.
    SubmitTestingSetup testing{.companyFolder = options_.companyFolder,
                               .developerMode = options_.developerMode,
                               .lastSubId = controller_.lastSubId()};
    ConnectTestingSwitches(testing, controller_);
    const SubmitSide side = AddSubmitSide(this, top, options_.openStatusPage, std::move(testing));
    grpTesting_ = side.testing;
    layout->addLayout(top);
    setTabOrder(submit_, side.rosStatus);

    // The grid names follow the Page enum's order. The rest of the class treats a Page value and a
    // tab index as the same thing: widen passes a tab index to grid(), and submitPressed selects
    // SubmittedItems by index.
    addPages("pgcExpBenefits",
             {"grdExpBenefits", "grdCorrections", "grdToDelete", "grdConfirmDelete", "grdSubmitted",
              "grdValErrors", "grdInvalidEB", "grdWarnings"});
    layout->addWidget(tabs_, 1);

    AddCloseRow(this, layout);
    GuardedConnect(submit_, &QPushButton::clicked, this, &TfrmSubmitExpBenefit::submitPressed);
    showItems();
    FitToScreen(*this, QSize(1100, 620));
    // The service's descriptions can be long: they wrap over taller rows
    // where the other columns show whole.  The window widens for a page's
    // list as far as the screen allows when the page is shown; the lists
    // of whole items, with the employee's identity and address, are wider
    // than the screen and scroll to their last columns.
    for (Page p : {Errors, InvalidItems, Warnings})
        WrapColumnTexts(*grid(p), list(p).fieldIndex("Desc"));
    // An index of -1, as given when there is no current tab, or an index outside the enum is
    // ignored.
    const auto widen = [this](int p) {
        if (p >= 0 && p < PageCount) WidenForGrid(*this, *grid(p));
    };
    GuardedConnect(tabs_, &QTabWidget::currentChanged, this, widen);
    // Widens once for the page shown at start, because currentChanged reports only later switches.
    widen(tabs_->currentIndex());
}

TfrmSubmitExpBenefit::~TfrmSubmitExpBenefit() {
    // Destroying a shown dialog takes the focus from a box: the boxes stop
    // reporting to this form first.
    for (QLineEdit* box : {runRef_, subId_}) box->disconnect(this);
}

// Splits the plan's lines by kind. New lines go to the first list, and every other kind goes to
// the corrections list with run reference, previous item ID and action in front. A page with no
// rows is hidden, and each shown caption carries its count; for example, three new lines give
// "Expense/Benefits (3)". The result pages stay hidden until a submission.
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
            std::vector<ClientValue> row = {OptionalValue(l.row.runRef),
                                            OptionalValue(l.row.prevItemId),
                                            OptionalValue(l.row.rosAction)};
            for (ClientValue& v : ItemRow(l)) row.push_back(std::move(v));
            corrections.appendRow(std::move(row));
            correctionInvalid = correctionInvalid || !l.invalidReason.empty();
        }
    }
    // The invalid columns are shown only when at least one line on that page has a reason.
    ShowInvalidColumns(*grid(NewItems), fresh, freshInvalid);
    ShowInvalidColumns(*grid(Corrections), corrections, correctionInvalid);
    setPageShown(NewItems, fresh.rowCount() > 0,
                 QString("Expense/Benefits (%1)").arg(fresh.rowCount()));
    setPageShown(Corrections, corrections.rowCount() > 0,
                 QString("Replacements / Re-sendings (%1) ").arg(corrections.rowCount()));
    DefineList(list(Deletions), kDeletionColumns, "LName");
    DefineList(list(DeletedSubmissions), kConfirmedColumns, "LName");
    DefineList(list(SubmittedItems), kSubmittedColumns, fld::LNAME);
    // The errors list takes its fields from the RosErrors table rather than a column list here,
    // and is kept sorted by line item ID.
    ShapeListLike(list(Errors), tbl::RosErrors);
    SortClientDataSetByField(list(Errors), fld::LineItemID);
    DefineList(list(InvalidItems), kInvalidColumns, "EmpName");
    DefineList(list(Warnings), kWarningColumns, fld::LineItemID);
    for (Page p : {DeletedSubmissions, SubmittedItems, Errors, InvalidItems, Warnings})
        setPageShown(p, false);
    // Must run after the Deletions and DeletedSubmissions lists are defined above.
    showDeletions();
    // Opens on the first of these three pages that has rows.
    ShowFirstShownPage(tabs_, {NewItems, Deletions, Corrections});
}

// Both lists are emptied before refilling, so submitPressed can call this again after every press.
// Waiting deletions come from the plan, and confirmed ones from the controller.
void TfrmSubmitExpBenefit::showDeletions() {
    ClientDataSet& waiting = list(Deletions);
    waiting.emptyDataSet();
    bool invalid = false;
    for (const ExpenseDeletion& d : controller_.plan().deletions) {
        waiting.appendRow({OptionalValue(d.lineItemId), std::int64_t{d.empNo},
                           OptionalValue(d.firstName), OptionalValue(d.lastName),
                           OptionalValue(d.ppsn), OptionalValue(d.employmentId),
                           OptionalValue(d.paidOn), OptionalValue(d.category),
                           OptionalValue(d.subCategory), OptionalValue(d.invalidReason)});
        invalid = invalid || !d.invalidReason.empty();
    }
    // The reason column is hidden unless some deletion carries a reason.
    grid(Deletions)->setColumnHidden(waiting.fieldIndex("InvalidReason"), !invalid);
    setPageShown(Deletions, waiting.rowCount() > 0,
                 QString("Expense/Benefits to Delete (%1) ").arg(waiting.rowCount()));
    ClientDataSet& done = list(DeletedSubmissions);
    done.emptyDataSet();
    // Every confirmed row is marked as done, since only confirmed deletions are listed here.
    for (const ExpenseDeletion& d : controller_.confirmedDeletions())
        done.appendRow({OptionalValue(d.lineItemId), std::int64_t{d.empNo},
                        OptionalValue(d.firstName), OptionalValue(d.lastName),
                        OptionalValue(d.ppsn), OptionalValue(d.employmentId),
                        OptionalValue(d.paidOn), true});
    setPageShown(DeletedSubmissions, done.rowCount() > 0,
                 QString("Items Deleted (%1)").arg(done.rowCount()));
}

// Rebuilds every result page from the controller's state after a submission. Each list is refilled
// and shown only when it has rows.
void TfrmSubmitExpBenefit::showResults() {
    ClientDataSet& sent = list(SubmittedItems);
    sent.emptyDataSet();
    for (const ExpenseLine& l : controller_.submitted()) {
        const ExpenseLineRow& r = l.row;
        // A line with a blank status is shown as "Submitted Expense/Benefit".
        sent.appendRow({std::int64_t{r.empNo},
                        OptionalValue(r.lastName),
                        OptionalValue(r.firstName),
                        OptionalValue(r.paidOn),
                        OptionalValue(r.lineItemId),
                        OptionalValue(r.ppsn),
                        OptionalValue(r.employmentId),
                        OptionalValue(r.category),
                        OptionalValue(r.subCategory),
                        std::int64_t{r.numDays},
                        r.amount,
                        std::int64_t{r.payslipNo},
                        OptionalValue(r.prevItemId),
                        r.rosWarn,
                        OptionalValue(r.rosNote),
                        OptionalValue(r.rosStatus.empty() ? std::string("Submitted Expense/Benefit")
                                                          : r.rosStatus),
                        OptionalValue(r.worksNo),
                        OptionalValue(r.dob),
                        OptionalValue(r.addr1),
                        OptionalValue(r.addr2),
                        OptionalValue(r.addr3),
                        OptionalValue(r.county),
                        OptionalValue(r.eircode),
                        OptionalValue(r.countryCode)});
    }
    setPageShown(SubmittedItems, sent.rowCount() > 0,
                 QString("Submitted Items (%1)").arg(sent.rowCount()));
    const expenses::ExpenseStatusReply& s = controller_.lastStatus();
    status_->setText(Q(s.status));
    // When the reply has no totals, all three total boxes are cleared rather than left with
    // earlier values.
    amount_->setText(s.totals ? MoneyText(s.totals->amount) : QString());
    count_->setText(s.totals ? QString::number(s.totals->itemCount) : QString());
    deleted_->setText(s.totals ? QString::number(s.totals->deleteCount) : QString());

    // Maps a line item ID to its submitted line so invalid messages can show the employee. When
    // two lines share an ID, the later one wins.
    std::map<std::string, const ExpenseLine*> byLine;
    for (const ExpenseLine& l : controller_.submitted()) byLine[l.row.lineItemId] = &l;
    FillValidationErrors(list(Errors), controller_.errors());
    setPageShown(Errors, list(Errors).rowCount() > 0,
                 QString("Errors (%1) ").arg(list(Errors).rowCount()));
    FillMessages(list(Warnings), controller_.warnings());
    setPageShown(Warnings, list(Warnings).rowCount() > 0,
                 QString("Expense/Benefit Warnings (%1) ").arg(list(Warnings).rowCount()));
    ClientDataSet& invalid = list(InvalidItems);
    invalid.emptyDataSet();
    for (const RosMessage& m : controller_.invalid()) {
        const auto found = byLine.find(m.lineItemId);
        // A message whose line item ID matches no submitted line gets blank employee number and
        // name cells.
        const ExpenseLine* l = found == byLine.end() ? nullptr : found->second;
        invalid.appendRow(
            {OptionalValue(m.lineItemId), OptionalValue(m.code), OptionalValue(m.path),
             OptionalValue(m.description),
             l ? ClientValue(std::int64_t{l->row.empNo}) : ClientValue(),
             l ? OptionalValue(l->row.firstName + " " + l->row.lastName) : ClientValue()});
    }
    setPageShown(InvalidItems, invalid.rowCount() > 0,
                 QString("Invalid Expense/Benefits (%1) ").arg(invalid.rowCount()));
}

// Sends the two box texts as run reference and submission ID. The button is disabled once a
// submission is done, and otherwise follows the controller. When done, the new and correction
// pages are hidden. The view switches to the submitted items page whenever anything was submitted.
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

// When preparation fails, no form is shown and the result is false. The controller is declared
// before the form, so the form, which holds a reference to it, is destroyed first.
bool ShowSubmitExpBenefits(CompanySession& session, SubmissionExchange exchange, Date today,
                           std::function<void()> openStatusPage, QWidget* parent) {
    expenses::ExpenseSubmissionController controller(session, std::move(exchange),
                                                     CurrentPrompter());
    if (!controller.prepare(today)) return false;
    TfrmSubmitExpBenefit form(controller, SubmitOptionsOf(session, std::move(openStatusPage)),
                              parent);
    form.exec();
    return controller.anySubmitted();
}

}  // namespace tv
