// The RPN request form's work against the stand-in: all RPNs stored and
// applied (contract employees too) with the form's own fields and the
// exclusion order, numbers compared as numbers, one
// employment asked for by the contract's employee ID, and "Clear RPNs"
// asking first and leaving its audit row.
#include "revenue/rpn/rpn_request.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <vector>

#include "common/company_fixture.h"
#include "common/revenue_standin.h"
#include "common/test_certificate.h"
#include "common/test_support.h"
#include "data/cert_credentials.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "revenue/request_signature.h"

namespace {

using namespace tv;
using tvtest::AddRow;

// Builds one RPN as JSON text with a single 20% band up to 44000, yearly credits of 4000, a
// cumulative basis and ordinary USC; the number, PPSN, employment ID and first name vary, and the
// family name is "B" in every RPN. Callers join several RPNs with commas to fill the rpns array.
std::string Rpn(const std::string& number, const std::string& ppsn, const std::string& id,
                const std::string& first = "A") {
    return R"({"rpnNumber":")" + number + R"(","employeeID":{"employeePpsn":")" + ppsn +
           R"(","employmentID":")" + id +
           R"("},"rpnIssueDate":"2025-01-06","name":{"firstName":")" + first +
           R"(","familyName":"B"},)"
           R"("effectiveDate":"2025-01-01","endDate":"2025-12-31","incomeTaxCalculationBasis":)"
           R"("CUMULATIVE","yearlyTaxCredits":4000,"taxRates":[{"index":1,"taxRatePercent":20,)"
           R"("yearlyRateCutOff":44000}],"uscStatus":"ORDINARY"})";
}

// Wraps a comma-joined RPN list in a reply whose "body" is itself JSON text, for employer
// 9001234H, the same number as the ACCOUNT row added in SetUp; the tests script one reply for each
// request they make.
QJsonObject StandinReply(const std::string& rpns) {
    return QJsonObject{
        {"body",
         QString::fromStdString(R"({"employerName":"E","employerRegistrationNumber":"9001234H",)"
                                R"("dateTimeEffective":"2025-03-14T09:00:00","rpns":[)" +
                                rpns + "]}")}};
}

class RpnRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skips the test when the service cannot run here or openssl is missing, before any
        // remembered credentials are touched or any files are made.
        if (const std::string why = tvtest::RevenueStandin::Unavailable(); !why.empty())
            GTEST_SKIP() << why;
        if (!tvtest::HaveOpenssl()) GTEST_SKIP() << "the openssl command is not installed";
        // Clears remembered certificate credentials so each test starts without a remembered
        // password; TearDown clears them again afterwards.
        ForgetCertCredentials();
        std::filesystem::create_directories(dir_ / "standin");
        cert_ = tvtest::MakeTestCertificate(dir_.path());
        standin_ = std::make_unique<tvtest::RevenueStandin>(dir_ / "standin");
        // All three origins point at the same local service, so whichever origin the exchange uses
        // reaches it; caFile lets the TLS connection trust that service's certificate.
        ex_.service.origins = {standin_->origin(), standin_->origin(), standin_->origin()};
        ex_.service.caFile = standin_->caFile();
        // Signs with the test certificate's p12; the password callback remembers the password hash
        // before returning it, as a clerk's typed password would be remembered.
        ex_.sign = [this](const SigningInputs& in) {
            return SignRosRequest(
                in, cert_.p12,
                [] {
                    RememberCertPassword(tvtest::kCertPasswordHash);
                    return std::string(tvtest::kCertPasswordHash);
                },
                tv::CurrentPrompter());
        };
        AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}});
        // Employee 1 already holds RPN " 10" with a leading blank; contract employee 2 shares
        // employment ID "1" with employee 1 but has a different PPSN; employee 3 has employment ID
        // "2" and no RPN.
        AddRow("EMPLOYEE", {{"EMPNO", 1},
                            {"FNAME", "A"},
                            {"LNAME", "B"},
                            {"RSINO", "1234567T"},
                            {"EMPL_ID", "1"},
                            {"RPNNum", " 10"}});
        AddRow("EMPLOYEE", {{"EMPNO", 2},
                            {"FNAME", "C"},
                            {"LNAME", "D"},
                            {"RSINO", "7654321K"},
                            {"EMPL_ID", "1"},
                            {"CONTRACT", true}});
        AddRow("EMPLOYEE", {{"EMPNO", 3},
                            {"FNAME", "E"},
                            {"LNAME", "F"},
                            {"RSINO", "1111111A"},
                            {"EMPL_ID", "2"}});
    }
    void TearDown() override { ForgetCertCredentials(); }
    // Seeks an employee by number on index Tag1, which takes a double key, and returns RPNNum
    // trimmed, so a stored " 10" compares as "10".
    std::string rpnNum(int empNo) {
        auto c = company_.db().cursor("EMPLOYEE");
        c.setTag("Tag1");
        EXPECT_TRUE(c.seek(static_cast<double>(empNo)));
        return TrimBlanks(c.getString("RPNNum"));
    }

    tvtest::TempDir dir_;
    tvtest::CompanyFixture company_;
    tvtest::TestCertificate cert_;
    std::unique_ptr<tvtest::RevenueStandin> standin_;
    RpnExchange ex_;
    ScriptedPrompter prompter_;
    // Declared after prompter_, so it is built after prompter_ and destroyed before it.
    ScopedPrompter scope_{prompter_};
};

