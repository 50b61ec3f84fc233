// Reading the revenue service's RPN replies and storing them: the
// published replies field by field, the rules where the program departs
// from a plain reading of the JSON, and the matching of RPNs to
// employments.
#include "revenue/rpn/rpn_reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "common/test_support.h"
#include "platform/index_key_numbers.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "revenue/rpn/rpn_apply.h"
#include "rules/program_today.h"

namespace {

using tv::Date;
using tv::Money;
using tvtest::AddRow;

// Returns the raw bytes of a named file from the rpn fixtures directory.
std::string RpnFixture(const std::string& name) {
    return tvtest::ReadBytes(tvtest::fixturesDir() / "rpn" / name);
}

// One RPN row's field as it is expected to be stored: kind 'C' text
// (trimmed), 'N' a number, 'D' a date "yyyy-mm-dd" ("" blank).
struct Expected {
    const char* field;
    char kind;
    const char* value;
};

// Checks each listed field of the current row, with the label and field name traced on failure.
// Numbers are compared as Money parsed from the text, and dates in ISO form. A kind other than
// 'C', 'N' or 'D' checks nothing.
void ExpectRow(const tv::xbase::Cursor& row, const std::vector<Expected>& fields,
               const std::string& label) {
    for (const Expected& f : fields) {
        SCOPED_TRACE(label + " " + f.field);
        switch (f.kind) {
            case 'C':
                EXPECT_EQ(tv::TrimBlanks(row.getString(f.field)), f.value);
                break;
            case 'N':
                EXPECT_EQ(row.getMoney(f.field), Money::parseOrThrow(f.value));
                break;
            case 'D':
                EXPECT_EQ(row.getDate(f.field).toIso(), f.value);
                break;
        }
    }
}

// Every employee gets TaxBasis "E". rpnNum defaults to blank, meaning no RPN applied, and contract
// defaults to false.
void AddEmployee(int empNo, const char* first, const char* last, const char* ppsn, const char* id,
                 const char* rpnNum = "", bool contract = false) {
    AddRow("EMPLOYEE", {{"EMPNO", empNo},
                        {"FNAME", first},
                        {"LNAME", last},
                        {"RSINO", ppsn},
                        {"EMPL_ID", id},
                        {"RPNNum", rpnNum},
                        {"CONTRACT", contract},
                        {"TaxBasis", "E"}});
}

// Reads, stores and applies a reply in one write group, as the look-up
// does.
std::vector<tv::StagedRpn> Store(tvtest::CompanyFixture& company, const std::string& text,
                                 bool answerMismatch = false) {
    // A reply that cannot be parsed fails the expectation and stores nothing.
    auto reply = tv::ParseRpnReply(text);
    EXPECT_TRUE(reply.has_value());
    if (!reply) return {};
    tv::CompanyAction action(company.db());
    // The header is written before the RPNs are applied, and the whole group is committed once.
    // The mismatch callback returns answerMismatch for every question. The returned RPNs carry the
    // applied flag and note that applying filled in.
    tv::WriteRpnReplyHeader(action, *reply);
    tv::ApplyRetrievedRPNs(action, reply->rpns, [&](const std::string&) { return answerMismatch; });
    action.commit();
    return reply->rpns;
}

// Tag4's key is the employee number as a five-character key followed by the RPN number as a
// three-character key, for example employee 1 with RPN 5.
tv::xbase::Cursor RpnRow(tvtest::CompanyFixture& company, int empNo, int rpnNo) {
    auto c = company.db().cursor("RPN");
    c.setTag("Tag4");
    EXPECT_TRUE(c.seek(tv::StrKey(empNo, 5) + tv::StrKey(rpnNo, 3))) << empNo << "/" << rpnNo;
    return c;
}

tv::xbase::Cursor Employee(tvtest::CompanyFixture& company, int empNo) {
    auto c = company.db().cursor("EMPLOYEE");
    c.setTag("Tag1");
    EXPECT_TRUE(c.seek(static_cast<double>(empNo)));
    return c;
}

// Joins the trimmed action and its two details with "|" for each TRANSLOG row, in the cursor's
// order.
std::vector<std::string> AuditActions(tvtest::CompanyFixture& company) {
    std::vector<std::string> lines;
    auto c = company.db().cursor("TRANSLOG");
    for (bool ok = c.first(); ok; ok = c.next())
        lines.push_back(tv::TrimBlanks(c.getString("AUDACTION")) + "|" +
                        tv::TrimBlanks(c.getString("AUDDET1")) + "|" +
                        tv::TrimBlanks(c.getString("AUDDET2")));
    return lines;
}

TEST(RpnReply, PublishedLookupReplyIsStoredFieldByField) {
    tvtest::CompanyFixture company;
    // This employee matches the fixture's PPSN and employment ID "1", so the RPN is applied.
    AddEmployee(1, "Ann", "Doe", "00000008P", "1");
    const auto staged = Store(company, RpnFixture("1.2_LookupRPNResponse.json"));
    ASSERT_EQ(staged.size(), 1u);
    EXPECT_TRUE(staged[0].applied);

    auto header = company.db().cursor("RPNHeader");
    ASSERT_TRUE(header.first());
    // The first reply stored gets reference 1.
    ExpectRow(header,
              {{"RPN_Ref", 'N', "1"},
               {"ER_Name", 'C', "Employer1"},
               {"EMPREGNO", 'C', "3980609P"},
               {"DateStamp", 'C', "2019-01-09T11:58:02."},
               {"TotRPNs", 'N', "1"},
               {"TaxYear", 'C', "2019"}},
              "header");
    ExpectRow(RpnRow(company, 1, 5),
              {{"RPN_Num", 'C', "5"},
               {"RPN_No", 'N', "5"},
               {"RPN_Ref", 'N', "1"},
               {"PPSNUM", 'C', "00000008P"},
               {"EMPL_ID", 'C', "1"},
               {"EMPNO", 'N', "1"},
               {"FNAME", 'C', "Ann"},
               {"LNAME", 'C', "Doe"},
               {"RPN_ISSUE", 'D', "2019-01-10"},
               {"RPN_SDATE", 'D', "2019-01-01"},
               {"RPN_EDATE", 'D', "2019-12-31"},
               {"CessDate", 'D', ""},
               {"TAXBASIS", 'C', "C"},
               {"EXL_ORD", 'C', "N"},
               {"SPC", 'C', "N"},
               {"ATAXCREDIT", 'N', "3300"},
               {"STD_RATE", 'N', "20"},
               {"HI_RATE", 'N', "40"},
               {"ACUTOFF1", 'N', "33800"},
               {"PAYE_GROSS", 'N', "1230"},
               {"TAX_PAID", 'N', "0"},
               {"EXTFMUSC", 'C', "N"},
               {"USCRATE1", 'N', "0.5"},
               {"AUCUTOF1", 'N', "12012"},
               {"USCRATE2", 'N', "2.5"},
               {"AUCUTOF2", 'N', "18772"},
               {"USCRATE3", 'N', "5"},
               {"AUCUTOF3", 'N', "70044"},
               {"USCRATE4", 'N', "8"},
               {"AUCUTOF4", 'N', "0"},
               {"USC_GROSS", 'N', "1230"},
               {"USC_TAX", 'N', "12.28"},
               {"LPT_AMT", 'N', "191"},
               {"EXT_PRSI", 'C', ""},
               {"Applied", 'C', "Y"},
               {"Note", 'C', "Matched on PPSN and Emp ID"}},
              "1.2");
    // RPN_Num is right-aligned in its three characters.
    EXPECT_EQ(RpnRow(company, 1, 5).getString("RPN_Num"), "  5");
    ExpectRow(Employee(company, 1),
              {{"RPNNum", 'C', "5"},
               {"RPN_ISSUE", 'D', "2019-01-10"},
               {"TAXBASIS", 'C', "C"},
               {"ATAXCREDIT", 'N', "3300"},
               {"ACUTOFF1", 'N', "33800"},
               {"STD_RATE", 'N', "20"},
               {"HI_RATE", 'N', "40"},
               {"USCRATE2", 'N', "2.5"},
               {"AUCUTOF3", 'N', "70044"},
               {"LPT_AMT", 'N', "191"},
               {"EXTFMUSC", 'C', "N"}},
              "employee");
    // Applying the RPN marks the employment ID as linked and sets ROSReg.
    EXPECT_TRUE(Employee(company, 1).getBool("EMPID_LK"));
    EXPECT_TRUE(Employee(company, 1).getBool("ROSReg"));
    // Pay and USC to date became previous employment, with its audit line.
    auto previous = company.db().cursor("OLDEMPP45");
    ASSERT_TRUE(previous.first());
    EXPECT_EQ(previous.getMoney("P45PAY"), Money::fromEuros(1230));
    EXPECT_EQ(previous.getMoney("P45_USCPD"), Money::parseOrThrow("12.28"));
    auto history = company.db().cursor("EMPHIST");
    ASSERT_TRUE(history.first());
    EXPECT_EQ(history.getMoney("P45_USCGRS"), Money::fromEuros(1230));
    // The previous-employment update is logged before the applied-RPN line.
    EXPECT_EQ(AuditActions(company),
              (std::vector<std::string>{"Upd|Updated from RPN:   5|Previous Employment Pay and Tax",
                                        "RPN|Applied RPN: 5|Matched on PPSN and Emp ID"}));
}

// The notification an RPN answers is stamped with the clock's date (the
// date it was last checked), after the tax year too.
TEST(RpnReply, AnsweredNotificationsAreStampedWithTheClocksDate) {
    // Two clock dates, the second in a later year, show that the stamp follows the clock and not
    // the tax year of the reply.
    for (const Date today : {Date::fromYmd(2025, 9, 1), Date::fromYmd(2026, 3, 5)}) {
        SCOPED_TRACE(today.toDmy());
        tv::ScopedTodayClock clock(today);
        tvtest::CompanyFixture company;
        AddEmployee(1, "Ann", "Doe", "00000008P", "1");
        // The open notification for employee 1 starts with a blank RPN_Num. Once the RPN is
        // applied, it holds the number and the clock's date.
        AddRow("NoRPN", {{"EMPNO", 1}});
        const auto staged = Store(company, RpnFixture("1.2_LookupRPNResponse.json"));
        ASSERT_EQ(staged.size(), 1u);
        ASSERT_TRUE(staged[0].applied);
        auto noRpn = company.db().cursor("NoRPN");
        ASSERT_TRUE(noRpn.first());
        EXPECT_NE(tv::TrimBlanks(noRpn.getString("RPN_Num")), "");
        EXPECT_EQ(noRpn.getDate("LastDate"), today);
    }
}

TEST(RpnReply, PublishedMultipleEmployeeReplyMatchesEachEmployment) {
    tvtest::CompanyFixture company;
    // Employees 1 and 2 share a PPSN with employment IDs "1" and "2", so matching has to use the
    // employment ID as well.
    AddEmployee(1, "Cathal", "Blogs", "1175228T", "1");
    AddEmployee(2, "Cathal", "Blogs", "1175228T", "2");
    AddEmployee(3, "Caitlin", "Doe", "2548936K", "1");
    AddEmployee(4, "Brian", "Blogs", "7425001H", "1");
    AddEmployee(5, "Sean", "Blogs", "0852473A", "1");
    // The header's optional agent TAIN is read for the create-employees form.
    const auto parsed = tv::ParseRpnReply(RpnFixture("5.2_LookupRPNResponse.json"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->agentTain, "45879C");
    const auto staged = Store(company, RpnFixture("5.2_LookupRPNResponse.json"));
    ASSERT_EQ(staged.size(), 5u);
    // Each RPN must be applied. On failure, the family name and note are shown.
    for (const auto& r : staged) EXPECT_TRUE(r.applied) << r.familyName << " " << r.note;

    // The second employment of the same PPSN got its own RPN.
    ExpectRow(RpnRow(company, 2, 6),
              {{"EMPL_ID", 'C', "2"},
               {"ATAXCREDIT", 'N', "0"},
               {"ACUTOFF1", 'N', "3729.92"},
               {"USCRATE1", 'N', "0"},
               {"AUCUTOF1", 'N', "0"},
               {"USCRATE3", 'N', "5"},
               {"AUCUTOF3", 'N', "39037.84"},
               {"USCRATE4", 'N', "8"}},
              "5.2 Cathal 2");
    // Each of the two employments of the same PPSN has its own RPN number and cut-off.
    EXPECT_EQ(tv::TrimBlanks(Employee(company, 1).getString("RPNNum")), "5");
    EXPECT_EQ(tv::TrimBlanks(Employee(company, 2).getString("RPNNum")), "6");
    EXPECT_EQ(Employee(company, 1).getMoney("ACUTOFF1"), Money::parseOrThrow("30070.08"));
    ExpectRow(RpnRow(company, 4, 2),
              {{"PAYE_GROSS", 'N', "2583"},
               {"TAX_PAID", 'N', "241.6"},
               {"USC_TAX", 'N', "74.58"},
               {"RPN_EDATE", 'D', "2019-12-31"}},
              "5.2 Brian");
    ExpectRow(RpnRow(company, 5, 5), {{"FNAME", 'C', "Seán"}, {"LPT_AMT", 'N', "585"}}, "5.2 Seán");
    ExpectRow(RpnRow(company, 3, 1), {{"RPN_EDATE", 'D', "2019-01-01"}}, "5.2 Caitlin");
    // One RPN row per employment, and no more.
    EXPECT_EQ(company.db().cursor("RPN").count(), 5u);
}

TEST(RpnReply, PublishedNewRpnReplyIsStoredFieldByField) {
    tvtest::CompanyFixture company;
    AddEmployee(7, "Jessica", "Doe", "1112215F", "1");
    const auto staged = Store(company, RpnFixture("5.10_NewRPNResponse.json"));
    ASSERT_EQ(staged.size(), 1u);
    auto header = company.db().cursor("RPNHeader");
    ASSERT_TRUE(header.first());
    // This reply's header is stored with an empty tax year and a count of 0.
    ExpectRow(header, {{"TaxYear", 'C', ""}, {"TotRPNs", 'N', "0"}, {"ER_Name", 'C', "Employer2"}},
              "header");
    // "employerReference" 0001 is staged as employee 1; the match on PPSN
    // and employment ID stores the RPN under the employee it found.
    ExpectRow(RpnRow(company, 7, 1),
              {{"EXTFMUSC", 'C', "Y"},
               {"USCRATE1", 'N', "0"},
               {"AUCUTOF1", 'N', "0"},
               {"PAYE_GROSS", 'N', "727.05"},
               {"TAX_PAID", 'N', "290.82"},
               {"USC_GROSS", 'N', "727.05"},
               {"USC_TAX", 'N', "58.16"},
               {"ACUTOFF1", 'N', "33800"},
               {"LPT_AMT", 'N', "0"},
               {"Applied", 'C', "Y"}},
              "5.10");
    // The employee record takes the exclusion from USC as well as the RPN row.
    EXPECT_EQ(Employee(company, 7).getString("EXTFMUSC"), "Y");
}

TEST(RpnReply, FlagsAndNumbersAreReadByTheContractNotByTheirText) {
    // Builds a reply with one RPN, with number spliced raw so either a JSON string or a JSON
    // number can be given. It has a WEEK_1 basis, band 1 at rate 0 with cut-off 0, band 2 at 40%,
    // and a USC rate at index 5. extra must begin with a comma.
    const auto rpn = [](const std::string& extra, const std::string& number = "\"5\"") {
        return R"({"employerName":"E","employerRegistrationNumber":"9001234H",)"
               R"("dateTimeEffective":"2025-03-14T10:22:05.123","rpns":[{"rpnNumber":)" +
               number +
               R"(,"employeeID":{"employeePpsn":"1234567T","employmentID":"1"},)"
               R"("rpnIssueDate":"2025-03-14","name":{"firstName":"Mary Ann","familyName":"Ó Sé"},)"
               R"("effectiveDate":"2025-01-01","endDate":"2025-12-31",)"
               R"("incomeTaxCalculationBasis":"WEEK_1","taxRates":[{"index":1,"taxRatePercent":0,)"
               R"("yearlyRateCutOff":0},{"index":2,"taxRatePercent":40}],"uscStatus":"ORDINARY",)"
               R"("uscRates":[{"index":5,"uscRatePercent":9}])" +
               extra + "}]}";
    };
    struct Case {
        std::string extra, exclusion, pension;
    } cases[] = {
        {"", "N", "N"},  // absent: the contract's default, never an exclusion order
        {R"(,"exclusionOrder":true,"statePensionCont":false)", "Y", "N"},
        {R"(,"exclusionOrder":false,"statePensionCont":true)", "N", "Y"},
        {R"(,"exclusionOrder":"true")", "N", "N"},  // not a JSON boolean
    };
    for (const Case& c : cases) {
        const auto reply = tv::ParseRpnReply(rpn(c.extra));
        ASSERT_TRUE(reply) << c.extra;
        const tv::StagedRpn& r = reply->rpns.at(0);
        EXPECT_EQ(r.exclusionOrder, c.exclusion) << c.extra;
        EXPECT_EQ(r.statePension, c.pension) << c.extra;
        // WEEK_1 is stored as basis "W" in every case.
        EXPECT_EQ(r.taxBasis, "W");
        EXPECT_FALSE(r.stdRate);        // a rate of 0 is not stored
        EXPECT_EQ(r.cutOff1, Money());  // a cut-off of 0 is
        EXPECT_EQ(r.hiRate, Money::fromEuros(40));
        EXPECT_EQ(r.firstName, "Mary Ann");                      // blanks kept
        // The USC rate at index 5 fills no band, so every band stays empty.
        for (const auto& band : r.uscRates) EXPECT_FALSE(band);  // no fifth band
    }
    const auto reply = tv::ParseRpnReply(rpn(""));
    // dateTimeEffective is kept whole, fraction of a second included, and its date part becomes
    // effectiveDate.
    EXPECT_EQ(reply->dateTimeEffective, "2025-03-14T10:22:05.123");
    EXPECT_EQ(reply->effectiveDate, Date::fromYmd(2025, 3, 14));

    // "rpnNumber": string and number forms are the same; above 999 is kept
    // out of the tables with its reason.
    EXPECT_EQ(tv::ParseRpnReply(rpn("", "5"))->rpns[0].rpnNumber, 5);
    // "012" reads as 12 and is right-aligned in three characters as " 12".
    EXPECT_EQ(tv::ParseRpnReply(rpn("", "\"012\""))->rpns[0].rpnNumField(), " 12");
    const auto big = tv::ParseRpnReply(rpn("", "\"1000\""))->rpns[0];
    // The number 1000 is stored as 0 in the parsed RPN, and its problem text carries the original
    // number.
    EXPECT_EQ(big.rpnNumber, 0);
    EXPECT_NE(big.numberProblem.find("1000"), std::string::npos);
}

TEST(RpnReply, UnreadableRepliesAreRefusedWhole) {
    // The problem is set to "x" first, so the test shows that a reply that is not JSON clears it
    // and leaves no message.
    std::string problem = "x";
    EXPECT_FALSE(tv::ParseRpnReply("<html>busy</html>", &problem));
    EXPECT_EQ(problem, "");
    // Truncated JSON and a top-level array are both refused.
    EXPECT_FALSE(
        tv::ParseRpnReply(R"({"employerName":"E","employerRegistrationNumber":"1")", &problem));
    EXPECT_FALSE(tv::ParseRpnReply(R"(["not","an","object"])", &problem));
    // An RPN with only a number is refused whole, and the problem names its place, rpns[0].
    EXPECT_FALSE(tv::ParseRpnReply(
        R"({"employerName":"E","employerRegistrationNumber":"9001234H","dateTimeEffective":"2025-03-14",)"
        R"("rpns":[{"rpnNumber":"1"}]})",
        &problem));
    EXPECT_NE(problem.find("rpns[0]"), std::string::npos) << problem;
    // Only validation errors: a header and the error rows.
    tvtest::CompanyFixture company;
    // A reply holding only validation errors, two of them, the second with just a code.
    const std::string errors =
        R"({"employerName":"E","employerRegistrationNumber":"9001234H","dateTimeEffective":)"
        R"("2025-03-14T10:00:00","validationErrors":[{"code":"1001","path":"a.b","description":"d"},)"
        R"({"code":"1002"}]})";
    Store(company, errors);
    // Storing it twice gives consecutive header references 1 and 2, and 2 × 2 = 4 ROSErrors rows.
    // No RPN row is written.
    Store(company, errors);
    auto header = company.db().cursor("RPNHeader");
    ASSERT_TRUE(header.last());
    EXPECT_EQ(header.getInt("RPN_Ref"), 2);  // consecutive references
    auto rows = company.db().cursor("ROSErrors");
    EXPECT_EQ(rows.count(), 4u);
    ASSERT_TRUE(rows.first());
    EXPECT_EQ(rows.getString("MsgType"), "1");
    EXPECT_EQ(tv::TrimBlanks(rows.getString("Path")), "a.b");
    EXPECT_EQ(company.db().cursor("RPN").count(), 0u);
}

// A reply with one RPN for the given employment and number.
std::string OneRpn(const std::string& ppsn, const std::string& id, const std::string& number,
                   const std::string& extra = "") {
    // The reply's to-date figures are pay 100, tax 20, USC pay 100 and USC 1. The test below puts
    // the same figures in an OLDEMPP45 row to check that an equal row is left alone. extra goes
    // after uscDeductedToDate and needs a leading comma.
    return R"({"employerName":"E","employerRegistrationNumber":"9001234H","dateTimeEffective":)"
           R"("2025-03-14T10:00:00","rpns":[{"rpnNumber":")" +
           number + R"(","employeeID":{"employeePpsn":")" + ppsn + R"(","employmentID":")" + id +
           R"("},"rpnIssueDate":"2025-03-14","name":{"firstName":"A","familyName":"B"},)"
           R"("effectiveDate":"2025-01-01","endDate":"2025-12-31","incomeTaxCalculationBasis":)"
           R"("CUMULATIVE","yearlyTaxCredits":4000,"taxRates":[{"index":1,"taxRatePercent":20,)"
           R"("yearlyRateCutOff":44000}],"payForIncomeTaxToDate":100,"incomeTaxDeductedToDate":20,)"
           R"("uscStatus":"ORDINARY","payForUSCToDate":100,"uscDeductedToDate":1)" +
           extra + "}]}";
}

