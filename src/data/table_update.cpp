#include "data/table_update.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "data/catalogue_tables.h"
#include "data/company_action.h"
#include "data/data_module.h"
#include "data/table_files.h"
#include "data/table_names.h"
#include "platform/file_names.h"
#include "platform/prompts.h"
#include "platform/status_display.h"
#include "platform/values/codepage.h"
#include "platform/values/date.h"
#include "platform/values/text.h"
#include "rules/edition.h"

namespace tv {

namespace detail {
void (*g_tableUpdateStepHook)() = nullptr;
}  // namespace detail

namespace {

namespace fs = std::filesystem;

void Step() {
    if (detail::g_tableUpdateStepHook) detail::g_tableUpdateStepHook();
}

std::string RightTrimmed(std::string_view s) {
    const auto e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

std::string_view ErrorCodeName(xbase::ErrorCode code) {
    switch (code) {
        case xbase::ErrorCode::NotFound:
            return "file not found";
        case xbase::ErrorCode::AlreadyExists:
            return "file already exists";
        case xbase::ErrorCode::Locked:
            return "file in use";
        case xbase::ErrorCode::BadFormat:
            return "not a valid table";
        case xbase::ErrorCode::BadExpression:
            return "bad index expression";
        case xbase::ErrorCode::ValueDoesNotFit:
            return "value does not fit";
        case xbase::ErrorCode::InvalidState:
            return "invalid state";
        case xbase::ErrorCode::Io:
            return "input/output error";
    }
    return "unknown error";
}

// The entry of `folder` named `name` without regard to case.
std::optional<fs::path> FindFile(const fs::path& folder, std::string_view name) {
    std::error_code ec;
    const fs::path exact = folder / std::string(name);
    if (fs::exists(exact, ec)) return exact;
    const std::string want = UpperAscii(name);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (UpperAscii(it->path().filename().string()) == want) return it->path();
    }
    return std::nullopt;
}

void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool SyncFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

fs::path BackupPath(const fs::path& file) {
    return fs::path(file.string() + std::string(kSwapBackupSuffix));
}

void CloseQuietly(xbase::Database& db, std::string_view name) {
    try {
        db.closeTable(name);
    } catch (...) {
    }
}

// Removes a table's index file; false when it is still there.
bool RemoveIndexFile(xbase::Database& db, std::string_view name) {
    const fs::path dbf = db.tablePath(name);
    const auto cdx = FindFile(db.folder(), dbf.stem().string() + ".CDX");
    if (!cdx) return true;
    std::error_code ec;
    fs::remove(*cdx, ec);
    return !fs::exists(*cdx, ec);
}

// Opens a table for exclusive maintenance.  An index file whose tags no
// longer fit the table (keys on fields it lacks) is removed so that the
// table opens; every caller rebuilds the index afterwards.
std::shared_ptr<xbase::Table> OpenExclusive(xbase::Database& db, std::string_view name) {
    try {
        return db.openTable(name, xbase::OpenMode::Exclusive);
    } catch (const xbase::XbaseError& e) {
        if (e.code() != xbase::ErrorCode::BadExpression) throw;
    }
    if (!RemoveIndexFile(db, name))
        throw xbase::XbaseError(xbase::ErrorCode::Io,
                                "The index file of " + std::string(name) + " cannot be removed");
    return db.openTable(name, xbase::OpenMode::Exclusive);
}

// Exclusive use of the company's tables for the duration of a pass; the
// previous setting comes back however the pass ends.
class ExclusiveUse {
public:
    explicit ExclusiveUse(xbase::Database& db) : db_(db), saved_(db.settings()) {
        xbase::EngineSettings s = saved_;
        s.exclusiveByDefault = true;
        db_.setSettings(s);
    }
    ~ExclusiveUse() { db_.setSettings(saved_); }
    ExclusiveUse(const ExclusiveUse&) = delete;
    ExclusiveUse& operator=(const ExclusiveUse&) = delete;

private:
    xbase::Database& db_;
    xbase::EngineSettings saved_;
};

// ---- value checks of a restructure -------------------------------------------

// Decimals of a number text that carry a value (trailing zeros do not);
// -1 when the text is not a number.
int SignificantDecimals(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    bool digits = false;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
        ++i;
        digits = true;
    }
    int decimals = 0;
    if (i < t.size() && t[i] == '.') {
        ++i;
        int pos = 0;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
            ++pos;
            if (t[i] != '0') decimals = pos;
            ++i;
            digits = true;
        }
    }
    return (digits && i == t.size()) ? decimals : -1;
}

// What copying field `s` of the current record into a field of type `to`
// would do to its value.  A value that does not read as its type, or does
// not convert to the new one (FoxPro's overflow mark "***", garbage
// bytes, a text that is no date), becomes what the type conversion gives;
// a valid value the new structure would cut is cut by the copy.  A number
// too wide for its new field is refused by the copy itself and becomes 0.
struct CopyCheck {
    enum Kind { Keeps, Unreadable, Cut } kind = Keeps;
    std::string why;
};

bool LogicalText(std::string_view t) {
    return t.size() == 1 && std::string_view("TtFfYyNn?").find(t[0]) != std::string_view::npos;
}

