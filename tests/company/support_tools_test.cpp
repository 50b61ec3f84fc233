// The support tools: development settings, the test-employee import with
// its refusals, and the call-back e-mail, sent through a real SMTP server
// on 127.0.0.1.
#include "company/support_tools.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "common/test_support.h"
#include "data/company_options.h"
#include "data/scrambler_keys.h"
#include "platform/mail_test_server.h"
#include "platform/prompts.h"
#include "platform/values/text.h"
#include "rules/scrambler.h"

namespace fs = std::filesystem;

namespace tv {
namespace {

void WriteText(const fs::path& p, const std::string& text) {
    // Binary mode keeps the \r\n breaks in the JSON texts byte for byte.
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// ---- Development settings ---------------------------------------------------------

TEST(DevelopmentSettings, EnvironmentFollowsTheOptionsAndEachChoiceWritesBoth) {
    struct Case {
        int pitData, pit3Data;
        OnlineEnvironment expected;
    };
    // PIT3Data outranks PITData, so with both set the environment is Pit3; with neither it is
    // Live.
    for (const Case& c : std::vector<Case>{{0, 0, OnlineEnvironment::Live},
                                           {1, 0, OnlineEnvironment::Pit4},
                                           {0, 1, OnlineEnvironment::Pit3},
                                           {1, 1, OnlineEnvironment::Pit3}})
        EXPECT_EQ(EnvironmentOfOptions(c.pitData, c.pit3Data), c.expected)
            << c.pitData << "/" << c.pit3Data;

    tvtest::TempDir dir;
    // A folder with nothing written reads as options hidden and the Live environment.
    EXPECT_FALSE(ReadDevelopmentSettings(dir.path()).showOptions);
    EXPECT_EQ(ReadDevelopmentSettings(dir.path()).environment, OnlineEnvironment::Live);
    struct Write {
        OnlineEnvironment env;
        int pitData, pit3Data;
    };
    // Live last: after a test environment it must clear both options.
    for (const Write& w : std::vector<Write>{{OnlineEnvironment::Pit4, 1, 0},
                                             {OnlineEnvironment::Pit3, 0, 1},
                                             {OnlineEnvironment::Live, 0, 0}}) {
        // Each write sets both options, clearing the other environment's: Pit4 writes 1/0, Pit3
        // 0/1 and Live 0/0, and reading back gives the environment written.
        WriteOnlineEnvironment(dir.path(), w.env);
        EXPECT_EQ(ReadOptSetting(dir.path(), "PITData", "ROS"), w.pitData);
        EXPECT_EQ(ReadOptSetting(dir.path(), "PIT3Data", "ROS"), w.pit3Data);
        EXPECT_EQ(ReadDevelopmentSettings(dir.path()).environment, w.env);
    }
    // The flag is stored as ShowOptions 1 or 0 in the same ROS section as the environment options.
    WriteShowTestPanelOptions(dir.path(), true);
    EXPECT_EQ(ReadOptSetting(dir.path(), "ShowOptions", "ROS"), 1);
    EXPECT_TRUE(ReadDevelopmentSettings(dir.path()).showOptions);
    WriteShowTestPanelOptions(dir.path(), false);
    EXPECT_EQ(ReadOptSetting(dir.path(), "ShowOptions", "ROS"), 0);
}

// ---- Reading the test-employee file -------------------------------------------------

TEST(TestEmployeeFile, ArraysAndObjectsAreReadAndIncompleteEntriesNamed) {
    // skipped holds one entry per element left out; error is non-empty only when the text as a
    // whole cannot be read.
    struct Case {
        const char* label;
        std::string text;
        std::vector<TestEmployee> entries;
        std::size_t skipped;
        bool error;
    };
    // The first array case spells the first PPSN with a lower-case t, so the expected entry shows
    // the number is stored upper-cased.
    const TestEmployee ann{"Ann", "Byrne", "1234567T"};
    const TestEmployee liam{"Liam", "Walsh", "7654321W"};
    // In the mixed case four elements are skipped, one with no ppsn, one whose first name is a
    // number, one whose surname is a single blank, and a bare string, and only the complete entry
    // is kept. Broken JSON and a string at the top level both give an error and no entries.
    const std::vector<Case> cases = {
        {"array",
         R"([{"firstName":"Ann","surName":"Byrne","ppsn":"1234567t"},
                     {"firstName":"Liam","surName":"Walsh","ppsn":"7654321W"}])",
         {ann, liam},
         0,
         false},
        {"object of entries",
         R"({"a":{"firstName":"Ann","surName":"Byrne","ppsn":"1234567T"}})",
         {ann},
         0,
         false},
        // The lines are joined before parsing, so a value broken over two
        // lines reads as one.
        {"value broken over lines",
         "[{\"firstName\":\"An\r\nn\",\"surName\":\"Byrne\",\"ppsn\":"
         "\"1234567T\"}]",
         {ann},
         0,
         false},
        {"missing ppsn, number name, blank surname",
         R"([{"firstName":"Ann","surName":"Byrne"},{"firstName":7,"surName":"X","ppsn":"1"},
             {"firstName":"Ann","surName":" ","ppsn":"1234567T"},
             {"firstName":"Liam","surName":"Walsh","ppsn":"7654321W"}, "text"])",
         {liam},
         4,
         false},
        {"not JSON", "[{\"firstName\":", {}, 0, true},
        {"top level is text", "\"8123456TH\"", {}, 0, true},
    };
    for (const Case& c : cases) {
        const TestEmployeeList list = ParseTestEmployees(c.text);
        EXPECT_EQ(list.entries, c.entries) << c.label;
        EXPECT_EQ(list.skipped.size(), c.skipped) << c.label;
        EXPECT_EQ(!list.error.empty(), c.error) << c.label;
    }
}

