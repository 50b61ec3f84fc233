// Payslips by e-mail for a weekly run of 1,000 employees (the demonstration
// company with 1,000 weekly employees added, each with a payslip password
// and an address, processed once):
//   - the password-protected PDFs of the run encrypted on one core and on
//     every core (the AES-256 key of each file is derived at a deliberate
//     cost), with a check that both give every page the same text;
//   - the whole e-mail run (mode "E": draw, encrypt, write, send) to a local
//     aiosmtpd server over STARTTLS, counting the connections it needed.
#define POINTERHOLDER_TRANSITION 4  // qpdf 11 without its deprecation notes
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <sstream>
#include <stdexcept>
#include <string>

#include "company/first_start.h"
#include "data/client_dataset.h"
#include "data/company_session.h"
#include "employees/employee_checks.h"
#include "generated_company.h"
#include "output/payslips/payslip_layout.h"
#include "output/payslips/payslip_mail.h"
#include "output/payslips/payslip_run.h"
#include "output/payslips/payslip_source.h"
#include "output/report/pdf_files.h"
#include "output/report/pdf_sink.h"
#include "payrun/period_processing.h"

namespace {

namespace fs = std::filesystem;

// 1,000 employees, numbered 1000 to 1999 by AddWeeklyEmployees.
constexpr int kEmployees = 1000;
// The password every payslip is stored with. PageContent also uses it to open the encrypted PDFs.
constexpr const char* kPassword = "pay1234";
const tv::PayRun kWeek1{0, 1, 1, tv::Date::fromYmd(2025, 1, 3)};

// Made once per process. Every folder of this bench lies under it, and main removes it.
fs::path BenchRoot() {
    static const fs::path root = tvbench::BenchRoot("payslip-mail-bench");
    return root;
}

tv::CompanySession& Session() {
    static tv::CompanySession session;
    return session;
}

// The company folder inside the year folder; the session's data path points here.
fs::path CompanyFolder() {
    return BenchRoot() / "2025" / "001";
}

// The processed company, made once.
tv::xbase::Database& Company() {
    // made is set before the build starts, so the build is attempted at most once per process,
    // even if it throws. Every later call just returns the session's data.
    static bool made = false;
    tv::xbase::Database& db = Session().PayrollData();
    if (made) return db;
    made = true;
    // Creates the year folder. The first problem it reports becomes the exception text.
    const tv::FirstStartResult r = tv::EnsureYearFolder(BenchRoot() / "2025");
    if (!r.ok()) throw std::runtime_error(r.problems.front());
    Session().SetDataPath(CompanyFolder());
    // Adds the employees with the stored form of kPassword, then processes week 1. All 1,000
    // sheets must be processed or the build throws.
    tvbench::AddWeeklyEmployees(Session().PayrollData(), kEmployees, false,
                                tv::StoredPayslipPassword(kPassword));
    if (tv::ProcessPayPeriod(Session().PayrollData(), kWeek1).processedCount() != kEmployees)
        throw std::runtime_error("not every sheet was processed");
    return Session().PayrollData();
}

// ---- Encryption on one core and on all -------------------------------------------

struct RunDocument {
    // pdf holds every payslip as one document, one page each. encryptions holds one entry per page
    // in the same order.
    std::string pdf;
    std::vector<tv::PdfEncryption> encryptions;
};

// The run's payslips drawn as one document, as the run draws them.
const RunDocument& Document() {
    // Built once, on the first call. BM_EncryptPayslipPdfs calls it before its loop, so drawing
    // the 1,000 pages is never timed.
    static const RunDocument doc = [] {
        RunDocument d;
        tv::PayslipSource source(Company());
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        tv::PdfSink sink(buffer, "Payslip", "Tallyvane Payroll");
        for (int i = 0; i < kEmployees; ++i) {
            // Looks up each employee's slip under pay index 01. A missing slip aborts the build.
            const tv::PayslipLookup found = source.find(1, 1000 + i, "01");
            if (!found.slip) throw std::runtime_error("payslip not found");
            tv::DrawPayslip(sink.newPage(), *found.slip, tv::PayslipLanguage::English);
            // The employee's found password goes in twice, with the payslip permissions, for that
            // page's file.
            d.encryptions.push_back({found.password, found.password, tv::PayslipPdfPermissions()});
        }
        // The bytes are only complete once the sink finishes. A failure throws rather than leaving
        // a partial document.
        if (!sink.finish()) throw std::runtime_error("the document was not finished");
        d.pdf.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        return d;
    }();
    return doc;
}

// Keeps the last output for each thread count in a static map. The one-core files are therefore
// still there when the all-core run compares against them.
std::vector<std::string>& Encrypted(int threads) {
    static std::map<int, std::vector<std::string>> byThreads;
    return byThreads[threads];
}

// Opens one encrypted PDF from memory with kPassword and returns the raw content stream of its
// first page, so two encryptions of the same page can be compared byte for byte.
std::string PageContent(const std::string& pdf) {
    QPDF doc;
    doc.setSuppressWarnings(true);
    doc.processMemoryFile("page.pdf", pdf.data(), pdf.size(), kPassword);
    Pl_Buffer buffer("content");
    QPDFPageDocumentHelper(doc).getAllPages().at(0).pipeContents(&buffer);
    auto bytes = buffer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
}

// state.range(0): threads, 0 for one per core.
void BM_EncryptPayslipPdfs(benchmark::State& state) {
    const RunDocument& doc = Document();
    const int threads = static_cast<int>(state.range(0));
    // Splits the document into one PDF per page, encrypting each with its entry from encryptions,
    // on the given number of threads.
    for (auto _ : state) Encrypted(threads) = tv::SplitPdfPages(doc.pdf, doc.encryptions, threads);
    state.counters["pdfs"] = static_cast<double>(Encrypted(threads).size());
    // Records the core count, so a run with the argument 0 can be read against it.
    state.counters["cores"] = QThread::idealThreadCount();
    // Against the one-core files: every page's text the same.
    if (threads != 1 && Encrypted(1).size() == Encrypted(threads).size()) {
        int same = 0;
        for (std::size_t i = 0; i < Encrypted(1).size(); ++i)
            same += PageContent(Encrypted(1)[i]) == PageContent(Encrypted(threads)[i]) ? 1 : 0;
        state.counters["same_text_as_one_core"] = same;
    }
}

// ---- The e-mail run through a local server ---------------------------------------

// aiosmtpd over STARTTLS that takes every message and counts connections.
const char* const kServer = R"PY(
import asyncio, os, ssl, sys
from aiosmtpd.smtp import SMTP, AuthResult
outdir, cert, key = sys.argv[1:4]
class Counting(SMTP):
    def connection_made(self, transport):
        if getattr(self, '_original_transport', None) is None:
            with open(os.path.join(outdir, 'connections'), 'a') as f:
                f.write('c\n')
        super().connection_made(transport)
class Handler:
    count = 0
    async def handle_DATA(self, server, session, envelope):
        Handler.count += 1
        with open(os.path.join(outdir, 'count'), 'w') as f:
            f.write(str(Handler.count))
        return '250 OK'
async def main():
    loop = asyncio.get_running_loop()
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(cert, key)
    handler = Handler()
    server = await loop.create_server(
        lambda: Counting(handler, tls_context=ctx, require_starttls=True,
                         authenticator=lambda *a: AuthResult(success=True), hostname='mail.test'),
        '127.0.0.1', 0)
    with open(os.path.join(outdir, 'port.tmp'), 'w') as f:
        f.write(str(server.sockets[0].getsockname()[1]))
    os.rename(os.path.join(outdir, 'port.tmp'), os.path.join(outdir, 'port'))
    await server.serve_forever()
asyncio.run(main())
)PY";

