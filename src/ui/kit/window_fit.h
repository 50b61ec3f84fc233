#pragma once
// Opening a window at the size its content asks for, but never larger
// than the room the screen it opens on has (less the window frame), so
// its buttons cannot fall off a small screen.  What no longer fits
// scrolls: a grid scrolls itself; a form with large pages hands the
// scroll area holding them, whose content's wanted size is counted.
//
//   FitToScreen(*this, QSize(1900, 420));   // a wide grid
//   FitToScreen(*this, pages);               // pages inside a QScrollArea
//   WidenForGrid(*this, *grid);              // a list's columns whole
//
// A form that opens at a set place (the employee form's top at 100) is
// moved up or left as far as it must be for its frame to stay on screen.

#include <QPoint>
#include <QSize>

class QScrollArea;
class QTableView;
class QWidget;

namespace tv {

// The room a top-level window has on the screen it opens on.
QSize WindowRoom(const QWidget& window);

// Resizes `window` to `wanted`, bounded by WindowRoom().
void FitToScreen(QWidget& window, QSize wanted);

// Resizes `window` to what its layout asks for with the whole content of
// `scroller` in view, bounded by WindowRoom().
void FitToScreen(QWidget& window, QScrollArea* scroller);

// Widens `window`, as far as WindowRoom() allows, by what `grid` lacks of
// the width WholeGridWidth() asks; a window already wide enough keeps its
// width.  For a grid that takes whatever width its window gains.  A grid
// on a page of a tab set not shown is left alone: call it again when the
// page is shown.
void WidenForGrid(QWidget& window, QTableView& grid);

// Keeps `grid` exactly as wide as WholeGridWidth() asks, now and whenever
// its rows, texts or titles change: its columns follow their contents and
// the list never scrolls sideways.  For a list beside other controls that
// take the rest of the window's width.  Call it once the grid has its
// model.
void KeepGridWhole(QTableView& grid);

// Lets `column` of `grid` take the width the list's other columns leave
// and wrap its texts over taller rows, where the others follow their
// contents: for a column of long descriptions that would otherwise widen
// the list past the screen.  Call it once the grid has its model.
void WrapColumnTexts(QTableView& grid, int column);

// Moves `window` to `topLeft`, or nearer the screen's top-left corner as
// far as needed for the window and its frame to lie within the screen's
// available area.
void MoveOnScreen(QWidget& window, QPoint topLeft);

}  // namespace tv
