#include "data/table_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "data/catalogue.h"
#include "platform/file_names.h"
#include "platform/values/codepage.h"

namespace fs = std::filesystem;

namespace tv {

namespace {

constexpr char kEofMarker = 0x1A;
constexpr std::size_t kFieldDescriptorSize = 32;

std::uint32_t Le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t Le16(const unsigned char* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

// A file descriptor closed on every way out.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

bool ReadAt(int fd, std::uint64_t offset, void* buf, std::size_t n) {
    return ::pread(fd, buf, n, static_cast<off_t>(offset)) == static_cast<ssize_t>(n);
}

// Takes the file down to its `whole` records: the count in the header,
// the end marker after the last record, nothing after it.
bool Trim(int fd, std::uint16_t headerLength, std::uint16_t recordLength, std::uint32_t whole) {
    unsigned char count[4] = {
        static_cast<unsigned char>(whole), static_cast<unsigned char>(whole >> 8),
        static_cast<unsigned char>(whole >> 16), static_cast<unsigned char>(whole >> 24)};
    const std::uint64_t end = std::uint64_t(headerLength) + std::uint64_t(whole) * recordLength;
    return ::ftruncate(fd, static_cast<off_t>(end)) == 0 &&
           ::pwrite(fd, &kEofMarker, 1, static_cast<off_t>(end)) == 1 &&
           ::pwrite(fd, count, 4, 4) == 4 && ::fsync(fd) == 0;
}

}  // namespace

std::vector<TableShortfall> CheckTableFileLengths(const fs::path& folder,
                                                  std::vector<std::string>* trimmed) {
    std::vector<TableShortfall> shortfalls;
    for (const CatalogueTable& table : CompanyCatalogue()) {
        const auto dbf = FindFileIgnoringCase(folder, std::string(table.name) + ".DBF");
        if (!dbf) continue;
        Fd file(::open(dbf->c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
        if (file.fd < 0) file.fd = ::open(dbf->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (file.fd < 0) continue;  // the engine reports a file it cannot open
        struct stat st {};
        if (::fstat(file.fd, &st) != 0) continue;
        const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);

        TableShortfall s;
        s.table = std::string(table.name);
        s.file = *dbf;
        unsigned char head[12];
        if (size < 32 || !ReadAt(file.fd, 0, head, sizeof head)) {
            s.headerIncomplete = true;
            shortfalls.push_back(s);
            continue;
        }
        s.headerCount = Le32(head + 4);
        const std::uint16_t headerLength = Le16(head + 8);
        const std::uint16_t recordLength = Le16(head + 10);
        if (recordLength == 0 || size < headerLength) {
            s.headerIncomplete = true;
            shortfalls.push_back(s);
            continue;
        }
        const std::uint64_t data = size - headerLength;
        const std::uint64_t whole = data / recordLength;
        if (whole >= s.headerCount) continue;
        s.recordsInFile = static_cast<std::uint32_t>(whole);

        // The bytes after the whole records: a lone end marker is no record.
        const std::uint64_t fragment = data % recordLength;
        bool partRecord = fragment > 0;
        if (fragment == 1) {
            char c = 0;
            partRecord = !(ReadAt(file.fd, size - 1, &c, 1) && c == kEofMarker);
        }
        const bool writable = (::fcntl(file.fd, F_GETFL) & O_ACCMODE) == O_RDWR;
        if (s.missing() == 1 && partRecord && writable &&
            Trim(file.fd, headerLength, recordLength, s.recordsInFile)) {
            if (trimmed) trimmed->push_back(s.table);
            continue;
        }
        shortfalls.push_back(s);
    }
    return shortfalls;
}

std::optional<std::string> ReadFirstRecordField(const fs::path& dbf, std::string_view field) {
    Fd file(::open(dbf.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (file.fd < 0) return std::nullopt;
    unsigned char head[32];
    if (!ReadAt(file.fd, 0, head, sizeof head)) return std::nullopt;
    const std::uint32_t count = Le32(head + 4);
    const std::uint16_t headerLength = Le16(head + 8);
    const std::uint16_t recordLength = Le16(head + 10);
    if (count == 0 || headerLength < 33 || recordLength < 2) return std::nullopt;
    std::string header(headerLength, '\0');
    if (!ReadAt(file.fd, 0, header.data(), header.size())) return std::nullopt;
    std::string record(recordLength, '\0');
    if (!ReadAt(file.fd, headerLength, record.data(), record.size())) return std::nullopt;

    // Field descriptors from byte 32 up to the 0x0D terminator; the first
    // byte of a record is its deletion flag.  A field's place is its
    // displacement where the file records one, else the sum of the
    // lengths before it (character fields longer than 255 are not read).
    std::size_t offset = 1;
    for (std::size_t d = 32; d + kFieldDescriptorSize <= header.size() && header[d] != '\r';
         d += kFieldDescriptorSize) {
        const char* desc = header.data() + d;
        const std::string name(desc, strnlen(desc, 11));
        const char type = desc[11];
        const std::size_t length = static_cast<unsigned char>(desc[16]);
        const std::uint32_t displacement = Le32(reinterpret_cast<const unsigned char*>(desc) + 12);
        if (displacement > 0) offset = displacement;
        if (SameNameIgnoringCase(name, field)) {
            if (type != 'C' || offset + length > record.size()) return std::nullopt;
            std::string text = record.substr(offset, length);
            while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
            return Cp1252ToUtf8(text);
        }
        offset += length;
    }
    return std::nullopt;
}

}  // namespace tv
