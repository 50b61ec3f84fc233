/*
 * Text helpers over UTF-8 strings: decoding and encoding code points, folding Latin letters and
 * typographic marks into a sort key, trimming, padding, cutting and splitting, and stepping a
 * trailing number. Many functions come in pairs: an ...A worker that counts bytes as single-byte
 * Windows-1252 characters, and a UTF-8 wrapper that runs that worker on the code-page copy through
 * viaCodePage and converts the result back. TextSortKey chains PlainTypographicMarks,
 * LatinBaseLetters and UpperAscii, each built on Utf8ToChars and CharsToUtf8. IncTrailingNumber
 * adds and subtracts decimal digit strings as text, so a run of digits longer than an int64 holds
 * still steps.
 */
#include "platform/values/text.h"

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

namespace tv {

namespace {

// Runs a single-byte worker on the Windows-1252 copy of a UTF-8 text.
template <typename Fn>
std::string viaCodePage(std::string_view text, Fn&& worker) {
    // Widths and positions in the worker are then one byte per character; a character the code
    // page lacks does not come back as it went in, so wrappers that must keep it check for that
    // first.
    return Cp1252ToUtf8(worker(Utf8ToCp1252(text)));
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Only the blank (code 32) is trimmed here; tabs and line breaks stay, unlike trimWhiteView.
std::string_view trimBlanksView(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

// Trim of every character code 32 or lower (the RTL's Trim).
std::string_view trimWhiteView(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
    return s.substr(b, e - b);
}

// Keeps the last n bytes of a longer text ("12345", 3 gives "345") and pads a shorter one on the
// left ("7", 3, '0' gives "007"); a width of zero or less gives an empty text.
std::string padOrCutLeft(std::string_view s, int n, char pad) {
    if (n <= 0) return {};
    const auto w = static_cast<std::size_t>(n);
    if (s.size() >= w) return std::string(s.substr(s.size() - w));
    return std::string(w - s.size(), pad) + std::string(s);
}

// Decimal digit strings without sign.
std::string stripZeros(std::string_view d) {
    // Leaves at least one digit, so "000" becomes "0" and "0042" becomes "42".
    std::size_t i = 0;
    while (i + 1 < d.size() && d[i] == '0') ++i;
    return std::string(d.substr(i));
}

int compareDec(const std::string& a, const std::string& b) {
    // Relies on both strings having no leading zeros: then the longer is the larger ("10" against
    // "9" gives 1), and equal lengths compare digit by digit.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// Adds from the last digit with a carry: "95" + "7" gives 5+7=12 (digit 2, carry 1), then 9+1=10
// (digit 0, carry 1), then the carry, so "102" once reversed.
std::string addDec(const std::string& a, const std::string& b) {
    std::string out;
    int carry = 0;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
        int s = carry;
        if (i < a.size()) s += a[a.size() - 1 - i] - '0';
        if (i < b.size()) s += b[b.size() - 1 - i] - '0';
        out += static_cast<char>('0' + s % 10);
        carry = s / 10;
    }
    std::reverse(out.begin(), out.end());
    return stripZeros(out);
}

// a - b for a >= b.
std::string subDec(const std::string& a, const std::string& b) {
    std::string out;
    int borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Borrowing from the next digit: "102" - "7" gives 2-7 (digit 5, borrow), 0-1 (digit 9,
        // borrow), 1-1 (digit 0), so "095", stripped to "95".
        int s = (a[a.size() - 1 - i] - '0') - borrow;
        if (i < b.size()) s -= b[b.size() - 1 - i] - '0';
        borrow = s < 0 ? 1 : 0;
        out += static_cast<char>('0' + (s + 10) % 10);
    }
    std::reverse(out.begin(), out.end());
    return stripZeros(out);
}

std::string magnitudeText(std::int64_t n) {
    // Negating in unsigned arithmetic gives the magnitude of the most negative int64 as well,
    // which a signed negation could not hold.
    const std::uint64_t m =
        n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    return std::to_string(m);
}

}  // namespace

// ---- UTF-8 characters ------------------------------------------------------

std::u32string Utf8ToChars(std::string_view s) {
    // Reserving the byte count is enough, as no character decodes to more code points than bytes.
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        char32_t cp = 0;
        int extra = 0;
        if (b < 0x80) {
            out += b;
            ++i;
            continue;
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
            out += U'\uFFFD';
            ++i;
            continue;
        }
        // The sequence's last continuation byte must lie inside the text.
        bool ok = i + static_cast<std::size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (c & 0x3F);
        }
        // A bad lead byte, a truncated sequence or a missing continuation byte gives U+FFFD and
        // moves on by one byte only, so the next byte is read afresh as a possible lead.
        if (!ok) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        out += cp;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string CharsToUtf8(std::u32string_view chars) {
    std::string out;
    out.reserve(chars.size());
    for (char32_t cp : chars) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            // Two bytes for U+0080..U+07FF: U+00E9 gives 0xC0|3 and 0x80|0x29, the bytes C3 A9
            // that Utf8ToChars reads back as (3 << 6) | 0x29.
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// ---- Latin base letters -----------------------------------------------------

namespace {

// One character per code point: the base letter, a blank for a character
// that is no such letter, "*" for one of two letters (kLatinMulti).  Made
// from the Unicode data: the compatibility decomposition without its marks
// where that leaves plain letters, else the letter a name "LATIN ... LETTER
// X WITH ..." names, and by hand Æ, Ð, Þ, ß, Œ, ı, ĸ, ŉ, Ŋ, ſ and ȷ.
constexpr std::string_view kLatin1 =  // U+00C0..U+00FF
    "AAAAAA*CEEEEIIIIDNOOOOO OUUUUY**aaaaaa*ceeeeiiiidnooooo ouuuuy*y";
constexpr std::string_view kLatinExtendedA =  // U+0100..U+017F
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi**JjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOoOo**RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
constexpr std::string_view kLatinExtendedB =  // U+0180..U+024F
    "bBBb   Cc DDd    FfG   IKkl  NnOOo  Pp     tTtTUu VYyZz         "
    "    *********AaIiOoUuUuUuUuUu AaAa  GgGgKkOoOo  j***Gg  NnAa  Oo"
    "AaAaEeEeIiIiOoOoRrRrUuUuSsTt  HhNd  ZzAaEeOoOoOoOoYylntj  ACcLTs"
    "z  B  EeJj qRrYy";
constexpr std::string_view kLatinAdditional =  // U+1E00..U+1EFF
    "AaBbBbBbCcDdDdDdDdDdEeEeEeEeEeFfGgHhHhHhHhHhIiIiKkKkKkLlLlLlLlMm"
    "MmMmNnNnNnNnOoOoOoOoPpPpRrRrRrRrSsSsSsSsSsTtTtTtTtUuUuUuUuUuVvVv"
    "WwWwWwWwWwXxXxYyZzZzZzhtwyasss* AaAaAaAaAaAaAaAaAaAaAaAaEeEeEeEe"
    "EeEeEeEeIiIiOoOoOoOoOoOoOoOoOoOoOoOoUuUuUuUuUuUuUuYyYyYyYy    Yy";

struct LatinFold {
    char32_t letter;
    std::string_view base;
};
constexpr LatinFold kLatinMulti[] = {
    {U'\u00C6', "AE"}, {U'\u00DE', "TH"}, {U'\u00DF', "ss"}, {U'\u00E6', "ae"}, {U'\u00FE', "th"},
    {U'\u0132', "IJ"}, {U'\u0133', "ij"}, {U'\u0152', "OE"}, {U'\u0153', "oe"}, {U'\u01C4', "DZ"},
    {U'\u01C5', "Dz"}, {U'\u01C6', "dz"}, {U'\u01C7', "LJ"}, {U'\u01C8', "Lj"}, {U'\u01C9', "lj"},
    {U'\u01CA', "NJ"}, {U'\u01CB', "Nj"}, {U'\u01CC', "nj"}, {U'\u01F1', "DZ"}, {U'\u01F2', "Dz"},
    {U'\u01F3', "dz"}, {U'\u1E9E', "SS"},
};

std::string_view LatinBlockBase(std::string_view block, char32_t first, char32_t c) {
    // The offset from the block's first code point indexes its table; a blank there gives an empty
    // view, a letter a one-character view into the table, and "*" the entry of kLatinMulti, so
    // every view returned points into constant storage.
    const std::size_t at = c - first;
    if (block[at] == ' ') return {};
    if (block[at] != '*') return block.substr(at, 1);
    for (const LatinFold& f : kLatinMulti)
        if (f.letter == c) return f.base;
    return {};
}

}  // namespace

std::string_view LatinBaseLettersOf(char32_t c) {
    // The ordinal indicators are Latin letters written raised ("Mª José"
    // for María José); their compatibility decomposition is the plain letter.
    if (c == 0x00AA) return "a";
    if (c == 0x00BA) return "o";
    if (c >= 0x00C0 && c < 0x0100) return LatinBlockBase(kLatin1, 0x00C0, c);
    if (c >= 0x0100 && c < 0x0180) return LatinBlockBase(kLatinExtendedA, 0x0100, c);
    if (c >= 0x0180 && c < 0x0250) return LatinBlockBase(kLatinExtendedB, 0x0180, c);
    if (c >= 0x1E00 && c < 0x1F00) return LatinBlockBase(kLatinAdditional, 0x1E00, c);
    // Outside the handled blocks the result is empty, and callers then keep the character
    // unchanged.
    return {};
}

// These are the blocks of combining diacritical marks; dropping them lets "e" followed by U+0301
// fold the same as a precomposed "é".
bool IsCombiningMarkChar(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE20 && c <= 0xFE2F);
}

std::string LatinBaseLetters(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (const char32_t c : Utf8ToChars(utf8)) {
        // A mark is skipped before the lookup, so it never reaches the output even after a letter
        // that has no base.
        if (IsCombiningMarkChar(c)) continue;
        const std::string_view base = LatinBaseLettersOf(c);
        if (!base.empty())
            out += base;
        else
            out += CharsToUtf8(std::u32string_view(&c, 1));
    }
    return out;
}

std::string_view PlainTypographicMarkOf(char32_t c) {
    if (c == U'\u00A0' || c == U'\u1680' || (c >= U'\u2000' && c <= U'\u200A') || c == U'\u202F' ||
        c == U'\u205F' || c == U'\u3000')
        return " ";  // the space separators of Unicode, the blank aside
    // An empty result means the character stays as it is.
    switch (c) {
        case U'\u2019':  // right single quotation mark, the apostrophe of word processors
        case U'\u2018':  // left single quotation mark
        case U'\u201A':  // single low-9 quotation mark
        case U'\u201B':  // single high-reversed-9 quotation mark
        case U'\u2032':  // prime
        case U'\u02BC':  // modifier letter apostrophe
        case U'\u00B4':  // acute accent, typed for an apostrophe
        case U'`':       // grave accent, typed for an apostrophe
            return "'";
        case U'\u2010':  // hyphen
        case U'\u2011':  // non-breaking hyphen
        case U'\u2012':  // figure dash
        case U'\u2013':  // en dash
        case U'\u2014':  // em dash
        case U'\u2015':  // horizontal bar
        case U'\u2212':  // minus sign
            return "-";
        case U'\u2026':  // horizontal ellipsis
            return "...";
        default:
            return {};
    }
}

bool IsInvisibleFormatChar(char32_t c) {
    return c == U'\u00AD' ||                      // soft hyphen
           c == U'\u034F' ||                      // combining grapheme joiner
           c == U'\u061C' ||                      // Arabic letter mark
           c == U'\u180E' ||                      // Mongolian vowel separator
           (c >= U'\u200B' && c <= U'\u200F') ||  // zero-width space, (non-)joiner, LRM, RLM
           (c >= U'\u202A' && c <= U'\u202E') ||  // embeddings and overrides
           (c >= U'\u2060' && c <= U'\u2064') ||  // word joiner, invisible operators
           (c >= U'\u2066' && c <= U'\u206F') ||  // isolates and deprecated format marks
           (c >= U'\uFE00' && c <= U'\uFE0F') ||  // variation selectors
           c == U'\uFEFF' ||                      // byte order mark, zero-width no-break space
           c == U'\U000E0001' || (c >= U'\U000E0020' && c <= U'\U000E007F') ||  // tags
           (c >= U'\U000E0100' && c <= U'\U000E01EF');  // variation selectors supplement
}

// Everything else, including malformed bytes already turned into U+FFFD by Utf8ToChars, passes
// through re-encoded.
std::string WithoutInvisibleChars(std::string_view utf8) {
    std::u32string chars;
    for (const char32_t c : Utf8ToChars(utf8))
        if (!IsInvisibleFormatChar(c)) chars += c;
    return CharsToUtf8(chars);
}

std::string PlainTypographicMarks(std::string_view utf8) {
    std::u32string chars;
    for (const char32_t c : Utf8ToChars(utf8)) {
        // Invisible characters are dropped before the replacement, so a soft hyphen inside a word
        // leaves no trace in the sort key; an ellipsis grows into three characters.
        if (IsInvisibleFormatChar(c)) continue;
        const std::string_view plain = PlainTypographicMarkOf(c);
        if (plain.empty())
            chars += c;
        else
            chars.append(plain.begin(), plain.end());
    }
    return CharsToUtf8(chars);
}

std::string TextSortKey(std::string_view text) {
    // The order matters: by the time UpperAscii runs, accented Latin letters have become plain
    // ASCII, so upper-casing ASCII alone is enough ("Ó’Néill" gives "O'NEILL", and "ß" gives "ss",
    // then "SS").
    return UpperAscii(LatinBaseLetters(PlainTypographicMarks(text)));
}

// ---- Trimming, blank tests and character classes ---------------------------

std::string TrimBlanksA(std::string_view bytes) {
    return std::string(trimBlanksView(bytes));
}

std::string TrimBlanks(std::string_view text) {
    // A blank is never part of a longer UTF-8 sequence, so well-formed text
    // is trimmed as it stands: a letter the code page lacks is kept for the
    // caller to fit or refuse, never turned into "?" on the way.
    if (IsValidUtf8(text)) return TrimBlanksA(text);
    return viaCodePage(text, [](const std::string& b) { return TrimBlanksA(b); });
}

std::string TrimBlanksShort(std::string_view shortBytes) {
    // Only the first 255 bytes are read, as Windows-1252 bytes, and the trimmed result is returned
    // as UTF-8.
    return Cp1252ToUtf8(TrimBlanksA(shortBytes.substr(0, 255)));
}

bool IsBlankTextA(std::string_view bytes) {
    // An empty text has no byte above 32, so it counts as blank.
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

// Every byte of a multi-byte UTF-8 character is 0x80 or above, so the byte
// test is the character test.
bool IsBlankText(std::string_view text) {
    return IsBlankTextA(text);
}

bool IsAlphaShort(std::string_view shortBytes) {
    const std::string_view t = trimWhiteView(shortBytes.substr(0, 255));
    // Only an ASCII letter counts, so a text starting with "É" gives false; a text of white space
    // only gives false.
    return !t.empty() && isAsciiLetter(t.front());
}

bool IsAlpha(std::string_view text) {
    const std::string_view t = trimWhiteView(text);
    return !t.empty() && isAsciiLetter(t.front());
}

bool IsAllDigitsA(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), isDigit);
}

bool IsAllDigits(std::string_view text) {
    // An empty text gives true, as no character fails the test.
    return IsAllDigitsA(Utf8ToCp1252(text));
}

std::string DigitsOnly(std::string_view text) {
    std::string out;
    // Works byte by byte: every byte of a multi-byte UTF-8 character is 0x80 or above and never
    // matches, so such characters are dropped whole.
    std::copy_if(text.begin(), text.end(), std::back_inserter(out), isDigit);
    return out;
}

std::string AlnumOnly(std::string_view text) {
    std::string out;
    std::copy_if(text.begin(), text.end(), std::back_inserter(out),
                 [](char c) { return isAsciiLetter(c) || isDigit(c) || c == '_'; });
    return out;
}

std::string RemoveQuotes(std::string_view text) {
    std::string out;
    std::copy_if(text.begin(), text.end(), std::back_inserter(out),
                 [](char c) { return c != '"'; });
    return out;
}

std::string RemoveSpaces(std::string_view text) {
    std::string out;
    std::copy_if(text.begin(), text.end(), std::back_inserter(out),
                 [](char c) { return c != ' '; });
    return out;
}

// ---- Widths, padding and substrings ----------------------------------------

std::string LeftJustifyA(std::string_view bytes, int n) {
    if (n <= 0) return {};
    const auto w = static_cast<std::size_t>(n);
    // The result is exactly n bytes: a longer text is cut on the right, a shorter one padded with
    // blanks.
    if (bytes.size() >= w) return std::string(bytes.substr(0, w));
    return std::string(bytes) + std::string(w - bytes.size(), ' ');
}

std::string LeftJustify(std::string_view text, int n) {
    return viaCodePage(text, [n](const std::string& b) { return LeftJustifyA(b, n); });
}

std::string RightJustifyA(std::string_view bytes, int n) {
    // Blanks at both ends are trimmed first, so ("  ab ", 4) gives "  ab".
    return padOrCutLeft(trimBlanksView(bytes), n, ' ');
}

std::string RightJustify(std::string_view text, int n) {
    return viaCodePage(text, [n](const std::string& b) { return RightJustifyA(b, n); });
}

std::string ZeroFillA(std::string_view bytes, int n) {
    return padOrCutLeft(trimBlanksView(bytes), n, '0');
}

std::string ZeroFill(std::string_view text, int n) {
    return viaCodePage(text, [n](const std::string& b) { return ZeroFillA(b, n); });
}

std::string LeftCharsA(std::string_view bytes, int n) {
    if (n <= 0) return {};
    return std::string(bytes.substr(0, static_cast<std::size_t>(n)));
}

std::string LeftChars(std::string_view text, int n) {
    // Counted in characters; one the code page lacks is kept, not made "?".
    if (!IsCp1252Representable(text) && IsValidUtf8(text)) {
        const std::u32string chars = Utf8ToChars(text);
        // Here the count is in code points: "Łódź", 2 gives "Łó" instead of going through the code
        // page.
        return CharsToUtf8(std::u32string_view(chars).substr(0, std::size_t(std::max(n, 0))));
    }
    return viaCodePage(text, [n](const std::string& b) { return LeftCharsA(b, n); });
}

std::string RightCharsA(std::string_view bytes, int n) {
    if (n <= 0) return {};
    const auto w = static_cast<std::size_t>(n);
    // The last n bytes, or the whole text when it is no longer.
    return std::string(bytes.size() <= w ? bytes : bytes.substr(bytes.size() - w));
}

std::string RightChars(std::string_view text, int n) {
    return viaCodePage(text, [n](const std::string& b) { return RightCharsA(b, n); });
}

std::string SubStrA(std::string_view bytes, int start, int count) {
    if (bytes.empty()) return {};
    // The start is 1-based and one below 1 reads from the first byte; a count past the end is cut
    // off by substr.
    if (start < 1) start = 1;
    const auto len = bytes.size();
    if (static_cast<std::size_t>(start) > len) return std::string(bytes.substr(len - 1));
    if (count <= 0) return {};
    return std::string(
        bytes.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(count)));
}

std::string SubStr(std::string_view text, int start, int count) {
    return viaCodePage(text,
                       [start, count](const std::string& b) { return SubStrA(b, start, count); });
}

std::string BlanksA(int n) {
    return n > 0 ? std::string(static_cast<std::size_t>(n), ' ') : std::string();
}

std::string Blanks(int n) {
    return BlanksA(n);
}

std::string ReplicateCharA(unsigned char code, int n) {
    return n > 0 ? std::string(static_cast<std::size_t>(n), static_cast<char>(code))
                 : std::string();
}

std::string ReplicateChar(char32_t code, int n) {
    // The code point is repeated n times, so the UTF-8 result can be longer than n bytes.
    return n > 0 ? CharsToUtf8(std::u32string(static_cast<std::size_t>(n), code)) : std::string();
}

std::string DelimitedFieldA(std::string_view bytes, std::string_view delimiter, int n) {
    if (n < 1) return {};
    // Only the delimiter's first byte splits; with no delimiter the whole text is field 1 and
    // there is no other field.
    if (delimiter.empty()) return n == 1 ? std::string(bytes) : std::string();
    const char d = delimiter.front();
    std::size_t begin = 0;
    for (int field = 1;; ++field) {
        // Fields are numbered from 1, an empty field still counts, and the last runs to the end:
        // "a,b,c", field 2 finds the comma at 1, begins at 2 and ends at the comma at 3, giving
        // "b"; asking for a field past the last gives an empty text.
        const std::size_t end = bytes.find(d, begin);
        if (field == n)
            return std::string(
                bytes.substr(begin, end == std::string_view::npos ? end : end - begin));
        if (end == std::string_view::npos) return {};
        begin = end + 1;
    }
}

std::string DelimitedField(std::string_view text, std::string_view delimiter, int n) {
    // The delimiter goes through the code page as well, so a character such as "§" matches its
    // single byte in the converted text.
    const std::string d = Utf8ToCp1252(delimiter);
    return viaCodePage(text, [&d, n](const std::string& b) { return DelimitedFieldA(b, d, n); });
}

// ---- Names ------------------------------------------------------------------

namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    // Case is folded for ASCII letters only, and texts of different lengths never match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string UpperAscii(std::string_view s) {
    std::string out(s);
    // Bytes of 0x80 and above are left alone, so UTF-8 characters come through unchanged.
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string IncTrailingNumber(std::string_view text, std::int64_t step) {
    // A blank text becomes "1" zero-filled to its length in characters: three blanks give "001".
    if (IsBlankText(text)) return ZeroFill("1", static_cast<int>(Utf8Length(text)));
    std::size_t runStart = text.size();
    while (runStart > 0 && isDigit(text[runStart - 1])) --runStart;
    if (runStart == text.size()) return std::string(text) + "1";

    const std::string_view run = text.substr(runStart);
    const std::string value = stripZeros(run);
    std::string sum;
    if (step >= 0) {
        sum = addDec(value, std::to_string(step));
    } else {
        const std::string down = magnitudeText(step);
        // A downward step that is no larger than the value subtracts directly: "A009" with step -4
        // gives "5", then "A005".
        if (compareDec(value, down) >= 0)
            sum = subDec(value, down);
        else
            sum = "-" + subDec(down, value);
    }
    // The run keeps its width unless the sum needs more digits: "A009" with step 1 gives "10",
    // padded to "A010"; "99" with step 1 gives "100".
    const int width = static_cast<int>(std::max(run.size(), sum.size()));
    return std::string(text.substr(0, runStart)) + ZeroFillA(sum, width);
}

std::string StreamToString(std::istream& stream) {
    const std::string bytes((std::istreambuf_iterator<char>(stream)),
                            std::istreambuf_iterator<char>());
    return Cp1252ToUtf8(bytes);
}

}  // namespace tv
