/*
 * Turns one channel's control file into an UpdateCheckResult and tells the user what it means.
 * CheckForRelease fetches through an UpdateSource, reads the signed manifest and compares
 * releases. The StatusOf overloads fold fetch failures and manifest problems into one status set.
 * UpdateCheckController either reads through its own source with check() or reports a result read
 * in the background. Its Report methods remember an accepted release first, then warn about
 * refusals, and only then ask the user. The automatic-check switch lives in AppSettings, with a
 * process-wide remembered copy.
 */
#include "platform/update_check.h"

#include "platform/app_settings.h"
#include "platform/prompts.h"

namespace tv {

namespace {

constexpr const char* kCheckCaption = "Check for update online";
constexpr const char* kNextYearCaption = "Download and Install Payroll 2026";
constexpr const char* kAutoCheckKey = "Register/2025/AutoCheck";

// The process's remembered automatic-check value ("Y" before any read).
std::string& RememberedAutoCheck() {
    // A function-local static shared by every caller in the process. It starts as "Y", so the
    // automatic check counts as on until a setting has been read.
    static std::string value = "Y";
    return value;
}

// CheckForRelease calls this only with a failure. None, like any value outside the enum, falls to
// Unreachable. A missing file becomes NotPublished and a TooLarge body becomes Malformed.
UpdateCheckStatus StatusOf(UpdateFetchFailure failure) {
    switch (failure) {
        case UpdateFetchFailure::None:
            break;
        case UpdateFetchFailure::PlainHttp:
            return UpdateCheckStatus::PlainHttp;
        case UpdateFetchFailure::Certificate:
            return UpdateCheckStatus::Certificate;
        case UpdateFetchFailure::TimedOut:
            return UpdateCheckStatus::TimedOut;
        case UpdateFetchFailure::Unreachable:
            return UpdateCheckStatus::Unreachable;
        case UpdateFetchFailure::NotFound:
            return UpdateCheckStatus::NotPublished;
        case UpdateFetchFailure::TooLarge:
            return UpdateCheckStatus::Malformed;
    }
    return UpdateCheckStatus::Unreachable;
}

// None, or any value outside the cases, gives Malformed. WrongFile is reported as WrongChannel.
UpdateCheckStatus StatusOf(ManifestProblem problem) {
    switch (problem) {
        case ManifestProblem::None:
            break;
        case ManifestProblem::Unsigned:
            return UpdateCheckStatus::Unsigned;
        case ManifestProblem::BadSignature:
            return UpdateCheckStatus::BadSignature;
        case ManifestProblem::Malformed:
            return UpdateCheckStatus::Malformed;
        case ManifestProblem::WrongFile:
            return UpdateCheckStatus::WrongChannel;
    }
    return UpdateCheckStatus::Malformed;
}

}  // namespace

// A channel value outside the three gives an empty name, and ControlFilePath then gives just
// "/downloads/".
std::string ControlFileName(UpdateChannel channel) {
    switch (channel) {
        case UpdateChannel::Regular:
            return "PRUpdate25.inf";
        case UpdateChannel::Beta:
            return "PRBetaUpdate2025.inf";
        case UpdateChannel::NextYear:
            return "Setup2026.inf";
    }
    return {};
}

std::string ControlFilePath(UpdateChannel channel) {
    return "/downloads/" + ControlFileName(channel);
}

std::string WhatsNewAddress(std::string_view origin) {
    return std::string(origin) + "/payroll-updates-2025";
}

// This is a character comparison, not a numeric one. "25.00.01" and "25.1" both count as newer
// ('1' sorts after '0'), while "25.00.00" itself does not.
bool ReleaseIsNewer(std::string_view offered) {
    return offered > kThisRelease;
}

// Only the six failed checks are refusals. Unreachable, TimedOut, NotPublished and NothingNewer
// are not, and they get no warning.
bool UpdateCheckResult::refused() const {
    switch (status) {
        case UpdateCheckStatus::PlainHttp:
        case UpdateCheckStatus::Certificate:
        case UpdateCheckStatus::Unsigned:
        case UpdateCheckStatus::BadSignature:
        case UpdateCheckStatus::Malformed:
        case UpdateCheckStatus::WrongChannel:
            return true;
        default:
            return false;
    }
}

std::string UpdateCheckResult::refusalText() const {
    // Every refusal message ends with this sentence. Only Certificate adds the client's detail, in
    // parentheses, when there is one.
    constexpr const char* kNothing = "\r\n\r\nIt was ignored and nothing has changed.";
    switch (status) {
        case UpdateCheckStatus::PlainHttp:
            return std::string(
                       "The update information was not offered over a secure (HTTPS) "
                       "connection, so it was not read.") +
                   kNothing;
        case UpdateCheckStatus::Certificate:
            return "The update server's certificate could not be verified, so its answer was "
                   "not trusted." +
                   std::string(kNothing) + (detail.empty() ? "" : "\r\n\r\n(" + detail + ")");
        case UpdateCheckStatus::Unsigned:
            return std::string("The update information from the server is not signed.") + kNothing;
        case UpdateCheckStatus::BadSignature:
            return std::string(
                       "The update information from the server does not carry a valid "
                       "signature of Tallyvane Payroll's maker.") +
                   kNothing;
        case UpdateCheckStatus::Malformed:
            return std::string("The update information from the server could not be read.") +
                   kNothing;
        case UpdateCheckStatus::WrongChannel:
            return std::string(
                       "The update information from the server was published for "
                       "another release.") +
                   kNothing;
        default:
            return {};
    }
}

// NotPublished reads the same as NothingNewer. A value outside the enum gives an empty line.
std::string UpdateCheckResult::statusText() const {
    switch (status) {
        case UpdateCheckStatus::Available:
            return "Version " + release + " is available";
        case UpdateCheckStatus::NothingNewer:
        case UpdateCheckStatus::NotPublished:
            return "No Update available";
        case UpdateCheckStatus::Unreachable:
            return "The update server could not be reached";
        case UpdateCheckStatus::TimedOut:
            return "The update server did not answer in time";
        case UpdateCheckStatus::PlainHttp:
            return "Refused: not a secure (HTTPS) connection";
        case UpdateCheckStatus::Certificate:
            return "Refused: the server's certificate could not be verified";
        case UpdateCheckStatus::Unsigned:
            return "Refused: the update information is not signed";
        case UpdateCheckStatus::BadSignature:
            return "Refused: the update information's signature is not valid";
        case UpdateCheckStatus::Malformed:
            return "Refused: the update information could not be read";
        case UpdateCheckStatus::WrongChannel:
            return "Refused: the update information is for another release";
    }
    return {};
}

// There are three stages, and each can end the check: the fetch, the manifest reading, then the
// release comparison. Only a fetch failure copies the client's detail. release and download are
// filled only for Available.
UpdateCheckResult CheckForRelease(UpdateSource& source, UpdateChannel channel,
                                  const UpdatePublicKey& key) {
    UpdateCheckResult result;
    const UpdateFetchResult fetched = source.fetch(ControlFilePath(channel));
    if (fetched.failure != UpdateFetchFailure::None) {
        result.status = StatusOf(fetched.failure);
        result.detail = fetched.detail;
        return result;
    }
    // The manifest is read against this channel's file name and the key. Any problem decides the
    // status before the release is looked at.
    const ManifestReading reading = ReadSignedManifest(fetched.body, ControlFileName(channel), key);
    if (reading.problem != ManifestProblem::None) {
        result.status = StatusOf(reading.problem);
        return result;
    }
    // An equal release, such as "25.00.00", gives NothingNewer.
    if (!ReleaseIsNewer(reading.manifest.release)) {
        result.status = UpdateCheckStatus::NothingNewer;
        return result;
    }
    result.status = UpdateCheckStatus::Available;
    result.release = reading.manifest.release;
    result.download = reading.manifest.download;
    return result;
}

// Traces: "G" creates a missing setting as "Y" and reads it without writing. "N" writes N and
// reads it back, so a store that cannot be written yields the old value. A blank value touches
// nothing and returns the remembered one.
bool AutoCheckSetting(AppSettings& settings, std::string_view value) {
    if (!value.empty()) {
        // A store that cannot be written keeps what it holds; the value
        // read back is then the one in force.
        if (!settings.contains(kAutoCheckKey)) settings.setText(kAutoCheckKey, "Y");
        // "G" and any other text skip this write, so they only read the setting.
        if (value == "Y" || value == "N") settings.setText(kAutoCheckKey, value);
        const std::string stored = settings.text(kAutoCheckKey, RememberedAutoCheck());
        // If the key is absent, the remembered value is the default. A stored value other than Y
        // or N leaves the remembered value unchanged.
        if (stored == "Y" || stored == "N") RememberedAutoCheck() = stored;
    }
    return RememberedAutoCheck() != "N";
}

bool NextYearProgramPresent(const std::filesystem::path& dataRoot) {
    std::error_code ec;
    // The error_code overload keeps a missing or unreadable root from throwing; the answer is then
    // false.
    return std::filesystem::is_directory(dataRoot / "2026", ec);
}

UpdateCheckController::UpdateCheckController(Prompter& prompter, UpdateSource& source,
                                             UpdatePublicKey key, AskToUpdate askToUpdate)
    : prompter_(prompter), source_(&source), key_(key), askToUpdate_(std::move(askToUpdate)) {}

// With no source, check() returns a default result, whose status is Unreachable, and remembers
// nothing.
UpdateCheckController::UpdateCheckController(Prompter& prompter, AskToUpdate askToUpdate)
    : prompter_(prompter), source_(nullptr), key_{}, askToUpdate_(std::move(askToUpdate)) {}

UpdateCheckResult UpdateCheckController::check(UpdateChannel channel) {
    if (!source_) return {};
    UpdateCheckResult result = CheckForRelease(*source_, channel, key_);
    remember(result);
    return result;
}

void UpdateCheckController::remember(const UpdateCheckResult& found) {
    // Only an Available result replaces the remembered release; every other result keeps the last
    // one.
    if (found.available()) cVersionOnline_ = found.release;
}

void UpdateCheckController::tellWhereToGet(const UpdateCheckResult& found) {
    prompter_.information(
        "Payroll " + found.release + " can be downloaded from:\r\n" + found.download +
            "\r\n\r\nTallyvane Payroll does not download or install updates itself. Download "
            "the new release from the address above and install it while Tallyvane Payroll is "
            "closed.",
        "Payroll 2025 Update Available");
}

void UpdateCheckController::AutoCheckForUpdate(AppSettings& settings) {
    // "G" reads the stored switch without changing it. With the switch off, nothing is fetched.
    if (!AutoCheckSetting(settings, "G")) return;
    ReportAutomaticCheck(check(UpdateChannel::Regular));
}

void UpdateCheckController::ReportAutomaticCheck(const UpdateCheckResult& found) {
    // Refusal is tested first, so a refused file is warned about and never offered. A result that
    // is neither refused nor available is silent here.
    if (found.available()) cVersionOnline_ = found.release;
    if (found.refused()) {
        prompter_.warning(found.refusalText(), kCheckCaption);
        return;
    }
    // askToUpdate gets the remembered release, which was just set from this result, and this
    // release.
    if (found.available() && askToUpdate_(cVersionOnline_, std::string(kThisRelease)))
        tellWhereToGet(found);
}

void UpdateCheckController::CheckForUpdates(UpdateChannel channel, bool companyOpen) {
    ReportCheckForUpdates(check(channel), companyOpen);
}

void UpdateCheckController::ReportCheckForUpdates(const UpdateCheckResult& found,
                                                  bool companyOpen) {
    remember(found);
    // The order matters: refusal first, then no update, then the open company, and only then the
    // confirmation. Unreachable, TimedOut, NotPublished and NothingNewer all show "No Update
    // available".
    if (found.refused()) {
        prompter_.warning(found.refusalText(), kCheckCaption);
        return;
    }
    if (!found.available()) {
        prompter_.information("No Update available", kCheckCaption);
        return;
    }
    // With a company open, the user is only told the release and the address, and askToUpdate is
    // not called.
    if (companyOpen) {
        prompter_.information("Payroll " + found.release + " is available for download from " +
                                  found.download +
                                  "\r\n\r\nPlease close the current company and re-run this "
                                  "option to update",
                              kCheckCaption);
        return;
    }
    if (askToUpdate_(cVersionOnline_, std::string(kThisRelease))) tellWhereToGet(found);
}

void UpdateCheckController::OfferNextYearProgram() {
    ReportNextYearOffer(check(UpdateChannel::NextYear));
}

void UpdateCheckController::ReportNextYearOffer(const UpdateCheckResult& found) {
    // Anything not available ends silently after the refusal check. The address is shown only
    // after the user confirms.
    if (found.available()) cVersionOnline_ = found.release;
    if (found.refused()) {
        prompter_.warning(found.refusalText(), kNextYearCaption);
        return;
    }
    if (!found.available()) return;
    if (!prompter_.confirm("Would you like to install Payroll 2026?\r\n\r\nPayroll 2025 will not "
                           "be affected.",
                           kNextYearCaption, false))
        return;
    prompter_.information("Payroll 2026 can be downloaded from:\r\n" + found.download +
                              "\r\n\r\nTallyvane Payroll does not download or install programs "
                              "itself. Download Payroll 2026 from the address above and install "
                              "it; Payroll 2025 and its data will not be affected.",
                          kNextYearCaption);
}

}  // namespace tv
