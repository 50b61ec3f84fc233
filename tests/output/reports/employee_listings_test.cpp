// The employee listings and reports: which employees the missing or
// duplicate PPS report takes, what the listings read from a company, and
// the display lists of each report against the golden folders
// tests/golden/employee_listings/<case>/ (input.txt beside expected.txt;
// TV_UPDATE_GOLDEN=1 writes the dumps).

#include "output/reports/employee_listings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/test_support.h"
#include "data/table_names.h"
#include "output/page_fit.h"
#include "output/reports/report_outputs.h"
#include "payrun/period_processing_fixture.h"

namespace {

namespace fs = std::filesystem;
using tv::ListedEmployee;
using tv::Money;

// The employee gets only a number, a PPSN and the ceased flag; every other field keeps its
// default.
ListedEmployee Person(int empNo, const char* ppsn, bool ceased = false) {
    ListedEmployee e;
    e.empNo = empNo;
    e.ppsn = ppsn;
    e.ceased = ceased;
    return e;
}

std::vector<int> Numbers(const std::vector<ListedEmployee>& list) {
    std::vector<int> out;
    for (const ListedEmployee& e : list) out.push_back(e.empNo);
    return out;
}

// Each input is already in PPSN order, as the loader gives it. Blank numbers, both empty and a
// single space, come first. Then every member of each run of two or more equal numbers is listed,
// and numbers held by only one employee are dropped.
TEST(MissingOrDuplicatePps, BlanksFirstThenEveryMemberOfEachRunOfEqualNumbers) {
    struct Case {
        const char* label;
        std::vector<ListedEmployee> byPpsn;
        std::vector<int> listed;
    };
    const Case cases[] = {
        {"blank, blank, A, B, B, C, D, D",
         {Person(1, ""), Person(2, " "), Person(3, "1000001A"), Person(4, "2000002B"),
          Person(5, "2000002B"), Person(6, "3000003C"), Person(7, "4000004D"),
          Person(8, "4000004D")},
         {1, 2, 4, 5, 7, 8}},
        {"three share one number",
         {Person(1, "1000001A"), Person(2, "2000002B"), Person(3, "2000002B"),
          Person(4, "2000002B")},
         {2, 3, 4}},
        {"all different", {Person(1, "1000001A"), Person(2, "2000002B")}, {}},
        {"run at the very end", {Person(1, "1000001A"), Person(2, "9"), Person(3, "9")}, {2, 3}},
        {"nobody", {}, {}},
    };
    // Example, first case: 1 and 2 are blank, 4 and 5 share B, 7 and 8 share D, so the list is 1,
    // 2, 4, 5, 7, 8.
    for (const Case& c : cases)
        EXPECT_EQ(Numbers(tv::MissingOrDuplicatePps(c.byPpsn)), c.listed) << c.label;
}

TEST(MissingOrDuplicatePps, ACeasedDuplicateSaysYesUnderCeased) {
    const std::vector<tv::Row> rows = tv::BuildPpsRows(
        tv::MissingOrDuplicatePps({Person(1, "2000002B"), Person(2, "2000002B", true)}));
    ASSERT_EQ(rows.size(), 2u);
    // The ceased cell holds text, empty for an employee still working and "Yes" for a ceased one.
    EXPECT_EQ(std::get<QString>(rows[0][tv::kPpCeased]), "");
    EXPECT_EQ(std::get<QString>(rows[1][tv::kPpCeased]), "Yes");
}

TEST(EmployeeListing, CeasedListingHasNoSalaryAndItsOwnHeadings) {
    ListedEmployee e = Person(3, "1000001A", true);
    e.start = tv::Date::fromYmd(2020, 1, 6);
    e.finish = tv::Date::fromYmd(2025, 2, 28);
    e.curSal = Money::fromEuros(42000);
    const auto rows = tv::BuildListingRows({e}, tv::ListingKind::Ceased);
    // This check makes sure the row reaches the salary column before that column is indexed.
    ASSERT_GT(rows.at(0).size(), static_cast<std::size_t>(tv::kLsSalary));
    // The salary is left empty for ceased employees even though curSal is set.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(rows[0][tv::kLsSalary]));
    EXPECT_EQ(std::get<tv::Date>(rows[0][tv::kLsSecondDate]), e.finish);
    const tv::ExportTable table = tv::ListingExport(tv::ListingKind::Ceased, rows);
    // The export has exactly kLsSalary columns, so it stops just before the salary column, both in
    // its headings and in each row.
    EXPECT_EQ(table.headers.size(), tv::kLsSalary);
    EXPECT_EQ(table.rows.at(0).size(), static_cast<std::size_t>(tv::kLsSalary));
    EXPECT_EQ(table.headers[tv::kLsGross], "Gross Pay");
    EXPECT_EQ(table.headers[tv::kLsSecondDate], "Date Ceased");
    // 'C' selects the current listing and 'L' the ceased one.
    EXPECT_EQ(tv::ListingKindOf('C'), tv::ListingKind::Current);
    EXPECT_EQ(tv::ListingKindOf('L'), tv::ListingKind::Ceased);
}

// A long e-mail address on the printed listings breaks before its "@" or
// a ".", never inside a name, and its lines read back as the address;
// the export keeps the address whole on one line.
TEST(EmployeeListing, LongEmailAddressesBreakOnlyAtTheirSeparators) {
    // Both addresses are too long for one printed line; the payslip address appears only on the
    // detailed report.
    const std::string general = "aoife.nibhriain@westofirelandaccountancy.ie";
    const std::string payslip = "payslips.aoife.nibhriain.ni.bhriain@westofirelandaccountancy.ie";
    ListedEmployee e = Person(2, "1000001A");
    e.emailGen = general;
    e.emailPayslip = payslip;
    const tv::Date printed = tv::Date::fromYmd(2025, 3, 7);
    struct Report {
        const char* label;
        std::vector<tv::Row> rows;
        tv::BandedReportDef def;
        std::vector<std::string> addresses;
    };
    const Report reports[] = {{"current listing",
                               tv::BuildListingRows({e}, tv::ListingKind::Current),
                               tv::ListingReportDef(tv::ListingKind::Current, printed),
                               {general}},
                              {"detailed report",
                               tv::BuildDetailRows({e}),
                               tv::DetailReportDef(printed),
                               {general, payslip}}};
    for (const Report& r : reports) {
        SCOPED_TRACE(r.label);
        // The header shows a short company name and a null print time.
        tv::BandedReport banded(r.def, r.rows, {QStringLiteral("Co"), QDateTime()});
        const std::vector<tv::RecordedPage> pages = tv::AllPages(banded);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_THAT(tvtest::PageFitFaults(pages), ::testing::IsEmpty());
        EXPECT_THAT(tvtest::TextOverlapFaults(pages), ::testing::IsEmpty());
        for (const std::string& address : r.addresses) {
            // The printed pieces of the address, in order.
            std::string joined;
            int lines = 0;
            // The page's text operations are read in order. A piece counts only if the address has
            // it exactly at the end of what has been joined so far. For example, after "aoife" the
            // next piece must match starting at offset 5, so headings and other cells are skipped.
            for (const tv::PageOp& op : pages[0].ops) {
                const std::string t = op.text.toStdString();
                if (t.empty() || address.find(t, joined.size()) != joined.size()) continue;
                if (!joined.empty()) {
                    // Every piece after the first must begin at a separator, which is how a break
                    // inside a name would be caught.
                    EXPECT_TRUE(t[0] == '@' || t[0] == '.') << "broken inside a name: " << t;
                }
                joined += t;
                ++lines;
                // Stop once the whole address has been joined, so no later text can be appended to
                // it.
                if (joined == address) break;
            }
            EXPECT_EQ(joined, address);
            EXPECT_GT(lines, 1) << "the address should need more than one line";
        }
    }
    // The export of the current listing must carry the general address whole in the e-mail column.
    const tv::ExportTable table = tv::ListingExport(tv::ListingKind::Current, reports[0].rows);
    EXPECT_EQ(std::get<QString>(table.rows.at(0).at(tv::kLsEmail)).toStdString(), general);
}

// The demonstration company with employee 2 ceased and employee 3 given
// employee 1's PPSN: the loaders read them from the tables.
TEST(EmployeeListing, LoadersReadTheCompanyInRecordAndPpsnOrder) {
    // The demonstration company, with its tables edited below before the loaders read them.
    tvtest::DemoPayRun demo;
    std::string ppsnOfOne;
    tvtest::InAction([&] {
        auto emp = demo.db().cursor(tv::tbl::Employee);
        for (bool more = emp.first(); more; more = emp.next()) {
            const auto no = emp.getInt(tv::fld::EMPNO);
            if (no == 1) ppsnOfOne = emp.getString(tv::fld::RSINO);
            // Employee 1 must be read before employee 3, so that ppsnOfOne is set by the time
            // employee 3's PPSN is overwritten.
            if (no == 2 || no == 3) {
                emp.edit();
                if (no == 2) emp.setBool(tv::fld::CEASED, true);
                if (no == 3) emp.setString(tv::fld::RSINO, ppsnOfOne);
                emp.post();
            }
        }
    });
    const auto current = tv::LoadListedEmployees(demo.db(), tv::ListingKind::Current);
    const auto ceased = tv::LoadListedEmployees(demo.db(), tv::ListingKind::Ceased);
    // Only employee 2 was ceased, and the current listing must then leave employee 2 out.
    ASSERT_EQ(Numbers(ceased), std::vector<int>{2});
    ASSERT_FALSE(current.empty());
    EXPECT_EQ(current.front().empNo, 1);
    EXPECT_EQ(current.front().firstName, "Seán");
    EXPECT_EQ(current.front().basicPay, tvtest::Euro("780"));
    for (const ListedEmployee& e : current) EXPECT_NE(e.empNo, 2);
    const auto byPpsn = tv::LoadEmployeesByPpsn(demo.db());
    // The PPSN list takes ceased employees too, so it is the current list plus employee 2.
    EXPECT_EQ(byPpsn.size(), current.size() + 1);
    EXPECT_TRUE(std::is_sorted(byPpsn.begin(), byPpsn.end(),
                               [](const auto& a, const auto& b) { return a.ppsn < b.ppsn; }));
    // Employees 1 and 3 now share a number, and no demo employee has a blank PPSN, so only those
    // two are listed.
    EXPECT_EQ(Numbers(tv::MissingOrDuplicatePps(byPpsn)), (std::vector<int>{1, 3}));
}

// "-" in a golden input stands for an empty date; any other text is read as an ISO date.
tv::Date DateOf(const std::string& text) {
    return text == "-" ? tv::Date() : tv::Date::fromIso(text).value();
}

std::string Text(const std::string& text) {
    return text == "-" ? std::string() : text;
}

// An employee line has 21 fields separated by '|' in the fixed order below. "-" empties a text or
// date field, the four money fields must parse, and the last field is "T" for ceased. A line with
// fewer fields makes at() throw.
ListedEmployee ParseEmployee(const std::string& value) {
    const std::vector<std::string> p = tvtest::Split(value, '|');
    ListedEmployee e;
    e.empNo = std::stoi(p.at(0));
    e.firstName = p.at(1);
    e.lastName = p.at(2);
    e.addr1 = Text(p.at(3));
    e.addr2 = Text(p.at(4));
    e.addr3 = Text(p.at(5));
    e.county = Text(p.at(6));
    e.ppsn = Text(p.at(7));
    e.emailGen = Text(p.at(8));
    e.emailPayslip = Text(p.at(9));
    e.dept = Text(p.at(10));
    e.basicPay = Money::parseOrThrow(p.at(11));
    e.cumPay = Money::parseOrThrow(p.at(12));
    e.curSal = Money::parseOrThrow(p.at(13));
    e.lastIncrement = Money::parseOrThrow(p.at(14));
    e.lastReview = DateOf(p.at(15));
    e.nextReview = DateOf(p.at(16));
    e.start = DateOf(p.at(17));
    e.finish = DateOf(p.at(18));
    e.birth = DateOf(p.at(19));
    e.ceased = p.at(20) == "T";
    return e;
}

// Each folder under the golden directory is one case. Its input.txt is read, the report it names
// is built, the pages are checked for fit, overlap and margins, a PNG and PDF are saved, and the
// page dump is compared with expected.txt.
TEST(EmployeeListing, DisplayListOfEveryGoldenCase) {
    const fs::path golden = tvtest::fixturesDir().parent_path() / "golden" / "employee_listings";
    // Only the variable's presence is checked, so any value, even an empty one, switches on update
    // mode.
    const bool update = std::getenv("TV_UPDATE_GOLDEN") != nullptr;
    int cases = 0;
    // Directory order is not fixed, so each case is built independently of the others.
    for (const auto& entry : fs::directory_iterator(golden)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::string report;
        tv::Date printed;
        QString company;
        std::vector<ListedEmployee> employees;
        std::ifstream in(entry.path() / "input.txt");
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            // Lines are split at " = ". Keys other than the four below are ignored, a repeated
            // report, printed or company key keeps its last value, and each employee key adds one
            // employee.
            const auto eq = line.find(" = ");
            const std::string key = line.substr(0, eq), value = line.substr(eq + 3);
            if (key == "report") report = value;
            if (key == "printed") printed = DateOf(value);
            if (key == "company") company = QString::fromStdString(value);
            if (key == "employee") employees.push_back(ParseEmployee(value));
        }
        // Each report takes the employees its loader would give it.
        std::vector<tv::Row> rows;
        tv::BandedReportDef def;
        // Filtering keeps the order of the input file.
        const auto only = [&](bool ceased) {
            std::vector<ListedEmployee> out;
            for (const ListedEmployee& e : employees)
                if (e.ceased == ceased) out.push_back(e);
            return out;
        };
        // "current" and "ceased" list the matching employees, and "detail" takes only current
        // ones. Any other report name builds the missing or duplicate PPS report.
        if (report == "current" || report == "ceased") {
            const tv::ListingKind kind =
                report == "current" ? tv::ListingKind::Current : tv::ListingKind::Ceased;
            rows = tv::BuildListingRows(only(kind == tv::ListingKind::Ceased), kind);
            def = tv::ListingReportDef(kind, printed);
        } else if (report == "detail") {
            rows = tv::BuildDetailRows(only(false));
            def = tv::DetailReportDef(printed);
        } else {
            // The stable sort gives the PPSN order the loader would, and keeps the file's order
            // among employees sharing a number.
            std::stable_sort(employees.begin(), employees.end(),
                             [](const auto& a, const auto& b) { return a.ppsn < b.ppsn; });
            rows = tv::BuildPpsRows(tv::MissingOrDuplicatePps(employees));
            def = tv::PpsReportDef(printed);
        }
        ASSERT_FALSE(rows.empty()) << report;
        // A fixed print time keeps the dump the same from run to run.
        tv::BandedReport banded(def, rows, {company, QDateTime(QDate(2025, 3, 7), QTime(9, 30))});
        const std::vector<tv::RecordedPage> pages = tv::AllPages(banded);
        const std::string dump = tv::DumpPages(pages).toStdString();
        EXPECT_THAT(tvtest::PageFitFaults(pages), ::testing::IsEmpty());
        EXPECT_THAT(tvtest::TextOverlapFaults(pages), ::testing::IsEmpty());
        EXPECT_THAT(tvtest::DrawnMarginFaults(pages), ::testing::IsEmpty());
        tvtest::SaveFirstPagePng(pages, "employee_listing_" + entry.path().filename().string());
        EXPECT_THAT(
            tvtest::SavedPdfFaults(pages, "employee_listing_" + entry.path().filename().string()),
            ::testing::IsEmpty());
        const fs::path expected = entry.path() / "expected.txt";
        // In update mode the dump is written and not compared, so the case cannot fail on its
        // text.
        if (update)
            std::ofstream(expected, std::ios::binary) << dump;
        else
            EXPECT_EQ(dump, tvtest::ReadBytes(expected));
        ++cases;
    }
    // Exactly four case folders are expected, so adding or removing one fails here until this
    // count is changed.
    EXPECT_EQ(cases, 4);
}

}  // namespace
