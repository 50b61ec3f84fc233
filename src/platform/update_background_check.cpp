/*
 * Runs an UpdateReader on a std::thread of its own. The result comes back through a QTimer owned
 * by the caller's context object, which polls every 100 ms on that object's thread. The thread
 * writes into a shared Handover under its mutex, and the timer copies the result out under the
 * same mutex. The timer then either keeps polling or stops, deletes itself and delivers. A shared
 * cancel flag, set by the destructor, tells the reader to give up and also blocks delivery.
 */
#include "platform/update_background_check.h"

#include <QObject>
#include <QTimer>
#include <mutex>

namespace tv {

namespace {

// What the reading thread hands over.  The window's thread looks for it
// with a timer of the context's, so no Qt object is touched from the
// reading thread.
struct Handover {
    // Guards result, which the reading thread writes once and the timer reads on every tick.
    std::mutex mutex;
    std::optional<UpdateCheckResult> result;
};

constexpr std::chrono::milliseconds kLookEvery{100};

}  // namespace

UpdateReader HttpsUpdateReader(const UpdateCheckSettings& settings) {
    UpdateReader reader;
    reader.limit = std::chrono::seconds(settings.fetch.timeoutSeconds);
    // settings is captured by value, so the reader outlives the caller's copy. Each call builds a
    // fresh source whose fetch watches the flag it is handed.
    reader.read = [settings](UpdateChannel channel, const std::atomic<bool>& cancel) {
        UpdateFetchOptions options = settings.fetch;
        options.cancel = &cancel;
        HttpsUpdateSource source(settings.origin, options);
        return CheckForRelease(source, channel, settings.key);
    };
    return reader;
}

BackgroundUpdateCheck::~BackgroundUpdateCheck() {
    // The flag is set before joining so that a running read can give up instead of making join
    // wait its full limit. Pending timers see the flag and deliver nothing.
    cancel_->store(true);
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
}

void BackgroundUpdateCheck::start(const UpdateCheckSettings& settings, UpdateChannel channel,
                                  QObject* context, Deliver deliver) {
    run(HttpsUpdateReader(settings), channel, context, std::move(deliver), std::nullopt);
}

void BackgroundUpdateCheck::await(const UpdateReader& reader, UpdateChannel channel,
                                  QObject* context, Deliver deliver) {
    UpdateCheckResult late;
    late.status = UpdateCheckStatus::TimedOut;
    run(reader, channel, context, std::move(deliver), late);
}

void BackgroundUpdateCheck::run(const UpdateReader& reader, UpdateChannel channel, QObject* context,
                                Deliver deliver, std::optional<UpdateCheckResult> whenLate) {
    // The deadline is taken before the thread starts, so the time the thread takes to start counts
    // against the limit.
    const auto deadline = std::chrono::steady_clock::now() + reader.limit;
    auto handover = std::make_shared<Handover>();
    // The thread and the timer each hold a copy of the pointer, so the flag stays alive even after
    // this object is gone.
    std::shared_ptr<std::atomic<bool>> cancel = cancel_;
    threads_.emplace_back([read = reader.read, channel, handover, cancel] {
        UpdateCheckResult found = read(channel, *cancel);
        const std::lock_guard<std::mutex> lock(handover->mutex);
        handover->result = std::move(found);
    });
    // The timer belongs to the context: gone with it, and the result with
    // it.
    auto* look = new QTimer(context);
    look->setInterval(kLookEvery);
    QObject::connect(look, &QTimer::timeout, look,
                     [look, handover, cancel, deadline, whenLate, deliver = std::move(deliver)] {
                         std::optional<UpdateCheckResult> found;
                         {
                             const std::lock_guard<std::mutex> lock(handover->mutex);
                             found = handover->result;
                         }
                         const bool late = std::chrono::steady_clock::now() > deadline;
                         // Polling continues while there is no result, the deadline has not passed
                         // and nothing is cancelled.
                         if (!found && !late && !cancel->load()) return;
                         look->stop();
                         look->deleteLater();
                         if (cancel->load()) return;
                         // Example with a 20 s limit: a result written at 19.95 s may first be
                         // seen on the 20.05 s tick, when it is already late. start then drops it,
                         // while await delivers the real result rather than TimedOut.
                         if (found && !late)
                             deliver(*found);
                         else if (whenLate)
                             deliver(found ? *found : *whenLate);
                     });
    look->start();
}

}  // namespace tv
