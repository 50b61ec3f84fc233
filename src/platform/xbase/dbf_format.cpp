/*
 * Converts between table-file bytes and the engine's values: field layouts and the table header,
 * number text, dates and index key bytes. LayoutFields checks field definitions and gives each
 * field its record offset, and BuildHeader writes those fields into a header; ParseHeader reads a
 * header back and decides how each length byte pair is meant. SplitDecimal, RoundDigits and
 * JoinNumber form the shared path behind NumberText, FormatNumber and StrText. Dates are held as
 * serial day numbers, with 1970-01-01 at 25569, and kBlankDate stands for a blank date. The only
 * outside state used is the clock read when the update date is stamped.
 */
#include "platform/xbase/dbf_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>

#include "platform/values/clock.h"

namespace tv::xbase::detail {

namespace {

// The bytes are read as unsigned char so that a byte of 0x80 or more does not sign-extend into the
// higher bits; the lowest byte comes first.
std::uint32_t ReadLe32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) | std::uint32_t(u[1]) << 8 | std::uint32_t(u[2]) << 16 |
           std::uint32_t(u[3]) << 24;
}
std::uint16_t ReadLe16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint16_t(u[0] | u[1] << 8);
}
// Writes the least significant byte first, the byte order ReadLe32 and ReadLe16 expect.
void WriteLe32(char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = char((v >> (8 * i)) & 0xFF);
}
void WriteLe16(char* p, std::uint16_t v) {
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
    // The year is taken to begin in March so that a leap day falls at its end, and era counts
    // 400-year cycles of 146097 days. Worked for 1970-01-01: y=1969, era=4, yoe=369, doy=306,
    // doe=135080, and 4*146097+135080-719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = unsigned((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    // Inverse of DaysFromCivil on the same March-based scale: z=0 gives era 4, doe 135080, yoe
    // 369, doy 306, mp 10, so m=1, d=1 and y=1969+1=1970.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = std::int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2));
}
constexpr std::int64_t kSerialOf1970 = 25569;  // 1970-01-01 as days since 1899-12-30

// Accepts years 1 to 9999 with the Gregorian leap rule: 1900-02-29 is rejected because 1900 is
// divisible by 100 but not by 400, while 2000-02-29 is accepted.
bool ValidYmd(int y, int m, int d) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// Splits a decimal text into sign, whole digits and fraction digits.
bool SplitDecimal(std::string_view t, bool& negative, std::string& whole, std::string& frac) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    negative = false;
    whole.clear();
    frac.clear();
    // Only one leading sign is taken, and "+" leaves the number positive.
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    bool dot = false, digits = false;
    for (char c : t) {
        // A second dot, an inner space or any other character ends in false, so "1.2.3" and "1 2"
        // are rejected.
        if (c == '.' && !dot) {
            dot = true;
        } else if (c >= '0' && c <= '9') {
            (dot ? frac : whole).push_back(c);
            digits = true;
        } else {
            return false;
        }
    }
    // A text made only of a sign or a dot, such as "-" or ".", has no digits and is rejected.
    if (!digits) return false;
    // Leading zeros are dropped from the whole part, and an all-zero whole part becomes empty,
    // which JoinNumber prints as "0": "007.50" gives whole "7" and frac "50".
    const auto nz = whole.find_first_not_of('0');
    whole = nz == std::string::npos ? std::string() : whole.substr(nz);
    return true;
}

// Rounds whole.frac to `decimals` places, half away from zero.
void RoundDigits(std::string& whole, std::string& frac, int decimals) {
    // With no more fraction digits than wanted, zeros are added and nothing is rounded: "1.5" to 2
    // places becomes "1.50".
    if (int(frac.size()) <= decimals) {
        frac.append(std::size_t(decimals - int(frac.size())), '0');
        return;
    }
    // Only the first dropped digit decides. The sign is kept apart, so rounding is half away from
    // zero: 2.345 to 2 places gives frac "34", then "234" becomes "235", so whole "2" and frac
    // "35".
    const bool up = frac[std::size_t(decimals)] >= '5';
    frac.resize(std::size_t(decimals));
    if (!up) return;
    std::string digits = whole + frac;
    int i = int(digits.size()) - 1;
    for (; i >= 0; --i) {
        if (digits[std::size_t(i)] == '9') {
            digits[std::size_t(i)] = '0';
        } else {
            ++digits[std::size_t(i)];
            break;
        }
    }
    // A carry out of the first digit adds a leading 1: 9.96 to 1 place turns "99" into "00", then
    // into "100", so whole "10" and frac "0".
    if (i < 0) digits.insert(digits.begin(), '1');
    whole = digits.substr(0, digits.size() - std::size_t(decimals));
    frac = digits.substr(digits.size() - std::size_t(decimals));
}

