#include "revenue/connection_check.h"

#include "platform/prompts.h"
#include "platform/values/text.h"

namespace tv {

namespace {

constexpr const char* kSoftware = "softwareUsed=Tallyvane&softwareVersion=25.00.00";
constexpr const char* kFailedCaption = "Connectivity Test Failed";

}  // namespace

std::string HandshakeQuery(const std::string& regNo, const std::string& agentTain) {
    std::string query;
    if (!IsBlankText(regNo)) query += "employerRegistrationNumber=" + regNo + "&";
    query += kSoftware;
    if (!IsBlankText(agentTain)) query += "&agentTain=" + agentTain;
    return query;
}

std::filesystem::path ConnectionLogPath(const std::filesystem::path& companyFolder) {
    return companyFolder / "ROSTEST" / "IndyLog.txt";
}

bool RosHandshake(const RosService& service, const RosSigner& sign, const ConnectionCheckInputs& in,
                  Prompter& prompter) {
    const std::string regNo = TrimBlanks(in.regNo);
    const std::string tain = TrimBlanks(in.agentTain);
    for (const std::string& problem :
         {RosQueryValueProblem("Employer Registered Number", regNo),
          RosQueryValueProblem("Agent TAIN", tain), RosAgentTainProblem(tain)}) {
        if (!problem.empty()) {
            prompter.warning(problem, kFailedCaption);
            return false;
        }
    }
    RosCall call;
    call.endpoint = &ros_endpoints::kHandshake;
    call.environment = ResolveRosEnvironment(in.flags);
    call.pathAndQuery = "handshake?" + HandshakeQuery(regNo, tain);
    call.failureCaption = kFailedCaption;
    call.debugProxy = in.debugProxy;
    call.logFile = in.logFile;
    return RunRosExchange(service, sign, call, prompter).ok();
}

}  // namespace tv
