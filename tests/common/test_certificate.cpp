#include "common/test_certificate.h"

#include <QProcess>
#include <QStringList>
#include <stdexcept>

namespace tvtest {

int RunOpenssl(const std::vector<std::string>& args, std::string* output) {
    QStringList list;
    for (const std::string& a : args) list << QString::fromStdString(a);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("openssl", list);
    if (!p.waitForStarted(10000)) return -1;
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (output) *output = p.readAll().toStdString();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool HaveOpenssl() {
    return RunOpenssl({"version"}) == 0;
}

TestCertificate MakeTestCertificate(const std::filesystem::path& folder, bool legacy,
                                    const std::string& p12Password, int days) {
    TestCertificate c;
    const std::string stem = legacy ? "legacy" : "current";
    c.key = folder / (stem + "-key.pem");
    c.cert = folder / (stem + "-cert.pem");
    c.p12 = folder / (stem + ".p12");
    std::string out;
    if (RunOpenssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", c.key.string(),
                    "-out", c.cert.string(), "-days", std::to_string(days), "-subj",
                    "/C=IE/O=TEST/OU=9999632131/CN=TEST"},
                   &out) != 0)
        throw std::runtime_error("openssl req failed: " + out);
    std::vector<std::string> args = {
        "pkcs12",        "-export", "-inkey",       c.key.string(), "-in",
        c.cert.string(), "-out",    c.p12.string(), "-passout",     "pass:" + p12Password};
    if (legacy) args.push_back("-legacy");
    if (RunOpenssl(args, &out) != 0) throw std::runtime_error("openssl pkcs12 failed: " + out);
    return c;
}

}  // namespace tvtest
