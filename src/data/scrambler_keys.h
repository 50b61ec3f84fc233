#pragma once
// The password scrambler's keys in use on this computer: each kind's key is
// read from the program-wide settings (ScramblerKeySetting), falling back to
// the built-in key that every stored company was written with when the
// setting is missing or unusable.  The scrambling itself is a pure rule
// (rules/scrambler.h); this is where the setting is read for it.

#include <cstdint>

#include "rules/scrambler.h"

namespace tv {

// The key in use for a kind of stored password.
std::uint16_t ScramblerKey(ScrambledPassword kind);

}  // namespace tv
