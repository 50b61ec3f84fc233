#pragma once
// The parts the check forms share, with the Close row every revenue
// result form ends with (the payroll submission check and the
// expense and benefit check): the request group with its run reference
// and submission ID boxes, the check button and the "ROS Status" link;
// the testing group with "PIT3", "Save json files" and "Debug Proxy",
// shown only when the company's ROS option "ShowOptions" is 1, whose
// first two ticks are kept in the company's ROS options; and the
// "Re-submit" group of the lines the service lacks; the result lists, one
// grid a tab, whose columns are the lists' own names.

#include <QDialog>
#include <QString>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/client_dataset.h"
#include "revenue/submission/submission_record.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace tv {

class CaptionTabWidget;
class ClientDataSetModel;
class ExchangeCheck;

struct CheckRequestGroup {
    QGroupBox* group = nullptr;
    QComboBox* runRef = nullptr;  // "edtRunRef": typed (20 characters) or chosen
    QLabel* subIdLabel = nullptr;
    QComboBox* subId = nullptr;    // "edtSubID": shown for one submission only
    QPushButton* check = nullptr;  // the default button
};

// `runRefs` fill the run reference list, none chosen; the link is shown
// only when `openStatusPage` is given, and opens it.  Editing either box
// enables the check button again.
CheckRequestGroup BuildCheckRequestGroup(QWidget* owner, const QString& caption,
                                         const QString& runRefLabel, const QString& buttonCaption,
                                         const char* buttonName, bool oneSubmission,
                                         const std::vector<std::string>& runRefs,
                                         std::function<void()> openStatusPage);

struct RosTestingGroup {
    QGroupBox* group = nullptr;
    QCheckBox* pit3 = nullptr;
    QCheckBox* saveJson = nullptr;
    QCheckBox* proxy = nullptr;
};

// Each tick is handed to its setter; "Save json files" starts from the
// company's option and is handed on at once.
RosTestingGroup BuildRosTestingGroup(QWidget* owner, const std::filesystem::path& companyFolder,
                                     bool pit3, std::function<void(bool)> setPit3,
                                     std::function<void(bool)> setSaveJson,
                                     std::function<void(bool)> setDebugProxy);

// The request and testing groups at the left of a check form's `header`,
// the testing group's ticks handed to `check`.
CheckRequestGroup AddCheckRequest(QWidget* owner, QBoxLayout* header, ExchangeCheck& check,
                                  const std::filesystem::path& companyFolder,
                                  const QString& caption, const QString& runRefLabel,
                                  const QString& buttonCaption, const char* buttonName,
                                  std::function<void()> openStatusPage);

// A run reference chosen: `subIds` becomes the submission ID list.
void FillSubIds(QComboBox* box, const std::vector<std::string>& subIds);

// A column of a result list: its name, title ("~" breaks the title's line)
// and kind; a hidden column is kept but not shown.
struct CheckColumn {
    const char* field;
    const char* caption;
    ClientFieldType type;
    bool hidden = false;
};

// The result lists of a check form, one grid a page, added in the order
// of the form's page enumeration.  A list added with `alert` has a hidden
// "Alert" flag after its columns, which the model may draw.
class CheckPages {
public:
    using ModelMaker = std::function<std::unique_ptr<ClientDataSetModel>(ClientDataSet&)>;
    CheckPages(CaptionTabWidget* tabs, ModelMaker makeModel);
    ~CheckPages();
    CheckPages(const CheckPages&) = delete;
    CheckPages& operator=(const CheckPages&) = delete;

    // The grid goes into `holder`'s layout when given, else on its own tab.
    void add(const char* gridName, const std::vector<CheckColumn>& columns, bool alert = false,
             QWidget* holder = nullptr);
    // A page whose list has the fields of the company table `tableAlias`,
    // titled by the shared field captions.
    void addLike(const char* gridName, std::string_view tableAlias);
    QTableView* grid(int page) const;
    ClientDataSet& list(int page) const;
    void resizeColumns();

private:
    struct Page;
    void place(std::unique_ptr<Page> page, const char* gridName, QWidget* holder);
    CaptionTabWidget* tabs_;
    ModelMaker makeModel_;
    std::vector<std::unique_ptr<Page>> pages_;
};

// The tabs of a check form, in this order (each form's page enumeration
// follows it).
enum CheckTab {
    kSubmissionsTab,
    kLinesTab,
    kInvalidTab,
    kErrorsTab,
    kWarningsTab,
    kNotInRosTab,
    kCheckTabCount
};

// A check form's own tab captions; "%1" takes the count.
struct CheckTabTexts {
    const char* captions[kCheckTabCount];  // before the first check
    const char* lines;                     // "Payslips (%1)"
    const char* invalid;                   // "Invalid Payslips (%1)"
    const char* warnings;                  // "Payslip Warnings (%1)"
    // One submission: its errors page is hidden and, without invalid
    // lines or warnings, the invalid lines stay in front (true); its errors
    // page is shown and the lines are chosen (false).
    bool oneHidesErrors = false;
};

// The counts of a check just made.
struct CheckCounts {
    int submissions = 0, lines = 0, invalid = 0, errors = 0, warnings = 0;
    bool notes = false;  // the lines' note column is shown
};

