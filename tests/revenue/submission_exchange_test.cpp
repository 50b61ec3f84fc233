// Payroll submissions end to end against the revenue stand-in, which checks
// every request (signature, path, body against the contract) and keeps what
// it accepted: whatever the first attempt meets (an answer, a stall past
// the client's timeout, a dropped connection, a 503, a rejection), after
// the next submission the service holds every payslip exactly once and
// the company's record agrees.
#include "revenue/submission/submission_exchange.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>
#include <nlohmann/json.hpp>

#include "common/company_fixture.h"
#include "common/revenue_standin.h"
#include "common/test_certificate.h"
#include "common/test_support.h"
#include "company/submission_state.h"
#include "data/cert_credentials.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "revenue/received_text.h"
#include "revenue/request_signature.h"
#include "revenue/submission/submission_check.h"
#include "revenue/submission/submission_gather.h"
#include "revenue/submission/submission_run.h"

namespace {

using namespace tv;
using tvtest::AddRow;
using tvtest::RevenueStandin;

const Date kExchangeDay = Date::fromYmd(2025, 3, 10);

class SubmissionExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = RevenueStandin::Unavailable(); !why.empty())
            GTEST_SKIP() << why;
        if (!tvtest::HaveOpenssl()) GTEST_SKIP() << "the openssl command is not installed";
        ForgetCertCredentials();
        std::filesystem::create_directories(dir_ / "cert");
        std::filesystem::create_directories(dir_ / "standin");
        cert_ = tvtest::MakeTestCertificate(dir_ / "cert");
        standin_ = std::make_unique<RevenueStandin>(dir_ / "standin");
        ex_.service.origins = {standin_->origin(), standin_->origin(), standin_->origin()};
        ex_.service.caFile = standin_->caFile();
        ex_.service.makeTransport = [](RosTransportOptions options) {
            options.timeoutSeconds = 2;  // the stand-in's stalls last longer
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
        ex_.now = [] { return DateTime{kExchangeDay, 10 * 3600}; };
        AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"},
                           {"COMP_ID", "TV1"},
                           {"CONAME", "Demo Ltd"},
                           {"VERSION", "25.0000"}});
        addEmployee(1, "Cathal", "Blogs", "1175228T");
        addEmployee(2, "Caitlin", "Doe", "2548936K");
        addPayment(1, 10);
        addPayment(2, 10);
    }
    void TearDown() override { ForgetCertCredentials(); }

    void addEmployee(int empNo, const char* first, const char* last, const char* ppsn) {
        AddRow("EMPLOYEE", {{"EMPNO", empNo},
                            {"FNAME", first},
                            {"LNAME", last},
                            {"RSINO", ppsn},
                            {"EMPL_ID", "1"},
                            {"PAYPERIOD", "W"},
                            {"TAXBASIS", "C"}});
    }
    void addPayment(int empNo, int week) {
        AddRow("PAYMENT", {{"EMPNO", empNo},
                           {"WEEKNO", week},
                           {"PayNdx", "01"},
                           {"SubmitCfm", "N"},
                           {"PAYTYPE", "W"},
                           {"PAYDATE", Date::fromYmd(2025, 3, 7)},
                           {"RPNNum", "1"},
                           {"GROSS_PAY", Money::fromCents(61050)},
                           {"PRSICLASS", "A1"},
                           {"INSWEEKS", 1}});
    }

    // What the Submit command does: settle what is held, gather, send.
    SubmissionSendResult submitAll(const std::string& subId) {
        PayrollSubmitter submitter(company_.session(), ex_, prompter_);
        submitter.settleHeld();
        SubmissionItems items = GatherSubmissionItems(company_.db(), kExchangeDay);
        std::vector<SubmissionLine> lines;
        for (GatheredPayment& p : items.payments) {
            EXPECT_FALSE(p.invalid) << p.reason;
            p.line.set("PR_RunRef", std::string("Mar2025"));
            p.line.set("PR_SubID", subId);
            lines.push_back(p.line);
        }
        if (lines.empty()) return {};
        return submitter.send("Mar2025", subId, lines, {});
    }

    // A submission of the week's two new payments whose answer is lost
    // after the service stored it: held.
    void holdWeek(int week, const std::string& subId) {
        if (week > 10) {
            addPayment(1, week);
            addPayment(2, week);
        }
        standin_->script(QJsonArray{QJsonObject{{"delay", 4}}});
        ASSERT_EQ(submitAll(subId).outcome, SubmissionOutcome::Unknown);
        ASSERT_EQ(GetHeldRunRef(company_.db()), "Mar2025");
    }
    bool recorded(const std::string& subId) {
        auto head = company_.db().cursor("PRSHead");
        for (bool ok = head.first(); ok; ok = head.next())
            if (TrimBlanks(head.getString("PR_SubID")) == subId) return true;
        return false;
    }
    // The text of the message that told the received texts stored in
    // another form since prompt `from`; "" when none was shown.
    std::string textsToldSince(std::size_t from) const {
        for (const Prompt& p : shownSince(from))
            if (p.caption == kReceivedTextsCaption) return p.text;
        return {};
    }
    // The prompts shown since `from`.
    std::vector<Prompt> shownSince(std::size_t from) const {
        return {prompter_.shown().begin() + static_cast<std::ptrdiff_t>(from),
                prompter_.shown().end()};
    }

    // Payslips the service holds, by PPSN and pay period.
    std::map<std::string, int> storedPayslips() {
        std::map<std::string, int> count;
        const std::string text = tvtest::ReadBytes(dir_ / "standin" / "payroll_store.json");
        if (text.empty()) return count;
        const nlohmann::json store = nlohmann::json::parse(text);
        for (const auto& [id, entry] : store["payslips"].items()) {
            const auto& slip = entry["payslip"];
            ++count[slip["employeeID"]["employeePpsn"].get<std::string>() + "/" +
                    std::to_string(slip["payPeriod"].get<int>())];
        }
        return count;
    }
    std::vector<std::string> paymentStates() {
        std::vector<std::string> states;
        auto p = company_.db().cursor("PAYMENT");
        for (bool ok = p.first(); ok; ok = p.next()) states.push_back(p.getString("SubmitCfm"));
        return states;
    }
    void expectAllRequestsValid() {
        for (const QJsonObject& r : standin_->received())
            EXPECT_TRUE(r["problems"].toArray().isEmpty())
                << r["target"].toString().toStdString() << ": "
                << QJsonDocument(r["problems"].toArray()).toJson().toStdString();
    }

    tvtest::TempDir dir_;
    tvtest::CompanyFixture company_;
    tvtest::TestCertificate cert_;
    std::unique_ptr<RevenueStandin> standin_;
    SubmissionExchange ex_;
    ScriptedPrompter prompter_{[](const std::string&) {}};  // messages are read back
    ScopedPrompter scope_{prompter_};
};

