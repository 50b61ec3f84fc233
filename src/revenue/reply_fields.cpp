#include "revenue/reply_fields.h"

namespace tv::reply {

std::optional<nlohmann::json> Object(std::string_view text) {
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    return doc;
}

std::string Text(const nlohmann::json& o, const char* key) {
    if (!o.is_object() || !o.contains(key)) return {};
    const nlohmann::json& v = o[key];
    if (v.is_null()) return {};
    return v.is_string() ? v.get<std::string>() : v.dump();
}

int Count(const nlohmann::json& o, const char* key) {
    if (!o.is_object() || !o.contains(key) || !o[key].is_number_integer()) return 0;
    return o[key].get<int>();
}

std::optional<Money> Amount(const nlohmann::json& o, const char* key) {
    if (!o.is_object() || !o.contains(key)) return std::nullopt;
    const nlohmann::json& v = o[key];
    if (!v.is_number() && !v.is_string()) return std::nullopt;
    return Money::parse(v.is_string() ? v.get<std::string>() : v.dump());
}

const nlohmann::json& List(const nlohmann::json& o, const char* key) {
    static const nlohmann::json kEmpty = nlohmann::json::array();
    if (!o.is_object() || !o.contains(key) || !o[key].is_array()) return kEmpty;
    return o[key];
}

}  // namespace tv::reply
