#pragma once
// The update checks the main window starts by itself (the automatic check
// and the offer of next year's program), read on a thread of their own.
//
// A server that accepts the connection and never answers would otherwise
// hold the window's thread, black and dead, for the whole time the read
// is allowed.  Here the window paints and answers at once; the result is
// handed back on the thread of the object given (its event loop) when it
// comes within the time limit, and dropped when it comes later, when that
// object is gone, or when the check itself is destroyed first.  The
// object's thread looks for the result a few times a second; the reading
// thread touches no Qt object.
//
// The time limit is the fetch's own (UpdateFetchOptions::timeoutSeconds),
// so the thread ends by itself; destroying the check makes a read still
// under way give up within about a second and waits for its thread.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/update_check.h"

class QObject;

namespace tv {

class BackgroundUpdateCheck {
public:
    using Deliver = std::function<void(const UpdateCheckResult&)>;

    BackgroundUpdateCheck() = default;
    ~BackgroundUpdateCheck();
    BackgroundUpdateCheck(const BackgroundUpdateCheck&) = delete;
    BackgroundUpdateCheck& operator=(const BackgroundUpdateCheck&) = delete;

    // Reads and checks `channel`'s control file under `settings` in the
    // background; `deliver` runs on `context`'s thread with the result
    // when it comes in time.  Returns at once.
    void start(const UpdateCheckSettings& settings, UpdateChannel channel, QObject* context,
               Deliver deliver);

private:
    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
    std::vector<std::thread> threads_;
};

}  // namespace tv
