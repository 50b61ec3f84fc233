#pragma once
// Running a box's check when the user leaves it, and only then.
//
// A line edit says its editing is finished (editingFinished) also when a
// message, a question or another window comes up over its form: the box
// loses the focus to that window but has not been left, and the focus
// comes back to it when the window closes.  A check run then would put a
// second message on top of the first.  ConnectBoxLeft runs the check when
// Return is pressed in the box and when the focus goes to another control
// of the form, never when it goes to another window.  Where the form takes
// Return on to the next control, the box is left by that same key: the
// check that Return ran counts for that leaving too, so a refusal is shown
// once.  For the same reason a check that refuses gives the box its focus
// back with a queued call (QTimer::singleShot(0, ...)), which comes after
// the form has handled the key.
//
//   ConnectBoxLeft(edit, this, [this, edit] { fieldLeft(edit); });

#include <functional>

class QLineEdit;
class QObject;

namespace tv {

// Runs `onLeft` behind the handler guard (GuardedConnect) each time `box`
// is left as above; the connection ends with either object.
void ConnectBoxLeft(QLineEdit* box, QObject* receiver, std::function<void()> onLeft);

}  // namespace tv
