// Windows opened at a set place keep their frame on the screen: a tall
// form asked to open with its top at 100 moves up as far as it must, a
// small one opens where it was asked.  A list kept whole follows its
// texts as they grow, and a window widens for a list when its page is
// shown, never beyond the screen.
#include "ui/kit/window_fit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

#include "common/layout_check.h"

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

// A model of `columns` titles and one row of texts.
QStandardItemModel* Texts(const QStringList& titles, const QStringList& row, QObject* parent) {
    auto* model = new QStandardItemModel(0, int(titles.size()), parent);
    model->setHorizontalHeaderLabels(titles);
    QList<QStandardItem*> items;
    for (const QString& text : row) items << new QStandardItem(text);
    model->appendRow(items);
    return model;
}

TEST(KeepGridWhole, TheListFollowsItsTextsAsAPreviewChangesThem) {
    QWidget window;
    auto* grid = new QTableView;
    grid->setModel(
        Texts({"Emp No", "Last Name", "Actual Pay", "RPN No."}, {"4", "Kelly", "0.00", "1"}, grid));
    KeepGridWhole(*grid);
    auto* row = new QHBoxLayout(&window);
    row->addWidget(grid);
    row->addWidget(new QLabel("the sheet"), 1);
    window.resize(900, 300);
    window.show();
    QApplication::processEvents();
    EXPECT_THAT(tvtest::CutColumnFaults(*grid), ::testing::IsEmpty());

    // A longer name and a larger amount: the columns and the list grow.
    auto* model = static_cast<QStandardItemModel*>(grid->model());
    model->item(0, 1)->setText("Mac Giolla Phádraigín");
    model->item(0, 2)->setText("1,234,654.28");
    model->appendRow({new QStandardItem("12345"), new QStandardItem("Ní Mhaoldomhnaigh"),
                      new QStandardItem("99,999.99"), new QStandardItem("12")});
    QApplication::processEvents();
    EXPECT_THAT(tvtest::CutColumnFaults(*grid), ::testing::IsEmpty());
}

TEST(WidenForGrid, WidensForAListWhenItsPageIsShownAndNeverBeyondTheScreen) {
    const int room = WindowRoom(QWidget()).width();
    const struct {
        const char* name;
        int columns;
        bool fits;
    } cases[] = {{"seventeen columns", 17, true}, {"wider than any screen", 80, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* tabs = new QTabWidget;
        tabs->addTab(new QLabel("first page"), "First");
        auto* grid = new QTableView;
        QStringList titles, texts;
        for (int i = 0; i < c.columns; ++i) {
            titles << QString("Column %1").arg(i + 1);
            texts << "12,345.67";
        }
        grid->setModel(Texts(titles, texts, grid));
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        tabs->addTab(grid, "Second");
        (new QVBoxLayout(&window))->addWidget(tabs);
        window.resize(400, 300);
        window.show();
        QApplication::processEvents();
        // Its page not shown: nothing is known of it, and nothing changes.
        WidenForGrid(window, *grid);
        EXPECT_EQ(window.width(), 400);
        tabs->setCurrentIndex(1);
        WidenForGrid(window, *grid);
        QApplication::processEvents();
        if (c.fits) {
            EXPECT_THAT(tvtest::CutColumnFaults(*grid), ::testing::IsEmpty());
        } else {
            EXPECT_EQ(window.width(), room);
        }
    }
}

}  // namespace
}  // namespace tv
