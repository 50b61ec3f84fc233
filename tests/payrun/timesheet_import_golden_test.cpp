// Time-sheet CSV files read against the golden folders
// tests/golden/timesheet_import/<case>/: input.csv (the file as a
// spreadsheet or clocking system leaves it), setup.json (the stored set-up,
// the company's employees and the run's status list) and expected.txt (what
// the import dialog shows and hands back).  A case is added by adding a
// folder.  With TV_UPDATE_GOLDEN=1 the expected files are written.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/test_support.h"
#include "payrun/timesheet_import.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

using tvtest::ReadBytes;

// Joins fields with " | " so that each preview line or heading list takes one line of the dump;
// {"a","b"} gives "a | b", and an empty list gives an empty string.
std::string Join(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) out += (i ? " | " : "") + fields[i];
    return out;
}

// Writes everything the reader returns in a fixed text layout, so that a whole case compares as
// one string against expected.txt and any change in wording, order or number format shows up as a
// difference.
std::string Dump(const TimeSheetFile& f) {
    std::ostringstream out;
    out << "preview:\n";
    for (const auto& line : f.preview) out << "  " << Join(line) << "\n";
    out << "headings: " << Join(f.headings) << "\n";
    out << "notes:\n";
    for (const auto& n : f.notes) out << "  " << n << "\n";
    out << "columns:\n";
    for (const ImportColumn& c : f.columns)
        out << "  " << c.position << " " << c.title() << " total " << c.total.toGroupedString(2)
            << "\n";
    out << "rows:\n";
    for (const ImportRow& r : f.rows) {
        // The tick shows updateOk. The key, the stored name, the file's name and the works number
        // are quoted, so blank or padded values stay visible.
        out << "  line " << r.lineNo << " " << (r.updateOk ? "[x]" : "[ ]") << " emp " << r.empNo
            << " key \"" << r.tsNum << "\" name \"" << r.empName << "\" file \"" << r.tsEmpName
            << "\" works \"" << r.worksNo << "\" amounts";
        for (Money a : r.amounts) out << " " << a.toString(4);
        out << "\n    note: " << r.note << "\n";
    }
    out << "import count: " << f.importCount << "\n";
    out << "result:\n";
    // Lists the rows ImportedRowsOf hands back, one per employee and rate, so a case checks both
    // the grid and what would be imported.
    for (const ImportedTimeSheetRow& r : ImportedRowsOf(f))
        out << "  " << r.empNo << " " << r.rateDesc << " " << r.units.toString(4) << "\n";
    return out.str();
}

}  // namespace

TEST(TimeSheetImportGolden, EveryCase) {
    const fs::path golden = tvtest::fixturesDir().parent_path() / "golden" / "timesheet_import";
    // Only the variable's presence is tested, so any value, even "0" or an empty one, turns on
    // writing.
    const bool update = std::getenv("TV_UPDATE_GOLDEN") != nullptr;
    int cases = 0;
    // Every entry of the folder is taken as a case folder. Each case builds its own set-up, so the
    // unspecified order of directory_iterator does not matter.
    for (const auto& entry : fs::directory_iterator(golden)) {
        SCOPED_TRACE(entry.path().filename().string());
        const nlohmann::json j = nlohmann::json::parse(ReadBytes(entry.path() / "setup.json"));
        ImportSetup setup;
        setup.headingLine = j.at("headingLine").get<int>();
        // A "link" of "externalId" selects matching by External ID; any other value matches on the
        // employee number.
        setup.byExternalId = j.at("link").get<std::string>() == "externalId";
        setup.keyHeading = j.at("key").get<std::string>();
        setup.nameHeading = j.at("name").get<std::string>();
        for (const auto& m : j.at("mappings"))
            setup.mappings.push_back({m.at(0).get<std::string>(), m.at(1).get<std::string>()});
        std::vector<ImportEmployee> employees;
        for (const auto& e : j.at("employees"))
            employees.push_back({e.at(0).get<int>(), e.at(1).get<std::string>(),
                                 e.at(2).get<std::string>(), e.at(3).get<std::string>()});
        std::vector<ImportStatusRow> status;
        for (const auto& s : j.at("status")) {
            // An empty reason string becomes ' ', the blank reason the unit tests use for an
            // employee free to take a sheet.
            const std::string reason = s.at(2).get<std::string>();
            status.push_back(
                {s.at(0).get<int>(), s.at(1).get<bool>(), reason.empty() ? ' ' : reason[0]});
        }
        const std::string dump = Dump(
            ReadTimeSheetFile(ReadBytes(entry.path() / "input.csv"), setup, employees, status));
        const fs::path expected = entry.path() / "expected.txt";
        // The temporary stream is flushed and closed at the end of this statement, so the
        // comparison below reads the file just written and passes in update mode.
        if (update) std::ofstream(expected, std::ios::binary) << dump;
        EXPECT_EQ(dump, ReadBytes(expected));
        ++cases;
    }
    // Makes sure a misplaced or empty golden folder cannot pass silently with no cases run.
    EXPECT_GE(cases, 3);
}
