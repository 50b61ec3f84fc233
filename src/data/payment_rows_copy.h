#pragma once
// The rows processing wrote beside a payment (the PRSA relief it took in
// PRSAINFO, its deduction lines in PAYDED, its expense and benefit items
// in EXPBENEFIT), copied into the payment's "RollBack" audit row
// (TRANSLOG.PAYROWS), so that a payment rolled back, compressed away and
// recalled comes back with them, as they were, not rebuilt from today's
// set-up.  The copy rides on the payment's own audit row: the recall,
// which finds that row by the payment's line, needs no other link, and a
// payment rolled back twice brings back the rows of its latest rollback.
//
// The text is a first line "ROWS n" and then n lines, one per row: the
// table's name, then for every field that is not blank a tab and
// NAME=value, the value as Cursor::getString gives it (text without
// trailing blanks, numbers as decimal text, dates CCYYMMDD, logicals T or
// F) with backslash, tab, carriage return and line feed escaped.  A blank
// field is left out and stays blank when the row is written back.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/xbase/cursor.h"

namespace tv {

// One copied row: its table and its fields that were not blank.
struct CopiedRow {
    std::string table;
    std::vector<std::pair<std::string, std::string>> fields;  // name, value

    // The value of `field` (any case), nullptr when it was blank.
    const std::string* find(std::string_view field) const;
    bool operator==(const CopiedRow&) const = default;
};

// The current row of `row`, a cursor on `table`.
CopiedRow CopyRow(std::string_view table, const xbase::Cursor& row);

// The text of a copy of `rows` ("ROWS 0" for none).
std::string PaymentRowsCopyText(const std::vector<CopiedRow>& rows);

// The rows of a copy's text; nullopt when `text` holds no copy (blank, as
// in an audit row written before copies were kept, or damaged).
std::optional<std::vector<CopiedRow>> ReadPaymentRowsCopy(std::string_view text);

// Writes the copied fields into the current record of `target` (being
// appended or edited); a field the table does not have is passed over.
// Throws xbase::XbaseError when a value does not fit its field.
void WriteCopiedRow(xbase::Cursor& target, const CopiedRow& row);

}  // namespace tv
