#pragma once
// FoxPro compact compound index files (.CDX): one file per table, a tag
// directory (itself a compact index whose keys are the tag names and whose
// "record numbers" are the offsets of the tag headers) and one B-tree of
// 512-byte nodes per tag.  Leaf nodes hold the keys compressed (leading
// bytes shared with the previous key and trailing blanks left out, record
// number and both counts packed in a few bytes per entry); interior nodes
// hold, per child, the child's last key, its record number and the child's
// offset.  Keys of a tag order by their bytes, then by record number;
// descending tags are stored in ascending order with the descending mark,
// and read backwards by the cursors.  Internal to the engine.
//
// Pages are read on demand and kept decoded in memory.  Changes stay in
// memory (dirty pages) until the table writes them: through the journal at
// a commit; outside a transaction in batches, with the file marked as
// being written until the table is flushed (see table.h).  Freed nodes are not
// reused; a reindex writes a compact file again.
//
// The directory header carries, in bytes the format leaves reserved, this
// engine's note of the record count the index was last written for and
// whether unjournaled writes were under way; a table that finds the note
// missing checks the index by other means (see Table::loadTags).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/xbase/file_util.h"
#include "platform/xbase/tag_index.h"
#include "platform/xbase/xbase_types.h"

namespace tv::xbase::detail {

inline constexpr std::uint32_t kCdxPageSize = 512;
inline constexpr std::uint32_t kCdxNone = 0xFFFFFFFFu;

struct CdxTagHeader {
    std::string name;        // as stored, upper case
    std::string expression;  // the key expression as written in the file
    std::string filter;      // the FOR expression, empty when none
    bool unique = false;
    bool descending = false;
    std::uint16_t keyLength = 0;
    std::uint32_t headerOffset = 0;
};

// This engine's note in the directory header.
struct CdxNote {
    bool present = false;
    bool unjournaled = false;  // writes outside the journal were under way
    std::uint32_t recordCount = 0;
};

// A tag to write into a new file: its header and its entries, sorted, each
// the key followed by the big-endian record number.
struct CdxBuildTag {
    CdxTagHeader header;
    bool characterKeys = true;
    const std::string* entries = nullptr;
};

class CdxFile;

// The B-tree of one tag as a TagIndex.
std::unique_ptr<TagIndex> MakeCdxTagIndex(std::shared_ptr<CdxFile> file, std::size_t tagNumber,
                                          bool characterKeys);

class CdxFile : public std::enable_shared_from_this<CdxFile> {
public:
    // Reads the directory and the tag headers; throws XbaseError(BadFormat)
    // when the file is not a compound index this engine can read.
    static std::shared_ptr<CdxFile> open(Fd fd, std::string what);
    // The bytes of a complete file holding the given tags (each tag's
    // entries already sorted), with the note for `recordCount`.
    static std::string build(const std::vector<CdxBuildTag>& tags, std::uint32_t recordCount);

    const std::vector<CdxTagHeader>& tags() const { return tags_; }
    const CdxNote& note() const { return note_; }
    void setNote(bool unjournaled, std::uint32_t recordCount);
    int fd() const { return fd_.get(); }

    bool hasChanges() const;
    std::size_t changedNodeCount() const { return dirty_.size(); }
    // The changed pages as (offset, bytes), and the bytes they had before.
    std::vector<std::pair<std::uint64_t, std::string>> changedPages() const;
    std::vector<std::pair<std::uint64_t, std::string>> pagesBefore() const;
    // Writes the changed pages to the file (without flushing it).
    void writeChanges();
    // The changes are in the file (written through the journal).
    void changesWritten();
    // Forgets the changes: the file's content counts again.
    void discardChanges();
    // Forgets every page read (another process changed the file).
    void forgetPages();

    // -- used by the tag indexes --------------------------------------------
    struct Node {
        bool leaf = true;
        bool root = false;
        std::uint32_t left = kCdxNone, right = kCdxNone;
        std::string keys;  // count() * keyLength bytes
        std::vector<std::uint32_t> recnos;
        std::vector<std::uint32_t> children;  // interior nodes only
        std::size_t storedKeyBytes = 0;       // leaf nodes: compressed key bytes
        std::uint32_t maxRecno = 0;           // leaf nodes: an upper bound
        bool dirty = false;                   // changed since the file was written
        std::size_t count() const { return recnos.size(); }
    };
    Node& node(std::uint32_t offset, std::size_t tagNumber);
    void touch(std::uint32_t offset);
    std::uint32_t newNode(std::size_t tagNumber, Node n);
    std::uint32_t root(std::size_t tagNumber);
    void setRoot(std::size_t tagNumber, std::uint32_t offset);
    char fillByte(std::size_t tagNumber) const { return fill_[tagNumber]; }

private:
    CdxFile() = default;
    std::string readPage(std::uint32_t offset) const;
    Node decode(const std::string& page, std::size_t tagNumber) const;
    std::string encode(const Node& n, std::size_t tagNumber) const;
    std::string encodedHeaderPage(std::uint32_t offset) const;
    void forgetChangeMarks();

    Fd fd_;
    std::string what_;
    std::uint64_t fileEnd_ = 0;       // with the nodes added since the last write
    std::uint64_t fileEndSaved_ = 0;  // as in the file
    std::vector<CdxTagHeader> tags_;
    std::vector<char> fill_;
    std::vector<std::uint32_t> roots_, rootsSaved_;
    std::unordered_map<std::uint32_t, std::size_t> tagOfHeader_;
    CdxNote note_, noteSaved_;
    std::string directoryPage_;  // the first 512 bytes as read
    std::unordered_map<std::uint32_t, std::string> tagHeaderPages_;
    std::unordered_map<std::uint32_t, Node> nodes_;
    // The nodes used last, by page number: most look-ups of a write find
    // their node here.  Map entries do not move, so the pointers hold until
    // a node leaves the map (discardChanges clears this too).
    std::array<std::pair<std::uint32_t, Node*>, 256> recent_{};
    std::unordered_map<std::uint32_t, std::size_t> nodeTag_;
    std::vector<std::uint32_t> dirty_;  // node offsets changed, in order
    std::unordered_map<std::uint32_t, std::string> before_;
    bool headerDirty_ = false;
    std::vector<bool> rootDirty_;

    friend std::unique_ptr<TagIndex> MakeCdxTagIndex(std::shared_ptr<CdxFile>, std::size_t, bool);
};

}  // namespace tv::xbase::detail
