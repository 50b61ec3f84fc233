// The identity every exchange sends comes from one read of the ACCOUNT
// record: a TAIN typed in lower case or with blanks around the numbers
// must not reach a path or query as typed, and a company without the
// record reads as empty rather than as another company's values.
#include "revenue/employer_identity.h"

#include <gtest/gtest.h>

#include "common/company_fixture.h"

namespace {

using namespace tv;
using tvtest::AddRow;

TEST(EmployerIdentity, TrimsTheNumbersAndPutsTheTainInCapitals) {
    tvtest::CompanyFixture company;
    AddRow("ACCOUNT", {{"EMPREGNO", " 9001234H"},
                       {"AGTTAIN", " ab12c"},
                       {"CONAME", "  Tallyvane Demo Ltd"},
                       {"COMP_ID", " TV1"},
                       {"VERSION", "25.0000"}});
    const EmployerIdentity id = ReadEmployerIdentity(company.db());
    EXPECT_EQ(id.regNo, "9001234H");
    EXPECT_EQ(id.agentTain, "AB12C");
    // The name and company ID go out as stored (a header field, not a key).
    EXPECT_EQ(id.name, "  Tallyvane Demo Ltd");
    EXPECT_EQ(id.companyId, " TV1");
}

TEST(EmployerIdentity, NoAccountRecordReadsAsEmpty) {
    tvtest::CompanyFixture company;
    const EmployerIdentity id = ReadEmployerIdentity(company.db());
    EXPECT_TRUE(id.regNo.empty());
    EXPECT_TRUE(id.agentTain.empty());
    EXPECT_TRUE(id.name.empty());
    EXPECT_TRUE(id.companyId.empty());
}

// What the service would refuse, or sign as something else, is stopped
// before a request is built; the first fault is the one the user is told.
TEST(EmployerIdentity, ProblemNamesTheFirstFaultOnly) {
    const struct {
        EmployerIdentity id;
        const char* says;  // a part of the message; "" when the identity may go
    } cases[] = {
        {{"9001234H", "", "", ""}, ""},
        {{"9001234H", "12345A", "", ""}, ""},
        {{"9001234h", "12345A", "", ""}, "Employer Registered Number"},
        {{"9001234H", "12 45A", "", ""}, "Agent TAIN"},
        {{"9001234H", "1234AB", "", ""}, "TAIN"},
        {{"9001-34H", "1-345A", "", ""}, "Employer Registered Number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.regNo + " / " + c.id.agentTain);
        const std::string problem = EmployerIdentityProblem(c.id);
        if (std::string(c.says).empty())
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    }
}

TEST(EmployerIdentity, RunPathNamesTheSubmissionAndTheAgentOnlyWhenGiven) {
    const EmployerIdentity employer{"9001234H", "", "", ""};
    const EmployerIdentity agent{"9001234H", "12345A", "", ""};
    EXPECT_EQ(RunRequestPath("payroll", employer, "Mar2025", ""),
              "payroll/9001234H/2025/Mar2025?softwareUsed=Tallyvane&softwareVersion=25.00.00");
    EXPECT_EQ(RunRequestPath("enhanced_reporting", agent, "Mar2025", "Exp_01"),
              "enhanced_reporting/9001234H/2025/Mar2025/Exp_01?agentTain=12345A&"
              "softwareUsed=Tallyvane&softwareVersion=25.00.00");
}

}  // namespace
