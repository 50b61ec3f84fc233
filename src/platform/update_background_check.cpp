#include "platform/update_background_check.h"

#include <QObject>
#include <QTimer>
#include <mutex>
#include <optional>

namespace tv {

namespace {

// What the reading thread hands over.  The window's thread looks for it
// with a timer of the context's, so no Qt object is touched from the
// reading thread.
struct Handover {
    std::mutex mutex;
    std::optional<UpdateCheckResult> result;
};

constexpr std::chrono::milliseconds kLookEvery{100};

}  // namespace

BackgroundUpdateCheck::~BackgroundUpdateCheck() {
    cancel_->store(true);
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
}

void BackgroundUpdateCheck::start(const UpdateCheckSettings& settings, UpdateChannel channel,
                                  QObject* context, Deliver deliver) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(settings.fetch.timeoutSeconds);
    auto handover = std::make_shared<Handover>();
    std::shared_ptr<std::atomic<bool>> cancel = cancel_;
    threads_.emplace_back([settings, channel, handover, cancel] {
        UpdateFetchOptions options = settings.fetch;
        options.cancel = cancel.get();
        HttpsUpdateSource source(settings.origin, options);
        UpdateCheckResult found = CheckForRelease(source, channel, settings.key);
        const std::lock_guard<std::mutex> lock(handover->mutex);
        handover->result = std::move(found);
    });
    // The timer belongs to the context: gone with it, and the result with
    // it.
    auto* look = new QTimer(context);
    look->setInterval(kLookEvery);
    QObject::connect(look, &QTimer::timeout, look,
                     [look, handover, cancel, deadline, deliver = std::move(deliver)] {
                         std::optional<UpdateCheckResult> found;
                         {
                             const std::lock_guard<std::mutex> lock(handover->mutex);
                             found = handover->result;
                         }
                         const bool late = std::chrono::steady_clock::now() > deadline;
                         if (!found && !late && !cancel->load()) return;
                         look->stop();
                         look->deleteLater();
                         if (found && !late && !cancel->load()) deliver(*found);
                     });
    look->start();
}

}  // namespace tv