std::string JoinNumber(bool negative, const std::string& whole, const std::string& frac) {
    // A value that rounded to zero is printed without its minus sign, so "-0.00" comes out as
    // "0.00".
    const bool zero = whole.find_first_not_of('0') == std::string::npos &&
                      frac.find_first_not_of('0') == std::string::npos;
    std::string s = (negative && !zero) ? "-" : "";
    s += whole.empty() ? "0" : whole;
    if (!frac.empty()) s += "." + frac;
    return s;
}

}  // namespace

// Offsets start at 1 because byte 0 of every dBase record is its deletion flag. Names are checked
// after canonicalising, so "Name" and "NAME" count as the same name.
std::vector<FieldInfo> LayoutFields(const std::vector<FieldDef>& defs) {
    if (defs.empty()) throw XbaseError(ErrorCode::BadFormat, "A table needs at least one field");
    if (defs.size() > 255)
        throw XbaseError(ErrorCode::BadFormat, "A table may have at most 255 fields");
    std::vector<FieldInfo> out;
    std::set<std::string> names;
    int offset = 1;
    for (const auto& d : defs) {
        FieldInfo f;
        f.name = CanonicalName(d.name);
        f.type = char(UpperByte(static_cast<unsigned char>(d.type)));
        f.length = d.length;
        f.decimals = d.decimals;
        const std::string what = "Field " + (d.name.empty() ? std::string("(no name)") : d.name);
        if (f.name.empty() ||
            !(std::isalpha(static_cast<unsigned char>(f.name[0])) || f.name[0] == '_'))
            throw XbaseError(ErrorCode::BadFormat,
                             what + ": a field name must begin with a letter");
        for (char c : f.name)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
                throw XbaseError(ErrorCode::BadFormat,
                                 what + ": a field name holds letters, digits and _ only");
        if (!names.insert(f.name).second)
            throw XbaseError(ErrorCode::BadFormat,
                             what + ": the name " + f.name + " is used twice");
        switch (f.type) {
            case 'C':
                // Character fields may be up to 65535 long. Above 255, decimals must be 0 because
                // BuildHeader stores the length's high byte in the decimals byte.
                if (f.length < 1 || f.length > 65535 || f.decimals < 0 || f.decimals > 255 ||
                    (f.length > 255 && f.decimals != 0))
                    throw XbaseError(ErrorCode::BadFormat, what + ": bad character field size");
                break;
            // Number fields are at most 20 wide, and decimals must leave room for a digit and the
            // dot: width 5 allows at most 3 decimals.
            case 'N':
                if (f.length < 1 || f.length > 20 || f.decimals < 0 ||
                    (f.decimals > 0 && f.decimals > f.length - 2))
                    throw XbaseError(ErrorCode::BadFormat, what + ": bad number field size");
                break;
            // Date, logical and memo lengths are fixed here whatever length the caller gave.
            case 'D':
                f.length = 8;
                break;
            case 'L':
                f.length = 1;
                break;
            case 'M':
                f.length = 10;
                break;
            default:
                throw XbaseError(ErrorCode::BadFormat, what + ": type must be C, N, D, L or M");
        }
        if ((f.type == 'D' || f.type == 'L' || f.type == 'M') &&
            (f.decimals < 0 || f.decimals > 255))
            throw XbaseError(ErrorCode::BadFormat, what + ": bad decimals");
        // The running offset is capped at 65535 because the header stores the record length in 16
        // bits.
        f.offset = offset;
        offset += f.length;
        if (offset > 65535)
            throw XbaseError(ErrorCode::BadFormat, "Records longer than 65535 bytes");
        out.push_back(std::move(f));
    }
    return out;
}

