#include "platform/desktop_handlers.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <cstdlib>

namespace tv {

namespace {

constexpr int kQueryTimeoutMs = 3000;

bool OnPath(const char* program) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// The desktop file xdg-mime names as the default handler of the scheme;
// "" when there is none (or xdg-mime cannot tell).
std::string DefaultHandler(std::string_view scheme) {
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) return {};
    QProcess query;
    query.start(xdgMime,
                {QStringLiteral("query"), QStringLiteral("default"),
                 QStringLiteral("x-scheme-handler/") +
                     QString::fromUtf8(scheme.data(), static_cast<qsizetype>(scheme.size()))});
    if (!query.waitForFinished(kQueryTimeoutMs)) {
        query.kill();
        query.waitForFinished(1000);
        return {};
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) return {};
    return query.readAllStandardOutput().trimmed().toStdString();
}

bool IsWeb(std::string_view scheme) {
    return scheme == "http" || scheme == "https";
}

}  // namespace

std::string DesktopHandlerProblem(std::string_view scheme) {
    const bool web = IsWeb(scheme);
    const char* opener = web ? "xdg-open" : "xdg-email";
    if (!OnPath(opener))
        return std::string("The desktop's link opener (") + opener + ") is not installed.";
    if (!DefaultHandler(scheme).empty()) return {};
    if (web) {
        if (const char* browser = std::getenv("BROWSER"); browser && *browser) return {};
        for (const char* known :
             {"x-www-browser", "firefox", "firefox-esr", "chromium", "chromium-browser",
              "google-chrome", "epiphany", "konqueror", "falkon"})
            if (OnPath(known)) return {};
        return "No web browser is set up on this computer.";
    }
    for (const char* known : {"thunderbird", "evolution", "kmail", "geary", "claws-mail"})
        if (OnPath(known)) return {};
    return "No e-mail program is set up on this computer.";
}

std::string LinkFailureText(std::string_view url, std::string_view why) {
    const std::string link(url);
    if (link.rfind("mailto:", 0) == 0) {
        std::string address = link.substr(7);
        address = address.substr(0, address.find('?'));
        return std::string(why) + "\r\n\r\nThe e-mail to " + address +
               " could not be started.  Set up an e-mail program as your default mail program, or "
               "write to " +
               address + " from the e-mail you use.";
    }
    return std::string(why) + "\r\n\r\nThe page " + link +
           " could not be shown.  Install a web browser and make it your default browser, or open "
           "the address in a browser yourself.";
}

}  // namespace tv