// Before the first check: the captions, and the tabs of the form's mode.
void SetUpCheckTabs(CaptionTabWidget* tabs, const CheckTabTexts& texts, bool oneSubmission);
// After a check: the counts in the captions, and the tab to look at.
void ShowCheckCounts(CaptionTabWidget* tabs, const CheckTabTexts& texts, bool oneSubmission,
                     const CheckCounts& counts);

// The check button pressed: the check asked with the boxes' texts.  A
// blank box gives the run reference box the focus (false); else the
// button waits for the next edit.
bool PressCheck(ExchangeCheck& check, const CheckRequestGroup& request);

// The service's messages as rows of line item ID, code, path and
// description.
void FillMessages(ClientDataSet& list, const std::vector<RosMessage>& messages);

// Gives `list` the fields of the company table `tableAlias`, titled by the
// shared field captions, and opens it empty.
void ShapeListLike(ClientDataSet& list, std::string_view tableAlias);

// The validation errors of replies in a list shaped like ROSErrors: each a
// message of type "2" whose reference is its submission's ID.
void FillValidationErrors(ClientDataSet& list, const std::vector<SubmissionError>& errors);
// The same for the errors of one reply, all under `msgRef`.
void FillValidationErrors(ClientDataSet& list, const std::vector<RosMessage>& errors,
                          const std::string& msgRef);

// What the "Re-submit" group's buttons and a click on a listed line do.
struct ResubmitActions {
    std::function<void()> selectAll;
    std::function<void()> unselectAll;
    std::function<void()> flag;  // "Reset payments to re-submit", shown anew by itself
    // Ticks or unticks the line of a record of the list; false when the
    // record is not one of the lines.
    std::function<bool(std::size_t record)> toggle;
    std::function<void()> refresh;  // after a selection or a toggle
};

struct ResubmitGroup {
    QGroupBox* group = nullptr;
    QLineEdit* count = nullptr;  // "edtNumResubmit": how many are ticked
};

// The group under the grid of the lines the service lacks: the count, "Select
// All", "Unselect All" and "Reset payments to re-submit"; a click on a line
// of `grid` (showing `list`) ticks or unticks it.
ResubmitGroup BuildResubmitGroup(QWidget* owner, QTableView* grid, const ClientDataSet& list,
                                 ResubmitActions actions);

// The actions of a check form whose controller `check` lists the lines
// the service lacks (notInRos(), each with its `resubmit` tick) and ticks
// them (selectAll, unselectAll, setResubmit); `flag` and `refresh` are the
// form's own.
template <typename Check>
ResubmitActions CheckResubmitActions(Check& check, std::function<void()> flag,
                                     std::function<void()> refresh) {
    return {.selectAll = [&check] { check.selectAll(); },
            .unselectAll = [&check] { check.unselectAll(); },
            .flag = std::move(flag),
            .toggle =
                [&check](std::size_t record) {
                    const auto& rows = check.notInRos();
                    if (record >= rows.size()) return false;
                    check.setResubmit(record, !rows[record].resubmit);
                    return true;
                },
            .refresh = std::move(refresh)};
}

// The grids and lists of a check form's pages, in CheckTab order.  The
// errors page has no columns of its own: its list is shaped like ROSErrors.
struct CheckPageSet {
    const char* tabsName;
    const char* grids[kCheckTabCount];
    const std::vector<CheckColumn>* columns[kCheckTabCount];
    bool alertLines = false;  // the lines carry a hidden "Alert" flag
};

// The skeleton of a check form: the request group (run reference,
// submission ID, check button) with the testing group beside it, the
// result pages with the "Re-submit" group under the last, and what a
// chosen run reference and a pressed check button do.
class CheckForm : public QDialog {
public:
    ~CheckForm() override;

    // A run reference chosen: its submissions to choose from.
    void runRefChosen(const QString& runRef);

    QComboBox* runRefBox() const { return request_.runRef; }
    QComboBox* subIdBox() const { return request_.subId; }
    CaptionTabWidget* tabs() const { return tabs_; }
    ClientDataSet& list(int page) const;
    QTableView* grid(int page) const;

protected:
    CheckForm(ExchangeCheck& check, QWidget* parent);

    void addRequest(QBoxLayout* header, const std::filesystem::path& companyFolder,
                    const QString& caption, const QString& runRefLabel,
                    const QString& buttonCaption, const char* buttonName,
                    std::function<void()> openStatusPage);
    void addPages(const CheckPageSet& set, CheckPages::ModelMaker makeModel,
                  const CheckTabTexts& texts, ResubmitActions actions);
    // The check button: false when a box was blank.
    bool pressCheck();

    CheckRequestGroup request_;
    CaptionTabWidget* tabs_ = nullptr;
    QLineEdit* numResubmit_ = nullptr;

private:
    ExchangeCheck& exchange_;
    std::unique_ptr<CheckPages> pages_;
};

// Ends `layout` with a row holding "Close" ("btnClose") at the right,
// which accepts `dialog`.  A form puts a button of its own at the row's
// left with insertWidget(0, ...).
QHBoxLayout* AddCloseRow(QDialog* dialog, QBoxLayout* layout);

}  // namespace tv
