#include "platform/mail.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDateTime>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QSysInfo>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/status_display.h"
#include "platform/values/clock.h"
#include "platform/values/date.h"

namespace fs = std::filesystem;

namespace tv {

namespace {

constexpr std::string_view kAddressSpecials = "<>()[],;:\"\\";

bool IsAsciiPrintable(std::string_view s) {
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u > 126) return false;
    }
    return true;
}

std::string Trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return std::string(s.substr(a, b - a));
}

std::string Base64(std::string_view bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

// Base64 in lines of 76 characters, each ended by CRLF.
std::string Base64Lines(std::string_view bytes) {
    const std::string b64 = Base64(bytes);
    std::string out;
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (std::size_t i = 0; i < b64.size(); i += 76) {
        out.append(b64, i, 76);
        out.append("\r\n");
    }
    return out;
}

std::string RandomHex(int bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        const auto v = QRandomGenerator::system()->bounded(256);
        out.push_back(digits[v >> 4]);
        out.push_back(digits[v & 15]);
    }
    return out;
}

// Length of the UTF-8 sequence that starts with this byte (1 for stray
// continuation bytes, so that splitting always makes progress).
std::size_t Utf8SeqLen(unsigned char c) {
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

std::string EncodedWords(std::string_view text) {
    // "=?UTF-8?B?" + 60 characters + "?=" is 72: within the 75 allowed.
    constexpr std::size_t kMaxBytes = 45;
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = i;
        while (end < text.size()) {
            const std::size_t len = Utf8SeqLen(static_cast<unsigned char>(text[end]));
            if (end + len - i > kMaxBytes) break;
            end += len;
        }
        if (end == i)
            end = std::min(text.size(), i + Utf8SeqLen(static_cast<unsigned char>(text[i])));
        end = std::min(end, text.size());
        if (!out.empty()) out.append("\r\n ");
        out.append("=?UTF-8?B?").append(Base64(text.substr(i, end - i))).append("?=");
        i = end;
    }
    return out;
}

std::string NoLineBreaks(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    return out;
}

std::string DisplayNamePart(std::string_view name) {
    const std::string flat = NoLineBreaks(name);
    if (IsAsciiPrintable(flat) && flat.find("=?") == std::string::npos) {
        std::string q = "\"";
        for (char c : flat) {
            if (c == '"' || c == '\\') q.push_back('\\');
            q.push_back(c);
        }
        return q + "\"";
    }
    return EncodedWords(flat);
}

std::string AddressHeaderValue(const std::vector<MailAddress>& list) {
    std::string out;
    for (const MailAddress& a : list) {
        if (!out.empty()) out.append(",\r\n ");
        if (!Trim(a.displayName).empty())
            out.append(DisplayNamePart(Trim(a.displayName))).append(" ");
        out.append("<").append(a.address).append(">");
    }
    return out;
}

std::string ReadWholeFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot read the attachment " + p.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) throw std::runtime_error("Cannot read the attachment " + p.string());
    return ss.str();
}

std::string ContentTypeOf(const fs::path& p) {
    std::string ext = p.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".zip") return "application/zip";
    if (ext == ".pdf") return "application/pdf";
    if (ext == ".txt") return "text/plain";
    if (ext == ".csv") return "text/csv";
    if (ext == ".xml") return "application/xml";
    if (ext == ".json") return "application/json";
    return "application/octet-stream";
}

// Content-Type and Content-Disposition parameters for a file name.
std::string FileNameParams(const std::string& name, std::string_view param) {
    bool plain = IsAsciiPrintable(name);
    for (char c : name)
        if (c == '"' || c == '\\') plain = false;
    if (plain) return std::string(param) + "=\"" + name + "\"";
    // RFC 2231: param*=UTF-8''percent-encoded
    std::string out = std::string(param) + "*=UTF-8''";
    static const char digits[] = "0123456789ABCDEF";
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '.' || c == '-' || c == '_')
            out.push_back(static_cast<char>(c));
        else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

std::string CrlfText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out.append("\r\n");
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out.append("\r\n");
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string DomainOf(std::string_view address) {
    const auto at = address.rfind('@');
    if (at == std::string_view::npos || at + 1 >= address.size()) return {};
    return std::string(address.substr(at + 1));
}

