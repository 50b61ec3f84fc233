// The RPN exchanges end to end against the revenue stand-in, which checks
// every request independently (signature, path, query items, body): the
// look-up since the last check, one employment's look-up, the
// notification of new employments, the RPN request for ceased employees
// and the import of an RPN file; and that a failed or unreadable answer
// leaves the company's files exactly as they were.
#include "revenue/rpn/rpn_lookup.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "common/company_fixture.h"
#include "common/revenue_standin.h"
#include "common/test_certificate.h"
#include "common/test_support.h"
#include "data/cert_credentials.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "revenue/request_signature.h"
#include "revenue/submission/correction_reset.h"

namespace {

using namespace tv;
using tvtest::AddRow;
using tvtest::RevenueStandin;

// The query items every request target is expected to end with; each target assertion below is the
// path followed by this text.
const std::string kSuffix = "softwareUsed=Tallyvane&softwareVersion=25.00.00";
const std::string kRest = "/paye-employers/v1/rest/";

// Reply bodies the server plays back are read from the rpn folder under the fixtures directory.
std::string FixturePath(const std::string& name) {
    return (tvtest::fixturesDir() / "rpn" / name).string();
}

// Each test gets a temporary folder, a test certificate, a scripted server that records every
// request, and an exchange wired to that server with a fixed clock.
class RpnExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skips rather than fails when the server or openssl cannot run here, so a machine without
        // them reports skipped tests instead of false failures.
        if (const std::string why = RevenueStandin::Unavailable(); !why.empty())
            GTEST_SKIP() << why;
        if (!tvtest::HaveOpenssl()) GTEST_SKIP() << "the openssl command is not installed";
        // Forgetting certificate credentials here and in TearDown keeps a password remembered by
        // one test from carrying into the next.
        ForgetCertCredentials();
        std::filesystem::create_directories(dir_ / "cert");
        std::filesystem::create_directories(dir_ / "standin");
        cert_ = tvtest::MakeTestCertificate(dir_ / "cert");
        standin_ = std::make_unique<RevenueStandin>(dir_ / "standin");
        // All three origins name the same server, so whichever origin the exchange tries, the
        // request reaches it and is recorded.
        ex_.service.origins = {standin_->origin(), standin_->origin(), standin_->origin()};
        ex_.service.caFile = standin_->caFile();
        // Every request is signed with the test certificate; the password callback remembers the
        // known hash and returns it, so signing never asks the user for a password.
        ex_.sign = [this](const SigningInputs& in) {
            return SignRosRequest(
                in, cert_.p12,
                [] {
                    RememberCertPassword(tvtest::kCertPasswordHash);
                    return std::string(tvtest::kCertPasswordHash);
                },
                tv::CurrentPrompter());
        };
        // Fixed clock: 17 March 2025 at 10:00:05 (10 × 3600 + 5 seconds into the day), which gives
        // the tax year 2025 in the paths and the request ID "17Mar25_100005".
        ex_.now = [] { return DateTime{Date::fromYmd(2025, 3, 17), 10 * 3600 + 5}; };
        // The employer registration number given here appears in every request path the tests
        // expect.
        AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}, {"VERSION", "25.0000"}});
    }
    void TearDown() override { ForgetCertCredentials(); }

    // Each employee starts on 3 February 2025 on tax basis "E"; an empty rpnNum means the employee
    // holds no RPN yet.
    void addEmployee(int empNo, const char* first, const char* last, const char* ppsn,
                     const char* id, const char* rpnNum = "") {
        AddRow("EMPLOYEE", {{"EMPNO", empNo},
                            {"FNAME", first},
                            {"LNAME", last},
                            {"RSINO", ppsn},
                            {"EMPL_ID", id},
                            {"RPNNum", rpnNum},
                            {"STARTDATE", Date::fromYmd(2025, 2, 3)},
                            {"TaxBasis", "E"}});
    }
    // The employees of the published multiple-employee reply.
    void addPublishedEmployees() {
        // Two rows share one PPSN with employment IDs 1 and 2, so matching must use both the PPSN
        // and the employment ID to apply each RPN to the right row.
        addEmployee(1, "Cathal", "Blogs", "1175228T", "1");
        addEmployee(2, "Cathal", "Blogs", "1175228T", "2");
        addEmployee(3, "Caitlin", "Doe", "2548936K", "1");
        addEmployee(4, "Brian", "Blogs", "7425001H", "1");
        addEmployee(5, "Seán", "Blogs", "0852473A", "1");
    }
    // The server records a problems array for each request it received; an empty array means the
    // request passed its checks, otherwise the target and the problems are printed.
    void expectAllRequestsValid() {
        for (const QJsonObject& r : standin_->received())
            EXPECT_TRUE(r["problems"].toArray().isEmpty())
                << r["target"].toString().toStdString() << ": "
                << QJsonDocument(r["problems"].toArray()).toJson().toStdString();
    }
    // Path and query of the i-th request received; at() throws if fewer requests arrived, so a
    // missing request fails the test rather than reading past the end.
    std::string target(std::size_t i) const {
        return standin_->received().at(i)["target"].toString().toStdString();
    }
    // The look-up's check date is kept in RPN_LDate on the first ACCOUNT row; this reads it
    // straight from the table rather than from an RpnLookup.
    Date checkDate() {
        auto account = company_.db().cursor("ACCOUNT");
        EXPECT_TRUE(account.first());
        return account.getDate("RPN_LDate");
    }

    // Members are built in declaration order and destroyed in reverse: scope_ is declared after
    // prompter_, so it is built once prompter_ exists and ends before prompter_ does.
    tvtest::TempDir dir_;
    tvtest::CompanyFixture company_;
    tvtest::TestCertificate cert_;
    std::unique_ptr<RevenueStandin> standin_;
    RpnExchange ex_;
    ScriptedPrompter prompter_;
    ScopedPrompter scope_{prompter_};
};

TEST_F(RpnExchangeTest, LookupSinceTheLastCheckStoresAndAppliesThePublishedReply) {
    addPublishedEmployees();
    // One scripted reply: the published multi-employee fixture, played back for the single request
    // expected.
    standin_->script(QJsonArray{QJsonObject{
        {"bodyFile", QString::fromStdString(FixturePath("5.2_LookupRPNResponse.json"))}}});
    RpnLookup lookup(company_.session(), ex_, prompter_);
    lookup.init();
    EXPECT_EQ(lookup.checkDate(), Date::fromYmd(2024, 11, 1));  // never looked up: the first date
    EXPECT_TRUE(lookup.checkDateLocked());
    EXPECT_TRUE(lookup.lookupDue());
    // Queues the Ok for the summary message shown after a successful look-up.
    prompter_.answer(PromptButton::Ok);
    ASSERT_TRUE(lookup.requestRpns());

    ASSERT_EQ(standin_->received().size(), 1u);
    expectAllRequestsValid();
    // dateLastUpdated carries the check date shown before the look-up, and the year in the path
    // comes from the fixed clock.
    EXPECT_EQ(target(0), kRest + "rpn/9001234H/2025?dateLastUpdated=2024-11-01&" + kSuffix);
    EXPECT_EQ(prompter_.shownTexts().back(),
              "Lookup Successful\r\n\r\nRPNs Retrieved: 5\r\n\r\nNo Errors\r\n\r\nEmployees "
              "Updated: 5");
    EXPECT_EQ(lookup.updatedCount(), 5);
    EXPECT_EQ(company_.db().cursor("RPN").count(), 5u);
    EXPECT_EQ(lookup.employeesWithRpn().size(), 5u);
    // The reply's date, never later than today.
    EXPECT_EQ(checkDate(), Date::fromYmd(2019, 1, 30));
    EXPECT_EQ(lookup.requestId(), "17Mar25_100005");  // English month, digits
    EXPECT_TRUE(lookup.notifyEnabled());
}

