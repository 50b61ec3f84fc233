/*
 * Keeps a folder's tables for one Database and makes a group of writes to several tables
 * all-or-nothing through a journal file. Database turns table names into files without regard to
 * case and caches each file's path, its opened Table and that file's device and inode, so a later
 * open reuses the table only while that same file is still under the name. Transactions belong to
 * a FolderContext that every Database of the process on that folder shares. commit gathers each
 * table's pending writes into one checksummed journal, renames it into place, applies the writes
 * and removes it. recoverJournal, run when a folder is set, replays a complete journal or drops an
 * incomplete one.
 */
#include "platform/xbase/database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/xbase/dbf_format.h"
#include "platform/xbase/file_util.h"

namespace tv::xbase {

using namespace detail;

namespace detail {

// When set, it is called with 1 once the journal is in place and with 2 after each table's writes
// have been applied; null means no call.
void (*g_commitStageHook)(int stage) = nullptr;

namespace {

// Journal layout, all little endian: this magic, a 4-byte entry count, then per entry a 2-byte
// name length, the name, an 8-byte offset, a 4-byte length and the bytes; then the end marker, the
// 8-byte body length and the 4-byte CRC of the body (count plus entries).
constexpr std::string_view kJournalMagic = "TVXJRNL1";
constexpr std::string_view kJournalEnd = "TVXJEND1";
// A journal is written under this name and renamed only after it is flushed, so a file under this
// name is one whose writer never finished.
constexpr std::string_view kJournalTempName = "TVXBJRNL.TMP";

// The CRC-32 of zlib.  A write group's journal of some megabytes is summed
// at every commit: where the processor multiplies without carries the
// bulk is folded sixteen bytes at a time (the reflected CRC-32 folding
// constants, then a Barrett reduction to 32 bits); the rest, and every
// byte on other processors, goes eight bytes a step through tables.
std::uint32_t Crc32Tables(std::uint32_t c, const unsigned char* p, std::size_t n) {
    // Built once per process on first use.  t[0] advances the register by one byte; t[k][i] is
    // t[0][i] carried over k more zero bytes, so eight bytes combine with one lookup each.
    static const auto tables = [] {
        std::array<std::array<std::uint32_t, 256>, 8> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i;
            for (int k = 0; k < 8; ++k) r = (r & 1) ? 0xEDB88320u ^ (r >> 1) : r >> 1;
            t[0][i] = r;
        }
        for (std::size_t k = 1; k < 8; ++k)
            for (std::size_t i = 0; i < 256; ++i)
                t[k][i] = t[0][t[k - 1][i] & 0xFF] ^ (t[k - 1][i] >> 8);
        return t;
    }();
    // The register is XORed into the first four bytes, read little endian.  Byte 0 lies furthest
    // from the end of the step and uses tables[7]; byte 7 uses tables[0].
    for (; n >= 8; p += 8, n -= 8) {
        const std::uint32_t lo = c ^ (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                      std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
        c = tables[7][lo & 0xFF] ^ tables[6][(lo >> 8) & 0xFF] ^ tables[5][(lo >> 16) & 0xFF] ^
            tables[4][lo >> 24] ^ tables[3][p[4]] ^ tables[2][p[5]] ^ tables[1][p[6]] ^
            tables[0][p[7]];
    }
    // The remaining 0 to 7 bytes go one at a time.
    for (; n > 0; ++p, --n) c = tables[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return c;
}

#if defined(__x86_64__)
// `x` carried 128 bits on by the constants `k`, plus the next block.
__attribute__((target("pclmul,sse4.1"))) inline __m128i FoldBlock(__m128i x, __m128i k,
                                                                  __m128i next) {
    // The low halves and the high halves are multiplied separately; their sum XORed with the next
    // block is x moved forward by one block.
    const __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(hi, lo), next);
}

// The running register `c` carried over `n` bytes, n a multiple of 16 and
// at least 64: four lanes of 128 bits folded 64 bytes a step, folded into
// one, then single folds, then reduced.
__attribute__((target("pclmul,sse4.1"))) std::uint32_t Crc32Folded(std::uint32_t c,
                                                                   const unsigned char* p,
                                                                   std::size_t n) {
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5k0 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    auto load = [](const unsigned char* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    // As on the table path, the running register enters by XOR into the first four bytes.  The
    // four lanes are independent, so their multiplies can overlap.
    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(int(c)));
    __m128i x2 = load(p + 16);
    __m128i x3 = load(p + 32);
    __m128i x4 = load(p + 48);
    p += 64;
    n -= 64;
    // Example: the caller passes 192 bytes; 64 go into the lanes, the loop takes the other 128 in
    // two steps and no single folds remain.
    for (; n >= 64; p += 64, n -= 64) {
        x1 = FoldBlock(x1, k1k2, load(p));
        x2 = FoldBlock(x2, k1k2, load(p + 16));
        x3 = FoldBlock(x3, k1k2, load(p + 32));
        x4 = FoldBlock(x4, k1k2, load(p + 48));
    }
    // The lanes lie 16 bytes apart, so each is folded into x1 with the single-block constants.
    x1 = FoldBlock(x1, k3k4, x2);
    x1 = FoldBlock(x1, k3k4, x3);
    x1 = FoldBlock(x1, k3k4, x4);
    // What is left after the 64-byte steps: 0, 16, 32 or 48 bytes.
    for (; n >= 16; p += 16, n -= 16) x1 = FoldBlock(x1, k3k4, load(p));
    // 128 bits to 64.
    __m128i x2r = _mm_clmulepi64_si128(x1, k3k4, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2r);
    x2r = _mm_srli_si128(x1, 4);
    x1 = _mm_and_si128(x1, low32);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, k5k0, 0x00), x2r);
    // Barrett reduction to 32 bits.
    x2r = _mm_and_si128(x1, low32);
    x2r = _mm_clmulepi64_si128(x2r, poly, 0x10);
    x2r = _mm_and_si128(x2r, low32);
    x2r = _mm_clmulepi64_si128(x2r, poly, 0x00);
    x1 = _mm_xor_si128(x1, x2r);
    // The reduced 32-bit value sits in the second 32-bit lane.
    return std::uint32_t(_mm_extract_epi32(x1, 1));
}

bool CanFoldCrc() {
    // Asked once and cached.
    static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return can;
}
#endif

std::uint32_t Crc32(std::string_view data) {
    // The register starts as all ones and the result is inverted at the end, so empty data sums to
    // 0.
    std::uint32_t c = 0xFFFFFFFFu;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t n = data.size();
#if defined(__x86_64__)
    // Crc32Folded needs at least 64 bytes.  The bulk is rounded down to a multiple of 16: 100
    // bytes give a bulk of 96, and the last 4 go through the tables.
    if (n >= 64 && CanFoldCrc()) {
        const std::size_t bulk = n & ~std::size_t(15);
        c = Crc32Folded(c, p, bulk);
        p += bulk;
        n -= bulk;
    }
#endif
    return Crc32Tables(c, p, n) ^ 0xFFFFFFFFu;
}

// Lowest byte first; bits above `bytes` bytes are dropped, e.g. 0x0102 with 2 bytes appends 0x02,
// 0x01.
void PutLe(std::string& s, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}
// False, with pos and v unchanged, when fewer than `bytes` bytes remain.
bool GetLe(std::string_view s, std::size_t& pos, int bytes, std::uint64_t& v) {
    if (pos + std::size_t(bytes) > s.size()) return false;
    v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= std::uint64_t(static_cast<unsigned char>(s[pos + std::size_t(i)])) << (8 * i);
    pos += std::size_t(bytes);
    return true;
}

// One FolderContext per folder key.  The map holds weak pointers, so a context lives only while
// some Database or Transaction holds it; the mutex guards the map.
struct ContextRegistry {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<FolderContext>> contexts;
};
ContextRegistry& Contexts() {
    static ContextRegistry r;
    return r;
}

// One write of the journal, by reference: a group's pages are not copied
// on their way into it.
struct JournalEntry {
    // Points into names and ops that the caller keeps alive until EncodeEntries returns.
    std::string_view file;
    const WriteOp* op;
};

// The journal is built in one allocation of its exact size, the body in
// place: a group's journal is a megabyte or more, and a second copy of it
// costs its pages twice.
std::string EncodeEntries(const std::vector<JournalEntry>& entries) {
    // 4 for the entry count; each entry adds 2 + name + 8 + 4 + its bytes.  The extra 12 in the
    // reserve are the trailer's length and CRC, so appending never reallocates.
    std::size_t bodySize = 4;
    for (const auto& e : entries) bodySize += 2 + e.file.size() + 8 + 4 + e.op->bytes.size();
    std::string out;
    out.reserve(kJournalMagic.size() + bodySize + kJournalEnd.size() + 12);
    out += kJournalMagic;
    PutLe(out, entries.size(), 4);
    for (const auto& e : entries) {
        PutLe(out, e.file.size(), 2);
        out += e.file;
        PutLe(out, e.op->offset, 8);
        PutLe(out, e.op->bytes.size(), 4);
        out += e.op->bytes;
    }
    // The CRC covers the body only: count and entries, not the magic or the trailer.
    const std::uint32_t sum = Crc32(std::string_view(out).substr(kJournalMagic.size(), bodySize));
    out += kJournalEnd;
    PutLe(out, bodySize, 8);
    PutLe(out, sum, 4);
    return out;
}

// weakly_canonical makes different spellings of one folder share a context; when it fails, the
// path as given is the key.
std::string FolderKey(const std::filesystem::path& folder) {
    std::error_code ec;
    auto p = std::filesystem::weakly_canonical(folder, ec);
    return (ec ? folder : p).string();
}

}  // namespace

