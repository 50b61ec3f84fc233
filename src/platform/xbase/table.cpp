/*
 * Implements one xBase table: a .DBF record file, an optional .FPT memo file and an optional .CDX
 * compound index, opened through a per-process registry so that all users in a process share one
 * Table per file. Opening locks the open byte, reads the header, and clamps the record count to
 * the complete records present. It then attaches the memo file and loads the tags, checking them
 * against any expected set and rebuilding the index when it is missing, unreadable, different or
 * doubtful. Writes outside a transaction go straight to the files, with the index marked
 * unjournaled until flush(). Inside a transaction, records, memos and index pages are held in
 * memory; pendingOps() and applyOps() write them, and finishCommit() or rollbackPending() then
 * settles the state and releases the group's locks. In shared mode, byte locks and stat
 * comparisons let the table follow other processes' appends and index changes.
 */
#include "platform/xbase/table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/xbase/database.h"
#include "platform/xbase/dbf_format.h"

namespace tv::xbase {

using namespace detail;

namespace {

// The list of tag definitions that earlier builds kept in place of a
// compound index; such a file is read once and replaced by a real index.
constexpr std::string_view kTagFileSignature = "TVXBASE-TAGS 1";
// Longest key a tag may have, in bytes; makeTag refuses any longer key.
constexpr std::size_t kMaxKeyLength = 240;
// Size of the look-ahead window readRecord fills in exclusive mode when records are read in order.
constexpr std::size_t kReadWindowBytes = 256 * 1024;

// Big-endian 32-bit read, as used by the memo file's header and block headers; the .DBF header's
// count is little-endian instead (PutLe32).
std::uint32_t GetBe32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) << 24 | std::uint32_t(u[1]) << 16 | std::uint32_t(u[2]) << 8 | u[3];
}
void PutBe32(char* p, std::uint32_t v) {
    p[0] = char(v >> 24);
    p[1] = char(v >> 16);
    p[2] = char(v >> 8);
    p[3] = char(v);
}
// Little-endian 32-bit store, used for the record count at byte 4 of the .DBF header.
void PutLe32(char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = char((v >> (8 * i)) & 0xFF);
}

// Open tables of this process, by file identity, so that every cursor and
// database shares one Table per file.
struct Registry {
    std::mutex mutex;
    // Keyed by device and inode, so that two paths to one file (other case, links) map to the same
    // entry. Weak pointers let a table die when its last user drops it; expired entries are pruned
    // by ~Table.
    std::map<std::pair<dev_t, ino_t>, std::weak_ptr<Table>> tables;
};
// A function-local static, so the registry is built on first use by any thread.
Registry& TheRegistry() {
    static Registry r;
    return r;
}

// Identity of the file at a path, or nothing when stat fails (for example, the file does not
// exist).
std::optional<std::pair<dev_t, ino_t>> FileId(const std::filesystem::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return std::nullopt;
    return std::make_pair(st.st_dev, st.st_ino);
}

std::string Stem(const std::filesystem::path& p) {
    return p.stem().string();
}

// Parses the old tag list: a signature line, then one line per tag of the form name TAB order TAB
// expression. Blank lines are skipped and a trailing CR is dropped. `ok` stays false when the
// signature is missing or a line has fewer than two tabs; the latter also returns an empty list.
// Example: "CUST\tD\tUPPER(NAME)" gives tag CUST, descending, expression UPPER(NAME); any order
// text other than "D" means ascending.
std::vector<TagDef> ParseTagFile(const std::string& text, bool& ok) {
    std::vector<TagDef> tags;
    ok = false;
    std::size_t pos = 0;
    auto line = [&](std::string& out) {
        if (pos >= text.size()) return false;
        auto e = text.find('\n', pos);
        if (e == std::string::npos) e = text.size();
        out = text.substr(pos, e - pos);
        if (!out.empty() && out.back() == '\r') out.pop_back();
        pos = e + 1;
        return true;
    };
    std::string l;
    // Without the exact signature as its first line, the text is not a tag list at all.
    if (!line(l) || l != kTagFileSignature) return tags;
    while (line(l)) {
        if (l.empty()) continue;
        const auto t1 = l.find('\t');
        const auto t2 = t1 == std::string::npos ? t1 : l.find('\t', t1 + 1);
        // A malformed line rejects the whole file rather than keeping the tags before it.
        if (t2 == std::string::npos) return {};
        TagDef d;
        d.name = l.substr(0, t1);
        d.descending = l.substr(t1 + 1, t2 - t1 - 1) == "D";
        d.expression = l.substr(t2 + 1);
        tags.push_back(std::move(d));
    }
    ok = true;
    return tags;
}

// Rejects the first tag that breaks a rule, by throwing BadExpression. Names must be 1 to 10
// letters, digits or _ once canonical, and unique. Filters and unique tags are refused.
// Expressions must have no tab or line break, so they fit the tab-separated legacy format.
void CheckTagDefs(const std::vector<TagDef>& tags) {
    std::vector<std::string> names;
    for (const auto& t : tags) {
        // The 1000 allows a long name through CanonicalName so that the length check below can
        // refuse it, instead of cutting it short.
        const std::string n = CanonicalName(t.name, 1000);
        if (n.empty() || n.size() > 10)
            throw XbaseError(ErrorCode::BadExpression,
                             "Tag name \"" + t.name + "\" must have 1 to 10 characters");
        for (char c : n)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
                throw XbaseError(ErrorCode::BadExpression,
                                 "Tag name \"" + t.name + "\" holds letters, digits and _ only");
        if (std::find(names.begin(), names.end(), n) != names.end())
            throw XbaseError(ErrorCode::BadExpression, "Tag name " + n + " is used twice");
        names.push_back(n);
        if (!t.filter.empty())
            throw XbaseError(ErrorCode::BadExpression,
                             "Tag " + n + ": filtered tags are not supported");
        if (t.unique)
            throw XbaseError(ErrorCode::BadExpression,
                             "Tag " + n + ": unique tags are not supported");
        if (t.expression.find_first_of("\t\r\n") != std::string::npos)
            throw XbaseError(ErrorCode::BadExpression,
                             "Tag " + n + ": the key expression holds a line break or tab");
    }
}

// Truncates or creates the file, writes all bytes and flushes the file's data. The folder is not
// synced here; callers that rename the file sync the folder afterwards.
void WriteWholeFile(const std::filesystem::path& p, const std::string& bytes,
                    const std::string& what) {
    Fd fd = OpenFile(p, O_RDWR | O_CREAT | O_TRUNC, what);
    WriteAt(fd.get(), 0, bytes.data(), bytes.size(), what);
    SyncFile(fd.get(), what);
}

// The start of a small file (an earlier build's tag list).
std::string ReadSmallFile(const std::filesystem::path& p) {
    Fd fd = OpenFile(p, O_RDONLY, "index file " + p.string());
    // At most 1 MiB is read; a legacy tag list is far smaller, and a larger file will not parse as
    // one.
    std::string text(std::min<std::uint64_t>(FileSize(fd.get(), p.string()), 1 << 20), '\0');
    text.resize(ReadSomeAt(fd.get(), 0, text.data(), text.size(), p.string()));
    return text;
}

// Key expressions compared as xBase reads them: case and blanks outside
// quoted texts do not count.
std::string ExpressionShape(std::string_view e) {
    // Example: `upper( name ) + "a b"` becomes `UPPER(NAME)+"a b"`. Text inside quotes keeps its
    // case and blanks, and an unclosed quote keeps the rest of the text as is.
    std::string out;
    char quote = 0;
    for (char c : e) {
        if (quote) {
            out.push_back(c);
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
            out.push_back(c);
        } else if (c != ' ' && c != '\t') {
            out.push_back(char(UpperByte(static_cast<unsigned char>(c))));
        }
    }
    return out;
}

// True when the tags loaded from the file match `want` one for one by canonical name, expression
// shape, order, uniqueness and filter. `inFile` is the number of tags the file holds, so a file
// whose unusable tags were left out of `have` never counts as the same set.
template <typename TagPtr>
bool SameTagSet(const std::vector<TagPtr>& have, std::size_t inFile,
                const std::vector<TagDef>& want) {
    // Equal counts plus every wanted tag being found means the two sets agree, because names
    // within each set are distinct.
    if (have.size() != inFile || have.size() != want.size()) return false;
    for (const auto& w : want) {
        const auto it = std::find_if(have.begin(), have.end(), [&](const auto& h) {
            return CanonicalName(h->def.name, 1000) == CanonicalName(w.name, 1000);
        });
        if (it == have.end()) return false;
        const TagDef& h = (*it)->def;
        if (ExpressionShape(h.expression) != ExpressionShape(w.expression) ||
            h.descending != w.descending || h.unique != w.unique ||
            ExpressionShape(h.filter) != ExpressionShape(w.filter))
            return false;
    }
    return true;
}

// Repeats until no entry matches, because a case-sensitive file system can hold several spellings
// of one name (X.CDX and x.cdx). A failed removal throws rather than looping forever.
void RemoveIfExists(const std::filesystem::path& folder, const std::string& fileName) {
    while (auto found = FindCaseInsensitive(folder, fileName)) {
        std::error_code ec;
        if (!std::filesystem::remove(*found, ec) || ec)
            throw XbaseError(ErrorCode::Io,
                             "Cannot remove " + found->string() + ": " + ec.message());
    }
}

}  // namespace

// ---- opening and creating --------------------------------------------------

Table::~Table() {
    // A destructor must not throw, so any flush failure is swallowed here.
    try {
        if (isOpen()) flush();
    } catch (...) {
    }
    // This table's own weak entry has already expired (no owner remains), so this sweep removes it
    // along with any other dead entries.
    std::lock_guard<std::mutex> g(TheRegistry().mutex);
    for (auto it = TheRegistry().tables.begin(); it != TheRegistry().tables.end();) {
        if (it->second.expired())
            it = TheRegistry().tables.erase(it);
        else
            ++it;
    }
}

// Returns the live table of this process for the file at `dbfPath`, or null. Matching is by file
// identity, not by path text.
std::shared_ptr<Table> Table::findOpen(const std::filesystem::path& dbfPath) {
    const auto id = FileId(dbfPath);
    if (!id) return nullptr;
    std::lock_guard<std::mutex> g(TheRegistry().mutex);
    auto it = TheRegistry().tables.find(*id);
    if (it == TheRegistry().tables.end()) return nullptr;
    auto t = it->second.lock();
    // A Table seen by a process other than the one that opened it is never handed out; the getpid
    // check enforces that.
    if (!t || !t->isOpen() || t->ownerPid_ != long(::getpid())) return nullptr;
    // The entry may be left from a file the table no longer has (a pack
    // gives it a new one) whose identity the file system gave to another.
    struct stat st {};
    if (::fstat(t->fd_.get(), &st) != 0 || st.st_dev != id->first || st.st_ino != id->second)
        return nullptr;
    return t;
}

// True when some live, open table of this process lives in `folder`. Folders are compared after
// weakly_canonical, so different spellings of one folder match.
bool Table::anyOpenIn(const std::filesystem::path& folder) {
    std::error_code ec;
    const auto want = std::filesystem::weakly_canonical(folder, ec);
    std::lock_guard<std::mutex> g(TheRegistry().mutex);
    for (auto& [id, weak] : TheRegistry().tables) {
        auto t = weak.lock();
        if (t && t->isOpen() && t->ownerPid_ == long(::getpid()) &&
            std::filesystem::weakly_canonical(t->folder_, ec) == want)
            return true;
    }
    return false;
}

