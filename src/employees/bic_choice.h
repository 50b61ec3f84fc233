#pragma once
// The list of the BIC choice: one line per bank of the shared BIC list,
// the BIC left-aligned in eleven characters, a tab and the bank's name,
// and the bank of a chosen line.  A line number outside the list (no
// line chosen) gives no bank, so "&Select" then hands nothing back.

#include <optional>
#include <string>
#include <vector>

#include "rules/iban_sepa.h"

namespace tv {

std::vector<std::string> BicChoiceLines();
std::optional<SepaBank> BicChoiceAt(int line);

}  // namespace tv