// An expired entry is replaced here; entries are never erased, only refilled.
std::shared_ptr<FolderContext> ContextForFolder(const std::filesystem::path& folder) {
    const std::string key = FolderKey(folder);
    std::lock_guard<std::mutex> g(Contexts().mutex);
    auto& weak = Contexts().contexts[key];
    if (auto c = weak.lock()) return c;
    auto c = std::make_shared<FolderContext>();
    c->folder = folder;
    weak = c;
    return c;
}

std::string EncodeJournal(const std::vector<std::pair<std::string, WriteOp>>& ops) {
    std::vector<JournalEntry> entries;
    entries.reserve(ops.size());
    for (const auto& [file, op] : ops) entries.push_back({file, &op});
    return EncodeEntries(entries);
}

std::uint32_t JournalCheckSum(std::string_view bytes) {
    return Crc32(bytes);
}

std::optional<std::vector<std::pair<std::string, WriteOp>>> DecodeJournal(std::string_view bytes) {
    // The trailer is the end marker, the 8-byte body length and the 4-byte CRC.
    const std::size_t trailer = kJournalEnd.size() + 12;
    if (bytes.size() < kJournalMagic.size() + trailer ||
        bytes.substr(0, kJournalMagic.size()) != kJournalMagic)
        return std::nullopt;
    const std::string_view body =
        bytes.substr(kJournalMagic.size(), bytes.size() - kJournalMagic.size() - trailer);
    // The trailer is read from the end, so a journal cut short loses its end marker or fails the
    // length check.
    std::size_t pos = bytes.size() - trailer;
    if (bytes.substr(pos, kJournalEnd.size()) != kJournalEnd) return std::nullopt;
    pos += kJournalEnd.size();
    std::uint64_t len = 0, crc = 0;
    GetLe(bytes, pos, 8, len);
    GetLe(bytes, pos, 4, crc);
    // A torn, truncated or altered journal fails here, and recovery discards it.
    if (len != body.size() || crc != Crc32(body)) return std::nullopt;
    std::vector<std::pair<std::string, WriteOp>> ops;
    std::size_t p = 0;
    std::uint64_t count = 0;
    if (!GetLe(body, p, 4, count)) return std::nullopt;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t nameLen = 0, offset = 0, size = 0;
        // Each field is bounds-checked, so a count larger than the entries present, or a length
        // running past the body, gives nullopt.
        if (!GetLe(body, p, 2, nameLen) || p + nameLen > body.size()) return std::nullopt;
        std::string name(body.substr(p, nameLen));
        p += nameLen;
        if (!GetLe(body, p, 8, offset) || !GetLe(body, p, 4, size) || p + size > body.size())
            return std::nullopt;
        WriteOp op;
        op.offset = offset;
        op.bytes = std::string(body.substr(p, size));
        p += size;
        // A name with a slash, or "." or "..", is refused, so replay opens files by plain name in
        // the folder.
        if (name.find('/') != std::string::npos || name == "." || name == "..") return std::nullopt;
        ops.emplace_back(std::move(name), std::move(op));
    }
    // Bytes left over after `count` entries also make the journal invalid.
    if (p != body.size()) return std::nullopt;
    return ops;
}

}  // namespace detail