// Opens a table, or returns the one already open for that file; in that case the mode, settings
// and expected tags passed here are not applied. A new table takes the open lock (exclusive or
// shared), reads the header and fields, clamps the record count, opens the memo file when a memo
// field exists, and loads the tags. It joins the registry last, so a failure before that leaves no
// entry.
std::shared_ptr<Table> Table::openFile(const std::filesystem::path& dbfPath, OpenMode mode,
                                       const EngineSettings& settings,
                                       std::shared_ptr<FolderContext> context,
                                       const std::vector<TagDef>* expectedTags) {
    if (auto open = findOpen(dbfPath)) return open;

    std::shared_ptr<Table> t(new Table());
    t->folder_ = dbfPath.parent_path();
    t->dbfPath_ = dbfPath;
    t->name_ = CanonicalName(Stem(dbfPath), 1000);
    // Every mode other than Shared is treated as Exclusive.
    t->mode_ = mode == OpenMode::Shared ? OpenMode::Shared : OpenMode::Exclusive;
    t->settings_ = settings;
    t->context_ = std::move(context);
    t->ownerPid_ = long(::getpid());
    const std::string what = "table " + t->name_;

    t->fd_ = OpenFile(dbfPath, O_RDWR, what);
    // The open lock is held for the table's life: another exclusive opener, or any opener while
    // this one is exclusive, fails here after the configured retries.
    if (!LockWithRetry(t->fd_.get(), kOpenLockByte, 1, t->mode_ == OpenMode::Exclusive, settings))
        throw XbaseError(ErrorCode::Locked, "Table " + t->name_ + " is in use by another user (" +
                                                dbfPath.string() + ")");

    // The first 32 bytes give the header length (bytes 8-9, little-endian); the rest of the
    // header, including the field descriptors, is read only once that length is known.
    char first[32];
    ReadAt(t->fd_.get(), 0, first, 32, what);
    const std::uint16_t headerLength = std::uint16_t(static_cast<unsigned char>(first[8]) |
                                                     static_cast<unsigned char>(first[9]) << 8);
    // At least 32 bytes, so ParseHeader gets the fixed part even when bytes 8-9 claim less.
    std::string header(std::max<std::size_t>(headerLength, 32), '\0');
    std::memcpy(header.data(), first, 32);
    if (headerLength > 32) ReadAt(t->fd_.get(), 32, header.data() + 32, headerLength - 32u, what);
    const DbfHeader h = ParseHeader(header, dbfPath.filename().string());
    t->versionByte_ = h.version;
    t->headerLength_ = h.headerLength;
    t->recordLength_ = h.recordLength;
    t->fields_ = h.fields;
    t->fieldNames_.assign(t->fields_);
    // A process-wide serial number distinct for each Table opened; relaxed ordering is enough
    // because only uniqueness matters.
    static std::atomic<std::uint64_t> nextSerial{1};
    t->serial_ = nextSerial.fetch_add(1, std::memory_order_relaxed);
    for (const auto& f : t->fields_) t->hasMemo_ = t->hasMemo_ || f.type == 'M';

    // A crash between writing a record and its header can leave a count
    // larger than the records present: trust only complete records.
    const std::uint64_t size = FileSize(t->fd_.get(), what);
    // Example: a header of 300 bytes, records of 100 bytes and a file of 560 bytes give
    // (560-300)/100 = 2 complete records. A header claiming 3 records is trusted for 2.
    const std::uint64_t fit = size > h.headerLength ? (size - h.headerLength) / h.recordLength : 0;
    t->count_ = t->fileCount_ = std::uint32_t(std::min<std::uint64_t>(h.recordCount, fit));
    // Only an exclusive opener corrects the header on disk; a shared opener just uses the smaller
    // count, since other users may be writing.
    if (t->count_ != h.recordCount && t->mode_ == OpenMode::Exclusive) {
        char c[4];
        PutLe32(c, t->count_);
        WriteAt(t->fd_.get(), 4, c, 4, what);
    }

    const std::string stem = Stem(dbfPath);
    if (t->hasMemo_) {
        auto fpt = FindCaseInsensitive(t->folder_, stem + ".FPT");
        if (!fpt)
            throw XbaseError(ErrorCode::BadFormat,
                             "The memo file " + stem + ".FPT of table " + t->name_ + " is missing");
        t->fptPath_ = *fpt;
        t->memoFd_ = OpenFile(*fpt, O_RDWR, "memo file of " + t->name_);
        char mh[8];
        ReadAt(t->memoFd_.get(), 0, mh, 8, "memo file of " + t->name_);
        // Bytes 6-7 of the memo header hold the block size, big-endian; a zero would make every
        // block offset zero and every size division fail, hence the check below.
        t->memoBlockSize_ = std::uint32_t(static_cast<unsigned char>(mh[6]) << 8 |
                                          static_cast<unsigned char>(mh[7]));
        if (t->memoBlockSize_ == 0)
            throw XbaseError(ErrorCode::BadFormat,
                             "The memo file of table " + t->name_ + " has no block size");
        // New memos go after the last block the file currently reaches, whatever its header's free
        // pointer says.
        t->memoNextFree_ = t->memoNextFreeFile_ = t->memoEndBlock();
    } else {
        // Even without memo fields the path is set, to the upper-case spelling.
        t->fptPath_ = t->folder_ / (stem + ".FPT");
    }
    auto cdx = FindCaseInsensitive(t->folder_, stem + ".CDX");
    // An absent index is remembered under the upper-case name, which is where writeIndexFile would
    // create it.
    t->cdxPath_ = cdx ? *cdx : t->folder_ / (stem + ".CDX");
    t->loadTags(expectedTags);
    t->refreshStat();

    // If the file cannot be stat'ed now, the table still opens but is not registered, so a later
    // openFile opens it again.
    if (auto id = FileId(dbfPath)) {
        std::lock_guard<std::mutex> g(TheRegistry().mutex);
        TheRegistry().tables[*id] = t;
    }
    return t;
}

// Creates or replaces a table's files from field and tag definitions. All validation (field
// layout, tag rules, key compilation) happens before any file changes. The new .DBF is written to
// a side file and renamed into place last, after the old memo and index files are removed and new
// ones written, and the folder is then synced.
void Table::createFiles(const std::filesystem::path& folder, const std::string& name,
                        const std::vector<FieldDef>& fieldDefs, const std::vector<TagDef>& tags) {
    const std::vector<FieldInfo> fields = LayoutFields(fieldDefs);
    CheckTagDefs(tags);
    // Every key is compiled before a file is touched; the new index file
    // holds the tags, empty.
    Table probe;
    // A throwaway Table holding only fields and a record length is enough for makeTag to compile
    // and size the keys.
    probe.fields_ = fields;
    // One byte for the deletion flag before the fields, then each field's length.
    probe.recordLength_ = 1;
    for (const auto& f : fields)
        probe.recordLength_ = std::uint16_t(probe.recordLength_ + f.length);
    const std::string noEntries;
    std::vector<CdxBuildTag> build;
    for (const auto& t : tags) build.push_back(probe.makeTag(t)->buildTag(&noEntries));
    // An existing table keeps its file name's case; new ones are upper case.
    auto existing = FindCaseInsensitive(folder, name + ".DBF");
    // Reusing an existing file's spelling lets the rename replace that exact file on a
    // case-sensitive file system, instead of creating a second file beside it.
    const std::string stem = existing ? Stem(*existing) : CanonicalName(name, 1000);
    const bool memo =
        std::any_of(fields.begin(), fields.end(), [](const FieldInfo& f) { return f.type == 'M'; });

    std::string dbf = BuildHeader(fields, 0);
    if (!tags.empty()) dbf[28] = char(dbf[28] | 0x01);  // a structural index belongs to the table
    dbf.push_back(kEofMarker);
    const auto dbfPath = folder / (stem + ".DBF");
    // The new .DBF is complete and flushed before it replaces the old one; until the rename, the
    // old table file still stands.
    const auto dbfTmp = folder / (stem + ".DBF.new");
    WriteWholeFile(dbfTmp, dbf, "new table " + stem);
    // Old memo and index files are removed in any spelling, so that none of them is left attached
    // to the new table.
    RemoveIfExists(folder, stem + ".FPT");
    RemoveIfExists(folder, stem + ".CDX");
    if (memo) {
        std::string fpt(kMemoHeaderSize, '\0');
        // The memo header's first word is the next free block: the first block after the header.
        // Bytes 6-7 hold the block size.
        PutBe32(fpt.data(), kMemoHeaderSize / kDefaultMemoBlockSize);
        fpt[6] = char(kDefaultMemoBlockSize >> 8);
        fpt[7] = char(kDefaultMemoBlockSize & 0xFF);
        WriteWholeFile(folder / (stem + ".FPT"), fpt, "memo file of " + stem);
    }
    if (!tags.empty())
        WriteWholeFile(folder / (stem + ".CDX"), CdxFile::build(build, 0), "index file of " + stem);
    std::error_code ec;
    // Renaming onto `existing` keeps the old file's case; a failure here leaves the .DBF.new side
    // file behind.
    std::filesystem::rename(dbfTmp, existing ? *existing : dbfPath, ec);
    if (ec) throw XbaseError(ErrorCode::Io, "Cannot create table " + stem + ": " + ec.message());
    // Makes the rename and the new files durable as directory entries.
    SyncFolder(folder);
}

// ---- description -------------------------------------------------------------

std::vector<FieldDef> Table::structure() const {
    std::vector<FieldDef> out;
    // Each FieldInfo is sliced down to its FieldDef part: the definitions without layout details.
    for (const auto& f : fields_) out.push_back(static_cast<const FieldDef&>(f));
    return out;
}

namespace {

// The bytes a to z of a little-endian word in upper case, the rest as they
// are: a byte is a lower-case letter when its low seven bits reach 'a' but
// not past 'z' and its high bit is clear.
std::uint64_t UpperAsciiLetters(std::uint64_t x) {
    // Each byte's high bit is masked off first, so the additions below cannot carry into the next
    // byte (0x7F plus the largest addend stays under 0x100).
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t high = 0x8080808080808080ull;
    const std::uint64_t low7 = x & ~high;
    // High bit set exactly when the byte's low seven bits are at least 'a'.
    const std::uint64_t fromA = low7 + (0x80 - 'a') * ones;
    // High bit set exactly when the low seven bits are past 'z'.
    const std::uint64_t pastZ = low7 + (0x80 - 'z' - 1) * ones;
    // Keeps bytes that are at least 'a', not past 'z', and had a clear high bit in the original.
    // Example: 'a' (0x61) gives 0x80 from fromA, nothing from pastZ, and a clear original high
    // bit, so it is marked.
    const std::uint64_t lower = fromA & ~pastZ & ~x & high;
    // The 0x80 mark shifted right by two is 0x20, the case bit: 0x61 ^ 0x20 = 0x41, 'a' becomes
    // 'A'. Unmarked bytes are unchanged.
    return x ^ (lower >> 2);
}

}  // namespace

