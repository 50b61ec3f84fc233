#include "ui/settings/settings_commands.h"

#include "ui/settings/settings_form.h"
#include "ui/shell/main_form.h"

namespace tv {

void RegisterSettingsCommands(TMainForm25& form, CompanySession& session,
                              ConnectivityCheck connectivityCheck) {
    TMainForm25* window = &form;
    CompanySession* company = &session;
    window->setCommandHandler("cmdSettingsClick", [window, company, connectivityCheck] {
        if (ShowSettings(*company, window, connectivityCheck) == 1) window->RefreshCompanyDisplay();
    });
}

}  // namespace tv