// The header is 32 fixed bytes, then 32 bytes for each field, then a 0x0D end mark: 3 fields make
// 129 bytes. The version byte depends on whether any memo field exists.
std::string BuildHeader(const std::vector<FieldInfo>& fields, std::uint32_t recordCount) {
    const std::size_t headerLength = 32 + 32 * fields.size() + 1;
    std::string h(headerLength, '\0');
    bool memo = false;
    int recordLength = 1;
    for (const auto& f : fields) {
        memo = memo || f.type == 'M';
        recordLength += f.length;
    }
    h[0] = char(memo ? kVersionMemo : kVersionNoMemo);
    StampUpdateDate(&h[1]);
    WriteLe32(&h[4], recordCount);
    WriteLe16(&h[8], std::uint16_t(headerLength));
    WriteLe16(&h[10], std::uint16_t(recordLength));
    h[29] = char(kCodePage1252);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        char* d = &h[32 + 32 * i];
        const auto& f = fields[i];
        // Names longer than 10 bytes are cut to 10, and byte 10 stays zero to end the name.
        std::memcpy(d, f.name.data(), std::min<std::size_t>(f.name.size(), 10));
        d[11] = f.type;
        // Each field's displacement is written so that ParseHeader can tell a long character field
        // from one with decimals.
        WriteLe32(d + 12, std::uint32_t(f.offset));
        if (f.type == 'C' && f.length > 255) {
            d[16] = char(f.length & 0xFF);  // long character fields keep the
            d[17] = char(f.length >> 8);    // high byte in the decimals byte
        } else {
            d[16] = char(f.length);
            d[17] = char(f.decimals);
        }
    }
    h[headerLength - 1] = 0x0D;
    return h;
}