// Field position by name, ignoring case and anything past ten characters, or -1 when no field
// matches.
int Table::fieldIndex(std::string_view name) const {
    return fieldNames_.find(name);
}

Table::FieldNames::Key Table::FieldNames::pack(std::string_view name) {
    // As CanonicalName: the first ten characters, a to z in upper case.
    // Eight characters at a time: every lookup of a field by name comes
    // here, some hundreds for each row a pay run writes.
    const std::size_t n = std::min<std::size_t>(name.size(), 10);
    // Zero padding past the name, so short names pack the same way however their memory continues.
    unsigned char bytes[16] = {};
    std::memcpy(bytes, name.data(), n);
    std::uint64_t head = 0;
    std::uint16_t tail = 0;
    std::memcpy(&head, bytes, 8);
    std::memcpy(&tail, bytes + 8, 2);
    Key k;
    k.head = UpperAsciiLetters(head);
    // The length goes above the last two characters, so names that differ only by trailing NUL
    // bytes still get different keys. Example: "id" gives head with 'I','D' in its two low bytes,
    // tail 0 and length 2 in bits 16 up.
    k.tail = std::uint32_t(UpperAsciiLetters(tail) & 0xFFFFu) | (std::uint32_t(n) << 16);
    return k;
}

// Multiplicative hash of both key parts; the top bits of the product are masked down to a slot,
// which works because the slot count is a power of two.
std::size_t Table::FieldNames::home(const Key& k) const {
    const std::uint64_t h = (k.head ^ (std::uint64_t(k.tail) << 29)) * 0x9E3779B97F4A7C15ull;
    return std::size_t(h >> 40) & (slots_.size() - 1);
}

void Table::FieldNames::assign(const std::vector<FieldInfo>& fields) {
    // Starts at 16 slots and doubles until there are at least twice as many slots as fields: 20
    // fields give 16, then 32, then 64. At least half the slots stay empty, so every probe in find
    // reaches an empty slot.
    std::size_t size = 16;
    while (size < fields.size() * 2) size *= 2;
    slots_.assign(size, Slot{});
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Key k = pack(fields[i].name);
        std::size_t at = home(k);
        while (slots_[at].index >= 0 && !(slots_[at].key == k)) at = (at + 1) & (size - 1);
        // If two fields pack to the same key, the first one keeps the slot and later ones are
        // unreachable by name.
        if (slots_[at].index < 0) slots_[at] = Slot{k, int(i)};
    }
}

// Probes from the home slot until it hits the key or an empty slot, which means the name is
// absent.
int Table::FieldNames::find(std::string_view name) const {
    // Before assign has run there are no slots; the mask below would be meaningless then.
    if (slots_.empty()) return -1;
    const Key k = pack(name);
    for (std::size_t at = home(k);; at = (at + 1) & (slots_.size() - 1)) {
        const Slot& s = slots_[at];
        if (s.index < 0) return -1;
        if (s.key == k) return s.index;
    }
}

std::uint32_t Table::recordCount() const {
    requireOpen();
    return count_;
}

std::vector<TagDef> Table::tags() const {
    std::vector<TagDef> out;
    for (const auto& t : tags_) out.push_back(t->def);
    return out;
}

bool Table::hasTag(std::string_view name) const {
    return findTag(name) != nullptr;
}

// Linear search by canonical name; only tags currently attached are searched, not temporary ones.
std::shared_ptr<Table::Tag> Table::findTag(std::string_view name) const {
    const std::string n = CanonicalName(name, 1000);
    for (const auto& t : tags_)
        if (t->canonicalName == n) return t;
    return nullptr;
}

// A closed table (fd reset by close) is refused with InvalidState; most public entry points call
// this first.
void Table::requireOpen() const {
    if (fd_.get() < 0) throw XbaseError(ErrorCode::InvalidState, "Table " + name_ + " is closed");
}

// Spaces throughout, the deletion flag included, so the record reads as present with blank fields.
std::string Table::blankRecord() const {
    return std::string(recordLength_, ' ');
}

// ---- tags ------------------------------------------------------------------

std::shared_ptr<Table::Tag> Table::makeTag(const TagDef& def) const {
    // Compiles the key against this table's fields and fixes the key length. The tag starts with
    // an empty in-memory index; callers fill it or replace it with a file-backed one.
    auto tag = std::make_shared<Tag>();
    tag->def = def;
    tag->canonicalName = CanonicalName(def.name, 1000);
    tag->key = Expression::compile(def.expression, fields_);
    tag->keyType = tag->key.type();
    // Number and date keys are encoded to 8 bytes and logical keys to 1. A character key's length
    // is what the expression yields on an all-blank record, so expressions of fixed-width fields
    // fix the length.
    switch (tag->keyType) {
        case ValueType::Number:
        case ValueType::Date:
            tag->keyLength = 8;
            break;
        case ValueType::Logical:
            tag->keyLength = 1;
            break;
        case ValueType::Character: {
            // The key length is measured on an all-blank record; makeKey later pads or cuts every
            // key to that length.
            const std::string blank(recordLength_, ' ');
            Value v;
            tag->key.evaluate(blank.data(), v, nullptr);
            tag->keyLength = v.text.size();
            if (tag->keyLength == 0)
                throw XbaseError(ErrorCode::BadExpression,
                                 "Tag " + tag->canonicalName + ": the key is empty");
            break;
        }
    }
    // The key length limit applies to every key type, though only character keys can reach it.
    if (tag->keyLength > kMaxKeyLength)
        throw XbaseError(ErrorCode::BadExpression, "Tag " + tag->canonicalName +
                                                       ": keys are limited to " +
                                                       std::to_string(kMaxKeyLength) + " bytes");
    // Empty in-memory index; the key length fixes each entry's size there.
    tag->index = MakeMemoryTagIndex(tag->keyLength);
    return tag;
}

// Builds the byte key of `record` for `tag` into `out`. Character keys are padded with blanks or
// cut to the tag's length. Numbers and dates go through their 8-byte encoders, and logicals become
// 'T' or 'F'.
void Table::makeKey(const Tag& tag, const char* record, std::string& out) const {
    if (tag.keyType == ValueType::Character) {
        tag.key.evaluateText(record, out, this);
        // Keeps every key exactly keyLength bytes even when the expression's result varies in
        // length.
        out.resize(tag.keyLength, ' ');
        return;
    }
    tag.key.evaluate(record, keyValue_, this);
    switch (tag.keyType) {
        case ValueType::Character:
            break;
        case ValueType::Number:
            out.resize(8);
            EncodeNumberKey(keyValue_.number, out.data());
            break;
        case ValueType::Date:
            out.resize(8);
            EncodeDateKey(keyValue_.date, out.data());
            break;
        case ValueType::Logical:
            out.assign(1, keyValue_.logical ? 'T' : 'F');
            break;
    }
}

// Loads the table's tags from its index file and decides whether to write the index again. It does
// so when the file is missing but tags are expected, when it cannot be read, when its tag set
// differs from `expected`, or when indexDoubt finds it stale. A rebuild in shared mode needs the
// open lock upgraded to exclusive; it throws Locked when others have the table open. A legacy tag
// list is used, when readable, as the definitions for the rebuild.
void Table::loadTags(const std::vector<TagDef>* expected) {
    // Expected tags that this file's fields cannot key (a table still in
    // an older structure) are no measure of its index: the structure
    // update restructures the table and writes its index then.
    if (expected) {
        try {
            CheckTagDefs(*expected);
            for (const auto& d : *expected) makeTag(d);
        } catch (const XbaseError&) {
            expected = nullptr;
        }
    }
    // State is reset first, so every return path below leaves tags_, cdx_ and indexProblem_
    // describing this load only.
    tags_.clear();
    indexProblem_.clear();
    cdx_.reset();
    indexRebuiltOnOpen_ = false;
    std::error_code ec;
    std::optional<std::vector<TagDef>> rebuildWith;
    std::string why, lostTags;
    // With no index file and no tags wanted, the table is unindexed: only the header flag is
    // cleared.
    if (!std::filesystem::exists(cdxPath_, ec)) {
        if (!expected || expected->empty()) {
            setIndexFlag(false);
            return;
        }
        rebuildWith = *expected;
        why = "it is missing";
    } else {
        try {
            attachIndexFile();
        } catch (const XbaseError& e) {
            // Not a compound index this engine reads: an earlier build's
            // list of tag definitions, or a damaged file.  Nothing in an
            // index is lost by writing it again from the records.
            cdx_.reset();
            tags_.clear();
            indexProblem_.clear();
            why = e.what();
            if (expected) {
                rebuildWith = *expected;
            } else {
                bool ok = false;
                // The old tag list is parsed in place of the unreadable index; if it does not
                // parse, the table opens without tags and indexProblem_ tells the user to reindex.
                const auto legacy = ParseTagFile(ReadSmallFile(cdxPath_), ok);
                if (!ok) {
                    indexProblem_ = "The index file of table " + name_ + " cannot be read (" + why +
                                    "); reindex the table";
                    return;
                }
                std::vector<TagDef> usable;
                std::string unusable;
                for (const auto& d : legacy) {
                    try {
                        // Each legacy tag is checked alone, and duplicates are checked against the
                        // tags already kept, so one bad line loses only its own tag.
                        CheckTagDefs({d});
                        for (const auto& u : usable)
                            if (CanonicalName(u.name, 1000) == CanonicalName(d.name, 1000))
                                throw XbaseError(ErrorCode::BadExpression,
                                                 "the name is used twice");
                        makeTag(d);
                        usable.push_back(d);
                    } catch (const XbaseError& bad) {
                        if (unusable.size() < 500)
                            unusable += (unusable.empty() ? "" : "; ") + d.name + ": " + bad.what();
                    }
                }
                rebuildWith = usable;
                if (!unusable.empty())
                    lostTags = "The index file of table " + name_ +
                               " had tags that cannot be used (" + unusable +
                               "); reindex the table";
            }
        }
        // Comparing against the file's full tag count also catches a file whose unusable tags were
        // left out of tags_.
        if (!rebuildWith && expected && !SameTagSet(tags_, cdx_->tags().size(), *expected)) {
            rebuildWith = *expected;
            why = "its tags differ from the expected ones";
        }
        // A file whose tags look right is still checked against the records; when it is doubtful,
        // the same tags are written anew.
        if (!rebuildWith) {
            why = indexDoubt();
            if (!why.empty()) {
                if (expected) {
                    rebuildWith = *expected;
                } else {
                    std::vector<TagDef> defs;
                    for (const auto& t : tags_) defs.push_back(t->def);
                    rebuildWith = defs;
                }
            }
        }
    }
    if (!rebuildWith) {
        setIndexFlag(true);
        return;
    }
    // Writing the index anew needs the table to itself.
    const bool shared = mode_ == OpenMode::Shared;
    // In shared mode the open lock is upgraded without waiting; any other opener holding it shared
    // makes this fail at once.
    if (shared && !TryLock(fd_.get(), kOpenLockByte, 1, true))
        throw XbaseError(ErrorCode::Locked, "The index file of table " + name_ +
                                                " must be written again (" + why +
                                                "), but another user has the table open");
    // Returns the open lock to shared when this function ends, by normal return or by exception,
    // so a shared table keeps its usual lock.
    struct Downgrade {
        int fd;
        bool on;
        ~Downgrade() {
            if (on) TryLock(fd, kOpenLockByte, 1, false);
        }
    } downgrade{fd_.get(), shared};
    tags_.clear();
    cdx_.reset();
    // An empty tag set (for example, no legacy line was usable) removes the index file instead of
    // writing an empty one.
    if (rebuildWith->empty()) {
        dropIndex();
    } else {
        std::vector<std::shared_ptr<Tag>> fresh;
        for (const auto& d : *rebuildWith) fresh.push_back(makeTag(d));
        writeIndexFile(fresh);
    }
    // lostTags is set only after a successful rebuild, so that the report of dropped legacy tags
    // outlives the clearing done by writeIndexFile.
    if (!lostTags.empty()) indexProblem_ = lostTags;
    indexRebuiltOnOpen_ = true;
}

