#pragma once
// Zip archives of company data: backups are written here and read back for
// a restore or an import.  A standard zip file (deflate), optionally with
// every entry encrypted with AES-256 under one password, and an archive
// comment.
//
// Reading is safe by construction: an archive is only ever extracted as a
// whole into an empty staging folder, and only when every entry is a plain
// file name (no folders, no "..", no absolute paths, no drive letters, no
// backslashes) and no entry is a link.  The caller checks the staged files
// and moves them into place itself.
//
// The password is a secret: no error text or exception of this unit ever
// contains it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

enum class ZipErrorKind {
    Io,             // a file could not be read or written
    Format,         // not a zip archive, or a damaged one
    NeedPassword,   // encrypted entries and no password given
    WrongPassword,  // the password does not open the entries
    UnsafeEntry,    // an entry name or type that is never extracted
    NotSupported,   // e.g. an encryption method this build cannot read
    Cancelled,      // the item callback asked to stop
    TooLarge,       // the entries would unpack to more than the limits allow
    NoSpace,        // the folder's disk has not enough free space for them
};

class ZipError : public std::runtime_error {
public:
    ZipError(ZipErrorKind kind, const std::string& message)
        : std::runtime_error(message), kind_(kind) {}
    ZipErrorKind kind() const { return kind_; }

private:
    ZipErrorKind kind_;
};

// Called with each entry's name before it is written or extracted; false
// stops the work (ZipErrorKind::Cancelled).
using ZipItemCallback = std::function<bool(std::string_view name)>;

struct ZipCreateOptions {
    // Empty: no encryption.  Otherwise every entry is AES-256 encrypted.
    std::string password;
    // UTF-8; at most 65535 bytes.
    std::string comment;
    ZipItemCallback onItem;
};

// Writes a new archive at `archive` holding the files `names` (relative to
// `baseFolder`, stored under those names with '/' separators).  The archive
// is written under a temporary name and renamed into place only when
// complete, so a failure leaves no half-written file.  An existing archive
// of that name is replaced.  Throws ZipError; a name that is absolute or
// contains ".." is refused (UnsafeEntry), a missing file is an Io error.
void CreateZipArchive(const std::filesystem::path& archive, const std::filesystem::path& baseFolder,
                      const std::vector<std::string>& names, const ZipCreateOptions& options = {});

struct ZipEntryInfo {
    std::string name;  // as stored (UTF-8)
    std::uint64_t size = 0;
    std::uint64_t compressedSize = 0;
    bool encrypted = false;
    bool isFolder = false;  // name ends with '/'
    bool isLink = false;    // a symbolic link (Unix attributes)
};

// Why a stored entry would not be extracted, or "" when it is a plain file
// name: empty names, ".", "..", '/' or '\' anywhere, ':' (drive letters and
// alternate streams), control characters, folders and links are refused.
std::string UnsafeZipEntryReason(const ZipEntryInfo& entry);

// What an extraction may take.  An archive's entries say how large they
// unpack, and a hostile or damaged archive can say little and unpack to
// gigabytes: the total the entries declare is held to the limits and the
// free space before anything is written, and each entry is stopped the
// moment it unpacks to more than it declared.
struct ZipExtractLimits {
    // The most the entries may unpack to in all; 0: no fixed limit.
    std::uint64_t maxTotal = 0;
    // The most they may unpack to, as a multiple of the archive file's
    // size; 0: no such limit.
    std::uint64_t maxExpansion = 0;
    // The free space for the extracted files in a folder; nullopt when it
    // cannot be told (then the disk itself stops the work).  Empty: free
    // space is not checked.
    std::function<std::optional<std::uint64_t>(const std::filesystem::path&)> freeSpace;
};

// The space free to this user on the disk of `folder`; nullopt when it
// cannot be told.
std::optional<std::uint64_t> FreeDiskSpace(const std::filesystem::path& folder);

class ZipReader {
public:
    // Opens an existing archive for reading.  Throws ZipError (Io when the
    // file cannot be opened, Format when it is not a zip archive).
    explicit ZipReader(const std::filesystem::path& archive);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The archive comment as UTF-8: a comment that is valid UTF-8 is taken
    // as it is, any other is read as Windows-1252 (what older Windows
    // programs wrote).
    std::string comment() const;
    const std::vector<ZipEntryInfo>& entries() const { return entries_; }

    // True when any entry is encrypted.
    bool needsPassword() const;
    // True when the password opens the encrypted entries (each is read to
    // its end, so the integrity checks run), or when none is encrypted.
    bool checkPassword(std::string_view password) const;

    // Extracts every entry into `folder`, which must be an existing, empty
    // folder (not a link).  Nothing is written unless every entry is safe
    // (UnsafeZipEntryReason), no two entries share a name ignoring case,
    // and the sizes the entries declare keep to `limits` (TooLarge) and
    // fit the free space (NoSpace).  An entry that unpacks to more than it
    // declared stops the work (TooLarge).  Files are created new (never
    // through an existing name or a link).  On any failure the files
    // written so far are removed and ZipError is thrown.  Returns the
    // names extracted, in archive order.
    std::vector<std::string> extractAll(const std::filesystem::path& folder,
                                        std::string_view password = {},
                                        const ZipItemCallback& onItem = {},
                                        const ZipExtractLimits& limits = {}) const;

private:
    struct Impl;
    std::filesystem::path path_;
    Impl* impl_ = nullptr;
    std::vector<ZipEntryInfo> entries_;
};

// Creates a new, empty folder with a unique name that starts with `prefix`
// inside `parent` (created when missing), readable only by this user.
// Throws std::runtime_error when it cannot be made.
std::filesystem::path CreateStagingFolder(const std::filesystem::path& parent,
                                          std::string_view prefix);

}  // namespace tv
