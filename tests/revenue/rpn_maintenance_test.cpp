/*
 * Tests the RPN maintenance routines: clearing every RPN, renumbering RPN rows from their text,
 * applying an employee's RPN singly or in bulk, and clearing ROS registrations. Each test builds a
 * fresh company with CompanyFixture and seeds the session's payroll database through AddRow. It
 * then calls one routine and reads the EMPLOYEE, RPN, OLDEMPP45, TRANSLOG and ACCOUNT tables back
 * through cursors. Dialogs are driven by a ScriptedPrompter: answers are scripted before the call,
 * and shown() records each dialog for checking. All helpers reach the data through Db(), so they
 * see exactly what the fixture and the routines wrote.
 */
#include "revenue/rpn/rpn_maintenance.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/company_fixture.h"
#include "common/test_values.h"
#include "data/company_options.h"
#include "platform/index_key_numbers.h"
#include "platform/prompts.h"
#include "platform/xbase/xbase.h"

using tv::Date;
using tv::Money;
using tv::PromptButton;

namespace {

using tvtest::AddRow;

// Every helper and test goes through this accessor, so they all read the same session's payroll
// database that the routines under test change.
tv::xbase::Database& Db() {
    return tvtest::Session().Data().PayrollData();
}

using tvtest::M;

// A cursor on the employee's row.
tv::xbase::Cursor Employee(int empNo) {
    auto c = Db().cursor("EMPLOYEE");
    c.setTag("Tag1");
    // EXPECT rather than ASSERT, so a missing employee is reported while the cursor is still
    // returned to the caller.
    EXPECT_TRUE(c.seek(static_cast<double>(empNo))) << "employee " << empNo;
    return c;
}

// One TRANSLOG row cut down to the columns the tests compare. The defaulted equality lets whole
// trails be compared with EXPECT_EQ. Entries written with only four fields keep empNo 0 and an
// empty ppsn, as general entries are expected to.
struct AuditLine {
    std::string action, det1, det2, type;
    int empNo = 0;
    std::string ppsn;
    bool operator==(const AuditLine&) const = default;
};

// Lets gtest print a mismatched audit line as pipe-separated fields.
std::ostream& operator<<(std::ostream& os, const AuditLine& a) {
    return os << a.action << "|" << a.det1 << "|" << a.det2 << "|" << a.type << "|" << a.empNo
              << "|" << a.ppsn;
}

// Rows are collected in cursor order from first to next, so expected trails must list entries in
// that same order.
std::vector<AuditLine> AuditTrail() {
    std::vector<AuditLine> lines;
    auto c = Db().cursor("TRANSLOG");
    for (bool ok = c.first(); ok; ok = c.next())
        lines.push_back({c.getString("AUDACTION"), c.getString("AUDDET1"), c.getString("AUDDET2"),
                         c.getString("AUDTYPE"), static_cast<int>(c.getInt("EMPNO")),
                         c.getString("PPSNUM")});
    return lines;
}

// An employee carrying RPN figures that clearing must reset.
void AddEmployeeWithRPN(int empNo, const char* rpnNum, bool rosReg = true) {
    // Every tax figure is non-zero, TaxBasis is "C" and RPN_Issue is set, so a reset is visible as
    // zeros, "E" and a blank date. Hi_Rate is filled too but is outside kMoneyFields.
    AddRow("EMPLOYEE", {{"EMPNO", empNo},
                        {"RSINO", "1234567T"},
                        {"RPNNum", rpnNum},
                        {"TaxBasis", "C"},
                        {"RPN_Issue", Date::fromYmd(2025, 1, 6)},
                        {"ROSReg", rosReg},
                        {"Std_Rate", M("20")},
                        {"Hi_Rate", M("40")},
                        {"USCRate1", M("0.5")},
                        {"USCRate2", M("2")},
                        {"USCRate3", M("3")},
                        {"USCRate4", M("8")},
                        {"LPT_Amt", M("45.5")},
                        {"ATaxCredit", M("4000")},
                        {"ACutOff1", M("44000")},
                        {"AUCutOf1", M("12012")},
                        {"AUCutOf2", M("27382")},
                        {"AUCutOf3", M("70044")},
                        {"AUCutOf4", M("999999")}});
}

// The RPN row number `rpnNo` of an employee with its tax figures and the
// year-to-date pay and tax it reports.
void AddRPN(int empNo, int rpnNo, const char* rpnNum, Money ytdPay, Money ytdTax,
            const char* emplId = "") {
    // The figures deliberately differ from AddEmployeeWithRPN's: TaxBasis "W", LPT_Amt 12.34 and
    // AUCutOf4 0 against "C", 45.5 and 999999. That way a test can tell which fields were copied.
    // ytdPay fills both PAYE_GROSS and USC_GROSS, so expected previous-employment USC pay equals
    // pay.
    AddRow("RPN", {{"EMPNO", empNo},          {"RPN_No", rpnNo},
                   {"RPN_Num", rpnNum},       {"RPN_Issue", Date::fromYmd(2025, 3, 3)},
                   {"EMPL_ID", emplId},       {"TaxBasis", "W"},
                   {"EXTFMUSC", "N"},         {"Std_Rate", M("20")},
                   {"Hi_Rate", M("40")},      {"USCRate1", M("0.5")},
                   {"USCRate2", M("2")},      {"USCRate3", M("3")},
                   {"USCRate4", M("8")},      {"LPT_Amt", M("12.34")},
                   {"ATaxCredit", M("4000")}, {"ACutOff1", M("44000")},
                   {"AUCutOf1", M("12012")},  {"AUCutOf2", M("27382")},
                   {"AUCutOf3", M("70044")},  {"AUCutOf4", M("0")},
                   {"PAYE_GROSS", ytdPay},    {"TAX_PAID", ytdTax},
                   {"USC_GROSS", ytdPay},     {"USC_Tax", M("0")}});
}

struct PreviousRow {
    Money pay, tax, uscPay, uscPaid;
    bool processed;
};

// Scans the whole table and filters by EMPNO instead of seeking. Rows keep table order, and
// another employee's rows never appear.
std::vector<PreviousRow> PreviousEmploymentRows(int empNo) {
    std::vector<PreviousRow> rows;
    auto c = Db().cursor("OLDEMPP45");
    for (bool ok = c.first(); ok; ok = c.next()) {
        if (c.getInt("EMPNO") != empNo) continue;
        rows.push_back({c.getMoney("P45PAY"), c.getMoney("P45TAX"), c.getMoney("P45_USCGRS"),
                        c.getMoney("P45_USCPD"), c.getBool("PROCESSED")});
    }
    return rows;
}

// Applies RPN number `rpnNo` of the employee through the single-employee
// routine, as the employee form does.
void ApplyOne(int empNo, int rpnNo) {
    auto employee = Employee(empNo);
    auto rpn = Db().cursor("RPN");
    rpn.setTag("Tag4");
    // The Tag4 key is the employee number formatted to width 5 followed by the RPN number
    // formatted to width 3. If no row matches, the ASSERT returns from ApplyOne before anything is
    // changed.
    ASSERT_TRUE(rpn.seek(tv::FloatStr(5, 0, empNo) + tv::FloatStr(3, 0, rpnNo)));
    auto previous = Db().cursor("OLDEMPP45");
    // The apply runs inside a CompanyAction and is committed only afterwards. The OLDEMPP45 cursor
    // is handed over freshly opened, so the routine has to find the employee's rows itself.
    tv::CompanyAction action(Db());
    tv::ApplyRPNToEmployee(action, employee, rpn, previous);
    action.commit();
}

// The twelve money fields that clearing must zero. Hi_Rate is left out on purpose and checked
// separately.
constexpr const char* kMoneyFields[] = {"Std_Rate", "USCRate1", "USCRate2",   "USCRate3",
                                        "USCRate4", "LPT_Amt",  "ATaxCredit", "ACutOff1",
                                        "AUCutOf1", "AUCutOf2", "AUCutOf3",   "AUCutOf4"};

}  // namespace

