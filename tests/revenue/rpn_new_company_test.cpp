// Creating a new company's employees from its RPNs: fetched online from the
// stand-in, and read from a file saved from the revenue service.
#include "revenue/rpn/rpn_new_company.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <fstream>
#include <map>

#include "common/backup_test_util.h"
#include "common/company_fixture.h"
#include "common/revenue_standin.h"
#include "common/test_certificate.h"
#include "common/test_support.h"
#include "data/cert_credentials.h"
#include "platform/prompts.h"
#include "platform/values/codepage.h"
#include "platform/values/text.h"
#include "revenue/request_signature.h"
#include "rules/identifiers.h"

namespace {

using namespace tv;
using tvtest::AddRow;

// Builds one RPN object as JSON text by splicing the arguments raw into string values, so they
// must not hold quotes or backslashes. The family name and the tax figures are fixed: band 1 is
// 20% up to a cut-off of 44000 and band 2 is 40% with no cut-off, which is why the first test
// expects ACUTOFF1 of 44000. The extra text goes after the uscStatus member, inside the closing
// brace, so a non-empty extra must begin with a comma.
std::string RpnJson(const std::string& number, const std::string& ppsn, const std::string& id,
                    const std::string& first, const std::string& extra) {
    return R"({"rpnNumber":")" + number + R"(","employeeID":{"employeePpsn":")" + ppsn +
           R"(","employmentID":")" + id +
           R"("},"rpnIssueDate":"2025-01-06","name":{"firstName":")" + first +
           R"(","familyName":"Ó Sé"},"effectiveDate":"2025-01-01","endDate":"2025-12-31",)"
           R"("incomeTaxCalculationBasis":"CUMULATIVE","yearlyTaxCredits":4000,"taxRates":)"
           R"([{"index":1,"taxRatePercent":20,"yearlyRateCutOff":44000},{"index":2,)"
           R"("taxRatePercent":40}],"uscStatus":"ORDINARY")" +
           extra + "}";
}

// Wraps RPN objects, which the caller has already joined with commas, in a reply header. Its
// employer registration number equals the EMPREGNO of the ACCOUNT row added in SetUp. The text in
// more goes after the rpns array and needs a leading comma; the file test passes a noRPNs list
// this way.
std::string ReplyBody(const std::string& rpns, const std::string& more = "") {
    return R"({"employerName":"New Co","employerRegistrationNumber":"9001234H","taxYear":2025,)"
           R"("dateTimeEffective":"2025-02-20T09:00:00","rpns":[)" +
           rpns + "]" + more + "}";
}

// Each test gets a new temporary directory, company, exchange and scripted prompter. scope_ is
// built from prompter_ by reference, so it is declared after prompter_: it is then built after it
// and destroyed before it.
class NewCompany : public ::testing::Test {
protected:
    void SetUp() override {
        // The employer number matches ReplyBody's, and NEXTEMP starts at 0. With COMP_ID "NC", the
        // first test expects the default employment ID "NC01".
        AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}, {"COMP_ID", "NC"}, {"NEXTEMP", 0}});
        // The exchange's clock is fixed, so the first test can expect RPN_LDate to be exactly this
        // date after an online request.
        ex_.now = [] { return DateTime{Date::fromYmd(2025, 3, 17), 36000}; };
    }
    // Seeks an employee by number on Tag1. A failed seek is a non-fatal expectation that reports
    // the number, and the cursor is still returned.
    xbase::Cursor employee(int empNo) {
        auto c = company_.db().cursor("EMPLOYEE");
        c.setTag("Tag1");
        EXPECT_TRUE(c.seek(static_cast<double>(empNo))) << empNo;
        return c;
    }
    // Counts every row of the table with a fresh cursor.
    int count(const char* table) { return static_cast<int>(company_.db().cursor(table).count()); }

    tvtest::TempDir dir_;
    tvtest::CompanyFixture company_;
    RpnExchange ex_;
    ScriptedPrompter prompter_;
    ScopedPrompter scope_{prompter_};
};

