// The program killed (SIGKILL) at a random moment of a press of "Submit
// Payslips" (an adjustment, then the week's payments), the company
// reopened and submitted again: the service ends with every payslip and
// every adjustment exactly once, the company with every payment reported
// and every adjustment closed once.  The
// moments come from fixed seeds; the submitting program is this test
// binary itself, run on its disabled child test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonObject>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <random>

#include "common/child_process.h"
#include "common/company_fixture.h"
#include "common/revenue_standin.h"
#include "common/test_certificate.h"
#include "company/submission_state.h"
#include "data/cert_credentials.h"
#include "platform/prompts.h"
#include "revenue/request_signature.h"
#include "revenue/submission/submission_exchange.h"
#include "revenue/submission/submission_gather.h"
#include "revenue/submission/submission_run.h"

namespace {

using namespace tv;
using tvtest::AddRow;

const Date kKilledSubmissionDay = Date::fromYmd(2025, 3, 10);

SubmissionExchange PayrollExchange(const std::string& origin, const std::filesystem::path& ca,
                                   const std::filesystem::path& p12) {
    SubmissionExchange ex;
    ex.service.origins = {origin, origin, origin};
    ex.service.caFile = ca;
    ex.service.makeTransport = [](RosTransportOptions options) {
        options.timeoutSeconds = 5;
        return std::make_unique<CurlRosTransport>(options);
    };
    ex.sign = [p12](const SigningInputs& in) {
        return SignRosRequest(
            in, p12,
            [] {
                RememberCertPassword(tvtest::kCertPasswordHash);
                return std::string(tvtest::kCertPasswordHash);
            },
            tv::CurrentPrompter());
    };
    ex.now = [] { return DateTime{kKilledSubmissionDay, 10 * 3600}; };
    return ex;
}

// One press: settles what is held, then sends every adjustment and payment
// still to be sent.
void SubmitAll(const SubmissionExchange& ex, const std::string& subId) {
    ScriptedPrompter prompter{[](const std::string&) {}};
    ScopedPrompter scope{prompter};
    SubmitPayrollController controller(tvtest::Session(), ex, prompter);
    if (!controller.prepare(kKilledSubmissionDay)) return;
    if (!controller.items().adjustments.rows.empty()) prompter.answer(PromptButton::Ok);
    prompter.answer(PromptButton::Yes);
    controller.submit("Mar2025", subId);
}

// The submitting program the parent kills: runs only when asked.
TEST(SubmissionKill, DISABLED_Child) {
    const char* company = std::getenv("TV_KILL_COMPANY");
    if (!company) GTEST_SKIP() << "run by SubmissionKill.NeverTwiceNeverLost only";
    tvtest::Session().Data().SetDataPath(company);
    SubmitAll(PayrollExchange(std::getenv("TV_KILL_ORIGIN"), std::getenv("TV_KILL_CA"),
                              std::getenv("TV_KILL_P12")),
              std::getenv("TV_KILL_SUBID"));
    // Closed as every company fixture closes it, before the statics go.
    tvtest::Session().Data().CloseDatasets();
    tvtest::Session().Data().CloseFiles();
    tvtest::Session().Data().SetDataPath({});
}

TEST(SubmissionKill, NeverTwiceNeverLost) {
    if (const std::string why = tvtest::RevenueStandin::Unavailable(); !why.empty())
        GTEST_SKIP() << why;
    if (!tvtest::HaveOpenssl()) GTEST_SKIP() << "the openssl command is not installed";
    tvtest::TempDir dir;
    std::filesystem::create_directories(dir.path() / "cert");
    std::filesystem::create_directories(dir.path() / "standin");
    const tvtest::TestCertificate cert = tvtest::MakeTestCertificate(dir.path() / "cert");
    tvtest::RevenueStandin standin(dir.path() / "standin");
    const SubmissionExchange ex = PayrollExchange(standin.origin(), standin.caFile(), cert.p12);
    tvtest::CompanyFixture company;
    AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}, {"COMP_ID", "TV1"}, {"VERSION", "25.0000"}});
    AddRow("EMPLOYEE", {{"EMPNO", 1},
                        {"FNAME", "Cathal"},
                        {"LNAME", "Blogs"},
                        {"RSINO", "1175228T"},
                        {"EMPL_ID", "1"},
                        {"PAYPERIOD", "W"},
                        {"TAXBASIS", "C"}});
    AddRow("EMPLOYEE", {{"EMPNO", 2},
                        {"FNAME", "Caitlin"},
                        {"LNAME", "Doe"},
                        {"RSINO", "2548936K"},
                        {"EMPL_ID", "1"},
                        {"PAYPERIOD", "W"},
                        {"TAXBASIS", "C"}});

    const int kSeeds = 6;
    for (int seed = 1; seed <= kSeeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const int week = seed;
        for (int emp : {1, 2})
            AddRow("PAYMENT", {{"EMPNO", emp},
                               {"WEEKNO", week},
                               {"PayNdx", "01"},
                               {"SubmitCfm", "N"},
                               {"PAYTYPE", "W"},
                               {"PAYDATE", Date::fromYmd(2025, 1, 3).addDays(7 * (week - 1))},
                               {"RPNNum", "1"},
                               {"GROSS_PAY", Money::fromCents(50000 + week)},
                               {"PRSICLASS", "A1"},
                               {"INSWEEKS", 1}});
        // One insurable week more for employee 1, reported in tax week 10.
        AddRow("SUBADJ", {{"EMPNO", 1},
                          {"COMPLETE", "N"},
                          {"PRSICL1", "A1"},
                          {"INSWKS1", 1},
                          {"GROSS_PAY", Money::fromCents(10000)}});
        company.db().closeAll();
        // The service takes the body at once and answers a second later.
        standin.script(QJsonArray{QJsonObject{{"delay", 1}}});
        std::mt19937 random(static_cast<unsigned>(seed));
        const int killAfterMs = std::uniform_int_distribution<int>(0, 2500)(random);
        char subId[24];
        std::snprintf(subId, sizeof subId, "Week%02d_K", week);
        const int child = tvtest::StartThisTestAsChild("SubmissionKill.DISABLED_Child",
                                                       {{"TV_KILL_COMPANY", company.path()},
                                                        {"TV_KILL_ORIGIN", standin.origin()},
                                                        {"TV_KILL_CA", standin.caFile()},
                                                        {"TV_KILL_P12", cert.p12},
                                                        {"TV_KILL_SUBID", subId}});
        ASSERT_GT(child, 0);
        usleep(static_cast<useconds_t>(killAfterMs) * 1000);
        kill(child, SIGKILL);
        tvtest::WaitForKilledChild(child);

        // Reopened: an unfinished write group is rolled back, then the
        // next submission settles and sends what is left.
        tvtest::Session().Data().SetDataPath(company.path());
        std::snprintf(subId, sizeof subId, "Week%02d_R", week);
        SubmitAll(ex, subId);
        EXPECT_EQ(GetHeldRunRef(company.db()), "");
        EXPECT_EQ(CountUnsubmittedPayments(company.db()), 0);
        std::map<std::string, int> perPayment;
        const nlohmann::json store =
            nlohmann::json::parse(tvtest::ReadBytes(dir.path() / "standin" / "payroll_store.json"));
        for (const auto& [id, entry] : store["payslips"].items())
            ++perPayment[entry["payslip"]["employeeID"]["employeePpsn"].get<std::string>() + "/" +
                         std::to_string(entry["payslip"]["payPeriod"].get<int>())];
        EXPECT_EQ(perPayment.size(), static_cast<std::size_t>(2 * week + 1));
        for (const auto& [payment, n] : perPayment)
            EXPECT_EQ(n, payment == "1175228T/10" ? seed : 1) << payment;
        EXPECT_EQ(company.db().cursor("PRSLines").count(),
                  static_cast<std::uint32_t>(2 * week + seed));
        auto adjustments = company.db().cursor("SUBADJ");
        for (bool ok = adjustments.first(); ok; ok = adjustments.next())
            EXPECT_EQ(adjustments.getString("COMPLETE"), "Y");
        auto weeks = company.db().cursor("CLASSHIST");
        ASSERT_TRUE(weeks.first());
        EXPECT_EQ(weeks.getInt("NOWEEKS"), seed);  // each adjustment added once
    }
    ForgetCertCredentials();
}

}  // namespace
