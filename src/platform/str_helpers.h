#pragma once
// Small text, number, date and file helpers of an xBase-style program:
// trimming, padding to a width, cutting substrings, zero-filled numbers for
// index keys, blank tests, "YYYYMMDD" date keys, "~"-separated lists and
// folder deletion.  Keys, file names and messages are built with these, so
// their edge rules (empty text, width smaller than the text, position past
// the end) are relied on everywhere.
//
// Texts are UTF-8.  Positions and lengths are 1-based and count characters.
// The single-byte routines (suffix A) take and give Windows-1252 bytes, the
// form of the table files.  Routines documented as "via the code page"
// work on a Windows-1252 copy of their text, so a character the code page
// cannot hold comes back as "?".

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <variant>

#include "platform/values/date.h"
#include "platform/values/money.h"

namespace tv {

// ---- UTF-8 characters ------------------------------------------------------

// The characters (code points) of a UTF-8 text; a malformed byte gives
// U+FFFD.
std::u32string Utf8ToChars(std::string_view text);
std::string CharsToUtf8(std::u32string_view chars);

// ---- Trimming, blank tests and character classes ---------------------------

// Removes blanks (character 32 only) at both ends; via the code page.
std::string TrimBlanks(std::string_view text);
std::string TrimBlanksA(std::string_view bytes);
// TrimBlanks of a short string (single-byte, at most 255 characters).
std::string TrimBlanksShort(std::string_view shortBytes);

// True when the text is empty or every character is code 32 or lower.
bool IsBlankText(std::string_view text);
bool IsBlankTextA(std::string_view bytes);

// True when the first character after trimming white space is a letter
// A-Z in either case; accented letters do not count.
bool IsAlpha(std::string_view text);
bool IsAlphaShort(std::string_view shortBytes);

// True when every character is 0-9; an empty text gives true.  Via the code
// page.
bool IsAllDigits(std::string_view text);
bool IsAllDigitsA(std::string_view bytes);

std::string DigitsOnly(std::string_view text);    // keeps 0-9
std::string AlnumOnly(std::string_view text);     // keeps A-Z, a-z, 0-9 and "_"
std::string RemoveQuotes(std::string_view text);  // drops every '"'
std::string RemoveSpaces(std::string_view text);  // drops every blank (32)

// ---- Widths, padding and substrings (all via the code page) ----------------

// Exactly n characters: blanks appended, or cut to the first n.  No trim.
std::string LeftJustify(std::string_view text, int n);
std::string LeftJustifyA(std::string_view bytes, int n);
// Trimmed of blanks, then exactly n characters: blanks in front, or cut to
// the LAST n.
std::string RightJustify(std::string_view text, int n);
std::string RightJustifyA(std::string_view bytes, int n);
// Trimmed of blanks, then exactly n characters: "0" in front, or cut to the
// LAST n.
std::string ZeroFill(std::string_view text, int n);
std::string ZeroFillA(std::string_view bytes, int n);
// First / last n characters (the whole text when not longer; empty for n<=0).
std::string LeftChars(std::string_view text, int n);
std::string LeftCharsA(std::string_view bytes, int n);
std::string RightChars(std::string_view text, int n);
std::string RightCharsA(std::string_view bytes, int n);
// Characters start .. start+count-1 (from 1), clipped to the text.  A start
// below 1 counts as 1; a start past the end is lowered to the last
// character, which is then the result whatever the count.
std::string SubStr(std::string_view text, int start, int count);
std::string SubStrA(std::string_view bytes, int start, int count);

std::string Blanks(int n);  // n blanks; empty for n <= 0
std::string BlanksA(int n);
// n copies of the character with that code (48 gives zeros).
std::string ReplicateChar(char32_t code, int n);
std::string ReplicateCharA(unsigned char code, int n);

// The n-th field (from 1) of the text split at the first character of
// `delimiter`; empty when there are fewer fields or n < 1.  Via the code
// page.
std::string DelimitedField(std::string_view text, std::string_view delimiter, int n);
std::string DelimitedFieldA(std::string_view bytes, std::string_view delimiter, int n);

// Advances the number at the end of a reference, keeping its zero-padded
// width: PAY0099 -> PAY0100, A9 -> A10, A12B3 -> A12B4, ABC -> ABC1.  A blank
// text gives 1 zero-filled to its length ("   " -> "001", "" -> "").
std::string IncTrailingNumber(std::string_view text, std::int64_t step);

// ---- Numbers ----------------------------------------------------------------

// The value in fixed notation with `decimals` digits, rounded half away
// from zero as the key expression STR() rounds, right-aligned in `width`
// characters with leading blanks; a wider number is not cut.
// FloatStr(5, 0, 12) is "   12", the text of the key expression STR(EMPNO,5).
// The decimal separator is always ".".
std::string FloatStr(int width, int decimals, double value);
std::string FloatStr(int width, int decimals, Money value);
// A whole number as the key expression STR(n, width) writes it in index
// keys: right-aligned in `width` characters ("   12" for STR(12,5));
// asterisks when it does not fit, as in the index.
std::string StrKey(std::int64_t n, int width);

// The number as text; empty for 0.
std::string IntToTextBlankZero(std::int64_t n);
// Zero-padded on the left to `width` characters; a longer number keeps its
// last `width` characters.  A negative number keeps its sign in front.
std::string ZeroPadInt(std::int64_t n, int width);

// The whole number the text spells: blanks around it, an optional sign and
// the digits 0-9.  Anything else, or a number out of range, gives 0.
std::int64_t ValInt(std::string_view text);

// The text trimmed of blanks, read as a number independently of the locale:
// an optional sign, digits with "." as the only decimal separator (no
// thousands separators) and an optional exponent ("1.5e3").  Blank or not a
// number gives 0.  For values that are not money (rates read as floating
// values, sizes); money goes through StrToMoneyZero.
double StrToFloatZero(std::string_view text);
// The same for an amount of money: an optional sign, digits and one "."
// (no exponent, no thousands separators); more than four decimals are
// rounded half to even.  Blank or not an amount gives 0.
Money StrToMoneyZero(std::string_view text);

// The amount rounded to `decimals` places (0..4), an exact half to the even
// neighbour.
Money RoundCurrency(int decimals, Money amount);

// A value of one of the kinds the report code passes around loosely.
using Variant = std::variant<std::int64_t, double, Money, std::string, bool, Date>;
// -1, 0 or 1.  Numbers of any kind and dates (as their serial day number)
// compare by value; a text compared with a number is read as a number;
// texts compare by character code; false comes before true.  Throws
// std::invalid_argument for values that cannot be compared (a Boolean with
// anything else, a text that is not a number with a number).
int CompareVariants(const Variant& a, const Variant& b);
// The smaller / larger value; `a` when they compare equal.
Variant VarMin(const Variant& a, const Variant& b);
Variant VarMax(const Variant& a, const Variant& b);
inline Variant IIf(bool condition, const Variant& a, const Variant& b) {
    return condition ? a : b;
}

// Masks every floating-point exception (so no operation traps), with
// rounding to nearest and, on x87, extended precision.  Called before
// report drawing.
void MaskFPUExceptions();

// ---- Dates -------------------------------------------------------------------

// "YYYYMMDD" (xBase DTOS); a blank date gives eight blanks, as an empty date
// field gives in index keys.
std::string DateToYMD(Date date);
// Year from characters 1-4, month 5-6, day 7-8 (each read with ValInt).  A
// text longer than 8 characters loses its "-" characters, then, when still
// longer, its "_" characters (2025-03-01 and 2025_03_01 are read too).
// Throws std::invalid_argument for an impossible date.
Date YMDToDate(std::string_view text);
// Last day of the date's month; a blank date stays blank.
Date LastDayOfMonth(Date date);

// ---- Files, folders and streams ----------------------------------------------
// Folder separators are "/" and "\" alike.

// The folder part up to and including the last separator; empty when there
// is none.  Via the code page.
std::string FilePathPart(std::string_view path);
std::string FilePathPartA(std::string_view bytes);
// Last position (from 1) of the character in the bytes; 0 when absent.
int LastCharPos(char ch, std::string_view bytes);
// The file name without folder and extension: the text between the last
// separator and the name's last dot (the whole name when it has no dot); a
// path without any separator gives an empty text.  Via the code page.
std::string FileBaseName(std::string_view path);
std::string FileBaseNameA(std::string_view bytes);

// Removes a folder with its whole content.  The folder must be an existing,
// absolute path that is not a symbolic link, the root, the user's home
// folder or a folder holding it.  Symbolic links inside are removed as
// links, never followed.  The process's current folder is not changed.
// On failure or refusal shows the warning "Cannot remove directory " + the
// path and returns false.
bool DeleteFolderTree(const std::string& folder);
// The test DeleteFolderTree makes before it touches anything.
bool IsSafeFolderTreeTarget(const std::string& folder);

// The rest of the stream, its bytes taken as Windows-1252 text (no UTF-8
// decoding), given back as UTF-8.
std::string StreamToString(std::istream& stream);

}  // namespace tv
