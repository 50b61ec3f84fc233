/*
 * Builds the expense and benefit check window over an ExpenseCheck that does the asking and
 * deciding. The constructor adds a request header and a summary totals box, then six grid pages
 * whose grid names and column tables come from kPageSet. Pressing Check runs the check through
 * pressCheck. On success refresh empties each page's dataset and refills it from the check's
 * lists, and ShowCheckCounts writes the counts into the tab captions. Flagging lines for
 * re-submission also goes through the check, followed by a refresh. The form holds the check by
 * reference, so the check must outlive it.
 */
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
#include "ui/revenue/submit_form_parts.h"

namespace tv {

namespace {

using expenses::ExpenseCheck;

// Totals and counts stand at the right.
constexpr ReadOnlyBoxStyle kFigure{.rightAligned = true};

// Short names for the field types used in the column tables below.
constexpr ClientFieldType kText = ClientFieldType::String;
constexpr ClientFieldType kWhole = ClientFieldType::Integer;
constexpr ClientFieldType kAmount = ClientFieldType::Number;
constexpr ClientFieldType kFlag = ClientFieldType::Boolean;
constexpr ClientFieldType kDate = ClientFieldType::Date;

using Column = CheckColumn;

// Rows are appended by position, so each table's order must match the values refresh appends for
// that page. For example, this table has six columns and each summary row supplies six values: ID,
// status, amount, item count, delete count and note.
const std::vector<Column> kSummaryColumns = {
    {"SubID", "Submission ID", kText},         {"Status", "Status", kText},
    {"EB_TotAmount", "Total~Amount", kAmount}, {"EB_Count", "Items Count", kWhole},
    {"EB_DeleteCnt", "Delete~Count", kWhole},  {"Note", "Note", kText}};
// These 19 columns match the 19 values appended per item in refresh, with Alert at position 17.
// Alert is the field CheckListModel looks up to shade a row.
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
// Positions five to eight are filled only when the sent line for the message's line item is found.
const std::vector<Column> kInvalidColumns = {{"LineItemID", "Line Item ID", kText},
                                             {"Code", "Code", kText},
                                             {"Path", "Path", kText},
                                             {"Desc", "Description", kText},
                                             {"WeekNo", "WeekNo", kWhole},
                                             {"EmpNo", "Employee No.", kWhole},
                                             {"EmpName", "EmpName", kText},
                                             {"SubID", "SubID", kText}};
const std::vector<Column> kMessageColumns = {{"LineItemID", "Line Item ID", kText},
                                             {"Code", "Code", kText},
                                             {"Path", "Path", kText},
                                             {"Desc", "Description", kText}};
// Resubmit and Done lead the row and come from the check's flags, which btnFlagToResubmitClick
// changes.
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

// Money as the forms show it, and a line the payroll cannot place on silver.
class CheckListModel : public ClientDataSetModel {
public:
    using ClientDataSetModel::ClientDataSetModel;
    // Money cells show as MoneyText only for the display role. In any table that has an Alert
    // field, a row whose Alert is true gets a grey background and black text in every column.
    // Tables without that field get fieldIndex -1 and no shading. The row bound is checked first,
    // and any other role or value falls through to the base model.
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

// Captions go in Page order. The "&&" is Qt's escaped ampersand in tab text, and "%1" takes the
// count ShowCheckCounts supplies. In one-submission mode the errors page is hidden.
const CheckTabTexts kTabTexts{
    .captions = {"Submission", "Expense && Benefit Items", "Invalid Items", "Errors", "Warnings",
                 "Items Not In ROS"},
    .lines = "Items (%1)",
    .invalid = "Invalid Items (%1)",
    .warnings = "Item Warnings (%1)",
    .oneHidesErrors = true};

// Grid names and column tables follow Page order. The Errors page gets no column table here.
const CheckPageSet kPageSet{.tabsName = "expCheckResultTabs",
                            .grids = {"dgSubmission", "dgExpBenefits", "dgInvalidEB", "dgValErrors",
                                      "dgExpWarnings", "dgExpBeneNotInROS"},
                            .columns = {&kSummaryColumns, &kItemColumns, &kInvalidColumns, nullptr,
                                        &kMessageColumns, &kNotInRosColumns}};

// Ties this form's Page values to the shared tab indices, so reordering the enum fails to compile
// rather than putting counts on the wrong tab.
static_assert(int{TCheckExpSubmission::Items} == int{kLinesTab} &&
              int{TCheckExpSubmission::NotInRos} == int{kNotInRosTab});

}  // namespace

TCheckExpSubmission::TCheckExpSubmission(ExpenseCheck& check, ExpenseCheckFormOptions options,
                                         QWidget* parent)
    : CheckForm(check, parent), check_(check), options_(std::move(options)) {
    // oneSubmission picks the titles and button text for mode "S" against a run reference check.
    const bool one = check_.oneSubmission();
    setObjectName("CheckExpSubmission");
    setWindowTitle(one ? "Check Expense/Benefit Submission" : "Check Expense/Benefit RunRef");
    auto* layout = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    // addRequest builds the run reference and submission controls, the Check button and, when
    // openStatusPage is set, the status page link, all in the header row.
    addRequest(header, options_.companyFolder,
               one ? " Expense/Benefit Submission Check " : " Expense/Benefit Check RunRef ",
               "Run Reference", one ? "Check Submission" : "Check Expense/Benefit RunRef",
               "btnCheck", options_.openStatusPage);

    // The four summary boxes are read-only. Refresh fills them from the check's totals.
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

    // Every page's dataset is shown through a CheckListModel. The resubmit actions flag lines
    // through btnFlagToResubmitClick and refresh afterwards.
    addPages(
        kPageSet, [](ClientDataSet& rows) { return std::make_unique<CheckListModel>(rows); },
        kTabTexts,
        CheckResubmitActions(
            check_, [this] { btnFlagToResubmitClick(); }, [this] { refresh(); }));
    // Stretch factor 1 gives the pages all the spare height below the header.
    layout->addWidget(tabs_, 1);

    AddCloseRow(this, layout);

    GuardedConnect(request_.check, &QPushButton::clicked, this, [this] { btnCheckClick(); });
    // Choosing a run reference from the list hands it to runRefChosen.
    GuardedConnect(request_.runRef, &QComboBox::textActivated, this,
                   [this](const QString& r) { runRefChosen(r); });
    // Filled before the window shows, so the boxes and grids match the check's state on opening.
    refresh();
    // Asks for 1100 by 620, fitted to the screen.
    FitToScreen(*this, QSize(1100, 620));
}

TCheckExpSubmission::~TCheckExpSubmission() = default;

// When pressCheck returns false, the boxes, pages and captions stay as they were. Otherwise the
// lists are refilled first, then the captions get the new counts.
void TCheckExpSubmission::btnCheckClick() {
    if (!pressCheck()) return;
    refresh();
    ShowCheckCounts(tabs_, kTabTexts, check_.oneSubmission(),
                    {.submissions = check_.submissionCount(),
                     .lines = check_.lineCount(),
                     .invalid = check_.invalidCount(),
                     .errors = check_.errorCount(),
                     .warnings = check_.warningCount(),
                     .notes = check_.showNoteColumn()});
}

// Can be called any number of times: each page is emptied before it is refilled, so rows never
// pile up. The total box stays empty when the check holds no total amount.
void TCheckExpSubmission::refresh() {
    status_->setText(Q(check_.status()));
    count_->setText(QString::number(check_.itemsSubmitted()));
    deleted_->setText(QString::number(check_.itemsDeleted()));
    amount_->setText(check_.totalAmount() ? MoneyText(*check_.totalAmount()) : QString());

    ClientDataSet& subs = list(Submission);
    subs.emptyDataSet();
    for (const expenses::ExpenseSummaryRow& r : check_.summaries())
        subs.appendRow({OptionalValue(r.subId), OptionalValue(r.status), r.amount,
                        std::int64_t{r.itemCount}, std::int64_t{r.deleteCount},
                        OptionalValue(r.note)});
    ClientDataSet& items = list(Items);
    items.emptyDataSet();
    for (const expenses::ExpenseCheckItemRow& r : check_.items())
        items.appendRow({OptionalValue(r.lineItemId), OptionalCount(r.empNo),
                         OptionalValue(r.fname), OptionalValue(r.lname), OptionalValue(r.ppsn),
                         OptionalValue(r.emplId), OptionalValue(r.paidOn),
                         OptionalValue(r.category), OptionalValue(r.subCategory), r.amount,
                         r.invalid, OptionalValue(r.invalidReason), OptionalValue(r.addr1),
                         OptionalValue(r.countryCode), OptionalValue(r.dob), OptionalValue(r.note),
                         r.alert, OptionalValue(r.worksNo), OptionalCount(r.numDays)});
    // The Note column is hidden unless the check says notes should show.
    grid(Items)->setColumnHidden(items.fieldIndex("Note"), !check_.showNoteColumn());
    ClientDataSet& invalid = list(InvalidItems);
    invalid.emptyDataSet();
    // Each invalid message is matched to the sent line by its line item ID. Without a match, the
    // week, employee number, name and submission cells stay empty. The name joins first and last
    // name with one space, for example "Ann" and "Lee" become "Ann Lee".
    for (const RosMessage& m : check_.invalidLines()) {
        const std::optional<ExpenseLineRow> line = check_.sentLine(m.lineItemId);
        invalid.appendRow(
            {OptionalValue(m.lineItemId), OptionalValue(m.code), OptionalValue(m.path),
             OptionalValue(m.description),
             line ? OptionalCount(check_.weekOfLine(*line)) : ClientValue(),
             line ? OptionalCount(line->empNo) : ClientValue(),
             line ? OptionalValue(line->firstName + " " + line->lastName) : ClientValue(),
             line ? OptionalValue(line->subId) : ClientValue()});
    }
    // In one-submission mode the errors are tied to the submission ID now in the box; otherwise to
    // the run reference last checked.
    const std::string errorRef = check_.oneSubmission()
                                     ? std::string(ToUtf8(request_.subId->currentText()))
                                     : check_.runRefChecked();
    FillValidationErrors(list(Errors), check_.validationErrors(), errorRef);
    FillMessages(list(Warnings), check_.warnings());
    ClientDataSet& missing = list(NotInRos);
    missing.emptyDataSet();
    for (const expenses::ExpenseNotInRosRow& r : check_.notInRos())
        missing.appendRow({r.resubmit, r.done, OptionalValue(r.lineItemId), OptionalValue(r.fname),
                           OptionalValue(r.lname), OptionalValue(r.ppsn), OptionalValue(r.emplId),
                           OptionalCount(r.empNo), OptionalValue(r.worksNo),
                           OptionalValue(r.category), OptionalValue(r.subCategory),
                           OptionalCount(r.numDays), r.amount, OptionalValue(r.paidOn)});
    // The re-submission count shown comes from the check, not from counting the grid's ticked
    // rows.
    numResubmit_->setText(QString::number(check_.resubmitCount()));
    // The not-in-ROS page is shown only when the check asks for it.
    tabs_->setTabVisible(NotInRos, check_.showNotInRos());
    // Widths are recomputed on each refresh so the columns fit the new contents.
    for (int p = 0; p < PageCount; ++p) grid(p)->resizeColumnsToContents();
}

// The check changes its not-in-ROS rows and count; refresh then shows the new flags and count.
void TCheckExpSubmission::btnFlagToResubmitClick() {
    check_.FlagExpLinesForResubmission();
    refresh();
}

// The check and the form live only for this call. The form holds the check by reference and both
// are destroyed on return, and the result is 1 however the dialog closed.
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
