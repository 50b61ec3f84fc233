#pragma once
// Program-wide settings of the user (the automatic update check, the offer
// to import last year's data, report fonts, the password scrambler's keys).
//
// A thin typed layer over QSettings in user scope, organisation
// "Tallyvane", application "Tallyvane Payroll 2025".  Texts are UTF-8.
// Keys may name a group with "/" ("Reports/PayslipFont").
//
// Tests never touch the real user settings: either they give an INI file
// of their own to the constructor, or they redirect every default-made
// AppSettings of the process to one with AppSettingsRedirect.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

class QSettings;

namespace tv {

class AppSettings {
public:
    static constexpr const char* kOrganisation = "Tallyvane";
    static constexpr const char* kApplication = "Tallyvane Payroll 2025";

    // The program-wide store of the user, or the redirected test file.
    AppSettings();
    // An INI file of its own (created on the first write).
    explicit AppSettings(const std::filesystem::path& iniFile);
    ~AppSettings();
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // The stored text, or `defaultValue` when the key is missing.
    std::string text(std::string_view key, std::string_view defaultValue = {}) const;
    // The stored whole number, or `defaultValue` when the key is missing or
    // does not hold a whole number.
    std::int64_t integer(std::string_view key, std::int64_t defaultValue = 0) const;
    bool contains(std::string_view key) const;

    // Writers store at once; false when the store could not be written.
    bool setText(std::string_view key, std::string_view value);
    bool setInteger(std::string_view key, std::int64_t value);
    bool remove(std::string_view key);

    // Where the values live (a file path; for diagnostics and tests).
    std::string location() const;

    // Every AppSettings made by the default constructor from now on uses
    // this INI file instead of the user's settings; an empty path ends the
    // redirection.
    static void redirectDefaultTo(const std::filesystem::path& iniFile);

private:
    bool flush();
    std::unique_ptr<QSettings> settings_;
};

// Redirects the default settings to an INI file for the life of the object.
class AppSettingsRedirect {
public:
    explicit AppSettingsRedirect(const std::filesystem::path& iniFile) {
        AppSettings::redirectDefaultTo(iniFile);
    }
    ~AppSettingsRedirect() { AppSettings::redirectDefaultTo({}); }
    AppSettingsRedirect(const AppSettingsRedirect&) = delete;
    AppSettingsRedirect& operator=(const AppSettingsRedirect&) = delete;
};

}  // namespace tv