namespace {

// Strips a trailing ".dbf" of any case (compared through CanonicalName), only when something
// precedes it: "orders.dbf" gives "orders", while ".dbf" stays as it is.
std::string TableFileName(std::string_view name) {
    std::string n(name);
    if (n.size() > 4) {
        std::string ext = CanonicalName(n.substr(n.size() - 4), 4);
        if (ext == ".DBF") n.resize(n.size() - 4);
    }
    return n;
}

// Empty names, names with either slash, "." and ".." are refused as NotFound before any file is
// looked for.
void CheckTableName(std::string_view name) {
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name == "." ||
        name == "..")
        throw XbaseError(ErrorCode::NotFound, "\"" + std::string(name) + "\" is not a table name");
}

// The name a table is known by: upper case, without extension.
std::string TableKey(std::string_view name) {
    return CanonicalName(TableFileName(name), 1000);
}

}  // namespace

std::uint64_t FileFlushCount() {
    return FlushesSoFar();
}

// ---- Database ----------------------------------------------------------------------

Database::Database(std::filesystem::path folder, EngineSettings settings)
    : folder_(std::move(folder)), settings_(settings) {
    // Recovery runs before this object opens any table of the folder; its result is kept in
    // lastRecovery_.
    if (!folder_.empty()) lastRecovery_ = recoverJournal();
}

