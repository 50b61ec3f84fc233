// The time-sheet report: its row builder (period shares, tax basis, lines
// under taxable or non-taxable) and its display list against the golden
// folders tests/golden/time_sheet_report/<case>/: input.txt beside
// expected.txt (the dump).  With TV_UPDATE_GOLDEN=1 the dumps are written.

#include "output/reports/time_sheet_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/test_support.h"
#include "common/test_values.h"
#include "output/page_fit.h"
#include "output/reports/report_outputs.h"
#include "payrun/period_processing_fixture.h"

namespace {

namespace fs = std::filesystem;
using tv::Money;

using tvtest::M;

// PeriodShare divides the annual amount by 52, 26 or 12 periods, takes it to four decimals and
// then rounds up to the cent. For example, 4000.00 / 52 = 76.923077 gives 76.9231, which becomes
// 76.93.
TEST(TimeSheetReport, PeriodSharesRoundUpToTheCentAfterFourDecimals) {
    struct Case {
        const char* annual;
        char interval;
        const char* share;
    };
    // The 44000.00 weekly case shows that rounding goes upward even when the digit after the cent
    // is below five: 846.1538 becomes 846.16.
    for (const Case& c : {Case{"4000.00", 'W', "76.93"},     // 76.9231 -> up
                          Case{"4000.00", 'M', "333.34"},    // 333.3333 -> up
                          Case{"44000.00", 'W', "846.16"},   // 846.1538
                          Case{"5200.00", 'W', "100.00"},    // exact stays
                          Case{"4000.00", 'F', "153.85"},    // 153.8462 -> up
                          Case{"44000.00", 'F', "1692.31"},  // 1692.3077 -> up
                          Case{"0.52", 'F', "0.02"}})        // a fortnight is 1/26
        EXPECT_EQ(tv::PeriodShare(M(c.annual), c.interval), M(c.share))
            << c.annual << " " << c.interval;
    EXPECT_EQ(tv::TimeSheetReportTitle('M'), "Monthly Time Sheet Report");
    EXPECT_EQ(tv::TimeSheetReportTitle('F'), "Fortnightly Time Sheet Report");
    EXPECT_EQ(tv::TimeSheetReportTitle('W'), "Weekly Time Sheet Report");
    // Only a known basis code has a text; any other code gives an empty string.
    EXPECT_EQ(tv::TaxBasisText("W"), "Week1/Mth1");
    EXPECT_EQ(tv::TaxBasisText("X"), "");
}

TEST(TimeSheetReport, LinesGoUnderTheirColumnAndAnEmployeeWithoutLinesGetsNoFooter) {
    tv::TimeSheetEmployee with;
    with.empNo = 1;
    with.hasSheet = true;
    with.sheetTaxable = M("600");
    with.sheetNonTaxable = M("25");
    // Each line is a description, units, total and whether it is taxable; Travel is the
    // non-taxable one.
    with.lines = {{"Basic", M("39"), M("600"), true}, {"Travel", M("1"), M("25"), false}};
    tv::TimeSheetEmployee without;
    without.empNo = 2;
    // Employee 1 gives one row per line and employee 2, who has no lines, gives a single row,
    // three rows in all.
    const std::vector<tv::Row> rows = tv::BuildTimeSheetRows({with, without}, 'W');
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(std::get<Money>(rows[0][tv::kTsTaxable]), M("600"));
    // A taxable line leaves the non-taxable column blank rather than 0.00.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(rows[0][tv::kTsNonTaxable]));
    EXPECT_EQ(std::get<Money>(rows[1][tv::kTsNonTaxable]), M("25"));
    EXPECT_FALSE(std::get<bool>(rows[2][tv::kTsHasLines]));

    tv::BandedReport report(tv::TimeSheetReportDef('W', 5, tv::Date::fromYmd(2025, 2, 7)), rows,
                            {});
    const QString text = report.page(1)->allText();
    // The 39 + 1 units make the 40.00 in employee 1's footer; employee 2 has no footer to show a
    // total.
    EXPECT_EQ(text.count("40.00"), 1);  // units of employee 1 only
    // The caption appears twice although only one employee has a footer, so employee 2 shows it
    // without one.
    EXPECT_EQ(text.count("Tax Credits:"), 2);
}

// Read from the demonstration company: a main and a supplementary sheet of
// week 1 for employee 1.  Both sheets' lines are listed and the footer's
// taxable pay is that of both sheets, so it adds up to the lines above it;
// a weekly employee without a sheet gets his heading only, and employees
// of other intervals are left out.
TEST(TimeSheetReport, ReadsEveryLineOfTheWeekAndTheSheetsTotalsFromTheCompany) {
    tvtest::DemoPayRun demo;
    // The week 1 main sheet "01" for employee 1. Only this call passes the trailing 1, and the
    // employee is expected to come back including holidays with one holiday period.
    demo.addSheet(1, 1, "01", {{"Basic Pay", "39", "780"}}, 1);
    // A supplementary sheet "02" in the same week, whose line must be listed beside the main
    // sheet's.
    demo.addSheet(1, 1, "02", {{"Basic Pay", "1", "200.01"}});
    // A sheet for employee 2 in week 1; the loop below requires every weekly employee except 1 to
    // come back without a sheet.
    demo.addSheet(2, 1, "01", {{"Basic Pay", "39", "780"}});
    const auto weekly = tv::LoadTimeSheetEmployees(demo.db(), 1, 'W');
    ASSERT_FALSE(weekly.empty());
    const tv::TimeSheetEmployee& one = weekly.front();
    EXPECT_EQ(one.empNo, 1);
    ASSERT_EQ(one.lines.size(), 2u);
    EXPECT_EQ(one.lines[1].units, M("1"));
    EXPECT_EQ(one.lines[1].total, M("200.01"));
    // 780.00 + 200.01 from both sheets, so the footer agrees with the two lines above it.
    EXPECT_EQ(one.sheetTaxable, M("980.01"));
    EXPECT_TRUE(one.includesHolidays);
    EXPECT_EQ(one.holidayPeriods, 1);
    EXPECT_EQ(one.annualTaxCredit, M("4000"));
    for (const tv::TimeSheetEmployee& e : weekly) {
        if (e.empNo == 1) continue;
        EXPECT_FALSE(e.hasSheet) << e.empNo;
        EXPECT_TRUE(e.lines.empty()) << e.empNo;
    }
    // Employee 1 is weekly, so the monthly load for the same week must leave employee 1 out, and
    // no employee may appear in both lists.
    const auto monthly = tv::LoadTimeSheetEmployees(demo.db(), 1, 'M');
    for (const tv::TimeSheetEmployee& e : monthly) EXPECT_NE(e.empNo, 1);
    for (const tv::TimeSheetEmployee& e : weekly)
        for (const tv::TimeSheetEmployee& m : monthly) EXPECT_NE(e.empNo, m.empNo);
}

// On A4 landscape the title is centred on the paper and the page number
// ends at the right margin, not where a letter page would have them.
TEST(TimeSheetReport, TheHeadingSpansTheWholeA4LandscapePage) {
    std::vector<tv::TimeSheetEmployee> employees(1);
    employees[0].empNo = 1;
    employees[0].firstName = "Aoife";
    employees[0].lastName = "Byrne";
    const std::vector<tv::Row> rows = tv::BuildTimeSheetRows(employees, 'W');
    const tv::BandedReportDef def = tv::TimeSheetReportDef('W', 3, tv::Date::fromYmd(2025, 1, 17));
    tv::BandedReport report(def, rows, {});
    const tv::RecordedPage* page = report.page(1);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->size, QSizeF(842, 595));
    int found = 0;
    for (const tv::PageOp& op : page->ops) {
        // A text's right edge is its start plus its measured width in its own font.
        const double right = op.from.x() + tv::TextWidthPt(op.font, op.text);
        if (op.text == tv::TimeSheetReportTitle('W')) {
            // The title's midpoint must sit at the paper's centre, 421 points, whatever the
            // margins are.
            EXPECT_NEAR((op.from.x() + right) / 2, 842.0 / 2, 0.01);
            ++found;
        }
        if (op.text == "Page 1") {
            // The page number must end exactly at the right margin taken from the def.
            EXPECT_NEAR(right, 842.0 - def.rightMargin, 0.01);
            ++found;
        }
    }
    // Both texts must have been drawn, otherwise the position checks above never ran.
    EXPECT_EQ(found, 2);
}

