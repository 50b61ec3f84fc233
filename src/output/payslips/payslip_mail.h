#pragma once
// Payslips and payslip passwords by e-mail: the company's mail settings,
// the rules for retrying a failed send, the sender that the payslip run
// calls in mode "E", and the password e-mail.
//
// Mail goes either straight to the company's SMTP server (EMAILOPT "S") or
// to the user's own mail program through xdg-email (any other value),
// where the user reviews and sends it.
//
// SMTP is never used without TLS.  The first attempt uses implicit TLS
// on port 465 and STARTTLS on any other port (also when no user name is
// set); when the connection cannot be made in that mode, the other TLS
// mode is tried once for the rest of the run, and after that the run
// stops with a clear message.  No attempt ever falls back to a plain
// connection, so neither the password nor a payslip travels in clear.  A
// mode that worked is kept for the following messages, and so is the
// connection: one TLS handshake and one login for the whole run.
//
// The run log (the SMTP log) names what was sent and why a send failed; no
// password, AUTH exchange or payslip password is ever written to it: the
// log goes to the clipboard and to support.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/payslips/payslip_run.h"
#include "platform/mail.h"
#include "platform/values/date.h"
#include "platform/xbase/xbase.h"

namespace tv {

// A stored password: the scrambled field unscrambled with `key` when it is
// not blank, else the plain field's text (older data).
std::string ReadAccountPassword(std::string_view plainText, std::string_view scrambledText,
                                std::uint16_t key);
// The same over a record's two fields.
std::string ReadAccountPassword(const xbase::Cursor& record, std::string_view plainField,
                                std::string_view scrambledField, std::uint16_t key);

// The company's mail settings (ACCOUNT).
struct PayslipMailSettings {
    bool smtp = false;             // EMAILOPT "S"
    std::string server;            // SMTP_SRVR
    std::string portText;          // SMTP_PORT as stored; blank means 25
    std::string userName;          // SMTP_USRN
    std::string password;          // SMTP_EPW / SMTP_PW, plain; a secret
    std::string sender;            // SMTP_FRM
    std::string subject;           // PS_SUBJ
    std::string body;              // PS_BODY
    std::string bcc;               // PS_BCC
    bool keepPdfs = false;         // KEEPPDFS
    bool noReview = false;         // SND_NORV
    std::filesystem::path caFile;  // trust anchors of tests; empty: the system's
};
PayslipMailSettings ReadPayslipMailSettings(xbase::Database& db);

// The port as a number from 1 to 65535 (a blank text is 25); nullopt for
// anything else.
std::optional<int> SmtpPortNumber(std::string_view text);
// Implicit TLS on 465, STARTTLS on every other port.
SmtpSecurity ChosenSmtpSecurity(int port);
// What keeps mail from going by SMTP, one item each, in the words of the
// settings form ("the outgoing mail server (SMTP)", ...); empty when the
// set-up is complete or the company sends through the mail program.
std::vector<std::string> SmtpSetupProblems(const PayslipMailSettings& settings);
// "E-mail cannot be sent: the SMTP settings lack ..." for those items.
std::string SmtpSetupMessage(const std::vector<std::string>& problems);

// ---- Retry rules ----------------------------------------------------------------

// What to do after one attempt.
enum class SmtpStep {
    Done,            // sent
    RetrySameMode,   // the connection broke: once more in the same mode
    RetryOtherMode,  // the mode could not connect: the other TLS mode, once a run
    Stop,            // give up: the run ends after this message
};

// The retry rules of one run as a state machine: feed it every attempt's
// result; it says the next step and the mode of the next attempt.
class SmtpRetryRules {
public:
    explicit SmtpRetryRules(SmtpSecurity chosen);
    // Call before the first attempt of each message.
    void startMessage();
    SmtpSecurity mode() const { return mode_; }
    SmtpStep next(const SmtpResult& result);

private:
    SmtpSecurity mode_;
    bool switched_ = false;  // the other mode was taken in this run
    int sameModeRetries_ = 0;
};

// ---- Transport -----------------------------------------------------------------------

// Carries one message to the server in a TLS mode, and checks the
// connection (and with `login` the login) without sending anything.
class MailTransport {
public:
    virtual ~MailTransport() = default;
    virtual SmtpResult send(SmtpSecurity security, const MailMessage& message) = 0;
    virtual SmtpResult verify(SmtpSecurity security, bool login) = 0;
};

// The SMTP server through libcurl, one kept connection per mode.
class SmtpTransport : public MailTransport {
public:
    explicit SmtpTransport(SmtpSettings settings);
    ~SmtpTransport() override;
    SmtpResult send(SmtpSecurity security, const MailMessage& message) override;
    SmtpResult verify(SmtpSecurity security, bool login) override;
    // Connections opened over the transport's life.
    long connectionsOpened() const;

private:
    SmtpSettings settings_;
    std::unique_ptr<SmtpConnection> connection_;
    long closedConnections_ = 0;
};

// The SMTP settings for a transport: host, port, login, trust anchors.
// Requires a complete set-up (SmtpSetupProblems empty).
SmtpSettings TransportSettings(const PayslipMailSettings& settings);

// Sends with the retry rules, logging each attempt's error and each
// change of mode to `log`, and showing `what` is sent with each attempt in
// the status line (SmtpAttemptStatus).  The rules carry over between calls.
// When every attempt failed the result is the first attempt whose reason
// a user can act on (no encrypted connection offered, certificate, login,
// address refused, server unreachable), not the library's text of a
// handshake in the wrong mode; without such an attempt, the first one.
SmtpResult SendWithRetries(MailTransport& transport, SmtpRetryRules& rules,
                           const MailMessage& message, std::vector<std::string>& log,
                           std::string_view what);

// After the last attempt failed, with `what` and the check in the status
// line (SmtpCheckStatus): checks the connection in `mode` and logs
// "SMTP Status: " with the outcome in words (SmtpStatusText); when
// connected, "SMTP Connection OK", then checks the login and logs "SMTP
// Login Status: " with its outcome in words;
// when the login was not verified (also when there was no connection),
// "SMTP Login failed" and the reason.  True when both checks passed.
bool LogSmtpCheck(MailTransport& transport, SmtpSecurity mode, std::vector<std::string>& log,
                  std::string_view what);

// ---- Payslips -----------------------------------------------------------------------

// The run's sender of mode "E".  SMTP: each payslip through the transport
// with the retry rules; a payslip that cannot be sent stops the run (after
// the message "Error sending, please see SMTP log.").  Mail program: each
// payslip handed to xdg-email, and counted as sent only when xdg-email said
// a program took it (the PDFs must then stay in the output folder for the
// mail program to read).  A payslip whose PDF on disk is not the
// one this run wrote is never sent.
class PayslipMailer {
public:
    // `addresses`: each employee's payslip address; `transport` is used for
    // SMTP and may be null for the mail program; `startProgram` starts the
    // mail program (tests record it).
    PayslipMailer(PayslipMailSettings settings, std::map<int, std::string> addresses,
                  MailTransport* transport, std::function<DateTime()> clock = {},
                  std::function<bool(const MailProgramCall&, std::string*)> startProgram = {});
    // The run's callback.
    bool send(const PayslipMail& mail);
    // A context ready for RunPayslips with this mailer as its sender.
    void attachTo(PayslipRunContext& context);

