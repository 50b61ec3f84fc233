#pragma once
// The layout check every rendered form passes: shown at its default size,
// a window must fit a 1366x768 screen, every visible control must lie
// within the visible area of its parent, and no label, button, group or
// column title, nor the window title, may be wider (or a wrapped label
// taller) than the room it has.  Part of the widget test support.
//
//   EXPECT_THAT(tvtest::LayoutFaults(form), ::testing::IsEmpty());
//
// Scrolled content is exempt from the parent rule (a scroll area's
// content is meant to be larger than its viewport), and so are controls
// hidden on other pages.

#include <QSize>
#include <filesystem>
#include <string>
#include <vector>

class QTableView;
class QWidget;

namespace tvtest {

inline constexpr QSize kSmallScreen{1366, 768};

// One line per fault, naming the control, its text and the widths; empty
// when the window passes.  Shows the window when it is not yet shown.
std::vector<std::string> LayoutFaults(QWidget& window, QSize screen = kSmallScreen);

// What of `grid`'s shown columns is not in view whole: a horizontal scroll
// bar, a column running past the list's right edge, a title (in its own
// font: an ordering column's is bold) or a cell's text wider than its
// column, measured by the fonts' metrics.  One line per fault; empty when
// every column shows whole.
std::vector<std::string> CutColumnFaults(const QTableView& grid);

// As CutColumnFaults, for a list wider than any screen, whose columns the
// clerk scrolls to: each shown column's title and texts are whole, in
// view or not.
std::vector<std::string> CutTextFaults(const QTableView& grid);

// Shows the window, lets it lay itself out, checks it as above (a fault
// fails the test, naming the picture) and saves what it shows as `name` in
// `folder`, made when missing: the picture a reviewer looks at.
void SaveCheckedPng(QWidget& window, const std::filesystem::path& folder, const std::string& name);

}  // namespace tvtest