TEST_F(RpnExchangeTest, FailedOrUnreadableRepliesLeaveTheTablesExactlyAsBefore) {
    addPublishedEmployees();
    // A transport with a 2-second timeout makes the case that delays its reply by 4 seconds fail
    // as a timeout without slowing the test.
    ex_.service.makeTransport = [](const RosTransportOptions& o) {
        RosTransportOptions quick = o;
        quick.timeoutSeconds = 2;
        return std::make_unique<CurlRosTransport>(quick);
    };
    const QString published = QString::fromStdString(FixturePath("5.2_LookupRPNResponse.json"));
    // Each case is a reply the look-up must reject: truncated, a 500 with an empty body, too slow,
    // HTML instead of JSON, and JSON holding only an employer name.
    const QJsonObject cases[] = {
        QJsonObject{{"bodyFile", published}, {"cut", true}},  // a reply cut half-way
        QJsonObject{{"status", 500}, {"body", ""}},
        QJsonObject{{"bodyFile", published}, {"delay", 4}},  // a timeout
        QJsonObject{{"status", 200}, {"body", "<html>maintenance</html>"}},
        QJsonObject{{"status", 200}, {"body", R"({"employerName":"E"})"}},
    };
    // Closing every table first makes the snapshot reflect what is on disk, so the comparison
    // after each case sees any write the failed look-up made.
    company_.db().closeAll();
    const auto before = tvtest::FilesBelow(company_.path());
    for (const QJsonObject& c : cases) {
        ScriptedPrompter p;
        ScopedPrompter s(p);
        // Two Ok answers are queued because a failing case may show up to two messages before
        // requestRpns returns.
        p.answer(PromptButton::Ok).answer(PromptButton::Ok);
        standin_->script(QJsonArray{c});
        RpnLookup lookup(company_.session(), ex_, p);
        lookup.init();
        EXPECT_FALSE(lookup.requestRpns()) << QJsonDocument(c).toJson().toStdString();
        EXPECT_FALSE(p.shown().empty());  // the user is told
        EXPECT_FALSE(lookup.notifyEnabled());
        // Closed again so any buffered change reaches the files before they are compared with the
        // snapshot.
        company_.db().closeAll();
        EXPECT_EQ(tvtest::FilesBelow(company_.path()), before)
            << QJsonDocument(c).toJson().toStdString();
    }
}

// The look-up since the last check went straight to signing, which told a
// missing certificate in other words ("ROS Cert not specified in
// Settings"); the certificate file is checked first with its own message,
// nothing is signed or sent, and a set, present file lets the look-up run.
TEST_F(RpnExchangeTest, LookupSinceChecksTheCertificateFileBeforeSigning) {
    addPublishedEmployees();
    const std::filesystem::path gone = dir_ / "cert" / "gone.p12";
    // A case with an empty told value is the control: the certificate is set and present, and the
    // look-up must sign once and send once.
    const struct {
        std::filesystem::path certFile;
        std::string told;  // "" : the look-up runs
    } cases[] = {
        {"", "Digital Certificate File not specified"},
        {"   ", "Digital Certificate File not specified"},
        {gone, "File not Found\r\n" + gone.string()},
        {cert_.p12, ""},
    };
    for (const auto& c : cases) {
        ScriptedPrompter p;
        ScopedPrompter s(p);
        standin_->script(QJsonArray{QJsonObject{
            {"bodyFile", QString::fromStdString(FixturePath("5.2_LookupRPNResponse.json"))}}});
        const std::size_t sentBefore = standin_->received().size();
        int signings = 0;
        // Each case works on a copy, so the certificate file and the counting signer set here
        // never leak into ex_ for later cases.
        RpnExchange ex = ex_;
        ex.certFile = c.certFile;
        // The original signer is captured by value as sign, so the wrapper counts and then calls
        // the fixture's signer instead of calling itself.
        ex.sign = [&signings, sign = ex_.sign](const SigningInputs& in) {
            ++signings;
            return sign(in);
        };
        RpnLookup lookup(company_.session(), ex, p);
        lookup.init();
        // One Ok covers either the certificate message or the look-up's summary, whichever is
        // shown.
        p.answer(PromptButton::Ok);
        const bool looked = lookup.requestRpns();
        ASSERT_FALSE(p.shown().empty()) << c.certFile;
        if (c.told.empty()) {
            EXPECT_TRUE(looked);
            EXPECT_EQ(signings, 1);
            EXPECT_EQ(standin_->received().size(), sentBefore + 1);
            // On the control path the last message is the look-up's own summary, not a certificate
            // message.
            EXPECT_EQ(p.shown().back().caption, "RPN Lookup");
            continue;
        }
        EXPECT_FALSE(looked) << c.certFile;
        // Exactly one message on a refused certificate: the refusal itself, with no summary after
        // it.
        ASSERT_EQ(p.shown().size(), 1u) << c.certFile;
        EXPECT_EQ(p.shown()[0].text, c.told);
        EXPECT_EQ(p.shown()[0].caption, "ROS Digital Certificate");
        EXPECT_EQ(signings, 0);
        EXPECT_EQ(standin_->received().size(), sentBefore);
        EXPECT_FALSE(lookup.notifyEnabled());
        // Nothing was stored: the RPN table is still empty after a refusal.
        EXPECT_EQ(company_.db().cursor("RPN").count(), 0u);
    }
}

