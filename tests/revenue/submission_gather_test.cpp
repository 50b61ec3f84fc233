// Gathering the payments to submit and checking them, the line item IDs
// and the amounts written from the fixed-point value.

#include "revenue/submission/submission_gather.h"

#include <gtest/gtest.h>

#include <set>

#include "common/company_fixture.h"
#include "revenue/submission/payroll_submission_body.h"

namespace {

using namespace tv;
using tvtest::AddRow;

// Fixed gather day passed to every PaymentProblem and GatherSubmissionItems call below; it lies in
// 2025, like the pay dates of ValidLine and the gathered rows.
const Date kGatherDay = Date::fromYmd(2025, 3, 5);

SubmissionLine ValidLine() {
    SubmissionLine l;
    l.set("PAYDATE", Date::fromYmd(2025, 3, 7));
    l.set("FNAME", std::string("Ann"));
    l.set("LNAME", std::string("Byrne"));
    l.set("PPSNUM", std::string("1175228T"));
    l.set("EMPL_ID", std::string("1"));
    l.set("RPNNum", std::string("3"));
    return l;
}

// Table-driven test: each case applies one change to a fresh ValidLine and default facts, then
// expects exactly one reason string. The valid case expects an empty reason.
TEST(PaymentProblem, EachCheckGivesItsReason) {
    struct Case {
        const char* label;
        // A plain function pointer, so every lambda in the table must be capture-less; a capturing
        // lambda would not convert.
        void (*change)(SubmissionLine&, PaymentFacts&);
        const char* reason;
    };
    const Case cases[] = {
        {"valid", [](SubmissionLine&, PaymentFacts&) {}, ""},
        {"pay date in 2026",
         [](SubmissionLine& l, PaymentFacts&) { l.set("PAYDATE", Date::fromYmd(2026, 1, 2)); },
         "Pay Date outside 2025"},
        {"no last name", [](SubmissionLine& l, PaymentFacts&) { l.set("LNAME", std::string()); },
         "Last Name missing"},
        {"bad PPSN",
         [](SubmissionLine& l, PaymentFacts&) { l.set("PPSNUM", std::string("1234567X")); },
         "Invalid PPS Number"},
        {"no employment ID",
         [](SubmissionLine& l, PaymentFacts&) { l.set("EMPL_ID", std::string()); },
         "Employment ID Blank"},
        {"no PPSN and LPT paid",
         [](SubmissionLine& l, PaymentFacts& f) {
             // Clearing the PPSN while setting SendAll, WORKS_NO, an address and a birth date
             // brings the identification checks into play. A nonzero LPT of one cent is enough to
             // need a PPSN. The reason ends with nameText, here "7 Byrne".
             l.set("PPSNUM", std::string());
             l.set("SendAll", true);
             l.set("WORKS_NO", std::string("7"));
             l.set("ADDR1", std::string("Main St"));
             f.rawAddressLines[0] = "Main St";
             f.employeeDob = Date::fromYmd(1990, 1, 1);
             f.lptPaid = Money::fromCents(1);
             f.nameText = "7 Byrne";
         },
         "No PPSN - LPT paid, PPSN Required 7 Byrne"},
        {"dob before 1895",
         [](SubmissionLine& l, PaymentFacts& f) {
             // Same SendAll, works number and address set-up as above, so the birth date is
             // checked. 1894-12-31 against the 2025 gather day gives the over-130 reason.
             l.set("SendAll", true);
             l.set("WORKS_NO", std::string("7"));
             l.set("ADDR1", std::string("Main St"));
             f.rawAddressLines[0] = "Main St";
             f.employeeDob = Date::fromYmd(1894, 12, 31);
         },
         "Age cannot be more than 130 years"},
        {"bad pension tracing number",
         [](SubmissionLine& l, PaymentFacts& f) {
             // The tracing number is checked only with pensionFlag set, and the reason quotes the
             // refused number "PB12345".
             f.pensionFlag = true;
             l.set("PENTRNUM", std::string("PB12345"));
         },
         "Invalid Pension Tracing Number PB12345"},
        {"cease before start",
         [](SubmissionLine& l, PaymentFacts& f) {
             // Finish date 2025-01-01 is a month before the start of 2025-02-01.
             l.set("FINISHDATE", Date::fromYmd(2025, 1, 1));
             f.employeeStart = Date::fromYmd(2025, 2, 1);
         },
         "Cease date must be on or after Start date"},
        {"exempt without reason", [](SubmissionLine&, PaymentFacts& f) { f.prsiExempt = true; },
         "PRSI Exempt; Exempt Reason blank"},
        {"exempt with an unknown reason",
         [](SubmissionLine& l, PaymentFacts& f) {
             // An exempt flag with a reason text that is not one of the known codes gives a
             // different message than a blank reason.
             f.prsiExempt = true;
             l.set("PRSIEX_RS", std::string("Family"));
         },
         "PRSI Exempt; Exempt Reason not recognised"},
        {"two-letter country",
         [](SubmissionLine& l, PaymentFacts& f) {
             l.set("SendAll", true);
             l.set("WORKS_NO", std::string("7"));
             l.set("ADDR1", std::string("Main St"));
             f.rawAddressLines[0] = "Main St";
             // "IE" has two letters, so the three-letter rule is what fails, not the country
             // itself.
             l.set("CTRYCode", std::string("IE"));
         },
         "Country Code must be three letters"},
        {"short Eircode",
         [](SubmissionLine& l, PaymentFacts& f) {
             l.set("SendAll", true);
             l.set("WORKS_NO", std::string("7"));
             l.set("ADDR1", std::string("Main St"));
             f.rawAddressLines[0] = "Main St";
             l.set("EIRCode", std::string("V95"));
         },
         "Eircode must be 7 or 8 letters or digits"},
        {"address cleaned away",
         [](SubmissionLine& l, PaymentFacts& f) {
             // ADDR1 is left unset here. The only address text is the raw line, which holds
             // nothing but a refused character.
             l.set("SendAll", true);
             l.set("WORKS_NO", std::string("7"));
             f.rawAddressLines[0] = "\xC2\xA7";  // a character the service refuses
         },
         "Address has no valid characters"},
        {"employer reference with a refused character",
         [](SubmissionLine& l, PaymentFacts&) { l.set("WORKS_NO", std::string("W\xC2\xA7")); },
         "External ID has characters Revenue does not accept"},
        {"employment ID with a blank",
         [](SubmissionLine& l, PaymentFacts&) { l.set("EMPL_ID", std::string("1 2")); },
         "Employment ID has characters other than letters, digits, - and _"},
        {"no RPN and basis X",
         [](SubmissionLine& l, PaymentFacts&) {
             l.set("RPNNum", std::string());
             l.set("TAXBASIS", std::string("X"));
         },
         "Tax Basis must be C, W or E"},
        {"missing employee", [](SubmissionLine&, PaymentFacts& f) { f.employeeMissing = true; },
         "Employee record missing"},
    };
    // Each pass builds its own line and facts, so one case's change cannot leak into the next.
    // SCOPED_TRACE puts the label on any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SubmissionLine l = ValidLine();
        PaymentFacts f;
        c.change(l, f);
        EXPECT_EQ(PaymentProblem(l, f, kGatherDay), c.reason);
    }
}

