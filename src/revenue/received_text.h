#pragma once
// A text received from the revenue service (an employer name, an error or
// status description, a code or path of a message) made fit for the
// character field it is stored in.  The tables hold Windows-1252 only, and
// their writer refuses anything else; a reply must never be lost for a
// letter of its free text, so every such text passes through here first:
// - a text the code page holds is stored as received, cut to its field
//   as the table cuts any text;
// - a letter the code page lacks that has a close Latin form is written in
//   that form (FitTextToField: "Łódź" as "Lodz"), and a line tells what
//   the text becomes;
// - a text with characters that have no written form (emoji, Chinese) is
//   refused: its field is left blank, the rest of the reply is stored, and
//   a line names the field and the characters at fault.
// The lines are for the user; the received text itself stays whole in
// memory, so that a message built from the reply still shows it.

#include <string>
#include <string_view>
#include <vector>

namespace tv::xbase {
class Cursor;
}

namespace tv {

class Prompter;

struct ReceivedText {
    std::string text;  // what the field will hold (UTF-8), cut to its width
    std::string told;  // what the user is told; "" when stored as received
};

// `label` names the text in the line ("employer name"), `field` is the
// field's name, `width` its width in characters.
ReceivedText FitReceivedText(std::string_view text, std::size_t width, std::string_view label,
                             std::string_view field);

// The same, written into `field` of the row the cursor is editing or
// appending (its width taken from the table); returns the told line.
std::string SetReceivedText(xbase::Cursor& c, std::string_view field, std::string_view text,
                            std::string_view label);

// The same, the told line (if any) added to `told`: a reply's texts are
// gathered while it is stored and told together once it is.
void SetReceivedText(xbase::Cursor& c, std::string_view field, std::string_view text,
                     std::string_view label, std::vector<std::string>& told);

// Tells the user, in one message, the lines of the texts of a reply that
// were stored in another form or left blank; nothing when there are none.
// Never called while a write action is open.
void TellReceivedTexts(Prompter& prompter, const std::vector<std::string>& told);
inline constexpr std::string_view kReceivedTextsCaption = "Reply Texts Changed to Fit the Tables";

// What `field` of the cursor's table reads back once SetReceivedText has
// written `text` into it (cut to the field, blanks at the end dropped):
// the form to compare a stored row with a text received again.
std::string ReceivedFieldText(const xbase::Cursor& c, std::string_view field,
                              std::string_view text);

// A text as a message quotes it (its invisible characters spelt out,
// ShownText): a long one is shown by its start and its length.
std::string QuotedReceivedText(std::string_view text);

}  // namespace tv
