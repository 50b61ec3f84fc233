#include "revenue/employer_certificate.h"

#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <vector>

#include "platform/values/date.h"
#include "revenue/request_digest.h"

namespace tv {

namespace {

// Certificates issued some years ago use the older PKCS #12 ciphers, which
// OpenSSL 3 offers only through its legacy provider.  The handles are kept
// for the life of the process.
void LoadProviders() {
    static OSSL_PROVIDER* const legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    static OSSL_PROVIDER* const standard = OSSL_PROVIDER_load(nullptr, "default");
    (void)legacy;
    (void)standard;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
struct P12Free {
    void operator()(PKCS12* p) const { PKCS12_free(p); }
};
struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct CaFree {
    void operator()(STACK_OF(X509) * s) const { sk_X509_pop_free(s, X509_free); }
};

std::chrono::system_clock::time_point TimeOf(const ASN1_TIME* t) {
    std::tm tm{};
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1)
        throw std::runtime_error("The certificate's validity cannot be read.");
    return std::chrono::system_clock::from_time_t(timegm(&tm));
}

}  // namespace

struct EmployerCertificate::Key {
    EVP_PKEY* pkey = nullptr;
    ~Key() { EVP_PKEY_free(pkey); }
};

EmployerCertificate::EmployerCertificate(std::unique_ptr<Key> key, std::string der,
                                         std::chrono::system_clock::time_point validTo)
    : key_(std::move(key)), derBase64_(std::move(der)), validTo_(validTo) {}
EmployerCertificate::EmployerCertificate(EmployerCertificate&&) noexcept = default;
EmployerCertificate& EmployerCertificate::operator=(EmployerCertificate&&) noexcept = default;
EmployerCertificate::~EmployerCertificate() = default;

std::optional<EmployerCertificate> EmployerCertificate::Open(const std::filesystem::path& file,
                                                             const std::string& hashedPassword) {
    LoadProviders();
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(file.c_str(), "rb"));
    if (!f) return std::nullopt;
    std::unique_ptr<PKCS12, P12Free> p12(d2i_PKCS12_fp(f.get(), nullptr));
    if (!p12) return std::nullopt;
    auto key = std::make_unique<Key>();
    X509* rawCert = nullptr;
    STACK_OF(X509)* rawCa = nullptr;
    const int ok = PKCS12_parse(p12.get(), hashedPassword.c_str(), &key->pkey, &rawCert, &rawCa);
    std::unique_ptr<X509, X509Free> cert(rawCert);
    std::unique_ptr<STACK_OF(X509), CaFree> ca(rawCa);
    if (ok != 1 || !key->pkey || !cert || EVP_PKEY_get_base_id(key->pkey) != EVP_PKEY_RSA)
        return std::nullopt;
    const int derLen = i2d_X509(cert.get(), nullptr);
    if (derLen <= 0) return std::nullopt;
    std::string der(static_cast<std::size_t>(derLen), '\0');
    auto* out = reinterpret_cast<unsigned char*>(der.data());
    i2d_X509(cert.get(), &out);
    return EmployerCertificate(std::move(key), Base64Text(der),
                               TimeOf(X509_get0_notAfter(cert.get())));
}

std::string EmployerCertificate::signSha512(std::string_view bytes) const {
    struct CtxFree {
        void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
    };
    std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
    std::size_t len = 0;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha512(), nullptr, key_->pkey) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &len,
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 1)
        throw std::runtime_error("The request could not be signed.");
    std::string sig(len, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len,
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 1)
        throw std::runtime_error("The request could not be signed.");
    sig.resize(len);
    return Base64Text(sig);
}

std::string HttpDateText(std::chrono::system_clock::time_point t) {
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    const Date d = Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return d.format("ddd, dd mmm yyyy ") + time + " GMT";
}

}  // namespace tv
