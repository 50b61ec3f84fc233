/*
 * Opens links through one opener held in a function-local static: an installed LinkOpener when
 * there is one, else OpenWithDesktop. A non-empty reason from either becomes a single warning.
 * SetLinkOpener swaps that static and hands back the old one, which ScopedLinkOpener puts back.
 */
#include "ui/kit/link_opener.h"

#include <QDesktopServices>
#include <QUrl>

#include "platform/desktop_handlers.h"
#include "platform/prompts.h"
#include "rules/edition.h"

namespace tv {

namespace {

LinkOpener& InstalledOpener() {
    static LinkOpener opener;
    return opener;
}

}  // namespace

std::string OpenWithDesktop(const std::string& url) {
    const QUrl link(QString::fromStdString(url));
    std::string why = DesktopHandlerProblem(link.scheme().toStdString());
    // openUrl is tried only when DesktopHandlerProblem found nothing wrong with the scheme.
    if (why.empty() && !QDesktopServices::openUrl(link)) why = "The link could not be opened.";
    return why;
}

bool OpenLink(const std::string& url) {
    const LinkOpener& installed = InstalledOpener();
    const std::string why = installed ? installed(url) : OpenWithDesktop(url);
    if (why.empty()) return true;
    CurrentPrompter().warning(LinkFailureText(url, why), kProgramTitle);
    return false;
}

LinkOpener SetLinkOpener(LinkOpener opener) {
    LinkOpener previous = std::move(InstalledOpener());
    InstalledOpener() = std::move(opener);
    return previous;
}

}  // namespace tv
