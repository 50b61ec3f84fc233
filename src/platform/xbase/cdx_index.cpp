/*
 * Reads, builds and edits compound index files, in which every tag is a B-tree of fixed-size pages
 * and a directory tree at the start of the file maps tag names to tag header offsets.
 * CdxFile::open reads the directory and the tag headers. CdxFile::node then loads pages into a
 * cache only when they are first needed, and edits mark them with touch, newNode or setRoot.
 * changedPages and pagesBefore give the new and the old bytes of every marked page, writeChanges
 * or changesWritten make the current state the saved one, and discardChanges goes back to it.
 * CdxTagIndex searches and edits one tag's tree through that shared cache. CdxFile::build writes a
 * whole file from sorted entries.
 */
#include "platform/xbase/cdx_index.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace tv::xbase::detail {

namespace {

// A leaf header has attributes, count and the left and right links (12 bytes), free space at 12,
// the record mask at 14, then the dup mask, trail mask, record bits, dup bits, trail bits and
// entry width in bytes 18..23, all as EncodeNode writes them.
constexpr std::size_t kLeafHeader = 24;
constexpr std::size_t kLeafSpace = kCdxPageSize - kLeafHeader;  // 488
// An interior header has only attributes, count and the two sibling links. Each entry after it is
// the full key, a big-endian record number and a big-endian child offset.
constexpr std::size_t kInteriorHeader = 12;
constexpr std::size_t kInteriorSpace = kCdxPageSize - kInteriorHeader;  // 500
// Directory keys are tag names cut or padded with blanks to this length.
constexpr std::uint16_t kDirectoryKeyLength = 10;
// Option bits read from byte 14 of a header: open requires the compact and compound bits in the
// directory header and the compact bit in each tag header.
constexpr std::uint8_t kOptionsCompact = 0x20;
constexpr std::uint8_t kOptionsCompound = 0x40;
constexpr std::uint8_t kOptionsUnique = 0x01;
constexpr std::uint8_t kOptionsFor = 0x08;
// Option bytes that build writes into the directory header and into each tag header.
constexpr std::uint8_t kDirectoryOptions = 0xE0;
constexpr std::uint8_t kTagOptions = 0x60;
constexpr std::uint8_t kSignature = 0x01;
// This engine's note: bytes 480..491 of the directory header, reserved
// (zero) in the format.
constexpr std::size_t kNoteOffset = 480;
// These four bytes at kNoteOffset mark the note as present. The unjournaled flag is at +4 and the
// little-endian record count at +8.
constexpr char kNoteMagic[4] = {'T', 'V', 'X', 'N'};
// A tag header is two pages long, and its second page is the expression pool: the key expression
// ends at its first NUL, and a FOR expression starts at the offset stored in bytes 510..511.
constexpr std::size_t kExpressionPool = 512;

// Each byte is taken as unsigned before shifting, so a byte above 127 cannot sign-extend into the
// higher bits.
std::uint32_t Le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) | std::uint32_t(u[1]) << 8 | std::uint32_t(u[2]) << 16 |
           std::uint32_t(u[3]) << 24;
}
std::uint16_t Le16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint16_t(u[0] | u[1] << 8);
}
// Big-endian is used for interior record numbers and child offsets, and also for the record
// numbers in the entry strings that build gets.
std::uint32_t Be32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) << 24 | std::uint32_t(u[1]) << 16 | std::uint32_t(u[2]) << 8 | u[3];
}
void PutLe32(char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = char((v >> (8 * i)) & 0xFF);
}
void PutLe16(char* p, std::uint16_t v) {
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}
void PutBe32(char* p, std::uint32_t v) {
    p[0] = char(v >> 24);
    p[1] = char(v >> 16);
    p[2] = char(v >> 8);
    p[3] = char(v);
}

// The number of bits needed to hold v, never less than 1. For example, BitsFor(0) is 1,
// BitsFor(10) is 4 and BitsFor(256) is 9.
int BitsFor(std::uint64_t v) {
    int b = 1;
    while (b < 64 && (v >> b) != 0) ++b;
    return b;
}

// Bytes of a key a leaf stores after `prev` (null for a node's first key):
// the key less its trailing fill and less the bytes it shares with `prev`.
std::size_t TrailOf(const char* key, std::size_t len, char fill) {
    // Counts the fill bytes at the end of the key. A key made only of fill gives len.
    std::size_t t = 0;
    while (t < len && key[len - 1 - t] == fill) ++t;
    return t;
}
// The number of leading bytes that key shares with prev, counted up to limit.
std::size_t DupOf(const char* prev, const char* key, std::size_t limit) {
    std::size_t d = 0;
    while (d < limit && prev[d] == key[d]) ++d;
    return d;
}
// The first key of a node passes a null prev and shares nothing. The shared count is limited to
// the bytes before the trailing fill, so fill is always counted as trail. Example with length 10:
// "SMITH" plus 5 blanks after "SMALL" plus 5 blanks has trail 5 and shares 2 bytes ("SM"), so 3
// bytes ("ITH") are stored.
std::size_t StoredBytes(const char* prev, const char* key, std::size_t len, char fill) {
    const std::size_t keep = len - TrailOf(key, len, fill);
    return keep - (prev ? DupOf(prev, key, keep) : 0);
}

XbaseError Bad(const std::string& what, const std::string& why) {
    return XbaseError(ErrorCode::BadFormat, "The index file " + what + " is damaged: " + why);
}

// The packed info of one leaf entry: a record-number field of recBits bits, then the dup and trail
// counts of dtBits bits each, over `bytes` bytes.
struct LeafLayout {
    int recBits, dtBits, bytes;
};
// The dup and trail fields must hold counts up to the key length. The record field gets whatever
// bits are left in the whole bytes, capped at 32. Example: key length 10 gives dtBits 4; a largest
// record of 1000 needs 10 bits, so 18 bits round up to 3 bytes and recBits is min(32, 24-8) = 16.
LeafLayout LayoutFor(std::size_t keyLength, std::uint32_t maxRecno) {
    LeafLayout l{};
    l.dtBits = BitsFor(keyLength);
    const int need = BitsFor(maxRecno) + 2 * l.dtBits;
    l.bytes = (need + 7) / 8;
    l.recBits = std::min(32, l.bytes * 8 - 2 * l.dtBits);
    return l;
}

// Each interior entry takes the key plus 8 bytes. Example: with key length 10, kInteriorSpace/18
// gives 27 entries per node.
std::size_t InteriorCapacity(std::size_t keyLength) {
    return kInteriorSpace / (keyLength + 8);
}

