#include "platform/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <system_error>

#include "platform/values/codepage.h"

namespace fs = std::filesystem;

namespace tv {

namespace {

std::string ZipErrorText(zip_error_t* error) {
    return zip_error_strerror(error);
}

std::string ZipErrorText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

ZipErrorKind KindOfZipCode(int code) {
    switch (code) {
        case ZIP_ER_NOPASSWD:
            return ZipErrorKind::NeedPassword;
        case ZIP_ER_WRONGPASSWD:
            return ZipErrorKind::WrongPassword;
        case ZIP_ER_ENCRNOTSUPP:
        case ZIP_ER_COMPNOTSUPP:
        case ZIP_ER_OPNOTSUPP:
            return ZipErrorKind::NotSupported;
        case ZIP_ER_NOZIP:
        case ZIP_ER_INCONS:
        case ZIP_ER_CRC:
        case ZIP_ER_ZLIB:
            return ZipErrorKind::Format;
        default:
            return ZipErrorKind::Io;
    }
}

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A name given to CreateZipArchive: relative, '/'-separated, no "..".
std::string UnsafeSourceName(std::string_view name) {
    if (name.empty()) return "empty name";
    if (name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find(':') != std::string_view::npos)
        return "not a relative name";
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return "not a plain relative name";
        start = end + 1;
    }
    return {};
}

// Writes an archive without entries: libzip removes an archive that has
// none, but an empty backup is still a file the user asked for.
void WriteEmptyArchive(const fs::path& archive, std::string_view comment) {
    std::string eocd("PK\x05\x06", 4);
    eocd.append(16, '\0');
    const auto len = static_cast<std::uint16_t>(comment.size());
    eocd.push_back(static_cast<char>(len & 0xFF));
    eocd.push_back(static_cast<char>(len >> 8));
    eocd.append(comment);
    const fs::path tmp = archive.string() + ".partial";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(eocd.data(), static_cast<std::streamsize>(eocd.size()));
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(tmp, ec);
            throw ZipError(ZipErrorKind::Io, "Cannot write " + archive.string());
        }
    }
    std::error_code ec;
    fs::rename(tmp, archive, ec);
    if (ec) {
        fs::remove(tmp, ec);
        throw ZipError(ZipErrorKind::Io, "Cannot write " + archive.string());
    }
}

}  // namespace

void CreateZipArchive(const fs::path& archive, const fs::path& baseFolder,
                      const std::vector<std::string>& names, const ZipCreateOptions& options) {
    if (options.comment.size() > 0xFFFF)
        throw ZipError(ZipErrorKind::Io, "The archive comment is too long");
    for (const std::string& name : names) {
        const std::string why = UnsafeSourceName(name);
        if (!why.empty())
            throw ZipError(ZipErrorKind::UnsafeEntry,
                           "Refused to archive \"" + name + "\": " + why);
        std::error_code ec;
        const auto st = fs::symlink_status(baseFolder / name, ec);
        if (ec || !fs::is_regular_file(st))
            throw ZipError(ZipErrorKind::Io,
                           "Not a file that can be archived: " + (baseFolder / name).string());
    }
    if (names.empty()) {
        WriteEmptyArchive(archive, options.comment);
        return;
    }

    int err = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        throw ZipError(KindOfZipCode(err),
                       "Cannot create " + archive.string() + ": " + ZipErrorText(err));

    auto fail = [&](ZipErrorKind kind, const std::string& message) {
        zip_discard(za);
        throw ZipError(kind, message);
    };

    if (!options.comment.empty() &&
        zip_set_archive_comment(za, options.comment.data(),
                                static_cast<zip_uint16_t>(options.comment.size())) < 0)
        fail(ZipErrorKind::Io,
             "Cannot set the archive comment: " + ZipErrorText(zip_get_error(za)));

    for (const std::string& name : names) {
        if (options.onItem && !options.onItem(name)) fail(ZipErrorKind::Cancelled, "Cancelled");
        const fs::path file = baseFolder / name;
        zip_source_t* src = zip_source_file(za, file.c_str(), 0, -1);
        if (!src)
            fail(ZipErrorKind::Io,
                 "Cannot read " + file.string() + ": " + ZipErrorText(zip_get_error(za)));
        const zip_int64_t idx = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(src);
            fail(ZipErrorKind::Io, "Cannot add " + name + ": " + ZipErrorText(zip_get_error(za)));
        }
        if (!options.password.empty() &&
            zip_file_set_encryption(za, static_cast<zip_uint64_t>(idx), ZIP_EM_AES_256,
                                    options.password.c_str()) < 0)
            fail(ZipErrorKind::NotSupported,
                 "Cannot encrypt " + name + ": " + ZipErrorText(zip_get_error(za)));
    }

    if (zip_close(za) < 0) {
        zip_error_t* e = zip_get_error(za);
        const std::string text = ZipErrorText(e);
        const int code = zip_error_code_zip(e);
        zip_discard(za);
        throw ZipError(KindOfZipCode(code), "Cannot write " + archive.string() + ": " + text);
    }
}

