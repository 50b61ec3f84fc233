#pragma once
// The employer's digital certificate: a PKCS #12 file issued by the revenue
// service, opened with the hashed password (request_digest.h).  It gives
// the certificate's DER text for the signature's keyId, its expiry, and
// RSA-SHA512 signatures made with its private key.  The private key stays
// inside this object: nothing here writes it anywhere.
//
// Both the current and the older ("legacy") PKCS #12 encryptions open.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tv {

class EmployerCertificate {
public:
    // nullopt when the file cannot be read, is not a PKCS #12 file, the
    // password does not open it, or it holds no RSA key and certificate.
    static std::optional<EmployerCertificate> Open(const std::filesystem::path& file,
                                                   const std::string& hashedPassword);

    EmployerCertificate(EmployerCertificate&&) noexcept;
    EmployerCertificate& operator=(EmployerCertificate&&) noexcept;
    ~EmployerCertificate();

    // The certificate's DER bytes in Base64, one line.
    const std::string& derBase64() const { return derBase64_; }
    // The end of its validity.
    std::chrono::system_clock::time_point validTo() const { return validTo_; }

    // Base64 of the RSASSA-PKCS1-v1_5 SHA-512 signature of the bytes.
    // Throws std::runtime_error when the key cannot sign.
    std::string signSha512(std::string_view bytes) const;

private:
    struct Key;
    EmployerCertificate(std::unique_ptr<Key> key, std::string der,
                        std::chrono::system_clock::time_point validTo);
    std::unique_ptr<Key> key_;
    std::string derBase64_;
    std::chrono::system_clock::time_point validTo_;
};

// "Mon, 01 Jan 2026 00:00:00 GMT": an instant as HTTP writes dates, with
// English day and month names in GMT whatever the process's locale says.
std::string HttpDateText(std::chrono::system_clock::time_point t);

}  // namespace tv
