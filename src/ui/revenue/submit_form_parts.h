#pragma once
// The parts the two submit forms share (payslips, and expenses and
// benefits): the form's skeleton (SubmitForm: its pages of lists on a page
// control and the check made on leaving a run-reference or submission-ID
// box), the columns of their lists, the boxes and the submit button, and
// the testing group with the "ROS Status" link above it.
//
// The testing group (shown only when the company's "ROS" option
// ShowOptions is 1) holds "PIT3" and "Save json files", which start from
// and are kept in the company's ROS options, the debugging proxy, which
// starts ticked in developer mode, the connection log, an optional note
// under it, and the last submission ID.  The submission follows the boxes
// whether the group is shown or not: each box's value is handed on when
// the group is built and on every change.  A ticked "Save json files" or
// connection log makes sure the "ROSTEST" folder is there.

#include <QDialog>
#include <QString>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/client_dataset.h"

class QBoxLayout;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace tv {

class CaptionTabWidget;
class CompanySession;

// A column of a list: its field (the catalogue's constant where the list
// shows a table's field), its title ("~" breaks the title's line) and its
// kind.
struct ListColumn {
    ListColumn(std::string_view fieldName, std::string title,
               ClientFieldType kind = ClientFieldType::String)
        : field(fieldName), caption(std::move(title)), type(kind) {}
    std::string field;
    std::string caption;
    ClientFieldType type = ClientFieldType::String;
};

// Adds a field to `list` (amounts with two places), titled `caption`.
void AddListField(ClientDataSet& list, std::string_view name, std::string_view caption,
                  ClientFieldType type);

// Defines `list` with `columns` (amounts with two places) and orders it by
// the field `orderBy` (when one is named).
void DefineList(ClientDataSet& list, const std::vector<ListColumn>& columns,
                std::string_view orderBy = {});

// A blank text or date, a missing amount or a zero count shows as an
// empty cell.
ClientValue OptionalValue(const std::string& text);
ClientValue OptionalValue(Date date);
ClientValue OptionalValue(const std::optional<Money>& amount);
ClientValue OptionalCount(int n);

// The lists of a submit form, one grid a page.  Pages are added in the
// order of the form's page enumeration: a page's number is its tab's
// index.  The lists outlive nothing of the form but its grids.
class SubmitPages {
public:
    explicit SubmitPages(CaptionTabWidget* tabs);
    ~SubmitPages();
    SubmitPages(const SubmitPages&) = delete;
    SubmitPages& operator=(const SubmitPages&) = delete;