TEST_F(NewCompany, FetchedRpnsBecomeEmployeesWithTheirPreviousPay) {
    // The online path needs RevenueStandin to be usable and the openssl command to be present.
    // Without either, the test is skipped with the reason instead of failing.
    if (const std::string why = tvtest::RevenueStandin::Unavailable(); !why.empty())
        GTEST_SKIP() << why;
    if (!tvtest::HaveOpenssl()) GTEST_SKIP() << "the openssl command is not installed";
    // Remembered certificate credentials are cleared before the test and again at its end, so a
    // password remembered here or elsewhere does not carry over.
    ForgetCertCredentials();
    std::filesystem::create_directories(dir_ / "standin");
    const auto cert = tvtest::MakeTestCertificate(dir_.path());
    tvtest::RevenueStandin standin(dir_ / "standin");
    // All three origin entries point at RevenueStandin, so whichever origin the exchange uses
    // reaches the scripted reply. Its CA file lets the exchange accept that server's certificate.
    ex_.service.origins = {standin.origin(), standin.origin(), standin.origin()};
    ex_.service.caFile = standin.caFile();
    // Requests are signed with the test certificate's p12. The password callback first remembers
    // the password hash and then returns it.
    ex_.sign = [&](const SigningInputs& in) {
        return SignRosRequest(
            in, cert.p12,
            [] {
                RememberCertPassword(tvtest::kCertPasswordHash);
                return std::string(tvtest::kCertPasswordHash);
            },
            tv::CurrentPrompter());
    };
    // Four RPNs give three employees. Mary has previous pay of 500 and prsiExempt. Seán has RPNs 2
    // and 3 for the same PPSN and employment ID "3". Liam has a cessation date.
    const std::string rpns =
        RpnJson("1", "1234567T", "0", "Mary Ann",
                R"(,"payForIncomeTaxToDate":500,"incomeTaxDeductedToDate":0,"payForUSCToDate":0,)"
                R"("uscDeductedToDate":0,"prsiExempt":true)") +
        "," + RpnJson("2", "7654321G", "3", "Seán", "") + "," +
        RpnJson("3", "7654321G", "3", "Seán", "") + "," +
        RpnJson("1", "1111111L", "1", "Liam", R"(,"employmentCessationDate":"2025-02-01")");
    // RevenueStandin is given exactly one reply body to answer with.
    standin.script(QJsonArray{QJsonObject{{"body", QString::fromStdString(ReplyBody(rpns))}}});

    NewCompanyRpns form(company_.session(), ex_, prompter_);
    // The company has no employees yet, so the form is allowed to go on.
    ASSERT_FALSE(form.hasEmployees());
    form.init();
    EXPECT_EQ(form.defaultEmploymentId(), "NC01");
    // Exactly one request must arrive, with no problems recorded for it. Its target carries the
    // employer number and tax year from the ACCOUNT row and the clock.
    ASSERT_TRUE(form.requestRpns());
    const auto got = standin.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0]["problems"].toArray().isEmpty());
    EXPECT_EQ(got[0]["target"].toString().toStdString(),
              "/paye-employers/v1/rest/rpn/9001234H/2025?softwareUsed=Tallyvane&"
              "softwareVersion=25.00.00");

    // The Ok is queued before the call that shows the created-employees report, because the
    // scripted prompter answers from its queue.
    prompter_.answer(PromptButton::Ok);
    // The pay period is "M", the default employment ID is "NC01", and the final argument is true;
    // all three are passed straight to the form.
    const auto created = form.createEmployees("M", "NC01", true);
    ASSERT_EQ(created.size(), 3u);  // the two RPNs of one employment make one employee
    EXPECT_EQ(prompter_.shownTexts().back(), "3 Employees created from RPN");
    auto mary = employee(1);
    EXPECT_EQ(TrimBlanks(mary.getString("FNAME")), "Mary Ann");
    EXPECT_EQ(TrimBlanks(mary.getString("EMPL_ID")), "NC01");  // "0" counts as none
    // Mary's ID came from the default, so it is not marked as linked. Employee 2 kept the RPN's ID
    // "3" and is marked, as checked below.
    EXPECT_FALSE(mary.getBool("EMPID_LK"));
    EXPECT_EQ(mary.getString("PAYPERIOD"), "M");
    // With prsiExempt true in her RPN, Mary's PRSI status is stored as 6.
    EXPECT_EQ(mary.getInt("PRSI_Stat"), 6);
    EXPECT_EQ(mary.getMoney("ACUTOFF1"), Money::fromEuros(44000));
    // Previous pay without tax or USC is kept.
    auto previous = company_.db().cursor("OLDEMPP45");
    ASSERT_TRUE(previous.first());
    EXPECT_EQ(previous.getInt("EMPNO"), 1);
    EXPECT_EQ(previous.getMoney("P45PAY"), Money::fromEuros(500));
    EXPECT_TRUE(employee(2).getBool("EMPID_LK"));
    // Employee numbers follow the order of the RPNs in the reply: Mary is 1, Seán is 2 and Liam is
    // 3. Liam's cessation date becomes CEASED and FINISHDATE.
    EXPECT_TRUE(employee(3).getBool("CEASED"));
    EXPECT_EQ(employee(3).getDate("FINISHDATE"), Date::fromYmd(2025, 2, 1));
    // All four RPNs are stored, Seán's two included, while EMPHIST and DEDUCTION get one row per
    // created employee.
    EXPECT_EQ(count("RPN"), 4);
    EXPECT_EQ(count("EMPHIST"), 3);
    EXPECT_EQ(count("DEDUCTION"), 3);
    auto account = company_.db().cursor("ACCOUNT");
    ASSERT_TRUE(account.first());
    // NEXTEMP moves from 0 to 4, one past the last of the three new employee numbers. RPN_LDate
    // takes the clock's date.
    EXPECT_EQ(account.getInt("NEXTEMP"), 4);
    EXPECT_EQ(account.getInt("PAYINTER"), 3);
    EXPECT_EQ(account.getDate("RPN_LDate"), Date::fromYmd(2025, 3, 17));
    // The log holds at least one line for each created employee and one for Mary's previous
    // employment.
    EXPECT_GE(count("TRANSLOG"), 4);  // three created, one previous employment

    // A company with employees is refused.
    prompter_.answer(PromptButton::Ok);
    // Employees now exist, so a second run returns nothing. The Ok answers the refusal's prompt.
    EXPECT_TRUE(form.createEmployees("W", "NC01", true).empty());
    ForgetCertCredentials();
}