TEST(RPNMaintenance, ClearAllRPNsEmptiesTheTablesAndResetsEveryEmployee) {
    tvtest::CompanyFixture company;
    company.addAccountRow();
    AddRow("RPNHeader", {{"RPN_Ref", 1}});
    AddRPN(1, 1, "  1", M("0"), M("0"));
    AddRPN(2, 1, "  1", M("0"), M("0"));
    AddEmployeeWithRPN(1, "  1");
    AddEmployeeWithRPN(2, "  1");

    // Two RPN rows and one header exist, so the call reports true, and both tables must end empty.
    EXPECT_TRUE(tv::ClearAllRPNs(tvtest::Session()));
    EXPECT_EQ(Db().cursor("RPN").count(), 0u);
    EXPECT_EQ(Db().cursor("RPNHeader").count(), 0u);
    for (int empNo : {1, 2}) {
        auto e = Employee(empNo);
        EXPECT_EQ(e.getString("RPNNum"), "");
        EXPECT_EQ(e.getString("TaxBasis"), "E");
        EXPECT_TRUE(e.getDate("RPN_Issue").isBlank());
        for (const char* field : kMoneyFields) EXPECT_TRUE(e.getMoney(field).isZero()) << field;
        EXPECT_EQ(e.getMoney("Hi_Rate"), M("40"));  // not an RPN field that is cleared
        EXPECT_TRUE(e.getBool("ROSReg"));
    }
    auto account = Db().cursor("ACCOUNT");
    ASSERT_TRUE(account.first());
    EXPECT_EQ(account.getDate("RPN_LDate"), Date::fromYmd(2024, 11, 1));
    // The whole clear writes a single general ("G") audit line, not one per employee.
    EXPECT_EQ(AuditTrail(), (std::vector<AuditLine>{{"Uti", "Clear All RPNs", "", "G"}}));

    // Nothing left to clear: the employees are still reset, the answer is false.
    AddEmployeeWithRPN(3, "  4");
    // The RPN tables are already empty, so the answer is false. Employee 3, added with full
    // figures, is still reset.
    EXPECT_FALSE(tv::ClearAllRPNs(tvtest::Session()));
    EXPECT_EQ(Employee(3).getString("TaxBasis"), "E");
    EXPECT_TRUE(Employee(3).getMoney("AUCutOf4").isZero());
}

