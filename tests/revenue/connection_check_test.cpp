// The connection check end to end: the program's own signing and HTTPS
// transport against the revenue stand-in, which checks every request
// independently.
#include "revenue/connection_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QJsonArray>

#include "common/revenue_standin.h"
#include "common/test_certificate.h"
#include "common/test_support.h"
#include "data/cert_credentials.h"
#include "platform/prompts.h"
#include "revenue/request_signature.h"

namespace {

using namespace tv;
using tvtest::RevenueStandin;

class ConnectionCheck : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = RevenueStandin::Unavailable(); !why.empty())
            GTEST_SKIP() << why;
        if (!tvtest::HaveOpenssl()) GTEST_SKIP() << "the openssl command is not installed";
        ForgetCertCredentials();
        cert_ = tvtest::MakeTestCertificate(dir_.path());
        std::filesystem::create_directories(dir_ / "standin");
    }
    void TearDown() override { ForgetCertCredentials(); }

    void start(bool untrusted = false, bool oldTls = false) {
        standin_ = std::make_unique<RevenueStandin>(dir_ / "standin", untrusted, oldTls);
        service_.origins = {standin_->origin(), standin_->origin(), standin_->origin()};
        service_.caFile = standin_->caFile();
    }
    // The password callback also caches the hash, as happens after a user has typed it.
    RosSigner signer() {
        return [this](const SigningInputs& in) {
            return SignRosRequest(
                in, cert_.p12,
                [] {
                    RememberCertPassword(tvtest::kCertPasswordHash);
                    return std::string(tvtest::kCertPasswordHash);
                },
                tv::CurrentPrompter());
        };
    }
    // Default inputs hold only the registration number, with no agent number and the remaining
    // fields defaulted.
    bool check(ConnectionCheckInputs in = {"9001234H", "", {}}) {
        return RosHandshake(service_, signer(), in, tv::CurrentPrompter());
    }

    tvtest::TempDir dir_;
    tvtest::TestCertificate cert_;
    std::unique_ptr<RevenueStandin> standin_;
    RosService service_;
    ScriptedPrompter prompter_;
    ScopedPrompter scope_{prompter_};
};

TEST_F(ConnectionCheck, SignedRequestPassesTheStandInsChecks) {
    start();
    // A half-second delay is scripted for this one request.
    standin_->script(QJsonArray{QJsonObject{{"delay", 0.5}}});  // a slow answer still counts
    EXPECT_TRUE(check({"9001234H", "12345A", {}}));
    EXPECT_TRUE(prompter_.shown().empty());
    const auto got = standin_->received();
    ASSERT_EQ(got.size(), 1u);
    // agentTain is added to the query only because an agent number was supplied.
    EXPECT_EQ(got[0]["target"].toString().toStdString(),
              "/paye-employers/v1/rest/handshake?employerRegistrationNumber=9001234H&softwareUsed="
              "Tallyvane&softwareVersion=25.00.00&agentTain=12345A");
    EXPECT_TRUE(got[0]["problems"].toArray().isEmpty()) << got[0]["problems"].toArray().size();

    // The stand-in refuses what the service would refuse: a signature by
    // another key fails its check (so the check above can fail).
    const tvtest::TestCertificate other = tvtest::MakeTestCertificate(dir_ / "standin", true);
    // Signs with the other certificate and then changes the first character of the signature
    // value; 11 is the length of signature=" and the swap always alters that character.
    const RosSigner forged = [&](const SigningInputs& in) {
        std::string s = SignRosRequest(
            in, other.p12, [] { return std::string(tvtest::kCertPasswordHash); },
            tv::CurrentPrompter());
        const auto sig = s.find("signature=\"") + 11;
        s[sig] = s[sig] == 'A' ? 'B' : 'A';
        return s;
    };
    ForgetCertCredentials();
    prompter_.answer(PromptButton::Ok);
    EXPECT_FALSE(RosHandshake(service_, forged, {"9001234H", "", {}}, tv::CurrentPrompter()));
    EXPECT_EQ(standin_->received().size(), 2u);
    EXPECT_FALSE(standin_->received()[1]["problems"].toArray().isEmpty());
}

TEST_F(ConnectionCheck, EveryFailureShowsItsMessage) {
    TV_SKIP_WITHOUT_REFERENCE();
    start();
    const std::string tryLater =
        "\r\n\r\nPlease try again later. Click on ROS Status for more information";
    // The same 404 status gives the parsed code, path and message when the reply has a body, and
    // falls back to "Error code: 404 - Unknown" when it is empty; 302 and 503 have fixed texts.
    struct Case {
        int status;
        std::string body;
        std::string text;
    } cases[] = {
        {302, "", "Error code 302 indicates that ROS Services are offline." + tryLater},
        {400, tvtest::PublishedReplyBody("Bad_Request400_Response_-_Missing_data_from_payload.txt"),
         "Code: 1015\r\n\r\nPath: payslips[0].lineItemID\r\n\r\n"
         "NotNull.payrollSubmission.payslips[0].lineItemID"},
        {401, tvtest::PublishedReplyBody("Unauthenticated401_Response.txt"),
         "Code: 1012\r\n\r\nPath: \r\n\r\nUnable to authenticate request: Invalid request header "
         "provided."},
        {403, tvtest::PublishedReplyBody("Unauthorised403_Response.txt"),
         "Code: 1016\r\n\r\nPath: \r\n\r\nYou do not have sufficient privileges to access this "
         "resource"},
        {404, tvtest::PublishedReplyBody("Resource_Not_Found404_Response.txt"),
         "Code: 1017\r\n\r\nPath: \r\n\r\nCannot find resource."},
        {404, "", "Error code: 404 - Unknown"},
        {503, "", "Error code 503 indicates an issue with ROS Server." + tryLater},
    };
    for (const Case& c : cases) {
        // A fresh prompter per case means shownTexts holds only this case's single message.
        ScriptedPrompter p;
        ScopedPrompter s(p);
        p.answer(PromptButton::Ok);
        standin_->script(QJsonArray{
            QJsonObject{{"status", c.status}, {"body", QString::fromStdString(c.body)}}});
        EXPECT_FALSE(check()) << c.status;
        EXPECT_EQ(p.shownTexts(), std::vector<std::string>{c.text}) << c.status;
    }
}

