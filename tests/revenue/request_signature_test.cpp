#include "revenue/request_signature.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <fstream>

#include "common/test_certificate.h"
#include "common/test_support.h"
#include "data/cert_credentials.h"
#include "platform/prompts.h"
#include "revenue/employer_certificate.h"
#include "revenue/ros_utils.h"

namespace {

using namespace tv;

const SigningInputs kGet{
    "/paye-employers/v1/rest/handshake?softwareUsed=Tallyvane&softwareVersion=25.00.00", "", "get",
    "softwaretest.ros.ie", "Fri, 12 Dec 2025 09:45:07 GMT"};
const SigningInputs kPost{
    "/paye-employers/v1/rest/rpn/9001234H/2025?softwareUsed=Tallyvane&softwareVersion=25.00.00",
    "b1RH7nPCJqiykwDrLSZzG3rKWlwSHhrE4MJdanUYR7IJAG8m4ML5P4TOql6zPObL/+q0rHQVhqLPV67m82pJvQ==",
    "post", "softwaretest.ros.ie", "Fri, 12 Dec 2025 09:45:07 GMT"};

// The value of one parameter of a Signature header.
std::string Param(const std::string& header, const std::string& name) {
    const auto at = header.find(name + "=\"");
    if (at == std::string::npos) return "<missing>";
    const auto start = at + name.size() + 2;
    return header.substr(start, header.find('"', start) - start);
}

void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

class RequestSignature : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tvtest::HaveOpenssl()) GTEST_SKIP() << "the openssl command is not installed";
        ForgetCertCredentials();
        cert_ = tvtest::MakeTestCertificate(dir_.path());
    }
    void TearDown() override { ForgetCertCredentials(); }

    tvtest::TempDir dir_;
    tvtest::TestCertificate cert_;
    ScriptedPrompter prompter_;
    ScopedPrompter scope_{prompter_};
};

TEST(RequestSigningString, GetHasThreeLinesPostFourEndingInTheDigest) {
    EXPECT_EQ(RosSigningString(kGet),
              "(request-target): get " + kGet.target +
                  "\nhost: softwaretest.ros.ie\nx-date: Fri, 12 Dec 2025 09:45:07 GMT");
    EXPECT_EQ(RosSigningString(kPost), "(request-target): post " + kPost.target +
                                           "\nhost: softwaretest.ros.ie\nx-date: Fri, 12 Dec "
                                           "2025 09:45:07 GMT\ndigest: " +
                                           kPost.digest);
}

TEST_F(RequestSignature, SignatureVerifiesWithOpensslAndKeyIdIsTheCertificateDer) {
    const auto cert = EmployerCertificate::Open(cert_.p12, tvtest::kCertPasswordHash);
    ASSERT_TRUE(cert);
    for (const SigningInputs* in : {&kGet, &kPost}) {
        const std::string header = BuildSignature(*cert, *in);
        EXPECT_EQ(Param(header, "algorithm"), "rsa-sha512");
        EXPECT_EQ(Param(header, "headers"), in->digest.empty()
                                                ? "(request-target) host x-date"
                                                : "(request-target) host x-date digest");
        EXPECT_EQ(header.find('\n'), std::string::npos);
        EXPECT_EQ(header.rfind("keyId=\"", 0), 0u);

        // keyId: the DER of the certificate, which is the PEM body joined.
        std::string pem = tvtest::ReadBytes(cert_.cert);
        pem = pem.substr(pem.find('\n') + 1);
        pem = pem.substr(0, pem.find("-----END"));
        EXPECT_EQ(Param(header, "keyId"), JoinLines(pem));

        WriteFile(dir_ / "string.txt", RosSigningString(*in));
        WriteFile(dir_ / "sig.bin",
                  QByteArray::fromBase64(QByteArray::fromStdString(Param(header, "signature")))
                      .toStdString());
        ASSERT_EQ(tvtest::RunOpenssl({"x509", "-in", cert_.cert.string(), "-pubkey", "-noout",
                                      "-out", (dir_ / "pub.pem").string()}),
                  0);
        std::string out;
        EXPECT_EQ(tvtest::RunOpenssl(
                      {"dgst", "-sha512", "-verify", (dir_ / "pub.pem").string(), "-signature",
                       (dir_ / "sig.bin").string(), (dir_ / "string.txt").string()},
                      &out),
                  0)
            << out;
        // A changed signing string must not verify: the check can fail.
        WriteFile(dir_ / "string.txt", RosSigningString(*in) + "x");
        EXPECT_NE(tvtest::RunOpenssl({"dgst", "-sha512", "-verify", (dir_ / "pub.pem").string(),
                                      "-signature", (dir_ / "sig.bin").string(),
                                      (dir_ / "string.txt").string()}),
                  0);
    }
}

