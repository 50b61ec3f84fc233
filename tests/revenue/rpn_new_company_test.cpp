// Creating a new company's employees from its RPNs: fetched online from the
// stand-in, and read from a file saved from the revenue service.
#include "revenue/rpn/rpn_new_company.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <fstream>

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

std::string Reply(const std::string& rpns, const std::string& more = "") {
    return R"({"employerName":"New Co","employerRegistrationNumber":"9001234H","taxYear":2025,)"
           R"("dateTimeEffective":"2025-02-20T09:00:00","rpns":[)" +
           rpns + "]" + more + "}";
}

class NewCompany : public ::testing::Test {
protected:
    void SetUp() override {
        AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}, {"COMP_ID", "NC"}, {"NEXTEMP", 0}});
        ex_.now = [] { return DateTime{Date::fromYmd(2025, 3, 17), 36000}; };
    }
    xbase::Cursor employee(int empNo) {
        auto c = company_.db().cursor("EMPLOYEE");
        c.setTag("Tag1");
        EXPECT_TRUE(c.seek(static_cast<double>(empNo))) << empNo;
        return c;
    }
    int count(const char* table) { return static_cast<int>(company_.db().cursor(table).count()); }

    tvtest::TempDir dir_;
    tvtest::CompanyFixture company_;
    RpnExchange ex_;
    ScriptedPrompter prompter_;
    ScopedPrompter scope_{prompter_};
};

TEST_F(NewCompany, FetchedRpnsBecomeEmployeesWithTheirPreviousPay) {
    if (const std::string why = tvtest::RevenueStandin::Unavailable(); !why.empty())
        GTEST_SKIP() << why;
    if (!tvtest::HaveOpenssl()) GTEST_SKIP() << "the openssl command is not installed";
    ForgetCertCredentials();
    std::filesystem::create_directories(dir_ / "standin");
    const auto cert = tvtest::MakeTestCertificate(dir_.path());
    tvtest::RevenueStandin standin(dir_ / "standin");
    ex_.service.origins = {standin.origin(), standin.origin(), standin.origin()};
    ex_.service.caFile = standin.caFile();
    ex_.sign = [&](const SigningInputs& in) {
        return SignRosRequest(in, cert.p12, [] {
            RememberCertPassword(tvtest::kCertPasswordHash);
            return std::string(tvtest::kCertPasswordHash);
        });
    };
    const std::string rpns =
        RpnJson("1", "1234567T", "0", "Mary Ann",
                R"(,"payForIncomeTaxToDate":500,"incomeTaxDeductedToDate":0,"payForUSCToDate":0,)"
                R"("uscDeductedToDate":0,"prsiExempt":true)") +
        "," + RpnJson("2", "7654321K", "3", "Seán", "") + "," +
        RpnJson("3", "7654321K", "3", "Seán", "") + "," +
        RpnJson("1", "1111111A", "1", "Liam", R"(,"employmentCessationDate":"2025-02-01")");
    standin.script(QJsonArray{QJsonObject{{"body", QString::fromStdString(Reply(rpns))}}});

    NewCompanyRpns form(company_.session(), ex_, prompter_);
    ASSERT_FALSE(form.hasEmployees());
    form.init();
    EXPECT_EQ(form.defaultEmploymentId(), "NC01");
    ASSERT_TRUE(form.requestRpns());
    const auto got = standin.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0]["problems"].toArray().isEmpty());
    EXPECT_EQ(got[0]["target"].toString().toStdString(),
              "/paye-employers/v1/rest/rpn/9001234H/2025?softwareUsed=Tallyvane&"
              "softwareVersion=25.00.00");

    prompter_.answer(PromptButton::Ok);
    const auto created = form.createEmployees("M", "NC01", true);
    ASSERT_EQ(created.size(), 3u);  // the two RPNs of one employment make one employee
    EXPECT_EQ(prompter_.shownTexts().back(), "3 Employees created from RPN");
    auto mary = employee(1);
    EXPECT_EQ(TrimBlanks(mary.getString("FNAME")), "Mary Ann");
    EXPECT_EQ(TrimBlanks(mary.getString("EMPL_ID")), "NC01");  // "0" counts as none
    EXPECT_FALSE(mary.getBool("EMPID_LK"));
    EXPECT_EQ(mary.getString("PAYPERIOD"), "M");
    EXPECT_EQ(mary.getInt("PRSI_Stat"), 6);
    EXPECT_EQ(mary.getMoney("ACUTOFF1"), Money::fromEuros(44000));
    // Previous pay without tax or USC is kept.
    auto previous = company_.db().cursor("OLDEMPP45");
    ASSERT_TRUE(previous.first());
    EXPECT_EQ(previous.getInt("EMPNO"), 1);
    EXPECT_EQ(previous.getMoney("P45PAY"), Money::fromEuros(500));
    EXPECT_TRUE(employee(2).getBool("EMPID_LK"));
    EXPECT_TRUE(employee(3).getBool("CEASED"));
    EXPECT_EQ(employee(3).getDate("FINISHDATE"), Date::fromYmd(2025, 2, 1));
    EXPECT_EQ(count("RPN"), 4);
    EXPECT_EQ(count("EMPHIST"), 3);
    EXPECT_EQ(count("DEDUCTION"), 3);
    auto account = company_.db().cursor("ACCOUNT");
    ASSERT_TRUE(account.first());
    EXPECT_EQ(account.getInt("NEXTEMP"), 4);
    EXPECT_EQ(account.getInt("PAYINTER"), 3);
    EXPECT_EQ(account.getDate("RPN_LDate"), Date::fromYmd(2025, 3, 17));
    EXPECT_GE(count("TRANSLOG"), 4);  // three created, one previous employment

    // A company with employees is refused.
    prompter_.answer(PromptButton::Ok);
    EXPECT_TRUE(form.createEmployees("W", "NC01", true).empty());
    ForgetCertCredentials();
}

TEST_F(NewCompany, AFileIsReadAsItStandsAndItsUnansweredEntriesAreShown) {
    const auto file = dir_ / "rpns.json";
    std::ofstream(file) << Reply(RpnJson("1", "1234567T", "1", "Mary Ann", ""),
                                 R"(,"noRPNs":[{"employeePpsn":"2222222B","employmentID":"1"}])");
    NewCompanyRpns form(company_.session(), ex_, prompter_);
    form.init();
    prompter_.answer(PromptButton::Ok);
    ASSERT_TRUE(form.readFile(file));
    EXPECT_EQ(prompter_.shownTexts().back(),
              "The reply holds entries without an RPN:\r\nNo RPN: PPSN 2222222B Employment ID 1");
    prompter_.answer(PromptButton::Ok);
    ASSERT_EQ(form.createEmployees("W", "NC01", true).size(), 1u);
    EXPECT_EQ(TrimBlanks(employee(1).getString("FNAME")), "Mary Ann");
    auto account = company_.db().cursor("ACCOUNT");
    ASSERT_TRUE(account.first());
    EXPECT_EQ(account.getDate("RPN_LDate"), Date::fromYmd(2025, 2, 20));  // the file's date

    // The right employer's file of 2024: only the tax-year line.
    std::ofstream(file) << R"({"employerName":"New Co","employerRegistrationNumber":"9001234H",)"
                           R"("taxYear":2024,"dateTimeEffective":"2024-02-20T09:00:00"})";
    prompter_.answer(PromptButton::Ok);
    EXPECT_FALSE(form.readFile(file));
    EXPECT_EQ(prompter_.shownTexts().back(),
              "Employer Name:     New Co\r\n\r\nRPN Tax Year incorrect: 2024\r\n\r\n");
}

}  // namespace
