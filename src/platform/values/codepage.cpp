/*
 * Converts text between UTF-8 and the single-byte code page of the Cp1252 functions, using kHigh
 * for bytes 0x80..0x9F and identity for all other bytes, and tests whether UTF-8 text fits that
 * code page. LatinLetters reduces text to characters the code page holds, through LatinFormOf and
 * dropped combining marks, and FitTextToField builds on it to fit a field width. TypedTexts
 * collects refusals or proposed changes as messages for texts a user typed. apply then writes the
 * fitted texts back into the caller's strings, which must still exist at that point.
 */
#include "platform/values/codepage.h"

#include <cstdint>
#include <cstdio>

#include "platform/values/text.h"

namespace tv {

namespace {

// Code points of the bytes 0x80..0x9F; 0 marks the bytes kept as C1 controls.
constexpr std::uint16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::uint32_t codePointOf(unsigned char b) {
    // Bytes outside 0x80..0x9F, and bytes whose table entry is zero, keep their own value as code
    // point.
    if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0) return kHigh[b - 0x80];
    return b;
}

// Writes at most three bytes, since the code points given here never exceed 0xFFFF. Example: 0xE9
// gives 0xC3 0xA9.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[i]; returns false for a malformed one.
bool decode(std::string_view s, std::size_t& i, std::uint32_t& cp) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    if (b < 0x80) {
        cp = b;
        ++i;
        return true;
    }
    if ((b & 0xE0) == 0xC0) {
        cp = b & 0x1F;
        extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
        cp = b & 0x0F;
        extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
        cp = b & 0x07;
        extra = 3;
    } else {
        // On any malformed sequence only one byte is consumed, so the caller resumes at the next
        // byte and gives one replacement per bad byte.
        ++i;
        return false;
    }
    // The last continuation byte sits at i + extra, so that index must be below the size.
    if (i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return false;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return true;
}

// The inverse of codePointOf; -1 when no byte of the code page stands for cp.
int byteFor(std::uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int k = 0; k < 32; ++k) {
        if (kHigh[k] == cp) return 0x80 + k;
        // A zero entry means the byte maps to the code point of the same number, so that code
        // point maps back to it.
        if (kHigh[k] == 0 && cp == static_cast<std::uint32_t>(0x80 + k)) return 0x80 + k;
    }
    return -1;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // Every byte has a code point, so this conversion cannot fail.
    for (char c : bytes) appendUtf8(out, codePointOf(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8, char replacement) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::uint32_t cp = 0;
        if (!decode(utf8, i, cp)) {
            out += replacement;
            continue;
        }
        const int b = byteFor(cp);
        out += b < 0 ? replacement : static_cast<char>(b);
    }
    return out;
}

bool IsCp1252Representable(std::string_view utf8) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::uint32_t cp = 0;
        if (!decode(utf8, i, cp) || byteFor(cp) < 0) return false;
    }
    return true;
}

