/*
 * Draws each tab's shape with the style but places its caption itself, at a fixed offset from the
 * tab's top-left corner, in bold for the current tab. Size hints reserve room for the bold caption
 * on every tab, and paintEvent uses captionRect and captionFont, so the caption is drawn where and
 * how it was sized. CaptionTabWidget only installs such a bar in place of the widget's own.
 */
#include "ui/kit/caption_tabs.h"

#include <QFontMetrics>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <algorithm>

namespace tv {

namespace {

// Room after the caption, so a bold caption never touches the tab's edge.
constexpr int kCaptionRight = 8;
// Room below the caption, added to the bold text's height in the size hint.
constexpr int kCaptionBottom = 4;

}  // namespace

CaptionTabBar::CaptionTabBar(QWidget* parent) : QTabBar(parent) {
    setObjectName("captionTabBar");
    // No eliding: each tab is already sized for its whole caption in bold.
    setElideMode(Qt::ElideNone);
}

QRect CaptionTabBar::captionRect(int index) const {
    const QRect tab = tabRect(index);
    // An index with no tab (out of range) gives an empty rect.
    if (!tab.isValid()) return {};
    // Only the left and top move in; the text is aligned top-left, so the right and bottom edges
    // stay at the tab's own.
    return tab.adjusted(kCaptionLeft, kCaptionTop, 0, 0);
}

QFont CaptionTabBar::captionFont(int index) const {
    QFont f = font();
    f.setBold(index == currentIndex());
    return f;
}

QSize CaptionTabBar::tabSizeHint(int index) const {
    QSize size = QTabBar::tabSizeHint(index);
    QFont bold = font();
    bold.setBold(true);
    const QSize text = QFontMetrics(bold).size(Qt::TextSingleLine, tabText(index));
    // For a bold caption 60 pixels wide, the tab is at least 4 + 60 + 8 = 72 pixels wide, whether
    // it is active or not.
    size.setWidth(std::max(size.width(), kCaptionLeft + text.width() + kCaptionRight));
    size.setHeight(std::max(size.height(), kCaptionTop + text.height() + kCaptionBottom));
    return size;
}

QSize CaptionTabBar::minimumTabSizeHint(int index) const {
    // The minimum is the full hint, so the bar never squeezes a tab below the room for its bold
    // caption.
    return tabSizeHint(index);
}

void CaptionTabBar::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    auto drawTab = [&](int i) {
        if (!isTabVisible(i) || !tabRect(i).isValid()) return;
        QStyleOptionTab option;
        initStyleOption(&option, i);
        option.text.clear();  // the shape only; the caption is placed below
        painter.drawControl(QStyle::CE_TabBarTabShape, option);
        painter.setFont(captionFont(i));
        // A disabled tab's caption takes the palette's disabled text colour.
        painter.setPen(palette().color(isTabEnabled(i) ? QPalette::Active : QPalette::Disabled,
                                       QPalette::WindowText));
        painter.drawText(captionRect(i), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         tabText(i));
    };
    // The active tab last: its shape overlaps its neighbours.
    for (int i = 0; i < count(); ++i)
        if (i != currentIndex()) drawTab(i);
    if (currentIndex() >= 0) drawTab(currentIndex());
}

CaptionTabWidget::CaptionTabWidget(QWidget* parent)
    : QTabWidget(parent), bar_(new CaptionTabBar(this)) {
    setTabBar(bar_);
}

}  // namespace tv
