#pragma once
// Throwaway employer certificates for the revenue tests, made with the
// openssl command at test time: an RSA key, a self-signed certificate and
// the PKCS #12 file protected by the hashed password, as the revenue
// service issues them.  Tests skip when the openssl command is missing.

#include <filesystem>
#include <string>
#include <vector>

namespace tvtest {

// "Password123" and the password that protects the file, as published.
inline constexpr const char* kCertPassword = "Password123";
inline constexpr const char* kCertPasswordHash = "QvdJref54ZW/R183pEyvyw==";

struct TestCertificate {
    std::filesystem::path p12;   // the .p12 file
    std::filesystem::path cert;  // its certificate, PEM
    std::filesystem::path key;   // its private key, PEM (for the checks only)
};

// True when /usr/bin/openssl (or openssl on PATH) runs.
bool HaveOpenssl();
// Runs openssl with the arguments; its exit code (-1 when it did not run).
int RunOpenssl(const std::vector<std::string>& args, std::string* output = nullptr);

// Makes a certificate valid for `days` days in `folder`, its .p12 made with
// or without -legacy and protected by `p12Password`.  Throws
// std::runtime_error when openssl fails.
TestCertificate MakeTestCertificate(const std::filesystem::path& folder, bool legacy = false,
                                    const std::string& p12Password = kCertPasswordHash,
                                    int days = 60);

}  // namespace tvtest
