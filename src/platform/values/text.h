#pragma once
// Small text helpers of an xBase-style program: trimming, padding to a
// width, cutting substrings, blank tests and "~"-separated lists.  Keys,
// file names and messages are built with these, so their edge rules (empty
// text, width smaller than the text, position past the end) are relied on
// everywhere.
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

namespace tv {

// ---- UTF-8 characters ------------------------------------------------------

// The characters (code points) of a UTF-8 text; a malformed byte gives
// U+FFFD.
std::u32string Utf8ToChars(std::string_view text);
std::string CharsToUtf8(std::u32string_view chars);

// ---- Latin base letters -----------------------------------------------------
// A file read by a bank or a service that takes only plain letters must
// still carry a person's name: a Latin letter with a mark, a stroke or a
// hook, a ligature and the like are written as their base letters, in the
// case they had ("é" -> "e", "Ñ" -> "N", "ø" -> "o", "Ł" -> "L", "Æ" ->
// "AE", "œ" -> "oe", "ß" -> "ss", "Þ" -> "TH", "Ǆ" -> "DZ", "ª" -> "a").

// The base letters of such a letter (Latin-1 with its ordinal indicators
// ª and º, Latin Extended-A and -B and Latin Extended Additional); empty
// for any other character, a plain letter A-Z or a-z included.
std::string_view LatinBaseLettersOf(char32_t c);
// True for a combining mark, which a decomposed text writes after its
// letter ("e" followed by U+0301 for "é").
bool IsCombiningMarkChar(char32_t c);
// The text with every such letter as its base letters and every combining
// mark dropped; every other character stays as it was.
std::string LatinBaseLetters(std::string_view utf8);

// A name or address typed in a word processor, pasted from a web page or
// an e-mail carries its typographic marks: "O’Brien", "Dún Laoghaire–Rathdown",
// "Máire Rose" with a non-breaking space, "Main St… Upper".  A file for
// a bank or a service, whose character set has only the plain blank, "'",
// "-" and ".", writes them as those before its own reduction, so that no
// name loses its apostrophe or runs two words together:
// - every space character (the non-breaking, narrow non-breaking, figure,
//   thin, en, em and other typographic spaces) as the blank;
// - "’", "‘", "‚", "‛", "′", "ʼ" and the acute "´" and grave "`" typed for
//   an apostrophe ("O´Neill", "O`Dea") as "'";
// - "‐", "‑", "‒", "–", "—", "―" and "−" as "-";
// - the ellipsis "…" as "...".
// The plain text for such a character; empty for any other character.
std::string_view PlainTypographicMarkOf(char32_t c);

// A character that is never seen: it only says where a word may break
// (the soft hyphen of "Mac·Giolla", the zero-width space), joins or parts
// letters (the zero-width joiner and non-joiner, the word joiner), marks
// the direction of the text (the left-to-right and right-to-left marks,
// embeddings, overrides and isolates), the byte order (U+FEFF) or a
// variant of the letter before it (the variation selectors), or is a tag.
// A name pasted from a web page or a word processor may carry one unseen.
bool IsInvisibleFormatChar(char32_t c);

// The text without its invisible characters (IsInvisibleFormatChar),
// every other character as it was: "Mac·Giolla" with a soft hyphen is
// "MacGiolla".  What every file and every name taken from elsewhere drops
// before anything else is made of it.
std::string WithoutInvisibleChars(std::string_view utf8);

// The text as every file for a bank or a service, and every key a list
// sorts or searches by, reads it: each typographic mark as its plain text
// (PlainTypographicMarkOf) and each invisible character dropped, so that
// "Mac·Giolla" with a soft hyphen is "MacGiolla", as the clerk sees it.
std::string PlainTypographicMarks(std::string_view utf8);

// The form in which the lists a reader scans compare a text: its
// typographic marks as their plain text (a non-breaking space is a
// blank, a soft hyphen nothing; PlainTypographicMarks), its Latin
// letters as their base letters and in capitals, everything else as it
// was, so that "Ó Briain" files among the O's, "byrne" beside "Byrne"
// and "O’Brien" beside "O'Brien".
// Two texts sort by their keys' bytes.  A text that begins with another
// also begins with it in this form, so the lists' incremental searches
// compare in it too.
std::string TextSortKey(std::string_view text);

// ---- Trimming, blank tests and character classes ---------------------------

// Removes blanks (character 32 only) at both ends; a well-formed UTF-8 text
// keeps every character, malformed bytes go via the code page.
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

// ---- Names ------------------------------------------------------------------
// Table aliases, field names and file names were written on a system that
// ignores the case of names.

// True when the two names are equal ignoring ASCII case.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);
// The name with ASCII letters in capitals; other bytes as they are.
std::string UpperAscii(std::string_view s);

// Advances the number at the end of a reference, keeping its zero-padded
// width: PAY0099 -> PAY0100, A9 -> A10, A12B3 -> A12B4, ABC -> ABC1.  A blank
// text gives 1 zero-filled to its length ("   " -> "001", "" -> "").
std::string IncTrailingNumber(std::string_view text, std::int64_t step);

// The rest of the stream, its bytes taken as Windows-1252 text (no UTF-8
// decoding), given back as UTF-8.
std::string StreamToString(std::istream& stream);

}  // namespace tv