// Gives a reason to distrust the attached index, or an empty string. It checks the file's note
// (interrupted unjournaled writes, a record count other than the table's), or, without a note, the
// first tag's entry count. It then looks up sample records in every tag. Any read error counts as
// a reason.
std::string Table::indexDoubt() {
    if (!cdx_ || tags_.empty()) return {};
    try {
        const CdxNote& note = cdx_->note();
        // The note is set by beginUnjournaledIndexWrite and cleared by flush; finding it set means
        // a writer stopped between the two.
        if (note.present && note.unjournaled) return "writes to it were interrupted";
        if (note.present && note.recordCount != count_)
            return "it was written for " + std::to_string(note.recordCount) +
                   " records, the table has " + std::to_string(count_);
        // Without a note, only the first tag's size is compared with the record count.
        if (!note.present && tags_.front()->index->size() != count_)
            return "its record count differs from the table's";
        // A few records, the last ones above all, must be found under
        // their keys in every tag.
        std::vector<std::uint32_t> sample;
        if (count_ > 0) {
            // The last and first records, then, when there are more than two, six spread between
            // them. Example: 100 records give 100, 1, 15, 29, 43, 57, 71 and 85, since 1 + 99*k/7
            // for k = 1..6 rounds down.
            sample = {count_, 1};
            for (std::uint32_t k = 1; k <= 6 && count_ > 2; ++k)
                sample.push_back(1 + std::uint32_t(std::uint64_t(count_ - 1) * k / 7));
        }
        std::string rec(recordLength_, ' '), key;
        for (const auto r : sample) {
            readRecord(r, rec.data());
            for (const auto& t : tags_) {
                makeKey(*t, rec.data(), key);
                const TagIndex& idx = *t->index;
                // The lookup must land on an entry for this very record with the key the record
                // gives now; anything else means the tag and the records disagree.
                const auto p = idx.lowerEntry(key, r);
                if (p == idx.end() || idx.recnoAt(p) != r || idx.keyAt(p) != key)
                    return "tag " + t->canonicalName + " does not hold record " +
                           std::to_string(r) + " under its key";
            }
        }
    } catch (const XbaseError& e) {
        return e.what();
    }
    return {};
}

// Opens the index file and builds one tag for each usable tag header, backed by the file's pages.
// A tag is left out when it breaks CheckTagDefs, repeats a name, fails to compile, or has a key
// length other than the one its expression gives. Open errors of the file itself propagate to the
// caller. The file's identity is recorded afterwards for reopenIndexIfChanged.
void Table::attachIndexFile() {
    auto file = CdxFile::open(OpenFile(cdxPath_, O_RDWR, "index file of " + name_),
                              "index file of " + name_);
    std::vector<std::shared_ptr<Tag>> tags;
    std::string unusable;
    for (std::size_t i = 0; i < file->tags().size(); ++i) {
        const CdxTagHeader& h = file->tags()[i];
        TagDef d;
        d.name = h.name;
        d.expression = h.expression;
        d.filter = h.filter;
        d.unique = h.unique;
        d.descending = h.descending;
        try {
            CheckTagDefs({d});
            for (const auto& t : tags)
                if (t->canonicalName == CanonicalName(d.name, 1000))
                    throw XbaseError(ErrorCode::BadExpression, "the name is used twice");
            auto tag = makeTag(d);
            // A length mismatch means the stored keys would not compare with the keys makeKey
            // builds, so the tag cannot be used.
            if (tag->keyLength != h.keyLength)
                throw XbaseError(ErrorCode::BadExpression, "the file's keys are " +
                                                               std::to_string(h.keyLength) +
                                                               " bytes, the expression gives " +
                                                               std::to_string(tag->keyLength));
            // Replaces the empty memory index from makeTag with one that reads tag i of the file.
            tag->index = MakeCdxTagIndex(file, i, tag->characterKeys());
            tags.push_back(std::move(tag));
        } catch (const XbaseError& e) {
            // The tag is left out so that the table still opens; choosing
            // it reports why, and a reindex mends the file.
            if (unusable.size() < 500)
                unusable += (unusable.empty() ? "" : "; ") + d.name + ": " + e.what();
        }
    }
    cdx_ = std::move(file);
    tags_ = std::move(tags);
    // At most about 500 characters of reasons are collected, so a badly damaged file does not
    // produce a huge message.
    indexProblem_ = unusable.empty()
                        ? std::string()
                        : "The index file of table " + name_ + " has tags that cannot be used (" +
                              unusable + "); reindex the table";
    noteIndexFile();
}

// Records the index file's inode, size and change times; an inode of 0 marks "no file noted" and
// always differs from a real file in reopenIndexIfChanged.
void Table::noteIndexFile() {
    struct stat st {};
    if (::stat(cdxPath_.c_str(), &st) != 0) {
        cdxIno_ = 0;
        return;
    }
    cdxIno_ = std::uint64_t(st.st_ino);
    cdxSize_ = std::uint64_t(st.st_size);
    cdxMtime_ = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    cdxCtime_ = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

// Re-reads the index when another writer has replaced or changed it, compared by inode, size,
// modification and status-change time. Every change of state bumps version_, so that cursors can
// tell the tags changed.
void Table::reopenIndexIfChanged() {
    // Changes of this table not yet written would be lost by reattaching, so the file is not
    // re-read while they are held.
    if (cdx_ && cdx_->hasChanges()) return;
    struct stat st {};
    const bool exists = ::stat(cdxPath_.c_str(), &st) == 0;
    if (!exists) {
        if (cdx_ || !tags_.empty()) {
            cdx_.reset();
            tags_.clear();
            cdxIno_ = 0;
            ++version_;
        }
        return;
    }
    const std::int64_t m = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    const std::int64_t c = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    // The same inode, size and both times mean the attached view is still current.
    if (cdx_ && std::uint64_t(st.st_ino) == cdxIno_ && std::uint64_t(st.st_size) == cdxSize_ &&
        m == cdxMtime_ && c == cdxCtime_)
        return;
    try {
        attachIndexFile();
    } catch (const XbaseError& e) {
        cdx_.reset();
        tags_.clear();
        indexProblem_ = "The index file of table " + name_ + " cannot be read (" + e.what() +
                        "); reindex the table";
    }
    ++version_;
}

// Reads the byte before writing it, so every other bit of byte 28 is kept and an unchanged flag
// costs no write.
void Table::setIndexFlag(bool present) {
    // Byte 28 of the header tells other programs that a structural
    // compound index belongs to the table.
    char b = 0;
    ReadAt(fd_.get(), 28, &b, 1, "table " + name_);
    const char want = char(present ? (b | 0x01) : (b & ~0x01));
    if (want != b) WriteAt(fd_.get(), 28, &want, 1, "table " + name_);
}

// Returns, for each tag in `which`, an unsorted buffer of entries (key and record number) for
// every record 1..count_. Records are read in chunks of about 1 MiB. Example: records of 100 bytes
// give 10485 per chunk.
std::vector<std::string> Table::collectEntries(const std::vector<Tag*>& which) {
    std::vector<std::string> buffers(which.size());
    if (which.empty()) return buffers;
    for (std::size_t i = 0; i < which.size(); ++i)
        buffers[i].reserve(std::size_t(count_) * (which[i]->keyLength + 4));
    // At least one record per chunk, even when a record is longer than 1 MiB.
    const std::size_t perChunk = std::max<std::size_t>(1, (1 << 20) / recordLength_);
    std::string chunk;
    std::string keyBytes;
    // Records come from the overlay when a transaction changed or appended them, else from the
    // file.
    for (std::uint32_t first = 1; first <= count_; first += std::uint32_t(perChunk)) {
        const std::uint32_t n = std::uint32_t(std::min<std::size_t>(perChunk, count_ - first + 1));
        chunk.resize(std::size_t(n) * recordLength_);
        // Records of a pending transaction come from memory, the others
        // from the file in runs.
        std::uint32_t k = 0;
        while (k < n) {
            const std::uint32_t r = first + k;
            char* dst = chunk.data() + std::size_t(k) * recordLength_;
            const auto it = overlay_.empty() ? overlay_.end() : overlay_.find(r);
            if (it != overlay_.end()) {
                std::memcpy(dst, it->second.data(), recordLength_);
                ++k;
                continue;
            }
            std::uint32_t run = 1;
            // A run of file reads stops at the chunk end, at the last record on file (later ones
            // exist only in the overlay) and at the next overlaid record.
            while (k + run < n && r + run <= fileCount_ &&
                   (overlay_.empty() || !overlay_.count(r + run)))
                ++run;
            ReadAt(fd_.get(), recordOffset(r), dst, std::size_t(run) * recordLength_,
                   "table " + name_);
            k += run;
        }
        for (std::uint32_t j = 0; j < n; ++j) {
            const char* rec = chunk.data() + std::size_t(j) * recordLength_;
            for (std::size_t i = 0; i < which.size(); ++i) {
                makeKey(*which[i], rec, keyBytes);
                AppendIndexEntry(buffers[i], keyBytes, first + j);
            }
        }
    }
    return buffers;
}

// Fills each temporary tag's memory index from all records; no file is written.
void Table::buildTemporary(const std::vector<Tag*>& which) {
    auto buffers = collectEntries(which);
    for (std::size_t i = 0; i < which.size(); ++i)
        which[i]->index = MakeMemoryTagIndex(which[i]->keyLength, std::move(buffers[i]));
}

// Builds a whole new index file from the records for `tags`, replaces the old file by rename, and
// attaches the new one. Entries are collected unsorted, ordered by a memory index, then copied out
// in that order as the sorted input CdxFile::build takes.
void Table::writeIndexFile(const std::vector<std::shared_ptr<Tag>>& tags) {
    std::vector<Tag*> which;
    for (const auto& t : tags) which.push_back(t.get());
    auto buffers = collectEntries(which);
    std::vector<std::string> sorted(tags.size());
    std::vector<CdxBuildTag> build;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        // The memory index puts the raw entries in key order; walking it from begin to end gives
        // them sorted.
        const auto mem = MakeMemoryTagIndex(tags[i]->keyLength, std::move(buffers[i]));
        sorted[i].reserve(mem->size() * mem->entryLength());
        for (auto p = mem->begin(); p != mem->end(); mem->next(p))
            AppendIndexEntry(sorted[i], mem->keyAt(p), mem->recnoAt(p));
        build.push_back(tags[i]->buildTag(&sorted[i]));
    }
    // The record count stored with the file is the table's count at the time of writing;
    // indexDoubt compares it at later opens.
    const std::string bytes = CdxFile::build(build, count_);
    // The new file is complete and flushed before it replaces the old one.
    const auto tmp = cdxPath_.string() + ".new";
    WriteWholeFile(tmp, bytes, "index file of " + name_);
    std::error_code ec;
    std::filesystem::rename(tmp, cdxPath_, ec);
    if (ec)
        throw XbaseError(ErrorCode::Io,
                         "Cannot write the index file of " + name_ + ": " + ec.message());
    SyncFolder(folder_);
    cdx_.reset();
    tags_ = tags;
    // Attaching replaces the tags just set with tags read back from the new file, backed by its
    // pages.
    attachIndexFile();
    setIndexFlag(true);
    ++version_;
}

