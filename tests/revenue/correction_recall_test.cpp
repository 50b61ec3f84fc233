// The recall of rolled-back payments.  The rolled-back state is made
// directly: stored lines with a pending correction, no time sheet, and the
// "RollBack" audit rows a roll-back writes (one per payment, type "P", one
// per employee, type "E").

#include "revenue/submission/correction_recall.h"

#include <gtest/gtest.h>

#include <map>

#include "common/company_fixture.h"
#include "common/test_values.h"

namespace {

using namespace tv;
using tvtest::AddRow;

using tvtest::M;

// Writes a PRSLines row for employee 1 that is confirmed ("Y") but not done, with the given
// pending action. Its RPNNum "7" is what a recall copies onto the rebuilt payment.
void AddStoredLine(const char* id, int week, const char* action) {
    AddRow("PRSLines", {{"LineItemID", id},
                        {"EMPNO", 1},
                        {"WEEKNO", week},
                        {"PayNdx", "01"},
                        {"SubmitCfm", "Y"},
                        {"ROSAction", action},
                        {"ROSDone", false},
                        {"RPNNum", "7"}});
}

// The payment copy a roll-back leaves in the audit trail.
void AddRollBackRow(const char* id, int week, const char* gross, const char* taxable) {
    // Only gross and taxable vary between tests. The fixed amounts are what the first test traces
    // into the rebuilt rows: NONTXPYPER 50 becomes the "R Gross NTax" row, NETPAYPER 500 becomes
    // the sheet's CNETPAY, and LPT_PAID 4.50 and PRD_AMT 10 become the two PAYDED rows.
    AddRow("TRANSLOG", {{"AUDACTION", "RollBack"},
                        {"AUDTYPE", "P"},
                        {"AUDDET1", "Rolled back to before week 2"},
                        {"EMPNO", 1},
                        {"WEEKNO", week},
                        {"PayNdx", "01"},
                        {"LineItemID", id},
                        {"SubmitCfm", "Y"},
                        {"PAYTYPE", "W"},
                        {"GROSS_PAY", M(gross)},
                        {"TAXABLE", M(taxable)},
                        {"NONTXPYPER", M("50")},
                        {"NETPAYPER", M("500")},
                        {"ACTPAY", M("500")},
                        {"INSWEEKS", 1},
                        {"PRSICLASS", "A1"},
                        {"LPT_PAID", M("4.50")},
                        {"PRD_AMT", M("10")}});
}

// Every test starts from one rolled-back employee. Employee 1 has last payslip number 5 and last
// processed week 1, nominal codes for LPT and the other deduction, one A1 class week, and the type
// "E" roll-back row.
class CorrectionRecallTest : public ::testing::Test {
protected:
    void SetUp() override {
        // LastPSN 5 is why a recalled payment takes payslip 6. LASTPROC 1 is raised to the
        // recalled week.
        AddRow("EMPLOYEE", {{"EMPNO", 1}, {"LNAME", "Walsh"}, {"LastPSN", 5}, {"LASTPROC", 1}});
        // L01 and A01 reappear as the NOMCODE of the rebuilt T and D deduction rows.
        AddRow("DEDUCTION", {{"EMPNO", 1}, {"NOM_LPT", "L01"}, {"NOM_PRD", "A01"}});
        // A recalled payment's insured week is added to this row, so NOWEEKS goes from 1 to 2
        // rather than a second row being written.
        AddRow("CLASSHIST", {{"EMPNO", 1}, {"CLASS", "A1"}, {"NOWEEKS", 1}});
        AddRow("TRANSLOG", {{"AUDACTION", "RollBack"},
                            {"AUDTYPE", "E"},
                            {"AUDDET1", "Rolled back to before week 2"},
                            {"EMPNO", 1}});
    }
    // Plans the recall for the given line items and applies that plan in one step, as the form
    // does.
    RecallResult recall(const std::vector<std::string>& ids) {
        return ApplyRecall(company_.db(), PlanRecall(company_.db(), ids));
    }
    // Returns the line's pending action and done flag. The pair ("?", false) means no line has
    // that ID.
    std::pair<std::string, bool> line(const char* id) {
        auto c = company_.db().cursor("PRSLines");
        for (bool ok = c.first(); ok; ok = c.next())
            if (c.getString("LineItemID") == id)
                return {c.getString("ROSAction"), c.getBool("ROSDone")};
        return {"?", false};
    }
    // count() on a fresh cursor; the undelete test relies on a deleted record not being counted
    // here.
    int rows(const char* table) { return static_cast<int>(company_.db().cursor(table).count()); }
    // Counts audit rows whose AUDACTION is "Uti" and whose first detail is det1. The recall tests
    // pass "Recreate Deleted Payment" or "Recall Deleted Payment".
    int auditRows(const char* det1) {
        auto c = company_.db().cursor("TRANSLOG");
        int n = 0;
        for (bool ok = c.first(); ok; ok = c.next())
            n += c.getString("AUDACTION") == "Uti" && c.getString("AUDDET1") == det1;
        return n;
    }
    tvtest::CompanyFixture company_;
};

TEST_F(CorrectionRecallTest, RebuildsThePaymentFromTheLatestRollBackRow) {
    AddStoredLine("R2", 2, "D");
    // Rolled back, recalled and rolled back again: the last copy counts.
    AddRollBackRow("R2", 2, "100", "100");
    // This copy's 650 gross and 600 taxable are the figures asserted below, so the earlier 100/100
    // copy must be ignored.
    AddRollBackRow("R2", 2, "650", "600");
    const RecallResult r = recall({"R2"});
    EXPECT_EQ(r.recalled, 1);
    EXPECT_TRUE(r.notFound.empty());

    auto p = company_.db().cursor("PAYMENT");
    // The rebuilt payment holds the roll-back row's TAXABLE in TXLPAYPER. PSeqNum is the
    // employee's LastPSN 5 plus 1, and the note marks it as recalled.
    ASSERT_TRUE(p.first());
    EXPECT_EQ(p.getMoney("GROSS_PAY"), M("650"));
    EXPECT_EQ(p.getMoney("TXLPAYPER"), M("600"));
    EXPECT_EQ(p.getString("LineItemID"), "R2");
    EXPECT_EQ(p.getString("SubmitCfm"), "Y");
    EXPECT_EQ(p.getString("RPNNum"), "7");
    EXPECT_EQ(p.getInt("PSeqNum"), 6);
    EXPECT_EQ(p.getString("PS_Note"), "Recalled Deleted Payment");

    auto e = company_.db().cursor("EMPLOYEE");
    // The employee's counters follow the recalled payment: LastPSN becomes its payslip 6, and
    // LASTPROC rises from 1 to its week 2.
    ASSERT_TRUE(e.first());
    EXPECT_EQ(e.getInt("LastPSN"), 6);
    EXPECT_EQ(e.getInt("LASTPROC"), 2);

    auto w = company_.db().cursor("WEEKLY");
    // No time sheet existed, so one is written for week 2 and marked processed, with CNETPAY taken
    // from the copy's NETPAYPER 500.
    ASSERT_TRUE(w.first());
    EXPECT_TRUE(w.getBool("PROCESSED"));
    EXPECT_EQ(w.getMoney("GROSSPAY"), M("650"));
    EXPECT_EQ(w.getMoney("TAXABLE"), M("600"));
    EXPECT_EQ(w.getMoney("CNETPAY"), M("500"));

    std::vector<std::pair<std::string, Money>> gross;
    auto g = company_.db().cursor("GROSS");
    for (bool ok = g.first(); ok; ok = g.next())
        gross.emplace_back(g.getString("DESC"), g.getMoney("TOTAL"));
    // The pay items come in this order: taxable 600 first, then the non-taxable 50.
    EXPECT_EQ(gross, (std::vector<std::pair<std::string, Money>>{{"R Taxable", M("600")},
                                                                 {"R Gross NTax", M("50")}}));

    std::vector<std::string> deds;
    auto d = company_.db().cursor("PAYDED");
    for (bool ok = d.first(); ok; ok = d.next())
        deds.push_back(d.getString("TYPE") + ":" + d.getString("NOMCODE") + ":" +
                       d.getMoney("AMT").toString());
    // Type T is the LPT of 4.50 under NOM_LPT, and type D is the other deduction of 10 under
    // NOM_PRD. toString gives two decimals.
    EXPECT_EQ(deds, (std::vector<std::string>{"T:L01:4.50", "D:A01:10.00"}));

    auto h = company_.db().cursor("CLASSHIST");
    ASSERT_TRUE(h.first());
    EXPECT_EQ(h.getInt("NOWEEKS"), 2);
    EXPECT_EQ(rows("CLASSHIST"), 1);

    // A restored line has its correction cleared and is marked done, so it stands as submitted
    // again. One audit row records the rebuild.
    EXPECT_EQ(line("R2"), (std::pair<std::string, bool>{"", true}));
    EXPECT_EQ(auditRows("Recreate Deleted Payment"), 1);
}

TEST_F(CorrectionRecallTest, APaymentStillInTheTableIsUndeletedInPlace) {
    AddStoredLine("R3", 3, "R");
    // The payment is added and then deleted inside an open action, so its record stays in the
    // table as deleted and the table counts 0 rows.
    tvtest::InAction([] {
        tvtest::AddRowInOpenAction("PAYMENT", {{"EMPNO", 1}, {"WEEKNO", 3}, {"LineItemID", "R3"}});
        auto p = tvtest::Session().PayrollData().cursor("PAYMENT");
        p.first();
        p.deleteRecord();
    });
    ASSERT_EQ(rows("PAYMENT"), 0);
    // Undeleting brings back the record itself. No time sheet or GROSS rows are written, and the
    // audit detail is "Recall" rather than "Recreate".
    EXPECT_EQ(recall({"R3"}).recalled, 1);
    EXPECT_EQ(rows("PAYMENT"), 1);
    EXPECT_EQ(rows("WEEKLY"), 0);
    EXPECT_EQ(rows("GROSS"), 0);
    EXPECT_EQ(line("R3"), (std::pair<std::string, bool>{"", true}));
    EXPECT_EQ(auditRows("Recall Deleted Payment"), 1);
}

// Cleared with nothing restored, the line would stand as submitted while
// the payroll has no payment for it: the service would keep a payslip the
// payroll no longer has.
TEST_F(CorrectionRecallTest, ALineWithNothingToRestoreKeepsItsCorrection) {
    // Line R4 has neither a roll-back copy nor a deleted payment in the table.
    AddStoredLine("R4", 4, "D");
    const RecallResult r = recall({"R4"});
    // A line with nothing to rebuild is reported in notFound and left as it was, action "D" and
    // not done.
    EXPECT_EQ(r.recalled, 0);
    EXPECT_EQ(r.notFound, std::vector<std::string>{"R4"});
    EXPECT_EQ(line("R4"), (std::pair<std::string, bool>{"D", false}));
}

TEST_F(CorrectionRecallTest, TwoPaymentsOfOneEmployeeTakeTheNextTwoPayslipNumbers) {
    AddStoredLine("R2", 2, "D");
    AddStoredLine("R5", 5, "D");
    AddRollBackRow("R2", 2, "650", "600");
    AddRollBackRow("R5", 5, "700", "650");
    // The IDs are given later week first; the plan is still a single entry for the one employee.
    const auto plan = PlanRecall(company_.db(), {"R5", "R2"});
    ASSERT_EQ(plan.size(), 1u);
    // The two items take consecutive payslip numbers from LastPSN 5, and the employee ends on 7
    // with LASTPROC at the later week 5.
    EXPECT_EQ(plan[0].items[0].payslipNumber, 6);
    EXPECT_EQ(plan[0].items[1].payslipNumber, 7);
    EXPECT_EQ(ApplyRecall(company_.db(), plan).recalled, 2);
    auto e = company_.db().cursor("EMPLOYEE");
    ASSERT_TRUE(e.first());
    EXPECT_EQ(e.getInt("LastPSN"), 7);
    EXPECT_EQ(e.getInt("LASTPROC"), 5);
}

// Builds an expected pay item. Each letter in flags sets one exemption flag: G for exFmGP, U for
// incLevEx, P for prsiEx, B for bik and S for sbrBik. The last argument is the item's csoType.
RecallPayItem Item(const char* desc, const char* amount, const char* flags, const char* cso) {
    RecallPayItem i{desc, M(amount)};
    const std::string f = flags;
    i.exFmGP = f.find('G') != std::string::npos;
    i.incLevEx = f.find('U') != std::string::npos;
    i.prsiEx = f.find('P') != std::string::npos;
    i.bik = f.find('B') != std::string::npos;
    i.sbrBik = f.find('S') != std::string::npos;
    i.csoType = cso;
    return i;
}

// Each case sets some time-sheet fields and lists the rows RecallPayItems must return, in order
// and with flags and csoType compared.
TEST(RecallPayItems, RowsFollowTheSheetsAmounts) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> sheet;
        std::vector<RecallPayItem> rows;
    };
    // Lump sum: a gross of 500 with no taxable field set gives a 500 non-taxable row. USC: 400
    // taxable less the 100 exemption leaves 300 gross pay. Both: 150 PRSI exemption less 100
    // already exempt from USC gives 50, and 400 − 100 − 50 leaves 250. Benefits: 120 BIK less 20
    // SBR and 30 medical leaves 70, and 620 − 120 leaves 500 taxable.
    const Case cases[] = {
        {"taxable lump sum only",
         {{"LS_TAX", "500"}, {"GROSSPAY", "500"}},
         {Item("R Tax Lump Sum", "500", "GUP", "X"), Item("R Gross NTax", "500", "", "X")}},
        {"USC exemption only",
         {{"TAXABLE", "400"}, {"GROSSPAY", "400"}, {"USC_EXMPT", "100"}},
         {Item("R USC Ex", "100", "U", "R"), Item("R Gross pay", "300", "", "R")}},
        {"both exemptions",
         {{"TAXABLE", "400"}, {"GROSSPAY", "400"}, {"USC_EXMPT", "100"}, {"PRSI_EXMPT", "150"}},
         {Item("R USC Ex", "100", "UP", "R"), Item("R Prsi Ex", "50", "P", "R"),
          Item("R Gross pay", "250", "", "R")}},
        {"benefits",
         {{"TAXABLE", "620"},
          {"GROSSPAY", "620"},
          {"BIK_AMT", "120"},
          {"SBR_AMT", "20"},
          {"MEDINSBIK", "30"}},
         {Item("R SBR BIK", "20", "BS", "I"), Item("R Med BIK", "30", "B", "H"),
          Item("R BIK", "70", "B", "H"), Item("R Taxable", "500", "", "H")}},
    };
    for (const Case& c : cases) {
        SubmissionLine sheet;
        for (const auto& [f, v] : c.sheet) sheet.set(f, M(v));
        // The case name labels which table row failed.
        EXPECT_EQ(RecallPayItems(sheet), c.rows) << c.name;
    }
}