// With a valid PPSN and none of SendAll, works number, address or birth date, the identification
// checks are skipped. Empty facts give no problem.
TEST(PaymentProblem, ValidPpsnWithoutSubmittedDetailsSkipsIdentificationChecks) {
    SubmissionLine l = ValidLine();  // no address, works number or birth date
    EXPECT_EQ(PaymentProblem(l, {}, kGatherDay), "");
}

// Each test gets its own company. Rows added with AddRow are what GatherSubmissionItems reads
// through company.db().
class GatherTest : public ::testing::Test {
protected:
    tvtest::CompanyFixture company;
};

TEST_F(GatherTest, PaymentOfAMissingEmployeeIsListedInvalid) {
    // EMPNO 9 has no EMPLOYEE row, and the payment is still pending (SubmitCfm "N").
    AddRow("PAYMENT", {{"EMPNO", 9},
                       {"WEEKNO", 5},
                       {"PayNdx", "01"},
                       {"SubmitCfm", "N"},
                       {"PAYDATE", Date::fromYmd(2025, 1, 31)}});
    SubmissionItems items = GatherSubmissionItems(company.db(), kGatherDay);
    ASSERT_EQ(items.payments.size(), 1u);
    EXPECT_TRUE(items.payments[0].invalid);
    EXPECT_EQ(items.payments[0].reason, "Employee record missing");
    // One invalid payment is enough to make canSubmit false.
    EXPECT_FALSE(items.canSubmit());
}