// Replaces the index with one built for `defs`. It is refused while changes are uncommitted, since
// the index would then be built from records not yet on file. Every definition is checked and
// compiled first, so a bad one throws before the old index is touched. Empty `defs` drops the
// index.
void Table::reindex(const std::vector<TagDef>& defs) {
    requireOpen();
    if (hasPending())
        throw XbaseError(ErrorCode::InvalidState, "Table " + name_ + " has uncommitted changes");
    CheckTagDefs(defs);
    std::vector<std::shared_ptr<Tag>> fresh;
    for (const auto& d : defs) fresh.push_back(makeTag(d));
    // Dropping the index needs no index lock here, unlike the rewrite below.
    if (defs.empty()) {
        dropIndex();
        return;
    }
    // The index lock is held during the rewrite, so shared users do not change the index
    // meanwhile.
    IndexWriteLock lock(*this);
    writeIndexFile(fresh);
    indexProblem_.clear();
}

// Rebuilds the index file from the current tag definitions, if there are any, and then every live
// temporary tag from the records. Temporary tags are rebuilt even when uncommitted changes exist.
void Table::reindex() {
    requireOpen();
    if (!tags_.empty()) {
        if (hasPending())
            throw XbaseError(ErrorCode::InvalidState,
                             "Table " + name_ + " has uncommitted changes");
        IndexWriteLock lock(*this);
        std::vector<std::shared_ptr<Tag>> fresh;
        for (const auto& t : tags_) fresh.push_back(makeTag(t->def));
        writeIndexFile(fresh);
    }
    std::vector<Tag*> temp;
    for (auto& w : tempTags_)
        if (auto t = w.lock()) temp.push_back(t.get());
    buildTemporary(temp);
    ++version_;
}

// Removes the index file, clears the header flag and forgets all tags. A file still present after
// removal throws Io, with cdx_ already reset.
void Table::dropIndex() {
    requireOpen();
    cdx_.reset();
    std::error_code ec;
    std::filesystem::remove(cdxPath_, ec);
    if (ec || std::filesystem::exists(cdxPath_))
        throw XbaseError(ErrorCode::Io, "Unable to remove the index file " + cdxPath_.string());
    SyncFolder(folder_);
    setIndexFlag(false);
    tags_.clear();
    indexProblem_.clear();
    cdxIno_ = 0;
    ++version_;
}

// ---- index writes -----------------------------------------------------------

CdxBuildTag Table::Tag::buildTag(const std::string* sortedEntries) const {
    // The tag's canonical name goes into the file, so names read back later match findTag
    // directly.
    CdxBuildTag b;
    b.header.name = canonicalName;
    b.header.expression = def.expression;
    b.header.descending = def.descending;
    b.header.keyLength = std::uint16_t(keyLength);
    b.characterKeys = characterKeys();
    b.entries = sortedEntries;
    return b;
}

// Only shared tables lock the index; an exclusive table has the file to itself. The lock is taken
// once and kept until unlockIndexAfterWrite.
void Table::lockIndexForWrite() {
    if (mode_ != OpenMode::Shared || indexLocked_) return;
    if (!LockWithRetry(fd_.get(), kIndexLockByte, 1, true, settings_))
        throw XbaseError(ErrorCode::Locked, std::string(kRecordLockedMessage));
    indexLocked_ = true;
    // After waiting for the lock, the file may hold another process's changes; they are attached
    // before this process changes pages.
    reopenIndexIfChanged();
}

void Table::unlockIndexAfterWrite() {
    // While a transaction holds the index lock, single writes inside it do not release the lock;
    // releaseTransactionLocks does.
    if (!indexLocked_ || txIndexLock_) return;
    if (fd_.get() >= 0) Unlock(fd_.get(), kIndexLockByte, 1);
    indexLocked_ = false;
}

// Before the first unjournaled page change, the file's note is marked interrupted-writes and
// written out. A crash before flush then leaves a mark that indexDoubt finds at the next open.
void Table::beginUnjournaledIndexWrite() {
    lockIndexForWrite();
    if (!cdx_) return;
    // Once marked, later writes need no second note write until flush clears it.
    if (!cdx_->note().unjournaled) {
        cdx_->setNote(true, fileCount_);
        cdx_->writeChanges();
        indexUnsynced_ = true;
    }
}

// Shared tables write changed index pages after every write, so others see them when they take the
// lock. Exclusive tables batch them until 2048 nodes have changed, or until flush.
void Table::endUnjournaledIndexWrite() {
    constexpr std::size_t kBatchNodes = 2048;
    if (cdx_ && (mode_ == OpenMode::Shared || cdx_->changedNodeCount() >= kBatchNodes))
        writeIndexChanges();
    unlockIndexAfterWrite();
}

void Table::writeIndexChanges() {
    if (!cdx_ || !cdx_->hasChanges()) return;
    // The note's record count is kept at count_, while its interrupted-writes mark is kept as it
    // is.
    cdx_->setNote(cdx_->note().unjournaled, count_);
    cdx_->writeChanges();
    indexUnsynced_ = true;
    noteIndexFile();
}

// Builds an unnamed ad-hoc ordering over all records, kept only in memory. The table holds it
// weakly: it follows record changes while the caller keeps the returned pointer and is forgotten
// once the caller drops it.
std::shared_ptr<Table::Tag> Table::addTemporaryTag(const std::string& expression, bool descending) {
    requireOpen();
    TagDef def;
    // An empty name is never checked by CheckTagDefs here, and findTag never finds the tag, since
    // it is not in tags_.
    def.name = "";
    def.expression = expression;
    def.descending = descending;
    auto tag = makeTag(def);
    buildTemporary({tag.get()});
    // Dead weak entries are pruned on each addition, so the list does not grow with dropped
    // orderings.
    tempTags_.erase(
        std::remove_if(tempTags_.begin(), tempTags_.end(), [](auto& w) { return w.expired(); }),
        tempTags_.end());
    tempTags_.push_back(tag);
    return tag;
}

// Moves `recno` from its old key to its new key in every tag whose key changed. `temporaryOnly`
// skips the file's tags, for a rollback whose index pages are discarded anyway.
void Table::indexReplace(std::uint32_t recno, const char* oldRec, const char* newRec,
                         bool temporaryOnly) {
    std::string a, b;
    auto one = [&](Tag& t) {
        makeKey(t, oldRec, a);
        makeKey(t, newRec, b);
        // An unchanged key needs no index work, which is common when a write touches fields no tag
        // uses.
        if (a == b) return;
        t.index->erase(a, recno);
        t.index->insert(b, recno);
    };
    if (!temporaryOnly)
        for (auto& t : tags_) one(*t);
    for (auto& w : tempTags_)
        if (auto t = w.lock()) one(*t);
}

// Inserts the new record under its key in every tag and every live temporary tag.
void Table::indexInsert(std::uint32_t recno, const char* rec) {
    std::string k;
    for (auto& t : tags_) {
        makeKey(*t, rec, k);
        t->index->insert(k, recno);
    }
    for (auto& w : tempTags_)
        if (auto t = w.lock()) {
            makeKey(*t, rec, k);
            t->index->insert(k, recno);
        }
}

// Removes the record's entries; `temporaryOnly` as in indexReplace.
void Table::indexErase(std::uint32_t recno, const char* rec, bool temporaryOnly) {
    std::string k;
    if (!temporaryOnly)
        for (auto& t : tags_) {
            makeKey(*t, rec, k);
            t->index->erase(k, recno);
        }
    for (auto& w : tempTags_)
        if (auto t = w.lock()) {
            makeKey(*t, rec, k);
            t->index->erase(k, recno);
        }
}

// ---- records ---------------------------------------------------------------

void Table::readRecord(std::uint32_t recno, char* dst) {
    // Record numbers run from 1 to count_, which includes records appended in a pending
    // transaction.
    requireOpen();
    if (recno < 1 || recno > count_)
        throw XbaseError(ErrorCode::InvalidState,
                         "Table " + name_ + " has no record " + std::to_string(recno));
    // A transaction's own changes are seen first, before anything on file.
    if (!overlay_.empty()) {
        const auto it = overlay_.find(recno);
        if (it != overlay_.end()) {
            std::memcpy(dst, it->second.data(), recordLength_);
            return;
        }
    }
    // Only an exclusive table caches records; in shared mode another process may change them at
    // any time.
    if (mode_ == OpenMode::Exclusive) {
        if (recno >= cacheFirst_ && recno < cacheFirst_ + cacheCount_) {
            std::memcpy(dst, cache_.data() + std::size_t(recno - cacheFirst_) * recordLength_,
                        recordLength_);
            lastRead_ = recno;
            return;
        }
        // A read of the record right after the last one fills a window of about 256 KiB, or to the
        // last record on file. Example: records of 200 bytes give 1310 per window.
        if (recno == lastRead_ + 1 && recno <= fileCount_) {
            // Reading in record order: fetch a window at once.
            const std::uint32_t n = std::uint32_t(
                std::min<std::size_t>(std::max<std::size_t>(1, kReadWindowBytes / recordLength_),
                                      fileCount_ - recno + 1));
            cache_.resize(std::size_t(n) * recordLength_);
            ReadAt(fd_.get(), recordOffset(recno), cache_.data(), cache_.size(), "table " + name_);
            cacheFirst_ = recno;
            cacheCount_ = n;
            std::memcpy(dst, cache_.data(), recordLength_);
            lastRead_ = recno;
            return;
        }
    }
    // Random reads, and records past the file's count, which in a transaction come from the
    // overlay, are read one at a time.
    ReadAt(fd_.get(), recordOffset(recno), dst, recordLength_, "table " + name_);
    lastRead_ = recno;
}

// Writes the update date in header bytes 1-3 once per table object; later writes skip it.
void Table::stampHeader() {
    if (headerStamped_) return;
    char d[3];
    StampUpdateDate(d);
    WriteAt(fd_.get(), 1, d, 3, "table " + name_);
    headerStamped_ = true;
}

// A transaction is active only when this table has a folder context and that context is active.
bool Table::inTransaction() const {
    return context_ && context_->active;
}

// Adds the table to the active group's list once. The list holds shared pointers, so the table
// stays alive until the group ends.
void Table::joinTransaction() {
    auto& list = context_->tables;
    for (const auto& t : list)
        if (t.get() == this) return;
    // Index changes of earlier writes outside the group go to the file now:
    // a rollback drops the group's changed pages.
    writeIndexChanges();
    list.push_back(shared_from_this());
}

