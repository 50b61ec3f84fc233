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

}  // namespace tv
