#pragma once
// Turning the mouse wheel in form tests as a user does: the turn goes to
// the innermost control under the pointer of a shown window, marked as
// coming from the window system, so that Qt hands it on to the parents
// while none takes it and gives the focus as a real turn gives it.  Part of
// the widget test support (tv_testsupport_ui).
//
//   tvtest::TurnWheel(form.findChild<QComboBox*>("PAYMETHOD"), -1);

class QWidget;

namespace tvtest {

// Turns the wheel `notches` notches with the pointer at the middle of
// `over` (negative: towards the user, down the page).  Whatever control
// lies there on screen gets the turn, as it would under a real pointer.
void TurnWheel(QWidget* over, int notches);

}  // namespace tvtest
