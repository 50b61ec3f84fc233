// Expense and benefit submissions sent to the revenue stand-in, and the
// faults of the exchange: a timeout after the service took the body, a
// dropped connection, a 503, a REJECTED acknowledgement and a 200 that
// cannot be read.  Whatever happens, the next press leaves every item on
// the service exactly once and the company recording each once.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "common/company_fixture.h"
#include "common/revenue_standin.h"
#include "common/test_certificate.h"
#include "common/test_support.h"
#include "data/cert_credentials.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "revenue/expenses/expense_items.h"
#include "revenue/expenses/expense_sending.h"
#include "revenue/expenses/expense_submission_run.h"
#include "revenue/received_text.h"
#include "revenue/request_signature.h"

namespace {

using namespace tv;
using namespace tv::expenses;
using tvtest::AddRow;
using tvtest::RevenueStandin;

const Date kExpenseSendDay = Date::fromYmd(2025, 3, 10);

class ExpenseSending : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = RevenueStandin::Unavailable(); !why.empty())
            GTEST_SKIP() << why;
        if (!tvtest::HaveOpenssl()) GTEST_SKIP() << "the openssl command is not installed";
        ForgetCertCredentials();
        std::filesystem::create_directories(dir_.path() / "cert");
        cert_ = tvtest::MakeTestCertificate(dir_.path() / "cert");
        AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}, {"COMP_ID", "TV1"}, {"VERSION", "25.0000"}});
        AddRow("EMPLOYEE", {{"EMPNO", 1},
                            {"FNAME", "Cathal"},
                            {"LNAME", "Blogs"},
                            {"RSINO", "1175228T"},
                            {"EMPL_ID", "1"}});
        AddRow("EMPLOYEE", {{"EMPNO", 2},
                            {"FNAME", "Caitlin"},
                            {"LNAME", "Doe"},
                            {"WORKS_NO", "D2"},
                            {"ADDR1", "2 Quay Street"},
                            {"COUNTY", "Galway"},
                            {"DOB", Date::fromYmd(1990, 2, 3)}});
    }
    void TearDown() override { ForgetCertCredentials(); }

    void startStandin(const std::string& name) {
        standin_.reset();
        std::filesystem::create_directories(dir_.path() / name);
        standinDir_ = dir_.path() / name;
        standin_ = std::make_unique<RevenueStandin>(standinDir_);
        ex_.service.origins = {standin_->origin(), standin_->origin(), standin_->origin()};
        ex_.service.caFile = standin_->caFile();
        ex_.service.makeTransport = [](RosTransportOptions options) {
            options.timeoutSeconds = 2;
            return std::make_unique<CurlRosTransport>(options);
        };
        ex_.sign = [this](const SigningInputs& in) {
            return SignRosRequest(
                in, cert_.p12,
                [] {
                    RememberCertPassword(tvtest::kCertPasswordHash);
                    return std::string(tvtest::kCertPasswordHash);
                },
                tv::CurrentPrompter());
        };
        ex_.now = [] { return DateTime{kExpenseSendDay, 10 * 3600}; };
    }
    void addItem(int empNo, const char* code, int cents, const char* rateCode) {
        AddRow("EXPBENEFIT", {{"EMPNO", empNo},
                              {"EXPCODE", code},
                              {"EXPAYDATE", Date::fromYmd(2025, 3, 7)},
                              {"AMOUNT", Money::fromCents(cents)},
                              {"SubmitCfm", "N"},
                              {"RateCode", rateCode}});
    }
    // One press with the proposed IDs; nullopt when the form is not shown.
    // A blank `subId` takes the proposal.
    std::optional<bool> press(const std::string& subId = {}) {
        ExpenseSubmissionController controller(tvtest::Session(), ex_, prompter_);
        if (!controller.prepare(kExpenseSendDay)) return std::nullopt;
        prompter_.answer(PromptButton::Yes);
        return controller.submit(controller.proposedRunRef(),
                                 subId.empty() ? controller.proposedSubId() : subId);
    }
    nlohmann::json store() {
        return nlohmann::json::parse(tvtest::ReadBytes(standinDir_ / "expense_store.json"));
    }
    // Each item the service holds, by employee reference and amount.
    std::map<std::string, int> heldItems() {
        std::map<std::string, int> out;
        const nlohmann::json held = store();
        for (const auto& [id, kept] : held["items"].items())
            ++out[kept["item"]["employerReference"].get<std::string>() + "/" +
                  kept["item"]["amount"].dump()];
        return out;
    }
    void expectEveryItemOnceEverywhere(std::size_t items, std::size_t lines = 0) {
        const std::map<std::string, int> held = heldItems();
        EXPECT_EQ(held.size(), items);
        for (const auto& [item, n] : held) EXPECT_EQ(n, 1) << item;
        EXPECT_EQ(company_.db().cursor("EBSLines").count(), lines ? lines : items);
        auto c = company_.db().cursor("EXPBENEFIT");
        for (bool ok = c.first(); ok; ok = c.next()) {
            EXPECT_EQ(c.getString("SubmitCfm"), "P");
            EXPECT_TRUE(store()["items"].contains(c.getString("LineItemID")));
        }
        EXPECT_FALSE(std::filesystem::exists(company_.path() / kInFlightFile));
        for (const QJsonObject& r : standin_->received())
            EXPECT_TRUE(r["problems"].toArray().isEmpty())
                << r["target"].toString().toStdString() << " "
                << QJsonDocument(r["problems"].toArray()).toJson().toStdString();
    }

    tvtest::TempDir dir_;
    tvtest::CompanyFixture company_;
    tvtest::TestCertificate cert_;
    std::filesystem::path standinDir_;
    std::unique_ptr<RevenueStandin> standin_;
    SubmissionExchange ex_;
    ScriptedPrompter prompter_{[](const std::string&) {}};
    ScopedPrompter scope_{prompter_};
};

