#pragma once
// The shared status window: long operations show their current step in
// it.  One instance lives for the whole process; StatusForm() creates it
// when it does not exist yet.  It is modeless, except while the screen's
// status display runs a piece of work aside: then it is the one window
// that takes input, so the windows behind it stay drawn but cannot start
// anything.  The clerk cannot close it; it goes when its text is blanked.

#include <QWidget>
#include <string_view>

#include "platform/status_display.h"

class QLabel;

namespace tv {

class TStatusForm : public QWidget {
    Q_OBJECT
public:
    explicit TStatusForm(QWidget* parent = nullptr);

    // A blank (empty or all-blank) text hides the window; any other text is
    // shown in the panel, the window shown, raised and painted at once.
    void ShowMessage(std::string_view text);

    QLabel* StatusPanel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

// The process's status window, created on first use.
TStatusForm& StatusForm();
// True when the status window exists.
bool StatusFormExists();
// Frees the status window (at program end).
void DestroyStatusForm();

// The status display on screen: the status window and the hourglass
// cursor (when the application has widgets).  runAside runs the work on a
// thread of its own and the window's event loop until it ends, with the
// status window shown as the one window taking input (a status line shown
// already stays, else `waiting` is shown); called off the window's thread
// or without widgets, it runs the work where it is called.  Should the
// program be told to end meanwhile, the work is still waited for.
class ScreenStatusDisplay final : public StatusDisplay {
public:
    void showMessage(std::string_view text) override;
    void beginBusy() override;
    void endBusy() override;
    void runAside(const std::function<void()>& work, std::string_view waiting) override;
};

}  // namespace tv
