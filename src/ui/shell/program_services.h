#pragma once
// What the main window needs of the program around it: the company
// chooser, the support password, opening a web page or mail link, the
// start-up steps (automatic update check, next year's program, last
// year's data) and the notice a check after opening may lead to.  The
// composition root provides the program's own (src/app); tests of the
// window put their own in its place.

#include <optional>
#include <string>
#include <string_view>

namespace tv {

class ProgramServices {
public:
    virtual ~ProgramServices() = default;

    // The company chooser; true when it opened a company (it makes the
    // session active with the company's number).
    virtual bool selectCompany() = 0;
    // The support password dialog; true when the user typed the support
    // password of the day.
    virtual bool askSupportPassword() = 0;
    // Opens a web page or mail link in the user's programs; empty when it
    // opened, else why not (for the message to the user).
    virtual std::string openUrl(const std::string& url) = 0;

    // Start-up.  Whether the automatic update check is on (nullopt: the
    // program has no such check, and the menu item keeps its caption); the
    // check itself; in the weeks before the next tax year, the offer of
    // next year's program when it is not installed yet; the look for last
    // year's data at the first activation.
    virtual std::optional<bool> autoCheckEnabled() = 0;
    virtual void autoCheckForUpdate() = 0;
    virtual void offerNextYearProgram() = 0;
    virtual void checkForLastYear() = 0;

    // After opening: the "contact support" notice for a problem the user
    // cannot put right alone.
    virtual void showContactSupport(std::string_view issue, std::string_view text) = 0;
};

}  // namespace tv
