/*
 * Asks the revenue service for a monthly expense and benefit report and shows it in four
 * ClientDataSets held in Lists: categories, the current category's sub-categories, run references
 * and errors. The request object does the fetching or the file reading. On success, showReport
 * copies the report's totals into read-only boxes and refills the sets. Choosing a category row
 * refills the sub-category set from report(). Testing options read from the company folder are
 * passed to the request before any report is asked for.
 */
#include "ui/revenue/expense_monthly_report_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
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

using expenses::MonthlyExpenseReport;
using expenses::MonthlyTotalRow;

// Builds a field definition; Number fields always get 2 decimals and other types get 0.
ClientFieldDef Field(const char* name, ClientFieldType type, const char* caption, int size = 0) {
    ClientFieldDef def;
    def.name = name;
    def.type = type;
    def.size = size;
    def.decimals = type == ClientFieldType::Number ? 2 : 0;
    def.displayLabel = caption;
    return def;
}

// Drops any existing fields before adding the new ones and creating the set.
void Define(ClientDataSet& list, std::vector<ClientFieldDef> fields) {
    list.clearFields();
    for (ClientFieldDef& f : fields) list.addField(std::move(f));
    list.createDataSet();
}

// Money as "#,0.00".
class MoneyModel : public ClientDataSetModel {
public:
    using ClientDataSetModel::ClientDataSetModel;
    // Money cells are shown through MoneyText, and every other value and role goes to the base
    // model; the row check keeps the lookup inside the set.
    QVariant data(const QModelIndex& index, int role) const override {
        if (index.isValid() && role == Qt::DisplayRole && index.row() < dataSet().rowCount())
            if (const Money* m = std::get_if<Money>(&dataSet().value(index.row(), index.column())))
                return MoneyText(*m);
        return ClientDataSetModel::data(index, role);
    }
};

}  // namespace

// The sets are declared before the models so that each set exists when its model is built on it.
struct TfrmExpBeneMthReport::Lists {
    ClientDataSet cats, subCats, runDetails, errors;
    MoneyModel catModel{cats}, subCatModel{subCats}, runModel{runDetails}, errorModel{errors};
};

TfrmExpBeneMthReport::TfrmExpBeneMthReport(expenses::MonthlyExpenseReportRequest& request,
                                           const std::filesystem::path& companyFolder, Date today,
                                           QWidget* parent)
    : QDialog(parent), request_(request), lists_(std::make_unique<Lists>()) {
    setObjectName("frmExpBeneMthReport");
    setWindowTitle("Monthly Expense/Benefit Report");
    Define(lists_->cats, {Field("CatName", ClientFieldType::String, "Category", 30),
                          Field("CatTotAmt", ClientFieldType::Number, "Total"),
                          Field("EB_Code", ClientFieldType::String, "EB_Code", 4)});
    Define(lists_->subCats, {Field("SubCateName", ClientFieldType::String, "Sub Category", 30),
                             Field("SubCatTot", ClientFieldType::Number, "Total"),
                             Field("EB_Code", ClientFieldType::String, "EB_Code", 4)});
    Define(lists_->runDetails, {Field("RunRef", ClientFieldType::String, "Run Reference", 30),
                                Field("SubmitDate", ClientFieldType::Date, "Last~Submission"),
                                Field("TotAmount", ClientFieldType::Number, "Total~Amount")});
    Define(lists_->errors, {Field("Code", ClientFieldType::String, "Code", 5),
                            Field("Path", ClientFieldType::String, "Path", 50),
                            Field("Description", ClientFieldType::String, "Description", 100)});

    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* ask = new QGroupBox(" Monthly Report  ");
    ask->setObjectName("gbMonthlyReport");
    auto* askForm = new QFormLayout(ask);
    cbMonth_ = new QComboBox;
    cbMonth_->setObjectName("cbMonth");
    for (int m = 1; m <= 12; ++m) cbMonth_->addItem(Q(std::string(MonthName(m))));
    // DefaultReportMonth gives 1 to 12 and the combo index runs 0 to 11, so month 3 selects the
    // third entry.
    cbMonth_->setCurrentIndex(expenses::DefaultReportMonth(today) - 1);
    cbYear_ = new QComboBox;
    cbYear_->setObjectName("cbYear");
    for (const std::string& y : expenses::ReportYears()) cbYear_->addItem(Q(y));
    // On a non-editable combo box, this selects the matching entry only if ReportYears lists it.
    cbYear_->setCurrentText("2025");
    askForm->addRow("Month", cbMonth_);
    askForm->addRow("Year", cbYear_);
    auto* btnRequest = new QPushButton("Request Report");
    btnRequest->setObjectName("btnRequest");
    // As the default button, it takes Enter in the dialog and requests the report.
    btnRequest->setDefault(true);
    btnReadFile_ = new QPushButton("Read from File");
    btnReadFile_->setObjectName("btnReadFile");
    // Reading a saved reply from file is offered only in the request's test environment.
    btnReadFile_->setVisible(request_.testEnvironment());
    auto* askButtons = new QHBoxLayout;
    askButtons->addWidget(btnRequest);
    askButtons->addWidget(btnReadFile_);
    askForm->addRow(askButtons);
    header->addWidget(ask);

    buildTestingBox(header, companyFolder);

    buildSummaryBox(header);
    layout->addLayout(header);

    buildTabs(layout);

    AddCloseRow(this, layout);

    GuardedConnect(btnRequest, &QPushButton::clicked, this, [this] { btnRequestClick(); });
    GuardedConnect(btnReadFile_, &QPushButton::clicked, this, [this] { btnReadFileClick(); });
    // A new current category row refills the sub-category list.
    GuardedConnect(
        catGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current, const QModelIndex&) { categoryChosen(current.row()); });
    FitToScreen(*this, QSize(900, 600));
}