// Counts bytes that are not continuation bytes. Example: "é" (0xC3 0xA9) counts as one.
std::size_t Utf8Length(std::string_view utf8) {
    std::size_t n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= s.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

namespace {

// The Latin letters of U+0100..U+017F without their marks, one character
// each: Ā ā Ă ă Ą ą Ć ć ... ž ſ.  Ĳ, ĳ, Œ and œ are written as two
// letters elsewhere.
constexpr std::string_view kLatinExtendedA =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo??"
    "RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";

// The close Latin form of a letter the code page lacks: "" when none.
std::string LatinFormOf(std::uint32_t cp) {
    if (cp == 0x0132) return "IJ";
    if (cp == 0x0133) return "ij";
    if (cp == 0x0152) return "OE";
    if (cp == 0x0153) return "oe";
    // The four checks above come first, so the table's places for those code points are never
    // read.
    if (cp >= 0x0100 && cp <= 0x017F) return std::string(1, kLatinExtendedA[cp - 0x0100]);
    switch (cp) {
        case 0x0218:  // Ș
            return "S";
        case 0x0219:  // ș
            return "s";
        case 0x021A:  // Ț
            return "T";
        case 0x021B:  // ț
            return "t";
        case 0x0180:  // ƀ
            return "b";
        case 0x0189:  // Đ (African D)
            return "D";
        case 0x01CD:  // Ǎ
            return "A";
        case 0x01CE:
            return "a";
        case 0x01CF:  // Ǐ
            return "I";
        case 0x01D0:
            return "i";
        case 0x01D1:  // Ǒ
            return "O";
        case 0x01D2:
            return "o";
        case 0x01D3:  // Ǔ
            return "U";
        case 0x01D4:
            return "u";
        case 0x1E9E:  // ẞ
            return "SS";
    }
    return {};
}

bool IsCombiningMark(std::uint32_t cp) {
    return cp >= 0x0300 && cp <= 0x036F;
}

}  // namespace

namespace {

// The text in the code page's letters: a character it holds is kept, a
// letter with a close Latin form takes that form, a combining mark goes
// (its base letter stays), and anything else is handed to `other` with
// its bytes (the replacement character for bytes that are not UTF-8).
template <typename Other>
std::string LatinLetters(std::string_view utf8, Other&& other) {
    std::string text;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t at = i;
        std::uint32_t cp = 0;
        if (!decode(utf8, i, cp)) {
            // A malformed byte is passed on as U+FFFD with that character's UTF-8 bytes, not the
            // bad byte itself.
            other(text, 0xFFFD, std::string_view("\xEF\xBF\xBD"));
            continue;
        }
        if (byteFor(cp) >= 0) {
            // A character the code page holds is copied as its original UTF-8 bytes, so the result
            // is still UTF-8.
            text.append(utf8.substr(at, i - at));
            continue;
        }
        // Dropping the mark keeps its base letter: "e" followed by a combining mark the code page
        // lacks becomes "e".
        if (IsCombiningMark(cp)) continue;
        std::string latin = LatinFormOf(cp);
        // A typographic space, apostrophe or dash the code page lacks (a
        // thin or narrow no-break space pasted from a web page) is its
        // plain mark: a space in a name is a space, never a refusal.
        if (latin.empty()) latin = PlainTypographicMarkOf(static_cast<char32_t>(cp));
        // Example: U+0218 reaching here becomes "S"; only characters with neither form are passed
        // to other.
        if (latin.empty())
            other(text, cp, utf8.substr(at, i - at));
        else
            text += latin;
    }
    return text;
}

}  // namespace

std::string_view Utf8Prefix(std::string_view utf8, std::size_t chars) {
    std::size_t cut = 0;
    // Each step takes one lead byte and the continuation bytes after it. Example: "éa" with chars
    // 1 gives "é", two bytes; chars 0 gives an empty view.
    for (std::size_t n = 0; cut < utf8.size() && n < chars; ++n) {
        ++cut;
        while (cut < utf8.size() && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) ++cut;
    }
    return utf8.substr(0, cut);
}

namespace {

std::string CodeOf(std::uint32_t cp) {
    char code[16];
    // At least four hex digits, e.g. U+00E9 or U+1F600.
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
    return code;
}

}  // namespace

std::string ShownText(std::string_view utf8) {
    std::string shown;
    for (const char32_t c : Utf8ToChars(utf8)) {
        if (IsInvisibleFormatChar(c))
            shown += "[" + CodeOf(c) + "]";
        else
            shown += CharsToUtf8(std::u32string_view(&c, 1));
    }
    return shown;
}

std::string NamedCharacters(std::string_view utf8, std::string (*quote)(std::string_view)) {
    std::u32string seen, unseen;
    for (const char32_t c : Utf8ToChars(utf8)) {
        if (!IsInvisibleFormatChar(c))
            seen += c;
        else if (unseen.find(c) == std::u32string::npos)
            unseen += c;
    }
    std::string named = seen.empty() ? std::string() : quote(CharsToUtf8(seen));
    if (unseen.empty()) return named;
    if (!named.empty()) named += " and ";
    named += unseen.size() == 1 ? "an invisible character (" : "invisible characters (";
    for (std::size_t i = 0; i < unseen.size(); ++i)
        named += (i == 0 ? "" : ", ") + CodeOf(unseen[i]);
    return named + ")";
}

std::string SpelledInCodePage(std::string_view utf8) {
    return LatinLetters(
        utf8, [](std::string& text, std::uint32_t cp, std::string_view) { text += CodeOf(cp); });
}

