// The holidays report and the department report over a company processed
// by the processing itself: the holidays of a range with their paid and
// unpaid totals worked out without writing anything, a blank holiday type
// counted as the employee form counts it, the department report's range
// pay (an empty To date being the end of 2025) against the payments, and
// no table or cursor of anyone else closed.

#include <gtest/gtest.h>

#include <filesystem>

#include "employees/absence_totals.h"
#include "output/reports/department_report.h"
#include "output/reports/holiday_report.h"
#include "output/reports/report_outputs.h"
#include "output/reports/year_end_fixture.h"

namespace {

using namespace tv;
using tvtest::Euro;

// Both tests start from the same company: five holiday bookings for employees 1 and 4, and
// departments for employees 1, 4 and 3. These are written in one InAction call when each test is
// constructed.
class HrReports : public ::testing::Test {
protected:
    HrReports() {
        tvtest::InAction([&] {
            auto h = company.demo.db().cursor("HOLS");
            struct Hol {
                int empNo;
                Date date;
                const char* days;
                const char* type;
                const char* paid;
            };
            // The 2024-12-20 booking lies before the 2025 range of the first test, so its three
            // paid days must reach no total. The 0.5-day booking with a blank type is the case the
            // form comparison is about.
            for (const Hol& x : {Hol{1, Date::fromYmd(2025, 2, 3), "1", "A", "Y"},
                                 Hol{1, Date::fromYmd(2025, 3, 17), "1", "B", "N"},
                                 Hol{4, Date::fromYmd(2025, 2, 5), "0.5", "", "Y"},
                                 Hol{4, Date::fromYmd(2025, 2, 6), "2", "A", "N"},
                                 Hol{4, Date::fromYmd(2024, 12, 20), "3", "A", "Y"}}) {
                h.append();
                h.setInt("EMPNO", x.empNo);
                h.setDate("DATE", x.date);
                h.setMoney("DAYS", Euro(x.days));
                // Hours are eight per day, so the half-day booking carries 4 hours and the two-day
                // booking 16.
                h.setMoney("HOURS", Euro(x.days) * 8);
                h.setString("HOLTYPE", x.type);
                h.setString("PAID", x.paid);
                h.setString("COMMENTS", "Booked in January");
                // The test expects the paid bank total to sum to 0, not to a multiple of 9. So the
                // report has to work its totals out from DAYS, HOLTYPE and PAID rather than add up
                // this field.
                h.setMoney("PAIDBANK", Euro("9"));  // stale totals stay as they are
                h.post();
            }
            // Employee 3 goes to Office and employees 1 and 4 to Bakery. The other employees keep
            // an empty department, which the department test expects to list first.
            for (int empNo : {1, 4, 3}) {
                auto e = company.demo.employee(empNo);
                e.edit();
                e.setString("DEPT", empNo == 3 ? "Office" : "Bakery");
                e.post();
            }
        });
    }

    // Only cells of the column that hold Money are added; an empty or non-money cell adds nothing.
    // This lets rows without a total still be summed.
    static Money Sum(const std::vector<Row>& rows, int column) {
        Money m;
        for (const Row& r : rows)
            if (const auto* v = std::get_if<Money>(&r[static_cast<std::size_t>(column)])) m += *v;
        return m;
    }