TEST(TestEmployeeFile, EmployerNumberAndTestCompanies) {
    // The employer number is the file name up to its first underscore; with no underscore the
    // whole file name comes back.
    EXPECT_EQ(TestEmployerNumber("/data/2025/8123456TH_test.json"), "8123456TH");
    EXPECT_EQ(TestEmployerNumber("/data/abc.json"), "abc.json");
    struct Case {
        int pitData, pit3Data;
        const char* regNo;
        bool demo, test;
    };
    // Either PIT option, the demo flag, or the registration number the test files carry makes a
    // test company; a live number or an empty one with no option set does not.
    for (const Case& c : std::vector<Case>{{0, 0, "1234567T", false, false},
                                           {0, 0, "", false, false},
                                           {1, 0, "1234567T", false, true},
                                           {0, 1, "1234567T", false, true},
                                           {0, 0, "8123456TH", false, true},
                                           {0, 0, "1234567T", true, true}})
        EXPECT_EQ(IsTestCompany(c.pitData, c.pit3Data, c.regNo, c.demo), c.test)
            << c.pitData << c.pit3Data << c.regNo << c.demo;
}

// ---- The import ---------------------------------------------------------------------

class TestImport : public ::testing::Test {
protected:
    // The account starts with a live-style registration number, NEXTEMP 0 and PAYINTER 1, so each
    // test can see whether the import changed them.
    void SetUp() override {
        company_.addAccountRow();
        tvtest::InAction([] {
            auto acc = tvtest::Session().PayrollData().cursor("ACCOUNT");
            acc.first();
            acc.edit();
            acc.setString("EMPREGNO", "1234567T");
            acc.setInt("NEXTEMP", 0);
            acc.setInt("PAYINTER", 1);
            acc.post();
        });
    }
    // PIT3Data 1 is enough for IsTestCompany, and the import refuses any company for which that is
    // false.
    void makeTestCompany() { WriteOptSetting(company_.path(), "PIT3Data", "ROS", 1); }
    fs::path file(const std::string& name, const std::string& text) {
        const fs::path p = files_ / name;
        WriteText(p, text);
        return p;
    }
    std::string account(const char* field) {
        auto acc = company_.db().cursor("ACCOUNT");
        acc.first();
        return acc.getString(field);
    }
    int employeeCount() {
        auto e = company_.db().cursor("EMPLOYEE");
        int n = 0;
        for (bool ok = e.first(); ok; ok = e.next()) ++n;
        return n;
    }
    // The path is given in quotes and one Ok answer is queued for the closing message. run returns
    // the import's result, -1 when it refuses, and closes all tables before the checks open their
    // own cursors.
    int run(const fs::path& p, TestPayPeriod period) {
        TestEmployeeImport import(company_.session(), prompts_);
        import.selectFile("\"" + p.string() + "\"");
        prompts_.answer(PromptButton::Ok);
        const int n = import.run(period);
        company_.db().closeAll();
        return n;
    }

