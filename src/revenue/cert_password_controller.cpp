#include "revenue/cert_password_controller.h"

#include <ctime>

#include "data/cert_credentials.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "revenue/employer_certificate.h"
#include "revenue/request_digest.h"

namespace tv {

namespace {

DateTime LocalDateTime(std::chrono::system_clock::time_point t) {
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&secs, &tm);
    return DateTime{Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                    tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec};
}

}  // namespace

CertPasswordController::CertPasswordController(std::string_view certFileField, int pitData,
                                               int showOptions, Prompter& prompter)
    : certFile_(TrimBlanks(RemoveQuotes(certFileField))),
      showTestGroup_(pitData == 1 && showOptions == 1),
      prompter_(prompter) {}

bool CertPasswordController::checkFile() const {
    if (certFile_.empty()) return false;
    std::error_code ec;
    if (std::filesystem::is_regular_file(certFile_, ec)) return true;
    prompter_.warning(certFile_.string(), "Digital Cert File Not Found");
    return false;
}

bool CertPasswordController::open(std::string_view typedPassword, const DateTime& now,
                                  const std::optional<DateTime>& testExpiry) {
    const std::string hash = IsBlankText(typedPassword) || certFile_.empty()
                                 ? std::string()
                                 : RosPasswordHash(typedPassword);
    const std::optional<EmployerCertificate> cert = EmployerCertificate::Open(certFile_, hash);
    if (!cert) {
        prompter_.warning(
            "Could not access Digital Certificate.\r\nPlease check that the password is correct.");
        return false;
    }
    DateTime expiry = LocalDateTime(cert->validTo());
    std::string expiryText = HttpDateText(cert->validTo());
    if (showTestGroup_ && testExpiry) {
        expiry = *testExpiry;
        expiryText = expiry.date.format("ddd, dd mmm yyyy ") + expiry.timeText() + " GMT";
    }
    RememberCertExpiry(expiry);
    if (const std::optional<int> days = CertDaysRemaining(now, expiry)) {
        const std::string head =
            *days >= 0
                ? "Warning: Certificate about to expire. Days remaining: " + std::to_string(*days)
                : std::string("Certificate has expired");
        prompter_.warning(head + "\r\n\r\nExpiry date: " + expiryText,
                          "Renew ROS Digital Certificate");
    }
    hash_ = hash;
    RememberCertPassword(hash);
    return true;
}

}  // namespace tv
