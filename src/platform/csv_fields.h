#pragma once
// The quoting of a CSV line before import: a field that begins with a letter
// or a digit of any script is put in double quotes, so that the importer
// reads it as text.  Letters and digits are told by Unicode, through Qt.

#include <string>
#include <string_view>

namespace tv {

// Puts double quotes round every field that begins with a letter or a digit
// and is not already quoted; fields beginning otherwise (a minus sign, a
// blank, a point) and quoted fields stay as they are.  A double quote inside
// a field quoted here is doubled, so the line stays well-formed CSV.
std::string QuoteCsvFields(std::string_view line, char32_t delimiter);

}  // namespace tv
