#include "common/revenue_standin.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <stdexcept>

#include "common/test_support.h"

namespace tvtest {

namespace {

std::filesystem::path Script() {
    return std::filesystem::path(TV_STANDIN_DIR_PATH) / "revenue_standin.py";
}

}  // namespace

std::string PublishedReplyBody(const std::string& file) {
    const std::string text = ReadBytes(referenceDir() / "revenue/sample-http" / file);
    const auto lf = text.find("\n\n");
    const auto crlf = text.find("\r\n\r\n");
    if (lf == std::string::npos && crlf == std::string::npos) return {};
    return lf != std::string::npos && (crlf == std::string::npos || lf < crlf)
               ? text.substr(lf + 2)
               : text.substr(crlf + 4);
}

std::string RevenueStandin::Unavailable() {
    if (!std::filesystem::exists("/usr/bin/python3")) return "/usr/bin/python3 is not installed";
    QProcess p;
    p.start("/usr/bin/python3", {"-c", "import cryptography, jsonschema"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return "python3-cryptography or python3-jsonschema is not installed";
    return {};
}

RevenueStandin::RevenueStandin(const std::filesystem::path& folder, bool untrusted, bool oldTls)
    : folder_(folder) {
    QStringList args = {QString::fromStdString(Script().string()), "--dir",
                        QString::fromStdString(folder.string()), "--lifetime", "300"};
    const auto contract = referenceDir() / "revenue" / "paye-employers-rest-api-pit4.json";
    if (std::filesystem::exists(contract))
        args << "--contract" << QString::fromStdString(contract.string());
    if (untrusted) args << "--untrusted";
    if (oldTls) args << "--old-tls";
    qint64 pid = 0;
    if (!QProcess::startDetached("/usr/bin/python3", args, {}, &pid))
        throw std::runtime_error("the revenue stand-in did not start");
    pid_ = pid;
    const auto portFile = folder / "port";
    for (int i = 0; i < 300 && !std::filesystem::exists(portFile); ++i) QThread::msleep(50);
    port_ = std::atoi(ReadBytes(portFile).c_str());
    if (port_ <= 0) {
        stop();
        throw std::runtime_error("the revenue stand-in did not come up");
    }
}

RevenueStandin::~RevenueStandin() {
    stop();
}

void RevenueStandin::stop() {
    if (pid_ <= 0) return;
    ::kill(static_cast<pid_t>(pid_), SIGTERM);
    // Detached children are re-parented; wait for it to go.  A zombie that
    // nobody reaps has gone as far as the tests care, but only once its
    // last thread has ended: until then its listening socket is open.
    const std::string status = "/proc/" + std::to_string(pid_) + "/status";
    for (int i = 0; i < 250 && ::kill(static_cast<pid_t>(pid_), 0) == 0; ++i) {
        const std::string text = ReadBytes(status);
        if (text.find("\nState:\tZ") != std::string::npos &&
            text.find("\nThreads:\t1\n") != std::string::npos)
            break;
        QThread::msleep(20);
    }
    pid_ = 0;
}

void RevenueStandin::script(const QJsonArray& replies) {
    QFile f(QString::fromStdString((folder_ / "replies.json").string()));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot script the revenue stand-in");
    f.write(QJsonDocument(replies).toJson());
}

std::vector<QJsonObject> RevenueStandin::received() const {
    std::vector<QJsonObject> entries;
    QFile f(QString::fromStdString((folder_ / "requests.jsonl").string()));
    if (!f.open(QIODevice::ReadOnly)) return entries;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (!line.isEmpty()) entries.push_back(QJsonDocument::fromJson(line).object());
    }
    return entries;
}

}  // namespace tvtest