FieldText FitTextToField(std::string_view utf8, std::size_t width) {
    FieldText out;
    std::string text =
        LatinLetters(utf8, [&out](std::string&, std::uint32_t, std::string_view bytes) {
            out.unwritable.append(bytes);
        });
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    // Width counts characters, not bytes, and trailing spaces left by the cut are dropped too.
    // Example: "Jonathan" with width 4 becomes "Jona", with cut and changed set.
    if (Utf8Length(text) > width) {
        text.resize(Utf8Prefix(text, width).size());
        while (!text.empty() && text.back() == ' ') text.pop_back();
        out.cut = true;
    }
    std::string_view in = utf8;
    while (!in.empty() && (in.back() == ' ' || in.back() == '\t')) in.remove_suffix(1);
    // The input is compared after the same trailing trim, so trimming trailing spaces alone does
    // not count as a change.
    out.changed = text != in;
    out.text = std::move(text);
    return out;
}

namespace {

constexpr const char kCannotBeStored[] =
    " has characters that cannot be stored in the company's tables";

// A text as a message quotes it: a long one is shown by its start.
std::string QuotedText(std::string_view text) {
    constexpr std::size_t kShown = 60;
    // A text over 60 characters shows its first 60 followed by "...".
    if (Utf8Length(text) <= kShown) return "\"" + ShownText(text) + "\"";
    return "\"" + ShownText(Utf8Prefix(text, kShown)) + "...\"";
}

}  // namespace

void TypedTexts::add(std::string_view field, std::string& text, std::size_t width,
                     std::string_view label) {
    // A text the code page already holds adds neither a change nor a refusal.
    if (IsCp1252Representable(text)) return;
    if (label.empty()) label = field;
    // Width 0 means no limit: a byte count is never below the character count, so nothing is cut.
    FieldText fit = FitTextToField(text, width == 0 ? text.size() : width);
    // If any character has no form, the text is refused and no change is queued for it.
    if (!fit.unwritable.empty()) {
        refuse(field, std::string(label) + " " + QuotedText(text) + kCannotBeStored + ": " +
                          NamedCharacters(fit.unwritable, QuotedText) + ".");
        return;
    }
    std::string line =
        std::string(label) + " " + QuotedText(text) + " is stored as " + QuotedText(fit.text);
    if (fit.cut) line += ", cut to the " + std::to_string(width) + " characters of its field";
    changes_.push_back(line + ".");
    // Keeps a pointer to the caller's string; apply writes through it, so that string must outlive
    // the call to apply.
    fitted_.push_back({&text, std::move(fit.text)});
}

void TypedTexts::addExact(std::string_view field, const std::string& text, std::string_view label) {
    if (IsCp1252Representable(text)) return;
    std::string lacking;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t at = i;
        std::uint32_t cp = 0;
        // Unlike add, nothing is substituted: each character without a byte is named in the
        // refusal, and each malformed byte is named as the replacement character.
        if (!decode(text, i, cp)) {
            lacking += "\xEF\xBF\xBD";  // the replacement character
            continue;
        }
        if (byteFor(cp) < 0) lacking.append(text, at, i - at);
    }
    refuse(field, std::string(label.empty() ? field : label) + " " + QuotedText(text) +
                      kCannotBeStored + ": " + NamedCharacters(lacking, QuotedText) + ".");
}

void TypedTexts::addSecret(std::string_view field, const std::string& text,
                           std::string_view label) {
    if (IsCp1252Representable(text)) return;
    // The message names only the label and never quotes the text.
    refuse(field, std::string(label) + kCannotBeStored + ".");
}

void TypedTexts::refuse(std::string_view field, std::string line) {
    // Only the first refused field is kept; later refusals add just their lines.
    if (refusedField_.empty()) refusedField_ = std::string(field);
    refusals_.push_back(std::move(line));
}

std::string TypedTexts::refusal() const {
    if (refusals_.empty()) return {};
    std::string text;
    // Lines are joined with CRLF, and the closing request is singular or plural by the number of
    // refusals.
    for (const std::string& line : refusals_) text += (text.empty() ? "" : "\r\n") + line;
    return text + (refusals_.size() == 1 ? "\r\nPlease type it with other characters."
                                         : "\r\nPlease type them with other characters.");
}

std::string TypedTexts::changesText() const {
    std::string text =
        "Some letters typed cannot be stored in the company's tables and are written in "
        "their nearest Latin form:";
    // The heading is returned even when no change was recorded; changes are separated by a blank
    // line.
    for (const std::string& l : changes_) text += "\r\n\r\n" + l;
    return text;
}

void TypedTexts::apply() {
    for (Change& c : fitted_) *c.text = std::move(c.fitted);
    // Clearing makes a second apply do nothing and drops the stored pointers.
    fitted_.clear();
}

}  // namespace tv