// Recomputes the compressed size and record-number bound of a leaf.
void Measure(CdxFile::Node& n, std::size_t kl, char fill) {
    // storedKeyBytes is the sum of StoredBytes over the keys, each measured against its
    // predecessor, which is exactly what EncodeNode will pack. Every change other than insert's
    // incremental update recomputes it here.
    n.storedKeyBytes = 0;
    n.maxRecno = 0;
    for (std::size_t i = 0; i < n.count(); ++i) {
        n.storedKeyBytes += StoredBytes(i ? n.keys.data() + (i - 1) * kl : nullptr,
                                        n.keys.data() + i * kl, kl, fill);
        n.maxRecno = std::max(n.maxRecno, n.recnos[i]);
    }
}

// The entry width follows maxRecno, so a larger record number can make a leaf overflow without
// adding any key bytes.
bool LeafFits(const CdxFile::Node& n, std::size_t kl) {
    return n.count() * std::size_t(LayoutFor(kl, n.maxRecno).bytes) + n.storedKeyBytes <=
           kLeafSpace;
}

// A leaf's info entries grow forward from the header, and its key bytes are packed backward from
// the page end in entry order, so the first key ends at the last byte. The caller must pass a node
// that fits (LeafFits); otherwise the free-space field underflows. The record bound is taken from
// recnos, not from the cached maxRecno.
std::string EncodeNode(const CdxFile::Node& n, std::size_t kl, char fill) {
    std::string p(kCdxPageSize, '\0');
    // Attribute bit 1 marks the root and bit 2 a leaf; DecodeNode rejects any other bits.
    PutLe16(p.data(), std::uint16_t((n.root ? 1 : 0) | (n.leaf ? 2 : 0)));
    PutLe16(p.data() + 2, std::uint16_t(n.count()));
    PutLe32(p.data() + 4, n.left);
    PutLe32(p.data() + 8, n.right);
    if (!n.leaf) {
        char* e = p.data() + kInteriorHeader;
        for (std::size_t i = 0; i < n.count(); ++i, e += kl + 8) {
            std::memcpy(e, n.keys.data() + i * kl, kl);
            PutBe32(e + kl, n.recnos[i]);
            PutBe32(e + kl + 4, n.children[i]);
        }
        return p;
    }
    std::uint32_t maxRec = 0;
    for (auto r : n.recnos) maxRec = std::max(maxRec, r);
    const LeafLayout l = LayoutFor(kl, maxRec);
    std::size_t keyEnd = kCdxPageSize, used = 0;
    for (std::size_t i = 0; i < n.count(); ++i) {
        const char* key = n.keys.data() + i * kl;
        const std::size_t trail = TrailOf(key, kl, fill);
        // The shared prefix is measured only over the bytes before the trailing fill, as
        // StoredBytes does, so the bytes written equal storedKeyBytes.
        const std::size_t dup = i ? DupOf(key - kl, key, kl - trail) : 0;
        const std::size_t len = kl - trail - dup;
        keyEnd -= len;
        std::memcpy(p.data() + keyEnd, key + dup, len);
        used += len;
        // The record number takes the low bits, then dup, then trail. Example with recBits 16 and
        // dtBits 4: record 1000, dup 2 and trail 5 pack as 1000 | 2<<16 | 5<<20.
        const std::uint64_t info = std::uint64_t(n.recnos[i]) | std::uint64_t(dup) << l.recBits |
                                   std::uint64_t(trail) << (l.recBits + l.dtBits);
        for (int b = 0; b < l.bytes; ++b)
            p[kLeafHeader + i * std::size_t(l.bytes) + std::size_t(b)] =
                char((info >> (8 * b)) & 0xFF);
    }
    const std::size_t free = kLeafSpace - n.count() * std::size_t(l.bytes) - used;
    PutLe16(p.data() + 12, std::uint16_t(free));
    // Shifting 1u by 32 is undefined, so a full 32-bit record field gets its all-ones mask
    // directly.
    PutLe32(p.data() + 14, l.recBits >= 32 ? 0xFFFFFFFFu : (1u << l.recBits) - 1);
    // The dup and trail counts have the same width, so their masks and bit counts are equal.
    p[18] = char((1u << l.dtBits) - 1);
    p[19] = char((1u << l.dtBits) - 1);
    p[20] = char(l.recBits);
    p[21] = char(l.dtBits);
    p[22] = char(l.dtBits);
    p[23] = char(l.bytes);
    return p;
}

// Reads the masks and widths from the page itself rather than from LayoutFor, so a leaf with other
// field widths still decodes. Each full key is rebuilt from the previous key's first dup bytes,
// its own stored bytes and trail fill bytes.
CdxFile::Node DecodeNode(const std::string& p, std::size_t kl, char fill, const std::string& what) {
    CdxFile::Node n;
    const std::uint16_t attr = Le16(p.data());
    // Any attribute bits besides root and leaf make the page damaged.
    if (attr > 3) throw Bad(what, "a node has unknown attributes");
    n.root = attr & 1;
    n.leaf = attr & 2;
    const std::size_t count = Le16(p.data() + 2);
    n.left = Le32(p.data() + 4);
    n.right = Le32(p.data() + 8);
    n.keys.resize(count * kl);
    n.recnos.resize(count);
    if (!n.leaf) {
        // An empty interior node is refused because the descents read its first or last child.
        if (count * (kl + 8) > kInteriorSpace || count == 0)
            throw Bad(what, "an interior node holds a bad count");
        n.children.resize(count);
        const char* e = p.data() + kInteriorHeader;
        for (std::size_t i = 0; i < count; ++i, e += kl + 8) {
            std::memcpy(n.keys.data() + i * kl, e, kl);
            n.recnos[i] = Be32(e + kl);
            n.children[i] = Be32(e + kl + 4);
        }
        return n;
    }
    const std::uint32_t recMask = Le32(p.data() + 14);
    const unsigned dupMask = static_cast<unsigned char>(p[18]);
    const unsigned trailMask = static_cast<unsigned char>(p[19]);
    const int recBits = static_cast<unsigned char>(p[20]);
    const int dupBits = static_cast<unsigned char>(p[21]);
    const int bytes = static_cast<unsigned char>(p[23]);
    // These checks keep every shift below 64 bits and the info array inside the page.
    if (bytes < 1 || bytes > 8 || recBits < 1 || recBits > 32 || recBits + dupBits > 64 ||
        kLeafHeader + count * std::size_t(bytes) > kCdxPageSize)
        throw Bad(what, "a leaf node has a bad layout");
    std::size_t keyEnd = kCdxPageSize;
    std::string prev(kl, fill);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t info = 0;
        for (int b = 0; b < bytes; ++b)
            info |= std::uint64_t(static_cast<unsigned char>(
                        p[kLeafHeader + i * std::size_t(bytes) + std::size_t(b)]))
                    << (8 * b);
        const std::uint32_t rec = std::uint32_t(info & recMask);
        const std::size_t dup = std::size_t((info >> recBits) & dupMask);
        const std::size_t trail = std::size_t((info >> (recBits + dupBits)) & trailMask);
        // The first key has no predecessor, so a nonzero dup count in it is damage, as is a dup
        // plus trail longer than the key.
        if (dup + trail > kl || (i == 0 && dup != 0)) throw Bad(what, "a leaf key has bad counts");
        const std::size_t len = kl - dup - trail;
        // The key bytes, growing down from the page end, must not reach the info array.
        if (keyEnd < kLeafHeader + count * std::size_t(bytes) + len)
            throw Bad(what, "leaf keys overlap");
        keyEnd -= len;
        char* key = n.keys.data() + i * kl;
        std::memcpy(key, prev.data(), dup);
        std::memcpy(key + dup, p.data() + keyEnd, len);
        std::memset(key + dup + len, fill, trail);
        prev.assign(key, kl);
        n.recnos[i] = rec;
    }
    // The size and record bound are measured the way EncodeNode would write them, so insert's
    // incremental size updates start from a consistent value.
    Measure(n, kl, fill);
    return n;
}

