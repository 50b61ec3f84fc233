#pragma once
// A cursor: one user's position, order, scope, filter and edit buffer on a
// shared Table.  Any number of cursors may work on one table; each sees
// the others' posted writes at once.
//
// Navigation follows the dataset habits of the callers: first(), next()
// and friends skip records hidden by the scope, the filter and (unless
// setShowDeleted(true)) the deleted flag.  next() past the last visible
// record sets eof() and leaves the cursor on that last record; prior()
// before the first sets bof().  An empty view has eof() and bof() set and
// recNo() 0, and its fields read blank.
//
// Editing: edit() or append(), then the set... calls, then post() or
// cancel(); moving, seeking or changing the order while editing throws
// XbaseError(InvalidState).  In a shared table edit() first locks the record (the engine's
// lock retries); when another user holds it, edit() throws
// XbaseError(Locked) with kRecordLockedMessage.  Character values are
// given and returned as UTF-8 and stored as Windows-1252; a character
// value longer than its field is cut to the field's width.  A character or
// memo text with a character Windows-1252 cannot hold (or bytes that are
// not UTF-8) is refused with XbaseError(ValueDoesNotFit) naming the table
// and field, and nothing is written: it is never stored as "?".  Number fields
// are written as decimal text, rounded half away from zero to the field's
// decimals; a value whose whole part does not fit the field's width is
// refused with XbaseError(ValueDoesNotFit) and nothing is written.
//
// A cursor stays on its record when a pack gives the record a new number;
// when its record goes (packed away, zapped, an append rolled back) the
// cursor has no record (eof() and bof()).  An edit whose record went, or
// that was begun inside a transaction that was then rolled back, cannot be
// posted: post() drops the edit and throws XbaseError(InvalidState).

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/table.h"

namespace tv::xbase {

// A field named (any case, first ten characters count) or numbered from 0.
class FieldKey {
public:
    FieldKey(std::string_view name) : name_(name) {}
    FieldKey(const char* name) : name_(name) {}
    FieldKey(const std::string& name) : name_(name) {}
    FieldKey(int index) : index_(index) {}
    // A number in range is answered here, without a call: the writers of
    // many rows name their fields by number, some hundreds for each row.
    int resolve(const Table& t) const {
        if (index_ >= 0 && std::size_t(index_) < t.fields().size()) return index_;
        return resolveSlow(t);
    }

private:
    int resolveSlow(const Table& t) const;
    std::string_view name_;
    int index_ = -1;
};

// Two names equal byte for byte, compared without a call for the short
// names fields have: readers and writers of many rows compare one at every
// field of every row to know that a remembered field number still holds.
inline bool SameNameText(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    if (n >= 8 && n <= 16) {
        std::uint64_t a0, a1, b0, b1;
        std::memcpy(&a0, a.data(), 8);
        std::memcpy(&b0, b.data(), 8);
        std::memcpy(&a1, a.data() + n - 8, 8);
        std::memcpy(&b1, b.data() + n - 8, 8);
        return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    }
    if (n >= 4 && n < 8) {
        std::uint32_t a0, a1, b0, b1;
        std::memcpy(&a0, a.data(), 4);
        std::memcpy(&b0, b.data(), 4);
        std::memcpy(&a1, a.data() + n - 4, 4);
        std::memcpy(&b1, b.data() + n - 4, 4);
        return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    }
    return a == b;
}

// Field numbers for a reader or writer that names the same fields in the
// same order on every row: the number found for the n-th name is kept and
// used again while that place names the same field of the same open
// table, so a row of a hundred fields costs a hundred short comparisons
// rather than a hundred lookups.  Another table (by Table::serial) or
// another name at a place looks the name up again.  One per reader; not
// shared between threads.
class FieldPlaces {
public:
    // Starts a row on `table`.
    void start(const Table& table);
    // The number of the next field of the row; a name the table lacks
    // throws XbaseError(NotFound) as a read by that name does.
    int next(std::string_view name);

private:
    struct Place {
        std::string name;
        int number = -1;
    };
    const Table* table_ = nullptr;
    std::uint64_t serial_ = 0;
    std::vector<Place> places_;
    std::size_t at_ = 0;
};

class Cursor {
public:
    explicit Cursor(std::shared_ptr<Table> table);
    ~Cursor();
    Cursor(Cursor&&) noexcept;
    Cursor& operator=(Cursor&&) noexcept;
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    Table& table() const { return *table_; }
    const std::shared_ptr<Table>& tablePtr() const { return table_; }

