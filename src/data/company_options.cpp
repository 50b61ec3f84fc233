#include "data/company_options.h"

#include <stdexcept>
#include <system_error>

#include "data/data_root.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "platform/values/text.h"

namespace tv {

namespace {

constexpr std::string_view kFileName = "OptSettings.ini";

std::string_view SectionOr(std::string_view section, std::string_view fallback) {
    return IsBlankText(section) ? fallback : section;
}

std::filesystem::path PathForWriting(const std::filesystem::path& folder) {
    const auto path = OptSettingsPath(folder);
    if (path.empty())
        throw std::runtime_error("No company is open: the company options cannot be saved.");
    return path;
}

}  // namespace

std::string OptSettingsWriteProblem(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    const fs::path path = FileIgnoringCase(folder, kFileName);
    std::error_code ec;
    const auto st = fs::symlink_status(path, ec);
    if (fs::exists(st)) {
        if (!fs::is_regular_file(st)) return path.string() + " is not a file";
        try {
            IniFile read(path);
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    if (const std::string why = FolderWriteProblem(folder); !why.empty())
        return "no file can be written in " + folder.string() + ": " + why;
    return {};
}

std::filesystem::path OptSettingsPath(const std::filesystem::path& folder) {
    if (folder.empty()) return {};
    return FileIgnoringCase(folder, kFileName);
}

int ReadOptSetting(const std::filesystem::path& folder, std::string_view key,
                   std::string_view section) {
    const auto path = OptSettingsPath(folder);
    if (path.empty()) return 0;
    return IniFile(path).readInteger(SectionOr(section, "Data"), key, 0);
}

void WriteOptSetting(const std::filesystem::path& folder, std::string_view key,
                     std::string_view section, int value) {
    IniFile ini(PathForWriting(folder));
    ini.writeInteger(SectionOr(section, "Data"), key, value);
    ini.save();
}

std::string ReadOptSettingText(const std::filesystem::path& folder, std::string_view key,
                               std::string_view section) {
    const auto path = OptSettingsPath(folder);
    if (path.empty()) return {};
    return IniFile(path).readString(SectionOr(section, "PDF"), key);
}

void WriteOptSettingText(const std::filesystem::path& folder, std::string_view key,
                         std::string_view section, std::string_view value) {
    IniFile ini(PathForWriting(folder));
    ini.writeString(SectionOr(section, "PDF"), key, value);
    ini.save();
}

}  // namespace tv