TEST_F(SubmissionExchangeTest, AcceptedSubmissionIsRecordedAndChecked) {
    const SubmissionSendResult r = submitAll("Week10_01");
    EXPECT_EQ(r.outcome, SubmissionOutcome::Accepted);
    EXPECT_EQ(r.ackStatus, "ACKNOWLEDGED");
    EXPECT_EQ(prompter_.shown().back().caption, "Submission Successful");
    EXPECT_EQ(prompter_.shown().back().text,
              "Payroll Run Reference: Mar2025\r\n\r\nSubmission ID: Week10_01");
    EXPECT_EQ(paymentStates(), (std::vector<std::string>{"P", "P"}));
    EXPECT_EQ(GetHeldRunRef(company_.db()), "");

    PayrollSubmitter submitter(company_.session(), ex_, prompter_);
    const SubmissionCheckResult check = submitter.check("Mar2025", "Week10_01");
    EXPECT_TRUE(check.ok);
    EXPECT_EQ(check.status, "COMPLETED");
    auto head = company_.db().cursor("PRSHead");
    ASSERT_TRUE(head.first());
    EXPECT_EQ(head.getString("Status"), "COMPLETED");
    EXPECT_EQ(head.getInt("PS_CNT"), 2);
    EXPECT_EQ(prompter_.shown().back().caption, "Check Successful");
    EXPECT_EQ(prompter_.shown().back().text,
              "Payroll Run Reference: Mar2025\r\n\r\nSubmission ID: Week10_01");
    EXPECT_EQ(prompter_.shown().back().icon, PromptIcon::Information);
    expectAllRequestsValid();
    const auto sent = standin_->received();
    EXPECT_EQ(sent.at(0)["target"].toString().toStdString(),
              "/paye-employers/v1/rest/payroll/9001234H/2025/Mar2025/Week10_01?"
              "softwareUsed=Tallyvane&softwareVersion=25.00.00");
}

// A name with letters outside the contract's set reaches the service with
// each of them written as its base letters, never dropped.
TEST_F(SubmissionExchangeTest, NamesReachTheServiceWithEveryLetter) {
    addEmployee(3, "Søren", "Færch", "1234567T");
    addEmployee(4, "Jürgen", "Weiß", "7654321G");
    addPayment(3, 10);
    addPayment(4, 10);
    ASSERT_EQ(submitAll("Week10_01").outcome, SubmissionOutcome::Accepted);
    expectAllRequestsValid();
    std::map<std::string, std::string> names;
    const nlohmann::json store =
        nlohmann::json::parse(tvtest::ReadBytes(dir_ / "standin" / "payroll_store.json"));
    for (const auto& [id, entry] : store["payslips"].items()) {
        const auto& slip = entry["payslip"];
        names[slip["employeeID"]["employeePpsn"].get<std::string>()] =
            slip["name"]["firstName"].get<std::string>() + " " +
            slip["name"]["familyName"].get<std::string>();
    }
    EXPECT_EQ(names["1234567T"], "Soren Faerch");
    EXPECT_EQ(names["7654321G"], "Jurgen Weiss");
}

