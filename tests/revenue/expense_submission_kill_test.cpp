// The program killed (SIGKILL) at a random moment of a press of "Submit
// Expenses / Benefits", the company reopened and submitted again: the
// service ends with every item exactly once and the company with every
// item recorded once.  The moments come from fixed seeds; the submitting
// program is this test binary itself, run on its disabled child test.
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
#include "data/cert_credentials.h"
#include "platform/prompts.h"
#include "revenue/expenses/expense_sending.h"
#include "revenue/expenses/expense_submission_run.h"
#include "revenue/request_signature.h"

namespace {

using namespace tv;
using namespace tv::expenses;
using tvtest::AddRow;

const Date kKilledExpenseSubmissionDay = Date::fromYmd(2025, 3, 10);

SubmissionExchange ExpenseExchange(const std::string& origin, const std::filesystem::path& ca,
                                   const std::filesystem::path& p12) {
    SubmissionExchange ex;
    ex.service.origins = {origin, origin, origin};
    ex.service.caFile = ca;
    ex.service.makeTransport = [](RosTransportOptions options) {
        options.timeoutSeconds = 15;  // a loaded machine must not look like a lost answer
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
    ex.now = [] { return DateTime{kKilledExpenseSubmissionDay, 10 * 3600}; };
    return ex;
}

// One press with the proposed identifiers: settles what is held, then
// sends every item still to be sent.
void SubmitAll(const SubmissionExchange& ex) {
    ScriptedPrompter prompter{[](const std::string&) {}};
    ScopedPrompter scope{prompter};
    ExpenseSubmissionController controller(tvtest::Session(), ex, prompter);
    if (!controller.prepare(kKilledExpenseSubmissionDay)) return;
    prompter.answer(PromptButton::Yes);
    controller.submit(controller.proposedRunRef(), controller.proposedSubId());
}

// The submitting program the parent kills: runs only when asked.
TEST(ExpenseSubmissionKill, DISABLED_Child) {
    const char* company = std::getenv("TV_KILL_COMPANY");
    if (!company) GTEST_SKIP() << "run by ExpenseSubmissionKill.NeverTwiceNeverLost only";
    tvtest::Session().Data().SetDataPath(company);
    SubmitAll(ExpenseExchange(std::getenv("TV_KILL_ORIGIN"), std::getenv("TV_KILL_CA"),
                              std::getenv("TV_KILL_P12")));
    tvtest::Session().Data().CloseDatasets();
    tvtest::Session().Data().CloseFiles();
    tvtest::Session().Data().SetDataPath({});
}

TEST(ExpenseSubmissionKill, NeverTwiceNeverLost) {
    if (const std::string why = tvtest::RevenueStandin::Unavailable(); !why.empty())
        GTEST_SKIP() << why;
    if (!tvtest::HaveOpenssl()) GTEST_SKIP() << "the openssl command is not installed";
    tvtest::TempDir dir;
    std::filesystem::create_directories(dir.path() / "cert");
    std::filesystem::create_directories(dir.path() / "standin");
    const tvtest::TestCertificate cert = tvtest::MakeTestCertificate(dir.path() / "cert");
    tvtest::RevenueStandin standin(dir.path() / "standin");
    const SubmissionExchange ex = ExpenseExchange(standin.origin(), standin.caFile(), cert.p12);
    tvtest::CompanyFixture company;
    AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}, {"COMP_ID", "TV1"}, {"VERSION", "25.0000"}});
    AddRow("EMPLOYEE", {{"EMPNO", 1},
                        {"FNAME", "Cathal"},
                        {"LNAME", "Blogs"},
                        {"RSINO", "1175228T"},
                        {"EMPL_ID", "1"}});
    AddRow("EMPLOYEE", {{"EMPNO", 2},
                        {"FNAME", "Caitlin"},
                        {"LNAME", "Doe"},
                        {"RSINO", "2548936K"},
                        {"EMPL_ID", "1"}});

    // Enough seeds that at least twelve kills land while the child runs
    // (the moments spread over its whole press, the reply's second
    // included).
    const int kSeeds = 18;
    int killed = 0;
    for (int seed = 1; seed <= kSeeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        for (int emp : {1, 2})
            AddRow("EXPBENEFIT", {{"EMPNO", emp},
                                  {"EXPCODE", "0101"},
                                  {"EXPAYDATE", Date::fromYmd(2025, 3, 1).addDays(seed)},
                                  {"AMOUNT", Money::fromCents(1000 * seed + emp)},
                                  {"SubmitCfm", "N"},
                                  {"RateCode", "TV1"}});
        company.db().closeAll();
        // The service takes the body at once and answers a second later.
        standin.script(QJsonArray{QJsonObject{{"delay", 1}}});
        std::mt19937 random(static_cast<unsigned>(seed));
        const int killAfterMs = std::uniform_int_distribution<int>(0, 1500)(random);
        const int child = tvtest::StartThisTestAsChild("ExpenseSubmissionKill.DISABLED_Child",
                                                       {{"TV_KILL_COMPANY", company.path()},
                                                        {"TV_KILL_ORIGIN", standin.origin()},
                                                        {"TV_KILL_CA", standin.caFile()},
                                                        {"TV_KILL_P12", cert.p12}});
        ASSERT_GT(child, 0);
        usleep(static_cast<useconds_t>(killAfterMs) * 1000);
        kill(child, SIGKILL);
        killed += tvtest::WaitForKilledChild(child) ? 1 : 0;
        // The stand-in finishes a request whose sender died (it stores the
        // body, then waits its second) before the company asks about it;
        // otherwise a slow check of the body could let the question
        // overtake the request it is about.
        usleep(2500 * 1000);

        // Reopened: an unfinished write group is rolled back, then the
        // next press settles and sends what is left.
        tvtest::Session().Data().SetDataPath(company.path());
        SubmitAll(ex);
        EXPECT_FALSE(std::filesystem::exists(company.path() / kInFlightFile));
        std::map<std::string, int> perItem;
        const nlohmann::json store =
            nlohmann::json::parse(tvtest::ReadBytes(dir.path() / "standin" / "expense_store.json"));
        for (const auto& [id, kept] : store["items"].items())
            ++perItem[kept["item"]["employeeID"]["employeePpsn"].get<std::string>() + "/" +
                      kept["item"]["paymentDate"].get<std::string>()];
        EXPECT_EQ(perItem.size(), static_cast<std::size_t>(2 * seed));
        for (const auto& [item, n] : perItem) EXPECT_EQ(n, 1) << item;
        EXPECT_EQ(company.db().cursor("EBSLines").count(), static_cast<std::uint32_t>(2 * seed));
        auto items = company.db().cursor("EXPBENEFIT");
        for (bool ok = items.first(); ok; ok = items.next()) {
            EXPECT_EQ(items.getString("SubmitCfm"), "P");
            EXPECT_TRUE(store["items"].contains(items.getString("LineItemID")));
        }
    }
    EXPECT_GE(killed, 12);
    ForgetCertCredentials();
}

}  // namespace
