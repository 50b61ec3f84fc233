// The expense and benefit submission bodies against the golden folders
// tests/golden/expense_submission/<case>/: input.json (the company rows,
// the identifiers and the moment of building) beside expected.json.  A
// "Cor_" submission ID sends the corrections of its run reference, any
// other the new items.  A case is added by adding a folder.  Every
// expected body is also checked against the service's contract when the
// outside reference is present.
#include <gtest/gtest.h>
#include <strings.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "common/company_fixture.h"
#include "common/test_support.h"
#include "revenue/expenses/expense_ids.h"
#include "revenue/expenses/expense_submission.h"
#include "revenue/expenses/expense_submission_body.h"
#include "revenue/golden_case_tables.h"

namespace {

namespace fs = std::filesystem;

// The golden folders sit beside the fixtures directory, under golden/expense_submission.
fs::path ExpenseGoldenDir() {
    return tvtest::fixturesDir().parent_path() / "golden" / "expense_submission";
}

fs::path ExpenseValidatorScript() {
    return tvtest::fixturesDir().parent_path() / "revenue" / "expense_submission_validate.py";
}

using tvtest::AddTables;
using tvtest::Moment;

// This loads the case's tables into a fresh company, gathers items as of the case's day, assigns
// the case's identifiers and returns the built body.
std::string BuildExpenseCase(const fs::path& folder) {
    const nlohmann::json input = nlohmann::json::parse(tvtest::ReadBytes(folder / "input.json"));
    tvtest::CompanyFixture company;
    tvtest::InAction([&] { AddTables(company.db(), input["tables"]); });
    const nlohmann::json& build = input["build"];
    const std::string runRef = build["runRef"].get<std::string>();
    const std::string subId = build["subId"].get<std::string>();
    // rfind at position 0 matches only a "Cor_" prefix.
    const bool correction = subId.rfind("Cor_", 0) == 0;
    tv::expenses::ExpenseSubmissionPlan plan = tv::expenses::GatherExpenseItems(
        company.db(), *tv::Date::fromIso(build["today"].get<std::string>()));
    EXPECT_TRUE(plan.canSubmit());
    for (auto& l : plan.lines) {
        EXPECT_EQ(l.invalidReason, "");
        const bool isNew = l.kind == tv::expenses::LineKind::New;
        // In a correction, lines that are not new and belong to this run reference take the Cor_
        // ID, and new lines stay unassigned. Otherwise only new lines take both identifiers.
        if (correction && !isNew && l.row.runRef == runRef) l.row.subId = subId;
        if (!correction && isNew) {
            l.row.runRef = runRef;
            l.row.subId = subId;
        }
    }
    // IDs come from the company's prefix and a fixed moment from the case, so the same input
    // always yields the same body.
    tv::LineItemIdSequence ids(tv::expenses::LineItemPrefix(build["companyId"].get<std::string>()),
                               Moment(build["now"].get<std::string>()), {});
    return tv::expenses::BuildExpensesBenefitsJson(plan.lines, plan.deletions, runRef, subId, ids);
}

TEST(ExpenseSubmissionGolden, BodiesMatchTheirFolders) {
    int cases = 0;
    for (const auto& entry : fs::directory_iterator(ExpenseGoldenDir())) {
        if (!entry.is_directory()) continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string body = BuildExpenseCase(entry.path());
        const fs::path expected = entry.path() / "expected.json";
        // With TV_WRITE_GOLDEN set, expected.json is overwritten before the comparison, so that
        // comparison always passes.
        if (std::getenv("TV_WRITE_GOLDEN")) {  // regenerating: review the diff
            std::ofstream(expected, std::ios::binary) << body;
        }
        // A folder without expected.json prints the built body and is not counted.
        if (!fs::exists(expected)) {
            ADD_FAILURE() << "no expected.json; the body is:\n" << body;
            continue;
        }
        EXPECT_EQ(body, tvtest::ReadBytes(expected));
        ++cases;
    }
    // At least six compared cases are required, so an empty or misplaced golden directory fails.
    EXPECT_GE(cases, 6);
}

TEST(ExpenseSubmissionGolden, EveryExpectedBodyMeetsTheContract) {
    TV_SKIP_WITHOUT_REFERENCE();
    const fs::path contract =
        tvtest::referenceDir() / "revenue" / "paye-employers-rest-api-pit4.json";
    // All expected files go to a single validator run, each path in single quotes for the shell.
    std::string command =
        "python3 '" + ExpenseValidatorScript().string() + "' '" + contract.string() + "'";
    int bodies = 0;
    for (const auto& entry : fs::directory_iterator(ExpenseGoldenDir())) {
        if (!fs::exists(entry.path() / "expected.json")) continue;
        command += " '" + (entry.path() / "expected.json").string() + "'";
        ++bodies;
    }
    ASSERT_GE(bodies, 6);
    const int rc = std::system(command.c_str());
    // Exit status 2 is read as the jsonschema module being absent, and any other non-zero status
    // fails the test.
    if (WIFEXITED(rc) && WEXITSTATUS(rc) == 2)
        GTEST_SKIP() << "skipped: python3-jsonschema missing";
    EXPECT_EQ(rc, 0) << command;
}

}  // namespace
