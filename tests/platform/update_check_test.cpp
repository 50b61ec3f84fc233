// The update check: signed manifests, HTTPS only, and what the user is
// told.  The transport cases run against a local HTTPS server
// (tests/standin/update_server.py) started per test on 127.0.0.1.
#include "platform/update_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "common/silent_server.h"
#include "common/test_support.h"
#include "platform/app_settings.h"
#include "platform/prompts.h"
#include "platform/update_background_check.h"

namespace fs = std::filesystem;

namespace tv {
namespace {

// ---------------------------------------------------------------------------
// Signing with keys of the tests' own (never the program's)

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};

class TestSigner {
public:
    explicit TestSigner(unsigned char seedByte) {
        std::array<unsigned char, 32> seed{};
        seed.fill(seedByte);
        key_.reset(
            EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()));
        if (!key_) throw std::runtime_error("no test key");
        std::size_t size = publicKey_.size();
        EVP_PKEY_get_raw_public_key(key_.get(), publicKey_.data(), &size);
    }
    const UpdatePublicKey& publicKey() const { return publicKey_; }

    std::string signature(const std::string& body) const {
        std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        std::array<unsigned char, 64> sig{};
        std::size_t size = sig.size();
        EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get());
        EVP_DigestSign(ctx.get(), sig.data(), &size,
                       reinterpret_cast<const unsigned char*>(body.data()), body.size());
        return QByteArray(reinterpret_cast<const char*>(sig.data()), static_cast<qsizetype>(size))
            .toBase64()
            .toStdString();
    }
    std::string sign(const std::string& body) const {
        return "Signature: " + signature(body) + "\n" + body;
    }

private:
    std::unique_ptr<EVP_PKEY, KeyFree> key_;
    UpdatePublicKey publicKey_{};
};

const TestSigner& Publisher() {
    static const TestSigner signer(0x11);
    return signer;
}
const TestSigner& Stranger() {
    static const TestSigner signer(0x22);
    return signer;
}

std::string Body(const std::string& file, const std::string& release,
                 const std::string& download = "https://www.tallyvane.ie/downloads/setup.exe") {
    return "File: " + file + "\nRelease: " + release + "\nDownload: " + download + "\n";
}

// ---------------------------------------------------------------------------
// The local HTTPS server

// In tests/standin, beside the fixtures' folder.
fs::path Script() {
    return tvtest::fixturesDir().parent_path() / "standin" / "update_server.py";
}

class UpdateServer {
public:
    static std::string Unavailable() {
        if (!fs::exists("/usr/bin/python3")) return "/usr/bin/python3 is not installed";
        QProcess p;
        p.start("/usr/bin/python3", {"-c", "import cryptography"});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return "python3-cryptography is not installed";
        return {};
    }

    enum class Certificate { Good, Untrusted, WrongHost };

    explicit UpdateServer(const fs::path& folder, Certificate certificate = Certificate::Good)
        : folder_(folder) {
        fs::create_directories(folder / "files" / "downloads");
        QStringList args = {QString::fromStdString(Script().string()), "--dir",
                            QString::fromStdString(folder.string()), "--lifetime", "120"};
        if (certificate == Certificate::Untrusted) args << "--untrusted";
        if (certificate == Certificate::WrongHost) args << "--wrong-host";
        qint64 pid = 0;
        if (!QProcess::startDetached("/usr/bin/python3", args, {}, &pid))
            throw std::runtime_error("the update server did not start");
        pid_ = pid;
        const fs::path portFile = folder / "port";
        for (int i = 0; i < 300 && !fs::exists(portFile); ++i) QThread::msleep(50);
        port_ = std::atoi(tvtest::ReadBytes(portFile).c_str());
        if (port_ <= 0) {
            stop();
            throw std::runtime_error("the update server did not come up");
        }
    }
    ~UpdateServer() { stop(); }
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    std::string origin() const { return "https://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }
    fs::path caFile() const { return folder_ / "ca.pem"; }

    void publish(const std::string& path, const std::string& bytes) {
        std::ofstream(folder_ / "files" / path.substr(1), std::ios::binary) << bytes;
    }
    void unpublish(const std::string& path) { fs::remove(folder_ / "files" / path.substr(1)); }
    // {path: {"redirect": url} | {"delay": seconds}}, as JSON text.
    void routes(const std::string& json) { std::ofstream(folder_ / "routes.json") << json; }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(static_cast<pid_t>(pid_), SIGTERM);
        for (int i = 0; i < 250 && ::kill(static_cast<pid_t>(pid_), 0) == 0; ++i) {
            const std::string status =
                tvtest::ReadBytes("/proc/" + std::to_string(pid_) + "/status");
            if (status.find("\nState:\tZ") != std::string::npos) break;
            QThread::msleep(20);
        }
        pid_ = 0;
    }

private:
    fs::path folder_;
    long long pid_ = 0;
    int port_ = 0;
};

