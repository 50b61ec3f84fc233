#pragma once
// Who the company is to the revenue service, as its ACCOUNT record holds
// it: the employer's registered number and the agent's TAIN that every
// exchange puts in its path and query, and the employer's name and
// company ID that a submission's header and record carry.
//
// One reader for all the exchanges, so that they send the same identity:
// the registered number and TAIN without surrounding blanks, the TAIN in
// capitals (the service refuses a lower-case one); the name and company ID
// as stored.  A company without an ACCOUNT record reads as all empty, which
// each exchange then refuses with its own message before anything is sent.

#include <string>
#include <string_view>

namespace tv {

namespace xbase {
class Database;
}

struct EmployerIdentity {
    std::string regNo;      // EMPREGNO
    std::string agentTain;  // AGTTAIN
    std::string name;       // CONAME
    std::string companyId;  // COMP_ID
};

EmployerIdentity ReadEmployerIdentity(xbase::Database& payroll);

// Why the identity cannot go into a request (a registered number or TAIN
// with other characters than capitals and digits, a TAIN not in its issued
// shape): the first such message for the user; empty when it can go.
std::string EmployerIdentityProblem(const EmployerIdentity& id);

// The end of every query this program builds: the agent, when there is one,
// and the software: "agentTain=<TAIN>&softwareUsed=...&softwareVersion=...".
std::string AgentAndSoftwareQuery(const EmployerIdentity& id);

// The path and query of a request about a run of the 2025 tax year, or
// about one submission of it when `subId` is given:
// "<service>/<number>/2025/<run>[/<submission>]?<agent and software>".
std::string RunRequestPath(std::string_view service, const EmployerIdentity& id,
                           const std::string& runRef, const std::string& subId);

}  // namespace tv
