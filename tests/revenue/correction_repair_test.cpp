// Repair of lost submission records: what the run check's reply lists,
// the submission IDs proposed, and the lines written, built as the
// submission body builds them, each under its own submission.

#include "revenue/submission/correction_repair.h"

#include <gtest/gtest.h>

#include "common/company_fixture.h"
#include "common/test_values.h"
#include "data/tag_keys.h"
#include "revenue/submission/submission_gather.h"
#include "revenue/submission/submission_record.h"

namespace {

using namespace tv;
using tvtest::AddRow;

using tvtest::M;

// The canned run-check reply. Week05_01 has 3 payslips and Week05_02 has 1. Of the four line
// items, the first two have payments and no stored record, STORED-LINE already has one, and
// NO-PAYMENT has no payment, so only the first two become rows.
constexpr const char* kReply = R"({
  "status": "COMPLETED",
  "submissions": [
    {"submissionID": "Week05_01", "status": "COMPLETED",
     "submissionSummary": {"taxOnIncome": 120.5, "prsi": 40, "usc": 12, "lpt": 0,
                           "payslipCount": 3, "payslipToDeleteCount": 0}},
    {"submissionID": "Week05_02", "status": "COMPLETED",
     "submissionSummary": {"payslipCount": 1, "payslipToDeleteCount": 0}}
  ],
  "payslipSummaries": [
    {"lineItemID": "DEMOCO02071030000001",
     "employeeID": {"employeePpsn": "1234567T", "employmentID": "1"},
     "taxOnIncome": 60.25, "prsi": 20, "usc": 6, "lpt": 0},
    {"lineItemID": "DEMOCO02071030000002",
     "employeeID": {"employeePpsn": "7654321W", "employmentID": ""}},
    {"lineItemID": "STORED-LINE"},
    {"lineItemID": "NO-PAYMENT"}
  ]
})";

class CorrectionRepairTest : public ::testing::Test {
protected:
    // Sets up the company: registration and a padded lower-case TAIN, two employees (only Ann has
    // an employment ID), three week-5 payments, a stored line placing Week05_02 in the payroll,
    // and heads for two run references.
    void SetUp() override {
        AddRow("ACCOUNT",
               {{"EMPREGNO", "9001234H"}, {"AGTTAIN", " ab12 "}, {"CONAME", "Demo Ltd"}});
        AddRow("EMPLOYEE", {{"EMPNO", 1},
                            {"FNAME", "Ann"},
                            {"LNAME", "Byrne"},
                            {"RSINO", "1234567T"},
                            {"EMPL_ID", "1"}});
        AddRow("EMPLOYEE",
               {{"EMPNO", 2}, {"FNAME", "Ben"}, {"LNAME", "Cole"}, {"RSINO", "7654321W"}});
        addPayment(1, "DEMOCO02071030000001");
        addPayment(2, "DEMOCO02071030000002");
        addPayment(3, "STORED-LINE");
        AddRow("PRSLines", {{"LineItemID", "STORED-LINE"},
                            {"PR_SubID", "Week05_02"},
                            {"PR_RunRef", "Feb2025"},
                            {"SubmitCfm", "Y"}});
        AddRow("PRSHead", {{"PR_SubID", "Week05_02"}, {"PR_RunRef", "Feb2025"}});
        AddRow("PRSHead", {{"PR_SubID", "Week04_01"}, {"PR_RunRef", "Jan2025"}});
        // The second line's submission is still named by the hold.
        AddRow("PRSLHold", {{"LineItemID", "DEMOCO02071030000002"},
                            {"PR_SubID", "Week05_03"},
                            {"PR_RunRef", "Feb2025"}});
    }
    // Every payment is a weekly week-5 payment of 7 Feb 2025 with 500 gross and a 20 employer
    // PRSA. The pay date becomes the new head's SubDate.
    void addPayment(int empNo, const char* id) {
        AddRow("PAYMENT", {{"EMPNO", empNo},
                           {"WEEKNO", 5},
                           {"PayNdx", "01"},
                           {"PAYTYPE", "W"},
                           {"PAYDATE", Date::fromYmd(2025, 2, 7)},
                           {"SubmitCfm", "P"},
                           {"LineItemID", id},
                           {"TAXBASIS", "C"},
                           {"GROSS_PAY", M("500")},
                           {"TXLPAYPER", M("480")},
                           {"PRSA_ER", M("20")},
                           {"PRSICLASS", "A1"},
                           {"INSWEEKS", 1}});
    }
    // The line the submission body is built from for that payment.
    SubmissionLine sentLine(const char* id) {
        // Finds the payment and its employee as the body builder needs them. EXPECT_TRUE lets the
        // test go on after a failed seek.
        xbase::Cursor p = company_.db().cursor("PAYMENT");
        EXPECT_TRUE(SeekBy(p, key::PaymentByLineItem(id)));
        xbase::Cursor e = company_.db().cursor("EMPLOYEE");
        EXPECT_TRUE(SeekBy(e, key::EmployeeByNumber(p.getInt("EMPNO"))));
        xbase::Cursor d = company_.db().cursor("PAYDED");
        PaymentFacts facts;
        return BuildPaymentLine(company_.db(), p, e, d, facts);
    }
    // Returns nullopt when no PRSLines record holds the ID; otherwise returns the stored line read
    // back.
    std::optional<SubmissionLine> stored(const char* id) {
        xbase::Cursor c = company_.db().cursor("PRSLines");
        if (!SeekBy(c, key::PrsLinesByLineItem(id))) return std::nullopt;
        return ReadSubmissionLine(c);
    }