// The order of every tree: full-length keys compared as bytes, then equal keys ordered by record
// number, so entries with duplicate keys stay distinct and sorted.
int CompareEntry(const char* key, std::uint32_t rec, std::string_view k, std::uint32_t r,
                 std::size_t kl) {
    const int c = std::memcmp(key, k.data(), kl);
    if (c != 0) return c;
    return rec < r ? -1 : rec > r ? 1 : 0;
}

}  // namespace

// ---- the file -----------------------------------------------------------------

std::string CdxFile::readPage(std::uint32_t offset) const {
    // Page 0 is the directory header, so no node can live there. Pages added since the last save
    // exist only in memory, so offsets past the saved end are refused too.
    if (offset % kCdxPageSize != 0 || offset < kCdxPageSize ||
        std::uint64_t(offset) + kCdxPageSize > fileEndSaved_)
        throw Bad(what_, "a node pointer leads outside the file");
    std::string p(kCdxPageSize, '\0');
    ReadAt(fd_.get(), offset, p.data(), p.size(), what_);
    return p;
}

std::shared_ptr<CdxFile> CdxFile::open(Fd fd, std::string what) {
    std::shared_ptr<CdxFile> f(new CdxFile());
    f->fd_ = std::move(fd);
    f->what_ = std::move(what);
    const std::uint64_t size = FileSize(f->fd_.get(), f->what_);
    // Directory header, its expression pool and the directory leaf need at least three pages. The
    // upper bound leaves room for one more page below the 32-bit offset limit.
    if (size < 3 * kCdxPageSize || size > 0xFFFFFE00u)
        throw Bad(f->what_, "the file has a bad size");
    // A partial page at the end of the file is ignored.
    f->fileEnd_ = f->fileEndSaved_ = size - size % kCdxPageSize;
    f->directoryPage_.resize(kCdxPageSize);
    ReadAt(f->fd_.get(), 0, f->directoryPage_.data(), kCdxPageSize, f->what_);
    const std::string& d = f->directoryPage_;
    if (Le16(d.data() + 12) != kDirectoryKeyLength ||
        (static_cast<unsigned char>(d[14]) & (kOptionsCompact | kOptionsCompound)) !=
            (kOptionsCompact | kOptionsCompound))
        throw XbaseError(ErrorCode::BadFormat, f->what_ + " is not a FoxPro compound index");
    // Without the marker the note stays at its default, not present.
    if (std::memcmp(d.data() + kNoteOffset, kNoteMagic, 4) == 0) {
        f->note_.present = true;
        f->note_.unjournaled = d[kNoteOffset + 4] != 0;
        f->note_.recordCount = Le32(d.data() + kNoteOffset + 8);
    }
    // This copy is the state that discardChanges returns to.
    f->noteSaved_ = f->note_;

    // The directory: its leaves from the leftmost, following the siblings.
    std::vector<std::pair<std::string, std::uint32_t>> entries;
    std::set<std::uint32_t> seen;
    // Starts at the directory root (header bytes 0..3) and follows first children down to the
    // leftmost leaf. The seen set turns a cycle into an error instead of an endless loop.
    std::uint32_t at = Le32(d.data());
    for (;;) {
        if (!seen.insert(at).second) throw Bad(f->what_, "the tag directory loops");
        const Node n = DecodeNode(f->readPage(at), kDirectoryKeyLength, ' ', f->what_);
        if (n.leaf) break;
        at = n.children.front();
    }
    // Walks right through the sibling leaves. No walk can pass more leaves than the file has
    // pages, so the guard catches sibling cycles.
    for (std::size_t guard = 0; at != kCdxNone; ++guard) {
        if (guard > size / kCdxPageSize) throw Bad(f->what_, "the tag directory loops");
        const Node n = DecodeNode(f->readPage(at), kDirectoryKeyLength, ' ', f->what_);
        if (!n.leaf) throw Bad(f->what_, "the tag directory mixes node kinds");
        for (std::size_t i = 0; i < n.count(); ++i) {
            std::string name(n.keys.data() + i * kDirectoryKeyLength, kDirectoryKeyLength);
            while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
            entries.emplace_back(std::move(name), n.recnos[i]);
        }
        at = n.right;
    }
    // Tags are numbered in file order of their headers, not in the directory's name order. For a
    // file from build, that is the order of the tags given to it.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& [name, offset] : entries) {
        // A tag header needs both of its pages inside the file.
        if (offset % kCdxPageSize != 0 || offset < kCdxPageSize ||
            std::uint64_t(offset) + 2 * kCdxPageSize > size)
            throw Bad(f->what_, "tag " + name + " has no header");
        std::string h(2 * kCdxPageSize, '\0');
        ReadAt(f->fd_.get(), offset, h.data(), h.size(), f->what_);
        CdxTagHeader t;
        t.name = name;
        t.headerOffset = offset;
        t.keyLength = Le16(h.data() + 12);
        const auto options = static_cast<unsigned char>(h[14]);
        // Key lengths outside 1..240 or a header without the compact bit are refused.
        if (t.keyLength == 0 || t.keyLength > 240 || !(options & kOptionsCompact))
            throw Bad(f->what_, "tag " + name + " has a bad header");
        t.unique = options & kOptionsUnique;
        t.descending = Le16(h.data() + 502) != 0;
        const char* pool = h.data() + kExpressionPool;
        // Without a NUL the expression takes the whole pool.
        const std::size_t keyEnd = std::find(pool, pool + kExpressionPool, '\0') - pool;
        t.expression.assign(pool, keyEnd);
        if (options & kOptionsFor) {
            // The stored start of the FOR expression is clamped to the pool and moved past the key
            // expression's terminator. Example: for key "NAME", keyEnd is 4 and a stored start of
            // 5 is kept.
            std::size_t from = std::min<std::size_t>(Le16(h.data() + 510), kExpressionPool);
            if (from <= keyEnd) from = keyEnd + 1;
            if (from < kExpressionPool) {
                const char* fp = pool + from;
                t.filter.assign(fp, std::find(fp, pool + kExpressionPool, '\0'));
            }
            if (t.filter.empty())
                t.filter = ".T.";  // marked filtered: never mistaken for a plain tag
        }
        // Only the first header page is kept; it is the base that encodedHeaderPage rewrites with
        // a new root, and the pool page is never rewritten.
        f->tagOfHeader_[offset] = f->tags_.size();
        f->tagHeaderPages_[offset] = h.substr(0, kCdxPageSize);
        f->roots_.push_back(Le32(h.data()));
        f->tags_.push_back(std::move(t));
    }
    f->rootsSaved_ = f->roots_;
    // Every tag starts with blank fill. MakeCdxTagIndex sets the real fill, and it must do so
    // before any node of that tag is decoded.
    f->fill_.assign(f->tags_.size(), ' ');
    f->rootDirty_.assign(f->tags_.size(), false);
    return f;
}

