#include "calc/record_values.h"

#include <cstring>

namespace tv {

namespace {

// Field names are short: their first and last eight bytes (one word when
// shorter) and the length, mixed by one multiplication, part them well
// enough for a table kept at most half full, at a few instructions rather
// than a few per character.
std::size_t NameHash(std::string_view name) {
    const std::size_t n = name.size();
    std::uint64_t head = 0, tail = 0;
    if (n >= 8) {
        std::memcpy(&head, name.data(), 8);
        std::memcpy(&tail, name.data() + n - 8, 8);
    } else if (n > 0) {
        std::memcpy(&head, name.data(), n);
    }
    const std::uint64_t m =
        (head ^ ((tail << 31) | (tail >> 33)) ^ std::uint64_t(n)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(m ^ (m >> 32) ^ (m >> 47));
}

}  // namespace

std::size_t RecordValues::slotOf(std::string_view field) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = NameHash(field) & mask;; at = (at + 1) & mask) {
        const std::uint32_t s = slots_[at];
        if (s == 0 || fields_[s - 1].first == field) return at;
    }
}

void RecordValues::rehash(std::size_t size) {
    slots_.assign(size, 0);
    for (std::size_t i = 0; i < fields_.size(); ++i)
        slots_[slotOf(fields_[i].first)] = static_cast<std::uint32_t>(i + 1);
}

void RecordValues::set(std::string_view field, FieldValue value) {
    if (slots_.empty()) {
        // Room at once for a payment row's hundred-odd fields: growing
        // moves every name and value, and hashes every name again.
        fields_.reserve(128);
        rehash(256);
    }
    const std::size_t at = slotOf(field);
    if (slots_[at] != 0) {
        fields_[slots_[at] - 1].second = std::move(value);
        return;
    }
    fields_.emplace_back(std::string(field), std::move(value));
    slots_[at] = static_cast<std::uint32_t>(fields_.size());
    // At most half full, so that a search ends soon at an empty slot.
    if (fields_.size() * 2 > slots_.size()) rehash(slots_.size() * 2);
}

const FieldValue* RecordValues::find(std::string_view field) const {
    if (slots_.empty()) return nullptr;
    const std::uint32_t s = slots_[slotOf(field)];
    return s == 0 ? nullptr : &fields_[s - 1].second;
}

bool RecordValues::has(std::string_view field) const {
    return find(field) != nullptr;
}

Money RecordValues::money(std::string_view field) const {
    const FieldValue* v = find(field);
    if (v == nullptr) return Money();
    if (const auto* m = std::get_if<Money>(v)) return *m;
    if (const auto* i = std::get_if<std::int64_t>(v)) return Money::fromEuros(*i);
    return Money();
}

std::int64_t RecordValues::integer(std::string_view field) const {
    const FieldValue* v = find(field);
    if (v == nullptr) return 0;
    if (const auto* i = std::get_if<std::int64_t>(v)) return *i;
    return 0;
}

std::string RecordValues::text(std::string_view field) const {
    const FieldValue* v = find(field);
    if (v == nullptr) return {};
    if (const auto* s = std::get_if<std::string>(v)) return *s;
    return {};
}

bool RecordValues::flag(std::string_view field) const {
    const FieldValue* v = find(field);
    if (v == nullptr) return false;
    if (const auto* b = std::get_if<bool>(v)) return *b;
    return false;
}

}  // namespace tv