// Close failures are swallowed here; closeAll reports them.
Database::~Database() {
    for (auto& t : opened_) {
        try {
            t->close();
        } catch (...) {
        }
    }
}

// closeAll runs first; when it throws, the folder is not changed.
void Database::setFolder(std::filesystem::path folder) {
    closeAll();
    folder_ = std::move(folder);
    lastRecovery_ = folder_.empty() ? RecoveryResult::NothingToDo : recoverJournal();
}

// Default becomes Exclusive or Shared from the settings; any other mode is kept.
OpenMode Database::resolve(OpenMode m) const {
    if (m != OpenMode::Default) return m;
    return settings_.exclusiveByDefault ? OpenMode::Exclusive : OpenMode::Shared;
}

std::shared_ptr<FolderContext> Database::context() const {
    return ContextForFolder(folder_);
}

std::optional<std::filesystem::path> Database::findTableFile(std::string_view name) const {
    // Without a folder the name is looked for as given, every time.
    if (folder_.empty()) return FindCaseInsensitive(folder_, TableFileName(name) + ".DBF");
    const std::string key = TableKey(name);
    auto it = known_.find(key);
    if (it != known_.end()) {
        std::error_code ec;
        // A cached path is trusted while the file exists; otherwise the folder is searched again.
        if (std::filesystem::exists(it->second.path, ec)) return it->second.path;
    }
    auto found = FindCaseInsensitive(folder_, TableFileName(name) + ".DBF");
    if (!found) {
        // The name no longer finds a file, so its cached entry goes.
        if (it != known_.end()) known_.erase(it);
        return std::nullopt;
    }
    if (it == known_.end()) it = known_.emplace(key, KnownTable{}).first;
    if (it->second.path != *found) {
        it->second.path = *found;
        it->second.table.reset();  // it opened a file the name no longer finds
    }
    return found;
}

// A held table is reused only when it is open, was opened by this process (a forked child's pid
// differs, so it gets nullptr) and the file under its path still has the device and inode seen
// when it was opened.
std::shared_ptr<Table> Database::heldTable(const std::string& key) const {
    const auto it = known_.find(key);
    if (it == known_.end()) return nullptr;
    const KnownTable& k = it->second;
    if (!k.table || !k.table->isOpen() || k.table->ownerPid_ != long(::getpid())) return nullptr;
    // The file under the name must still be the one the table opened:
    // another program may have removed or replaced it since.
    struct stat st {};
    if (::stat(k.path.c_str(), &st) != 0 || std::uint64_t(st.st_dev) != k.device ||
        std::uint64_t(st.st_ino) != k.inode)
        return nullptr;
    return k.table;
}