TEST(RecallDeductions, EmployerPensionCoversTheHolidayPeriods) {
    SubmissionLine setup, payment;
    setup.set("PENDESC", std::string("Pension"));
    setup.set("ERPENCONT", M("10"));
    setup.set("PENNOTAX", true);
    setup.set("NOMPEN", std::string("P1"));
    setup.set("NOMPRSA", std::string("S1"));
    payment.set("PENSION", M("25"));
    payment.set("PRSA_ER", M("5"));
    // The third argument is 2, and the expected rows are given for that value.
    const auto rows = RecallDeductions(setup, payment, 2);
    ASSERT_EQ(rows.size(), 2u);
    // The PRSA row comes first. It has no employee amount, the employer's 5 from PRSA_ER, and the
    // setup's PRSA nominal code.
    EXPECT_EQ(rows[0].text("TYPE"), "S");
    EXPECT_EQ(rows[0].money("AMT"), Money());
    EXPECT_EQ(rows[0].money("ERCONT"), M("5"));
    EXPECT_EQ(rows[0].text("NOMCODE"), "S1");
    EXPECT_EQ(rows[1].text("TYPE"), "P");
    EXPECT_EQ(rows[1].text("DESC"), "Pension");
    // The pension row carries NOPRSI as well as NOTAX, though the setup sets only PENNOTAX.
    EXPECT_EQ(rows[1].money("ERCONT"), M("30"));
    EXPECT_TRUE(rows[1].flag("NOTAX"));
    EXPECT_TRUE(rows[1].flag("NOPRSI"));
}