// When writesNeedGroup_ is set, writes outside a transaction are refused with InvalidState.
void Table::requireWriteGroup(const char* what) const {
    if (writesNeedGroup_ && !inTransaction())
        throw XbaseError(ErrorCode::InvalidState,
                         std::string(what) + " table " + name_ +
                             " outside a write group was refused: company tables change only"
                             " inside one action, so that nothing is saved half-way");
}

// Replaces record `recno` and updates every tag. In a transaction, the new bytes go to the overlay
// and the first before-image is kept for undo. Otherwise the record goes to the file at once, with
// the index marked unjournaled around the change. readRecord throws for a record that does not
// exist.
void Table::writeRecord(std::uint32_t recno, const char* bytes) {
    requireOpen();
    requireWriteGroup("Writing to");
    // The old bytes are needed to find and remove the record's old index keys.
    std::string old(recordLength_, ' ');
    readRecord(recno, old.data());
    if (inTransaction()) {
        joinTransaction();
        holdIndexLockForTransaction();
        // Only the first before-image counts, and only for records on file; a record appended in
        // this group has nothing to restore.
        if (recno <= fileCount_ && !before_.count(recno)) before_[recno] = old;
        overlay_[recno].assign(bytes, recordLength_);
        stampPending_ = true;
        indexReplace(recno, old.data(), bytes);
    } else {
        beginUnjournaledIndexWrite();
        stampHeader();
        WriteAt(fd_.get(), recordOffset(recno), bytes, recordLength_, "table " + name_);
        if (recno >= cacheFirst_ && recno < cacheFirst_ + cacheCount_)
            std::memcpy(cache_.data() + std::size_t(recno - cacheFirst_) * recordLength_, bytes,
                        recordLength_);
        // The table's own write updates the stored stat, so that syncShared does not take it for
        // another process's change.
        refreshStat();
        indexReplace(recno, old.data(), bytes);
        endUnjournaledIndexWrite();
    }
    ++version_;
}

// Appends a record and returns its number, count_ + 1. Shared tables hold the append lock
// meanwhile and first take up other processes' appends. In a transaction the record stays in the
// overlay, with count_ raised ahead of fileCount_, until commit.
std::uint32_t Table::appendRecord(const char* bytes) {
    requireOpen();
    requireWriteGroup("Appending to");
    // Inside a group, the append lock is taken once and kept until the group ends, so no other
    // process can take the same record numbers before the commit.
    if (mode_ == OpenMode::Shared && inTransaction()) holdAppendLockForTransaction();
    const bool shared = mode_ == OpenMode::Shared && !inTransaction();
    if (shared) {
        if (!LockWithRetry(fd_.get(), kAppendLockByte, 1, true, settings_))
            throw XbaseError(ErrorCode::Locked, std::string(kRecordLockedMessage));
        // Under the append lock, the count is re-read so that the new record number follows other
        // processes' appends.
        syncShared();
    }
    struct Release {
        const Table* t;
        bool on;
        ~Release() {
            if (on) Unlock(t->fd_.get(), kAppendLockByte, 1);
        }
    } release{this, shared};

    // Example: 10 records, 2 of them appended earlier in this group, make count_ 12; this record
    // is 13.
    const std::uint32_t recno = count_ + 1;
    if (inTransaction()) {
        joinTransaction();
        holdIndexLockForTransaction();
        overlay_[recno].assign(bytes, recordLength_);
        stampPending_ = true;
        count_ = recno;
        indexInsert(recno, bytes);
    } else {
        beginUnjournaledIndexWrite();
        // The record (with the end marker) first, the count after it: a
        // crash in between leaves the old count and an ignored tail.
        std::string buf(bytes, recordLength_);
        buf.push_back(kEofMarker);
        WriteAt(fd_.get(), recordOffset(recno), buf.data(), buf.size(), "table " + name_);
        char h[7];
        StampUpdateDate(h);
        // Seven header bytes from offset 1: three date bytes, then the little-endian record count
        // at offset 4.
        PutLe32(h + 3, recno);
        WriteAt(fd_.get(), 1, h, 7, "table " + name_);
        headerStamped_ = true;
        count_ = fileCount_ = recno;
        refreshStat();
        indexInsert(recno, bytes);
        endUnjournaledIndexWrite();
    }
    ++version_;
    return recno;
}

// Reads the memo a 10-character memo field points at. The field is a block number in digits,
// blanks or NULs allowed around it; any other character, a zero block or a table without memo file
// gives an empty text. Example: "        12" points at block 12, at byte 12 * block size.
std::string Table::readMemo(const char* field) const {
    std::uint64_t block = 0;
    bool any = false;
    // Every blank or NUL is skipped, wherever it stands, so digits split by blanks still read as
    // one number.
    for (int i = 0; i < 10; ++i) {
        const char c = field[i];
        if (c >= '0' && c <= '9') {
            block = block * 10 + std::uint64_t(c - '0');
            any = true;
        } else if (c != ' ' && c != '\0') {
            return std::string();
        }
    }
    if (!any || block == 0 || !memoFd_) return std::string();
    // Memos written in the pending transaction are read from memory, where the block is held in
    // its file form.
    if (!memoOverlay_.empty() && block <= UINT32_MAX) {
        const auto it = memoOverlay_.find(std::uint32_t(block));
        if (it != memoOverlay_.end()) {
            // A block starts with a 4-byte type and a 4-byte big-endian length; the text follows
            // at byte 8.
            const std::uint32_t len = GetBe32(it->second.data() + 4);
            return it->second.substr(8, len);
        }
    }
    // A reference that points into the memo file's header or past its
    // end, or a block whose length runs past the end, holds no text this
    // table can show: the memo reads as blank, and its field keeps the
    // reference until a new text is written (the opening of a company
    // names such records).
    const std::string what = "memo file of " + name_;
    // The block number times the block size gives the byte offset of the memo's block.
    const std::uint64_t offset = block * memoBlockSize_;
    char h[8];
    if (offset < std::uint64_t(kMemoHeaderSize) ||
        ReadSomeAt(memoFd_.get(), offset, h, 8, what) != 8)
        return std::string();
    const std::uint32_t len = GetBe32(h + 4);
    if (offset + 8 + len > FileSize(memoFd_.get(), what)) return std::string();
    std::string text(len, '\0');
    ReadAt(memoFd_.get(), offset + 8, text.data(), len, what);
    return text;
}

// Stores `text` in fresh blocks at the memo file's end and returns the 10-character field value
// pointing at them, or 10 blanks for an empty text. Old blocks are never reused. In a transaction
// the blocks and the new free pointer wait until commit. Otherwise the text and then the free
// pointer are written at once.
std::string Table::writeMemo(std::string_view text) {
    requireOpen();
    // An empty memo takes no block; the blank field reads back as an empty text.
    if (text.empty()) return std::string(10, ' ');
    if (!memoFd_) throw XbaseError(ErrorCode::InvalidState, "Table " + name_ + " has no memo file");
    if (text.size() > UINT32_MAX - 8)
        throw XbaseError(ErrorCode::ValueDoesNotFit, "A memo of table " + name_ + " is too long");
    if (mode_ == OpenMode::Shared && inTransaction()) holdAppendLockForTransaction();
    const bool shared = mode_ == OpenMode::Shared && !inTransaction();
    if (shared && !LockWithRetry(fd_.get(), kAppendLockByte, 1, true, settings_))
        throw XbaseError(ErrorCode::Locked, std::string(kRecordLockedMessage));
    struct Release {
        const Table* t;
        bool on;
        ~Release() {
            if (on) Unlock(t->fd_.get(), kAppendLockByte, 1);
        }
    } release{this, shared};
    const std::string what = "memo file of " + name_;
    // In shared mode other processes may have added memos, so new blocks start after the file's
    // current end.
    if (shared)
        memoNextFree_ = memoNextFreeFile_ =
            std::max(memoNextFree_, memoEndBlock());  // others' memos
    const std::size_t total = 8 + text.size();
    // Rounds up to whole blocks: with blocks of 64 bytes, a 100-byte text needs 108 bytes, so 2
    // blocks.
    const std::uint64_t blocks64 = (total + memoBlockSize_ - 1) / memoBlockSize_;
    if (memoNextFree_ + blocks64 > UINT32_MAX)
        throw XbaseError(ErrorCode::Io, "The memo file of table " + name_ + " is full");
    const std::uint32_t blocks = std::uint32_t(blocks64);
    std::string bytes(std::size_t(blocks) * memoBlockSize_, '\0');
    PutBe32(bytes.data(), 1);  // text memo
    PutBe32(bytes.data() + 4, std::uint32_t(text.size()));
    std::memcpy(bytes.data() + 8, text.data(), text.size());
    const std::uint32_t block = memoNextFree_;
    memoNextFree_ += blocks;
    if (inTransaction()) {
        joinTransaction();
        memoOverlay_[block] = std::move(bytes);
    } else {
        // Memo text first, then the free pointer; the record that points
        // at it is written after both.
        WriteAt(memoFd_.get(), std::uint64_t(block) * memoBlockSize_, bytes.data(), bytes.size(),
                what);
        char h[4];
        PutBe32(h, memoNextFree_);
        WriteAt(memoFd_.get(), 0, h, 4, what);
        memoNextFreeFile_ = memoNextFree_;
    }
    // Right-aligned in 10 characters, as readMemo expects: block 12 gives eight blanks and "12".
    std::string field = std::to_string(block);
    return std::string(10 - field.size(), ' ') + field;
}

// ---- shared use and locks ------------------------------------------------------

void Table::refreshStat() {
    // Exclusive tables never compare stats, since no other process writes them.
    if (mode_ != OpenMode::Shared || fd_.get() < 0) return;
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0) return;
    statMtime_ = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    statCtime_ = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    statSize_ = std::uint64_t(st.st_size);
}

// Takes up other processes' changes to a shared table: the record count, the memo end, a changed
// index file and temporary tags rebuilt from the records. It does nothing while this table holds
// pending changes, since those would no longer match the new state.
void Table::syncShared() {
    // No change is taken up while this table has pending changes; holdAppendLockForTransaction
    // covers that case itself.
    if (mode_ != OpenMode::Shared || fd_.get() < 0 || hasPending()) return;
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0) return;
    const std::int64_t m = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    const std::int64_t c = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    if (m == statMtime_ && c == statCtime_ && std::uint64_t(st.st_size) == statSize_) return;
    // Another process wrote: take its record count and rebuild the tags.
    char h[8];
    ReadAt(fd_.get(), 0, h, 8, "table " + name_);
    const std::uint32_t headerCount = std::uint32_t(static_cast<unsigned char>(h[4])) |
                                      std::uint32_t(static_cast<unsigned char>(h[5])) << 8 |
                                      std::uint32_t(static_cast<unsigned char>(h[6])) << 16 |
                                      std::uint32_t(static_cast<unsigned char>(h[7])) << 24;
    const std::uint64_t size = std::uint64_t(st.st_size);
    // Clamped to complete records, as at open, in case another writer is between writing a record
    // and its count.
    const std::uint64_t fit = size > headerLength_ ? (size - headerLength_) / recordLength_ : 0;
    count_ = fileCount_ = std::uint32_t(std::min<std::uint64_t>(headerCount, fit));
    // Dropping the window makes the next readRecord fetch fresh bytes.
    cacheCount_ = 0;
    if (memoFd_) memoNextFree_ = memoNextFreeFile_ = std::max(memoNextFree_, memoEndBlock());
    followOtherWriters();
    refreshStat();
}

