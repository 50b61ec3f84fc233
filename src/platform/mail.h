#pragma once
// Sending e-mail: directly through an SMTP server (libcurl), or by handing
// the message to the user's own mail program (xdg-email), where the user
// reviews and sends it.
//
// SMTP always runs over TLS: implicit TLS (smtps, usually port 465) or
// STARTTLS that must succeed (usually 587 or 25).  A server that offers no
// STARTTLS makes the send fail before any credential or data is sent; the
// server's certificate is always verified.  Tests may add their own trust
// anchors through SmtpSettings::caFile, never by switching checks off.
//
// The message text is built here (libcurl sends it as given): Date,
// Message-ID, MIME-Version, RFC 2047 encoded subject and display names,
// a text part and base64 attachments.  Bcc recipients get the message but
// appear in no header.
//
// The SMTP password is a secret: no result, error text or log line of
// this unit contains it.
//
// Many messages to one server go through one SmtpConnection: libcurl keeps
// the connection (and its TLS session and login) open between messages,
// so a run of payslips costs one handshake, not one per message.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

struct MailAddress {
    std::string address;      // "payroll@example.ie"
    std::string displayName;  // UTF-8; may be empty
};

struct MailMessage {
    MailAddress from;
    std::vector<MailAddress> to;
    std::vector<MailAddress> cc;
    std::vector<MailAddress> bcc;
    std::string subject;  // UTF-8
    std::string body;     // UTF-8 plain text; "\n" or "\r\n" line breaks
    std::vector<std::filesystem::path> attachments;
};

// ---- Addresses --------------------------------------------------------------

// A plain address "local@domain" that can go into an SMTP command, a
// header and a command line as it is: ASCII, no blanks or control
// characters, none of <>()[],;:"\ , one "@", a dotted domain of letters,
// digits and "-", not starting with "-".
bool IsPlainMailAddress(std::string_view address);

// The addresses of a "To:" text separated by ";" or ",", trimmed; empty
// parts dropped.  Validity is not checked here.
std::vector<std::string> SplitAddressList(std::string_view text);

// ---- Message text -------------------------------------------------------------

// "Sat, 12 Apr 2025 13:45:01 +0100": RFC 5322 date of a local time with its
// offset from UTC in seconds.
std::string FormatMailDate(int year, int month, int day, int hour, int minute, int second,
                           int utcOffsetSeconds);
// The current local time in that form.
std::string CurrentMailDate();

// A header value as it may be sent: plain ASCII text is kept (line breaks
// become blanks), anything else becomes RFC 2047 "B" encoded words of
// UTF-8, each at most 75 characters, folded onto continuation lines.
std::string EncodeHeaderText(std::string_view text);

// The values that make each message unique; fixed in tests.
struct MimeStamp {
    std::string date;       // the Date header's value
    std::string messageId;  // "<...@...>"
    std::string boundary;   // multipart boundary, never found in the parts
};
// A fresh stamp: the current date, a random message id in the sender's
// domain (or "tallyvane.localdomain"), a random boundary.
MimeStamp NewMimeStamp(std::string_view senderAddress);

// The whole message as sent (CRLF line breaks).  Reads the attachments;
// throws std::runtime_error when one cannot be read.
std::string BuildMimeMessage(const MailMessage& message, const MimeStamp& stamp);

// ---- SMTP -----------------------------------------------------------------------

enum class SmtpSecurity {
    ImplicitTls,  // TLS from the first byte (smtps)
    StartTls,     // plain connection upgraded by STARTTLS, which must succeed
};

struct SmtpSettings {
    std::string host;
    int port = 587;
    std::string userName;  // empty: no login
    std::string password;  // secret
    SmtpSecurity security = SmtpSecurity::StartTls;
    // A PEM file of the certificate authorities to trust instead of the
    // system's; empty uses the system's.  Verification is never off.
    std::filesystem::path caFile;
    // The greeting, STARTTLS and the login count as connecting: a server
    // that accepts and then says nothing fails after the first limit.
    long connectTimeoutSeconds = 30;
    long timeoutSeconds = 600;
};

// Why a send failed, as far as the caller's retry rules care.
enum class SmtpFailure {
    None,
    Settings,     // host, port, user name or an address refused before connecting
    Message,      // the message could not be built (an attachment unreadable)
    NoStartTls,   // the server offers no STARTTLS: nothing was sent
    Certificate,  // the server's certificate failed verification
    Tls,          // the TLS handshake failed (often the other TLS mode's port)
    Connect,      // the server could not be found or reached
    Login,        // the server refused the user name or password
    Refused,      // the server refused the sender, a recipient or the message
    Dropped,      // the connection broke before the server took the message
    Timeout,
    Other,
};

