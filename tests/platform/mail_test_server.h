#pragma once
// A real SMTP server for tests: aiosmtpd (Debian's python3-aiosmtpd, run by
// /usr/bin/python3) on 127.0.0.1 at a port the system picks, started by the
// test and stopped by its own pid.  It serves implicit TLS, STARTTLS or
// plain SMTP with a throwaway certificate the test makes, and records what
// it received: the bytes on the wire (decrypted once TLS is up), each
// login attempt, each connection, and per message what Python's email
// package reads from it (headers, body, attachments written to files).

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/test_support.h"

namespace tvtest {

namespace mail_server_detail {
namespace fs = std::filesystem;
inline QString Q(const fs::path& p) {
    return QString::fromStdString(p.string());
}
inline void WriteFile(const fs::path& p, const std::string& data) {
    std::ofstream out(p, std::ios::binary);
    out << data;
}

// aiosmtpd on 127.0.0.1, a port the system picks.  It records every byte it
// receives (decrypted once TLS is up), every login attempt, and for each
// message what Python's email package reads from it.  Its authenticator
// accepts one user; it accepts AUTH without TLS too, so that any refusal to
// send credentials in the clear is the client's own.
inline const char* const kServerScript = R"PY(
import asyncio, json, os, ssl, sys, email
from email import policy
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

mode, outdir, portfile, user, password = sys.argv[1:6]
drop = mode.endswith('-drop')
mode = mode.split('-')[0]
cert = sys.argv[6] if len(sys.argv) > 6 else None
key = sys.argv[7] if len(sys.argv) > 7 else None
wire = open(os.path.join(outdir, 'wire.log'), 'ab', buffering=0)

class Recording(SMTP):
    def connection_made(self, transport):
        # STARTTLS calls this again on the same connection: count TCP ones.
        if getattr(self, '_original_transport', None) is None:
            with open(os.path.join(outdir, 'connections.log'), 'a') as f:
                f.write('connect\n')
        super().connection_made(transport)
    def data_received(self, data):
        wire.write(data)
        super().data_received(data)

def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword) and auth_data.login == user.encode()
          and auth_data.password == password.encode())
    tls = mode == 'smtps' or server._tls_protocol is not None
    with open(os.path.join(outdir, 'auth.log'), 'a') as f:
        f.write('%s %s tls=%s\n' % (mechanism, 'ok' if ok else 'refused', tls))
    return AuthResult(success=ok, handled=False)

class Handler:
    count = 0
    async def handle_DATA(self, server, session, envelope):
        if drop:
            # The connection breaks before the message is accepted.
            server.transport.abort()
            return '451 dropped'
        Handler.count += 1
        base = os.path.join(outdir, 'msg%d' % Handler.count)
        msg = email.message_from_bytes(envelope.original_content or envelope.content, policy=policy.default)
        date = msg['date']
        info = {
            'mail_from': envelope.mail_from, 'rcpt': envelope.rcpt_tos,
            'tls': mode == 'smtps' or server._tls_protocol is not None,
            'subject': str(msg['subject']), 'from': str(msg['from']),
            'to': str(msg['to'] or ''), 'cc': str(msg['cc'] or ''), 'has_bcc': msg['bcc'] is not None,
            'date_ok': date is not None and date.datetime is not None,
            'message_id': str(msg['message-id'] or ''), 'defects': len(msg.defects),
            'body': msg.get_body(('plain',)).get_content(), 'attachments': [],
        }
        for i, part in enumerate(msg.iter_attachments()):
            name = part.get_filename()
            with open('%s-att%d' % (base, i), 'wb') as f:
                f.write(part.get_content())
            info['attachments'].append(name)
        with open(base + '.tmp', 'w') as f:
            json.dump(info, f)
        os.rename(base + '.tmp', base + '.json')
        return '250 OK'

async def main():
    loop = asyncio.get_running_loop()
    ctx = None
    if cert:
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(cert, key)
    handler = Handler()
    def factory():
        return Recording(handler, tls_context=ctx if mode == 'starttls' else None,
                         require_starttls=(mode == 'starttls'), auth_require_tls=False,
                         authenticator=authenticator, hostname='mail.test', loop=loop)
    server = await loop.create_server(factory, '127.0.0.1', 0, ssl=ctx if mode == 'smtps' else None)
    with open(portfile + '.tmp', 'w') as f:
        f.write(str(server.sockets[0].getsockname()[1]))
    os.rename(portfile + '.tmp', portfile)
    await server.serve_forever()

asyncio.run(main())
)PY";

inline constexpr const char* kUser = "payroll@murphy.ie";
inline constexpr const char* kPassword = "Sm7p-S3cret!";