// Every failure throws BadFormat naming the file.
DbfHeader ParseHeader(std::string_view bytes, const std::string& fileName) {
    auto bad = [&](const std::string& why) {
        return XbaseError(ErrorCode::BadFormat,
                          fileName + " is not a readable FoxPro table: " + why);
    };
    if (bytes.size() < 32) throw bad("the file is too short");
    DbfHeader h;
    h.version = std::uint8_t(bytes[0]);
    if (h.version != kVersionNoMemo && h.version != kVersionMemo) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", unsigned(h.version));
        throw bad(std::string("unknown table type byte ") + hex);
    }
    h.recordCount = ReadLe32(bytes.data() + 4);
    h.headerLength = ReadLe16(bytes.data() + 8);
    h.recordLength = ReadLe16(bytes.data() + 10);
    // 33+32 is the smallest header that holds one field descriptor and the end mark.
    if (h.headerLength < 33 + 32 || bytes.size() < h.headerLength || h.recordLength < 2)
        throw bad("bad header or record length");
    struct Raw {
        std::string name;
        char type;
        int len, dec, hi;
        std::uint32_t displacement;
    };
    std::vector<Raw> raw;
    // Descriptors are read until the 0x0D end mark or the declared header length, whichever comes
    // first.
    for (std::size_t pos = 32; pos + 32 <= h.headerLength; pos += 32) {
        if (bytes[pos] == 0x0D) break;
        const char* d = bytes.data() + pos;
        std::size_t n = 0;
        while (n < 11 && d[n] != '\0') ++n;
        Raw r{std::string(d, n),
              d[11],
              static_cast<unsigned char>(d[16]),
              static_cast<unsigned char>(d[17]),
              0,
              ReadLe32(d + 12)};
        while (!r.name.empty() && r.name.back() == ' ') r.name.pop_back();
        // hi copies the decimals byte because the same byte may hold either decimals or a length's
        // high byte.
        r.hi = r.dec;
        raw.push_back(r);
    }
    if (raw.empty()) throw bad("no fields");
    // Character fields longer than 255 keep their high byte in the
    // decimals byte; a short character field may carry real decimals.
    // The field displacements (when the file has them) or else the record
    // length tell which reading is right.
    std::vector<bool> isLong(raw.size(), false);
    // Displacements are trusted only when the first field's is 1. The span from one displacement
    // to the next (or to the record length for the last field) must equal the length byte, or for
    // a C field length+256*hi: length byte 44, hi 1 and a span of 300 mark a long 300-byte field.
    bool byDisplacement = raw[0].displacement == 1;
    for (std::size_t i = 0; byDisplacement && i < raw.size(); ++i) {
        const std::uint32_t end = i + 1 < raw.size() ? raw[i + 1].displacement : h.recordLength;
        const std::uint32_t span = end > raw[i].displacement ? end - raw[i].displacement : 0;
        if (span == std::uint32_t(raw[i].len)) continue;
        if (raw[i].type == 'C' && span == std::uint32_t(raw[i].len + 256 * raw[i].hi))
            isLong[i] = true;
        else
            byDisplacement = false;
    }
    // Without displacements the record length decides. If the plain sum of lengths matches it, no
    // field is long; otherwise the sum that counts hi as every C field's high byte must match. For
    // C(44, dec 1) and N(10), a record length of 55 means decimals and 311 means a 300-byte field.
    if (!byDisplacement) {
        auto total = [&](bool longChars) {
            int sum = 1;
            for (const auto& r : raw) sum += r.len + (longChars && r.type == 'C' ? 256 * r.hi : 0);
            return sum;
        };
        const bool longChars = total(false) != h.recordLength;
        if (longChars && total(true) != h.recordLength)
            throw bad("field sizes do not add up to the record length");
        for (std::size_t i = 0; i < raw.size(); ++i)
            isLong[i] = longChars && raw[i].type == 'C' && raw[i].hi > 0;
    }
    // Offsets are rebuilt from the lengths, not taken from the stored displacements.
    int offset = 1;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const Raw& r = raw[i];
        FieldInfo f;
        f.name = CanonicalName(r.name);
        f.type = char(UpperByte(static_cast<unsigned char>(r.type)));
        f.length = r.len + (isLong[i] ? 256 * r.hi : 0);
        f.decimals = isLong[i] ? 0 : r.dec;
        f.offset = offset;
        offset += f.length;
        // F fields are accepted and treated from here on as N.
        if (std::string_view("CNDLMF").find(f.type) == std::string_view::npos)
            throw bad(std::string("unsupported field type ") + f.type + " in field " + f.name);
        if (f.type == 'F') f.type = 'N';  // float fields are stored as number text
        // Dates are read as eight bytes, memo references as ten and
        // logicals as one, whatever the header says: a field of another
        // length would send those reads past the field and the record.
        const int fixedLength = f.type == 'D' ? 8 : f.type == 'M' ? 10 : f.type == 'L' ? 1 : 0;
        if ((fixedLength != 0 && f.length != fixedLength) || f.length < 1)
            throw bad("field " + f.name + " of type " + f.type + " cannot be " +
                      std::to_string(f.length) + " bytes long");
        h.fields.push_back(std::move(f));
    }
    // The rebuilt lengths must add up to the header's record length, or the file is refused.
    if (offset != h.recordLength) throw bad("field sizes do not add up to the record length");
    return h;
}

// Writes three bytes from the clock: years since 1900, then the month, then the day.
void StampUpdateDate(char* p) {
    const Date today = ClockToday();
    p[0] = char(today.year() - 1900);  // years since 1900
    p[1] = char(today.month());
    p[2] = char(today.day());
}

// Upper-cases ASCII letters and the Windows-1252 accented letters that the header's code page byte
// declares. 0xF7, the division sign, has no capital and is skipped, and 0xFF maps to 0x9F.
unsigned char UpperByte(unsigned char c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    switch (c) {
        case 0x9A:
            return 0x8A;  // š
        case 0x9C:
            return 0x8C;  // œ
        case 0x9E:
            return 0x8E;  // ž
        case 0xFF:
            return 0x9F;  // ÿ
        default:
            return c;
    }
}

void UpperInPlace(std::string& s) {
    for (auto& c : s) c = char(UpperByte(static_cast<unsigned char>(c)));
}

// Unlike UpperByte, only ASCII letters are upper-cased, and the name is cut to maxLength bytes.
std::string CanonicalName(std::string_view name, std::size_t maxLength) {
    std::string s(name.substr(0, maxLength));
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
}

// NUL bytes count as blank, and a zero-length field is blank.
bool IsBlank(const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != ' ' && p[i] != '\0') return false;
    return true;
}