TEST(RpnReply, MatchingFollowsTheEmploymentAndTheRpnNumber) {
    tvtest::CompanyFixture company;
    AddEmployee(1, "A", "B", "1234567T", "1");
    AddEmployee(2, "A", "B", "1234567T", "2");
    AddEmployee(3, "C", "D", "7654321K", "", "");
    AddEmployee(4, "E", "F", "1111111A", "1", " 12");
    AddEmployee(5, "G", "H", "2222222B", "1", "", /*contract=*/true);
    AddEmployee(6, "I", "J", "3333333C", "1");

    // Employees 1 and 2 share the PPSN, and only employment ID "2" takes RPN 3.
    auto staged = Store(company, OneRpn("1234567T", "2", "3"));
    EXPECT_EQ(tv::TrimBlanks(Employee(company, 2).getString("RPNNum")), "3");
    EXPECT_EQ(tv::TrimBlanks(Employee(company, 1).getString("RPNNum")), "");

    // An employee without an employment ID takes the RPN's when asked.
    staged = Store(company, OneRpn("7654321K", "5", "1"), /*answerMismatch=*/true);
    EXPECT_EQ(staged[0].note, "Matched PPSN, updated blank Employment ID to match");
    EXPECT_EQ(tv::TrimBlanks(Employee(company, 3).getString("EMPL_ID")), "5");

    // Numbers compare as numbers: RPN 9 does not replace RPN 12, but is kept.
    staged = Store(company, OneRpn("1111111A", "1", "9"));
    EXPECT_FALSE(staged[0].applied);
    EXPECT_EQ(staged[0].note, "RPN 12 already applied. Employee No: 4");
    EXPECT_EQ(tv::TrimBlanks(Employee(company, 4).getString("RPNNum")), "12");
    EXPECT_EQ(RpnRow(company, 4, 9).getString("Applied"), "");

    // A contract employee never gets RPN values.
    staged = Store(company, OneRpn("2222222B", "1", "1"));
    EXPECT_EQ(staged[0].note, "Contract Employee. RPN Not Applied");
    EXPECT_EQ(tv::TrimBlanks(Employee(company, 5).getString("RPNNum")), "");

    // No employment: the note says so and nothing is stored.
    staged = Store(company, OneRpn("9999999Z", "1", "1"));
    EXPECT_EQ(staged[0].note, "PPSN: 9999999Z Emp ID: 1 match not found");

    // Previous pay equal to the RPN's figures: no change, no "Upd" line.
    AddRow("OLDEMPP45", {{"EMPNO", 6},
                         {"P45PAY", Money::fromEuros(100)},
                         {"P45TAX", Money::fromEuros(20)},
                         {"P45_USCGRS", Money::fromEuros(100)},
                         {"P45_USCPD", Money::fromEuros(1)}});
    const auto updLines = [&] {
        const auto lines = AuditActions(company);
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.starts_with("Upd|"); });
    };
    const auto before = updLines();
    Store(company, OneRpn("3333333C", "1", "1"));
    EXPECT_EQ(updLines(), before);
    auto previous = company.db().cursor("OLDEMPP45");
    previous.setFilter("EMPNO = 6");
    EXPECT_EQ(previous.count(), 1u);
    EXPECT_EQ(tv::TrimBlanks(Employee(company, 6).getString("RPNNum")), "1");

    // An RPN number that the tables cannot hold changes nothing.
    staged = Store(company, OneRpn("3333333C", "1", "1000"));
    EXPECT_FALSE(staged[0].applied);
    EXPECT_NE(staged[0].note.find("999"), std::string::npos);
    EXPECT_EQ(tv::TrimBlanks(Employee(company, 6).getString("RPNNum")), "1");

    // The audit keeps a line for the contract refusal and one for the employment ID taken from the
    // RPN.
    const auto audit = AuditActions(company);
    EXPECT_NE(
        std::find(audit.begin(), audit.end(), "RPN|Contract Employee. RPN Not Applied|RPN: 1"),
        audit.end());
    EXPECT_NE(std::find(audit.begin(), audit.end(), "RPN|Employment ID changed to match|RPN: 1"),
              audit.end());
}