    void add(int page, const char* gridName);
    QTableView* grid(int page) const;
    ClientDataSet& list(int page) const;
    // Shows or hides the page's tab; a caption given replaces the tab's.
    void setShown(int page, bool shown, const QString& caption = {});

private:
    struct Page;
    CaptionTabWidget* tabs_;
    std::vector<std::unique_ptr<Page>> pages_;
};

// Makes the company's "ROSTEST" folder when it is missing; a folder that
// cannot be made is reported under "ROS Options".
void EnsureRosTestFolder(const std::filesystem::path& companyFolder);

// What a submit form is opened with.
struct SubmitFormOptions {
    // The company folder: its "ROS" options and the "ROSTEST" folder.
    std::filesystem::path companyFolder;
    bool developerMode = false;  // the debugging-proxy box starts ticked
    // Opens the service-status web page ("ROS Status"); empty: no link.
    std::function<void()> openStatusPage;
};

// The options of the session's company.
SubmitFormOptions SubmitOptionsOf(CompanySession& session, std::function<void()> openStatusPage);

struct SubmitTestingSetup {
    std::filesystem::path companyFolder;
    bool developerMode = false;
    std::string lastSubId;
    QString logNote;  // under the connection log box; empty: none
    std::function<void(bool)> setTestEnvironment;
    std::function<void(bool)> setDebugProxy;
    std::function<void(bool)> setSaveJson;
    // The log file, or an empty path when the box is cleared; called only
    // when the box changes.
    std::function<void(const std::filesystem::path&)> setConnectionLog;
};

struct SubmitTestingGroup {
    QGroupBox* group = nullptr;  // "grpTesting"
    QCheckBox* pit3 = nullptr;
    QCheckBox* proxy = nullptr;
    QCheckBox* saveJson = nullptr;
    QCheckBox* log = nullptr;
    QLineEdit* testSubId = nullptr;
};

SubmitTestingGroup BuildSubmitTestingGroup(QWidget* owner, SubmitTestingSetup setup);

// A run-reference or submission-ID box: `text`, at most 20 characters.
QLineEdit* RosIdBox(const QString& text, const char* name);

// The submit button ("btnSubmit"), the form's default.
QPushButton* SubmitButton(const QString& caption, bool enabled);

struct SubmitSide {
    QLabel* rosStatus = nullptr;  // "lblROSStatus"
    QGroupBox* testing = nullptr;
};

// The column at the right of a submit form's `top` row: the "ROS Status"
// link, shown only when `openStatusPage` is given, and the testing group.
// The link stands at the top, level with the row's first box and above
// the totals between: once the row is on the form, the form puts it in
// the Tab order right after the row's first column.
SubmitSide AddSubmitSide(QWidget* owner, QBoxLayout* top, std::function<void()> openStatusPage,
                         SubmitTestingSetup testing);

// Some row of `rows` has its "Invalid" flag set.
bool AnyInvalid(const ClientDataSet& rows);
// The check's "Invalid" and "InvalidReason" columns, where the list has
// them, only when `any` line needs correcting.
void ShowInvalidColumns(QTableView& grid, const ClientDataSet& rows, bool any);

// Shows the first of `pages` whose tab is shown.
void ShowFirstShownPage(CaptionTabWidget* tabs, std::initializer_list<int> pages);

// The skeleton of a submit form: the page control (`tabs_`, made by the
// form where its layout wants it, then `pages_` on it), the testing group
// and the check of the identifier boxes.
class SubmitForm : public QDialog {
public:
    CaptionTabWidget* tabs() const { return tabs_; }
    QTableView* grid(int page) const;
    ClientDataSet& list(int page) const;
    QGroupBox* testingGroup() const { return grpTesting_; }

    // Leaving a run-reference or submission-ID box: its blanks go; other
    // characters than letters, digits, "-" and "_" are refused with a
    // message under `caption`.  False when refused.
    bool leaveIdBox(QLineEdit* box, const char* caption);

protected:
    SubmitForm(const SubmitFormOptions& options, QWidget* parent);
    ~SubmitForm() override;

    // Makes the page control named `name` with a grid a page, in the order
    // of the form's page enumeration.
    void addPages(const char* name, std::initializer_list<const char*> gridNames);
    // Shows or hides the page's tab; a caption given replaces the tab's.
    void setPageShown(int page, bool shown, const QString& caption = {});
    // Checks `box` as leaveIdBox does each time it is left; a refusal is
    // the whole answer to the key or click that left it (the submit
    // button is not pressed by it) and the box gets the focus back.
    void checkIdBoxOnLeaving(QLineEdit* box, const char* caption);

    SubmitFormOptions options_;
    CaptionTabWidget* tabs_ = nullptr;
    QGroupBox* grpTesting_ = nullptr;

private:
    std::unique_ptr<SubmitPages> pages_;
};

// The testing group's switches, sent to a submitter's controller (each
// submit form has its own controller type with these four calls).
template <typename Controller>
void ConnectTestingSwitches(SubmitTestingSetup& setup, Controller& controller) {
    setup.setTestEnvironment = [&controller](bool on) { controller.setTestEnvironment(on); };
    setup.setDebugProxy = [&controller](bool on) { controller.setDebugProxy(on); };
    setup.setSaveJson = [&controller](bool on) { controller.setSaveJson(on); };
    setup.setConnectionLog = [&controller](const std::filesystem::path& file) {
        controller.setConnectionLog(file);
    };
}

}  // namespace tv
