#pragma once
// The program block: one running copy per user, then the windows that live
// for the whole process, in their order.

#include <QObject>
#include <QStringList>
#include <memory>

#include "app/desktop_program_services.h"
#include "company/session_company_services.h"
#include "data/company_session.h"
#include "platform/prompts.h"
#include "platform/single_instance.h"
#include "revenue/company_revenue_services.h"
#include "ui/kit/grid_keys.h"
#include "ui/kit/wheel_guard.h"
#include "ui/shell/main_form.h"

namespace tv {

class ProgramBlock {
public:
    // `updates`: where the update checks go (the maker's server unless a
    // test points them at its own).
    explicit ProgramBlock(const QString& instanceName = SingleInstance::DefaultName(),
                          UpdateCheckSettings updates = {});
    ~ProgramBlock();
    ProgramBlock(const ProgramBlock&) = delete;
    ProgramBlock& operator=(const ProgramBlock&) = delete;

    // When no other copy runs: creates the main window on the program's
    // company session, lets every feature register its commands and steps,
    // creates the status window, shows the main window and returns true;
    // the caller then runs the event loop.  When another copy runs it is
    // asked to show its window, nothing is created and the result is false.
    // `arguments` excludes the program's own name.
    bool Start(const QStringList& arguments);

    CompanySession& session() { return session_; }

    TMainForm25* mainForm() const { return mainForm_.get(); }
    SingleInstance& instance() { return instance_; }

private:
    // Tab and Ctrl+Tab leave the grids of every window.
    GridKeys gridKeys_;
    // A wheel turn scrolls the page; it changes no value it passes over.
    WheelGuard wheelGuard_;
    SingleInstance instance_;
    // The open company lives as long as the program; the window and every
    // command reach it through this one object.
    CompanySession session_;
    // What the main window asks of the company, the revenue exchange and
    // the program; they outlive the window.
    SessionCompanyServices companyServices_{session_, CurrentPrompter()};
    CompanyRevenueServices revenueServices_{session_, CurrentPrompter()};
    UpdateCheckSettings updates_;
    DesktopProgramServices programServices_;
    std::unique_ptr<TMainForm25> mainForm_;
};

}  // namespace tv