void TfrmExpBeneMthReport::buildTestingBox(QHBoxLayout* header,
                                           const std::filesystem::path& companyFolder) {
    auto* testing = new QGroupBox("Testing");
    testing->setObjectName("gbTesting");
    auto* testLayout = new QVBoxLayout(testing);
    auto* pit3 = new QCheckBox("PIT3");
    pit3->setObjectName("cbPit3");
    // Each option counts as on only when its stored value is 1. The request is told the starting
    // state at once, because toggled fires only on later changes.
    pit3->setChecked(ReadRosOption(companyFolder, "PIT3Data") == 1);
    request_.setPit3Box(pit3->isChecked());
    auto* saveJson = new QCheckBox("Save json files");
    saveJson->setObjectName("cbSave_json");
    saveJson->setChecked(ReadRosOption(companyFolder, "SaveJson") == 1);
    request_.setSaveJson(saveJson->isChecked());
    auto* proxy = new QCheckBox("Debug Proxy");
    proxy->setObjectName("cbProxy");
    testLayout->addWidget(pit3);
    testLayout->addWidget(saveJson);
    testLayout->addWidget(proxy);
    // The whole box is hidden unless ShowOptions is 1, but its starting values still reach the
    // request.
    testing->setVisible(ReadRosOption(companyFolder, "ShowOptions") == 1);
    header->addWidget(testing, 0, Qt::AlignTop);
    // The test box changes only this form; saving copies is the company's.
    GuardedConnect(pit3, &QCheckBox::toggled, this, [this](bool on) { request_.setPit3Box(on); });
    // companyFolder is copied into the lambda because the reference parameter does not outlive the
    // constructor.
    GuardedConnect(saveJson, &QCheckBox::toggled, this, [this, companyFolder](bool on) {
        request_.setSaveJson(on);
        SaveRosOptionOfBox(companyFolder, "SaveJson", on);
    });
    GuardedConnect(proxy, &QCheckBox::toggled, this,
                   [this](bool on) { request_.setDebugProxy(on); });
}

void TfrmExpBeneMthReport::buildSummaryBox(QHBoxLayout* header) {
    auto* summary = new QGroupBox(" Report  Summary ");
    summary->setObjectName("gbSummary");
    auto* sums = new QFormLayout(summary);
    // Amount and count are right-aligned; the other three boxes show the report's text as given.
    total_ = ReadOnlyBox("edtTotalAmount");
    total_->setAlignment(Qt::AlignRight);
    count_ = ReadOnlyBox("edtNumItems");
    count_->setAlignment(Qt::AlignRight);
    effective_ = ReadOnlyBox("edtEffective");
    taxYear_ = ReadOnlyBox("edtTaxYear");
    month_ = ReadOnlyBox("edtMonth");
    sums->addRow("Total Amount", total_);
    sums->addRow("Number of Items", count_);
    sums->addRow("Effective Date/Time", effective_);
    sums->addRow("Tax Year", taxYear_);
    sums->addRow("Month", month_);
    header->addWidget(summary);
}

void TfrmExpBeneMthReport::buildTabs(QVBoxLayout* layout) {
    tabs_ = new CaptionTabWidget;
    tabs_->setObjectName("pcReport");
    auto* catPage = new QWidget;
    auto* catLayout = new QVBoxLayout(catPage);
    catGrid_ = NewGrid(catPage, "dgCategories", &lists_->catModel,
                       {.readOnly = true, .wholeRows = true, .fitColumns = true});
    // Column 2, EB_Code, is hidden; categoryChosen takes the code from the report, not from this
    // column.
    catGrid_->setColumnHidden(2, true);
    QTableView* subGrid = NewGrid(catPage, "dgSubCategories", &lists_->subCatModel,
                                  {.readOnly = true, .wholeRows = true, .fitColumns = true});
    subGrid->setColumnHidden(2, true);
    catLayout->addWidget(catGrid_, 1);
    catLayout->addWidget(subGrid, 1);
    // Tabs are added in the order of the Page enum, which showReport uses as indexes when it
    // renames them.
    tabs_->addTab(catPage, "Categories");
    QTableView* runGrid = new QTableView;
    SetUpGrid(*runGrid, "dgRunRefs", {.readOnly = true, .wholeRows = true, .fitColumns = true});
    ShowClientDataSet(*runGrid, lists_->runModel);
    tabs_->addTab(runGrid, "Run References");
    QTableView* errGrid = new QTableView;
    SetUpGrid(*errGrid, "dgErrors", {.readOnly = true, .wholeRows = true, .fitColumns = true});
    ShowClientDataSet(*errGrid, lists_->errorModel);
    // The service's descriptions can be long: they wrap over taller rows.
    WrapColumnTexts(*errGrid, 2);
    tabs_->addTab(errGrid, "Errors");
    tabs_->setCurrentIndex(Categories);
    layout->addWidget(tabs_, 1);
}