// Called when another process changed the table.
void Table::followOtherWriters() {
    // The other user kept the index file current: its pages are read
    // again; ad-hoc orders are built again from the records.
    reopenIndexIfChanged();
    std::vector<Tag*> temp;
    for (auto& w : tempTags_)
        if (auto t = w.lock()) temp.push_back(t.get());
    buildTemporary(temp);
    ++version_;
}

// The first block past the memo file's end, rounded up, and never before the first block after the
// header. Example: blocks of 64 bytes and a 1000-byte file give block 16, unless the header
// reaches further.
std::uint32_t Table::memoEndBlock() const {
    const std::uint64_t size = FileSize(memoFd_.get(), "memo file of " + name_);
    // The header's length rounded up to whole blocks: the first block a memo may use.
    const std::uint64_t firstFree = (kMemoHeaderSize + memoBlockSize_ - 1) / memoBlockSize_;
    const std::uint64_t end = std::max(firstFree, (size + memoBlockSize_ - 1) / memoBlockSize_);
    if (end > UINT32_MAX)
        throw XbaseError(ErrorCode::BadFormat, "The memo file of table " + name_ + " is too large");
    return std::uint32_t(end);
}

// Takes the append lock for the rest of the group and joins the group, whose end releases it. It
// then takes up appends by other processes since the last read. With pending changes, syncShared
// would do nothing, so the count is re-read directly and tags are rebuilt only when it moved.
void Table::holdAppendLockForTransaction() {
    if (txAppendLock_) return;
    if (!LockWithRetry(fd_.get(), kAppendLockByte, 1, true, settings_))
        throw XbaseError(ErrorCode::Locked, std::string(kRecordLockedMessage));
    txAppendLock_ = true;
    joinTransaction();  // the group's end releases the lock
    // Nothing of this group was appended yet (that needs this lock), but
    // other users may have appended since the table was last read.
    if (!hasPending()) {
        syncShared();
    } else {
        // Header bytes 4-7 hold the record count, little-endian.
        char h[8];
        ReadAt(fd_.get(), 0, h, 8, "table " + name_);
        const std::uint32_t headerCount = std::uint32_t(static_cast<unsigned char>(h[4])) |
                                          std::uint32_t(static_cast<unsigned char>(h[5])) << 8 |
                                          std::uint32_t(static_cast<unsigned char>(h[6])) << 16 |
                                          std::uint32_t(static_cast<unsigned char>(h[7])) << 24;
        const std::uint64_t size = FileSize(fd_.get(), "table " + name_);
        const std::uint64_t fit = size > headerLength_ ? (size - headerLength_) / recordLength_ : 0;
        const auto now = std::uint32_t(std::min<std::uint64_t>(headerCount, fit));
        if (now != fileCount_) {
            count_ = fileCount_ = now;
            cacheCount_ = 0;
            followOtherWriters();
        }
    }
    // Memos written in the group are only in memory, so new blocks start after whichever is later:
    // the file's end or the last file state.
    if (memoFd_) memoNextFree_ = memoNextFreeFile_ = std::max(memoNextFreeFile_, memoEndBlock());
}

// Releases every record lock held for the group, the group's append lock and the group's index
// lock. Called at commit and at rollback.
void Table::releaseTransactionLocks() {
    for (auto it = recordLocks_.begin(); it != recordLocks_.end();) {
        if (it->second == kTransactionOwner) {
            if (fd_.get() >= 0) Unlock(fd_.get(), kRecordLockBase + it->first, 1);
            it = recordLocks_.erase(it);
        } else {
            ++it;
        }
    }
    if (txAppendLock_ && fd_.get() >= 0) Unlock(fd_.get(), kAppendLockByte, 1);
    txAppendLock_ = false;
    if (txIndexLock_) {
        txIndexLock_ = false;
        unlockIndexAfterWrite();
    }
}

// Exclusive tables need no index lock. A shared table takes it once per group and keeps it until
// releaseTransactionLocks, so that the group's page changes are written while no other process
// changes the file.
void Table::holdIndexLockForTransaction() {
    if (mode_ != OpenMode::Shared || txIndexLock_) return;
    lockIndexForWrite();
    txIndexLock_ = true;
}

// Locks record `recno` for `owner`, true on success. Exclusive tables always succeed without a
// byte lock. A record locked already succeeds for the same owner, or when the group holds it, and
// fails for another owner. Each record's lock is the byte at kRecordLockBase + recno.
bool Table::lockRecord(std::uint32_t recno, std::uint64_t owner) {
    requireOpen();
    if (mode_ != OpenMode::Shared) return true;
    const auto it = recordLocks_.find(recno);
    // Only one owner within the process holds each record; the byte lock cannot tell owners apart,
    // so the map does.
    if (it != recordLocks_.end()) return it->second == owner || it->second == kTransactionOwner;
    // False after the retries run out while another process holds the byte.
    if (!LockWithRetry(fd_.get(), kRecordLockBase + recno, 1, true, settings_)) return false;
    recordLocks_[recno] = owner;
    return true;
}

// Releases an owner's lock on `recno`. The group's own locks, and a mismatched owner, leave it
// untouched.
void Table::unlockRecord(std::uint32_t recno, std::uint64_t owner) {
    const auto it = recordLocks_.find(recno);
    // The group's owner cannot unlock records one by one; only releaseTransactionLocks frees them.
    if (it == recordLocks_.end() || it->second != owner || owner == kTransactionOwner) return;
    if (inTransaction() && overlay_.count(recno)) {
        it->second = kTransactionOwner;  // held until the group ends
        return;
    }
    if (fd_.get() >= 0) Unlock(fd_.get(), kRecordLockBase + recno, 1);
    recordLocks_.erase(it);
}

// Releases every lock of `owner`, except records the active group has changed: those pass to the
// group and stay held until it ends.
void Table::unlockAll(std::uint64_t owner) {
    if (owner == kTransactionOwner) return;
    for (auto it = recordLocks_.begin(); it != recordLocks_.end();) {
        if (it->second != owner) {
            ++it;
        } else if (inTransaction() && overlay_.count(it->first)) {
            it->second = kTransactionOwner;
            ++it;
        } else {
            if (fd_.get() >= 0) Unlock(fd_.get(), kRecordLockBase + it->first, 1);
            it = recordLocks_.erase(it);
        }
    }
}

// ---- renumbering ------------------------------------------------------------------

void Table::noteRenumbering(std::uint32_t limit, std::vector<std::uint32_t> removed) {
    // The history of kept renumberings is bounded; followRecord returns 0 for numbers older than
    // the oldest kept renumbering.
    constexpr std::size_t kKept = 16;
    Renumbering r;
    // Generations count up from the first renumbering; a generation a caller saw earlier tells
    // followRecord which renumberings came after it.
    r.generation = ++renumberGeneration_;
    r.limit = limit;
    r.removed = std::move(removed);
    renumberings_.push_back(std::move(r));
    while (renumberings_.size() > kKept) renumberings_.pop_front();
}

// Maps a record number seen at generation `since` to its number now, or 0 when the record is gone
// or the history is too short. Each later renumbering drops numbers above its limit and those it
// removed, and moves the rest down by the count removed before them. Example: removed {3, 7} with
// limit 10: 9 becomes 7, 5 becomes 4, 7 and 11 give 0.
std::uint32_t Table::followRecord(std::uint32_t recno, std::uint64_t since) const {
    if (since == renumberGeneration_ || recno == 0) return recno;
    // The renumbering right after `since` must still be kept, or the steps in between are unknown.
    if (renumberings_.empty() || renumberings_.front().generation > since + 1) return 0;
    for (const auto& r : renumberings_) {
        if (r.generation <= since) continue;
        if (recno > r.limit) return 0;
        const auto it = std::lower_bound(r.removed.begin(), r.removed.end(), recno);
        if (it != r.removed.end() && *it == recno) return 0;
        // The position of the lower bound is the number of removed records below recno.
        recno -= std::uint32_t(it - r.removed.begin());
    }
    return recno;
}

// ---- transactions ----------------------------------------------------------------

std::vector<WriteOp> Table::pendingOps() {
    // Turns the pending group into file writes in order. Changed records go by record number, then
    // the end marker after the new last record, then the header's date and count. Memo blocks and
    // the memo free pointer follow, then the changed index pages. Before the index pages are
    // taken, their current contents are kept for undoOps.
    std::vector<WriteOp> ops;
    std::vector<std::uint32_t> recnos;
    for (const auto& [r, bytes] : overlay_) recnos.push_back(r);
    std::sort(recnos.begin(), recnos.end());
    for (const auto r : recnos) ops.push_back({false, recordOffset(r), overlay_.at(r)});
    // Appends in the group move the end marker to just past the new last record.
    if (count_ != fileCount_)
        ops.push_back({false, recordOffset(count_ + 1), std::string(1, kEofMarker)});
    if (!overlay_.empty() || count_ != fileCount_) {
        // Seven bytes from offset 1: the update date, then the new record count.
        std::string h(7, '\0');
        StampUpdateDate(h.data());
        PutLe32(h.data() + 3, count_);
        ops.push_back({false, 1, h});
    }
    for (const auto& [block, bytes] : memoOverlay_)
        ops.push_back({true, std::uint64_t(block) * memoBlockSize_, bytes});
    if (memoNextFree_ != memoNextFreeFile_) {
        std::string h(4, '\0');
        PutBe32(h.data(), memoNextFree_);
        ops.push_back({true, 0, h});
    }
    cdxUndo_.clear();
    if (cdx_) {
        cdx_->setNote(cdx_->note().unjournaled, count_);
        // Taken before the group's pages are written; undoOps writes these old pages back.
        cdxUndo_ = cdx_->pagesBefore();  // the file is still as it was
        for (auto& [offset, bytes] : cdx_->changedPages())
            ops.push_back({kIndexFile, offset, std::move(bytes)});
    }
    return ops;
}

// The writes that restore the files to their state before pendingOps' writes: before-images of
// changed records, the end marker at the old end, the old record count and memo free pointer, and
// the saved index pages. The update date is not restored, and appended memo blocks stay in the
// file, past the restored free pointer.
std::vector<WriteOp> Table::undoOps() const {
    std::vector<WriteOp> ops;
    for (const auto& [r, bytes] : before_) ops.push_back({false, recordOffset(r), bytes});
    if (count_ != fileCount_)
        ops.push_back({false, recordOffset(fileCount_ + 1), std::string(1, kEofMarker)});
    // Only the count at offset 4 is written back; the date bytes at 1-3 stay as the commit left
    // them.
    std::string count(4, '\0');
    PutLe32(count.data(), fileCount_);
    ops.push_back({false, 4, count});
    if (memoNextFree_ != memoNextFreeFile_) {
        std::string h(4, '\0');
        PutBe32(h.data(), memoNextFreeFile_);
        ops.push_back({true, 0, h});
    }
    for (const auto& [offset, bytes] : cdxUndo_) ops.push_back({kIndexFile, offset, bytes});
    return ops;
}