namespace {

// A node of a built index with its place in the file.
struct BuiltNode {
    std::uint32_t offset;
    CdxFile::Node node;
    std::size_t keyLength;
    char fill;
};

// Packs sorted entries (key and big-endian record number) into full leaves.
std::vector<CdxFile::Node> PackLeaves(const std::string& entries, std::size_t kl, char fill) {
    const std::size_t el = kl + 4;
    const std::size_t count = entries.size() / el;
    std::vector<CdxFile::Node> level;
    CdxFile::Node cur;
    const char* prev = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        const char* e = entries.data() + i * el;
        const std::uint32_t rec = Be32(e + kl);
        const std::size_t stored = StoredBytes(prev, e, kl, fill);
        const std::uint32_t maxRec = std::max(cur.maxRecno, rec);
        // The width is taken with the new record number included, because it widens every entry of
        // the leaf.
        const std::size_t width = std::size_t(LayoutFor(kl, maxRec).bytes);
        // A leaf always takes its first entry, so any key, however long, goes somewhere.
        if (cur.count() > 0 &&
            (cur.count() + 1) * width + cur.storedKeyBytes + stored > kLeafSpace) {
            level.push_back(std::move(cur));
            cur = CdxFile::Node();
            prev = nullptr;
        }
        // A new leaf's first key shares nothing, so its size is measured without a predecessor.
        cur.storedKeyBytes += prev ? stored : StoredBytes(nullptr, e, kl, fill);
        cur.maxRecno = std::max(cur.maxRecno, rec);
        cur.keys.append(e, kl);
        cur.recnos.push_back(rec);
        // prev is taken again after each append because appending may move the bytes of cur.keys.
        prev = cur.keys.data() + (cur.count() - 1) * kl;
    }
    // An empty entry list still gives one empty leaf, so every tag has a root page.
    if (cur.count() > 0 || level.empty()) level.push_back(std::move(cur));
    return level;
}

// Packs sorted entries into full leaves and those into interior levels;
// gives the root's offset.  Nodes are placed from `next` on.
std::uint32_t BuildTree(std::vector<BuiltNode>& nodes, const std::string& entries, std::size_t kl,
                        char fill, std::uint64_t& next) {
    // Levels are built from the bottom up, each on consecutive pages from next, so sibling offsets
    // follow from positions. Each parent entry holds its child's last key and record number.
    // Example: 60 leaves with key length 10 (27 entries per interior node) give 3 interior nodes
    // of 27, 27 and 6 entries, and then one root.
    std::vector<CdxFile::Node> level = PackLeaves(entries, kl, fill);
    bool leaves = true;
    for (;;) {
        const std::size_t first = nodes.size();
        for (std::size_t i = 0; i < level.size(); ++i) {
            CdxFile::Node& n = level[i];
            n.leaf = leaves;
            n.left = i ? std::uint32_t(next + (i - 1) * kCdxPageSize) : kCdxNone;
            n.right =
                i + 1 < level.size() ? std::uint32_t(next + (i + 1) * kCdxPageSize) : kCdxNone;
            // The level's nodes are moved into nodes, so the parent level is built from
            // nodes[first..], not from level.
            nodes.push_back({std::uint32_t(next + i * kCdxPageSize), std::move(n), kl, fill});
        }
        next += level.size() * kCdxPageSize;
        // A level of one node is the root, and building stops there.
        if (level.size() == 1) {
            nodes.back().node.root = true;
            return nodes.back().offset;
        }
        const std::size_t cap = InteriorCapacity(kl);
        std::vector<CdxFile::Node> up;
        for (std::size_t i = first; i < nodes.size(); i += cap) {
            CdxFile::Node p;
            for (std::size_t j = i; j < std::min(nodes.size(), i + cap); ++j) {
                const CdxFile::Node& c = nodes[j].node;
                p.keys.append(c.keys.data() + (c.count() - 1) * kl, kl);
                p.recnos.push_back(c.recnos.back());
                p.children.push_back(nodes[j].offset);
            }
            up.push_back(std::move(p));
        }
        level = std::move(up);
        leaves = false;
    }
}

// Writes a tag header (or the directory's) at `h`.
void PutTagHeader(char* h, std::uint32_t root, std::uint16_t kl, std::uint8_t options,
                  bool descending, const std::string& expression) {
    PutLe32(h, root);
    PutLe32(h + 4, kCdxNone);
    PutLe16(h + 12, kl);
    h[14] = char(options);
    h[15] = char(kSignature);
    PutLe16(h + 502, descending ? 1 : 0);
    if (expression.size() + 2 > kExpressionPool)
        throw XbaseError(ErrorCode::BadExpression,
                         "The key expression " + expression + " is too long");
    std::memcpy(h + kExpressionPool, expression.data(), expression.size());
    const auto keyLen = std::uint16_t(expression.size() + 1);
    PutLe16(h + 504, std::uint16_t(keyLen + 1));  // key and (empty) FOR expression
    PutLe16(h + 506, 1);
    PutLe16(h + 510, keyLen);
}

}  // namespace

