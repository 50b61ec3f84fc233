#include "app/program.h"

#include <exception>
#include <string>
#include <vector>

#include "app/connectivity_check.h"
#include "company/company_open.h"
#include "company/first_start.h"
#include "data/data_root.h"
#include "platform/prompts.h"
#include "revenue/ros_utils.h"
#include "rules/edition.h"
#include "ui/company/company_commands.h"
#include "ui/company/company_services.h"
#include "ui/employees/employee_commands.h"
#include "ui/kit/status_form.h"
#include "ui/revenue/rpn_commands.h"
#include "ui/settings/settings_commands.h"

namespace tv {

MainFormServices ProgramServices() {
    MainFormServices s = CoreCompanyServices();
    s.readRosOption = [](std::string_view key) {
        try {
            return ReadRosOption(key);
        } catch (const std::exception&) {
            return 0;  // an unreadable options file counts as no options
        }
    };
    s.writeRosOption = [](std::string_view key, int value) {
        try {
            WriteRosOption(key, value);
        } catch (const std::exception& e) {
            CurrentPrompter().warning("The company option " + std::string(key) +
                                      " could not be saved.\r\n" + e.what());
        }
    };
    s.isTestRegNo = [](std::string_view regNo) { return IsHRegNo(regNo); };
    return s;
}

ProgramBlock::ProgramBlock(const QString& instanceName) : instance_(instanceName) {}

ProgramBlock::~ProgramBlock() {
    DestroyStatusForm();
    mainForm_.reset();
}

bool ProgramBlock::Start(const QStringList& arguments, MainFormServices services) {
    const QString root = QString::fromStdString(DataRoot().string());
    instance_.setIdentity(root);
    if (!instance_.isFirstInstance()) {
        // The running copy shows itself; when it works on another data
        // folder the user is told, rather than left wondering where the
        // companies went.
        const QString other = instance_.runningIdentity();
        if (!other.isEmpty() && other != root)
            CurrentPrompter().warning(
                "Tallyvane Payroll is already running with the data folder " + other.toStdString() +
                    ".\r\n\r\nThis start asked for the data folder " + root.toStdString() +
                    ", but only one copy of the program runs at a time: the running one has been "
                    "brought to the front.  Close it first to work with " +
                    root.toStdString() + ".",
                kProgramTitle);
        return false;
    }

    std::vector<std::string> args;
    args.reserve(static_cast<std::size_t>(arguments.size()));
    for (const QString& a : arguments) args.push_back(a.toStdString());

    // The year folder, the template company and the demonstration company
    // must be in place before the first activation opens the chooser.
    EnsureDataRoot();
    // A restore killed half-way is finished or undone before anything can
    // read the company.
    RecoverInterruptedRestores();

    mainForm_ = std::make_unique<TMainForm25>(args, std::move(services));
    RegisterCompanyCommands(*mainForm_);
    RegisterSettingsCommands(*mainForm_, CompanyConnectivityCheck(RosService{}));
    RegisterEmployeeCommands(*mainForm_);
    RegisterRpnCommands(*mainForm_, CurrentSession(), RosService{});
    QObject::connect(&instance_, &SingleInstance::raiseRequested, mainForm_.get(),
                     &TMainForm25::RaiseFromOtherInstance);
    StatusForm();
    mainForm_->show();
    mainForm_->activateWindow();
    return true;
}

}  // namespace tv