TEST_F(RpnExchangeTest, OneEmploymentsLookupAnswersTwoOneZeroOr255) {
    addEmployee(7, "Jessica", "Doe", "1112215F", "1");
    addEmployee(8, "No", "Id", "2222222B", "");
    // A reply naming the employee under noRPNs; the first look-up is expected to return 1 for it.
    const std::string noRpn =
        R"({"employerName":"E","employerRegistrationNumber":"9001234H","dateTimeEffective":)"
        R"("2025-03-17T10:00:00","noRPNs":[{"employeePpsn":"1112215F","employmentID":"1"}]})";
    // A reply with neither rpns nor noRPNs; the second look-up is expected to return 0.
    const std::string nothing =
        R"({"employerName":"E","employerRegistrationNumber":"9001234H","dateTimeEffective":)"
        R"("2025-03-17T10:00:00"})";
    // Replies are consumed in order, one per request: the noRPNs reply, the empty reply, then the
    // published fixture expected to give 2.
    standin_->script(QJsonArray{
        QJsonObject{{"body", QString::fromStdString(noRpn)}},
        QJsonObject{{"body", QString::fromStdString(nothing)}},
        QJsonObject{{"bodyFile", QString::fromStdString(FixturePath("5.10_NewRPNResponse.json"))}},
    });
    EXPECT_EQ(LookupEmployeeRPN(company_.session(), 7, ex_, tv::CurrentPrompter()), 1);
    EXPECT_EQ(LookupEmployeeRPN(company_.session(), 7, ex_, tv::CurrentPrompter()), 0);
    EXPECT_EQ(LookupEmployeeRPN(company_.session(), 7, ex_, tv::CurrentPrompter()), 2);
    // Employee 8 has a blank employment ID and employee 99 does not exist; both return 255, and
    // the request count below shows neither sent anything.
    EXPECT_EQ(LookupEmployeeRPN(company_.session(), 8, ex_, tv::CurrentPrompter()),
              255);  // no employment ID
    EXPECT_EQ(LookupEmployeeRPN(company_.session(), 99, ex_, tv::CurrentPrompter()),
              255);  // no such employee
    // Three requests for five calls: only the three look-ups for employee 7 reached the server.
    ASSERT_EQ(standin_->received().size(), 3u);
    expectAllRequestsValid();
    // The contract's {PPSN}-{employment ID}.
    EXPECT_EQ(target(0), kRest + "rpn/9001234H/2025/1112215F-1?" + kSuffix);
    auto employee = company_.db().cursor("EMPLOYEE");
    // Seeking by the employee number relies on the Tag1 order, which these tests use to find rows
    // by EMPNO.
    employee.setTag("Tag1");
    ASSERT_TRUE(employee.seek(7.0));
    // After the third reply the employee's RPNNum holds the number from the published fixture, so
    // the employee record was updated, not only the RPN table.
    EXPECT_EQ(TrimBlanks(employee.getString("RPNNum")), "1");

    // The tax year is over: nothing is asked.
    RpnExchange late = ex_;
    // 5 January 2026 falls outside tax year 2025, so the look-up refuses before any request; the
    // count stays at 3.
    late.now = [] { return DateTime{Date::fromYmd(2026, 1, 5), 0}; };
    // Queues the Ok for the "RPNs not available" message.
    prompter_.answer(PromptButton::Ok);
    EXPECT_EQ(LookupEmployeeRPN(company_.session(), 7, late, tv::CurrentPrompter()), 255);
    EXPECT_EQ(prompter_.shown().back().caption, "RPNs not available");
    EXPECT_EQ(standin_->received().size(), 3u);
}

TEST_F(RpnExchangeTest, NewEmployeeNotificationSendsTheContractsBodyAndRecordsTheAnswer) {
    addEmployee(7, "Jessica", "Doe", "1112215F", "1");
    addEmployee(9, "Seán", "Ó Sé", "3333333C", "1");
    addEmployee(10, "Nobody", "Known", "4444444D", "");  // cannot be notified
    const std::string reply = tvtest::ReadBytes(FixturePath("5.10_NewRPNResponse.json"));
    // The published reply, with the second employee not registered.
    std::string withNoRpn = reply;
    // The noRPNs array is spliced in just before the last closing brace, which makes it a
    // top-level key of the reply object.
    withNoRpn.insert(withNoRpn.rfind('}'),
                     R"(,"noRPNs":[{"employeePpsn":"3333333C","employmentID":"1"}])");
    // The first reply is a 500 so that the first notification fails and the retry receives the
    // modified published reply.
    standin_->script(QJsonArray{QJsonObject{{"status", 500}, {"body", ""}},
                                QJsonObject{{"body", QString::fromStdString(withNoRpn)}}});

    RpnLookup lookup(company_.session(), ex_, prompter_);
    lookup.init();
    lookup.listEmployeesWithoutRpn();
    ASSERT_EQ(lookup.newEmployees().size(), 3u);
    // Two of the three rows start ticked; employee 10 has no employment ID and starts unticked.
    EXPECT_EQ(lookup.newSelected(), 2);
    // The row without an employment ID cannot be ticked.
    prompter_.answer(PromptButton::Ok);
    // In surname order (Doe, Known, Ó Sé), row 1 is employee 10; ticking it is refused with a
    // message and the tick is not taken.
    EXPECT_FALSE(lookup.tickNew(1, true));
    EXPECT_EQ(prompter_.shownTexts().back(),
              "Essential Data missing - No Employment ID\r\nCannot notify new employee.");

    // requestId() returns a reference, so the test can set the ID directly; the slash makes the ID
    // invalid, so nothing is sent, as the empty request list below shows.
    lookup.requestId() = "A B/1";
    prompter_.answer(PromptButton::Ok);
    EXPECT_FALSE(lookup.registerNewEmployees());
    EXPECT_EQ(prompter_.shownTexts().back(),
              "Only letters, numbers, dash (-) or underscore (_) allowed");
    EXPECT_TRUE(standin_->received().empty());

    // The space is not refused but removed: the ID becomes "324XYZ" and is kept after the failure
    // so the retry sends the same ID.
    lookup.requestId() = "324 XYZ";
    prompter_.answer(PromptButton::Ok);
    EXPECT_FALSE(lookup.registerNewEmployees());  // the 500
    EXPECT_EQ(lookup.requestId(), "324XYZ");      // kept for the retry
    prompter_.answer(PromptButton::Ok);
    ASSERT_TRUE(lookup.registerNewEmployees());
    ASSERT_EQ(standin_->received().size(), 2u);
    expectAllRequestsValid();
    const auto sent = standin_->received();
    // Both POSTs carry identical bodies, so the retry resends the same notification rather than
    // building a new one.
    EXPECT_EQ(sent[0]["body"].toString(), sent[1]["body"].toString());  // same request ID
    EXPECT_EQ(sent[1]["method"].toString(), "POST");
    EXPECT_EQ(target(1), kRest + "rpn/9001234H/2025?" + kSuffix);
    // The sent body must equal the golden two_employees expected.json, which ties this exchange to
    // the golden body test.
    EXPECT_EQ(sent[1]["body"].toString().toStdString(),
              tvtest::ReadBytes(tvtest::fixturesDir().parent_path() / "golden" /
                                "new_employee_notification" / "two_employees" / "expected.json"));
    EXPECT_EQ(prompter_.shownTexts().back(),
              "Notification Successful\r\n\r\nRPNs Retrieved: 1\r\n\r\nPPSNs not registered "
              "with Revenue: 1\r\n\r\nNo Errors\r\n\r\nNew Employee RPNs Updated: 1");

    // Jessica got her RPN and left the list; Seán is recorded as notified.
    ASSERT_EQ(lookup.newEmployees().size(), 2u);
    // Seán, named under noRPNs, is recorded in NoRPN with the request ID and the date of the fixed
    // clock.
    auto noRpn = company_.db().cursor("NoRPN");
    ASSERT_EQ(noRpn.count(), 1u);
    ASSERT_TRUE(noRpn.first());
    EXPECT_EQ(noRpn.getInt("EMPNO"), 9);
    EXPECT_EQ(TrimBlanks(noRpn.getString("ReqID")), "324XYZ");
    EXPECT_EQ(noRpn.getDate("NotDate"), Date::fromYmd(2025, 3, 17));
    auto employee = company_.db().cursor("EMPLOYEE");
    employee.setTag("Tag1");
    ASSERT_TRUE(employee.seek(9.0));
    EXPECT_TRUE(employee.getBool("ROSReg"));
    // Shown again, Seán is "Already Notified" and starts unticked.
    lookup.listEmployeesWithoutRpn();
    for (const RpnEmployeeRow& row : lookup.newEmployees())
        if (row.empNo == 9) {
            EXPECT_EQ(row.check, RpnRowCheck::AlreadyNotified);
            EXPECT_FALSE(row.selected);
            EXPECT_EQ(row.requestId, "324XYZ");
        }
}