bool IsValidHostName(std::string_view host) {
    if (host.empty() || host.size() > 253 || host.front() == '-' || host.front() == '.')
        return false;
    for (char c : host)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '-'))
            return false;
    return true;
}

bool IsSafeSender(std::string_view s) {
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 32 || u == 127 || c == '<' || c == '>') return false;
    }
    return true;
}

std::string HeloName() {
    std::string name = QSysInfo::machineHostName().toStdString();
    return IsValidHostName(name) ? name : std::string("localhost");
}

void GlobalCurlInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlHandle {
    CURL* h = curl_easy_init();
    curl_slist* recipients = nullptr;
    ~CurlHandle() {
        if (recipients) curl_slist_free_all(recipients);
        if (h) curl_easy_cleanup(h);
    }
};

struct Upload {
    std::string_view data;
    std::size_t pos = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t nitems, void* userdata) {
    auto* up = static_cast<Upload*>(userdata);
    const std::size_t room = size * nitems;
    const std::size_t n = std::min(room, up->data.size() - up->pos);
    std::memcpy(buffer, up->data.data() + up->pos, n);
    up->pos += n;
    return n;
}

std::string SettingsProblem(const SmtpSettings& s) {
    if (!IsValidHostName(s.host)) return "The mail server name \"" + s.host + "\" is not valid.";
    if (s.port < 1 || s.port > 65535)
        return "The mail server port " + std::to_string(s.port) + " is not valid.";
    if (!IsSafeSender(s.userName)) return "The mail user name is not valid.";
    return {};
}

// Common options: URL, TLS (required, verified), time-outs, login.
void SetCommonOptions(CurlHandle& c, const SmtpSettings& s, bool login, char* errbuf) {
    const std::string scheme = s.security == SmtpSecurity::ImplicitTls ? "smtps://" : "smtp://";
    const std::string url = scheme + s.host + ":" + std::to_string(s.port) + "/" + HeloName();
    curl_easy_setopt(c.h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c.h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c.h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.h, CURLOPT_ERRORBUFFER, errbuf);
    // Never without TLS: an smtp:// connection must upgrade by STARTTLS.
    curl_easy_setopt(c.h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c.h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!s.caFile.empty()) curl_easy_setopt(c.h, CURLOPT_CAINFO, s.caFile.c_str());
    curl_easy_setopt(c.h, CURLOPT_CONNECTTIMEOUT, s.connectTimeoutSeconds);
    curl_easy_setopt(c.h, CURLOPT_TIMEOUT, s.timeoutSeconds);
    if (login && !s.userName.empty()) {
        curl_easy_setopt(c.h, CURLOPT_USERNAME, s.userName.c_str());
        curl_easy_setopt(c.h, CURLOPT_PASSWORD, s.password.c_str());
    }
}

SmtpResult ResultOf(CurlHandle& c, CURLcode code, const char* errbuf, const SmtpSettings& s) {
    SmtpResult r;
    curl_easy_getinfo(c.h, CURLINFO_RESPONSE_CODE, &r.responseCode);
    if (code == CURLE_OK) {
        r.ok = true;
        return r;
    }
    const std::string detail =
        errbuf && *errbuf ? std::string(errbuf) : std::string(curl_easy_strerror(code));
    const std::string where = s.host + ":" + std::to_string(s.port);
    switch (code) {
        case CURLE_USE_SSL_FAILED:
            r.failure = SmtpFailure::NoStartTls;
            r.error = "The mail server " + where +
                      " does not offer an encrypted connection (STARTTLS); nothing was sent.";
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
            r.failure = SmtpFailure::Certificate;
            r.error =
                "The certificate of the mail server " + where + " could not be verified: " + detail;
            break;
        case CURLE_SSL_CONNECT_ERROR:
            r.failure = SmtpFailure::Tls;
            r.error = "No encrypted connection could be made with the mail server " + where + ": " +
                      detail;
            break;
        case CURLE_LOGIN_DENIED:
            r.failure = SmtpFailure::Login;
            r.error = "The mail server " + where + " refused the user name or password.";
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
            r.failure = SmtpFailure::Connect;
            r.error = "The mail server " + s.host + " could not be found.";
            break;
        case CURLE_COULDNT_CONNECT:
            r.failure = SmtpFailure::Connect;
            r.error = "Could not connect to the mail server " + where + ": " + detail;
            break;
        case CURLE_OPERATION_TIMEDOUT:
            r.failure = SmtpFailure::Timeout;
            r.error = "The mail server " + where + " did not answer in time.";
            break;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_PARTIAL_FILE:
        case CURLE_UPLOAD_FAILED:
            // A reply of 400 or more is the server saying no; without one
            // the connection broke.
            if (r.responseCode >= 400) {
                r.failure = SmtpFailure::Refused;
                r.error = "The mail server " + where + " refused the message: " + detail;
            } else {
                r.failure = SmtpFailure::Dropped;
                r.error = "The connection to the mail server " + where +
                          " broke before the message was accepted: " + detail;
            }
            break;
        default:
            r.failure = SmtpFailure::Other;
            r.error = "Sending through " + where + " failed: " + detail;
            break;
    }
    if (r.responseCode > 0) r.error += " (server reply " + std::to_string(r.responseCode) + ")";
    // The password never appears in an error, whatever a library wrote.
    if (!s.password.empty())
        for (std::size_t p = 0; (p = r.error.find(s.password, p)) != std::string::npos; p += 3)
            r.error.replace(p, s.password.size(), "***");
    return r;
}