// The county of an address reaches the service as its address lines do,
// every letter as its base letters, and then in capitals: an employee
// without a PPSN, and one whose details go with his PPSN.  The record
// keeps what was sent.  A typographic apostrophe or dash, in the county
// and in the name, reaches the service as "'" or "-", and a no-break
// space pasted into a county as a blank, never dropped.
TEST_F(SubmissionExchangeTest, CountiesReachTheServiceInCapitalsWithEveryLetter) {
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
                            {"SubDets", true},
                            {"PAYPERIOD", "W"},
                            {"TAXBASIS", "C"}});
        addPayment(e.empNo, 10);
    }
    ASSERT_EQ(submitAll("Week10_01").outcome, SubmissionOutcome::Accepted);
    expectAllRequestsValid();
    std::map<std::string, std::string> counties, names;
    const nlohmann::json store =
        nlohmann::json::parse(tvtest::ReadBytes(dir_ / "standin" / "payroll_store.json"));
    for (const auto& [id, entry] : store["payslips"].items()) {
        const auto& slip = entry["payslip"];
        if (slip.contains("address"))
            counties[slip["employerReference"].get<std::string>()] =
                slip["address"]["county"].get<std::string>();
        names[slip["employerReference"].get<std::string>()] =
            slip["name"]["familyName"].get<std::string>();
    }
    auto lines = company_.db().cursor("PRSLines");
    std::map<int, std::string> recorded;
    for (bool ok = lines.first(); ok; ok = lines.next())
        recorded[static_cast<int>(lines.getInt("EMPNO"))] = lines.getString("COUNTY");
    for (const auto& e : employees) {
        EXPECT_EQ(counties["W" + std::to_string(e.empNo)], e.sent) << e.county;
        EXPECT_EQ(names["W" + std::to_string(e.empNo)], "O Briain-O'Brien");
        EXPECT_EQ(recorded[e.empNo], e.sent) << e.county;
    }
}

TEST_F(SubmissionExchangeTest, EachPayslipExactlyOnceWhateverTheFirstAttemptMeets) {
    struct Case {
        const char* label;
        QJsonObject reply;
        SubmissionOutcome first;
    };
    const QJsonObject rejected{
        {"status", 200},
        {"body",
         R"({"acknowledgementStatus":"REJECTED","acknowledgementID":"A-VERY-LONG-ACKNOWLEDGEMENT-ID-0001","validationErrors":[{"code":"1001","path":"payslips","description":"Refused"}]})"}};
    const Case cases[] = {
        {"stall past the timeout after the body", QJsonObject{{"delay", 4}},
         SubmissionOutcome::Unknown},
        {"connection dropped after the body", QJsonObject{{"drop", true}},
         SubmissionOutcome::Unknown},
        {"503", QJsonObject{{"status", 503}, {"body", ""}}, SubmissionOutcome::Unknown},
        {"REJECTED", rejected, SubmissionOutcome::Rejected},
        {"400",
         QJsonObject{{"status", 400},
                     {"body", R"({"validationErrors":[{"code":"2","description":"Bad"}]})"}},
         SubmissionOutcome::Rejected},
    };
    // One company and stand-in per case would be slow; the cases run one
    // after the other on new payments of the next weeks instead.
    int week = 10;
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (week > 10) {
            addPayment(1, week);
            addPayment(2, week);
        }
        char sub[16];
        std::snprintf(sub, sizeof sub, "Week%02d_%02d", week, ++round);
        standin_->script(QJsonArray{c.reply});
        EXPECT_EQ(submitAll(sub).outcome, c.first);
        if (c.first == SubmissionOutcome::Unknown)
            EXPECT_EQ(GetHeldRunRef(company_.db()), "Mar2025");  // held until settled
        else
            EXPECT_EQ(GetHeldRunRef(company_.db()), "");
        std::snprintf(sub, sizeof sub, "Week%02d_%02d", week, ++round);
        submitAll(sub);  // settles, then sends what is still to send
        EXPECT_EQ(GetHeldRunRef(company_.db()), "");
        for (const std::string& s : paymentStates()) EXPECT_EQ(s, "P");
        for (const auto& [payslip, n] : storedPayslips()) EXPECT_EQ(n, 1) << payslip;
        EXPECT_EQ(storedPayslips().size(), static_cast<std::size_t>(2 * (week - 9)));
        // The company's record: one live line per payment.
        EXPECT_EQ(company_.db().cursor("PRSLines").count(),
                  static_cast<std::uint32_t>(2 * (week - 9)));
        ++week;
    }
    expectAllRequestsValid();
}

// A rejection keeps the acknowledgement whole in the result; a copy of the
// reply is saved only while "Save json files" is on.
TEST_F(SubmissionExchangeTest, RejectionKeepsTheWholeAcknowledgementAndErrors) {
    const std::filesystem::path copy =
        company_.path() / "ROSTEST" / "SubResp_Mar2025_Week10_01.json";
    for (const bool saveJson : {false, true}) {
        SCOPED_TRACE(saveJson ? "saving copies" : "no copies");
        ex_.saveJson = saveJson;
        standin_->script(QJsonArray{QJsonObject{
            {"status", 200},
            {"body",
             R"({"acknowledgementStatus":"REJECTED","acknowledgementID":"A-VERY-LONG-ACKNOWLEDGEMENT-ID-0001","validationErrors":[{"code":"1001","path":"payslips[0].employeeID.employmentID","description":"Refused"}]})"}}});
        const SubmissionSendResult r = submitAll("Week10_01");
        EXPECT_EQ(r.outcome, SubmissionOutcome::Rejected);
        EXPECT_EQ(r.ackId, "A-VERY-LONG-ACKNOWLEDGEMENT-ID-0001");
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0].path, "payslips[0].employeeID.employmentID");
        EXPECT_EQ(prompter_.shown().back().caption, "Payroll Submission Failed");
        EXPECT_EQ(company_.db().cursor("PRSHead").count(), 0u);
        EXPECT_EQ(paymentStates(), (std::vector<std::string>{"N", "N"}));
        EXPECT_EQ(std::filesystem::exists(copy), saveJson);
    }
    EXPECT_NE(tvtest::ReadBytes(copy).find("A-VERY-LONG-ACKNOWLEDGEMENT-ID-0001"),
              std::string::npos);
}

