#pragma once
// Tabs whose captions the form draws itself: each caption sits 4 pixels
// from the left and 2 from the top of its tab, and the active tab's caption
// is bold.  Every tab is sized for its caption in bold, so a tab does not
// change its width (nor push its neighbours) when it becomes active.
//
//   auto* pages = new CaptionTabWidget;   // a QTabWidget with such a bar
//   pages->addTab(grid, "Payments (3)");

#include <QTabBar>
#include <QTabWidget>

namespace tv {

class CaptionTabBar : public QTabBar {
public:
    static constexpr int kCaptionLeft = 4;
    static constexpr int kCaptionTop = 2;

    explicit CaptionTabBar(QWidget* parent = nullptr);

    // Where the caption of a tab is drawn, and in which font.
    QRect captionRect(int index) const;
    QFont captionFont(int index) const;

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;
};

class CaptionTabWidget : public QTabWidget {
public:
    explicit CaptionTabWidget(QWidget* parent = nullptr);
    CaptionTabBar* captionBar() const { return bar_; }

private:
    CaptionTabBar* bar_;
};

}  // namespace tv
