/*
 * Sends one revenue request over HTTPS with libcurl and turns the result into a RosHttpReply.
 * CurlRosTransport::send builds a fresh easy handle per request from the stored options, sends the
 * caller's headers with libcurl's own defaults removed, and collects the body through Collect.
 * When a log file is configured, LogTraffic appends the traffic to it. A failed transfer is sorted
 * by FailureOf into socket, TLS or client failures, with the OS error preferred as the code.
 */
#include "revenue/ros_transport.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace tv {

namespace {

// Write callback: appends each chunk to the std::string passed as user data. Returning the full
// byte count tells libcurl every byte was taken; anything less would abort the transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// The connection log keeps the traffic as it went, line breaks included.
int LogTraffic(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
    // The user data is the address of the open log descriptor in send, which stays valid only
    // during curl_easy_perform.
    const int fd = *static_cast<int*>(user);
    static constexpr const char* kMarks[] = {"* ", "< ", "> ", "", "", "", ""};
    if (type > CURLINFO_DATA_OUT) return 0;  // TLS records are not logged
    const char* mark = kMarks[type];
    // Write results are ignored, so a log that cannot be written never stops the request; the
    // debug callback must return 0.
    ssize_t ignored = ::write(fd, mark, std::char_traits<char>::length(mark));
    ignored = ::write(fd, data, size);
    (void)ignored;
    return 0;
}

// Any code not listed here, including unknown or newer ones, counts as a client failure.
RosTransportFailure FailureOf(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            return RosTransportFailure::Socket;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ISSUER_ERROR:
            return RosTransportFailure::Tls;
        default:
            return RosTransportFailure::Client;
    }
}

struct CurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

CurlRosTransport::CurlRosTransport(RosTransportOptions options) : options_(std::move(options)) {}

RosHttpReply CurlRosTransport::send(const RosHttpRequest& request) {
    // A function-local static runs curl_global_init once, even across threads; if that fails,
    // every later send reports a client failure.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    RosHttpReply reply;
    std::unique_ptr<CURL, CurlFree> curl(initialised ? curl_easy_init() : nullptr);
    if (!curl) {
        reply.failure = RosTransportFailure::Client;
        reply.errorMessage = "The HTTP client could not be started.";
        return reply;
    }
    CURL* c = curl.get();
    char error[CURL_ERROR_SIZE] = {};
    curl_slist* raw = nullptr;
    for (const auto& [name, value] : request.headers)
        raw = curl_slist_append(raw, (name + ": " + value).c_str());
    // libcurl's own additions would change what was signed or described.
    raw = curl_slist_append(raw, "Expect:");
    bool hasType = false, hasAccept = false;
    for (const auto& h : request.headers) {
        hasType = hasType || h.first == "Content-Type";
        hasAccept = hasAccept || h.first == "Accept";
    }
    // A header name with nothing after the colon removes libcurl's default, such as the form
    // Content-Type it adds to a POST or its Accept of any type.
    if (!hasType) raw = curl_slist_append(raw, "Content-Type:");
    if (!hasAccept) raw = curl_slist_append(raw, "Accept:");
    std::unique_ptr<curl_slist, ListFree> headers(raw);

    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply.body);
    // Redirects are not followed, so a 302 reaches the caller as a status, which RosHttpErrorText
    // reads as the service being offline.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Without signals, timeouts still work when requests run on several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, options_.timeoutSeconds);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes libcurl check that the certificate names the host in the URL.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!options_.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options_.caFile.c_str());
    // An empty proxy keeps http_proxy and its kin out of the request.
    curl_easy_setopt(c, CURLOPT_PROXY, options_.debugProxy ? "http://127.0.0.1:8888" : "");
    // The proxy asked for carries every request: no_proxy of the
    // environment does not apply.  TLS runs through it end to end and is
    // verified as without it.
    curl_easy_setopt(c, CURLOPT_NOPROXY, "");
    if (request.method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // libcurl does not copy POSTFIELDS, so the request body must live until perform returns,
        // which the const reference guarantees. The explicit size sends bytes after any NUL too.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    int logFd = -1;
    if (!options_.logFile.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options_.logFile.parent_path(), ec);
        // A log that cannot be opened only means no log; errors from creating its folder are
        // ignored the same way.
        logFd = ::open(options_.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (logFd >= 0) {
            ::fchmod(logFd, 0600);  // an older log keeps no wider mode
            curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, LogTraffic);
            curl_easy_setopt(c, CURLOPT_DEBUGDATA, &logFd);
            curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
        }
    }
    const CURLcode code = curl_easy_perform(c);
    // The descriptor is closed right after perform, because the debug callback holds its address.
    if (logFd >= 0) ::close(logFd);
    // Any HTTP status, 4xx and 5xx included, arrives as CURLE_OK here, with failure left at None.
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        reply.status = static_cast<int>(status);
        return reply;
    }
    // A partly received body is dropped, so a failed reply never carries a fragment.
    reply.body.clear();
    long osErrno = 0;
    curl_easy_getinfo(c, CURLINFO_OS_ERRNO, &osErrno);
    reply.failure = FailureOf(code);
    // A connection that breaks off during the TLS handshake is a socket
    // failure, not a refused certificate.
    if (reply.failure == RosTransportFailure::Tls && code == CURLE_SSL_CONNECT_ERROR &&
        osErrno != 0)
        reply.failure = RosTransportFailure::Socket;
    // The OS errno wins when set: a refused connection reports the system's error number, while a
    // refused certificate with no errno reports the CURLcode.
    reply.errorCode = osErrno != 0 ? osErrno : static_cast<long>(code);
    // libcurl's error buffer holds the detailed text when filled; otherwise the generic text for
    // the code is used.
    reply.errorMessage = error[0] ? error : curl_easy_strerror(code);
    return reply;
}

}  // namespace tv
