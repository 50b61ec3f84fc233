#pragma once
// How a revenue request travels: one interface, so the exchange runs the
// same over HTTPS (libcurl) and in tests without sockets.
//
// The HTTPS transport always verifies the server's certificate and host
// name and speaks TLS 1.2 or newer; it never takes a proxy from the
// environment, only the local debugging proxy when the user asks for it.
// An extra trusted root can be given (the tests' own authority); nothing
// turns verification off.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tv {

struct RosHttpRequest {
    std::string method;  // "GET" or "POST"
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;  // in the order sent
    std::string body;                                          // POST only, sent as is
};

enum class RosTransportFailure {
    None,    // an answer arrived (any status)
    Socket,  // no connection, or it broke off
    Tls,     // the server's certificate or the TLS handshake was refused
    Client,  // anything else the HTTP client reports
    Raised,  // the sending raised an error of its own (nothing known of the service)
};

struct RosHttpReply {
    int status = -1;  // -1 when no answer arrived
    std::string body;
    RosTransportFailure failure = RosTransportFailure::None;
    long errorCode = 0;
    std::string errorMessage;
};

class RosTransport {
public:
    virtual ~RosTransport() = default;
    virtual RosHttpReply send(const RosHttpRequest& request) = 0;
};

struct RosTransportOptions {
    std::filesystem::path caFile;  // an extra trusted root; empty: the system's
    bool debugProxy = false;       // through 127.0.0.1:8888
    // The connection log: holds personal data, so it is written only when
    // asked and only the user may read it (mode 0600).  Empty: no log.
    std::filesystem::path logFile;
    long timeoutSeconds = 120;
};

class CurlRosTransport : public RosTransport {
public:
    explicit CurlRosTransport(RosTransportOptions options);
    RosHttpReply send(const RosHttpRequest& request) override;

private:
    RosTransportOptions options_;
};

}  // namespace tv
