#include "ui/kit/window_fit.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QWidget>
#include <algorithm>

#include "ui/kit/qt_bridge.h"

namespace tv {

namespace {

// A title bar and borders, before the window manager has told us its own.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 40;

// Widens the window for the grid as it is first shown, then goes.
class WidenWhenShown : public QObject {
public:
    WidenWhenShown(QWidget& window, QTableView& grid)
        : QObject(&grid), window_(window), grid_(grid) {
        window.installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Show) {
            window_.removeEventFilter(this);
            WidenForGrid(window_, grid_);
            deleteLater();
        }
        return false;
    }

private:
    QWidget& window_;
    QTableView& grid_;
};

}  // namespace

QSize WindowRoom(const QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return screen->availableGeometry().size() - QSize(kFrameWidth, kFrameHeight);
}

void FitToScreen(QWidget& window, QSize wanted) {
    window.resize(wanted.boundedTo(WindowRoom(window)).expandedTo(window.minimumSize()));
}

void WidenForGrid(QWidget& window, QTableView& grid) {
    // A page of a tab set not shown has no width of its own yet: the grid
    // on it is fitted when its page is shown.
    if (!grid.isVisibleTo(&window)) return;
    if (QLayout* layout = window.layout()) layout->activate();
    // A window not yet shown has laid out only what its own layout holds:
    // a grid inside a tab set or a panel is measured once it is shown.
    for (const QWidget* w = grid.parentWidget(); w && w != &window; w = w->parentWidget())
        if (w->testAttribute(Qt::WA_PendingResizeEvent)) {
            new WidenWhenShown(window, grid);
            return;
        }
    const int missing = WholeGridWidth(grid) - grid.width();
    if (missing <= 0) return;
    window.resize(std::min(window.width() + missing, WindowRoom(window).width()), window.height());
}

void KeepGridWhole(QTableView& grid) {
    // Exactly as wide as its columns: a last column stretched to the edge
    // would only be measured against the room it took.
    grid.horizontalHeader()->setStretchLastSection(false);
    grid.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    const auto fit = [&grid] { grid.setFixedWidth(WholeGridWidth(grid)); };
    fit();
    QAbstractItemModel* model = grid.model();
    if (!model) return;
    QObject::connect(model, &QAbstractItemModel::modelReset, &grid, fit);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, &grid, fit);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &grid, fit);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, &grid, fit);
    QObject::connect(model, &QAbstractItemModel::dataChanged, &grid, fit);
    QObject::connect(model, &QAbstractItemModel::headerDataChanged, &grid, fit);
}

void WrapColumnTexts(QTableView& grid, int column) {
    QHeaderView* titles = grid.horizontalHeader();
    titles->setStretchLastSection(false);
    titles->setSectionResizeMode(QHeaderView::ResizeToContents);
    titles->setSectionResizeMode(column, QHeaderView::Stretch);
    grid.setWordWrap(true);
    // Each row as tall as its wrapped text.
    grid.verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void MoveOnScreen(QWidget& window, QPoint topLeft) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window.move(topLeft);
        return;
    }
    const QRect area = screen->availableGeometry();
    const int right = area.right() + 1 - kFrameWidth - window.width();
    const int bottom = area.bottom() + 1 - kFrameHeight - window.height();
    window.move(std::max(area.left(), std::min(topLeft.x(), right)),
                std::max(area.top(), std::min(topLeft.y(), bottom)));
}

void FitToScreen(QWidget& window, QScrollArea* scroller) {
    QSize wanted = window.sizeHint();
    if (scroller && scroller->widget()) {
        const QSize content = scroller->widget()->sizeHint();
        const QSize shown = scroller->sizeHint();
        const int bar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        wanted += QSize(std::max(0, content.width() - shown.width()) + bar,
                        std::max(0, content.height() - shown.height()) + bar);
    }
    FitToScreen(window, wanted);
}

}  // namespace tv
