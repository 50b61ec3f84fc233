// Payslips and passwords by e-mail: the retry rules over a scripted
// transport, the set-up checks, and whole runs of the demonstration
// company's processed week through a real SMTP server on 127.0.0.1, read
// back as a mail reader and a PDF reader would.
#define POINTERHOLDER_TRANSITION 4  // qpdf 11 without its deprecation notes
#include "output/payslips/payslip_mail.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QJsonArray>
#include <deque>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <set>

#include "common/company_fixture.h"
#include "common/test_support.h"
#include "data/scrambler_keys.h"
#include "employees/employee_checks.h"
#include "output/payslip_run_fixture.h"
#include "output/payslips/payslip_mail_list.h"
#include "output/pdf_tools.h"
#include "output/report/pdf_files.h"
#include "output/report/pdf_sink.h"
#include "platform/mail_test_server.h"
#include "rules/scrambler.h"

namespace fs = std::filesystem;

namespace {

using tv::SmtpFailure;
using tv::SmtpSecurity;
using tvtest::ProcessedWeek;

// ---- Retry rules -------------------------------------------------------------------

// Answers each attempt from a script and records the mode it was asked for.
class ScriptedTransport : public tv::MailTransport {
public:
    // Takes the outcomes one per attempt, in the order they will be answered.
    explicit ScriptedTransport(std::deque<SmtpFailure> script) : script_(std::move(script)) {}
    // Records the security mode of every attempt, then answers with the next scripted outcome.
    // Once the script is used up, every attempt succeeds. A failure's error text is just the
    // enum's number.
    tv::SmtpResult send(SmtpSecurity security, const tv::MailMessage&) override {
        modes.push_back(security);
        tv::SmtpResult r;
        const SmtpFailure f = script_.empty() ? SmtpFailure::None : script_.front();
        if (!script_.empty()) script_.pop_front();
        r.ok = f == SmtpFailure::None;
        r.failure = f;
        if (!r.ok) r.error = "failure " + std::to_string(static_cast<int>(f));
        return r;
    }
    // Verification always succeeds, with 235 after a login and 250 without one: the SMTP replies
    // for accepted authentication and for a plain OK.
    tv::SmtpResult verify(SmtpSecurity, bool login) override {
        tv::SmtpResult r;
        r.ok = true;
        r.responseCode = login ? 235 : 250;
        return r;
    }
    // The recorded modes are public so a test can read the attempts in the order they were made.
    std::vector<SmtpSecurity> modes;

private:
    std::deque<SmtpFailure> script_;
};

constexpr auto Ok = SmtpFailure::None;
constexpr auto Implicit = SmtpSecurity::ImplicitTls;
constexpr auto StartTls = SmtpSecurity::StartTls;

// One SmtpRetryRules object serves all messages of a case, as it would in a run, so a switch of
// TLS mode made for one message holds for the next. Each message gets a fresh transport holding
// only its own script.
TEST(SmtpRetryRules, OutcomeSequences) {
    struct Case {
        const char* what;
        SmtpSecurity chosen;
        // The outcomes of the attempts, message by message.
        std::vector<std::deque<SmtpFailure>> messages;
        std::vector<bool> sent;                  // per message
        std::vector<SmtpSecurity> attemptModes;  // every attempt, in order
    };
    // In "the other mode is taken once a run", message one times out under STARTTLS and succeeds
    // under implicit TLS. Message two then starts in implicit TLS, fails on TLS and has no mode
    // left to switch to, so it is not sent. In "a broken connection", one drop is retried in the
    // same mode; a second drop ends the message, and its scripted Ok is never reached.
    const Case cases[] = {
        {"sent at once", StartTls, {{Ok}, {Ok}}, {true, true}, {StartTls, StartTls}},
        {"no STARTTLS offered: implicit TLS once, kept for the next message",
         StartTls,
         {{SmtpFailure::NoStartTls, Ok}, {Ok}},
         {true, true},
         {StartTls, Implicit, Implicit}},
        {"both TLS modes fail: stop, never a plain connection",
         Implicit,
         {{SmtpFailure::Tls, SmtpFailure::Tls, Ok}},
         {false},
         {Implicit, StartTls}},
        {"the other mode is taken once a run, not once a message",
         StartTls,
         {{SmtpFailure::Timeout, Ok}, {SmtpFailure::Tls, Ok}},
         {true, false},
         {StartTls, Implicit, Implicit}},
        {"a refused login is not tried again",
         Implicit,
         {{SmtpFailure::Login, Ok}},
         {false},
         {Implicit}},
        {"a certificate that fails verification ends it",
         StartTls,
         {{SmtpFailure::Certificate, Ok}},
         {false},
         {StartTls}},
        {"a refused recipient is not retried",
         StartTls,
         {{SmtpFailure::Refused, Ok}},
         {false},
         {StartTls}},
        {"a broken connection is retried once in the same mode",
         StartTls,
         {{SmtpFailure::Dropped, Ok}, {SmtpFailure::Dropped, SmtpFailure::Dropped, Ok}},
         {true, false},
         {StartTls, StartTls, StartTls, StartTls}},
        {"an unreachable server is not retried",
         StartTls,
         {{SmtpFailure::Connect, Ok}},
         {false},
         {StartTls}},
    };
    for (const Case& c : cases) {
        std::deque<SmtpFailure> all;
        for (const auto& m : c.messages) all.insert(all.end(), m.begin(), m.end());
        // Each message's script is consumed only as far as the rules go.
        tv::SmtpRetryRules rules(c.chosen);
        std::vector<SmtpSecurity> modes;
        std::vector<bool> sent;
        std::vector<std::string> log;
        // Each message's attempts and outcome are gathered before the next message starts.
        for (const auto& script : c.messages) {
            ScriptedTransport transport(script);
            const tv::SmtpResult r =
                tv::SendWithRetries(transport, rules, {}, log, "Emailing : test");
            sent.push_back(r.ok);
            modes.insert(modes.end(), transport.modes.begin(), transport.modes.end());
            // A failed message ends the run, so later messages of a case are never tried and
            // `sent` ends at the first false.
            if (!r.ok) break;
        }
        EXPECT_EQ(sent, c.sent) << c.what;
        EXPECT_EQ(modes, c.attemptModes) << c.what;
    }
}

// ---- Settings ----------------------------------------------------------------------------

TEST(PayslipMailSettings, PasswordsPortsAndMissingSetUp) {
    const std::uint16_t key = tv::DefaultScramblerKey(tv::ScrambledPassword::Smtp);
    // With no scrambled password, the plain one is used with its trailing spaces cut. A scrambled
    // password wins over the plain one.
    EXPECT_EQ(tv::ReadAccountPassword("plain-old  ", "", key), "plain-old");
    EXPECT_EQ(tv::ReadAccountPassword("ignored", tv::ScrambleText("Sm7p!", key), key), "Sm7p!");

    // An empty port means 25, and a leading space is allowed. Anything outside 1 to 65535, or with
    // a letter or a sign, gives no port.
    for (const auto& [text, port] :
         std::vector<std::pair<const char*, std::optional<int>>>{{"", 25},
                                                                 {" 587", 587},
                                                                 {"465", 465},
                                                                 {"65535", 65535},
                                                                 {"0", std::nullopt},
                                                                 {"65536", std::nullopt},
                                                                 {"58a", std::nullopt},
                                                                 {"-25", std::nullopt}})
        EXPECT_EQ(tv::SmtpPortNumber(text), port) << text;
    // Port 465 gets implicit TLS; any other port starts with STARTTLS.
    EXPECT_EQ(tv::ChosenSmtpSecurity(465), Implicit);
    // No user name is no reason to go without TLS.
    EXPECT_EQ(tv::ChosenSmtpSecurity(25), StartTls);

    // A complete SMTP set-up with no user name, so no password is needed.
    tv::PayslipMailSettings good;
    good.smtp = true;
    good.server = "smtp.example.ie";
    good.portText = "587";
    good.sender = "payroll@murphy.ie";
    EXPECT_TRUE(tv::SmtpSetupProblems(good).empty());
    struct Case {
        const char* what;
        std::function<void(tv::PayslipMailSettings&)> change;
        const char* named;
    };
    // Each case spoils one setting of the good set-up, and the message must name what is missing.
    // A user name without a password asks for the password.
    const Case cases[] = {
        {"no server", [](auto& s) { s.server = ""; }, "outgoing mail server"},
        {"no sender", [](auto& s) { s.sender = ""; }, "sender address"},
        {"port not a number", [](auto& s) { s.portText = "smtp"; }, "port from 1 to 65535"},
        {"user without password", [](auto& s) { s.userName = "payroll"; }, "password"},
    };
    for (const Case& c : cases) {
        tv::PayslipMailSettings s = good;
        c.change(s);
        const std::string message = tv::SmtpSetupMessage(tv::SmtpSetupProblems(s));
        EXPECT_NE(message.find(c.named), std::string::npos) << c.what << ": " << message;
    }
    // The mail program needs no server.
    tv::PayslipMailSettings client;
    // Default settings have smtp false, so no server, port or sender is asked for.
    EXPECT_TRUE(tv::SmtpSetupProblems(client).empty());
}

// ---- Whole runs through a local server ---------------------------------------------------

constexpr const char* kBcc = "archive@murphy.ie";
constexpr const char* kSmtpPassword = tvtest::kPassword;

// The processed week with e-mail set up for employees 1 (password
// "sean42") and 4 (no password), and the company's SMTP settings.
struct MailWeek {
    // The week is declared before the controller so that it exists when the controller is built on
    // its database and folder.
    ProcessedWeek week;
    tv::EmailPayslipsController controller{week.demo.db(), week.demo.folder()};

