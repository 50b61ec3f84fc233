#pragma once
// Starts and stops the revenue stand-in (tests/standin/revenue_standin.py)
// for one test: its own work folder, 127.0.0.1 at a free port, stopped by
// its pid.  Tests skip when /usr/bin/python3 or its modules are missing.

#include <QJsonArray>
#include <QJsonObject>
#include <filesystem>
#include <string>
#include <vector>

namespace tvtest {

// The JSON body of a published sample reply in the reference's
// "revenue/sample-http" (what follows its blank line).
std::string PublishedReplyBody(const std::string& file);

class RevenueStandin {
public:
    // "" when the stand-in can run here, else why not (for GTEST_SKIP).
    static std::string Unavailable();

    // Starts it in `folder`; with the published contract when the
    // reference is there.  `untrusted`: a server certificate that the
    // stand-in's "ca.pem" does not vouch for; `oldTls`: a server that
    // speaks only TLS 1.0 and 1.1.  Throws std::runtime_error when it
    // does not come up.
    explicit RevenueStandin(const std::filesystem::path& folder, bool untrusted = false,
                            bool oldTls = false);
    ~RevenueStandin();
    RevenueStandin(const RevenueStandin&) = delete;
    RevenueStandin& operator=(const RevenueStandin&) = delete;

    int port() const { return port_; }
    std::string origin() const { return "https://127.0.0.1:" + std::to_string(port_); }
    std::filesystem::path caFile() const { return folder_ / "ca.pem"; }

    // The replies for the next requests, in order (see the stand-in).
    void script(const QJsonArray& replies);
    // One entry per request received: method, target, headers, body,
    // problems.
    std::vector<QJsonObject> received() const;

    // Stops it (also done by the destructor).
    void stop();

private:
    std::filesystem::path folder_;
    long long pid_ = 0;
    int port_ = 0;
};

}  // namespace tvtest
