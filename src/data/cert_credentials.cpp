#include "data/cert_credentials.h"

namespace tv {

namespace {

struct Credentials {
    std::string password;
    std::optional<DateTime> expiry;
};

Credentials& Store() {
    static Credentials store;
    return store;
}

long long SecondsOf(const DateTime& t) {
    return static_cast<long long>(t.date.serial()) * 86400 + t.secondsOfDay;
}

}  // namespace

const std::string& CachedCertPassword() {
    return Store().password;
}

void RememberCertPassword(const std::string& hashedPassword) {
    if (!hashedPassword.empty()) Store().password = hashedPassword;
}

const std::optional<DateTime>& CachedCertExpiry() {
    return Store().expiry;
}

void RememberCertExpiry(const DateTime& expiry) {
    Store().expiry = expiry;
}

void ForgetCertCredentials() {
    Store() = Credentials{};
}

std::optional<int> CertDaysRemaining(const DateTime& now, const DateTime& expiry) {
    const long long left = SecondsOf(expiry) - SecondsOf(now);
    if (left > 30LL * 86400) return std::nullopt;
    if (left < 0) return -1;
    return static_cast<int>(left / 86400);
}

}  // namespace tv
