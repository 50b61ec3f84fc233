#include "platform/xbase/cursor.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstring>

#include "platform/values/codepage.h"
#include "platform/xbase/database.h"
#include "platform/xbase/dbf_format.h"

namespace tv::xbase {

using namespace detail;

namespace {

std::atomic<std::uint64_t> g_nextCursorId{1};

int ComparePrefix(std::string_view key, std::string_view bound) {
    const std::size_t n = std::min(key.size(), bound.size());
    const int c = n ? std::memcmp(key.data(), bound.data(), n) : 0;
    if (c != 0) return c;
    return key.size() < bound.size() ? -1 : 0;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return s;
}

std::string RightTrim(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return std::string(s);
}

// A number given as a magnitude with `scale` implied decimals (money: its
// units, scale 4; a whole number: scale 0) written as a number field's
// text, straight from the digits and exactly as FormatNumber writes the
// number's decimal text: rounded half away from zero to the field's
// decimals, a minus sign only before a value that is not zero, and a
// leading zero dropped when only that makes it fit.  False, with nothing
// written, when it does not fit the width.
// "00" to "99": digits are written two at a time.
constexpr auto kDigitPairs = [] {
    std::array<char, 200> t{};
    for (int i = 0; i < 100; ++i) {
        t[std::size_t(2 * i)] = char('0' + i / 10);
        t[std::size_t(2 * i + 1)] = char('0' + i % 10);
    }
    return t;
}();

constexpr std::uint64_t kPow10[] = {1ull,
                                    10ull,
                                    100ull,
                                    1000ull,
                                    10000ull,
                                    100000ull,
                                    1000000ull,
                                    10000000ull,
                                    100000000ull,
                                    1000000000ull,
                                    10000000000ull,
                                    100000000000ull,
                                    1000000000000ull,
                                    10000000000000ull,
                                    100000000000000ull,
                                    1000000000000000ull,
                                    10000000000000000ull,
                                    100000000000000000ull,
                                    1000000000000000000ull,
                                    10000000000000000000ull};

int DecimalDigits(std::uint64_t v) {
    // log10 from the bit width (1233/4096 is just above log10(2)), then
    // one comparison puts it right.  Zero counts as one; setting the lowest
    // bit never carries a number across a power of ten (those are even).
    const std::uint64_t u = v | 1;
    const int t = (int(std::bit_width(u)) * 1233) >> 12;
    return t + 1 - int(u < kPow10[t]);
}

// Writes the `count` last decimal digits of `v` backwards ending at `at`;
// returns where they start.
char* PutDigitsBack(char* at, std::uint64_t v, int count) {
    for (; count >= 2; count -= 2) {
        at -= 2;
        std::memcpy(at, kDigitPairs.data() + 2 * (v % 100), 2);
        v /= 100;
    }
    if (count == 1) *--at = char('0' + v % 10);
    return at;
}

bool FormatScaled(bool negative, std::uint64_t magnitude, int scale, int width, int decimals,
                  char* field) {
    const int kept = std::min(decimals, scale);
    const std::uint64_t drop = kPow10[scale - kept];
    std::uint64_t q = magnitude / drop;
    if (magnitude % drop >= drop / 2 && drop > 1) ++q;
    const std::uint64_t whole = q / kPow10[kept];
    // The text's length is known before a digit is written, so the digits
    // go straight into the field from its last byte back: no digit is
    // formatted twice and nothing is copied into place.
    const int places = decimals > 0 ? std::min(decimals, 40) : 0;
    const int wholeDigits = DecimalDigits(whole);
    const bool minus = negative && q != 0;
    int length = int(minus) + wholeDigits + (places > 0 ? places + 1 : 0);
    // A lone leading zero before the point goes when only that makes the
    // text fit.
    bool dropZero = false;
    if (length > width) {
        if (whole != 0 || places == 0 || length - 1 > width) return false;
        dropZero = true;
        --length;
    }
    char* at = field + width;
    if (places > 0) {
        for (int k = kept; k < places; ++k) *--at = '0';
        at = PutDigitsBack(at, q % kPow10[kept], kept);
        *--at = '.';
    }
    if (!dropZero) at = PutDigitsBack(at, whole, wholeDigits);
    if (minus) *--at = '-';
    char* p = field;
    for (; at - p >= 8; p += 8) std::memcpy(p, "        ", 8);
    while (p != at) *p++ = ' ';
    return true;
}

}  // namespace

namespace {

bool IsAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// What a number field's bytes hold, read in one pass.
enum class Stored {
    // Exactly what writing its number into a field of the width and
    // decimals would store: blanks, an optional minus (not on a zero), the
    // whole digits without leading zeros ("0" alone for none), and when
    // there are decimals the point and that many digits.  Such a value is
    // read from its digits and copied between like fields as it stands,
    // with no formatting round trip.
    AsWritten,
    Blanks,  // nothing but blanks: no value
    Other,   // anything else: the general reading decides
};

// Reads `text` as a field of `width` and `decimals`; for AsWritten,
// `digits` is the magnitude of its digits as a whole number (wrapping when
// there are too many) and `negative` its sign.
Stored ReadStored(std::string_view text, int width, int decimals, std::uint64_t& digits,
                  bool& negative) {
    if (text.size() != std::size_t(width)) return Stored::Other;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && *p == ' ') ++p;
    if (p == end) return Stored::Blanks;
    negative = *p == '-';
    if (negative) ++p;
    const char* const wholeAt = p;
    std::uint64_t v = 0;
    unsigned any = 0;  // not zero once a digit is not zero
    for (; p != end && unsigned(*p - '0') <= 9; ++p) {
        v = v * 10 + unsigned(*p - '0');
        any |= unsigned(*p - '0');
    }
    if (p == wholeAt || (p - wholeAt > 1 && *wholeAt == '0')) return Stored::Other;
    if (decimals > 0) {
        if (end - p != decimals + 1 || *p != '.') return Stored::Other;
        for (++p; p != end; ++p) {
            const unsigned d = unsigned(*p - '0');
            if (d > 9) return Stored::Other;
            v = v * 10 + d;
            any |= d;
        }
    }
    if (p != end || (negative && any == 0)) return Stored::Other;
    digits = v;
    return Stored::AsWritten;
}

bool IsStoredAs(std::string_view text, int width, int decimals) {
    std::uint64_t digits = 0;
    bool negative = false;
    return ReadStored(text, width, decimals, digits, negative) == Stored::AsWritten;
}

}  // namespace

