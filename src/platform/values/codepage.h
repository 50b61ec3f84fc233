#pragma once
// Windows-1252, the code page of the stored table files, and UTF-8, the
// form every text takes in memory.  Conversion happens at the field
// boundary only.

#include <string>
#include <string_view>

namespace tv {

// Each byte of a Windows-1252 text as UTF-8.  The five bytes the code page
// leaves undefined (0x81 0x8D 0x8F 0x90 0x9D) map to the C1 controls of the
// same value, so every byte survives a round trip.
std::string Cp1252ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1252.  A character the code page cannot hold becomes
// `replacement`; malformed UTF-8 bytes are taken one by one as
// replacement too.
std::string Utf8ToCp1252(std::string_view utf8, char replacement = '?');

// True when every character of the UTF-8 text has a Windows-1252 byte.
bool IsCp1252Representable(std::string_view utf8);

// True when the bytes are well-formed UTF-8 (no overlong forms,
// surrogates or values beyond Unicode).
bool IsValidUtf8(std::string_view bytes);

// A text from outside (a service's reply, a file) made fit for a character
// field of `width` characters: a letter the code page lacks that has a
// close Latin form is written in that form (Ł as L, ś as s, ą as a, ș as
// s; combining accents are dropped from the letter they follow), blanks at
// the end are dropped, and the text is cut to the width.  Characters with
// no such form (emoji, Chinese, Greek) are not replaced by anything: they
// are listed in `unwritable` and the text must be refused.
struct FieldText {
    std::string text;        // what the field will hold (UTF-8)
    bool changed = false;    // `text` differs from what came in
    bool cut = false;        // it was longer than the field
    std::string unwritable;  // the characters that cannot be written, in order
};
FieldText FitTextToField(std::string_view utf8, std::size_t width);

// Number of characters (code points) of a UTF-8 text.
std::size_t Utf8Length(std::string_view utf8);

}  // namespace tv
