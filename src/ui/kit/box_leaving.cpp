#include "ui/kit/box_leaving.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <utility>

#include "ui/kit/amount_box.h"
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
        // Said just before the editing is said finished, by the same key.
        connect(box, &QLineEdit::returnPressed, this, [this] { onReturn = true; });
    }
    bool toAnotherWindow = false;
    bool checkedOnReturn = false;
    bool onReturn = false;
    Qt::FocusReason leftBy = Qt::OtherFocusReason;

    // The check just ran with the box still focused, as on Return: until
    // the events of that key are handled, leaving the box is not another
    // leaving.
    void checkedWhileFocused() {
        checkedOnReturn = true;
        QTimer::singleShot(0, this, [this] { checkedOnReturn = false; });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            leftBy = static_cast<QFocusEvent*>(event)->reason();
            toAnotherWindow = leftBy == Qt::ActiveWindowFocusReason;
        } else if (event->type() == QEvent::FocusIn) {
            toAnotherWindow = false;
            leftBy = Qt::OtherFocusReason;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Drops what is left of the input event that left a refused box: the
// first event of `type` (a key: Return or Enter only) that reaches a
// widget of the box's window before control is back in the event loop.
// The refusal has been told; the key or press goes nowhere else.
class RestOfEventDropped : public QObject {
public:
    RestOfEventDropped(QLineEdit* box, QEvent::Type type)
        : QObject(box), window_(box->window()), type_(type) {
        qApp->installEventFilter(this);
        QTimer::singleShot(0, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (dropped_ || event->type() != type_ || !watched->isWidgetType()) return false;
        if (static_cast<QWidget*>(watched)->window() != window_) return false;
        if (type_ == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        }
        dropped_ = true;
        event->accept();
        return true;
    }

private:
    QPointer<QWidget> window_;
    QEvent::Type type_;
    bool dropped_ = false;
};

QPointer<QLineEdit>& RefusedJustNow() {
    static QPointer<QLineEdit> box;
    return box;
}

// After `box` was refused as it was left: what is left of the key or click
// that left it is dropped, and the focus comes back to it once that key or
// click has been handled, unless the check chose another control.
void AnswerRefusal(QLineEdit* box, bool stillFocused, bool byReturn, Qt::FocusReason leftBy,
                   QWidget* focusBefore) {
    RefusedJustNow() = box;
    QTimer::singleShot(0, qApp, [] { RefusedJustNow() = nullptr; });
    if (stillFocused && byReturn)
        new RestOfEventDropped(box, QEvent::KeyPress);
    else if (!stillFocused && leftBy == Qt::MouseFocusReason)
        new RestOfEventDropped(box, QEvent::MouseButtonPress);
    QWidget* focusNow = QApplication::focusWidget();
    if (focusNow && focusNow != focusBefore && focusNow != box) return;
    QTimer::singleShot(0, box, [box] { box->setFocus(); });
}

// The box says its editing is finished as it is left for another control
// of its window also when it was not typed in since it last said so (Qt's
// line edit then says nothing).  Installed before the box's check is
// connected, so that the check's own watch of the focus (FocusAway) has
// seen the same leaving first.
class SaysLeftUntouched : public QObject {
public:
    explicit SaysLeftUntouched(QLineEdit* box) : QObject(box), box_(box) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textEdited, this, [this] { edited_ = true; });
        connect(box, &QLineEdit::editingFinished, this, [this] { edited_ = false; });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A box being destroyed is no longer a line edit: it is not left.
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (box == box_ && event->type() == QEvent::FocusOut && !edited_ &&
            box->window()->isVisible()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                emit box->editingFinished();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit* box_;
    bool edited_ = false;
};

}  // namespace

void CheckEvenWhenLeftUntouched(QLineEdit* box) {
    new SaysLeftUntouched(box);
}

QLineEdit* BoxRefusedJustNow() {
    return RefusedJustNow();
}

void ShowPagesHolding(QWidget* box) {
    for (QWidget* w = box; w && w->parentWidget(); w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (!stack) continue;
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            tabs->setCurrentWidget(w);
        else
            stack->setCurrentWidget(w);
    }
}

void BoxLeftRefused(QLineEdit* box, Qt::FocusReason leftBy) {
    // The focus left the box, even where the reader that refused it has
    // already given it back.
    AnswerRefusal(box, false, false, leftBy, QApplication::focusWidget());
}

void ConnectBoxLeft(QLineEdit* box, QObject* receiver, std::function<bool()> check) {
    auto* away = new FocusAway(box);
    GuardedConnect(box, &QLineEdit::editingFinished, receiver,
                   [box, away, check = std::move(check)] {
                       const bool byReturn = std::exchange(away->onReturn, false);
                       if (away->toAnotherWindow && !box->hasFocus()) return;
                       if (away->checkedOnReturn && !box->hasFocus()) return;
                       const bool focused = box->hasFocus();
                       const Qt::FocusReason leftBy = away->leftBy;
                       QWidget* focusBefore = QApplication::focusWidget();
                       const bool taken = check();
                       if (focused) away->checkedWhileFocused();
                       if (!taken) AnswerRefusal(box, focused, byReturn, leftBy, focusBefore);
                       // Taken, a number box shows what its field keeps.
                       if (taken) ShowKeptNumber(box);
                   });
}

}  // namespace tv
