// The payroll submission bodies against the golden folders
// tests/golden/payroll_submission/<case>/: input.json (the company rows and
// the moment of building) beside expected.json; pending adjustments of a
// case are sent under its run reference.  A case is added by adding a
// folder.  Every expected body is also checked against the service's
// contract when the outside reference is present.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "common/company_fixture.h"
#include "common/test_support.h"
#include "revenue/golden_case_tables.h"
#include "revenue/submission/payroll_submission_body.h"
#include "revenue/submission/submission_gather.h"

namespace {

namespace fs = std::filesystem;

fs::path PayrollGoldenDir() {
    return tvtest::fixturesDir().parent_path() / "golden" / "payroll_submission";
}

fs::path PayrollValidatorScript() {
    return tvtest::fixturesDir().parent_path() / "revenue" / "validate_payroll_body.py";
}

using tvtest::AddTables;
using tvtest::Moment;

// Reads input.json, loads its "tables" rows into a fresh company inside one action, then gathers
// what is pending as of build.today. Each payment and adjustment is stamped with the case's IDs,
// and the body is built from them, so the output depends only on the folder.
std::string BuildPayrollCase(const fs::path& folder) {
    const nlohmann::json input = nlohmann::json::parse(tvtest::ReadBytes(folder / "input.json"));
    tvtest::CompanyFixture company;
    tvtest::InAction([&] { AddTables(company.db(), input["tables"]); });
    const nlohmann::json& build = input["build"];
    const std::string runRef = build["runRef"].get<std::string>();
    const std::string subId = build["subId"].get<std::string>();
    tv::SubmissionItems items = tv::GatherSubmissionItems(
        company.db(), *tv::Date::fromIso(build["today"].get<std::string>()));
    std::vector<tv::SubmissionLine> lines;
    for (auto& p : items.payments) {
        EXPECT_FALSE(p.invalid) << p.reason;
        // A payment that already carries a run reference keeps it. Only a blank one takes the
        // case's runRef, while every line takes the case's subId.
        if (p.line.text("PR_RunRef").empty()) p.line.set("PR_RunRef", runRef);
        p.line.set("PR_SubID", subId);
        lines.push_back(p.line);
    }
    for (auto& a : items.adjustments.rows) {  // a case of adjustments names their IDs
        EXPECT_FALSE(a.invalid) << a.reason;
        // Unlike payments, adjustments always take the case's run reference, whatever they
        // carried.
        a.line.set("PR_RunRef", runRef);
        a.line.set("PR_SubID", subId);
        lines.push_back(a.line);
    }
    std::vector<tv::SubmissionDeletion> deletions(items.deletions.begin(), items.deletions.end());
    // Line item IDs come from the case's companyId prefix and its "now" moment, so the IDs in the
    // body follow from input.json.
    tv::LineItemIdSequence ids(tv::LineItemIdPrefix(build["companyId"].get<std::string>()),
                               Moment(build["now"].get<std::string>()), {});
    return tv::BuildPayslipsJson(lines, deletions, runRef, subId, ids);
}

TEST(PayrollSubmissionGolden, BodiesMatchTheirFolders) {
    int cases = 0;
    // Plain files beside the case folders are skipped. Each subfolder is one case.
    for (const auto& entry : fs::directory_iterator(PayrollGoldenDir())) {
        if (!entry.is_directory()) continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string body = BuildPayrollCase(entry.path());
        const fs::path expected = entry.path() / "expected.json";
        // expected.json is written before it is compared, so a regenerating run always matches and
        // still counts each case.
        if (std::getenv("TV_WRITE_GOLDEN")) {  // regenerating: review the diff
            std::ofstream(expected, std::ios::binary) << body;
        }
        // A case with no expected.json fails without being counted, and its body is printed so it
        // can be saved as expected.json.
        if (!fs::exists(expected)) {
            ADD_FAILURE() << "no expected.json; the body is:\n" << body;
            continue;
        }
        EXPECT_EQ(body, tvtest::ReadBytes(expected));
        ++cases;
    }
    // At least five cases must be compared, so a golden folder that has lost cases fails here.
    EXPECT_GE(cases, 5);
}

TEST(PayrollSubmissionGolden, EveryExpectedBodyMeetsTheContract) {
    TV_SKIP_WITHOUT_REFERENCE();
    const fs::path contract =
        tvtest::referenceDir() / "revenue" / "paye-employers-rest-api-pit4.json";
    std::string command =
        "python3 '" + PayrollValidatorScript().string() + "' '" + contract.string() + "'";
    int bodies = 0;
    // Every expected.json is passed to one run of the script, each path in single quotes.
    for (const auto& entry : fs::directory_iterator(PayrollGoldenDir())) {
        if (!fs::exists(entry.path() / "expected.json")) continue;
        command += " '" + (entry.path() / "expected.json").string() + "'";
        ++bodies;
    }
    ASSERT_GE(bodies, 5);
    const int rc = std::system(command.c_str());
    // Exit status 2 from the script means jsonschema is missing, and the test is skipped. Any
    // other non-zero status fails.
    if (WIFEXITED(rc) && WEXITSTATUS(rc) == 2)
        GTEST_SKIP() << "skipped: python3-jsonschema missing";
    EXPECT_EQ(rc, 0) << command;
}

}  // namespace
