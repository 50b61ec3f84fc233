#pragma once
// Reading an amount, a number of units, a rate or a count typed into a box.
//
// Blank reads as 0.  Text that is not a number of the box's kind ("1e12",
// "NaN", "--5", "1,2,3", "2.5" for a count) is never read as 0 or as some
// other figure: the box refuses it, says so ("'<text>' is not a valid
// number"), keeps the focus with the text selected, and the caller saves
// nothing.  A box that feeds a number field refuses, the same way, a
// number the field cannot hold.  One reader for each kind of box: amounts
// and units (money places), rates stored with more places, whole counts.

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/values/money.h"
#include "platform/values/stored_number.h"

class QLineEdit;
class QWidget;

namespace tv {

// The amount in `box`; nothing (after the message) when the text is not an
// amount, or is one the box's field cannot hold (LimitToNumberField).
// While that message is up, a box left for it refuses quietly, so one bad
// entry gives one message.  A box that feeds a field reads its text as the
// field keeps it (BoxNumberFromText): "1.234" typed for a field of two
// places is read as 1.23, and shown so once the box is left
// (ShowKeptNumber).
std::optional<Money> ReadAmountBox(QLineEdit* box);

// The same for a box that shows its amounts its own way ("(1,234)" for a
// negative): `parse` reads the text, nothing for text it cannot take.
std::optional<Money> ReadAmountBox(QLineEdit* box,
                                   std::optional<Money> (*parse)(const QString& text));

// A rate or multiplier stored as a number of `width` characters with
// `decimals` places: its text as the field holds it, with all its places
// ("1.50000", "-0.25000"; "0.00000" for blank, with five places), places
// beyond the field's rounded once from the text, an exact half away from
// zero ("1.123456" is "1.12346"), as the field stores them.  Nothing for
// text that is not a plain number or does not fit (more whole digits than
// the field holds, once rounded; thousands commas are not part of a rate).
std::optional<std::string> RateFromText(const QString& text, int width, int decimals);

// The rate in `box` as RateFromText reads it; nothing (after the message)
// when it is refused.
std::optional<std::string> ReadRateBox(QLineEdit* box, int width, int decimals);

// A whole number with an optional sign (a count of weeks, a reference);
// 0 for blank; nothing for anything else or more than 9 digits.
std::optional<int> CountFromText(const QString& text);

// The count in `box`; nothing (after the message) when it is refused.  A
// box that feeds a field shows, once left, the count plainly ("+4" as "4").
std::optional<int> ReadCountBox(QLineEdit* box);

// The count in a box of whole things (days) that feeds a field: as
// ReadCountBox, but a whole number written with places or thousands
// commas ("3.00", "1,000") is that number, and a number with a part of
// one ("1.5") is refused as no whole number, naming the box ("No. of Days
// must be a whole number, not '1.5'"), where it was said to be no number.
std::optional<int> ReadWholeCountBox(QLineEdit* box);

// A box that feeds a field, whose check as it was left (ConnectBoxLeft)
// took its text, shows what the field keeps of what a reader above read
// there, unless the form has shown something else in the meantime.  A
// check that refuses a value worked out from the box keeps the text as
// typed.
void ShowKeptNumber(QLineEdit* box);

// The message for text that is not a number of the box's kind.
std::string NotAnAmountMessage(const QString& text);

// Whether a box takes a number below zero.
enum class BelowZero { Allowed, Refused };

// The box feeds a number field of `size`: the readers above (amounts and
// counts) then also refuse a number the field cannot hold once rounded to
// its places, naming the box by `label` and the largest value the field
// takes ("Days cannot be more than 99.99"), so that no table ever refuses
// a typed value in its own words.  A box whose value means nothing below
// zero (days, hours, a reference) refuses such a number the same way
// ("Days cannot be less than 0").
void LimitToNumberField(QLineEdit* box, const std::string& label, NumberFieldSize size,
                        BelowZero below = BelowZero::Allowed);

// Why the box's field cannot hold `value`; empty when it can or the box
// feeds no field.
std::string NumberBoxRefusal(const QLineEdit* box, Money value);

// `text` typed into `box` as a number: blank is 0; for a box that feeds a
// field, rounded once from the text to the field's places as the field
// stores it (StoredNumberFromText); nothing for text that is no number.
std::optional<Money> BoxNumberFromText(const QLineEdit* box, const QString& text);

// What `box` says of `text` that is no number it can read: for a box that
// feeds a field, a plain number of more digits than it holds is too large
// ("Amount cannot be more than 999,999,999.99"), as any other too large
// for it; anything else is NotAnAmountMessage.
std::string NotANumberBoxMessage(const QLineEdit* box, const QString& text);

// A number as every box shows it: with the places of the field it feeds,
// rounded as the table stores it ("168.01"), so that what a box shows is
// what is stored.
QString NumberBoxText(Money value, int decimals = 2);

// A box keeps the text a reader above refused until a reader takes its
// text or the text is changed: whether it still shows it.
bool ShowsRefusedText(const QLineEdit* box);

// A form that stores each box's value as the box is left, and saves what
// was stored, asks this first: a box left a second time after a refusal
// says nothing more (its text has not changed since), so what was stored
// for it is not what it shows.  The first box of `form` still showing
// refused text is refused again (its message once, the focus back) and
// true returned: the caller saves nothing.
bool RefuseIfRefusedTextShown(QWidget* form);

}  // namespace tv
