#include "data/table_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "data/catalogue.h"
#include "platform/file_names.h"
#include "platform/values/codepage.h"
#include "platform/xbase/database.h"

namespace fs = std::filesystem;

namespace tv {

namespace {

constexpr char kEofMarker = 0x1A;
constexpr std::size_t kFieldDescriptorSize = 32;
constexpr std::size_t kMemoReferenceSize = 10;
constexpr std::uint64_t kMemoHeaderSize = 512;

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

// The field descriptors of a header that describes its file.
struct Layout {
    std::uint32_t count = 0;
    std::uint16_t headerLength = 0;
    std::uint16_t recordLength = 0;
    struct Field {
        std::string name;
        char type = 0;
        std::size_t offset = 0;  // in the record, after the deletion flag
        std::size_t length = 0;
    };
    std::vector<Field> fields;
};

std::string Bytes(std::uint64_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

// Reads the header of an open .dbf file of `size` bytes.  Returns why it
// does not describe the file ("" when it does); `out` gets the layout.
// A file shorter than its header is not judged here (`incomplete`).
std::string ReadLayout(int fd, std::uint64_t size, const std::string& fileName, Layout& out,
                       bool& incomplete) {
    incomplete = false;
    unsigned char head[12];
    if (size < 32 || !ReadAt(fd, 0, head, sizeof head)) {
        incomplete = true;
        return {};
    }
    out.count = Le32(head + 4);
    out.headerLength = Le16(head + 8);
    out.recordLength = Le16(head + 10);
    if (size < out.headerLength) {
        incomplete = true;
        return {};
    }
    std::string header(out.headerLength, '\0');
    if (!ReadAt(fd, 0, header.data(), header.size())) {
        incomplete = true;
        return {};
    }
    // The descriptors end with 0x0D, and the records start right after it
    // (one zero byte between is what some programs write).
    std::size_t end = 32;
    while (end < header.size() && header[end] != '\r') end += kFieldDescriptorSize;
    if (end >= header.size())
        return "the field list of " + fileName + " has no end within the " +
               Bytes(out.headerLength) + " its header gives.";
    const std::size_t dataStart = end + 1;
    const bool padded = dataStart + 1 == header.size() && header[dataStart] == '\0';
    if (dataStart != header.size() && !padded)
        return "the field list of " + fileName + " ends at byte " + std::to_string(dataStart) +
               " but its header says the records start at byte " +
               std::to_string(out.headerLength) + ".";
    if (end == 32) return "the header of " + fileName + " lists no fields.";

    // Character fields longer than 255 bytes keep their high byte in the
    // decimals byte: the record length tells which reading is meant.
    std::size_t plain = 1, wide = 1;
    for (std::size_t d = 32; d < end; d += kFieldDescriptorSize) {
        const auto* desc = reinterpret_cast<const unsigned char*>(header.data() + d);
        plain += desc[16];
        wide += desc[16] + (desc[11] == 'C' ? 256u * desc[17] : 0u);
    }
    if (plain != out.recordLength && wide != out.recordLength)
        return "the field lengths of " + fileName + " add up to " + Bytes(plain) +
               " a record but its header gives " + Bytes(out.recordLength) + ".";
    const bool longChars = plain != out.recordLength;
    std::size_t offset = 1;
    for (std::size_t d = 32; d < end; d += kFieldDescriptorSize) {
        const char* desc = header.data() + d;
        const auto* u = reinterpret_cast<const unsigned char*>(desc);
        Layout::Field f;
        f.name = std::string(desc, strnlen(desc, 11));
        f.type = desc[11];
        f.offset = offset;
        f.length = u[16] + (longChars && f.type == 'C' ? 256u * u[17] : 0u);
        offset += f.length;
        out.fields.push_back(std::move(f));
    }
    return {};
}

// Why the file holds far more than the records its header counts; "" when
// it does not.  One record more (written before the count was) and the end
// marker are allowed, and so is anything after an end marker that closes
// the counted records: a write group that was undone leaves its appended
// records there, behind the marker.
std::string ExcessProblem(int fd, std::uint64_t size, const Layout& h,
                          const std::string& fileName) {
    const std::uint64_t counted =
        std::uint64_t(h.headerLength) + std::uint64_t(h.count) * h.recordLength;
    if (size <= counted + h.recordLength + 1) return {};
    char c = 0;
    if (ReadAt(fd, counted, &c, 1) && c == kEofMarker) return {};
    return "the file " + fileName + " holds " + Bytes(size - counted) + " more than the " +
           std::to_string(h.count) + (h.count == 1 ? " record" : " records") +
           " its header counts.";
}

// A table to be cut to its whole records once every table has passed.
struct PendingTrim {
    std::string table;
    fs::path file;
    std::uint16_t headerLength = 0;
    std::uint16_t recordLength = 0;
    std::uint32_t whole = 0;
};

}  // namespace

std::vector<TableShortfall> CheckTableFileLengths(const fs::path& folder,
                                                  std::vector<std::string>* trimmed) {
    // An interrupted write group's journal sets the counts when the folder
    // is next opened: the records it appended may be there already.
    const bool journalPending =
        FindFileIgnoringCase(folder, std::string(xbase::kJournalFileName)).has_value();
    std::vector<TableShortfall> shortfalls;
    std::vector<PendingTrim> trims;
    for (const CatalogueTable& table : CompanyCatalogue()) {
        const auto dbf = FindFileIgnoringCase(folder, std::string(table.name) + ".DBF");
        if (!dbf) continue;
        Fd file(::open(dbf->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (file.fd < 0) continue;  // the engine reports a file it cannot open
        struct stat st {};
        if (::fstat(file.fd, &st) != 0) continue;
        const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);

        TableShortfall s;
        s.table = std::string(table.name);
        s.file = *dbf;
        Layout h;
        const std::string fileName = dbf->filename().string();
        s.headerProblem = ReadLayout(file.fd, size, fileName, h, s.headerIncomplete);
        s.headerCount = h.count;
        if (s.headerProblem.empty() && !s.headerIncomplete && !journalPending)
            s.headerProblem = ExcessProblem(file.fd, size, h, fileName);
        if (s.headerIncomplete || !s.headerProblem.empty()) {
            shortfalls.push_back(s);
            continue;
        }
        const std::uint16_t headerLength = h.headerLength;
        const std::uint16_t recordLength = h.recordLength;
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
        if (s.missing() == 1 && partRecord) {
            trims.push_back({s.table, *dbf, headerLength, recordLength, s.recordsInFile});
            continue;
        }
        shortfalls.push_back(s);
    }
    // A company that is refused is not written to at all.
    if (!shortfalls.empty()) return shortfalls;
    for (const PendingTrim& t : trims) {
        Fd file(::open(t.file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
        if (file.fd >= 0 && Trim(file.fd, t.headerLength, t.recordLength, t.whole)) {
            if (trimmed) trimmed->push_back(t.table);
            continue;
        }
        TableShortfall s;
        s.table = t.table;
        s.file = t.file;
        s.headerCount = t.whole + 1;
        s.recordsInFile = t.whole;
        shortfalls.push_back(s);
    }
    return shortfalls;
}

std::string TableFileLongerThanHeader(const fs::path& dbf) {
    Fd file(::open(dbf.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (file.fd < 0) return {};
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return {};
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    unsigned char head[12];
    if (size < 32 || !ReadAt(file.fd, 0, head, sizeof head)) return {};
    Layout h;
    h.count = Le32(head + 4);
    h.headerLength = Le16(head + 8);
    h.recordLength = Le16(head + 10);
    return ExcessProblem(file.fd, size, h, dbf.filename().string());
}

std::optional<std::uint32_t> LiveRecordCount(const fs::path& dbf) {
    Fd file(::open(dbf.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    unsigned char head[12];
    if (file.fd < 0 || !ReadAt(file.fd, 0, head, sizeof head)) return std::nullopt;
    const std::uint32_t count = Le32(head + 4);
    const std::uint16_t headerLength = Le16(head + 8);
    const std::uint16_t recordLength = Le16(head + 10);
    std::uint32_t live = 0;
    for (std::uint32_t r = 0; r < count; ++r) {
        char flag = 0;
        if (!ReadAt(file.fd, std::uint64_t(headerLength) + std::uint64_t(r) * recordLength, &flag,
                    1))
            break;
        if (flag != '*') ++live;
    }
    return live;
}

bool TableFileIsWhole(const fs::path& dbf) {
    Fd file(::open(dbf.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (file.fd < 0) return false;
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return false;
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    Layout h;
    bool incomplete = false;
    const std::string fileName = dbf.filename().string();
    if (!ReadLayout(file.fd, size, fileName, h, incomplete).empty() || incomplete) return false;
    if (!ExcessProblem(file.fd, size, h, fileName).empty() || h.recordLength == 0) return false;
    return (size - h.headerLength) / h.recordLength >= h.count;
}

std::vector<UnreadableMemo> FindUnreadableMemos(const fs::path& folder) {
    std::vector<UnreadableMemo> found;
    for (const CatalogueTable& table : CompanyCatalogue()) {
        const std::string name(table.name);
        const auto dbf = FindFileIgnoringCase(folder, name + ".DBF");
        const auto fpt = FindFileIgnoringCase(folder, name + ".FPT");
        if (!dbf || !fpt) continue;
        Fd file(::open(dbf->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        Fd memo(::open(fpt->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        struct stat st {
        }, mst{};
        if (file.fd < 0 || memo.fd < 0 || ::fstat(file.fd, &st) != 0 || ::fstat(memo.fd, &mst) != 0)
            continue;
        const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
        const std::uint64_t memoSize = static_cast<std::uint64_t>(mst.st_size);
        Layout h;
        bool incomplete = false;
        if (!ReadLayout(file.fd, size, dbf->filename().string(), h, incomplete).empty() ||
            incomplete)
            continue;
        std::vector<const Layout::Field*> memos;
        for (const Layout::Field& f : h.fields)
            if ((f.type == 'M' || f.type == 'm') && f.length == kMemoReferenceSize)
                memos.push_back(&f);
        unsigned char mh[8];
        if (memos.empty() || !ReadAt(memo.fd, 0, mh, sizeof mh)) continue;
        const std::uint32_t blockSize = std::uint32_t(mh[6]) << 8 | mh[7];
        if (blockSize == 0) continue;  // the engine refuses the whole table

        const std::string memoName = fpt->filename().string();
        const std::uint64_t whole = (size - h.headerLength) / h.recordLength;
        const auto records = static_cast<std::uint32_t>(std::min<std::uint64_t>(h.count, whole));
        std::string record(h.recordLength, '\0');
        for (std::uint32_t r = 1; r <= records; ++r) {
            const std::uint64_t at = h.headerLength + std::uint64_t(r - 1) * h.recordLength;
            if (!ReadAt(file.fd, at, record.data(), record.size())) break;
            for (const Layout::Field* f : memos) {
                // Ten digits, blanks around them; anything else is no
                // reference at all (the engine reads it as blank).
                std::uint64_t block = 0;
                bool digits = false, other = false;
                for (std::size_t i = 0; i < kMemoReferenceSize; ++i) {
                    const char c = record[f->offset + i];
                    if (c >= '0' && c <= '9') {
                        block = block * 10 + std::uint64_t(c - '0');
                        digits = true;
                    } else if (c != ' ' && c != '\0') {
                        other = true;
                    }
                }
                if (!digits || other || block == 0) continue;
                const std::uint64_t offset = block * blockSize;
                std::string reason;
                unsigned char bh[8];
                if (offset < kMemoHeaderSize) {
                    reason = "it points into the header of " + memoName + " (block " +
                             std::to_string(block) + ").";
                } else if (offset + 8 > memoSize || !ReadAt(memo.fd, offset, bh, sizeof bh)) {
                    reason = "it points past the end of " + memoName + " (block " +
                             std::to_string(block) + ").";
                } else {
                    const std::uint32_t length = std::uint32_t(bh[4]) << 24 |
                                                 std::uint32_t(bh[5]) << 16 |
                                                 std::uint32_t(bh[6]) << 8 | bh[7];
                    if (offset + 8 + length > memoSize)
                        reason = "its text in " + memoName + " (block " + std::to_string(block) +
                                 ") claims " + Bytes(length) + ", more than the file holds.";
                }
                if (!reason.empty()) found.push_back({name, r, f->name, reason});
            }
        }
    }
    return found;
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