    // ---- order, scope, filter ------------------------------------------
    // Chooses a tag by name (any case); "" chooses record-number order.
    // Throws XbaseError(NotFound) for an unknown tag.  Keeps the current
    // record; the scope is cleared.
    void setTag(std::string_view name);
    std::string tag() const;
    // Orders by an ad-hoc key expression (a sort that no tag holds).
    void setOrderExpression(std::string_view expression, bool descending = false);
    // Limits the view to keys from `low` to `high` of the current order,
    // each compared on its own length (so "  12" to "  12" + "99" takes
    // every key beginning "  12").  Numeric and date orders take the
    // bounds as number and CCYYMMDD texts.  Requires an order.
    void setScope(std::string_view low, std::string_view high);
    // Clears the scope; a cursor left at the end moves to the first record.
    void clearScope();
    // Clears the scope and leaves the cursor where it is, even at the end:
    // for a cursor whose next move is a seek or a new scope, which then
    // need not read the first record first.
    void dropScope();
    bool hasScope() const { return scope_.has_value(); }
    // Limits the view to records for which the logical expression holds;
    // throws XbaseError(BadExpression) and keeps the old filter on error.
    void setFilter(std::string_view expression);
    void clearFilter();
    const std::string& filter() const;
    void setShowDeleted(bool show);
    bool showDeleted() const { return showDeleted_; }

    // ---- navigation -----------------------------------------------------
    bool first();
    bool last();
    bool next();
    bool prior();
    // Moves n visible records forward (negative: back).
    bool skip(long n);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    // Record number of the current record, 0 when there is none.
    std::uint32_t recNo() const { return recno_; }
    // Goes to a record by number, visible or not; false (position kept)
    // when there is no such record.
    bool go(std::uint32_t recno);
    // Exact seek on the current order: a character key may be a leading
    // part of the key.  Found: the first matching record becomes current.
    // Not found: false, and the position does not change.
    bool seek(std::string_view key);
    bool seek(double number);
    bool seek(Date date);
    // Soft seek: the first record at or after the key; true only when it
    // matches the key.  eof() when no record follows.
    bool seekNearest(std::string_view key);
    // The key of the current record in the current order (UTF-8 for
    // character keys; numbers and dates as text).
    std::string currentKey() const;
    // Counts the visible records (walks the view; keeps the position).
    std::uint32_t count();
    // Records in the table file, deleted ones included.
    std::uint32_t recordCount() const { return table_->recordCount(); }

    // ---- fields ---------------------------------------------------------
    bool hasField(std::string_view name) const { return table_->fieldIndex(name) >= 0; }
    // Character text without trailing blanks (memo: its text; number: its
    // decimal text; date: CCYYMMDD; logical: "T"/"F").
    std::string getString(FieldKey f) const;
    // The stored field exactly, padded to its width.
    std::string getRaw(FieldKey f) const;
    Money getMoney(FieldKey f) const;
    // Whole number, rounded half away from zero; throws for a number
    // beyond 64 bits.
    std::int64_t getInt(FieldKey f) const;
    Date getDate(FieldKey f) const;
    bool getBool(FieldKey f) const;
    std::string getMemo(FieldKey f) const;
    bool isBlank(FieldKey f) const;
    // True when the current record carries the deleted flag.
    bool deleted() const;

    // ---- editing --------------------------------------------------------
    enum class State { Browse, Edit, Append };
    State state() const { return state_; }
    void edit();
    void append();
    void post();
    void cancel();
    // Appends an empty record and posts it.
    void appendBlank();
    // Marks the current record deleted (posted at once).  When deleted
    // records are hidden the cursor moves to the next visible record, or
    // the prior one when none follows.
    void deleteRecord();
    // Removes the deleted flag of the current record.
    void recall();