// Page 0 and its pool page are the directory header, page 2 is the directory leaf, and each tag
// then has its two header pages and its tree. The whole file is returned as one zero-filled
// string, so the note's unjournaled flag stays 0.
std::string CdxFile::build(const std::vector<CdxBuildTag>& tags, std::uint32_t recordCount) {
    std::vector<BuiltNode> nodes;
    // Layout: directory header, directory leaf, then per tag its header and
    // its nodes.
    std::uint64_t next = 3 * kCdxPageSize;
    std::vector<std::uint32_t> headerAt, rootAt;
    for (const auto& t : tags) {
        headerAt.push_back(std::uint32_t(next));
        next += 2 * kCdxPageSize;
        rootAt.push_back(
            BuildTree(nodes, *t.entries, t.header.keyLength, t.characterKeys ? ' ' : '\0', next));
        // The size is checked after each tag, so one tag past the limit stops the build.
        if (next > 0xFFFFFE00u) throw XbaseError(ErrorCode::Io, "The index file would exceed 4 GB");
    }
    std::vector<std::pair<std::string, std::uint32_t>> dir;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        // Names are cut or padded to the directory key length and sorted as bytes, so the
        // directory leaf is in key order. The directory must fit in one leaf.
        std::string name = tags[i].header.name.substr(0, kDirectoryKeyLength);
        name.resize(kDirectoryKeyLength, ' ');
        dir.emplace_back(std::move(name), headerAt[i]);
    }
    std::sort(dir.begin(), dir.end());
    Node dn;
    dn.root = true;
    for (const auto& [name, off] : dir) {
        dn.keys += name;
        dn.recnos.push_back(off);
    }
    Measure(dn, kDirectoryKeyLength, ' ');
    if (!LeafFits(dn, kDirectoryKeyLength))
        throw XbaseError(ErrorCode::BadExpression, "Too many tags for one index file");

    std::string out(next, '\0');
    // The directory header's root is the leaf at page 2, and its expression is empty.
    PutTagHeader(out.data(), 2 * kCdxPageSize, kDirectoryKeyLength, kDirectoryOptions, false, "");
    std::memcpy(out.data() + kNoteOffset, kNoteMagic, 4);
    PutLe32(out.data() + kNoteOffset + 8, recordCount);
    const std::string dpage = EncodeNode(dn, kDirectoryKeyLength, ' ');
    std::memcpy(out.data() + 2 * kCdxPageSize, dpage.data(), kCdxPageSize);
    for (std::size_t i = 0; i < tags.size(); ++i)
        PutTagHeader(out.data() + headerAt[i], rootAt[i], tags[i].header.keyLength, kTagOptions,
                     tags[i].header.descending, tags[i].header.expression);
    for (const auto& b : nodes) {
        const std::string page = EncodeNode(b.node, b.keyLength, b.fill);
        std::memcpy(out.data() + b.offset, page.data(), kCdxPageSize);
    }
    return out;
}

void CdxFile::setNote(bool unjournaled, std::uint32_t recordCount) {
    // An unchanged note returns early, so it causes no header write.
    if (note_.present && note_.unjournaled == unjournaled && note_.recordCount == recordCount)
        return;
    note_.present = true;
    note_.unjournaled = unjournaled;
    note_.recordCount = recordCount;
    headerDirty_ = true;
}

CdxFile::Node& CdxFile::node(std::uint32_t offset, std::size_t tag) {
    // recent_ is a small direct-mapped cache from page index to a node in nodes_. On a miss the
    // page is decoded on first use with its tag's key length and fill, and the tag is recorded.
    // The tag argument matters only on that first load.
    auto& slot = recent_[(offset / kCdxPageSize) % recent_.size()];
    if (slot.second && slot.first == offset) return *slot.second;
    auto it = nodes_.find(offset);
    if (it == nodes_.end()) {
        Node n = DecodeNode(readPage(offset), tags_[tag].keyLength, fill_[tag], what_);
        nodeTag_[offset] = tag;
        it = nodes_.emplace(offset, std::move(n)).first;
    }
    slot = {offset, &it->second};
    return it->second;
}

void CdxFile::touch(std::uint32_t offset) {
    // dirty_ lists each changed page once, in the order of its first change. The page must already
    // be known to nodeTag_.
    Node& n = node(offset, nodeTag_.at(offset));
    if (n.dirty) return;
    n.dirty = true;
    dirty_.push_back(offset);
}

std::uint32_t CdxFile::newNode(std::size_t tag, Node n) {
    // New pages are appended at the in-memory file end and reach the disk only through the change
    // list.
    if (fileEnd_ + kCdxPageSize > 0xFFFFFE00u) throw XbaseError(ErrorCode::Io, what_ + " is full");
    const auto offset = std::uint32_t(fileEnd_);
    fileEnd_ += kCdxPageSize;
    n.dirty = true;
    nodes_[offset] = std::move(n);
    nodeTag_[offset] = tag;
    dirty_.push_back(offset);
    return offset;
}

std::uint32_t CdxFile::root(std::size_t tag) {
    return roots_[tag];
}

void CdxFile::setRoot(std::size_t tag, std::uint32_t offset) {
    // Marks the tag's header page, whose bytes 0..3 hold the root, for rewriting.
    roots_[tag] = offset;
    rootDirty_[tag] = true;
}

bool CdxFile::hasChanges() const {
    return headerDirty_ || !dirty_.empty() ||
           std::find(rootDirty_.begin(), rootDirty_.end(), true) != rootDirty_.end();
}

std::string CdxFile::encodedHeaderPage(std::uint32_t offset) const {
    // Offset 0 is the directory header: the saved page with the current note stamped in. Any other
    // offset is a tag header with the current root in bytes 0..3.
    if (offset == 0) {
        std::string p = directoryPage_;
        std::memcpy(p.data() + kNoteOffset, kNoteMagic, 4);
        p[kNoteOffset + 4] = note_.unjournaled ? 1 : 0;
        PutLe32(p.data() + kNoteOffset + 8, note_.recordCount);
        return p;
    }
    std::string p = tagHeaderPages_.at(offset);
    PutLe32(p.data(), roots_[tagOfHeader_.at(offset)]);
    return p;
}

