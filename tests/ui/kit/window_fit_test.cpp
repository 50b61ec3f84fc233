// Windows opened at a set place keep their frame on the screen: a tall
// form asked to open with its top at 100 moves up as far as it must, a
// small one opens where it was asked.
#include "ui/kit/window_fit.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tv {
namespace {

TEST(MoveOnScreen, KeepsTheWindowAndItsFrameWithinTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        QSize size;
        QPoint wanted;
    } cases[] = {
        {{200, 100}, {10, 100}},                              // fits where asked
        {{area.width() - 20, area.height() - 50}, {0, 100}},  // as tall as the room
        {{300, 200}, {area.right(), area.bottom()}},          // asked off the far corner
        {{300, 200}, {area.left() - 500, area.top() - 500}},  // asked before the screen
    };
    for (const auto& c : cases) {
        QWidget w;
        w.resize(c.size);
        MoveOnScreen(w, c.wanted);
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " at "
                                        << c.wanted.x() << "," << c.wanted.y());
        EXPECT_GE(w.x(), area.left());
        EXPECT_GE(w.y(), area.top());
        EXPECT_LE(w.x() + w.width() + 16, area.right() + 1);
        EXPECT_LE(w.y() + w.height() + 40, area.bottom() + 1);
        // It moves no further than it must.
        if (c.wanted.x() >= area.left() && c.wanted.x() + c.size.width() + 16 <= area.right() + 1) {
            EXPECT_EQ(w.x(), c.wanted.x());
        }
        if (c.wanted.y() >= area.top() &&
            c.wanted.y() + c.size.height() + 40 <= area.bottom() + 1) {
            EXPECT_EQ(w.y(), c.wanted.y());
        }
    }
}

}  // namespace
}  // namespace tv