TEST_F(RpnExchangeTest, CeasedEmployeesAreAskedForInBatchesThatKeepTheUrlShort) {
    // One employee: the path names it.  Many: employeeIDs items in GETs of
    // under 8 KB each.
    for (int i = 1; i <= 700; ++i) {
        // PPSNs 1000001T to 1000700T, all distinct, each with employment ID 1.
        const std::string ppsn = std::to_string(1000000 + i) + "T";
        AddRow("EMPLOYEE", {{"EMPNO", i},
                            {"FNAME", "F"},
                            {"LNAME", "L"},
                            {"RSINO", ppsn.c_str()},
                            {"EMPL_ID", "1"},
                            {"CEASED", true},
                            {"FINISHDATE", Date::fromYmd(2025, 2, 28)}});
    }
    // An empty rpns list, so each batch is accepted without changing any employee.
    const std::string empty =
        R"({"employerName":"E","employerRegistrationNumber":"9001234H","dateTimeEffective":)"
        R"("2025-03-17T10:00:00","rpns":[]})";
    QJsonArray replies;
    // Four replies are scripted: one for the single-employee request and the rest for the batches
    // of the full list.
    for (int i = 0; i < 4; ++i)
        replies.append(QJsonObject{{"body", QString::fromStdString(empty)}});
    standin_->script(replies);
    RpnLookup lookup(company_.session(), ex_, prompter_);
    lookup.init();
    lookup.listCeasedEmployees();
    ASSERT_EQ(lookup.ceasedEmployees().size(), 700u);
    // With one row ticked the request names that employee in the path as {PPSN}-{employment ID}.
    lookup.tickCeased(0, true);
    prompter_.answer(PromptButton::Ok);
    ASSERT_TRUE(lookup.requestCeasedRpns());
    EXPECT_EQ(target(0), kRest + "rpn/9001234H/2025/1000001T-1?" + kSuffix);

    // Ticks all 700; row 0 is ticked already and stays ticked.
    for (std::size_t i = 0; i < 700; ++i) lookup.tickCeased(i, true);
    prompter_.answer(PromptButton::Ok);
    ASSERT_TRUE(lookup.requestCeasedRpns());
    const auto got = standin_->received();
    ASSERT_GE(got.size(), 3u);
    expectAllRequestsValid();
    std::size_t items = 0;
    // Starts at 1 to skip the single-employee request and look only at the batches.
    for (std::size_t i = 1; i < got.size(); ++i) {
        const std::string t = got[i]["target"].toString().toStdString();
        // Origin plus target, that is the whole URL, must stay under 8192 bytes in every batch.
        EXPECT_LT(standin_->origin().size() + t.size(), 8192u);
        // Counts each occurrence of "employeeIDs=" once; searching again from one character past
        // the last match moves on to the next item.
        for (std::size_t at = t.find("employeeIDs="); at != std::string::npos;
             at = t.find("employeeIDs=", at + 1))
            ++items;
    }
    // The items across all batches add up to the 700 ticked employees.
    EXPECT_EQ(items, 700u);
}

// The ceased list shows each name as the service is sent it: every letter
// kept as its base letters, and ordered by that name.
TEST(RpnCeasedList, NamesAreListedWithEveryLetterAsTheServiceKnowsThem) {
    tvtest::CompanyFixture company;
    AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}});
    for (const auto& [empNo, first, last] :
         {std::tuple{1, "Jürgen", "Weiß"}, std::tuple{2, "Søren", "Færch"}})
        AddRow("EMPLOYEE", {{"EMPNO", empNo},
                            {"FNAME", first},
                            {"LNAME", last},
                            {"RSINO", "1234567T"},
                            {"EMPL_ID", std::to_string(empNo).c_str()},
                            {"CEASED", true},
                            {"FINISHDATE", Date::fromYmd(2025, 2, 28)}});
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    // A default exchange with no server: listing ceased employees reads only the tables and sends
    // nothing.
    RpnExchange ex;
    RpnLookup lookup(company.session(), ex, prompter);
    lookup.init();
    lookup.listCeasedEmployees();
    std::vector<std::string> names;
    for (const RpnEmployeeRow& row : lookup.ceasedEmployees())
        names.push_back(row.firstName + " " + row.lastName);
    // ø, æ, ü and ß become o, ae, u and ss; ordered by the folded surname, "Faerch" comes before
    // "Weiss", so employee 2 is listed first.
    EXPECT_EQ(names, (std::vector<std::string>{"Soren Faerch", "Jurgen Weiss"}));
}

TEST_F(RpnExchangeTest, ImportedFileIsParsedAsItStands) {
    addEmployee(3, "Mary Ann", "Ó Sé", "1234567T", "1");
    const std::string file = (dir_ / "rpns.json").string();
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before importFile reads it.
    std::ofstream(file)
        << "{\"employerName\": \"My Company\",\n \"employerRegistrationNumber\": \"9001234H\",\n"
           " \"taxYear\": 2025, \"totalRPNCount\": 1,\n"
           " \"dateTimeEffective\": \"2025-02-20T09:00:00\",\n \"rpns\": [{\"rpnNumber\": \"4\","
           " \"employeeID\": {\"employeePpsn\": \"1234567T\", \"employmentID\": \"1\"},"
           " \"rpnIssueDate\": \"2025-02-20\", \"name\": {\"firstName\": \"Mary Ann\","
           " \"familyName\": \"Ó Sé\"}, \"effectiveDate\": \"2025-01-01\", \"endDate\":"
           " \"2025-12-31\", \"incomeTaxCalculationBasis\": \"CUMULATIVE\", \"taxRates\": [],"
           " \"uscStatus\": \"ORDINARY\"}]}\n";
    RpnLookup lookup(company_.session(), ex_, prompter_);
    lookup.init();
    prompter_.answer(PromptButton::Ok);
    ASSERT_TRUE(lookup.importFile(file));
    auto rpn = company_.db().cursor("RPN");
    ASSERT_TRUE(rpn.first());
    // Letters the tables can hold, such as Ó and é, are stored as they are; only letters the
    // tables lack are changed, as the later tests show.
    EXPECT_EQ(TrimBlanks(rpn.getString("FNAME")), "Mary Ann");
    EXPECT_EQ(TrimBlanks(rpn.getString("LNAME")), "Ó Sé");
    EXPECT_EQ(checkDate(), Date::fromYmd(2025, 2, 20));  // the file's date
    // Importing a file sends no request to the server.
    EXPECT_TRUE(standin_->received().empty());

    // Another employer's file of another year: both lines, nothing stored.
    std::ofstream(file) << R"({"employerName":"Other","employerRegistrationNumber":"1234567A",)"
                           R"("taxYear":2024,"dateTimeEffective":"2024-02-20T09:00:00"})";
    prompter_.answer(PromptButton::Ok);
    // The import is refused because both the registration number and the tax year mismatch; the
    // message lists both mismatches together.
    EXPECT_FALSE(lookup.importFile(file));
    EXPECT_EQ(prompter_.shownTexts().back(),
              "Employer Name:     Other\r\n\r\nRPN File for Employer Registered Number 1234567A "
              "does not match this company\r\n\r\nRPN Tax Year incorrect: 2024\r\n\r\n");
    // Still only the header from the first import: the refused file stored nothing.
    EXPECT_EQ(company_.db().cursor("RPNHeader").count(), 1u);
}