    tvtest::CompanyFixture company_;
    ScriptedPrompter prompter_{[](const std::string&) {}};
    std::string asked_;
    // The fetch callback records the run reference it was asked for and returns kReply, so no
    // service is called.
    SubmissionRepair repair_{company_.db(), prompter_, [this](const std::string& runRef) {
                                 asked_ = runRef;
                                 return std::string(kReply);
                             }};
};

TEST_F(CorrectionRepairTest, ListsTheServicesLinesThatHaveAPaymentButNoRecord) {
    EXPECT_EQ(repair_.runRefs(), (std::vector<std::string>{"Feb2025", "Jan2025"}));
    // The padded reference reaches the fetch trimmed, as asked_ shows.
    repair_.check("  Feb2025 ");
    EXPECT_EQ(asked_, "Feb2025");
    ASSERT_EQ(repair_.submissions().size(), 2u);
    // Week05_01 has no head or line here, so it is flagged as not found. Its tax is the reply's
    // taxOnIncome 120.5.
    EXPECT_TRUE(repair_.submissions()[0].notFound);
    EXPECT_EQ(repair_.submissions()[0].note, "Submission not found in Payroll");
    EXPECT_EQ(repair_.submissions()[0].tax, M("120.5"));
    EXPECT_FALSE(repair_.submissions()[1].notFound);
    EXPECT_FALSE(repair_.submissions()[0].inHolding);

    ASSERT_EQ(repair_.rows().size(), 2u);
    const RepairRow& first = repair_.rows()[0];
    EXPECT_EQ(first.lastName, "Byrne");
    EXPECT_EQ(first.ppsn, "1234567T");
    EXPECT_EQ(first.taxPaid, M("60.25"));
    // No hold names the first line item, so its submission is blank. The second takes Week05_03
    // from PRSLHold.
    EXPECT_EQ(first.subId, "");
    EXPECT_EQ(repair_.rows()[1].subId, "Week05_03");
    // Both rows start selected, and both count as missing.
    EXPECT_EQ(repair_.selectedCount(), 2);
    EXPECT_EQ(repair_.missingCount(), 2);
    // Three payslips at the service against none here: proposed; one
    // against one: not.
    EXPECT_EQ(repair_.candidates(), std::vector<std::string>{"Week05_01"});
    EXPECT_EQ(repair_.proposedId(), "Week05_01");
}

