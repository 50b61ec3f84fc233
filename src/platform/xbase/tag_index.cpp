#include "platform/xbase/tag_index.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace tv::xbase {

namespace {

void PutBe32(char* p, std::uint32_t v) {
    p[0] = char(v >> 24);
    p[1] = char(v >> 16);
    p[2] = char(v >> 8);
    p[3] = char(v);
}
std::uint32_t GetBe32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) << 24 | std::uint32_t(u[1]) << 16 | std::uint32_t(u[2]) << 8 | u[3];
}
std::uint64_t GetBe64(const char* p, std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 8; ++i)
        v = v << 8 | (i < n ? static_cast<unsigned char>(p[i]) : 0u);
    return v;
}

int CompareBytes(const char* a, const char* b, std::size_t n) {
    return n == 0 ? 0 : std::memcmp(a, b, n);
}

// Entries live in blocks of sorted fixed-size entries; a block splits when
// full, so an insert moves at most one block's bytes.
class MemoryTagIndex final : public TagIndex {
public:
    explicit MemoryTagIndex(std::size_t keyLength)
        : keyLen_(keyLength),
          entryLen_(keyLength + 4),
          capacity_(std::max<std::size_t>(32, 16384 / (keyLength + 4))) {}

    std::size_t keyLength() const override { return keyLen_; }
    std::size_t size() const override { return size_; }

    void load(std::string entries) {
        blocks_.clear();
        size_ = entries.size() / entryLen_;
        if (size_ == 0) return;
        const char* base = entries.data();
        bool sorted = true;
        for (std::size_t i = 1; i < size_ && sorted; ++i)
            sorted = CompareBytes(base + (i - 1) * entryLen_, base + i * entryLen_, entryLen_) < 0;
        std::vector<std::uint32_t> order;
        if (!sorted) {
            // Sort on the first 16 bytes held as integers; only ties look
            // at the rest, so long runs of memcmp over the heap are rare.
            struct Item {
                std::uint64_t a, b;
                std::uint32_t index;
            };
            std::vector<Item> items(size_);
            for (std::size_t i = 0; i < size_; ++i) {
                const char* e = base + i * entryLen_;
                items[i] = {GetBe64(e, entryLen_),
                            entryLen_ > 8 ? GetBe64(e + 8, entryLen_ - 8) : 0, std::uint32_t(i)};
            }
            const std::size_t len = entryLen_;
            std::sort(items.begin(), items.end(), [base, len](const Item& x, const Item& y) {
                if (x.a != y.a) return x.a < y.a;
                if (x.b != y.b) return x.b < y.b;
                if (len <= 16) return false;
                return std::memcmp(base + x.index * len + 16, base + y.index * len + 16, len - 16) <
                       0;
            });
            order.resize(size_);
            for (std::size_t i = 0; i < size_; ++i) order[i] = items[i].index;
        }
        const std::size_t fill = capacity_ * 3 / 4;
        for (std::size_t i = 0; i < size_; i += fill) {
            const std::size_t n = std::min(fill, size_ - i);
            Block b;
            b.data.resize(capacity_ * entryLen_);
            if (sorted) {
                std::memcpy(b.data.data(), base + i * entryLen_, n * entryLen_);
            } else {
                for (std::size_t k = 0; k < n; ++k)
                    std::memcpy(b.data.data() + k * entryLen_,
                                base + std::size_t(order[i + k]) * entryLen_, entryLen_);
            }
            b.count = n;
            blocks_.push_back(std::move(b));
        }
    }

    void insert(std::string_view key, std::uint32_t recno) override {
        std::string e = makeEntry(key, recno);
        if (blocks_.empty()) {
            // The first entry starts the first block; the block search
            // below needs every block to hold at least one entry.
            Block b;
            b.data.resize(capacity_ * entryLen_);
            std::memcpy(b.data.data(), e.data(), entryLen_);
            b.count = 1;
            blocks_.push_back(std::move(b));
            ++size_;
            return;
        }
        // The block whose last entry is >= the new one, or the last block.
        std::size_t bi = findBlock(e.data(), entryLen_, false);
        if (bi == blocks_.size()) bi = blocks_.size() - 1;
        if (blocks_[bi].count == capacity_) {
            split(bi);
            if (CompareBytes(e.data(), blocks_[bi + 1].at(0, entryLen_), entryLen_) >= 0) ++bi;
        }
        Block& b = blocks_[bi];
        const std::size_t s = slotIn(b, e.data(), entryLen_, false);
        char* at = b.data.data() + s * entryLen_;
        std::memmove(at + entryLen_, at, (b.count - s) * entryLen_);
        std::memcpy(at, e.data(), entryLen_);
        ++b.count;
        ++size_;
    }

