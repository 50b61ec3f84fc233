#pragma once
// Whether a newer release of the program exists, and next year's program.
//
// Three channels, each one control file on the maker's web server: this
// year's regular releases, its beta releases and next year's program.  A
// release offered is accepted when its text, compared character by
// character, sorts after this release "25.00.00".  The control file is a
// signed manifest (platform/update_manifest.h) read over HTTPS only
// (platform/update_fetch.h).
//
// The program never downloads or installs a release itself: where the
// user agrees to update, it says which release is new and the address to
// get it from.  A server that cannot be reached, or a file offering no
// newer release, counts as no new release; a file that fails its checks
// (plain HTTP, a refused certificate, no or a wrong signature, a body that
// is no manifest) is refused with a message saying so, and nothing
// changes.
//
// The automatic check can be switched off; the switch is a program-wide
// setting of the user ("Register/2025/AutoCheck", "Y" or "N").

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/update_fetch.h"
#include "platform/update_manifest.h"

namespace tv {

class AppSettings;
class Prompter;

inline constexpr std::string_view kThisRelease = "25.00.00";
// The maker's web server: the control files and the "What's New" page.
inline constexpr std::string_view kUpdateServer = "https://www.tallyvane.ie";

enum class UpdateChannel { Regular, Beta, NextYear };

// "PRUpdate25.inf", "PRBetaUpdate2025.inf", "Setup2026.inf".
std::string ControlFileName(UpdateChannel channel);
// The path on the server: "/downloads/" + ControlFileName.
std::string ControlFilePath(UpdateChannel channel);
// The page on `origin` that says what is new in this year's releases.
std::string WhatsNewAddress(std::string_view origin);

// The acceptance rule: `offered` sorts after "25.00.00".
bool ReleaseIsNewer(std::string_view offered);

enum class UpdateCheckStatus {
    Available,     // a newer release, from a manifest that passed every check
    NothingNewer,  // the manifest offers no newer release
    NotPublished,  // the server has no such control file
    Unreachable,
    TimedOut,
    PlainHttp,     // refused: not HTTPS
    Certificate,   // refused: the server's certificate
    Unsigned,      // refused: no signature
    BadSignature,  // refused: the signature does not fit
    Malformed,     // refused: signed, but no manifest (or too large)
    WrongChannel,  // refused: signed for another control file
};

struct UpdateCheckResult {
    UpdateCheckStatus status = UpdateCheckStatus::Unreachable;
    std::string release;   // the release accepted (cVersionOnline); Available only
    std::string download;  // where to get it; Available only
    std::string detail;    // the HTTP client's words, when it has any

    bool available() const { return status == UpdateCheckStatus::Available; }
    // The file failed a check: the user is told, whatever the channel.
    bool refused() const;
    // One line for the check form's status line.
    std::string statusText() const;
    // The message for a refused file (empty unless refused()).
    std::string refusalText() const;
};

// Reads and checks one channel's control file.
UpdateCheckResult CheckForRelease(UpdateSource& source, UpdateChannel channel,
                                  const UpdatePublicKey& key);

// The automatic-check switch.  A non-blank `value` reads the stored
// setting (creating it as "Y" when missing) and, unless `value` is "G",
// first stores `value` ("Y" or "N"); the setting read is remembered for
// the process.  A blank `value` only uses the remembered one ("Y" before
// any read).  False when the remembered value is "N".  A store that cannot
// be written leaves the setting as it was.
bool AutoCheckSetting(AppSettings& settings, std::string_view value);

// Next year's edition has been installed and started: its year folder
// "2026" is there beside this year's under the data root.
bool NextYearProgramPresent(const std::filesystem::path& dataRoot);

// Where the checks go and whose signature they accept.  The program uses
// the defaults; tests point it at their own server, authority and key.
struct UpdateCheckSettings {
    std::string origin{kUpdateServer};
    UpdateFetchOptions fetch;
    UpdatePublicKey key = ProgramUpdateKey();
};

// The steps of the checks, without widgets.  `askToUpdate` is the
// confirmation window (online release, this release; true unless the user
// declines).
class UpdateCheckController {
public:
    using AskToUpdate = std::function<bool(const std::string& online, const std::string& local)>;

    // `prompter` and `source` outlive the controller.
    UpdateCheckController(Prompter& prompter, UpdateSource& source, UpdatePublicKey key,
                          AskToUpdate askToUpdate);
    // Only to report a result read elsewhere (in the background): check()
    // reads nothing and finds the server unreachable.
    UpdateCheckController(Prompter& prompter, AskToUpdate askToUpdate);

    // The process's last accepted release text (blank when none).
    const std::string& cVersionOnline() const { return cVersionOnline_; }

    // Reads the channel's control file; remembers an accepted release.
    UpdateCheckResult check(UpdateChannel channel);
    // A result read elsewhere (in the background): an accepted release is
    // remembered, as check() remembers it.
    void remember(const UpdateCheckResult& found);

    // The automatic check at the first show: nothing when it is switched
    // off; silent unless there is a newer release or the file is refused.
    void AutoCheckForUpdate(AppSettings& settings);
    // Its second half, for a result read in the background: what was found
    // told as the automatic check tells it.
    void ReportAutomaticCheck(const UpdateCheckResult& found);

    // The check form's "Check for updates": asks again and says what was
    // found.  With a company open it only reports the release.
    void CheckForUpdates(UpdateChannel channel, bool companyOpen);
    // Its second half, for a result read in the background.
    void ReportCheckForUpdates(const UpdateCheckResult& found, bool companyOpen);

    // The offer of next year's program (the caller has found it absent and
    // the date in the weeks of the offer).
    void OfferNextYearProgram();
    // Its second half, for a result read in the background.
    void ReportNextYearOffer(const UpdateCheckResult& found);

private:
    void tellWhereToGet(const UpdateCheckResult& found);

    Prompter& prompter_;
    UpdateSource* source_;
    UpdatePublicKey key_;
    AskToUpdate askToUpdate_;
    std::string cVersionOnline_;
};

}  // namespace tv
