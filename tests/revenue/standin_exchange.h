#pragma once
// A submission exchange with the revenue stand-in, as the tests that try
// the submissions the way a new user would set it up: a test certificate
// in `dir`/cert, the stand-in started in `dir`/standin, and an exchange
// that signs with the certificate (its password remembered as the clerk
// would have typed it) and, when given, reads its clock as `now`.  Remembered
// certificate credentials are forgotten before and after.
//
//   if (const std::string why = net_.start(dir_.path(), now); !why.empty())
//       GTEST_SKIP() << why;

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "common/revenue_standin.h"
#include "common/test_certificate.h"
#include "data/cert_credentials.h"
#include "revenue/request_signature.h"
#include "revenue/submission/submission_exchange.h"

namespace tvtest {

struct StandinExchange {
    TestCertificate cert;
    std::unique_ptr<RevenueStandin> standin;
    tv::SubmissionExchange ex;

    StandinExchange() = default;
    StandinExchange(const StandinExchange&) = delete;
    StandinExchange& operator=(const StandinExchange&) = delete;
    ~StandinExchange() { tv::ForgetCertCredentials(); }

    // "" once started; else why the stand-in cannot run here.
    std::string start(const std::filesystem::path& dir, std::optional<tv::DateTime> now = {}) {
        if (std::string why = RevenueStandin::Unavailable(); !why.empty()) return why;
        if (!HaveOpenssl()) return "the openssl command is not installed";
        tv::ForgetCertCredentials();
        std::filesystem::create_directories(dir / "cert");
        std::filesystem::create_directories(dir / "standin");
        cert = MakeTestCertificate(dir / "cert");
        standin = std::make_unique<RevenueStandin>(dir / "standin");
        ex.service.origins = {standin->origin(), standin->origin(), standin->origin()};
        ex.service.caFile = standin->caFile();
        ex.sign = [p12 = cert.p12](const tv::SigningInputs& in) {
            return tv::SignRosRequest(
                in, p12,
                [] {
                    tv::RememberCertPassword(kCertPasswordHash);
                    return std::string(kCertPasswordHash);
                },
                tv::CurrentPrompter());
        };
        if (now) ex.now = [at = *now] { return at; };
        return {};
    }
};

}  // namespace tvtest
