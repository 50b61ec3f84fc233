#pragma once
// The mouse wheel changes no value that the pointer merely passes over,
// in every window of the program at once.  Qt's drop-downs, spin boxes
// (date and time boxes among them), sliders and tab bars step their value
// on a wheel turn over them, with the focus or without, and take the focus
// for it; on a page that scrolls, a turn meant for the page changed the
// choice it passed over, and the next save stored it without a word.
// While a WheelGuard lives:
//
// - a turn over such a control that does not have the keyboard focus goes
//   on as if the control took no wheel: it scrolls the page or grid around
//   the control, or does nothing;
// - inside a page or grid that scrolls, a turn goes on to the page even
//   over the control with the focus: as the page moves, the pointer comes
//   to rest over whatever control the page brings under it, and a clerk
//   scrolling on after picking a choice must not step that choice;
// - elsewhere the control with the focus (put there by Tab or a click)
//   still steps on the wheel, as careful desktop programs do;
// - the wheel no longer gives the focus to a control; Tab and a click
//   still do.
//
// Text boxes, the date and amount boxes among them, take no wheel and are
// left alone, as are the controls of a popup (an open list, the calendar)
// and the scroll bars, whose value is the page's position.
//
//   WheelGuard wheelGuard;  // for the program's lifetime

#include <QObject>

class QEvent;

namespace tv {

class WheelGuard : public QObject {
public:
    // Installs itself on the running application; removed when destroyed.
    // The controls that exist already are fitted as new ones are.
    WheelGuard();
    ~WheelGuard() override;
    WheelGuard(const WheelGuard&) = delete;
    WheelGuard& operator=(const WheelGuard&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tv
