#include "ui/settings/settings_commands.h"

#include "ui/settings/settings_form.h"
#include "ui/shell/main_form.h"

namespace tv {

void RegisterSettingsCommands(TMainForm25& form, ConnectivityCheck connectivityCheck) {
    TMainForm25* window = &form;
    window->setCommandHandler("cmdSettingsClick", [window, connectivityCheck] {
        if (ShowSettings(window, connectivityCheck) == 1) window->RefreshCompanyDisplay();
    });
}

}  // namespace tv
