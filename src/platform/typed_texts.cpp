/*
 * When a text is refused, the user is warned and its field is returned, and nothing is applied.
 * Otherwise any changes are told, then applied, and nothing is returned.
 */
#include "platform/typed_texts.h"

namespace tv {

std::optional<std::string> SettleTypedTexts(TypedTexts& texts, Prompter& prompter) {
    if (texts.refused()) {
        prompter.warning(texts.refusal(), kUnwritableTextCaption);
        return texts.refusedField();
    }
    if (texts.changes()) prompter.information(texts.changesText(), kTypedTextsCaption);
    texts.apply();
    return std::nullopt;
}

}  // namespace tv
