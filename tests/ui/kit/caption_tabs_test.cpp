// Tabs drawn by the form: where the caption's ink lands, and that only the
// active tab's caption is bold, read from the rendered pixels.
#include "ui/kit/caption_tabs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QTest>

namespace {

using tv::CaptionTabBar;
using tv::CaptionTabWidget;

// The caption's ink: pixels close to the pure red the captions are drawn in.
struct Ink {
    QRect box;
    int pixels = 0;
};

Ink InkIn(const QImage& image, const QRect& area) {
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 110 && c.blue() < 110) {
                ink.box |= QRect(x, y, 1, 1);
                ++ink.pixels;
            }
        }
    return ink;
}

class CaptionTabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QPalette red = tabs.palette();
        red.setColor(QPalette::WindowText, Qt::red);
        tabs.setPalette(red);
        // The same caption twice: the bold one has more ink.
        tabs.addTab(new QLabel("one"), "Payments (12)");
        tabs.addTab(new QLabel("two"), "Payments (12)");
        tabs.addTab(new QLabel("three"), "Errors (1) ");
        tabs.resize(600, 200);
        tabs.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    }
    QImage render() {
        CaptionTabBar* bar = tabs.captionBar();
        QImage image(bar->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        bar->render(&image);
        return image;
    }

    CaptionTabWidget tabs;
};

TEST_F(CaptionTabsTest, CaptionSitsFourLeftTwoDownAndOnlyTheActiveOneIsBold) {
    CaptionTabBar* bar = tabs.captionBar();
    const QFontMetrics plain(bar->font());
    for (int active : {0, 1}) {
        tabs.setCurrentIndex(active);
        const QImage image = render();
        const Ink first = InkIn(image, bar->tabRect(0));
        const Ink second = InkIn(image, bar->tabRect(1));
        for (int i : {0, 1}) {
            const QRect tab = bar->tabRect(i);
            const Ink ink = i == 0 ? first : second;
            ASSERT_GT(ink.pixels, 0) << "tab " << i;
            // "P" has no side bearing to speak of; its top is the cap height
            // below the line's top.
            EXPECT_GE(ink.box.left() - tab.left(), CaptionTabBar::kCaptionLeft);
            EXPECT_LE(ink.box.left() - tab.left(), CaptionTabBar::kCaptionLeft + 2);
            const int capTop = CaptionTabBar::kCaptionTop + plain.ascent() - plain.capHeight();
            EXPECT_GE(ink.box.top() - tab.top(), CaptionTabBar::kCaptionTop);
            EXPECT_LE(ink.box.top() - tab.top(), capTop + 2);
            // The whole caption, bold or not, stays inside its tab.
            EXPECT_LT(ink.box.right(), tab.right());
        }
        const Ink& bold = active == 0 ? first : second;
        const Ink& other = active == 0 ? second : first;
        EXPECT_GT(bold.pixels, other.pixels * 11 / 10) << "active " << active;
        EXPECT_TRUE(bar->captionFont(active).bold());
        EXPECT_FALSE(bar->captionFont(1 - active).bold());
    }
}

TEST_F(CaptionTabsTest, TabsKeepTheirWidthWhenTheyBecomeActive) {
    CaptionTabBar* bar = tabs.captionBar();
    tabs.setCurrentIndex(0);
    const int width = bar->tabRect(2).width();
    tabs.setCurrentIndex(2);
    EXPECT_EQ(bar->tabRect(2).width(), width);
    QFont bold = bar->font();
    bold.setBold(true);
    EXPECT_GE(width,
              CaptionTabBar::kCaptionLeft + QFontMetrics(bold).horizontalAdvance(bar->tabText(2)));
}

TEST_F(CaptionTabsTest, HiddenTabsAreNotDrawn) {
    CaptionTabBar* bar = tabs.captionBar();
    tabs.setTabVisible(0, false);
    QApplication::processEvents();
    EXPECT_FALSE(bar->captionRect(0).isValid());
    const QImage image = render();
    // Only the two visible captions are inked, inside their own tabs.
    const Ink all = InkIn(image, image.rect());
    const Ink shown = InkIn(image, bar->tabRect(1));
    const Ink last = InkIn(image, bar->tabRect(2));
    EXPECT_EQ(all.pixels, shown.pixels + last.pixels);
}

}  // namespace