#define SKIP_WITHOUT_SERVER()                                                            \
    do {                                                                                 \
        if (const std::string why = UpdateServer::Unavailable(); !why.empty())           \
            GTEST_SKIP() << "skipped: the local update server cannot run here: " << why; \
    } while (false)

UpdateFetchOptions Trusting(const UpdateServer& server, long timeout = 10) {
    UpdateFetchOptions options;
    options.caFile = server.caFile();
    options.timeoutSeconds = timeout;
    return options;
}

// ---------------------------------------------------------------------------
// Reading control files from the server

struct ServedCase {
    const char* name;
    UpdateChannel channel;
    std::string published;  // the bytes served as the channel's file; "" none
    std::string routes;     // routes.json; "" none
    UpdateCheckStatus expected;
    const char* release;  // accepted release when Available
};

TEST(UpdateCheckServed, EachFileIsAcceptedOnlyWhenSignedNewerAndOverHttps) {
    SKIP_WITHOUT_SERVER();
    const TestSigner& pub = Publisher();
    const std::string regular = "PRUpdate25.inf";
    const std::string beta = "PRBetaUpdate2025.inf";
    std::string tampered = pub.sign(Body(regular, "25.00.01"));
    tampered.replace(tampered.find("25.00.01"), 8, "25.09.09");
    const std::string redirectTo = "/downloads/elsewhere.inf";

    const std::vector<ServedCase> cases = {
        {"newer release", UpdateChannel::Regular, pub.sign(Body(regular, "25.00.01")), "",
         UpdateCheckStatus::Available, "25.00.01"},
        {"newer minor release", UpdateChannel::Regular, pub.sign(Body(regular, "25.10.00")), "",
         UpdateCheckStatus::Available, "25.10.00"},
        {"same release", UpdateChannel::Regular, pub.sign(Body(regular, "25.00.00")), "",
         UpdateCheckStatus::NothingNewer, ""},
        {"older release", UpdateChannel::Regular, pub.sign(Body(regular, "24.99.99")), "",
         UpdateCheckStatus::NothingNewer, ""},
        {"beta", UpdateChannel::Beta, pub.sign(Body(beta, "25.00.02")), "",
         UpdateCheckStatus::Available, "25.00.02"},
        {"next year", UpdateChannel::NextYear, pub.sign(Body("Setup2026.inf", "26.00.00")), "",
         UpdateCheckStatus::Available, "26.00.00"},
        {"bad signature", UpdateChannel::Regular, Stranger().sign(Body(regular, "25.00.01")), "",
         UpdateCheckStatus::BadSignature, ""},
        {"tampered body", UpdateChannel::Regular, tampered, "", UpdateCheckStatus::BadSignature,
         ""},
        {"unsigned", UpdateChannel::Regular, Body(regular, "25.00.01"), "",
         UpdateCheckStatus::Unsigned, ""},
        {"signature of nothing", UpdateChannel::Regular,
         "Signature: AAAA\n" + Body(regular, "25.00.01"), "", UpdateCheckStatus::BadSignature, ""},
        {"beta file served as the regular one", UpdateChannel::Regular,
         pub.sign(Body(beta, "25.00.02")), "", UpdateCheckStatus::WrongChannel, ""},
        {"signed but no release", UpdateChannel::Regular,
         pub.sign("File: " + regular + "\nDownload: https://x.ie/a\n"), "",
         UpdateCheckStatus::Malformed, ""},
        {"signed, release not NN.NN.NN", UpdateChannel::Regular, pub.sign(Body(regular, "25.1.0")),
         "", UpdateCheckStatus::Malformed, ""},
        {"signed, plain HTTP download address", UpdateChannel::Regular,
         pub.sign(Body(regular, "25.00.01", "http://www.tallyvane.ie/setup.exe")), "",
         UpdateCheckStatus::Malformed, ""},
        {"signed, unknown line", UpdateChannel::Regular,
         pub.sign(Body(regular, "25.00.01") + "Run: setup.exe /quiet\n"), "",
         UpdateCheckStatus::Malformed, ""},
        {"no control file", UpdateChannel::Regular, "", "", UpdateCheckStatus::NotPublished, ""},
        {"redirect to plain HTTP", UpdateChannel::Regular, pub.sign(Body(regular, "25.00.01")),
         R"({"/downloads/PRUpdate25.inf": {"redirect": "http://127.0.0.1:PORT/downloads/PRUpdate25.inf"}})",
         UpdateCheckStatus::PlainHttp, ""},
        {"redirect to HTTPS", UpdateChannel::Regular, "",
         R"({"/downloads/PRUpdate25.inf": {"redirect": "https://127.0.0.1:PORT/downloads/elsewhere.inf"}})",
         UpdateCheckStatus::Available, "25.00.03"},
        {"timeout", UpdateChannel::Regular, pub.sign(Body(regular, "25.00.01")),
         R"({"/downloads/PRUpdate25.inf": {"delay": 5}})", UpdateCheckStatus::TimedOut, ""},
    };
    tvtest::TempDir dir;
    UpdateServer server(dir.path());
    server.publish(redirectTo, pub.sign(Body(regular, "25.00.03")));
    for (const ServedCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.unpublish(ControlFilePath(c.channel));
        if (!c.published.empty()) server.publish(ControlFilePath(c.channel), c.published);
        std::string routes = c.routes.empty() ? std::string("{}") : c.routes;
        if (const auto at = routes.find("PORT"); at != std::string::npos)
            routes.replace(at, 4, std::to_string(server.port()));
        server.routes(routes);
        HttpsUpdateSource source(server.origin(), Trusting(server, 2));
        const UpdateCheckResult found = CheckForRelease(source, c.channel, pub.publicKey());
        EXPECT_EQ(found.status, c.expected) << found.statusText() << " " << found.detail;
        EXPECT_EQ(found.release, c.release);
        if (c.expected == UpdateCheckStatus::Available) {
            EXPECT_EQ(found.download, "https://www.tallyvane.ie/downloads/setup.exe");
        }
    }
}