TEST_F(NewCompany, AFileIsReadAsItStandsAndItsUnansweredEntriesAreShown) {
    const auto file = dir_ / "rpns.json";
    // A single RPN plus a noRPNs entry that has a PPSN and employment ID but no RPN.
    std::ofstream(file) << ReplyBody(
        RpnJson("1", "1234567T", "1", "Mary Ann", ""),
        R"(,"noRPNs":[{"employeePpsn":"2222222B","employmentID":"1"}])");
    NewCompanyRpns form(company_.session(), ex_, prompter_);
    form.init();
    // The Ok is queued for the message listing entries without an RPN, which readFile shows.
    prompter_.answer(PromptButton::Ok);
    // The file's header must belong to this employer, so it is accepted. The noRPNs entry is
    // reported, not refused.
    ASSERT_TRUE(form.readFile(file));
    EXPECT_EQ(prompter_.shownTexts().back(),
              "The reply holds entries without an RPN:\r\nNo RPN: PPSN 2222222B Employment ID 1");
    prompter_.answer(PromptButton::Ok);
    ASSERT_EQ(form.createEmployees("W", "NC01", true).size(), 1u);
    EXPECT_EQ(TrimBlanks(employee(1).getString("FNAME")), "Mary Ann");
    auto account = company_.db().cursor("ACCOUNT");
    ASSERT_TRUE(account.first());
    // Reading from a file stamps RPN_LDate with the reply's dateTimeEffective, not the clock.
    EXPECT_EQ(account.getDate("RPN_LDate"), Date::fromYmd(2025, 2, 20));  // the file's date

    // The right employer's file of 2024: only the tax-year line.
    std::ofstream(file) << R"({"employerName":"New Co","employerRegistrationNumber":"9001234H",)"
                           R"("taxYear":2024,"dateTimeEffective":"2024-02-20T09:00:00"})";
    prompter_.answer(PromptButton::Ok);
    EXPECT_FALSE(form.readFile(file));
    EXPECT_EQ(prompter_.shownTexts().back(),
              "Employer Name:     New Co\r\n\r\nRPN Tax Year incorrect: 2024\r\n\r\n");
}

