#pragma once
// The Settings command (tool-bar button and Utilities > Settings...): the
// settings form on the open company; after a save the main window re-reads
// the company record for its caption and menus.

#include "ui/settings/settings_services.h"

namespace tv {

class CompanySession;
class TMainForm25;

// `services` are what the settings form borrows from the rest of the
// program (see settings_services.h).
void RegisterSettingsCommands(TMainForm25& form, CompanySession& session,
                              SettingsFormServices services);

}  // namespace tv