std::vector<std::pair<std::uint64_t, std::string>> CdxFile::changedPages() const {
    // Gives the new bytes, each with its file offset: dirty nodes, tag headers whose root changed,
    // and the directory header when the note changed.
    std::vector<std::pair<std::uint64_t, std::string>> out;
    for (const auto off : dirty_) {
        const std::size_t tag = nodeTag_.at(off);
        out.emplace_back(off, EncodeNode(nodes_.at(off), tags_[tag].keyLength, fill_[tag]));
    }
    for (std::size_t t = 0; t < tags_.size(); ++t)
        if (rootDirty_[t])
            out.emplace_back(tags_[t].headerOffset, encodedHeaderPage(tags_[t].headerOffset));
    if (headerDirty_) out.emplace_back(0, encodedHeaderPage(0));
    return out;
}

// Gives the bytes these pages hold on disk now, so it must be called before they are written.
// Pages past the saved end have no old bytes, and readPage would refuse them.
std::vector<std::pair<std::uint64_t, std::string>> CdxFile::pagesBefore() const {
    std::vector<std::pair<std::uint64_t, std::string>> out;
    for (const auto off : dirty_)
        if (off + std::uint64_t(kCdxPageSize) <= fileEndSaved_)
            out.emplace_back(off, readPage(off));
    for (std::size_t t = 0; t < tags_.size(); ++t)
        if (rootDirty_[t])
            out.emplace_back(tags_[t].headerOffset, tagHeaderPages_.at(tags_[t].headerOffset));
    if (headerDirty_) out.emplace_back(0, directoryPage_);
    return out;
}

void CdxFile::writeChanges() {
    for (const auto& [off, bytes] : changedPages())
        WriteAt(fd_.get(), off, bytes.data(), bytes.size(), what_);
    changesWritten();
}

void CdxFile::changesWritten() {
    // The header copies are refreshed before forgetChangeMarks, because they are chosen by the
    // marks it clears. Raising fileEndSaved_ makes the new pages readable by readPage.
    for (std::size_t t = 0; t < tags_.size(); ++t)
        if (rootDirty_[t])
            tagHeaderPages_[tags_[t].headerOffset] = encodedHeaderPage(tags_[t].headerOffset);
    if (headerDirty_) directoryPage_ = encodedHeaderPage(0);
    for (const auto off : dirty_) nodes_.at(off).dirty = false;
    forgetChangeMarks();
    rootsSaved_ = roots_;
    noteSaved_ = note_;
    fileEndSaved_ = fileEnd_;
}

void CdxFile::forgetChangeMarks() {
    dirty_.clear();
    rootDirty_.assign(tags_.size(), false);
    headerDirty_ = false;
}

void CdxFile::discardChanges() {
    // recent_ is cleared first because it may point at nodes erased below. Erased nodes reload
    // from disk on next use, and new pages past the saved end are simply dropped.
    recent_.fill({0, nullptr});
    for (const auto off : dirty_) {
        nodes_.erase(off);
        nodeTag_.erase(off);
    }
    forgetChangeMarks();
    roots_ = rootsSaved_;
    note_ = noteSaved_;
    fileEnd_ = fileEndSaved_;
}

// ---- one tag's B-tree -------------------------------------------------------------

namespace {

// A TagIndex over one tag of a shared CdxFile. Every node is reached through the file's cache with
// this tag's number, so several indexes on one file see the same pages.
class CdxTagIndex final : public TagIndex {
public:
    CdxTagIndex(std::shared_ptr<CdxFile> f, std::size_t tag)
        : f_(std::move(f)), t_(tag), kl_(f_->tags()[tag].keyLength), fill_(f_->fillByte(tag)) {}

    std::size_t keyLength() const override { return kl_; }

    std::size_t size() const override {
        // Walks every leaf through the right links, so the cost grows with the number of leaves.
        std::size_t n = 0;
        for (std::uint32_t at = leftmostLeaf(); at != kCdxNone; at = node(at).right)
            n += node(at).count();
        return n;
    }

    void insert(std::string_view key, std::uint32_t recno) override {
        // findLeaf leaves the padded key in probe_ and the way down in path_; k and path refer to
        // them. The slot s is the first entry not before (key, recno). A key longer than the tag
        // is cut to its length.
        std::size_t s = 0;
        const std::uint32_t leafAt = findLeaf(key, recno, s);
        const std::string& k = probe_;
        Path& path = path_;
        CdxFile::Node& leaf = node(leafAt);
        // Keep the compressed size current: the new key and its successor.
        const char* prev = s ? leaf.keys.data() + (s - 1) * kl_ : nullptr;
        // The size is updated incrementally: the new key against its predecessor, plus the
        // successor against the new key, minus the successor against the old predecessor. Example:
        // inserting "SMART" between "SMALL" and "SMITH" adds 2 and 3 and removes 3, a net gain of
        // 2 bytes.
        std::size_t delta = StoredBytes(prev, k.data(), kl_, fill_);
        if (s < leaf.count()) {
            const char* nextKey = leaf.keys.data() + s * kl_;
            delta += StoredBytes(k.data(), nextKey, kl_, fill_);
            leaf.storedKeyBytes -= StoredBytes(prev, nextKey, kl_, fill_);
        }
        leaf.storedKeyBytes += delta;
        leaf.keys.insert(s * kl_, k);
        leaf.recnos.insert(leaf.recnos.begin() + std::ptrdiff_t(s), recno);
        leaf.maxRecno = std::max(leaf.maxRecno, recno);
        f_->touch(leafAt);
        std::uint32_t split = kCdxNone;
        if (!LeafFits(leaf, kl_))
            split = splitNode(leafAt, s == leaf.count() - 1 && leaf.right == kCdxNone);
        // Parent entries carry the child's last key, so the parents need updating when the new
        // entry is last or the leaf split.
        fixUp(path, leafAt, split, s + 1 >= node(leafAt).count() || split != kCdxNone);
    }

    bool erase(std::string_view key, std::uint32_t recno) override {
        std::size_t s = 0;
        const std::uint32_t leafAt = findLeaf(key, recno, s);
        const std::string& k = probe_;
        Path& path = path_;
        CdxFile::Node& leaf = node(leafAt);
        // An entry that is absent, with equal key but a different record number, returns false and
        // changes nothing.
        if (s == leaf.count() ||
            CompareEntry(leaf.keys.data() + s * kl_, leaf.recnos[s], k, recno, kl_) != 0)
            return false;
        const bool wasLast = s + 1 == leaf.count();
        leaf.keys.erase(s * kl_, kl_);
        leaf.recnos.erase(leaf.recnos.begin() + std::ptrdiff_t(s));
        // Removing a key changes what its successor shares with its predecessor, so the whole leaf
        // is measured again.
        Measure(leaf, kl_, fill_);
        f_->touch(leafAt);
        // An emptied leaf leaves the tree unless it is the root; an empty root leaf is the empty
        // tree.
        if (leaf.count() == 0 && !leaf.root) {
            removeNode(path, leafAt);
            return true;
        }
        fixUp(path, leafAt, kCdxNone, wasLast);
        return true;
    }