// Creating employees stores no employer name, so an employer name the
// tables could not hold as it came is not said to be "stored as" another:
// the clerk hears only of what is stored (the employees' names).
TEST_F(NewCompany, AnEmployerNameThatIsNotStoredIsNotSaidToBeStored) {
    std::string reply = ReplyBody(RpnJson("1", "1234567T", "1", "Łukasz", ""));
    // "New Co" is six characters long. It is replaced by an employer name with letters that need
    // fitting, while the RPN's first name "Łukasz" needs fitting too.
    reply.replace(reply.find("New Co"), 6, "Piekarnia Łódź");
    const auto file = dir_ / "rpns.json";
    std::ofstream(file) << reply;
    NewCompanyRpns form(company_.session(), ex_, prompter_);
    form.init();
    prompter_.answer(PromptButton::Ok);
    ASSERT_TRUE(form.readFile(file));
    // readFile shows a single prompt: the names notice. It speaks of the employee's name and never
    // of the employer.
    ASSERT_EQ(prompter_.shown().size(), 1u) << prompter_.shownTexts().back();
    EXPECT_EQ(prompter_.shown()[0].caption, "Names Changed to Fit the Tables");
    EXPECT_EQ(prompter_.shown()[0].text.find("Piekarnia"), std::string::npos);
    EXPECT_EQ(prompter_.shown()[0].text.find("employer"), std::string::npos);
    prompter_.answer(PromptButton::Ok);
    ASSERT_EQ(form.createEmployees("W", "NC01", true).size(), 1u);
    // No prompt from the whole run, report included, names the employer.
    for (const std::string& text : prompter_.shownTexts())
        EXPECT_EQ(text.find("Piekarnia"), std::string::npos) << text;
    // The company's name stays blank and no reply header row is written, which is why the employer
    // name is never reported as stored.
    EXPECT_EQ(count("RPNHEADER"), 0) << "the reply's header is not stored here";
    auto account = company_.db().cursor("ACCOUNT");
    ASSERT_TRUE(account.first());
    EXPECT_EQ(TrimBlanks(account.getString("CONAME")), "");
}

