#pragma once
// A record's field values by field name, as the calculation of a sheet
// gives them and the payment writer posts them.  Fields keep the order they
// were first set in; setting a field again replaces its value.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/values/date.h"
#include "platform/values/money.h"

namespace tv {

// A record's field values by field name, as the writer posts them.
using FieldValue = std::variant<Money, std::int64_t, std::string, Date, bool>;
class RecordValues {
public:
    void set(std::string_view field, FieldValue value);
    bool has(std::string_view field) const;
    Money money(std::string_view field) const;
    std::int64_t integer(std::string_view field) const;
    std::string text(std::string_view field) const;
    bool flag(std::string_view field) const;
    const std::vector<std::pair<std::string, FieldValue>>& fields() const { return fields_; }

private:
    const FieldValue* find(std::string_view field) const;
    // The slot of `field` in slots_: the one holding it, or the empty one
    // where it would go.
    std::size_t slotOf(std::string_view field) const;
    void rehash(std::size_t size);
    std::vector<std::pair<std::string, FieldValue>> fields_;
    // An open-addressed table of positions in fields_ plus one (0 empty),
    // so that a payment row of a hundred fields is not searched end to end
    // for each field set.
    std::vector<std::uint32_t> slots_;
};

}  // namespace tv