    // normalise skips empty leaves, so an empty tree gives end().
    Pos begin() const override { return normalise(Pos{leftmostLeaf(), 0}); }
    Pos end() const override { return Pos{kCdxNone, 0}; }

    void next(Pos& p) const override {
        if (p.block == kCdxNone) return;
        ++p.slot;
        p = normalise(p);
    }

    bool prev(Pos& p) const override {
        // From end() the search starts just past the last entry of the rightmost leaf.
        if (p.block == kCdxNone) {
            std::uint32_t at = f_->root(t_);
            while (!node(at).leaf) at = node(at).children.back();
            p = Pos{at, std::uint32_t(node(at).count())};
        }
        std::uint32_t at = p.block;
        std::uint32_t slot = p.slot;
        // Empty leaves are passed over going left; running off the leftmost leaf means there is no
        // earlier entry, so the result is false.
        while (slot == 0) {
            at = node(at).left;
            if (at == kCdxNone) return false;
            slot = std::uint32_t(node(at).count());
        }
        p = Pos{at, slot - 1};
        return true;
    }

    // Prefix bounds ignore record numbers. Example: on "SMALL", "SMITH" and "TAYLOR", prefix "SM"
    // has lower bound SMALL and upper bound TAYLOR. An empty prefix matches every key, so lower
    // gives the first entry and upper gives end().
    Pos lowerPrefix(std::string_view prefix) const override {
        return bound(prefix, 0, true, false);
    }
    Pos upperPrefix(std::string_view prefix) const override { return bound(prefix, 0, true, true); }
    Pos lowerEntry(std::string_view key, std::uint32_t recno) const override {
        // The key is padded to the tag length in probe_, and the entry order includes the record
        // number.
        return bound(full(key, probe_), recno, false, false);
    }
    Pos upperEntry(std::string_view key, std::uint32_t recno) const override {
        return bound(full(key, probe_), recno, false, true);
    }

    std::string_view keyAt(Pos p) const override {
        // Points into the cached node, so an insert or erase on that node can change what it
        // shows.
        return {node(p.block).keys.data() + std::size_t(p.slot) * kl_, kl_};
    }
    std::uint32_t recnoAt(Pos p) const override { return node(p.block).recnos[p.slot]; }

private:
    using Path = std::vector<std::pair<std::uint32_t, std::size_t>>;

    CdxFile::Node& node(std::uint32_t at) const { return f_->node(at, t_); }

    // The key padded to the tag's length, in `buf`.
    const std::string& full(std::string_view key, std::string& buf) const {
        // Example: with key length 10 and blank fill, "SMITH" becomes "SMITH" followed by 5
        // blanks.
        buf.assign(key.substr(0, kl_));
        buf.resize(kl_, fill_);
        return buf;
    }

    std::uint32_t leftmostLeaf() const {
        std::uint32_t at = f_->root(t_);
        for (std::size_t depth = 0; !node(at).leaf; ++depth) {
            // A damaged file with a loop of interior links stops here instead of looping forever.
            if (depth > 64) throw XbaseError(ErrorCode::BadFormat, "An index tree is too deep");
            at = node(at).children.front();
        }
        return at;
    }

    // The place itself, or the next entry when the slot is past its node.
    Pos normalise(Pos p) const {
        // An empty leaf or a slot past the end moves on to the next sibling.
        while (p.block != kCdxNone && p.slot >= node(p.block).count())
            p = Pos{node(p.block).right, 0};
        return p.block == kCdxNone ? end() : p;
    }

    // Is the entry at (key, rec) past the probe?  Prefix probes compare
    // the key's first bytes only.
    bool past(const char* key, std::uint32_t rec, std::string_view probe, std::uint32_t prec,
              bool prefix, bool strictly) const {
        int c;
        if (prefix) {
            // Only the first min(probe, key length) bytes are compared, so a prefix counts as
            // equal to every key that starts with it.
            const std::size_t n = std::min(probe.size(), kl_);
            c = n ? std::memcmp(key, probe.data(), n) : 0;
        } else {
            c = CompareEntry(key, rec, probe, prec, kl_);
        }
        // strictly chooses > (upper bound) over >= (lower bound).
        return strictly ? c > 0 : c >= 0;
    }

    // In each node the search finds the first entry past the probe. An interior entry holds its
    // child's last key, so the first child whose last key is past the probe holds the answer. If
    // no entry is past the probe, no later entry exists.
    Pos bound(std::string_view probe, std::uint32_t prec, bool prefix, bool strictly) const {
        std::uint32_t at = f_->root(t_);
        for (std::size_t depth = 0;; ++depth) {
            if (depth > 64) throw XbaseError(ErrorCode::BadFormat, "An index tree is too deep");
            const CdxFile::Node& n = node(at);
            std::size_t lo = 0, hi = n.count();
            while (lo < hi) {
                const std::size_t mid = (lo + hi) / 2;
                if (past(n.keys.data() + mid * kl_, n.recnos[mid], probe, prec, prefix, strictly))
                    hi = mid;
                else
                    lo = mid + 1;
            }
            if (n.leaf) return normalise(Pos{at, std::uint32_t(lo)});
            if (lo == n.count()) return end();
            at = n.children[lo];
        }
    }

