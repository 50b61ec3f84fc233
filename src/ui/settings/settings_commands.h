#pragma once
// The Settings command (tool-bar button and Utilities > Settings...): the
// settings form on the open company; after a save the main window re-reads
// the company record for its caption and menus.

#include "settings/settings_controller.h"

namespace tv {

class CompanySession;
class TMainForm25;

// `connectivityCheck` is the settings' "Check Connectivity".
void RegisterSettingsCommands(TMainForm25& form, CompanySession& session,
                              ConnectivityCheck connectivityCheck);

}  // namespace tv