// The texts of a reply are held to the tables' letters, never the reply
// itself: an error description or status with letters the code page lacks
// is stored in their close Latin form, one with characters that have no
// written form leaves its field blank, and the rest of the reply is
// recorded; the user is shown the texts as the service wrote them, and
// told, field by field, what was stored in their place.
TEST_F(SubmissionExchangeTest, ReplyTextsWithLettersTheTablesLackAreStoredWithTheRest) {
    struct Text {
        const char* received;
        const char* stored;
    };
    const Text texts[] = {{"Błędny numer: Łódź", "Bledny numer: Lódz"},
                          {"员工编号无效", ""},
                          {"Check the PPSN 👍", ""}};
    std::string errors;
    for (const Text& t : texts)
        errors += std::string(errors.empty() ? "" : ",") + R"({"code":"1001","description":")" +
                  t.received + R"("})";
    const auto descriptions = [this](const char* msgType) {
        std::vector<std::string> out;
        auto e = company_.db().cursor("ROSErrors");
        for (bool ok = e.first(); ok; ok = e.next())
            if (e.getString("MsgType") == msgType) out.push_back(e.getString("DESC"));
        return out;
    };
    const std::vector<std::string> stored = {texts[0].stored, texts[1].stored, texts[2].stored};

    // Refused: its errors are recorded and its payments wait to be sent again.
    standin_->script(QJsonArray{QJsonObject{
        {"status", 200},
        {"body", QString::fromStdString(R"({"acknowledgementStatus":"REJECTED",)"
                                        R"("acknowledgementID":"A1","validationErrors":[)" +
                                        errors + "]}")}}});
    EXPECT_EQ(submitAll("Week10_01").outcome, SubmissionOutcome::Rejected);
    EXPECT_EQ(descriptions("2"), stored);
    EXPECT_EQ(paymentStates(), (std::vector<std::string>{"N", "N"}));
    EXPECT_NE(prompter_.shown().back().text.find("员工编号无效"), std::string::npos);
    const std::string rejected = textsToldSince(0);
    EXPECT_NE(rejected.find("The error description (DESC) \"Błędny numer: Łódź\" is stored as "
                            "\"Bledny numer: Lódz\"."),
              std::string::npos)
        << rejected;
    EXPECT_NE(rejected.find("The error description (DESC) \"员工编号无效\" has characters that "
                            "cannot be stored"),
              std::string::npos)
        << rejected;
    EXPECT_NE(rejected.find("The error description (DESC) \"Check the PPSN 👍\""),
              std::string::npos);

    // Taken with the same errors: recorded in full beside them.
    standin_->script(QJsonArray{QJsonObject{
        {"status", 200},
        {"store", true},
        {"body", QString::fromStdString(R"({"acknowledgementStatus":"ACKNOWLEDGED",)"
                                        R"("acknowledgementID":"A2","validationErrors":[)" +
                                        errors + "]}")}}});
    std::size_t from = prompter_.shown().size();
    EXPECT_EQ(submitAll("Week10_02").outcome, SubmissionOutcome::Accepted);
    EXPECT_TRUE(recorded("Week10_02"));
    EXPECT_EQ(paymentStates(), (std::vector<std::string>{"P", "P"}));
    EXPECT_EQ(descriptions("2").size(), 6u);
    EXPECT_NE(textsToldSince(from).find("\"Bledny numer: Lódz\""), std::string::npos);
    EXPECT_EQ(prompter_.shown().back().caption, "Submission Successful");

    // Its check: the payslip's warning and the status are fitted the same way.
    std::vector<std::string> ids;
    auto lines = company_.db().cursor("PRSLines");
    for (bool ok = lines.first(); ok; ok = lines.next())
        ids.push_back(TrimBlanks(lines.getString("LineItemID")));
    ASSERT_EQ(ids.size(), 2u);
    const std::string check =
        R"({"submissionID":"Week10_02","status":"ZAKOŃCZONE","payslipWarnings":[)"
        R"({"lineItemID":")" +
        ids[0] + R"(","warnings":[{"code":"7","description":")" + texts[0].received +
        R"("}]},{"lineItemID":")" + ids[1] + R"(","warnings":[{"code":"7","description":")" +
        texts[2].received + R"("}]}]})";
    standin_->script(QJsonArray{QJsonObject{{"body", QString::fromStdString(check)}}});
    from = prompter_.shown().size();
    PayrollSubmitter submitter(company_.session(), ex_, prompter_);
    const SubmissionCheckResult r = submitter.check("Mar2025", "Week10_02");
    ASSERT_TRUE(r.ok);
    const std::string checked = textsToldSince(from);
    EXPECT_NE(checked.find("The status (Status) \"ZAKOŃCZONE\" is stored as \"ZAKONCZONE\"."),
              std::string::npos)
        << checked;
    EXPECT_NE(checked.find("The note (ROSNote) \"Check the PPSN 👍\" has characters"),
              std::string::npos)
        << checked;
    EXPECT_EQ(prompter_.shown().back().caption, "Check Successful");
    ASSERT_EQ(r.warnings.size(), 2u);
    EXPECT_EQ(r.warnings[1].description, texts[2].received);
    EXPECT_EQ(descriptions("4"), (std::vector<std::string>{texts[0].stored, texts[2].stored}));
    std::vector<std::string> notes;
    for (bool ok = lines.first(); ok; ok = lines.next())
        notes.push_back(lines.getString("ROSNote") + "|" + lines.getString("ROSStatus"));
    EXPECT_EQ(notes, (std::vector<std::string>{std::string(texts[0].stored) + "|Warning",
                                               std::string(texts[2].stored) + "|Warning"}));
    auto head = company_.db().cursor("PRSHead");
    ASSERT_TRUE(head.first());
    EXPECT_EQ(head.getString("Status"), "ZAKONCZONE");
}