TEST(UpdateCheckServed, AnUntrustedOrWrongHostCertificateIsRefused) {
    SKIP_WITHOUT_SERVER();
    for (const auto certificate :
         {UpdateServer::Certificate::Untrusted, UpdateServer::Certificate::WrongHost}) {
        SCOPED_TRACE(certificate == UpdateServer::Certificate::Untrusted ? "untrusted"
                                                                         : "wrong host");
        tvtest::TempDir dir;
        UpdateServer server(dir.path(), certificate);
        server.publish(ControlFilePath(UpdateChannel::Regular),
                       Publisher().sign(Body("PRUpdate25.inf", "25.00.01")));
        HttpsUpdateSource source(server.origin(), Trusting(server));
        const UpdateCheckResult found =
            CheckForRelease(source, UpdateChannel::Regular, Publisher().publicKey());
        EXPECT_EQ(found.status, UpdateCheckStatus::Certificate) << found.detail;
        EXPECT_TRUE(found.refused());
        EXPECT_THAT(found.refusalText(), ::testing::HasSubstr("certificate could not be verified"));
    }
}

TEST(UpdateCheckServed, APlainHttpAddressIsRefusedBeforeAnythingIsSent) {
    // Nothing listens on the port: an attempt would report it unreachable.
    const UpdateFetchResult fetched =
        FetchUpdateFile("http://127.0.0.1:9/downloads/PRUpdate25.inf", UpdateFetchOptions{});
    EXPECT_EQ(fetched.failure, UpdateFetchFailure::PlainHttp);
    EXPECT_TRUE(fetched.body.empty());
    EXPECT_EQ(FetchUpdateFile("ftp://127.0.0.1:9/x", {}).failure, UpdateFetchFailure::PlainHttp);
}