// The one place where a server is waited for: the exchange runs aside,
// and the handle and everything it reads stay with the caller, who waits.
CURLcode PerformAside(CurlHandle& c, const SmtpSettings& s) {
    CURLcode code = CURLE_FAILED_INIT;
    CurrentStatusDisplay().runAside(
        [&] { code = curl_easy_perform(c.h); },
        "Waiting for the mail server " + s.host + ":" + std::to_string(s.port) + "...");
    return code;
}

// A handle that still holds a connection says QUIT as it goes and waits
// for the answer: that is an exchange with the server too.
template <class Owned>
void ReleaseAside(std::unique_ptr<Owned>& owned) {
    if (!owned) return;
    try {
        CurrentStatusDisplay().runAside([&] { owned.reset(); },
                                        "Closing the connection to the mail server...");
    } catch (...) {
        // Called from a destructor too: without a thread for it, here.
        owned.reset();
    }
}

SmtpResult Refusal(std::string error, SmtpFailure failure) {
    SmtpResult r;
    r.error = std::move(error);
    r.failure = failure;
    return r;
}

}  // namespace

std::string SmtpSecurityName(SmtpSecurity security) {
    return security == SmtpSecurity::ImplicitTls ? "Implicit TLS (SSL)" : "STARTTLS";
}

std::string SmtpAttemptStatus(std::string_view step, int attempt, SmtpSecurity security) {
    return std::string(step) + "\nAttempt " + std::to_string(attempt) + ": " +
           SmtpSecurityName(security);
}

std::string SmtpCheckStatus(std::string_view step) {
    return std::string(step) + "\nChecking the connection to the mail server";
}

std::string SmtpStatusText(const SmtpResult& result) {
    std::string text;
    if (result.ok) {
        text = "OK";
    } else {
        switch (result.failure) {
            case SmtpFailure::Settings:
                text = "not tried, the settings were refused";
                break;
            case SmtpFailure::Message:
                text = "the message could not be built";
                break;
            case SmtpFailure::NoStartTls:
                text = "the server offers no encrypted connection (STARTTLS)";
                break;
            case SmtpFailure::Certificate:
                text = "the server's certificate could not be verified";
                break;
            case SmtpFailure::Tls:
                text = "no encrypted connection could be made";
                break;
            case SmtpFailure::Connect:
                text = "the server could not be reached";
                break;
            case SmtpFailure::Login:
                text = "the user name or password was refused";
                break;
            case SmtpFailure::Refused:
                text = "the server refused";
                break;
            case SmtpFailure::Dropped:
                text = "the connection broke";
                break;
            case SmtpFailure::Timeout:
                text = "the server did not answer in time";
                break;
            case SmtpFailure::None:
            case SmtpFailure::Other:
                text = "failed";
                break;
        }
    }
    if (result.responseCode > 0)
        text += " (server reply " + std::to_string(result.responseCode) + ")";
    return text;
}