CopyCheck CheckCopy(const xbase::Cursor& src, int s, const xbase::FieldInfo& from,
                    const xbase::FieldInfo& to) {
    const std::string text = Utf8ToCp1252(from.type == 'M' ? src.getMemo(s) : src.getRaw(s));
    const std::string t = TrimBlanksA(text);
    if (t.empty() || (from.type == 'L' && t == "?")) return {};
    auto unreadable = [&](const std::string& why) { return CopyCheck{CopyCheck::Unreadable, why}; };
    // The old value in its own type first.
    if (from.type == 'N' && SignificantDecimals(t) < 0)
        return unreadable("\"" + Cp1252ToUtf8(t) + "\" is not a number");
    if (from.type == 'D' && !(t.size() == 8 && Date::fromDtos(t) && !Date::fromDtos(t)->isBlank()))
        return unreadable("\"" + Cp1252ToUtf8(t) + "\" is not a date");
    if (from.type == 'L' && !LogicalText(t))
        return unreadable("\"" + Cp1252ToUtf8(t) + "\" is not a logical value");
    switch (to.type) {
        case 'M':
            return {};
        case 'C': {
            const std::string v = (from.type == 'C' || from.type == 'M') ? RightTrimmed(text) : t;
            if (v.size() > std::size_t(to.length))
                return {CopyCheck::Cut, "the text \"" + Cp1252ToUtf8(v) + "\" is longer than " +
                                            std::to_string(to.length) + " characters"};
            return {};
        }
        case 'N': {
            const int decimals = SignificantDecimals(t);
            if (decimals < 0) return unreadable("\"" + Cp1252ToUtf8(t) + "\" is not a number");
            if (decimals > to.decimals)
                return {CopyCheck::Cut, "the number " + t + " has more than " +
                                            std::to_string(to.decimals) + " decimals"};
            return {};
        }
        case 'D': {
            if (from.type == 'D') return {};
            const auto d = t.size() == 8 ? Date::fromDtos(t) : std::nullopt;
            if (!d || d->isBlank()) return unreadable("\"" + Cp1252ToUtf8(t) + "\" is not a date");
            return {};
        }
        case 'L': {
            if (from.type == 'L' || LogicalText(t)) return {};
            return unreadable("\"" + Cp1252ToUtf8(t) + "\" is not a logical value");
        }
    }
    return {};
}

// What the type conversion gives for a value that does not convert: 0 for
// a number (as VAL() reads it), a blank date, a logical read from its
// first letter.
void ConvertUnreadable(xbase::Cursor& dst, int d, const xbase::FieldInfo& to,
                       const std::string& text) {
    switch (to.type) {
        case 'N':
            dst.setInt(d, 0);
            return;
        case 'D':
            dst.clear(d);
            return;
        case 'L':
            dst.setString(d, TrimBlanksA(text));
            return;
        default:
            dst.setString(d, Cp1252ToUtf8(RightTrimmed(text)));
            return;
    }
}

// The old bytes of a value for the list: printable text as it is, other
// bytes as \xNN.
std::string Printable(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out.push_back(char(c));
        } else {
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02X", unsigned(c));
            out += buf;
        }
    }
    return out;
}

// ---- the list of converted values ----------------------------------------------

// One line of the list.
std::string ListLine(const ConvertedValue& v) {
    return v.table + "\trecord " + std::to_string(v.record) + "\t" + v.field + "\t\"" +
           Printable(v.oldBytes) + "\" -> \"" + v.newValue + "\"\r\n";
}

// The entries of the work list and of the untold values: "C" (cut) or "U"
// (unreadable), a blank, the length of the list line, a tab and the line;
// the length keeps a byte that a value holds from ending its entry.
std::string EncodeEntries(const std::vector<ConvertedValue>& values) {
    std::string out;
    for (const ConvertedValue& v : values) {
        const std::string line = ListLine(v);
        out += std::string(v.cut ? "C " : "U ") + std::to_string(line.size()) + "\t" + line;
    }
    return out;
}

struct ListEntry {
    bool cut = false;
    std::string line;
};

// The whole entries at the start of `bytes`.
std::vector<ListEntry> DecodeEntries(std::string_view bytes) {
    std::vector<ListEntry> entries;
    std::size_t at = 0;
    while (at + 2 < bytes.size() && (bytes[at] == 'C' || bytes[at] == 'U') &&
           bytes[at + 1] == ' ') {
        const std::size_t tab = bytes.find('\t', at + 2);
        if (tab == std::string_view::npos || tab == at + 2 || tab - at > 12) break;
        std::size_t length = 0;
        bool digits = true;
        for (std::size_t i = at + 2; i < tab; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(bytes[i]))) digits = false;
            length = length * 10 + std::size_t(bytes[i] - '0');
        }
        if (!digits || length > bytes.size() - tab - 1) break;
        entries.push_back({bytes[at] == 'C', std::string(bytes.substr(tab + 1, length))});
        at = tab + 1 + length;
    }
    return entries;
}

std::optional<std::string> ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes `bytes` to a file of its own and flushes it; "" when done.
std::string WriteFlushed(const fs::path& file, std::string_view bytes, bool append) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    const int fd = ::open(file.c_str(), flags, 0644);
    if (fd < 0) return "Cannot write " + file.string() + ": " + std::strerror(errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    const int err = errno;
    const bool ok = done == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) return "Cannot write " + file.string() + ": " + std::strerror(err);
    SyncFolder(file.parent_path());
    return {};
}

// Adds `block` at the end of `file` unless the file ends with it already:
// what an interrupted append wrote of it is completed, never repeated.
// Whole blocks end with a line break that never starts one, so only an
// append of this very block can have left its start at the file's end.
std::string AppendOnce(const fs::path& file, std::string_view block) {
    const std::string have = ReadWhole(file).value_or(std::string());
    std::size_t written = std::min(have.size(), block.size());
    while (written > 0 &&
           std::string_view(have).substr(have.size() - written) != block.substr(0, written))
        --written;
    if (written == block.size()) return {};
    return WriteFlushed(file, block.substr(written), true);
}

// The values of the restructure in progress, written before its table
// changes; "" when done.
std::string WriteWorkList(const fs::path& folder, const std::vector<ConvertedValue>& values) {
    return WriteFlushed(folder / std::string(kWorkListFileName), EncodeEntries(values), false);
}