TEST(UpdateCheckServed, TheProgramsOwnKeyRefusesAManifestSignedByAnyOther) {
    SKIP_WITHOUT_SERVER();
    tvtest::TempDir dir;
    UpdateServer server(dir.path());
    server.publish(ControlFilePath(UpdateChannel::Regular),
                   Publisher().sign(Body("PRUpdate25.inf", "25.00.01")));
    HttpsUpdateSource source(server.origin(), Trusting(server));
    const UpdateCheckSettings defaults;
    EXPECT_EQ(defaults.key, ProgramUpdateKey());
    EXPECT_EQ(defaults.origin.rfind("https://", 0), 0u);
    EXPECT_EQ(CheckForRelease(source, UpdateChannel::Regular, defaults.key).status,
              UpdateCheckStatus::BadSignature);
}

// ---------------------------------------------------------------------------
// The controller's steps, over control files held in memory

class MemorySource : public UpdateSource {
public:
    UpdateFetchResult fetch(std::string_view path) override {
        requested.emplace_back(path);
        const auto it = files.find(std::string(path));
        if (failure != UpdateFetchFailure::None) return {failure, {}, "scripted"};
        if (it == files.end()) return {UpdateFetchFailure::NotFound, {}, "404"};
        return {UpdateFetchFailure::None, it->second, {}};
    }
    std::map<std::string, std::string> files;
    UpdateFetchFailure failure = UpdateFetchFailure::None;
    std::vector<std::string> requested;
};

class UpdateCheckSteps : public ::testing::Test {
protected:
    void offer(UpdateChannel channel, const std::string& release) {
        source_.files[ControlFilePath(channel)] =
            Publisher().sign(Body(ControlFileName(channel), release));
    }
    UpdateCheckController controller() {
        return UpdateCheckController(prompter_, source_, Publisher().publicKey(),
                                     [this](const std::string& online, const std::string& local) {
                                         asked_.push_back(online + " over " + local);
                                         return agree_;
                                     });
    }

    tvtest::TempDir dir_;
    AppSettings settings_{dir_ / "settings.ini"};
    ScriptedPrompter prompter_;
    MemorySource source_;
    std::vector<std::string> asked_;
    bool agree_ = true;
};

TEST_F(UpdateCheckSteps, TheAutomaticCheckTellsWhereToGetANewerReleaseAndInstallsNothing) {
    ASSERT_TRUE(AutoCheckSetting(settings_, "Y"));
    offer(UpdateChannel::Regular, "25.00.01");
    prompter_.answer(PromptButton::Ok);
    auto c = controller();
    c.AutoCheckForUpdate(settings_);
    EXPECT_EQ(asked_, (std::vector<std::string>{"25.00.01 over 25.00.00"}));
    EXPECT_EQ(c.cVersionOnline(), "25.00.01");
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_EQ(prompter_.shown()[0].caption, "Payroll 2025 Update Available");
    EXPECT_THAT(prompter_.shown()[0].text,
                ::testing::HasSubstr("https://www.tallyvane.ie/downloads/setup.exe"));
    EXPECT_THAT(prompter_.shown()[0].text,
                ::testing::HasSubstr("does not download or install updates itself"));
    // The setting was not touched by the check.
    EXPECT_EQ(settings_.text("Register/2025/AutoCheck"), "Y");
}