struct SmtpResult {
    bool ok = false;
    std::string error;      // for the user; empty when ok
    long responseCode = 0;  // the server's last reply code (0: none)
    SmtpFailure failure = SmtpFailure::None;
};

// A result in words for a log: "OK", or what kind of failure it was ("the
// server could not be reached", "the user name or password was refused",
// ...), followed by " (server reply 535)" when the server replied.  Never
// the library's own code.
std::string SmtpStatusText(const SmtpResult& result);

// "Implicit TLS (SSL)" / "STARTTLS".
std::string SmtpSecurityName(SmtpSecurity security);

// What the status window shows while a send is with the server: the step
// ("Emailing : Payslip_EmpNo 1 03 Jan 25_1") and, on the line below, the
// attempt ("Attempt 2: Implicit TLS (SSL)") or the check that follows a
// failed send ("Checking the connection to the mail server").
std::string SmtpAttemptStatus(std::string_view step, int attempt, SmtpSecurity security);
std::string SmtpCheckStatus(std::string_view step);

// Every exchange with a server below (a send, a check) goes through the
// status display's runAside: on screen the window stays drawn and
// answering, and takes no input, while a server that says nothing is
// waited for up to the time limits; the status line shown stays.  The
// caller's thread gets the result: tables are never touched aside.

// Sends the message: every To, Cc and Bcc address is an envelope
// recipient.  Addresses are checked first (IsPlainMailAddress for the
// recipients; the sender may be empty or any text without blanks, control
// characters or angle brackets); a refused address sends nothing.
SmtpResult SendSmtpMail(const SmtpSettings& settings, const MailMessage& message);
// The same with a stamp of the caller's.
SmtpResult SendSmtpMail(const SmtpSettings& settings, const MailMessage& message,
                        const MimeStamp& stamp);

// Connects (with TLS as set) and, when `login` is true and a user name is
// set, logs in; sends no mail.
SmtpResult VerifySmtpConnection(const SmtpSettings& settings, bool login);

// One server for many messages: the connection opened by the first send is
// kept for the next ones (libcurl reconnects by itself when the server has
// closed it).  Not for use from two threads at once.
class SmtpConnection {
public:
    explicit SmtpConnection(SmtpSettings settings);
    ~SmtpConnection();
    SmtpConnection(const SmtpConnection&) = delete;
    SmtpConnection& operator=(const SmtpConnection&) = delete;

    const SmtpSettings& settings() const { return settings_; }
    SmtpResult send(const MailMessage& message);
    SmtpResult send(const MailMessage& message, const MimeStamp& stamp);
    // Closes the connection (saying QUIT to a server still connected);
    // the next send opens a new one.
    void close();
    // Connections opened so far (a reused one counts once).
    long connectionsOpened() const { return connections_; }

private:
    struct Handle;
    SmtpSettings settings_;
    std::unique_ptr<Handle> handle_;
    long connections_ = 0;
};

// ---- The user's mail program ---------------------------------------------------------

struct MailProgramCall {
    std::string program;
    std::vector<std::string> arguments;
};

inline constexpr std::string_view kMailProgram = "xdg-email";

// The argument list that hands the message to xdg-email: --utf8,
// --subject, --body, --cc / --bcc per address, --attach per file (absolute
// paths), then the To addresses.  The sender is the mail program's own.
// Throws std::invalid_argument for a recipient that is not a plain address
// (it could otherwise be read as an option or a mailto: link) or an
// attachment that does not exist.
MailProgramCall MailProgramCommand(const MailMessage& message,
                                   std::string_view program = kMailProgram);

// Hands the message to the program, started with its argument list (never
// through a shell), and waits up to `patience` for its
// answer.  xdg-email ends at once when it has passed the message on, and
// with a non-zero code (and its reason on the error output) when no program
// took it; with a mail program that was not yet running it lasts as long as
// that program, so one still running after `patience` has the message and
// counts as taken.  False with the reason in `error` otherwise.  The wait
// goes through the status display's runAside: on screen the window stays
// drawn and answering, and takes no input, while the program is waited for.
bool HandToMailProgram(const MailProgramCall& call, std::string* error,
                       std::chrono::milliseconds patience = std::chrono::seconds(10));

}  // namespace tv