bool IsPlainMailAddress(std::string_view address) {
    if (address.empty() || address.size() > 254 || address.front() == '-') return false;
    if (!IsAsciiPrintable(address)) return false;
    for (char c : address)
        if (c == ' ' || kAddressSpecials.find(c) != std::string_view::npos) return false;
    const auto at = address.find('@');
    if (at == std::string_view::npos || at == 0 ||
        address.find('@', at + 1) != std::string_view::npos)
        return false;
    const std::string_view local = address.substr(0, at);
    const std::string_view domain = address.substr(at + 1);
    if (local.size() > 64 || local.front() == '.' || local.back() == '.' ||
        local.find("..") != std::string_view::npos)
        return false;
    if (domain.find('.') == std::string_view::npos || !IsValidHostName(domain) ||
        domain.back() == '.' || domain.back() == '-' || domain.find("..") != std::string_view::npos)
        return false;
    return true;
}

std::vector<std::string> SplitAddressList(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(";,", start);
        if (end == std::string_view::npos) end = text.size();
        std::string part = Trim(NoLineBreaks(text.substr(start, end - start)));
        if (!part.empty()) out.push_back(part);
        start = end + 1;
    }
    return out;
}

std::string FormatMailDate(int year, int month, int day, int hour, int minute, int second,
                           int utcOffsetSeconds) {
    const Date d = Date::fromYmd(year, month, day);
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int off = utcOffsetSeconds / 60;
    const int absOff = off < 0 ? -off : off;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %d %s %04d %02d:%02d:%02d %c%02d%02d",
                  days[d.dayOfWeek() - 1], day, months[month - 1], year, hour, minute, second,
                  off < 0 ? '-' : '+', absOff / 60, absOff % 60);
    return buf;
}

std::string CurrentMailDate() {
    const DateTime at = ClockNow();
    const QDate d(at.date.year(), at.date.month(), at.date.day());
    const QTime t(at.hour(), at.minute(), at.second());
    const QDateTime now(d, t);
    return FormatMailDate(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(),
                          now.offsetFromUtc());
}

std::string EncodeHeaderText(std::string_view text) {
    const std::string flat = NoLineBreaks(text);
    if (IsAsciiPrintable(flat) && flat.find("=?") == std::string::npos && flat.size() <= 900)
        return flat;
    return EncodedWords(flat);
}

MimeStamp NewMimeStamp(std::string_view senderAddress) {
    std::string domain = DomainOf(senderAddress);
    if (!IsValidHostName(domain)) domain = "tallyvane.localdomain";
    MimeStamp s;
    s.date = CurrentMailDate();
    s.messageId = "<" + RandomHex(16) + "." +
                  std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                     ClockTimePoint().time_since_epoch())
                                     .count()) +
                  "@" + domain + ">";
    s.boundary = "=_tv_" + RandomHex(12);
    return s;
}

std::string BuildMimeMessage(const MailMessage& m, const MimeStamp& stamp) {
    std::string h;
    h += "Date: " + stamp.date + "\r\n";
    std::string from;
    if (!Trim(m.from.displayName).empty()) from = DisplayNamePart(Trim(m.from.displayName)) + " ";
    from += "<" + m.from.address + ">";
    h += "From: " + from + "\r\n";
    if (!m.to.empty()) h += "To: " + AddressHeaderValue(m.to) + "\r\n";
    if (!m.cc.empty()) h += "Cc: " + AddressHeaderValue(m.cc) + "\r\n";
    h += "Subject: " + EncodeHeaderText(m.subject) + "\r\n";
    h += "Message-ID: " + stamp.messageId + "\r\n";
    h += "MIME-Version: 1.0\r\n";

    const std::string textPart =
        "Content-Type: text/plain; charset=UTF-8\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\n" +
        Base64Lines(CrlfText(m.body));
    if (m.attachments.empty()) return h + textPart;

    std::string out =
        h + "Content-Type: multipart/mixed; boundary=\"" + stamp.boundary + "\"\r\n\r\n";
    out += "--" + stamp.boundary + "\r\n" + textPart;
    for (const fs::path& file : m.attachments) {
        const std::string name = file.filename().string();
        out += "--" + stamp.boundary + "\r\n";
        out +=
            "Content-Type: " + ContentTypeOf(file) + "; " + FileNameParams(name, "name") + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; " + FileNameParams(name, "filename") + "\r\n\r\n";
        out += Base64Lines(ReadWholeFile(file));
    }
    out += "--" + stamp.boundary + "--\r\n";
    return out;
}

