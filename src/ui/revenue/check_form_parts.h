#pragma once
// The parts the check forms share (the payroll submission check and the
// expense and benefit check): the request group with its run reference
// and submission ID boxes, the check button and the "ROS Status" link;
// and the testing group with "PIT3", "Save json files" and "Debug Proxy",
// shown only when the company's ROS option "ShowOptions" is 1, whose
// first two ticks are kept in the company's ROS options.

#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace tv {

struct CheckRequestGroup {
    QGroupBox* group = nullptr;
    QComboBox* runRef = nullptr;  // "edtRunRef": typed (20 characters) or chosen
    QLabel* subIdLabel = nullptr;
    QComboBox* subId = nullptr;    // "edtSubID": shown for one submission only
    QPushButton* check = nullptr;  // the default button
};

// `runRefs` fill the run reference list, none chosen; the link is shown
// only when `openStatusPage` is given, and opens it.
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

}  // namespace tv