TEST(RpnReply, ChangedPpsnMovesTheEmployeeAndAnEmploymentIdZeroCountsAsNone) {
    tvtest::CompanyFixture company;
    AddEmployee(1, "A", "B", "1234567W", "1");
    // There are two open previous-employment rows, with pay of 10 and of 5.
    AddRow("OLDEMPP45", {{"EMPNO", 1}, {"P45PAY", Money::fromEuros(10)}, {"PROCESSED", false}});
    AddRow("OLDEMPP45", {{"EMPNO", 1}, {"P45PAY", Money::fromEuros(5)}, {"PROCESSED", false}});
    // The RPN carries the new PPSN, employment ID "0" and the employee's old PPSN as
    // previousEmployeePPSN. Employee 1 is found through the old PPSN, and "0" counts as no ID.
    auto staged =
        Store(company, OneRpn("1234567T", "0", "2", R"(,"previousEmployeePPSN":"1234567W")"));
    EXPECT_TRUE(staged[0].applied) << staged[0].note;
    EXPECT_EQ(staged[0].note, "Matched on PPSN");
    EXPECT_EQ(tv::TrimBlanks(Employee(company, 1).getString("RSINO")), "1234567T");
    EXPECT_EQ(tv::TrimBlanks(Employee(company, 1).getString("OLD_PPSN")), "1234567W");
    // The stored RPN row takes the employee's own employment ID, "1", not the reply's "0".
    EXPECT_EQ(tv::TrimBlanks(RpnRow(company, 1, 2).getString("EMPL_ID")), "1");
    // Only the first open previous-employment row takes the difference.
    auto previous = company.db().cursor("OLDEMPP45");
    ASSERT_TRUE(previous.first());
    // The open rows total 15 against the RPN's pay of 100, so the difference of 85 goes to the
    // first row: 10 + 85 = 95. The second row stays at 5.
    EXPECT_EQ(previous.getMoney("P45PAY"), Money::fromEuros(95));
    ASSERT_TRUE(previous.next());
    EXPECT_EQ(previous.getMoney("P45PAY"), Money::fromEuros(5));
}

}  // namespace
