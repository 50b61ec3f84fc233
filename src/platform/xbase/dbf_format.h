#pragma once
// Byte-level rules of FoxPro 2.x tables: the header and field
// descriptors, number, date and logical field texts, upper case in
// Windows-1252 and the byte form of index keys.  Internal to the engine.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/xbase_types.h"

namespace tv::xbase::detail {

inline constexpr std::uint8_t kVersionNoMemo = 0x03;
inline constexpr std::uint8_t kVersionMemo = 0xF5;
inline constexpr std::uint8_t kCodePage1252 = 0x03;
inline constexpr char kEofMarker = 0x1A;
inline constexpr int kMemoHeaderSize = 512;
inline constexpr int kDefaultMemoBlockSize = 64;
inline constexpr std::int32_t kBlankDate = INT32_MIN;

struct DbfHeader {
    std::uint8_t version = kVersionNoMemo;
    std::uint32_t recordCount = 0;
    std::uint16_t headerLength = 0;
    std::uint16_t recordLength = 0;
    std::vector<FieldInfo> fields;
};

// Checks a field list for creation: names, types, lengths, duplicates.
// Returns the fields with names cut to ten characters in upper case and
// offsets filled in.  Throws XbaseError(BadFormat) with the reason.
std::vector<FieldInfo> LayoutFields(const std::vector<FieldDef>& defs);

// The header bytes (descriptors and terminator included) for the fields.
std::string BuildHeader(const std::vector<FieldInfo>& fields, std::uint32_t recordCount);
// Parses a header; `bytes` holds at least the first headerLength bytes.
DbfHeader ParseHeader(std::string_view bytes, const std::string& fileName);
// Bytes 1..3: the last-update date: years since 1900, month, day.
void StampUpdateDate(char* header3);

// Upper case of one Windows-1252 byte (accented letters included).
unsigned char UpperByte(unsigned char c);
void UpperInPlace(std::string& s);
// A requested field or tag name as stored: first ten characters, upper case.
std::string CanonicalName(std::string_view name, std::size_t maxLength = 10);

bool IsBlank(const char* p, std::size_t n);
// A logical field byte that holds no value (FoxPro writes '?' or a blank).
inline bool IsBlankLogical(char c) {
    return c == ' ' || c == '?' || c == '\0';
}
// The logical byte for a text: 'T' or 'F', or a blank for no value.
inline char LogicalByte(std::string_view trimmed) {
    if (trimmed.empty() || trimmed == "?") return ' ';
    const char c = trimmed[0];
    return c == 'T' || c == 't' || c == 'Y' || c == 'y' ? 'T' : 'F';
}

// Number field bytes as a double (blank or unreadable gives 0).
double ParseNumber(const char* p, std::size_t n);
// Decimal text of a number field without blanks ("" when blank);
// nullopt when the bytes are not a number.
std::optional<std::string> NumberText(const char* p, std::size_t n);
// A decimal text ("-12.3456", "7", ".5") rounded half away from zero to
// `decimals` places and right-aligned in `width`; nullopt when it does not
// fit or is not a number.
std::optional<std::string> FormatNumber(std::string_view decimalText, int width, int decimals);
// The shortest decimal text that reads back as the same double.
std::string DoubleText(double v);
// xBase STR(): the number rounded half away from zero, right-aligned in
// `width`; fewer decimals when only those fit, asterisks when the whole
// part does not fit.
std::string StrText(double v, int width, int decimals);

// Date field bytes ("CCYYMMDD") as a serial day; blank or invalid text
// gives kBlankDate.
std::int32_t ParseDate(const char* p);
// "CCYYMMDD" of a serial day, 8 blanks for kBlankDate.
void FormatDate(std::int32_t serial, char* out8);
// "DD/MM/CCYY" (also with two-digit years, placed in 1999..2098) as a
// serial day; kBlankDate when blank or not a date.
std::int32_t ParseDmy(std::string_view text);

// Eight bytes whose byte order is the numeric order of the double.
void EncodeNumberKey(double v, char* out8);
// The same for the Julian day number of a serial day, as index files hold
// dates; a blank date is 0 and sorts before every date.
void EncodeDateKey(std::int32_t serial, char* out8);

}  // namespace tv::xbase::detail