// The fast path builds an integer mantissa and divides it by a power of ten, and leading zeros are
// not counted as digits. The first space or NUL ends the number, so "12 34" reads as 12; any other
// stray character gives 0.0. Worked: " -12.50" gives mant 1250, scale 2, then -12.5.
double ParseNumber(const char* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n && p[i] == ' ') ++i;
    bool neg = false;
    if (i < n && (p[i] == '-' || p[i] == '+')) neg = p[i++] == '-';
    std::int64_t mant = 0;
    int digits = 0, scale = 0;
    bool dot = false, ok = true;
    for (; i < n; ++i) {
        const char c = p[i];
        if (c >= '0' && c <= '9') {
            // from_chars works the same in every locale and leaves v at 0 when it cannot parse.
            if (digits >= 17 || scale >= 18) {
                // More digits than the fast path keeps exactly: let the
                // library round (locale-free).
                std::string_view t(p, n);
                while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
                if (!t.empty() && (t.front() == '+' || t.front() == '-')) t.remove_prefix(1);
                while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.remove_suffix(1);
                double v = 0;
                std::from_chars(t.data(), t.data() + t.size(), v);
                return neg ? -v : v;
            }
            mant = mant * 10 + (c - '0');
            if (mant) ++digits;
            if (dot) ++scale;
        } else if (c == '.' && !dot) {
            dot = true;
        } else if (c == ' ' || c == '\0') {
            break;
        } else {
            ok = false;
            break;
        }
    }
    if (!ok) return 0.0;
    static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                    1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    // Both operands are exact, so the quotient is the correctly rounded
    // value of the decimal text.
    const double v = double(mant) / kPow10[scale];
    return neg ? -v : v;
}

// Blank gives an empty string and bad text gives nullopt; otherwise the text is tidied without
// rounding, so "  012.50" becomes "12.50".
std::optional<std::string> NumberText(const char* p, std::size_t n) {
    if (IsBlank(p, n)) return std::string();
    bool neg;
    std::string whole, frac;
    std::string_view t(p, n);
    while (!t.empty() && (t.back() == '\0' || t.back() == ' ')) t.remove_suffix(1);
    if (!SplitDecimal(t, neg, whole, frac)) return std::nullopt;
    return JoinNumber(neg, whole, frac);
}

// Rounds, then right-aligns in width, or returns nullopt when it cannot fit: "3.14159" at width 6
// with 2 decimals gives "  3.14", and "0.5" at width 2 gives ".5".
std::optional<std::string> FormatNumber(std::string_view text, int width, int decimals) {
    bool neg;
    std::string whole, frac;
    if (!SplitDecimal(text, neg, whole, frac)) return std::nullopt;
    RoundDigits(whole, frac, decimals);
    std::string s = JoinNumber(neg, whole, frac);
    if (int(s.size()) > width) {
        // ".5" style: FoxPro drops the leading zero when that makes it fit.
        if (s.size() >= 2 && s[0] == '0' && s[1] == '.' && int(s.size()) - 1 <= width)
            s.erase(0, 1);
        else if (s.size() >= 3 && s[0] == '-' && s[1] == '0' && s[2] == '.' &&
                 int(s.size()) - 1 <= width)
            s.erase(1, 1);
        else
            return std::nullopt;
    }
    return std::string(std::size_t(width) - s.size(), ' ') + s;
}

// With no precision, to_chars gives the shortest fixed text that reads back as the same double,
// and 400 bytes hold any finite double in that form.
std::string DoubleText(double v) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

// Width is kept between 1 and 255, and text that cannot fit becomes asterisks. Whole numbers below
// 1e15 with no decimals take the integer path. Otherwise fewer decimals are tried until the text
// fits: 3.14159 at width 4 with 3 decimals gives "3.14", and 12345.6 at width 4 gives "****".
std::string StrText(double v, int width, int decimals) {
    if (width <= 0) return std::string();
    if (width > 255) width = 255;
    if (decimals < 0) decimals = 0;
    if (!std::isfinite(v)) return std::string(std::size_t(width), '*');
    if (decimals == 0 && std::fabs(v) < 1e15 && v == std::floor(v)) {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
        const std::size_t n = std::size_t(r.ptr - buf);
        if (n > std::size_t(width)) return std::string(std::size_t(width), '*');
        return std::string(std::size_t(width) - n, ' ') + std::string(buf, n);
    }
    const std::string text = DoubleText(v);
    for (int d = std::min(decimals, width - 2); d >= 0; --d) {
        if (auto s = FormatNumber(text, width, d)) return *s;
        if (d == 0) break;
    }
    // At width 1 the loop starts below zero and never runs, so the whole-number attempt is made
    // here.
    if (auto s = FormatNumber(text, width, 0)) return *s;
    return std::string(std::size_t(width), '*');
}

