#pragma once
// The shared modeless status window: long operations show their current
// step in it while they keep the GUI thread busy.  One instance lives for
// the whole process; StatusForm() creates it when it does not exist yet.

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
};

// The process's status window, created on first use.
TStatusForm& StatusForm();
// True when the status window exists.
bool StatusFormExists();
// Frees the status window (at program end).
void DestroyStatusForm();

// The status display on screen: the status window and the hourglass
// cursor (when the application has widgets).
class ScreenStatusDisplay final : public StatusDisplay {
public:
    void showMessage(std::string_view text) override;
    void beginBusy() override;
    void endBusy() override;
};

}  // namespace tv