// The previous employment that the payment took into the totals (freed by
// the roll-back, still naming the payment's week and sheet) is used again;
// another one is left alone.
TEST_F(CorrectionRecallTest, ARebuiltPaymentUsesItsPreviousEmploymentAgain) {
    // This previous-employment record names the payment's week 2 and sheet 01 and is unprocessed,
    // as a roll-back leaves it.
    AddRow("OLDEMPP45", {{"EMPNO", 1},
                         {"WEEKNO", 2},
                         {"PayNdx", "01"},
                         {"P45PAY", M("5000")},
                         {"PROCESSED", false}});
    // This record names no week or sheet, so the recall must leave it alone.
    AddRow("OLDEMPP45", {{"EMPNO", 1}, {"P45PAY", M("999")}, {"PROCESSED", false}});
    AddStoredLine("R2", 2, "R");
    AddRollBackRow("R2", 2, "650", "600");
    // The roll-back copy's PAYDATE is what the reused record receives as its PAYRUNDATE.
    tvtest::InAction([&] {
        auto t = company_.db().cursor("TRANSLOG");
        for (bool ok = t.first(); ok; ok = t.next())
            if (t.getString("LineItemID") == "R2") {
                t.edit();
                t.setDate("PAYDATE", Date::fromYmd(2025, 1, 10));
                t.post();
            }
    });
    EXPECT_EQ(recall({"R2"}).recalled, 1);

    std::vector<std::pair<bool, Date>> used;
    auto p45 = company_.db().cursor("OLDEMPP45");
    for (bool ok = p45.first(); ok; ok = p45.next())
        used.emplace_back(p45.getBool("PROCESSED"), p45.getDate("PAYRUNDATE"));
    // Records come in table order. The first is marked processed and dated from the payment; the
    // second keeps an empty date and stays unprocessed.
    EXPECT_EQ(used, (std::vector<std::pair<bool, Date>>{{true, Date::fromYmd(2025, 1, 10)},
                                                        {false, Date()}}));
}

