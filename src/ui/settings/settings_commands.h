#pragma once
// The Settings command (tool-bar button and Utilities > Settings...): the
// settings form on the open company; after a save the main window re-reads
// the company record for its caption and menus.

namespace tv {

class TMainForm25;

void RegisterSettingsCommands(TMainForm25& form);

}  // namespace tv