    bool erase(std::string_view key, std::uint32_t recno) override {
        const std::string e = makeEntry(key, recno);
        Pos p = lowerEntry(key, recno);
        if (p == end()) return false;
        Block& b = blocks_[p.block];
        char* at = b.data.data() + p.slot * entryLen_;
        if (std::memcmp(at, e.data(), entryLen_) != 0) return false;
        std::memmove(at, at + entryLen_, (b.count - p.slot - 1) * entryLen_);
        --b.count;
        --size_;
        if (b.count == 0) blocks_.erase(blocks_.begin() + std::ptrdiff_t(p.block));
        return true;
    }

    Pos begin() const override { return blocks_.empty() ? end() : Pos{0, 0}; }
    Pos end() const override { return Pos{std::uint32_t(blocks_.size()), 0}; }
    void next(Pos& p) const override {
        if (p.block >= blocks_.size()) return;
        if (++p.slot >= blocks_[p.block].count) p = Pos{p.block + 1, 0};
    }
    bool prev(Pos& p) const override {
        if (p.slot > 0) {
            --p.slot;
            return true;
        }
        if (p.block == 0) return false;
        --p.block;
        p.slot = std::uint32_t(blocks_[p.block].count - 1);
        return true;
    }

    Pos lowerPrefix(std::string_view prefix) const override {
        return bound(prefix.data(), clampLen(prefix), false);
    }
    Pos upperPrefix(std::string_view prefix) const override {
        return bound(prefix.data(), clampLen(prefix), true);
    }
    Pos lowerEntry(std::string_view key, std::uint32_t recno) const override {
        const std::string e = makeEntry(key, recno);
        return bound(e.data(), entryLen_, false);
    }
    Pos upperEntry(std::string_view key, std::uint32_t recno) const override {
        const std::string e = makeEntry(key, recno);
        return bound(e.data(), entryLen_, true);
    }

    std::string_view keyAt(Pos p) const override {
        return {blocks_[p.block].at(p.slot, entryLen_), keyLen_};
    }
    std::uint32_t recnoAt(Pos p) const override {
        return GetBe32(blocks_[p.block].at(p.slot, entryLen_) + keyLen_);
    }

private:
    struct Block {
        std::vector<char> data;
        std::size_t count = 0;
        const char* at(std::size_t slot, std::size_t len) const { return data.data() + slot * len; }
    };

    std::size_t clampLen(std::string_view s) const { return std::min(s.size(), keyLen_); }

    std::string makeEntry(std::string_view key, std::uint32_t recno) const {
        std::string e(entryLen_, ' ');
        std::memcpy(e.data(), key.data(), std::min(key.size(), keyLen_));
        PutBe32(e.data() + keyLen_, recno);
        return e;
    }

    // First block whose last entry, cut to n bytes, is >= probe (> probe
    // when `upper`).
    std::size_t findBlock(const char* probe, std::size_t n, bool upper) const {
        std::size_t lo = 0, hi = blocks_.size();
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            const Block& b = blocks_[mid];
            const int c = CompareBytes(b.at(b.count - 1, entryLen_), probe, n);
            if (upper ? c > 0 : c >= 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    }
    std::size_t slotIn(const Block& b, const char* probe, std::size_t n, bool upper) const {
        std::size_t lo = 0, hi = b.count;
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            const int c = CompareBytes(b.at(mid, entryLen_), probe, n);
            if (upper ? c > 0 : c >= 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    }
    Pos bound(const char* probe, std::size_t n, bool upper) const {
        const std::size_t bi = findBlock(probe, n, upper);
        if (bi == blocks_.size()) return end();
        return Pos{std::uint32_t(bi), std::uint32_t(slotIn(blocks_[bi], probe, n, upper))};
    }

    void split(std::size_t bi) {
        Block& b = blocks_[bi];
        Block nb;
        nb.data.resize(capacity_ * entryLen_);
        const std::size_t keep = b.count / 2;
        nb.count = b.count - keep;
        std::memcpy(nb.data.data(), b.at(keep, entryLen_), nb.count * entryLen_);
        b.count = keep;
        blocks_.insert(blocks_.begin() + std::ptrdiff_t(bi + 1), std::move(nb));
    }

    std::size_t keyLen_, entryLen_, capacity_;
    std::vector<Block> blocks_;
    std::size_t size_ = 0;
};

}  // namespace

std::unique_ptr<TagIndex> MakeMemoryTagIndex(std::size_t keyLength, std::string entries) {
    auto index = std::make_unique<MemoryTagIndex>(keyLength);
    if (!entries.empty()) index->load(std::move(entries));
    return index;
}

void AppendIndexEntry(std::string& buffer, std::string_view key, std::uint32_t recno) {
    buffer.append(key.data(), key.size());
    char r[4];
    PutBe32(r, recno);
    buffer.append(r, 4);
}

}  // namespace tv::xbase
