#pragma once
// The fields of the revenue service's JSON replies, read the same way by
// every reader: a field that is absent or null is empty, a number is kept
// as the reply spells it (amounts are read from that text, never through a
// binary fraction), and a list that is not there is an empty one.  A
// reader never fails on a field of the wrong kind; it reads it as absent.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/values/money.h"

namespace tv::reply {

// The reply as a JSON object; nothing when it is not JSON or not an object.
std::optional<nlohmann::json> Object(std::string_view text);

// The text of `key`; a number or other value as the reply spells it;
// empty when absent or null.
std::string Text(const nlohmann::json& o, const char* key);

// The whole number of `key`; 0 when absent or not a whole number.
int Count(const nlohmann::json& o, const char* key);

// The euro amount of `key` (a number or a text of one); nullopt when
// absent or not an amount.
std::optional<Money> Amount(const nlohmann::json& o, const char* key);

// The array of `key`; an empty array when absent or not an array.
const nlohmann::json& List(const nlohmann::json& o, const char* key);

}  // namespace tv::reply
