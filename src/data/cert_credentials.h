#pragma once
// The digital certificate's credentials that the process remembers between
// revenue requests: the hashed password that last opened the certificate,
// and the certificate's expiry.  The password is asked once per company
// session: closing the company or choosing another certificate file
// forgets both, and so does a remembered password that stops working.
//
// Only the hashed password is ever kept (never the typed text), and it
// never goes to a log, a message or a file.

#include <optional>
#include <string>

#include "platform/values/date.h"

namespace tv {

// The remembered hashed password; "" when none.
const std::string& CachedCertPassword();
void RememberCertPassword(const std::string& hashedPassword);

// The remembered expiry (local time); nullopt when none.
const std::optional<DateTime>& CachedCertExpiry();
void RememberCertExpiry(const DateTime& expiry);

// Forgets both.
void ForgetCertCredentials();

// How close a certificate is to its expiry, for the warnings of the
// password dialog and the connection check: nullopt when more than 30
// days remain, else the whole days remaining (0 or more), or -1 when it
// has expired.
std::optional<int> CertDaysRemaining(const DateTime& now, const DateTime& expiry);

}  // namespace tv
