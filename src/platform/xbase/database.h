#pragma once
// A Database is the engine's view of one folder of tables (a company
// folder): it opens, creates and describes tables by name, keeps the
// engine settings, groups writes into all-or-nothing transactions and
// recovers an interrupted transaction when it is opened.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/xbase/cursor.h"
#include "platform/xbase/table.h"
#include "platform/xbase/xbase_types.h"

namespace tv::xbase {

struct CreateOptions {
    // Replace an existing table of that name (the engine's "safety" off).
    // Off: creating over an existing table fails with AlreadyExists.
    bool overwrite = false;
    OpenMode mode = OpenMode::Default;
    // A temporary or report table of the program's own: its writes need no
    // write group even in a database whose settings ask for one.
    bool scratch = false;
};

enum class RecoveryResult {
    NothingToDo,
    Replayed,   // a committed group was found and written to the tables
    Discarded,  // an unfinished group was found and dropped
    Busy,       // another live user owns the journal, or tables are open
};

// The journal file of a folder (kept while a transaction commits).
inline constexpr std::string_view kJournalFileName = "TVXBJRNL.DAT";

class Transaction;

// How many times this process has asked the file system to make a file or
// a folder durable (fsync) through the engine: the measure of what a write
// group costs in flushes.
std::uint64_t FileFlushCount();

// The tags a table of the folder must have, by table name (upper case, no
// extension); nullopt for a table the caller does not describe.
using TagCatalogue = std::function<std::optional<std::vector<TagDef>>(std::string_view tableName)>;

class Database {
public:
    // An empty folder means "no folder yet" (setFolder later).  Opening a
    // folder recovers a journal left behind by an interrupted commit.
    explicit Database(std::filesystem::path folder = {}, EngineSettings settings = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Closes this database's tables and moves to another folder.
    void setFolder(std::filesystem::path folder);
    const std::filesystem::path& folder() const { return folder_; }
    const EngineSettings& settings() const { return settings_; }
    void setSettings(const EngineSettings& s) { settings_ = s; }
    // With a catalogue, opening a table whose index file is missing,
    // unreadable, stale or holds other tags than the catalogue's writes the
    // index anew from the catalogue and the records (nothing is lost:
    // an index holds nothing the records do not).  Without one, a stale or
    // unreadable index is written anew with the tags it names.
    void setTagCatalogue(TagCatalogue catalogue) { tagCatalogue_ = std::move(catalogue); }

    // Table names are matched against the folder's files ignoring case;
    // new files are created as NAME.DBF / NAME.FPT / NAME.CDX in upper case.
    // The file a name resolves to is remembered; a remembered file that is
    // gone (deleted or renamed by another program) is looked for again, and
    // a name never resolved is always looked for in the folder.
    bool tableExists(std::string_view name) const;
    std::filesystem::path tablePath(std::string_view name) const;

    // Opens (or shares the already open) table.  Throws NotFound, Locked
    // (another program has it), BadFormat.
    std::shared_ptr<Table> openTable(std::string_view name, OpenMode mode = OpenMode::Default);
    // A new cursor on the table, opening it when needed.
    Cursor cursor(std::string_view name, OpenMode mode = OpenMode::Default);
    // Creates the table files (records, memo when a memo field exists,
    // index when tags are given) and opens the table.  Replacing a table
    // needs options.overwrite, the old table closed in this process and
    // not in use by another.
    std::shared_ptr<Table> createTable(std::string_view name, const std::vector<FieldDef>& fields,
                                       const std::vector<TagDef>& tags = {},
                                       CreateOptions options = {});
    // The field list of a table file, read from its header.
    std::vector<FieldDef> readStructure(std::string_view name) const;
    // Deletes a table's files (it must not be open in this process).
    void dropTable(std::string_view name);

    // Closes one table or every table this database opened (a table is
    // shared by the whole process, so another Database using it loses it
    // too).  Cursors on them fail with InvalidState afterwards.
    void closeTable(std::string_view name);
    void closeAll();

    // Starts an all-or-nothing group of writes to tables of this folder.
    // Until commit the writes are seen by every cursor of this process but
    // not by the files; rollback (or destroying the Transaction without
    // commit) undoes them.  One group at a time per folder.
    Transaction beginTransaction();
    bool inTransaction() const;

    // Finishes or drops a group left in the journal by a commit that was
    // interrupted.  Runs by itself when a folder is opened.
    RecoveryResult recoverJournal();
    RecoveryResult lastRecovery() const { return lastRecovery_; }

private:
    // What this database knows of one table name: the .DBF file the name
    // resolved to, its identity then, and the table while it is open here.
    struct KnownTable {
        std::filesystem::path path;
        std::uint64_t device = 0, inode = 0;
        std::shared_ptr<Table> table;
    };

    OpenMode resolve(OpenMode m) const;
    std::shared_ptr<detail::FolderContext> context() const;
    // The .DBF file of a table name: the remembered one while it is still
    // there, else the one a look through the folder finds (remembered
    // then); nullopt when the folder has none.
    std::optional<std::filesystem::path> findTableFile(std::string_view name) const;
    // The open table a name was last opened as, while it is still open in
    // this process and its file is still the one it opened.
    std::shared_ptr<Table> heldTable(const std::string& key) const;
    void noteOpened(const std::string& key, const std::filesystem::path& path,
                    const std::shared_ptr<Table>& table);

    std::filesystem::path folder_;
    EngineSettings settings_;
    TagCatalogue tagCatalogue_;
    std::vector<std::shared_ptr<Table>> opened_;
    // By table name in upper case without extension.
    mutable std::unordered_map<std::string, KnownTable> known_;
    RecoveryResult lastRecovery_ = RecoveryResult::NothingToDo;
};

class Transaction {
public:
    Transaction() = default;
    ~Transaction();
    Transaction(Transaction&& o) noexcept;
    Transaction& operator=(Transaction&& o) noexcept;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool active() const { return context_ != nullptr; }
    // Makes every write of the group durable at once: the group is written
    // to the journal and flushed, then to the tables, then the journal is
    // removed.  A crash before the journal is complete loses the group; a
    // crash after it is replayed on the next open.  When writing the
    // journal fails, the group stays open (commit again or roll back);
    // when writing a table fails, the tables are put back as they were,
    // the group is rolled back and XbaseError(Io) says so.
    void commit();
    void rollback();

private:
    friend class Database;
    explicit Transaction(std::shared_ptr<detail::FolderContext> context);
    [[noreturn]] void failHalfWay(
        const std::vector<std::pair<Table*, std::vector<detail::WriteOp>>>& perTable,
        const std::filesystem::path& journal, const std::string& why);
    std::shared_ptr<detail::FolderContext> context_;
};

namespace detail {

struct FolderContext {
    std::filesystem::path folder;
    bool active = false;
    std::vector<std::shared_ptr<Table>> tables;  // tables written in the group
    // The group in progress: set true when it is rolled back.  A cursor
    // that began an edit or append inside the group keeps it, so that
    // the edit is not posted on its own once the group is gone.
    std::shared_ptr<bool> rolledBack;
};

std::shared_ptr<FolderContext> ContextForFolder(const std::filesystem::path& folder);

// Called, when set, at the stages of a commit (1: journal complete,
// 2: one table written), so that tests can stop a process there.
extern void (*g_commitStageHook)(int stage);

// The journal layout, shared by commit and recovery.
std::string EncodeJournal(const std::vector<std::pair<std::string, WriteOp>>& ops);
// The journal's check sum of its body: zlib's CRC-32.
std::uint32_t JournalCheckSum(std::string_view bytes);
// Nullopt when the journal is incomplete or damaged.
std::optional<std::vector<std::pair<std::string, WriteOp>>> DecodeJournal(std::string_view bytes);

}  // namespace detail

}  // namespace tv::xbase
