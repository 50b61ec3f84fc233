#pragma once
// Up and Down between the controls of the employee form and the
// new-employee dialog.  The form sees these keys before its controls do, so
// that a closed combo box moves the focus on instead of changing its value;
// the keys stay with the control on a grid, on a combo box whose list is
// open, and for Down with Alt held (which opens a list).

class QEvent;
class QObject;
class QWidget;

namespace tv {

// Makes `form` the event filter of every control it holds now.
void PreviewControlKeys(QWidget* form);

// For an event seen by the filter of PreviewControlKeys: +1 to move to the
// next control, -1 to the previous one, 0 to leave the event to the control.
int PreviewedFocusStep(const QWidget* form, const QObject* watched, const QEvent* event);

}  // namespace tv