SmtpResult SendSmtpMail(const SmtpSettings& settings, const MailMessage& message) {
    return SendSmtpMail(settings, message, NewMimeStamp(message.from.address));
}

SmtpResult SendSmtpMail(const SmtpSettings& settings, const MailMessage& message,
                        const MimeStamp& stamp) {
    SmtpConnection connection(settings);
    return connection.send(message, stamp);
}

struct SmtpConnection::Handle {
    CurlHandle curl;
};

SmtpConnection::SmtpConnection(SmtpSettings settings) : settings_(std::move(settings)) {}

SmtpConnection::~SmtpConnection() {
    close();
}

void SmtpConnection::close() {
    ReleaseAside(handle_);
}

SmtpResult SmtpConnection::send(const MailMessage& message) {
    return send(message, NewMimeStamp(message.from.address));
}

SmtpResult SmtpConnection::send(const MailMessage& message, const MimeStamp& stamp) {
    std::string problem = SettingsProblem(settings_);
    if (!problem.empty()) return Refusal(problem, SmtpFailure::Settings);
    if (!IsSafeSender(message.from.address))
        return Refusal(
            "The sender address \"" + NoLineBreaks(message.from.address) + "\" is not valid.",
            SmtpFailure::Settings);
    std::vector<std::string> rcpt;
    for (const auto* list : {&message.to, &message.cc, &message.bcc})
        for (const MailAddress& a : *list) {
            if (!IsPlainMailAddress(a.address))
                return Refusal(
                    "The e-mail address \"" + NoLineBreaks(a.address) + "\" is not valid.",
                    SmtpFailure::Settings);
            rcpt.push_back("<" + a.address + ">");
        }
    if (rcpt.empty()) return Refusal("The e-mail has no recipient.", SmtpFailure::Settings);
    std::string text;
    try {
        text = BuildMimeMessage(message, stamp);
    } catch (const std::exception& e) {
        return Refusal(e.what(), SmtpFailure::Message);
    }

    GlobalCurlInit();
    if (!handle_) handle_ = std::make_unique<Handle>();
    CurlHandle& c = handle_->curl;
    if (!c.h) {
        handle_.reset();
        return Refusal("The mail library could not be started.", SmtpFailure::Other);
    }
    char errbuf[CURL_ERROR_SIZE] = {0};
    SetCommonOptions(c, settings_, true, errbuf);
    const std::string mailFrom = "<" + message.from.address + ">";
    curl_easy_setopt(c.h, CURLOPT_MAIL_FROM, mailFrom.c_str());
    if (c.recipients) {
        curl_slist_free_all(c.recipients);
        c.recipients = nullptr;
    }
    for (const std::string& a : rcpt) c.recipients = curl_slist_append(c.recipients, a.c_str());
    curl_easy_setopt(c.h, CURLOPT_MAIL_RCPT, c.recipients);
    Upload up{text, 0};
    curl_easy_setopt(c.h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c.h, CURLOPT_READFUNCTION, &ReadUpload);
    curl_easy_setopt(c.h, CURLOPT_READDATA, &up);
    curl_easy_setopt(c.h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(text.size()));
    const CURLcode code = PerformAside(c, settings_);
    long opened = 0;
    curl_easy_getinfo(c.h, CURLINFO_NUM_CONNECTS, &opened);
    connections_ += opened;
    // The error buffer lives on this stack frame only.
    curl_easy_setopt(c.h, CURLOPT_ERRORBUFFER, nullptr);
    SmtpResult r = ResultOf(c, code, errbuf, settings_);
    // After a failure the connection's state is unknown: start afresh.
    if (!r.ok) close();
    return r;
}

SmtpResult VerifySmtpConnection(const SmtpSettings& settings, bool login) {
    if (std::string problem = SettingsProblem(settings); !problem.empty())
        return Refusal(problem, SmtpFailure::Settings);
    GlobalCurlInit();
    auto handle = std::make_unique<CurlHandle>();
    CurlHandle& c = *handle;
    if (!c.h) return Refusal("The mail library could not be started.", SmtpFailure::Other);
    char errbuf[CURL_ERROR_SIZE] = {0};
    SetCommonOptions(c, settings, login, errbuf);
    // The connect phase of SMTP runs greeting, EHLO, STARTTLS and the login.
    curl_easy_setopt(c.h, CURLOPT_CONNECT_ONLY, 1L);
    const CURLcode code = PerformAside(c, settings);
    curl_easy_setopt(c.h, CURLOPT_ERRORBUFFER, nullptr);
    SmtpResult r = ResultOf(c, code, errbuf, settings);
    ReleaseAside(handle);
    return r;
}

