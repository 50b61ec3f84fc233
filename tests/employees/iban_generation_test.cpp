// IBAN generation: which records qualify and why the others do not, the
// BIC of the sort code's bank (its 8-character form, with the bank's name
// found for it), IBANs that an outside checker (python3-stdnum) accepts,
// the day's log written before anything changes, and an audit row per
// record changed.

#include "employees/iban_generation.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "common/test_support.h"
#include "data/data_root.h"
#include "data/table_names.h"
#include "platform/prompts.h"
#include "platform/values/clock.h"
#include "platform/values/text.h"
#include "rules/iban_sepa.h"

namespace fs = std::filesystem;
using tv::IbanOutcome;
using tvtest::AddRow;

namespace {

// python3-stdnum's verdict on each IBAN.
bool StdnumAccepts(const std::vector<std::string>& ibans, std::string& complaint) {
    // python -c puts "-c" in sys.argv[0], so argv[1:] holds exactly the IBANs appended below. The
    // script prints the ones it rejects and exits with 1 when any fail.
    QStringList args{"-c",
                     "import sys\nfrom stdnum import iban\n"
                     "bad = [a for a in sys.argv[1:] if not iban.is_valid(a)]\n"
                     "print(' '.join(bad)); sys.exit(1 if bad else 0)"};
    for (const auto& i : ibans) args << QString::fromStdString(i);
    QProcess p;
    p.start("/usr/bin/python3", args);
    // A run that does not finish within 60 seconds, or never starts, counts as a rejection and
    // leaves complaint unchanged.
    if (!p.waitForFinished(60000)) return false;
    // Both streams go into complaint, so a Python error such as a missing stdnum module also shows
    // in the test failure.
    complaint = p.readAllStandardOutput().toStdString() + p.readAllStandardError().toStdString();
    return p.exitCode() == 0;
}

tv::DateTime At(int h, int m) {
    // The time is seconds since midnight on 14/03/2025, so At(9, 30) is 9*3600 + 30*60 = 34200.
    return tv::DateTime{tv::Date::fromYmd(2025, 3, 14), h * 3600 + m * 60};
}

class IbanGenerationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This seeds two banks, one BIC with the XXX branch and one in 8-character form, a company
        // account at the second bank, and six employees each built to reach one outcome of the
        // plan.
        AddRow(tv::tbl::Banks, {{"NSC", "931152"}, {"BIC", "AIBKIE2DXXX"}});
        AddRow(tv::tbl::Banks, {{"NSC", "900017"}, {"BIC", "BOFIIE2D"}});
        AddRow(tv::tbl::Account,
               {{"VERSION", "25.0000"}, {"BANKCODE", "900017"}, {"ACCODE", "12345678"}});
        Employee(1, "931152", "87654321");
        Employee(2, "931152", "11111111", "AIBKIE2D");  // BIC set, no IBAN
        Employee(3, "931152", "1234567");
        Employee(4, "123456", "22222222");  // no bank for the sort code
        Employee(5, "", "33333333");
        Employee(6, "90001", "44444444");
    }
    static void Employee(int no, const char* sort, const char* acc, const char* bic = "") {
        AddRow(tv::tbl::Employee, {{"EMPNO", no},
                                   {"LNAME", "Kelly"},
                                   {"FNAME", "Sean"},
                                   {"SORTCODE", sort},
                                   {"ACCNO", acc},
                                   {"BIC", bic}});
    }
    // This is a linear scan over all employees, and "?" is returned for a number that is not
    // found.
    std::string Field(int no, std::string_view field) {
        auto emp = company_.db().cursor(tv::tbl::Employee);
        for (bool ok = emp.first(); ok; ok = emp.next())
            if (emp.getInt(tv::fld::EMPNO) == no) return emp.getString(field);
        return "?";
    }
    tv::IbanGenerationController Controller(tv::Prompter& p) {
        int calls = 0;
        // The lambda keeps its own copy of calls, so successive calls give 09:30, 09:31 and so on.
        // The log's 09:30:00 start and 09:31:00 end below follow from this.
        return tv::IbanGenerationController(company_.db(), "Harbour Foods Ltd", p,
                                            [calls]() mutable { return At(9, 30 + calls++); });
    }

    tvtest::CompanyFixture company_;
    tvtest::TempDir home_;
    // env_ is declared after home_, so home_'s folder already exists when TALLYVANE_HOME is set to
    // its path.
    tvtest::ScopedEnv env_{"TALLYVANE_HOME", home_.path().string()};
};

