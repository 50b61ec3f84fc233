/*
 * Reads the payslip e-mail settings from the account table, checks them, and sends payslip PDFs
 * and payslip passwords. A message is either handed to the desktop mail program or sent over SMTP.
 * SMTP sends go through SendWithRetries, which asks SmtpRetryRules after each failed attempt
 * whether to stop, retry in the same mode, or switch once between implicit TLS and STARTTLS; the
 * switched mode stays for later messages using the same rules. SmtpTransport keeps one open
 * connection and replaces it when the mode changes. PayslipMailer plugs its send into a
 * PayslipRunContext and checks each PDF against the bytes the run wrote. Every step is logged as
 * lines that WriteSmtpLog appends to a file for that day.
 */
#include "output/payslips/payslip_mail.h"

#include <fstream>
#include <iterator>
#include <set>

#include "data/scrambler_keys.h"
#include "data/table_names.h"
#include "data/tag_keys.h"
#include "employees/employee_checks.h"
#include "output/report/atomic_file.h"
#include "platform/status_display.h"
#include "platform/values/clock.h"
#include "platform/values/codepage.h"
#include "platform/values/text.h"
#include "rules/identifiers.h"

namespace tv {

namespace {

// Used for the start and "End:" lines of each log entry.
std::string Stamp(const DateTime& t) {
    return t.date.toDmy() + " " + t.timeText();
}

// A clock given by the caller replaces ClockNow, so log times can be fixed.
DateTime Now(const std::function<DateTime()>& clock) {
    return clock ? clock() : ClockNow();
}

std::string Initial(std::string_view firstName) {
    const std::string trimmed = TrimBlanksA(firstName);
    if (trimmed.empty()) return {};
    // The first character, not the first byte of a UTF-8 "É".
    std::size_t len = 1;
    const auto c = static_cast<unsigned char>(trimmed[0]);
    // The UTF-8 lead byte gives the character's length: "É" starts with 0xC3, so two bytes are
    // kept. An ASCII or stray byte keeps one.
    if (c >= 0xF0)
        len = 4;
    else if (c >= 0xE0)
        len = 3;
    else if (c >= 0xC0)
        len = 2;
    // min keeps a name cut short in the middle of a character from reading past its end.
    return trimmed.substr(0, std::min(len, trimmed.size()));
}

// When the file cannot be opened, *ok is false and the result is empty.
std::string ReadFileBytes(const std::filesystem::path& file, bool* ok) {
    std::ifstream in(file, std::ios::binary);
    *ok = static_cast<bool>(in);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A payslip counts as e-mailed only once xdg-email has said it handed the
// message on (or the mail program it started is still open with it).
bool StartWithXdgEmail(const MailProgramCall& call, std::string* error) {
    return HandToMailProgram(call, error);
}

// The failures after which the other TLS mode may succeed: the connection
// was made but no TLS session came about in this mode.
bool IsModeFailure(SmtpFailure f) {
    // A broken connection (Dropped) is not listed here; SmtpRetryRules retries it once in the same
    // mode instead.
    return f == SmtpFailure::NoStartTls || f == SmtpFailure::Tls || f == SmtpFailure::Timeout;
}

// A reason a user can act on; a failed handshake, a timeout or a broken
// connection carries the library's own text.
bool IsClearReason(SmtpFailure f) {
    // SendWithRetries uses this to report, out of all the failures for one message, a reason the
    // user can act on rather than a library message.
    return f != SmtpFailure::Tls && f != SmtpFailure::Timeout && f != SmtpFailure::Dropped &&
           f != SmtpFailure::Other;
}

}  // namespace

std::string ReadAccountPassword(std::string_view plainText, std::string_view scrambledText,
                                std::uint16_t key) {
    // When the scrambled field is blank, the trimmed plain field is used; otherwise the scrambled
    // field is used and the plain one is ignored.
    if (IsBlankText(scrambledText)) return TrimBlanks(std::string(plainText));
    return UnscrambleText(scrambledText, key);
}

std::string ReadAccountPassword(const xbase::Cursor& record, std::string_view plainField,
                                std::string_view scrambledField, std::uint16_t key) {
    return ReadAccountPassword(record.getString(plainField), record.getString(scrambledField), key);
}

PayslipMailSettings ReadPayslipMailSettings(xbase::Database& db) {
    PayslipMailSettings s;
    auto account = db.cursor(tbl::Account);
    // Only the first Account record is read; with no record every setting keeps its default.
    if (!account.first()) return s;
    // SMTP is chosen only when EMAILOPT trims to "S"; any other value means the mail program.
    s.smtp = TrimBlanksA(account.getString(fld::EMAILOPT)) == "S";
    s.server = TrimBlanksA(account.getString(fld::SMTP_SRVR));
    s.portText = TrimBlanksA(account.getString(fld::SMTP_PORT));
    s.userName = TrimBlanksA(account.getString(fld::SMTP_USRN));
    s.password = ReadAccountPassword(account, fld::SMTP_PW, fld::SMTP_EPW,
                                     ScramblerKey(ScrambledPassword::Smtp));
    s.sender = TrimBlanksA(account.getString(fld::SMTP_FRM));
    s.subject = TrimBlanksA(account.getString(fld::PS_SUBJ));
    s.body = TrimBlanksA(account.getString(fld::PS_BODY));
    s.bcc = TrimBlanksA(account.getString(fld::PS_BCC));
    s.keepPdfs = account.getBool(fld::KEEPPDFS);
    s.noReview = account.getBool(fld::SND_NORV);
    return s;
}

std::optional<int> SmtpPortNumber(std::string_view text) {
    const std::string t = TrimBlanksA(text);
    // A blank port means the default 25.
    if (t.empty()) return 25;
    // More than five characters is refused before parsing, so n stays within 99999 and cannot
    // overflow int.
    if (t.size() > 5) return std::nullopt;
    int n = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    // "0" and "70000" pass the digit check but are refused here; "08080" gives 8080.
    if (n < 1 || n > 65535) return std::nullopt;
    return n;
}

SmtpSecurity ChosenSmtpSecurity(int port) {
    // Port 465 starts with implicit TLS and every other port with STARTTLS; SmtpRetryRules may
    // switch once later.
    return port == 465 ? SmtpSecurity::ImplicitTls : SmtpSecurity::StartTls;
}

std::vector<std::string> SmtpSetupProblems(const PayslipMailSettings& s) {
    std::vector<std::string> out;
    // The mail-program path needs none of these settings, so it reports nothing.
    if (!s.smtp) return out;
    // Each entry is worded to follow "lack" in SmtpSetupMessage.
    if (s.server.empty())
        out.push_back("the outgoing mail server (SMTP)");
    else if (s.server.find_first_of(" /\\:@?#") != std::string::npos)
        out.push_back("a valid outgoing mail server (SMTP) name");
    if (!SmtpPortNumber(s.portText))
        out.push_back("a port from 1 to 65535 (the port is \"" + s.portText + "\")");
    if (s.sender.empty())
        out.push_back("the sender address (From email)");
    else if (!IsPlainMailAddress(s.sender))
        out.push_back("a valid sender address (From email)");
    // The user name and password must be both filled or both blank.
    if (!s.userName.empty() && s.password.empty())
        out.push_back("the password of the user name " + s.userName);
    if (s.userName.empty() && !s.password.empty()) out.push_back("the user name of the password");
    if (!s.bcc.empty() && !IsPlainMailAddress(s.bcc))
        out.push_back("a valid BCC address (BCC emails to)");
    return out;
}

std::string SmtpSetupMessage(const std::vector<std::string>& problems) {
    std::string text = "E-mail cannot be sent: the SMTP settings lack ";
    for (std::size_t i = 0; i < problems.size(); ++i) {
        // ", " goes between entries and " and " before the last: {a, b, c} gives "a, b and c".
        if (i > 0) text += i + 1 == problems.size() ? " and " : ", ";
        text += problems[i];
    }
    return text + ".\r\nComplete them on the page \"Email Settings\" of Utilities > Settings.";
}

// ---- Retry rules -------------------------------------------------------------------

SmtpRetryRules::SmtpRetryRules(SmtpSecurity chosen) : mode_(chosen) {}

void SmtpRetryRules::startMessage() {
    // Only the same-mode count is reset for each message; switched_ is not, so a mode switch
    // happens at most once for the whole rules object.
    sameModeRetries_ = 0;
}

// Example: STARTTLS on port 587 fails with NoStartTls, so the rules switch to implicit TLS; a Tls
// failure there then stops. A first Dropped retries in the same mode, and a second Dropped stops.
SmtpStep SmtpRetryRules::next(const SmtpResult& r) {
    if (r.ok) return SmtpStep::Done;
    if (IsModeFailure(r.failure)) {
        if (switched_) return SmtpStep::Stop;
        switched_ = true;
        mode_ =
            mode_ == SmtpSecurity::ImplicitTls ? SmtpSecurity::StartTls : SmtpSecurity::ImplicitTls;
        return SmtpStep::RetryOtherMode;
    }
    if (r.failure == SmtpFailure::Dropped && sameModeRetries_ == 0) {
        ++sameModeRetries_;
        return SmtpStep::RetrySameMode;
    }
    // A refused login, certificate, sender or recipient, an unreachable
    // server, a second break: another attempt cannot help.
    return SmtpStep::Stop;
}

// ---- Transport ------------------------------------------------------------------------

SmtpTransport::SmtpTransport(SmtpSettings settings) : settings_(std::move(settings)) {}

SmtpTransport::~SmtpTransport() = default;

SmtpResult SmtpTransport::send(SmtpSecurity security, const MailMessage& message) {
    // The open connection is reused while the mode is unchanged. Before a new one replaces it, its
    // connection count is added to closedConnections_, so connectionsOpened stays a running total.
    if (!connection_ || connection_->settings().security != security) {
        if (connection_) closedConnections_ += connection_->connectionsOpened();
        SmtpSettings s = settings_;
        s.security = security;
        connection_ = std::make_unique<SmtpConnection>(s);
    }
    return connection_->send(message);
}

SmtpResult SmtpTransport::verify(SmtpSecurity security, bool login) {
    SmtpSettings s = settings_;
    s.security = security;
    // A check opens its own connection through VerifySmtpConnection and leaves the one used for
    // sending alone.
    return VerifySmtpConnection(s, login);
}

long SmtpTransport::connectionsOpened() const {
    return closedConnections_ + (connection_ ? connection_->connectionsOpened() : 0);
}

SmtpSettings TransportSettings(const PayslipMailSettings& settings) {
    SmtpSettings s;
    s.host = settings.server;
    // A port that cannot be parsed falls back to 25; SmtpSetupProblems is where such a port is
    // reported.
    s.port = SmtpPortNumber(settings.portText).value_or(25);
    s.userName = settings.userName;
    // The password is passed on only together with a user name.
    s.password = settings.userName.empty() ? std::string() : settings.password;
    s.security = ChosenSmtpSecurity(s.port);
    s.caFile = settings.caFile;
    return s;
}

SmtpResult SendWithRetries(MailTransport& transport, SmtpRetryRules& rules,
                           const MailMessage& message, std::vector<std::string>& log,
                           std::string_view what) {
    // At most three attempts per message: one same-mode retry per message and one mode switch per
    // rules object.
    rules.startMessage();
    std::optional<SmtpResult> reason;
    for (int attempt = 1;; ++attempt) {
        CurrentStatusDisplay().showMessage(SmtpAttemptStatus(what, attempt, rules.mode()));
        const SmtpResult r = transport.send(rules.mode(), message);
        const SmtpStep step = rules.next(r);
        if (step == SmtpStep::Done) return r;
        log.push_back(r.error);
        // The first failure is kept unless a later one has a clear reason and the kept one does
        // not. On Stop the kept result is returned, which may not be the last attempt's.
        if (!reason || (!IsClearReason(reason->failure) && IsClearReason(r.failure))) reason = r;
        if (step == SmtpStep::Stop) return *reason;
        log.push_back(step == SmtpStep::RetryOtherMode
                          ? "Retry with " + SmtpSecurityName(rules.mode())
                          : "Retry");
    }
}

bool LogSmtpCheck(MailTransport& transport, SmtpSecurity mode, std::vector<std::string>& log,
                  std::string_view what) {
    // After a failed send, this connects once without logging in and, only if that works, once
    // with login. Both outcomes go to the log; it returns true only when both succeed.
    CurrentStatusDisplay().showMessage(SmtpCheckStatus(what));
    const SmtpResult connection = transport.verify(mode, false);
    log.push_back("SMTP Status: " + SmtpStatusText(connection));
    if (connection.ok) {
        log.push_back("SMTP Connection OK");
        const SmtpResult login = transport.verify(mode, true);
        log.push_back("SMTP Login Status: " + SmtpStatusText(login));
        if (login.ok) return true;
        log.push_back("SMTP Login failed");
        log.push_back(login.error);
        return false;
    }
    log.push_back("SMTP Login failed");
    log.push_back(connection.error);
    return false;
}

// ---- Payslips -------------------------------------------------------------------------

MailMessage PayslipMessage(const PayslipMailSettings& settings, const PayslipMail& mail,
                           const std::string& address) {
    // The recipient name is the first name's initial plus the last name, trimmed, so a blank first
    // name leaves just "Murphy". The BCC shows its address as its name.
    MailMessage m;
    m.from = {settings.sender, ""};
    m.to = {{address, TrimBlanksA(Initial(mail.firstName) + " " + TrimBlanksA(mail.lastName))}};
    if (!settings.bcc.empty()) m.bcc = {{settings.bcc, settings.bcc}};
    m.subject = mail.subject;
    m.body = settings.body;
    m.attachments = {mail.pdf};
    return m;
}

PayslipMailer::PayslipMailer(PayslipMailSettings settings, std::map<int, std::string> addresses,
                             MailTransport* transport, std::function<DateTime()> clock,
                             std::function<bool(const MailProgramCall&, std::string*)> startProgram)
    : settings_(std::move(settings)),
      addresses_(std::move(addresses)),
      transport_(transport),
      clock_(std::move(clock)),
      startProgram_(startProgram ? std::move(startProgram) : StartWithXdgEmail) {
    // Retry rules exist only for SMTP, and they start from the mode of the configured port (25
    // when it cannot be parsed).
    if (settings_.smtp) {
        const int port = SmtpPortNumber(settings_.portText).value_or(25);
        rules_.emplace(ChosenSmtpSecurity(port));
    }
}

void PayslipMailer::attachTo(PayslipRunContext& context) {
    // The lambda captures this, so the mailer must outlive every use of context.sendPayslip.
    context.sendPayslip = [this](const PayslipMail& mail) { return send(mail); };
    // The mail program reads the attachment after the run has ended.
    context.keepSentPdfs = !settings_.smtp;
}

// Records the error and closes the log entry with "End:" and a blank line; it returns false so
// send can return it directly.
bool PayslipMailer::refuse(const PayslipMail& mail, const std::string& why) {
    lastError_ = why;
    if (mail.log) {
        mail.log->push_back("Error: " + why);
        mail.log->push_back("End: " + Stamp(Now(clock_)));
        mail.log->push_back("");
    }
    return false;
}

bool PayslipMailer::send(const PayslipMail& mail) {
    std::vector<std::string> scratch;
    // Without a log from the caller, the lines go to a scratch list that is then thrown away.
    std::vector<std::string>& log = mail.log ? *mail.log : scratch;
    const std::string base = mail.pdf.stem().string();
    log.push_back(Stamp(Now(clock_)));
    log.push_back("Payslip : " + base);

    // Only the file this run has just written goes out: never a missing
    // one, never an older payslip of the same name.
    bool readable = false;
    const std::string onDisk = ReadFileBytes(mail.pdf, &readable);
    // An unreadable file, an empty pdfBytes, or bytes that differ from what the run wrote all stop
    // the send.
    if (!readable || mail.pdfBytes.empty() || onDisk != mail.pdfBytes)
        return refuse(mail, "The payslip file " + mail.pdf.filename().string() +
                                " is not the one this run wrote; it was not sent.");
    const auto address = addresses_.find(mail.empNo);
    // The address is looked up by employee number and checked before any message is built.
    if (address == addresses_.end() || !IsPlainMailAddress(address->second))
        return refuse(mail, "Employee No. " + std::to_string(mail.empNo) +
                                " has no valid payslip e-mail address; nothing was sent.");
    const MailMessage message = PayslipMessage(settings_, mail, address->second);

    if (!settings_.smtp) {
        std::string error;
        try {
            // For the mail program, a false return or an exception becomes a refusal; success
            // counts as sent.
            if (!startProgram_(MailProgramCommand(message), &error)) return refuse(mail, error);
        } catch (const std::exception& e) {
            return refuse(mail, e.what());
        }
        log.push_back("Handed to the mail program");
        ++sent_;
        log.push_back("End: " + Stamp(Now(clock_)));
        log.push_back("");
        return true;
    }
    // rules_ is set whenever settings_.smtp is true, so in practice this catches a null transport.
    if (!transport_ || !rules_) return refuse(mail, "No mail server is set up.");
    const std::string step = "Emailing : " + base;
    const SmtpResult r = SendWithRetries(*transport_, *rules_, message, log, step);
    if (!r.ok) {
        lastError_ = r.error;
        // Only for the log: the check's result does not change the outcome.
        LogSmtpCheck(*transport_, rules_->mode(), log, step);
        log.push_back("Sending stopped: " + r.error);
        log.push_back("End: " + Stamp(Now(clock_)));
        log.push_back("");
        return false;
    }
    // The logged mode is the one the rules ended on, which may be the switched mode.
    log.push_back("Sent to " + address->second + " (" + SmtpSecurityName(rules_->mode()) + ")");
    log.push_back("End: " + Stamp(Now(clock_)));
    log.push_back("");
    ++sent_;
    return true;
}

// ---- Passwords -----------------------------------------------------------------------

std::string PasswordMailOutcome::message() const {
    // For example, "3 of 5 sent; see the SMTP log", then the error and the names of those skipped
    // for lack of a password, separated by blank lines.
    std::string text =
        std::to_string(sent) + " of " + std::to_string(total) + " sent; see the SMTP log";
    if (!error.empty()) text += "\r\n\r\n" + error;
    if (!noPassword.empty()) {
        text += "\r\n\r\nNot sent, no payslip password:";
        for (const std::string& who : noPassword) text += "\r\n" + who;
    }
    return text;
}

MailMessage PasswordMessage(const PayslipMailSettings& settings, const PasswordRecipient& r,
                            const std::string& password) {
    MailMessage m;
    const std::string name = TrimBlanksA(Initial(r.firstName) + " " + TrimBlanksA(r.lastName));
    m.from = {settings.sender, ""};
    m.to = {{r.address, name}};
    // For example, "Payslip Password for J Murphy(12 ) ".
    m.subject = "Payslip Password for " + name + "(" + std::to_string(r.empNo) + " ) ";
    m.body = "This is your Payslip Password: \r\n" + password + "\r\n\r\nPlease keep carefully.";
    return m;
}

PasswordMailOutcome SendPayslipPasswords(
    xbase::Database& db, const PayslipMailSettings& settings,
    const std::vector<PasswordRecipient>& recipients, MailTransport* transport,
    std::function<DateTime()> clock,
    std::function<bool(const MailProgramCall&, std::string*)> startProgram) {
    // One log block per call. Duplicate employees are skipped without counting; a missing or short
    // password and an invalid address are skipped but count in total. The first send failure stops
    // the loop, so later recipients are not tried.
    PasswordMailOutcome out;
    // The status line names each password mail while it is with the server.
    const StatusLineScope statusLine;
    if (!startProgram) startProgram = StartWithXdgEmail;
    std::optional<SmtpRetryRules> rules;
    // One rules object for every mail, so a mode switch made for one password carries over to the
    // rest.
    if (settings.smtp)
        rules.emplace(ChosenSmtpSecurity(SmtpPortNumber(settings.portText).value_or(25)));
    out.log.push_back("");
    out.log.push_back("Password e-mail " + Stamp(Now(clock)) + " =====");
    if (settings.smtp) {
        out.log.push_back("Server: " + settings.server);
        // A blank port is shown as "25", matching the default of SmtpPortNumber.
        out.log.push_back("Port: " + (settings.portText.empty() ? "25" : settings.portText));
    }
    auto emp = db.cursor(tbl::Employee);
    std::set<int> seen;
    for (const PasswordRecipient& r : recipients) {
        if (!seen.insert(r.empNo).second) continue;  // one mail per employee
        ++out.total;
        const std::string who = std::to_string(r.empNo) + " " +
                                TrimBlanksA(Initial(r.firstName) + " " + TrimBlanksA(r.lastName));
        std::string password;
        // An employee who is not found keeps an empty password and is listed under noPassword.
        if (SeekBy(emp, key::EmployeeByNumber(r.empNo)))
            password = TrimBlanksA(ReadPayslipPassword(emp.getString(fld::EPIN_PS)));
        if (Utf8Length(password) < 3) {  // letters, not bytes of UTF-8
            out.noPassword.push_back(who);
            out.log.push_back("Skipped " + who + ": no payslip password");
            continue;
        }
        // Skipped for a bad address, but not listed in noPassword, so the outcome message names
        // only the password cases.
        if (!IsPlainMailAddress(r.address)) {
            out.log.push_back("Skipped " + who + ": no valid e-mail address");
            continue;
        }
        const MailMessage m = PasswordMessage(settings, r, password);
        out.log.push_back("Password : " + who);
        if (!settings.smtp) {
            std::string error;
            try {
                if (!startProgram(MailProgramCommand(m), &error)) {
                    out.error = error;
                    out.log.push_back("Error: " + error);
                    break;
                }
            } catch (const std::exception& e) {
                out.error = e.what();
                out.log.push_back(std::string("Error: ") + e.what());
                break;
            }
            ++out.sent;
            continue;
        }
        // The transport is needed only on the SMTP path; without it, nothing more is sent.
        if (!transport) {
            out.error = "No mail server is set up.";
            break;
        }
        const std::string step = "Emailing password : " + who;
        const SmtpResult res = SendWithRetries(*transport, *rules, m, out.log, step);
        if (!res.ok) {
            out.error = "Error sending: " + res.error;
            LogSmtpCheck(*transport, rules->mode(), out.log, step);
            out.log.push_back("Sending stopped: " + res.error);
            break;
        }
        out.log.push_back("Sent to " + r.address);
        ++out.sent;
    }
    // Written on every path, including after a break, so each block in the log is closed.
    out.log.push_back("End " + Stamp(Now(clock)) + " =====");
    return out;
}

// ---- The SMTP log ---------------------------------------------------------------------

std::string SmtpLogFileName(Date day) {
    // One file per day, named by the day in dd_mm_yyyy form.
    return "SMTPLog_" + day.format("dd_mm_yyyy") + ".txt";
}

bool WriteSmtpLog(const std::filesystem::path& folder, const std::vector<std::string>& lines,
                  Date day, std::string* problem) {
    std::error_code ec;
    // The folder is created first; if that fails, the reason goes to *problem when a pointer is
    // given.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        if (problem) *problem = "Cannot create the folder " + folder.string() + ": " + ec.message();
        return false;
    }
    std::string text;
    // Each line ends in CRLF and the text is appended, so runs on the same day share one file.
    for (const std::string& line : lines) text += line + "\r\n";
    return AppendFileAtomically(folder / SmtpLogFileName(day), text, problem);
}

}  // namespace tv
