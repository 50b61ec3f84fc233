#pragma once
// The program block: one running copy per user, then the windows that live
// for the whole process, in their order.

#include <QObject>
#include <QStringList>
#include <memory>

#include "platform/single_instance.h"
#include "ui/shell/main_form.h"

namespace tv {

// The services of the later layers that the main window calls, wired to
// their implementations.
MainFormServices ProgramServices();

class ProgramBlock {
public:
    explicit ProgramBlock(const QString& instanceName = SingleInstance::DefaultName());
    ~ProgramBlock();
    ProgramBlock(const ProgramBlock&) = delete;
    ProgramBlock& operator=(const ProgramBlock&) = delete;

    // When no other copy runs: creates the main window and the status
    // window, shows the main window and returns true; the caller then runs
    // the event loop.  When another copy runs it is asked to show its
    // window, nothing is created and the result is false.
    // `arguments` excludes the program's own name.
    bool Start(const QStringList& arguments, MainFormServices services = ProgramServices());

    TMainForm25* mainForm() const { return mainForm_.get(); }
    SingleInstance& instance() { return instance_; }

private:
    SingleInstance instance_;
    std::unique_ptr<TMainForm25> mainForm_;
};

}  // namespace tv
