#pragma once
// The keys that take the focus out of a grid, for every grid of the
// program at once.  Qt's table views move between cells on Tab and
// Shift+Tab (and on Ctrl+Tab), so a form whose Tab order passes a grid
// could never be left by keyboard.  While a GridKeys object lives:
//
// - Ctrl+Tab and Ctrl+Shift+Tab leave any grid, to the control after or
//   before it in the Tab order; a cell being edited is taken first, as a
//   click elsewhere takes it (a cell that refuses its text keeps it and
//   the focus).
// - Tab and Shift+Tab leave a grid in which no cell can be edited (its
//   edit triggers are off, or no cell of the current row is editable); in
//   a grid being edited they keep moving between the cells.
//
// It watches the key presses of the whole application (the grids in
// popups, such as a combo box's list, are left alone).
//
//   GridKeys gridKeys;  // for the program's lifetime

#include <QObject>

class QEvent;

namespace tv {

class GridKeys : public QObject {
public:
    // Installs itself on the running application; removed when destroyed.
    GridKeys();
    ~GridKeys() override;
    GridKeys(const GridKeys&) = delete;
    GridKeys& operator=(const GridKeys&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool leaving_ = false;  // the focus is being moved on by this object
};

}  // namespace tv
