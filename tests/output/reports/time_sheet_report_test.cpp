// The time-sheet report: its row builder (period shares, tax basis, lines
// under taxable or non-taxable) and its display list against the golden
// folders tests/golden/time_sheet_report/<case>/: input.txt beside
// expected.txt (the dump).  With TV_UPDATE_GOLDEN=1 the dumps are written.

#include "output/reports/time_sheet_report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/test_support.h"

namespace {

namespace fs = std::filesystem;
using tv::Money;

Money M(const char* text) {
    return Money::parseOrThrow(text);
}

TEST(TimeSheetReport, PeriodSharesRoundUpToTheCentAfterFourDecimals) {
    struct Case {
        const char* annual;
        char interval;
        const char* share;
    };
    for (const Case& c : {Case{"4000.00", 'W', "76.93"},    // 76.9231 -> up
                          Case{"4000.00", 'M', "333.34"},   // 333.3333 -> up
                          Case{"44000.00", 'W', "846.16"},  // 846.1538
                          Case{"5200.00", 'W', "100.00"},   // exact stays
                          Case{"0.52", 'F', "0.01"}})
        EXPECT_EQ(tv::PeriodShare(M(c.annual), c.interval), M(c.share)) << c.annual;
    EXPECT_EQ(tv::TimeSheetReportTitle('M'), "Monthly Time Sheet Report");
    EXPECT_EQ(tv::TimeSheetReportTitle('W'), "Weekly Time Sheet Report");
    EXPECT_EQ(tv::TaxBasisText("W"), "Week1/Mth1");
    EXPECT_EQ(tv::TaxBasisText("X"), "");
}

TEST(TimeSheetReport, LinesGoUnderTheirColumnAndAnEmployeeWithoutLinesGetsNoFooter) {
    tv::TimeSheetEmployee with;
    with.empNo = 1;
    with.hasSheet = true;
    with.sheetTaxable = M("600");
    with.sheetNonTaxable = M("25");
    with.lines = {{"Basic", M("39"), M("600"), true}, {"Travel", M("1"), M("25"), false}};
    tv::TimeSheetEmployee without;
    without.empNo = 2;
    const std::vector<tv::Row> rows = tv::BuildTimeSheetRows({with, without}, 'W');
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(std::get<Money>(rows[0][tv::kTsTaxable]), M("600"));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(rows[0][tv::kTsNonTaxable]));
    EXPECT_EQ(std::get<Money>(rows[1][tv::kTsNonTaxable]), M("25"));
    EXPECT_FALSE(std::get<bool>(rows[2][tv::kTsHasLines]));

    tv::BandedReport report(tv::TimeSheetReportDef('W', 5, tv::Date::fromYmd(2025, 2, 7)), rows,
                            {});
    const QString text = report.page(1)->allText();
    EXPECT_EQ(text.count("40.00"), 1);  // units of employee 1 only
    EXPECT_EQ(text.count("Tax Credits:"), 2);
}

std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, sep);) parts.push_back(part);
    return parts;
}

TEST(TimeSheetReport, DisplayListOfEveryGoldenCase) {
    const fs::path golden = tvtest::fixturesDir().parent_path() / "golden" / "time_sheet_report";
    const bool update = std::getenv("TV_UPDATE_GOLDEN") != nullptr;
    int cases = 0;
    for (const auto& entry : fs::directory_iterator(golden)) {
        SCOPED_TRACE(entry.path().filename().string());
        char interval = 'W';
        int week = 1;
        tv::Date printed = tv::Date::fromYmd(2025, 1, 1);
        std::vector<tv::TimeSheetEmployee> employees;
        std::ifstream in(entry.path() / "input.txt");
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            const auto eq = line.find(" = ");
            const std::string key = line.substr(0, eq), value = line.substr(eq + 3);
            const std::vector<std::string> p = Split(value, '|');
            if (key == "interval") interval = value.at(0);
            if (key == "week") week = std::stoi(value);
            if (key == "printed") printed = tv::Date::fromIso(value).value();
            if (key == "employee") {
                tv::TimeSheetEmployee e;
                e.empNo = std::stoi(p.at(0));
                e.firstName = p.at(1);
                e.lastName = p.at(2);
                e.taxBasis = p.at(3);
                e.annualTaxCredit = M(p.at(4).c_str());
                e.annualCutOff = M(p.at(5).c_str());
                if (p.at(6) != "-") e.ceased = tv::Date::fromIso(p.at(6));
                e.hasSheet = p.at(7) == "T";
                e.includesHolidays = p.at(8) != "0";
                e.holidayPeriods = std::stoll(p.at(8));
                e.sheetTaxable = M(p.at(9).c_str());
                e.sheetNonTaxable = M(p.at(10).c_str());
                employees.push_back(e);
            }
            if (key == "line")
                employees.back().lines.push_back(
                    {p.at(0), M(p.at(1).c_str()), M(p.at(2).c_str()), p.at(3) == "T"});
        }
        const std::vector<tv::Row> rows = tv::BuildTimeSheetRows(employees, interval);
        tv::BandedReport report(tv::TimeSheetReportDef(interval, week, printed), rows, {});
        const std::string dump = tv::DumpPages(tv::AllPages(report)).toStdString();
        const fs::path expected = entry.path() / "expected.txt";
        if (update)
            std::ofstream(expected, std::ios::binary) << dump;
        else
            EXPECT_EQ(dump, tvtest::ReadBytes(expected));
        ++cases;
    }
    EXPECT_GT(cases, 0);
}

}  // namespace
