/*
 * Checks a period return for a month chosen from the months offered up to today. The button passes
 * the month number to PeriodReturnCheck, and when that succeeds showReply copies the reply into
 * the header boxes and two lists: run references and errors. The testing group and the version row
 * are visible only when the company's "ShowOptions" setting is 1. The PIT3, save-json and proxy
 * toggles are passed straight to the check, and save-json is also stored as a company setting. The
 * lists and their models are kept in a separately allocated Lists block.
 */
#include "ui/revenue/period_return_form.h"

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

// Indexed by month minus one, so combo row i stands for month i + 1.
const char* const kMonthNames[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

// An absent amount becomes an empty value, which leaves the list cell blank.
ClientValue Value(const std::optional<Money>& m) {
    if (!m) return {};
    return *m;
}

// Empty text becomes an empty value, so the cell stays blank rather than holding an empty string.
ClientValue Value(const std::string& s) {
    if (s.empty()) return {};
    return s;
}

// Adds the fields in the given order and then creates the dataset. Rows appended later must give
// their values in that same order.
void Define(ClientDataSet& list,
            std::initializer_list<std::tuple<const char*, const char*, ClientFieldType>> cols) {
    for (const auto& [name, caption, type] : cols) AddListField(list, name, caption, type);
    list.createDataSet();
}

}  // namespace

// The models are declared after the datasets they are built on, so they are destroyed first. The
// views are created without a parent and are parented by the tab widget when their tabs are added.
struct TfrmPayrollPeriodReturn::Lists {
    ClientDataSet runs, errors;
    std::unique_ptr<AmountListModel> runModel, errorModel;
    QTableView* runView = nullptr;
    QTableView* errorView = nullptr;
};

