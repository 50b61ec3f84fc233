// E-mail: the message text read back by an independent MIME reader
// (Python's email package, inside a local aiosmtpd server), SMTP that never
// sends without TLS, certificate checks that stay on, and the hand-over to
// the user's mail program as an argument list.
#include "platform/mail.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "common/test_support.h"
#include "platform/mail_test_server.h"

namespace fs = std::filesystem;

namespace tv {
namespace {

using tvtest::kPassword;
using tvtest::kUser;
using tvtest::MakeCertificate;
using tvtest::SmtpServer;
using tvtest::TestCertificate;

using tvtest::ReadBytes;

// ---- Message text ---------------------------------------------------------------

TEST(MailText, DatesFollowRfc5322) {
    // Each case gives local time fields and a zone offset in seconds. The offset becomes the
    // signed hhmm suffix: 3600 gives +0100, and -(3*3600+1800) = -12600 gives -0330, so the half
    // hour shows as 30 minutes after the sign.
    struct Case {
        int y, mo, d, h, mi, s, off;
        const char* expected;
    };
    const Case cases[] = {
        {2025, 4, 12, 13, 45, 1, 3600, "Sat, 12 Apr 2025 13:45:01 +0100"},
        {2025, 1, 1, 0, 0, 0, 0, "Wed, 1 Jan 2025 00:00:00 +0000"},
        {2025, 12, 31, 23, 59, 59, -(3 * 3600 + 1800), "Wed, 31 Dec 2025 23:59:59 -0330"},
    };
    // The day of the month is written without a leading zero in the second case, while the hour,
    // minute and second are always padded to two digits.
    for (const Case& c : cases)
        EXPECT_EQ(FormatMailDate(c.y, c.mo, c.d, c.h, c.mi, c.s, c.off), c.expected);
}

// Decodes "=?UTF-8?B?...?=" words joined by folding, as a reader would.
std::string DecodeWords(const std::string& value) {
    std::string out;
    std::size_t pos = 0;
    // The opener is 10 characters long, hence start = pos + 10. Anything between one word's
    // closing "?=" and the next opener is skipped, such as the CRLF and space of folding, so the
    // decoded bytes of all words are simply joined.
    while ((pos = value.find("=?UTF-8?B?", pos)) != std::string::npos) {
        const std::size_t start = pos + 10;
        const std::size_t end = value.find("?=", start);
        out += QByteArray::fromBase64(QByteArray::fromStdString(value.substr(start, end - start)))
                   .toStdString();
        pos = end + 2;
    }
    return out;
}

TEST(MailText, HeaderTextIsEncodedOnlyWhenNeeded) {
    // Text that is all ASCII and free of line breaks comes back unchanged.
    EXPECT_EQ(EncodeHeaderText("Backup of Murphy Bakery Ltd"), "Backup of Murphy Bakery Ltd");
    // Line breaks could start a new header: they never survive.
    EXPECT_EQ(EncodeHeaderText("Backup\r\nBcc: victim@example.com"),
              "Backup  Bcc: victim@example.com");

    // The value has non-ASCII letters, so rfind(..., 0) == 0 checks that the encoded form starts
    // with an encoded word rather than with plain text.
    const std::string irish =
        "Cúltaca de Ó Súilleabháin Teoranta — Seán Ó Briain, Baile Átha Cliath";
    const std::string encoded = EncodeHeaderText(irish);
    EXPECT_EQ(encoded.rfind("=?UTF-8?B?", 0), 0u);
    EXPECT_EQ(DecodeWords(encoded), irish);
    // Every encoded word fits in 75 characters and is on its own line.
    std::istringstream lines(encoded);
    // Each physical line is measured after dropping the CR of its CRLF and the single space that
    // starts a folded continuation, so the 75 limit applies to the encoded word alone.
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.front() == ' ') line.erase(0, 1);
        EXPECT_LE(line.size(), 75u) << line;
    }
}

