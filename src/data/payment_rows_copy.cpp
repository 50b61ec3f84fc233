#include "data/payment_rows_copy.h"

#include <charconv>

#include "platform/values/text.h"

namespace tv {

namespace {

constexpr std::string_view kHeader = "ROWS ";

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

std::vector<std::string_view> Split(std::string_view text, char at) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t end = text.find(at);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return parts;
        text.remove_prefix(end + 1);
    }
}

std::optional<CopiedRow> ReadRow(std::string_view line) {
    const std::vector<std::string_view> parts = Split(line, '\t');
    CopiedRow row;
    row.table = std::string(parts.front());
    if (row.table.empty()) return std::nullopt;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::size_t eq = parts[i].find('=');
        if (eq == 0 || eq == std::string_view::npos) return std::nullopt;
        std::optional<std::string> value = Unescaped(parts[i].substr(eq + 1));
        if (!value) return std::nullopt;
        row.fields.emplace_back(std::string(parts[i].substr(0, eq)), std::move(*value));
    }
    return row;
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
    return text;
}

std::optional<std::vector<CopiedRow>> ReadPaymentRowsCopy(std::string_view text) {
    std::vector<std::string_view> lines = Split(text, '\n');
    // A memo may end with a line break of its own.
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    const std::string_view header = lines.front();
    if (!header.starts_with(kHeader)) return std::nullopt;
    std::size_t count = 0;
    const std::string_view number = header.substr(kHeader.size());
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), count);
    if (error != std::errc() || end != number.data() + number.size() || count != lines.size() - 1)
        return std::nullopt;
    std::vector<CopiedRow> rows;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::optional<CopiedRow> row = ReadRow(lines[i]);
        if (!row) return std::nullopt;
        rows.push_back(std::move(*row));
    }
    return rows;
}

void WriteCopiedRow(xbase::Cursor& target, const CopiedRow& row) {
    for (const auto& [name, value] : row.fields)
        if (target.hasField(name)) target.setString(name, value);
}

}  // namespace tv
