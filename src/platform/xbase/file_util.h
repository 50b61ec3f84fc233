#pragma once
// File helpers of the engine: whole reads and writes, fsync, OFD byte
// locks with the engine's retries, and case-insensitive file lookup.
// Internal to the engine.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/xbase/xbase_types.h"

namespace tv::xbase::detail {

// Byte ranges locked in each .DBF (beyond any real data): the open lock
// (shared for shared opens, exclusive for exclusive opens), the append
// lock, the index lock and one byte per record.
inline constexpr std::int64_t kOpenLockByte = 0x7FFFFFFE;
inline constexpr std::int64_t kAppendLockByte = 0x7FFFFFFD;
inline constexpr std::int64_t kIndexLockByte = 0x7FFFFFFC;  // changes to the .CDX
inline constexpr std::int64_t kRecordLockBase = 0x40000000;

void ReadAt(int fd, std::uint64_t offset, char* dst, std::size_t n, const std::string& what);
// Reads up to n bytes; returns how many were there.
std::size_t ReadSomeAt(int fd, std::uint64_t offset, char* dst, std::size_t n,
                       const std::string& what);
void WriteAt(int fd, std::uint64_t offset, const char* src, std::size_t n, const std::string& what);

// Writes pieces in the order given, joining each piece that continues the
// one before it in the same file into one write: a commit's appended
// records and adjacent index pages reach the file in a few calls rather
// than one call each.  The file sees the same bytes in the same order;
// flush() sends what is held; a writer dropped without it writes nothing
// more.  `what` must outlive the writer's next flush.
class RunWriter {
public:
    RunWriter() = default;
    RunWriter(const RunWriter&) = delete;
    RunWriter& operator=(const RunWriter&) = delete;

    void write(int fd, std::uint64_t offset, std::string_view bytes, const std::string& what);
    void flush();

private:
    int fd_ = -1;
    std::uint64_t start_ = 0;
    std::string held_;
    const std::string* what_ = nullptr;
};
// Both count each flush they make (FileFlushCount).  A file is flushed
// with fdatasync (its data, size and block map; not its times), a folder
// with fsync.
void SyncFile(int fd, const std::string& what);
void SyncFolder(const std::filesystem::path& folder);
std::uint64_t FlushesSoFar();
std::uint64_t FileSize(int fd, const std::string& what);

// Open-file-description locks: held per open file, released when the file
// is closed or the process ends; they conflict between processes and
// between separate opens of one file.  False when another holder has it.
bool TryLock(int fd, std::int64_t start, std::int64_t length, bool exclusive);
bool LockWithRetry(int fd, std::int64_t start, std::int64_t length, bool exclusive,
                   const EngineSettings& s);
void Unlock(int fd, std::int64_t start, std::int64_t length);

// The entry of `folder` whose name equals `name` ignoring ASCII case.
std::optional<std::filesystem::path> FindCaseInsensitive(const std::filesystem::path& folder,
                                                         std::string_view name);

// A file descriptor closed on destruction.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd();
    Fd(Fd&& o) noexcept : fd_(o.release()) {}
    Fd& operator=(Fd&& o) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        const int f = fd_;
        fd_ = -1;
        return f;
    }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

Fd OpenFile(const std::filesystem::path& path, int flags, const std::string& what);

std::string ErrnoText(int err);

}  // namespace tv::xbase::detail
