#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <utility>

#include "platform/values/codepage.h"

namespace tv {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    a = Trim(a);
    b = Trim(b);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

void CheckName(std::string_view name, std::string_view what, std::string_view forbidden) {
    if (Trim(name).empty())
        throw std::invalid_argument("INI " + std::string(what) + " name is empty");
    for (char c : name)
        if (c == '\r' || c == '\n' || forbidden.find(c) != std::string_view::npos)
            throw std::invalid_argument("INI " + std::string(what) + " name '" + std::string(name) +
                                        "' holds a character that is not allowed there");
}

[[noreturn]] void ThrowIo(const std::string& action, const std::filesystem::path& path, int err) {
    throw std::runtime_error("Cannot " + action + " \"" + path.string() +
                             "\": " + std::strerror(err));
}

}  // namespace

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) {
        sections_.push_back(Section{});
        return;
    }
    if (std::filesystem::is_directory(path_, ec)) ThrowIo("read", path_, EISDIR);
    errno = 0;
    std::ifstream in(path_, std::ios::binary);
    if (!in) ThrowIo("read", path_, errno ? errno : EACCES);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) ThrowIo("read", path_, errno ? errno : EIO);
    parse(std::move(bytes));
}

void IniFile::parse(std::string text) {
    if (text.compare(0, kUtf8Bom.size(), kUtf8Bom) == 0) {
        utf8Bom_ = true;
        text.erase(0, kUtf8Bom.size());
    } else if (!IsValidUtf8(text)) {
        cp1252_ = true;
        text = Cp1252ToUtf8(text);
    }
    const auto firstLf = text.find('\n');
    crlf_ = firstLf == std::string::npos || (firstLf > 0 && text[firstLf - 1] == '\r');

    sections_.clear();
    sections_.push_back(Section{});
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string raw = text.substr(pos, end - pos);
        pos = end;
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;

        const std::string_view body = Trim(raw);
        if (!body.empty() && body.front() == '[') {
            Section section;
            section.hasHeader = true;
            const auto close = body.find(']');
            section.name = std::string(Trim(body.substr(
                1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
            section.headerRaw = raw;
            sections_.push_back(std::move(section));
            continue;
        }
        Line line;
        line.raw = raw;
        const bool comment = !body.empty() && (body.front() == ';' || body.front() == '#');
        const auto eq = body.find('=');
        if (!comment && eq != std::string_view::npos && !Trim(body.substr(0, eq)).empty()) {
            line.isEntry = true;
            line.key = std::string(Trim(body.substr(0, eq)));
            line.value = std::string(Trim(body.substr(eq + 1)));
        }
        sections_.back().lines.push_back(std::move(line));
    }
}

const IniFile::Section* IniFile::findSection(std::string_view name) const {
    for (const auto& s : sections_)
        if (s.hasHeader && SameName(s.name, name)) return &s;
    return nullptr;
}

IniFile::Section* IniFile::findSection(std::string_view name) {
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

bool IniFile::hasSection(std::string_view section) const {
    return findSection(section) != nullptr;
}

bool IniFile::hasKey(std::string_view section, std::string_view key) const {
    return value(section, key).has_value();
}

std::vector<std::string> IniFile::sectionNames() const {
    std::vector<std::string> names;
    for (const auto& s : sections_)
        if (s.hasHeader) names.push_back(s.name);
    return names;
}

std::vector<std::string> IniFile::keyNames(std::string_view section) const {
    std::vector<std::string> names;
    if (const Section* s = findSection(section))
        for (const auto& line : s->lines)
            if (line.isEntry) names.push_back(line.key);
    return names;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    const Section* s = findSection(section);
    if (!s) return std::nullopt;
    for (const auto& line : s->lines)
        if (line.isEntry && SameName(line.key, key)) return line.value;
    return std::nullopt;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    auto v = value(section, key);
    return v ? *v : std::string(defaultValue);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int defaultValue) const {
    const auto v = value(section, key);
    if (!v) return defaultValue;
    std::string_view digits = *v;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return defaultValue;
    long long magnitude = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return defaultValue;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > 2147483648LL) return defaultValue;  // beyond any int
    }
    const long long result = negative ? -magnitude : magnitude;
    if (result > 2147483647LL) return defaultValue;
    return static_cast<int>(result);
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    CheckName(section, "section", "]");
    CheckName(key, "key", "=");
    // A key read back as a section header or a comment would be lost.
    if (const char first = Trim(key).front(); first == '[' || first == ';' || first == '#')
        throw std::invalid_argument("INI key name '" + std::string(key) + "' cannot start with " +
                                    std::string(1, first));
    if (value.find_first_of("\r\n") != std::string_view::npos)
        throw std::invalid_argument("INI value for '" + std::string(key) + "' holds a line break");
    const std::string trimmedKey(Trim(key));
    const std::string trimmedValue(Trim(value));

    Section* s = findSection(section);
    if (!s) {
        Section added;
        added.hasHeader = true;
        added.name = std::string(Trim(section));
        added.headerRaw = "[" + added.name + "]";
        sections_.push_back(std::move(added));
        s = &sections_.back();
    }
    for (auto& line : s->lines) {
        if (line.isEntry && SameName(line.key, trimmedKey)) {
            line.value = trimmedValue;
            line.raw = line.key + "=" + trimmedValue;  // keeps the key's spelling in the file
            return;
        }
    }
    // A new key goes after the last non-blank line of its section, so the
    // blank lines that separate sections stay where they are.
    std::size_t at = s->lines.size();
    while (at > 0 && Trim(s->lines[at - 1].raw).empty()) --at;
    Line line;
    line.isEntry = true;
    line.key = trimmedKey;
    line.value = trimmedValue;
    line.raw = trimmedKey + "=" + trimmedValue;
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value) {
    writeString(section, key, std::to_string(value));
}

bool IniFile::deleteKey(std::string_view section, std::string_view key) {
    Section* s = findSection(section);
    if (!s) return false;
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
        if (it->isEntry && SameName(it->key, key)) {
            s->lines.erase(it);
            return true;
        }
    }
    return false;
}

