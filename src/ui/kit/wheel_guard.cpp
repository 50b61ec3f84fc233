#include "ui/kit/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QWidget>

namespace tv {

namespace {

// A control whose value a wheel turn steps, outside a popup; none for
// anything else.
QWidget* SteppedControl(QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    const bool stepped =
        qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
        qobject_cast<QTabBar*>(widget) ||
        (qobject_cast<QAbstractSlider*>(widget) && !qobject_cast<QScrollBar*>(widget));
    if (!stepped || widget->window()->windowType() == Qt::Popup) return nullptr;
    return widget;
}

// Whether the control or a part of it (an editable drop-down's text) has
// the keyboard focus.
bool Focused(const QWidget& control) {
    const QWidget* focus = QApplication::focusWidget();
    return control.hasFocus() || (focus && control.isAncestorOf(focus));
}

// Whether the control lies on a page or grid that scrolls.
bool OnScrolledPage(const QWidget& control) {
    for (QWidget* w = control.parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
            if (area->viewport()->isAncestorOf(&control)) return true;
        if (w->isWindow()) break;
    }
    return false;
}

// Qt gives the focus for a wheel turn before anyone sees the turn, to the
// controls that take it on the wheel; those take it on Tab and a click only.
void TakeNoFocusFromTheWheel(QWidget* control) {
    if (control->focusPolicy() == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
}

}  // namespace

WheelGuard::WheelGuard() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    app->installEventFilter(this);
    if (qobject_cast<QApplication*>(app))
        for (QWidget* widget : QApplication::allWidgets())
            if (QWidget* control = SteppedControl(widget)) TakeNoFocusFromTheWheel(control);
}

WheelGuard::~WheelGuard() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Polish) {
        if (QWidget* control = SteppedControl(watched)) TakeNoFocusFromTheWheel(control);
        return false;
    }
    if (event->type() != QEvent::Wheel) return false;
    QWidget* control = SteppedControl(watched);
    if (!control || (Focused(*control) && !OnScrolledPage(*control))) return false;
    // Refused unseen: Qt offers a turn nobody took to the control's
    // parents, up to the page that scrolls.
    event->ignore();
    return true;
}

}  // namespace tv