    void setString(FieldKey f, std::string_view utf8);
    void setMoney(FieldKey f, Money value);
    void setInt(FieldKey f, std::int64_t value);
    // A decimal text ("12.345") for a number field.
    void setDecimal(FieldKey f, std::string_view text);
    void setDate(FieldKey f, Date value);
    void setBool(FieldKey f, bool value);
    void setMemo(FieldKey f, std::string_view utf8);
    // Blanks the field.
    void clear(FieldKey f);
    // Copies a field of another cursor's current record, converting
    // between types and sizes (the structure update's field assignment).
    void copyField(FieldKey dst, const Cursor& src, FieldKey srcField);

    // ---- locks ----------------------------------------------------------
    // Locks the current record for this cursor (always true in exclusive
    // use).  False when another user holds it after the lock retries.
    bool lockRecord();
    void unlockRecord();

private:
    struct Scope {
        std::string low, high;
    };

    void sync() const;
    // Follows the current record through packs, zaps and rollbacks since
    // the cursor last looked (recno_ becomes 0 when the record went).
    void followRenumbering() const;
    void restore(std::uint32_t recno);
    // restore() after a walk or seek that found nothing.
    void returnTo(std::uint32_t recno);
    // Whether any key of the order begins with `prefix` (encoded).
    bool indexHolds(std::string_view prefix) const;
    void requireBrowse(const char* what) const;
    void requireRecord(const char* what) const;
    void requireEditing(const char* what) const;
    // `withKey` false leaves key_ to the caller: a walk along the index
    // has the key at hand and sets it itself.
    bool visible(std::uint32_t recno, bool withKey = true);
    bool inScope(std::string_view key) const;
    void loadRecord(std::uint32_t recno, bool withKey = true);
    void setEmpty();
    void positionAt(std::uint32_t recno);
    bool forward(bool fromCurrent);
    bool backward(bool fromCurrent);
    bool scanOrdered(TagIndex::Pos p, bool ascending);
    bool ascendingIndex() const;
    std::string seekKey(std::string_view key) const;
    std::string numberKey(double v) const;
    bool seekEncoded(const std::string& key, bool soft);
    char* fieldPtr(int i) { return buffer_.data() + table_->fields()[std::size_t(i)].offset; }
    const char* fieldPtr(int i) const {
        return buffer_.data() + table_->fields()[std::size_t(i)].offset;
    }
    const FieldInfo& info(int i) const { return table_->fields()[std::size_t(i)]; }
    void writeNumber(int i, std::string_view text);
    void refuseUnwritable(int i, std::string_view utf8) const;
    // The number field `i` as a whole number of 10^-scale units, read
    // straight from its digits when it is stored as this engine writes it
    // (0 when it is all blanks); nullopt for any other text (the general
    // reading decides then).
    std::optional<std::int64_t> storedScaled(int i, int scale) const;
    std::string rawCp1252(int i) const;

    std::shared_ptr<Table> table_;
    std::shared_ptr<Table::Tag> tag_;
    std::optional<Scope> scope_;
    Expression filter_;
    bool showDeleted_ = false;

    mutable std::uint32_t recno_ = 0;
    std::string key_;  // key of the current record in the current order
    bool eof_ = true, bof_ = true;
    mutable std::uint64_t seenVersion_ = 0;
    mutable std::uint64_t seenRenumber_ = 0;
    // The transaction an edit or append was begun in (its rolled-back mark).
    std::shared_ptr<bool> editGroup_;
    mutable std::string buffer_;
    std::string scratch_;
    State state_ = State::Browse;
    bool lockTakenForEdit_ = false;
    std::map<int, std::string> pendingMemos_;  // field -> Windows-1252 text
    std::uint64_t id_ = 0;                     // owner of this cursor's locks
};

}  // namespace tv::xbase
