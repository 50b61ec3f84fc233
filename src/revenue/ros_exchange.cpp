#include "revenue/ros_exchange.h"

#include <exception>

#include "platform/prompts.h"
#include "platform/status_display.h"
#include "revenue/employer_certificate.h"
#include "revenue/request_digest.h"
#include "revenue/ros_utils.h"
#include "settings/account_checks.h"

namespace tv {

namespace {

constexpr const char* kUserAgent = "Mozilla/3.0 (compatible; Tallyvane)";

void AddContentHeaders(RosContentHeaders set, RosHttpRequest& r) {
    switch (set) {
        case RosContentHeaders::JsonWithLanguage:
            r.headers.push_back({"Content-Type", "application/json"});
            r.headers.push_back({"Accept", "application/json"});
            r.headers.push_back({"Accept-Language", "en-GB, en-US"});
            break;
        case RosContentHeaders::Json:
            r.headers.push_back({"Content-Type", "application/json"});
            r.headers.push_back({"Accept", "application/json"});
            break;
        case RosContentHeaders::JsonUtf8:
            r.headers.push_back({"Content-Type", "application/json; charset=UTF-8"});
            r.headers.push_back({"Accept", "application/json"});
            break;
        case RosContentHeaders::Disposition:
            r.headers.push_back({"Content-Disposition", "application/json"});
            break;
    }
}

// Clears the status line however the exchange ends.
struct StatusLine {
    explicit StatusLine(const std::string& text) {
        if (!text.empty()) CurrentStatusDisplay().showMessage(text);
    }
    ~StatusLine() { CurrentStatusDisplay().showMessage(""); }
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;
};

}  // namespace

std::string RosTransportFailureText(const RosHttpReply& reply) {
    switch (reply.failure) {
        case RosTransportFailure::None:
            return {};
        case RosTransportFailure::Socket:
            return "Socket Error\r\nError code: " + std::to_string(reply.errorCode) +
                   "\r\nError message: " + reply.errorMessage;
        case RosTransportFailure::Tls:
            return "Exception Error\r\nException class: TLS\r\nError message: The revenue "
                   "service's server could not be verified, so nothing was sent. (" +
                   reply.errorMessage + ")";
        case RosTransportFailure::Raised:
            return "Request Error: " + reply.errorMessage;
        case RosTransportFailure::Client:
            break;
    }
    return "Exception Error\r\nException class: HTTP client\r\nError message: " +
           reply.errorMessage;
}

std::string RosQueryValueProblem(std::string_view label, std::string_view value) {
    for (char ch : value) {
        const bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        if (!ok)
            return "The " + std::string(label) +
                   " may hold only the capital letters A-Z and digits; please correct it in the "
                   "Settings.";
    }
    return {};
}

std::string RosAgentTainProblem(std::string_view tain) {
    if (IsAgentTainShape(tain)) return {};
    return std::string(kAgentTainMessage) + "\r\n\r\nPlease correct it in the Settings.";
}

RosOutcome RunRosExchange(const RosService& service, const RosSigner& sign, const RosCall& call,
                          Prompter& prompter) {
    RosOutcome outcome;
    const std::string& origin = RosOrigin(service.origins, call.environment);
    const std::string host = RosHostOf(origin);
    const std::string target = kRosRestPath + call.pathAndQuery;
    const bool post = std::string_view(call.endpoint->method) == "POST";
    const std::string digest = post ? SHA512Base64(call.body) : std::string();
    const std::string xdate = HttpDateText(service.clock());

    std::string signature;
    {
        StatusLine status("Creating Signature");
        signature = sign(SigningInputs{target, digest, post ? "post" : "get", host, xdate});
    }
    if (signature.empty()) return outcome;

    RosHttpRequest request;
    request.method = call.endpoint->method;
    request.url = origin + target;
    request.headers.push_back({"Host", host});
    request.headers.push_back({"Date", xdate});
    AddContentHeaders(call.endpoint->headers, request);
    request.headers.push_back({"x-date", xdate});
    if (post) request.headers.push_back({"digest", digest});
    request.headers.push_back({"Signature", signature});
    request.headers.push_back({"User-Agent", kUserAgent});
    if (post) request.body = call.body;

    RosTransportOptions options{service.caFile, call.debugProxy, call.logFile};
    RosHttpReply reply;
    {
        StatusLine status(call.sendingText);
        BusyScope busy;
        // Whatever the sending raises ends as this exchange's failure with
        // its message, never as an error leaving the user's command.
        try {
            std::unique_ptr<RosTransport> transport =
                service.makeTransport ? service.makeTransport(options)
                                      : std::make_unique<CurlRosTransport>(options);
            reply = transport->send(request);
        } catch (const std::exception& e) {
            reply = RosHttpReply{};
            reply.failure = RosTransportFailure::Raised;
            reply.errorMessage = e.what();
        }
    }
    outcome.sent = true;
    outcome.status = reply.status;
    outcome.body = reply.body;
    outcome.failure = reply.failure;
    outcome.errorCode = reply.errorCode;
    outcome.xDate = xdate;
    if (outcome.status == 200) return outcome;
    if (call.expectedAnswer && call.expectedAnswer(outcome)) return outcome;
    if (const std::string failure = RosTransportFailureText(reply); !failure.empty())
        prompter.warning(failure, call.failureCaption);
    if (const std::string text = RosHttpErrorText(reply.status, reply.body); !text.empty())
        prompter.warning(text, call.failureCaption);
    return outcome;
}

}  // namespace tv
