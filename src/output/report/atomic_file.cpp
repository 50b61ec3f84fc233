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
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return Fail(problem,
                    "Cannot create a file in " + folder.string() + ": " + std::strerror(errno));
    const fs::path temp(pattern);
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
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

bool AppendFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                          std::string* problem) {
    std::string content;
    std::error_code ec;
    if (std::filesystem::exists(target, ec)) {
        std::ifstream in(target, std::ios::binary);
        if (!in) return Fail(problem, "Cannot read " + target.string());
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    content.append(bytes);
    return WriteFileAtomically(target, content, problem);
}

}  // namespace tv