std::string UnsafeZipEntryReason(const ZipEntryInfo& entry) {
    const std::string& n = entry.name;
    if (entry.isLink) return "is a link";
    if (entry.isFolder) return "is a folder";
    if (n.empty()) return "has no name";
    if (n == "." || n == "..") return "is not a file name";
    if (n.find('/') != std::string::npos || n.find('\\') != std::string::npos)
        return "names a folder";
    if (n.find(':') != std::string::npos) return "names a drive or stream";
    for (char c : n)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return "has control characters in its name";
    return {};
}

struct ZipReader::Impl {
    zip_t* za = nullptr;
};

ZipReader::ZipReader(const fs::path& archive) : path_(archive) {
    std::error_code ec;
    if (!fs::is_regular_file(archive, ec))
        throw ZipError(ZipErrorKind::Io, "Cannot open " + archive.string());
    int err = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!za) {
        throw ZipError(
            KindOfZipCode(err) == ZipErrorKind::Io ? ZipErrorKind::Format : KindOfZipCode(err),
            archive.filename().string() + " is not a readable zip archive: " + ZipErrorText(err));
    }
    impl_ = new Impl{za};
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) < 0) {
            const std::string text = ZipErrorText(zip_get_error(za));
            zip_discard(za);
            delete impl_;
            impl_ = nullptr;
            throw ZipError(ZipErrorKind::Format,
                           "Damaged zip archive " + archive.filename().string() + ": " + text);
        }
        ZipEntryInfo e;
        e.name = (st.valid & ZIP_STAT_NAME) && st.name ? st.name : "";
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        e.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        e.encrypted =
            (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        e.isFolder = !e.name.empty() && e.name.back() == '/';
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(za, static_cast<zip_uint64_t>(i), 0, &opsys,
                                             &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            const mode_t mode = static_cast<mode_t>(attributes >> 16);
            e.isLink = S_ISLNK(mode);
            if (S_ISDIR(mode)) e.isFolder = true;
        }
        entries_.push_back(std::move(e));
    }
}

ZipReader::~ZipReader() {
    if (impl_) {
        zip_discard(impl_->za);
        delete impl_;
    }
}

std::string ZipReader::comment() const {
    int len = 0;
    const char* c = zip_get_archive_comment(impl_->za, &len, ZIP_FL_ENC_RAW);
    if (!c || len <= 0) return {};
    const std::string_view raw(c, static_cast<std::size_t>(len));
    return IsValidUtf8(raw) ? std::string(raw) : Cp1252ToUtf8(raw);
}

bool ZipReader::needsPassword() const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const ZipEntryInfo& e) { return e.encrypted; });
}

