#include "ui/revenue/check_form_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <stdexcept>

#include "data/client_dataset.h"
#include "data/table_names.h"
#include "revenue/ros_utils.h"
#include "revenue/submission/exchange_check.h"
#include "ui/kit/caption_tabs.h"
#include "ui/kit/client_dataset_model.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/read_only_box.h"
#include "ui/kit/window_fit.h"
#include "ui/revenue/ros_status_link.h"
#include "ui/revenue/rpn_commands.h"
#include "ui/revenue/submit_form_parts.h"

namespace tv {

CheckRequestGroup BuildCheckRequestGroup(QWidget* owner, const QString& caption,
                                         const QString& runRefLabel, const QString& buttonCaption,
                                         const char* buttonName, bool oneSubmission,
                                         const std::vector<std::string>& runRefs,
                                         std::function<void()> openStatusPage) {
    CheckRequestGroup g;
    g.group = new QGroupBox(caption);
    g.group->setObjectName("gbRequest");
    auto* form = new QFormLayout(g.group);
    g.runRef = new QComboBox;
    g.runRef->setObjectName("edtRunRef");
    g.runRef->setEditable(true);
    g.runRef->lineEdit()->setMaxLength(20);
    g.runRef->setMinimumContentsLength(20);
    for (const std::string& r : runRefs) g.runRef->addItem(Q(r));
    g.runRef->setCurrentIndex(-1);
    g.subId = new QComboBox;
    g.subId->setObjectName("edtSubID");
    g.subId->setEditable(true);
    g.subId->setMinimumContentsLength(20);
    form->addRow(runRefLabel, g.runRef);
    g.subIdLabel = new QLabel("Submission ID");
    form->addRow(g.subIdLabel, g.subId);
    g.subIdLabel->setVisible(oneSubmission);
    g.subId->setVisible(oneSubmission);
    g.check = NamedButton(buttonCaption, buttonName);
    g.check->setDefault(true);
    auto* link = new RosStatusLink(std::move(openStatusPage));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(g.check);
    buttons->addWidget(link);
    form->addRow("", buttons);
    QPushButton* check = g.check;
    const auto enableCheck = [check](const QString&) { check->setEnabled(true); };
    GuardedConnect(g.runRef, &QComboBox::editTextChanged, owner, enableCheck);
    GuardedConnect(g.subId, &QComboBox::editTextChanged, owner, enableCheck);
    return g;
}

RosTestingGroup BuildRosTestingGroup(QWidget* owner, const std::filesystem::path& companyFolder,
                                     bool pit3, std::function<void(bool)> setPit3,
                                     std::function<void(bool)> setSaveJson,
                                     std::function<void(bool)> setDebugProxy) {
    RosTestingGroup g;
    g.group = new QGroupBox("Testing");
    g.group->setObjectName("gbTesting");
    auto* testing = new QVBoxLayout(g.group);
    g.pit3 = new QCheckBox("PIT3");
    g.pit3->setObjectName("cbPit3");
    g.pit3->setChecked(pit3);
    g.saveJson = new QCheckBox("Save json files");
    g.saveJson->setObjectName("cbSave_json");
    g.saveJson->setChecked(ReadRosOption(companyFolder, "SaveJson") == 1);
    setSaveJson(g.saveJson->isChecked());
    g.proxy = new QCheckBox("Debug Proxy");
    g.proxy->setObjectName("cbProxy");
    testing->addWidget(g.pit3);
    testing->addWidget(g.saveJson);
    testing->addWidget(g.proxy);
    g.group->setVisible(ReadRosOption(companyFolder, "ShowOptions") == 1);
    GuardedConnect(g.pit3, &QCheckBox::toggled, owner,
                   [companyFolder, set = std::move(setPit3)](bool on) {
                       set(on);
                       SaveRosOptionOfBox(companyFolder, "PIT3Data", on);
                   });
    GuardedConnect(g.saveJson, &QCheckBox::toggled, owner,
                   [companyFolder, set = std::move(setSaveJson)](bool on) {
                       set(on);
                       SaveRosOptionOfBox(companyFolder, "SaveJson", on);
                   });
    GuardedConnect(g.proxy, &QCheckBox::toggled, owner, std::move(setDebugProxy));
    return g;
}

CheckRequestGroup AddCheckRequest(QWidget* owner, QBoxLayout* header, ExchangeCheck& check,
                                  const std::filesystem::path& companyFolder,
                                  const QString& caption, const QString& runRefLabel,
                                  const QString& buttonCaption, const char* buttonName,
                                  std::function<void()> openStatusPage) {
    const CheckRequestGroup request =
        BuildCheckRequestGroup(owner, caption, runRefLabel, buttonCaption, buttonName,
                               check.oneSubmission(), check.runRefs(), std::move(openStatusPage));
    header->addWidget(request.group);
    const RosTestingGroup testing = BuildRosTestingGroup(
        owner, companyFolder, check.pit3Box(), [&check](bool on) { check.setPit3Box(on); },
        [&check](bool on) { check.setSaveJson(on); },
        [&check](bool on) { check.setDebugProxy(on); });
    header->addWidget(testing.group, 0, Qt::AlignTop);
    return request;
}

void FillSubIds(QComboBox* box, const std::vector<std::string>& subIds) {
    box->clear();
    for (const std::string& id : subIds) box->addItem(Q(id));
}

// A page's list, the grid's model and the grid.  The model goes before the
// list it watches.
struct CheckPages::Page {
    ClientDataSet data;
    std::unique_ptr<ClientDataSetModel> model;
    QTableView* view = nullptr;
};

CheckPages::CheckPages(CaptionTabWidget* tabs, ModelMaker makeModel)
    : tabs_(tabs), makeModel_(std::move(makeModel)) {}

CheckPages::~CheckPages() = default;

void CheckPages::add(const char* gridName, const std::vector<CheckColumn>& columns, bool alert,
                     QWidget* holder) {
    auto page = std::make_unique<Page>();
    ClientDataSet& list = page->data;
    list.clearFields();
    for (const CheckColumn& c : columns) AddListField(list, c.field, c.caption, c.type);
    if (alert) AddListField(list, "Alert", "", ClientFieldType::Boolean);
    list.createDataSet();
    Page& added = *page;
    place(std::move(page), gridName, holder);
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (columns[c].hidden) added.view->setColumnHidden(static_cast<int>(c), true);
    if (alert) added.view->setColumnHidden(list.fieldIndex("Alert"), true);
}

void ShapeListLike(ClientDataSet& list, std::string_view tableAlias) {
    if (!CreateClientDataSetLike(list, tableAlias))
        throw std::logic_error("No company table " + std::string(tableAlias) + " to shape a list");
}

void CheckPages::addLike(const char* gridName, std::string_view tableAlias) {
    auto page = std::make_unique<Page>();
    ShapeListLike(page->data, tableAlias);
    place(std::move(page), gridName, nullptr);
}

void CheckPages::place(std::unique_ptr<Page> page, const char* gridName, QWidget* holder) {
    page->model = makeModel_(page->data);
    auto* view = new QTableView;
    SetUpGrid(*view, gridName, {.readOnly = true, .wholeRows = true, .fitColumns = true});
    ShowClientDataSet(*view, *page->model);
    page->view = view;
    pages_.push_back(std::move(page));
    if (holder) {
        static_cast<QVBoxLayout*>(holder->layout())->addWidget(view, 1);
        tabs_->addTab(holder, QString());
    } else {
        tabs_->addTab(view, QString());
    }
}

QTableView* CheckPages::grid(int page) const {
    return pages_[static_cast<std::size_t>(page)]->view;
}

ClientDataSet& CheckPages::list(int page) const {
    return pages_[static_cast<std::size_t>(page)]->data;
}

void CheckPages::resizeColumns() {
    for (auto& page : pages_) page->view->resizeColumnsToContents();
}

void SetUpCheckTabs(CaptionTabWidget* tabs, const CheckTabTexts& texts, bool oneSubmission) {
    for (int p = 0; p < kCheckTabCount; ++p) tabs->setTabText(p, texts.captions[p]);
    tabs->setTabVisible(kNotInRosTab, false);
    tabs->setTabVisible(kSubmissionsTab, !oneSubmission);
    tabs->setTabVisible(kLinesTab, !oneSubmission);
    tabs->setTabVisible(kInvalidTab, oneSubmission);
    tabs->setTabVisible(kWarningsTab, oneSubmission);
    tabs->setTabVisible(kErrorsTab, !(oneSubmission && texts.oneHidesErrors));
    tabs->setCurrentIndex(oneSubmission ? kInvalidTab : kSubmissionsTab);
}

void ShowCheckCounts(CaptionTabWidget* tabs, const CheckTabTexts& texts, bool oneSubmission,
                     const CheckCounts& counts) {
    if (oneSubmission) {
        tabs->setTabText(kWarningsTab, QString(texts.warnings).arg(counts.warnings));
        tabs->setTabText(kInvalidTab, QString(texts.invalid).arg(counts.invalid));
        const int none = texts.oneHidesErrors ? kInvalidTab : kLinesTab;
        tabs->setCurrentIndex(counts.invalid >= 1    ? kInvalidTab
                              : counts.warnings >= 1 ? kWarningsTab
                                                     : none);
    } else {
        tabs->setTabText(kSubmissionsTab, QString("Submissions (%1)").arg(counts.submissions));
        tabs->setTabText(kLinesTab, QString(texts.lines).arg(counts.lines));
        if (counts.notes) tabs->setCurrentIndex(kLinesTab);
    }
    tabs->setTabText(kErrorsTab, QString("Errors (%1)").arg(counts.errors));
}

bool PressCheck(ExchangeCheck& check, const CheckRequestGroup& request) {
    if (!check.check(ToUtf8(request.runRef->currentText()), ToUtf8(request.subId->currentText()))) {
        request.runRef->setFocus();
        return false;
    }
    request.check->setEnabled(false);
    return true;
}

void FillMessages(ClientDataSet& list, const std::vector<RosMessage>& messages) {
    list.emptyDataSet();
    for (const RosMessage& m : messages)
        list.appendRow({OptionalValue(m.lineItemId), OptionalValue(m.code), OptionalValue(m.path),
                        OptionalValue(m.description)});
}

void FillValidationErrors(ClientDataSet& list, const std::vector<SubmissionError>& errors) {
    list.emptyDataSet();
    for (const auto& [subId, m] : errors) {
        std::vector<ClientValue> row(static_cast<std::size_t>(list.fieldCount()));
        const auto put = [&](std::string_view field, ClientValue value) {
            if (const int at = list.fieldIndex(field); at >= 0)
                row[static_cast<std::size_t>(at)] = std::move(value);
        };
        put(fld::Msg_Ref, OptionalValue(subId));
        put(fld::MsgType, std::string("2"));
        put(fld::LineItemID, OptionalValue(m.lineItemId));
        put(fld::Code, OptionalValue(m.code));
        put(fld::Path, OptionalValue(m.path));
        put(fld::DESC, OptionalValue(m.description));
        list.appendRow(std::move(row));
    }
}

void FillValidationErrors(ClientDataSet& list, const std::vector<RosMessage>& errors,
                          const std::string& msgRef) {
    std::vector<SubmissionError> referenced;
    for (const RosMessage& m : errors) referenced.push_back({msgRef, m});
    FillValidationErrors(list, referenced);
}

ResubmitGroup BuildResubmitGroup(QWidget* owner, QTableView* grid, const ClientDataSet& list,
                                 ResubmitActions actions) {
    ResubmitGroup g;
    g.group = new QGroupBox("Re-submit");
    auto* row = new QHBoxLayout(g.group);
    g.count = ReadOnlyBox("edtNumResubmit", {.rightAligned = true});
    g.count->setMaximumWidth(60);
    auto* selectAll = NamedButton("Select All", "btnSelectAll");
    auto* unselectAll = NamedButton("Unselect All", "btnUnselectAll");
    auto* flag = NamedButton("Reset payments to re-submit", "btnFlagToResubmit");
    row->addWidget(g.count);
    row->addWidget(selectAll);
    row->addWidget(unselectAll);
    row->addWidget(flag);
    row->addStretch();
    GuardedConnect(selectAll, &QPushButton::clicked, owner,
                   [select = actions.selectAll, refresh = actions.refresh] {
                       select();
                       refresh();
                   });
    GuardedConnect(unselectAll, &QPushButton::clicked, owner,
                   [unselect = actions.unselectAll, refresh = actions.refresh] {
                       unselect();
                       refresh();
                   });
    GuardedConnect(flag, &QPushButton::clicked, owner, [flagLines = actions.flag] { flagLines(); });
    const ClientDataSet* rows = &list;
    GuardedConnect(
        grid, &QTableView::clicked, owner,
        [rows, toggle = actions.toggle, refresh = actions.refresh](const QModelIndex& index) {
            const int record = rows->recordNumber(index.row());
            if (record < 0 || !toggle(static_cast<std::size_t>(record))) return;
            refresh();
        });
    return g;
}

CheckForm::CheckForm(ExchangeCheck& check, QWidget* parent) : QDialog(parent), exchange_(check) {}

CheckForm::~CheckForm() {
    // The combo boxes outlive this part of the dialog and may still signal
    // (a pending activation, the edit text cleared) while the base class is
    // destroyed; nothing of this form may run then.
    for (QComboBox* box : {request_.runRef, request_.subId})
        if (box) box->disconnect(this);
}

void CheckForm::runRefChosen(const QString& runRef) {
    FillSubIds(request_.subId, exchange_.subIdsOf(ToUtf8(runRef)));
    request_.check->setEnabled(true);
}

ClientDataSet& CheckForm::list(int page) const {
    return pages_->list(page);
}

QTableView* CheckForm::grid(int page) const {
    return pages_->grid(page);
}

void CheckForm::addRequest(QBoxLayout* header, const std::filesystem::path& companyFolder,
                           const QString& caption, const QString& runRefLabel,
                           const QString& buttonCaption, const char* buttonName,
                           std::function<void()> openStatusPage) {
    request_ = AddCheckRequest(this, header, exchange_, companyFolder, caption, runRefLabel,
                               buttonCaption, buttonName, std::move(openStatusPage));
}

void CheckForm::addPages(const CheckPageSet& set, CheckPages::ModelMaker makeModel,
                         const CheckTabTexts& texts, ResubmitActions actions) {
    tabs_ = new CaptionTabWidget;
    tabs_->setObjectName(set.tabsName);
    pages_ = std::make_unique<CheckPages>(tabs_, std::move(makeModel));
    for (int p = 0; p < kNotInRosTab; ++p) {
        if (p == kErrorsTab)
            pages_->addLike(set.grids[p], tbl::RosErrors);
        else
            pages_->add(set.grids[p], *set.columns[p], set.alertLines && p == kLinesTab);
    }
    auto* missing = new QWidget;
    auto* missingLayout = new QVBoxLayout(missing);
    pages_->add(set.grids[kNotInRosTab], *set.columns[kNotInRosTab], false, missing);
    // A click on a listed line ticks or unticks it for re-submission.
    const ResubmitGroup resubmit = BuildResubmitGroup(this, pages_->grid(kNotInRosTab),
                                                      list(kNotInRosTab), std::move(actions));
    numResubmit_ = resubmit.count;
    missingLayout->addWidget(resubmit.group);
    SetUpCheckTabs(tabs_, texts, exchange_.oneSubmission());
    // The service's descriptions can be long: they wrap over taller rows,
    // the other columns show whole, and the window widens for a page's
    // list as far as the screen allows when the page is shown.
    for (int p = 0; p <= kNotInRosTab; ++p)
        if (const int desc = list(p).fieldIndex("Desc"); desc >= 0)
            WrapColumnTexts(*pages_->grid(p), desc);
    GuardedConnect(tabs_, &QTabWidget::currentChanged, this, [this](int p) {
        if (p >= 0 && p <= kNotInRosTab) WidenForGrid(*this, *pages_->grid(p));
    });
}

bool CheckForm::pressCheck() {
    return PressCheck(exchange_, request_);
}

QHBoxLayout* AddCloseRow(QDialog* dialog, QBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    auto* close = NamedButton("Close", "btnClose");
    row->addStretch();
    row->addWidget(close);
    layout->addLayout(row);
    GuardedConnect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    return row;
}

}  // namespace tv