TEST_F(RequestSignature, CurrentAndLegacyFilesOpenWithTheHashedPasswordOnly) {
    const tvtest::TestCertificate legacy = tvtest::MakeTestCertificate(dir_.path(), true);
    for (const auto& file : {cert_.p12, legacy.p12}) {
        EXPECT_TRUE(EmployerCertificate::Open(file, tvtest::kCertPasswordHash)) << file;
        EXPECT_FALSE(EmployerCertificate::Open(file, tvtest::kCertPassword)) << file;
        EXPECT_FALSE(EmployerCertificate::Open(file, "")) << file;
    }
    EXPECT_FALSE(EmployerCertificate::Open(cert_.cert, tvtest::kCertPasswordHash));  // not a .p12
}

TEST_F(RequestSignature, MissingCertificateSendsNothingAndSaysWhy) {
    int asked = 0;
    const CertPasswordAsker ask = [&] {
        ++asked;
        return std::string(tvtest::kCertPasswordHash);
    };
    prompter_.answer(PromptButton::Ok).answer(PromptButton::Ok);
    EXPECT_EQ(SignRosRequest(kGet, "", ask, tv::CurrentPrompter()), "");
    EXPECT_EQ(SignRosRequest(kGet, dir_ / "gone.p12", ask, tv::CurrentPrompter()), "");
    ASSERT_EQ(prompter_.shown().size(), 2u);
    EXPECT_EQ(prompter_.shown()[0].text, "ROS Cert not specified in Settings");
    EXPECT_EQ(prompter_.shown()[0].caption, "ROS Digital Certificate");
    EXPECT_EQ(prompter_.shown()[1].text, "File not Found\r\n" + (dir_ / "gone.p12").string());
    EXPECT_EQ(asked, 0);
}

TEST_F(RequestSignature, PasswordIsAskedOnceThenRememberedAndAStaleOneIsAskedAgain) {
    int asked = 0;
    std::string answer = tvtest::kCertPasswordHash;
    const CertPasswordAsker ask = [&] {
        ++asked;
        RememberCertPassword(answer);  // as the dialog does on success
        return answer;
    };
    EXPECT_NE(SignRosRequest(kGet, cert_.p12, ask, tv::CurrentPrompter()), "");
    EXPECT_NE(SignRosRequest(kPost, cert_.p12, ask, tv::CurrentPrompter()), "");
    EXPECT_EQ(asked, 1);

    // The file is replaced by one with another password: the remembered
    // one is dropped and the user asked again instead of failing forever.
    tvtest::MakeTestCertificate(dir_.path(), false, "Other+Hash==");
    answer = "Other+Hash==";
    prompter_.answer(PromptButton::Ok);
    EXPECT_NE(SignRosRequest(kGet, cert_.p12, ask, tv::CurrentPrompter()), "");
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(prompter_.shownTexts(),
              std::vector<std::string>{"Failed to access Digital Certificate"});
    EXPECT_EQ(CachedCertPassword(), "Other+Hash==");

    // Cancelling the dialog sends nothing.
    ForgetCertCredentials();
    answer.clear();
    EXPECT_EQ(SignRosRequest(kGet, cert_.p12, ask, tv::CurrentPrompter()), "");
}

}  // namespace
