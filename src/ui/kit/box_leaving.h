#pragma once
// Running a box's check when the user leaves it, and only then; a refusal
// is told once and is the whole answer to the key or click that left the
// box.
//
// A line edit says its editing is finished (editingFinished) also when a
// message, a question or another window comes up over its form: the box
// loses the focus to that window but has not been left, and the focus
// comes back to it when the window closes.  A check run then would put a
// second message on top of the first.  ConnectBoxLeft runs the check when
// Return or Enter is pressed in the box and when the focus goes to another
// control of the form, never when it goes to another window.  Where the
// form takes Return on to the next control, the box is left by that same
// key: the check that Return ran counts for that leaving too.
//
// The check says whether it took the text.  When it refuses (after telling
// the user why), the box gets its focus back with a queued call
// (QTimer::singleShot(0, ...)), which comes after the form has handled the
// key or click, unless the check itself sent the focus to another control
// (a check that reads several boxes goes to the one it refused).  And the
// rest of what left the box is dropped, so that nothing checks the same
// text again and says so a second time:
//   - Return or Enter goes no further than the box: the dialog's default
//     button is not pressed, nothing is sent or saved;
//   - a mouse press that took the focus to another control does not reach
//     that control: the button clicked is not pressed.
// When the text is taken, the key or click goes on as it would have.  A
// button's own check still runs when it is pressed without the box being
// left first (its text unchanged since the last check, say): one message
// then as well.
//
//   ConnectBoxLeft(edit, this, [this, edit] { return fieldLeft(edit); });

#include <Qt>
#include <functional>

class QLineEdit;
class QObject;
class QWidget;

namespace tv {

// Runs `check` behind the handler guard (GuardedConnect) each time `box`
// is left as above; `check` returns false when it refused the box's text.
// The connection ends with either object.
void ConnectBoxLeft(QLineEdit* box, QObject* receiver, std::function<bool()> check);

// Qt's line edit says its editing is finished as it loses the focus only
// when it was typed in.  For a box whose text may be wrong untouched (a
// blank key, a value brought in from the record), this makes it say so on
// every leaving, so that its check runs then too.  Called before
// ConnectBoxLeft.
void CheckEvenWhenLeftUntouched(QLineEdit* box);

// The same answer to a refusal, for a box that is left another way (a
// list's cell editor, whose list reads it as the focus leaves): its text
// has just been refused, told, as the focus left it for `leftBy`.  The
// rest of a mouse press that left it is dropped and it gets its focus
// back, as after ConnectBoxLeft's check (also when the reader that
// refused it has given it the focus back already).
void BoxLeftRefused(QLineEdit* box, Qt::FocusReason leftBy);

// The box whose refusal has just been told as it was left (ConnectBoxLeft,
// BoxLeftRefused), until control is back in the event loop; nullptr
// otherwise.  What else the same key or click does goes no further: a form
// whose page changed under the box (the focus left it for the new page)
// goes back to the box instead of saving, which would say it again.
QLineEdit* BoxRefusedJustNow();

// Shows, in every tab set or page stack around `box`, the page that holds
// it, so that a box refused elsewhere can be given the focus.
void ShowPagesHolding(QWidget* box);

}  // namespace tv