// opened_ keeps each table alive until it is closed; known_ remembers which file it opened.
void Database::noteOpened(const std::string& key, const std::filesystem::path& path,
                          const std::shared_ptr<Table>& table) {
    if (std::find(opened_.begin(), opened_.end(), table) == opened_.end()) opened_.push_back(table);
    KnownTable& k = known_[key];
    k.path = path;
    k.table = table;
    struct stat st {};
    if (::stat(k.path.c_str(), &st) == 0) {
        k.device = std::uint64_t(st.st_dev);
        k.inode = std::uint64_t(st.st_ino);
    } else {
        // Without device and inode heldTable could not check the file, so the table is not cached.
        k.table.reset();  // nothing to compare with: the next open looks again
    }
}

bool Database::tableExists(std::string_view name) const {
    CheckTableName(name);
    return findTableFile(name).has_value();
}

// For a table not yet on disk the path falls back to the upper-case key plus ".DBF" in the folder.
std::filesystem::path Database::tablePath(std::string_view name) const {
    CheckTableName(name);
    if (auto p = findTableFile(name)) return *p;
    return folder_ / (TableKey(name) + ".DBF");
}

std::shared_ptr<Table> Database::openTable(std::string_view name, OpenMode mode) {
    CheckTableName(name);
    if (folder_.empty()) throw XbaseError(ErrorCode::NotFound, "No data folder is set");
    const std::string key = TableKey(name);
    // A table still held for this name is returned as is, whatever `mode` asks for.
    if (auto held = heldTable(key)) return held;
    const auto path = findTableFile(name);
    if (!path)
        throw XbaseError(ErrorCode::NotFound,
                         "Table " + std::string(name) + " does not exist in " + folder_.string());
    std::optional<std::vector<TagDef>> expected;
    // The optional tag catalogue is asked for the tags expected for the file's canonical stem, and
    // the open receives them.
    if (tagCatalogue_) expected = tagCatalogue_(CanonicalName(path->stem().string(), 1000));
    auto t = Table::openFile(*path, resolve(mode), settings_, context(),
                             expected ? &*expected : nullptr);
    if (settings_.writesNeedGroup) t->writesNeedGroup_ = true;
    noteOpened(key, *path, t);
    return t;
}

Cursor Database::cursor(std::string_view name, OpenMode mode) {
    return Cursor(openTable(name, mode));
}

// Replacing an existing table needs options.overwrite, no open Table on that file in this process,
// and the exclusive open-lock byte, which another user's open would hold.
std::shared_ptr<Table> Database::createTable(std::string_view name,
                                             const std::vector<FieldDef>& fields,
                                             const std::vector<TagDef>& tags,
                                             CreateOptions options) {
    CheckTableName(name);
    if (folder_.empty()) throw XbaseError(ErrorCode::NotFound, "No data folder is set");
    const std::string stem = TableFileName(name);
    if (auto existing = findTableFile(name)) {
        if (!options.overwrite)
            throw XbaseError(ErrorCode::AlreadyExists,
                             "Table " + stem + " already exists in " + folder_.string());
        if (Table::findOpen(*existing))
            throw XbaseError(ErrorCode::InvalidState,
                             "Table " + stem + " is open and cannot be replaced");
        // The probe only tests the lock; nothing is read or written through it.
        Fd probe = OpenFile(*existing, O_RDWR, "table " + stem);
        if (!LockWithRetry(probe.get(), kOpenLockByte, 1, true, settings_))
            throw XbaseError(ErrorCode::Locked, "Table " + stem + " is in use by another user (" +
                                                    existing->string() + ")");
    }
    Table::createFiles(folder_, stem, fields, tags);
    const std::string key = TableKey(name);
    // The cached entry goes so that noteOpened records the new file's identity.
    known_.erase(key);  // the files are new
    const auto path = tablePath(stem);
    auto t = Table::openFile(path, resolve(options.mode), settings_, context());
    // Scratch tables are not marked, whatever the setting.
    if (settings_.writesNeedGroup && !options.scratch) t->writesNeedGroup_ = true;
    noteOpened(key, path, t);
    return t;
}

