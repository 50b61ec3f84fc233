#include "calc/record_values.h"

namespace tv {

void RecordValues::set(std::string_view field, FieldValue value) {
    for (auto& f : fields_)
        if (f.first == field) {
            f.second = std::move(value);
            return;
        }
    fields_.emplace_back(std::string(field), std::move(value));
}

const FieldValue* RecordValues::find(std::string_view field) const {
    for (const auto& f : fields_)
        if (f.first == field) return &f.second;
    return nullptr;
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
