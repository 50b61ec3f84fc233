/*
 * Implements the main window's program services by forwarding each request to a company, support
 * or update function, with the session and the window set through setParentWindow as parent. The
 * update check and the next-year offer both go through the one background checker member. Its
 * completion callbacks capture this and show their result over the parent window. Each of the two
 * returns early without starting a check: the update check when the stored automatic-check setting
 * says so, the offer when the next year's program is already under the data root.
 */
#include "app/desktop_program_services.h"

#include "data/company_lock.h"
#include "data/data_root.h"
#include "platform/app_settings.h"
#include "ui/company/company_select.h"
#include "ui/company/last_year_import_form.h"
#include "ui/company/support_forms.h"
#include "ui/company/update_check_form.h"
#include "ui/kit/link_opener.h"

namespace tv {

bool DesktopProgramServices::selectCompany() {
    // parent_ is a QPointer, so data() gives null rather than a dangling pointer once the window
    // is gone, and also before setParentWindow is called.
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
    // A fresh settings store on each call, so the value reflects what is stored now.
    AppSettings store;
    return AutoCheckSetting(store, "G");
}

void DesktopProgramServices::autoCheckForUpdate() {
    AppSettings store;
    if (!AutoCheckSetting(store, "G")) return;
    // The callback runs later, so it reaches updates_ and parent_ through this rather than copies
    // made at the start.
    background_.start(updates_, UpdateChannel::Regular, parent_.data(),
                      [this](const UpdateCheckResult& found) {
                          ShowAutomaticCheckResult(updates_, found, parent_.data());
                      });
}

void DesktopProgramServices::offerNextYearProgram() {
    if (NextYearProgramPresent(DataRoot())) return;
    background_.start(updates_, UpdateChannel::NextYear, parent_.data(),
                      [this](const UpdateCheckResult& found) {
                          ShowNextYearOffer(updates_, found, parent_.data());
                      });
}

void DesktopProgramServices::checkForLastYear() {
    CheckForLastYear(session_, parent_.data());
}

void DesktopProgramServices::showContactSupport(std::string_view issue, std::string_view text) {
    ShowContactSupport(session_, issue, text, parent_.data());
}

}  // namespace tv
