#pragma once
// The update checks read on a thread of their own: the ones the main
// window starts by itself (the automatic check and the offer of next
// year's program) and the Help menu's check form.
//
// A server that accepts the connection and never answers would otherwise
// hold the window's thread, black and dead, for the whole time the read
// is allowed.  Here the window paints and answers at once; the result is
// handed back on the thread of the object given (its event loop).  The
// object's thread looks for the result a few times a second; the reading
// thread touches no Qt object.  Nothing is handed back once that object is
// gone or the check itself is destroyed.
//
// The time limit is the reader's (for the maker's server the fetch's own,
// UpdateFetchOptions::timeoutSeconds), so the thread ends by itself;
// destroying the check makes a read still under way give up within about
// a second and waits for its thread.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/update_check.h"

class QObject;

namespace tv {

// How a channel's control file is read off the window's thread: `read` is
// handed the flag that turns true when the result is no longer wanted (a
// read under way should then give up), and may take up to `limit`.
struct UpdateReader {
    std::function<UpdateCheckResult(UpdateChannel, const std::atomic<bool>& cancel)> read;
    std::chrono::seconds limit{20};
};

// The server of `settings` over HTTPS, within its fetch's time limit.
UpdateReader HttpsUpdateReader(const UpdateCheckSettings& settings);

class BackgroundUpdateCheck {
public:
    using Deliver = std::function<void(const UpdateCheckResult&)>;

    BackgroundUpdateCheck() = default;
    ~BackgroundUpdateCheck();
    BackgroundUpdateCheck(const BackgroundUpdateCheck&) = delete;
    BackgroundUpdateCheck& operator=(const BackgroundUpdateCheck&) = delete;

    // A check nobody waits for (the window's own at start): reads and
    // checks `channel`'s control file under `settings`; `deliver` runs on
    // `context`'s thread with the result when it comes within the time
    // limit, and a later result is dropped.  Returns at once.
    void start(const UpdateCheckSettings& settings, UpdateChannel channel, QObject* context,
               Deliver deliver);
    // A check a window waits for (the check form): `deliver` runs once on
    // `context`'s thread, with the result when it comes within the
    // reader's limit, else with a TimedOut result at the limit.  Returns at
    // once.
    void await(const UpdateReader& reader, UpdateChannel channel, QObject* context,
               Deliver deliver);

private:
    void run(const UpdateReader& reader, UpdateChannel channel, QObject* context, Deliver deliver,
             std::optional<UpdateCheckResult> whenLate);

    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
    std::vector<std::thread> threads_;
};

}  // namespace tv
