// The keys that leave a grid, as the keyboard meets them on a small form:
// a box, a read-only grid, an editable grid and a button, in that Tab
// order.
#include "ui/kit/grid_keys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/kit/qt_bridge.h"

namespace tv {
namespace {

// Each test builds a fresh form whose Tab order follows the layout: box, readOnly, editable,
// button. The object names set here are what press returns and what the cases compare against.
class GridKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window_);
        box_ = new QLineEdit;
        box_->setObjectName("box");
        layout->addWidget(box_);
        // The read-only grid shows listed_ with whole-row options, and the editable grid shows
        // typed_ with default options.
        readOnly_ = NewGrid(nullptr, "readOnly", &listed_, {.readOnly = true, .wholeRows = true});
        layout->addWidget(readOnly_);
        editable_ = NewGrid(nullptr, "editable", &typed_, {});
        layout->addWidget(editable_);
        button_ = new QPushButton("OK");
        button_->setObjectName("button");
        layout->addWidget(button_);
        // Both models get 3x3 cells, so every row 0 to 2 and column 1 used by the cases exists.
        for (QStandardItemModel* m : {&listed_, &typed_}) {
            m->setRowCount(3);
            m->setColumnCount(3);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) m->setItem(r, c, new QStandardItem("cell"));
        }
        // The editable grid's last row is shown only: nothing in it can change.
        for (int c = 0; c < 3; ++c) typed_.item(2, c)->setEditable(false);
        // press reads QApplication::focusWidget, which is set only inside the active window, so
        // SetUp stops the test early if the window never becomes active.
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    }

    // Puts the focus on `grid` at the cell, presses the key and names the
    // control that has the focus then.
    std::string press(QTableView* grid, int row, int column, Qt::Key key,
                      Qt::KeyboardModifiers held) {
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, column));
        QTest::keyClick(QApplication::focusWidget(), key, held);
        QWidget* now = QApplication::focusWidget();
        return now ? now->objectName().toStdString() : "<none>";
    }

    QWidget window_;
    QStandardItemModel listed_, typed_;
    QLineEdit* box_ = nullptr;
    QTableView* readOnly_ = nullptr;
    QTableView* editable_ = nullptr;
    QPushButton* button_ = nullptr;
};

// With no GridKeys alive, plain Tab moves from column 0 to 1 inside the grid, and even Ctrl+Tab
// stays in the editable grid.
TEST_F(GridKeysTest, WithoutThemTabNeverLeavesAGrid) {
    EXPECT_EQ(press(readOnly_, 0, 0, Qt::Key_Tab, Qt::NoModifier), "readOnly");
    EXPECT_EQ(readOnly_->currentIndex().column(), 1);
    EXPECT_EQ(press(editable_, 0, 0, Qt::Key_Tab, Qt::ControlModifier), "editable");
}

TEST_F(GridKeysTest, TabLeavesAReadOnlyGridAndCtrlTabAnyGrid) {
    GridKeys keys;
    struct Case {
        const char* what;
        QTableView* grid;
        int row;
        Qt::Key key;
        Qt::KeyboardModifiers held;
        const char* focus;
    };
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // Each case starts at column 1 of its row. Qt reports Shift+Tab as Key_Backtab. Row 2 of the
    // editable grid holds no editable cell, so Tab leaves it as it would a read-only grid.
    const Case cases[] = {
        {"Tab, read-only", readOnly_, 0, Qt::Key_Tab, Qt::NoModifier, "editable"},
        {"Shift+Tab, read-only", readOnly_, 1, Qt::Key_Backtab, Qt::ShiftModifier, "box"},
        {"Ctrl+Tab, read-only", readOnly_, 0, Qt::Key_Tab, Qt::ControlModifier, "editable"},
        {"Tab, editable", editable_, 0, Qt::Key_Tab, Qt::NoModifier, "editable"},
        {"Shift+Tab, editable", editable_, 0, Qt::Key_Backtab, Qt::ShiftModifier, "editable"},
        {"Ctrl+Tab, editable", editable_, 0, Qt::Key_Tab, Qt::ControlModifier, "button"},
        {"Ctrl+Shift+Tab, editable", editable_, 1, Qt::Key_Backtab, ctrlShift, "readOnly"},
        {"Ctrl+Shift+Tab as Tab", editable_, 1, Qt::Key_Tab, ctrlShift, "readOnly"},
        {"Tab, a row shown only", editable_, 2, Qt::Key_Tab, Qt::NoModifier, "button"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(press(c.grid, c.row, 1, c.key, c.held), c.focus) << c.what;
        // When the focus stays in the grid, the current column must have moved off 1, which shows
        // Tab stepped between cells.
        if (std::string(c.focus) == c.grid->objectName().toStdString()) {
            EXPECT_NE(c.grid->currentIndex().column(), 1) << c.what << ": moves between cells";
        }
    }
    // Alt+Tab is not the grid's.
    EXPECT_EQ(press(readOnly_, 0, 0, Qt::Key_Tab, Qt::AltModifier), "readOnly");
}

// Cell (1,2) is the last column of an editable row. Ctrl+Tab pressed in its open editor must store
// "42.50" in the model and move the focus to the button.
TEST_F(GridKeysTest, CtrlTabTakesTheCellBeingEditedAndLeaves) {
    GridKeys keys;
    editable_->setFocus();
    const QModelIndex cell = typed_.index(1, 2);
    editable_->setCurrentIndex(cell);
    editable_->edit(cell);
    QWidget* editor = QApplication::focusWidget();
    // edit() opens an editor that is a child of the grid and takes the focus, so the keys below
    // reach the editor, not the view.
    ASSERT_NE(editor, editable_);
    ASSERT_TRUE(editable_->isAncestorOf(editor));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "42.50");
    QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
    // Lets pending events run before the focus and the model are checked.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), button_);
    EXPECT_EQ(typed_.data(cell).toString(), "42.50");
}

}  // namespace
}  // namespace tv