TfrmPayrollPeriodReturn::TfrmPayrollPeriodReturn(PeriodReturnCheck& check,
                                                 const std::filesystem::path& companyFolder,
                                                 Date today, QWidget* parent)
    : QDialog(parent),
      check_(check),
      companyFolder_(companyFolder),
      lists_(std::make_unique<Lists>()) {
    setObjectName("frmPayrollPeriodReturn");
    setWindowTitle("Check Period Return");
    const bool options = ReadRosOption(companyFolder_, "ShowOptions") == 1;
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* group = new QGroupBox(" Period Return Check  ");
    auto* form = new QFormLayout(group);
    cbMonths_ = new QComboBox;
    cbMonths_->setObjectName("cbMonths");
    // Offers January through the number of months PeriodMonthsOffered gives and selects the last
    // one. For example, a result of 4 lists January to April with April selected.
    for (int m = 0; m < PeriodMonthsOffered(today); ++m) cbMonths_->addItem(kMonthNames[m]);
    cbMonths_->setCurrentIndex(cbMonths_->count() - 1);
    // The range label stays blank until the user picks a month, because cbMonthsCloseUp runs only
    // on the combo's activated signal.
    lblDateRange_ = new QLabel;
    lblDateRange_->setObjectName("lblDateRange");
    auto* month = new QHBoxLayout;
    month->addWidget(cbMonths_);
    month->addWidget(lblDateRange_);
    form->addRow("Select Month", month);
    auto* submit = new QPushButton("Check Period Return");
    submit->setObjectName("btnSubmit");
    submit->setDefault(true);
    form->addRow("", submit);
    employer_ = ReadOnlyBox("edtEmployerReg");
    period_ = ReadOnlyBox("edtReturnPeriod");
    form->addRow("Employer Reg. No.", employer_);
    form->addRow("Return Period", period_);
    header->addWidget(group);

    gbTesting_ = new QGroupBox("Testing");
    gbTesting_->setObjectName("gbTesting");
    auto* testing = new QVBoxLayout(gbTesting_);
    pit3_ = new QCheckBox("PIT3");
    pit3_->setObjectName("cbPit3");
    // The PIT3 box starts from the check's own state, while save-json starts from the stored
    // company setting.
    pit3_->setChecked(check_.pit3Box());
    saveJson_ = new QCheckBox("Save json files");
    saveJson_->setObjectName("cbSave_json");
    saveJson_->setChecked(ReadRosOption(companyFolder_, "SaveJson") == 1);
    // The check is told the stored save-json state before any toggle, so the first check already
    // follows the box.
    check_.setSaveJson(saveJson_->isChecked());
    proxy_ = new QCheckBox("Debug Proxy");
    proxy_->setObjectName("cbProxy");
    testing->addWidget(pit3_);
    testing->addWidget(saveJson_);
    testing->addWidget(proxy_);
    gbTesting_->setVisible(options);
    header->addWidget(gbTesting_, 0, Qt::AlignTop);

    auto* summary = new QGroupBox(" Period Summary ");
    auto* sums = new QFormLayout(summary);
    tax_ = ReadOnlyBox("edtTax");
    prsi_ = ReadOnlyBox("edtPRSI");
    usc_ = ReadOnlyBox("edtUSC");
    lpt_ = ReadOnlyBox("edtLPT");
    for (QLineEdit* e : {tax_, prsi_, usc_, lpt_}) e->setAlignment(Qt::AlignRight);
    updated_ = ReadOnlyBox("edtDateLastUpdated");
    version_ = ReadOnlyBox("edtVersion");
    sums->addRow("Tax", tax_);
    sums->addRow("PRSI", prsi_);
    sums->addRow("USC", usc_);
    sums->addRow("LPT", lpt_);
    sums->addRow("Date Last Updated", updated_);
    versionLabel_ = new QLabel("Version");
    sums->addRow(versionLabel_, version_);
    versionLabel_->setVisible(options);
    version_->setVisible(options);
    header->addWidget(summary);
    layout->addLayout(header);

    // The value order in showReply's appended rows must follow these seven columns.
    Define(lists_->runs, {{"RunReference", "Run Reference", ClientFieldType::String},
                          {"RunDate", "Date", ClientFieldType::Date},
                          {"MultiPeriod", "Multi~Period", ClientFieldType::Boolean},
                          {"TaxOnIncome", "Tax", ClientFieldType::Number},
                          {"PRSI", "PRSI", ClientFieldType::Number},
                          {"USC", "USC", ClientFieldType::Number},
                          {"LPT", "LPT", ClientFieldType::Number}});
    Define(lists_->errors, {{"Code", "Code", ClientFieldType::String},
                            {"Path", "Path", ClientFieldType::String},
                            {"Description", "Description", ClientFieldType::String}});
    // The models are built only after both datasets have been created.
    lists_->runModel = std::make_unique<AmountListModel>(lists_->runs);
    lists_->errorModel = std::make_unique<AmountListModel>(lists_->errors);
    tabs_ = new CaptionTabWidget;
    tabs_->setObjectName("subCheckResultTabs");
    lists_->runView = new QTableView;
    SetUpGrid(*lists_->runView, "dgRunDetails", {.readOnly = true, .wholeRows = true});
    ShowClientDataSet(*lists_->runView, *lists_->runModel);
    lists_->errorView = new QTableView;
    SetUpGrid(*lists_->errorView, "dgErrors",
              {.readOnly = true, .wholeRows = true, .stretchLast = true});
    ShowClientDataSet(*lists_->errorView, *lists_->errorModel);
    tabs_->addTab(lists_->runView, "Run References");
    tabs_->addTab(lists_->errorView, "Errors");
    layout->addWidget(tabs_, 1);
    AddCloseRow(this, layout);

    GuardedConnect(submit, &QPushButton::clicked, this, [this] { btnSubmitClick(); });
    GuardedConnect(cbMonths_, &QComboBox::activated, this, [this](int) { cbMonthsCloseUp(); });
    GuardedConnect(pit3_, &QCheckBox::toggled, this, [this](bool on) { check_.setPit3Box(on); });
    GuardedConnect(saveJson_, &QCheckBox::toggled, this, [this](bool on) {
        check_.setSaveJson(on);
        // Unlike the other two boxes, this one's state is written back as a company setting on
        // each toggle.
        SaveRosOptionOfBox(companyFolder_, "SaveJson", on);
    });
    GuardedConnect(proxy_, &QCheckBox::toggled, this,
                   [this](bool on) { check_.setDebugProxy(on); });
    FitToScreen(*this, QSize(900, 480));
}

