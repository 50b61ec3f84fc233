/*
 * Builds the widgets and list definitions that the submit forms share: dataset columns and
 * empty-cell values, the tabbed grid pages, the identifier boxes with their check on leaving, the
 * submit button and the testing group. SubmitForm makes its page control with addPages. After
 * that, grid, list and setPageShown address pages by number, and that number is the tab index. The
 * testing group reads its starting ticks from the company's ROS options and passes each value to
 * the setup's callbacks at once and on every change. It writes the PIT3 and Save json choices back
 * only when the user clicks them.
 */
#include "ui/revenue/submit_form_parts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "data/client_dataset.h"
#include "data/company_session.h"
#include "platform/prompts.h"
#include "revenue/connection_check.h"
#include "revenue/ros_utils.h"
#include "rules/identifiers.h"
#include "ui/kit/box_leaving.h"
#include "ui/kit/caption_tabs.h"
#include "ui/kit/client_dataset_model.h"
#include "ui/kit/guarded_connect.h"
#include "ui/kit/qt_bridge.h"
#include "ui/kit/read_only_box.h"
#include "ui/revenue/ros_status_link.h"
#include "ui/revenue/rpn_commands.h"

namespace tv {

void AddListField(ClientDataSet& list, std::string_view name, std::string_view caption,
                  ClientFieldType type) {
    ClientFieldDef def;
    def.name = name;
    def.type = type;
    // Only amounts get decimals: a Number field shows two places, and every other kind shows none.
    def.decimals = type == ClientFieldType::Number ? 2 : 0;
    def.displayLabel = caption;
    list.addField(std::move(def));
}

void DefineList(ClientDataSet& list, const std::vector<ListColumn>& columns,
                std::string_view orderBy) {
    // Clearing the fields first lets the same list be defined again. The sort is skipped when no
    // field is named.
    list.clearFields();
    for (const ListColumn& c : columns) AddListField(list, c.field, c.caption, c.type);
    list.createDataSet();
    if (!orderBy.empty()) SortClientDataSetByField(list, orderBy);
}

ClientValue OptionalValue(const std::string& text) {
    if (text.empty()) return {};
    return text;
}

ClientValue OptionalValue(Date date) {
    if (date.isBlank()) return {};
    return date;
}

ClientValue OptionalValue(const std::optional<Money>& amount) {
    if (!amount) return {};
    return *amount;
}

// A count of 0 becomes an empty cell. Any other count is widened to a 64-bit integer, so 3 shows
// as 3.
ClientValue OptionalCount(int n) {
    if (n == 0) return {};
    return std::int64_t{n};
}

// A page's list, the grid's model and the grid.  The model goes before the
// list it watches.
struct SubmitPages::Page {
    ClientDataSet data;
    std::unique_ptr<AmountListModel> model;
    QTableView* view = nullptr;
};

SubmitPages::SubmitPages(CaptionTabWidget* tabs) : tabs_(tabs) {}

SubmitPages::~SubmitPages() = default;

void SubmitPages::add(int page, const char* gridName) {
    // Each page is on the heap so that the model, which holds a reference to the page's list,
    // still points at it when pages_ grows and moves its elements.
    auto entry = std::make_unique<Page>();
    entry->model = std::make_unique<AmountListModel>(entry->data);
    auto* view = new QTableView;
    SetUpGrid(*view, gridName, {.readOnly = true, .wholeRows = true, .fitColumns = true});
    ShowClientDataSet(*view, *entry->model);
    entry->view = view;
    pages_.push_back(std::move(entry));
    // The tab has no caption until setShown gives it one. Pages must be added as 0, 1, 2 and so
    // on; the assertion checks this in debug builds only.
    const int index = tabs_->addTab(view, QString());
    Q_ASSERT(index == page);
    (void)index;
    (void)page;
}

QTableView* SubmitPages::grid(int page) const {
    // No bounds check: page must be a number that was passed to add.
    return pages_[static_cast<std::size_t>(page)]->view;
}

ClientDataSet& SubmitPages::list(int page) const {
    return pages_[static_cast<std::size_t>(page)]->data;
}

void SubmitPages::setShown(int page, bool shown, const QString& caption) {
    // An empty caption keeps the tab's current text, so a caller can hide a page without naming
    // it.
    if (!caption.isEmpty()) tabs_->setTabText(page, caption);
    tabs_->setTabVisible(page, shown);
}

SubmitFormOptions SubmitOptionsOf(CompanySession& session, std::function<void()> openStatusPage) {
    SubmitFormOptions options;
    options.companyFolder = session.DataPath();
    options.developerMode = session.Switches().DeveloperMode();
    options.openStatusPage = std::move(openStatusPage);
    return options;
}

SubmitForm::SubmitForm(const SubmitFormOptions& options, QWidget* parent)
    : QDialog(parent), options_(options) {}

SubmitForm::~SubmitForm() = default;

void SubmitForm::addPages(const char* name, std::initializer_list<const char*> gridNames) {
    // The page control is made without a parent, so the form must place tabs_ in its own layout.
    tabs_ = new CaptionTabWidget;
    tabs_->setObjectName(name);
    pages_ = std::make_unique<SubmitPages>(tabs_);
    int page = 0;
    for (const char* grid : gridNames) pages_->add(page++, grid);
}

QTableView* SubmitForm::grid(int page) const {
    return pages_->grid(page);
}

ClientDataSet& SubmitForm::list(int page) const {
    return pages_->list(page);
}

void SubmitForm::setPageShown(int page, bool shown, const QString& caption) {
    pages_->setShown(page, shown, caption);
}

bool SubmitForm::leaveIdBox(QLineEdit* box, const char* caption) {
    const QString text = box->text();
    // A box that holds only blanks is accepted as it stands, spaces included.
    if (text.trimmed().isEmpty()) return true;
    QString cleaned = text;
    // Only plain spaces are removed. The cleaned text goes back into the box before the check,
    // even when it is then refused: "AB 12" becomes "AB12" and passes, while "AB#1" stays as typed
    // and brings up the message.
    cleaned.remove(' ');
    if (cleaned != text) box->setText(cleaned);
    if (IsValidRosIdChars(cleaned.toStdString())) return true;
    CurrentPrompter().information("Only letters, numbers, dash (-) or underscore (_) allowed",
                                  caption);
    return false;
}

void SubmitForm::checkIdBoxOnLeaving(QLineEdit* box, const char* caption) {
    // The handler keeps caption as a pointer, so it must outlive the box; the forms pass string
    // literals.
    ConnectBoxLeft(box, this, [this, box, caption] { return leaveIdBox(box, caption); });
}

QLineEdit* RosIdBox(const QString& text, const char* name) {
    auto* box = new QLineEdit(text);
    box->setObjectName(name);
    // The limit is set after the text, so a longer proposed text is cut to its first 20
    // characters.
    box->setMaxLength(20);
    return box;
}

QPushButton* SubmitButton(const QString& caption, bool enabled) {
    auto* button = new QPushButton(caption);
    button->setObjectName("btnSubmit");
    // As the default button, it is pressed by Enter in the dialog.
    button->setDefault(true);
    button->setEnabled(enabled);
    return button;
}

SubmitSide AddSubmitSide(QWidget* owner, QBoxLayout* top, std::function<void()> openStatusPage,
                         SubmitTestingSetup testing) {
    SubmitSide s;
    auto* side = new QVBoxLayout;
    s.rosStatus = new RosStatusLink(std::move(openStatusPage));
    side->addWidget(s.rosStatus, 0, Qt::AlignLeft);
    s.testing = BuildSubmitTestingGroup(owner, std::move(testing)).group;
    side->addWidget(s.testing);
    // The stretch keeps the link and the group at the top of the column. The column itself gets
    // stretch factor 1 in the top row.
    side->addStretch();
    top->addLayout(side, 1);
    return s;
}

bool AnyInvalid(const ClientDataSet& rows) {
    const int column = rows.fieldIndex("Invalid");
    // A list without the "Invalid" field has nothing to correct. A cell that is empty or not a
    // bool counts as valid.
    if (column < 0) return false;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (const bool* b = std::get_if<bool>(&rows.value(r, column)); b && *b) return true;
    return false;
}

void ShowInvalidColumns(QTableView& grid, const ClientDataSet& rows, bool any) {
    for (const char* f : {"Invalid", "InvalidReason"})
        if (rows.fieldIndex(f) >= 0) grid.setColumnHidden(rows.fieldIndex(f), !any);
}

void ShowFirstShownPage(CaptionTabWidget* tabs, std::initializer_list<int> pages) {
    // Pages are tried in the order given. When none is visible, the current page is left as it is.
    for (int p : pages)
        if (tabs->isTabVisible(p)) {
            tabs->setCurrentIndex(p);
            return;
        }
}

void EnsureRosTestFolder(const std::filesystem::path& companyFolder) {
    const std::filesystem::path folder = ConnectionLogPath(companyFolder).parent_path();
    // The error_code overloads keep filesystem failures from throwing. An existing folder is left
    // alone, and only a failed create_directories is reported.
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        CurrentPrompter().warning(
            "The folder " + folder.string() + " could not be created:\r\n" + ec.message(),
            "ROS Options");
}

SubmitTestingGroup BuildSubmitTestingGroup(QWidget* owner, SubmitTestingSetup setup) {
    SubmitTestingGroup g;
    const std::filesystem::path folder = setup.companyFolder;
    g.group = new QGroupBox("Testing");
    g.group->setObjectName("grpTesting");
    auto* group = new QVBoxLayout(g.group);
    auto* boxes = new QHBoxLayout;
    g.pit3 = new QCheckBox("PIT3");
    g.pit3->setObjectName("chkPIT3");
    g.proxy = new QCheckBox("Use debugging proxy (127.0.0.1:8888)");
    g.proxy->setObjectName("chkProxy");
    g.saveJson = new QCheckBox("Save json files");
    g.saveJson->setObjectName("cbSave_json");
    for (QCheckBox* b : {g.pit3, g.proxy, g.saveJson}) boxes->addWidget(b);
    boxes->addStretch();
    group->addLayout(boxes);

    g.log = new QCheckBox("Connection Log File");
    g.log->setObjectName("chkConnectionLog");
    group->addWidget(g.log);
    if (!setup.logNote.isEmpty()) {
        auto* note = new QLabel(setup.logNote);
        note->setObjectName("lblConnectionLogNote");
        note->setWordWrap(true);
        group->addWidget(note);
    }

    auto* last = new QHBoxLayout;
    g.testSubId = ReadOnlyBox("edtTestSubID");
    g.testSubId->setText(Q(setup.lastSubId));
    last->addWidget(new QLabel("Test Sub ID"));
    last->addWidget(g.testSubId, 1);
    group->addLayout(last);

    // Whether the group is visible affects only its display: the ticks below are read and passed
    // on either way.
    g.group->setVisible(ReadRosOption(folder, "ShowOptions") == 1);
    g.pit3->setChecked(ReadRosOption(folder, "PIT3Data") == 1);
    g.proxy->setChecked(setup.developerMode);
    g.saveJson->setChecked(ReadRosOption(folder, "SaveJson") == 1);
    // The three setters are called at once with the starting ticks, so each of them must be set,
    // as ConnectTestingSwitches does. The log setter is called only on a change, since the log box
    // starts unticked.
    setup.setTestEnvironment(g.pit3->isChecked());
    setup.setDebugProxy(g.proxy->isChecked());
    setup.setSaveJson(g.saveJson->isChecked());
    if (g.saveJson->isChecked()) EnsureRosTestFolder(folder);

    // clicked fires only on the user's click, so the stored option is written only for a user's
    // choice and not by the setChecked calls above.
    GuardedConnect(g.pit3, &QCheckBox::clicked, owner,
                   [folder, set = setup.setTestEnvironment](bool on) {
                       set(on);
                       SaveRosOptionOfBox(folder, "PIT3Data", on);
                   });
    // The proxy box is passed on but never stored. toggled is connected after its setChecked, so
    // the starting value is not sent a second time.
    GuardedConnect(g.proxy, &QCheckBox::toggled, owner, setup.setDebugProxy);
    GuardedConnect(g.saveJson, &QCheckBox::clicked, owner,
                   [folder, set = setup.setSaveJson](bool on) {
                       set(on);
                       SaveRosOptionOfBox(folder, "SaveJson", on);
                       if (on) EnsureRosTestFolder(folder);
                   });
    // The folder is made before the log path is handed over, so the log has a place to be written.
    // Unticking hands over an empty path.
    GuardedConnect(g.log, &QCheckBox::toggled, owner,
                   [folder, set = setup.setConnectionLog](bool on) {
                       if (on) EnsureRosTestFolder(folder);
                       set(on ? ConnectionLogPath(folder) : std::filesystem::path());
                   });
    return g;
}

}  // namespace tv