TEST_F(ConnectionCheck, NoServerDroppedConnectionAndUntrustedServerAreRefused) {
    start();
    standin_->script(QJsonArray{QJsonObject{{"drop", true}}});
    // A dropped connection shows two boxes, a socket error and then the generic -1 error, so two
    // Oks are queued.
    prompter_.answer(PromptButton::Ok).answer(PromptButton::Ok);
    EXPECT_FALSE(check());
    ASSERT_EQ(prompter_.shown().size(), 2u);
    // rfind with position 0 tests the prefix, because the error code that follows depends on the
    // system.
    EXPECT_EQ(prompter_.shown()[0].text.rfind("Socket Error\r\nError code: ", 0), 0u);
    EXPECT_EQ(prompter_.shown()[1].text, "Error code: -1 - Unknown");

    // After stop nothing is listening, and the same two-box sequence must follow.
    standin_->stop();
    ScriptedPrompter stopped;
    ScopedPrompter s1(stopped);
    stopped.answer(PromptButton::Ok).answer(PromptButton::Ok);
    EXPECT_FALSE(check());
    ASSERT_EQ(stopped.shown().size(), 2u);
    EXPECT_EQ(stopped.shown()[0].text.rfind("Socket Error\r\nError code: ", 0), 0u)
        << stopped.shown()[0].text;

    // A server whose certificate the trusted authority did not issue, and
    // one that offers only TLS 1.0 and 1.1: both refused before anything
    // is sent.
    for (const bool oldTls : {false, true}) {
        standin_.reset();
        std::filesystem::remove_all(dir_ / "standin");
        std::filesystem::create_directories(dir_ / "standin");
        // The first pass uses an untrusted certificate with current TLS and the second a trusted
        // certificate with only old TLS, so each refusal has a single cause.
        start(/*untrusted=*/!oldTls, oldTls);
        ScriptedPrompter refused;
        ScopedPrompter s2(refused);
        refused.answer(PromptButton::Ok).answer(PromptButton::Ok);
        EXPECT_FALSE(check()) << oldTls;
        ASSERT_EQ(refused.shown().size(), 2u) << oldTls;
        EXPECT_EQ(refused.shown()[0].text.rfind(
                      "Exception Error\r\nException class: TLS\r\nError message: The revenue "
                      "service's server could not be verified, so nothing was sent.",
                      0),
                  0u)
            << refused.shown()[0].text;
        // An empty received list shows the refusal happened during the TLS handshake.
        EXPECT_TRUE(standin_->received().empty()) << oldTls;
    }
}

// The first check has no log path and must write nothing; the second passes one, and the file must
// be owner read and write only and contain the request line but neither the password hash nor
// private key text.
TEST_F(ConnectionCheck, ConnectionLogOnlyWhenAskedPrivateAndWithoutThePassword) {
    start();
    EXPECT_TRUE(check());
    const auto log = ConnectionLogPath(dir_.path());
    EXPECT_FALSE(std::filesystem::exists(log));
    EXPECT_TRUE(check({"9001234H", "", {}, false, log}));
    ASSERT_TRUE(std::filesystem::exists(log));
    struct stat st {};
    ASSERT_EQ(::stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string text = tvtest::ReadBytes(log);
    EXPECT_NE(text.find("GET /paye-employers/v1/rest/handshake?"), std::string::npos);
    EXPECT_EQ(text.find(tvtest::kCertPasswordHash), std::string::npos);
    EXPECT_EQ(text.find("PRIVATE KEY"), std::string::npos);
}

TEST_F(ConnectionCheck, PostBodiesAreCheckedAgainstTheContract) {
    TV_SKIP_WITHOUT_REFERENCE();
    start();
    const std::string valid = tvtest::ReadBytes(
        tvtest::referenceDir() /
        "revenue/examples/Example_5_Employer_With_Multiple_Employees/5.9_NewRPNRequest.json");
    RosCall call;
    call.endpoint = &ros_endpoints::kNewEmployees;
    call.pathAndQuery = "rpn/9001234H/2025?softwareUsed=Tallyvane&softwareVersion=25.00.00";
    call.body = valid;
    call.failureCaption = "Lookup RPN Failed";
    EXPECT_TRUE(RunRosExchange(service_, signer(), call, tv::CurrentPrompter()).ok());
    call.body = "{\"requestId\": 5}";
    prompter_.answer(PromptButton::Ok);
    EXPECT_FALSE(RunRosExchange(service_, signer(), call, tv::CurrentPrompter()).ok());
    const auto got = standin_->received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0]["problems"].toArray().isEmpty());
    EXPECT_EQ(got[0]["body"].toString().toStdString(), valid);
    EXPECT_FALSE(got[1]["problems"].toArray().isEmpty());
}

}  // namespace
