#include "app/program.h"

#include <exception>
#include <string>
#include <vector>

#include "core/status_form.h"
#include "platform/prompts.h"
#include "ros/ros_utils.h"

namespace tv {

MainFormServices ProgramServices() {
    MainFormServices s;
    s.readRosOption = [](std::string_view key) { return ReadRosOption(key); };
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
    if (!instance_.isFirstInstance()) return false;

    std::vector<std::string> args;
    args.reserve(static_cast<std::size_t>(arguments.size()));
    for (const QString& a : arguments) args.push_back(a.toStdString());

    mainForm_ = std::make_unique<TMainForm25>(args, std::move(services));
    QObject::connect(&instance_, &SingleInstance::raiseRequested, mainForm_.get(),
                     &TMainForm25::RaiseFromOtherInstance);
    StatusForm();
    mainForm_->show();
    mainForm_->activateWindow();
    return true;
}

}  // namespace tv
