#include "revenue/employer_identity.h"

#include "data/table_names.h"
#include "platform/values/text.h"
#include "platform/xbase/database.h"
#include "revenue/ros_exchange.h"

namespace tv {

namespace {

constexpr const char* kSoftware = "softwareUsed=Tallyvane&softwareVersion=25.00.00";

}  // namespace

EmployerIdentity ReadEmployerIdentity(xbase::Database& payroll) {
    EmployerIdentity id;
    xbase::Cursor account = payroll.cursor(tbl::Account);
    if (!account.first()) return id;
    id.regNo = TrimBlanks(account.getString(fld::EMPREGNO));
    id.agentTain = UpperAscii(TrimBlanks(account.getString(fld::AGTTAIN)));
    id.name = account.getString(fld::CONAME);
    id.companyId = account.getString(fld::COMP_ID);
    return id;
}

std::string EmployerIdentityProblem(const EmployerIdentity& id) {
    for (const std::string& problem :
         {RosQueryValueProblem("Employer Registered Number", id.regNo),
          RosQueryValueProblem("Agent TAIN", id.agentTain), RosAgentTainProblem(id.agentTain)})
        if (!problem.empty()) return problem;
    return {};
}

std::string AgentAndSoftwareQuery(const EmployerIdentity& id) {
    return (id.agentTain.empty() ? std::string() : "agentTain=" + id.agentTain + "&") + kSoftware;
}

std::string RunRequestPath(std::string_view service, const EmployerIdentity& id,
                           const std::string& runRef, const std::string& subId) {
    return std::string(service) + "/" + id.regNo + "/2025/" + runRef +
           (subId.empty() ? "" : "/" + subId) + "?" + AgentAndSoftwareQuery(id);
}

}  // namespace tv