namespace {

// Opens entry i for reading; throws ZipError without naming the password.
zip_file_t* OpenEntry(zip_t* za, zip_uint64_t i, const ZipEntryInfo& e, std::string_view password) {
    if (e.encrypted && password.empty())
        throw ZipError(ZipErrorKind::NeedPassword, "A password is needed to read " + e.name);
    const std::string pw(password);
    zip_file_t* zf =
        e.encrypted ? zip_fopen_index_encrypted(za, i, 0, pw.c_str()) : zip_fopen_index(za, i, 0);
    if (!zf) {
        zip_error_t* err = zip_get_error(za);
        const int code = zip_error_code_zip(err);
        throw ZipError(KindOfZipCode(code), "Cannot read " + e.name + ": " + ZipErrorText(err));
    }
    return zf;
}

// Reads the open entry to its end, handing each block to `sink`; the end
// of the entry runs libzip's checks (CRC, and the authentication code of
// an AES entry).
template <typename Sink>
void ReadEntry(zip_file_t* zf, const ZipEntryInfo& e, Sink&& sink) {
    char buf[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip_fread(zf, buf, sizeof buf);
        if (got < 0) {
            zip_error_t* err = zip_file_get_error(zf);
            const int code = zip_error_code_zip(err);
            const std::string text = ZipErrorText(err);
            zip_fclose(zf);
            // A damaged entry and a password that passed the quick check
            // but is still wrong look alike here.
            const ZipErrorKind kind =
                e.encrypted ? ZipErrorKind::WrongPassword : KindOfZipCode(code);
            throw ZipError(kind, "Cannot read " + e.name + ": " + text);
        }
        if (got == 0) break;
        try {
            sink(buf, static_cast<std::size_t>(got));
        } catch (...) {
            zip_fclose(zf);
            throw;
        }
    }
    zip_fclose(zf);
}

}  // namespace

bool ZipReader::checkPassword(std::string_view password) const {
    // The smallest encrypted entry is read whole: its authentication code
    // proves the password.
    std::optional<std::size_t> pick;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].encrypted && !entries_[i].isFolder &&
            (!pick || entries_[i].compressedSize < entries_[*pick].compressedSize))
            pick = i;
    if (!pick) return true;
    if (password.empty()) return false;
    try {
        zip_file_t* zf = OpenEntry(impl_->za, *pick, entries_[*pick], password);
        ReadEntry(zf, entries_[*pick], [](const char*, std::size_t) {});
        return true;
    } catch (const ZipError& e) {
        if (e.kind() == ZipErrorKind::WrongPassword || e.kind() == ZipErrorKind::NeedPassword)
            return false;
        throw;
    }
}

namespace {

// "3.2 MB", "12 KB", "900 bytes".
std::string SizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kKb = 1024, kMb = 1024 * 1024;
    if (bytes >= kMb) {
        const std::uint64_t tenths = (bytes * 10 + kMb / 2) / kMb;
        return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
    }
    if (bytes >= kKb) return std::to_string((bytes + kKb / 2) / kKb) + " KB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// Holds the sizes the entries declare to the limits and the free space.
void CheckDeclaredSizes(const fs::path& archive, const std::vector<ZipEntryInfo>& entries,
                        const fs::path& folder, const ZipExtractLimits& limits) {
    std::uint64_t total = 0;
    for (const ZipEntryInfo& e : entries) {
        // Summed without overflow: any sum past the fixed limit is refused.
        total = e.size > UINT64_MAX - total ? UINT64_MAX : total + e.size;
    }
    const std::string name = archive.filename().string();
    if (limits.maxTotal > 0 && total > limits.maxTotal)
        throw ZipError(ZipErrorKind::TooLarge,
                       "The file " + name + " would unpack to " + SizeText(total) +
                           ", more than the " + SizeText(limits.maxTotal) +
                           " accepted: it is damaged, or it is not a backup of company data.");
    if (limits.maxExpansion > 0) {
        std::error_code ec;
        const std::uint64_t packed = fs::file_size(archive, ec);
        const bool over =
            packed <= UINT64_MAX / limits.maxExpansion && total > packed * limits.maxExpansion;
        if (!ec && over)
            throw ZipError(ZipErrorKind::TooLarge,
                           "The file " + name + " (" + SizeText(packed) + ") would unpack to " +
                               SizeText(total) + ", more than " +
                               std::to_string(limits.maxExpansion) +
                               " times its own size: it is damaged, or it is not a backup of "
                               "company data.");
    }
    if (limits.freeSpace) {
        const std::optional<std::uint64_t> free = limits.freeSpace(folder);
        if (free && *free < total)
            throw ZipError(ZipErrorKind::NoSpace, "There is not enough free disk space: the file " +
                                                      name + " unpacks to " + SizeText(total) +
                                                      " and only " + SizeText(*free) +
                                                      " are free in " + folder.string() + ".");
    }
}

}  // namespace

