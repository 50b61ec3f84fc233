#pragma once
// The parts the check forms share, with the Close row every revenue
// result form ends with (the payroll submission check and the
// expense and benefit check): the request group with its run reference
// and submission ID boxes, the check button and the "ROS Status" link;
// the testing group with "PIT3", "Save json files" and "Debug Proxy",
// shown only when the company's ROS option "ShowOptions" is 1, whose
// first two ticks are kept in the company's ROS options; and the
// "Re-submit" group of the lines the service lacks.

#include <QString>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

class ClientDataSet;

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

// Ends `layout` with a row holding "Close" ("btnClose") at the right,
// which accepts `dialog`.  A form puts a button of its own at the row's
// left with insertWidget(0, ...).
QHBoxLayout* AddCloseRow(QDialog* dialog, QBoxLayout* layout);

}  // namespace tv