// The values of a restructure whose table has changed join those to be
// told, and its work list goes; "" when done (the work list stays
// otherwise, to be carried over by the next recovery).
std::string SettleWorkList(const fs::path& folder) {
    const auto work = FindFile(folder, kWorkListFileName);
    if (!work) return {};
    const std::optional<std::string> bytes = ReadWhole(*work);
    if (!bytes) return "Cannot read " + work->string();
    Step();
    if (auto problem = AppendOnce(FileIgnoringCase(folder, kUntoldValuesFileName), *bytes);
        !problem.empty())
        return problem;
    Step();
    std::error_code ec;
    fs::remove(*work, ec);
    SyncFolder(folder);
    return {};
}

void RemoveWorkList(const fs::path& folder) {
    if (auto work = FindFile(folder, kWorkListFileName)) {
        std::error_code ec;
        fs::remove(*work, ec);
    }
}

// ---- work table and file swap -------------------------------------------------

// Makes room for the work table and claims its name: stale work files
// nobody uses are removed, then the records file is created exclusively,
// so that two updates can never write the same work file.  Nullopt on
// success, else the reason.
std::optional<xbase::XbaseError> ClaimWorkTable(xbase::Database& db) {
    const fs::path folder = db.folder();
    // A work list beside a work table belongs to a restructure that never
    // changed its table; without one, to one that did.
    if (db.tableExists(kWorkTableName))
        RemoveWorkList(folder);
    else if (auto problem = SettleWorkList(folder); !problem.empty())
        return xbase::XbaseError(xbase::ErrorCode::Io, problem);
    try {
        if (db.tableExists(kWorkTableName)) db.dropTable(kWorkTableName);
    } catch (const xbase::XbaseError& e) {
        return e;
    }
    for (const char* ext : {".FPT", ".CDX"}) {
        if (auto p = FindFile(folder, std::string(kWorkTableName) + ext)) {
            std::error_code ec;
            fs::remove(*p, ec);
            if (ec)
                return xbase::XbaseError(xbase::ErrorCode::Io,
                                         "Cannot remove " + p->string() + ": " + ec.message());
        }
    }
    const fs::path path = folder / (std::string(kWorkTableName) + ".DBF");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int err = errno;
        return xbase::XbaseError(
            err == EEXIST ? xbase::ErrorCode::AlreadyExists : xbase::ErrorCode::Io,
            "Cannot create " + path.string() + ": " + std::strerror(err));
    }
    ::close(fd);
    return std::nullopt;
}

// True when another program has the work table open.
bool WorkTableHeldElsewhere(const fs::path& folder) {
    try {
        xbase::Database probe(folder);
        probe.openTable(kWorkTableName, xbase::OpenMode::Exclusive);
        probe.closeAll();
    } catch (const xbase::XbaseError& e) {
        return e.code() == xbase::ErrorCode::Locked;
    }
    return false;
}

void RemoveWorkFiles(xbase::Database& db) {
    CloseQuietly(db, kWorkTableName);
    RemoveWorkList(db.folder());
    for (const char* ext : {".DBF", ".FPT", ".CDX"}) {
        if (auto p = FindFile(db.folder(), std::string(kWorkTableName) + ext)) {
            std::error_code ec;
            fs::remove(*p, ec);
        }
    }
}

// Keeps the old file under a second name: a hard link, or a flushed copy
// where the file system has no links.
std::string KeepOldFile(const fs::path& file, const fs::path& backup) {
    std::error_code ec;
    fs::create_hard_link(file, backup, ec);
    if (!ec) return {};
    std::error_code copyError;
    fs::copy_file(file, backup, fs::copy_options::overwrite_existing, copyError);
    if (copyError || !SyncFile(backup)) {
        fs::remove(backup, ec);
        return "Cannot keep a copy of " + file.string() + ": " +
               (copyError ? copyError.message() : std::string("the copy could not be flushed"));
    }
    return {};
}

// Puts the kept old files back in place of a swap that did not finish.
std::string PutBackOldFiles(const fs::path& dbf, const fs::path& fpt, bool hadMemoFile) {
    std::error_code ec;
    std::string problem;
    if (hadMemoFile) {
        fs::rename(BackupPath(fpt), fpt, ec);
        if (ec) problem = "Cannot restore " + fpt.string() + ": " + ec.message();
    } else if (fs::exists(fpt, ec)) {
        fs::remove(fpt, ec);
    }
    fs::rename(BackupPath(dbf), dbf, ec);
    if (ec) problem = "Cannot restore " + dbf.string() + ": " + ec.message();
    SyncFolder(dbf.parent_path());
    return problem;
}

// Moves the flushed work files in place of the table's files.  The old
// files stay linked under their backup names until the new ones are in
// place; when a step fails they are put back.  Empty on success.
std::string SwapInWorkFiles(const fs::path& folder, const fs::path& dbf) {
    const std::string stem = dbf.stem().string();
    const auto workDbf = FindFile(folder, std::string(kWorkTableName) + ".DBF");
    if (!workDbf) return "The work file " + std::string(kWorkTableName) + ".DBF is missing";
    const auto workFpt = FindFile(folder, std::string(kWorkTableName) + ".FPT");
    const auto oldFpt = FindFile(folder, stem + ".FPT");
    const fs::path fpt = oldFpt ? *oldFpt : folder / (stem + ".FPT");
    if (!SyncFile(*workDbf) || (workFpt && !SyncFile(*workFpt)))
        return "The work files cannot be flushed";

    std::error_code ec;
    fs::remove(BackupPath(dbf), ec);
    fs::remove(BackupPath(fpt), ec);
    // The memo file first: a kept records file means a complete backup.
    Step();
    if (oldFpt) {
        if (auto problem = KeepOldFile(fpt, BackupPath(fpt)); !problem.empty()) return problem;
    }
    Step();
    if (auto problem = KeepOldFile(dbf, BackupPath(dbf)); !problem.empty()) {
        fs::remove(BackupPath(fpt), ec);
        return problem;
    }
    SyncFolder(folder);

    auto fail = [&](const std::string& what) {
        std::string message = what + ": " + ec.message();
        if (auto problem = PutBackOldFiles(dbf, fpt, oldFpt.has_value()); !problem.empty())
            message += "\r\n" + problem;
        return message;
    };
    Step();
    if (workFpt) {
        fs::rename(*workFpt, fpt, ec);
        if (ec) return fail("Cannot move " + workFpt->string() + " to " + fpt.string());
    } else if (oldFpt) {
        fs::remove(fpt, ec);
        if (ec) return fail("Cannot remove " + fpt.string());
    }
    Step();
    fs::rename(*workDbf, dbf, ec);
    if (ec) return fail("Cannot move " + workDbf->string() + " to " + dbf.string());
    SyncFolder(folder);
    // Done: without the work file the kept copies are only leftovers.
    Step();
    fs::remove(BackupPath(dbf), ec);
    Step();
    fs::remove(BackupPath(fpt), ec);
    SyncFolder(folder);
    return {};
}