TEST_F(RpnRequestTest, AllRpnsAreStoredAndAppliedContractEmployeesIncluded) {
    // RPN 9 is for employee 1, who holds the higher 10; RPN 4 is for contract employee 2 and RPN 2
    // for employee 3. Two identical replies are scripted because requestAll runs twice in this
    // test.
    const std::string rpns = Rpn("9", "1234567T", "1") + "," + Rpn("4", "7654321K", "1") + "," +
                             Rpn("2", "1111111A", "2");
    standin_->script(QJsonArray{StandinReply(rpns), StandinReply(rpns)});
    RpnRequest form(company_.session(), ex_, prompter_);
    form.init();
    ASSERT_TRUE(form.requestAll());
    EXPECT_EQ(form.rpnCount(), 3);
    // All three RPNs are stored but only two are applied; the RPN for employee 1 is kept with a
    // note naming that employee and an empty Applied mark, as the notes checked below show.
    EXPECT_EQ(form.appliedCount(), 2);
    EXPECT_EQ(rpnNum(1), "10");  // 10 is not lower than 9
    EXPECT_EQ(rpnNum(2), "4");   // a contract employee takes it here
    EXPECT_EQ(rpnNum(3), "2");
    auto rpn = company_.db().cursor("RPN");
    ASSERT_EQ(rpn.count(), 3u);
    std::vector<std::string> notes;
    // Joins each RPN row's trimmed note and untrimmed Applied mark in record order; the first
    // expected note keeps the blanks before the employee number, because trimming removes only the
    // ends.
    for (bool ok = rpn.first(); ok; ok = rpn.next())
        notes.push_back(TrimBlanks(rpn.getString("Note")) + "|" + rpn.getString("Applied"));
    EXPECT_EQ(notes, (std::vector<std::string>{"RPN already applied. Employee No:     1|",
                                               "Matched on PPSN and Emp ID|Y",
                                               "Matched on PPSN and Emp ID|Y"}));
    // The request for all RPNs asks for the employer's whole year: the registration number, then
    // 2025, with the software name and version as query parameters.
    EXPECT_EQ(standin_->received().at(0)["target"].toString().toStdString(),
              "/paye-employers/v1/rest/rpn/9001234H/2025?softwareUsed=Tallyvane&"
              "softwareVersion=25.00.00");

    // "Clear RPNs" asks; No keeps everything.
    prompter_.answer(PromptButton::No);
    EXPECT_FALSE(form.clearRpns());
    EXPECT_EQ(company_.db().cursor("RPN").count(), 3u);
    prompter_.answer(PromptButton::Yes);
    // After Yes, clearing empties the RPN table and blanks employee 1's RPNNum; the loop below
    // then expects a TRANSLOG row whose AUDDET1 reads "Clear RPNs".
    ASSERT_TRUE(form.clearRpns());
    EXPECT_EQ(company_.db().cursor("RPN").count(), 0u);
    EXPECT_EQ(rpnNum(1), "");
    auto audit = company_.db().cursor("TRANSLOG");
    bool cleared = false;
    for (bool ok = audit.first(); ok; ok = audit.next())
        cleared = cleared || TrimBlanks(audit.getString("AUDDET1")) == "Clear RPNs";
    EXPECT_TRUE(cleared);

    // The next request applies every current RPN again.
    ASSERT_TRUE(form.requestAll());
    // With employee 1's RPN number cleared, 9 is no longer weighed against 10 and is applied this
    // time.
    EXPECT_EQ(rpnNum(1), "9");
    EXPECT_EQ(rpnNum(3), "2");
    EXPECT_EQ(rpnNum(2), "4");
    // Every request the service received, across both calls of requestAll, must carry an empty
    // problems array.
    for (const QJsonObject& r : standin_->received())
        EXPECT_TRUE(r["problems"].toArray().isEmpty());
}

