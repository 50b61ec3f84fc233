#pragma once
// The screen's status display while a test clicks a button whose work
// waits aside (for a mail server, another program), and what a 20 ms
// timer of the window's thread saw meanwhile: the longest time the window
// went without a tick, and each text the status window showed while it
// held the input (in order, a text again only when it changed).  A wait
// that holds the window's thread shows as one long gap and no text at
// all.  For UI tests only.
//
//   tvtest::StatusWaitWatch watch("Attempt 1", [&] { /* once, while it shows */ });
//   QTest::mouseClick(form.btnSend, Qt::LeftButton);
//   const tvtest::StatusWait seen = watch.stop();

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "platform/status_display.h"
#include "ui/kit/status_form.h"

namespace tvtest {

struct StatusWait {
    TimerTicks ticks;
    std::vector<std::string> shown;
    bool whileUpRan = false;
};

class StatusWaitWatch {
public:
    // `whileUp` runs once, at the first tick that finds the status window
    // up, holding the input and showing a text that holds `whenShowing`.
    StatusWaitWatch() : StatusWaitWatch({}, {}) {}
    StatusWaitWatch(std::string whenShowing, std::function<void()> whileUp)
        : previous_(tv::SetCurrentStatusDisplay(&screen_)),
          whenShowing_(std::move(whenShowing)),
          whileUp_(std::move(whileUp)),
          ticks_([this] { look(); }) {}
    ~StatusWaitWatch() { tv::SetCurrentStatusDisplay(previous_); }
    StatusWaitWatch(const StatusWaitWatch&) = delete;
    StatusWaitWatch& operator=(const StatusWaitWatch&) = delete;

    StatusWait stop() {
        seen_.ticks = ticks_.stop();
        return seen_;
    }

private:
    void look() {
        // Between two waits the status line may be up without holding the
        // input for a moment, while the window takes no input anyway.
        if (!tv::StatusFormExists() || !tv::StatusForm().isVisible() ||
            QApplication::activeModalWidget() != &tv::StatusForm())
            return;
        const std::string text = tv::StatusForm().StatusPanel->text().toStdString();
        if (seen_.shown.empty() || seen_.shown.back() != text) seen_.shown.push_back(text);
        if (seen_.whileUpRan || !whileUp_ || text.find(whenShowing_) == std::string::npos) return;
        seen_.whileUpRan = true;
        whileUp_();
    }

    tv::ScreenStatusDisplay screen_;
    tv::StatusDisplay* previous_;
    std::string whenShowing_;
    std::function<void()> whileUp_;
    StatusWait seen_;
    TimerTickWatch ticks_;
};

// The form as the clerk sees it while it waits, with the status window
// drawn over its middle, saved as a PNG to be looked at.
inline bool SaveWaitingPng(QWidget& form, const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    QPixmap shot = form.grab();
    if (tv::StatusFormExists() && tv::StatusForm().isVisible()) {
        const QPixmap status = tv::StatusForm().grab();
        QPainter painter(&shot);
        painter.drawPixmap((shot.width() - status.width()) / 2,
                           (shot.height() - status.height()) / 2, status);
    }
    return shot.save(QString::fromStdString(file.string()));
}

}  // namespace tvtest
