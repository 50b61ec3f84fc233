#include "data/scrambler_keys.h"

#include <optional>
#include <string>

#include "platform/app_settings.h"

namespace tv {

std::uint16_t ScramblerKey(ScrambledPassword kind) {
    const AppSettings settings;
    const std::string name = ScramblerKeySetting(kind);
    // A stored value that is not a whole number reads as -1, which the rule
    // refuses like any other value out of range.
    const std::optional<std::int64_t> stored =
        settings.contains(name) ? std::optional<std::int64_t>(settings.integer(name, -1))
                                : std::nullopt;
    return ScramblerKeyFromSetting(kind, stored);
}

}  // namespace tv
