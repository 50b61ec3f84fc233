#include "platform/file_names.h"

#include <algorithm>

namespace tv {

namespace {
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::optional<std::filesystem::path> FindFileIgnoringCase(const std::filesystem::path& folder,
                                                          std::string_view name) {
    std::error_code ec;
    const auto exact = folder / std::string(name);
    if (std::filesystem::is_regular_file(exact, ec)) return exact;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeEc;
        if (SameNameIgnoringCase(it->path().filename().string(), name) &&
            it->is_regular_file(typeEc))
            return it->path();
    }
    return std::nullopt;
}

std::filesystem::path FileIgnoringCase(const std::filesystem::path& folder, std::string_view name) {
    if (auto found = FindFileIgnoringCase(folder, name)) return *found;
    return folder / std::string(name);
}

}  // namespace tv