TEST(RPNMaintenance, ClearRPNsCommandAsksFirstAndReportsWhatItFound) {
    tvtest::CompanyFixture company;
    AddEmployeeWithRPN(1, "  1");
    AddRPN(1, 1, "  1", M("0"), M("0"));
    tv::ScriptedPrompter prompts;
    tv::ScopedPrompter scope(prompts);

    // Nothing undoes it: Enter answers No, as does No itself.
    for (bool enter : {true, false}) {
        if (enter)
            prompts.answerDefault();
        else
            prompts.answer(PromptButton::No);
        // Enter and No must both decline: the call returns false and leaves the RPN row and
        // TaxBasis "C" untouched. The dialog's default button is checked to be No.
        EXPECT_FALSE(tv::ClearAllRPNsCommand(tvtest::Session(), tv::CurrentPrompter()));
        EXPECT_EQ(prompts.shown().back().defaultButton, PromptButton::No);
        EXPECT_EQ(Db().cursor("RPN").count(), 1u);
        EXPECT_EQ(Employee(1).getString("TaxBasis"), "C");
    }

    // Each accepted run consumes Yes for the confirmation and Ok for the result message.
    prompts.answer(PromptButton::Yes).answer(PromptButton::Ok);
    EXPECT_TRUE(tv::ClearAllRPNsCommand(tvtest::Session(), tv::CurrentPrompter()));
    prompts.answer(PromptButton::Yes).answer(PromptButton::Ok);
    EXPECT_TRUE(tv::ClearAllRPNsCommand(tvtest::Session(), tv::CurrentPrompter()));

    // Six dialogs: the two declined confirmations, then a confirmation and a result for each of
    // the two accepted runs.
    ASSERT_EQ(prompts.shown().size(), 6u);
    EXPECT_EQ(prompts.shown()[0].caption, "Clear All RPNs");
    EXPECT_EQ(
        prompts.shown()[0].text,
        "Clear all RPNs and reset all employee Tax and USC rates, cutoff points and credits?\r\n");
    EXPECT_EQ(prompts.shown()[3].text, "All RPNs cleared");
    // The second run finds no RPNs, yet the command still returns true and reports that employee
    // data was reset.
    EXPECT_EQ(prompts.shown()[5].text, "No RPNs found, all employee data reset");
}