// ---- one table, mode 0 ------------------------------------------------------------

// Claims and creates the empty work table in the catalogue's structure; a
// work file that another program holds is not touched.  nullptr after the
// message when it cannot be made.
std::shared_ptr<xbase::Table> CreateWorkTable(xbase::Database& db, const CatalogueTable& table,
                                              const fs::path& dbf, Prompter& prompter) {
    const fs::path workPath = db.folder() / (std::string(kWorkTableName) + ".DBF");
    if (auto problem = ClaimWorkTable(db)) {
        prompter.error("Error creating file " + workPath.string() + " (" +
                       std::string(ErrorCodeName(problem->code())) + ") !\r\n\r\n" +
                       problem->what() + "\r\n\r\n" + dbf.string() + " has been left as it was.");
        return nullptr;
    }
    try {
        xbase::CreateOptions options;
        options.overwrite = true;  // over the name claimed just now, nothing else
        options.mode = xbase::OpenMode::Exclusive;
        // The work copy is filled before it takes the table's place; the
        // rename, not the copy, is what changes the company.
        options.scratch = true;
        return db.createTable(kWorkTableName, CatalogueFieldDefs(table), {}, options);
    } catch (const xbase::XbaseError& e) {
        RemoveWorkFiles(db);
        prompter.error("Error creating file " + workPath.string() + " (" +
                       std::string(ErrorCodeName(e.code())) + ") !\r\n\r\n" + e.what());
        return nullptr;
    }
}

// What copying the old records into the work table converted.
struct RecordCopy {
    std::vector<ConvertedValue> converted;
};

// Copies every live record of the old table into the work table, field by
// field for the fields both structures have; every value that could not
// be carried over as it was is recorded whole.
RecordCopy CopyRecords(const CatalogueTable& table, const std::shared_ptr<xbase::Table>& old,
                       const std::shared_ptr<xbase::Table>& work, TableUpdateProgress& progress) {
    RecordCopy copy;
    // Old field -> new field, for the fields both structures have.
    std::vector<std::pair<int, int>> pairs;
    for (std::size_t i = 0; i < old->fields().size(); ++i) {
        const int j = work->fieldIndex(old->fields()[i].name);
        if (j >= 0) pairs.emplace_back(int(i), j);
    }
    xbase::Cursor src(old);
    src.setShowDeleted(true);
    xbase::Cursor dst(work);
    const std::uint32_t count = old->recordCount();
    progress.SetRecordRange(std::max<std::uint32_t>(count, 1));
    for (std::uint32_t r = 1; r <= count; ++r) {
        progress.SetRecordPosition(r);
        if (!src.go(r) || src.deleted()) continue;
        dst.append();
        for (const auto& [s, d] : pairs) {
            const xbase::FieldInfo& from = old->fields()[std::size_t(s)];
            const xbase::FieldInfo& to = work->fields()[std::size_t(d)];
            CopyCheck check = CheckCopy(src, s, from, to);
            if (check.kind != CopyCheck::Unreadable) {
                // The copy cuts a text and rounds decimals; a number too
                // wide for its new field is refused and becomes 0.
                try {
                    dst.copyField(d, src, s);
                    if (check.kind == CopyCheck::Keeps) continue;
                } catch (const xbase::XbaseError&) {
                    check.kind = CopyCheck::Cut;
                    dst.setInt(d, 0);
                }
            }
            const std::string oldBytes =
                Utf8ToCp1252(from.type == 'M' ? src.getMemo(s) : src.getRaw(s));
            if (check.kind == CopyCheck::Unreadable) ConvertUnreadable(dst, d, to, oldBytes);
            copy.converted.push_back({std::string(table.name), r, from.name, oldBytes,
                                      dst.getString(d), check.kind == CopyCheck::Cut});
        }
        dst.post();
    }
    return copy;
}

// Closes the filled work table and the old table and renames the work
// files over the table's; "" when done, else what went wrong (the old
// files are then in place).
std::string SwapInWorkTable(xbase::Database& db, const CatalogueTable& table,
                            const std::shared_ptr<xbase::Table>& work, const fs::path& dbf) {
    try {
        work->flush();
        db.closeTable(kWorkTableName);
        db.closeTable(table.name);
    } catch (const xbase::XbaseError& e) {
        return "Unable to update " + dbf.string() + "\r\n\r\n" + e.what() +
               "\r\n\r\nThe file has been left as it was.";
    }
    if (auto problem = SwapInWorkFiles(db.folder(), dbf); !problem.empty())
        return "Unable to update " + dbf.string() + "\r\n\r\n" + problem;
    return {};
}

