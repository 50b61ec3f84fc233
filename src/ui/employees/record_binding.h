#pragma once
// Controls bound to a record buffer: each control carries its field's name
// as object name, writes what is typed into the buffer at once and runs
// the field's check when it is left (focus goes back when the check
// refuses).  push() shows the buffer's values again, after a move, an
// undo or a derived change; a text box then takes no more characters than
// its character field holds.
//
// A number or date box stores the value its text reads as, a number as
// the table will hold it; text that is no number or date, or a number the
// field cannot hold, is held by the buffer beside the field's value
// (RecordBuffer::holdUnreadable), shown again by push() and refused by a
// save.  A number box refuses that number as it is left, naming itself
// and the largest value its field takes.

#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "employees/employee_record.h"
#include "ui/kit/date_box.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace tv {

using ChoiceList = std::vector<std::pair<QString, QString>>;  // shown text, stored code

class RecordBinding : public QObject {
public:
    // `leave` runs a field's check when its control is left; true passes.
    RecordBinding(RecordBuffer& buffer, std::function<bool(std::string_view)> leave,
                  QObject* parent = nullptr);

    QLineEdit* text(std::string_view field, bool upperCase = false);
    // A code typed in upper case with blanks to read it by (an Eircode):
    // up to `typed` characters, stored (and shown once left) without its
    // blanks, which the field need not hold room for.  What the field
    // cannot hold even so is held as typed (never cut), refused as the box
    // is left and by a save.
    QLineEdit* code(std::string_view field, int typed);
    // Decimal numbers; text that is not a number is refused on leaving.
    QLineEdit* number(std::string_view field);
    // Dates typed in any spelling the date box reads, shown as DD/MM/YYYY;
    // empty is a blank date.
    DateBox* date(std::string_view field);
    // A list of choices; `editable` lets the user type a value of his own.
    QComboBox* choice(std::string_view field, const ChoiceList& items, bool editable = false);
    // Logical fields ("T"/"F"), or text fields with codes (`on`/`off`).
    QCheckBox* flag(std::string_view field, const QString& caption, const char* on = "T",
                    const char* off = "F");
    // A read-only display of a field (looks read-only, skipped by Tab); of
    // a date field as DD/MM/YYYY.
    QLineEdit* shown(std::string_view field);
    QLineEdit* shownDate(std::string_view field);
    // Of a number field with two decimals, as the number boxes show them, so
    // a value worked out in the buffer reads as it will once stored.
    QLineEdit* shownNumber(std::string_view field);

    // The control a field is typed into (a display is none); nullptr
    // when the field has none here.  Names are matched without regard to
    // case, as the buffer matches them.
    QWidget* box(std::string_view field) const;

    void push();
    // Shows the buffer's values again in the read-only displays only: a
    // value worked out while a box is being typed in, which push() would
    // type over.
    void pushShown();
    // Called after every change a control made (the form refreshes labels).
    void onChanged(std::function<void(std::string_view)> fn) { changed_ = std::move(fn); }
    void setEnabled(bool enabled);

private:
    struct Bound {
        QWidget* widget;
        std::string field;
        enum Kind { Text, Number, Date, Choice, Flag, Shown, ShownDate, ShownNumber } kind;
        QString on, off;
        bool withoutBlanks = false;  // a code stored without its blanks
    };
    void store(std::string_view field, const std::string& value);
    void storeNumber(std::string_view field, Money value);
    void holdUnreadable(std::string_view field, const QString& typed, std::string why);
    void push(bool displaysOnly);
    // The field's check on leaving its box; false when it refused.
    bool leave(std::string_view field);
    // A number box refuses what its field cannot hold, naming itself as
    // the form's messages do.
    void limitToField(QLineEdit* edit, const std::string& field) const;
    // A number field's value as its box shows it.
    QString numberText(const std::string& field) const;

    RecordBuffer& buffer_;
    std::function<bool(std::string_view)> leave_;
    std::function<void(std::string_view)> changed_;
    std::vector<Bound> bound_;
    bool pushing_ = false;
};

// Stops the signals of every control of a form that is being destroyed:
// hiding it moves the focus, and a control left then must not reach the
// form's state, which is already gone.
void SilenceControls(QWidget* form);

// The message for typed text that is no date.
std::string NotADateMessage(const QString& text);

// Shows a date of the buffer as DD/MM/YYYY.
QString DateText(const RecordBuffer& buffer, std::string_view field);

}  // namespace tv
