#pragma once
// The program's own services for the main window: the company chooser and
// the support password dialog over the session, links opened by the
// desktop's programs, the contact-support form, the offer of last year's
// companies at start-up, and the update check and the offer of next
// year's program against the maker's server.  Both of these read their
// control file in the background: the window answers while they wait.

#include <QPointer>
#include <QWidget>

#include "data/company_session.h"
#include "platform/update_background_check.h"
#include "platform/update_check.h"
#include "ui/shell/program_services.h"

namespace tv {

class DesktopProgramServices : public ProgramServices {
public:
    // `session` outlives this object.
    // `updates`: where the update checks go (the maker's server unless a
    // test points them elsewhere).
    explicit DesktopProgramServices(CompanySession& session, UpdateCheckSettings updates = {})
        : session_(session), updates_(std::move(updates)) {}

    // The window the chooser and the password dialog belong to.
    void setParentWindow(QWidget* window) { parent_ = window; }

    bool selectCompany() override;
    // The support password of the day for the open company.
    bool askSupportPassword() override;
    std::string openUrl(const std::string& url) override;
    std::optional<bool> autoCheckEnabled() override;
    void autoCheckForUpdate() override;
    void offerNextYearProgram() override;
    void checkForLastYear() override;
    // The contact form; the orphan check stays armed, so the records are
    // reported again at the next opening.
    void showContactSupport(std::string_view issue, std::string_view text) override;

private:
    CompanySession& session_;
    QPointer<QWidget> parent_;
    UpdateCheckSettings updates_;
    // Declared last: destroyed first, so no result outlives what it needs.
    BackgroundUpdateCheck background_;
};

}  // namespace tv