TEST(RPNMaintenance, FixRPNNumbersNumbersRowsFromTheirText) {
    tvtest::CompanyFixture company;
    AddRow("RPN", {{"EMPNO", 1}, {"RPN_No", 0}, {"RPN_Num", "7"}});
    AddRow("RPN", {{"EMPNO", 2}, {"RPN_No", 0}, {"RPN_Num", " 12"}});
    AddRow("RPN", {{"EMPNO", 3}, {"RPN_No", 0}, {"RPN_Num", ""}});   // nothing to go by
    AddRow("RPN", {{"EMPNO", 4}, {"RPN_No", 5}, {"RPN_Num", "9"}});  // numbered already

    // Only rows with RPN_No 0 and a numeric text are renumbered, so the count is 2. Empty text
    // yields nothing, and row 4 is already numbered.
    EXPECT_EQ(tv::FixRPNNumbers(tvtest::Session()), 2);
    struct Expected {
        int rpnNo;
        const char* rpnNum;
    };
    // Renumbered text is rewritten right-aligned to width 3 ("7" becomes "  7"), and empty text
    // becomes three spaces. The untouched row reads back as "9  ", which shows that stored text is
    // padded on the right.
    const Expected expected[] = {{7, "  7"}, {12, " 12"}, {0, "   "}, {5, "9  "}};
    auto rpn = Db().cursor("RPN");
    int i = 0;
    for (bool ok = rpn.first(); ok; ok = rpn.next(), ++i) {
        EXPECT_EQ(rpn.getInt("RPN_No"), expected[i].rpnNo) << "row " << i + 1;
        EXPECT_EQ(rpn.getRaw("RPN_Num"), expected[i].rpnNum) << "row " << i + 1;
    }
    // After a successful run the RPN_NumCheck option in the ROS section reads 3.
    EXPECT_EQ(tv::ReadOptSetting(tvtest::Session().DataPath(), "RPN_NumCheck", "ROS"), 3);
}

TEST(RPNMaintenance, FixRPNNumbersChangesNothingWhenATextIsNoNumber) {
    tvtest::CompanyFixture company;
    AddRow("RPN", {{"EMPNO", 1}, {"RPN_No", 0}, {"RPN_Num", "7"}});
    AddRow("RPN", {{"EMPNO", 2}, {"RPN_No", 0}, {"RPN_Num", "A7"}});
    // "A7" throws. Row 1, which precedes it and parses, stays unnumbered with its text unchanged,
    // and the option stays 0, so a failure leaves no partial result.
    EXPECT_THROW(tv::FixRPNNumbers(tvtest::Session()), std::invalid_argument);
    auto rpn = Db().cursor("RPN");
    ASSERT_TRUE(rpn.first());
    EXPECT_EQ(rpn.getInt("RPN_No"), 0);
    EXPECT_EQ(rpn.getRaw("RPN_Num"), "7  ");
    EXPECT_EQ(tv::ReadOptSetting(tvtest::Session().DataPath(), "RPN_NumCheck", "ROS"), 0);
}

