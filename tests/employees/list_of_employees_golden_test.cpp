// The List of Employees file against the golden folders
// tests/golden/list_of_employees/<case>/: input.txt (the company and the
// listed rows, in the order written) beside expected.xml.  Every expected
// file is also checked by the revenue service's schemas when the reference
// material is beside the project.  With TV_UPDATE_GOLDEN=1 the expected
// files are written instead.
//
// input.txt: "company = regNo|name|addr1|addr2|addr3|phone|contact" and
// one "row = ppsn|surname|forename|dob|empNo|empId|start|exclusion|
// exclusionStart|exclusionEnd|director" per employee; dates CCYYMMDD or
// blank, flags 0 or 1; "#" starts a comment line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "employees/list_of_employees_file.h"
#include "list_of_employees_schema.h"
#include "platform/values/text.h"

namespace fs = std::filesystem;

namespace {

// getline gives no part after a trailing "|", so one is added. "a|b|" gives "a", "b" and "", which
// keeps each row at its 11 fields, while empty text gives no parts.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, '|')) parts.push_back(part);
    if (!text.empty() && text.back() == '|') parts.emplace_back();
    return parts;
}

// A text that fromDtos refuses fails the test but still yields a default Date, so the rest of the
// file is read.
tv::Date DateOf(const std::string& text) {
    const auto date = tv::Date::fromDtos(text);
    EXPECT_TRUE(date.has_value()) << "not a CCYYMMDD date: " << text;
    return date.value_or(tv::Date());
}

struct GoldenInput {
    tv::LoeCompany company;
    std::vector<tv::LoeRow> rows;
};

// Blank and "#" lines are skipped. On a line with no " = ", find returns npos, so kind is the
// whole line and is reported as unknown. A line with too few fields throws from at(), which fails
// the test.
GoldenInput ReadInput(const fs::path& file) {
    GoldenInput in;
    std::ifstream stream(file);
    std::string line;
    while (std::getline(stream, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto eq = line.find(" = ");
        const std::string kind = line.substr(0, eq);
        const auto p = Split(line.substr(eq + 3));
        if (kind == "company") {
            in.company = {p.at(0), p.at(1), p.at(2), p.at(3), p.at(4), p.at(5), p.at(6)};
        } else if (kind == "row") {
            tv::LoeRow r;
            r.ppsn = p.at(0);
            r.surname = p.at(1);
            r.forename = p.at(2);
            r.dob = DateOf(p.at(3));
            r.empNo = std::stoi(p.at(4));
            // The employee number is right-justified to 5 characters, so "7" becomes "    7".
            r.empRefNum = tv::RightJustify(p.at(4), 5);
            r.empId = p.at(5);
            r.start = DateOf(p.at(6));
            // The flags are true only for exactly "1", so "0", blank or any other text gives
            // false.
            r.exclusionOrder = p.at(7) == "1";
            r.exclusionStart = DateOf(p.at(8));
            r.exclusionEnd = DateOf(p.at(9));
            r.director = p.at(10) == "1";
            in.rows.push_back(r);
        } else {
            ADD_FAILURE() << "unknown line " << line;
        }
    }
    return in;
}

TEST(ListOfEmployeesGolden, EveryCase) {
    const fs::path golden = tvtest::fixturesDir().parent_path() / "golden" / "list_of_employees";
    const bool haveSchemas = fs::is_directory(tvtest::referenceDir());
    int cases = 0;
    // Each folder under golden is one case, and its file is written to a fresh temporary folder. A
    // false result from WriteListOfEmployeesFile means success.
    for (const auto& entry : fs::directory_iterator(golden)) {
        SCOPED_TRACE(entry.path().filename().string());
        const GoldenInput in = ReadInput(entry.path() / "input.txt");
        tvtest::TempDir dir;
        const fs::path written = dir / "EmployeeList.xml";
        ASSERT_FALSE(tv::WriteListOfEmployeesFile(written, in.company, in.rows));
        const std::string bytes = tvtest::ReadBytes(written);
        const fs::path expected = entry.path() / "expected.xml";
        // With TV_UPDATE_GOLDEN set, the written bytes become expected.xml before the comparison,
        // which then passes.
        if (std::getenv("TV_UPDATE_GOLDEN") != nullptr)
            std::ofstream(expected, std::ios::binary) << bytes;
        ASSERT_TRUE(fs::exists(expected)) << "no expected.xml; the file is:\n" << bytes;
        EXPECT_EQ(bytes, tvtest::ReadBytes(expected));
        if (haveSchemas) {
            const auto verdict = tvtest::ValidateListOfEmployees(expected);
            EXPECT_TRUE(verdict.valid) << verdict.output;
        }
        ++cases;
    }
    // At least three case folders must exist, so an empty or misplaced golden folder fails.
    EXPECT_GE(cases, 3);
    // The skip comes after every comparison, so those still count, and it only reports that the
    // schema check was not run.
    if (!haveSchemas)
        GTEST_SKIP() << "compared " << cases << " cases; the schema check was skipped: the "
                     << "outside reference " << tvtest::referenceDir()
                     << " is not beside the project";
}

}  // namespace