std::optional<std::uint64_t> FreeDiskSpace(const fs::path& folder) {
    struct statvfs vfs {};
    if (::statvfs(folder.c_str(), &vfs) != 0) return std::nullopt;
    return std::uint64_t(vfs.f_bavail) * std::uint64_t(vfs.f_frsize);
}

std::vector<std::string> ZipReader::extractAll(const fs::path& folder, std::string_view password,
                                               const ZipItemCallback& onItem,
                                               const ZipExtractLimits& limits) const {
    std::error_code ec;
    const auto st = fs::symlink_status(folder, ec);
    if (ec || !fs::is_directory(st))
        throw ZipError(ZipErrorKind::Io,
                       "The folder to extract into does not exist: " + folder.string());
    if (!fs::is_empty(folder, ec) || ec)
        throw ZipError(ZipErrorKind::Io,
                       "The folder to extract into is not empty: " + folder.string());

    std::set<std::string> seen;
    for (const ZipEntryInfo& e : entries_) {
        const std::string why = UnsafeZipEntryReason(e);
        if (!why.empty())
            throw ZipError(ZipErrorKind::UnsafeEntry,
                           "The archive entry \"" + e.name + "\" " + why + ".");
        if (!seen.insert(LowerAscii(e.name)).second)
            throw ZipError(ZipErrorKind::UnsafeEntry,
                           "The archive holds \"" + e.name + "\" more than once.");
    }
    CheckDeclaredSizes(path_, entries_, folder, limits);

    std::vector<std::string> written;
    auto cleanUp = [&] {
        for (const std::string& n : written) {
            std::error_code ignore;
            fs::remove(folder / n, ignore);
        }
    };
    try {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const ZipEntryInfo& e = entries_[i];
            if (onItem && !onItem(e.name)) throw ZipError(ZipErrorKind::Cancelled, "Cancelled");
            zip_file_t* zf = OpenEntry(impl_->za, i, e, password);
            const fs::path target = folder / e.name;
            const int fd =
                ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0) {
                const int errNo = errno;
                zip_fclose(zf);
                throw ZipError(ZipErrorKind::Io,
                               "Cannot create " + target.string() + ": " + std::strerror(errNo));
            }
            written.push_back(e.name);
            bool writeFailed = false;
            int writeErr = 0;
            std::uint64_t unpacked = 0;
            try {
                ReadEntry(zf, e, [&](const char* data, std::size_t n) {
                    // An entry is never let run past the size it declared,
                    // which the limits were checked against.
                    unpacked += n;
                    if (unpacked > e.size)
                        throw ZipError(ZipErrorKind::TooLarge,
                                       "The file " + path_.filename().string() +
                                           " is damaged: its entry " + e.name +
                                           " unpacks to more than the " + SizeText(e.size) +
                                           " it declares.");
                    while (n > 0 && !writeFailed) {
                        const ssize_t w = ::write(fd, data, n);
                        if (w < 0) {
                            if (errno == EINTR) continue;
                            writeFailed = true;
                            writeErr = errno;
                            break;
                        }
                        data += w;
                        n -= static_cast<std::size_t>(w);
                    }
                });
            } catch (...) {
                ::close(fd);
                throw;
            }
            if (!writeFailed && ::fsync(fd) != 0) {
                writeFailed = true;
                writeErr = errno;
            }
            if (::close(fd) != 0 && !writeFailed) {
                writeFailed = true;
                writeErr = errno;
            }
            if (writeFailed)
                throw ZipError(ZipErrorKind::Io,
                               "Cannot write " + target.string() + ": " + std::strerror(writeErr));
            // Keep the entry's time, as any unzip does.
            zip_stat_t zs;
            zip_stat_init(&zs);
            if (zip_stat_index(impl_->za, i, 0, &zs) == 0 && (zs.valid & ZIP_STAT_MTIME)) {
                struct timespec times[2];
                times[0].tv_sec = zs.mtime;
                times[0].tv_nsec = 0;
                times[1] = times[0];
                ::utimensat(AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW);
            }
        }
    } catch (...) {
        cleanUp();
        throw;
    }
    return written;
}

fs::path CreateStagingFolder(const fs::path& parent, std::string_view prefix) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("Cannot create a working folder in " + parent.string() + ": " +
                                 std::strerror(errno));
    return fs::path(pattern);
}

}  // namespace tv
