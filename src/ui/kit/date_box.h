#pragma once
// The one box a date is typed into.  A clerk types the whole date over
// what is there, in any of the spellings people use on paper: "03/01/2025",
// "3/1/25", "3-1-2025", "3.1.25", "03012025" or "030125".  Two-digit years
// from 00 to 49 are 2000 to 2049, from 50 to 99 are 1950 to 1999.  The date
// shows as DD/MM/YYYY, whatever the locale says.
//
// What is typed is read when the box is left (Tab, a click elsewhere) or on
// Enter.  An accepted date is shown again in the house spelling and
// announced once per change: dateChanged() for every change, dateEdited()
// only for those the user made (typed or picked), as QLineEdit's
// textChanged() and textEdited() do; whatever sits beside the box (a tax
// week) follows.  Text that is not an accepted date (no such
// day, outside the box's range, or blank where a date is required) leaves
// the date as it was, keeps the typed text for correcting and flags the box:
// a tinted base, the reason in its tooltip and through flagged().  Tab
// always leaves the box; nothing traps the focus.  The calendar button at
// its right end (or Alt+Down, F4) picks a date with the mouse.
//
//   auto* box = new DateBox;
//   box->setDate(QDate(2025, 1, 3));
//   connect(box, &DateBox::dateChanged, this, [this](QDate d) { showWeek(d); });

#include <QDate>
#include <QLineEdit>
#include <QString>
#include <optional>

class QCalendarWidget;

namespace tv {

class DateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);

    // A date typed in one of the spellings above; nothing when the text is
    // no date at all.  Blank text is not a date here.
    static std::optional<QDate> parse(const QString& typed);

    // The last accepted date; an invalid QDate when the box is blank.
    QDate date() const { return date_; }
    // Shows and accepts `date` (an invalid one blanks the box) and clears
    // any flag; dateChanged() (not dateEdited()) when it differs from the
    // date held.
    void setDate(QDate date);

    // Whether an empty box is accepted as "no date" (off by default).
    void setBlankAllowed(bool allowed) { blankAllowed_ = allowed; }
    // Dates outside [first, last] are flagged; an invalid bound is open.
    void setDateRange(QDate first, QDate last);

    // Reads the typed text now, as leaving the box does; true when it was
    // accepted.
    bool commit();
    // What leaving the box would make of `typed`, without reading it: the
    // date (an invalid QDate for a blank the box accepts), or nothing when
    // the box would be flagged; `why` then says why.
    std::optional<QDate> dateOf(const QString& typed, QString* why = nullptr) const;
    // True while the text shown is not the accepted date.
    bool isFlagged() const { return !why_.isEmpty(); }
    // Why the box is flagged; empty when it is not.
    QString flagReason() const { return why_; }

    // Opens the calendar below the box.
    void showCalendar();

signals:
    void dateChanged(QDate date);
    void dateEdited(QDate date);
    void flagged(const QString& why);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void accept(QDate date, bool byUser);
    void flag(const QString& why);
    void unflag();

    QDate date_;
    QDate first_, last_;
    bool blankAllowed_ = false;
    QString why_;
    QString plainTip_;
    QCalendarWidget* calendar_ = nullptr;
};

// Reads the box's text now, as leaving it does.  When the box cannot take
// it (no such day, outside its range, blank where a date is needed), says
// why once, shows the page the box is on, gives it the focus and returns
// false: the caller goes no further than on the date last taken, which
// the box no longer shows.
bool TakeTypedDate(DateBox* box);

// TakeTypedDate for every date box of `form` in use (enabled, on a page
// that can be shown), in order; true when one was refused.  A form's
// buttons that act on its dates ask this first: a box is flagged quietly
// as it is left, and a button pressed by its key never leaves it.
bool RefuseIfDateNotTaken(QWidget* form);

}  // namespace tv