// The old index describes the old structure: it goes, and the catalogue's
// tags are built on the new file.
bool RebuildRestructuredIndex(xbase::Database& db, const CatalogueTable& table, const fs::path& dbf,
                              Prompter& prompter) {
    try {
        if (!RemoveIndexFile(db, table.name))
            throw xbase::XbaseError(xbase::ErrorCode::Io, "The old index file cannot be removed");
        auto fresh = db.openTable(table.name, xbase::OpenMode::Exclusive);
        const auto tags = CatalogueTagDefs(table);
        if (!tags.empty()) fresh->reindex(tags);
    } catch (const xbase::XbaseError& e) {
        prompter.warning("Unable to recreate index for " + dbf.string() + "\r\n\r\n" + e.what());
        return false;
    }
    return true;
}

// "n value(s) ... was/were ..." for one kind of conversion.
std::string CountedValues(std::size_t n, std::string_view what) {
    return std::to_string(n) + (n == 1 ? " value " : " values ") + (n == 1 ? "was " : "were ") +
           std::string(what);
}

// What the user is told of the values a structure update converted.
std::string ConvertedValuesText(std::size_t cut, std::size_t unreadable, const fs::path& list) {
    std::string text;
    if (cut > 0)
        text += CountedValues(cut,
                              "too long for the new structure of the tables and had to be "
                              "shortened (texts cut, decimals rounded, numbers too large set "
                              "to 0).");
    if (unreadable > 0) {
        if (!text.empty()) text += "\r\n\r\n";
        text += CountedValues(unreadable,
                              "unreadable in the old table files and converted (numbers to 0, "
                              "dates to blank).");
    }
    return text + "\r\n\r\nThe values as they were are listed in " + list.string() + ".";
}

bool RestructureTable(xbase::Database& db, const CatalogueTable& table,
                      const std::shared_ptr<xbase::Table>& old, const fs::path& dbf,
                      TableUpdateProgress& progress, Prompter& prompter,
                      std::vector<ConvertedValue>* convertedOut) {
    progress.SetStatus("Updating ...");
    auto finish = [&](bool ok) {
        CloseQuietly(db, table.name);
        progress.SetStatus("");
        return ok;
    };
    auto refuse = [&](const std::string& message) {
        RemoveWorkFiles(db);
        prompter.error(message);
        return finish(false);
    };

    const std::shared_ptr<xbase::Table> work = CreateWorkTable(db, table, dbf, prompter);
    if (!work) return finish(false);
    const RecordCopy copy = CopyRecords(table, old, work, progress);

    progress.SetStatus("Copying data ...");
    // The values are on disk before the table changes, so that they are
    // told however the program ends.
    if (!copy.converted.empty()) {
        Step();
        if (const std::string problem = WriteWorkList(db.folder(), copy.converted);
            !problem.empty())
            return refuse("Unable to update " + dbf.string() + "\r\n\r\n" + problem +
                          "\r\n\r\nThe file has been left as it was.");
    }
    if (const std::string problem = SwapInWorkTable(db, table, work, dbf); !problem.empty())
        return refuse(problem);
    if (const std::string problem = SettleWorkList(db.folder()); !problem.empty())
        prompter.warning("The values converted in " + dbf.string() +
                         " could not be added to the list of converted values yet; they are "
                         "listed when the company is next opened.\r\n\r\n" +
                         problem);
    if (convertedOut)
        convertedOut->insert(convertedOut->end(), copy.converted.begin(), copy.converted.end());
    return finish(RebuildRestructuredIndex(db, table, dbf, prompter));
}

// Runs `work` on every catalogue table in order, with the frame of modes
// 0 to 2: the company's files closed, exclusive use while it runs.
template <typename Work>
bool RunPass(TMainDataModule& dm, int mode, TableUpdateProgress& progress, Prompter& prompter,
             Work&& work) {
    xbase::Database& db = dm.PayrollData();
    if (db.folder().empty()) {
        prompter.error("No company is open.");
        return false;
    }
    try {
        dm.CloseFiles();
    } catch (const xbase::XbaseError& e) {
        prompter.error(std::string("The company's files cannot be closed.\r\n\r\n") + e.what());
        return false;
    }
    ExclusiveUse exclusive(db);
    const auto catalogue = CompanyCatalogue();
    const int count = int(catalogue.size());
    progress.BeginPass(mode, count);
    bool ok = true;
    int number = 0;
    for (const CatalogueTable& table : catalogue) {
        progress.TableStarted(++number, count, table);
        try {
            if (!work(db, table)) ok = false;
        } catch (const xbase::XbaseError& e) {
            CloseQuietly(db, table.name);
            CloseQuietly(db, kWorkTableName);
            prompter.warning(std::string(table.name) + ": " + e.what());
            ok = false;
        } catch (const std::filesystem::filesystem_error& e) {
            CloseQuietly(db, table.name);
            prompter.warning(std::string(table.name) + ": " + e.what());
            ok = false;
        }
    }
    progress.SetStatus("");
    return ok;
}

void WriteAuditLine(xbase::Database& db, std::string_view det1, Prompter& prompter) {
    try {
        CompanyAction action(db);
        action.audit("Util", det1, "", "G");
        action.commit();
    } catch (const xbase::XbaseError& e) {
        prompter.warning(std::string("The audit trail could not be written.\r\n\r\n") + e.what());
    }
}

bool ReindexOneTable(xbase::Database& db, const CatalogueTable& table, Prompter& prompter) {
    const fs::path dbf = db.tablePath(table.name);
    if (!db.tableExists(table.name)) {
        RemoveIndexFile(db, table.name);  // no table, no index
        return true;
    }
    std::shared_ptr<xbase::Table> t;
    try {
        t = OpenExclusive(db, table.name);
    } catch (const xbase::XbaseError& e) {
        if (e.code() == xbase::ErrorCode::Locked) {
            prompter.warning("Unable to recreate index for " + dbf.string());
        } else {
            RemoveIndexFile(db, table.name);
            prompter.warning("Unable to recreate index for " + dbf.string() + "\r\n\r\n" +
                             e.what());
        }
        return false;
    }
    try {
        const auto tags = CatalogueTagDefs(table);
        if (tags.empty())
            t->dropIndex();
        else
            t->reindex(tags);
        db.closeTable(table.name);
    } catch (const xbase::XbaseError& e) {
        CloseQuietly(db, table.name);
        prompter.warning("Unable to recreate index for " + dbf.string() + "\r\n\r\n" + e.what());
        return false;
    }
    return true;
}