TEST_F(ExpenseSending, AcceptedItemsAreRecordedAndConfirmedByTheirStatus) {
    startStandin("standin");
    addItem(1, "0101", 12550, "TV1");
    addItem(1, "0200", 900, "RW1");
    addItem(2, "0300", 50000, "SB1");
    ASSERT_EQ(press(), true);
    expectEveryItemOnceEverywhere(3);
    auto head = company_.db().cursor("EBSHead");
    ASSERT_TRUE(head.first());
    EXPECT_EQ(head.getString("EB_SubID"), "ExpMar_01");
    EXPECT_EQ(head.getString("EB_RunRef"), "Mar2025");
    EXPECT_EQ(head.getString("AckStatus"), "ACKNOWLEDGED");
    EXPECT_EQ(head.getString("Status"), "COMPLETED");
    EXPECT_EQ(head.getMoney("Amount"), Money::fromCents(63450));
    EXPECT_EQ(head.getInt("ItemCnt"), 3);
    const std::vector<std::string> texts = prompter_.shownTexts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(prompter_.shown().end()[-2].caption, "Submission Successful");
    EXPECT_EQ(prompter_.shown().back().caption, "Check Successful");
    // The employee sent without a PPSN sends his details from now on.
    auto employee = company_.db().cursor("EMPLOYEE");
    for (bool ok = employee.first(); ok; ok = employee.next())
        EXPECT_EQ(employee.getBool(employee.getInt("EMPNO") == 1 ? "EMPID_LK" : "EBSubDets"), true);
    // Nothing is left to send.
    EXPECT_EQ(press(), std::nullopt);
    EXPECT_EQ(prompter_.shown().back().text, "No Expense/Benefit Items to Submit");
}

