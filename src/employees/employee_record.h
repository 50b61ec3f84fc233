#pragma once
// The record buffer the employee dialogs edit: one table row's fields as
// texts, with the values as loaded kept beside them, so that the dialogs
// never edit a table cursor.  A check can then refuse a save with nothing
// posted, and "Undo" puts back what was loaded.
//
// Texts are as the engine reads them: character and memo fields their
// text, numbers their decimal text, dates CCYYMMDD (blank: empty) and
// logicals "T"/"F".  Field names are matched without regard to case.
// Writing back sets only the fields that changed, each by its type.
//
// Text typed for a number or date field that is no value of it ("12a",
// "31/02/2026") cannot be a field's value: the field keeps the value it
// had and the text is held beside it, with the message that refuses it,
// until the field is set again or the record is loaded, reverted or saved.
// A dialog then shows that text again rather than the value, and its save
// refuses it: what is saved is never a value other than the one shown.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/values/stored_number.h"
#include "platform/xbase/xbase.h"

namespace tv {

class TypedTexts;

class RecordBuffer {
public:
    // Takes the fields of the cursor's current row.
    void load(const xbase::Cursor& row);
    // The fields of the cursor's table, every one blank (a row to add).
    void loadBlank(const xbase::Cursor& table);
    bool loaded() const { return !types_.empty(); }

    bool has(std::string_view field) const;
    // The characters a character field holds; 0 for any other field (and
    // before a row is loaded).
    int textWidth(std::string_view field) const;
    // Throws std::invalid_argument for a field the table lacks.
    const std::string& get(std::string_view field) const;
    void set(std::string_view field, std::string_view value);

    Money money(std::string_view field) const;
    Date date(std::string_view field) const;
    bool flag(std::string_view field) const;
    int integer(std::string_view field) const;
    void setDate(std::string_view field, Date value);
    void setFlag(std::string_view field, bool value);
    void setInt(std::string_view field, int value);
    // A number field set as the table will hold it: rounded to the field's
    // decimals as the engine rounds (an exact half away from zero), so
    // that what the buffer holds, a box shows and a save stores is one
    // figure.
    void setNumber(std::string_view field, Money value);
    // The width and places of a number field (0, 0 before a row is
    // loaded).
    NumberFieldSize numberSize(std::string_view field) const;

    // Typed text that is no value of its number or date field, and why.
    struct UnreadableText {
        std::string field;
        std::string text;
        std::string why;
    };
    // Holds `text` for the field (its value stays); `why` is the message
    // that refuses it.
    void holdUnreadable(std::string_view field, std::string text, std::string why);
    // The text held for the field; nullptr when the field has none.
    const UnreadableText* unreadable(std::string_view field) const;
    // The text held first of those still held; nothing when none is.
    std::optional<UnreadableText> firstUnreadable() const;

    bool changed() const;
    bool changed(std::string_view field) const;
    std::vector<std::string> changedFields() const;

    // The first changed number field whose value does not fit its width
    // (the table would refuse it); nothing when all fit.
    std::optional<std::string> numberThatDoesNotFit() const;

    // Passes the changed character and memo fields to `texts`, the check
    // every typed text meets before a save (see TypedTexts); its apply()
    // then writes the fitted forms into this buffer.  `label` names a
    // field in messages (its name when it gives "").
    void fitTypedTexts(TypedTexts& texts,
                       const std::function<std::string(std::string_view)>& label = {});

    // Writes the changed fields into the cursor's edit or append buffer.
    void writeChanges(xbase::Cursor& row) const;
    // Puts back the values as loaded.
    void revert();
    // The values now stored become the loaded ones (after a save).
    void markSaved();

private:
    std::string key(std::string_view field) const;
    std::map<std::string, std::string> values_;
    std::map<std::string, std::string> loaded_;
    std::map<std::string, char> types_;
    std::map<std::string, std::pair<int, int>> widths_;  // length, decimals
    std::vector<UnreadableText> unreadable_;             // in the order typed
};

}  // namespace tv