// Mid-year start figures are taken by an employee's first payment unless it
// is of the first pay run; a recall that brings that payment back to an
// employee with none marks them used again and counts their class weeks.
TEST(CorrectionRecallStartFigures, CountAgainOnlyWhenTheFirstPaymentHadTakenThem) {
    struct Case {
        const char* name;
        int week;
        const char* thisEmpPay;
        int livePaymentWeek;  // 0: none
        bool used;
    };
    const Case cases[] = {
        {"first payment in week 2", 2, "3840", 0, true},
        {"first payment in week 1", 1, "3840", 0, false},
        {"no start figures", 2, "0", 0, false},
        {"an earlier payment is still there", 2, "3840", 1, false},
    };
    // Each case gets its own CompanyFixture. SCOPED_TRACE puts the case name on any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tvtest::CompanyFixture company;
        AddRow("EMPLOYEE", {{"EMPNO", 1}, {"LNAME", "Walsh"}});
        // The unprocessed start figures carry 8 weeks of class AL, which are counted only when the
        // recall marks them used.
        AddRow("EMPHIST", {{"EMPNO", 1},
                           {"PROCESSED", false},
                           {"MYS_GRSPAY", M(c.thisEmpPay)},
                           {"THISEMPPAY", M(c.thisEmpPay)},
                           {"PRSICLASS1", "AL"},
                           {"INSWEEKS1", 8}});
        // A live payment in week 1 means the recalled week-2 payment is not the employee's first.
        if (c.livePaymentWeek > 0)
            AddRow("PAYMENT", {{"EMPNO", 1}, {"WEEKNO", c.livePaymentWeek}, {"PAYTYPE", "W"}});
        AddStoredLine("R1", c.week, "R");
        AddRollBackRow("R1", c.week, "650", "600");
        ASSERT_EQ(ApplyRecall(company.db(), PlanRecall(company.db(), {"R1"})).recalled, 1);

        auto h = company.db().cursor("EMPHIST");
        ASSERT_TRUE(h.first());
        EXPECT_EQ(h.getBool("PROCESSED"), c.used);
        std::map<std::string, std::int64_t> weeks;
        auto classes = company.db().cursor("CLASSHIST");
        for (bool ok = classes.first(); ok; ok = classes.next())
            weeks[classes.getString("CLASS")] += classes.getInt("NOWEEKS");
        // A1 is always 1, from the recalled payment's INSWEEKS; no CLASSHIST row exists
        // beforehand, since this test has no SetUp. AL 8 is added only when the figures are used
        // again.
        std::map<std::string, std::int64_t> expected{{"A1", 1}};
        if (c.used) expected["AL"] = 8;
        EXPECT_EQ(weeks, expected);
    }
}

}  // namespace
