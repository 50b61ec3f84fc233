#include "ui/revenue/ros_status_link.h"

#include <QKeyEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include "ui/kit/guarded_connect.h"

namespace tv {

RosStatusLink::RosStatusLink(std::function<void()> open, QWidget* parent)
    : QLabel("<a href=\"status\">ROS Status</a>", parent) {
    setObjectName("lblROSStatus");
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    setFocusPolicy(Qt::StrongFocus);
    setVisible(static_cast<bool>(open));
    GuardedConnect(this, &QLabel::linkActivated, this, [open = std::move(open)] {
        if (open) open();
    });
}

bool RosStatusLink::focusNextPrevChild(bool next) {
    // Past QLabel, whose version steps through the links first.
    return QWidget::focusNextPrevChild(next);
}

void RosStatusLink::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (event->modifiers() & ~Qt::KeypadModifier) break;
            event->accept();
            emit linkActivated("status");
            return;
        default:
            break;
    }
    QLabel::keyPressEvent(event);
}

void RosStatusLink::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QStylePainter painter(this);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.backgroundColor = palette().color(QPalette::Window);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
}

}  // namespace tv
