#pragma once
// The digests the revenue exchange puts into requests and certificate
// passwords: Base64 (standard alphabet, padded, one line) of MD5 or
// SHA-512 over the UTF-8 bytes of a text, exactly as given.

#include <string>
#include <string_view>

namespace tv {

std::string Base64Text(std::string_view bytes);
std::string MD5Base64(std::string_view text);
// The "digest" header of a POST: over the body bytes that are sent.
std::string SHA512Base64(std::string_view text);

// The password that opens the employer's certificate file: MD5Base64 of
// the typed text without its leading and trailing ASCII blanks.  Only the
// blanks are trimmed: the UTF-8 text is never passed through a code page,
// so "Seán" hashes as the bytes the user typed.
std::string RosPasswordHash(std::string_view typed);

}  // namespace tv