// The county of an address reaches the service as its address lines do,
// every letter as its base letters, and then in capitals, for an employee
// without a PPSN and one whose details go with his PPSN; the lines
// recorded keep what was sent.  A typographic apostrophe or dash, in the
// county and in the name, reaches the service as "'" or "-", and a
// no-break space pasted into a county as a blank, never dropped.
TEST_F(ExpenseSending, CountiesReachTheServiceInCapitalsWithEveryLetter) {
    startStandin("standin");
    const struct {
        int empNo;
        const char* ppsn;
        const char* county;
        const char* sent;
    } employees[] = {{3, "", "Dún Laoghaire", "DUN LAOGHAIRE"},
                     {4, "1234567T", "Ciarraí", "CIARRAI"},
                     {5, "", "Dún Laoghaire–Rathdown", "DUN LAOGHAIRE-RATHDOWN"},
                     {6, "", "Cill\u00A0Mhantáin", "CILL MHANTAIN"}};  // pasted: a no-break space
    for (const auto& e : employees) {
        AddRow("EMPLOYEE", {{"EMPNO", e.empNo},
                            {"FNAME", "Siobhán"},
                            {"LNAME", "Ó Briain–O’Brien"},
                            {"RSINO", e.ppsn},
                            {"EMPL_ID", "1"},
                            {"WORKS_NO", ("W" + std::to_string(e.empNo)).c_str()},
                            {"ADDR1", "4 Sráid an Mhuilinn"},
                            {"COUNTY", e.county},
                            {"DOB", Date::fromYmd(1990, 4, 2)},
                            {"EBSubDets", true}});
        addItem(e.empNo, "0101", 1000 + e.empNo, "TV1");
    }
    ASSERT_EQ(press(), true);
    expectEveryItemOnceEverywhere(4);
    std::map<std::string, std::string> counties;
    const nlohmann::json held = store();
    for (const auto& [id, kept] : held["items"].items()) {
        counties[kept["item"]["employerReference"].get<std::string>()] =
            kept["item"]["address"]["county"].get<std::string>();
        EXPECT_EQ(kept["item"]["name"]["familyName"], "O Briain-O'Brien");
    }
    auto lines = company_.db().cursor("EBSLines");
    std::map<int, std::string> recorded;
    for (bool ok = lines.first(); ok; ok = lines.next())
        recorded[static_cast<int>(lines.getInt("EMPNO"))] = lines.getString("COUNTY");
    for (const auto& e : employees) {
        EXPECT_EQ(counties["W" + std::to_string(e.empNo)], e.sent) << e.county;
        EXPECT_EQ(recorded[e.empNo], e.sent) << e.county;
    }
}

// A refusal's error texts and the status read after an accepted submission
// are stored by the one rule for received texts, and the user is told,
// field by field, what was stored in their place.
TEST_F(ExpenseSending, ReceivedTextsStoredInAnotherFormAreTold) {
    const auto toldText = [this](std::size_t from) {
        for (std::size_t i = from; i < prompter_.shown().size(); ++i)
            if (prompter_.shown()[i].caption == kReceivedTextsCaption)
                return prompter_.shown()[i].text;
        return std::string();
    };
    const struct {
        const char* label;
        QJsonObject reply;
        const char* told;
    } refusals[] = {
        {"REJECTED",
         QJsonObject{{"status", 200},
                     {"body", R"({"acknowledgementStatus":"REJECTED","validationErrors":[)"
                              R"({"code":"1001","description":"Zła kwota"}]})"}},
         "The error description (DESC) \"Zła kwota\" is stored as \"Zla kwota\"."},
        {"400",
         QJsonObject{{"status", 400},
                     {"body", R"({"validationErrors":[{"code":"1001","description":"无效"}]})"}},
         "The error description (DESC) \"无效\" has characters that cannot be stored, \"无效\"; "
         "the field is left blank."},
    };
    addItem(1, "0101", 12550, "TV1");
    int n = 0;
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.label);
        startStandin("standin" + std::to_string(++n));
        standin_->script(QJsonArray{r.reply});
        const std::size_t from = prompter_.shown().size();
        EXPECT_EQ(press(), false);
        EXPECT_NE(toldText(from).find(r.told), std::string::npos) << toldText(from);
    }

    startStandin("standin" + std::to_string(++n));
    standin_->script(
        QJsonArray{QJsonObject{{"store", true}},
                   QJsonObject{{"body", R"({"submissionID":"ExpMar_01","status":"ZAKOŃCZONE"})"}}});
    const std::size_t from = prompter_.shown().size();
    ASSERT_EQ(press(), true);
    EXPECT_NE(
        toldText(from).find("The status (Status) \"ZAKOŃCZONE\" is stored as \"ZAKONCZONE\"."),
        std::string::npos)
        << toldText(from);
    EXPECT_EQ(prompter_.shown().back().caption, "Check Successful");
    auto head = company_.db().cursor("EBSHead");
    ASSERT_TRUE(head.first());
    EXPECT_EQ(head.getString("Status"), "ZAKONCZONE");
}