// An open table answers from memory; otherwise only the header is read from disk.
std::vector<FieldDef> Database::readStructure(std::string_view name) const {
    CheckTableName(name);
    const auto path = findTableFile(name);
    if (!path)
        throw XbaseError(ErrorCode::NotFound,
                         "Table " + std::string(name) + " does not exist in " + folder_.string());
    if (auto open = Table::findOpen(*path)) return open->structure();
    Fd fd = OpenFile(*path, O_RDONLY, "table " + std::string(name));
    char first[32];
    ReadAt(fd.get(), 0, first, 32, "table " + std::string(name));
    // Bytes 8 and 9 hold the header length, low byte first, and at least 32 is read: 0x61 and 0x01
    // give 0x161, 353 bytes.
    const std::size_t len =
        std::max<std::size_t>(32, std::size_t(static_cast<unsigned char>(first[8]) |
                                              static_cast<unsigned char>(first[9]) << 8));
    std::string header(len, '\0');
    ReadAt(fd.get(), 0, header.data(), len, "table " + std::string(name));
    const DbfHeader h = ParseHeader(header, path->filename().string());
    std::vector<FieldDef> out;
    for (const auto& f : h.fields) out.push_back(static_cast<const FieldDef&>(f));
    return out;
}

// A table that does not exist is not an error: the call returns.
void Database::dropTable(std::string_view name) {
    CheckTableName(name);
    const std::string stem = TableFileName(name);
    const auto path = findTableFile(name);
    if (!path) return;
    if (Table::findOpen(*path))
        throw XbaseError(ErrorCode::InvalidState,
                         "Table " + stem + " is open and cannot be deleted");
    {
        Fd probe = OpenFile(*path, O_RDWR, "table " + stem);
        if (!LockWithRetry(probe.get(), kOpenLockByte, 1, true, settings_))
            throw XbaseError(ErrorCode::Locked, "Table " + stem + " is in use by another user");
    }
    known_.erase(TableKey(name));
    const std::string fileStem = path->stem().string();
    // The .DBF goes last, so when a memo or index file cannot be removed the throw leaves the
    // table file in place.
    for (const char* ext : {".FPT", ".CDX", ".DBF"}) {
        if (auto p = FindCaseInsensitive(folder_, fileStem + ext)) {
            std::error_code ec;
            std::filesystem::remove(*p, ec);
            if (ec)
                throw XbaseError(ErrorCode::Io,
                                 "Cannot delete " + p->string() + ": " + ec.message());
        }
    }
    SyncFolder(folder_);
}

// Only the first open table whose name equals the key is closed.  The known_ entry loses its table
// even when no open table matches.
void Database::closeTable(std::string_view name) {
    const std::string want = TableKey(name);
    if (auto it = known_.find(want); it != known_.end()) it->second.table.reset();
    for (auto it = opened_.begin(); it != opened_.end(); ++it) {
        if ((*it)->name() == want) {
            (*it)->close();
            opened_.erase(it);
            return;
        }
    }
}

// Every table is closed even when some fail; the failures are joined with "; " and thrown after
// both lists are cleared.
void Database::closeAll() {
    std::string failures;
    for (auto& t : opened_) {
        try {
            t->close();
        } catch (const XbaseError& e) {
            failures += std::string(failures.empty() ? "" : "; ") + e.what();
        }
    }
    opened_.clear();
    known_.clear();
    if (!failures.empty()) throw XbaseError(ErrorCode::InvalidState, failures);
}

// The context is shared per folder, so only one transaction can be open in a folder across every
// Database of the process.
Transaction Database::beginTransaction() {
    if (folder_.empty()) throw XbaseError(ErrorCode::NotFound, "No data folder is set");
    auto ctx = context();
    if (ctx->active)
        throw XbaseError(ErrorCode::InvalidState,
                         "A transaction is already open in " + folder_.string());
    ctx->active = true;
    // Each transaction gets a new mark, so an edit begun in an earlier transaction keeps that
    // transaction's mark.
    ctx->rolledBack = std::make_shared<bool>(false);
    return Transaction(ctx);
}

bool Database::inTransaction() const {
    return !folder_.empty() && context()->active;
}