// A self-signed certificate for 127.0.0.1, made fresh for the test.
struct TestCertificate {
    fs::path cert, key;
};
inline TestCertificate MakeCertificate(const fs::path& dir) {
    TestCertificate c{dir / "cert.pem", dir / "key.pem"};
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", Q(c.key), "-out", Q(c.cert), "-days", "2", "-subj",
                        "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    return c;
}

// Starts the script written to `dir` with `args` after its own path, and
// waits for the port it writes to dir/port; 0 when it did not start.
inline int StartServerScript(QProcess& proc, const fs::path& dir, const char* script,
                             const QStringList& args) {
    fs::create_directories(dir);
    WriteFile(dir / "server.py", script);
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.start("/usr/bin/python3", QStringList{Q(dir / "server.py")} + args);
    QElapsedTimer t;
    t.start();
    while (!fs::exists(dir / "port") && t.elapsed() < 20000 && proc.state() != QProcess::NotRunning)
        QThread::msleep(20);
    const int port = std::atoi(ReadBytes(dir / "port").c_str());
    EXPECT_GT(port, 0) << "server did not start: " << proc.readAll().toStdString();
    return port;
}

// Stops a server by its own pid.
inline void StopServer(QProcess& proc) {
    if (proc.state() != QProcess::NotRunning) {
        proc.kill();
        proc.waitForFinished(5000);
    }
}

// The TCP connections a server noted, one a line.
inline int ConnectionsNoted(const fs::path& dir) {
    const std::string log = ReadBytes(dir / "connections.log");
    return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
}

class SmtpServer {
public:
    // mode: "plain" (no TLS at all), "starttls", "smtps"; with "-drop" the
    // server breaks every connection when the message text has arrived.
    SmtpServer(const fs::path& dir, const std::string& mode, const TestCertificate* cert = nullptr)
        : dir_(dir) {
        QStringList args{QString::fromStdString(mode), Q(dir_), Q(dir_ / "port"), kUser, kPassword};
        if (cert) args << Q(cert->cert) << Q(cert->key);
        port_ = StartServerScript(proc_, dir_, kServerScript, args);
    }
    ~SmtpServer() { StopServer(proc_); }
    int port() const { return port_; }
    fs::path folder() const { return dir_; }
    int connections() const { return ConnectionsNoted(dir_); }
    int deliveredCount() const {
        int n = 0;
        while (delivered(n + 1)) ++n;
        return n;
    }
    std::string wire() const { return ReadBytes(dir_ / "wire.log"); }
    std::string authLog() const { return ReadBytes(dir_ / "auth.log"); }
    bool delivered(int n = 1) const {
        return fs::exists(dir_ / ("msg" + std::to_string(n) + ".json"));
    }
    QJsonObject message(int n = 1) const {
        return QJsonDocument::fromJson(QByteArray::fromStdString(
                                           ReadBytes(dir_ / ("msg" + std::to_string(n) + ".json"))))
            .object();
    }
    std::string attachment(int n, int i) const {
        return ReadBytes(dir_ / ("msg" + std::to_string(n) + "-att" + std::to_string(i)));
    }

private:
    fs::path dir_;
    QProcess proc_;
    int port_ = 0;
};

// A mail server that accepts each connection and then says nothing, as a
// wrong port, an implicit-TLS port spoken to with STARTTLS or a firewall
// that drops packets looks to a client: Python on 127.0.0.1 at a port the
// system picks, holding every connection open unread until it is stopped
// by its own pid.  It notes each connection it accepts.
inline const char* const kSilentServerScript = R"PY(
import os, socket, sys
outdir, portfile = sys.argv[1:3]
listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.bind(('127.0.0.1', 0))
listener.listen(16)
with open(portfile + '.tmp', 'w') as f:
    f.write(str(listener.getsockname()[1]))
os.rename(portfile + '.tmp', portfile)
held = []
while True:
    connection, _ = listener.accept()
    held.append(connection)
    with open(os.path.join(outdir, 'connections.log'), 'a') as f:
        f.write('connect\n')
)PY";

class SilentSmtpServer {
public:
    explicit SilentSmtpServer(const fs::path& dir) : dir_(dir) {
        port_ = StartServerScript(proc_, dir_, kSilentServerScript, {Q(dir_), Q(dir_ / "port")});
    }
    ~SilentSmtpServer() { StopServer(proc_); }
    SilentSmtpServer(const SilentSmtpServer&) = delete;
    SilentSmtpServer& operator=(const SilentSmtpServer&) = delete;
    int port() const { return port_; }
    int connections() const { return ConnectionsNoted(dir_); }

private:
    fs::path dir_;
    QProcess proc_;
    int port_ = 0;
};

}  // namespace mail_server_detail

using mail_server_detail::kPassword;
using mail_server_detail::kUser;
using mail_server_detail::MakeCertificate;
using mail_server_detail::SilentSmtpServer;
using mail_server_detail::SmtpServer;
using mail_server_detail::TestCertificate;

}  // namespace tvtest