TfrmPayrollPeriodReturn::~TfrmPayrollPeriodReturn() = default;

ClientDataSet& TfrmPayrollPeriodReturn::runs() const {
    return lists_->runs;
}
ClientDataSet& TfrmPayrollPeriodReturn::errors() const {
    return lists_->errors;
}

void TfrmPayrollPeriodReturn::cbMonthsCloseUp() {
    // An index of -1, for an empty combo, gives month 0 and returns early. For example, index 1
    // gives February, and the label spans its first to last day in kSubmissionTaxYear.
    const int month = cbMonths_->currentIndex() + 1;
    if (month < 1) return;
    const Date first = Date::fromYmd(kSubmissionTaxYear, month, 1);
    const Date last =
        Date::fromYmd(kSubmissionTaxYear, month, Date::daysInMonth(kSubmissionTaxYear, month));
    lblDateRange_->setText(Q(first.format("dd mmm yyyy") + " - " + last.format("dd mmm yyyy")));
}

void TfrmPayrollPeriodReturn::btnSubmitClick() {
    // When the check fails, the boxes and lists keep showing the previous reply.
    if (!check_.check(cbMonths_->currentIndex() + 1)) return;
    showReply();
    tabs_->setCurrentIndex(0);
}

void TfrmPayrollPeriodReturn::showReply() {
    const PeriodReturnReply& r = check_.reply();
    employer_->setText(Q(r.employerReg));
    // A blank period start clears the box instead of showing a range.
    period_->setText(r.periodStart.isBlank() ? QString()
                                             : Q(r.periodStart.format("dd/mm/yyyy") + " - " +
                                                 r.periodEnd.format("dd/mm/yyyy")));
    updated_->setText(Q(r.dateLastUpdated));
    version_->setText(Q(r.version));
    if (r.hasSummary) {
        // A summary without an amount keeps what the box showed.
        if (r.summary.tax) tax_->setText(MoneyText(r.summary.tax, MoneyStyle::Bracketed));
        if (r.summary.prsi) prsi_->setText(MoneyText(r.summary.prsi, MoneyStyle::Bracketed));
        if (r.summary.usc) usc_->setText(MoneyText(r.summary.usc, MoneyStyle::Bracketed));
        if (r.summary.lpt) lpt_->setText(MoneyText(r.summary.lpt, MoneyStyle::Bracketed));
    }
    // Both lists are emptied before each reply is shown, so rows never pile up across checks.
    lists_->runs.emptyDataSet();
    for (const PeriodRunDetail& run : r.runs)
        lists_->runs.appendRow({Value(run.runReference),
                                run.runDate.isBlank() ? ClientValue() : ClientValue(run.runDate),
                                run.multiPeriod, Value(run.amounts.tax), Value(run.amounts.prsi),
                                Value(run.amounts.usc), Value(run.amounts.lpt)});
    lists_->errors.emptyDataSet();
    for (const RosMessage& m : r.validationErrors)
        lists_->errors.appendRow({Value(m.code), Value(m.path), Value(m.description)});
    // Tab 0 is the run references page and tab 1 the errors page, in the order they were added.
    // Each caption carries its list's count.
    tabs_->setTabText(0, QString("Run References(%1)").arg(r.runs.size()));
    tabs_->setTabText(1, QString("Errors (%1)").arg(r.validationErrors.size()));
    lists_->runView->resizeColumnsToContents();
    lists_->errorView->resizeColumnsToContents();
}

// The value returned is 1 however the dialog is closed.
int ShowCheckPeriodReturn(CompanySession& session, SubmissionExchange exchange,
                          ReplyFileWriter writeFile, Date today, QWidget* parent) {
    PeriodReturnCheck check(session, std::move(exchange), std::move(writeFile), CurrentPrompter());
    TfrmPayrollPeriodReturn form(check, session.DataPath(), today, parent);
    form.exec();
    return 1;
}

}  // namespace tv
