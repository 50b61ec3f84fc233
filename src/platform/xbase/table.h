#pragma once
// One open table file (.DBF with its .FPT memo file and .CDX compound
// index), shared by every cursor and every Database of this process
// that opens the same file.  Obtain it from Database::openTable or
// Database::createTable; read and write its records through Cursor.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/xbase/cdx_index.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/file_util.h"
#include "platform/xbase/tag_index.h"
#include "platform/xbase/xbase_types.h"

namespace tv::xbase {

class Cursor;
class Database;
class Transaction;

namespace detail {
struct FolderContext;
inline constexpr std::uint8_t kRecordsFile = 0;  // the .DBF
inline constexpr std::uint8_t kMemoFile = 1;     // the .FPT
inline constexpr std::uint8_t kIndexFile = 2;    // the .CDX
struct WriteOp {
    std::uint8_t file = kRecordsFile;
    std::uint64_t offset = 0;
    std::string bytes;
};
}  // namespace detail

class Table : public std::enable_shared_from_this<Table>, private MemoSource {
public:
    ~Table() override;
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Table name in upper case without extension ("PAYMENT").
    const std::string& name() const { return name_; }
    const std::filesystem::path& path() const { return dbfPath_; }
    OpenMode mode() const { return mode_; }
    bool isOpen() const { return fd_.get() >= 0; }
    bool hasMemo() const { return hasMemo_; }
    // A number no other Table of this process has had or will have: what a
    // cache of field numbers is kept against (a table's fields never
    // change while it is open).
    std::uint64_t serial() const { return serial_; }

    const std::vector<FieldInfo>& fields() const { return fields_; }
    // The field list as stored: names, types, lengths, decimals.
    std::vector<FieldDef> structure() const;
    // Field number of a name (any case, first ten characters); -1 if none.
    int fieldIndex(std::string_view name) const;

    // Records in the file, deleted ones included (RECCOUNT()).
    std::uint32_t recordCount() const;

    std::vector<TagDef> tags() const;
    bool hasTag(std::string_view name) const;

    // Replaces the tag set and writes a new index file built from the
    // records.
    void reindex(const std::vector<TagDef>& tags);
    // Writes the index file again from the records, with the same tags.
    void reindex();
    // Removes the index file; the table then has no tags.
    void dropIndex();
    // True when opening found the index file missing, unreadable, stale or
    // with other tags than expected and wrote it again.
    bool indexRebuiltOnOpen() const { return indexRebuiltOnOpen_; }

    // Removes deleted records for good (exclusive use only).
    void pack();
    // Removes every record (exclusive use only).
    void zap();
    // Forces written records to the disk.
    void flush();
    // Closes the files; cursors on the table then fail with InvalidState.
    void close();

private:
    friend class Cursor;
    friend class Database;
    friend class Transaction;

    struct Tag {
        TagDef def;
        std::string canonicalName;
        Expression key;
        ValueType keyType = ValueType::Character;
        std::size_t keyLength = 0;
        std::unique_ptr<TagIndex> index;
        // Keys padded with blanks (texts, logicals) rather than zero bytes.
        bool characterKeys() const {
            return keyType == ValueType::Character || keyType == ValueType::Logical;
        }
        detail::CdxBuildTag buildTag(const std::string* sortedEntries) const;
    };
    // The index lock of shared use, for the life of a scope.
    class IndexWriteLock {
    public:
        explicit IndexWriteLock(Table& t) : t_(t) { t_.lockIndexForWrite(); }
        ~IndexWriteLock() { t_.unlockIndexAfterWrite(); }
        IndexWriteLock(const IndexWriteLock&) = delete;
        IndexWriteLock& operator=(const IndexWriteLock&) = delete;

    private:
        Table& t_;
    };

    // Field numbers by name, found without building a string: a name's
    // first ten characters, upper-cased, packed into two words and looked
    // up in a small open-addressed table.
    class FieldNames {
    public:
        // The first field of a name wins, as in a header that repeats one.
        void assign(const std::vector<FieldInfo>& fields);
        int find(std::string_view name) const;

    private:
        struct Key {
            std::uint64_t head = 0;  // characters 1 to 8
            std::uint32_t tail = 0;  // characters 9 and 10, and the length
            bool operator==(const Key&) const = default;
        };
        struct Slot {
            Key key;
            int index = -1;
        };
        static Key pack(std::string_view name);
        std::size_t home(const Key& k) const;
        std::vector<Slot> slots_;
    };

    Table() = default;