// The engine writes a packed copy beside the table ("NAME.DBF.pack") and
// renames it over the table; a copy that a failed pack leaves behind is
// never needed.
void RemovePackedCopy(const fs::path& dbf) {
    std::error_code ec;
    const fs::path copy(dbf.string() + ".pack");
    if (fs::is_regular_file(fs::symlink_status(copy, ec))) fs::remove(copy, ec);
}

bool PackOneTable(xbase::Database& db, const CatalogueTable& table, Prompter& prompter) {
    if (!db.tableExists(table.name)) return true;
    const fs::path dbf = db.tablePath(table.name);
    try {
        auto t = OpenExclusive(db, table.name);
        t->pack();
        db.closeTable(table.name);
    } catch (const xbase::XbaseError& e) {
        CloseQuietly(db, table.name);
        RemovePackedCopy(dbf);
        prompter.warning("Unable to compact " + dbf.string() + "\r\n\r\n" + e.what());
        return false;
    }
    return true;
}

}  // namespace

// ---- structure check ------------------------------------------------------------

bool FieldMatchesCatalogue(const CatalogueField& field,
                           std::span<const xbase::FieldDef> fileFields) {
    const std::string_view stored = StoredFieldName(field.name);
    return std::any_of(fileFields.begin(), fileFields.end(), [&](const xbase::FieldDef& f) {
        return SameNameIgnoringCase(f.name, stored) &&
               std::toupper(static_cast<unsigned char>(f.type)) == field.type &&
               f.length == field.length && f.decimals == field.decimals;
    });
}

bool StructureMatchesCatalogue(const CatalogueTable& table,
                               std::span<const xbase::FieldDef> fileFields) {
    if (fileFields.size() != table.fields.size()) return false;
    return std::all_of(table.fields.begin(), table.fields.end(), [&](const CatalogueField& f) {
        return FieldMatchesCatalogue(f, fileFields);
    });
}

bool CompanyTablesMatchCatalogue(const xbase::Database& db) {
    for (const CatalogueTable& table : CompanyCatalogue()) {
        if (!db.tableExists(table.name)) continue;
        try {
            if (!StructureMatchesCatalogue(table, db.readStructure(table.name))) return false;
        } catch (const xbase::XbaseError&) {
            return false;  // an unreadable header is the update's to report
        }
    }
    return true;
}

// ---- mode 0 ------------------------------------------------------------------------

bool TableStructureUpdate(xbase::Database& db, const CatalogueTable& table,
                          TableUpdateProgress& progress, Prompter& prompter,
                          std::vector<ConvertedValue>* converted) {
    const fs::path dbf = db.tablePath(table.name);
    if (!db.tableExists(table.name)) {
        progress.SetStatus("Creating ...");
        try {
            CreateCatalogueTable(db, table, false);
            db.closeTable(table.name);
        } catch (const xbase::XbaseError& e) {
            CloseQuietly(db, table.name);
            prompter.error("Error creating file " + dbf.string() + " (" +
                           std::string(ErrorCodeName(e.code())) + ") !\r\n\r\n" + e.what());
            progress.SetStatus("");
            return false;
        }
        progress.SetStatus("");
        return true;
    }

    std::shared_ptr<xbase::Table> t;
    try {
        t = OpenExclusive(db, table.name);
    } catch (const xbase::XbaseError& e) {
        prompter.warning("Error num: " + std::string(ErrorCodeName(e.code())) + "\r\n\r\n" +
                         e.what());
        return false;
    }

    const std::vector<xbase::FieldDef> fields = t->structure();
    if (!StructureMatchesCatalogue(table, fields))
        return RestructureTable(db, table, t, dbf, progress, prompter, converted);

    try {
        const auto tags = CatalogueTagDefs(table);
        if (!tags.empty()) t->reindex(tags);
        db.closeTable(table.name);
    } catch (const xbase::XbaseError& e) {
        CloseQuietly(db, table.name);
        prompter.warning("Unable to recreate index for " + dbf.string() + "\r\n\r\n" + e.what());
        return false;
    }
    progress.SetRecordRange(1);
    progress.SetRecordPosition(1);
    return true;
}

