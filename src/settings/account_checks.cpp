#include "settings/account_checks.h"

#include "data/cert_credentials.h"
#include "data/company_options.h"
#include "data/table_names.h"
#include "platform/values/text.h"
#include "rules/iban_sepa.h"
#include "rules/identifiers.h"

namespace tv {

namespace {

std::optional<FieldProblem> Problem(std::string_view field, std::string text,
                                    std::string_view caption,
                                    PromptIcon icon = PromptIcon::Warning) {
    return FieldProblem{std::string(field), std::move(text), std::string(caption), icon};
}

int CharCount(std::string_view text) {
    return static_cast<int>(Utf8ToChars(text).size());
}

}  // namespace

std::optional<FieldProblem> CheckEmpRegNo(std::string_view regNo) {
    const std::string trimmed = TrimBlanks(regNo);
    if (trimmed.empty() || IsHRegNo(trimmed) || IsValidRegNo(trimmed)) return std::nullopt;
    return Problem(
        fld::EMPREGNO,
        "Invalid Employer Registered Number.\r\nFormat is 7 numbers and 1 or 2 letters.\r\n"
        "Please re-enter.",
        "Employer Registered Number Validation");
}

std::optional<FieldProblem> CheckEmpIdPrefix(std::string_view prefix) {
    if (IsValidEmpIdChars(TrimBlanks(prefix))) return std::nullopt;
    return Problem(fld::COMP_ID, std::string(kEmpIdPrefixMessage), "Prefix for Employment ID",
                   PromptIcon::Information);
}

bool IsAgentTainShape(std::string_view tain) {
    const std::string t = TrimBlanks(tain);
    if (t.empty()) return true;
    if (t.size() != 6) return false;
    for (std::size_t i = 0; i < 5; ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    return t[5] >= 'A' && t[5] <= 'Z';
}

std::optional<FieldProblem> CheckAgentTain(std::string_view tain) {
    if (IsAgentTainShape(tain)) return std::nullopt;
    return Problem(fld::AGTTAIN, std::string(kAgentTainMessage), "Agent TAIN");
}

std::optional<FieldProblem> CheckCbrNumber(std::string_view cbr) {
    if (IsValidCbrNumber(cbr)) return std::nullopt;
    return Problem(fld::CSO_CBR, "CBR No. is not valid", "");
}

std::optional<FieldProblem> CheckCsoPhone(std::string_view phone) {
    if (IsValidPhoneNumber(phone, "C")) return std::nullopt;
    return Problem(
        fld::CSO_Phone,
        "CSO Declaration Phone Number format is invalid.\r\nRequired format is area code, "
        "hypen, local code with no spaces\r\ne.g. " +
            std::string(kCsoPhoneExample),
        "");
}

std::optional<FieldProblem> CheckEmailAddress(std::string_view field, std::string_view label,
                                              std::string_view address) {
    if (IsPlausibleEmail(TrimBlanks(address), true)) return std::nullopt;
    return Problem(field, std::string(label) + " is not a valid e-mail address.", label);
}

std::optional<FieldProblem> CheckFolderLength(std::string_view field, std::string_view label,
                                              std::string_view folder) {
    if (CharCount(folder) <= kFolderFieldWidth) return std::nullopt;
    return Problem(field,
                   "File Location Path cannot exceed " + std::to_string(kFolderFieldWidth) +
                       " characters in length\r\n(" + std::string(label) + ")",
                   label);
}

std::optional<FieldProblem> CheckCertPathLength(std::string_view path) {
    if (CharCount(RemoveQuotes(path)) <= kCertPathWidth) return std::nullopt;
    return Problem(
        fld::PFX_File,
        "Path and file name > 100.\r\nPlease move cert to a location with a shorter path",
        "ROS Certificate File", PromptIcon::Error);
}

std::optional<FieldProblem> CheckFieldWidth(std::string_view field, std::string_view label,
                                            std::string_view value, int width) {
    if (CharCount(value) <= width) return std::nullopt;
    return Problem(
        field,
        std::string(label) + " cannot be longer than " + std::to_string(width) + " characters.",
        label);
}

std::optional<FieldProblem> CheckIban(std::string_view iban) {
    if (IsValidIBAN(RemoveSpaces(iban))) return std::nullopt;
    return Problem(fld::IBAN, std::string(kInvalidIbanMessage), "", PromptIcon::Error);
}

std::optional<FieldProblem> CheckBicMatchesIban(std::string_view bic, std::string_view iban) {
    if (IsBlankText(bic) || IsBlankText(iban) ||
        IBANMatchesBIC(TrimBlanks(bic), RemoveSpaces(iban)))
        return std::nullopt;
    return Problem(fld::BIC, std::string(kBicMismatchMessage), "");
}

TestEnvironmentFlags TestEnvironmentFor(std::string_view regNo) {
    if (!IsHRegNo(regNo)) return {};
    if (regNo.front() == '9' || regNo.front() == 'X') return {1, 0};
    return {0, 1};
}

void SetTestEnvironmentFlags(const std::filesystem::path& companyFolder, std::string_view regNo) {
    const TestEnvironmentFlags flags = TestEnvironmentFor(regNo);
    WriteOptSetting(companyFolder, "PITData", "ROS", flags.pitData);
    WriteOptSetting(companyFolder, "PIT3Data", "ROS", flags.pit3Data);
}

ConnectionReport ConnectionSuccessReport(const DateTime& now,
                                         const std::optional<DateTime>& certExpiry) {
    if (certExpiry && !certExpiry->date.isBlank()) {
        if (const std::optional<int> days = CertDaysRemaining(now, *certExpiry)) {
            if (*days >= 0)
                return {
                    "Connection Check Successful.\r\n\r\nWarning: Certificate about to expire. "
                    "Days remaining: " +
                        std::to_string(*days),
                    PromptIcon::Warning};
            return {"Connnection Check Successful.\r\n\r\nWarning: Certificate has expired",
                    PromptIcon::Warning};
        }
    }
    return {"Connection Check Successful", PromptIcon::Information};
}

}  // namespace tv
