#pragma once
// The decisions of the certificate password dialog (TCertPswdForm): which
// certificate it opens, whether the test expiry group shows, what "Open"
// does with the typed password, and the expiry warning.  On success the
// hashed password and the expiry are remembered for the company session
// (data/cert_credentials.h).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/values/date.h"

namespace tv {

class Prompter;

class CertPasswordController {
public:
    // `certFileField` is PFX_File of ACCOUNT (double quotes are removed);
    // `pitData` and `showOptions` the company's "ROS" options.  Messages go
    // through `prompter`, which must outlive the controller.
    CertPasswordController(std::string_view certFileField, int pitData, int showOptions,
                           Prompter& prompter);

    const std::filesystem::path& certFile() const { return certFile_; }
    bool showTestGroup() const { return showTestGroup_; }

    // On show: false when the dialog must close at once (no certificate
    // file, or the file is missing, which is told to the user).
    bool checkFile() const;

    // "Open": true when the certificate opened and the dialog closes.  A
    // wrong password is told and the dialog stays open.  `testExpiry`, when
    // given (the test group's "Use Test Expiry Date"), replaces the
    // certificate's own expiry.
    bool open(std::string_view typedPassword, const DateTime& now,
              const std::optional<DateTime>& testExpiry);

    // The hashed password that opened the certificate; "" before.
    const std::string& hashedPassword() const { return hash_; }

private:
    std::filesystem::path certFile_;
    bool showTestGroup_ = false;
    std::string hash_;
    Prompter& prompter_;
};

}  // namespace tv
