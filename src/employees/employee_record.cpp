/*
 * Holds one table row as texts keyed by upper-cased field name, with a second copy as loaded, so
 * edits touch only the working copy until writeChanges puts them on a cursor. Whether a field has
 * changed always comes from comparing the two copies as strings, and writeChanges,
 * numberThatDoesNotFit and fitTypedTexts all work from that list. load or loadBlank must come
 * first: key() throws for any name the type map lacks, and get, set and the setters go through it.
 * Held unreadable texts sit beside the values and are dropped by set, load, loadBlank, revert and
 * markSaved.
 */
#include "employees/employee_record.h"

#include <stdexcept>

#include "platform/values/codepage.h"
#include "platform/values/number_text.h"
#include "platform/values/text.h"

namespace tv {

namespace {

// Upper-cases ASCII letters only; any other byte, such as part of a UTF-8 character, stays as it
// is.
std::string Upper(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

void RecordBuffer::load(const xbase::Cursor& row) {
    values_.clear();
    types_.clear();
    unreadable_.clear();
    for (const xbase::FieldInfo& f : row.table().fields()) {
        const std::string name = Upper(f.name);
        types_[name] = f.type;
        widths_[name] = {f.length, f.decimals};
        std::string v = row.getString(f.name);
        // Date and number texts lose their blanks so that a blank date is the empty text;
        // character fields keep their padding.
        if (f.type == 'D' || f.type == 'N') v = TrimBlanks(v);
        // An empty number reads as zero, as the lists of codes expect.
        if (f.type == 'N' && v.empty()) v = "0";
        values_[name] = std::move(v);
    }
    // The loaded copy equals the working one, so straight after a load nothing counts as changed.
    loaded_ = values_;
}

void RecordBuffer::loadBlank(const xbase::Cursor& table) {
    values_.clear();
    types_.clear();
    unreadable_.clear();
    for (const xbase::FieldInfo& f : table.table().fields()) {
        const std::string name = Upper(f.name);
        types_[name] = f.type;
        widths_[name] = {f.length, f.decimals};
        // Logicals start as "F", so flag() reads false and writeChanges stores false; every other
        // field starts empty.
        values_[name] = f.type == 'L' ? "F" : "";
    }
    loaded_ = values_;
}

std::string RecordBuffer::key(std::string_view field) const {
    // Only the first ten characters are matched, so "pension_tracing" finds the field PENSION_TR.
    std::string k = Upper(field.substr(0, 10));
    if (!types_.contains(k)) throw std::invalid_argument("no field " + std::string(field));
    return k;
}

bool RecordBuffer::has(std::string_view field) const {
    return types_.contains(Upper(field.substr(0, 10)));
}

int RecordBuffer::textWidth(std::string_view field) const {
    const std::string name = Upper(field.substr(0, 10));
    const auto type = types_.find(name);
    // An unknown field and a field of any other type both give 0.
    if (type == types_.end() || type->second != 'C') return 0;
    return widths_.at(name).first;
}

const std::string& RecordBuffer::get(std::string_view field) const {
    return values_.at(key(field));
}

void RecordBuffer::set(std::string_view field, std::string_view value) {
    const std::string k = key(field);
    values_[k] = std::string(value);
    // Setting the field is what forgets text held for it by holdUnreadable.
    std::erase_if(unreadable_, [&](const UnreadableText& u) { return u.field == k; });
}

Money RecordBuffer::money(std::string_view field) const {
    // Text that does not parse gives a default Money rather than an error.
    return Money::parse(TrimBlanks(get(field))).value_or(Money());
}

Date RecordBuffer::date(std::string_view field) const {
    // Text that is not a CCYYMMDD date gives a blank Date.
    return Date::fromDtos(get(field)).value_or(Date());
}

bool RecordBuffer::flag(std::string_view field) const {
    const std::string& v = get(field);
    // Any other text, including "F" and the empty text, reads as false.
    return v == "T" || v == "t" || v == "Y" || v == "y";
}

int RecordBuffer::integer(std::string_view field) const {
    return static_cast<int>(ValInt(TrimBlanks(get(field))));
}

void RecordBuffer::setDate(std::string_view field, Date value) {
    set(field, value.isBlank() ? std::string() : value.toDtos());
}

void RecordBuffer::setFlag(std::string_view field, bool value) {
    set(field, value ? "T" : "F");
}

void RecordBuffer::setInt(std::string_view field, int value) {
    set(field, std::to_string(value));
}

void RecordBuffer::setNumber(std::string_view field, Money value) {
    set(field, StoredNumberText(value, widths_.at(key(field)).second));
}

NumberFieldSize RecordBuffer::numberSize(std::string_view field) const {
    const auto at = widths_.find(Upper(field.substr(0, 10)));
    if (at == widths_.end()) return {};
    return {at->second.first, at->second.second};
}

void RecordBuffer::holdUnreadable(std::string_view field, std::string text, std::string why) {
    const std::string k = key(field);
    // A second hold for the same field replaces the text and message in place, keeping its first
    // position in the order.
    for (UnreadableText& u : unreadable_)
        if (u.field == k) {
            u.text = std::move(text);
            u.why = std::move(why);
            return;
        }
    unreadable_.push_back({k, std::move(text), std::move(why)});
}

const RecordBuffer::UnreadableText* RecordBuffer::unreadable(std::string_view field) const {
    const std::string k = Upper(field.substr(0, 10));
    for (const UnreadableText& u : unreadable_)
        if (u.field == k) return &u;
    return nullptr;
}

std::optional<RecordBuffer::UnreadableText> RecordBuffer::firstUnreadable() const {
    if (unreadable_.empty()) return std::nullopt;
    // The earliest field still held, in the order the holds were made.
    return unreadable_.front();
}

void RecordBuffer::revert() {
    values_ = loaded_;
    unreadable_.clear();
}

void RecordBuffer::markSaved() {
    loaded_ = values_;
    unreadable_.clear();
}

bool RecordBuffer::changed(std::string_view field) const {
    const std::string k = key(field);
    // Texts are compared as they stand, so "1.50" against a loaded "1.5" counts as changed.
    return values_.at(k) != loaded_.at(k);
}

bool RecordBuffer::changed() const {
    return values_ != loaded_;
}

std::vector<std::string> RecordBuffer::changedFields() const {
    std::vector<std::string> names;
    // Names come back in the map's order, that is sorted upper-case names, not the table's field
    // order.
    for (const auto& [name, value] : values_)
        if (loaded_.at(name) != value) names.push_back(name);
    return names;
}

std::optional<std::string> RecordBuffer::numberThatDoesNotFit() const {
    // Only changed number fields are checked, so a loaded value that is already too wide does not
    // stop a save.
    for (const std::string& name : changedFields()) {
        if (types_.at(name) != 'N') continue;
        if (!FitsNumberField(money(name), numberSize(name))) return name;
    }
    return std::nullopt;
}

void RecordBuffer::fitTypedTexts(TypedTexts& texts,
                                 const std::function<std::string(std::string_view)>& label) {
    for (const std::string& name : changedFields()) {
        const char type = types_.at(name);
        if (type != 'C' && type != 'M') continue;
        const std::size_t width =
            type == 'C' ? static_cast<std::size_t>(widths_.at(name).first) : 0;
        texts.add(name, values_.at(name), width, label ? label(name) : std::string());
    }
}

void RecordBuffer::writeChanges(xbase::Cursor& row) const {
    for (const std::string& name : changedFields()) {
        const std::string& v = values_.at(name);
        switch (types_.at(name)) {
            case 'N':
                // A blank number text clears the field rather than writing zero.
                if (IsBlankText(v))
                    row.clear(name);
                else
                    row.setDecimal(name, TrimBlanks(v));
                break;
            case 'D':
                // Text that is blank or not a readable CCYYMMDD date clears the field.
                if (auto d = Date::fromDtos(v); d && !d->isBlank())
                    row.setDate(name, *d);
                else
                    row.clear(name);
                break;
            case 'L':
                // Only "T", the form setFlag writes, stores true.
                row.setBool(name, v == "T");
                break;
            case 'M':
                row.setMemo(name, v);
                break;
            default:
                // Character fields and any other type are written as their text.
                row.setString(name, v);
                break;
        }
    }
}

}  // namespace tv
