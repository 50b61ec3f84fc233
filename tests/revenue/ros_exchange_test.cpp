/*
 * Tests the exchange with the revenue service without a network. A fixture installs a transport
 * factory whose transport records each request and returns a scripted reply, and a signer that
 * records its inputs and returns a fixed signature. Tests then run handshakes and calls and check
 * three things: which environment origin is used, exactly what is signed and sent (method, target,
 * header order, digest, dates), and which boxes reach the prompter. Each test scripts one OK
 * answer per box it expects. A refused Agent TAIN or an empty signature sends nothing.
 */
#include "revenue/ros_exchange.h"

#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>

#include "platform/prompts.h"
#include "revenue/connection_check.h"
#include "revenue/request_digest.h"

namespace {

using namespace tv;

// A transport without sockets: records the request, answers as scripted.
struct FakeTransport : RosTransport {
    // Copied from the fixture's answer_ when the factory builds the transport, so a test must set
    // answer_ before starting the exchange.
    RosHttpReply answer;
    // Points at the fixture's sent_, which outlives the transport, so requests can still be read
    // after the exchange ends.
    std::vector<RosHttpRequest>* sent;
    RosTransportOptions* options;
    // Keeps a copy of every request and returns the same scripted reply whatever was asked.
    RosHttpReply send(const RosHttpRequest& r) override {
        sent->push_back(r);
        return answer;
    }
};

class RosExchange : public ::testing::Test {
protected:
    RosExchange() {
        // One origin per environment; the handshake test selects Pit4 and expects its URL to begin
        // with the third.
        service_.origins = {"https://prod.example", "https://pit3.example", "https://pit4.example"};
        // Fri, 12 Dec 2025 09:45:07 GMT
        service_.clock = [] { return std::chrono::system_clock::from_time_t(1765532707); };
        // Stores the options the exchange chose in options_, so a test can check the log file and
        // debug proxy after the transport is gone.
        service_.makeTransport = [this](const RosTransportOptions& o) {
            options_ = o;
            auto t = std::make_unique<FakeTransport>();
            t->answer = answer_;
            t->sent = &sent_;
            t->options = &options_;
            return t;
        };
        // Records every signing input and returns signature_; a test that clears signature_ makes
        // signing yield an empty string, which must stop the request.
        sign_ = [this](const SigningInputs& in) {
            signed_.push_back(in);
            return signature_;
        };
    }
    // Returns the value of the first header whose name matches exactly, case included, in the i-th
    // request, or nullptr if there is none; sent_.at throws when fewer than i+1 requests were
    // sent.
    const std::string* header(const std::string& name, std::size_t i = 0) const {
        for (const auto& [n, v] : sent_.at(i).headers)
            if (n == name) return &v;
        return nullptr;
    }

