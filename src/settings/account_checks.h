#pragma once
// The checks of the company record's fields as the settings form applies
// them, without widgets: each takes the typed value and gives nothing when
// it passes, else the problem with the message, caption and icon the user
// sees.  The settings controller runs every one of them before it writes
// anything, so a refused save leaves the company's tables untouched.
//
// Also here: the revenue service's test environment that a registration
// number selects (the "ROS" options PITData and PIT3Data), and the message
// of a successful connection check, which depends on the certificate's
// expiry.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/prompts.h"
#include "platform/values/date.h"

namespace tv {

// One refused value: what to tell the user and where to send the focus.
struct FieldProblem {
    std::string field;  // the ACCOUNT field (or control) concerned
    std::string text;
    std::string caption;
    PromptIcon icon = PromptIcon::Warning;
};

// The example in the CSO telephone message: area code, hyphen, local number.
inline constexpr std::string_view kCsoPhoneExample = "01-6789012";
inline constexpr std::string_view kInvalidIbanMessage =
    "IBAN invalid, please re-enter or leave blank";
inline constexpr std::string_view kBicMismatchMessage = "BIC does not match IBAN";
inline constexpr std::string_view kEmpIdPrefixMessage =
    "Only letters, numbers, dash (-) or underscore (_) allowed";
// What a TAIN looks like, for the settings and for every revenue request
// that carries one.
inline constexpr std::string_view kAgentTainMessage =
    "The Agent TAIN must be five digits followed by a letter, for example 12345A.\r\nLeave it "
    "blank when the employer files without an agent.";
// The width of every folder field of ACCOUNT.
inline constexpr int kFolderFieldWidth = 80;
// The width of PFX_File.
inline constexpr int kCertPathWidth = 100;

// "Employer Registered Number", trimmed: blank and test numbers pass.
std::optional<FieldProblem> CheckEmpRegNo(std::string_view regNo);
// "Employment ID Prefix": letters, digits, "-" and "_" only.
std::optional<FieldProblem> CheckEmpIdPrefix(std::string_view prefix);
// The agent's TAIN (Tax Advisor Identification Number): five digits and a
// capital letter, as the revenue service issues them; a blank TAIN
// passes (the employer files itself).  Blanks around it are ignored.
bool IsAgentTainShape(std::string_view tain);
// "Agent TAIN" as typed (the form upper-cases it).
std::optional<FieldProblem> CheckAgentTain(std::string_view tain);
// "Enterprise No / CBR".
std::optional<FieldProblem> CheckCbrNumber(std::string_view cbr);
// "Telephone no. for person signing CSO Declaration" (kind "C").
std::optional<FieldProblem> CheckCsoPhone(std::string_view phone);
// An e-mail address field: blank passes, otherwise it needs an "@" and no
// blank.  `label` names the field in the message.
std::optional<FieldProblem> CheckEmailAddress(std::string_view field, std::string_view label,
                                              std::string_view address);
// A folder chooser's text against its 80-character field: the Part's
// message followed by the field's name.  Nothing is ever cut.
std::optional<FieldProblem> CheckFolderLength(std::string_view field, std::string_view label,
                                              std::string_view folder);
// The certificate path (quotes removed first) against PFX_File's width.
std::optional<FieldProblem> CheckCertPathLength(std::string_view path);
// Any other text against its field's width, naming the field.
std::optional<FieldProblem> CheckFieldWidth(std::string_view field, std::string_view label,
                                            std::string_view value, int width);
// IBAN (blanks removed): blank passes; an invalid IBAN is refused.
std::optional<FieldProblem> CheckIban(std::string_view iban);
// BIC against IBAN when both are filled.
std::optional<FieldProblem> CheckBicMatchesIban(std::string_view bic, std::string_view iban);

// ---- Test environments ------------------------------------------------------------

struct TestEnvironmentFlags {
    int pitData = 0;   // PITData: the next-version test environment
    int pit3Data = 0;  // PIT3Data: the ordinary test environment
    bool operator==(const TestEnvironmentFlags&) const = default;
};
// A test number (IsHRegNo) beginning "9" or "X": PITData; any other test
// number: PIT3Data; a number that is no test number: neither.
TestEnvironmentFlags TestEnvironmentFor(std::string_view regNo);
// Writes both flags into section "ROS" of the open company's
// "OptSettings.ini".  Throws std::runtime_error when the file cannot be
// written.
void SetTestEnvironmentFlags(const std::filesystem::path& companyFolder, std::string_view regNo);

// ---- Connection check --------------------------------------------------------------

struct ConnectionReport {
    std::string text;
    PromptIcon icon = PromptIcon::Information;
};
inline constexpr std::string_view kConnectionCheckCaption = "ROS Connection Check";
// The message after a successful handshake: a warning when the certificate
// expires within 30 days (or has expired), else the plain success text.
ConnectionReport ConnectionSuccessReport(const DateTime& now,
                                         const std::optional<DateTime>& certExpiry);

}  // namespace tv
