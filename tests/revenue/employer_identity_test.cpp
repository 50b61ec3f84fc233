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

}  // namespace