// An employee's exclusion order follows each RPN applied to it, whether
// the RPN comes by a look-up or from a file: true gives "Y", false or no
// such key "N".
TEST_F(RpnExchangeTest, TheExclusionOrderFollowsEachRpnByLookupAndByFile) {
    addEmployee(3, "Mary", "Byrne", "1234567T", "1");
    // The employee starts with no exclusion order, so the first case shows a change from "N" to
    // "Y".
    tvtest::InAction([&] {
        auto e = company_.db().cursor("EMPLOYEE");
        ASSERT_TRUE(e.first());
        e.edit();
        e.setString("EXL_ORD", "N");
        e.post();
    });
    struct Case {
        const char* label;
        bool fromFile;
        const char* extra;  // the RPN's exclusion order key
        const char* expected;
    };
    const Case cases[] = {
        {"a look-up with an order", false, R"(, "exclusionOrder": true)", "Y"},
        {"a file without the key", true, "", "N"},
        {"a file with an order", true, R"(, "exclusionOrder": true)", "Y"},
        {"a look-up ending the order", false, R"(, "exclusionOrder": false)", "N"},
    };
    const std::string file = (dir_ / "rpns.json").string();
    // RPN numbers 4 to 7, one per case, so the RPNNum check proves that this case's RPN was the
    // one applied.
    int number = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string body =
            R"({"employerName": "My Company", "employerRegistrationNumber": "9001234H",)"
            R"( "taxYear": 2025, "dateTimeEffective": "2025-02-20T09:00:00", "rpns": [)"
            R"({"rpnNumber": ")" +
            std::to_string(++number) +
            R"(", "employeeID": {"employeePpsn": "1234567T", "employmentID": "1"},)"
            R"( "rpnIssueDate": "2025-02-20", "name": {"firstName": "Mary", "familyName":)"
            R"( "Byrne"}, "effectiveDate": "2025-01-01", "endDate": "2025-12-31",)"
            R"( "incomeTaxCalculationBasis": "CUMULATIVE", "yearlyTaxCredits": 4000,)"
            R"( "taxRates": [{"index": 1, "taxRatePercent": 20, "yearlyRateCutOff": 44000}],)"
            R"( "uscStatus": "ORDINARY")" +
            std::string(c.extra) + "}]}";
        RpnLookup lookup(company_.session(), ex_, prompter_);
        lookup.init();
        prompter_.answer(PromptButton::Ok);
        // The file path and the look-up path each apply the same body, so both routes are held to
        // the same exclusion-order rule.
        if (c.fromFile) {
            std::ofstream(file) << body;
            ASSERT_TRUE(lookup.importFile(file));
        } else {
            standin_->script(QJsonArray{QJsonObject{{"body", QString::fromStdString(body)}}});
            ASSERT_TRUE(lookup.requestRpns());
        }
        auto e = company_.db().cursor("EMPLOYEE");
        ASSERT_TRUE(e.first());
        // RPNNum confirms the RPN was applied before its exclusion order is checked.
        EXPECT_EQ(TrimBlanks(e.getString("RPNNum")), std::to_string(number));
        EXPECT_EQ(e.getString("EXL_ORD"), c.expected);
    }
}

// RPNs read from a file keep no name the tables cannot hold: the user is
// told what a name becomes before it is stored, and a name with
// characters that have no written form is left blank, naming the
// characters, while its RPN is stored all the same (it was not stored: a
// reply is never lost for a name).
TEST_F(RpnExchangeTest, ImportedNamesAreFittedOnlyAfterTheUserIsTold) {
    addEmployee(3, "Lukasz", "Wisniewski", "1234567T", "1");
    addEmployee(4, "Ming", "Wang", "7654321W", "1");
    const auto rpn = [](const char* number, const char* ppsn, const char* first, const char* last) {
        return std::string(R"({"rpnNumber":")") + number + R"(","employeeID":{"employeePpsn":")" +
               ppsn + R"(","employmentID":"1"},"rpnIssueDate":"2025-02-20","name":{"firstName":")" +
               first + R"(","familyName":")" + last +
               R"("},"effectiveDate":"2025-01-01","endDate":"2025-12-31",)"
               R"("incomeTaxCalculationBasis":"CUMULATIVE","taxRates":[],"uscStatus":"ORDINARY"})";
    };
    const std::string file = (dir_ / "rpns.json").string();
    std::ofstream(file) << R"({"employerName":"My Company","employerRegistrationNumber":)"
                           R"("9001234H","taxYear":2025,"dateTimeEffective":"2025-02-20T09:00:00",)"
                           R"("rpns":[)" +
                               rpn("4", "1234567T", "Łukasz", "Wiśniewski") + "," +
                               rpn("5", "7654321W", "王", "小明") + "]}";
    RpnLookup lookup(company_.session(), ex_, prompter_);
    lookup.init();
    prompter_.answer(PromptButton::Ok);  // the names
    prompter_.answer(PromptButton::Ok);  // "Lookup Successful"
    ASSERT_TRUE(lookup.importFile(file));
    // No queued answer is left over, so exactly the two expected messages were shown.
    EXPECT_EQ(prompter_.pending(), 0u);
    const auto texts = prompter_.shownTexts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(prompter_.shown()[0].caption, "Names Changed to Fit the Tables");
    EXPECT_NE(texts[0].find("The first name \"Łukasz\" (PPSN 1234567T, RPN 4) is stored as "
                            "\"Lukasz\".\r\n\r\nThe surname \"Wiśniewski\" (PPSN 1234567T, RPN 4) "
                            "is stored as \"Wisniewski\".\r\n\r\nThe first name \"王\" (PPSN "
                            "7654321W, RPN 5) has characters that cannot be stored, \"王\"; the "
                            "field is left blank.\r\n\r\nThe surname \"小明\" (PPSN 7654321W, RPN "
                            "5) has characters that cannot be stored, \"小明\"; the field is left "
                            "blank."),
              std::string::npos)
        << texts[0];
    // No message reports an RPN that could not be stored: both RPNs must be kept despite their
    // names.
    for (const std::string& t : texts)
        EXPECT_FALSE(t.starts_with("1 RPNs could not be stored:")) << t;
    auto stored = company_.db().cursor("RPN");
    ASSERT_EQ(stored.count(), 2u);
    std::map<std::string, std::string> names;
    for (bool ok = stored.first(); ok; ok = stored.next())
        names[TrimBlanks(stored.getString("PPSNUM"))] =
            TrimBlanks(stored.getString("FNAME")) + "|" + TrimBlanks(stored.getString("LNAME"));
    // Ming Wang's RPN is stored with both name fields blank ("|"), and Łukasz's is stored with its
    // letters folded.
    EXPECT_EQ(names, (std::map<std::string, std::string>{{"1234567T", "Lukasz|Wisniewski"},
                                                         {"7654321W", "|"}}));
    // Both employees take their RPNs; the employee keeps the name typed.
    auto e = company_.db().cursor("EMPLOYEE");
    for (bool ok = e.first(); ok; ok = e.next())
        EXPECT_EQ(TrimBlanks(e.getString("RPNNum")), e.getInt("EMPNO") == 3 ? "4" : "5");
    // The last employee is employee 4: the RPN changed only the RPN table's name, not the name
    // typed on the employee.
    ASSERT_TRUE(e.last());
    EXPECT_EQ(TrimBlanks(e.getString("FNAME")), "Ming");
}