// The run check stores the texts of its reply by the same rule and tells
// the user what each field holds in their place; a reply of plain texts
// tells nothing.
TEST_F(SubmissionExchangeTest, RunCheckTellsTheReceivedTextsItStoredInAnotherForm) {
    ASSERT_EQ(submitAll("Week10_01").outcome, SubmissionOutcome::Accepted);
    const auto runReply = [](const char* status, const char* description) {
        return QJsonObject{
            {"body", QString::fromStdString(
                         std::string(R"({"status":"PENDING","submissions":[{"submissionID":)"
                                     R"("Week10_01","status":")") +
                         status + R"("}],"validationErrors":[{"code":"7","description":")" +
                         description + R"("}]})")}};
    };
    standin_->script(QJsonArray{runReply("ZAKOŃCZONE", "Zła wartość 员工")});
    const auto writer = [](const std::filesystem::path&, std::string_view, std::string*) {
        return true;
    };
    std::size_t from = prompter_.shown().size();
    {
        SubmissionCheck run(company_.session(), ex_, writer, prompter_, "R");
        ASSERT_TRUE(run.check("Mar2025", ""));
    }
    const std::string told = textsToldSince(from);
    EXPECT_NE(told.find("The status (Status) \"ZAKOŃCZONE\" is stored as \"ZAKONCZONE\"."),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("The error description (DESC) \"Zła wartość 员工\" has characters that "
                        "cannot be stored, \"员工\"; the field is left blank."),
              std::string::npos)
        << told;
    auto head = company_.db().cursor("PRSHead");
    ASSERT_TRUE(head.first());
    EXPECT_EQ(head.getString("Status"), "ZAKONCZONE");

    standin_->script(QJsonArray{runReply("PENDING", "Plain")});
    from = prompter_.shown().size();
    {
        SubmissionCheck run(company_.session(), ex_, writer, prompter_, "R");
        ASSERT_TRUE(run.check("Mar2025", ""));
    }
    EXPECT_EQ(textsToldSince(from), "");
}

