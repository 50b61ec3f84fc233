#pragma once
// Walking a form with the keyboard in form tests: real Tab and Shift+Tab
// key events sent to the control that has the focus, as a user's presses
// are.  Part of the widget test support (tv_testsupport_ui).
//
//   const auto round = tvtest::FocusNames(tvtest::TabRound(form.btnFirst, true));
//   EXPECT_THAT(tvtest::TabRoundFaults(form.btnFirst), ::testing::IsEmpty());
//   EXPECT_THAT(tvtest::VisualOrderFaults(&form, form.btnFirst), ::testing::IsEmpty());

#include <set>
#include <string>
#include <vector>

class QWidget;

namespace tvtest {

// The controls the focus goes to in one round of Tab (or Shift+Tab) from
// `start`, until it comes back to `start` (not listed) or after 80
// presses.  In a control named in `ctrlIn` the round goes on with
// Ctrl+Tab, as a grid being edited keeps Tab for its cells.  A control
// that keeps the focus for a press is listed again.
std::vector<QWidget*> TabRound(QWidget* start, bool forward,
                               const std::set<std::string>& ctrlIn = {});

// The object names of `widgets`, in order.
std::vector<std::string> FocusNames(const std::vector<QWidget*>& widgets);

// What is wrong with the keyboard's round of a form from `start`: a
// control Tab stops on twice, a round that never comes back, a Shift+Tab
// round that is not the Tab round backwards.  One line per fault; empty
// when Tab and Shift+Tab each go round every control once.
std::vector<std::string> TabRoundFaults(QWidget* start);

// The stops of `round` in the order a reader meets them on `window`: top
// to bottom, left to right, a block at a time.  A block is a group box or
// panel on the window (every stop inside it), a loose run of controls in
// one layout, or a tab widget; blocks whose first stops stand on one row
// (their middles within a few pixels) go left to right, and a block's own
// stops go the same way.
std::vector<QWidget*> VisualOrder(QWidget* window, const std::vector<QWidget*>& round);

// One line naming both orders when Tab does not go round `window` from
// `start` in its visual order; empty when it does.
std::vector<std::string> VisualOrderFaults(QWidget* window, QWidget* start);

}  // namespace tvtest