// A name the service sends with a character nobody sees (a zero-width
// space, a byte order mark, a word joiner, a soft hyphen) loses it, as
// every text the program sends does, and the RPN is stored and applied:
// the employee takes its credits and rate bands and leaves the emergency
// basis.  The RPN was not stored at all, though the clerk was told the
// character's code.  The clerk is told what each name becomes.
TEST_F(RpnExchangeTest, ANameWithAnInvisibleCharacterLosesItAndItsRpnIsStored) {
    const struct {
        const char* code;
        const char* first;
        const char* last;
        const char* told;
    } cases[] = {
        {"U+200B", "Mary\u200B", "Byrne",
         "The first name \"Mary[U+200B]\" (PPSN 1234567T, RPN 21) is stored as \"Mary\"."},
        {"U+FEFF", "Mary", "\uFEFFByrne",
         "The surname \"[U+FEFF]Byrne\" (PPSN 1234567T, RPN 22) is stored as \"Byrne\"."},
        {"U+2060", "Ma\u2060ry", "By\u2060rne",
         "The first name \"Ma[U+2060]ry\" (PPSN 1234567T, RPN 23) is stored as \"Mary\"."
         "\r\n\r\nThe surname \"By[U+2060]rne\" (PPSN 1234567T, RPN 23) is stored as "
         "\"Byrne\"."},
        {"U+00AD", "Mary", "By\u00ADrne",
         "The surname \"By[U+00AD]rne\" (PPSN 1234567T, RPN 24) is stored as \"Byrne\"."},
    };
    addEmployee(3, "Mary", "Byrne", "1234567T", "1");
    // Numbers 21 to 24, one per case, match the RPN numbers in each expected message.
    int number = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ++number;
        // Each case starts from the employee on the emergency basis.
        tvtest::InAction([&] {
            auto e = company_.db().cursor("EMPLOYEE");
            ASSERT_TRUE(e.first());
            e.edit();
            e.setString("TAXBASIS", "E");
            e.setMoney("ATAXCREDIT", Money());
            e.setMoney("ACUTOFF1", Money());
            e.post();
        });
        const std::string body =
            std::string(R"({"employerName":"My Company","employerRegistrationNumber":"9001234H",)"
                        R"("taxYear":2025,"dateTimeEffective":"2025-02-20T09:00:00","rpns":[)"
                        R"({"rpnNumber":")") +
            std::to_string(number) +
            R"(","employeeID":{"employeePpsn":"1234567T","employmentID":"1"},)"
            R"("rpnIssueDate":"2025-02-20","name":{"firstName":")" +
            c.first + R"(","familyName":")" + c.last +
            R"("},"effectiveDate":"2025-01-01","endDate":"2025-12-31",)"
            R"("incomeTaxCalculationBasis":"CUMULATIVE","yearlyTaxCredits":4000,)"
            R"("taxRates":[{"index":1,"taxRatePercent":20,"yearlyRateCutOff":44000}],)"
            R"("uscStatus":"ORDINARY"}]})";
        standin_->script(QJsonArray{QJsonObject{{"body", QString::fromStdString(body)}}});
        // Messages already shown are skipped, so only this case's messages are gathered and
        // searched.
        const std::size_t shown = prompter_.shown().size();
        RpnLookup lookup(company_.session(), ex_, prompter_);
        lookup.init();
        prompter_.answer(PromptButton::Ok);  // the names changed
        prompter_.answer(PromptButton::Ok);  // "Lookup Successful"
        ASSERT_TRUE(lookup.requestRpns());
        EXPECT_EQ(prompter_.pending(), 0u);
        std::string told;
        for (std::size_t i = shown; i < prompter_.shown().size(); ++i)
            told += prompter_.shown()[i].caption + ": " + prompter_.shown()[i].text + "\n";
        // The case's lines must follow the message's fixed heading, so the changed name is
        // reported under that heading and nowhere else.
        EXPECT_NE(told.find("Names Changed to Fit the Tables: These names from the revenue "
                            "service cannot be stored as they are in the tables' letters and "
                            "field sizes:\r\n\r\n" +
                            std::string(c.told) + "\n"),
                  std::string::npos)
            << told;
        EXPECT_EQ(told.find("RPNs not stored"), std::string::npos) << told;

        auto rpns = company_.db().cursor("RPN");
        ASSERT_TRUE(rpns.last());
        EXPECT_EQ(rpns.getInt("RPN_No"), number);
        EXPECT_EQ(TrimBlanks(rpns.getString("FNAME")), "Mary");
        EXPECT_EQ(TrimBlanks(rpns.getString("LNAME")), "Byrne");
        auto e = company_.db().cursor("EMPLOYEE");
        ASSERT_TRUE(e.first());
        EXPECT_EQ(TrimBlanks(e.getString("RPNNum")), std::to_string(number));
        // "CUMULATIVE" in the reply gives basis "C", and the reply's 4000 credits and 44000
        // cut-off reach the employee.
        EXPECT_EQ(e.getString("TAXBASIS"), "C");
        EXPECT_EQ(e.getMoney("ATAXCREDIT"), Money::fromEuros(4000));
        EXPECT_EQ(e.getMoney("ACUTOFF1"), Money::fromEuros(44000));
    }
}

