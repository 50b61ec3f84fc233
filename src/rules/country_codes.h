#pragma once
// ISO 3166-1 alpha-3 country codes with their English names.

#include <array>
#include <string_view>

namespace tv {

// ISO 3166-1 alpha-3 codes with English short names (plain ASCII, without
// the standard's punctuation).  Ireland and the United Kingdom come first,
// then every other country in alphabetical order of name.
struct CountryCode {
    std::string_view code;
    std::string_view name;
};
extern const std::array<CountryCode, 250> CountryCodes;

}  // namespace tv
