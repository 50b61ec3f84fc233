#pragma once
// Settling with the user the texts typed for one save (TypedTexts), before
// its write action opens: a text that cannot be stored is refused with a
// warning naming its field, which is returned; otherwise the letters
// written in their Latin form are told and applied, and nothing is
// returned.

#include <optional>
#include <string>

#include "platform/prompts.h"
#include "platform/values/codepage.h"

namespace tv {

std::optional<std::string> SettleTypedTexts(TypedTexts& texts, Prompter& prompter);

}  // namespace tv
