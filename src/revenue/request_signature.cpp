#include "revenue/request_signature.h"

#include <optional>
#include <stdexcept>

#include "data/cert_credentials.h"
#include "platform/prompts.h"
#include "revenue/employer_certificate.h"
#include "revenue/ros_utils.h"

namespace tv {

namespace {

constexpr std::string_view kCertCaption = "ROS Digital Certificate";

}  // namespace

std::string RosSigningString(const SigningInputs& in) {
    std::string s = "(request-target): " + in.method + " " + in.target + "\nhost: " + in.host +
                    "\nx-date: " + in.xdate;
    if (!in.digest.empty()) s += "\ndigest: " + in.digest;
    return s;
}

std::string BuildSignature(const EmployerCertificate& cert, const SigningInputs& in) {
    const std::string headers =
        in.digest.empty() ? "(request-target) host x-date" : "(request-target) host x-date digest";
    return "keyId=\"" + cert.derBase64() + "\",algorithm=\"rsa-sha512\",headers=\"" + headers +
           "\",signature=\"" + cert.signSha512(RosSigningString(in)) + "\"";
}

bool CheckCertificateFile(const std::filesystem::path& certFile, Prompter& prompter) {
    switch (RosCertState(certFile)) {
        case 0:
            return true;
        case 1:
            prompter.warning("Digital Certificate File not specified", kCertCaption);
            return false;
        default:
            prompter.warning("File not Found\r\n" + certFile.string(), kCertCaption);
            return false;
    }
}

std::string SignRosRequest(const SigningInputs& in, const std::filesystem::path& certFile,
                           const CertPasswordAsker& askPassword, Prompter& prompter) {
    switch (RosCertState(certFile)) {
        case 0:
            break;
        case 1:
            prompter.warning("ROS Cert not specified in Settings", kCertCaption);
            return {};
        default:
            prompter.warning("File not Found\r\n" + certFile.string(), kCertCaption);
            return {};
    }
    std::string password = CachedCertPassword();
    std::optional<EmployerCertificate> cert;
    if (!password.empty()) {
        cert = EmployerCertificate::Open(certFile, password);
        if (!cert) {
            // The file was replaced or its password changed: keeping the old
            // password would fail every request until the company closes.
            ForgetCertCredentials();
            prompter.information("Failed to access Digital Certificate");
        }
    }
    if (!cert) {
        password = askPassword ? askPassword() : std::string();
        if (password.empty()) return {};
        cert = EmployerCertificate::Open(certFile, password);
        if (!cert) {
            ForgetCertCredentials();
            prompter.information("Failed to access Digital Certificate");
            return {};
        }
    }
    try {
        return BuildSignature(*cert, in);
    } catch (const std::runtime_error& e) {
        prompter.warning(e.what(), kCertCaption);
        return {};
    }
}

}  // namespace tv