bool IniFile::eraseSection(std::string_view section) {
    bool erased = false;
    for (auto it = sections_.begin(); it != sections_.end();) {
        if (it->hasHeader && SameName(it->name, section)) {
            it = sections_.erase(it);
            erased = true;
        } else {
            ++it;
        }
    }
    return erased;
}

std::string IniFile::serialise() const {
    const std::string_view eol = crlf_ ? "\r\n" : "\n";
    std::string text;
    for (const auto& s : sections_) {
        if (s.hasHeader) {
            text += s.headerRaw;
            text += eol;
        }
        for (const auto& line : s.lines) {
            text += line.raw;
            text += eol;
        }
    }
    if (cp1252_ && IsCp1252Representable(text)) return Utf8ToCp1252(text);
    if (utf8Bom_) return std::string(kUtf8Bom) + text;
    return text;
}

void IniFile::save() const {
    namespace fs = std::filesystem;
    const std::string bytes = serialise();
    const fs::path folder = path_.has_parent_path() ? path_.parent_path() : fs::path(".");

    std::random_device rd;
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        std::string name = ".";
        name += path_.filename().string();
        name += ".tmp";
        name += std::to_string(rd());
        temp = folder / name;
        // 0666 so that the user's umask decides, as for any new file.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) ThrowIo("write", path_, errno);
    }
    if (fd < 0) ThrowIo("write", path_, EEXIST);

    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        ThrowIo("write", path_, err);
    };
    struct stat existing {};
    if (::stat(path_.c_str(), &existing) == 0) ::fchmod(fd, existing.st_mode & 07777);

    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) fail(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        ThrowIo("write", path_, err);
    }
    if (::rename(temp.c_str(), path_.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        ThrowIo("write", path_, err);
    }
    // Make the rename itself durable; a failure here loses nothing already written.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

}  // namespace tv