int FieldKey::resolveSlow(const Table& t) const {
    if (index_ >= 0) {
        if (std::size_t(index_) >= t.fields().size())
            throw XbaseError(ErrorCode::NotFound, "Table " + t.name() + " has no field number " +
                                                      std::to_string(index_));
        return index_;
    }
    const int i = t.fieldIndex(name_);
    if (i < 0)
        throw XbaseError(ErrorCode::NotFound,
                         "Table " + t.name() + " has no field " + std::string(name_));
    return i;
}

void FieldPlaces::start(const Table& table) {
    table_ = &table;
    if (serial_ != table.serial()) {
        serial_ = table.serial();
        places_.clear();
    }
    at_ = 0;
}

int FieldPlaces::next(std::string_view name) {
    if (table_ == nullptr)
        throw XbaseError(ErrorCode::InvalidState, "Field places were used before a row began");
    const std::size_t at = at_++;
    if (at < places_.size() && SameNameText(places_[at].name, name)) return places_[at].number;
    const int number = FieldKey(name).resolve(*table_);
    if (at >= places_.size()) places_.resize(at + 1);
    places_[at] = {std::string(name), number};
    return number;
}

// Cursor ids identify lock owners; a moved cursor keeps its id.
struct CursorId {
    static std::uint64_t next() { return g_nextCursorId++; }
};

Cursor::Cursor(std::shared_ptr<Table> table) : table_(std::move(table)) {
    if (!table_) throw XbaseError(ErrorCode::InvalidState, "A cursor needs a table");
    table_->requireOpen();
    showDeleted_ = table_->settings_.showDeletedByDefault;
    buffer_ = table_->blankRecord();
    id_ = CursorId::next();
    seenRenumber_ = table_->renumbering();
    first();
}

Cursor::~Cursor() {
    if (table_ && table_->isOpen()) table_->unlockAll(id_);
}

Cursor::Cursor(Cursor&& o) noexcept = default;
Cursor& Cursor::operator=(Cursor&& o) noexcept {
    if (this != &o) {
        if (table_ && table_->isOpen()) table_->unlockAll(id_);
        table_ = std::move(o.table_);
        tag_ = std::move(o.tag_);
        scope_ = std::move(o.scope_);
        filter_ = std::move(o.filter_);
        showDeleted_ = o.showDeleted_;
        recno_ = o.recno_;
        key_ = std::move(o.key_);
        eof_ = o.eof_;
        bof_ = o.bof_;
        seenVersion_ = o.seenVersion_;
        seenRenumber_ = o.seenRenumber_;
        editGroup_ = std::move(o.editGroup_);
        buffer_ = std::move(o.buffer_);
        state_ = o.state_;
        lockTakenForEdit_ = o.lockTakenForEdit_;
        pendingMemos_ = std::move(o.pendingMemos_);
        id_ = o.id_;
    }
    return *this;
}

// ---- state -----------------------------------------------------------------------

void Cursor::followRenumbering() const {
    if (seenRenumber_ == table_->renumbering()) return;
    recno_ = table_->followRecord(recno_, seenRenumber_);
    seenRenumber_ = table_->renumbering();
    seenVersion_ = 0;  // the record is read again at its number
}

void Cursor::sync() const {
    table_->requireOpen();
    table_->syncShared();
    followRenumbering();
    if (seenVersion_ == table_->version()) return;
    auto* self = const_cast<Cursor*>(this);
    self->seenVersion_ = table_->version();
    if (tag_ && !tag_->canonicalName.empty() && table_->findTag(tag_->canonicalName) != tag_) {
        self->tag_ = table_->findTag(tag_->canonicalName);
        if (!tag_) self->scope_.reset();
    }
    if (state_ != State::Browse) return;
    if (recno_ == 0 || recno_ > table_->recordCount()) {
        // The record went away (a rolled-back append, a pack).
        self->setEmpty();
        return;
    }
    table_->readRecord(recno_, self->buffer_.data());
    if (tag_) table_->makeKey(*tag_, buffer_.data(), self->key_);
}

void Cursor::setEmpty() {
    recno_ = 0;
    key_.clear();
    buffer_ = table_->blankRecord();
    eof_ = bof_ = true;
    seenVersion_ = table_->version();
    seenRenumber_ = table_->renumbering();
}

void Cursor::loadRecord(std::uint32_t recno, bool withKey) {
    if (buffer_.size() != table_->recordLength()) buffer_.resize(table_->recordLength());
    table_->readRecord(recno, buffer_.data());
    recno_ = recno;
    if (tag_ && withKey) table_->makeKey(*tag_, buffer_.data(), key_);
    seenVersion_ = table_->version();
    seenRenumber_ = table_->renumbering();
}

bool Cursor::visible(std::uint32_t recno, bool withKey) {
    loadRecord(recno, withKey);
    if (!showDeleted_ && buffer_[0] == '*') return false;
    if (!filter_.empty() && !filter_.isTrue(buffer_.data(), table_->memoSource())) return false;
    return true;
}