void RecoverInterruptedRestructure(const fs::path& folder, Prompter& prompter) {
    if (folder.empty()) return;
    // The work table is renamed over the table at the moment the table
    // changes: while it is there, no table has changed.
    const bool swapUnfinished = FindFile(folder, std::string(kWorkTableName) + ".DBF").has_value();
    // A work table another program is writing is its own, and so is all
    // the rest.
    if (swapUnfinished && WorkTableHeldElsewhere(folder)) return;
    bool valuesUndone = swapUnfinished;
    const std::string dbfMark = ".DBF" + UpperAscii(kSwapBackupSuffix);
    const std::string fptMark = ".FPT" + UpperAscii(kSwapBackupSuffix);
    std::vector<fs::path> keptDbf, keptFpt;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = UpperAscii(it->path().filename().string());
        if (name.size() > dbfMark.size() && name.ends_with(dbfMark)) keptDbf.push_back(it->path());
        if (name.size() > fptMark.size() && name.ends_with(fptMark)) keptFpt.push_back(it->path());
    }
    for (const fs::path& kept : keptDbf) {
        const std::string file = kept.filename().string();
        const std::string stem = file.substr(0, file.size() - dbfMark.size());
        const fs::path dbf = FindFile(folder, stem + ".DBF").value_or(folder / (stem + ".DBF"));
        const auto fptKept = FindFile(folder, stem + fptMark);
        const fs::path fpt = FindFile(folder, stem + ".FPT").value_or(folder / (stem + ".FPT"));
        std::error_code e2;
        const auto keptRecords = LiveRecordCount(kept);
        const auto newRecords = LiveRecordCount(dbf);
        if (!swapUnfinished && fs::exists(dbf, e2) && TableFileIsWhole(dbf) && newRecords &&
            (!keptRecords || *newRecords >= *keptRecords)) {
            // The new table is in place and holds every record: the kept
            // files and the old index (which describes the old file) go.
            fs::remove(kept, e2);
            if (fptKept) fs::remove(*fptKept, e2);
            if (auto cdx = FindFile(folder, stem + ".CDX")) fs::remove(*cdx, e2);
            continue;
        }
        // The swap stopped before the new records file was in place, or
        // what is in place is not the whole table: the table is as it was.
        // Its values were never converted.
        if (!valuesUndone) {
            RemoveWorkList(folder);
            SyncFolder(folder);
            valuesUndone = true;
        }
        std::string problem;
        auto putBack = [&](const fs::path& from, const fs::path& to, bool toIsOld) {
            std::error_code e3;
            // A file still in its place is the old one (the kept copy may
            // be only a part of it): the kept copy goes.
            if (toIsOld || (fs::exists(to, e3) && fs::equivalent(from, to, e3)))
                fs::remove(from, e3);
            else
                fs::rename(from, to, e3);
            if (e3) problem += "\r\n" + to.string() + ": " + e3.message();
        };
        // The records file is renamed last: before it, the table's own is
        // still in place.
        const bool dbfIsOld = swapUnfinished && fs::exists(dbf, e2);
        const bool workFptWaiting =
            FindFile(folder, std::string(kWorkTableName) + ".FPT").has_value();
        if (fptKept)
            putBack(*fptKept, fpt, dbfIsOld && workFptWaiting);
        else if (!(swapUnfinished && workFptWaiting))
            fs::remove(fpt, e2);  // the table had no memo file: this one is new
        putBack(kept, dbf, dbfIsOld);
        if (!problem.empty())
            prompter.warning("Unable to restore " + dbf.string() + " from " + kept.string() +
                             problem);
    }
    // A memo file kept without its records file: the swap never began.
    for (const fs::path& kept : keptFpt) {
        std::error_code e2;
        if (fs::exists(kept, e2)) fs::remove(kept, e2);
    }
    SyncFolder(folder);
    if (valuesUndone) {
        RemoveWorkList(folder);
    } else if (const std::string problem = SettleWorkList(folder); !problem.empty()) {
        prompter.warning("The values converted by an interrupted update of the tables in " +
                         folder.string() + " could not be listed.\r\n\r\n" + problem);
    }
    // The work files go last: while they are there, a recovery that is
    // itself stopped knows the swap never finished.
    if (swapUnfinished) {
        for (const char* ext : {".FPT", ".CDX", ".DBF"}) {
            if (auto p = FindFile(folder, std::string(kWorkTableName) + ext)) {
                std::error_code e2;
                fs::remove(*p, e2);
            }
        }
    }
    SyncFolder(folder);
}

bool TellUntoldConvertedValues(const fs::path& folder, Prompter& prompter) {
    if (folder.empty()) return false;
    const auto untold = FindFile(folder, kUntoldValuesFileName);
    if (!untold) return false;
    const std::vector<ListEntry> entries = DecodeEntries(ReadWhole(*untold).value_or(""));
    std::error_code ec;
    if (entries.empty()) {
        fs::remove(*untold, ec);
        return false;
    }
    std::string lines;
    std::size_t cut = 0;
    for (const ListEntry& e : entries) {
        lines += e.line;
        cut += e.cut ? 1 : 0;
    }
    const fs::path list = FileIgnoringCase(folder, kConvertedValuesFileName);
    Step();
    const std::string problem = AppendOnce(list, lines);
    std::string text = ConvertedValuesText(cut, entries.size() - cut, list);
    if (!problem.empty())
        text += "\r\n\r\nThe list could not be written now (" + problem +
                "); it is written when the company is next opened.";
    prompter.information(text);
    // Told: the values are in the list, or stay to be listed and told.
    if (!problem.empty()) return true;
    Step();
    fs::remove(*untold, ec);
    SyncFolder(folder);
    return true;
}

std::vector<std::string_view> TablesNewerThan(std::string_view dataVersion) {
    if (TrimBlanks(dataVersion) == kDataVersion) return {};
    // The table set of the older data versions ended with PRSIBD; the
    // tables the catalogue lists after it came with this edition.
    std::vector<std::string_view> newer;
    bool after = false;
    for (const CatalogueTable& table : CompanyCatalogue()) {
        if (after) newer.push_back(table.name);
        if (SameNameIgnoringCase(table.name, tbl::PrsiBd)) after = true;
    }
    return newer;
}

std::vector<std::string> RequiredTablesMissing(const fs::path& folder,
                                               std::string_view dataVersion) {
    const std::vector<std::string_view> newer = TablesNewerThan(dataVersion);
    std::vector<std::string> missing;
    for (const CatalogueTable& table : CompanyCatalogue()) {
        if (FindFileIgnoringCase(folder, std::string(table.name) + ".DBF")) continue;
        if (std::any_of(newer.begin(), newer.end(),
                        [&](std::string_view n) { return SameNameIgnoringCase(n, table.name); }))
            continue;
        missing.emplace_back(table.name);
    }
    return missing;
}