TEST(RPNMaintenance, ApplyingCopiesTheTaxFieldsAndConfirmsTheEmploymentId) {
    tvtest::CompanyFixture company;
    AddEmployeeWithRPN(1, "");
    // The employee's EMPL_ID is edited inside InAction so the write happens within an action.
    tvtest::InAction([] {
        auto e = Employee(1);
        e.edit();
        e.setString("EMPL_ID", "EMP-1");
        e.post();
    });
    AddRPN(1, 3, "3", M("0"), M("0"), "EMP-1");
    ApplyOne(1, 3);

    auto e = Employee(1);
    // The RPN's text "3" is stored right-aligned as "  3". TaxBasis, EXTFMUSC, LPT_Amt and
    // AUCutOf4 take the RPN's values.
    EXPECT_EQ(e.getRaw("RPNNum"), "  3");
    EXPECT_EQ(e.getDate("RPN_Issue"), Date::fromYmd(2025, 3, 3));
    EXPECT_EQ(e.getString("TaxBasis"), "W");
    EXPECT_EQ(e.getString("EXTFMUSC"), "N");
    EXPECT_EQ(e.getMoney("LPT_Amt"), M("12.34"));
    EXPECT_TRUE(e.getMoney("AUCutOf4").isZero());
    // EMPID_LK is set because the RPN's EMPL_ID equals the employee's "EMP-1".
    EXPECT_TRUE(e.getBool("EMPID_LK"));
    // Year-to-date figures of 0 match an employee without previous
    // employment: nothing to record.
    EXPECT_TRUE(PreviousEmploymentRows(1).empty());
    // With no previous-employment change, no audit line is written either.
    EXPECT_TRUE(AuditTrail().empty());

    // Another employment identifier is not confirmed.
    AddEmployeeWithRPN(2, "");
    AddRPN(2, 1, "1", M("0"), M("0"), "EMP-OTHER");
    ApplyOne(2, 1);
    // An RPN with a different EMPL_ID leaves EMPID_LK false.
    EXPECT_FALSE(Employee(2).getBool("EMPID_LK"));
}

