#include "platform/file_names.h"

#include <algorithm>
#include <string>

#include "platform/values/codepage.h"

namespace tv {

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

std::string FileNameSafe(std::string_view text) {
    std::u32string kept;
    for (const char32_t c : Utf8ToChars(text)) {
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        if (control || c == U'/' || c == U'\\' || IsInvisibleFormatChar(c)) continue;
        kept += c;
    }
    std::string name = TrimBlanks(CharsToUtf8(kept));
    if (name.find_first_not_of('.') == std::string::npos) name.clear();
    return name;
}

namespace {

// Runs a single-byte worker on the Windows-1252 copy of a UTF-8 text.
template <typename Fn>
std::string viaCodePage(std::string_view text, Fn&& worker) {
    return Cp1252ToUtf8(worker(Utf8ToCp1252(text)));
}

}  // namespace

// ---- Files, folders and streams ----------------------------------------------

std::string FilePathPartA(std::string_view bytes) {
    const auto pos = bytes.find_last_of("/\\");
    return pos == std::string_view::npos ? std::string() : std::string(bytes.substr(0, pos + 1));
}

std::string FilePathPart(std::string_view path) {
    return viaCodePage(path, [](const std::string& b) { return FilePathPartA(b); });
}

int LastCharPos(char ch, std::string_view bytes) {
    const auto pos = bytes.rfind(ch);
    return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
}

std::string FileBaseNameA(std::string_view bytes) {
    const auto sep = bytes.find_last_of("/\\");
    if (sep == std::string_view::npos) return {};
    const std::string_view name = bytes.substr(sep + 1);
    return std::string(name.substr(0, name.rfind('.')));
}

std::string FileBaseName(std::string_view path) {
    return viaCodePage(path, [](const std::string& b) { return FileBaseNameA(b); });
}

}  // namespace tv
