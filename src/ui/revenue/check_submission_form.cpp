/*
 * Runs the check of earlier payroll submissions and shows its results, with the menu entries that
 * open it. TCheckSubmission builds its header from the shared request and testing groups plus a
 * box of summary totals, then the six result pages and a Close row. It lays these out around a
 * SubmissionCheck that makes every decision. A press of the check button asks the check through
 * pressCheck, then refresh copies the check's totals and rows into the boxes and lists, and
 * ShowCheckCounts puts the counts into the tab captions. The Show functions build the check and
 * the form on the stack and run the form modally. RegisterCheckCommands ties three menu commands
 * to them.
 */
#include "ui/revenue/check_submission_form.h"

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

#include "company/submission_state.h"
#include "data/client_dataset.h"
#include "platform/prompts.h"
#include "platform/values/clock.h"
#include "revenue/ros_utils.h"
#include "ui/kit/caption_tabs.h"
#include "ui/kit/client_dataset_model.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/read_only_box.h"
#include "ui/kit/window_fit.h"
#include "ui/revenue/check_form_parts.h"
#include "ui/revenue/period_return_form.h"
#include "ui/revenue/rpn_commands.h"
#include "ui/revenue/submit_form_parts.h"
#include "ui/shell/main_form.h"

namespace tv {

namespace {

// Totals and counts stand at the right.
constexpr ReadOnlyBoxStyle kFigure{.rightAligned = true};

// Short names for the field kinds, so each column table below fits one entry per line.
constexpr ClientFieldType kText = ClientFieldType::String;
constexpr ClientFieldType kWhole = ClientFieldType::Integer;
constexpr ClientFieldType kAmount = ClientFieldType::Number;
constexpr ClientFieldType kFlag = ClientFieldType::Boolean;

using Column = CheckColumn;

// Eleven columns, in the same order as the eleven values refresh appends for each summary row; a
// column added here needs a value added there.
const std::vector<Column> kSummaryColumns = {{"SubID", "Submission ID", kText},
                                             {"Status", "Status", kText},
                                             {"IncomeTax", "Income~Tax", kAmount},
                                             {"PRSI", "PRSI", kAmount},
                                             {"USC", "USC", kAmount},
                                             {"LPT", "LPT", kAmount},
                                             {"PS_Count", "Payslips", kWhole},
                                             {"PS_DeleteCnt", "Deleted", kWhole},
                                             {"Note", "Note", kText},
                                             {"NotFound", "Not~Found", kFlag},
                                             {"InHolding", "In~Holding", kFlag}};
// Thirteen shown columns, while refresh appends fourteen values per payslip: the last, r.alert,
// fills the hidden "Alert" flag that alertLines adds after these columns.
const std::vector<Column> kPayslipColumns = {{"LineItemID", "Line Item ID", kText},
                                             {"FName", "First Name", kText},
                                             {"LName", "Last Name", kText},
                                             {"PPSN", "PPSN", kText},
                                             {"Empl_ID", "Empl~ID", kText},
                                             {"EmpNo", "Emp~No", kWhole},
                                             {"Works_No", "External~ID", kText},
                                             {"Tax", "Tax", kAmount},
                                             {"PRSI", "PRSI", kAmount},
                                             {"USC", "USC", kAmount},
                                             {"LPT", "LPT", kAmount},
                                             {"InHolding", "In~Holding", kFlag},
                                             {"Note", "Note", kText}};
// Nine columns matching the nine values refresh appends; the run reference is kept hidden.
const std::vector<Column> kInvalidColumns = {{"LineItemID", "Line Item ID", kText},
                                             {"Code", "Code", kText},
                                             {"Path", "Path", kText},
                                             {"Desc", "Description", kText},
                                             {"WeekNo", "Week~No", kWhole},
                                             {"EmpNo", "Emp~No", kWhole},
                                             {"EmpName", "Employee Name", kText},
                                             {"SubID", "Submission ID", kText},
                                             {"PayRunRef", "Run Reference", kText, true}};
// Used for the warnings page, whose rows FillMessages writes as line item ID, code, path and
// description, in this order.
const std::vector<Column> kMessageColumns = {{"LineItemID", "Line Item ID", kText},
                                             {"Code", "Code", kText},
                                             {"Path", "Path", kText},
                                             {"Desc", "Description", kText}};
// Thirteen columns matching refresh's thirteen values; "Resubmit" is the tick that the toggle
// action flips through the check's setResubmit.
const std::vector<Column> kNotInRosColumns = {{"Resubmit", "Resubmit", kFlag},
                                              {"Done", "Done", kFlag},
                                              {"LineItemID", "Line Item ID", kText},
                                              {"FName", "First Name", kText},
                                              {"LName", "Last Name", kText},
                                              {"PPSN", "PPSN", kText},
                                              {"Empl_ID", "Empl~ID", kText},
                                              {"WeekNo", "Week~No", kWhole},
                                              {"EmpNo", "Emp~No", kWhole},
                                              {"Tax", "Tax", kAmount},
                                              {"PRSI", "PRSI", kAmount},
                                              {"USC", "USC", kAmount},
                                              {"LPT", "LPT", kAmount}};

// With oneHidesErrors false, one submission shows its errors page and the payslips are chosen
// after a check.
const CheckTabTexts kTabTexts{.captions = {"Submission", "Payslips", "Invalid Payslips", "Errors",
                                           "Payslip Warnings", "Payslips Not In ROS"},
                              .lines = "Payslips (%1)",
                              .invalid = "Invalid Payslips (%1)",
                              .warnings = "Payslip Warnings (%1)",
                              .oneHidesErrors = false};

// The errors entry has no columns (nullptr) because its list is shaped like ROSErrors; the grid
// names are in CheckTab order.
const CheckPageSet kPageSet{.tabsName = "subCheckResultTabs",
                            .grids = {"dgSubmission", "dgPayments", "dgInvalidPayments",
                                      "dgValErrors", "dgPSWarnings", "dgPayslipsNotInROS"},
                            .columns = {&kSummaryColumns, &kPayslipColumns, &kInvalidColumns,
                                        nullptr, &kMessageColumns, &kNotInRosColumns},
                            .alertLines = true};

// The form's Page values double as tab indexes (setTabVisible(NotInRos), list(Payslips)), so they
// must line up with CheckTab; two points of the enum are pinned here.
static_assert(int{TCheckSubmission::Payslips} == int{kLinesTab} &&
              int{TCheckSubmission::NotInRos} == int{kNotInRosTab});

}  // namespace

TCheckSubmission::TCheckSubmission(SubmissionCheck& check, CheckFormOptions options,
                                   QWidget* parent)
    : CheckForm(check, parent), check_(check), options_(std::move(options)) {
    // Mode "S" gives one submission: it picks the captions and whether the payslip counts panel is
    // shown.
    const bool one = check_.oneSubmission();
    setObjectName("CheckSubmission");
    setWindowTitle(one ? "Check Payroll Submission" : "Check Payroll Run");
    auto* layout = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    // Fills request_ with the run reference and submission ID boxes and the "btnSubmit" button,
    // and puts the testing group beside them; the connections below use request_, so this must
    // come first.
    addRequest(header, options_.companyFolder,
               one ? " Payroll Submission Check " : " Payroll Run Check ", "Payroll Run Reference",
               one ? "Check Submission" : "Check Payroll Run", "btnSubmit",
               options_.openStatusPage);

    // Totals go in bracketed money style, counts as plain numbers; the boxes are read-only and
    // refresh fills them.
    auto* totals = new QGroupBox(" Summary Totals - Net Values ");
    auto* sums = new QFormLayout(totals);
    tax_ = ReadOnlyBox("edtTaxOnIncome", kFigure);
    prsi_ = ReadOnlyBox("edtPRSI", kFigure);
    usc_ = ReadOnlyBox("edtUSC", kFigure);
    lpt_ = ReadOnlyBox("edtLPT", kFigure);
    status_ = ReadOnlyBox("edtStatus");
    sums->addRow("Tax", tax_);
    sums->addRow("PRSI", prsi_);
    sums->addRow("USC", usc_);
    sums->addRow("LPT", lpt_);
    sums->addRow("Status", status_);
    // The submitted and deleted payslip counts sit on their own panel so they can be hidden
    // together when checking a whole run.
    pnlPayslipTots_ = new QWidget;
    pnlPayslipTots_->setObjectName("pnlPayslipTots");
    auto* counts = new QFormLayout(pnlPayslipTots_);
    counts->setContentsMargins(0, 0, 0, 0);
    count_ = ReadOnlyBox("edtPayslipsCount", kFigure);
    deleted_ = ReadOnlyBox("edtDeleteCount", kFigure);
    counts->addRow("Payslips Submitted", count_);
    counts->addRow("Payslips Deleted", deleted_);
    sums->addRow(pnlPayslipTots_);
    pnlPayslipTots_->setVisible(one);
    header->addWidget(totals);
    layout->addLayout(header);

    // The model draws rows by their "Alert" field. The resubmit actions call into check_, and both
    // "flag" and "refresh" end in refresh. This must run before tabs_ is placed and before
    // refresh, which writes numResubmit_ and the page lists.
    addPages(
        kPageSet,
        [](ClientDataSet& rows) { return std::make_unique<AmountListModel>(rows, "Alert"); },
        kTabTexts,
        CheckResubmitActions(
            check_, [this] { btnFlagToResubmitClick(); }, [this] { refresh(); }));
    layout->addWidget(tabs_, 1);

    // Hidden at first; refresh shows it only when the check reports showHoldingButton.
    btnUpdateHolding_ = new QPushButton("Update submissions from holding file");
    btnUpdateHolding_->setObjectName("btnUpdateFromHolding");
    btnUpdateHolding_->setVisible(false);
    // AddCloseRow returns the row, so index 0 puts this button to the left of "Close".
    AddCloseRow(this, layout)->insertWidget(0, btnUpdateHolding_);

    GuardedConnect(request_.check, &QPushButton::clicked, this, [this] { btnSubmitClick(); });
    // textActivated fires only for a user choice, so the preselection below calls runRefChosen
    // itself.
    GuardedConnect(request_.runRef, &QComboBox::textActivated, this,
                   [this](const QString& r) { runRefChosen(r); });
    GuardedConnect(btnUpdateHolding_, &QPushButton::clicked, this,
                   [this] { btnUpdateFromHoldingClick(); });

    // A held run reference is typed into the box and treated as chosen, filling its submission
    // IDs; an empty one leaves nothing chosen.
    if (!options_.holdRunRef.empty()) {
        request_.runRef->setEditText(Q(options_.holdRunRef));
        runRefChosen(Q(options_.holdRunRef));
    }
    // Shows the check's state before any check is asked, so the totals and lists start filled from
    // it.
    refresh();
    FitToScreen(*this, QSize(1100, 620));
}

TCheckSubmission::~TCheckSubmission() = default;

// A blank run reference or submission ID makes pressCheck return false, and then nothing is
// refreshed and the captions keep their counts.
void TCheckSubmission::btnSubmitClick() {
    if (!pressCheck()) return;
    refresh();
    ShowCheckCounts(tabs_, kTabTexts, check_.oneSubmission(),
                    {.submissions = check_.submissionCount(),
                     .lines = check_.payslipCount(),
                     .invalid = check_.invalidCount(),
                     .errors = check_.errorCount(),
                     .warnings = check_.warningCount(),
                     .notes = check_.showNoteColumn()});
}

// Each list is emptied and then refilled from check_, so calling this again after every action
// replaces the rows rather than adding to them.
void TCheckSubmission::refresh() {
    const CheckAmounts& t = check_.totals();
    tax_->setText(MoneyText(t.tax, MoneyStyle::Bracketed));
    prsi_->setText(MoneyText(t.prsi, MoneyStyle::Bracketed));
    usc_->setText(MoneyText(t.usc, MoneyStyle::Bracketed));
    lpt_->setText(MoneyText(t.lpt, MoneyStyle::Bracketed));
    status_->setText(Q(check_.status()));
    count_->setText(QString::number(check_.payslipsSubmitted()));
    deleted_->setText(QString::number(check_.payslipsDeleted()));

    ClientDataSet& subs = list(Submission);
    subs.emptyDataSet();
    for (const CheckSummaryRow& r : check_.summaries())
        subs.appendRow({OptionalValue(r.subId), OptionalValue(r.status),
                        OptionalValue(r.amounts.tax), OptionalValue(r.amounts.prsi),
                        OptionalValue(r.amounts.usc), OptionalValue(r.amounts.lpt),
                        std::int64_t{r.payslipCount}, std::int64_t{r.deleteCount},
                        OptionalValue(r.note), r.notFound, r.inHolding});
    ClientDataSet& slips = list(Payslips);
    slips.emptyDataSet();
    for (const CheckPayslipRow& r : check_.payslips())
        slips.appendRow({OptionalValue(r.lineItemId), OptionalValue(r.fname),
                         OptionalValue(r.lname), OptionalValue(r.ppsn), OptionalValue(r.emplId),
                         OptionalCount(r.empNo), OptionalValue(r.worksNo),
                         OptionalValue(r.amounts.tax), OptionalValue(r.amounts.prsi),
                         OptionalValue(r.amounts.usc), OptionalValue(r.amounts.lpt), r.inHolding,
                         OptionalValue(r.note), r.alert});
    // The payslip list always has a "Note" field; only its grid column is hidden when the check
    // says notes are not shown.
    grid(Payslips)->setColumnHidden(slips.fieldIndex("Note"), !check_.showNoteColumn());
    ClientDataSet& invalid = list(InvalidPayslips);
    invalid.emptyDataSet();
    for (const InvalidPayslipRow& r : check_.invalidPayslips())
        invalid.appendRow({OptionalValue(r.message.lineItemId), OptionalValue(r.message.code),
                           OptionalValue(r.message.path), OptionalValue(r.message.description),
                           OptionalCount(r.weekNo), OptionalCount(r.empNo),
                           OptionalValue(r.empName), OptionalValue(r.subId),
                           OptionalValue(r.runRef)});
    // Errors are filed under the reply's submission ID.
    FillValidationErrors(list(Errors), check_.validationErrors(), check_.replySubmissionId());
    FillMessages(list(Warnings), check_.warnings());
    ClientDataSet& missing = list(NotInRos);
    missing.emptyDataSet();
    // Rows are appended in the order of check_.notInRos(), so grid record i is element i there,
    // which is what the toggle action relies on when it flips record i.
    for (const NotInRosRow& r : check_.notInRos())
        missing.appendRow({r.resubmit, r.done, OptionalValue(r.lineItemId), OptionalValue(r.fname),
                           OptionalValue(r.lname), OptionalValue(r.ppsn), OptionalValue(r.emplId),
                           std::int64_t{r.weekNo}, std::int64_t{r.empNo}, r.tax, r.prsi, r.usc,
                           r.lpt});
    // The "edtNumResubmit" box shows how many lines are ticked for re-submission.
    numResubmit_->setText(QString::number(check_.resubmitCount()));
    tabs_->setTabVisible(NotInRos, check_.showNotInRos());
    btnUpdateHolding_->setVisible(check_.showHoldingButton());
    // Every page is resized, hidden ones included, so a tab shown later already fits its data.
    for (int p = 0; p < PageCount; ++p) grid(p)->resizeColumnsToContents();
}

// The check resets the ticked payments; refresh then shows the lines and count anew.
void TCheckSubmission::btnFlagToResubmitClick() {
    check_.FlagLinesForResubmission();
    refresh();
}

void TCheckSubmission::btnUpdateFromHoldingClick() {
    check_.UpdateFromHolding();
    refresh();
}

// The check and form live only for the modal exec; the result is 1 whether the user checked
// anything or not.
int ShowCheckHeldSubmission(CompanySession& session, SubmissionExchange exchange,
                            ReplyFileWriter writeFile, const std::string& mode,
                            const std::string& runRef, std::function<void()> openStatusPage,
                            QWidget* parent) {
    SubmissionCheck check(session, std::move(exchange), std::move(writeFile), CurrentPrompter(),
                          mode);
    TCheckSubmission form(check, {session.DataPath(), runRef, std::move(openStatusPage)}, parent);
    form.exec();
    return 1;
}

// The plain menu check is the held check with an empty run reference, so nothing is preselected.
int ShowCheckPayrollSubmission(CompanySession& session, SubmissionExchange exchange,
                               ReplyFileWriter writeFile, const std::string& mode,
                               std::function<void()> openStatusPage, QWidget* parent) {
    return ShowCheckHeldSubmission(session, std::move(exchange), std::move(writeFile), mode, {},
                                   std::move(openStatusPage), parent);
}

// The handlers keep pointers to the window and session, so both must outlive the registered
// commands; each command builds a fresh exchange.
void RegisterCheckCommands(TMainForm25& window, CompanySession& session, RosService service,
                           ReplyFileWriter writeFile) {
    TMainForm25* w = &window;
    CompanySession* s = &session;
    const std::function<void()> openStatusPage = RosStatusPageOpener(window);
    const auto exchange = [s, service] { return CompanySubmissionExchange(*s, service, false); };
    window.setCommandHandler("mnuCheckPayrollClick", [=] {
        ShowCheckPayrollSubmission(*s, exchange(), writeFile, "S", openStatusPage, w);
    });
    // The run check; the rollback's "Incomplete Payment Submission" runs it
    // on the held run reference.
    window.setCommandHandler("mnuCheckPayRunClick", [=] {
        // The held run reference is read when the command runs, so a reference held after
        // registration is still picked up.
        const std::string held = GetHeldRunRef(s->PayrollData());
        ShowCheckHeldSubmission(*s, exchange(), writeFile, "R", held, openStatusPage, w);
    });
    // The period return check is asked for today's date from the clock.
    window.setCommandHandler("mnuChkPeriodClick", [=] {
        ShowCheckPeriodReturn(*s, exchange(), writeFile, ClockToday(), w);
    });
}

}  // namespace tv