    // `expectedTags`, when given, is the tag set the table must have: an
    // index file with other tags is written again with these.
    static std::shared_ptr<Table> openFile(const std::filesystem::path& dbfPath, OpenMode mode,
                                           const EngineSettings& settings,
                                           std::shared_ptr<detail::FolderContext> context,
                                           const std::vector<TagDef>* expectedTags = nullptr);
    static void createFiles(const std::filesystem::path& folder, const std::string& name,
                            const std::vector<FieldDef>& fields, const std::vector<TagDef>& tags);

    // -- used by Cursor ----------------------------------------------------
    void requireOpen() const;
    // Notices writes of other processes in shared mode.
    void syncShared();
    std::uint64_t version() const { return version_; }
    void readRecord(std::uint32_t recno, char* dst);
    std::size_t recordLength() const { return recordLength_; }
    std::string blankRecord() const;
    void writeRecord(std::uint32_t recno, const char* bytes);
    std::uint32_t appendRecord(const char* bytes);
    std::string readMemo(const char* field10) const;
    // Stores a memo text and gives the ten field bytes that point at it.
    std::string writeMemo(std::string_view cp1252);
    std::string memoText(const char* fieldBytes) const override { return readMemo(fieldBytes); }
    const MemoSource* memoSource() const { return this; }

    std::shared_ptr<Tag> findTag(std::string_view name) const;
    std::shared_ptr<Tag> makeTag(const TagDef& def) const;
    void makeKey(const Tag& tag, const char* record, std::string& out) const;
    // Ad-hoc orders (Cursor::setOrderExpression) kept up to date while a
    // cursor uses them.
    std::shared_ptr<Tag> addTemporaryTag(const std::string& expression, bool descending);

    // Record locks belong to a cursor (its owner id) within the process
    // and to this open file across processes.  In a transaction a shared
    // table keeps the locks of the records the group changed, and its
    // append lock, until the group ends: another user could otherwise
    // write a record or take a record number that the commit then
    // overwrites.  Those locks are the transaction's (owner 0), and every
    // cursor of this process may still edit those records.
    bool lockRecord(std::uint32_t recno, std::uint64_t owner);
    void unlockRecord(std::uint32_t recno, std::uint64_t owner);
    void unlockAll(std::uint64_t owner);
    static constexpr std::uint64_t kTransactionOwner = 0;

    // Record numbers change when a pack removes records, a zap empties the
    // table or a rollback drops the records the group appended.  A cursor
    // notes the generation it last saw and follows its record through
    // the changes since: the number the record has now, or 0 when it is
    // gone (or the cursor is too many changes behind to tell).
    std::uint64_t renumbering() const { return renumberGeneration_; }
    std::uint32_t followRecord(std::uint32_t recno, std::uint64_t since) const;

    static std::shared_ptr<Table> findOpen(const std::filesystem::path& dbfPath);
    static bool anyOpenIn(const std::filesystem::path& folder);

    // -- used by Transaction -----------------------------------------------
    bool hasPending() const {
        return !overlay_.empty() || count_ != fileCount_ || !memoOverlay_.empty();
    }
    std::vector<detail::WriteOp> pendingOps();
    // The writes that put the files back as they were before the pending
    // group, for a commit that failed after writing part of it.
    std::vector<detail::WriteOp> undoOps() const;
    void applyOps(const std::vector<detail::WriteOp>& ops);
    void finishCommit();
    void rollbackPending();
    bool inTransaction() const;
    void joinTransaction();
    // Throws XbaseError(InvalidState) for a write outside a write group to
    // a table that needs one.
    void requireWriteGroup(const char* what) const;

