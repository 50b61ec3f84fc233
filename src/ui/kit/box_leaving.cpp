#include "ui/kit/box_leaving.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

#include "ui/kit/guarded_connect.h"

namespace tv {

namespace {

// Remembers whether the box last lost its focus to another window.  As an
// event filter it sees the focus leaving before the box itself does, and
// so before the box says its editing is finished.
class FocusAway : public QObject {
public:
    explicit FocusAway(QLineEdit* box) : QObject(box) { box->installEventFilter(this); }
    bool toAnotherWindow = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut)
            toAnotherWindow =
                static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason;
        else if (event->type() == QEvent::FocusIn)
            toAnotherWindow = false;
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void ConnectBoxLeft(QLineEdit* box, QObject* receiver, std::function<void()> onLeft) {
    auto* away = new FocusAway(box);
    GuardedConnect(box, &QLineEdit::editingFinished, receiver,
                   [box, away, onLeft = std::move(onLeft)] {
                       if (away->toAnotherWindow && !box->hasFocus()) return;
                       onLeft();
                   });
}

}  // namespace tv