// An applied RPN gives the employee the form's own fields: the PRSI
// exemption but not the higher rate, the USC cut-offs as amounts, and the
// exclusion order "Y" or "N" as the RPN says; the previous employment
// comes into line with the RPN's figures to date.
TEST_F(RpnRequestTest, AnAppliedRpnCopiesTheFormsFieldsAndTheExclusionOrder) {
    struct Case {
        const char* label;
        const char* extra;  // more keys of the RPN
        const char* exclusionOrder;
        const char* prsiExempt;
    };
    // Each case gives EXL_ORD the opposite of the expected value beforehand, so the assertion
    // shows the RPN wrote it. A missing exclusionOrder key acts like false and gives "N", and
    // EXT_PRSI, preset to "N", becomes "Y" only when prsiExempt is true and is otherwise left
    // empty.
    const Case cases[] = {
        {"an exclusion order and a PRSI exemption", R"(,"exclusionOrder":true,"prsiExempt":true)",
         "Y", "Y"},
        {"neither", R"(,"exclusionOrder":false)", "N", ""},
        {"no exclusion order key", "", "N", ""},
    };
    // The RPN numbers start at 21 and rise with each case, so each new RPN is higher than the one
    // employee 3 took in the case before and is applied over it.
    int number = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Presets employee 3 with values the RPN must overwrite or must leave: the opposite
        // exclusion order, EXT_PRSI "N", a higher rate of 41 and a fourth USC cut-off of 99.
        tvtest::InAction([&] {
            auto e = company_.db().cursor("EMPLOYEE");
            e.setTag("Tag1");
            ASSERT_TRUE(e.seek(3.0));
            e.edit();
            e.setString("EXL_ORD", c.exclusionOrder[0] == 'Y' ? "N" : "Y");
            e.setString("EXT_PRSI", "N");
            e.setMoney("HI_RATE", Money::parseOrThrow("41"));
            e.setMoney("AUCUTOF4", Money::parseOrThrow("99"));
            e.post();
        });
        std::string rpn = Rpn(std::to_string(++number), "1111111A", "2");
        const std::string oneRate = R"("yearlyRateCutOff":44000}])";
        // Splices a second band at 40% with no cut-off into the rates array; the assertions show
        // that 20 goes to STD_RATE and 44000 to ACUTOFF1, while HI_RATE keeps its 41.
        rpn.replace(rpn.find(oneRate), oneRate.size(),
                    R"("yearlyRateCutOff":44000},{"index":2,"taxRatePercent":40}])");
        // Dropping the closing brace lets the case's extra keys and the figures to date be
        // appended, and the appended text closes the object again.
        rpn.pop_back();
        rpn += std::string(c.extra) +
               R"(,"payForIncomeTaxToDate":5000,"incomeTaxDeductedToDate":600,)"
               R"("lptToDeduct":120})";
        standin_->script(QJsonArray{StandinReply(rpn)});
        RpnRequest form(company_.session(), ex_, prompter_);
        form.init();
        ASSERT_TRUE(form.requestAll());
        auto e = company_.db().cursor("EMPLOYEE");
        e.setTag("Tag1");
        ASSERT_TRUE(e.seek(3.0));
        EXPECT_EQ(TrimBlanks(e.getString("RPNNum")), std::to_string(number));
        EXPECT_EQ(e.getString("EXL_ORD"), c.exclusionOrder);
        // As the RPN row holds it: "Y", else empty.
        EXPECT_EQ(e.getString("EXT_PRSI"), c.prsiExempt);
        EXPECT_EQ(e.getMoney("HI_RATE"), Money::parseOrThrow("41"));  // not taken
        EXPECT_EQ(e.getMoney("STD_RATE"), Money::parseOrThrow("20"));
        EXPECT_EQ(e.getMoney("ATAXCREDIT"), Money::parseOrThrow("4000"));
        EXPECT_EQ(e.getMoney("ACUTOFF1"), Money::parseOrThrow("44000"));
        EXPECT_EQ(e.getMoney("LPT_AMT"), Money::parseOrThrow("120"));
        EXPECT_EQ(e.getMoney("AUCUTOF4"), Money());  // none given: 0
        EXPECT_EQ(e.getString("TAXBASIS"), "C");
        EXPECT_EQ(e.getDate("RPN_ISSUE"), Date::fromYmd(2025, 1, 6));
        // Sums all previous-employment rows of employee 3, since there may be more than one; the
        // totals stay 5000 and 600 in each of the three cases, so the RPN's figures to date
        // replace the earlier figures rather than being added to them.
        Money pay, tax;
        auto p45 = company_.db().cursor("OLDEMPP45");
        for (bool ok = p45.first(); ok; ok = p45.next())
            if (p45.getInt("EMPNO") == 3) {
                pay += p45.getMoney("P45PAY");
                tax += p45.getMoney("P45TAX");
            }
        EXPECT_EQ(pay, Money::parseOrThrow("5000"));
        EXPECT_EQ(tax, Money::parseOrThrow("600"));
    }
    // Counts audit rows over all three cases by adding each comparison's bool as an int; only the
    // first case changes the previous employment, because the later cases carry the same figures
    // to date.
    int updated = 0;
    auto audit = company_.db().cursor("TRANSLOG");
    for (bool ok = audit.first(); ok; ok = audit.next())
        updated += TrimBlanks(audit.getString("AUDDET1")) == "Updated from RPN";
    EXPECT_EQ(updated, 1);  // the previous employment changed once
}

