#pragma once
// Reading the update control files from the maker's web server.
//
// Only HTTPS: an address of any other scheme is refused before anything
// is sent, and a redirect is followed only to another HTTPS address (a
// redirect to plain HTTP is refused).  The server's certificate and host
// name are always verified, TLS 1.2 or newer; no proxy is taken from the
// environment.  Tests add their own authority through `caFile`; nothing
// turns verification off.  A control file is small: an answer over 64 KB
// is refused rather than read on.

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

namespace tv {

enum class UpdateFetchFailure {
    None,         // the file arrived (status 200)
    PlainHttp,    // not HTTPS, or redirected to plain HTTP
    Certificate,  // the server's certificate or the TLS handshake was refused
    TimedOut,     // no answer within the time allowed
    Unreachable,  // no connection, or it broke off
    NotFound,     // the server answered, but not with the file (any status but 200)
    TooLarge,     // more than a control file can be
};

struct UpdateFetchOptions {
    std::filesystem::path caFile;  // an extra trusted root; empty: the system's
    long timeoutSeconds = 20;
    // When set, a read under way gives up within about a second of this
    // turning true (a check in the background that is no longer wanted).
    const std::atomic<bool>* cancel = nullptr;
};

struct UpdateFetchResult {
    UpdateFetchFailure failure = UpdateFetchFailure::None;
    std::string body;
    std::string detail;  // the HTTP client's own words, for the status line
};

// Where the control files come from: the path of one on the server
// ("/downloads/PRUpdate25.inf") to its bytes.
class UpdateSource {
public:
    virtual ~UpdateSource() = default;
    virtual UpdateFetchResult fetch(std::string_view path) = 0;
};

// The maker's server (or a test's) over HTTPS: `origin` is scheme and
// host, e.g. "https://www.tallyvane.ie".
class HttpsUpdateSource : public UpdateSource {
public:
    HttpsUpdateSource(std::string origin, UpdateFetchOptions options);
    UpdateFetchResult fetch(std::string_view path) override;

private:
    std::string origin_;
    UpdateFetchOptions options_;
};

// One GET of `url` under the rules above.
UpdateFetchResult FetchUpdateFile(const std::string& url, const UpdateFetchOptions& options);

}  // namespace tv
