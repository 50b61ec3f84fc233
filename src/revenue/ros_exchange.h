#pragma once
// One signed request to the revenue service and the reading of its answer:
// the URL of the chosen environment, the x-date from the injected clock,
// the body digest, the signature, the headers of the endpoint, the send,
// and one message for the user when it fails.  Every exchange goes
// through RunRosExchange; each gives only its endpoint, path, body and
// reader of the answer.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/values/clock.h"
#include "revenue/request_signature.h"
#include "revenue/ros_environment.h"
#include "revenue/ros_transport.h"

namespace tv {

class Prompter;

// The content headers of a request.
enum class RosContentHeaders {
    JsonWithLanguage,  // Content-Type and Accept JSON, Accept-Language "en-GB, en-US"
    Json,              // Content-Type and Accept JSON
    JsonUtf8,          // Content-Type JSON with charset UTF-8, Accept JSON
    Disposition,       // only Content-Disposition "application/json"
};

struct RosEndpoint {
    const char* name;
    const char* method;  // "GET" or "POST"
    RosContentHeaders headers;
};

// The endpoints of the service that the program uses.
namespace ros_endpoints {
inline constexpr RosEndpoint kHandshake{"handshake", "GET", RosContentHeaders::JsonUtf8};
inline constexpr RosEndpoint kRpnsSince{"rpn since a date", "GET", RosContentHeaders::Disposition};
inline constexpr RosEndpoint kRpnOfEmployee{"rpn of an employee", "GET",
                                            RosContentHeaders::JsonWithLanguage};
inline constexpr RosEndpoint kRpnsOfEmployees{"rpns of employees", "GET",
                                              RosContentHeaders::JsonWithLanguage};
inline constexpr RosEndpoint kNewEmployees{"new employees", "POST",
                                           RosContentHeaders::JsonWithLanguage};
inline constexpr RosEndpoint kAllRpns{"all rpns", "GET", RosContentHeaders::JsonUtf8};
inline constexpr RosEndpoint kRpnRequestEmployee{"rpn request of an employee", "GET",
                                                 RosContentHeaders::Disposition};
inline constexpr RosEndpoint kRpnsForNewCompany{"rpns for a new company", "GET",
                                                RosContentHeaders::Disposition};
inline constexpr RosEndpoint kPayrollSubmission{"payroll submission", "POST",
                                                RosContentHeaders::JsonWithLanguage};
inline constexpr RosEndpoint kPayrollStatus{"payroll submission status", "GET",
                                            RosContentHeaders::JsonWithLanguage};
inline constexpr RosEndpoint kPayrollCheck{"payroll check", "GET",
                                           RosContentHeaders::JsonWithLanguage};
inline constexpr RosEndpoint kReturnsReconciliation{"returns reconciliation", "GET",
                                                    RosContentHeaders::Json};
inline constexpr RosEndpoint kExpenseSubmission{"expense and benefit submission", "POST",
                                                RosContentHeaders::JsonWithLanguage};
inline constexpr RosEndpoint kExpenseStatus{"expense and benefit status", "GET",
                                            RosContentHeaders::JsonWithLanguage};
inline constexpr RosEndpoint kExpenseCheck{"expense and benefit check", "GET",
                                           RosContentHeaders::JsonWithLanguage};
inline constexpr RosEndpoint kExpenseMonthly{"monthly expense and benefit report", "GET",
                                             RosContentHeaders::Json};
}  // namespace ros_endpoints

using RosClock = std::function<std::chrono::system_clock::time_point()>;

// Where the service is and how to reach it: the program uses the defaults,
// tests a local stand-in, its authority, a fixed clock or a transport
// without sockets.
struct RosService {
    RosServiceOrigins origins = DefaultRosServiceOrigins();
    std::filesystem::path caFile;  // an extra trusted root; empty: the system's
    RosClock clock = [] { return ClockTimePoint(); };
    // Makes the transport of one request; empty: HTTPS over libcurl.
    std::function<std::unique_ptr<RosTransport>(const RosTransportOptions&)> makeTransport;
};

// The signer of a request: the Signature value, or "" to send nothing.
using RosSigner = std::function<std::string(const SigningInputs&)>;

struct RosOutcome;

struct RosCall {
    const RosEndpoint* endpoint = nullptr;
    RosEnvironment environment = RosEnvironment::Production;
    std::string pathAndQuery;  // after "/paye-employers/v1/rest/", query included
    std::string body;          // POST only: the UTF-8 bytes sent and digested
    std::string sendingText;   // the status line while it runs ("" for none)
    std::string failureCaption;
    bool debugProxy = false;
    std::filesystem::path logFile;  // the connection log; empty: none
    // An answer other than 200 that the exchange reads itself (the
    // service's own "not found" to a status question): true keeps the
    // failure messages from the user.  Empty: every such answer is told.
    std::function<bool(const RosOutcome&)> expectedAnswer;
};

struct RosOutcome {
    bool sent = false;  // false: the signer refused, nothing went out
    int status = -1;
    std::string body;
    RosTransportFailure failure = RosTransportFailure::None;  // why no answer came
    long errorCode = 0;                                       // the client's code then
    std::string xDate;                                        // the x-date sent
    bool ok() const { return sent && status == 200; }
};

// Runs the call; on any status but 200 the user has been told through
// `prompter` (at most the client's failure and the status text) unless the
// call expected that answer.  An error raised while sending is told as
// "Request Error: " and its message, and the outcome then has no status (-1).
RosOutcome RunRosExchange(const RosService& service, const RosSigner& sign, const RosCall& call,
                          Prompter& prompter);

// The message for a request that got no answer; "" when one arrived.
std::string RosTransportFailureText(const RosHttpReply& reply);

// The query items of every request that the program builds go out as they
// are, unencoded, and are signed so: only A-Z and 0-9 may be put there.
// "" when the value may be sent, else the message for the user.
std::string RosQueryValueProblem(std::string_view label, std::string_view value);
// The agent TAIN goes out only in its issued shape (five digits and a
// capital letter) or not at all: "" when blank or well-formed, else the
// message for the user.
std::string RosAgentTainProblem(std::string_view tain);

}  // namespace tv