TEST(RPNMaintenance, PreviousEmploymentIsBroughtInLineWithTheRPN) {
    struct Case {
        const char* name;
        bool rowProcessed;
        Money rpnPay, rpnTax;
        std::vector<PreviousRow> expected;
    };
    // Each case starts from a previous-employment row of 8000 pay and 1500 tax. For an open row,
    // an RPN of 10000/2000 overwrites the row with the RPN figures. A processed row is kept, and a
    // new open row takes the difference: 10000-8000=2000 pay and 2000-1500=500 tax.
    const Case cases[] = {
        {"open row takes the difference",
         false,
         M("10000"),
         M("2000"),
         {{M("10000"), M("2000"), M("10000"), M("0"), false}}},
        {"processed row: a new row with the difference",
         true,
         M("10000"),
         M("2000"),
         {{M("8000"), M("1500"), M("8000"), M("0"), true},
          {M("2000"), M("500"), M("2000"), M("0"), false}}},
        {"figures agree: nothing changes",
         true,
         M("8000"),
         M("1500"),
         {{M("8000"), M("1500"), M("8000"), M("0"), true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tvtest::CompanyFixture company;
        AddEmployeeWithRPN(1, "");
        AddRow("OLDEMPP45", {{"EMPNO", 1},
                             {"P45PAY", M("8000")},
                             {"P45TAX", M("1500")},
                             {"P45_USCGRS", M("8000")},
                             {"PROCESSED", c.rowProcessed}});
        // A second employee's row must survive every case unchanged.
        AddRow("OLDEMPP45", {{"EMPNO", 2}, {"P45PAY", M("999")}});  // another employee's
        AddRPN(1, 2, "2", c.rpnPay, c.rpnTax);
        ApplyOne(1, 2);

        const auto rows = PreviousEmploymentRows(1);
        ASSERT_EQ(rows.size(), c.expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].pay, c.expected[i].pay) << "row " << i;
            EXPECT_EQ(rows[i].tax, c.expected[i].tax) << "row " << i;
            EXPECT_EQ(rows[i].uscPay, c.expected[i].uscPay) << "row " << i;
            EXPECT_EQ(rows[i].processed, c.expected[i].processed) << "row " << i;
        }
        EXPECT_EQ(PreviousEmploymentRows(2).front().pay, M("999"));
        // In every case pay and tax change together, so comparing pay alone decides whether an
        // audit line is expected.
        const bool changed = c.rpnPay != M("8000");
        const std::vector<AuditLine> audit =
            changed
                ? std::vector<AuditLine>{{"Upd", "Updated from RPN:   2",
                                          "Previous Employment Pay and Tax", "E", 1, "1234567T"}}
                : std::vector<AuditLine>{};
        EXPECT_EQ(AuditTrail(), audit);
    }
}

TEST(RPNMaintenance, ApplyAllUsesEachEmployeesCurrentRPNAndReportsMissingOnes) {
    tvtest::CompanyFixture company;
    AddEmployeeWithRPN(1, "  2");
    // Employee 2 points at RPN 3, which is never added. Employee 3 has no RPN number and must be
    // skipped without a message.
    AddEmployeeWithRPN(2, "  3");  // its RPN is missing
    AddEmployeeWithRPN(3, "");     // no RPN: left alone
    AddRPN(1, 1, "  1", M("0"), M("0"));
    AddRPN(1, 2, "  2", M("500"), M("100"));
    AddRPN(2, 2, "  2", M("0"), M("0"));
    tv::ScriptedPrompter prompts;
    tv::ScopedPrompter scope(prompts);
    // A single Ok answers the one "not found" message the run is expected to show.
    prompts.answer(PromptButton::Ok);

    tv::ApplyRPNsToEmployees(tvtest::Session(), prompts);

    EXPECT_EQ(prompts.shownTexts(),
              std::vector<std::string>{"Employee No: 2 - RPN No: 3 not found"});
    // Employee 1 takes RPN 2's basis. Employee 2's missing RPN leaves its "C" basis in place.
    EXPECT_EQ(Employee(1).getString("TaxBasis"), "W");
    EXPECT_EQ(Employee(2).getString("TaxBasis"), "C");
    EXPECT_EQ(Employee(3).getString("TaxBasis"), "C");
    ASSERT_EQ(PreviousEmploymentRows(1).size(), 1u);
    // The employee has no earlier row, so a new one holds RPN 2's full year-to-date pay of 500.
    // RPN 1's zero figures are ignored because RPNNum selects RPN 2.
    EXPECT_EQ(PreviousEmploymentRows(1)[0].pay, M("500"));  // from RPN 2, not RPN 1
    // The trail holds the employee's previous-employment update, then a general line for that
    // employee, then a summary line counting updated employees.
    EXPECT_EQ(
        AuditTrail(),
        (std::vector<AuditLine>{
            {"Upd", "Updated from RPN:   2", "Previous Employment Pay and Tax", "E", 1, "1234567T"},
            {"Uti", "Employee No: 1 - RPN No: 2", "updated from RPN", "G"},
            {"Uti", "1 employees", "updated from RPN", "G"},
        }));
    // After a bulk apply the ChkRPN_Lpt option in the ROS section reads 2.
    EXPECT_EQ(tv::ReadOptSetting(tvtest::Session().DataPath(), "ChkRPN_Lpt", "ROS"), 2);
}

// Re-applying every employee's current RPN, and applying one, set the
// exclusion order from the RPN: "Y" for "Y", "N" for anything else.
TEST(RPNMaintenance, ApplyingSetsTheExclusionOrderFromTheRpn) {
    struct Case {
        const char* label;
        bool all;         // "Update all from RPNs", else one employee's
        const char* rpn;  // the RPN row's EXL_ORD
        const char *before, *after;
    };
    // Each before value is the opposite of the expected after value, so a skipped update fails. A
    // blank order maps to "N".
    const Case cases[] = {
        {"all, an order", true, "Y", "N", "Y"}, {"all, none", true, "N", "Y", "N"},
        {"all, blank", true, "", "Y", "N"},     {"one, an order", false, "Y", "N", "Y"},
        {"one, none", false, "N", "Y", "N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        tvtest::CompanyFixture company;
        AddEmployeeWithRPN(1, "  2");
        tvtest::InAction([&] {
            auto e = Employee(1);
            e.edit();
            e.setString("EXL_ORD", c.before);
            e.post();
        });
        AddRPN(1, 2, "  2", M("0"), M("0"));
        tvtest::InAction([&] {
            auto rpn = Db().cursor("RPN");
            ASSERT_TRUE(rpn.first());
            rpn.edit();
            rpn.setString("EXL_ORD", c.rpn);
            rpn.post();
        });
        if (c.all) {
            tv::ScriptedPrompter prompts;
            tv::ScopedPrompter scope(prompts);
            tv::ApplyRPNsToEmployees(tvtest::Session(), prompts);
            // Every employee's RPN exists, so the bulk run shows no dialog.
            EXPECT_TRUE(prompts.shownTexts().empty());
        } else {
            ApplyOne(1, 2);
        }
        EXPECT_EQ(Employee(1).getString("EXL_ORD"), c.after);
    }
}

TEST(RPNMaintenance, ReenableNotifyNewClearsRegistrationsWithoutRPN) {
    tvtest::CompanyFixture company;
    // Only employee 1, registered and without an RPN, should be changed.
    AddEmployeeWithRPN(1, "", true);     // re-enabled
    AddEmployeeWithRPN(2, "  1", true);  // has an RPN
    AddEmployeeWithRPN(3, "", false);    // not registered
    tv::ScriptedPrompter prompts;
    tv::ScopedPrompter scope(prompts);

    // Declining returns false and leaves the registration in place.
    prompts.answer(PromptButton::No);
    EXPECT_FALSE(tv::ReenableNotifyNewCommand(tvtest::Session(), tv::CurrentPrompter()));
    EXPECT_TRUE(Employee(1).getBool("ROSReg"));

    prompts.answer(PromptButton::Yes).answer(PromptButton::Ok);
    EXPECT_TRUE(tv::ReenableNotifyNewCommand(tvtest::Session(), tv::CurrentPrompter()));
    // Three dialogs: the declined confirmation, the accepted one (captioned "Notify New
    // Employment") and the result count.
    ASSERT_EQ(prompts.shown().size(), 3u);
    EXPECT_EQ(prompts.shown()[1].caption, "Notify New Employment");
    EXPECT_EQ(prompts.shown()[2].text, "Employees re-enabled : 1");
    EXPECT_EQ(prompts.shown()[2].caption, "Re-enable Notify New");

    auto e1 = Employee(1);
    EXPECT_FALSE(e1.getBool("ROSReg"));
    // Clearing a registration also resets TaxBasis to "E" and blanks RPN_Issue.
    EXPECT_EQ(e1.getString("TaxBasis"), "E");
    EXPECT_TRUE(e1.getDate("RPN_Issue").isBlank());
    EXPECT_TRUE(Employee(2).getBool("ROSReg"));
    EXPECT_EQ(Employee(2).getString("TaxBasis"), "C");
    EXPECT_EQ(Employee(3).getString("TaxBasis"), "C");
    EXPECT_EQ(AuditTrail(),
              (std::vector<AuditLine>{{"Uti", "Clear All ROS Reg", "to allow Notify New", "G"}}));

    // Nothing left to change: no audit row.
    EXPECT_EQ(tv::ClearRosRegistrations(tvtest::Session()), 0);
    EXPECT_EQ(AuditTrail().size(), 1u);
}
