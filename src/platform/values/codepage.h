#pragma once
// Windows-1252, the code page of the stored table files, and UTF-8, the
// form every text takes in memory.  Conversion happens at the field
// boundary only.

#include <string>
#include <string_view>
#include <vector>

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
// s; combining accents are dropped from the letter they follow; a
// typographic space, apostrophe or dash is its plain mark, PlainTypographicMarkOf:
// a thin space as a blank), blanks at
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

// A text for a record that must be written whatever it holds (the audit
// trail's details, the user and computer names the system gives): close
// Latin letters as FitTextToField gives them, and each character with no
// such form spelt as its code ("U+4E00"), so nothing is lost or turned
// into "?".
std::string SpelledInCodePage(std::string_view utf8);

// A text as a message shows it: each invisible character
// (IsInvisibleFormatChar) spelt as its code in brackets ("Mary[U+200B]Ann"),
// so that the clerk sees where it stands and no direction mark turns the
// rest of the message around.
std::string ShownText(std::string_view utf8);

// The characters a message names as those at fault: the ones that are
// seen quoted together by `quote`, each invisible one once by its code,
// which the clerk can read where the character itself shows nothing:
// "\"王\" and an invisible character (U+200B)".
std::string NamedCharacters(std::string_view utf8, std::string (*quote)(std::string_view));

// The texts a user typed for the character and memo fields of one save,
// held to the same rule before anything is written: a text the code page
// holds is stored as typed; one with letters that have a close Latin form
// is stored in that form (FitTextToField) once the user has been told; one
// with characters that have no written form refuses the save, naming the
// field.  Every form's save passes its texts through here, so that no
// table receives a text its writer would refuse.  When several texts are
// refused, the message names each of them.
class TypedTexts {
public:
    // `width` is what a character field holds (0 for a memo, which has no
    // width); `label` names the field in messages (its name when empty).
    // `text` is changed only by apply().
    void add(std::string_view field, std::string& text, std::size_t width = 0,
             std::string_view label = {});
    // A text that must stay exactly as typed (a file or folder path): a
    // character the code page lacks refuses it, as it would name another.
    void addExact(std::string_view field, const std::string& text, std::string_view label = {});
    // A password: refused as addExact refuses, but the message names only
    // the box, never the text or any of its letters.
    void addSecret(std::string_view field, const std::string& text, std::string_view label);
    // The field of the first text that cannot be stored ("" when none).
    const std::string& refusedField() const { return refusedField_; }
    bool refused() const { return !refusedField_.empty(); }
    // The message naming each refused field and the characters at fault.
    std::string refusal() const;
    // Whether some text will be stored otherwise than typed.
    bool changes() const { return !changes_.empty(); }
    // The message telling what each such text becomes.
    std::string changesText() const;
    // Writes the fitted forms into the texts (not after a refusal).
    void apply();

private:
    void refuse(std::string_view field, std::string line);
    struct Change {
        std::string* text;
        std::string fitted;
    };
    std::vector<Change> fitted_;
    std::vector<std::string> changes_;
    std::vector<std::string> refusals_;  // one line per refused text
    std::string refusedField_;
};
inline constexpr std::string_view kTypedTextsCaption = "Letters Changed to Fit the Tables";
inline constexpr std::string_view kUnwritableTextCaption = "Letters That Cannot Be Stored";

// Number of characters (code points) of a UTF-8 text.
std::size_t Utf8Length(std::string_view utf8);
// The first `chars` characters (code points) of a UTF-8 text.
std::string_view Utf8Prefix(std::string_view utf8, std::size_t chars);

}  // namespace tv
