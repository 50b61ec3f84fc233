#pragma once
// The parts the two submit forms share (payslips, and expenses and
// benefits): the columns of their lists, the pages of result lists on a
// page control, the check made on leaving a run-reference or submission-ID
// box, and the testing group.
//
// The testing group (shown only when the company's "ROS" option
// ShowOptions is 1) holds "PIT3" and "Save json files", which start from
// and are kept in the company's ROS options, the debugging proxy, which
// starts ticked in developer mode, the connection log, an optional note
// under it, and the last submission ID.  The submission follows the boxes
// whether the group is shown or not: each box's value is handed on when
// the group is built and on every change.  A ticked "Save json files" or
// connection log makes sure the "ROSTEST" folder is there.

#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/client_dataset.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QTableView;
class QWidget;

namespace tv {

class CaptionTabWidget;

// A column of a list: its field, its title ("~" breaks the title's line)
// and its kind.
struct ListColumn {
    std::string field;
    std::string caption;
    ClientFieldType type = ClientFieldType::String;
};

// Defines `list` with `columns` (amounts with two places) and orders it by
// the field `orderBy`.
void DefineList(ClientDataSet& list, const std::vector<ListColumn>& columns, const char* orderBy);

// A blank text or date shows as an empty cell.
ClientValue OptionalValue(const std::string& text);
ClientValue OptionalValue(Date date);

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

// Leaving a run-reference or submission-ID box: its blanks go; other
// characters than letters, digits, "-" and "_" are refused with a message
// under `caption` and the box keeps the focus.  The message takes the
// focus from the box as well: that second leaving is let pass, so one bad
// entry gives one message.
class RosIdBoxCheck {
public:
    // False when refused.
    bool leave(QLineEdit* box, const char* caption);

private:
    bool leaving_ = false;
};

// Makes the company's "ROSTEST" folder when it is missing; a folder that
// cannot be made is reported under "ROS Options".
void EnsureRosTestFolder(const std::filesystem::path& companyFolder);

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
