/*
 * Turns the rows written beside a payment into one checked text and back. CopyRow takes a record's
 * non-blank fields as name/value pairs, and PaymentRowsCopyText escapes them into tab-separated
 * lines under a count header, closed by a check-summed end line. ReadPaymentRowsCopy refuses the
 * whole text at the first damage: a wrong sum or count, a bad line or a repeated key. Before
 * writing back, CopiedRowMisfit checks each value against the target's fields, and WriteCopiedRow
 * sets only the fields the table has.
 */
#include "data/payment_rows_copy.h"

#include <charconv>
#include <cstdio>
#include <set>

#include "data/table_names.h"
#include "platform/values/codepage.h"
#include "platform/values/date.h"
#include "platform/values/text.h"
#include "platform/xbase/database.h"
#include "platform/xbase/dbf_format.h"

namespace tv {

namespace {

// Both markers include their separating blank, so "ROWS 3" leaves "3" as the count text.
constexpr std::string_view kHeader = "ROWS ";
constexpr std::string_view kEnd = "END ";
constexpr std::size_t kSumDigits = 8;

// The check sum of the text before the end line: the engine's CRC-32,
// the one its write journal carries, in upper-case hex.
std::string CheckSumText(std::string_view before) {
    // Eight hex digits plus the terminator; %08X zero-pads, so a sum of 0x1A is written
    // "0000001A".
    char hex[kSumDigits + 1];
    std::snprintf(hex, sizeof hex, "%08X",
                  static_cast<unsigned>(xbase::detail::JournalCheckSum(before)));
    return hex;
}

// The backslash is doubled as well, so a value's own "\t" comes out as "\\t" and reads back
// unchanged, and no value can break a field or a line.
void AppendEscaped(std::string& out, std::string_view value) {
    for (const char c : value) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
}

// A backslash at the very end, or before anything but t, r, n or a second backslash, makes the
// whole value unreadable.
std::optional<std::string> Unescaped(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        if (++i == value.size()) return std::nullopt;
        switch (value[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'n':
                out += '\n';
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

// Always returns at least one part: "" gives one empty part, and "a\tb\t" gives "a", "b" and an
// empty last part. The views point into `text`.
std::vector<std::string_view> Split(std::string_view text, char at) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t end = text.find(at);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return parts;
        text.remove_prefix(end + 1);
    }
}

// Each part after the table is split at its first '=', so a value may itself hold '='; a name
// already seen, compared ignoring case through find, rejects the line.
std::optional<CopiedRow> ReadRow(std::string_view line) {
    const std::vector<std::string_view> parts = Split(line, '\t');
    CopiedRow row;
    row.table = std::string(parts.front());
    if (row.table.empty()) return std::nullopt;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::size_t eq = parts[i].find('=');
        if (eq == 0 || eq == std::string_view::npos) return std::nullopt;
        std::optional<std::string> value = Unescaped(parts[i].substr(eq + 1));
        if (!value || row.find(parts[i].substr(0, eq))) return std::nullopt;
        row.fields.emplace_back(std::string(parts[i].substr(0, eq)), std::move(*value));
    }
    return row;
}

// A decimal text that a number field of `length` and `decimals` holds as
// it stands: an optional minus, digits, no more decimals than the field
// has (so that writing it back rounds nothing), and, written as the
// engine writes it, with the point and the field's decimals, no wider
// than the field ("1234567890" is "1234567890.00" in an N(12,2) field).
bool FitsNumber(std::string_view text, int length, int decimals) {
    if (text.empty()) return false;
    std::string_view digits = text.front() == '-' ? text.substr(1) : text;
    const std::size_t dot = digits.find('.');
    const std::string_view whole = digits.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view() : digits.substr(dot + 1);
    const auto allDigits = [](std::string_view s) {
        return s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // A bare "-" or "." leaves both parts empty; ".5" passes with an empty whole part, but "5." is
    // refused for a dot with no fraction.
    if (whole.empty() && fraction.empty()) return false;
    if (dot != std::string_view::npos && fraction.empty()) return false;
    return allDigits(whole) && allDigits(fraction) &&
           fraction.size() <= static_cast<std::size_t>(decimals) &&
           xbase::detail::FormatNumber(text, length, decimals).has_value();
}

// What tells the row apart from every other row the rollback copies
// beside one payment: its table and the fields of the key it is written
// by; nullopt for a row that has none (an expense item not yet sent).
std::optional<std::string> RowKey(const CopiedRow& row) {
    const std::string* line = row.find(fld::LineItemID);
    std::vector<std::string_view> fields;
    // Only PAYDED, PRSAINFO and sent EXPBENEFIT rows get keys; any other row is never checked for
    // repeats.
    if (SameNameIgnoringCase(row.table, tbl::PayDed))
        fields = {fld::EMPNO, fld::WEEKNO, fld::TYPE, fld::PayNdx};
    else if (SameNameIgnoringCase(row.table, tbl::PrsaInfo))
        fields = {fld::EMPNO, fld::WEEKNO, fld::PayNdx};
    else if (SameNameIgnoringCase(row.table, tbl::ExpBenefit) && line && !IsBlankText(*line))
        fields = {fld::LineItemID};
    else
        return std::nullopt;
    // Upper-casing makes "payded" and "PAYDED" rows collide; a missing key field still adds its
    // tab, so each value keeps its position.
    std::string key = UpperAscii(row.table);
    for (std::string_view field : fields) {
        const std::string* value = row.find(field);
        key += '\t';
        key += value ? *value : std::string();
    }
    return key;
}

bool FitsField(const xbase::FieldInfo& field, const std::string& value) {
    switch (field.type) {
        case 'N':
            return FitsNumber(value, field.length, field.decimals);
        case 'D':
            // Exactly eight characters, CCYYMMDD, that parse as a real date.
            return value.size() == 8 && Date::fromDtos(value).has_value();
        case 'L':
            return value == "T" || value == "F";
        // Width is counted in code-page bytes after conversion, since the UTF-8 form may be
        // longer.
        case 'C':
            return IsCp1252Representable(value) &&
                   Utf8ToCp1252(value).size() <= static_cast<std::size_t>(field.length);
        default:
            return IsCp1252Representable(value);
    }
}

}  // namespace

const std::string* CopiedRow::find(std::string_view field) const {
    for (const auto& [name, value] : fields)
        if (SameNameIgnoringCase(name, field)) return &value;
    return nullptr;
}

CopiedRow CopyRow(std::string_view table, const xbase::Cursor& row) {
    CopiedRow copy;
    copy.table = std::string(table);
    const auto& fields = row.table().fields();
    for (int i = 0; i < static_cast<int>(fields.size()); ++i)
        if (!row.isBlank(i))
            copy.fields.emplace_back(fields[static_cast<std::size_t>(i)].name, row.getString(i));
    return copy;
}

std::string PaymentRowsCopyText(const std::vector<CopiedRow>& rows) {
    std::string text = std::string(kHeader) + std::to_string(rows.size());
    for (const CopiedRow& row : rows) {
        text += '\n';
        text += row.table;
        for (const auto& [name, value] : row.fields) {
            text += '\t';
            text += name;
            text += '=';
            AppendEscaped(text, value);
        }
    }
    // The sum covers the text up to and including this line break, the same span the reader
    // recomputes; an empty copy sums "ROWS 0\n".
    text += '\n';
    const std::string sum = CheckSumText(text);
    text += kEnd;
    text += sum;
    return text;
}

std::optional<std::vector<CopiedRow>> ReadPaymentRowsCopy(std::string_view text) {
    // A memo may end with a line break of its own.
    if (text.ends_with('\n')) text.remove_suffix(1);
    // With no line break rfind gives npos, and npos + 1 wraps to 0, so a one-line text is refused.
    const std::size_t endLine = text.rfind('\n') + 1;
    if (endLine == 0) return std::nullopt;
    const std::string_view before = text.substr(0, endLine);
    const std::string_view end = text.substr(endLine);
    // An end line without a sum, or with anything after it, fails this comparison.
    if (!end.starts_with(kEnd) || end.substr(kEnd.size()) != CheckSumText(before))
        return std::nullopt;
    // `before` always ends in the line break found above; dropping it keeps Split from yielding an
    // empty last line.
    std::vector<std::string_view> lines = Split(before.substr(0, before.size() - 1), '\n');
    const std::string_view header = lines.front();
    if (!header.starts_with(kHeader)) return std::nullopt;
    std::size_t count = 0;
    const std::string_view number = header.substr(kHeader.size());
    const auto [last, error] = std::from_chars(number.data(), number.data() + number.size(), count);
    // The count must use every character after the header and match the lines that follow: "ROWS
    // 2x", or "ROWS 2" over three rows, is refused.
    if (error != std::errc() || last != number.data() + number.size() || count != lines.size() - 1)
        return std::nullopt;
    std::vector<CopiedRow> rows;
    std::set<std::string> keys;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::optional<CopiedRow> row = ReadRow(lines[i]);
        if (!row) return std::nullopt;
        // The rollback copies each row once.
        if (const std::optional<std::string> key = RowKey(*row); key && !keys.insert(*key).second)
            return std::nullopt;
        rows.push_back(std::move(*row));
    }
    return rows;
}

std::string CopiedRowMisfit(const std::vector<xbase::FieldInfo>& fields, const CopiedRow& row) {
    for (const auto& [name, value] : row.fields) {
        const xbase::FieldInfo* field = nullptr;
        for (const xbase::FieldInfo& f : fields)
            if (SameNameIgnoringCase(f.name, name)) field = &f;
        // The first value that does not fit is reported; later misfits are not looked at.
        if (!field) continue;
        if (!FitsField(*field, value))
            return "\"" + value + "\" does not fit field " + field->name + " of " + row.table;
    }
    return {};
}

void WriteCopiedRow(xbase::Cursor& target, const CopiedRow& row) {
    for (const auto& [name, value] : row.fields)
        if (target.hasField(name)) target.setString(name, value);
}

}  // namespace tv