// One press of "Submit Payslips" with adjustments waiting: the adjustment
// submission goes before the new payments.  Refused, its payments go and
// the series goes on; unknown, nothing more is sent until the next press
// has asked the service, which then closes the adjustment exactly once.
TEST_F(SubmissionExchangeTest, AdjustmentsAreSentOnceWhateverTheirSubmissionMeets) {
    AddRow("SUBADJ", {{"EMPNO", 1},
                      {"COMPLETE", "N"},
                      {"PRSICL1", "A1"},
                      {"INSWKS1", 4},
                      {"GROSS_PAY", Money::fromCents(40000)},
                      {"TXL_GROSS", Money::fromCents(40000)},
                      {"USC_GROSS", Money::fromCents(40000)},
                      {"EE_PGROSS", Money::fromCents(40000)},
                      {"ER_PGROSS", Money::fromCents(40000)},
                      {"EE_RSI", Money::fromCents(1640)},
                      {"ER_RSI", Money::fromCents(4490)}});
    auto press = [&] {
        SubmitPayrollController controller(company_.session(), ex_, prompter_);
        if (!controller.prepare(kExchangeDay)) return std::vector<std::string>{};
        EXPECT_EQ(controller.items().invalidCount(), 0);
        if (!controller.items().adjustments.rows.empty()) prompter_.answer(PromptButton::Ok);
        prompter_.answer(PromptButton::Yes);
        controller.submit(controller.proposedRunRef(), controller.proposedSubId());
        std::vector<std::string> keys;
        for (const QJsonObject& r : standin_->received())
            if (r["method"].toString() == "POST")
                keys.push_back(
                    r["target"].toString().section('?', 0, 0).section('/', -2).toStdString());
        return keys;
    };
    auto adjustmentState = [&] {
        auto c = company_.db().cursor("SUBADJ");
        return c.first() ? c.getString("COMPLETE") : std::string("?");
    };
    auto insurableWeeks = [&] {
        auto c = company_.db().cursor("EMPLOYEE");
        return c.first() ? c.getInt("INSWEEKS") : -1;
    };
    // The adjustment shares its employee and period with a payslip, so the
    // store is counted by line: one per payment, each payment's line there.
    auto storedLines = [&] {
        const std::string text = tvtest::ReadBytes(dir_ / "standin" / "payroll_store.json");
        return text.empty() ? nlohmann::json::object() : nlohmann::json::parse(text)["payslips"];
    };
    auto expectEachPaymentStoredOnce = [&] {
        const nlohmann::json stored = storedLines();
        auto p = company_.db().cursor("PAYMENT");
        EXPECT_EQ(stored.size(), p.count());
        for (bool ok = p.first(); ok; ok = p.next()) {
            EXPECT_EQ(p.getString("SubmitCfm"), "P");
            EXPECT_TRUE(stored.contains(p.getString("LineItemID"))) << p.getString("LineItemID");
        }
    };

    // Refused: the adjustment waits again and the new payments still go.
    standin_->script(QJsonArray{QJsonObject{
        {"status", 400}, {"body", R"({"validationErrors":[{"code":"9","description":"No"}]})"}}});
    EXPECT_EQ(press(),
              (std::vector<std::string>{"AdjMar2025/Adjustment10_01", "Mar2025/Week10_01"}));
    EXPECT_EQ(adjustmentState(), "N");
    expectEachPaymentStoredOnce();  // its payment is gone
    EXPECT_EQ(storedLines().size(), 2u);

    // Unknown (a stall after the body was stored): held, nothing more sent.
    addPayment(1, 11);
    standin_->script(QJsonArray{QJsonObject{{"delay", 4}}});
    press();
    EXPECT_EQ(adjustmentState(), "H");
    EXPECT_EQ(GetHeldRunRef(company_.db()), "AdjMar2025");
    EXPECT_EQ(storedLines().size(), 3u);  // the service has the adjustment
    EXPECT_EQ(insurableWeeks(), 0);
    EXPECT_EQ(paymentStates(), (std::vector<std::string>{"P", "P", "N", "A"}));

    // The next press settles it from the service, then sends week 11.
    press();
    EXPECT_EQ(GetHeldRunRef(company_.db()), "");
    EXPECT_EQ(adjustmentState(), "Y");
    EXPECT_EQ(insurableWeeks(), 4);
    EXPECT_EQ(storedLines().size(), 4u);
    expectEachPaymentStoredOnce();
    expectAllRequestsValid();
}

// An adjustment is sent by the rules of the employee's payments: a ceased
// employee's carries the leave date, and on the emergency basis a
// USC-exempt employee's USC is ordinary; the service holds it so.
TEST_F(SubmissionExchangeTest, AdjustmentOfACeasedEmployeeIsSentAsItsPaymentsAre) {
    AddRow("EMPLOYEE", {{"EMPNO", 3},
                        {"FNAME", "Niamh"},
                        {"LNAME", "Keane"},
                        {"RSINO", "6433435F"},
                        {"EMPL_ID", "1"},
                        {"PAYPERIOD", "W"},
                        {"LASTPROC", 8},
                        {"STARTDATE", Date::fromYmd(2024, 9, 2)},
                        {"FINISHDATE", Date::fromYmd(2025, 2, 21)},
                        {"TAXBASIS", "E"},
                        {"EXTFMUSC", "Y"}});
    AddRow("SUBADJ", {{"EMPNO", 3},
                      {"COMPLETE", "N"},
                      {"PRSICL1", "A1"},
                      {"INSWKS1", 2},
                      {"GROSS_PAY", Money::fromCents(32000)},
                      {"TXL_GROSS", Money::fromCents(32000)},
                      {"USC_GROSS", Money::fromCents(32000)},
                      {"EE_PGROSS", Money::fromCents(32000)},
                      {"ER_PGROSS", Money::fromCents(32000)},
                      {"EE_RSI", Money::fromCents(1312)},
                      {"ER_RSI", Money::fromCents(3568)}});
    SubmitPayrollController controller(company_.session(), ex_, prompter_);
    ASSERT_TRUE(controller.prepare(kExchangeDay));
    ASSERT_EQ(controller.items().adjustments.rows.size(), 1u);
    EXPECT_EQ(controller.items().invalidCount(), 0);
    prompter_.answer(PromptButton::Ok);
    prompter_.answer(PromptButton::Yes);
    controller.submit(controller.proposedRunRef(), controller.proposedSubId());
    expectAllRequestsValid();

    const std::string text = tvtest::ReadBytes(dir_ / "standin" / "payroll_store.json");
    ASSERT_FALSE(text.empty());
    int found = 0;
    const nlohmann::json store = nlohmann::json::parse(text);
    for (const auto& [id, entry] : store["payslips"].items()) {
        const auto& slip = entry["payslip"];
        if (slip["employeeID"]["employeePpsn"] != "6433435F") continue;
        ++found;
        EXPECT_EQ(slip.value("leaveDate", ""), "2025-02-21");
        EXPECT_EQ(slip["uscStatus"], "ORDINARY");
        EXPECT_EQ(slip["incomeTaxCalculationBasis"], "EMERGENCY");
    }
    EXPECT_EQ(found, 1);
    // Recorded as a cessation, as a payment of a ceased employee is.
    auto lines = company_.db().cursor("PRSLines");
    int ceased = 0;
    for (bool ok = lines.first(); ok; ok = lines.next())
        if (lines.getInt("EMPNO") == 3) {
            ++ceased;
            EXPECT_EQ(lines.getString("CeaseNt"), "Y");
            EXPECT_EQ(lines.getDate("FINISHDATE"), Date::fromYmd(2025, 2, 21));
        }
    EXPECT_EQ(ceased, 1);
}