TEST_F(UpdateCheckSteps, TheAutomaticCheckIsSilentOrWarnsAsTheFileDeserves) {
    ASSERT_TRUE(AutoCheckSetting(settings_, "Y"));
    // Declined: nothing more.
    offer(UpdateChannel::Regular, "25.00.01");
    agree_ = false;
    controller().AutoCheckForUpdate(settings_);
    EXPECT_EQ(asked_.size(), 1u);
    EXPECT_TRUE(prompter_.shown().empty());
    // Nothing newer, or the server out of reach: silent.
    offer(UpdateChannel::Regular, "25.00.00");
    controller().AutoCheckForUpdate(settings_);
    source_.failure = UpdateFetchFailure::TimedOut;
    controller().AutoCheckForUpdate(settings_);
    EXPECT_TRUE(prompter_.shown().empty());
    EXPECT_EQ(asked_.size(), 1u);
    // A refused file: the user is told, and asked nothing.
    source_.failure = UpdateFetchFailure::None;
    source_.files[ControlFilePath(UpdateChannel::Regular)] =
        Stranger().sign(Body("PRUpdate25.inf", "25.00.01"));
    prompter_.answer(PromptButton::Ok);
    controller().AutoCheckForUpdate(settings_);
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_EQ(prompter_.shown()[0].icon, PromptIcon::Warning);
    EXPECT_THAT(prompter_.shown()[0].text,
                ::testing::HasSubstr("does not carry a valid signature"));
    EXPECT_EQ(asked_.size(), 1u);
}

TEST_F(UpdateCheckSteps, SwitchedOffTheAutomaticCheckAsksNothingButTheMenuCheckStillWorks) {
    EXPECT_FALSE(AutoCheckSetting(settings_, "N"));
    offer(UpdateChannel::Regular, "25.00.01");
    controller().AutoCheckForUpdate(settings_);
    EXPECT_TRUE(source_.requested.empty());
    EXPECT_TRUE(prompter_.shown().empty());

    prompter_.answer(PromptButton::Ok);
    controller().CheckForUpdates(UpdateChannel::Regular, /*companyOpen=*/false);
    EXPECT_EQ(asked_.size(), 1u);
    EXPECT_EQ(prompter_.shown().size(), 1u);
    AutoCheckSetting(settings_, "Y");
}

TEST_F(UpdateCheckSteps, TheMenuCheckWithACompanyOpenOnlyReportsTheRelease) {
    offer(UpdateChannel::Beta, "25.00.02");
    prompter_.answer(PromptButton::Ok);
    controller().CheckForUpdates(UpdateChannel::Beta, /*companyOpen=*/true);
    EXPECT_TRUE(asked_.empty());
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_EQ(prompter_.shown()[0].text,
              "Payroll 25.00.02 is available for download from "
              "https://www.tallyvane.ie/downloads/setup.exe\r\n\r\nPlease close the current "
              "company and re-run this option to update");
    EXPECT_EQ(source_.requested, (std::vector<std::string>{"/downloads/PRBetaUpdate2025.inf"}));
}