    tvtest::CompanyFixture company_;
    tvtest::TempDir files_;
    ScriptedPrompter prompts_;
    // Declared after prompts_, so the scripted prompter is installed once it exists and
    // uninstalled before it is destroyed.
    ScopedPrompter scope_{prompts_};
    // The two complete entries are split by \r\n, which the reader joins before parsing.
    const std::string twoEmployees_ =
        "[{\"firstName\":\"Ann\",\"surName\":\"Byrne\",\"ppsn\":\"1234567T\"},\r\n"
        " {\"firstName\":\"Liam\",\"surName\":\"Walsh\",\"ppsn\":\"7654321W\"}]";
};

// The import used to take any file name as the employer number and write it
// into whatever company was open: a live employer got invented employees
// and a number that was no registration number at all.
TEST_F(TestImport, RefusesAMissingFileANonTestNumberAndALiveCompany) {
    struct Case {
        const char* label;
        bool testCompany;
        fs::path file;
        std::string message;
    };
    // A file that does not exist, a name not starting with a test registration number, a live
    // number as prefix, and a good test file in a live company are each refused.
    const std::vector<Case> cases = {
        {"no file", true, files_ / "8123456TH_none.json", "Select a file to import"},
        {"name is no registration number", true, file("employees.json", twoEmployees_),
         "The file name must begin with the test employer's registration number"},
        {"live registration number", true, file("1234567TA_list.json", twoEmployees_),
         "The file name must begin with the test employer's registration number"},
        {"live company", false, file("8123456TH_test.json", twoEmployees_),
         "This company works with the live Revenue service"},
    };
    for (const Case& c : cases) {
        WriteOptSetting(company_.path(), "PIT3Data", "ROS", c.testCompany ? 1 : 0);
        // Each refusal returns -1, and its message is checked as a prefix by rfind at position 0.
        // The account's number, its PAYINTER and the EMPLOYEE table stay as SetUp left them.
        EXPECT_EQ(run(c.file, TestPayPeriod::Month), -1) << c.label;
        ASSERT_FALSE(prompts_.shown().empty());
        EXPECT_EQ(prompts_.shown().back().text.rfind(c.message, 0), 0u)
            << c.label << ": " << prompts_.shown().back().text;
        EXPECT_EQ(TrimBlanks(account("EMPREGNO")), "1234567T") << c.label;
        EXPECT_EQ(employeeCount(), 0) << c.label;
    }
    auto acc = company_.db().cursor("ACCOUNT");
    acc.first();
    EXPECT_EQ(acc.getInt("PAYINTER"), 1);
}

TEST_F(TestImport, AddsNewEmployeesOnceAndStoresTheEmployerEachTime) {
    makeTestCompany();
    const fs::path p = file("8123456TH_test.json", twoEmployees_);
    // Fortnight stores PAYINTER 2 and PAYPERIOD F; NEXTEMP starts at 0, the two employees get
    // numbers 1 and 2, and NEXTEMP ends at 3.
    EXPECT_EQ(run(p, TestPayPeriod::Fortnight), 2);
    EXPECT_EQ(prompts_.shown().back().text, "Test Employees Imported: 2\r\nEmployer: 8123456TH");
    EXPECT_EQ(TrimBlanks(account("EMPREGNO")), "8123456TH");
    {
        auto acc = company_.db().cursor("ACCOUNT");
        acc.first();
        EXPECT_EQ(acc.getInt("PAYINTER"), 2);
        EXPECT_EQ(acc.getInt("NEXTEMP"), 3);
        auto e = company_.db().cursor("EMPLOYEE");
        ASSERT_TRUE(e.first());
        EXPECT_EQ(e.getInt("EMPNO"), 1);
        EXPECT_EQ(TrimBlanks(e.getString("FNAME")), "Ann");
        EXPECT_EQ(TrimBlanks(e.getString("LNAME")), "Byrne");
        EXPECT_EQ(TrimBlanks(e.getString("RSINO")), "1234567T");
        EXPECT_EQ(TrimBlanks(e.getString("EMPL_ID")), "01");
        EXPECT_EQ(TrimBlanks(e.getString("PAYPERIOD")), "F");
        EXPECT_EQ(TrimBlanks(e.getString("TAXBASIS")), "E");
        EXPECT_TRUE(e.isBlank("STARTDATE"));
        EXPECT_EQ(TrimBlanks(e.getString("EXTFMUSC")), "N");
        EXPECT_EQ(TrimBlanks(e.getString("EXT_PRSI")), "N");
        EXPECT_EQ(e.getMoney("BASICPAY"), Money::fromEuros(12));
        EXPECT_EQ(e.getMoney("UNITS"), Money::fromEuros(37));
        EXPECT_EQ(e.getMoney("HRS1"), Money::fromEuros(37));
        EXPECT_EQ(e.getMoney("HRSFACT"), Money::fromEuros(1));
        EXPECT_EQ(TrimBlanks(e.getString("AUTORATE")), "Normal Hours");
        EXPECT_TRUE(e.getBool("AUTOUPD"));
        ASSERT_TRUE(e.next());
        EXPECT_EQ(e.getInt("EMPNO"), 2);
        EXPECT_EQ(TrimBlanks(e.getString("LNAME")), "Walsh");
        company_.db().closeAll();
    }

    // Again, monthly: nobody new, but the interval is stored afresh.
    EXPECT_EQ(run(p, TestPayPeriod::Month), 0);
    // The second run adds no one, so EMPLOYEE keeps 2 rows and NEXTEMP stays 3, yet Month rewrites
    // PAYINTER to 3.
    EXPECT_EQ(prompts_.shown().back().text, "Test Employees Imported: 0\r\nEmployer: 8123456TH");
    EXPECT_EQ(employeeCount(), 2);
    auto acc = company_.db().cursor("ACCOUNT");
    acc.first();
    EXPECT_EQ(acc.getInt("PAYINTER"), 3);
    EXPECT_EQ(acc.getInt("NEXTEMP"), 3);
}

