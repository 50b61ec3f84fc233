#include "revenue/ros_utils.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "data/company_options.h"
#include "platform/values/text.h"

namespace tv {

namespace {

constexpr std::string_view kRosSection = "ROS";
constexpr std::string_view kTryLater =
    "\r\n\r\nPlease try again later. Click on ROS Status for more information";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A JSON value as the text the user sees: strings as they are, numbers
// and other values in their JSON spelling, null or missing as "".
std::string ItemText(const nlohmann::json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

// The first element of "validationErrors" of a JSON error body; null when
// the body is blank, not a JSON object (an HTML error page or a cut-off
// reply must not throw) or has no such element.
nlohmann::json FirstValidationError(std::string_view body) {
    if (IsBlankText(body)) return {};
    const auto json = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (!json.is_object()) return {};
    const auto errors = json.find("validationErrors");
    if (errors == json.end() || !errors->is_array() || errors->empty()) return {};
    return errors->front();
}

}  // namespace

int ReadRosOption(const std::filesystem::path& companyFolder, std::string_view key) {
    return ReadOptSetting(companyFolder, key, kRosSection);
}

void WriteRosOption(const std::filesystem::path& companyFolder, std::string_view key, int value) {
    WriteOptSetting(companyFolder, key, kRosSection, value);
}

void DeleteRosOptions(const std::filesystem::path& companyFolder) {
    const auto path = OptSettingsPath(companyFolder);
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

std::string JoinLines(std::string_view text) {
    std::string joined;
    joined.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n') joined += c;
    return joined;
}

std::string IdCharsOnly(std::string_view text) {
    std::string kept;
    for (char c : text)
        if (IsAsciiLetter(c) || IsDigit(c) || c == '_' || c == '-') kept += c;
    return kept;
}

std::string RosErrorCode(std::string_view body) {
    if (RosResponseKind(body) == "X") return {};
    const nlohmann::json first = FirstValidationError(body);
    return first.is_object() ? ItemText(first, "code") : std::string();
}

std::string RosResponseKind(std::string_view text) {
    if (text.substr(0, 5) == "<?xml") return "X";
    if (text.substr(0, 16) == R"({"employerName":)") return "J";
    if (text.substr(0, 16) == "employerName,emp") return "C";
    return "*";
}

int RosCertState(const std::filesystem::path& certFile) {
    if (IsBlankText(certFile.string())) return 1;
    std::error_code ec;
    return std::filesystem::is_regular_file(certFile, ec) ? 0 : 2;
}

std::string RosErrorDetails(std::string_view body) {
    if (RosResponseKind(body) == "X") return std::string(body);
    const nlohmann::json first = FirstValidationError(body);
    if (!first.is_object()) return {};
    return "Code: " + ItemText(first, "code") + "\r\n\r\nPath: " + ItemText(first, "path") +
           "\r\n\r\n" + ItemText(first, "description");
}

std::string RosHttpErrorText(int status, std::string_view body) {
    const std::string code = std::to_string(status);
    if (status >= 500)
        return "Error code " + code + " indicates an issue with ROS Server." +
               std::string(kTryLater);
    if (status == 302)
        return "Error code " + code + " indicates that ROS Services are offline." +
               std::string(kTryLater);
    if (status >= 400 && status <= 499) {
        std::string details = RosErrorDetails(body);
        if (!details.empty()) return details;
    }
    // Every failure reaches the user with at least its status.
    return "Error code: " + code + " - Unknown";
}

}  // namespace tv