// An RPN whose identifiers cannot be stored whole creates no employee: it
// is named with the reason, and when none is left no file changes.
TEST_F(NewCompany, RpnsWithIdentifiersThatCannotBeStoredWholeAreRefusedByName) {
    // Replaces the first occurrence of from in a copy of json. The expectation reports a pattern
    // that is not found.
    const auto with = [](std::string json, const std::string& from, const std::string& to) {
        const auto at = json.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return json.replace(at, from.size(), to);
    };
    const std::string good = RpnJson("1", "1234567T", "1", "Mary", "");
    // Twenty-one characters, one more than the 20 that the message expects the employment ID field
    // to hold.
    const std::string longId(21, '7');
    struct Case {
        std::string rpn;
        std::string named;  // the refused RPN's line of the report
    };
    // Each case is a reply with one RPN that readFile accepts but createEmployees refuses. named
    // is that RPN's expected line in the report. Where the PPSN is not text, or employeeID is not
    // an object, the line shows the PPSN as "blank", except for the plain number 1234567, which is
    // shown as it came.
    const Case cases[] = {
        {RpnJson("1", "1234567A", "1", "Mary", ""),
         "RPN 1 for Mary Ó Sé (PPSN 1234567A): the PPSN \"1234567A\" is not a valid PPSN."},
        {RpnJson("1", "", "1", "Mary", ""),
         "RPN 1 for Mary Ó Sé (PPSN blank): the RPN has no PPSN."},
        {RpnJson("1", "1234567TW1", "1", "Mary", ""),
         "RPN 1 for Mary Ó Sé (PPSN 1234567TW1): the PPSN \"1234567TW1\" is longer than the 9 "
         "characters it is stored in."},
        {with(good, R"("employeePpsn":"1234567T")", R"("employeePpsn":1234567)"),
         "RPN 1 for Mary Ó Sé (PPSN 1234567): the RPN cannot be read: its employeePpsn is not "
         "text."},
        {with(good, R"("employeePpsn":"1234567T")", R"("employeePpsn":["1234567T"])"),
         "RPN 1 for Mary Ó Sé (PPSN blank): the RPN cannot be read: its employeePpsn is not "
         "text."},
        {with(good, R"({"employeePpsn":"1234567T","employmentID":"1"})", R"("1234567T")"),
         "RPN 1 for Mary Ó Sé (PPSN blank): the RPN cannot be read: its employeeID is not an "
         "object."},
        {with(good, R"("employmentID":"1")", R"("employmentID":{"id":1})"),
         "RPN 1 for Mary Ó Sé (PPSN 1234567T): the RPN cannot be read: its employmentID is "
         "neither text nor a whole number."},
        {RpnJson("1", "1234567T", longId, "Mary", ""),
         "RPN 1 for Mary Ó Sé (PPSN 1234567T): the Employment ID \"" + longId +
             "\" is longer than the 20 characters it is stored in."},
        {RpnJson("1000", "1234567T", "1", "Mary", ""),
         "RPN 1000 for Mary Ó Sé (PPSN 1234567T): RPN number 1000 is larger than the 999 the "
         "RPN tables can hold; RPN not stored."},
        {RpnJson("1.5", "1234567T", "1", "Mary", ""),
         "RPN 1.5 for Mary Ó Sé (PPSN 1234567T): RPN number \"1.5\" is not a whole number; RPN "
         "not stored."},
    };
    const auto file = dir_ / "rpns.json";
    // Each case truncates and rewrites the file and uses a new form, so no case sees another's
    // RPNs.
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::trunc) << ReplyBody(c.rpn);
        NewCompanyRpns form(company_.session(), ex_, prompter_);
        form.init();
        ASSERT_TRUE(form.readFile(file)) << c.named;
        // A snapshot of the company's files is taken after the read and before creating. Comparing
        // it afterwards proves that a refused run changes no file.
        const auto before = tvtest::Snapshot(company_.path());
        prompter_.answer(PromptButton::Ok);
        EXPECT_TRUE(form.createEmployees("W", "NC01", true).empty()) << c.named;
        // The report has no created count and lists the refused RPN under "RPNs not used", with a
        // warning icon.
        EXPECT_EQ(prompter_.shownTexts().back(),
                  "No employees were created.\r\n\r\nRPNs not used:\r\n" + c.named);
        EXPECT_EQ(prompter_.shown().back().icon, PromptIcon::Warning);
        EXPECT_EQ(tvtest::Snapshot(company_.path()), before) << c.named;
        EXPECT_EQ(count("EMPLOYEE"), 0);
    }

    // With a sound RPN beside it, that one is created and the other named.
    std::ofstream(file, std::ios::trunc)
        << ReplyBody(RpnJson("1", "1234567T", "1", "Mary", "") + "," +
                     RpnJson("2", "7654321K", "1", "Liam", ""));
    NewCompanyRpns form(company_.session(), ex_, prompter_);
    form.init();
    ASSERT_TRUE(form.readFile(file));
    prompter_.answer(PromptButton::Ok);
    ASSERT_EQ(form.createEmployees("W", "NC01", true).size(), 1u);
    EXPECT_EQ(prompter_.shownTexts().back(),
              "1 Employees created from RPN\r\n\r\nRPNs not used:\r\nRPN 2 for Liam Ó Sé (PPSN "
              "7654321K): the PPSN \"7654321K\" is not a valid PPSN.");
    // The created employee holds Mary's PPSN in RSINO, and only her RPN row is stored.
    EXPECT_EQ(TrimBlanks(employee(1).getString("RSINO")), "1234567T");
    EXPECT_EQ(count("EMPLOYEE"), 1);
    EXPECT_EQ(count("RPN"), 1);
}