// The run check, the status and the monthly report are answered from what
// the service stored, in the contract's shapes, so the check form and the
// monthly report read them as they would read the service's.
TEST_F(ExpenseSending, TheServiceAnswersFromItsStoreInTheContractsShapes) {
    TV_SKIP_WITHOUT_REFERENCE();
    startStandin("standin");
    addItem(1, "0101", 12550, "TV1");
    addItem(1, "0200", 900, "RW1");
    addItem(2, "0300", 50000, "SB1");
    ASSERT_EQ(press(), true);
    const std::string query = "?softwareUsed=Tallyvane&softwareVersion=25.00.00";
    const struct {
        const RosEndpoint* endpoint;
        std::string path;
        const char* definition;
    } asks[] = {
        {&ros_endpoints::kExpenseCheck, "enhanced_reporting/9001234H/2025/Mar2025" + query,
         "CheckErrRunResponse"},
        {&ros_endpoints::kExpenseStatus,
         "enhanced_reporting/9001234H/2025/Mar2025/ExpMar_01" + query,
         "CheckErrSubmissionResponse"},
        {&ros_endpoints::kExpenseMonthly,
         "enhanced-reporting/reports/monthly/9001234H/2025/MARCH" + query,
         "MonthlyErrReportResponse"},
    };
    std::string command =
        "python3 '" +
        (tvtest::fixturesDir().parent_path() / "revenue" / "expense_submission_validate.py")
            .string() +
        "' '" +
        (tvtest::referenceDir() / "revenue" / "paye-employers-rest-api-pit4.json").string() + "'";
    std::vector<nlohmann::json> replies;
    for (const auto& a : asks) {
        RosCall call;
        call.endpoint = a.endpoint;
        call.pathAndQuery = a.path;
        const RosOutcome outcome =
            RunRosExchange(ex_.service, ex_.sign, call, tv::CurrentPrompter());
        ASSERT_EQ(outcome.status, 200) << a.path << "\n" << outcome.body;
        const std::filesystem::path file = dir_.path() / (std::string(a.definition) + ".json");
        std::ofstream(file, std::ios::binary) << outcome.body;
        command += std::string(" --as=") + a.definition + " '" + file.string() + "'";
        replies.push_back(nlohmann::json::parse(outcome.body));
    }
    const int rc = std::system(command.c_str());
    if (WIFEXITED(rc) && WEXITSTATUS(rc) == 2) GTEST_SKIP() << "python3-jsonschema missing";
    EXPECT_EQ(rc, 0) << command;

    const nlohmann::json& run = replies[0];
    EXPECT_EQ(run["status"], "PROCESSED");
    EXPECT_EQ(run["amount"], 634.5);
    ASSERT_EQ(run["expenseBenefitSubmissions"].size(), 1u);
    EXPECT_EQ(run["expenseBenefitSubmissions"][0]["submissionID"], "ExpMar_01");
    ASSERT_EQ(run["expenseBenefitSummaries"].size(), 3u);
    int withPpsn = 0, byReference = 0;
    for (const auto& summary : run["expenseBenefitSummaries"]) {
        if (summary.contains("employeeID")) {
            EXPECT_EQ(summary["employeeID"]["employeePpsn"], "1175228T");
            EXPECT_EQ(summary["employeeID"]["employmentID"], "1");
            ++withPpsn;
        } else {
            EXPECT_EQ(summary["employerReference"], "D2");
            ++byReference;
        }
    }
    EXPECT_EQ(withPpsn, 2);
    EXPECT_EQ(byReference, 1);
    EXPECT_EQ(replies[1]["expenseBenefitSubmissionSummary"]["expensesBenefitsCount"], 3);
    const nlohmann::json& month = replies[2];
    EXPECT_EQ(month["numberOfExpensesBenefits"], 3);
    EXPECT_EQ(month["totalAmount"], 634.5);
    EXPECT_EQ(month["categoryBreakdowns"]["TRAVEL_AND_SUBSISTENCE"]["subCategoryBreakdown"]
                   ["TRAVEL_VOUCHED"],
              125.5);
    EXPECT_EQ(month["runReferenceBreakdowns"]["Mar2025"]["totalAmount"], 634.5);
}