bool CompanyTableUpdate(TMainDataModule& dm, TableUpdateProgress& progress, Prompter& prompter) {
    bool recovered = false;
    bool ok = RunPass(dm, kStructureUpdate, progress, prompter,
                      [&](xbase::Database& db, const CatalogueTable& table) {
                          if (!recovered) {
                              RecoverInterruptedRestructure(db.folder(), prompter);
                              recovered = true;
                          }
                          return TableStructureUpdate(db, table, progress, prompter);
                      });
    const fs::path folder = dm.PayrollData().folder();
    if (folder.empty()) return false;
    TellUntoldConvertedValues(folder, prompter);
    // A company left partly in the old structure keeps its old version, so
    // that it is updated again when it is next opened.
    if (ok) ok = StampDataVersion(dm, prompter);
    WriteAuditLine(dm.PayrollData(), "Rebuild Data Files", prompter);
    return ok;
}

bool StampDataVersion(TMainDataModule& data, Prompter& prompter) {
    TableDataset& ds = data.Dataset("ParamVersionCheck");
    bool ok = false;
    try {
        xbase::Cursor& account = ds.Open();
        CompanyAction action(data.PayrollData());
        if (!account.first()) {
            account.append();
            account.setString(fld::VERSION, kDataVersion);
            account.post();
            ok = true;
        } else if (account.lockRecord()) {
            account.edit();
            account.setString(fld::VERSION, kDataVersion);
            account.post();
            account.unlockRecord();
            ok = true;
        }
        if (ok) action.commit();
    } catch (const xbase::XbaseError&) {
        ok = false;
    }
    ds.Close();
    if (!ok) prompter.error("Unable to update version number !");
    return ok;
}

// ---- modes 1, 2 and 4 -----------------------------------------------------------

bool CompanyTableReindex(TMainDataModule& data, TableUpdateProgress& progress, Prompter& prompter) {
    return RunPass(data, kReindexTables, progress, prompter,
                   [&prompter](xbase::Database& db, const CatalogueTable& table) {
                       return ReindexOneTable(db, table, prompter);
                   });
}

bool PackCompanyTables(TMainDataModule& data, TableUpdateProgress& progress, Prompter& prompter) {
    const bool ok = RunPass(data, kPackTables, progress, prompter,
                            [&prompter](xbase::Database& db, const CatalogueTable& table) {
                                return PackOneTable(db, table, prompter);
                            });
    if (!data.PayrollData().folder().empty())
        WriteAuditLine(data.PayrollData(), "Files compacted, deleted records removed", prompter);
    return ok;
}

bool ReindexAnonymisedTransLog(xbase::Database& anonData, Prompter& prompter) {
    const std::string name = "Translog";
    const fs::path dbf =
        anonData.folder().empty() ? fs::path("Translog.DBF") : anonData.tablePath(name);
    try {
        if (anonData.folder().empty())
            throw xbase::XbaseError(xbase::ErrorCode::NotFound, "No folder is set");
        auto t = OpenExclusive(anonData, name);
        std::vector<xbase::TagDef> tags(2);
        tags[0].name = "ANON1";
        tags[0].expression = "EMPNO";
        tags[1].name = "ANON2";
        tags[1].expression = "PPSNUM";
        t->reindex(tags);
        anonData.closeTable(name);
    } catch (const xbase::XbaseError& e) {
        CloseQuietly(anonData, name);
        std::string message = "Unable to recreate index for " + dbf.string();
        if (e.code() != xbase::ErrorCode::Locked) message += "\r\n\r\n" + std::string(e.what());
        prompter.warning(message);
        return false;
    }
    return true;
}

// ---- entry points -----------------------------------------------------------------

bool RunTableUpdate(TMainDataModule& data, int mode, TableUpdateProgress& progress,
                    Prompter& prompter) {
    switch (mode) {
        case kStructureUpdate:
            return CompanyTableUpdate(data, progress, prompter);
        case kReindexTables:
            return CompanyTableReindex(data, progress, prompter);
        case kPackTables:
            return PackCompanyTables(data, progress, prompter);
        case kRebuildTables: {
            const bool structure = CompanyTableUpdate(data, progress, prompter);
            const bool index = CompanyTableReindex(data, progress, prompter);
            return structure && index;
        }
        case kAnonymisedIndex:
            return ReindexAnonymisedTransLog(data.AnonData(), prompter);
        default:
            return false;
    }
}

std::string TableWorkDoneText(int mode, bool ok) {
    const std::string count = std::to_string(kCompanyTableCount);
    if (!ok)
        return TableWorkCaption(mode) +
               " has finished, but not every table could be done: see the messages before this "
               "one.\r\n\r\nClose other programs that may use the company's files and run it "
               "again.";
    switch (mode) {
        case kReindexTables:
            return "The indexes of the company's " + count + " tables have been rebuilt.";
        case kRebuildTables:
            return "The company's " + count +
                   " tables have been checked against the table catalogue, brought to its "
                   "structure "
                   "where they differed, and their indexes rebuilt.";
        case kPackTables:
            return "The records marked for deletion have been removed from the company's " + count +
                   " tables and their indexes rebuilt.";
        default:
            return "The company's tables have been updated.";
    }
}

std::string TableWorkCaption(int mode) {
    switch (mode) {
        case kReindexTables:
            return "Reindex Data Files";
        case kRebuildTables:
            return "Rebuild Data Files";
        case kPackTables:
            return "Compress and Reindex Data Files";
        default:
            return "Data Structure Update";
    }
}

namespace {
TableUpdateWindowFactory g_windowFactory;
}  // namespace

void SetTableUpdateWindowFactory(TableUpdateWindowFactory factory) {
    g_windowFactory = std::move(factory);
}

bool UpdateSystemFiles(TMainDataModule& data, int mode, Prompter& prompter) {
    BusyScope wait;
    std::unique_ptr<TableUpdateProgress> window;
    if (g_windowFactory) window = g_windowFactory();
    TableUpdateProgress silent;
    return RunTableUpdate(data, mode, window ? *window : silent, prompter);
}

}  // namespace tv