// The list lacked the payment's PRSA, pension, ASC, refund and to-date
// figures, the employee's particulars and the period, and the summary
// never said a submission was still held: each row carries them, from the
// payment and the employee record, and the summary ticks a submission the
// holding tables still hold.
TEST_F(CorrectionRepairTest, ARowCarriesThePaymentsFiguresAndTheEmployeesParticulars) {
    // A fuller employee and payment. Every figure asserted below is set here once, so each can be
    // traced to its field.
    AddRow("EMPLOYEE", {{"EMPNO", 4},
                        {"FNAME", "Dara"},
                        {"LNAME", "Walsh"},
                        {"RSINO", "8765432K"},
                        {"EMPL_ID", "1"},
                        {"ADDR1", "2 Quay Street"},
                        {"CTRYCode", "IE"},
                        {"DOB", Date::fromYmd(1990, 4, 12)},
                        {"STARTDATE", Date::fromYmd(2024, 9, 2)}});
    AddRow("PAYMENT", {{"EMPNO", 4},
                       {"WEEKNO", 6},
                       {"MONTHNO", 2},
                       {"PayNdx", "01"},
                       {"PAYTYPE", "F"},
                       {"PAYDATE", Date::fromYmd(2025, 2, 14)},
                       {"FINISHDATE", Date::fromYmd(2025, 2, 14)},
                       {"SubmitCfm", "P"},
                       {"LineItemID", "DEMOCO02141030000004"},
                       {"TAXRFPER", M("15.50")},
                       {"PRSA_EE", M("30")},
                       {"PRSA_ER", M("20")},
                       {"PENSION", M("45")},
                       {"PRD_AMT", M("12.25")},
                       {"TC_TODATE", M("240")},
                       {"CUMCUTOFF", M("3500")}});
    // A holding head for Week06_01 is what sets inHolding on that submission.
    AddRow("PRSHHold", {{"PR_SubID", "Week06_01"}, {"PR_RunRef", "Feb2025"}});
    // A separate repair with a reply listing two submissions and one payslip. Only Week06_01 is
    // unknown to the payroll, and it is the one still in holding.
    SubmissionRepair repair(company_.db(), prompter_, [](const std::string&) {
        return std::string(R"({"submissions":[{"submissionID":"Week06_01","status":"COMPLETED"},
            {"submissionID":"Week05_02","status":"COMPLETED"}],
          "payslipSummaries":[{"lineItemID":"DEMOCO02141030000004"}]})");
    });
    repair.check("Feb2025");
    ASSERT_EQ(repair.submissions().size(), 2u);
    EXPECT_TRUE(repair.submissions()[0].notFound);
    EXPECT_TRUE(repair.submissions()[0].inHolding);
    EXPECT_FALSE(repair.submissions()[1].notFound);
    EXPECT_FALSE(repair.submissions()[1].inHolding);
    ASSERT_EQ(repair.rows().size(), 1u);
    const RepairRow& r = repair.rows()[0];
    EXPECT_EQ(r.taxRefund, M("15.50"));
    EXPECT_EQ(r.prsaEe, M("30"));
    EXPECT_EQ(r.prsaEr, M("20"));
    EXPECT_EQ(r.pension, M("45"));
    EXPECT_EQ(r.ascAmount, M("12.25"));
    EXPECT_EQ(r.creditsToDate, M("240"));
    EXPECT_EQ(r.cutOffToDate, M("3500"));
    EXPECT_EQ(r.countryCode, "IE");
    EXPECT_EQ(r.addr1, "2 Quay Street");
    EXPECT_EQ(r.dob, Date::fromYmd(1990, 4, 12));
    EXPECT_EQ(r.startDate, Date::fromYmd(2024, 9, 2));
    EXPECT_EQ(r.finishDate, Date::fromYmd(2025, 2, 14));
    // Week 6 of a fortnightly payroll is its third fortnight.
    EXPECT_EQ(r.periodNo, 3);
}

// Each repaired line holds what the body sent (the gross pay without the
// employer's PRSA, the basis as sent) and the submission it came in.
TEST_F(CorrectionRepairTest, RepairedLinesAreTheSentLinesUnderTheirOwnSubmission) {
    repair_.check("Feb2025");
    // The expected lines are built before generating, from the payments as they stand.
    const SubmissionLine sent1 = sentLine("DEMOCO02071030000001");
    const SubmissionLine sent2 = sentLine("DEMOCO02071030000002");
    // One ID is given, yet both rows are written. The first goes under Week05_01 and the held one
    // under its own Week05_03.
    EXPECT_EQ(repair_.generate("Week05_01"), 2);
    EXPECT_EQ(prompter_.shownTexts().back(), "Submission Records Created: 2");
    // Written rows leave the list, so nothing is missing afterwards.
    EXPECT_TRUE(repair_.rows().empty());
    EXPECT_EQ(repair_.missingCount(), 0);

    // This cursor is used only to know PRSLines' columns. Fields of the sent line with no column
    // are skipped.
    xbase::Cursor lines = company_.db().cursor("PRSLines");
    for (const auto& [id, sent, subId] :
         {std::tuple{"DEMOCO02071030000001", &sent1, "Week05_01"},
          std::tuple{"DEMOCO02071030000002", &sent2, "Week05_03"}}) {
        const auto line = stored(id);
        ASSERT_TRUE(line) << id;
        for (const auto& [name, value] : sent->fields()) {
            if (!lines.hasField(name)) continue;
            const SubmissionValue* got = line->find(name);
            ASSERT_NE(got, nullptr) << id << " " << name;
            EXPECT_EQ(*got, value) << id << " " << name;
        }
        // The gross pay asserted is 500, not 520 with the employer's 20 PRSA added.
        EXPECT_EQ(line->money("PSGROSSPAY"), M("500")) << id;
        EXPECT_EQ(line->text("TAXBASIS"), "C") << id;
        EXPECT_EQ(line->text("PR_SubID"), subId) << id;
        EXPECT_EQ(line->text("PR_RunRef"), "Feb2025") << id;
        EXPECT_EQ(line->text("SubmitCfm"), "Y") << id;
        EXPECT_TRUE(line->flag("ROSDone")) << id;
        EXPECT_EQ(line->text("ROSStatus"), "Payslip Confirmed on ROS") << id;
    }

    xbase::Cursor head = company_.db().cursor("PRSHead");
    // The new head takes SubDate from the payment date, the trimmed upper-case TAIN, PS_CNT 3 and
    // Tax 120.5 from the reply, and is marked run-checked.
    ASSERT_TRUE(SeekBy(head, key::PrsHeadBySubmission("Week05_01")));
    EXPECT_EQ(head.getDate("SubDate"), Date::fromYmd(2025, 2, 7));
    EXPECT_EQ(head.getString("EMPREGNO"), "9001234H");
    EXPECT_EQ(head.getString("AGTTAIN"), "AB12");
    EXPECT_EQ(head.getString("PR_RunRef"), "Feb2025");
    EXPECT_EQ(head.getString("TVY_Ver"), "25.00.00");
    EXPECT_EQ(head.getInt("PS_CNT"), 3);
    EXPECT_EQ(head.getMoney("Tax"), M("120.5"));
    EXPECT_TRUE(head.getBool("PayRunChk"));
    // The held submission's head is also expected to be run-checked.
    ASSERT_TRUE(SeekBy(head, key::PrsHeadBySubmission("Week05_03")));
    EXPECT_TRUE(head.getBool("PayRunChk"));

    xbase::Cursor e = company_.db().cursor("EMPLOYEE");
    ASSERT_TRUE(SeekBy(e, key::EmployeeByNumber(1)));
    // The employee's EMPID_LK is expected to be set after the repair.
    EXPECT_TRUE(e.getBool("EMPID_LK"));
}