// Busy when a transaction of this process is active, when another holder has the journal's lock
// byte, or when Table::anyOpenIn reports an open table in the folder.
RecoveryResult Database::recoverJournal() {
    if (folder_.empty()) return RecoveryResult::NothingToDo;
    if (context()->active) return RecoveryResult::Busy;
    RecoveryResult result = RecoveryResult::NothingToDo;
    // A journal still being written when its writer stopped: the group
    // never reached the tables, so it is dropped.
    if (auto tmp = FindCaseInsensitive(folder_, kJournalTempName)) {
        Fd fd = OpenFile(*tmp, O_RDWR, "journal");
        // A temporary journal whose lock is held is still being written, so nothing is touched.
        if (!TryLock(fd.get(), 0, 1, true)) return RecoveryResult::Busy;
        std::filesystem::remove(*tmp);
        SyncFolder(folder_);
        result = RecoveryResult::Discarded;
    }
    const auto path = FindCaseInsensitive(folder_, kJournalFileName);
    if (!path) return result;
    Fd jfd = OpenFile(*path, O_RDWR, "journal");
    if (!TryLock(jfd.get(), 0, 1, true)) return RecoveryResult::Busy;
    if (Table::anyOpenIn(folder_)) return RecoveryResult::Busy;
    std::string bytes(FileSize(jfd.get(), "journal"), '\0');
    ReadAt(jfd.get(), 0, bytes.data(), bytes.size(), "journal");
    const auto ops = DecodeJournal(bytes);
    // An undecodable journal is removed and reported as Discarded; none of it is applied.
    if (!ops) {
        std::filesystem::remove(*path);
        SyncFolder(folder_);
        return RecoveryResult::Discarded;
    }
    // Each named file is opened once and its descriptor reused for all of its entries.
    std::map<std::string, Fd> files;
    RunWriter out;
    for (const auto& [name, op] : *ops) {
        auto it = files.find(name);
        if (it == files.end()) {
            const auto file = FindCaseInsensitive(folder_, name);
            if (!file) {
                // Writes issued so far are flushed before the throw; the journal is kept for a
                // later recovery.
                out.flush();
                throw XbaseError(ErrorCode::NotFound, "The journal names a missing file " + name);
            }
            it = files.emplace(name, OpenFile(*file, O_RDWR, name)).first;
        }
        out.write(it->second.get(), op.offset, op.bytes, it->first);
    }
    out.flush();
    // The files are synced before the journal is removed; a crash before the removal replays it
    // again, and each entry rewrites bytes at a fixed offset.
    for (auto& [name, fd] : files) SyncFile(fd.get(), name);
    std::filesystem::remove(*path);
    SyncFolder(folder_);
    return RecoveryResult::Replayed;
}

// ---- Transaction ------------------------------------------------------------------

Transaction::Transaction(std::shared_ptr<FolderContext> context) : context_(std::move(context)) {}

// A transaction destroyed without commit is rolled back; errors are swallowed.
Transaction::~Transaction() {
    if (context_) {
        try {
            rollback();
        } catch (...) {
        }
    }
}

Transaction::Transaction(Transaction&& o) noexcept : context_(std::move(o.context_)) {}

// A transaction still open in this object is rolled back before the other is taken over.
Transaction& Transaction::operator=(Transaction&& o) noexcept {
    if (this != &o) {
        if (context_) {
            try {
                rollback();
            } catch (...) {
            }
        }
        context_ = std::move(o.context_);
    }
    return *this;
}