void Cursor::requireRecord(const char* what) const {
    sync();
    if (recno_ == 0)
        throw XbaseError(ErrorCode::InvalidState, std::string(what) + ": table " + table_->name() +
                                                      " has no current record");
}

void Cursor::requireEditing(const char* what) const {
    if (state_ == State::Browse)
        throw XbaseError(ErrorCode::InvalidState, std::string(what) + ": table " + table_->name() +
                                                      " is not being edited (call edit or append)");
    table_->requireOpen();
}

void Cursor::requireBrowse(const char* what) const {
    if (state_ != State::Browse)
        throw XbaseError(
            ErrorCode::InvalidState,
            std::string(what) + ": post or cancel the edit of table " + table_->name() + " first");
    sync();
}

// ---- order, scope, filter ------------------------------------------------------------

void Cursor::setTag(std::string_view name) {
    requireBrowse("Choosing an order");
    if (name.empty()) {
        tag_.reset();
    } else {
        auto t = table_->findTag(name);
        if (!t) {
            std::string why = "Table " + table_->name() + " has no tag " + std::string(name);
            if (!table_->indexProblem_.empty()) why += " (" + table_->indexProblem_ + ")";
            throw XbaseError(ErrorCode::NotFound, why);
        }
        tag_ = std::move(t);
    }
    scope_.reset();
    key_.clear();
    if (recno_ && tag_) table_->makeKey(*tag_, buffer_.data(), key_);
}

std::string Cursor::tag() const {
    return tag_ ? tag_->def.name : std::string();
}

void Cursor::setOrderExpression(std::string_view expression, bool descending) {
    requireBrowse("Choosing an order");
    tag_ = table_->addTemporaryTag(std::string(expression), descending);
    scope_.reset();
    key_.clear();
    if (recno_) table_->makeKey(*tag_, buffer_.data(), key_);
}

std::string Cursor::numberKey(double v) const {
    std::string k(8, '\0');
    EncodeNumberKey(v, k.data());
    return k;
}

std::string Cursor::seekKey(std::string_view key) const {
    switch (tag_->keyType) {
        case ValueType::Character: {
            // Plain ASCII is the same bytes in Windows-1252: no conversion.
            if (IsAscii(key)) return std::string(key.substr(0, tag_->keyLength));
            std::string k = Utf8ToCp1252(key);
            if (k.size() > tag_->keyLength) k.resize(tag_->keyLength);
            return k;
        }
        case ValueType::Number: {
            const std::string_view t = Trim(key);
            double v = 0;
            if (!t.empty()) {
                const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
                if (r.ec != std::errc() || r.ptr != t.data() + t.size())
                    throw XbaseError(ErrorCode::ValueDoesNotFit, "\"" + std::string(key) +
                                                                     "\" is not a number for tag " +
                                                                     tag_->canonicalName);
            }
            return numberKey(v);
        }
        case ValueType::Date: {
            const std::string_view t = Trim(key);
            std::int32_t serial = kBlankDate;
            if (!t.empty()) {
                if (t.size() != 8 || (serial = ParseDate(t.data())) == kBlankDate)
                    throw XbaseError(ErrorCode::ValueDoesNotFit,
                                     "\"" + std::string(key) +
                                         "\" is not a CCYYMMDD date for tag " +
                                         tag_->canonicalName);
            }
            std::string k(8, '\0');
            EncodeDateKey(serial, k.data());
            return k;
        }
        case ValueType::Logical: {
            const std::string_view t = Trim(key);
            const bool v = !t.empty() && (t[0] == 'T' || t[0] == 't' || t[0] == 'Y' || t[0] == 'y');
            return std::string(1, v ? 'T' : 'F');
        }
    }
    return std::string();
}

void Cursor::setScope(std::string_view low, std::string_view high) {
    requireBrowse("Setting a scope");
    if (!tag_)
        throw XbaseError(ErrorCode::InvalidState,
                         "A scope on table " + table_->name() + " needs an order");
    Scope s;
    s.low = low.empty() ? std::string() : seekKey(low);
    s.high = high.empty() ? std::string() : seekKey(high);
    scope_ = std::move(s);
    first();
}

void Cursor::clearScope() {
    requireBrowse("Clearing a scope");
    scope_.reset();
    if (recno_ == 0) first();
}

void Cursor::dropScope() {
    requireBrowse("Clearing a scope");
    scope_.reset();
}

void Cursor::setFilter(std::string_view expression) {
    requireBrowse("Setting a filter");
    if (expression.find_first_not_of(" \t") == std::string_view::npos) {
        clearFilter();
        return;
    }
    Expression e = Expression::compile(expression, table_->fields());
    if (e.type() != ValueType::Logical)
        throw XbaseError(ErrorCode::BadExpression,
                         "The filter \"" + std::string(expression) + "\" is not a condition");
    filter_ = std::move(e);
    first();
}

void Cursor::clearFilter() {
    requireBrowse("Clearing a filter");
    filter_ = Expression();
    if (recno_ == 0) first();
}

const std::string& Cursor::filter() const {
    return filter_.text();
}

void Cursor::setShowDeleted(bool show) {
    showDeleted_ = show;
}

// ---- navigation ----------------------------------------------------------------------

bool Cursor::inScope(std::string_view key) const {
    if (!scope_) return true;
    if (!scope_->low.empty() && ComparePrefix(key, scope_->low) < 0) return false;
    if (!scope_->high.empty() && ComparePrefix(key, scope_->high) > 0) return false;
    return true;
}

bool Cursor::ascendingIndex() const {
    return !tag_ || !tag_->def.descending;
}