TEST_F(CorrectionRepairTest, ARowOfUnknownSubmissionNeedsAnIdFromTheBox) {
    repair_.check("Feb2025");
    // Blank input counts as no ID. Since the first row's submission is unknown, nothing is
    // written, not even the held row.
    EXPECT_EQ(repair_.generate("  "), 0);
    EXPECT_EQ(prompter_.shownTexts().back(),
              "Select a Submission ID to assign to submission records.");
    EXPECT_FALSE(stored("DEMOCO02071030000002"));
    // Only the row whose submission is known: no ID needed.
    repair_.setSelected(0, false);
    // With only the held row selected, an empty box is accepted and one line is written.
    EXPECT_EQ(repair_.generate(""), 1);
    EXPECT_EQ(stored("DEMOCO02071030000002")->text("PR_SubID"), "Week05_03");
    prompter_.answer(PromptButton::No);
    // Answering No to the close question keeps the form, because the first row is still missing.
    EXPECT_FALSE(repair_.mayClose());  // one still missing
}

// The employee gone since: the line is written from what the service
// reported, and no employee record is touched.
TEST_F(CorrectionRepairTest, ARowWhoseEmployeeIsGoneIsWrittenFromTheReply) {
    repair_.check("Feb2025");
    // The employee is deleted after the check, so the row keeps the particulars read at check
    // time.
    tvtest::InAction([] {
        auto e = tvtest::Session().PayrollData().cursor("EMPLOYEE");
        ASSERT_TRUE(SeekBy(e, key::EmployeeByNumber(1)));
        e.deleteRecord();
    });
    repair_.setSelected(1, false);
    EXPECT_EQ(repair_.generate("Week05_01"), 1);
    const auto line = stored("DEMOCO02071030000001");
    ASSERT_TRUE(line);
    // The PPSN and the 60.25 tax come from the reply's payslip summary; the last name comes from
    // the row.
    EXPECT_EQ(line->text("PPSNUM"), "1234567T");
    EXPECT_EQ(line->money("TAXPDPER"), M("60.25"));
    EXPECT_EQ(line->text("LNAME"), "Byrne");
    EXPECT_EQ(line->text("SubmitCfm"), "Y");
}

TEST(SubmissionDateOfLineItem, TakesTheFirstMonthAndDayAfterTheCompanyId) {
    // In the first ID, "0315" gives 15 March. In the second, "0207" gives 7 February. The other
    // two give an empty Date.
    const std::pair<const char*, Date> cases[] = {
        {"DEMOCO03151425300001", Date::fromYmd(2025, 3, 15)},
        {"A02071030000001", Date::fromYmd(2025, 2, 7)},
        {"A99999999999990", Date()},  // no month and day anywhere
        {"SHORT", Date()},
    };
    for (const auto& [id, date] : cases) EXPECT_EQ(SubmissionDateOfLineItem(id), date) << id;
}

}  // namespace
