#include "revenue/received_text.h"

#include "platform/prompts.h"
#include "platform/values/codepage.h"
#include "platform/xbase/cursor.h"

namespace tv {

std::string QuotedReceivedText(std::string_view text) {
    constexpr std::size_t kShown = 60;
    if (Utf8Length(text) <= kShown) return "\"" + ShownText(text) + "\"";
    return "\"" + ShownText(Utf8Prefix(text, kShown)) + "...\" (" +
           std::to_string(Utf8Length(text)) + " characters)";
}

ReceivedText FitReceivedText(std::string_view text, std::size_t width, std::string_view label,
                             std::string_view field) {
    const FieldText fit = FitTextToField(text, width);
    if (IsCp1252Representable(text)) return {fit.text, {}};
    const std::string named =
        "The " + std::string(label) + " (" + std::string(field) + ") " + QuotedReceivedText(text);
    if (!fit.unwritable.empty())
        return {{},
                named + " has characters that cannot be stored, " +
                    NamedCharacters(fit.unwritable, QuotedReceivedText) +
                    "; the field is left blank."};
    return {fit.text, named + " is stored as \"" + fit.text + "\"."};
}

namespace {

// The width of a character field; a memo (whose length is that of its
// block number) or an unknown field takes the whole text.
std::size_t WidthOf(const xbase::Cursor& c, std::string_view field, std::string_view text) {
    const int i = c.table().fieldIndex(field);
    if (i < 0) return text.size();
    const auto& f = c.table().fields()[std::size_t(i)];
    return f.type == 'C' ? static_cast<std::size_t>(f.length) : text.size();
}

}  // namespace

std::string SetReceivedText(xbase::Cursor& c, std::string_view field, std::string_view text,
                            std::string_view label) {
    ReceivedText fit = FitReceivedText(text, WidthOf(c, field, text), label, field);
    c.setString(field, fit.text);
    return std::move(fit.told);
}

void SetReceivedText(xbase::Cursor& c, std::string_view field, std::string_view text,
                     std::string_view label, std::vector<std::string>& told) {
    std::string line = SetReceivedText(c, field, text, label);
    if (!line.empty()) told.push_back(std::move(line));
}

void TellReceivedTexts(Prompter& prompter, const std::vector<std::string>& told) {
    if (told.empty()) return;
    std::string text =
        "These texts of the revenue service's reply cannot be stored as they are in the "
        "tables' letters; the rest of the reply is stored in full:";
    for (const std::string& l : told) text += "\r\n\r\n" + l;
    prompter.information(text, kReceivedTextsCaption);
}

std::string ReceivedFieldText(const xbase::Cursor& c, std::string_view field,
                              std::string_view text) {
    return FitReceivedText(text, WidthOf(c, field, text), {}, field).text;
}

}  // namespace tv