TEST_F(IbanGenerationTest, PlanGivesEachRecordItsOutcome) {
    // The plan has one entry per employee in number order, with the company account last. Employee
    // 2 counts as populated because its BIC is set. Employee 3 has a 7-character account, 4 a sort
    // code with no bank, 5 blanks and 6 a 5-character sort code.
    const auto plan = tv::PlanIbanGeneration(company_.db());
    ASSERT_EQ(plan.size(), 7u);
    struct Want {
        IbanOutcome outcome;
        const char* reason;
    };
    const Want want[] = {{IbanOutcome::Updated, ""},
                         {IbanOutcome::Missing, "Already populated"},
                         {IbanOutcome::Missing,
                          "\xC3\x80"
                          "ccount Code not 8 characters"},
                         {IbanOutcome::Unable, "BIC for Sort Code 123456 not found"},
                         {IbanOutcome::Missing, "Sort Code or Account Code blank"},
                         {IbanOutcome::Missing, "Sort Code not 6 characters"},
                         {IbanOutcome::Updated, ""}};
    for (std::size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(plan[i].outcome, want[i].outcome) << i;
        EXPECT_EQ(plan[i].reason, want[i].reason) << i;
    }
    EXPECT_TRUE(plan[6].company);
    // An "XXX" branch is cut, and the bank is still named.
    EXPECT_EQ(plan[0].bic, "AIBKIE2D");
    EXPECT_EQ(plan[0].iban.size(), 22u);
    EXPECT_FALSE(plan[0].bankName.empty());
    EXPECT_EQ(tv::BankNameForBic8("AIBKIE2DXXX"), tv::BankNameForBIC("AIBKIE2D"));
}

TEST_F(IbanGenerationTest, UpdateWritesLogThenRecordsWithAuditRows) {
    tv::ScriptedPrompter prompter;
    auto c = Controller(prompter);
    prompter.answer(tv::PromptButton::Ok);
    ASSERT_TRUE(c.update());
    // The counts 2, 1 and 4 add up to the plan's 7 entries.
    EXPECT_EQ(prompter.shown().back().text,
              "Updated: 2\r\nUnable to generate: 1\r\nBlank or already populated: 4\r\n\r\n"
              "Update Complete");
    const std::string iban = Field(1, tv::fld::IBAN);
    EXPECT_EQ(Field(1, tv::fld::BIC), "AIBKIE2D");
    // Characters 4 to 7 hold the BIC's bank code, and 8 to 21 hold the sort code 931152 followed
    // by the account 87654321.
    EXPECT_EQ(iban.substr(4, 4), "AIBK");
    EXPECT_EQ(iban.substr(8, 14), "93115287654321");
    EXPECT_FALSE(tv::IsBlankText(Field(1, tv::fld::BANKNAME)));
    EXPECT_TRUE(tv::IsBlankText(Field(2, tv::fld::IBAN)));  // already populated: untouched
    auto acc = company_.db().cursor(tv::tbl::Account);
    acc.first();
    const std::string companyIban = tv::TrimBlanks(acc.getString(tv::fld::IBAN));
    std::string complaint;
    EXPECT_TRUE(StdnumAccepts({tv::TrimBlanks(iban), companyIban}, complaint)) << complaint;

    // There is one audit row per changed record, employee 1 first and the company last, and the
    // company's row names its own bank's BIC.
    auto log = company_.db().cursor(tv::tbl::TransLog);
    std::vector<std::string> audit;
    for (bool ok = log.first(); ok; ok = log.next())
        audit.push_back(tv::TrimBlanks(log.getString(tv::fld::AUDDET1)));
    EXPECT_EQ(audit, (std::vector<std::string>{"BIC AIBKIE2D generated", "Company BIC BOFIIE2D"}));

    // The log's name carries the clock's date, 14/03/2025, written as DD_MM_YYYY.
    const fs::path file = tv::YearFolder() / "Output" / "IBAN_Gen_14_03_2025.txt";
    EXPECT_EQ(c.logPath(), file);
    const std::string text = tvtest::ReadBytes(file);
    // rfind at position 0 checks that the log begins with exactly this text, which opens with a
    // CRLF before the company name.
    EXPECT_EQ(text.rfind("\r\nHarbour Foods Ltd\r\nIBAN Generation Session Start: 14/03/2025 "
                         "09:30:00\r\n\r\nUnable to generate IBAN: 1\r\n4      Kelly, Sean; BIC "
                         "for Sort Code 123456 not found\r\n\r\n\r\nBank Account IBANs Updated: "
                         "2\r\n1      Kelly, Sean\r\nCompany Bank A/c\r\n\r\n\r\nBank Account "
                         "details missing or already updated: 4\r\n",
                         0),
              0u)
        << text;
    // The log is in the system's code page: "À" is one byte.
    EXPECT_NE(text.find("3      Kelly, Sean; \xC0"
                        "ccount Code not 8 characters\r\n"),
              std::string::npos);
    // The end stamp is 09:31:00 because the controller's clock has already given 09:30 once.
    EXPECT_NE(text.find("IBAN Generation Session End: 14/03/2025 09:31:00\r\n"), std::string::npos);

    // A second run the same day appends, and finds nothing more to do.
    prompter.answer(tv::PromptButton::Ok);
    // Now 6 of the 7 entries count as missing or already updated, leaving only employee 4 unable.
    // The file keeps the first run's text as its prefix.
    ASSERT_TRUE(c.update());
    EXPECT_EQ(c.updatedCount(), 0);
    const std::string twice = tvtest::ReadBytes(file);
    EXPECT_EQ(twice.substr(0, text.size()), text);
    EXPECT_NE(twice.find("Bank Account details missing or already updated: 6", text.size()),
              std::string::npos);
}

