/*
 * Makes a plain text box give up focus on Tab, and adds an event filter, parented to the box, that
 * turns Ctrl+Tab into Tab. The filter claims the shortcut override, then resends the key press
 * without Control, so the box's own Tab handling moves the focus.
 */
#include "ui/kit/plain_text_box.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace tv {

namespace {

// Ctrl+Tab and Ctrl+Shift+Tab handed on as Tab and Shift+Tab.
class CtrlTabAsTab : public QObject {
public:
    // As a child of the box, the filter is deleted along with it.
    explicit CtrlTabAsTab(QPlainTextEdit* box) : QObject(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) ||
            !(key->modifiers() & Qt::ControlModifier))
            return QObject::eventFilter(watched, event);
        // Claimed, so that no shortcut of the window takes it instead.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        QKeyEvent plain(QEvent::KeyPress, key->key(), key->modifiers() & ~Qt::ControlModifier);
        // The resent event passes through this filter again; without Control it goes straight
        // through, so it does not loop.
        QCoreApplication::sendEvent(watched, &plain);
        return true;
    }
};

}  // namespace

void LetTabLeave(QPlainTextEdit* box) {
    box->setTabChangesFocus(true);
    new CtrlTabAsTab(box);
}

}  // namespace tv