// A reply is never lost for its free text: letters of the employer name
// and of an error description that the tables lack are stored in their
// close Latin form, a text with characters that have no written form
// leaves its field blank, and the user is told of each, naming the field;
// every RPN of the reply is stored and applied all the same.  An RPN whose
// identifier has such a character is the one RPN not stored.
TEST_F(RpnExchangeTest, RepliesWithLettersTheTablesLackAreStoredWhole) {
    addEmployee(3, "Mary", "Byrne", "1234567T", "1");
    addEmployee(4, "Jan", "Kowalski", "7654321W", "1");
    const auto rpn = [](int number, const char* ppsn, const char* id, const char* first,
                        const char* last) {
        return R"({"rpnNumber":")" + std::to_string(number) +
               R"(","employeeID":{"employeePpsn":")" + ppsn + R"(","employmentID":")" + id +
               R"("},"rpnIssueDate":"2025-02-20","name":{"firstName":")" + first +
               R"(","familyName":")" + last +
               R"("},"effectiveDate":"2025-01-01","endDate":"2025-12-31",)"
               R"("incomeTaxCalculationBasis":"CUMULATIVE","taxRates":[],"uscStatus":"ORDINARY"})";
    };
    struct Case {
        const char* label;
        const char* employer;     // employerName as received
        const char* description;  // the validation error's description
        const char* storedEmployer;
        const char* storedDescription;
        const char* told;  // in the message of the changed texts
    };
    const Case cases[] = {
        {"Polish letters", "Piekarnia Łódź", "Błąd: Łódź", "Piekarnia Lódz", "Blad: Lódz",
         "The employer name (ER_Name) \"Piekarnia Łódź\" is stored as \"Piekarnia Lódz\"."},
        {"Chinese", "王小明有限公司", "员工编号无效", "", "",
         "The error description (DESC) \"员工编号无效\" has characters that cannot be stored, "
         "\"员工编号无效\"; the field is left blank."},
        {"an emoji", "Bakery 🍞", "Check the PPSN 👍", "", "",
         "The employer name (ER_Name) \"Bakery 🍞\" has characters that cannot be stored, "
         "\"🍞\"; the field is left blank."},
        // A character nobody sees is named by its code and shown where it
        // stands, never quoted as itself (a message that read "").
        {"an invisible character", "Bakery\u200B Ltd", "Check the PPSN", "", "Check the PPSN",
         "The employer name (ER_Name) \"Bakery[U+200B] Ltd\" has characters that cannot be "
         "stored, an invisible character (U+200B); the field is left blank."},
    };
    int number = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Three numbers per case (11 to 13, then 14 to 16, and so on); the third RPN is refused
        // for its employment ID "一".
        const int first = ++number, second = ++number, refused = ++number;
        const std::string body =
            std::string(R"({"employerName":")") + c.employer +
            R"(","employerRegistrationNumber":"9001234H","taxYear":2025,)"
            R"("dateTimeEffective":"2025-02-20T09:00:00","rpns":[)" +
            rpn(first, "1234567T", "1", "Mary", "Byrne") + "," +
            rpn(second, "7654321W", "1", "Jan", "Kowalski") + "," +
            rpn(refused, "8765432A", "一", "Anna", "Nowak") +
            R"(],"validationErrors":[{"code":"4001","path":"rpns[2]","description":")" +
            c.description + R"("}]})";
        standin_->script(QJsonArray{QJsonObject{{"body", QString::fromStdString(body)}}});
        const std::size_t shown = prompter_.shown().size();
        RpnLookup lookup(company_.session(), ex_, prompter_);
        lookup.init();
        prompter_.answer(PromptButton::Ok);  // the texts changed
        prompter_.answer(PromptButton::Ok);  // the RPN not stored
        prompter_.answer(PromptButton::Ok);  // "Lookup Successful"
        ASSERT_TRUE(lookup.requestRpns());
        EXPECT_EQ(prompter_.pending(), 0u);
        std::string told;
        for (std::size_t i = shown; i < prompter_.shown().size(); ++i)
            told += prompter_.shown()[i].caption + ": " + prompter_.shown()[i].text + "\n";
        EXPECT_NE(told.find("Reply Texts Changed to Fit the Tables: "), std::string::npos) << told;
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        EXPECT_NE(told.find("the employment ID (EMPL_ID) \"一\" has characters that cannot be "
                            "stored; RPN not stored"),
                  std::string::npos)
            << told;

        auto header = company_.db().cursor("RPNHeader");
        ASSERT_TRUE(header.last());
        EXPECT_EQ(header.getString("ER_Name"), c.storedEmployer);
        // RPN_Ref links the header, its errors and its RPNs; filtering on it keeps earlier cases'
        // rows out, since the tables accumulate across cases.
        const int ref = static_cast<int>(header.getInt("RPN_Ref"));
        auto errors = company_.db().cursor("ROSErrors");
        ASSERT_TRUE(errors.last());
        EXPECT_EQ(errors.getInt("RPN_Ref"), ref);
        EXPECT_EQ(errors.getString("Code"), "4001");
        EXPECT_EQ(errors.getString("DESC"), c.storedDescription);
        // Both employees' RPNs are stored and applied.
        std::vector<std::string> stored;
        auto rpns = company_.db().cursor("RPN");
        for (bool ok = rpns.first(); ok; ok = rpns.next())
            if (rpns.getInt("RPN_Ref") == ref)
                stored.push_back(TrimBlanks(rpns.getString("PPSNUM")) + " " +
                                 TrimBlanks(rpns.getString("Note")));
        EXPECT_EQ(stored, (std::vector<std::string>{"1234567T Matched on PPSN and Emp ID",
                                                    "7654321W Matched on PPSN and Emp ID"}));
        auto e = company_.db().cursor("EMPLOYEE");
        // Employee 3 holds the first RPN and employee 4 the second, so both were applied even with
        // the reply's texts changed.
        for (bool ok = e.first(); ok; ok = e.next())
            EXPECT_EQ(TrimBlanks(e.getString("RPNNum")),
                      std::to_string(e.getInt("EMPNO") == 3 ? first : second));
    }
}

// Applying a reply can ask whether an employee without an employment ID
// takes the RPN's.  Nothing may ask while the reply's action is open, so
// each question is asked with the action rolled back and the reply is
// stored again with the answer: the user sees each question once, in
// order, and the reply is stored once, with every answer followed.
TEST(RpnLookupQuestions, MismatchQuestionsAreAskedOutsideTheActionInTheirOrder) {
    tvtest::CompanyFixture company;
    AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}});
    for (const auto& [empNo, first, last, ppsn] :
         {std::tuple{1, "Ann", "Aaa", "1234567T"}, std::tuple{2, "Bob", "Bbb", "7654321K"}})
        AddRow("EMPLOYEE", {{"EMPNO", empNo},
                            {"FNAME", first},
                            {"LNAME", last},
                            {"RSINO", ppsn},
                            {"EMPL_ID", ""},
                            {"TaxBasis", "E"}});
    // Every RPN carries employment ID "5" while both employees have a blank ID, so each RPN raises
    // the mismatch question.
    auto rpn = [](const char* ppsn, const char* family) {
        return std::string(R"({"rpnNumber":"1","employeeID":{"employeePpsn":")") + ppsn +
               R"(","employmentID":"5"},"rpnIssueDate":"2025-02-20","name":{"firstName":"X",)"
               R"("familyName":")" +
               family +
               R"("},"effectiveDate":"2025-01-01","endDate":"2025-12-31",)"
               R"("incomeTaxCalculationBasis":"CUMULATIVE","taxRates":[],"uscStatus":"ORDINARY"})";
    };
    const auto file = company / "rpns.json";
    // The reply lists the second employee first: questions follow the
    // family names, as the RPNs are applied.
    std::ofstream(file) << R"({"employerName":"E","employerRegistrationNumber":"9001234H",)"
                           R"("taxYear":2025,"dateTimeEffective":"2025-02-20T09:00:00","rpns":[)" +
                               rpn("7654321K", "Bbb") + "," + rpn("1234567T", "Aaa") + "]}";
    auto question = [](const char* name, const char* ppsn) {
        return std::string("Employee ") + name + "\r\nPPSN: " + ppsn +
               "\r\n\r\nRPN Employment ID : 5\r\nFile Employment ID is blank\r\n\r\n"
               "Change Employee Record to match RPN Employment ID ? ";
    };

    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    // Yes answers Ann's question, No answers Bob's, and Ok answers the summary.
    prompter.answer(PromptButton::Yes).answer(PromptButton::No).answer(PromptButton::Ok);
    RpnExchange ex;
    ex.now = [] { return DateTime{Date::fromYmd(2025, 3, 17), 36000}; };
    RpnLookup lookup(company.session(), ex, prompter);
    lookup.init();
    ASSERT_TRUE(lookup.importFile(file));

    // Ann is asked first, though the file lists Bob first: questions follow the surnames Aaa and
    // Bbb.
    EXPECT_EQ(prompter.shownTexts(),
              (std::vector<std::string>{
                  question("Ann Aaa", "1234567T"), question("Bob Bbb", "7654321K"),
                  "Lookup Successful\r\n\r\nRPNs Retrieved: 2\r\n\r\nNo Errors\r\n\r\n"
                  "Employees Updated: 1"}));
    EXPECT_EQ(prompter.shown().at(0).caption, "Mismatch with Revenue Records");
    EXPECT_EQ(prompter.shown().at(0).icon, PromptIcon::Warning);
    // The scripted prompter recorded no failures: every message shown found a queued answer of the
    // kind it asked for.
    EXPECT_TRUE(prompter.failures().empty());
    auto employee = company.db().cursor("EMPLOYEE");
    employee.setTag("Tag1");
    ASSERT_TRUE(employee.seek(1.0));  // Yes: takes the ID and the RPN
    EXPECT_EQ(TrimBlanks(employee.getString("EMPL_ID")), "5");
    EXPECT_EQ(TrimBlanks(employee.getString("RPNNum")), "1");
    ASSERT_TRUE(employee.seek(2.0));  // No: left as it was
    EXPECT_EQ(TrimBlanks(employee.getString("EMPL_ID")), "");
    EXPECT_EQ(TrimBlanks(employee.getString("RPNNum")), "");
    // The runs that stopped at a question left nothing behind.
    EXPECT_EQ(company.db().cursor("RPNHeader").count(), 1u);
    // Exactly one audit line for the look-up, so the runs stopped by questions left no audit
    // entries.
    int lookups = 0;
    auto audit = company.db().cursor("TRANSLOG");
    for (bool ok = audit.first(); ok; ok = audit.next())
        lookups += TrimBlanks(audit.getString("AUDDET1")) == "RPN lookup: 2 RPNs";
    EXPECT_EQ(lookups, 1);
}

}  // namespace