// The default employment ID the clerk types is held to the tables' letters
// before any employee is made: in its Latin form once told, or refused
// naming the box with nothing written.
TEST_F(NewCompany, TheTypedDefaultIdIsStoredInLettersTheTablesHold) {
    // typed is the default employment ID, created is the expected employee count, and caption and
    // told are the first prompt shown after the call and text that prompt must contain.
    struct Case {
        const char* typed;
        std::size_t created;
        const char* caption;
        const char* told;
    };
    const auto file = dir_ / "rpns.json";
    // The RPN's employment ID is blank, so the typed default is what gets stored.
    std::ofstream(file) << ReplyBody(RpnJson("1", "1234567T", "", "Mary", ""));
    for (const Case& c :
         {Case{"王小明", 0, "Letters That Cannot Be Stored",
               "Default Employment ID \"王小明\" has characters that cannot be stored"},
          Case{"Łukasz Wiśniewski", 1, "Letters Changed to Fit the Tables",
               "Default Employment ID \"Łukasz Wiśniewski\" is stored as \"Lukasz "
               "Wisniewski\"."}}) {
        NewCompanyRpns form(company_.session(), ex_, prompter_);
        form.init();
        ASSERT_TRUE(form.readFile(file));
        const auto before = tvtest::Snapshot(company_.path());
        // The number of prompts already shown marks where this round's prompts begin.
        const std::size_t shown = prompter_.shown().size();
        prompter_.answer(PromptButton::Ok);
        // The letters prompt takes the first Ok. When an employee is made, the report takes a
        // second.
        if (c.created) prompter_.answer(PromptButton::Ok);
        EXPECT_EQ(form.createEmployees("W", c.typed, true).size(), c.created) << c.typed;
        ASSERT_GT(prompter_.shown().size(), shown);
        EXPECT_EQ(prompter_.shown()[shown].caption, c.caption) << c.typed;
        EXPECT_NE(prompter_.shown()[shown].text.find(c.told), std::string::npos)
            << prompter_.shown()[shown].text;
        if (c.created) {
            // "Łukasz Wiśniewski" is stored in its Latin letters, as the prompt told.
            EXPECT_EQ(TrimBlanks(employee(1).getString("EMPL_ID")), "Lukasz Wisniewski");
        } else {
            // Letters with no stored form stop the run before anything is written.
            EXPECT_EQ(tvtest::Snapshot(company_.path()), before) << c.typed;
        }
    }
}