TEST_F(GatherTest, OnlyPendingEarlierLinesMakeCorrections) {
    AddRow("EMPLOYEE",
           {{"EMPNO", 1}, {"FNAME", "A"}, {"LNAME", "B"}, {"RSINO", "1175228T"}, {"EMPL_ID", "1"}});
    for (int week : {5, 6})
        AddRow("PAYMENT", {{"EMPNO", 1},
                           {"WEEKNO", week},
                           {"PayNdx", "01"},
                           {"SubmitCfm", "N"},
                           {"PAYDATE", Date::fromYmd(2025, 2, 7)},
                           {"RPNNum", "1"}});
    // PRSHead maps PR_SubID "Week05_01" to run reference "Feb2025". A resubmission copies that
    // reference into its line through the PRSLines row's PR_SubID.
    AddRow("PRSHead", {{"PR_SubID", "Week05_01"}, {"PR_RunRef", "Feb2025"}});
    // Week 5: a done "R" line first, then a pending "X": the "X" is taken.
    AddRow("PRSLines", {{"PR_SubID", "Week05_01"},
                        {"LineItemID", "L1"},
                        {"EMPNO", 1},
                        {"WEEKNO", 5},
                        {"PayNdx", "01"},
                        {"ROSAction", "R"},
                        {"ROSDone", true}});
    AddRow("PRSLines", {{"PR_SubID", "Week05_01"},
                        {"LineItemID", "L2"},
                        {"EMPNO", 1},
                        {"WEEKNO", 5},
                        {"PayNdx", "01"},
                        {"ROSAction", "X"},
                        {"ROSDone", false}});
    // Week 6: only a done "R" line: a new payment.
    AddRow("PRSLines", {{"PR_SubID", "Week05_01"},
                        {"LineItemID", "L3"},
                        {"EMPNO", 1},
                        {"WEEKNO", 6},
                        {"PayNdx", "01"},
                        {"ROSAction", "R"},
                        {"ROSDone", true}});
    // Week 5 has a pending "X" line L2 after a done "R" line, so it becomes a Resubmission
    // pointing back at L2. Week 6 has only a done "R" line, so it is a NewPayment. Payments come
    // out in week order.
    SubmissionItems items = GatherSubmissionItems(company.db(), kGatherDay);
    ASSERT_EQ(items.payments.size(), 2u);
    EXPECT_EQ(items.payments[0].kind, SubmissionKind::Resubmission);
    EXPECT_EQ(items.payments[0].line.text("PrevItemID"), "L2");
    EXPECT_EQ(items.payments[0].line.text("PR_RunRef"), "Feb2025");
    EXPECT_EQ(items.payments[1].kind, SubmissionKind::NewPayment);
    // Only corrections add run references. Week 6's done line shares "Week05_01" but adds nothing,
    // and the set holds "Feb2025" once.
    EXPECT_EQ(items.correctionRunRefs, (std::set<std::string>{"Feb2025"}));
}

TEST(MoneyJsonText, WritesTheShortestExactDecimal) {
    EXPECT_EQ(MoneyJsonText(Money::parseOrThrow("1234.50")), "1234.5");
    EXPECT_EQ(MoneyJsonText(Money::parseOrThrow("0.07")), "0.07");
    EXPECT_EQ(MoneyJsonText(Money()), "0");
    // Trailing zeros are dropped, and zero is "0" with no point. The last check shows a unit is a
    // ten-thousandth: 90071992547409930 units is 9007199254740.9930, written without the final
    // zero.
    EXPECT_EQ(MoneyJsonText(Money::parseOrThrow("-12.30")), "-12.3");
    // Beyond what a double holds exactly.
    EXPECT_EQ(MoneyJsonText(Money::fromUnits(90071992547409930)), "9007199254740.993");
}

TEST(LineItemIds, PrefixTimeAndCounter) {
    // The prefix keeps letters, digits, - and _, so "A B-C_1!" becomes "AB-C_1". An ID is prefix,
    // then MMDDHHMMSS (0305 140709 for 14:07:09 on 5 March), then a four-digit counter starting at
    // 0001.
    LineItemIdSequence ids(LineItemIdPrefix("A B-C_1!"),
                           {Date::fromYmd(2025, 3, 5), 14 * 3600 + 7 * 60 + 9}, {});
    EXPECT_EQ(ids.next(), "AB-C_103051407090001");
    EXPECT_EQ(ids.next(), "AB-C_103051407090002");
    // When nothing survives the cleaning, the prefix falls back to "A".
    EXPECT_EQ(LineItemIdPrefix("  "), "A");
}

TEST(LineItemIds, NeverRepeatWithinASecondOrPastTheCounter) {
    // 86399 is the last second of 5 March, so moving past the counter's 9999 limit pushes the time
    // into 6 March.
    const DateTime t{Date::fromYmd(2025, 3, 5), 86399};
    std::set<std::string> seen;
    LineItemIdSequence first("A", t, {});
    // 10001 IDs is one more than the counter holds, forcing the time forward once. Every ID must
    // still be new.
    for (int i = 0; i < 10001; ++i) ASSERT_TRUE(seen.insert(first.next()).second) << i;
    EXPECT_EQ(first.state().last.date, Date::fromYmd(2025, 3, 6));  // moved past 9999
    // A second body built in the same second goes on from the first.
    LineItemIdSequence second("A", t, first.state());
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(seen.insert(second.next()).second);
}

TEST(LineItemIds, StateSurvivesInTheCompanyFolder) {
    tvtest::CompanyFixture company;
    LineItemIdSequence ids("A", {Date::fromYmd(2025, 3, 5), 3600}, {});
    ids.next();
    ids.next();
    // The state is stored under the company folder and read back. Both the last time and the
    // counter of 2, after two next() calls, must survive the trip.
    WriteLineItemIdState(company.path(), ids.state());
    const LineItemIdState back = ReadLineItemIdState(company.path());
    EXPECT_EQ(back.last, ids.state().last);
    EXPECT_EQ(back.counter, 2);
}

}  // namespace