    int sent() const { return sent_; }
    const std::string& lastError() const { return lastError_; }

private:
    bool refuse(const PayslipMail& mail, const std::string& why);
    PayslipMailSettings settings_;
    std::map<int, std::string> addresses_;
    MailTransport* transport_;
    std::function<DateTime()> clock_;
    std::function<bool(const MailProgramCall&, std::string*)> startProgram_;
    std::optional<SmtpRetryRules> rules_;
    int sent_ = 0;
    std::string lastError_;
};

// The message of one payslip (sender, recipient with display name, Bcc,
// body, the PDF attached).
MailMessage PayslipMessage(const PayslipMailSettings& settings, const PayslipMail& mail,
                           const std::string& address);

// ---- Passwords -----------------------------------------------------------------------

// One employee to be sent the payslip password.
struct PasswordRecipient {
    int empNo = 0;
    std::string firstName, lastName;
    std::string address;
};

struct PasswordMailOutcome {
    int sent = 0;
    int total = 0;                        // employees asked for
    std::vector<std::string> noPassword;  // "12 J Murphy": skipped, no usable password
    std::vector<std::string> log;         // secret-free
    std::string error;                    // why sending stopped; empty when it did not
    // "2 of 3 sent; see the SMTP log" and the employees skipped.
    std::string message() const;
};

// "Payslip Password for J Murphy(12 ) " and the body with the password.
MailMessage PasswordMessage(const PayslipMailSettings& settings, const PasswordRecipient& r,
                            const std::string& password);

// Sends each employee (once, however many rows the list holds for them)
// the payslip password read from EMPLOYEE.  Employees without a usable
// password are skipped and named.  SMTP stops at the first employee whose
// mail cannot be sent.
PasswordMailOutcome SendPayslipPasswords(
    xbase::Database& db, const PayslipMailSettings& settings,
    const std::vector<PasswordRecipient>& recipients, MailTransport* transport,
    std::function<DateTime()> clock = {},
    std::function<bool(const MailProgramCall&, std::string*)> startProgram = {});

// ---- The SMTP log ---------------------------------------------------------------------

// "SMTPLog_05_03_2025.txt" of a day.
std::string SmtpLogFileName(Date day);
// Appends the lines (each followed by CRLF) to the day's SMTP log in
// `folder`, creating the folder and the file when missing.  False with the
// reason in `problem` when it could not be written.
bool WriteSmtpLog(const std::filesystem::path& folder, const std::vector<std::string>& lines,
                  Date day, std::string* problem = nullptr);

}  // namespace tv
