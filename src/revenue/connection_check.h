#pragma once
// The revenue connection check: one signed GET of the service's handshake
// resource, which proves that the company's certificate, registration
// number and TAIN are accepted.

#include <filesystem>
#include <string>

#include "revenue/ros_exchange.h"

namespace tv {

struct ConnectionCheckInputs {
    std::string regNo;      // employer registration number, trimmed
    std::string agentTain;  // blank when not filed by an agent
    RosTestFlags flags;
    bool debugProxy = false;
    std::filesystem::path logFile;  // the connection log; empty: none
};

// "employerRegistrationNumber=N&" (when set), the software items, then
// "&agentTain=T" (when set).
std::string HandshakeQuery(const std::string& regNo, const std::string& agentTain);

// The connection log of a company: "ROSTEST/IndyLog.txt" in its folder.
std::filesystem::path ConnectionLogPath(const std::filesystem::path& companyFolder);

// True when the service answered 200; otherwise the user has been told
// why through `prompter` (nothing is said when the signature was refused
// or cancelled).
bool RosHandshake(const RosService& service, const RosSigner& sign, const ConnectionCheckInputs& in,
                  Prompter& prompter);

}  // namespace tv