    // The leaf where (key, recno) belongs and the slot of the first entry
    // at or after it; the padded key is left in probe_, the way down in
    // path_.
    std::uint32_t findLeaf(std::string_view key, std::uint32_t recno, std::size_t& slot) {
        // probe_ is shared with lowerEntry and upperEntry, so the caller must use it before any
        // other lookup.
        const std::string& k = full(key, probe_);
        path_.clear();
        const std::uint32_t at = descend(k, recno, path_);
        const CdxFile::Node& leaf = node(at);
        std::size_t lo = 0, hi = leaf.count();
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (CompareEntry(leaf.keys.data() + mid * kl_, leaf.recnos[mid], k, recno, kl_) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        slot = lo;
        return at;
    }

    std::uint32_t descend(const std::string& k, std::uint32_t recno, Path& path) const {
        std::uint32_t at = f_->root(t_);
        for (std::size_t depth = 0;; ++depth) {
            if (depth > 64) throw XbaseError(ErrorCode::BadFormat, "An index tree is too deep");
            const CdxFile::Node& n = node(at);
            if (n.leaf) return at;
            std::size_t lo = 0, hi = n.count();
            while (lo < hi) {
                const std::size_t mid = (lo + hi) / 2;
                // Descends to the first child whose last entry is at or after the target.
                if (CompareEntry(n.keys.data() + mid * kl_, n.recnos[mid], k, recno, kl_) >= 0)
                    hi = mid;
                else
                    lo = mid + 1;
            }
            // A target after every entry goes to the last child, so appends land in the rightmost
            // leaf.
            if (lo == n.count()) lo = n.count() - 1;
            path.emplace_back(at, lo);
            at = n.children[lo];
        }
    }

    // Splits an overfull node; the new right half gets a new node.  At the
    // end of the tree (appends in key order) the left node keeps all it
    // can, so that a table filled in order gets full nodes.
    std::uint32_t splitNode(std::uint32_t at, bool atEnd) {
        CdxFile::Node& n = node(at);
        std::size_t keep = n.count() / 2;
        if (atEnd) keep = n.count() - 1;
        CdxFile::Node r;
        r.leaf = n.leaf;
        r.keys = n.keys.substr(keep * kl_);
        r.recnos.assign(n.recnos.begin() + std::ptrdiff_t(keep), n.recnos.end());
        if (!n.leaf) r.children.assign(n.children.begin() + std::ptrdiff_t(keep), n.children.end());
        r.left = at;
        r.right = n.right;
        n.keys.resize(keep * kl_);
        n.recnos.resize(keep);
        if (!n.leaf) n.children.resize(keep);
        if (n.leaf) {
            Measure(n, kl_, fill_);
            Measure(r, kl_, fill_);
        }
        const std::uint32_t oldRight = n.right;
        const std::uint32_t rAt = f_->newNode(t_, std::move(r));
        node(at).right = rAt;  // `n` may have moved with the new node
        if (oldRight != kCdxNone) {
            node(oldRight).left = rAt;
            f_->touch(oldRight);
        }
        f_->touch(at);
        return rAt;
    }

    // A parent entry mirrors its child's last key, last record number and offset. The child must
    // not be empty.
    void setEntry(CdxFile::Node& p, std::size_t i, std::uint32_t childAt) {
        const CdxFile::Node& c = node(childAt);
        std::memcpy(p.keys.data() + i * kl_, c.keys.data() + (c.count() - 1) * kl_, kl_);
        p.recnos[i] = c.recnos.back();
        p.children[i] = childAt;
    }

    // After a change to `childAt`: its parent's entry follows its last key,
    // a split (kCdxNone: none) adds the new node beside it, and so on up
    // to the root.
    void fixUp(Path& path, std::uint32_t childAt, std::uint32_t split, bool lastChanged) {
        while (!path.empty() && (split != kCdxNone || lastChanged)) {
            const auto [pAt, i] = path.back();
            path.pop_back();
            CdxFile::Node* p = &node(pAt);
            setEntry(*p, i, childAt);
            if (split != kCdxNone) {
                p->keys.insert(p->keys.begin() + std::ptrdiff_t((i + 1) * kl_), kl_, ' ');
                p->recnos.insert(p->recnos.begin() + std::ptrdiff_t(i + 1), 0);
                p->children.insert(p->children.begin() + std::ptrdiff_t(i + 1), 0);
                setEntry(*p, i + 1, split);
            }
            f_->touch(pAt);
            lastChanged = i + 1 + (split != kCdxNone ? 1 : 0) >= p->count();
            split = kCdxNone;
            // An overfull interior node splits in half, never in the append way.
            if (p->count() > InteriorCapacity(kl_)) split = splitNode(pAt, false);
            childAt = pAt;
        }
        // Only a split that reached the root needs a new root; with no split pending, the root has
        // no parent to update.
        if (split != kCdxNone) {  // the root split: a new root above both halves
            node(childAt).root = false;
            f_->touch(childAt);
            CdxFile::Node r;
            r.leaf = false;
            r.root = true;
            r.keys.assign(2 * kl_, ' ');
            r.recnos.assign(2, 0);
            r.children.assign(2, 0);
            const std::uint32_t rootAt = f_->newNode(t_, std::move(r));
            CdxFile::Node& root = node(rootAt);
            setEntry(root, 0, childAt);
            setEntry(root, 1, split);
            f_->setRoot(t_, rootAt);
        }
    }

    // Takes an emptied node out of the tree (its page is left unused).
    void removeNode(Path& path, std::uint32_t at) {
        // The node is unlinked from both siblings, then its entry is removed from the parent. A
        // parent left empty is removed in turn. The path must not be empty, which holds because a
        // root is never removed here.
        const CdxFile::Node gone = node(at);
        if (gone.left != kCdxNone) {
            node(gone.left).right = gone.right;
            f_->touch(gone.left);
        }
        if (gone.right != kCdxNone) {
            node(gone.right).left = gone.left;
            f_->touch(gone.right);
        }
        const auto [pAt, i] = path.back();
        path.pop_back();
        CdxFile::Node& p = node(pAt);
        p.keys.erase(i * kl_, kl_);
        p.recnos.erase(p.recnos.begin() + std::ptrdiff_t(i));
        p.children.erase(p.children.begin() + std::ptrdiff_t(i));
        f_->touch(pAt);
        if (p.count() == 0) {
            // Once the root has no entries, it is turned into an empty leaf, so the tree is one
            // page again.
            if (p.root) {  // the tree is empty again: the root becomes an empty leaf
                p.leaf = true;
                p.left = p.right = kCdxNone;
                p.storedKeyBytes = 0;
                p.maxRecno = 0;
                return;
            }
            removeNode(path, pAt);
            return;
        }
        // Removing the parent's last entry changes its last key, and that change must go up the
        // path.
        if (i == p.count()) fixUp(path, pAt, kCdxNone, true);
    }

    std::shared_ptr<CdxFile> f_;
    std::size_t t_;
    std::size_t kl_;
    char fill_;
    // Kept mutable so that the const lookups can pad their keys into it.
    mutable std::string probe_;  // scratch: a padded key
    // Holds (node offset, entry index) pairs from the root down; fixUp and removeNode take entries
    // from its back.
    Path path_;                  // scratch: the way down of a write
};

}  // namespace

// The fill is set before the index is made, because the constructor copies it and node decoding
// reads it. Blank for character keys and NUL otherwise, the same choice build makes.
std::unique_ptr<TagIndex> MakeCdxTagIndex(std::shared_ptr<CdxFile> file, std::size_t tagNumber,
                                          bool characterKeys) {
    file->fill_[tagNumber] = characterKeys ? ' ' : '\0';
    return std::make_unique<CdxTagIndex>(std::move(file), tagNumber);
}

}  // namespace tv::xbase::detail