// Reads the whole file. A missing file gives an empty string.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_EmailPayslipRun(benchmark::State& state) {
    Company();
    const fs::path dir = BenchRoot() / "smtp";
    fs::create_directories(dir);
    const QString cert = QString::fromStdString((dir / "cert.pem").string());
    const QString key = QString::fromStdString((dir / "key.pem").string());
    QProcess openssl;
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                   "-addext", "subjectAltName=IP:127.0.0.1"});
    // Waits up to 30 seconds for openssl to finish.
    openssl.waitForFinished(30000);
    {
        // The inner block closes the stream, so the script is fully written before python3 starts.
        std::ofstream script(dir / "server.py");
        script << kServer;
    }
    QProcess server;
    // The arguments are the folder, the certificate and the key, in the order the script reads
    // sys.argv[1:4].
    server.start("/usr/bin/python3", {QString::fromStdString((dir / "server.py").string()),
                                      QString::fromStdString(dir.string()), cert, key});
    QElapsedTimer wait;
    wait.start();
    while (!fs::exists(dir / "port") && wait.elapsed() < 20000) QThread::msleep(20);
    // When the port file never appeared, ReadText gives an empty string and atoi gives 0. The
    // bench is then skipped.
    const int port = std::atoi(ReadText(dir / "port").c_str());
    if (port <= 0) {
        state.SkipWithError("the SMTP server did not start (python3-aiosmtpd)");
        return;
    }

    // Points the mailer at the local server and trusts the certificate made above.
    tv::PayslipMailSettings settings;
    settings.smtp = true;
    settings.server = "127.0.0.1";
    settings.portText = std::to_string(port);
    settings.userName = "payroll@bench.ie";
    settings.password = "bench-secret";
    settings.sender = "payroll@bench.ie";
    settings.body = "Your payslip is attached.";
    settings.caFile = dir / "cert.pem";
    std::map<int, std::string> addresses;
    for (int i = 0; i < kEmployees; ++i)
        addresses[1000 + i] = "employee" + std::to_string(1000 + i) + "@bench.ie";

    tv::PayslipOutcome out;
    long connections = 0;
    int sent = 0;
    qint64 sendingMs = 0;
    for (auto _ : state) {
        // A fresh selection of all 1,000 employees on pay index 01 each iteration.
        tv::ClientDataSet list;
        list.addField({"Process", tv::ClientFieldType::Boolean});
        list.addField({"EmpNo", tv::ClientFieldType::Integer});
        list.addField({"PayNdx", tv::ClientFieldType::String, 2});
        list.createDataSet();
        for (int i = 0; i < kEmployees; ++i)
            list.appendRow({true, std::int64_t(1000 + i), std::string("01")});
        // A new transport per iteration, so connectionsOpened counts only this run.
        tv::SmtpTransport transport(tv::TransportSettings(settings));
        tv::PayslipMailer mailer(settings, addresses, &transport);
        tv::PayslipRunContext ctx;
        ctx.session = &Session();
        ctx.db = &Company();
        ctx.companyFolder = CompanyFolder();
        // After attachTo, the context's sendPayslip is wrapped so that only the hand-over to the
        // server adds to sendingMs.
        mailer.attachTo(ctx);
        // The time spent handing payslips to the server, apart from drawing
        // and encrypting them.
        auto send = ctx.sendPayslip;
        // The wrapper refers to send by reference. Both live until the end of the iteration, which
        // outlasts RunPayslips.
        ctx.sendPayslip = [&send, &sendingMs](const tv::PayslipMail& mail) {
            QElapsedTimer t;
            t.start();
            const bool ok = send(mail);
            sendingMs += t.elapsed();
            return ok;
        };
        tv::PayslipRunRequest request;
        request.selection = &list;
        request.payFreq = "W";
        request.payDateYmd = "20250103";
        request.taxWeek = "1";
        request.mode = 'E';
        request.output = 'E';
        // Mode E with output E: draw, encrypt, write and send every selected payslip.
        out = tv::RunPayslips(ctx, request);
        connections = transport.connectionsOpened();
        sent = mailer.sent();
        // Anything short of 1,000 sent marks the run as errored, with the mailer's last error as
        // the message.
        if (sent != kEmployees) state.SkipWithError(mailer.lastError().c_str());
    }
    state.counters["sent"] = sent;
    // The server rewrites its count file after each message it accepts.
    state.counters["received"] = std::atoi(ReadText(dir / "count").c_str());
    state.counters["connections"] = connections;
    // The server appends "c\n" for each new connection, two bytes each, so size / 2 is the count:
    // 6 bytes means 3 connections.
    state.counters["server_connections"] =
        static_cast<double>(ReadText(dir / "connections").size() / 2);
    state.counters["sending_s"] = static_cast<double>(sendingMs) / 1000;
    // The server's own processor time (utime + stime of /proc/<pid>/stat).
    {
        std::istringstream stat(ReadText("/proc/" + std::to_string(server.processId()) + "/stat"));
        std::string field;
        double ticks = 0;
        // Fields 14 and 15 of /proc/<pid>/stat are counted in clock ticks. Dividing by _SC_CLK_TCK
        // turns their sum into seconds.
        for (int i = 1; stat >> field && i <= 15; ++i)
            if (i == 14 || i == 15) ticks += std::atof(field.c_str());
        state.counters["server_cpu_s"] = ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    // The server is killed and waited for, so it does not outlive the bench.
    server.kill();
    server.waitForFinished(5000);
}

// Arg(1) is registered before Arg(0), so the one-core files exist when the all-core run compares
// its pages.
BENCHMARK(BM_EncryptPayslipPdfs)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EmailPayslipRun)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // Drawing into a PDF needs a GUI application; no screen is needed.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The data path is cleared before the root is removed. Removal errors are collected in ec
    // instead of thrown.
    Session().SetDataPath({});
    std::error_code ec;
    fs::remove_all(BenchRoot(), ec);
    return 0;
}