// Names the tables cannot hold as they came are never changed unseen: the
// user is told what each becomes before any employee is made (Polish
// letters in their Latin form, a 60-character surname cut to its field),
// and an RPN whose name has characters with no written form is refused
// with the field named.
TEST_F(NewCompany, NamesAreFittedToTheTablesOnlyAfterTheUserIsTold) {
    // Builds an RPN with employment ID "1" and the given family name, put in place of the fixed
    // one.
    const auto named = [](const std::string& ppsn, const std::string& number,
                          const std::string& first, const std::string& surname) {
        std::string json = RpnJson(number, ppsn, "1", first, "");
        const std::string from = R"("familyName":"Ó Sé")";
        return json.replace(json.find(from), from.size(), R"("familyName":")" + surname + "\"");
    };
    // The surname is 60 characters long, and the assertion keeps it so. The expected message cuts
    // it to the first 25.
    const std::string longSurname = "Featherstonehaugh-Cholmondeley-Marjoribanks-Auchinleck-Urquh";
    ASSERT_EQ(longSurname.size(), 60u);
    const auto file = dir_ / "rpns.json";
    // Three RPNs: a first name and surname that both need Latin letters, a surname longer than its
    // field, and a first name with an emoji.
    std::ofstream(file) << ReplyBody(named("1234567T", "1", "Łukasz", "Wiśniewski") + "," +
                                     named(PPSNFromNumber(7654321), "2", "Mary", longSurname) +
                                     "," + named(PPSNFromNumber(1112223), "3", "Seán😀", "Ó Sé"));
    NewCompanyRpns form(company_.session(), ex_, prompter_);
    form.init();
    // The Ok is queued for the names notice. The snapshot is taken before readFile, so the
    // comparison below covers the read itself.
    prompter_.answer(PromptButton::Ok);
    const auto before = tvtest::Snapshot(company_.path());
    ASSERT_TRUE(form.readFile(file));
    // One notice lists the three changes. The emoji name is not among them, because it has no
    // stored form and is refused only when employees are created.
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_EQ(prompter_.shown()[0].caption, "Names Changed to Fit the Tables");
    EXPECT_EQ(prompter_.shown()[0].text,
              "These names from the revenue service cannot be stored as they are in the tables' "
              "letters and field sizes:\r\n\r\n"
              "The first name \"Łukasz\" (PPSN 1234567T, RPN 1) is stored as \"Lukasz\".\r\n\r\n"
              "The surname \"Wiśniewski\" (PPSN 1234567T, RPN 1) is stored as \"Wisniewski\"."
              "\r\n\r\nThe surname \"" +
                  longSurname + "\" (PPSN " + PPSNFromNumber(7654321) +
                  ", RPN 2) is stored as \"Featherstonehaugh-Cholmon\", cut to the 25 "
                  "characters of its field.");
    EXPECT_EQ(tvtest::Snapshot(company_.path()), before) << "told before anything is stored";

    // The report lists the two created employees and names RPN 3 with the field, the name and the
    // characters that cannot be stored.
    prompter_.answer(PromptButton::Ok);
    ASSERT_EQ(form.createEmployees("W", "NC01", true).size(), 2u);
    EXPECT_EQ(prompter_.shownTexts().back(),
              "2 Employees created from RPN\r\n\r\nRPNs not used:\r\nRPN 3 for Seán😀 Ó Sé (PPSN " +
                  PPSNFromNumber(1112223) +
                  "): the first name (FNAME) \"Seán😀\" has characters that cannot be stored, "
                  "\"😀\"; RPN not stored.");
    // Stored names are keyed by trimmed PPSN, so the comparison does not depend on row order.
    std::map<std::string, std::pair<std::string, std::string>> names;
    auto e = company_.db().cursor("EMPLOYEE");
    for (bool ok = e.first(); ok; ok = e.next())
        names[TrimBlanks(e.getString("RSINO"))] = {TrimBlanks(e.getString("FNAME")),
                                                   TrimBlanks(e.getString("LNAME"))};
    EXPECT_EQ(names, (std::map<std::string, std::pair<std::string, std::string>>{
                         {"1234567T", {"Lukasz", "Wisniewski"}},
                         {PPSNFromNumber(7654321), {"Mary", "Featherstonehaugh-Cholmon"}}}));
    // Every stored RPN row's first name and surname can be written in code page 1252, and the
    // refused RPN leaves no row.
    auto rpn = company_.db().cursor("RPN");
    for (bool ok = rpn.first(); ok; ok = rpn.next())
        EXPECT_TRUE(IsCp1252Representable(rpn.getString("FNAME") + rpn.getString("LNAME")));
    EXPECT_EQ(count("RPN"), 2);
}

}  // namespace
