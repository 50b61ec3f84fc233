#include "platform/date_text.h"

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/values/codepage.h"
#include "platform/values/number_text.h"
#include "platform/values/text.h"

namespace tv {

namespace {

// Characters of a UTF-8 text as a Delphi-style Copy (1-based, clipped).
std::string copyChars(const std::u32string& chars, int start, int count) {
    if (start < 1) start = 1;
    if (count <= 0 || static_cast<std::size_t>(start) > chars.size()) return {};
    return CharsToUtf8(std::u32string_view(chars).substr(static_cast<std::size_t>(start) - 1,
                                                         static_cast<std::size_t>(count)));
}

}  // namespace

// ---- Dates -------------------------------------------------------------------

std::string DateToYMD(Date date) {
    return date.toDtos();
}

Date YMDToDate(std::string_view text) {
    std::string s(text);
    if (Utf8Length(s) > 8) {
        std::erase(s, '-');
        if (Utf8Length(s) > 8) std::erase(s, '_');
    }
    const std::u32string chars = Utf8ToChars(s);
    const auto part = [&chars](int start, int count) {
        return ValInt(copyChars(chars, start, count));
    };
    const std::int64_t y = part(1, 4), m = part(5, 2), d = part(7, 2);
    return Date::fromYmd(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
}

Date LastDayOfMonth(Date date) {
    if (date.isBlank()) return date;
    return Date::fromYmd(date.year(), date.month(), Date::daysInMonth(date.year(), date.month()));
}

}  // namespace tv