// Writes `ops` in order through one RunWriter, then flushes the record file, plus the memo and
// index files when any op touched them. Index ops with no index attached are refused before
// anything is written.
void Table::applyOps(const std::vector<WriteOp>& ops) {
    requireOpen();
    bool memo = false, index = false;
    for (const auto& op : ops) {
        memo = memo || op.file == kMemoFile;
        index = index || op.file == kIndexFile;
    }
    // Checked before any write, so the ops either all apply or the call throws before the first.
    if (index && !cdx_)
        throw XbaseError(ErrorCode::InvalidState,
                         "The index file of table " + name_ + " is closed");
    const std::string records = "table " + name_;
    const std::string memoWhat = "memo file of " + name_;
    const std::string indexWhat = "index file of " + name_;
    // Adjacent ops on the same file are merged into fewer writes; the bytes reach each file in the
    // given order.
    RunWriter out;
    for (const auto& op : ops) {
        if (op.file == kMemoFile)
            out.write(memoFd_.get(), op.offset, op.bytes, memoWhat);
        else if (op.file == kIndexFile)
            out.write(cdx_->fd(), op.offset, op.bytes, indexWhat);
        else
            out.write(fd_.get(), op.offset, op.bytes, records);
    }
    out.flush();
    // The record file is flushed even when no op touched it.
    SyncFile(fd_.get(), records);
    if (memo) SyncFile(memoFd_.get(), memoWhat);
    if (index) SyncFile(cdx_->fd(), indexWhat);
}

// After the group's writes are on disk, the file state becomes the pending state: counts and memo
// pointer are taken over, the held changes and undo pages dropped, the index told its pages are
// written, and the group's locks released.
void Table::finishCommit() {
    fileCount_ = count_;
    memoNextFreeFile_ = memoNextFree_;
    overlay_.clear();
    before_.clear();
    memoOverlay_.clear();
    cacheCount_ = 0;
    // A stamp made in the group counts as the header stamp, so later writes outside a group do not
    // stamp again.
    if (stampPending_) headerStamped_ = true;
    stampPending_ = false;
    if (cdx_) {
        cdx_->changesWritten();
        noteIndexFile();
    }
    cdxUndo_.clear();
    refreshStat();
    releaseTransactionLocks();
}

// Drops the pending group without touching the files. Temporary tags are moved back from the
// overlay's bytes to the before-images, and appended records are erased from them. Appended record
// numbers are noted as gone, and count_ and the memo pointer return to their file values.
void Table::rollbackPending() {
    // The tags' changes are dropped with the index pages they touched;
    // the ad-hoc orders in memory are put back entry by entry.
    for (const auto& [recno, bytes] : overlay_) {
        // Records on file are moved back to their before-image keys; appended ones, past
        // fileCount_, are removed outright.
        if (recno <= fileCount_) {
            const auto b = before_.find(recno);
            if (b != before_.end()) indexReplace(recno, bytes.data(), b->second.data(), true);
        } else {
            indexErase(recno, bytes.data(), true);
        }
    }
    if (cdx_) cdx_->discardChanges();
    cdxUndo_.clear();
    overlay_.clear();
    before_.clear();
    memoOverlay_.clear();
    // A renumbering whose limit is the old count makes followRecord give 0 for the discarded
    // appended records.
    if (count_ != fileCount_) noteRenumbering(fileCount_, {});  // the appended records are gone
    count_ = fileCount_;
    memoNextFree_ = memoNextFreeFile_;
    stampPending_ = false;
    releaseTransactionLocks();
    ++version_;
}

// ---- whole-table work ------------------------------------------------------------

void Table::requireExclusiveNoTransaction(const char* what) const {
    // Whole-table work needs an open, exclusively opened table with no transaction and no pending
    // changes; otherwise it throws Locked or InvalidState.
    requireOpen();
    if (mode_ != OpenMode::Exclusive)
        throw XbaseError(ErrorCode::Locked,
                         std::string(what) + " of table " + name_ + " needs exclusive use");
    if (inTransaction() || hasPending())
        throw XbaseError(ErrorCode::InvalidState, std::string(what) + " of table " + name_ +
                                                      " cannot run inside a transaction");
}

// Removes records marked deleted ('*' in the flag byte) by writing the kept records to a side file
// and renaming it over the table. The file descriptor then moves to the new file, the renumbering
// is noted, the registry follows the new inode, and all indexes are rebuilt.
void Table::pack() {
    requireExclusiveNoTransaction("Packing");
    const std::string what = "table " + name_;
    // The packed copy is written beside the table and renamed over it, so
    // a crash leaves either the old or the new file, never a mixture.
    const auto tmp = std::filesystem::path(dbfPath_.string() + ".pack");
    Fd nfd = OpenFile(tmp, O_RDWR | O_CREAT | O_TRUNC, "packed copy of " + name_);
    // The side file is locked exclusively before the rename, so the table still holds its
    // exclusive open lock once the new file is in place.
    if (!TryLock(nfd.get(), kOpenLockByte, 1, true))
        throw XbaseError(ErrorCode::Locked, "Cannot lock the packed copy of " + name_);
    std::string header(headerLength_, '\0');
    ReadAt(fd_.get(), 0, header.data(), header.size(), what);
    std::string out;
    std::uint32_t kept = 0;
    std::vector<std::uint32_t> removed;
    std::string rec(recordLength_, ' ');
    std::uint64_t pos = headerLength_;
    for (std::uint32_t r = 1; r <= count_; ++r) {
        readRecord(r, rec.data());
        // The first byte of a record is its deletion flag; '*' marks a deleted record.
        if (rec[0] == '*') {
            removed.push_back(r);
            continue;
        }
        out += rec;
        ++kept;
        // Kept records are written in batches of about 1 MiB, after the old header's space.
        if (out.size() >= (1u << 20)) {
            WriteAt(nfd.get(), pos, out.data(), out.size(), "packed copy of " + name_);
            pos += out.size();
            out.clear();
        }
    }
    out.push_back(kEofMarker);
    WriteAt(nfd.get(), pos, out.data(), out.size(), "packed copy of " + name_);
    StampUpdateDate(header.data() + 1);
    PutLe32(header.data() + 4, kept);
    WriteAt(nfd.get(), 0, header.data(), header.size(), "packed copy of " + name_);
    SyncFile(nfd.get(), "packed copy of " + name_);
    // Noted before the rename, since the registry entry under the old inode must go.
    const auto oldId = FileId(dbfPath_);
    std::error_code ec;
    std::filesystem::rename(tmp, dbfPath_, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        throw XbaseError(ErrorCode::Io, "Cannot replace table " + name_ + " by its packed copy");
    }
    SyncFolder(folder_);
    // Moving the new descriptor in closes the old file and with it the old open lock.
    fd_ = std::move(nfd);
    // Record numbers above the old count are gone, and those past removed records move down by the
    // number removed.
    noteRenumbering(count_, std::move(removed));
    count_ = fileCount_ = kept;
    cacheCount_ = 0;
    lastRead_ = 0;
    recordLocks_.clear();
    {
        std::lock_guard<std::mutex> g(TheRegistry().mutex);
        if (oldId) TheRegistry().tables.erase(*oldId);
        // weak_from_this refers to this table's own shared ownership, so no extra strong reference
        // is made.
        if (auto id = FileId(dbfPath_)) TheRegistry().tables[*id] = weak_from_this();
    }
    // Old index entries point at old record numbers; the indexes are rebuilt from the packed
    // records.
    reindex();
}

// Empties the table: the header count is set to 0 and flushed before the file is cut to its
// header, so a crash between the two never shows a count beyond the records. Any memo file is
// reset to just its header, every record number is noted as gone, and the indexes are rebuilt
// empty.
void Table::zap() {
    requireExclusiveNoTransaction("Zapping");
    const std::string what = "table " + name_;
    // Date bytes and a zero count, written at header offsets 1 and 4.
    char h[7];
    StampUpdateDate(h);
    PutLe32(h + 3, 0);
    WriteAt(fd_.get(), 1, h, 7, what);
    SyncFile(fd_.get(), what);
    // The file is cut back to the header alone, and then a single end marker follows.
    if (::ftruncate(fd_.get(), off_t(headerLength_)) != 0)
        throw XbaseError(ErrorCode::Io, "Cannot empty table " + name_ + ": " + ErrnoText(errno));
    const char eof = kEofMarker;
    WriteAt(fd_.get(), headerLength_, &eof, 1, what);
    SyncFile(fd_.get(), what);
    if (memoFd_) {
        // The next free memo block is set back to the first one after the header.
        const std::uint32_t first = (kMemoHeaderSize + memoBlockSize_ - 1) / memoBlockSize_;
        char mh[4];
        PutBe32(mh, first);
        WriteAt(memoFd_.get(), 0, mh, 4, "memo file of " + name_);
        if (::ftruncate(memoFd_.get(), off_t(kMemoHeaderSize)) != 0)
            throw XbaseError(ErrorCode::Io, "Cannot empty the memo file of " + name_);
        SyncFile(memoFd_.get(), "memo file of " + name_);
        memoNextFree_ = memoNextFreeFile_ = first;
    }
    noteRenumbering(0, {});
    count_ = fileCount_ = 0;
    cacheCount_ = 0;
    lastRead_ = 0;
    reindex();
}

// Flushes the record and memo files, then, outside any group, writes and flushes pending index
// pages. The interrupted-writes mark in the index note is cleared last. The order keeps the mark
// set until records and index both reach the disk.
void Table::flush() {
    requireOpen();
    SyncFile(fd_.get(), "table " + name_);
    if (memoFd_) SyncFile(memoFd_.get(), "memo file of " + name_);
    // During a group, or with pending changes, the index pages belong to the commit and are not
    // written here.
    if (!cdx_ || hasPending() || inTransaction()) return;
    // The records are on the disk; the index pages follow, and once they
    // are on the disk too the mark of unjournaled writes goes.
    IndexWriteLock lock(*this);
    // Taking the lock may re-read the index (reopenIndexIfChanged), and that can find no file.
    if (!cdx_) return;
    writeIndexChanges();
    if (indexUnsynced_) SyncFile(cdx_->fd(), "index file of " + name_);
    indexUnsynced_ = false;
    // Clearing the mark is its own write and flush, made only after the pages it covers are on
    // disk.
    if (cdx_->note().unjournaled) {
        cdx_->setNote(false, count_);
        cdx_->writeChanges();
        noteIndexFile();
        SyncFile(cdx_->fd(), "index file of " + name_);
    }
}

// Closes a table with no pending changes after a flush. Closing the descriptors releases every
// byte lock the table held, so the lock maps are only cleared. A table with pending changes throws
// InvalidState and stays open.
void Table::close() {
    if (!isOpen()) return;
    if (hasPending())
        throw XbaseError(ErrorCode::InvalidState,
                         "Table " + name_ + " has uncommitted changes and cannot be closed");
    flush();
    // No Unlock calls are needed: the locks belong to the descriptor, and resetting it below
    // releases them all.
    recordLocks_.clear();
    txAppendLock_ = false;
    indexLocked_ = txIndexLock_ = false;
    fd_.reset();
    memoFd_.reset();
    cdx_.reset();
    tags_.clear();
    tempTags_.clear();
    ++version_;
}

}  // namespace tv::xbase
