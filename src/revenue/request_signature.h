#pragma once
// The "Signature" header of a revenue request (HTTP signatures after
// draft-cavage, rsa-sha512): the signing string over the request target,
// the host, the x-date and, for a POST, the body digest, signed with the
// employer's certificate.
//
// SignRosRequest is what every exchange calls: it finds the certificate,
// asks for its password once per company session, and returns the header
// value or "" when the request must not be sent (the user has been told
// why, or cancelled).

#include <filesystem>
#include <functional>
#include <string>

namespace tv {

class EmployerCertificate;
class Prompter;

struct SigningInputs {
    std::string target;  // path and query exactly as sent, "/paye-employers/..."
    std::string digest;  // the POST body's digest; "" for a GET
    std::string method;  // "get" or "post"
    std::string host;    // the Host header
    std::string xdate;   // the x-date header
};

// The lines "(request-target): m t", "host: h", "x-date: d" and, with a
// digest, "digest: x", joined by "\n" with none at the end.
std::string RosSigningString(const SigningInputs& in);

// keyId="<DER Base64>",algorithm="rsa-sha512",headers="...",signature="..."
std::string BuildSignature(const EmployerCertificate& cert, const SigningInputs& in);

// Asks the user for the certificate password (the password dialog); the
// hashed password that opened the certificate, or "" when cancelled.
using CertPasswordAsker = std::function<std::string()>;

// Before a statutory submission is confirmed: true when `certFile` is set
// and present; otherwise the clerk is told (caption "ROS Digital
// Certificate") that none is set ("Digital Certificate File not
// specified") or that the file is missing ("File not Found" and its
// name), and false.
bool CheckCertificateFile(const std::filesystem::path& certFile, Prompter& prompter);

// The header value, or "" when the request must not be sent.  `certFile`
// is the company's certificate file name (blank when none is set); why a
// request is not sent is told through `prompter`.  A
// remembered password that no longer opens the file is forgotten and the
// user is asked again, rather than failing every later request.
std::string SignRosRequest(const SigningInputs& in, const std::filesystem::path& certFile,
                           const CertPasswordAsker& askPassword, Prompter& prompter);

}  // namespace tv
