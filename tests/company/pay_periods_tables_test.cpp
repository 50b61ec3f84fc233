/*
 * Tests for the payroll table queries that pick the week-52 pay weekday, check for employees,
 * track the all-emergency-tax switch, raise the next employee number and read the last RPN lookup
 * date. Each test builds a fresh CompanyFixture and writes PAYMENT, EMPLOYEE or ACCOUNT rows
 * through cursors inside tvtest::InAction. It then calls the function under test through
 * tvtest::Session() or a CompanyAction. Cached answers carry over between calls within a test, so
 * the order of calls is part of each check.
 */
#include "company/pay_periods_tables.h"

#include <gtest/gtest.h>

#include "common/company_fixture.h"

namespace {

using tv::Date;
using tv::xbase::Cursor;

// Every payment goes to employee 1, so only week, pay type and date tell the rows apart.
void AddPayment(tvtest::CompanyFixture& company, int week, std::string_view payType, Date payDate) {
    tvtest::InAction([&] {
        Cursor pay = company.db().cursor("PAYMENT");
        pay.append();
        pay.setInt("EMPNO", 1);
        pay.setInt("WEEKNO", week);
        pay.setString("PAYTYPE", payType);
        pay.setDate("PAYDATE", payDate);
        pay.post();
    });
}

void AddEmployee(tvtest::CompanyFixture& company, int empNo, std::string_view taxBasis = "E") {
    tvtest::InAction([&] {
        Cursor emp = company.db().cursor("EMPLOYEE");
        emp.append();
        emp.setInt("EMPNO", empNo);
        emp.setString("TAXBASIS", taxBasis);
        emp.post();
    });
}

// The ASSERT needs an ACCOUNT row to exist already, so callers run addAccountRow first.
void SetAccount(tvtest::CompanyFixture& company, int nextEmp) {
    tvtest::InAction([&] {
        Cursor account = company.db().cursor("ACCOUNT");
        ASSERT_TRUE(account.first());
        account.edit();
        account.setInt("NEXTEMP", nextEmp);
        account.post();
    });
}

// Returns -1 when there is no ACCOUNT row, which keeps that case apart from any stored number.
std::int64_t NextEmp(tvtest::CompanyFixture& company) {
    Cursor account = company.db().cursor("ACCOUNT");
    return account.first() ? account.getInt("NEXTEMP") : -1;
}

// Payments in week order from week 52 on; the first of the pay type tells.
TEST(Week52PayDayOfWeek, FirstPaymentOfThePayTypeFromWeek52) {
    tvtest::CompanyFixture company;
    // An empty PAYMENT table gives -1.
    EXPECT_EQ(tv::Week52PayDayOfWeek(tvtest::Session().PayrollData(), "W"), -1);

    AddPayment(company, 53, "W", Date::fromYmd(2025, 12, 31));  // Wednesday, appended first
    AddPayment(company, 51, "W", Date::fromYmd(2025, 12, 19));  // Friday, before week 52
    AddPayment(company, 52, "M", Date::fromYmd(2025, 12, 23));  // Tuesday
    AddPayment(company, 52, "W", Date::fromYmd(2025, 12, 25));  // Thursday
    AddPayment(company, 52, "F", Date());                       // no pay date
    AddPayment(company, 53, "F", Date::fromYmd(2025, 12, 27));  // Saturday

    // Days count from Sunday as 1. W gives 5 from the week-52 Thursday, so neither the
    // earlier-appended week-53 Wednesday nor week 51 is used. F skips the week-52 row with no date
    // and gives 7 from the week-53 Saturday. Lowercase w gives -1, so the pay type must match
    // exactly.
    EXPECT_EQ(tv::Week52PayDayOfWeek(tvtest::Session().PayrollData(), "W"), 5);
    EXPECT_EQ(tv::Week52PayDayOfWeek(tvtest::Session().PayrollData(), "M"), 3);
    EXPECT_EQ(tv::Week52PayDayOfWeek(tvtest::Session().PayrollData(), "F"), 7);
    EXPECT_EQ(tv::Week52PayDayOfWeek(tvtest::Session().PayrollData(), "w"), -1);
}

TEST(HasEmployees, TrueIsRememberedUntilARefresh) {
    tvtest::CompanyFixture company;
    EXPECT_FALSE(tv::HasEmployees(tvtest::Session(), "N"));
    AddEmployee(company, 1);
    // A blank argument looks again here because the earlier false was not kept.
    EXPECT_TRUE(tv::HasEmployees(tvtest::Session(), ""));  // a false answer is not remembered

    tvtest::InAction([&] {
        Cursor emp = company.db().cursor("EMPLOYEE");
        ASSERT_TRUE(emp.first());
        emp.deleteRecord();
    });
    // The employee is gone, yet blank and all-space arguments still answer true from the
    // remembered value, while N looks at the table again and finds it empty.
    EXPECT_TRUE(tv::HasEmployees(tvtest::Session(), ""));
    EXPECT_TRUE(tv::HasEmployees(tvtest::Session(), "  "));
    EXPECT_FALSE(tv::HasEmployees(tvtest::Session(), "N"));
}

TEST(AllEmployeesOnEmergencyBasis, SwitchTurnsOffAtTheFirstOtherBasis) {
    tvtest::CompanyFixture company;
    // An empty table turns the switch off.
    EXPECT_FALSE(tv::AllEmployeesOnEmergencyBasis(tvtest::Session(), "Y"));
    AddEmployee(company, 1, "E");
    // A blank argument alone does not turn the switch on, even with only emergency-basis
    // employees.
    EXPECT_FALSE(tv::AllEmployeesOnEmergencyBasis(tvtest::Session(), ""));
    EXPECT_TRUE(tv::AllEmployeesOnEmergencyBasis(tvtest::Session(), "Y"));
    EXPECT_TRUE(tv::AllEmployeesOnEmergencyBasis(tvtest::Session(), ""));

    AddEmployee(company, 2, "C");
    AddEmployee(company, 3, "E");
    EXPECT_FALSE(tv::AllEmployeesOnEmergencyBasis(tvtest::Session(), ""));

    // Stays off once an employee on another basis was seen, even when that
    // employee goes back to emergency tax, until the company is opened again.
    Cursor emp = company.db().cursor("EMPLOYEE");
    emp.setTag("Tag1");
    tvtest::InAction([&] {
        // Finds employee 2 by number through Tag1 and moves it back to basis E.
        ASSERT_TRUE(emp.seek(2.0));
        emp.edit();
        emp.setString("TAXBASIS", "E");
        emp.post();
    });
    // Blank reports the remembered off state, Y looks at the table again and answers true, and N
    // then leaves blank reporting false.
    EXPECT_FALSE(tv::AllEmployeesOnEmergencyBasis(tvtest::Session(), ""));
    EXPECT_TRUE(tv::AllEmployeesOnEmergencyBasis(tvtest::Session(), "Y"));
    EXPECT_FALSE(tv::AllEmployeesOnEmergencyBasis(tvtest::Session(), "N"));
    EXPECT_FALSE(tv::AllEmployeesOnEmergencyBasis(tvtest::Session(), ""));
}

TEST(RaiseNextEmployeeNumber, RaisesToHighestPlusOneOnly) {
    struct {
        std::vector<int> employees;
        int nextEmp, expected;
    } cases[] = {
        {{}, 0, 1}, {{}, 5, 5}, {{3, 12, 7}, 2, 13}, {{3, 12, 7}, 13, 13}, {{3, 12, 7}, 40, 40},
    };
    for (const auto& c : cases) {
        tvtest::CompanyFixture company;
        company.addAccountRow();
        SetAccount(company, c.nextEmp);
        for (int n : c.employees) AddEmployee(company, n);
        {
            tv::CompanyAction action(company.db());
            tv::RaiseNextEmployeeNumber(action);
            action.commit();
        }
        // The starting NEXTEMP labels any failing case.
        EXPECT_EQ(NextEmp(company), c.expected) << c.nextEmp;
    }
}

TEST(RaiseNextEmployeeNumber, NoAccountRowIsLeftAlone) {
    tvtest::CompanyFixture company;
    AddEmployee(company, 4);
    EXPECT_NO_THROW({
        tv::CompanyAction action(company.db());
        tv::RaiseNextEmployeeNumber(action);
        action.commit();
    });
    // Without an ACCOUNT row the call neither throws nor adds a row.
    EXPECT_EQ(company.db().cursor("ACCOUNT").count(), 0u);
}

TEST(LastRPNLookupDate, StoredDateOrFirstDecember2024) {
    tvtest::CompanyFixture company;
    // Both with no ACCOUNT row and with a row whose RPN_LDate is empty, the result falls back to 1
    // December 2024.
    EXPECT_EQ(tv::LastRPNLookupDate(tvtest::Session().PayrollData()), Date::fromYmd(2024, 12, 1));
    company.addAccountRow();
    EXPECT_EQ(tv::LastRPNLookupDate(tvtest::Session().PayrollData()), Date::fromYmd(2024, 12, 1));
    Cursor account = company.db().cursor("ACCOUNT");
    tvtest::InAction([&] {
        ASSERT_TRUE(account.first());
        account.edit();
        account.setDate("RPN_LDate", Date::fromYmd(2025, 3, 14));
        account.post();
    });
    EXPECT_EQ(tv::LastRPNLookupDate(tvtest::Session().PayrollData()), Date::fromYmd(2025, 3, 14));
}

}  // namespace