// Walks the index from `p` (up) or from the entry before `p` (down) to the
// first visible record inside the scope.
bool Cursor::scanOrdered(TagIndex::Pos p, bool up) {
    const TagIndex& idx = *tag_->index;
    if (!up && !idx.prev(p)) return false;
    std::string key;
    for (;;) {
        if (up && p == idx.end()) return false;
        const std::string_view k = idx.keyAt(p);
        bool candidate = true;
        if (scope_) {
            const bool belowLow = !scope_->low.empty() && ComparePrefix(k, scope_->low) < 0;
            const bool aboveHigh = !scope_->high.empty() && ComparePrefix(k, scope_->high) > 0;
            if (up ? aboveHigh : belowLow) return false;  // left the scope for good
            candidate = !belowLow && !aboveHigh;
        }
        if (candidate) {
            // The entry's key is the record's key: it is not made again
            // from the record.  A record passed over leaves key_ as it is;
            // every caller sets key_ again when the walk finds nothing.
            key.assign(k);
            const std::uint32_t r = idx.recnoAt(p);
            if (visible(r, false)) {
                key_ = key;
                return true;
            }
        }
        if (up)
            idx.next(p);
        else if (!idx.prev(p))
            return false;
    }
}

bool Cursor::forward(bool fromCurrent) {
    if (!tag_) {
        const std::uint32_t n = table_->recordCount();
        for (std::uint32_t r = fromCurrent ? recno_ + 1 : 1; r <= n; ++r)
            if (visible(r)) return true;
        return false;
    }
    const TagIndex& idx = *tag_->index;
    if (ascendingIndex()) {
        if (fromCurrent) return scanOrdered(idx.upperEntry(key_, recno_), true);
        return scanOrdered(
            scope_ && !scope_->low.empty() ? idx.lowerPrefix(scope_->low) : idx.begin(), true);
    }
    if (fromCurrent) return scanOrdered(idx.lowerEntry(key_, recno_), false);
    return scanOrdered(scope_ && !scope_->high.empty() ? idx.upperPrefix(scope_->high) : idx.end(),
                       false);
}

bool Cursor::backward(bool fromCurrent) {
    if (!tag_) {
        std::uint32_t r = fromCurrent ? recno_ : table_->recordCount() + 1;
        while (r > 1)
            if (visible(--r)) return true;
        return false;
    }
    const TagIndex& idx = *tag_->index;
    if (ascendingIndex()) {
        if (fromCurrent) return scanOrdered(idx.lowerEntry(key_, recno_), false);
        return scanOrdered(
            scope_ && !scope_->high.empty() ? idx.upperPrefix(scope_->high) : idx.end(), false);
    }
    if (fromCurrent) return scanOrdered(idx.upperEntry(key_, recno_), true);
    return scanOrdered(scope_ && !scope_->low.empty() ? idx.lowerPrefix(scope_->low) : idx.begin(),
                       true);
}

bool Cursor::first() {
    requireBrowse("Moving");
    if (forward(false)) {
        eof_ = bof_ = false;
        return true;
    }
    setEmpty();
    return false;
}

bool Cursor::last() {
    requireBrowse("Moving");
    if (backward(false)) {
        eof_ = bof_ = false;
        return true;
    }
    setEmpty();
    return false;
}

void Cursor::restore(std::uint32_t recno) {
    if (recno != 0 && recno <= table_->recordCount())
        loadRecord(recno);
    else
        setEmpty();
}

void Cursor::returnTo(std::uint32_t recno) {
    // A walk that read no record stopped on the index alone (the next key
    // was out of scope or did not match): the record it started from is
    // still in the buffer, as read, unless the table changed meanwhile.
    // Any record the walk read would have moved recno_.
    if (recno != 0 && recno_ == recno && seenVersion_ == table_->version() &&
        seenRenumber_ == table_->renumbering())
        return;
    restore(recno);
}

bool Cursor::next() {
    requireBrowse("Moving");
    if (recno_ == 0) {
        eof_ = true;
        return false;
    }
    const std::uint32_t old = recno_;
    const std::string oldKey = key_;
    if (forward(true)) {
        eof_ = bof_ = false;
        return true;
    }
    returnTo(old);
    key_ = oldKey;
    eof_ = true;
    return false;
}

bool Cursor::prior() {
    requireBrowse("Moving");
    if (recno_ == 0) {
        bof_ = true;
        return false;
    }
    const std::uint32_t old = recno_;
    const std::string oldKey = key_;
    if (backward(true)) {
        eof_ = bof_ = false;
        return true;
    }
    returnTo(old);
    key_ = oldKey;
    bof_ = true;
    return false;
}

bool Cursor::skip(long n) {
    bool ok = true;
    for (; n > 0 && ok; --n) ok = next();
    for (; n < 0 && ok; ++n) ok = prior();
    return ok;
}

bool Cursor::go(std::uint32_t recno) {
    requireBrowse("Moving");
    if (recno < 1 || recno > table_->recordCount()) return false;
    loadRecord(recno);
    eof_ = bof_ = false;
    return true;
}

bool Cursor::seekEncoded(const std::string& key, bool soft) {
    requireBrowse("Seeking");
    if (!tag_)
        throw XbaseError(ErrorCode::InvalidState,
                         "Seeking in table " + table_->name() + " needs an order");
    const TagIndex& idx = *tag_->index;
    if (!soft && !indexHolds(key)) {
        // Nothing to find: the cursor stays where it was without reading.
        if (recno_ == 0 || recno_ > table_->recordCount()) setEmpty();
        return false;
    }
    const std::uint32_t old = recno_;
    const std::string oldKey = key_;
    const bool found = ascendingIndex() ? scanOrdered(idx.lowerPrefix(key), true)
                                        : scanOrdered(idx.upperPrefix(key), false);
    const bool match = found && ComparePrefix(key_, key) == 0;
    if (match || (soft && found)) {
        eof_ = bof_ = false;
        return match;
    }
    if (soft) {  // nothing at or after the key
        if (!last()) return false;
        eof_ = true;
        return false;
    }
    returnTo(old);
    key_ = oldKey;
    return false;
}