    RosService service_;
    RosSigner sign_;
    std::string signature_ = "keyId=\"k\"";
    RosHttpReply answer_{200, "{}"};
    std::vector<RosHttpRequest> sent_;
    std::vector<SigningInputs> signed_;
    RosTransportOptions options_;
    // scope_ makes prompter_ the current prompter for the fixture's lifetime unless a test opens
    // an inner ScopedPrompter. It is declared after prompter_ so that it is built after the
    // prompter it refers to.
    ScriptedPrompter prompter_;
    ScopedPrompter scope_{prompter_};
};

// Parallel running always resolves to Pit3, and Pit3 wins over Pit4; for example {true, true,
// false} gives Pit3, and with no flag set the result is Production.
TEST(RosEnvironmentResolver, OneRuleForEveryExchange) {
    struct Case {
        bool pit3, pit4, parallel;
        RosEnvironment expected;
    } cases[] = {
        {false, false, false, RosEnvironment::Production},
        {true, false, false, RosEnvironment::Pit3},
        {false, true, false, RosEnvironment::Pit4},
        {true, true, false, RosEnvironment::Pit3},
        {false, false, true, RosEnvironment::Pit3},
        {false, true, true, RosEnvironment::Pit3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveRosEnvironment({c.pit3, c.pit4, c.parallel}), c.expected)
            << c.pit3 << c.pit4 << c.parallel;
    const RosServiceOrigins o = DefaultRosServiceOrigins();
    EXPECT_EQ(RosHostOf(RosOrigin(o, RosEnvironment::Pit4)), "softwaretestnextversion.ros.ie");
    EXPECT_EQ(RosHostOf(RosOrigin(o, RosEnvironment::Pit3)), "softwaretest.ros.ie");
    EXPECT_EQ(RosHostOf("https://127.0.0.1:4443"), "127.0.0.1:4443");
}

// Items keep a fixed order with agentTain last, and blank or whitespace-only values are left out
// entirely rather than sent empty.
TEST(RosHandshakeQuery, ItemsInTheirOrderAndBlanksLeftOut) {
    EXPECT_EQ(HandshakeQuery("9001234H", "1234AB"),
              "employerRegistrationNumber=9001234H&softwareUsed=Tallyvane&softwareVersion=25.00.00"
              "&agentTain=1234AB");
    EXPECT_EQ(HandshakeQuery("", ""), "softwareUsed=Tallyvane&softwareVersion=25.00.00");
    EXPECT_EQ(HandshakeQuery(" ", "A1"),
              "softwareUsed=Tallyvane&softwareVersion=25.00.00&agentTain=A1");
}

// A German LC_TIME would turn "Fri" and "Dec" into German names if the dates followed the locale.
// The old locale is restored before any ASSERT, because an ASSERT returns early and would
// otherwise leave the locale changed for later tests.
TEST_F(RosExchange, HandshakeSignsExactlyWhatIsSentWithEnglishGmtDates) {
    // The process's locale must not leak into the dates.
    const std::string old = std::setlocale(LC_TIME, nullptr);
    std::setlocale(LC_TIME, "de_DE.UTF-8");
    // The flags {pit3, pit4, parallel} = {false, true, false} resolve to Pit4, so the third origin
    // is used.
    ConnectionCheckInputs in{"9001234H", "12345A", {false, true, false}};
    EXPECT_TRUE(RosHandshake(service_, sign_, in, tv::CurrentPrompter()));
    std::setlocale(LC_TIME, old.c_str());

    ASSERT_EQ(sent_.size(), 1u);
    ASSERT_EQ(signed_.size(), 1u);
    const RosHttpRequest& r = sent_[0];
    EXPECT_EQ(r.method, "GET");
    // The URL is the origin plus the signed target, so the signature covers exactly the path and
    // query that go out.
    EXPECT_EQ(r.url, "https://pit4.example" + signed_[0].target);
    EXPECT_EQ(signed_[0].target,
              "/paye-employers/v1/rest/handshake?employerRegistrationNumber=9001234H&softwareUsed="
              "Tallyvane&softwareVersion=25.00.00&agentTain=12345A");
    // The signed method is lower-case while the request's is upper-case, and a GET carries no
    // body, so the digest is empty.
    EXPECT_EQ(signed_[0].method, "get");
    EXPECT_EQ(signed_[0].host, "pit4.example");
    EXPECT_EQ(signed_[0].digest, "");
    EXPECT_EQ(signed_[0].xdate, "Fri, 12 Dec 2025 09:45:07 GMT");
    // The order of the headers is checked, not just their presence.
    std::vector<std::string> names;
    for (const auto& h : r.headers) names.push_back(h.first);
    EXPECT_EQ(names, (std::vector<std::string>{"Host", "Date", "Content-Type", "Accept", "x-date",
                                               "Signature", "User-Agent"}));
    EXPECT_EQ(*header("Host"), "pit4.example");
    EXPECT_EQ(*header("Date"), "Fri, 12 Dec 2025 09:45:07 GMT");
    EXPECT_EQ(*header("Content-Type"), "application/json; charset=UTF-8");
    EXPECT_EQ(*header("Signature"), signature_);
    EXPECT_EQ(*header("User-Agent"), "Mozilla/3.0 (compatible; Tallyvane)");
    // A successful handshake uses no log file and no debug proxy, and shows no box.
    EXPECT_TRUE(options_.logFile.empty());
    EXPECT_FALSE(options_.debugProxy);
    EXPECT_TRUE(prompter_.shown().empty());
}

// The body holds the UTF-8 bytes of "á", and the digest must be the SHA-512 base64 of those very
// bytes. The header is looked up as lower-case "digest" because header() matches names exactly.
TEST_F(RosExchange, PostDigestCoversTheUtf8BodyAsSent) {
    RosCall call;
    call.endpoint = &ros_endpoints::kNewEmployees;
    call.pathAndQuery = "rpn/9001234H/2025?softwareUsed=Tallyvane&softwareVersion=25.00.00";
    call.body = "{\"firstName\":\"Se\xC3\xA1n\"}";
    EXPECT_TRUE(RunRosExchange(service_, sign_, call, tv::CurrentPrompter()).ok());
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].body, call.body);
    EXPECT_EQ(signed_[0].digest, SHA512Base64(call.body));
    EXPECT_EQ(*header("digest"), signed_[0].digest);
    EXPECT_EQ(signed_[0].method, "post");
    EXPECT_EQ(*header("Accept-Language"), "en-GB, en-US");
}

