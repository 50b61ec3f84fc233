#include "ui/employees/cessation_tab.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "data/table_names.h"
#include "platform/prompts.h"
#include "ui/employees/dialog_buttons.h"
#include "ui/employees/record_binding.h"
#include "ui/kit/client_dataset_model.h"
#include "ui/kit/qt_bridge.h"

namespace tv {

namespace {

QLineEdit* ReadOnly(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

// The columns of "Cease Notifications to ROS".
void DefineLineColumns(ClientDataSet& lines) {
    lines.clearFields();
    lines.addField({std::string(fld::FINISHDATE), ClientFieldType::Date, 0, 0, "Cease Date"});
    lines.addField({std::string(fld::LineItemID), ClientFieldType::String, 20, 0, "Line Item ID"});
    lines.addField({std::string(fld::SubmitCfm), ClientFieldType::String, 1, 0, "Status"});
    lines.addField({std::string(fld::WEEKNO), ClientFieldType::Integer, 0, 0, "Week"});
    lines.addField({std::string(fld::ROSAction), ClientFieldType::String, 1, 0, "Action"});
    lines.addField({std::string(fld::ROSDone), ClientFieldType::Boolean, 0, 0, "Complete"});
    lines.addField({std::string(fld::ROSNote), ClientFieldType::String, 50, 0, "Note"});
    lines.addField({std::string(fld::ROSStatus), ClientFieldType::String, 50, 0, "ROS Status"});
    lines.addField(
        {std::string(fld::PrevItemID), ClientFieldType::String, 20, 0, "Replaced Line Item"});
    lines.createDataSet();
}

}  // namespace

CessationTab::CessationTab(EmployeeCessation& cessation, RecordBinding& employee, QWidget* parent)
    : QWidget(parent), cessation_(cessation) {
    setObjectName("tabCessation");
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;

    auto* status = new QGroupBox("Employment Status");
    status->setObjectName("grpEmploymentStatus");
    auto* statusLayout = new QVBoxLayout(status);
    auto* statusForm = new QFormLayout;
    statusForm->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    edtCurrentStatus = ReadOnly("edtCurrentStatus");
    statusForm->addRow("Current Status", edtCurrentStatus);
    edtFinishDate = employee.date(fld::FINISHDATE);
    // The "Main" page shows the same field under its own name.
    edtFinishDate->setObjectName("edtCessFinishDate");
    edtFinishDate->setToolTip("Last day employee worked.\r\nMust be in Tax Year.");
    statusForm->addRow("Finish Date", edtFinishDate);
    statusLayout->addLayout(statusForm);
    auto* buttons = new QHBoxLayout;
    btnCease =
        AddButton(buttons, "Cease Employment", "btnCease", this, [this] { btnCeaseClick(); });
    btnNotifyCessation = AddButton(buttons, "Notify Cessation to ROS", "btnNotifyCessation", this,
                                   [this] { btnNotifyCessationClick(); });
    buttons->addStretch();
    statusLayout->addLayout(buttons);
    lblFinishNotice = new QLabel(
        "Finish Date will be submitted with the next Payroll Submission.\n\nIf there are no "
        "further payments for this employment use\nNotify Cessation to ROS to create a "
        "Cessation Submission.");
    lblFinishNotice->setObjectName("lblFinishNotice");
    statusLayout->addWidget(lblFinishNotice);
    statusLayout->addStretch();
    top->addWidget(status, 1);

    auto* ros = new QGroupBox(" ROS Status from RPN ");
    ros->setObjectName("grpRosStatus");
    auto* rosForm = new QFormLayout(ros);
    rosForm->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    edtRosStatus = ReadOnly("edtRosStatus");
    rosForm->addRow("ROS Status", edtRosStatus);
    edtRosCessDate = ReadOnly("edtRosCessDate");
    rosForm->addRow("Cessation Date", edtRosCessDate);
    edtRpnNum = employee.shown(fld::RPNNum);
    edtRpnNum->setObjectName("edtCessRpnNum");
    rosForm->addRow("Number", edtRpnNum);
    edtRpnIssued = employee.shownDate(fld::RPN_ISSUE);
    edtRpnIssued->setObjectName("edtCessRpnIssued");
    rosForm->addRow("Issued", edtRpnIssued);
    auto* check = new QHBoxLayout;
    btnCheckRosStatus = AddButton(check, "Check ROS Status", "btnCheckRosStatus", this,
                                  [this] { btnCheckRosStatusClick(); });
    check->addStretch();
    rosForm->addRow(check);
    top->addWidget(ros, 1);
    root->addLayout(top);

    auto* linesBox = new QGroupBox("Cease Notifications to ROS");
    auto* linesLayout = new QVBoxLayout(linesBox);
    DefineLineColumns(lines_);
    model_ = std::make_unique<ClientDataSetModel>(lines_);
    grdCeaseLines = new QTableView;
    ShowClientDataSet(*grdCeaseLines, *model_);
    SetUpGrid(*grdCeaseLines, "grdCeaseLines",
              {.readOnly = true, .wholeRows = true, .stretchLast = true});
    linesLayout->addWidget(grdCeaseLines);
    root->addWidget(linesBox, 1);

    mainNotice_ = new QWidget;
    mainNotice_->setObjectName("pnlCeasedNotice");
    auto* notice = new QHBoxLayout(mainNotice_);
    notice->setContentsMargins(0, 0, 0, 0);
    lblCeasedNotice = new QLabel;
    lblCeasedNotice->setObjectName("lblCeasedNotice");
    QFont bold = lblCeasedNotice->font();
    bold.setBold(true);
    lblCeasedNotice->setFont(bold);
    notice->addWidget(lblCeasedNotice);
    btnRestart =
        AddButton(notice, "Restart", "btnRestart", mainNotice_, [this] { btnRestartClick(); });
    notice->addStretch();
}

CessationTab::~CessationTab() {
    // The view lets go of the model before the model goes.
    grdCeaseLines->setModel(nullptr);
}

void CessationTab::refresh() {
    cessation_.refresh();
    showState();
}

void CessationTab::fillLines() {
    lines_.emptyDataSet();
    for (const CessationLine& l : cessation_.lines())
        lines_.appendRow({l.finishDate, l.lineItemId, l.submitCfm,
                          static_cast<std::int64_t>(l.weekNo), l.rosAction, l.rosDone, l.rosNote,
                          l.rosStatus, l.prevItemId});
    grdCeaseLines->resizeColumnsToContents();
}

void CessationTab::showState() {
    const bool has = cessation_.hasEmployee();
    edtCurrentStatus->setText(has ? Q(cessation_.currentStatusText()) : QString());
    btnCease->setText(Q(cessation_.ceaseCaption()));
    btnCease->setVisible(cessation_.ceaseVisible());
    btnCease->setEnabled(has);
    btnNotifyCessation->setEnabled(cessation_.notifyEnabled());
    lblFinishNotice->setVisible(cessation_.finishNoticeVisible());
    edtRosStatus->setText(has ? Q(cessation_.rosStatus()) : QString());
    edtRosCessDate->setText(Q(cessation_.rosCessationDate()));
    // Without a lookup the revenue service cannot be asked.
    btnCheckRosStatus->setEnabled(has && cessation_.hasLookup());
    lblCeasedNotice->setText(has ? Q(cessation_.ceasedNoticeText()) : QString());
    lblCeasedNotice->setVisible(cessation_.ceasedNoticeVisible());
    btnRestart->setVisible(cessation_.ceasedNoticeVisible());
    fillLines();
}

void CessationTab::changed(bool moved) {
    if (recordChanged_) recordChanged_(moved);
    showState();
}

// A table that could not be written (in use, the disk full) stops the
// action with nothing stored; the user is told why.
bool CessationTab::guarded(std::string_view action, const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        CurrentPrompter().error(std::string(action) + " could not be completed.\r\n\r\n" + e.what(),
                                action);
        return false;
    }
}

void CessationTab::btnCeaseClick() {
    const std::string action = cessation_.ceaseCaption();
    bool done = false;
    guarded(action, [&] { done = cessation_.toggleCease(); });
    if (done) changed(false);
}

void CessationTab::btnNotifyCessationClick() {
    bool focusFinishDate = false;
    guarded("Notify Cessation to ROS", [&] { cessation_.notifyCessation(&focusFinishDate); });
    changed(false);
    if (focusFinishDate) edtFinishDate->setFocus();
}

void CessationTab::btnCheckRosStatusClick() {
    guarded("Check ROS Status", [&] { cessation_.checkRosStatus(); });
    changed(false);
}

void CessationTab::btnRestartClick() {
    std::optional<int> created;
    guarded("Restart", [&] { created = cessation_.restart(); });
    if (created) changed(true);
}

}  // namespace tv