// Expects eight digits, YYYYMMDD. A blank, any non-digit or an impossible date gives kBlankDate:
// "19700101" gives 0+25569.
std::int32_t ParseDate(const char* p) {
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (p[i] < '0' || p[i] > '9') return kBlankDate;
        v[i] = p[i] - '0';
    }
    const int y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    const int m = v[4] * 10 + v[5];
    const int d = v[6] * 10 + v[7];
    if (!ValidYmd(y, m, d)) return kBlankDate;
    return std::int32_t(DaysFromCivil(y, m, d) + kSerialOf1970);
}

// Fills exactly 8 bytes from right to left with no terminator. A blank serial, or a year outside 0
// to 9999, gives eight spaces.
void FormatDate(std::int32_t serial, char* out) {
    if (serial == kBlankDate) {
        std::memset(out, ' ', 8);
        return;
    }
    int y, m, d;
    CivilFromDays(std::int64_t(serial) - kSerialOf1970, y, m, d);
    if (y < 0 || y > 9999) {
        std::memset(out, ' ', 8);
        return;
    }
    const int parts[3] = {y, m, d};
    const int widths[3] = {4, 2, 2};
    int pos = 8;
    for (int k = 2; k >= 0; --k) {
        int v = parts[k];
        for (int w = 0; w < widths[k]; ++w) {
            out[--pos] = char('0' + v % 10);
            v /= 10;
        }
    }
}

// Reads day, month and year separated by '/', '-' or '.', each part up to 4 digits. A one- or
// two-digit year of 99 means 1999 and 0 to 98 mean 2000 to 2098, so "5.3.24" is 2024-03-05.
std::int32_t ParseDmy(std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    int parts[3] = {0, 0, 0};
    int lens[3] = {0, 0, 0};
    int k = 0;
    for (char c : t) {
        if (c == '/' || c == '-' || c == '.') {
            if (++k > 2) return kBlankDate;
        } else if (c >= '0' && c <= '9') {
            parts[k] = parts[k] * 10 + (c - '0');
            if (++lens[k] > 4) return kBlankDate;
        } else {
            return kBlankDate;
        }
    }
    if (k != 2 || lens[0] == 0 || lens[1] == 0 || lens[2] == 0) return kBlankDate;
    int y = parts[2];
    if (lens[2] <= 2) y = y >= 99 ? 1900 + y : 2000 + y;  // hundred years from 1999
    if (!ValidYmd(y, parts[1], parts[0])) return kBlankDate;
    return std::int32_t(DaysFromCivil(y, parts[1], parts[0]) + kSerialOf1970);
}

// Gives 8 big-endian bytes whose byte order matches numeric order. Negatives are fully inverted,
// so larger magnitudes sort lower, and positives get the sign bit set so that they sort above
// every negative: 1.0 (0x3FF0...) becomes 0xBFF0..., and -1.0 (0xBFF0...) becomes 0x400F....
void EncodeNumberKey(double v, char* out) {
    // -0.0 compares equal to 0.0, so the assignment turns -0 into +0.
    if (v == 0.0) v = 0.0;  // -0 and +0 are one key
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    bits = (bits & 0x8000000000000000ULL) ? ~bits : bits | 0x8000000000000000ULL;
    for (int i = 7; i >= 0; --i) {
        out[i] = char(bits & 0xFF);
        bits >>= 8;
    }
}

// Serial 25569 (1970-01-01) is keyed as Julian day 2440588, and a blank date as 0, which sorts
// below every real date.
void EncodeDateKey(std::int32_t serial, char* out) {
    // Index files hold a date as its Julian day number; a blank date as 0.
    constexpr std::int64_t kJulianDayOfSerialZero = 2415019;  // 30 December 1899
    EncodeNumberKey(
        serial == kBlankDate ? 0.0 : double(std::int64_t(serial) + kJulianDayOfSerialZero), out);
}

}  // namespace tv::xbase::detail
