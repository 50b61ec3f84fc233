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
#include "ui/shell/main_form.h"

namespace tv {

namespace {

// Totals and counts stand at the right.
constexpr ReadOnlyBoxStyle kFigure{.rightAligned = true};

constexpr ClientFieldType kText = ClientFieldType::String;
constexpr ClientFieldType kWhole = ClientFieldType::Integer;
constexpr ClientFieldType kAmount = ClientFieldType::Number;
constexpr ClientFieldType kFlag = ClientFieldType::Boolean;

struct Column {
    const char* field;
    const char* caption;
    ClientFieldType type;
};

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
const std::vector<Column> kMessageColumns = {{"LineItemID", "Line Item ID", kText},
                                             {"Code", "Code", kText},
                                             {"Path", "Path", kText},
                                             {"Desc", "Description", kText}};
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

ClientValue Value(const std::optional<Money>& m) {
    if (!m) return {};
    return *m;
}

ClientValue Value(const std::string& s) {
    if (s.empty()) return {};
    return s;
}

void Define(ClientDataSet& list, const std::vector<Column>& columns, bool alert = false) {
    list.clearFields();
    for (const Column& c : columns) {
        ClientFieldDef def;
        def.name = c.field;
        def.type = c.type;
        def.decimals = c.type == kAmount ? 2 : 0;
        def.displayLabel = c.caption;
        list.addField(std::move(def));
    }
    if (alert) {
        ClientFieldDef def;
        def.name = "Alert";
        def.type = kFlag;
        list.addField(std::move(def));
    }
    list.createDataSet();
}

void FillMessages(ClientDataSet& list, const std::vector<RosMessage>& messages) {
    list.emptyDataSet();
    for (const RosMessage& m : messages)
        list.appendRow({Value(m.lineItemId), Value(m.code), Value(m.path), Value(m.description)});
}

}  // namespace

struct TCheckSubmission::PageList {
    ClientDataSet data;
    std::unique_ptr<AmountListModel> model;
    QTableView* view = nullptr;
};

TCheckSubmission::TCheckSubmission(SubmissionCheck& check, CheckFormOptions options,
                                   QWidget* parent)
    : QDialog(parent), check_(check), options_(std::move(options)) {
    const bool one = check_.oneSubmission();
    setObjectName("CheckSubmission");
    setWindowTitle(one ? "Check Payroll Submission" : "Check Payroll Run");
    auto* layout = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    const CheckRequestGroup request = BuildCheckRequestGroup(
        this, one ? " Payroll Submission Check " : " Payroll Run Check ", "Payroll Run Reference",
        one ? "Check Submission" : "Check Payroll Run", "btnSubmit", one, check_.runRefs(),
        options_.openStatusPage);
    edtRunRef_ = request.runRef;
    edtSubID_ = request.subId;
    btnSubmit_ = request.check;
    header->addWidget(request.group);

    const RosTestingGroup testing = BuildRosTestingGroup(
        this, options_.companyFolder, check_.pit3Box(), [this](bool on) { check_.setPit3Box(on); },
        [this](bool on) { check_.setSaveJson(on); }, [this](bool on) { check_.setDebugProxy(on); });
    header->addWidget(testing.group, 0, Qt::AlignTop);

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

    tabs_ = new CaptionTabWidget;
    tabs_->setObjectName("subCheckResultTabs");
    addPage(Submission, "dgSubmission");
    addPage(Payslips, "dgPayments");
    addPage(InvalidPayslips, "dgInvalidPayments");
    addPage(Errors, "dgValErrors");
    addPage(Warnings, "dgPSWarnings");
    auto* missing = new QWidget;
    auto* missingLayout = new QVBoxLayout(missing);
    addPage(NotInRos, "dgPayslipsNotInROS", missing);
    // A click on a listed line ticks or unticks it for re-submission.
    const ResubmitGroup resubmit = BuildResubmitGroup(
        this, pages_[NotInRos]->view, list(NotInRos),
        CheckResubmitActions(
            check_, [this] { btnFlagToResubmitClick(); }, [this] { refresh(); }));
    numResubmit_ = resubmit.count;
    missingLayout->addWidget(resubmit.group);
    const char* captions[] = {"Submission", "Payslips",         "Invalid Payslips",
                              "Errors",     "Payslip Warnings", "Payslips Not In ROS"};
    for (int p = 0; p < PageCount; ++p) tabs_->setTabText(p, captions[p]);
    tabs_->setTabVisible(NotInRos, false);
    tabs_->setTabVisible(Submission, !one);
    tabs_->setTabVisible(Payslips, !one);
    tabs_->setTabVisible(InvalidPayslips, one);
    tabs_->setTabVisible(Warnings, one);
    tabs_->setCurrentIndex(one ? InvalidPayslips : Submission);
    layout->addWidget(tabs_, 1);

    btnUpdateHolding_ = new QPushButton("Update submissions from holding file");
    btnUpdateHolding_->setObjectName("btnUpdateFromHolding");
    btnUpdateHolding_->setVisible(false);
    AddCloseRow(this, layout)->insertWidget(0, btnUpdateHolding_);

    GuardedConnect(btnSubmit_, &QPushButton::clicked, this, [this] { btnSubmitClick(); });
    GuardedConnect(edtRunRef_, &QComboBox::textActivated, this,
                   [this](const QString& r) { runRefChosen(r); });
    GuardedConnect(btnUpdateHolding_, &QPushButton::clicked, this,
                   [this] { btnUpdateFromHoldingClick(); });

    if (!options_.holdRunRef.empty()) {
        edtRunRef_->setEditText(Q(options_.holdRunRef));
        runRefChosen(Q(options_.holdRunRef));
    }
    refresh();
    FitToScreen(*this, QSize(1100, 620));
}

TCheckSubmission::~TCheckSubmission() {
    // The combo boxes outlive this part of the dialog and may still signal
    // (a pending activation, the edit text cleared) while the base class is
    // destroyed; nothing of this form may run then.
    for (QComboBox* box : {edtRunRef_, edtSubID_}) box->disconnect(this);
}

void TCheckSubmission::addPage(Page p, const char* name, QWidget* holder) {
    auto entry = std::make_unique<PageList>();
    const std::vector<Column>* columns = &kMessageColumns;
    if (p == Submission) columns = &kSummaryColumns;
    if (p == Payslips) columns = &kPayslipColumns;
    if (p == NotInRos) columns = &kNotInRosColumns;
    Define(entry->data, *columns, p == Payslips);
    entry->model = std::make_unique<AmountListModel>(entry->data, "Alert");
    auto* view = new QTableView;
    SetUpGrid(*view, name, {.readOnly = true, .wholeRows = true, .fitColumns = true});
    ShowClientDataSet(*view, *entry->model);
    if (p == Payslips) view->setColumnHidden(entry->data.fieldIndex("Alert"), true);
    entry->view = view;
    pages_.push_back(std::move(entry));
    if (holder) {
        static_cast<QVBoxLayout*>(holder->layout())->addWidget(view, 1);
        tabs_->addTab(holder, QString());
    } else {
        tabs_->addTab(view, QString());
    }
}

ClientDataSet& TCheckSubmission::list(Page p) const {
    return pages_[static_cast<std::size_t>(p)]->data;
}

void TCheckSubmission::runRefChosen(const QString& runRef) {
    edtSubID_->clear();
    for (const std::string& id : check_.subIdsOf(ToUtf8(runRef))) edtSubID_->addItem(Q(id));
    btnSubmit_->setEnabled(true);
}

void TCheckSubmission::btnSubmitClick() {
    if (!check_.check(ToUtf8(edtRunRef_->currentText()), ToUtf8(edtSubID_->currentText()))) {
        edtRunRef_->setFocus();
        return;
    }
    btnSubmit_->setEnabled(false);
    refresh();
    if (check_.oneSubmission()) {
        tabs_->setTabText(Warnings, QString("Payslip Warnings (%1)").arg(check_.warningCount()));
        tabs_->setTabText(InvalidPayslips,
                          QString("Invalid Payslips (%1)").arg(check_.invalidCount()));
        tabs_->setCurrentIndex(check_.invalidCount() >= 1   ? InvalidPayslips
                               : check_.warningCount() >= 1 ? Warnings
                                                            : Payslips);
    } else {
        tabs_->setTabText(Submission, QString("Submissions (%1)").arg(check_.submissionCount()));
        tabs_->setTabText(Payslips, QString("Payslips (%1)").arg(check_.payslipCount()));
        if (check_.showNoteColumn()) tabs_->setCurrentIndex(Payslips);
    }
    tabs_->setTabText(Errors, QString("Errors (%1)").arg(check_.errorCount()));
}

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
        subs.appendRow({Value(r.subId), Value(r.status), Value(r.amounts.tax),
                        Value(r.amounts.prsi), Value(r.amounts.usc), Value(r.amounts.lpt),
                        std::int64_t{r.payslipCount}, std::int64_t{r.deleteCount}, Value(r.note),
                        r.notFound, r.inHolding});
    ClientDataSet& slips = list(Payslips);
    slips.emptyDataSet();
    for (const CheckPayslipRow& r : check_.payslips())
        slips.appendRow(
            {Value(r.lineItemId), Value(r.fname), Value(r.lname), Value(r.ppsn), Value(r.emplId),
             r.empNo ? ClientValue(std::int64_t{r.empNo}) : ClientValue(), Value(r.worksNo),
             Value(r.amounts.tax), Value(r.amounts.prsi), Value(r.amounts.usc),
             Value(r.amounts.lpt), r.inHolding, Value(r.note), r.alert});
    pages_[Payslips]->view->setColumnHidden(slips.fieldIndex("Note"), !check_.showNoteColumn());
    FillMessages(list(InvalidPayslips), check_.invalidPayslips());
    FillMessages(list(Errors), check_.validationErrors());
    FillMessages(list(Warnings), check_.warnings());
    ClientDataSet& missing = list(NotInRos);
    missing.emptyDataSet();
    for (const NotInRosRow& r : check_.notInRos())
        missing.appendRow({r.resubmit, r.done, Value(r.lineItemId), Value(r.fname), Value(r.lname),
                           Value(r.ppsn), Value(r.emplId), std::int64_t{r.weekNo},
                           std::int64_t{r.empNo}, r.tax, r.prsi, r.usc, r.lpt});
    numResubmit_->setText(QString::number(check_.resubmitCount()));
    tabs_->setTabVisible(NotInRos, check_.showNotInRos());
    btnUpdateHolding_->setVisible(check_.showHoldingButton());
    for (auto& page : pages_) page->view->resizeColumnsToContents();
}

void TCheckSubmission::btnFlagToResubmitClick() {
    check_.FlagLinesForResubmission();
    refresh();
}

void TCheckSubmission::btnUpdateFromHoldingClick() {
    check_.UpdateFromHolding();
    refresh();
}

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

int ShowCheckPayrollSubmission(CompanySession& session, SubmissionExchange exchange,
                               ReplyFileWriter writeFile, const std::string& mode,
                               std::function<void()> openStatusPage, QWidget* parent) {
    return ShowCheckHeldSubmission(session, std::move(exchange), std::move(writeFile), mode, {},
                                   std::move(openStatusPage), parent);
}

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
        const std::string held = GetHeldRunRef(s->PayrollData());
        ShowCheckHeldSubmission(*s, exchange(), writeFile, "R", held, openStatusPage, w);
    });
    window.setCommandHandler("mnuChkPeriodClick", [=] {
        ShowCheckPeriodReturn(*s, exchange(), writeFile, ClockToday(), w);
    });
}

}  // namespace tv
