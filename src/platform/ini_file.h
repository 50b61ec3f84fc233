#pragma once
// A Windows INI file: "[Section]" headers followed by "Key=Value" lines.
//
// Section and key names match without regard to (ASCII) case, as they do
// on Windows, and lines may end in CRLF or LF.  Texts are UTF-8 in memory;
// a file that is not valid UTF-8 is taken as Windows-1252 (what the
// Windows program writes) and saved back in that code page as long as
// every text fits it.  Rewriting keeps everything it did not change:
// comments, unknown sections and keys, their order and spelling, and the
// file's line ends.
//
// Changes stay in memory until save(), which replaces the file atomically
// (a temporary file in the same folder, flushed, then renamed over it), so
// a crash never leaves half a file behind.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class IniFile {
public:
    // Reads the file when it exists; a missing file reads as an empty one
    // and is created by save().  Throws std::runtime_error when the file
    // exists but cannot be read.
    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }

    bool hasSection(std::string_view section) const;
    bool hasKey(std::string_view section, std::string_view key) const;
    // Names as spelled in the file, in file order.
    std::vector<std::string> sectionNames() const;
    std::vector<std::string> keyNames(std::string_view section) const;

    // The value with blanks around it removed; nullopt when the key is
    // missing.  When a section or key occurs twice the first one counts.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue = {}) const;
    // A decimal whole number with an optional sign; a missing key, or a
    // value that is not such a number or does not fit an int, gives the
    // default.
    int readInteger(std::string_view section, std::string_view key, int defaultValue = 0) const;

    // Sets the key, adding the section and key when missing.  A section
    // name holding "]", a key holding "=" or starting with "[", ";" or "#",
    // an empty name, or any name or value holding a line break would change
    // the file's structure and throws std::invalid_argument.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);

    // True when something was removed.
    bool deleteKey(std::string_view section, std::string_view key);
    bool eraseSection(std::string_view section);

    // Writes the file atomically; throws std::runtime_error (naming the
    // file and the reason) when it cannot be written.
    void save() const;

private:
    struct Line {
        std::string raw;    // the line as in the file, without its line end
        std::string key;    // set for "Key=Value" lines only
        std::string value;  // trimmed
        bool isEntry = false;
    };
    struct Section {
        std::string name;
        bool hasHeader = false;  // false only for the lines before the first header
        std::string headerRaw;
        std::vector<Line> lines;
    };

    void parse(std::string text);
    std::string serialise() const;
    const Section* findSection(std::string_view name) const;
    Section* findSection(std::string_view name);

    std::filesystem::path path_;
    std::vector<Section> sections_;
    bool crlf_ = true;
    bool utf8Bom_ = false;
    bool cp1252_ = false;
};

}  // namespace tv