TEST_F(TestImport, AFileThatIsNotJsonAddsNobodyButStoresTheEmployer) {
    makeTestCompany();
    // Unparseable text returns 0 rather than -1: an error prompt names the bad JSON and no
    // employee is added, yet the employer number from the file name still replaces the account's.
    EXPECT_EQ(run(file("9123456TH_bad.json", "[{\"firstName\": \"Ann\""), TestPayPeriod::Week), 0);
    EXPECT_EQ(prompts_.shown().back().icon, PromptIcon::Error);
    EXPECT_NE(prompts_.shown().back().text.find("not a valid JSON"), std::string::npos);
    EXPECT_EQ(employeeCount(), 0);
    EXPECT_EQ(TrimBlanks(account("EMPREGNO")), "9123456TH");
}

// ---- The call-back e-mail -------------------------------------------------------------

TEST(CallbackMail, BodySubjectAndCompanyDetails) {
    // The subject puts the product name and year before the topic; the body lists company,
    // contact, phone and version lines, each ended by \r\n, then a blank line before the caller's
    // text.
    EXPECT_EQ(CallbackSubject("Orphan Submission Records"),
              "TVY Payroll 2025 Orphan Submission Records");
    EXPECT_EQ(CallbackBody("Murphy Ltd", "Aoife", "01 555 0101", "Line one.\r\nLine two.\r\n"),
              "Company: Murphy Ltd\r\nContact: Aoife\r\nPhone: 01 555 0101\r\nVersion: "
              "25.00.00\r\n\r\nLine one.\r\nLine two.\r\n");

    // With server, port, user and sender set but no SMTP_EPW, the SMTP account is not usable.
    tvtest::CompanyFixture company;
    company.addAccountRow();
    tvtest::InAction([] {
        auto acc = tvtest::Session().PayrollData().cursor("ACCOUNT");
        acc.first();
        acc.edit();
        acc.setString("CONAME", "Murphy Ltd");
        acc.setString("CONTACTNAM", "Aoife");
        acc.setString("PHONENO", "01 555 0101");
        acc.setString("SMTP_SRVR", "mail.murphy.ie");
        acc.setString("SMTP_PORT", "465");
        acc.setString("SMTP_USRN", "payroll@murphy.ie");
        acc.setString("SMTP_FRM", "payroll@murphy.ie");
        acc.post();
    });
    // No password: only the user's own mail program is offered.
    CallbackCompany c = ReadCallbackCompany(company.session());
    EXPECT_EQ(c.name, "Murphy Ltd");
    EXPECT_EQ(c.phone, "01 555 0101");
    EXPECT_FALSE(c.smtp.usable());
    EXPECT_FALSE(c.nextVersionTest);
    tvtest::InAction([] {
        auto acc = tvtest::Session().PayrollData().cursor("ACCOUNT");
        acc.first();
        acc.edit();
        // SMTP_EPW is stored scrambled with the SMTP key and read back in clear; PITData 1 then
        // sets nextVersionTest.
        acc.setString("SMTP_EPW", ScrambleText("Pa55word", ScramblerKey(ScrambledPassword::Smtp)));
        acc.post();
    });
    WriteOptSetting(company.path(), "PITData", "ROS", 1);
    c = ReadCallbackCompany(company.session());
    EXPECT_EQ(c.smtp.password, "Pa55word");
    EXPECT_TRUE(c.smtp.usable());
    EXPECT_TRUE(c.nextVersionTest);
    company.db().closeAll();
}

