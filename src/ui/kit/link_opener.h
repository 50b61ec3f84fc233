#pragma once
// Opening a web page or an e-mail address from a link on a form.  The
// desktop's own programs open it (QDesktopServices, which starts the
// desktop's opener with an argument list, never through a shell); as they
// start without being waited for, a computer with no browser or e-mail
// program set up is found out first and the user told what to do instead.
//
// The opener is replaceable, as the modal runner is: a test installs its
// own (ScopedLinkOpener), sees each address a link opens and no browser
// starts.
//
//   OpenLink("https://www.tallyvane.ie/payroll-support/ros-status/");

#include <functional>
#include <string>

namespace tv {

// Opens `url`: empty when it started, else why not.
using LinkOpener = std::function<std::string(const std::string& url)>;

// The desktop's programs, the opener in use unless another is installed.
std::string OpenWithDesktop(const std::string& url);

// Opens `url` with the opener in use.  When it cannot be opened, says why
// and what to do instead (one warning) and returns false.
bool OpenLink(const std::string& url);

// Installs an opener (empty: the desktop's programs) and returns the
// previous one.
LinkOpener SetLinkOpener(LinkOpener opener);

// Installs an opener for its lifetime and puts the previous one back.
class ScopedLinkOpener {
public:
    explicit ScopedLinkOpener(LinkOpener opener) : previous_(SetLinkOpener(std::move(opener))) {}
    ~ScopedLinkOpener() { SetLinkOpener(std::move(previous_)); }
    ScopedLinkOpener(const ScopedLinkOpener&) = delete;
    ScopedLinkOpener& operator=(const ScopedLinkOpener&) = delete;

private:
    LinkOpener previous_;
};

}  // namespace tv