    tvtest::YearCompany company{6};
    tvtest::TempDir out;
    const Date printed = Date::fromYmd(2025, 6, 30);
};

TEST_F(HrReports, HolidayTotalsAreWorkedOutWithoutWritingAndABlankTypeIsAnnualLeave) {
    // The file is matched on its upper-cased name, so HOLS.DBF is found whatever case it has on
    // disk.
    std::filesystem::path holsFile;
    for (const auto& f : std::filesystem::directory_iterator(company.demo.folder()))
        if (QString::fromStdString(f.path().filename().string()).toUpper() == "HOLS.DBF")
            holsFile = f.path();
    const std::string before = tvtest::ReadBytes(holsFile);
    // An unfound file would read as an empty string, and the byte comparison at the end would then
    // pass for nothing. This size check stops that.
    ASSERT_GT(before.size(), 500u);
    // The range runs from 1 January to 30 June 2025, with no employee chosen and no page per
    // employee.
    const HolidayReportOptions options{
        Date::fromYmd(2025, 1, 1), Date::fromYmd(2025, 6, 30), {}, false};
    const std::vector<HolidayEmployee> employees = LoadHolidayReport(company.demo.db(), options);
    ASSERT_EQ(employees.size(), 6u);  // every employee, with holidays or not
    const std::vector<Row> rows = BuildHolidayRows(employees);
    // The totals traced from the fixture: paid holidays 1 (employee 1, type A) + 0.5 (employee 4,
    // blank type) = 1.5. Unpaid holidays are employee 4's 2 days of type A. Employee 1's unpaid
    // type B day is the only bank day in range, so paid bank is 0 and unpaid bank is 1.
    EXPECT_EQ(Sum(rows, kHoPaidHols), Euro("1.5"));
    EXPECT_EQ(Sum(rows, kHoUnpaidHols), Euro("2"));
    EXPECT_EQ(Sum(rows, kHoPaidBank), Euro("0"));
    EXPECT_EQ(Sum(rows, kHoUnpaidBank), Euro("1"));

    // The employee form counts employee 4's 2025 holidays the same way.
    std::vector<HolidayEntry> entries;
    // Each line is pushed alone into the form's entries and popped after the call. The form's
    // annual-leave and public-holiday paid days are then compared with a one-line report, one
    // holiday at a time.
    for (const HolidayLine& h : employees[3].holidays) {
        const std::string type = h.type.toStdString(), paid = h.paid.toStdString();
        entries.push_back({h.date, h.hours, h.days, type, paid});
        const HolidayTotals form = ComputeHolidayTotals(entries, {});
        entries.pop_back();
        std::vector<Row> one = BuildHolidayRows({HolidayEmployee{4, {}, {h}}});
        EXPECT_EQ(form.annualLeave.paid.days, Sum(one, kHoPaidHols));
        EXPECT_EQ(form.publicHolidays.paid.days, Sum(one, kHoPaidBank));
    }
    // The file's bytes must be unchanged after loading and building rows, which shows the totals
    // were worked out without writing.
    EXPECT_EQ(tvtest::ReadBytes(holsFile), before);

    HolidayReportOptions one = options;
    one.onlyEmpNo = 4;
    one.newPagePerEmployee = true;
    // With onlyEmpNo set, only that employee is loaded, even though the range still covers
    // employee 1's bookings.
    EXPECT_EQ(LoadHolidayReport(company.demo.db(), one).size(), 1u);
    EXPECT_EQ(HolidayRangeLabel(one), "From: 01/01/2025   To: 30/06/2025    Empl. No.: 4");

    // The report is built from the rows of the unfiltered options. The text returned by
    // ReportOutputs must include the bank-holiday heading.
    BandedReport report(HolidayReportDef("TV Demo Bakery Ltd", options, printed), rows, {});
    const std::string text =
        tvtest::ReportOutputs(report, "holiday_report", "first_half", out.path());
    EXPECT_NE(text.find("Bank Holidays"), std::string::npos);
}

TEST_F(HrReports, DepartmentPayOfAnOpenEndedRangeIsTheYearsAndNothingIsClosed) {
    xbase::Database& db = company.demo.db();
    // This cursor stands for another user of EMPLOYEE. It is left on employee 4 under TAG1, and
    // after loading it must still be open on the same record.
    auto held = db.cursor("EMPLOYEE");
    held.setTag("TAG1");
    ASSERT_TRUE(held.seek(4.0));
    const std::uint32_t at = held.recNo();

    // No from date, no to date and no department give every employee and all of their payments.
    const DepartmentReportOptions open{{}, {}, {}, false};
    const std::vector<DepartmentLine> lines = LoadDepartmentReport(db, open);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_TRUE(lines[0].department.isEmpty());  // "<Not Assigned>" first
    for (const DepartmentLine& l : lines)
        EXPECT_EQ(l.rangePay, company.sumFor("GROSS_PAY", l.empNo)) << l.empNo;
    EXPECT_EQ(held.recNo(), at);
    EXPECT_EQ(held.getInt("EMPNO"), 4);

    // From 10 January with an empty To date, Bakery only. The label below shows that the empty To
    // date reads as 31/12/2025.
    const DepartmentReportOptions bakery{
        Date::fromYmd(2025, 1, 10), {}, QStringLiteral("Bakery"), true};
    const std::vector<DepartmentLine> some = LoadDepartmentReport(db, bakery);
    ASSERT_EQ(some.size(), 2u);
    for (const DepartmentLine& l : some)
        EXPECT_EQ(l.rangePay, company.sum("GROSS_PAY", [&](const xbase::Cursor& p) {
            // Payments dated before the from date are left out of the expected sum, as the report
            // must leave them out.
            return p.getInt("EMPNO") == l.empNo && p.getDate("PAYDATE") >= bakery.from;
        }));
    EXPECT_EQ(DepartmentRangeLabel(bakery), "From: 10/01/2025 To: 31/12/2025  Dept: Bakery");

    const std::vector<Row> rows = BuildDepartmentRows(lines);
    BandedReport report(DepartmentReportDef("TV Demo Bakery Ltd", open, printed), rows, {});
    const std::string text =
        tvtest::ReportOutputs(report, "department_report", "all_departments", out.path());
    // The empty department printed as "<Not Assigned>" and the department total line must both
    // reach the output text.
    EXPECT_NE(text.find("<Not Assigned>"), std::string::npos);
    EXPECT_NE(text.find("Total Department"), std::string::npos);
}

}  // namespace
