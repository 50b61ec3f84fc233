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
// The text is a first line "ROWS n", then n lines, one per row, and a
// last line "END" with a blank and the check sum of everything before it
// (the CRC-32 of the text from "ROWS" to the line break before "END", as
// zlib computes it, in eight upper-case hex digits): a row line is the
// table's name, then for every field that is not blank a tab and
// NAME=value, the value as Cursor::getString gives it (text without
// trailing blanks, numbers as decimal text, dates CCYYMMDD, logicals T or
// F) with backslash, tab, carriage return and line feed escaped.  A blank
// field is left out and stays blank when the row is written back.
//
// The copy is read back into the company, so it is input like any file:
// it counts only when it is whole and as written.  The end line shows
// that nothing was cut off, and its check sum that no row was cut,
// changed or repeated on the way; a copy that fails either is taken as
// none, also one of the builds that wrote no end line or an end line
// without a check sum, since it cannot show that it is whole and a cut
// row written back would be worse than rows rebuilt as for a payment
// whose audit row kept no copy.  The rollback copies each row once, so a
// row whose key is there twice is damage too: a deduction line by its
// employee, week, TYPE and sheet (PayNdx), a PRSA row by its employee,
// week and sheet, an expense item by its LineItemID once it was sent
// (two pay lines of one rate code give two items alike in every field
// until each is sent on a line of its own, so an unsent item has no key).
// Each value must also fit its field as the engine writes it
// (CopiedRowMisfit) before anything is written.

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

// The rows of a copy's text; nullopt when `text` holds no whole copy
// (blank, as in an audit row written before copies were kept; without its
// end line or its check sum; a check sum that does not match; damaged, a
// field named twice or a row repeated included).
std::optional<std::vector<CopiedRow>> ReadPaymentRowsCopy(std::string_view text);

// "" when every value of `row` fits its field of `fields` as it stands: a
// number of no more decimals than the field has that the engine writes
// within the field's width (the point and the decimals it adds counted),
// a text of the code page no wider than the field, a valid date, a
// logical T or F; otherwise what does not fit, naming the field.  A field the table does not have
// is passed over, as WriteCopiedRow passes it over.
std::string CopiedRowMisfit(const std::vector<xbase::FieldInfo>& fields, const CopiedRow& row);

// Writes the copied fields into the current record of `target` (being
// appended or edited); a field the table does not have is passed over.
// Throws xbase::XbaseError when a value does not fit its field.
void WriteCopiedRow(xbase::Cursor& target, const CopiedRow& row);

}  // namespace tv