MailProgramCall MailProgramCommand(const MailMessage& m, std::string_view program) {
    MailProgramCall call;
    call.program = std::string(program);
    auto& a = call.arguments;
    a.push_back("--utf8");
    if (!m.subject.empty()) {
        a.push_back("--subject");
        a.push_back(NoLineBreaks(m.subject));
    }
    if (!m.body.empty()) {
        a.push_back("--body");
        a.push_back(m.body);
    }
    auto checked = [](const MailAddress& addr) {
        if (!IsPlainMailAddress(addr.address))
            throw std::invalid_argument("The e-mail address \"" + NoLineBreaks(addr.address) +
                                        "\" is not valid.");
        return addr.address;
    };
    for (const MailAddress& addr : m.cc) {
        a.push_back("--cc");
        a.push_back(checked(addr));
    }
    for (const MailAddress& addr : m.bcc) {
        a.push_back("--bcc");
        a.push_back(checked(addr));
    }
    for (const fs::path& file : m.attachments) {
        std::error_code ec;
        if (!fs::is_regular_file(file, ec))
            throw std::invalid_argument("The attachment " + file.string() + " does not exist.");
        a.push_back("--attach");
        a.push_back(fs::absolute(file).lexically_normal().string());
    }
    for (const MailAddress& addr : m.to) a.push_back(checked(addr));
    return call;
}

namespace {

// The first line the program wrote to its error output, read from the
// start of the file that held it.
std::string FirstErrorLine(int fd) {
    std::string text;
    char buffer[512];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; text.size() < 4096 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    text = text.substr(0, text.find('\n'));
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

bool HandToMailProgram(const MailProgramCall& call, std::string* error,
                       std::chrono::milliseconds patience) {
    const std::string cannotStart = "The mail program (" + call.program + ") could not be started.";
    // The error output goes to an unlinked file: nothing the program writes
    // can block it or break on a closed pipe once it is left running.
    std::string pattern = (fs::temp_directory_path() / "tv-mail-XXXXXX").string();
    const int errFd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (errFd < 0) {
        if (error) *error = cannotStart;
        return false;
    }
    ::unlink(pattern.c_str());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    std::vector<std::string> words{call.program};
    words.insert(words.end(), call.arguments.begin(), call.arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        ::posix_spawnp(&pid, call.program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ::close(errFd);
        if (error) *error = cannotStart;
        return false;
    }
    // The wait runs aside: a window waiting for the mail program stays
    // drawn and answering.
    enum class End { Ended, StillRunning, ReapedElsewhere };
    End end = End::StillRunning;
    int status = 0;
    CurrentStatusDisplay().runAside(
        [&] {
            const auto deadline = std::chrono::steady_clock::now() + patience;
            for (;;) {
                const pid_t done = ::waitpid(pid, &status, WNOHANG);
                if (done == pid) {
                    end = End::Ended;
                    return;
                }
                if (done < 0 && errno != EINTR) {
                    end = End::ReapedElsewhere;
                    return;
                }
                if (std::chrono::steady_clock::now() >= deadline) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        },
        "Handing the message to your mail program...");
    if (end == End::ReapedElsewhere) {  // it was started
        ::close(errFd);
        return true;
    }
    if (end == End::StillRunning) {
        // It holds the message.  Its end is collected aside so that it
        // leaves no zombie behind.
        std::thread([pid, errFd] {
            int ignored = 0;
            while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
            }
            ::close(errFd);
        }).detach();
        return true;
    }
    const std::string said = FirstErrorLine(errFd);
    ::close(errFd);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    if (error) {
        std::string why = said;
        if (why.empty())
            why = WIFEXITED(status) ? "it ended with code " + std::to_string(WEXITSTATUS(status))
                                    : std::string("it was stopped");
        if (why.back() != '.') why += '.';
        *error = "The mail program (" + call.program + ") did not take the message: " + why;
    }
    return false;
}

}  // namespace tv
