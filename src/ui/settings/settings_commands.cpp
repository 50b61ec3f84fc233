/*
 * Registers "cmdSettingsClick" on the main window, which runs the settings form on the session's
 * company and refreshes the company display only when ShowSettings returns 1.
 */
#include "ui/settings/settings_commands.h"

#include "ui/settings/settings_form.h"
#include "ui/shell/main_form.h"

namespace tv {

void RegisterSettingsCommands(TMainForm25& form, CompanySession& session,
                              SettingsFormServices services) {
    TMainForm25* window = &form;
    CompanySession* company = &session;
    window->setCommandHandler("cmdSettingsClick", [window, company, services] {
        if (ShowSettings(*company, window, services) == 1) window->RefreshCompanyDisplay();
    });
}

}  // namespace tv
