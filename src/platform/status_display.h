#pragma once
// What a long operation shows while it keeps the program busy: one line in
// the shared status window and the hourglass cursor.  Feature code talks
// to this service, never to a window; the program installs the one on
// screen at start.  Until then (and in tests) a silent display is in place.
//
// A wait that would hold the window still (another program, a long piece
// of pure work) goes through runAside: on screen the work runs on a thread
// of its own while the window stays drawn and answering.

#include <functional>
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
    // Runs `work` to its end and returns; what it throws is thrown here.
    // `work` must neither touch the company's tables nor ask the user: the
    // screen's display runs it on a thread of its own, and meanwhile keeps
    // the window drawn, the hourglass on and the status line shown (or
    // `waiting` when none is), and lets no input reach the windows behind
    // it, so nothing can start another action before this one ends.  Here
    // the work simply runs on the calling thread.
    virtual void runAside(const std::function<void()>& work, std::string_view waiting);
};

// The installed display, or the silent one.
StatusDisplay& CurrentStatusDisplay();
// Installs a display (nullptr puts back the silent one) and returns the
// previous one.  The caller keeps ownership.
StatusDisplay* SetCurrentStatusDisplay(StatusDisplay* display);

// Blanks the status line as the scope ends, however it ends.
class StatusLineScope {
public:
    StatusLineScope() = default;
    ~StatusLineScope() { CurrentStatusDisplay().showMessage(""); }
    StatusLineScope(const StatusLineScope&) = delete;
    StatusLineScope& operator=(const StatusLineScope&) = delete;
};

// The hourglass for the life of the scope.
class BusyScope {
public:
    BusyScope() { CurrentStatusDisplay().beginBusy(); }
    ~BusyScope() { CurrentStatusDisplay().endBusy(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

}  // namespace tv