TEST_F(IbanGenerationTest, ALogThatCannotBeWrittenChangesNothing) {
    fs::create_directories(tv::YearFolder());
    // A plain file named Output stops the folder from being made, so the log cannot be written. No
    // IBAN and no audit row are written, yet updateRun() still reports the attempt.
    std::ofstream(tv::YearFolder() / "Output") << "not a folder";
    tv::ScriptedPrompter prompter;
    auto c = Controller(prompter);
    prompter.answer(tv::PromptButton::Ok);
    EXPECT_FALSE(c.update());
    EXPECT_EQ(prompter.shown().back().icon, tv::PromptIcon::Error);
    EXPECT_NE(prompter.shown().back().text.find("No bank details were changed."),
              std::string::npos);
    EXPECT_TRUE(c.updateRun());
    EXPECT_TRUE(tv::IsBlankText(Field(1, tv::fld::IBAN)));
    EXPECT_EQ(company_.db().cursor(tv::tbl::TransLog).count(), 0u);
}

// The log a generation run made without a clock of its own: named with the
// program's clock's date and stamped with its time, after the tax year too.
TEST_F(IbanGenerationTest, TheLogIsNamedAndStampedByTheClock) {
    // With no clock argument the controller reads the program's clock, which ScopedClock sets. In
    // the second case the name and stamp keep 14/12/2026, and 31/12/2025 appears nowhere in the
    // log.
    const struct {
        tv::DateTime now;
        const char* name;
        const char* start;
    } cases[] = {
        {{tv::Date::fromYmd(2025, 6, 18), 11 * 3600},
         "IBAN_Gen_18_06_2025.txt",
         "IBAN Generation Session Start: 18/06/2025 11:00:00\r\n"},
        {{tv::Date::fromYmd(2026, 12, 14), 9 * 3600 + 15 * 60},
         "IBAN_Gen_14_12_2026.txt",
         "IBAN Generation Session Start: 14/12/2026 09:15:00\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is held only for this iteration, and each case gets its own prompter and
        // controller.
        tv::ScopedClock clock(c.now);
        tv::ScriptedPrompter prompter;
        tv::IbanGenerationController generation(company_.db(), "Harbour Foods Ltd", prompter);
        const fs::path file = tv::YearFolder() / "Output" / c.name;
        EXPECT_EQ(generation.logPath(), file);
        prompter.answer(tv::PromptButton::Ok);
        ASSERT_TRUE(generation.update());
        const std::string text = tvtest::ReadBytes(file);
        EXPECT_NE(text.find(c.start), std::string::npos) << text;
        EXPECT_EQ(text.find("31/12/2025"), std::string::npos) << text;
    }
}

}  // namespace
