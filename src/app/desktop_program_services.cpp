#include "app/desktop_program_services.h"

#include "data/company_lock.h"
#include "ui/company/company_select.h"
#include "ui/company/last_year_import_form.h"

namespace tv {

bool DesktopProgramServices::selectCompany() {
    return SelectCompany(session_, parent_.data());
}

bool DesktopProgramServices::askSupportPassword() {
    // The stored text only makes the dialog appear; the support password
    // of the day is what it checks.
    return GetCompanyPassword(7, CompanyNumberOfPath(session_.DataPath().string()), "xxx");
}

std::string DesktopProgramServices::openUrl(const std::string& url) {
    return OpenWithDesktop(url);
}

std::optional<bool> DesktopProgramServices::autoCheckEnabled() {
    return std::nullopt;  // no automatic check: the menu keeps its caption
}

void DesktopProgramServices::autoCheckForUpdate() {}

void DesktopProgramServices::offerNextYearProgram() {}

void DesktopProgramServices::checkForLastYear() {
    CheckForLastYear(session_, parent_.data());
}

void DesktopProgramServices::showContactSupport(std::string_view, std::string_view) {}

}  // namespace tv