// A deletion whose submission's outcome was unknown is marked done when
// the service turns out to have it, and never sent a second time.
TEST_F(SubmissionExchangeTest, HeldDeletionIsSettledNotSentAgain) {
    ASSERT_EQ(submitAll("Week10_01").outcome, SubmissionOutcome::Accepted);
    std::string deleted;
    {
        auto lines = company_.db().cursor("PRSLines");
        ASSERT_TRUE(lines.first());
        deleted = lines.getString("LineItemID");
        tvtest::InAction([&] {
            lines.edit();
            lines.setString("ROSAction", "D");
            lines.setBool("ROSDone", false);
            lines.post();
        });
    }
    auto press = [&] {
        SubmitPayrollController controller(company_.session(), ex_, prompter_);
        if (!controller.prepare(kExchangeDay)) return false;
        prompter_.answer(PromptButton::Ok);
        prompter_.answer(PromptButton::Yes);
        return controller.submit("", "");
    };
    standin_->script(QJsonArray{QJsonObject{{"delay", 4}}});
    press();
    EXPECT_EQ(GetHeldRunRef(company_.db()), "Mar2025");  // a deletion alone is held too

    EXPECT_FALSE(press());  // settled; nothing left to send
    EXPECT_EQ(GetHeldRunRef(company_.db()), "");
    EXPECT_EQ(prompter_.shown().back().text, "No Payslips or Corrections to Submit");
    auto lines = company_.db().cursor("PRSLines");
    lines.setTag("Tag2");
    ASSERT_TRUE(lines.seek(deleted));
    EXPECT_EQ(lines.getString("SubmitCfm"), "D");
    EXPECT_EQ(lines.getString("ROSStatus"), "Submit Deleted");
    int deletionPosts = 0;
    for (const QJsonObject& r : standin_->received())
        deletionPosts += r["method"].toString() == "POST" &&
                         r["body"].toString().contains("lineItemIDsToDelete");
    EXPECT_EQ(deletionPosts, 1);
    EXPECT_EQ(storedPayslips().size(), 1u);
}

// A status that is no acceptance ("NOT_ACKNOWLEDGED") never records a held
// submission: the run check decides, and until it does the payments stay
// held and the user reads what the service said.
TEST_F(SubmissionExchangeTest, HeldSubmissionNotAcknowledgedIsSettledByTheRunCheck) {
    const QJsonObject notAcknowledged{
        {"status", 200}, {"body", R"({"submissionID":"%1","status":"NOT_ACKNOWLEDGED"})"}};
    auto runReply = [](const char* subId, const char* status) {
        return QJsonObject{
            {"status", 200},
            {"body",
             QString(R"({"status":"%2","submissions":[{"submissionID":"%1","status":"%2"}]})")
                 .arg(subId, status)}};
    };
    struct Case {
        const char* label;
        QJsonObject run;
        HeldSettlement expected;
        const char* caption;  // of the last prompt
    };
    const Case cases[] = {
        {"the run lists it unacknowledged too",
         runReply("Week10_01", "NOT_ACKNOWLEDGED"),
         {0, 0, 0, 1, 0},
         "Incomplete Payment Submission"},
        {"the run lists it completed", runReply("Week11_01", "COMPLETED"), {1, 0, 0, 0, 0}, ""},
        {"the run is unknown to the service",
         QJsonObject{{"status", 404},
                     {"body", R"({"validationErrors":[{"code":"2506","description":"None"}]})"}},
         {0, 1, 0, 0, 0},
         "Submission Failure Cleanup"},
    };
    int week = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string subId = "Week" + std::to_string(week) + "_01";
        holdWeek(week, subId);
        QJsonObject status = notAcknowledged;
        status["body"] = status["body"].toString().arg(QString::fromStdString(subId));
        standin_->script(QJsonArray{status, c.run});
        const std::size_t before = prompter_.shown().size();
        const HeldSettlement settled =
            PayrollSubmitter(company_.session(), ex_, prompter_).settleHeld();
        EXPECT_EQ(settled.recorded, c.expected.recorded);
        EXPECT_EQ(settled.discarded, c.expected.discarded);
        EXPECT_EQ(settled.notTaken, c.expected.notTaken);
        EXPECT_EQ(settled.stillHeld(), c.expected.stillHeld());
        EXPECT_EQ(recorded(subId), c.expected.recorded == 1);
        const auto shown = shownSince(before);
        for (const Prompt& p : shown) EXPECT_NE(p.icon, PromptIcon::Error) << p.text;
        if (*c.caption) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].caption, c.caption);
        } else {
            EXPECT_TRUE(shown.empty());
        }
        const auto sent = standin_->received();
        EXPECT_EQ(sent.back()["target"].toString().section('?', 0, 0).toStdString(),
                  "/paye-employers/v1/rest/payroll/9001234H/2025/Mar2025");
        if (c.expected.notTaken == 1) {
            EXPECT_EQ(shown[0].text,
                      "The revenue service has not accepted submission Week10_01 of run "
                      "Mar2025: it reports its status as NOT_ACKNOWLEDGED.\r\n\r\nIts payments "
                      "stay held and are not sent again until the service has settled it; the "
                      "next submission asks again.");
            EXPECT_EQ(GetHeldRunRef(company_.db()), "Mar2025");
            EXPECT_EQ(paymentStates(), (std::vector<std::string>{"N", "N"}));
            EXPECT_EQ(company_.db().cursor("PRSLines").count(), 0u);
            // Once the service reports it taken, it is recorded.
            EXPECT_EQ(PayrollSubmitter(company_.session(), ex_, prompter_).settleHeld().recorded,
                      1);
            EXPECT_TRUE(recorded(subId));
        }
        EXPECT_EQ(GetHeldRunRef(company_.db()), "");
        ++week;
    }
    // The discarded week's payments wait to be sent again; the others went.
    EXPECT_EQ(paymentStates(), (std::vector<std::string>{"P", "P", "P", "P", "N", "N"}));
    expectAllRequestsValid();
}