TEST(TimeSheetReport, DisplayListOfEveryGoldenCase) {
    // Each subfolder here is one case, holding input.txt and expected.txt.
    const fs::path golden = tvtest::fixturesDir().parent_path() / "golden" / "time_sheet_report";
    const bool update = std::getenv("TV_UPDATE_GOLDEN") != nullptr;
    int cases = 0;
    for (const auto& entry : fs::directory_iterator(golden)) {
        SCOPED_TRACE(entry.path().filename().string());
        // These defaults apply when input.txt does not set the interval, the week or the printed
        // date.
        char interval = 'W';
        int week = 1;
        tv::Date printed = tv::Date::fromYmd(2025, 1, 1);
        std::vector<tv::TimeSheetEmployee> employees;
        std::ifstream in(entry.path() / "input.txt");
        // Each input line reads "key = value". Blank lines and lines starting with # are skipped,
        // and list values are split on '|'.
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            const auto eq = line.find(" = ");
            const std::string key = line.substr(0, eq), value = line.substr(eq + 3);
            const std::vector<std::string> p = tvtest::Split(value, '|');
            if (key == "interval") interval = value.at(0);
            if (key == "week") week = std::stoi(value);
            if (key == "printed") printed = tv::Date::fromIso(value).value();
            // The employee fields, in order: number, first and last name, tax basis, annual
            // credit, annual cut-off, ceased date or '-', T for a sheet, holiday periods, then the
            // sheet's taxable and non-taxable pay.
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
                // The holiday field does both jobs: any value other than "0" marks holidays as
                // included, and the number is the period count.
                e.includesHolidays = p.at(8) != "0";
                e.holidayPeriods = std::stoll(p.at(8));
                e.sheetTaxable = M(p.at(9).c_str());
                e.sheetNonTaxable = M(p.at(10).c_str());
                employees.push_back(e);
            }
            // A line joins the employee read last, so in input.txt lines must follow their
            // employee. Its fields are description, units, total and T for taxable.
            if (key == "line")
                employees.back().lines.push_back(
                    {p.at(0), M(p.at(1).c_str()), M(p.at(2).c_str()), p.at(3) == "T"});
        }
        const std::vector<tv::Row> rows = tv::BuildTimeSheetRows(employees, interval);
        tv::BandedReport report(tv::TimeSheetReportDef(interval, week, printed), rows, {});
        // The pages are laid out once and reused for the fit checks, the dump, the PNG and the
        // PDF.
        const std::vector<tv::RecordedPage> pages = tv::AllPages(report);
        const std::string dump = tv::DumpPages(pages).toStdString();
        EXPECT_THAT(tvtest::PageFitFaults(pages), ::testing::IsEmpty());
        EXPECT_THAT(tvtest::TextOverlapFaults(pages), ::testing::IsEmpty());
        EXPECT_THAT(tvtest::DrawnMarginFaults(pages), ::testing::IsEmpty());
        // The PNG and PDF are named after the case folder so that cases don't overwrite each
        // other's files.
        tvtest::SaveFirstPagePng(pages, "time_sheet_" + entry.path().filename().string());
        EXPECT_THAT(tvtest::SavedPdfFaults(pages, "time_sheet_" + entry.path().filename().string()),
                    ::testing::IsEmpty());
        const fs::path expected = entry.path() / "expected.txt";
        if (update)
            std::ofstream(expected, std::ios::binary) << dump;
        else
            EXPECT_EQ(dump, tvtest::ReadBytes(expected));
        ++cases;
    }
    // An empty golden folder fails here instead of passing with no cases.
    EXPECT_GT(cases, 0);
}

}  // namespace
