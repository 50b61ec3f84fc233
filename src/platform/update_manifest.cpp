/*
 * Verifies and reads a signed release manifest. ReadSignedManifest splits the text at its first
 * newline and decodes the Base64 signature on the first line. SignatureFits then checks that
 * signature with OpenSSL's Ed25519 verification over every byte after the newline. Only a body
 * that verifies is parsed by ReadBody into the three fields, and last the named file is compared
 * with the one expected. Each failing step returns its own ManifestProblem and leaves the manifest
 * empty.
 */
#include "platform/update_manifest.h"

#include <openssl/evp.h>

#include <QByteArray>
#include <memory>
#include <optional>

namespace tv {

namespace {

constexpr std::string_view kSignatureMark = "Signature: ";
// An Ed25519 signature is 64 bytes; any other decoded length is refused before OpenSSL is called.
constexpr std::size_t kSignatureSize = 64;

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct DigestFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

bool SignatureFits(const QByteArray& signature, std::string_view body, const UpdatePublicKey& key) {
    if (signature.size() != static_cast<qsizetype>(kSignatureSize)) return false;
    std::unique_ptr<EVP_PKEY, KeyFree> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
    std::unique_ptr<EVP_MD_CTX, DigestFree> ctx(EVP_MD_CTX_new());
    if (!pkey || !ctx) return false;
    // Ed25519 signs the message itself, so no digest is named and the one-shot EVP_DigestVerify
    // runs over the whole body.
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            static_cast<std::size_t>(signature.size()),
                            reinterpret_cast<const unsigned char*>(body.data()), body.size()) == 1;
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The body's lines into the manifest; nullopt unless each of the three
// names comes exactly once and nothing else is there.
std::optional<UpdateManifest> ReadBody(std::string_view body) {
    UpdateManifest m;
    bool haveFile = false, haveRelease = false, haveDownload = false;
    while (!body.empty()) {
        const auto end = body.find('\n');
        const std::string_view line =
            Trimmed(end == std::string_view::npos ? body : body.substr(0, end));
        // The last line need not end in a newline: npos takes the rest and empties body, which
        // ends the loop.
        body = end == std::string_view::npos ? std::string_view{} : body.substr(end + 1);
        if (line.empty()) continue;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        const std::string_view name = Trimmed(line.substr(0, colon));
        const std::string value(Trimmed(line.substr(colon + 1)));
        // Refuses a second occurrence of a name and an empty value.
        auto take = [&](bool& seen, std::string& into) {
            if (seen || value.empty()) return false;
            seen = true;
            into = value;
            return true;
        };
        bool ok = false;
        if (name == "File")
            ok = take(haveFile, m.file);
        else if (name == "Release")
            ok = take(haveRelease, m.release);
        else if (name == "Download")
            ok = take(haveDownload, m.download);
        // An unknown name leaves ok false, so any extra line makes the whole body Malformed.
        if (!ok) return std::nullopt;
    }
    if (!haveFile || !haveRelease || !haveDownload) return std::nullopt;
    if (!IsReleaseText(m.release)) return std::nullopt;
    // The address is shown to the user to follow: only a secure one.
    if (m.download.rfind("https://", 0) != 0 || m.download.size() <= 8) return std::nullopt;
    // Control characters, spaces, quotes and angle brackets are refused, so the shown address
    // cannot be split or carry markup.
    for (const char c : m.download)
        if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '<' || c == '>')
            return std::nullopt;
    return m;
}

}  // namespace

const UpdatePublicKey& ProgramUpdateKey() {
    static constexpr UpdatePublicKey kKey = {0xd5, 0xed, 0xd5, 0xf3, 0xdd, 0xca, 0x03, 0xa4,
                                             0x23, 0xe7, 0x72, 0x3b, 0xd0, 0x3a, 0xeb, 0x91,
                                             0xc7, 0x81, 0x44, 0x3f, 0xd5, 0x75, 0xf8, 0x24,
                                             0xd6, 0x34, 0xf2, 0x2b, 0xad, 0xf4, 0x8a, 0x93};
    return kKey;
}

bool IsReleaseText(std::string_view release) {
    // Example: "25.00.01" passes; "25.0.001" fails at index 5, which must be a dot, and "2a.00.01"
    // fails at a non-digit.
    if (release.size() != 8) return false;
    for (std::size_t i = 0; i < release.size(); ++i) {
        const bool dot = i == 2 || i == 5;
        if (dot ? release[i] != '.' : (release[i] < '0' || release[i] > '9')) return false;
    }
    return true;
}

ManifestReading ReadSignedManifest(std::string_view text, std::string_view expectedFile,
                                   const UpdatePublicKey& key) {
    ManifestReading reading;
    const auto lineEnd = text.find('\n');
    // The mark must open the text exactly and be followed somewhere by a newline; otherwise the
    // text counts as unsigned.
    if (text.rfind(kSignatureMark, 0) != 0 || lineEnd == std::string_view::npos) {
        reading.problem = ManifestProblem::Unsigned;
        return reading;
    }
    const std::string_view encoded =
        Trimmed(text.substr(kSignatureMark.size(), lineEnd - kSignatureMark.size()));
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray(encoded.data(), static_cast<qsizetype>(encoded.size())),
        QByteArray::AbortOnBase64DecodingErrors);
    const std::string_view body = text.substr(lineEnd + 1);
    // The signature is checked before the body is parsed, so content that fails verification is
    // never read as a manifest.
    if (!decoded || !SignatureFits(*decoded, body, key)) {
        reading.problem = ManifestProblem::BadSignature;
        return reading;
    }
    const std::optional<UpdateManifest> manifest = ReadBody(body);
    if (!manifest) {
        reading.problem = ManifestProblem::Malformed;
        return reading;
    }
    // An exact, case-sensitive match against the name the caller fetched.
    if (manifest->file != expectedFile) {
        reading.problem = ManifestProblem::WrongFile;
        return reading;
    }
    reading.manifest = *manifest;
    return reading;
}

}  // namespace tv
