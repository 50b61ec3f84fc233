#include "revenue/request_digest.h"

#include <openssl/evp.h>

#include <stdexcept>
#include <vector>

namespace tv {

namespace {

std::string DigestBase64(const EVP_MD* md, std::string_view text) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(text.data(), text.size(), out, &len, md, nullptr) != 1)
        throw std::runtime_error("The digest could not be computed.");
    return Base64Text(std::string_view(reinterpret_cast<const char*>(out), len));
}

bool IsAsciiBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string Base64Text(std::string_view bytes) {
    if (bytes.empty()) return {};
    std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
    const int n = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(n));
}

std::string MD5Base64(std::string_view text) {
    return DigestBase64(EVP_md5(), text);
}

std::string SHA512Base64(std::string_view text) {
    return DigestBase64(EVP_sha512(), text);
}

std::string RosPasswordHash(std::string_view typed) {
    while (!typed.empty() && IsAsciiBlank(typed.front())) typed.remove_prefix(1);
    while (!typed.empty() && IsAsciiBlank(typed.back())) typed.remove_suffix(1);
    return MD5Base64(typed);
}

}  // namespace tv