// The TAINs hold a space, an injected query item, small letters and a percent escape; each one
// draws a single box. The loop's boxes go to p, so the emptiness of prompter_ afterwards concerns
// only the refused signature.
TEST_F(RosExchange, BadQueryValuesOrARefusedSignatureSendNothing) {
    for (const char* tain : {"12 AB", "12&x=1", "ab12", "12%41"}) {
        ScriptedPrompter p;
        ScopedPrompter s(p);
        p.answer(PromptButton::Ok);
        EXPECT_FALSE(RosHandshake(service_, sign_, {"9001234H", tain, {}}, tv::CurrentPrompter()))
            << tain;
        ASSERT_EQ(p.shown().size(), 1u);
        EXPECT_EQ(p.shown()[0].text,
                  "The Agent TAIN may hold only the capital letters A-Z and digits; please "
                  "correct it in the Settings.");
    }
    signature_.clear();
    EXPECT_FALSE(RosHandshake(service_, sign_, {"9001234H", "", {}}, tv::CurrentPrompter()));
    EXPECT_TRUE(sent_.empty());
    EXPECT_TRUE(prompter_.shown().empty());
}

// A socket failure gives two boxes, the transport's own detail and then the generic text for
// status -1; every box carries the connectivity caption.
TEST_F(RosExchange, FailuresReachTheUserOnce) {
    struct Case {
        RosHttpReply reply;
        std::vector<std::string> texts;
    } cases[] = {
        {{302, ""},
         {"Error code 302 indicates that ROS Services are offline.\r\n\r\nPlease try again "
          "later. Click on ROS Status for more information"}},
        {{201, "{}"}, {"Error code: 201 - Unknown"}},
        {{-1, "", RosTransportFailure::Socket, 111, "Connection refused"},
         {"Socket Error\r\nError code: 111\r\nError message: Connection refused",
          "Error code: -1 - Unknown"}},
    };
    for (const Case& c : cases) {
        ScriptedPrompter p;
        ScopedPrompter s(p);
        for (std::size_t i = 0; i < c.texts.size(); ++i) p.answer(PromptButton::Ok);
        answer_ = c.reply;
        EXPECT_FALSE(RosHandshake(service_, sign_, {"", "", {}}, tv::CurrentPrompter()))
            << c.reply.status;
        EXPECT_EQ(p.shownTexts(), c.texts);
        for (const Prompt& shown : p.shown()) EXPECT_EQ(shown.caption, "Connectivity Test Failed");
    }
}