    void setUp(int port, const std::string& portText = "", bool smtp = true) {
        tvtest::InAction([&] {
            for (auto [emp, address] : std::vector<std::pair<int, const char*>>{
                     {1, "sean@example.ie"}, {4, "aoife@example.ie"}}) {
                auto e = week.demo.employee(emp);
                e.edit();
                e.setString("EMAIL_PS", address);
                e.setBool("SND_PS_EM", true);
                e.post();
            }
            auto a = week.demo.db().cursor("ACCOUNT");
            a.first();
            a.edit();
            a.setString("EMAILOPT", smtp ? "S" : "C");
            a.setString("SMTP_SRVR", "127.0.0.1");
            a.setString("SMTP_PORT", portText.empty() ? std::to_string(port) : portText);
            a.setString("SMTP_USRN", tvtest::kUser);
            // The SMTP password is stored only in scrambled form, under the SMTP key.
            a.setString(
                "SMTP_EPW",
                tv::ScrambleText(kSmtpPassword, tv::ScramblerKey(tv::ScrambledPassword::Smtp)));
            a.setString("SMTP_FRM", "payroll@murphy.ie");
            a.setString("PS_BCC", kBcc);
            a.setString("PS_BODY", "Your payslip is attached.");
            a.setBool("KEEPPDFS", true);
            a.post();
        });
        controller.start(tv::Date::fromYmd(2025, 1, 3), 0);
    }
    // Returns the row of an employee in the controller's list, or -1 when the employee is absent.
    int rowOf(int empNo) {
        for (int r = 0; r < controller.list().rowCount(); ++r)
            if (std::get<std::int64_t>(controller.list().value(r, "EmpNo")) == empNo) return r;
        return -1;
    }
    // Joins every SMTPLog_ file in the output folder, so a test need not know which day's file was
    // written.
    std::string smtpLog() {
        std::string all;
        for (const auto& e : fs::directory_iterator(week.outputFolder()))
            if (e.path().filename().string().rfind("SMTPLog_", 0) == 0)
                all += tvtest::ReadBytes(e.path());
        return all;
    }
};

// A password of two accented letters is two letters, however many bytes
// of UTF-8 it takes: too short to send a payslip or a password mail with,
// as "ab" is.
TEST(PayslipEmailList, APasswordIsCountedInLettersNotBytes) {
    tvtest::TempDir dir;
    const tvtest::TestCertificate cert = tvtest::MakeCertificate(dir.path());
    tvtest::SmtpServer server(dir / "srv", "starttls", &cert);
    MailWeek w;
    tvtest::InAction([&] {
        auto e = w.week.demo.employee(4);
        e.edit();
        // The password is stored through StoredPayslipPassword and read back unchanged, so only
        // its length can make it unusable.
        e.setString("EPIN_PS", tv::StoredPayslipPassword("\u00e9\u00e9"));  // éé
        e.post();
    });
    ASSERT_EQ(tv::ReadPayslipPassword(w.week.demo.employee(4).getString("EPIN_PS")),
              "\u00e9\u00e9");
    w.setUp(server.port());
    // "éé" is four bytes but two letters, so the row is marked as having no usable password.
    EXPECT_EQ(std::get<std::string>(w.controller.list().value(w.rowOf(4), "PW_invalid")), "Y");
    w.controller.setTrustAnchors(cert.cert);
    tv::SmtpTransport transport(tv::TransportSettings(w.controller.mailSettings()));
    const tv::PasswordMailOutcome out =
        tv::SendPayslipPasswords(w.week.demo.db(), w.controller.mailSettings(),
                                 {{4, "Aoife", "Byrne", "aoife@example.ie"}}, &transport);
    // Nothing reaches the server, and the employee is listed by number, initial and last name as
    // having no password.
    EXPECT_EQ(out.sent, 0);
    EXPECT_EQ(out.noPassword, std::vector<std::string>{"4 A Byrne"});
    EXPECT_EQ(server.deliveredCount(), 0);
}

TEST(PayslipEmailList, MarksRowsThatCannotBeSentAndRefusesTheirTicks) {
    MailWeek w;
    // Port 25 with no server running: this test sends nothing and only reads the list.
    w.setUp(25);
    auto& c = w.controller;
    ASSERT_EQ(c.list().rowCount(), 2);
    const int sean = w.rowOf(1), aoife = w.rowOf(4);
    EXPECT_EQ(std::get<std::string>(c.list().value(aoife, "PW_invalid")), "Y");
    EXPECT_EQ(std::get<std::string>(c.list().value(sean, "PW_invalid")), "N");
    // Only employee 1's row is ticked at the start, since employee 4 has no password.
    EXPECT_EQ(c.count(), 1);
    // Ticking by hand a row without a password is refused.
    EXPECT_FALSE(c.setTick(aoife, true));
    c.selectAll();
    // Selecting all still leaves employee 4 unticked, and the row's problem says why.
    EXPECT_EQ(c.count(), 1);
    EXPECT_NE(c.rowProblem(aoife).find("no payslip password"), std::string::npos);
    c.unselectAll();
    // With nothing ticked there is nothing to send.
    EXPECT_FALSE(c.canSend());
    EXPECT_TRUE(c.setTick(sean, true));
    EXPECT_TRUE(c.canSend());
}

TEST(PayslipEmail, SendsOverStartTlsWithOneConnectionAndReadsBack) {
    tvtest::TempDir dir;
    const tvtest::TestCertificate cert = tvtest::MakeCertificate(dir.path());
    tvtest::SmtpServer server(dir / "srv", "starttls", &cert);
    MailWeek w;
    w.setUp(server.port());
    // The test certificate is trusted so the STARTTLS handshake with the local server passes
    // verification.
    w.controller.setTrustAnchors(cert.cert);
    // A second payslip of employee 1 proves one connection serves the run:
    // tick it again after the first run.
    tv::SmtpTransport transport(tv::TransportSettings(w.controller.mailSettings()));
    const tv::PayslipMailResult r = w.controller.sendPayslips(w.week.context(), &transport);
    EXPECT_TRUE(r.ok) << r.message;
    // The message counts the payslips sent against those ticked.
    EXPECT_EQ(r.message, "1 of 1 sent; see the SMTP log");
    ASSERT_EQ(server.deliveredCount(), 1);
    const QJsonObject msg = server.message(1);
    EXPECT_TRUE(msg["tls"].toBool());
    EXPECT_EQ(msg["to"].toString(), QString::fromUtf8("S Ó Súilleabháin <sean@example.ie>"));
    EXPECT_EQ(msg["subject"].toString(),
              QString::fromUtf8("Payslip for S Ó Súilleabháin (1 ) 03 Jan 25_1"));
    EXPECT_EQ(msg["from"].toString(), "payroll@murphy.ie");
    // The BCC address is added only as a recipient of the envelope; no Bcc header travels with the
    // message.
    EXPECT_EQ(msg["rcpt"].toArray(), (QJsonArray{"sean@example.ie", kBcc}));
    EXPECT_FALSE(msg["has_bcc"].toBool());
    EXPECT_EQ(msg["body"].toString(), "Your payslip is attached.");
    ASSERT_EQ(msg["attachments"].toArray(), QJsonArray{"Payslip_EmpNo 1 03 Jan 25_1.pdf"});
    const fs::path kept = w.week.outputFolder() / "Payslip_EmpNo 1 03 Jan 25_1.pdf";
    // With KEEPPDFS on, the attachment is byte for byte the PDF kept in the output folder.
    EXPECT_EQ(server.attachment(1, 0), tvtest::ReadBytes(kept));

    // The attachment opens with the employee's password and shows the figures.
    const fs::path received = dir / "received.pdf";
    const fs::path plain = dir / "plain.pdf";
    {
        // The stream closes at the end of this block, so the file is complete before qpdf reads
        // it.
        std::ofstream out(received, std::ios::binary);
        out << server.attachment(1, 0);
    }
    // qpdf cannot copy the file without its password, which shows the attachment is encrypted.
    EXPECT_NE(tvtest::RunTool("qpdf", {tvtest::Q(received), tvtest::Q(plain)}).exitCode, 0)
        << "opened without the password";
    // With the employee's password the file decrypts, and its text then holds a figure of the
    // payslip.
    EXPECT_EQ(tvtest::RunTool("qpdf", {"--password=" + QString(tvtest::kSeanPassword), "--decrypt",
                                       tvtest::Q(received), tvtest::Q(plain)})
                  .exitCode,
              0);
    EXPECT_NE(tvtest::PdfText(plain).out.find("654.28"), std::string::npos);

    // A second send in the same run reuses the connection.
    w.controller.setTick(w.rowOf(1), true);
    const tv::PayslipMailResult again = w.controller.sendPayslips(w.week.context(), &transport);
    EXPECT_TRUE(again.ok) << again.message;
    EXPECT_EQ(server.deliveredCount(), 2);
    // Both sends went through the one connection the transport opened, and the server counted one
    // as well.
    EXPECT_EQ(transport.connectionsOpened(), 1);
    EXPECT_EQ(server.connections(), 1);

    // The login went over TLS only, and no secret is in the log.
    EXPECT_EQ(server.authLog().find("tls=False"), std::string::npos);
    const std::string log = w.smtpLog();
    EXPECT_NE(log.find("Payslip : Payslip_EmpNo 1 03 Jan 25_1"), std::string::npos) << log;
    // The day's log names the payslip but holds neither password nor the AUTH command.
    for (const char* secret : {kSmtpPassword, tvtest::kSeanPassword, "AUTH"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST(PayslipEmail, FailuresSendNothingInClearAndMarkNothingSent) {
    struct Case {
        const char* what;
        const char* mode;
        bool wrongPassword;
        const char* inMessage;
    };
    // "plain" is a server without STARTTLS, and "starttls-drop" is one that breaks the connection
    // during the message. A wrong password makes the login fail.
    const Case cases[] = {
        {"no STARTTLS", "plain", false, "0 of 1 sent; see the SMTP log"},
        {"login refused", "starttls", true, "refused the user name or password"},
        {"dropped mid-message", "starttls-drop", false, "0 of 1 sent; see the SMTP log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tvtest::TempDir dir;
        const tvtest::TestCertificate cert = tvtest::MakeCertificate(dir.path());
        tvtest::SmtpServer server(dir / "srv", c.mode, &cert);
        MailWeek w;
        w.setUp(server.port());
        w.controller.setTrustAnchors(cert.cert);
        tv::PayslipMailSettings s = w.controller.mailSettings();
        if (c.wrongPassword) s.password = "not-it";
        s.caFile = cert.cert;
        tv::SmtpSettings transportSettings = tv::TransportSettings(s);
        // Short timeouts keep the failing cases from waiting long.
        transportSettings.connectTimeoutSeconds = 5;
        transportSettings.timeoutSeconds = 10;
        tv::SmtpTransport transport(transportSettings);
        const tv::PayslipMailResult r = w.controller.sendPayslips(w.week.context(), &transport);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.message.find(c.inMessage), std::string::npos) << r.message;
        // Whatever the reason, the message starts with the count of nothing sent.
        EXPECT_EQ(r.message.rfind("0 of 1 sent", 0), 0u) << r.message;
        EXPECT_EQ(server.deliveredCount(), 0);
        // The row keeps its tick: it was not sent.
        EXPECT_TRUE(tvtest::Ticked(w.controller.list(), w.rowOf(1)));
        const std::string wire = server.wire();
        // The SMTP password never appears on the wire, even when the login is refused.
        EXPECT_EQ(wire.find(kSmtpPassword), std::string::npos);
        EXPECT_EQ(server.authLog().find("tls=False"), std::string::npos);
        // Against a server without STARTTLS nothing gets as far as a login or an envelope, so
        // neither goes out in clear.
        if (std::string(c.mode) == "plain") {
            EXPECT_EQ(wire.find("AUTH"), std::string::npos);
            EXPECT_EQ(wire.find("MAIL FROM"), std::string::npos);
        }
        // The log of every failed run records the session as cancelled.
        EXPECT_NE(w.smtpLog().find("Session Cancelled"), std::string::npos);
    }
}

// True when each of `lines` is the start of a log line, in this order.
::testing::AssertionResult LinesInOrder(const std::vector<std::string>& log,
                                        const std::vector<std::string>& lines) {
    // Walks the log once. Each wanted prefix must match a line after the one that matched the
    // prefix before it, and other lines may come between. Wanting {"A", "B"} passes for {"A", "x",
    // "B"} but fails for {"B", "A"}, since after "A" matches at index 1 no line remains.
    std::size_t at = 0;
    for (const std::string& want : lines) {
        while (at < log.size() && log[at].rfind(want, 0) != 0) ++at;
        if (at == log.size())
            return ::testing::AssertionFailure() << "\"" << want << "\" missing (in order) from:\n"
                                                 << ::testing::PrintToString(log);
        ++at;
    }
    return ::testing::AssertionSuccess();
}

// A run that cannot send: the message gives the first reason the user can
// act on (not the library's text of the retry in the other TLS mode), and
// after the last attempt the connection and the login are checked and
// logged.
TEST(PayslipEmail, AFailedRunGivesTheClearReasonAndLogsTheConnectionAndLoginCheck) {
    struct Case {
        const char* what;
        const char* mode;
        bool wrongPassword;
        const char* reason;
        std::vector<std::string> lines;
    };
    // In the first case the connection check passes and the login check reports reply 535. In the
    // second, the retry in implicit TLS is logged and the stop names the missing encryption.
    const Case cases[] = {
        {"login refused",
         "starttls",
         true,
         "refused the user name or password",
         {"SMTP Status: OK (server reply 2", "SMTP Connection OK",
          "SMTP Login Status: the user name or password was refused (server reply 535)",
          "SMTP Login failed", "The mail server 127.0.0.1:", "Sending stopped: The mail server"}},
        {"no encryption offered, and implicit TLS fails on the same port",
         "plain",
         false,
         "does not offer an encrypted connection (STARTTLS)",
         {"Retry with Implicit TLS (SSL)", "SMTP Status: no encrypted connection could be made",
          "SMTP Login failed", "No encrypted connection could be made"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tvtest::TempDir dir;
        const tvtest::TestCertificate cert = tvtest::MakeCertificate(dir.path());
        tvtest::SmtpServer server(dir / "srv", c.mode, &cert);
        MailWeek w;
        w.setUp(server.port());
        w.controller.setTrustAnchors(cert.cert);
        tv::PayslipMailSettings s = w.controller.mailSettings();
        if (c.wrongPassword) s.password = "not-it";
        tv::SmtpSettings transportSettings = tv::TransportSettings(s);
        transportSettings.connectTimeoutSeconds = 5;
        transportSettings.timeoutSeconds = 10;
        tv::SmtpTransport transport(transportSettings);
        const tv::PayslipMailResult r = w.controller.sendPayslips(w.week.context(), &transport);
        EXPECT_FALSE(r.ok);
        // One payslip was ticked and none went.
        EXPECT_EQ(r.total, 1);
        EXPECT_EQ(r.sent, 0);
        // The user's message carries the plain reason after "Error sending: ". It contains neither
        // the TLS library's text nor the retry's own error.
        EXPECT_NE(r.message.find(std::string("Error sending: ")), std::string::npos) << r.message;
        EXPECT_NE(r.message.find(c.reason), std::string::npos) << r.message;
        for (const char* raw : {"SSL routines", "No encrypted connection could be made"})
            EXPECT_EQ(r.message.find(raw), std::string::npos) << r.message;
        EXPECT_TRUE(LinesInOrder(r.log, c.lines));
        // The same check lines are also written to the day's log file, still without the SMTP
        // password.
        EXPECT_NE(w.smtpLog().find("SMTP Login failed"), std::string::npos) << "in the day's file";
        EXPECT_EQ(w.smtpLog().find(kSmtpPassword), std::string::npos);
    }
}

// A day's SMTP log that cannot be written (here a folder stands where the
// file goes) is told with the outcome of sending and of the passwords.
TEST(PayslipEmail, AnSmtpLogThatCannotBeWrittenIsReported) {
    MailWeek w;
    // A scripted transport does the sending, so no server runs and port 25 is never used.
    w.setUp(25);
    // A folder named like the 3 January 2025 log file makes writing that file fail.
    fs::create_directories(w.week.outputFolder() / "SMTPLog_03_01_2025.txt");
    ScriptedTransport transport({Ok});
    const tv::PayslipMailResult sent = w.controller.sendPayslips(w.week.context(), &transport);
    EXPECT_EQ(sent.sent, 1);
    // The payslip went, yet the run is not ok, because the log could not be kept.
    EXPECT_FALSE(sent.ok);
    EXPECT_NE(sent.message.find("The SMTP log could not be written"), std::string::npos)
        << sent.message;
    // The row lost its tick when its payslip was sent, so it is ticked again to send the password.
    ASSERT_TRUE(w.controller.setTick(w.rowOf(1), true));
    ScriptedTransport again({Ok});
    // The clock is fixed at 3 January 2025, 15:00 (15 × 3600 seconds), so the password run logs to
    // the same blocked file.
    const tv::PayslipMailResult passwords = w.controller.sendPasswords(&again, [] {
        return tv::DateTime{tv::Date::fromYmd(2025, 1, 3), 15 * 3600};
    });
    EXPECT_EQ(passwords.sent, 1);
    EXPECT_FALSE(passwords.ok);
    EXPECT_NE(passwords.message.find("The SMTP log could not be written"), std::string::npos)
        << passwords.message;
}

// Without a user name there is no login, but still no mail in clear.
TEST(PayslipEmail, WithoutAUserNameStartTlsIsStillUsed) {
    tvtest::TempDir dir;
    const tvtest::TestCertificate cert = tvtest::MakeCertificate(dir.path());
    tvtest::SmtpServer server(dir / "srv", "starttls", &cert);
    MailWeek w;
    w.setUp(server.port());
    tvtest::InAction([&] {
        auto a = w.week.demo.db().cursor("ACCOUNT");
        a.first();
        a.edit();
        // With no user name and no password, the transport has no login to make.
        a.setString("SMTP_USRN", "");
        a.setString("SMTP_EPW", "");
        a.post();
    });
    w.controller.setTrustAnchors(cert.cert);
    tv::SmtpTransport transport(tv::TransportSettings(w.controller.mailSettings()));
    const tv::PayslipMailResult r = w.controller.sendPayslips(w.week.context(), &transport);
    EXPECT_EQ(r.message, "1 of 1 sent; see the SMTP log");
    ASSERT_EQ(server.deliveredCount(), 1);
    // The message still went over TLS, and the server saw no login at all.
    EXPECT_TRUE(server.message(1)["tls"].toBool());
    EXPECT_EQ(server.authLog(), "");
}

TEST(PayslipEmail, IncompleteSetUpIsRefusedNamingWhatIsMissingAndStillLogged) {
    MailWeek w;
    // The port text "25x" is written in place of a number.
    w.setUp(0, "25x");
    ScriptedTransport transport({});
    EXPECT_FALSE(w.controller.canSend());
    const tv::PayslipMailResult r = w.controller.sendPayslips(w.week.context(), &transport);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("a port from 1 to 65535 (the port is \"25x\")"), std::string::npos)
        << r.message;
    // The set-up is refused before any attempt is made, yet the log records the port as typed.
    EXPECT_TRUE(transport.modes.empty());
    EXPECT_NE(w.smtpLog().find("Port: 25x"), std::string::npos);
}

// The mailer sends only a file whose bytes match what this run wrote. Last week's file under the
// same name, or no file at all, is refused without touching the transport.
TEST(PayslipMailer, NeverSendsAFileThisRunDidNotWrite) {
    tvtest::TempDir dir;
    const fs::path pdf = dir / "Payslip_EmpNo 1 03 Jan 25_1.pdf";
    {
        std::ofstream out(pdf, std::ios::binary);
        out << "%PDF- last week's payslip";
    }
    tv::PayslipMailSettings s;
    s.smtp = true;
    s.server = "127.0.0.1";
    s.sender = "payroll@murphy.ie";
    ScriptedTransport transport({});
    tv::PayslipMailer mailer(s, {{1, "sean@example.ie"}}, &transport);
    std::vector<std::string> log;
    const std::string thisRun = "%PDF- this week's payslip";
    // The path holds older content than this run wrote, so the send is refused.
    EXPECT_FALSE(mailer.send({1, "Seán", "Ó Súilleabháin", "Payslip", pdf, thisRun, &log}));
    EXPECT_FALSE(
        mailer.send({1, "Seán", "Ó Súilleabháin", "Payslip", dir / "missing.pdf", thisRun, &log}));
    EXPECT_TRUE(transport.modes.empty());
    EXPECT_EQ(mailer.sent(), 0);
    EXPECT_NE(mailer.lastError().find("not the one this run wrote"), std::string::npos);
    {
        std::ofstream out(pdf, std::ios::binary);
        out << thisRun;
    }
    // Once the file holds this run's bytes, the same call succeeds and is counted.
    EXPECT_TRUE(mailer.send({1, "Seán", "Ó Súilleabháin", "Payslip", pdf, thisRun, &log}));
    EXPECT_EQ(mailer.sent(), 1);
}

TEST(PayslipEmail, MailProgramGetsAnArgumentListAndKeepsThePdf) {
    MailWeek w;
    // Passing smtp as false selects the mail program instead of a server.
    w.setUp(25, "", false);
    std::vector<tv::MailProgramCall> calls;
    // Keeps each call rather than running a program, and reports success.
    auto record = [&](const tv::MailProgramCall& call, std::string*) {
        calls.push_back(call);
        return true;
    };
    auto context = w.week.context();
    // Without KEEPPDFS the file must still be there for the mail program.
    tvtest::InAction([&] {
        auto a = w.week.demo.db().cursor("ACCOUNT");
        a.first();
        a.edit();
        a.setBool("KEEPPDFS", false);
        a.post();
    });
    // No transport is passed, so the payslip goes to the mail program through record.
    const tv::PayslipMailResult r = w.controller.sendPayslips(context, nullptr, record);
    EXPECT_EQ(r.message, "1 of 1 sent; see the SMTP log");
    ASSERT_EQ(calls.size(), 1u);
    const fs::path pdf = w.week.outputFolder() / "Payslip_EmpNo 1 03 Jan 25_1.pdf";
    EXPECT_EQ(calls[0].program, "xdg-email");
    // Each part is a separate argument, in this order: the subject and body as they are, the BCC,
    // the PDF's path, and the address last.
    EXPECT_EQ(calls[0].arguments,
              (std::vector<std::string>{"--utf8", "--subject",
                                        "Payslip for S Ó Súilleabháin (1 ) 03 Jan 25_1", "--body",
                                        "Your payslip is attached.", "--bcc", kBcc, "--attach",
                                        pdf.string(), "sean@example.ie"}));
    // The PDF stays after the call even with KEEPPDFS off, because the mail program still has to
    // read it.
    EXPECT_TRUE(fs::exists(pdf));
}

TEST(PayslipPasswords, OneMailPerEmployeeNoneWithoutAPasswordAndNoSecretLogged) {
    tvtest::TempDir dir;
    const tvtest::TestCertificate cert = tvtest::MakeCertificate(dir.path());
    tvtest::SmtpServer server(dir / "srv", "starttls", &cert);
    MailWeek w;
    w.setUp(server.port());
    w.controller.setTrustAnchors(cert.cert);
    tv::SmtpTransport transport(tv::TransportSettings(w.controller.mailSettings()));
    const tv::PayslipMailSettings settings = w.controller.mailSettings();
    // Employee 1 twice (two payslips in the period), employee 4 without a
    // password.
    const std::vector<tv::PasswordRecipient> recipients = {
        {1, "Seán", "Ó Súilleabháin", "sean@example.ie"},
        {1, "Seán", "Ó Súilleabháin", "sean@example.ie"},
        {4, "Aoife", "Byrne", "aoife@example.ie"}};
    tvtest::RecordingStatusDisplay status;
    const tv::PasswordMailOutcome out =
        tv::SendPayslipPasswords(w.week.demo.db(), settings, recipients, &transport);
    // The status line names the mail and its attempt while the server has
    // it, and is cleared at the end.
    EXPECT_EQ(status.messages,
              (std::vector<std::string>{
                  "Emailing password : 1 S Ó Súilleabháin\nAttempt 1: STARTTLS", ""}));
    EXPECT_EQ(out.sent, 1);
    // Three entries make two employees: employee 1 is mailed once, however often listed.
    EXPECT_EQ(out.total, 2);
    EXPECT_EQ(out.noPassword, std::vector<std::string>{"4 A Byrne"});
    // The message starts with the count and then names employee 4 as having no password.
    EXPECT_EQ(out.message().rfind("1 of 2 sent; see the SMTP log", 0), 0u) << out.message();
    EXPECT_NE(out.message().find("4 A Byrne"), std::string::npos);
    ASSERT_EQ(server.deliveredCount(), 1);
    const QJsonObject msg = server.message(1);
    // The password subject has no space before the bracket and ends with a space.
    EXPECT_EQ(msg["subject"].toString(),
              QString::fromUtf8("Payslip Password for S Ó Súilleabháin(1 ) "));
    // The password goes only in the body, to the employee alone with no BCC.
    EXPECT_NE(msg["body"].toString().indexOf(tvtest::kSeanPassword), -1);
    EXPECT_EQ(msg["rcpt"].toArray(), QJsonArray{"sean@example.ie"});
    std::string log;
    for (const std::string& line : out.log) log += line + "\n";
    // The outcome's log keeps neither the employee's password nor the SMTP password.
    EXPECT_EQ(log.find(tvtest::kSeanPassword), std::string::npos) << log;
    EXPECT_EQ(log.find(kSmtpPassword), std::string::npos) << log;

    // Through the dialog's list: the employee without a password is named.
    const tv::PayslipMailResult viaList = w.controller.sendPasswords(&transport);
    EXPECT_EQ(viaList.message.rfind("1 of 2 sent; see the SMTP log", 0), 0u) << viaList.message;
    EXPECT_NE(w.smtpLog().find("Password e-mail"), std::string::npos);
}

// The decrypted content of a one-page document.
std::string PageContent(const std::string& pdf, const std::string& password) {
    // Opens the PDF from memory with the given password, expects one page and returns its raw
    // content stream. A wrong password makes QPDF throw, which the test below relies on.
    QPDF doc;
    doc.processMemoryFile("page.pdf", pdf.data(), pdf.size(), password.c_str());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(doc).getAllPages();
    EXPECT_EQ(pages.size(), 1u);
    Pl_Buffer buffer("content");
    pages.at(0).pipeContents(&buffer);
    auto bytes = buffer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
}

// The payslips of a run are encrypted by several threads: each file still
// holds its own page, under its own password, as one thread would write it.
TEST(PayslipPdfs, ParallelEncryptionKeepsEachPageWithItsPassword) {
    // Writes 24 pages into one PDF in memory, page i naming employee i; page i is then given the
    // password pw<i>.
    constexpr int kPages = 24;
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    {
        tv::PdfSink sink(device, "Payslip", "Tallyvane Payroll");
        for (int i = 0; i < kPages; ++i)
            sink.newPage().text(QRectF(72, 72, 400, 20), tv::TextAlign::Left, {},
                                QString("Payslip of employee %1").arg(i));
        // The sink is finished inside the block, before the buffer is read.
        ASSERT_TRUE(sink.finish());
    }
    const std::string document(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    std::vector<tv::PdfEncryption> encryptions;
    for (int i = 0; i < kPages; ++i) {
        const std::string password = "pw" + std::to_string(i);
        encryptions.push_back({password, password, tv::PayslipPdfPermissions()});
    }
    // The same split is made with one thread and with six, so the two can be compared.
    const std::vector<std::string> one = tv::SplitPdfPages(document, encryptions, 1);
    const std::vector<std::string> many = tv::SplitPdfPages(document, encryptions, 6);
    ASSERT_EQ(one.size(), static_cast<std::size_t>(kPages));
    ASSERT_EQ(many.size(), one.size());
    std::set<std::string> distinct;
    for (int i = 0; i < kPages; ++i) {
        const std::string password = "pw" + std::to_string(i);
        const std::string content = PageContent(many[i], password);
        // Page i decrypts with pw<i> to the same content whether one thread or six produced it.
        EXPECT_EQ(content, PageContent(one[i], password)) << i;
        distinct.insert(content);
        // The next employee's password must not open the page.
        EXPECT_THROW(PageContent(many[i], "pw" + std::to_string(i + 1)), std::exception) << i;
    }
    // Twenty-four different contents show that no page was lost, doubled or swapped between files.
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kPages));
}

TEST(SmtpLog, AppendsToTheDaysFile) {
    tvtest::TempDir dir;
    const tv::Date day = tv::Date::fromYmd(2025, 3, 5);
    // The day's file is named by day, month and four-digit year, separated by underscores.
    EXPECT_EQ(tv::SmtpLogFileName(day), "SMTPLog_05_03_2025.txt");
    ASSERT_TRUE(tv::WriteSmtpLog(dir / "Output", {"", "first"}, day));
    ASSERT_TRUE(tv::WriteSmtpLog(dir / "Output", {"second"}, day));
    // A second write appends rather than replaces. Each line ends in CRLF, and an empty line is a
    // bare CRLF.
    EXPECT_EQ(tvtest::ReadBytes(dir / "Output" / "SMTPLog_05_03_2025.txt"),
              "\r\nfirst\r\nsecond\r\n");
}

}  // namespace
