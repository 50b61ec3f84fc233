/*
 * Checks and stores what the user sets on an enquiry's column slots, and turns it into grid
 * titles, a sort status line and a saved layout text that can be read back. The bound readers back
 * CheckEnquiryBound, which both setRange and loadLayoutText call before they store a bound. Sort
 * positions stay dense from 1 through three steps: addToSort appends at sortKeys() + 1,
 * removeFromSort moves later positions down, and loadLayoutText renumbers whatever positions a
 * file held. layoutText escapes ";" and "\" through Escaped, and SplitLayoutLine undoes that
 * escaping on reading.
 */
#include "output/enquiry/enquiry_layout.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/values/text.h"

namespace tv {

namespace {

std::string Trimmed(std::string_view text) {
    return TrimBlanks(text);
}

bool NumericType(char type) {
    return type == 'N' || type == 'I';
}

// Splits a layout line at unescaped ";", taking "\x" as x.
std::vector<std::string> SplitLayoutLine(std::string_view line) {
    // Starts with one empty part, so even an empty line gives one field and loadLayoutText can
    // read f[0] without a size check.
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // A "\" that is the last character has nothing to escape and is kept as itself. Example:
        // "a\;b;c" splits into "a;b" and "c".
        if (c == '\\' && i + 1 < line.size()) {
            parts.back() += line[++i];
        } else if (c == ';') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// The inverse of SplitLayoutLine: "x;y" is written as "x\;y", and "\" becomes "\\".
std::string Escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == ';' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// The whole text must be the number. "12D" and blank give nullopt, as does a value outside int.
// from_chars takes no leading "+".
std::optional<int> WholeNumber(std::string_view text) {
    const std::string t = Trimmed(text);
    int v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size() || t.empty()) return std::nullopt;
    return v;
}

// The first n characters: a caption or bound cut to its width never ends
// inside an accented letter.
std::string Capped(std::string_view text, int n) {
    // Counts code points, not bytes. Text that already fits is returned as given, without a round
    // trip through the conversion.
    std::u32string chars = Utf8ToChars(text);
    if (chars.size() <= static_cast<std::size_t>(n)) return std::string(text);
    chars.resize(static_cast<std::size_t>(n));
    return CharsToUtf8(chars);
}

}  // namespace

// Every comma is dropped wherever it stands, and only digits, ".", "-" and "+" may remain.
// Example: " 1,234.50 " reaches Money::parse as "1234.50". Anything more is left to Money::parse.
std::optional<Money> EnquiryAmountBound(std::string_view text) {
    std::string t;
    for (char c : Trimmed(text))
        if (c != ',') t += c;
    if (t.empty()) return std::nullopt;
    for (char c : t)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+'))
            return std::nullopt;
    return Money::parse(t);
}

// from_chars rejects a leading "+", so one "+" is skipped by hand: "+12" gives 12. "12.0" fails
// because parsing stops at the ".", and a lone "+" leaves an empty range that fails.
std::optional<std::int64_t> EnquiryWholeBound(std::string_view text) {
    const std::string t = Trimmed(text);
    if (t.empty()) return std::nullopt;
    std::int64_t v = 0;
    const char* from = t.data() + (t[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(from, t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return v;
}

std::optional<Date> EnquiryDateBound(std::string_view text) {
    const std::string t = Trimmed(text);
    if (t.empty()) return std::nullopt;
    return Date::fromDmy(t);
}

// "/  /" counts as blank here and in both callers, so it is never stored as a bound. A flag column
// refuses any non-blank bound. Text columns and any other type letter accept every text.
std::optional<std::string> CheckEnquiryBound(char type, std::string_view text) {
    const std::string t = Trimmed(text);
    if (t.empty() || t == "/  /") return std::nullopt;
    switch (type) {
        case 'N':
            if (!EnquiryAmountBound(t)) return "\"" + t + "\" is not an amount";
            return std::nullopt;
        case 'I':
            if (!EnquiryWholeBound(t)) return "\"" + t + "\" is not a whole number";
            return std::nullopt;
        case 'D':
            if (!EnquiryDateBound(t)) return "\"" + t + "\" is not a date (dd/mm/yyyy)";
            return std::nullopt;
        case 'L':
            return std::string(kNoRangeMessage);
        default:
            return std::nullopt;
    }
}

// Because positions are kept dense, this count is also the highest position in use.
int EnquiryLayout::sortKeys() const {
    return static_cast<int>(std::count_if(cols_.begin(), cols_.end(),
                                          [](const EnquiryColumn& c) { return c.sortIndex > 0; }));
}

bool EnquiryLayout::rangeAllowed(int i) const {
    const EnquiryColumn& c = at(i);
    return c.type != 'L' && !IsLookupColumn(c.name);
}

// Both bounds are checked before anything is written, so a refusal leaves the column as it was.
// Zero suppression is forced off unless the column is an amount or a whole number. Example: lower
// "  100 " is stored as "100".
std::optional<std::string> EnquiryLayout::setRange(int i, std::string_view lower,
                                                   std::string_view upper, bool suppZero) {
    if (!rangeAllowed(i)) return std::string(kNoRangeMessage);
    EnquiryColumn& c = at(i);
    for (std::string_view b : {lower, upper})
        if (auto problem = CheckEnquiryBound(c.type, b)) return problem;
    auto store = [](std::string_view b) {
        std::string t = TrimBlanks(b);
        return t == "/  /" ? std::string() : Capped(t, kEnquiryBoundLength);
    };
    c.lower = store(lower);
    c.upper = store(upper);
    c.suppZero = suppZero && NumericType(c.type);
    return std::nullopt;
}

// Does not consult rangeAllowed, and leaves the column's sort untouched.
void EnquiryLayout::clearRange(int i) {
    EnquiryColumn& c = at(i);
    c.lower.clear();
    c.upper.clear();
    c.suppZero = false;
}

// Repeated calls cycle the direction: ascending on the first call, descending on the second,
// ascending on the third. Only lookup names are refused, so flag columns may be sorted. With two
// keys in use, a new column takes position 3.
std::optional<std::string> EnquiryLayout::addToSort(int i) {
    EnquiryColumn& c = at(i);
    if (IsLookupColumn(c.name)) return std::string(kNoSortMessage);
    if (c.sortIndex > 0) {
        c.sortDescending = !c.sortDescending;
    } else {
        c.sortIndex = sortKeys() + 1;
        c.sortDescending = false;
    }
    return std::nullopt;
}

// Example: with positions 1, 2 and 3, removing 2 turns the column at 3 into 2. A column not in the
// sort is left alone.
void EnquiryLayout::removeFromSort(int i) {
    const int p = at(i).sortIndex;
    if (p == 0) return;
    for (EnquiryColumn& c : cols_)
        if (c.sortIndex > p) --c.sortIndex;
    at(i).sortIndex = 0;
    at(i).sortDescending = false;
}

// stable_sort keeps column order for equal positions, although dense numbering should not produce
// any.
std::vector<int> EnquiryLayout::sortOrder() const {
    std::vector<int> order;
    for (int i = 0; i < size(); ++i)
        if (at(i).sortIndex > 0) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return at(a).sortIndex < at(b).sortIndex; });
    return order;
}

// Suppression replaces the bounds in the title. Example: label "Gross~Pay" with lower "100" and no
// upper gives "Gross~Pay~~100~".
std::string EnquiryLayout::title(int i) const {
    const EnquiryColumn& c = at(i);
    if (c.suppZero && NumericType(c.type)) return c.label + "~~~Non-Zero";
    return c.label + "~~" + c.lower + "~" + c.upper;
}

// A caption's "~" breaks become blanks. Example: "Gross Pay (descending)+Surname".
std::string EnquiryLayout::sortStatus() const {
    std::string status;
    for (int i : sortOrder()) {
        if (!status.empty()) status += "+";
        std::string caption = at(i).label;
        std::replace(caption.begin(), caption.end(), '~', ' ');
        status += TrimBlanks(caption);
        if (at(i).sortDescending) status += " (descending)";
    }
    return "Current Sort : " + (status.empty() ? std::string("<Natural Order>") : status);
}

std::string EnquiryLayout::layoutText() const {
    std::string out;
    for (const EnquiryColumn& c : cols_) {
        // Writing stops at the first unnamed slot, so no slot after it reaches the file.
        if (c.name.empty()) break;
        const char* align = c.align == EnqAlign::Left     ? "L"
                            : c.align == EnqAlign::Centre ? "C"
                                                          : "R";
        std::string sort = std::to_string(c.sortIndex);
        // Example: position 2 descending is written as "2D". A column outside the sort is written
        // as "0" and never carries "D".
        if (c.sortIndex > 0 && c.sortDescending) sort += "D";
        const std::vector<std::string> fields = {"C",
                                                 c.name,
                                                 c.label,
                                                 c.lower,
                                                 c.upper,
                                                 sort,
                                                 c.subTotal ? "Y" : "N",
                                                 c.suppZero ? "Y" : "N",
                                                 align,
                                                 std::string(1, c.type),
                                                 c.visible ? "Y" : "N",
                                                 std::to_string(c.colIndex),
                                                 std::to_string(c.width)};
        for (std::size_t k = 0; k < fields.size(); ++k) {
            if (k > 0) out += ';';
            out += Escaped(fields[k]);
        }
        out += "\r\n";
    }
    return out;
}

std::vector<std::string> EnquiryLayout::loadLayoutText(std::string_view text) {
    std::vector<std::string> problems;
    // Label, colIndex and width are not reset here, so a slot the file does not name keeps them,
    // and a named slot keeps colIndex and width when the file's values are unreadable.
    for (EnquiryColumn& c : cols_) {
        c.visible = false;
        c.lower.clear();
        c.upper.clear();
        c.suppZero = false;
        c.sortIndex = 0;
        c.sortDescending = false;
    }
    // Sort positions as read, renumbered once every line is in.
    std::vector<std::pair<int, int>> sortRead;  // position read, column
    std::size_t pos = 0;
    int lineNo = 0;
    // The "<=" lets a last line without a newline be read. After a final newline, the empty
    // remainder ends the loop at the blank check.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The first blank line ends the layout; any lines after it are ignored.
        if (TrimBlanks(line).empty()) break;
        const std::vector<std::string> f = SplitLayoutLine(line);
        // Lines not tagged "C" are skipped without a problem being reported.
        if (f[0] != "C") continue;
        auto field = [&f](std::size_t k) { return k < f.size() ? f[k] : std::string(); };
        const std::string name = Trimmed(field(1));
        // Names match ignoring case, and the first matching slot wins.
        auto slot = std::find_if(cols_.begin(), cols_.end(), [&](const EnquiryColumn& c) {
            return !c.name.empty() && SameNameIgnoringCase(c.name, name);
        });
        if (slot == cols_.end()) {
            problems.push_back("Line " + std::to_string(lineNo) + ": no column \"" + name +
                               "\" in this enquiry");
            continue;
        }
        EnquiryColumn& c = *slot;
        // The type is the book's own: a hand-edited type letter must not
        // change how the field is read or compared.
        c.label = Capped(field(2), 30);
        // A blank caption falls back to the name as spelled in the file.
        if (c.label.empty()) c.label = name;
        const std::string lower = Capped(Trimmed(field(3)), kEnquiryBoundLength);
        const std::string upper = Capped(Trimmed(field(4)), kEnquiryBoundLength);
        const bool ranged = !IsLookupColumn(c.name) && c.type != 'L';
        // Both bounds must pass the check, or neither is kept. The slot's bounds were cleared
        // above, so a rejected range leaves the column unbounded.
        if (ranged && !CheckEnquiryBound(c.type, lower) && !CheckEnquiryBound(c.type, upper)) {
            c.lower = lower == "/  /" ? "" : lower;
            c.upper = upper == "/  /" ? "" : upper;
        } else if (!lower.empty() || !upper.empty()) {
            problems.push_back("Line " + std::to_string(lineNo) + ": the range of \"" + name +
                               "\" does not suit the column and is left out");
        }
        std::string sort = Trimmed(field(5));
        bool descending = false;
        // Example: "3D" gives position 3 descending. "0D" or unreadable text gives 0, which leaves
        // the column out of the sort.
        if (!sort.empty() && (sort.back() == 'D' || sort.back() == 'd')) {
            descending = true;
            sort.pop_back();
        }
        const int position = WholeNumber(sort).value_or(0);
        if (position > 0 && !IsLookupColumn(c.name)) {
            sortRead.emplace_back(position, static_cast<int>(slot - cols_.begin()));
            c.sortDescending = descending;
        }
        // Only an exact "Y" sets these two flags. For alignment, a field starting "C" means
        // centre, "L" means left, and anything else, including blank, means right. Field 9, the
        // type letter, is never read.
        c.subTotal = field(6) == "Y";
        c.suppZero = field(7) == "Y" && NumericType(c.type);
        const std::string align = field(8);
        c.align = align.starts_with("C")   ? EnqAlign::Centre
                  : align.starts_with("L") ? EnqAlign::Left
                                           : EnqAlign::Right;
        c.visible = field(10) == "Y";
        c.colIndex = WholeNumber(field(11)).value_or(c.colIndex);
        // A width is taken only when it is positive, and is capped at 200.
        if (const auto w = WholeNumber(field(12)); w && *w > 0) c.width = std::min(*w, 200);
    }
    // stable_sort keeps file order for equal positions. Example: positions read as 5, 2 and 9
    // become 2, 1 and 3.
    std::stable_sort(sortRead.begin(), sortRead.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    int next = 1;
    for (const auto& [position, col] : sortRead)
        cols_[static_cast<std::size_t>(col)].sortIndex = next++;
    return problems;
}

// Example: code "A" gives "ABE", and the payments book's empty code gives "BE".
std::string EnquiryLayoutExtension(const EnquiryBook& book) {
    return book.code + "BE";
}

std::string EnquiryLayoutFilter(const EnquiryBook& book) {
    return book.description + " Enquiry Files (*." + EnquiryLayoutExtension(book) + ")";
}

}  // namespace tv