TEST_F(ExpenseSending, EachFaultEndsWithEveryItemReportedOnce) {
    const struct {
        const char* label;
        QJsonObject reply;
        bool heldAfterFirst;
    } cases[] = {
        {"timeout after the body was received", QJsonObject{{"delay", 3}, {"store", true}}, true},
        {"dropped connection", QJsonObject{{"drop", true}}, true},
        {"503", QJsonObject{{"status", 503}, {"body", "Service Unavailable"}, {"store", false}},
         true},
        {"REJECTED",
         QJsonObject{{"status", 200},
                     {"body", R"({"acknowledgementStatus":"REJECTED","validationErrors":[)"
                              R"({"code":"1001","description":"Try again"}]})"}},
         false},
        {"unreadable 200",
         QJsonObject{{"status", 200}, {"body", "<html>Thank you</html>"}, {"store", true}}, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        tvtest::InAction([&] {
            for (const char* table : {"EXPBENEFIT", "EBSLines", "EBSHead", "ROSErrors"}) {
                auto rows = company_.db().cursor(table);
                std::vector<std::uint32_t> gone;
                for (bool ok = rows.first(); ok; ok = rows.next()) gone.push_back(rows.recNo());
                for (std::uint32_t r : gone)
                    if (rows.go(r)) rows.deleteRecord();
            }
        });
        addItem(1, "0101", 12550, "TV1");
        addItem(2, "0300", 50000, "SB1");
        startStandin("standin" + std::to_string(++n));
        standin_->script(QJsonArray{c.reply});
        EXPECT_EQ(press(), false);
        EXPECT_EQ(std::filesystem::exists(company_.path() / kInFlightFile), c.heldAfterFirst);
        EXPECT_EQ(company_.db().cursor("EBSLines").count(), 0u);
        // The next press asks the service first, then sends what is left.
        press();
        expectEveryItemOnceEverywhere(2);
    }
}

TEST_F(ExpenseSending, AHeldSubmissionIsSettledByTheRunCheckWhenTheStatusSaysNothing) {
    startStandin("standin");
    addItem(1, "0101", 12550, "TV1");
    standin_->script(QJsonArray{QJsonObject{{"drop", true}}});
    EXPECT_EQ(press(), false);
    ASSERT_TRUE(std::filesystem::exists(company_.path() / kInFlightFile));
    // The status question gets an answer without a status: the run check
    // lists the submission, so it is recorded and nothing is sent again.
    standin_->script(
        QJsonArray{QJsonObject{{"status", 200}, {"body", R"({"submissionID":"ExpMar_01"})"}}});
    EXPECT_EQ(press(), std::nullopt);
    expectEveryItemOnceEverywhere(1);
    int posts = 0, runChecks = 0;
    for (const QJsonObject& r : standin_->received()) {
        posts += r["method"].toString() == "POST";
        runChecks += r["target"].toString().contains("/Mar2025?");
    }
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(runChecks, 1);
}

TEST_F(ExpenseSending, AFailedReplacementKeepsItsLinkToTheEarlierLine) {
    startStandin("standin");
    addItem(1, "0101", 12550, "TV1");
    ASSERT_EQ(press(), true);
    std::string first;
    tvtest::InAction([&] {
        auto line = company_.db().cursor("EBSLines");
        ASSERT_TRUE(line.first());
        first = line.getString("LineItemID");
        line.edit();
        line.setString("ROSAction", "R");
        line.setBool("ROSDone", false);
        line.post();
        auto item = company_.db().cursor("EXPBENEFIT");
        ASSERT_TRUE(item.first());
        item.edit();
        item.setString("SubmitCfm", "N");
        item.setMoney("AMOUNT", Money::fromCents(13000));
        item.post();
    });
    standin_->script(QJsonArray{
        QJsonObject{{"status", 200},
                    {"body", R"({"acknowledgementStatus":"REJECTED","validationErrors":[)"
                             R"({"code":"1001","description":"Try again"}]})"}}});
    EXPECT_EQ(press(), false);
    auto item = company_.db().cursor("EXPBENEFIT");
    ASSERT_TRUE(item.first());
    EXPECT_EQ(item.getString("LineItemID"), first);  // still the replacement of that line
    EXPECT_EQ(item.getString("SubmitCfm"), "N");
    ASSERT_EQ(press(), true);
    const nlohmann::json held = store();
    ASSERT_EQ(held["items"].size(), 1u);
    EXPECT_EQ(held["items"].begin().value()["item"]["previousLineItemID"], first);
    EXPECT_EQ(held["items"].begin().value()["item"]["amount"], 130);
}

// After a correction submission ("Cor_...") the proposed ID is the
// month's next one never used, and the new items go under it.
TEST_F(ExpenseSending, AfterACorrectionTheProposedIdIsOneNeverUsed) {
    startStandin("standin");
    addItem(1, "0101", 12550, "TV1");
    ASSERT_EQ(press(), true);  // "ExpMar_01"
    // The item is deleted on the item form: its line must be deleted at the
    // service, which the next press does in a correction submission.
    ExpenseItemList list = ExpenseItemList::Load(company_.db());
    ASSERT_EQ(list.items().size(), 1u);
    ASSERT_TRUE(list.toggleDelete(0));
    ASSERT_EQ(SaveExpenseItems(company_.db(), PlanItemSave(list)).linesToDelete, 1);
    ASSERT_EQ(press(), true);
    auto head = company_.db().cursor("EBSHead");
    ASSERT_TRUE(head.last());
    ASSERT_EQ(head.getString("EB_SubID").rfind("Cor_Mar20_", 0), 0u);
    // A new item is entered and sent with the proposed IDs.
    list = ExpenseItemList::Load(company_.db());
    ASSERT_TRUE(list.add(
        2, NewItem{Date::fromYmd(2025, 3, 7), ExpenseRate{"Voucher", Money(), "0300", "SB1"},
                   Money::fromCents(50000), 0}));
    ASSERT_EQ(SaveExpenseItems(company_.db(), PlanItemSave(list)).inserted, 1);
    ExpenseSubmissionController controller(tvtest::Session(), ex_, prompter_);
    ASSERT_TRUE(controller.prepare(kExpenseSendDay));
    EXPECT_EQ(controller.proposedSubId(), "ExpMar_02");
    EXPECT_EQ(controller.proposedRunRef(), "Mar2025");
    prompter_.answer(PromptButton::Yes);
    EXPECT_TRUE(controller.submit(controller.proposedRunRef(), controller.proposedSubId()));
    for (const Prompt& p : prompter_.shown())
        EXPECT_NE(p.text, "This Expense/Benefit Submission ID was already used");
    ASSERT_TRUE(head.last());
    EXPECT_EQ(TrimBlanks(head.getString("EB_SubID")), "ExpMar_02");
    EXPECT_EQ(heldItems(), (std::map<std::string, int>{{"D2/500", 1}}));
}

// Names and address lines with letters outside the contract's set reach
// the service with each letter written as its base letters, and the
// company keeps the address lines as they were sent.
TEST_F(ExpenseSending, NamesAndAddressesReachTheServiceWithEveryLetter) {
    startStandin("standin");
    AddRow("EMPLOYEE", {{"EMPNO", 3},
                        {"FNAME", "Søren"},
                        {"LNAME", "Færch"},
                        {"RSINO", "1234567T"},
                        {"EMPL_ID", "1"}});
    AddRow("EMPLOYEE", {{"EMPNO", 4},
                        {"FNAME", "Jürgen"},
                        {"LNAME", "Weiß"},
                        {"WORKS_NO", "W4"},
                        {"ADDR1", "Hauptstraße 1"},
                        {"ADDR2", "Köln"},
                        {"DOB", Date::fromYmd(1985, 6, 1)}});
    addItem(3, "0101", 1000, "TV1");
    addItem(4, "0101", 2000, "TV1");
    ASSERT_EQ(press(), true);
    expectEveryItemOnceEverywhere(2);
    std::map<std::string, std::string> sent;
    const nlohmann::json held = store();
    for (const auto& [id, kept] : held["items"].items()) {
        const nlohmann::json& item = kept["item"];
        std::string text = item["name"]["firstName"].get<std::string>() + " " +
                           item["name"]["familyName"].get<std::string>();
        if (item.contains("address"))
            for (const auto& line : item["address"]["addressLines"])
                text += ", " + line["addressLine"].get<std::string>();
        sent[item["employerReference"].get<std::string>()] = text;
    }
    EXPECT_EQ(sent, (std::map<std::string, std::string>{
                        {"3", "Soren Faerch"}, {"W4", "Jurgen Weiss, Hauptstrasse 1, Koln"}}));
    auto line = company_.db().cursor("EBSLines");
    for (bool ok = line.first(); ok; ok = line.next())
        if (line.getInt("EMPNO") == 4) {
            EXPECT_EQ(TrimBlanks(line.getString("Addr1")), "Hauptstrasse 1");
        }
}

// With both test flags set the submission and the status asked after it
// go to the next-version test environment ("PIT4"), the one host that
// answers here.
TEST_F(ExpenseSending, BothTestFlagsChooseTheNextVersionTestEnvironment) {
    startStandin("standin");
    ex_.service.origins = {"https://127.0.0.1:1", "https://127.0.0.1:1", standin_->origin()};
    ex_.flags.pit3 = true;
    ex_.flags.pit4 = true;
    addItem(1, "0101", 12550, "TV1");
    EXPECT_EQ(press(), true);
    expectEveryItemOnceEverywhere(1);
}

TEST_F(ExpenseSending, PartialSuccessIsReportedAsSomeAccepted) {
    startStandin("standin");
    addItem(1, "0101", 12550, "TV1");
    ASSERT_EQ(press(), true);
    // The item is corrected, then a new one arrives; the correction goes,
    // the new items' submission meets a 503.
    tvtest::InAction([&] {
        auto line = company_.db().cursor("EBSLines");
        ASSERT_TRUE(line.first());
        line.edit();
        line.setString("ROSAction", "R");
        line.setBool("ROSDone", false);
        line.post();
        auto item = company_.db().cursor("EXPBENEFIT");
        ASSERT_TRUE(item.first());
        item.edit();
        item.setString("SubmitCfm", "N");
        item.setMoney("AMOUNT", Money::fromCents(13000));
        item.post();
    });
    addItem(2, "0300", 50000, "SB1");
    standin_->script(
        QJsonArray{QJsonObject{}, QJsonObject{}, QJsonObject{{"status", 503}, {"store", false}}});
    EXPECT_EQ(press(), true);  // a backup is due: something was accepted
    const Prompt* told = nullptr;
    for (const Prompt& p : prompter_.shown())
        if (p.caption == "Some Submissions Accepted") told = &p;
    ASSERT_NE(told, nullptr);
    EXPECT_NE(told->text.find("1 accepted"), std::string::npos);
    // The service never took "ExpMar_02": after the correction it is still
    // the month's first free ID, and is proposed again.
    press();
    // Two items held; the company keeps the replaced line beside its
    // replacement.
    expectEveryItemOnceEverywhere(2, 3);
}

}  // namespace
