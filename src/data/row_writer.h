#pragma once
// Writes the fields of one computed row into the current record of a
// cursor (being edited or appended), by the catalogue's field names: the
// row mappings of data/payment_row.h and its neighbours use it so that
// each states its table's fields once, in the order they are written.
//
// The fields every row writes take their numbers from a FieldPlaces kept
// from one row to the next; a field written only in some rows is looked up
// by name, so the places of the fields after it stay the same whether or
// not it was written.  A name the table lacks throws
// xbase::XbaseError(NotFound), as a write by that name does.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/cursor.h"

namespace tv {

class RowWriter {
public:
    RowWriter(xbase::Cursor& row, xbase::FieldPlaces& places) : row_(row), places_(places) {
        places_.start(row.table());
    }

    void money(std::string_view field, Money v) { row_.setMoney(places_.next(field), v); }
    void integer(std::string_view field, std::int64_t v) { row_.setInt(places_.next(field), v); }
    void text(std::string_view field, std::string_view v) {
        row_.setString(places_.next(field), v);
    }
    void date(std::string_view field, Date v) { row_.setDate(places_.next(field), v); }
    void flag(std::string_view field, bool v) { row_.setBool(places_.next(field), v); }

    // Fields written only when the row has a value for them; otherwise the
    // record keeps what it held.
    void maybeMoney(std::string_view field, const std::optional<Money>& v) {
        if (v) row_.setMoney(field, *v);
    }
    void maybeInteger(std::string_view field, const std::optional<int>& v) {
        if (v) row_.setInt(field, *v);
    }
    void maybeText(std::string_view field, const std::optional<std::string>& v) {
        if (v) row_.setString(field, *v);
    }
    void maybeDate(std::string_view field, const std::optional<Date>& v) {
        if (v) row_.setDate(field, *v);
    }
    void maybeFlag(std::string_view field, const std::optional<bool>& v) {
        if (v) row_.setBool(field, *v);
    }

private:
    xbase::Cursor& row_;
    xbase::FieldPlaces& places_;
};

}  // namespace tv
