/*
 * Writes output files through a temporary file that mkstemp creates beside the target, writing and
 * fsyncing it, then renaming it over the target, so the old content stays until the rename
 * succeeds. Appending reads the old content and rewrites the whole file the same way. A sweep
 * deletes temporaries that a killed run left, matching the writer's naming and only regular files
 * owned by the effective user.
 */
#include "output/report/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tv {

namespace {

bool Fail(std::string* problem, const std::string& what) {
    if (problem) *problem = what;
    return false;
}

// write() may take fewer bytes than asked, so the loop advances past what was taken and sends the
// rest, and a call interrupted by a signal is repeated: with 10000 bytes and a first write of
// 4096, the second call is asked for 5904.
bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string* problem) {
    namespace fs = std::filesystem;
    // The temporary must sit in the target's own folder so the final rename stays within one
    // filesystem; a bare file name means the current folder.
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    // mkstemp replaces the trailing XXXXXX in place, so `pattern` then holds the real temporary
    // name.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return Fail(problem,
                    "Cannot create a file in " + folder.string() + ": " + std::strerror(errno));
    const fs::path temp(pattern);
    // fsync runs before the rename so the content is on disk before the target name points at it.
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // close may overwrite errno, so it is saved first; if writing failed the saved value names
    // that error, otherwise the close error is current.
    const int savedErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        std::error_code ec;
        fs::remove(temp, ec);
        return Fail(problem, "Cannot write " + target.string() + ": " +
                                 std::strerror(written ? errno : savedErrno));
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return Fail(problem, "Cannot write " + target.string() + ": " + ec.message());
    }
    return true;
}

int RemoveStaleTempFiles(const std::filesystem::path& folder, std::string_view extension) {
    namespace fs = std::filesystem;
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // "." + name + extension + "." + the six characters mkstemp chose.
        if (name.size() < 1 + extension.size() + 7 || name.front() != '.') continue;
        // For extension ".pdf" a match looks like ".report.pdf.a1B2c3": `tail` is the last seven
        // characters ".a1B2c3" and `stem` is the extension-length piece just before them.
        const std::string_view tail = std::string_view(name).substr(name.size() - 7);
        const std::string_view stem = std::string_view(name)
                                          .substr(0, name.size() - 7)
                                          .substr(name.size() - 7 - extension.size());
        if (tail.front() != '.' || stem != extension) continue;
        bool random = true;
        for (char c : tail.substr(1))
            random = random &&
                     ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
        // lstat does not follow links, so a symbolic link with a matching name is left alone.
        struct stat st {};
        if (!random || ::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) ++removed;
    }
    return removed;
}

bool AppendFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                          std::string* problem) {
    std::string content;
    std::error_code ec;
    // The new bytes are appended in memory to the whole old content, so each append rewrites the
    // entire file.
    if (std::filesystem::exists(target, ec)) {
        // A folder (or anything else) of that name is reported, not read.
        if (!std::filesystem::is_regular_file(target, ec))
            return Fail(problem, target.string() + " is not a file");
        std::ifstream in(target, std::ios::binary);
        if (!in) return Fail(problem, "Cannot read " + target.string());
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    content.append(bytes);
    return WriteFileAtomically(target, content, problem);
}

}  // namespace tv
