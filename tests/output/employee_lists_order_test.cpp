// Every list a clerk reads by surname files surnames one way: the report
// pickers, Print Payslips and Email Payslips.  A surname with and without
// its accent ("O Briain", "Ó Briain") is one surname, taken by first name
// and then number, whichever order the surname tag keeps on disk.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "output/payslip_run_fixture.h"
#include "output/payslips/payslip_mail_list.h"
#include "output/payslips/payslip_selection.h"
#include "output/report_periods.h"

namespace {

using tv::Date;

std::vector<int> Numbers(const tv::ClientDataSet& list) {
    std::vector<int> out;
    for (int r = 0; r < list.rowCount(); ++r)
        out.push_back(static_cast<int>(std::get<std::int64_t>(list.value(r, "EmpNo"))));
    return out;
}

TEST(EmployeeListsOrder, ReportPickersAndPayslipListsAgreeOnSurnames) {
    tvtest::ProcessedWeek week;  // employees 1 and 4 paid in week 1
    tvtest::InAction([&] {
        for (auto [empNo, first, last] :
             {std::tuple{1, "Seán", "O Briain"}, std::tuple{4, "Aoife", "Ó Briain"}}) {
            auto e = week.demo.employee(empNo);
            e.edit();
            e.setString("FNAME", first);
            e.setString("LNAME", last);
            e.setString("EMAIL_PS", "payslips@example.ie");
            e.setBool("SND_PS_EM", true);
            e.post();
        }
    });
    tv::xbase::Database& db = week.demo.db();
    // The pickers: Doyle, Murphy, Ní Bhriain, the two O Briains by first
    // name, then O'Brien (the blank before the apostrophe).
    std::vector<int> picker;
    for (const tv::ReportEmployee& e : tv::LoadReportEmployees(db)) picker.push_back(e.empNo);
    EXPECT_EQ(picker, (std::vector<int>{6, 3, 2, 4, 1, 5}));

    tv::PrintPayslipsController print(db, week.demo.folder());
    print.start(Date::fromYmd(2025, 1, 3), 0);
    EXPECT_EQ(Numbers(print.list()), (std::vector<int>{4, 1}));
    tv::EmailPayslipsController email(db, week.demo.folder());
    email.start(Date::fromYmd(2025, 1, 3), 0);
    EXPECT_EQ(Numbers(email.list()), (std::vector<int>{4, 1}));
}

}  // namespace
