#include "ui/kit/link_label.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include "ui/kit/guarded_connect.h"
#include "ui/kit/link_opener.h"

namespace tv {

LinkLabel::LinkLabel(const QString& caption, std::function<void()> open, QWidget* parent)
    : LinkLabel(caption, QStringLiteral("#"), std::move(open), parent) {}

LinkLabel::LinkLabel(const QString& caption, const std::string& url, QWidget* parent)
    : LinkLabel(
          caption, QString::fromStdString(url), [url] { OpenLink(url); }, parent) {}

LinkLabel::LinkLabel(const QString& caption, const QString& href, std::function<void()> open,
                     QWidget* parent)
    : QLabel(parent), caption_(caption), open_(std::move(open)) {
    setTextFormat(Qt::RichText);
    // The caption as given, its spaces kept (rich text would fold them).
    setText("<a href=\"" + href.toHtmlEscaped() + "\"><span style=\"white-space:pre\">" +
            caption.toHtmlEscaped() + "</span></a>");
    // The label draws its link; the clicks and keys that open it are
    // handled here, so that it is one stop and one opening.
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // No wider than its text: a click beside it opens nothing.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    if (!open_) hide();
    GuardedConnect(this, &QLabel::linkActivated, this, [this] {
        if (open_) open_();
    });
}

void LinkLabel::activate() {
    emit linkActivated(QStringLiteral("#"));
}

bool LinkLabel::focusNextPrevChild(bool next) {
    // Past QLabel, whose version steps through the links first.
    return QWidget::focusNextPrevChild(next);
}

void LinkLabel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (event->modifiers() & ~Qt::KeypadModifier) break;
            event->accept();
            activate();
            return;
        default:
            break;
    }
    QLabel::keyPressEvent(event);
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    if (!click) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    activate();
}

void LinkLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    // The first click of the pair has opened the link already.
    pressed_ = false;
    event->accept();
}

void LinkLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QStylePainter painter(this);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.backgroundColor = palette().color(QPalette::Window);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
}

}  // namespace tv
