#include "common/mouse_wheel.h"

#include <QtTest/qtestspontaneevent.h>

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

namespace tvtest {

void TurnWheel(QWidget* over, int notches) {
    QWidget* window = over->window();
    const QPoint inWindow = over->mapTo(window, over->rect().center());
    QWidget* target = window->childAt(inWindow);
    if (!target) target = window;
    const QPointF at = target->mapFrom(window, inWindow);
    QWheelEvent turn(at, target->mapToGlobal(at), QPoint(),
                     QPoint(0, notches * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    // As QTest marks its own mouse presses: Qt passes a turn on to the
    // parents, and gives the focus for it, only when it is spontaneous.
    QSpontaneKeyEvent::setSpontaneous(&turn);
    QApplication::instance()->notify(target, &turn);
    QApplication::processEvents();
}

}  // namespace tvtest