TfrmExpBeneMthReport::~TfrmExpBeneMthReport() {
    // The views outlive the lists they show while the base class is
    // destroyed: they must not reach back into them.
    for (QComboBox* box : {cbMonth_, cbYear_}) box->disconnect(this);
    catGrid_->selectionModel()->disconnect(this);
}

ClientDataSet& TfrmExpBeneMthReport::categories() const {
    return lists_->cats;
}
ClientDataSet& TfrmExpBeneMthReport::subCategories() const {
    return lists_->subCats;
}
ClientDataSet& TfrmExpBeneMthReport::runDetails() const {
    return lists_->runDetails;
}
ClientDataSet& TfrmExpBeneMthReport::errors() const {
    return lists_->errors;
}

void TfrmExpBeneMthReport::btnRequestClick() {
    // Month index 0 to 11 is sent as 1 to 12, with the year text in UTF-8; the report is shown
    // only when the request succeeds.
    if (request_.RequestMonthlyExpReport(cbMonth_->currentIndex() + 1,
                                         ToUtf8(cbYear_->currentText())))
        showReport();
}

void TfrmExpBeneMthReport::btnReadFileClick() {
    // Shows the report only when reading the saved file succeeds.
    if (request_.ReadFromFile()) showReport();
}

void TfrmExpBeneMthReport::showReport() {
    const MonthlyExpenseReport& r = request_.report();
    // A missing total or count leaves its box empty rather than showing zero.
    total_->setText(r.totalAmount ? MoneyText(*r.totalAmount) : QString());
    count_->setText(r.itemCount ? QString::number(*r.itemCount) : QString());
    effective_->setText(Q(r.effective));
    taxYear_->setText(Q(r.taxYear));
    month_->setText(Q(r.month));
    ClientDataSet& cats = lists_->cats;
    cats.emptyDataSet();
    for (const MonthlyTotalRow& c : r.categories) cats.appendRow({c.name, c.total, c.code});
    ClientDataSet& runs = lists_->runDetails;
    runs.emptyDataSet();
    // A blank submission date is stored as an empty value, so the grid shows nothing instead of a
    // blank date.
    for (const expenses::MonthlyRunRow& d : r.runDetails)
        runs.appendRow(
            {d.runRef, d.submitted.isBlank() ? ClientValue() : ClientValue(d.submitted), d.total});
    ClientDataSet& errs = lists_->errors;
    errs.emptyDataSet();
    for (const RosMessage& e : r.errors) errs.appendRow({e.code, e.path, e.description});
    // Tab titles carry row counts; for example, 3 errors give "Errors (3)".
    tabs_->setTabText(RunReferences, QString("Run References(%1)").arg(runs.rowCount()));
    tabs_->setTabText(Errors, QString("Errors (%1)").arg(errs.rowCount()));
    tabs_->setCurrentIndex(Categories);
    // categoryChosen is called directly because selecting row 0 when it is already current emits
    // no change; with no categories, -1 just empties the sub-categories.
    categoryChosen(cats.rowCount() > 0 ? 0 : -1);
    if (cats.rowCount() > 0) catGrid_->selectRow(0);
}

void TfrmExpBeneMthReport::categoryChosen(int row) {
    ClientDataSet& subs = lists_->subCats;
    subs.emptyDataSet();
    const std::vector<MonthlyTotalRow>& cats = request_.report().categories;
    // recordNumber maps the grid row to its record. Because showReport appends categories in
    // report order, that record is the category's position in report().categories.
    const int record = row >= 0 ? lists_->cats.recordNumber(row) : -1;
    // No row, or a record beyond the report's categories, leaves the sub-category list empty.
    if (record < 0 || static_cast<std::size_t>(record) >= cats.size()) return;
    for (const MonthlyTotalRow& s :
         expenses::SubCategoriesOf(request_.report(), cats[static_cast<std::size_t>(record)].code))
        subs.appendRow({s.name, s.total, s.code});
}

// Builds the request with the session, exchange, writer and prompter, runs the form modally and
// returns 1 whatever the dialog's result.
int ShowExpBenefitMonthlyReport(CompanySession& session, SubmissionExchange exchange,
                                ReplyFileWriter writeFile, Date today, QWidget* parent) {
    expenses::MonthlyExpenseReportRequest request(session, std::move(exchange),
                                                  std::move(writeFile), CurrentPrompter());
    TfrmExpBeneMthReport form(request, session.DataPath(), today, parent);
    form.exec();
    return 1;
}

}  // namespace tv