TEST(MailText, AddressesArePlainOrRefused) {
    struct Case {
        const char* address;
        bool ok;
    };
    // Accepted are ASCII local parts with dots, apostrophes and plus signs. Refused are an empty
    // string, no @ or two of them, a one-label domain, a leading '-' or '.', a scheme with a
    // query, spaces, CR LF, display-name syntax and non-ASCII letters.
    const Case cases[] = {
        {"support@tallyvane.ie", true},
        {"mary.o'brien+payroll@mail.example.co.uk", true},
        {"", false},
        {"nobody", false},
        {"a@b", false},
        {"two@at@example.ie", false},
        {"-oProxyCommand=x@example.ie", false},
        {"mailto:a@example.ie?attach=/etc/passwd", false},
        {"a@example.ie --attach /etc/passwd", false},
        {"a@example.ie\r\nRCPT TO:<b@example.ie>", false},
        {"Mary <mary@example.ie>", false},
        {"séan@example.ie", false},
        {"a@-example.ie", false},
        {".a@example.ie", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPlainMailAddress(c.address), c.ok) << c.address;

    // Both ';' and ',' separate addresses and surrounding spaces are trimmed. Empty items from
    // doubled or trailing separators are dropped, leaving three addresses.
    EXPECT_EQ(SplitAddressList(" a@x.ie; b@y.ie ,, c@z.ie ;"),
              (std::vector<std::string>{"a@x.ie", "b@y.ie", "c@z.ie"}));
}

TEST(MailText, BccNeverAppearsInTheMessage) {
    tvtest::TempDir dir;
    tvtest::WriteBytes(dir / "a.txt", "x");
    MailMessage m;
    m.from = {"payroll@murphy.ie", "Murphy Payroll"};
    m.to = {{"support@tallyvane.ie", "Tallyvane"}};
    m.bcc = {{"hidden@example.ie", ""}};
    m.subject = "Backup";
    m.body = "Hello";
    m.attachments = {dir / "a.txt"};
    // Passing the date and message id in makes the text repeatable, so exact header lines can be
    // searched for.
    const std::string text =
        BuildMimeMessage(m, {"Sat, 12 Apr 2025 13:45:01 +0100", "<1@murphy.ie>", "=_tv_b"});
    // Neither the Bcc address nor a Bcc header may appear in the text; the SMTP test below shows
    // that address only among the envelope recipients.
    EXPECT_EQ(text.find("hidden@example.ie"), std::string::npos);
    EXPECT_EQ(text.find("Bcc"), std::string::npos);
    EXPECT_NE(text.find("To: \"Tallyvane\" <support@tallyvane.ie>\r\n"), std::string::npos);
    EXPECT_NE(text.find("Date: Sat, 12 Apr 2025 13:45:01 +0100\r\n"), std::string::npos);
    // Every line ends in CRLF.
    for (std::size_t p = text.find('\n'); p != std::string::npos; p = text.find('\n', p + 1))
        ASSERT_EQ(text[p - 1], '\r') << p;
}

// ---- A local SMTP server ---------------------------------------------------------

SmtpSettings Settings(int port, SmtpSecurity security, const fs::path& caFile = {}) {
    // The credentials match the one user the test server accepts. The 10 and 30 second limits
    // bound how long a test can hang on a server that stops answering.
    SmtpSettings s;
    s.host = "127.0.0.1";
    s.port = port;
    s.userName = kUser;
    s.password = kPassword;
    s.security = security;
    s.caFile = caFile;
    s.connectTimeoutSeconds = 10;
    s.timeoutSeconds = 30;
    return s;
}

MailMessage BackupMessage(const fs::path& attachment) {
    MailMessage m;
    m.from = {kUser, ""};
    m.to = {{"support@tallyvane.ie", "Tallyvane"}};
    m.cc = {{"office@murphy.ie", "Séamus Ó Murchú"}};
    m.bcc = {{"archive@murphy.ie", ""}};
    m.subject = "Backup of Ó Súilleabháin Teo";
    // The line holding only a dot would end the SMTP data unless the client escapes it. The LF
    // line ends must arrive as CRLF, and the Cc name and subject carry letters that need encoding.
    m.body = "OS: Debian GNU/Linux 12\nPlease look at week 14.\n.\nA line with a dot above.";
    m.attachments = {attachment};
    return m;
}

std::string BinaryPayload() {
    std::string s;
    // (i*31+7) % 256 steps through all 256 byte values because 31 is odd. The 70000 bytes
    // therefore include NUL, CR, LF and high bytes, and the attachment must come back byte for
    // byte.
    for (int i = 0; i < 70000; ++i) s.push_back(static_cast<char>((i * 31 + 7) % 256));
    return s;
}

// A server that offers no STARTTLS (as a stripping attacker would make it
// look) gets neither the credentials nor the message.
TEST(SmtpMail, NeverSendsWithoutTls) {
    tvtest::TempDir dir;
    SmtpServer server(dir / "srv", "plain");
    tvtest::WriteBytes(dir / "TVP001_25_250412_134501.zip", BinaryPayload());
    const MailMessage m = BackupMessage(dir / "TVP001_25_250412_134501.zip");

    // The "plain" server's EHLO reply lists no STARTTLS, so the client must stop there. Its error
    // has to name STARTTLS and say that nothing was sent.
    const SmtpResult starttls = SendSmtpMail(Settings(server.port(), SmtpSecurity::StartTls), m);
    EXPECT_FALSE(starttls.ok);
    EXPECT_NE(starttls.error.find("STARTTLS"), std::string::npos) << starttls.error;
    EXPECT_NE(starttls.error.find("nothing was sent"), std::string::npos) << starttls.error;

    // Against a server speaking plain SMTP the TLS handshake fails, so only a non-empty error is
    // checked.
    const SmtpResult implicit = SendSmtpMail(Settings(server.port(), SmtpSecurity::ImplicitTls), m);
    EXPECT_FALSE(implicit.ok);
    EXPECT_FALSE(implicit.error.empty());

    // The server would accept AUTH without TLS, so these logs show the refusal came from the
    // client. EHLO reached the wire, but no AUTH, no MAIL FROM and no password did, and the auth
    // log stays empty.
    EXPECT_FALSE(server.delivered());
    EXPECT_EQ(server.authLog(), "");
    const std::string wire = server.wire();
    EXPECT_NE(wire.find("EHLO"), std::string::npos) << "the client did talk to the server";
    EXPECT_EQ(wire.find("AUTH"), std::string::npos) << wire;
    EXPECT_EQ(wire.find("MAIL FROM"), std::string::npos) << wire;
    EXPECT_EQ(wire.find(kPassword), std::string::npos);
    // The password must also be absent from both error texts.
    for (const SmtpResult* r : {&starttls, &implicit})
        EXPECT_EQ(r->error.find(kPassword), std::string::npos);
}

TEST(SmtpMail, SendsOverStartTlsWithTheTestsOwnCertificateAuthority) {
    tvtest::TempDir dir;
    const TestCertificate cert = MakeCertificate(dir.path());
    SmtpServer server(dir / "srv", "starttls", &cert);
    const fs::path zip = dir / "TVP001_25_250412_134501.zip";
    tvtest::WriteBytes(zip, BinaryPayload());
    const MailMessage m = BackupMessage(zip);

    const SmtpResult r =
        SendSmtpMail(Settings(server.port(), SmtpSecurity::StartTls, cert.cert), m);
    ASSERT_TRUE(r.ok) << r.error;
    // ASSERT stops the test here because message() reads msg1.json, which exists only after a
    // delivery.
    ASSERT_TRUE(server.delivered());
    const QJsonObject msg = server.message();
    EXPECT_TRUE(msg["tls"].toBool());
    // "ok tls=True", with no "tls=False" anywhere in the auth log, shows the login came only after
    // STARTTLS.
    EXPECT_NE(server.authLog().find("ok tls=True"), std::string::npos) << server.authLog();
    EXPECT_EQ(server.authLog().find("tls=False"), std::string::npos) << server.authLog();
    EXPECT_EQ(msg["mail_from"].toString().toStdString(), kUser);
    // The envelope lists To, Cc and Bcc addresses in that order, while has_bcc below confirms the
    // text has no Bcc header.
    EXPECT_EQ(msg["rcpt"].toArray(),
              (QJsonArray{"support@tallyvane.ie", "office@murphy.ie", "archive@murphy.ie"}));
    EXPECT_EQ(msg["subject"].toString(), QString::fromUtf8("Backup of Ó Súilleabháin Teo"));
    // Python's reader decodes encoded words and drops quotes, so names compare in their plain
    // form.
    EXPECT_EQ(msg["to"].toString(), "Tallyvane <support@tallyvane.ie>");
    EXPECT_EQ(msg["cc"].toString(), QString::fromUtf8("Séamus Ó Murchú <office@murphy.ie>"));
    EXPECT_FALSE(msg["has_bcc"].toBool());
    EXPECT_TRUE(msg["date_ok"].toBool());
    EXPECT_TRUE(msg["message_id"].toString().endsWith("@murphy.ie>"))
        << msg["message_id"].toString().toStdString();
    EXPECT_EQ(msg["defects"].toInt(), 0);
    // The text part travels in its canonical CRLF form.
    EXPECT_EQ(
        msg["body"].toString().toStdString(),
        "OS: Debian GNU/Linux 12\r\nPlease look at week 14.\r\n.\r\nA line with a dot above.");
    // attachment(1, 0) is the first attachment file written for message 1; it is compared with a
    // freshly generated payload.
    EXPECT_EQ(msg["attachments"].toArray(), QJsonArray{"TVP001_25_250412_134501.zip"});
    EXPECT_EQ(server.attachment(1, 0), BinaryPayload());
}

TEST(SmtpMail, ImplicitTlsAndLoginChecks) {
    tvtest::TempDir dir;
    const TestCertificate cert = MakeCertificate(dir.path());
    SmtpServer server(dir / "srv", "smtps", &cert);
    tvtest::WriteBytes(dir / "a.zip", "zip");
    const MailMessage m = BackupMessage(dir / "a.zip");

    // The system's authorities do not know the test certificate: checks stay on.
    const SmtpSettings untrustedSettings = Settings(server.port(), SmtpSecurity::ImplicitTls);
    // Without caFile only the system authorities are consulted, and they do not know the test
    // certificate, so the handshake fails.
    const SmtpResult untrusted = SendSmtpMail(untrustedSettings, m);
    EXPECT_FALSE(untrusted.ok);
    EXPECT_NE(untrusted.error.find("certificate"), std::string::npos) << untrusted.error;

    SmtpSettings wrong = Settings(server.port(), SmtpSecurity::ImplicitTls, cert.cert);
    wrong.password = "not-it";
    const SmtpResult denied = SendSmtpMail(wrong, m);
    EXPECT_FALSE(denied.ok);
    EXPECT_NE(denied.error.find("refused the user name or password"), std::string::npos)
        << denied.error;
    // The wrong password must not be echoed back in the error.
    EXPECT_EQ(denied.error.find("not-it"), std::string::npos);
    EXPECT_FALSE(server.delivered());

    const SmtpSettings good = Settings(server.port(), SmtpSecurity::ImplicitTls, cert.cert);
    // With good settings, both forms of VerifySmtpConnection succeed; with the wrong password and
    // true, it fails. None of these calls delivers a message.
    EXPECT_TRUE(VerifySmtpConnection(good, false).ok);
    EXPECT_TRUE(VerifySmtpConnection(good, true).ok);
    EXPECT_FALSE(VerifySmtpConnection(wrong, true).ok);
    EXPECT_FALSE(server.delivered());
    // The checks in words, as a log names them, never a library number.
    EXPECT_EQ(SmtpStatusText(VerifySmtpConnection(good, false)).rfind("OK", 0), 0u);
    // The 535 is the server's reply code to the refused login, carried into the text.
    EXPECT_EQ(SmtpStatusText(VerifySmtpConnection(wrong, true)),
              "the user name or password was refused (server reply 535)");
    EXPECT_EQ(SmtpStatusText(VerifySmtpConnection(untrustedSettings, false)),
              "the server's certificate could not be verified");
    EXPECT_EQ(SmtpStatusText(VerifySmtpConnection(Settings(1, SmtpSecurity::StartTls), false)),
              "the server could not be reached");

    const SmtpResult sent = SendSmtpMail(good, m);
    ASSERT_TRUE(sent.ok) << sent.error;
    EXPECT_TRUE(server.delivered());
    EXPECT_TRUE(server.message()["tls"].toBool());
}

TEST(SmtpMail, RefusesBadAddressesAndSettingsBeforeConnecting) {
    tvtest::TempDir dir;
    tvtest::WriteBytes(dir / "a.zip", "zip");
    // Port 1 means any case that reached the network would fail with a connection error instead of
    // the expected text.
    const SmtpSettings s = Settings(1, SmtpSecurity::StartTls);  // nothing listens there
    struct Case {
        const char* what;
        std::function<void(MailMessage&, SmtpSettings&)> change;
        const char* inError;
    };
    // Each case changes one field of an otherwise valid send: an address whose '>' and CR LF would
    // add a command, no recipients at all, a sender with angle brackets, a host with a path, port
    // 70000 (above 65535), and an attachment that no longer exists, whose name must appear in the
    // error.
    const Case cases[] = {
        {"recipient with a command",
         [](MailMessage& m, SmtpSettings&) { m.to[0].address = "a@x.ie>\r\nRCPT TO:<b@y.ie"; },
         "not valid"},
        {"no recipient",
         [](MailMessage& m, SmtpSettings&) { m.to.clear(), m.cc.clear(), m.bcc.clear(); },
         "no recipient"},
        {"sender with angle brackets",
         [](MailMessage& m, SmtpSettings&) { m.from.address = "a>b"; }, "not valid"},
        {"host with a path", [](MailMessage&, SmtpSettings& st) { st.host = "mail.x.ie/evil?"; },
         "not valid"},
        {"port", [](MailMessage&, SmtpSettings& st) { st.port = 70000; }, "not valid"},
        {"missing attachment",
         [&](MailMessage& m, SmtpSettings&) { m.attachments = {dir / "gone.zip"}; }, "gone.zip"},
    };
    for (const Case& c : cases) {
        // A fresh message and settings copy per case keeps one case's change out of the next.
        MailMessage m = BackupMessage(dir / "a.zip");
        SmtpSettings st = s;
        c.change(m, st);
        const SmtpResult r = SendSmtpMail(st, m);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_NE(r.error.find(c.inError), std::string::npos) << c.what << ": " << r.error;
        // responseCode staying 0 shows that no server reply was ever read.
        EXPECT_EQ(r.responseCode, 0) << c.what;
    }
}

// ---- The user's mail program ------------------------------------------------------

TEST(MailProgram, ArgumentsArePassedVerbatimWithoutAShell) {
    tvtest::TempDir dir;
    // A stand-in for xdg-email that records its arguments one per line,
    // the record appearing whole: the test reads it as soon as it is
    // there, however slowly the stand-in runs.
    const fs::path fake = dir / "fake-xdg-email";
    // The script writes each argument and a "--" line to a .part file, then renames it to .args.
    // The record thus appears complete in one step, and the wait loop never reads half of it.
    tvtest::WriteBytes(
        fake,
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done > \"$0.part\"\n"
        "mv \"$0.part\" \"$0.args\"\n");
    // owner_all gives read, write and execute to the owner only, which is enough to run the
    // script.
    fs::permissions(fake, fs::perms::owner_all);
    const fs::path zip = dir / "TVP001_25_250412_134501.zip";
    tvtest::WriteBytes(zip, "zip");

    MailMessage m;
    m.to = {{"support@tallyvane.ie", "Tallyvane"}, {"office@murphy.ie", ""}};
    // $(...), backticks and & would run commands if a shell parsed the subject; the pwned files
    // checked below must never appear.
    m.subject = "Backup of $(touch pwned); `touch pwned2` & Sons";
    m.body = "OS: Linux\nline two 'quoted' \"double\"";
    m.attachments = {zip};
    const MailProgramCall call = MailProgramCommand(m, fake.string());
    // Expected order: --utf8, subject, body, each attachment path after --attach, then the bare
    // recipient addresses without display names.
    EXPECT_EQ(call.arguments, (std::vector<std::string>{
                                  "--utf8", "--subject", m.subject, "--body", m.body, "--attach",
                                  zip.string(), "support@tallyvane.ie", "office@murphy.ie"}));

    std::string error;
    ASSERT_TRUE(HandToMailProgram(call, &error)) << error;
    const fs::path record = fake.string() + ".args";
    QElapsedTimer t;
    t.start();
    while (!fs::exists(record) && t.elapsed() < 10000) QThread::msleep(20);
    std::string expected;
    for (const auto& a : call.arguments) expected += a + "\n--\n";
    // Joining with "--" lines checks that quotes, newlines and spaces inside each argument arrive
    // unchanged and unsplit.
    EXPECT_EQ(ReadBytes(record), expected);
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    EXPECT_FALSE(fs::exists(dir / "pwned2"));

    // A program path that does not exist makes the call return false with "could not be started"
    // in the error.
    EXPECT_FALSE(HandToMailProgram({(dir / "no-such-program").string(), {}}, &error));
    EXPECT_NE(error.find("could not be started"), std::string::npos);
}

TEST(MailProgram, RecipientsThatCouldBeOptionsOrLinksAreRefused) {
    // Each bad recipient is tried both in To and in Cc, since either list ends up on the command
    // line; both must throw invalid_argument.
    for (const char* bad :
         {"--attach=/etc/passwd", "mailto:a@x.ie?attach=/etc/shadow", "a@x.ie b@y.ie"}) {
        MailMessage m;
        m.to = {{bad, ""}};
        EXPECT_THROW(MailProgramCommand(m), std::invalid_argument) << bad;
        m.to.clear();
        m.cc = {{bad, ""}};
        EXPECT_THROW(MailProgramCommand(m), std::invalid_argument) << bad;
    }
    MailMessage m;
    // An attachment that does not exist also makes MailProgramCommand throw, so no command is
    // built for it.
    m.attachments = {"/no/such/backup.zip"};
    EXPECT_THROW(MailProgramCommand(m), std::invalid_argument);
}

}  // namespace
}  // namespace tv