    // -- internals ---------------------------------------------------------
    void loadTags(const std::vector<TagDef>* expected);
    // Why the open index file cannot be trusted; empty when it can.
    std::string indexDoubt();
    // Writes the index file for `tags` from the records and uses it.
    void writeIndexFile(const std::vector<std::shared_ptr<Tag>>& tags);
    void rebuildIndexFile(const std::vector<TagDef>& defs);
    void attachIndexFile();
    void setIndexFlag(bool present);
    std::vector<std::string> collectEntries(const std::vector<Tag*>& which);
    void buildTemporary(const std::vector<Tag*>& which);
    // Index writes outside the journal: the file is marked first, so that
    // a crash before the changes are complete (and flushed) is noticed at
    // the next open, which then writes the index anew.  In exclusive use
    // the changed pages are written in batches (and at a flush, a close and
    // before a transaction), since no one else reads the file meanwhile;
    // in shared use at once.
    void beginUnjournaledIndexWrite();
    void endUnjournaledIndexWrite();
    void writeIndexChanges();
    // Shared use: index changes are made under the index lock, on the file
    // as another user may have left it.
    void lockIndexForWrite();
    void unlockIndexAfterWrite();
    void reopenIndexIfChanged();
    // Notes the index file's identity, size and times as this table left them.
    void noteIndexFile();
    void indexReplace(std::uint32_t recno, const char* oldRec, const char* newRec,
                      bool temporaryOnly = false);
    void indexInsert(std::uint32_t recno, const char* rec);
    void indexErase(std::uint32_t recno, const char* rec, bool temporaryOnly = false);
    void stampHeader();
    void refreshStat();
    void requireExclusiveNoTransaction(const char* what) const;
    std::uint64_t recordOffset(std::uint32_t recno) const {
        return headerLength_ + std::uint64_t(recno - 1) * recordLength_;
    }
    // The first memo block after every block the memo file holds: new
    // memos go there whatever the file's free-block pointer says, so that
    // a stale or damaged pointer never sends them over memos in use.
    std::uint32_t memoEndBlock() const;
    // Shared tables in a transaction: takes the append lock for the rest of
    // the group and picks up what other users appended before.
    void holdAppendLockForTransaction();
    void holdIndexLockForTransaction();
    // After other users' writes: their index pages, the ad-hoc orders anew.
    void followOtherWriters();
    void releaseTransactionLocks();
    void noteRenumbering(std::uint32_t limit, std::vector<std::uint32_t> removed);

    std::string name_;
    std::filesystem::path folder_, dbfPath_, fptPath_, cdxPath_;
    OpenMode mode_ = OpenMode::Exclusive;
    EngineSettings settings_;
    // Set when a company database opened the table: writes outside a write
    // group are refused (see EngineSettings::writesNeedGroup).
    bool writesNeedGroup_ = false;
    std::shared_ptr<detail::FolderContext> context_;
    detail::Fd fd_, memoFd_;
    std::uint8_t versionByte_ = 0x03;
    std::uint16_t headerLength_ = 0;
    std::uint16_t recordLength_ = 0;
    std::vector<FieldInfo> fields_;
    FieldNames fieldNames_;
    std::uint64_t serial_ = 0;
    bool hasMemo_ = false;
    std::uint32_t memoBlockSize_ = 64;
    std::uint32_t memoNextFree_ = 0;      // with pending memo writes
    std::uint32_t memoNextFreeFile_ = 0;  // as on disk

    std::uint32_t count_ = 0;      // records, pending appends included
    std::uint32_t fileCount_ = 0;  // records as in the file header
    std::uint64_t version_ = 1;
    bool headerStamped_ = false;

    std::vector<std::shared_ptr<Tag>> tags_;
    std::vector<std::weak_ptr<Tag>> tempTags_;
    std::string indexProblem_;
    std::shared_ptr<detail::CdxFile> cdx_;
    std::vector<std::pair<std::uint64_t, std::string>> cdxUndo_;  // pages before the commit
    bool indexRebuiltOnOpen_ = false;
    bool indexUnsynced_ = false;  // index pages written since the last flush
    bool indexLocked_ = false;    // shared use: the index lock is held
    bool txIndexLock_ = false;    // ... until the transaction ends
    std::int64_t cdxMtime_ = 0, cdxCtime_ = 0;
    std::uint64_t cdxSize_ = 0, cdxIno_ = 0;

    // Sequential reads fill this window of records.
    std::string cache_;
    std::uint32_t cacheFirst_ = 0, cacheCount_ = 0, lastRead_ = 0;

    // Writes of an open transaction, not yet in the files.
    std::unordered_map<std::uint32_t, std::string> overlay_;
    std::unordered_map<std::uint32_t, std::string> before_;
    std::map<std::uint32_t, std::string> memoOverlay_;
    bool stampPending_ = false;

    std::unordered_map<std::uint32_t, std::uint64_t> recordLocks_;
    bool txAppendLock_ = false;

    // The latest renumberings: records above `limit` and those in
    // `removed` (sorted, old numbers) went; the others moved down past
    // the removed ones.
    struct Renumbering {
        std::uint64_t generation = 0;
        std::uint32_t limit = 0;
        std::vector<std::uint32_t> removed;
    };
    std::uint64_t renumberGeneration_ = 0;
    std::deque<Renumbering> renumberings_;
    mutable Value keyValue_;
    std::int64_t statMtime_ = 0, statCtime_ = 0;
    std::uint64_t statSize_ = 0;
    std::uint64_t statIno_ = 0;
    // The process that opened the table: a forked child opens its own.
    long ownerPid_ = 0;
};

}  // namespace tv::xbase