bool Cursor::indexHolds(std::string_view prefix) const {
    // Entries are in key order, so the entry nearest the prefix tells
    // whether any key begins with it.
    const TagIndex& idx = *tag_->index;
    if (ascendingIndex()) {
        const TagIndex::Pos p = idx.lowerPrefix(prefix);
        return p != idx.end() && ComparePrefix(idx.keyAt(p), prefix) == 0;
    }
    TagIndex::Pos p = idx.upperPrefix(prefix);
    return idx.prev(p) && ComparePrefix(idx.keyAt(p), prefix) == 0;
}

bool Cursor::seek(std::string_view key) {
    requireBrowse("Seeking");
    if (!tag_)
        throw XbaseError(ErrorCode::InvalidState,
                         "Seeking in table " + table_->name() + " needs an order");
    return seekEncoded(seekKey(key), false);
}

bool Cursor::seekNearest(std::string_view key) {
    requireBrowse("Seeking");
    if (!tag_)
        throw XbaseError(ErrorCode::InvalidState,
                         "Seeking in table " + table_->name() + " needs an order");
    return seekEncoded(seekKey(key), true);
}

bool Cursor::seek(double number) {
    requireBrowse("Seeking");
    if (!tag_ || tag_->keyType != ValueType::Number)
        throw XbaseError(ErrorCode::InvalidState,
                         "The order of table " + table_->name() + " is not numeric");
    return seekEncoded(numberKey(number), false);
}

bool Cursor::seek(Date date) {
    requireBrowse("Seeking");
    if (!tag_)
        throw XbaseError(ErrorCode::InvalidState,
                         "Seeking in table " + table_->name() + " needs an order");
    if (tag_->keyType == ValueType::Date) {
        std::string k(8, '\0');
        EncodeDateKey(date.isBlank() ? kBlankDate : date.serial(), k.data());
        return seekEncoded(k, false);
    }
    return seek(date.toDtos());
}

std::string Cursor::currentKey() const {
    sync();
    if (!tag_ || recno_ == 0) return std::string();
    Value v;
    tag_->key.evaluate(buffer_.data(), v, table_->memoSource());
    switch (v.type) {
        case ValueType::Character:
            return Cp1252ToUtf8(v.text);
        case ValueType::Number:
            return DoubleText(v.number);
        case ValueType::Date: {
            char d[8];
            FormatDate(v.date, d);
            return std::string(d, 8);
        }
        case ValueType::Logical:
            return v.logical ? "T" : "F";
    }
    return std::string();
}

std::uint32_t Cursor::count() {
    requireBrowse("Counting");
    const std::uint32_t old = recno_;
    const std::string oldKey = key_;
    const bool oldEof = eof_, oldBof = bof_;
    std::uint32_t n = 0;
    if (forward(false)) {
        ++n;
        while (forward(true)) ++n;
    }
    restore(old);
    key_ = oldKey;
    eof_ = oldEof;
    bof_ = oldBof;
    return n;
}

// ---- reading fields ---------------------------------------------------------------------

std::string Cursor::rawCp1252(int i) const {
    return std::string(fieldPtr(i), std::size_t(info(i).length));
}

std::string Cursor::getString(FieldKey f) const {
    if (state_ == State::Browse) sync();
    const int i = f.resolve(*table_);
    switch (info(i).type) {
        case 'C': {
            std::string_view text(fieldPtr(i), std::size_t(info(i).length));
            while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
                text.remove_suffix(1);
            // Plain ASCII reads the same in both code pages.
            for (const char c : text)
                if (static_cast<unsigned char>(c) >= 0x80) return Cp1252ToUtf8(text);
            return std::string(text);
        }
        case 'M':
            return getMemo(i);
        case 'N': {
            auto t = NumberText(fieldPtr(i), std::size_t(info(i).length));
            return t ? *t : std::string(Trim(rawCp1252(i)));
        }
        case 'L':
            return IsBlankLogical(*fieldPtr(i)) ? std::string() : std::string(1, *fieldPtr(i));
        default:
            return std::string(Trim(rawCp1252(i)));
    }
}

std::optional<std::int64_t> Cursor::storedScaled(int i, int scale) const {
    const FieldInfo& fi = info(i);
    // Only what this engine writes, with at most `scale` decimals and few
    // enough digits that the scaled value cannot overflow; a field of
    // blanks reads as zero, as the general reading has it.
    if (fi.decimals > scale || fi.length + scale - fi.decimals > 18) return std::nullopt;
    std::uint64_t digits = 0;
    bool negative = false;
    switch (ReadStored({fieldPtr(i), std::size_t(fi.length)}, fi.length, fi.decimals, digits,
                       negative)) {
        case Stored::AsWritten:
            break;
        case Stored::Blanks:
            return 0;
        case Stored::Other:
            return std::nullopt;
    }
    auto v = std::int64_t(digits);
    for (int k = fi.decimals; k < scale; ++k) v *= 10;
    return negative ? -v : v;
}

std::string Cursor::getRaw(FieldKey f) const {
    if (state_ == State::Browse) sync();
    return Cp1252ToUtf8(rawCp1252(f.resolve(*table_)));
}

Money Cursor::getMoney(FieldKey f) const {
    if (state_ == State::Browse) sync();
    const int i = f.resolve(*table_);
    if (info(i).type != 'N')
        throw XbaseError(ErrorCode::InvalidState,
                         "Field " + info(i).name + " of " + table_->name() + " is not a number");
    if (const auto units = storedScaled(i, 4)) return Money::fromUnits(*units);
    const auto t = NumberText(fieldPtr(i), std::size_t(info(i).length));
    if (!t)
        throw XbaseError(ErrorCode::BadFormat, "Field " + info(i).name + " of " + table_->name() +
                                                   " holds \"" + Cp1252ToUtf8(rawCp1252(i)) +
                                                   "\", not a number");
    if (t->empty()) return Money();
    const auto m = Money::parse(*t);
    if (!m)
        throw XbaseError(ErrorCode::BadFormat,
                         "Field " + info(i).name + " holds a number beyond the money range");
    return *m;
}