TEST_F(UpdateCheckSteps, TheMenuCheckSaysWhenThereIsNothingOrTheFileIsRefused) {
    struct Case {
        const char* name;
        std::string file;  // "" none
        UpdateFetchFailure failure;
        PromptIcon icon;
        const char* text;
    };
    const std::string reg = "PRUpdate25.inf";
    const std::vector<Case> cases = {
        {"same release", Publisher().sign(Body(reg, "25.00.00")), UpdateFetchFailure::None,
         PromptIcon::Information, "No Update available"},
        {"no file", "", UpdateFetchFailure::None, PromptIcon::Information, "No Update available"},
        {"unreachable", "", UpdateFetchFailure::Unreachable, PromptIcon::Information,
         "No Update available"},
        {"unsigned", Body(reg, "25.00.01"), UpdateFetchFailure::None, PromptIcon::Warning,
         "is not signed"},
        {"plain http", "", UpdateFetchFailure::PlainHttp, PromptIcon::Warning, "(HTTPS)"},
        {"certificate", "", UpdateFetchFailure::Certificate, PromptIcon::Warning,
         "certificate could not be verified"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompter prompter;
        prompter.answer(PromptButton::Ok);
        MemorySource source;
        if (!c.file.empty()) source.files[ControlFilePath(UpdateChannel::Regular)] = c.file;
        source.failure = c.failure;
        bool asked = false;
        UpdateCheckController check(prompter, source, Publisher().publicKey(),
                                    [&](const std::string&, const std::string&) {
                                        asked = true;
                                        return true;
                                    });
        check.CheckForUpdates(UpdateChannel::Regular, false);
        EXPECT_FALSE(asked);
        ASSERT_EQ(prompter.shown().size(), 1u);
        EXPECT_EQ(prompter.shown()[0].icon, c.icon);
        EXPECT_THAT(prompter.shown()[0].text, ::testing::HasSubstr(c.text));
        EXPECT_EQ(prompter.shown()[0].caption, "Check for update online");
        EXPECT_TRUE(check.cVersionOnline().empty());
    }
}

TEST_F(UpdateCheckSteps, NextYearsProgramIsOfferedAndOnlyItsAddressGiven) {
    offer(UpdateChannel::NextYear, "26.00.00");
    prompter_.answer(PromptButton::Yes).answer(PromptButton::Ok);
    controller().OfferNextYearProgram();
    ASSERT_EQ(prompter_.shown().size(), 2u);
    EXPECT_EQ(prompter_.shown()[0].kind, PromptKind::Confirmation);
    EXPECT_EQ(prompter_.shown()[0].text,
              "Would you like to install Payroll 2026?\r\n\r\nPayroll 2025 will not be affected.");
    EXPECT_EQ(prompter_.shown()[0].caption, "Download and Install Payroll 2026");
    EXPECT_EQ(prompter_.shown()[0].defaultButton, PromptButton::Yes);
    EXPECT_THAT(prompter_.shown()[1].text,
                ::testing::HasSubstr("https://www.tallyvane.ie/downloads/setup.exe"));
    EXPECT_EQ(source_.requested, (std::vector<std::string>{"/downloads/Setup2026.inf"}));

    // Declined, or nothing on offer: nothing more.
    ScriptedPrompter declined;
    declined.answer(PromptButton::No);
    UpdateCheckController(declined, source_, Publisher().publicKey(), {}).OfferNextYearProgram();
    EXPECT_EQ(declined.shown().size(), 1u);
    source_.files.clear();
    ScriptedPrompter silent;
    UpdateCheckController(silent, source_, Publisher().publicKey(), {}).OfferNextYearProgram();
    EXPECT_TRUE(silent.shown().empty());
}

TEST_F(UpdateCheckSteps, TheAutoCheckSettingIsCreatedSwitchedAndRemembered) {
    // Created as "Y" on the first read.
    AppSettings fresh(dir_ / "fresh.ini");
    EXPECT_TRUE(AutoCheckSetting(fresh, "G"));
    EXPECT_EQ(fresh.text("Register/2025/AutoCheck"), "Y");
    // Switched off and on; a blank value uses what was read last.
    EXPECT_FALSE(AutoCheckSetting(fresh, "N"));
    EXPECT_EQ(fresh.text("Register/2025/AutoCheck"), "N");
    EXPECT_FALSE(AutoCheckSetting(fresh, ""));
    EXPECT_FALSE(AutoCheckSetting(fresh, "G"));
    // Another store written behind the process's back: "G" reads it.
    AppSettings other(dir_ / "other.ini");
    other.setText("Register/2025/AutoCheck", "Y");
    EXPECT_TRUE(AutoCheckSetting(other, "G"));
    EXPECT_TRUE(AutoCheckSetting(fresh, ""));
}

TEST(NextYearProgram, IsPresentWhenItsYearFolderIsThere) {
    tvtest::TempDir root;
    EXPECT_FALSE(NextYearProgramPresent(root.path()));
    fs::create_directories(root / "2026");
    EXPECT_TRUE(NextYearProgramPresent(root.path()));
}

// ---------------------------------------------------------------------------
// The checks the main window starts by itself, read in the background

// Runs the event loop for `ms`.
void RunEventLoop(int ms) {
    tvtest::TimerTicksWhile([] { return true; }, ms);
}

TEST(UpdateCheckInBackground, AServedResultIsHandedBackOnTheContextsThread) {
    SKIP_WITHOUT_SERVER();
    tvtest::TempDir dir;
    UpdateServer server(dir.path());
    server.publish(ControlFilePath(UpdateChannel::Regular),
                   Publisher().sign(Body("PRUpdate25.inf", "25.00.04")));
    UpdateCheckSettings settings;
    settings.origin = server.origin();
    settings.fetch = Trusting(server);
    settings.key = Publisher().publicKey();

    QObject context;
    std::optional<UpdateCheckResult> found;
    BackgroundUpdateCheck check;
    check.start(settings, UpdateChannel::Regular, &context,
                [&found](const UpdateCheckResult& r) { found = r; });
    QElapsedTimer clock;
    clock.start();
    while (!found && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->status, UpdateCheckStatus::Available);
    EXPECT_EQ(found->release, "25.00.04");
}

// A server that takes the connection and never answers held the window's
// thread for the whole time allowed: now the start returns at once, the
// event loop runs on, and the result is dropped at the time limit.  The
// limit is long enough that a thread held for it stands out from any
// stall of a loaded machine.
TEST(UpdateCheckInBackground, ASilentServerHoldsNothingAndIsDroppedAtTheLimit) {
    tvtest::SilentServer silent;
    UpdateCheckSettings settings;
    settings.origin = silent.origin();
    settings.fetch.timeoutSeconds = 5;
    const qint64 limitMs = settings.fetch.timeoutSeconds * 1000;
    QObject context;
    int delivered = 0;
    const auto looking = [&context] { return !context.findChildren<QTimer*>().empty(); };
    {
        BackgroundUpdateCheck check;
        QElapsedTimer clock;
        clock.start();
        check.start(settings, UpdateChannel::Regular, &context,
                    [&delivered](const UpdateCheckResult&) { ++delivered; });
        EXPECT_LT(clock.elapsed(), limitMs / 2) << "the start waited for the server";
        const tvtest::TimerTicks ticks = tvtest::TimerTicksWhile(looking, limitMs + 10000);
        EXPECT_GE(ticks.count, 2);
        EXPECT_LT(ticks.longestGapMs, limitMs / 2) << "the thread was held while it looked";
        EXPECT_FALSE(looking()) << "still looking after the limit";
        EXPECT_GE(clock.elapsed(), limitMs) << "given up before the limit";
        EXPECT_EQ(delivered, 0);
    }

    // Given up when no longer wanted: the check ends with its read, long
    // before the minute the read is allowed, and hands nothing back.
    settings.fetch.timeoutSeconds = 60;
    QElapsedTimer clock;
    {
        BackgroundUpdateCheck check;
        check.start(settings, UpdateChannel::NextYear, &context,
                    [&delivered](const UpdateCheckResult&) { ++delivered; });
        RunEventLoop(300);
        clock.start();
    }
    EXPECT_LT(clock.elapsed(), 30000) << "the end of the check waited for the read";
    RunEventLoop(300);
    EXPECT_EQ(delivered, 0);
}

}  // namespace
}  // namespace tv

#undef SKIP_WITHOUT_SERVER
