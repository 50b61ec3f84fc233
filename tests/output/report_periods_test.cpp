// What the report pickers read and propose: the employees of a picker in
// the one order of surnames, and the end of the holidays report's range.

#include "output/report_periods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "rules/program_today.h"

namespace {

using tv::Date;

TEST(ReportPeriods, PickersListEmployeesInTheOneOrderOfSurnames) {
    tvtest::CompanyFixture company;
    tvtest::AddRow("EMPLOYEE", {{"EMPNO", 1}, {"FNAME", "Piotr"}, {"LNAME", "Wisniewski"}});
    tvtest::AddRow("EMPLOYEE", {{"EMPNO", 2}, {"FNAME", "Seán"}, {"LNAME", "Ó Briain"}});
    tvtest::AddRow("EMPLOYEE", {{"EMPNO", 3}, {"FNAME", "Declan"}, {"LNAME", "O'Brien"}});
    tvtest::AddRow("EMPLOYEE", {{"EMPNO", 4}, {"FNAME", "Aoife"}, {"LNAME", "Ní Bhriain"}});
    tvtest::AddRow("EMPLOYEE", {{"EMPNO", 5}, {"FNAME", "Áine"}, {"LNAME", "o briain"}});
    std::vector<std::string> names;
    std::vector<std::string> lastNames;
    for (const tv::ReportEmployee& e : tv::LoadReportEmployees(company.db())) {
        names.push_back(std::to_string(e.empNo) + " " + e.firstName + " " + e.lastName);
        lastNames.push_back(e.lastName);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"4 Aoife Ní Bhriain", "5 Áine o briain", "2 Seán Ó Briain",
                                        "3 Declan O'Brien", "1 Piotr Wisniewski"}));
    // The pickers' search goes down the same list: "O" and "Ó" find the
    // first of the O's, "ob" none (the blank counts).
    EXPECT_EQ(tv::FindNameStartingWith(lastNames, "o"), 1u);
    EXPECT_EQ(tv::FindNameStartingWith(lastNames, "Ó b"), 1u);
    EXPECT_EQ(tv::FindNameStartingWith(lastNames, "O'"), 3u);
    EXPECT_EQ(tv::FindNameStartingWith(lastNames, "NI"), 0u);
    EXPECT_FALSE(tv::FindNameStartingWith(lastNames, "ob"));
}

// The holidays report lists holidays, not payments: its range ends where
// the tax year's holidays end, whatever has been processed.
TEST(ReportPeriods, TheHolidaysRangeEndsTodayIn2025AndOnTheLastDayOfTheYearAfter) {
    const struct {
        Date clock, end;
    } cases[] = {
        {Date::fromYmd(2025, 1, 1), Date::fromYmd(2025, 1, 1)},
        {Date::fromYmd(2025, 6, 15), Date::fromYmd(2025, 6, 15)},
        {Date::fromYmd(2026, 1, 2), Date::fromYmd(2025, 12, 31)},
        {Date::fromYmd(2026, 12, 15), Date::fromYmd(2025, 12, 31)},
        {Date::fromYmd(2024, 12, 30), Date::fromYmd(2025, 12, 31)},
    };
    for (const auto& c : cases) {
        tv::ScopedTodayClock clock(c.clock);
        EXPECT_EQ(tv::HolidayRangeEnd(), c.end) << c.clock.toDmy();
    }
}

}  // namespace
