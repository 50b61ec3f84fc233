#pragma once
// The index layer: one ordered set of (key, record number) entries per
// tag.  Keys have a fixed length per tag; entries order by key bytes, then
// by record number, so every entry is unique and a cursor can find its
// place again after any change.
//
// TagIndex is the interface the table and cursors use.  The tags of a
// table live in its compound index file (cdx_index.h); ad-hoc orders of
// the cursors, and the sorting of a reindex, use MemoryTagIndex, which
// keeps the entries in memory.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tv::xbase {

class TagIndex {
public:
    // A place in the index; valid until the index next changes.
    struct Pos {
        std::uint32_t block = 0;
        std::uint32_t slot = 0;
        bool operator==(const Pos&) const = default;
    };

    virtual ~TagIndex() = default;

    virtual std::size_t keyLength() const = 0;
    virtual std::size_t size() const = 0;

    virtual void insert(std::string_view key, std::uint32_t recno) = 0;
    // False when the entry was not there.
    virtual bool erase(std::string_view key, std::uint32_t recno) = 0;

    virtual Pos begin() const = 0;
    virtual Pos end() const = 0;
    virtual void next(Pos& p) const = 0;
    // False at begin().
    virtual bool prev(Pos& p) const = 0;

    // First entry whose key, cut to the prefix's length, is >= prefix
    // (lowerPrefix) or > prefix (upperPrefix).
    virtual Pos lowerPrefix(std::string_view prefix) const = 0;
    virtual Pos upperPrefix(std::string_view prefix) const = 0;
    // First entry >= (key, recno) or > (key, recno); key has full length.
    virtual Pos lowerEntry(std::string_view key, std::uint32_t recno) const = 0;
    virtual Pos upperEntry(std::string_view key, std::uint32_t recno) const = 0;

    virtual std::string_view keyAt(Pos p) const = 0;
    virtual std::uint32_t recnoAt(Pos p) const = 0;

    std::size_t entryLength() const { return keyLength() + 4; }
};

// A memory index holding `entries`: unsorted entries, each the key
// followed by the big-endian record number.
std::unique_ptr<TagIndex> MakeMemoryTagIndex(std::size_t keyLength, std::string entries = {});

// Appends one entry (key then big-endian record number) to a load buffer.
void AppendIndexEntry(std::string& buffer, std::string_view key, std::uint32_t recno);

}  // namespace tv::xbase