void Transaction::commit() {
    if (!context_) throw XbaseError(ErrorCode::InvalidState, "The transaction is not open");
    auto ctx = context_;
    std::vector<std::pair<Table*, std::vector<WriteOp>>> perTable;
    // The journal names each table's files (records, memo, index).
    std::vector<std::array<std::string, 3>> fileNames;
    for (const auto& t : ctx->tables) {
        // Only tables with pending writes go into the journal.
        if (!t->hasPending()) continue;
        t->requireOpen();
        perTable.emplace_back(t.get(), t->pendingOps());
        fileNames.push_back({t->dbfPath_.filename().string(), t->fptPath_.filename().string(),
                             t->cdxPath_.filename().string()});
    }
    std::vector<JournalEntry> all;
    for (std::size_t i = 0; i < perTable.size(); ++i)
        for (const auto& op : perTable[i].second)
            all.push_back({fileNames[i][op.file == kMemoFile    ? 1
                                        : op.file == kIndexFile ? 2
                                                                : 0],
                           &op});
    if (!all.empty()) {
        // 1. The whole group goes to the journal and is flushed; only then
        //    is it renamed into place, so a journal present under its name
        //    is always complete.
        const auto tmp = ctx->folder / std::string(kJournalTempName);
        const auto journal = ctx->folder / std::string(kJournalFileName);
        Fd jfd = OpenFile(tmp, O_RDWR | O_CREAT | O_TRUNC, "journal");
        // The lock byte makes a recovery in another process answer Busy while this journal is
        // written.
        TryLock(jfd.get(), 0, 1, true);
        const std::string bytes = EncodeEntries(all);
        WriteAt(jfd.get(), 0, bytes.data(), bytes.size(), "journal");
        SyncFile(jfd.get(), "journal");
        std::error_code ec;
        std::filesystem::rename(tmp, journal, ec);
        if (ec) throw XbaseError(ErrorCode::Io, "Cannot write the journal: " + ec.message());
        SyncFolder(ctx->folder);
        if (g_commitStageHook) g_commitStageHook(1);
        // 2. The tables; a crash here is finished from the journal.
        try {
            for (std::size_t i = 0; i < perTable.size(); ++i) {
                perTable[i].first->applyOps(perTable[i].second);
                if (g_commitStageHook) g_commitStageHook(2);
            }
        } catch (const std::exception& e) {
            // failHalfWay always throws, so step 3 is reached only when every table was written.
            failHalfWay(perTable, journal, e.what());
        }
        // 3. Done: the journal goes.  One that stayed would be replayed at
        // the next open over whatever was written after this commit, so
        // when it cannot be removed it is emptied: recovery drops an
        // incomplete journal.
        std::filesystem::remove(journal, ec);
        // An empty journal fails decoding, so the next recovery discards it and replays nothing.
        if (ec) std::filesystem::resize_file(journal, 0, ec);
        SyncFolder(ctx->folder);
    }
    // finishCommit runs for each table of the group, even when nothing was written.
    for (const auto& t : ctx->tables) t->finishCommit();
    ctx->tables.clear();
    ctx->rolledBack.reset();
    ctx->active = false;
    context_.reset();
}

void Transaction::failHalfWay(const std::vector<std::pair<Table*, std::vector<WriteOp>>>& perTable,
                              const std::filesystem::path& journal, const std::string& why) {
    // Part of the group reached the tables.  Going on in this process with
    // the group undone in memory but complete in the journal would let the
    // journal, replayed at the next open, overwrite everything written
    // meanwhile.  So the tables are put back (overwriting bytes that exist
    // needs no new space) and the journal goes.
    bool undone = true;
    for (const auto& [table, ops] : perTable) {
        try {
            // Each table's undo writes are applied; when any table fails, the group cannot be
            // undone here.
            table->applyOps(table->undoOps());
        } catch (const std::exception&) {
            undone = false;
        }
    }
    std::error_code ec;
    if (undone) {
        // The journal goes only when every table was put back; otherwise it is left to finish the
        // group at the next open.
        std::filesystem::remove(journal, ec);
        SyncFolder(context_->folder);
    }
    // rollback resets context_, so the context is kept for the message.
    auto ctx = context_;
    rollback();
    if (!undone) {
        // The journal finishes the group when the folder is next opened;
        // until then this process must not write to those tables.
        for (const auto& [table, ops] : perTable) {
            try {
                // Closing stops this process from writing over tables that the journal will
                // rewrite.
                table->close();
            } catch (const std::exception&) {
            }
        }
        throw XbaseError(ErrorCode::Io, "The changes could not be saved (" + why +
                                            "); they will be completed when " +
                                            ctx->folder.string() + " is next opened");
    }
    throw XbaseError(ErrorCode::Io, "The changes could not be saved and were undone: " + why);
}

// Does nothing when the transaction is already closed.
void Transaction::rollback() {
    if (!context_) return;
    auto ctx = context_;
    for (const auto& t : ctx->tables) t->rollbackPending();
    ctx->tables.clear();
    // Setting the mark tells every cursor whose edit began in this transaction that post() must
    // refuse it.
    if (ctx->rolledBack) *ctx->rolledBack = true;
    ctx->rolledBack.reset();
    ctx->active = false;
    context_.reset();
}

}  // namespace tv::xbase
