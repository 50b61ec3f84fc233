// The text of payslip PDFs against the golden folders
// tests/golden/payslip_text/<case>/: input.txt (the table rows of one
// payment, written into a copy of the demonstration company) beside
// expected.txt (what `pdftotext -layout` reads from the payslip).  A case is
// added by adding a folder.  With TV_UPDATE_GOLDEN=1 the expected texts are
// written instead of compared.  Each page is also rendered to PNG under the
// build folder, to be looked at.

#include <gtest/gtest.h>

#include <QDir>
#include <fstream>
#include <sstream>

#include "common/test_support.h"
#include "payslip_run_fixture.h"
#include "pdf_tools.h"

namespace {

namespace fs = std::filesystem;

// Writes one text value into a field according to the field's type: 'N' as a decimal, 'D' as a
// date in the text form fromDtos reads, 'L' as true only for "T", and anything else as a string.
// An unknown field name fails the test and writes nothing.
void SetField(tv::xbase::Cursor& c, const std::string& name, const std::string& value) {
    const auto& table = c.table();
    const int i = table.fieldIndex(name);
    ASSERT_GE(i, 0) << name;
    switch (table.structure()[static_cast<std::size_t>(i)].type) {
        case 'N':
            c.setDecimal(name, value);
            break;
        case 'D':
            c.setDate(name, tv::Date::fromDtos(value).value());
            break;
        case 'L':
            c.setBool(name, value == "T");
            break;
        default:
            c.setString(name, value);
            break;
    }
}

// Takes "NAME=value|NAME=value" and splits each pair at its first '=', so a value may itself
// contain '='.
void SetFields(tv::xbase::Cursor& c, const std::string& assignments) {
    for (const std::string& a : tvtest::Split(assignments, '|')) {
        const auto eq = a.find('=');
        ASSERT_NE(eq, std::string::npos) << a;
        SetField(c, a.substr(0, eq), a.substr(eq + 1));
    }
}

// Holds what the "language" and "select" lines of input.txt choose: the payslip language, and
// which employee, pay index and tax week to print.
struct GoldenCase {
    bool irish = false;
    int empNo = 0, week = 0;
    std::string payNdx;
};

// Reads input.txt line by line, skipping blank lines and lines that start with '#'. "language = G"
// asks for Irish, and "select = <emp> <payNdx> <week>" picks the payment. Any other line is
// "<target>: <fields>": ACCOUNT edits the first account record, "EMPLOYEE <n>" edits employee n,
// and any other target appends a new row to the table of that name.
GoldenCase Apply(tvtest::DemoPayRun& demo, const fs::path& input) {
    GoldenCase gc;
    std::ifstream in(input);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("language = ", 0) == 0) {
            gc.irish = line.substr(11) == "G";
        } else if (line.rfind("select = ", 0) == 0) {
            std::istringstream s(line.substr(9));
            s >> gc.empNo >> gc.payNdx >> gc.week;
        } else {
            const auto colon = line.find(": ");
            const std::string target = line.substr(0, colon);
            const std::string fields = line.substr(colon + 2);
            // Each input line's write is made inside its own InAction call.
            tvtest::InAction([&] {
                if (target == "ACCOUNT") {
                    auto c = demo.db().cursor("ACCOUNT");
                    c.first();
                    c.edit();
                    SetFields(c, fields);
                    c.post();
                } else if (target.rfind("EMPLOYEE ", 0) == 0) {
                    auto c = demo.employee(std::stoi(target.substr(9)));
                    c.edit();
                    SetFields(c, fields);
                    c.post();
                } else {
                    auto c = demo.db().cursor(target);
                    c.append();
                    SetFields(c, fields);
                    c.post();
                }
            });
        }
    }
    return gc;
}

TEST(PayslipGolden, PdfTextOfEveryCase) {
    const fs::path golden = tvtest::fixturesDir().parent_path() / "golden" / "payslip_text";
    // Any value of the variable, not only 1, turns comparing into writing, since only its presence
    // is checked.
    const bool update = std::getenv("TV_UPDATE_GOLDEN") != nullptr;
    const fs::path pngDir = TV_OUTPUT_PNG_DIR;
    fs::create_directories(pngDir);
    int cases = 0;
    for (const auto& entry : fs::directory_iterator(golden)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        // A fresh demonstration company is made for each case, so one case's writes never reach
        // the next.
        tvtest::DemoPayRun demo;
        const GoldenCase gc = Apply(demo, entry.path() / "input.txt");
        tv::ClientDataSet list;
        tvtest::ProcessedWeek::Select(list, {{gc.empNo, gc.payNdx}});
        tv::PayslipRunContext ctx;
        ctx.session = &tvtest::Session();
        ctx.db = &demo.db();
        ctx.companyFolder = demo.folder();
        ctx.irish = gc.irish;
        tv::PayslipRunRequest request;
        request.selection = &list;
        request.taxWeek = std::to_string(gc.week);
        request.mode = 'C';
        request.output = 'P';
        const tv::PayslipOutcome out = tv::RunPayslips(ctx, request);
        // Exactly one payslip must come out, and its file is the one read back.
        ASSERT_EQ(out.produced, 1) << out.summary();
        const fs::path pdf = out.files.at(0);
        const tvtest::ToolResult text = tvtest::PdfText(pdf, {}, true);
        ASSERT_EQ(text.exitCode, 0) << text.err;
        // The exit code of pdftoppm is not checked, because the PNG is only for a person to look
        // at.
        tvtest::RunTool("pdftoppm", {"-png", "-r", "110", "-singlefile", tvtest::Q(pdf),
                                     tvtest::Q(pngDir / ("payslip_" + name))});
        const fs::path expected = entry.path() / "expected.txt";
        if (update) {
            // The text is written in binary so it is stored byte for byte as pdftotext gave it.
            std::ofstream(expected, std::ios::binary) << text.out;
        } else {
            ASSERT_TRUE(fs::exists(expected)) << "no expected.txt; the text is:\n" << text.out;
            // The comparison is byte for byte, so a change in spacing or in a line ending fails
            // the case.
            EXPECT_EQ(text.out, tvtest::ReadBytes(expected));
        }
        ++cases;
    }
    // A floor of three cases stops an empty or misplaced golden folder from passing with nothing
    // compared.
    EXPECT_GE(cases, 3);
}

}  // namespace
