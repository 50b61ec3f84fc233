#pragma once
// What a long operation shows while it keeps the program busy: one line in
// the shared status window and the hourglass cursor.  Feature code talks
// to this service, never to a window; the program installs the one on
// screen at start.  Until then (and in tests) a silent display is in place.

#include <string_view>

namespace tv {

class StatusDisplay {
public:
    virtual ~StatusDisplay() = default;
    // A blank text hides the status line; any other text shows it at once.
    virtual void showMessage(std::string_view text) = 0;
    // Called in pairs by BusyScope; nested scopes nest.
    virtual void beginBusy() = 0;
    virtual void endBusy() = 0;
};

// The installed display, or the silent one.
StatusDisplay& CurrentStatusDisplay();
// Installs a display (nullptr puts back the silent one) and returns the
// previous one.  The caller keeps ownership.
StatusDisplay* SetCurrentStatusDisplay(StatusDisplay* display);

// The hourglass for the life of the scope.
class BusyScope {
public:
    BusyScope() { CurrentStatusDisplay().beginBusy(); }
    ~BusyScope() { CurrentStatusDisplay().endBusy(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

}  // namespace tv