// Only the service's own "not found" says that a held submission never
// arrived; any other 404 keeps it held and is told, and the expected one
// is not shown as an error.
TEST_F(SubmissionExchangeTest, OnlyTheServicesOwnNotFoundClearsAHeldSubmission) {
    struct Case {
        const char* label;
        const char* body;
        bool cleared;
        const char* told;  // the warning of a 404 that says nothing
    };
    const Case cases[] = {
        {"the published not-found",
         R"({"validationErrors":[{"code":1017,"description":"Cannot find resource."}]})", true, ""},
        {"a submission that never arrived", R"({"validationErrors":[{"code":"2506"}]})", true, ""},
        {"a blank body", "", false, "Error code: 404 - Unknown"},
        {"a proxy's page", "<html><body>404 Not Found</body></html>", false,
         "Error code: 404 - Unknown"},
        {"another refusal", R"({"validationErrors":[{"code":"1012","description":"No"}]})", false,
         "Code: 1012\r\n\r\nPath: \r\n\r\nNo"},
    };
    int week = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string subId = "Week" + std::to_string(week) + "_01";
        holdWeek(week, subId);
        standin_->script(QJsonArray{QJsonObject{{"status", 404}, {"body", c.body}}});
        const std::size_t before = prompter_.shown().size();
        const HeldSettlement settled =
            PayrollSubmitter(company_.session(), ex_, prompter_).settleHeld();
        const auto shown = shownSince(before);
        ASSERT_EQ(shown.size(), 1u);
        if (c.cleared) {
            EXPECT_EQ(settled.discarded, 1);
            EXPECT_EQ(shown[0].icon, PromptIcon::Information);
            EXPECT_EQ(shown[0].caption, "Submission Failure Cleanup");
            EXPECT_EQ(shown[0].text,
                      "Previous Submission was not uploaded to ROS.\r\nSubmissions in the "
                      "Holding Files will be discarded.");
            EXPECT_EQ(GetHeldRunRef(company_.db()), "");
        } else {
            EXPECT_EQ(settled.unanswered, 1);
            EXPECT_EQ(shown[0].text, c.told);
            EXPECT_EQ(shown[0].caption, "Incomplete Payment Submission");
            EXPECT_EQ(GetHeldRunRef(company_.db()), "Mar2025");
            // Asked again, the stand-in has it: recorded, not sent twice.
            EXPECT_EQ(PayrollSubmitter(company_.session(), ex_, prompter_).settleHeld().recorded,
                      1);
        }
        EXPECT_EQ(recorded(subId), !c.cleared);
        EXPECT_EQ(GetHeldRunRef(company_.db()), "");
        ++week;
    }
}

TEST_F(SubmissionExchangeTest, AgentTainOfTheWrongShapeSendsNothing) {
    tvtest::InAction([&] {
        auto account = company_.db().cursor("ACCOUNT");
        ASSERT_TRUE(account.first());
        account.edit();
        account.setString("AGTTAIN", "1234X");
        account.post();
    });
    EXPECT_EQ(submitAll("Week10_01").outcome, SubmissionOutcome::NotSent);
    EXPECT_EQ(prompter_.shown().back().caption, "Payroll Submission Failed");
    EXPECT_NE(prompter_.shown().back().text.find("five digits followed by a letter"),
              std::string::npos);
    EXPECT_TRUE(standin_->received().empty());
    EXPECT_EQ(GetHeldRunRef(company_.db()), "");
    EXPECT_EQ(paymentStates(), (std::vector<std::string>{"N", "N"}));
}

}  // namespace
