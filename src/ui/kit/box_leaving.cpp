#include "ui/kit/box_leaving.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

#include "ui/kit/guarded_connect.h"

namespace tv {

namespace {

// Remembers whether the box last lost its focus to another window.  As an
// event filter it sees the focus leaving before the box itself does, and
// so before the box says its editing is finished.
//
// It also remembers a check run by Return: the form may take Return on to
// the next control, and the box, left so while that Return is handled,
// says its editing is finished once more.  The text was checked a moment
// ago; a second run would show a refusal twice.
class FocusAway : public QObject {
public:
    explicit FocusAway(QLineEdit* box) : QObject(box) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this] { checkedOnReturn = false; });
    }
    bool toAnotherWindow = false;
    bool checkedOnReturn = false;

    // The check just ran with the box still focused, as on Return: until
    // the events of that key are handled, leaving the box is not another
    // leaving.
    void checkedWhileFocused() {
        checkedOnReturn = true;
        QTimer::singleShot(0, this, [this] { checkedOnReturn = false; });
    }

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
                       if (away->checkedOnReturn && !box->hasFocus()) return;
                       const bool focused = box->hasFocus();
                       onLeft();
                       if (focused) away->checkedWhileFocused();
                   });
}

}  // namespace tv