std::int64_t Cursor::getInt(FieldKey f) const {
    if (state_ == State::Browse) sync();
    const int i = f.resolve(*table_);
    if (info(i).type != 'N')
        throw XbaseError(ErrorCode::InvalidState,
                         "Field " + info(i).name + " of " + table_->name() + " is not a number");
    if (info(i).decimals == 0)
        if (const auto v = storedScaled(i, 0)) return *v;
    const auto t = NumberText(fieldPtr(i), std::size_t(info(i).length));
    if (!t)
        throw XbaseError(ErrorCode::BadFormat, "Field " + info(i).name + " of " + table_->name() +
                                                   " holds \"" + Cp1252ToUtf8(rawCp1252(i)) +
                                                   "\", not a number");
    if (t->empty()) return 0;
    // Another program's wide number field may hold more digits than any
    // 64-bit number: that is an error, not a value.
    const auto whole = FormatNumber(*t, 21, 0);
    std::int64_t v = 0;
    const std::string_view w = whole ? Trim(*whole) : std::string_view();
    const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
    if (!whole || r.ec != std::errc())
        throw XbaseError(ErrorCode::ValueDoesNotFit,
                         "Field " + info(i).name + " holds a number beyond 64 bits");
    return v;
}

Date Cursor::getDate(FieldKey f) const {
    if (state_ == State::Browse) sync();
    const int i = f.resolve(*table_);
    if (info(i).type != 'D' && info(i).type != 'C')
        throw XbaseError(ErrorCode::InvalidState,
                         "Field " + info(i).name + " of " + table_->name() + " is not a date");
    if (info(i).length < 8) return Date();
    const std::int32_t s = ParseDate(fieldPtr(i));
    return s == kBlankDate ? Date() : Date::fromSerial(s);
}