// The caption passed in becomes the caption of any failure box for this call.
RosCall StatusCall(const char* failureCaption) {
    RosCall call;
    call.endpoint = &ros_endpoints::kPayrollStatus;
    call.pathAndQuery = "payroll/9001234H/2025/Mar2025/Week10_01?softwareUsed=Tallyvane";
    call.failureCaption = failureCaption;
    return call;
}

// A TAIN of the wrong shape goes nowhere; a well-formed one goes out.
TEST_F(RosExchange, AgentTainOfTheWrongShapeIsRefusedBeforeSigning) {
    // These TAINs hold only capitals and digits, so they pass the character check and fail on
    // shape instead. They have the wrong length or letters in the wrong places, and each is
    // refused before signing.
    for (const char* tain : {"1234A", "123456", "ABCDEF", "12345AB", "A2345B"}) {
        ScriptedPrompter p;
        ScopedPrompter s(p);
        p.answer(PromptButton::Ok);
        EXPECT_FALSE(RosHandshake(service_, sign_, {"9001234H", tain, {}}, tv::CurrentPrompter()))
            << tain;
        ASSERT_EQ(p.shown().size(), 1u) << tain;
        EXPECT_EQ(p.shown()[0].text,
                  "The Agent TAIN must be five digits followed by a letter, for example "
                  "12345A.\r\nLeave it blank when the employer files without an agent.\r\n\r\n"
                  "Please correct it in the Settings.");
    }
    EXPECT_TRUE(signed_.empty());
    EXPECT_TRUE(sent_.empty());
    EXPECT_TRUE(RosHandshake(service_, sign_, {"9001234H", "12345A", {}}, tv::CurrentPrompter()));
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_NE(sent_[0].url.find("&agentTain=12345A"), std::string::npos);
}

// An error raised while sending is the exchange's failure, told with
// "Request Error: ", and does not leave the exchange.
TEST_F(RosExchange, AnErrorRaisedWhileSendingIsARequestError) {
    // The factory throws instead of returning a transport. The exchange catches the error and
    // reports it as sent with status -1, never rethrowing it.
    service_.makeTransport = [](const RosTransportOptions&) -> std::unique_ptr<RosTransport> {
        throw std::runtime_error("out of file handles");
    };
    // Two boxes are expected, the request error and then the generic -1 text, so two answers are
    // queued.
    prompter_.answer(PromptButton::Ok).answer(PromptButton::Ok);
    const RosCall call = StatusCall("Submission Check Failed");
    RosOutcome outcome;
    EXPECT_NO_THROW(outcome = RunRosExchange(service_, sign_, call, tv::CurrentPrompter()));
    EXPECT_TRUE(outcome.sent);
    EXPECT_EQ(outcome.status, -1);
    EXPECT_EQ(prompter_.shownTexts(),
              (std::vector<std::string>{"Request Error: out of file handles",
                                        "Error code: -1 - Unknown"}));
    EXPECT_EQ(prompter_.shown()[0].caption, "Submission Check Failed");
}

// An answer the exchange reads itself reaches the caller without a box;
// any other failure of the same call is still told.
TEST_F(RosExchange, AnExpectedAnswerIsNotShownAsAnError) {
    // The predicate marks 404 as an answer the caller reads: its body comes back intact with no
    // box. A 503 does not match, so it is still shown under the call's caption.
    RosCall call = StatusCall("Incomplete Payment Submission");
    call.expectedAnswer = [](const RosOutcome& o) { return o.status == 404; };
    answer_ = {404, R"({"validationErrors":[{"code":"2506"}]})"};
    const RosOutcome expected = RunRosExchange(service_, sign_, call, tv::CurrentPrompter());
    EXPECT_EQ(expected.status, 404);
    EXPECT_EQ(expected.body, answer_.body);
    EXPECT_TRUE(prompter_.shown().empty());
    answer_ = {503, ""};
    prompter_.answer(PromptButton::Ok);
    EXPECT_EQ(RunRosExchange(service_, sign_, call, tv::CurrentPrompter()).status, 503);
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_EQ(prompter_.shown()[0].caption, "Incomplete Payment Submission");
}

}  // namespace