namespace {

TEST(RpnLookupDates, ALookupIsDueAfterTheLastWorkingDayAndTheDateOnlyMovesBack) {
    tvtest::CompanyFixture company;
    // Friday, 14 March 2025, stored as the date of the last check.
    const Date friday = Date::fromYmd(2025, 3, 14);
    AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}, {"RPN_LDate", friday}});
    struct Case {
        Date today;
        bool due;
    } cases[] = {
        {friday, false},                      // the day of the last check
        {Date::fromYmd(2025, 3, 16), false},  // Sunday: the last working day is that Friday
        {Date::fromYmd(2025, 3, 17), true},   // Monday
    };
    for (const Case& c : cases) {
        RpnExchange ex;
        // The clock captures the case by reference; it is only called during this iteration, while
        // c is still alive.
        ex.now = [&c] { return DateTime{c.today, 3600}; };
        RpnLookup lookup(company.session(), ex, CurrentPrompter());
        lookup.init();
        EXPECT_EQ(lookup.checkDate(), friday);
        // A stored check date is not locked, unlike a company never looked up, whose first date is
        // locked.
        EXPECT_FALSE(lookup.checkDateLocked());
        EXPECT_EQ(lookup.lookupDue(), c.due) << c.today.toIso();
    }
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    RpnLookup lookup(company.session(), RpnExchange{}, prompter);
    lookup.init();
    prompter.answer(PromptButton::Ok);
    // 20 March 2025 is after the stored Friday and is refused with a message under this caption;
    // the earlier 1 February is accepted and becomes the check date.
    EXPECT_FALSE(lookup.setCheckDate(Date::fromYmd(2025, 3, 20)));
    EXPECT_EQ(prompter.shown().back().caption, "Check RRNs Issued Since");
    EXPECT_TRUE(lookup.setCheckDate(Date::fromYmd(2025, 2, 1)));
    EXPECT_EQ(lookup.checkDate(), Date::fromYmd(2025, 2, 1));

    // Never looked up in a test environment: the first date is September's.
    tvtest::CompanyFixture fresh;
    AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}});
    RpnExchange test;
    // With flags.pit3 set, a company never looked up starts from 1 September 2024 rather than the
    // 1 November 2024 seen in the first look-up test.
    test.flags.pit3 = true;
    RpnLookup first(fresh.session(), test, CurrentPrompter());
    first.init();
    EXPECT_EQ(first.checkDate(), Date::fromYmd(2024, 9, 1));
    EXPECT_TRUE(first.checkDateLocked());
}

}  // namespace

namespace {

// The revenue forms list employees in the one order of surnames the rest of
// the program uses: "Ó Briain" among the O's and "de Búrca" among the D's,
// not after "Wisniewski" as the bytes of the names would put them.
TEST(RevenueListsOrder, EmployeesAreListedInTheOneOrderOfSurnames) {
    tvtest::CompanyFixture company;
    AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}});
    const std::tuple<int, const char*, const char*> people[] = {
        {1, "Anna", "Wisniewski"}, {2, "Seán", "Ó Briain"}, {3, "Cian", "de Búrca"},
        {4, "Áine", "Ó Briain"},   {5, "Liam", "O'Brien"},  {6, "Mark", "Doyle"}};
    for (const auto& [empNo, first, last] : people) {
        AddRow("EMPLOYEE", {{"EMPNO", empNo},
                            {"FNAME", first},
                            {"LNAME", last},
                            {"RSINO", "1234567T"},
                            {"EMPL_ID", std::to_string(empNo).c_str()},
                            {"RPNNum", "1"},
                            {"LASTPROC", 1}});
        // Reset Payments to Re-submit lists the employees with a payment.
        AddRow("PAYMENT", {{"EMPNO", empNo}, {"WEEKNO", 1}, {"PayNdx", "01"}});
        // Each person also gets a ceased copy numbered 10 higher with the same names; the ceased
        // list is compared after subtracting 10.
        AddRow("EMPLOYEE", {{"EMPNO", empNo + 10},
                            {"FNAME", first},
                            {"LNAME", last},
                            {"RSINO", "7654321T"},
                            {"EMPL_ID", std::to_string(empNo).c_str()},
                            {"CEASED", true},
                            {"FINISHDATE", Date::fromYmd(2025, 2, 28)}});
    }
    // de Búrca, Doyle, then Ó Briain (Áine before Seán), O'Brien and Wisniewski: "Briain" comes
    // before "Brien" because a sorts before e, and "de" sorts among the D's.
    const std::vector<int> order{3, 6, 4, 2, 5, 1};
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    RpnExchange ex;
    RpnLookup lookup(company.session(), ex, prompter);
    lookup.init();
    std::vector<int> withRpn;
    for (const EmployeeWithRpn& row : lookup.employeesWithRpn()) withRpn.push_back(row.empNo);
    EXPECT_EQ(withRpn, order);
    lookup.listCeasedEmployees();
    std::vector<int> ceased;
    for (const RpnEmployeeRow& row : lookup.ceasedEmployees()) ceased.push_back(row.empNo - 10);
    EXPECT_EQ(ceased, order);
    // The resubmit list is built from the payroll data; only employees 1 to 6 have a PAYMENT row,
    // so the ceased copies are absent and the order must match the same list.
    ResubmitController resubmit(company.session().PayrollData(), prompter);
    std::vector<int> processed;
    for (const ResubmitEmployee& e : resubmit.employees()) processed.push_back(e.empNo);
    EXPECT_EQ(processed, order);
}

}  // namespace
