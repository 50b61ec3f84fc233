// The employee form's RPN operations: the status of the employment, copying
// an RPN's figures, clearing the RPNs and the week-one basis, each with its
// audit row.
#include "employees/employee_rpn.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "common/company_fixture.h"
#include "platform/values/text.h"

namespace {

using tv::Date;
using tv::Money;
using tvtest::AddRow;

// The RPN number serves three fields: RPN_No, RPN_Num right-justified to width 3 (3 gives "  3"),
// and the day of the issue date (3 gives 3 March 2025, as checked further down).
void AddRpn(int empNo, int number, const char* basis, Date cessation = Date()) {
    AddRow("RPN", {{"EMPNO", empNo},
                   {"RPN_No", number},
                   {"RPN_Num", tv::RightJustify(std::to_string(number), 3).c_str()},
                   {"TAXBASIS", basis},
                   {"RPN_ISSUE", Date::fromYmd(2025, 3, number)},
                   {"ATAXCREDIT", Money::fromEuros(4000)},
                   {"ACUTOFF1", Money::fromEuros(44000)},
                   {"STD_RATE", Money::fromEuros(20)},
                   {"HI_RATE", Money::fromEuros(40)},
                   {"USCRATE1", Money::parseOrThrow("0.5")},
                   {"AUCUTOF1", Money::fromEuros(12012)},
                   {"AUCUTOF4", Money::fromEuros(5)},
                   {"LPT_AMT", Money::fromEuros(99)},
                   {"EXTFMUSC", "N"},
                   {"CessDate", cessation}});
}

// Seeks EMPNO as a double on Tag1. A failed seek is recorded as a test failure, but the cursor is
// still returned.
tv::xbase::Cursor Employee(tvtest::CompanyFixture& company, int empNo) {
    auto c = company.db().cursor("EMPLOYEE");
    c.setTag("Tag1");
    EXPECT_TRUE(c.seek(static_cast<double>(empNo)));
    return c;
}

// Turns each TRANSLOG row, in table order, into "action|detail1|detail2" with blanks trimmed, so a
// whole log can be compared as one vector.
std::vector<std::string> Audit(tvtest::CompanyFixture& company) {
    std::vector<std::string> lines;
    auto c = company.db().cursor("TRANSLOG");
    for (bool ok = c.first(); ok; ok = c.next())
        lines.push_back(tv::TrimBlanks(c.getString("AUDACTION")) + "|" +
                        tv::TrimBlanks(c.getString("AUDDET1")) + "|" +
                        tv::TrimBlanks(c.getString("AUDDET2")));
    return lines;
}

TEST(EmployeeRpn, StatusFollowsRegistrationCessationLinesAndTheLatestRpn) {
    tvtest::CompanyFixture company;
    AddRow("EMPLOYEE", {{"EMPNO", 1}, {"TAXBASIS", "E"}});
    AddRow("EMPLOYEE", {{"EMPNO", 2}, {"TAXBASIS", "C"}, {"ROSReg", true}});
    auto none = tv::ReadEmployeeRpnState(company.db(), 1);
    // With no registration, no cessation line and no RPN, the status is "Unknown" and the week-one
    // action is hidden.
    EXPECT_EQ(none.rosEmpStatus, "Unknown");
    EXPECT_FALSE(none.weekOneVisible());
    EXPECT_EQ(tv::ReadEmployeeRpnState(company.db(), 2).rosEmpStatus, "Current");

    // A confirmed cessation line with a finish date: ceased.
    AddRow("PRSLines", {{"EMPNO", 2},
                        {"WEEKNO", 5},
                        {"CeaseNt", "Y"},
                        {"SubmitCfm", "Y"},
                        {"FINISHDATE", Date::fromYmd(2025, 2, 1)}});
    EXPECT_EQ(tv::ReadEmployeeRpnState(company.db(), 2).rosEmpStatus, "Ceased");
    // A later confirmed line without one (a restart): current again.
    AddRow("PRSLines", {{"EMPNO", 2}, {"WEEKNO", 9}, {"CeaseNt", "Y"}, {"SubmitCfm", "P"}});
    EXPECT_EQ(tv::ReadEmployeeRpnState(company.db(), 2).rosEmpStatus, "Current");
    // The latest RPN's cessation date wins over the lines.
    AddRpn(2, 1, "C");
    AddRpn(2, 2, "C", Date::fromYmd(2025, 3, 31));
    // Employee 3's RPN is ignored, which leaves exactly two RPNs for employee 2.
    AddRpn(3, 1, "W");  // another employee's
    const auto state = tv::ReadEmployeeRpnState(company.db(), 2);
    EXPECT_EQ(state.rosEmpStatus, "Ceased");
    // The cessation date is shown as day/month/year.
    EXPECT_EQ(state.cessationText, "31/03/2025");
    ASSERT_EQ(state.rpns.size(), 2u);
    // rpns[0] has no cessation date, so its own status is "Current" even though the employee's
    // status is "Ceased".
    EXPECT_EQ(state.rpns[0].rosEmpStatus(), "Current");
    EXPECT_TRUE(state.weekOneVisible());
    EXPECT_EQ(state.weekOneCaption(), "Set Tax Basis to Week One");
}

TEST(EmployeeRpn, UpdateFromRpnPostsEveryFigureOnceWithItsAuditLine) {
    tvtest::CompanyFixture company;
    AddRow("EMPLOYEE", {{"EMPNO", 4}, {"FNAME", "Ann"}, {"LNAME", "Doe"}, {"TAXBASIS", "E"}});
    AddRpn(4, 3, "W");
    AddRpn(5, 1, "C");
    const auto rows = tv::ReadEmployeeRpnState(company.db(), 4).rpns;
    ASSERT_EQ(rows.size(), 1u);
    auto other = company.db().cursor("RPN");
    ASSERT_TRUE(other.last());  // employee 5's row
    // A record number belonging to another employee's RPN is refused.
    EXPECT_FALSE(tv::UpdateEmployeeFromRpn(company.db(), 4, other.recNo()));
    ASSERT_TRUE(tv::UpdateEmployeeFromRpn(company.db(), 4, rows[0].recno));
    // Closing every table and then opening a new cursor shows only what was written to the files.
    company.db().closeAll();  // what reached the files
    auto e = Employee(company, 4);
    EXPECT_EQ(tv::TrimBlanks(e.getString("RPNNum")), "3");
    EXPECT_EQ(e.getString("TAXBASIS"), "W");
    EXPECT_EQ(e.getMoney("AUCUTOF1"), Money::fromEuros(12012));  // not left for a later save
    EXPECT_EQ(e.getMoney("AUCUTOF4"), Money::fromEuros(5));
    EXPECT_EQ(e.getMoney("LPT_AMT"), Money::fromEuros(99));
    EXPECT_EQ(e.getDate("RPN_ISSUE"), Date::fromYmd(2025, 3, 3));
    // Exactly one audit row is written for the whole update.
    EXPECT_EQ(
        Audit(company),
        (std::vector<std::string>{"RPN|Updated from RPN: 3|Credits, rates and cut-off points"}));
}

// "Update from RPN" on the employee's RPN page sets the exclusion order
// the RPN carries: "Y" for "Y", "N" otherwise.
TEST(EmployeeRpn, UpdateFromRpnSetsTheExclusionOrder) {
    // Each tuple holds the RPN's value, the employee's value before, and the value expected after.
    // An empty RPN value gives "N".
    for (const auto& [rpn, before, after] :
         {std::tuple{"Y", "N", "Y"}, std::tuple{"N", "Y", "N"}, std::tuple{"", "Y", "N"}}) {
        SCOPED_TRACE(std::string("RPN '") + rpn + "'");
        tvtest::CompanyFixture company;
        AddRow("EMPLOYEE", {{"EMPNO", 4}, {"LNAME", "Doe"}, {"EXL_ORD", before}});
        AddRpn(4, 3, "C");
        // AddRpn sets no EXL_ORD, so the RPN row's value is written here before the update reads
        // it.
        tvtest::InAction([&] {
            auto c = company.db().cursor("RPN");
            ASSERT_TRUE(c.first());
            c.edit();
            c.setString("EXL_ORD", rpn);
            c.post();
        });
        const auto rows = tv::ReadEmployeeRpnState(company.db(), 4).rpns;
        ASSERT_EQ(rows.size(), 1u);
        ASSERT_TRUE(tv::UpdateEmployeeFromRpn(company.db(), 4, rows[0].recno));
        EXPECT_EQ(Employee(company, 4).getString("EXL_ORD"), after);
    }
}

TEST(EmployeeRpn, ClearingAndWeekOneLeaveTheirAuditLines) {
    tvtest::CompanyFixture company;
    AddRow("EMPLOYEE", {{"EMPNO", 6},
                        {"FNAME", "Ann"},
                        {"LNAME", "Doe"},
                        {"TAXBASIS", "C"},
                        {"RPNNum", "  1"},
                        {"EXTFMUSC", "Y"},
                        {"HI_RATE", Money::fromEuros(40)},
                        {"LPT_AMT", Money::fromEuros(7)}});
    AddRpn(6, 1, "C");
    // The returned text is the same text the audit row carries. Passing true sets the basis to
    // "W".
    EXPECT_EQ(tv::SetWeekOneBasis(company.db(), 6, true), "Set Tax Basis to Week One");
    EXPECT_EQ(Employee(company, 6).getString("TAXBASIS"), "W");
    // Once the basis is week one, the action's caption switches to resetting from the RPN.
    EXPECT_EQ(tv::ReadEmployeeRpnState(company.db(), 6).weekOneCaption(),
              "Reset Tax Basis from RPN");
    // Passing false restores the basis from the RPN, here "C".
    EXPECT_EQ(tv::SetWeekOneBasis(company.db(), 6, false),
              "Tax Basis updated to Cumulative from RPN");
    EXPECT_EQ(Employee(company, 6).getString("TAXBASIS"), "C");

    // True while RPNs were there to delete. As the audit below shows, the second call still writes
    // a "Cleared RPN" row.
    EXPECT_TRUE(tv::ClearEmployeeRpns(company.db(), 6));
    EXPECT_FALSE(tv::ClearEmployeeRpns(company.db(), 6));  // none left, still reset
    auto e = Employee(company, 6);
    EXPECT_EQ(tv::TrimBlanks(e.getString("RPNNum")), "");
    EXPECT_EQ(e.getString("TAXBASIS"), "E");
    EXPECT_EQ(e.getString("EXTFMUSC"), "N");
    EXPECT_TRUE(e.getMoney("LPT_AMT").isZero());
    // Clearing resets the RPN number, basis, exemption and LPT amount, but leaves the higher rate
    // as it was.
    EXPECT_EQ(e.getMoney("HI_RATE"), Money::fromEuros(40));
    EXPECT_EQ(company.db().cursor("RPN").count(), 0u);
    // Basis changes log "Edt" with the last name; clearing logs "RPN" with the full name.
    EXPECT_EQ(Audit(company),
              (std::vector<std::string>{"Edt|Set Tax Basis to Week One|Doe",
                                        "Edt|Tax Basis updated to Cumulative from RPN|Doe",
                                        "RPN|Cleared RPN|Ann Doe", "RPN|Cleared RPN|Ann Doe"}));
}

}  // namespace
