/*
 * Fetches one small file over HTTPS with libcurl and sorts each outcome into an UpdateFetchFailure
 * with a readable detail. FetchUpdateFile refuses a non-HTTPS address before any request, then
 * sets up a curl handle limited to HTTPS with peer and host verification. The answer streams
 * through Collect into a size-capped buffer, while Progress polls the caller's cancel flag. A curl
 * error is mapped by FailureOf unless the cap was hit first, and a finished transfer counts only
 * with status 200. HttpsUpdateSource joins a fixed origin to each requested path and fetches it
 * with the same options.
 */
#include "platform/update_fetch.h"

#include <curl/curl.h>

#include <memory>

namespace tv {

namespace {

// The most body Collect will hold: 65536 bytes.
constexpr std::size_t kMaxControlFile = 64 * 1024;

struct Collected {
    std::string body;
    bool tooLarge = false;
};

// libcurl passes each chunk as size*count bytes. Returning fewer than that makes libcurl end the
// transfer with a write error, and tooLarge lets the caller report TooLarge instead. Example: with
// 65000 bytes held, a 1000-byte chunk gives 66000 > 65536, so the transfer stops and none of that
// chunk is kept.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* into = static_cast<Collected*>(user);
    if (into->body.size() + size * count > kMaxControlFile) {
        into->tooLarge = true;
        return 0;  // stops the transfer
    }
    into->body.append(data, size * count);
    return size * count;
}

// Any code not listed, including an abort from Progress or Collect, comes out as Unreachable.
UpdateFetchFailure FailureOf(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return UpdateFetchFailure::TimedOut;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return UpdateFetchFailure::PlainHttp;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ISSUER_ERROR:
            return UpdateFetchFailure::Certificate;
        default:
            return UpdateFetchFailure::Unreachable;
    }
}

// Called by the client about once a second even while nothing arrives.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // The flag is an atomic, so another thread may set it while curl_easy_perform runs here.
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    return cancel->load() ? 1 : 0;  // non-zero ends the transfer
}

struct CurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

bool IsHttps(std::string_view url) {
    constexpr std::string_view kScheme = "https://";
    if (url.size() <= kScheme.size()) return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
    return true;
}

}  // namespace

UpdateFetchResult FetchUpdateFile(const std::string& url, const UpdateFetchOptions& options) {
    UpdateFetchResult result;
    if (!IsHttps(url)) {
        result.failure = UpdateFetchFailure::PlainHttp;
        result.detail = "not an HTTPS address: " + url;
        return result;
    }
    // The function-local static runs the global init once, on the first fetch; if it failed, every
    // later call reports Unreachable without trying again.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    std::unique_ptr<CURL, CurlFree> curl(initialised ? curl_easy_init() : nullptr);
    if (!curl) {
        result.failure = UpdateFetchFailure::Unreachable;
        result.detail = "the HTTP client could not be started";
        return result;
    }
    CURL* c = curl.get();
    char error[CURL_ERROR_SIZE] = {};
    Collected collected;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &collected);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, options.timeoutSeconds);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.timeoutSeconds);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    // An empty proxy string turns proxies off, including any named in the environment.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    if (!options.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.caFile.c_str());
    if (options.cancel) {
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(options.cancel));
    }
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);

    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) {
        result.failure = collected.tooLarge ? UpdateFetchFailure::TooLarge : FailureOf(code);
        // libcurl's error buffer is used when it holds text; otherwise the generic text for the
        // code.
        result.detail = error[0] ? error : curl_easy_strerror(code);
        return result;
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // After redirects this is the status of the final answer; any other status, such as 404 or
    // 500, is reported as NotFound.
    if (status != 200) {
        result.failure = UpdateFetchFailure::NotFound;
        result.detail = "the server answered " + std::to_string(status);
        return result;
    }
    result.body = std::move(collected.body);
    return result;
}

HttpsUpdateSource::HttpsUpdateSource(std::string origin, UpdateFetchOptions options)
    : origin_(std::move(origin)), options_(std::move(options)) {}

UpdateFetchResult HttpsUpdateSource::fetch(std::string_view path) {
    return FetchUpdateFile(origin_ + std::string(path), options_);
}

}  // namespace tv