// Points the account at the local server, with the test user as both login and sender.
SupportSmtpAccount Account(int port) {
    return {"127.0.0.1", std::to_string(port), tvtest::kUser, tvtest::kPassword, tvtest::kUser};
}

// Every test sends this same call-back, so the delivered message can be compared field by field.
MailMessage Callback() {
    return CallbackMessage(tvtest::kUser, "support@tallyvane.ie", "",
                           CallbackSubject("Orphan Submission Records"),
                           CallbackBody("Murphy Ltd", "Aoife", "01 555 0101", "Please call."));
}

// The call-back used to fall back to a plain attempt with the password
// when both encrypted ones failed: a server (or a man in the middle) that
// offers no TLS got the credentials and the message in the clear.
TEST(CallbackMail, AServerWithoutTlsGetsNeitherPasswordNorMessage) {
    tvtest::TempDir dir;
    tvtest::SmtpServer server(dir / "srv", "plain");
    // Against a server offering no TLS both attempts fail in order, implicit TLS then STARTTLS.
    // The EHLO on the wire shows the STARTTLS attempt connected, yet no AUTH or MAIL FROM
    // followed, and the password is in neither the wire log nor the error text.
    const SupportSmtpOutcome out = SendSupportMail(Account(server.port()), Callback());
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.tried,
              (std::vector<SmtpSecurity>{SmtpSecurity::ImplicitTls, SmtpSecurity::StartTls}));
    EXPECT_FALSE(server.delivered());
    EXPECT_EQ(server.authLog(), "");
    const std::string wire = server.wire();
    EXPECT_NE(wire.find("EHLO"), std::string::npos) << "the STARTTLS attempt reached the server";
    EXPECT_EQ(wire.find("AUTH"), std::string::npos) << wire;
    EXPECT_EQ(wire.find("MAIL FROM"), std::string::npos) << wire;
    EXPECT_EQ(wire.find(tvtest::kPassword), std::string::npos);
    EXPECT_EQ(out.error.find(tvtest::kPassword), std::string::npos);
}

TEST(CallbackMail, ImplicitTlsFirstThenStartTls) {
    tvtest::TempDir dir;
    const tvtest::TestCertificate cert = tvtest::MakeCertificate(dir.path());
    {
        tvtest::SmtpServer server(dir / "smtps", "smtps", &cert);
        // The implicit-TLS server accepts the first attempt, so StartTls is never tried; the test
        // certificate goes in as the third argument, which the plain-server test leaves out.
        const SupportSmtpOutcome out =
            SendSupportMail(Account(server.port()), Callback(), cert.cert);
        ASSERT_TRUE(out.ok) << out.error;
        EXPECT_EQ(out.tried, std::vector<SmtpSecurity>{SmtpSecurity::ImplicitTls});
        ASSERT_TRUE(server.delivered());
    }
    tvtest::SmtpServer server(dir / "starttls", "starttls", &cert);
    // A STARTTLS-only server makes the implicit attempt fail first; the message then arrives over
    // TLS, and the auth log shows no login made before TLS.
    const SupportSmtpOutcome out = SendSupportMail(Account(server.port()), Callback(), cert.cert);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.tried,
              (std::vector<SmtpSecurity>{SmtpSecurity::ImplicitTls, SmtpSecurity::StartTls}));
    ASSERT_TRUE(server.delivered());
    const QJsonObject msg = server.message();
    EXPECT_TRUE(msg["tls"].toBool());
    EXPECT_EQ(server.authLog().find("tls=False"), std::string::npos) << server.authLog();
    EXPECT_EQ(msg["rcpt"].toArray(), QJsonArray{"support@tallyvane.ie"});
    EXPECT_EQ(msg["to"].toString(), "Tallyvane Support <support@tallyvane.ie>");
    EXPECT_EQ(msg["subject"].toString(), "TVY Payroll 2025 Orphan Submission Records");
    // The delivered body ends with \r\n although the text given to CallbackBody had none.
    EXPECT_EQ(msg["body"].toString().toStdString(),
              "Company: Murphy Ltd\r\nContact: Aoife\r\nPhone: 01 555 0101\r\nVersion: "
              "25.00.00\r\n\r\nPlease call.\r\n");
}

}  // namespace
}  // namespace tv
