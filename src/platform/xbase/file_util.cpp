/*
 * Wraps POSIX file calls for the xBase engine: positional reads and writes that retry on EINTR and
 * turn errno into XbaseError, a RunWriter that gathers contiguous writes into one pwrite, data and
 * folder syncs tallied in a process-wide counter, open-file-description byte-range locks with
 * retries, case-insensitive name lookup and an owning descriptor handle. A short file is reported
 * either as a byte count (ReadSomeAt) or as BadFormat (ReadAt). RunWriter holds bytes until a
 * write breaks the run or flush() is called, so callers must flush before the data is in the file.
 */
#include "platform/xbase/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

namespace tv::xbase::detail {

std::string ErrnoText(int err) {
    return std::strerror(err);
}

namespace {
// Counts every sync attempted by SyncFile and SyncFolder; relaxed order suffices because the count
// orders no other memory.
std::atomic<std::uint64_t> g_flushes{0};

XbaseError IoError(const std::string& what, int err) {
    return XbaseError(ErrorCode::Io, what + ": " + ErrnoText(err));
}
}  // namespace

void ReadAt(int fd, std::uint64_t offset, char* dst, std::size_t n, const std::string& what) {
    if (ReadSomeAt(fd, offset, dst, n, what) != n)
        throw XbaseError(ErrorCode::BadFormat, what + ": the file ends too early");
}

std::size_t ReadSomeAt(int fd, std::uint64_t offset, char* dst, std::size_t n,
                       const std::string& what) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd, dst + done, n - done, off_t(offset + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            throw IoError("Cannot read " + what, errno);
        }
        // pread returning 0 means end of file, so the loop stops with the shorter count instead of
        // spinning.
        if (r == 0) break;
        done += std::size_t(r);
    }
    return done;
}

void WriteAt(int fd, std::uint64_t offset, const char* src, std::size_t n,
             const std::string& what) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pwrite(fd, src + done, n - done, off_t(offset + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            throw IoError("Cannot write " + what, errno);
        }
        // pwrite may write fewer bytes than asked; the loop resumes from where it stopped.
        done += std::size_t(r);
    }
}

void RunWriter::write(int fd, std::uint64_t offset, std::string_view bytes,
                      const std::string& what) {
    // A write extends the run only on the same descriptor at exactly start_ plus the held bytes: a
    // run at 512 holding 32 bytes accepts a write at 544, while any other offset writes the held
    // bytes first.
    if (fd != fd_ || offset != start_ + held_.size()) {
        flush();
        fd_ = fd;
        start_ = offset;
        // Only a pointer to `what` is kept, so the caller's string must outlive the run until it
        // is flushed.
        what_ = &what;
    }
    held_.append(bytes);
}

void RunWriter::flush() {
    if (fd_ < 0 || held_.empty()) return;
    WriteAt(fd_, start_, held_.data(), held_.size(), *what_);
    held_.clear();
    // fd_ = -1 marks that no run is open, so the next write starts a new one.
    fd_ = -1;
}

void SyncFile(int fd, const std::string& what) {
    g_flushes.fetch_add(1, std::memory_order_relaxed);
    // fdatasync: the bytes and whatever is needed to read them back (the
    // size, the blocks, a truncation) reach the disk before it returns;
    // only the file's times may lag, and neither a commit nor recovery
    // reads them.  Folders still get fsync (SyncFolder) for their entries.
    if (::fdatasync(fd) != 0) throw IoError("Cannot flush " + what, errno);
}

void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is skipped without error, unlike SyncFile, which throws.
    if (fd < 0) return;
    g_flushes.fetch_add(1, std::memory_order_relaxed);
    ::fsync(fd);
    ::close(fd);
}

std::uint64_t FlushesSoFar() {
    return g_flushes.load(std::memory_order_relaxed);
}

std::uint64_t FileSize(int fd, const std::string& what) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw IoError("Cannot examine " + what, errno);
    return std::uint64_t(st.st_size);
}

bool TryLock(int fd, std::int64_t start, std::int64_t length, bool exclusive) {
    struct flock fl {};
    fl.l_type = short(exclusive ? F_WRLCK : F_RDLCK);
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(start);
    fl.l_len = off_t(length);
    // Open-file-description locks require l_pid to be zero, or fcntl fails with EINVAL.
    fl.l_pid = 0;
    for (;;) {
        // These locks belong to the open file description, so two descriptors in one process
        // conflict with each other; the call never waits.
        if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EACCES) return false;
        throw IoError("Cannot lock a table file", errno);
    }
}

bool LockWithRetry(int fd, std::int64_t start, std::int64_t length, bool exclusive,
                   const EngineSettings& s) {
    // At least one attempt is made even when lockAttempts is zero or negative, and the delay falls
    // only between attempts, so 3 attempts sleep twice.
    const int attempts = std::max(1, s.lockAttempts);
    for (int i = 0; i < attempts; ++i) {
        if (TryLock(fd, start, length, exclusive)) return true;
        if (i + 1 < attempts) std::this_thread::sleep_for(s.lockDelay);
    }
    return false;
}

void Unlock(int fd, std::int64_t start, std::int64_t length) {
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(start);
    fl.l_len = off_t(length);
    ::fcntl(fd, F_OFD_SETLK, &fl);
}

std::optional<std::filesystem::path> FindCaseInsensitive(const std::filesystem::path& folder,
                                                         std::string_view name) {
    auto fold = [](std::string_view s) {
        std::string r(s);
        for (auto& c : r)
            if (c >= 'a' && c <= 'z') c = char(c - 32);
        return r;
    };
    const std::string want = fold(name);
    std::error_code ec;
    const auto exact = folder / std::string(name);
    // The exact name is tried first; otherwise the scan returns the first entry in directory order
    // whose folded name matches, and a directory error ends the scan with nullopt.
    if (std::filesystem::exists(exact, ec)) return exact;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (fold(it->path().filename().string()) == want) return it->path();
    }
    return std::nullopt;
}

Fd::~Fd() {
    reset();
}

Fd& Fd::operator=(Fd&& o) noexcept {
    // The self-check keeps a self-move from closing the descriptor it would then keep.
    if (this != &o) reset(o.release());
    return *this;
}

void Fd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

Fd OpenFile(const std::filesystem::path& path, int flags, const std::string& what) {
    // Tables, indexes and journals hold personal data: the user's only.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) {
        // errno is saved before the message is built, since building the strings may change it;
        // ENOENT becomes NotFound so callers can tell a missing file from other failures.
        const int err = errno;
        throw XbaseError(err == ENOENT ? ErrorCode::NotFound : ErrorCode::Io,
                         "Cannot open " + what + " (" + path.string() + "): " + ErrnoText(err));
    }
    return Fd(fd);
}

}  // namespace tv::xbase::detail
