#include "platform/csv_fields.h"

#include <QChar>

#include "platform/values/text.h"

namespace tv {

std::string QuoteCsvFields(std::string_view line, char32_t delimiter) {
    std::u32string out;
    bool atFieldStart = true;
    bool opened = false;  // a quote this routine put in front of the field
    char32_t terminator = delimiter;
    for (char32_t c : Utf8ToChars(line)) {
        if (atFieldStart) {
            if (QChar::isLetter(c) || QChar::isDigit(c)) {
                out += U'"';
                opened = true;
            }
            if (c == U'"') {
                terminator = U'"';
                atFieldStart = false;
            } else if (c != terminator) {
                atFieldStart = false;
            }
        } else if (c == terminator) {
            if (opened) out += U'"';
            opened = false;
            atFieldStart = true;
            terminator = delimiter;
        } else if (opened && c == U'"') {
            out += U'"';  // a quote inside a field quoted here is doubled
        }
        out += c;
    }
    if (opened) out += U'"';
    return CharsToUtf8(out);
}

}  // namespace tv