TEST_F(RpnRequestTest, OneEmploymentIsAskedForByTheContractsEmployeeId) {
    standin_->script(QJsonArray{StandinReply(Rpn("1", "1111111A", "2"))});
    RpnRequest form(company_.session(), ex_, prompter_);
    form.init();
    ASSERT_EQ(form.employees().size(), 2u);  // the contract employee is listed too
    // Finds employee 3's index in the form's list by its number, because the test does not depend
    // on where that row sits in the list.
    std::size_t row = 0;
    while (form.employees()[row].empNo != 3) ++row;
    // Yes answers the confirmation, whose text (checked next) puts the PPSN and the employment ID
    // on separate lines joined by CRLF.
    prompter_.answer(PromptButton::Yes);
    ASSERT_TRUE(form.requestOne(row));
    EXPECT_EQ(prompter_.shownTexts().front(), "Get RPN for PPSN: 1111111A\r\nEmployee ID: 2");
    const auto got = standin_->received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0]["problems"].toArray().isEmpty());
    // A request for one employment adds "PPSN-employmentID" to the year path, here 1111111A-2.
    EXPECT_EQ(got[0]["target"].toString().toStdString(),
              "/paye-employers/v1/rest/rpn/9001234H/2025/1111111A-2?softwareUsed=Tallyvane&"
              "softwareVersion=25.00.00");
    // Employee 3 held no RPN before, so RPN 1 is applied.
    EXPECT_EQ(rpnNum(3), "1");
}

// The request tool stores no name the tables cannot hold: the user is
// told what a name becomes first, and a name that cannot be written is
// left blank while its RPN is stored and taken by its employee (the RPN
// was left out, and the employee kept no credits from it).
TEST_F(RpnRequestTest, NamesAreFittedOnlyAfterTheUserIsToldOrLeftBlank) {
    // One first name has a letter the tables can hold only as a plain letter ("Łukasz" becomes
    // "Lukasz"); the other consists of a single emoji that cannot be stored at all.
    standin_->script(QJsonArray{
        StandinReply(Rpn("9", "1234567T", "1", "Łukasz") + "," + Rpn("2", "1111111A", "2", "🎉"))});
    RpnRequest form(company_.session(), ex_, prompter_);
    form.init();
    // Ok dismisses the single notice that lists both names; the notice is shown by requestAll
    // before it reports success.
    prompter_.answer(PromptButton::Ok);
    ASSERT_TRUE(form.requestAll());
    ASSERT_FALSE(prompter_.shown().empty());
    EXPECT_EQ(prompter_.shown()[0].caption, "Names Changed to Fit the Tables");
    // A substring search, so other text in the notice does not affect the check; on a failure the
    // whole notice text is printed.
    EXPECT_NE(prompter_.shown()[0].text.find(
                  "The first name \"Łukasz\" (PPSN 1234567T, RPN 9) is stored as \"Lukasz\"."
                  "\r\n\r\nThe first name \"🎉\" (PPSN 1111111A, RPN 2) has characters that "
                  "cannot be stored, \"🎉\"; the field is left blank."),
              std::string::npos)
        << prompter_.shown()[0].text;
    auto rpn = company_.db().cursor("RPN");
    ASSERT_EQ(rpn.count(), 2u);
    std::vector<std::string> names;
    for (bool ok = rpn.first(); ok; ok = rpn.next())
        names.push_back(TrimBlanks(rpn.getString("FNAME")) + " " +
                        TrimBlanks(rpn.getString("LNAME")));
    // The emoji name leaves FNAME blank, so the joined name reads " B", and the RPN row is still
    // stored.
    EXPECT_EQ(names, (std::vector<std::string>{"Lukasz B", " B"}));
    // Employee 3 still takes RPN 2 even though its first name was left blank.
    EXPECT_EQ(rpnNum(3), "2");
}

}  // namespace