bool Cursor::getBool(FieldKey f) const {
    if (state_ == State::Browse) sync();
    const int i = f.resolve(*table_);
    if (info(i).type != 'L')
        throw XbaseError(ErrorCode::InvalidState,
                         "Field " + info(i).name + " of " + table_->name() + " is not logical");
    const char c = *fieldPtr(i);
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

std::string Cursor::getMemo(FieldKey f) const {
    if (state_ == State::Browse) sync();
    const int i = f.resolve(*table_);
    if (info(i).type != 'M')
        throw XbaseError(ErrorCode::InvalidState,
                         "Field " + info(i).name + " of " + table_->name() + " is not a memo");
    const auto it = pendingMemos_.find(i);
    if (it != pendingMemos_.end()) return Cp1252ToUtf8(it->second);
    return Cp1252ToUtf8(table_->readMemo(fieldPtr(i)));
}

bool Cursor::isBlank(FieldKey f) const {
    if (state_ == State::Browse) sync();
    const int i = f.resolve(*table_);
    switch (info(i).type) {
        case 'M':
            return getMemo(i).empty();
        case 'L':
            return IsBlankLogical(*fieldPtr(i));
        default:
            return IsBlank(fieldPtr(i), std::size_t(info(i).length));
    }
}

bool Cursor::deleted() const {
    if (state_ == State::Browse) sync();
    return recno_ != 0 && buffer_[0] == '*';
}

// ---- editing ----------------------------------------------------------------------------

void Cursor::edit() {
    requireBrowse("Editing");
    requireRecord("Editing");
    lockTakenForEdit_ = false;
    if (table_->mode() == OpenMode::Shared) {
        const bool held =
            table_->recordLocks_.count(recno_) && table_->recordLocks_.at(recno_) == id_;
        if (!held) {
            if (!table_->lockRecord(recno_, id_))
                throw XbaseError(ErrorCode::Locked, std::string(kRecordLockedMessage));
            lockTakenForEdit_ = true;
        }
    }
    loadRecord(recno_);  // edit the record as it is now
    pendingMemos_.clear();
    editGroup_ = table_->inTransaction() ? table_->context_->rolledBack : nullptr;
    state_ = State::Edit;
}

void Cursor::append() {
    requireBrowse("Appending");
    buffer_ = table_->blankRecord();
    pendingMemos_.clear();
    editGroup_ = table_->inTransaction() ? table_->context_->rolledBack : nullptr;
    state_ = State::Append;
}

void Cursor::post() {
    requireEditing("Posting");
    try {
        table_->requireWriteGroup("Posting to");
    } catch (const XbaseError&) {
        cancel();
        throw;
    }
    // Posting an edit of a rolled-back group on its own would bring back
    // part of what the rollback undid; an edit of a record that went would
    // overwrite whichever record now has its number.
    if (editGroup_ && *editGroup_) {
        cancel();
        throw XbaseError(ErrorCode::InvalidState,
                         "The changes to table " + table_->name() +
                             " belonged to a group of writes that was rolled back;"
                             " they were not saved");
    }
    followRenumbering();
    if (state_ == State::Edit && recno_ == 0) {
        cancel();
        throw XbaseError(ErrorCode::InvalidState,
                         "The record of table " + table_->name() +
                             " being edited was removed (pack or zap); the changes"
                             " were not saved");
    }
    for (const auto& [i, text] : pendingMemos_) {
        const std::string ref = table_->writeMemo(text);
        std::memcpy(fieldPtr(i), ref.data(), 10);
    }
    pendingMemos_.clear();
    if (state_ == State::Edit) {
        table_->writeRecord(recno_, buffer_.data());
    } else {
        recno_ = table_->appendRecord(buffer_.data());
    }
    state_ = State::Browse;
    editGroup_.reset();
    if (lockTakenForEdit_) table_->unlockRecord(recno_, id_);
    lockTakenForEdit_ = false;
    if (tag_) table_->makeKey(*tag_, buffer_.data(), key_);
    seenVersion_ = table_->version();
    seenRenumber_ = table_->renumbering();
    eof_ = bof_ = false;
}

void Cursor::cancel() {
    if (state_ == State::Browse) return;
    const bool wasEdit = state_ == State::Edit;
    state_ = State::Browse;
    editGroup_.reset();
    pendingMemos_.clear();
    const std::uint32_t lockedRecno = recno_;  // the number the edit's lock was taken on
    if (table_->isOpen()) followRenumbering();
    if (lockTakenForEdit_ && table_->isOpen()) table_->unlockRecord(lockedRecno, id_);
    lockTakenForEdit_ = false;
    if (!table_->isOpen()) return;
    if (wasEdit || recno_ != 0)
        restore(recno_);
    else
        setEmpty();
}

void Cursor::appendBlank() {
    append();
    post();
}

void Cursor::deleteRecord() {
    requireBrowse("Deleting");
    requireRecord("Deleting");
    edit();
    buffer_[0] = '*';
    post();
    if (showDeleted_) return;
    if (next()) return;
    if (prior()) {
        eof_ = false;
        return;
    }
    setEmpty();
}

void Cursor::recall() {
    requireBrowse("Recalling");
    requireRecord("Recalling");
    edit();
    buffer_[0] = ' ';
    post();
}

// ---- writing fields ---------------------------------------------------------------------

void Cursor::writeNumber(int i, std::string_view text) {
    const FieldInfo& fi = info(i);
    if (Trim(text).empty()) {
        std::memset(fieldPtr(i), ' ', std::size_t(fi.length));
        return;
    }
    const auto s = FormatNumber(text, fi.length, fi.decimals);
    if (!s) {
        throw XbaseError(ErrorCode::ValueDoesNotFit,
                         "The value " + std::string(Trim(text)) + " does not fit field " + fi.name +
                             " N(" + std::to_string(fi.length) + "," + std::to_string(fi.decimals) +
                             ") of table " + table_->name());
    }
    std::memcpy(fieldPtr(i), s->data(), std::size_t(fi.length));
}

// A letter the code page lacks would reach the file as "?" and the name
// would be lost for good; the caller must fit the text first, so such a
// text is refused and the field keeps what it held.
void Cursor::refuseUnwritable(int i, std::string_view utf8) const {
    if (IsCp1252Representable(utf8)) return;
    std::string lacking;
    std::size_t at = 0;
    while (at < utf8.size()) {
        std::size_t end = at + 1;
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
        if (!IsCp1252Representable(utf8.substr(at, end - at)))
            lacking.append(utf8.substr(at, end - at));
        at = end;
    }
    if (!IsValidUtf8(lacking)) lacking = "bytes that are not UTF-8";
    throw XbaseError(ErrorCode::ValueDoesNotFit,
                     "Field " + info(i).name + " of table " + table_->name() +
                         " cannot hold the characters " + lacking +
                         " (its code page is Windows-1252); nothing was written.");
}

void Cursor::setString(FieldKey f, std::string_view utf8) {
    requireEditing("Assigning a field");
    const int i = f.resolve(*table_);
    const FieldInfo& fi = info(i);
    switch (fi.type) {
        case 'C': {
            const auto width = std::size_t(fi.length);
            char* to = fieldPtr(i);
            // Plain ASCII is the same bytes in Windows-1252: no conversion.
            if (IsAscii(utf8)) {
                const std::size_t n = std::min(width, utf8.size());
                std::memcpy(to, utf8.data(), n);
                std::memset(to + n, ' ', width - n);
                return;
            }
            refuseUnwritable(i, utf8);
            std::string cp = Utf8ToCp1252(utf8);
            cp.resize(width, ' ');
            std::memcpy(to, cp.data(), cp.size());
            return;
        }
        case 'N':
            writeNumber(i, utf8);
            return;
        case 'M':
            refuseUnwritable(i, utf8);
            pendingMemos_[i] = Utf8ToCp1252(utf8);
            return;
        case 'L':
            *fieldPtr(i) = LogicalByte(Trim(utf8));
            return;
        case 'D': {
            const std::string_view t = Trim(utf8);
            std::optional<Date> d = t.empty() ? std::optional<Date>(Date()) : Date::fromDtos(t);
            if (!d) d = Date::fromDmy(t);
            if (!d)
                throw XbaseError(
                    ErrorCode::ValueDoesNotFit,
                    "\"" + std::string(utf8) + "\" is not a date for field " + fi.name);
            setDate(i, *d);
            return;
        }
    }
}

void Cursor::setMoney(FieldKey f, Money value) {
    requireEditing("Assigning a field");
    const int i = f.resolve(*table_);
    if (info(i).type != 'N')
        throw XbaseError(ErrorCode::InvalidState, "Field " + info(i).name + " is not a number");
    // Straight from the units; what does not fit is refused by the text way.
    const std::int64_t u = value.units();
    const std::uint64_t magnitude = u < 0 ? 0 - std::uint64_t(u) : std::uint64_t(u);
    if (FormatScaled(u < 0, magnitude, 4, info(i).length, info(i).decimals, fieldPtr(i))) return;
    writeNumber(i, value.toString(4));
}

void Cursor::setInt(FieldKey f, std::int64_t value) {
    requireEditing("Assigning a field");
    const int i = f.resolve(*table_);
    if (info(i).type != 'N')
        throw XbaseError(ErrorCode::InvalidState, "Field " + info(i).name + " is not a number");
    const std::uint64_t magnitude = value < 0 ? 0 - std::uint64_t(value) : std::uint64_t(value);
    if (FormatScaled(value < 0, magnitude, 0, info(i).length, info(i).decimals, fieldPtr(i)))
        return;
    writeNumber(i, std::to_string(value));
}

void Cursor::setDecimal(FieldKey f, std::string_view text) {
    requireEditing("Assigning a field");
    const int i = f.resolve(*table_);
    if (info(i).type != 'N')
        throw XbaseError(ErrorCode::InvalidState, "Field " + info(i).name + " is not a number");
    if (!NumberText(text.data(), text.size()))
        throw XbaseError(ErrorCode::ValueDoesNotFit,
                         "\"" + std::string(text) + "\" is not a number for field " + info(i).name);
    writeNumber(i, text);
}

void Cursor::setDate(FieldKey f, Date value) {
    requireEditing("Assigning a field");
    const int i = f.resolve(*table_);
    if (info(i).type != 'D')
        throw XbaseError(ErrorCode::InvalidState, "Field " + info(i).name + " is not a date");
    FormatDate(value.isBlank() ? kBlankDate : value.serial(), fieldPtr(i));
}

void Cursor::setBool(FieldKey f, bool value) {
    requireEditing("Assigning a field");
    const int i = f.resolve(*table_);
    if (info(i).type != 'L')
        throw XbaseError(ErrorCode::InvalidState, "Field " + info(i).name + " is not logical");
    *fieldPtr(i) = value ? 'T' : 'F';
}

void Cursor::setMemo(FieldKey f, std::string_view utf8) {
    requireEditing("Assigning a field");
    const int i = f.resolve(*table_);
    if (info(i).type != 'M')
        throw XbaseError(ErrorCode::InvalidState, "Field " + info(i).name + " is not a memo");
    refuseUnwritable(i, utf8);
    pendingMemos_[i] = Utf8ToCp1252(utf8);
}

void Cursor::clear(FieldKey f) {
    requireEditing("Assigning a field");
    const int i = f.resolve(*table_);
    if (info(i).type == 'M') {
        pendingMemos_[i].clear();
        return;
    }
    std::memset(fieldPtr(i), ' ', std::size_t(info(i).length));
}

void Cursor::copyField(FieldKey dst, const Cursor& src, FieldKey srcField) {
    requireEditing("Assigning a field");
    const int d = dst.resolve(*table_);
    const int s = srcField.resolve(*src.table_);
    if (src.state_ == State::Browse) src.sync();
    const FieldInfo& df = info(d);
    const FieldInfo& sf = src.info(s);
    // Texts, and numbers stored as this engine writes them with the
    // decimals of the field they go to, move without a round trip through
    // a decimal text (an audit row copies some sixty fields so).
    const char* from = src.fieldPtr(s);
    char* to = fieldPtr(d);
    const auto width = std::size_t(df.length);
    if (sf.type == 'C' && df.type == 'C') {
        const std::size_t n = std::min(width, std::size_t(sf.length));
        std::memcpy(to, from, n);
        std::memset(to + n, ' ', width - n);
        return;
    }
    if (sf.type == 'N' && df.type == 'N' && sf.decimals == df.decimals &&
        IsStoredAs({from, std::size_t(sf.length)}, sf.length, sf.decimals)) {
        if (sf.length == df.length) {
            std::memcpy(to, from, width);
            return;
        }
        std::size_t lead = 0;
        while (from[lead] == ' ') ++lead;
        const std::size_t n = std::size_t(sf.length) - lead;
        if (n <= width) {
            std::memset(to, ' ', width - n);
            std::memcpy(to + width - n, from + lead, n);
            return;
        }
    }
    // Texts move as Windows-1252 bytes, so nothing is lost on the way.
    std::string text;
    if (sf.type == 'M') {
        const auto it = src.pendingMemos_.find(s);
        text = it != src.pendingMemos_.end() ? it->second : src.table_->readMemo(src.fieldPtr(s));
    } else {
        text = src.rawCp1252(s);
    }
    switch (df.type) {
        case 'C': {
            if (sf.type == 'N') text = std::string(Trim(text));
            text.resize(std::size_t(df.length), ' ');
            std::memcpy(fieldPtr(d), text.data(), text.size());
            return;
        }
        case 'M':
            pendingMemos_[d] = sf.type == 'C' ? RightTrim(text) : text;
            return;
        case 'N': {
            if (IsBlank(text.data(), text.size())) {
                writeNumber(d, "");
                return;
            }
            if (sf.type == 'N' && IsStoredAs(text, df.length, df.decimals)) {
                std::memcpy(fieldPtr(d), text.data(), text.size());
                return;
            }
            if (!NumberText(text.data(), text.size()))
                throw XbaseError(ErrorCode::ValueDoesNotFit, "\"" + Cp1252ToUtf8(RightTrim(text)) +
                                                                 "\" is not a number for field " +
                                                                 df.name);
            writeNumber(d, text);
            return;
        }
        case 'D': {
            const std::string_view t = Trim(text);
            const std::int32_t serial = t.size() == 8 ? ParseDate(t.data()) : kBlankDate;
            FormatDate(serial, fieldPtr(d));
            return;
        }
        case 'L':
            *fieldPtr(d) = LogicalByte(Trim(text));
            return;
    }
}

// ---- locks ------------------------------------------------------------------------------

bool Cursor::lockRecord() {
    requireRecord("Locking");
    return table_->lockRecord(recno_, id_);
}

void Cursor::unlockRecord() {
    if (recno_ != 0 && table_->isOpen()) table_->unlockRecord(recno_, id_);
}

}  // namespace tv::xbase
